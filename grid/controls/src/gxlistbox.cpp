// The list-box cell.
#include "choicelines.h"

#include <grid/gxcore.h>
#include <grid/gxlistbox.h>
#include "sheet_values.h"

#include <algorithm>
#include <cstring>

// A cell that draws its choice list itself until it becomes active, then lays a real list-box
// window over the cell. Init creates the window and leaves it hidden. SetActive only changes the
// state; the next Draw fills, places and shows the window, so code that needs the items at once
// forces a paint or calls FillListBox. Window messages come back through CGXListBoxWnd to
// OnListMessage, which divides the keys between grid and list. A pick reaches OnCommand, which
// sets the modify flag, and StoreEdit writes the selected text only if that flag is set.
IMPLEMENT_DYNAMIC(CGXListBox, CGXControl)
IMPLEMENT_DYNAMIC(CGXListBoxWnd, CListBox)

namespace {
BOOL KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }
constexpr UINT kLastFunctionKey = 0x87;  // F24
}  // namespace

// ---- the window ----

LRESULT CGXListBoxWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_pOwner ? m_pOwner->OnListMessage(message, wParam, lParam) : DefaultProc(message, wParam, lParam);
}

BOOL CGXListBoxWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // TRUE marks the notification as handled whatever OnCommand returns, so the result of OnCommand
  // does not matter here.
  if (m_pOwner && message == WM_COMMAND) {
    m_pOwner->OnCommand(wParam, lParam);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  if (m_pOwner && message == WM_CTLCOLORLISTBOX) {
    HBRUSH h = m_pOwner->OnListCtlColor(CDC::FromHandle((HDC)wParam));
    // Without a brush the message counts as unhandled and the default colours apply.
    if (!h) return FALSE;
    if (pResult) *pResult = (LRESULT)h;
    return TRUE;
  }
  return CListBox::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- the cell ----

CGXListBox::CGXListBox(CGXGridCore* pGrid, UINT nID)
    : CGXControl(pGrid), m_nListBoxID(nID), m_crHighlightText(::GetSysColor(COLOR_HIGHLIGHTTEXT)) {}

CGXListBox::~CGXListBox() {
  // The window goes while m_pWnd still points to its object: messages sent during destruction pass
  // through OnListMessage, which works on m_pWnd.
  if (m_pWnd && m_pWnd->m_hWnd) m_pWnd->DestroyWindow();
}

CWnd* CGXListBox::GetWndPtr() { return HasWindow() ? m_pWnd.get() : nullptr; }

// Half the system frame width, but at least 2. GetCellRect takes f on the left and f / 2 on the
// right, and AddBorderSize adds the same sum: for f = 3 that is 3 + 1 = 4 pixels.
int CGXListBox::FrameInset() { return std::max(2, ::GetSystemMetrics(SM_CXFRAME) / 2); }

BOOL CGXListBox::CreateListBoxWindow() {
  CWnd* gw = m_pGrid->GridWnd();
  if (!gw || !gw->m_hWnd) return FALSE;
  // m_pWnd must be set before Create, because messages that arrive during creation already go to
  // OnListMessage. An existing object whose window is gone is used again.
  if (!m_pWnd) m_pWnd = std::make_unique<CGXListBoxWnd>(this);
  if (m_pWnd->m_hWnd) return TRUE;
  // LBS_NOTIFY makes the list report LBN_SELCHANGE, on which OnCommand depends. The window starts
  // without size and without WS_VISIBLE; Draw gives it both.
  return m_pWnd->Create(WS_CHILD | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, CRect(0, 0, 0, 0), gw, m_nListBoxID);
}

void CGXListBox::Init(DWORD nRow, DWORD nCol) {
  CGXControl::Init(nRow, nCol);
  if (!HasWindow()) CreateListBoxWindow();
  SetActive(FALSE);
  SetModify(FALSE);
}

void CGXListBox::SetActive(BOOL bActive) {
  // Only the step from inactive to active loads the style afresh; a repeated call leaves a running
  // edit alone.
  if (bActive && !m_bActive && HasWindow() && IsInit()) {
    ReloadStyle();
  }
  // Without a window the cell stays inactive even when TRUE is asked for, so callers check
  // HasWindow afterwards.
  CGXControl::SetActive(bActive && HasWindow());
  if (!m_bActive) Hide();
}

void CGXListBox::Hide() {
  if (!HasWindow() || !m_pWnd->IsWindowVisible()) return;
  // The focus returns to the grid before the list is hidden; otherwise keys would still go to a
  // window nobody sees.
  if (::GetFocus() == m_pWnd->m_hWnd)
    if (CWnd* gw = m_pGrid->GridWnd()) gw->SetFocus();
  m_pWnd->MoveWindow(0, 0, 0, 0, FALSE);
  m_pWnd->ShowWindow(SW_HIDE);
}

void CGXListBox::FillListBox() {
  if (!HasWindow() || !IsInit()) return;
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  // Emptying first lets the list be filled repeatedly without doubling its items. It also drops
  // the selection, which is then set from the cell's text.
  m_pWnd->ResetContent();
  GXForEachChoiceLine(style.GetChoiceList(), [&](int, const char* p, int len) {
    m_pWnd->AddString(CString(p, len));
    return true;
  });
  CString shown;
  if (GetControlText(shown, m_nRow, m_nCol, nullptr, style) && !shown.IsEmpty()) m_pWnd->SelectString(-1, shown);
}

CRect CGXListBox::GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem, const CGXStyle* pStyle) {
  CRect r = CGXControl::GetCellRect(nRow, nCol, rectItem, pStyle);
  int f = FrameInset();
  r.left += f;
  r.right -= f / 2;
  return r;
}

CSize CGXListBox::AddBorderSize(CSize size, const CGXStyle& style) {
  int f = FrameInset();
  size.cx += f + f / 2;
  return CGXControl::AddBorderSize(size, style);
}

CSize CGXListBox::CalcSize(CDC* pDC, DWORD, DWORD, const CGXStyle& style, const CGXStyle*, BOOL) {
  CFont* pOld = SelectStyleFont(pDC, style);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  int lh = tm.tmHeight + tm.tmExternalLeading;
  CSize size(0, 0);
  GXForEachChoiceLine(style.GetChoiceList(), [&](int, const char* p, int len) {
    size.cx = std::max<LONG>(size.cx, pDC->GetTextExtent(CString(p, len)).cx);
    size.cy += lh;
    return true;
  });
  if (pOld) pDC->SelectObject(pOld);
  // Two pixels of margin on each side; Draw shifts its text right by the same 2.
  size.cx += 4;
  size.cy += 4;
  return AddBorderSize(size, style);
}

HBRUSH CGXListBox::OnListCtlColor(CDC* pDC) { return m_back.Apply(pDC); }

void CGXListBox::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                      const CGXStyle* pStandardStyle) {
  // Printing takes the drawn form below even for the active cell, since a child window does not
  // appear on paper.
  if (m_bActive && IsInitAt(nRow, nCol) && HasWindow() && !pDC->IsPrinting() && !m_pGrid->IsPrinting()) {
    // the list window over the cell; drawing it changes nothing (only a
    // pick by the user marks the cell modified)
    LOGFONT lf;
    GetStyleFont(pDC, style, &lf, nullptr);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    m_back.Update(style, FALSE);
    DrawActiveBackground(pDC, rect, style);
    CRect r = GetCellRect(nRow, nCol, &rect, &style);
    UINT horz = style.Has(CGXStyle::incHorzAlign) ? style.GetHorizontalAlignment() : DT_LEFT;
    if (horz & DT_RIGHT) r.right += 1;
    BOOL bVisible = m_pWnd->IsWindowVisible();
    CRect cur;
    m_pWnd->GetWindowRect(&cur);
    m_pGrid->GridWnd()->ScreenToClient(&cur);
    // The list is filled only when it goes from hidden to shown. Filling it at every paint would
    // throw away the selection the user has just made.
    if (!bVisible) {
      m_pWnd->SetFont(&m_font, FALSE);
      FillListBox();
    }
    // After a scroll or a resized column the visible list follows its cell; at an unchanged place
    // nothing moves. GetWindowRect gives screen coordinates, hence the conversion to the grid's
    // before the comparison.
    if (!bVisible || cur != r) m_pWnd->MoveWindow(&r, FALSE);
    if (!bVisible) {
      m_pWnd->ShowWindow(SW_SHOWNA);
      m_pWnd->Invalidate(TRUE);
    }
    // The list takes the focus only from the grid itself, so a repaint cannot pull it away from
    // another window.
    if (::GetFocus() == m_pGrid->GridWnd()->m_hWnd) m_pWnd->SetFocus();
    return;
  }
  if (rect.Width() < 2 || rect.Height() < 2) return;
  DrawBackground(pDC, rect, style);
  (void)pStandardStyle;
  CFont* pOld = SelectStyleFont(pDC, style);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  // At least 1, because the area's height is divided by it.
  int lh = std::max(1, (int)(tm.tmHeight + tm.tmExternalLeading));
  CGXProperties* props = m_pGrid->GetParam() ? m_pGrid->GetParam()->GetProperties() : nullptr;
  BOOL bw = pDC->IsPrinting() && props && props->GetBlackWhite();
  COLORREF oldText = pDC->SetTextColor(bw                                  ? RGB(0, 0, 0)
                                       : style.Has(CGXStyle::incTextColor) ? style.GetTextColor()
                                                                           : ::GetSysColor(COLOR_WINDOWTEXT));
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  UINT fmt =
      (style.Has(CGXStyle::incHorzAlign) ? style.GetHorizontalAlignment() : DT_LEFT) | DT_SINGLELINE | DT_NOPREFIX;
  CRect area = GetCellRect(nRow, nCol, &rect, &style);
  area.OffsetRect(2, 0);
  CString value = style.GetValue();
  const CString& list = style.GetChoiceList();
  // the first line shown: the value's line stays in view
  int visible = std::max(1, area.Height() / lh), valueLine = -1;
  GXForEachChoiceLine(list, [&](int i, const char* p, int len) {
    // The whole line must match byte for byte; a mere prefix or another case does not count.
    if (len == value.GetLength() && std::memcmp(p, (LPCTSTR)value, (size_t)len) == 0) {
      valueLine = i;
      return false;
    }
    return true;
  });
  int first = valueLine >= visible ? valueLine - visible + 1 : 0;
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&rect);
  GXForEachChoiceLine(list, [&](int i, const char* p, int len) {
    if (i < first) return true;
    CRect line(area.left, area.top + (i - first) * lh, area.right, area.top + (i - first + 1) * lh);
    pDC->DrawText(CString(p, len), &line, fmt);
    if (i == valueLine) pDC->InvertRect(&line);
    // Returning false ends the walk once a line reaches the cell's bottom, so a long list costs no
    // more than its visible part.
    return line.bottom < rect.bottom;
  });
  pDC->RestoreDC(saved);
  pDC->SetBkMode(oldMode);
  pDC->SetTextColor(oldText);
  if (pOld) pDC->SelectObject(pOld);
}

BOOL CGXListBox::GetCurrentText(CString& str) {
  if (m_bActive && HasWindow()) {
    // While active, the list's selection is the cell's text, and no selection reads as empty text.
    int sel = m_pWnd->GetCurSel();
    if (sel >= 0) m_pWnd->GetText(sel, str);
    else str.Empty();
    return TRUE;
  }
  return CGXControl::GetCurrentText(str);
}

void CGXListBox::SetCurrentText(const CString& str) {
  if (!IsInit()) return;
  if (!m_bActive) SetActive(TRUE);
  if (!HasWindow() || !ValidateString(str)) return;
  // Draw normally fills the list, but no paint need have happened since the activation above.
  if (m_pWnd->GetCount() == 0) FillListBox();
  // When nothing matches, FindStringExact returns -1, and SetCurSel(-1) clears the selection.
  m_pWnd->SetCurSel(m_pWnd->FindStringExact(-1, str));
  // SetCurSel sends no LBN_SELCHANGE, so OnCommand is not reached and the change has to be marked
  // here.
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
}

BOOL CGXListBox::OnCommand(WPARAM wParam, LPARAM lParam) {
  // lParam holds the sender's window handle; a command from another control is not for this cell.
  if (!HasWindow() || (HWND)lParam != m_pWnd->m_hWnd) return FALSE;
  if (HIWORD(wParam) == LBN_SELCHANGE && m_bActive && !IsReadOnly()) {
    SetModify(TRUE);
    m_pGrid->OnModifyCell(m_nRow, m_nCol);
  }
  return FALSE;
}

BOOL CGXListBox::StoreEdit() {
  if (!IsInit()) return TRUE;
  if (IsReadOnly()) {
    // A read-only cell stores nothing; Init hides the list and clears the modify flag.
    Init(m_nRow, m_nCol);
    Refresh();
    return TRUE;
  }
  CString text;
  BOOL bModified = GetModify();
  // The text is read before SetActive(FALSE), since GetCurrentText asks the list only while the
  // cell is active.
  if (bModified) GetCurrentText(text);
  SetActive(FALSE);
  if (!bModified) return TRUE;
  // If the grid refuses the value, FALSE goes to the caller and the modify flag stays set.
  if (!GXStoreCellValue(m_pGrid, m_nRow, m_nCol, text, GX_INVALIDATE)) return FALSE;
  SetModify(FALSE);
  return TRUE;
}

// The keys the list window hands to the grid.
static BOOL IsGridKey(UINT nChar) {
  // Left and Right belong to the grid, while Up, Down and the paging keys are missing here because
  // they move the list's selection.
  switch (nChar) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_DELETE: return TRUE;
    default: return nChar >= VK_F1 && nChar <= kLastFunctionKey;
  }
}

BOOL CGXListBox::ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT, UINT) {
  // Characters coming from the list window itself are left out, as OnListMessage gives those to
  // the list. Control characters and Ctrl combinations do not start an edit.
  if (nMessage == WM_CHAR && IsInit() && HasWindow() && pSender != m_pWnd.get() && nChar >= 32 && nChar != 127 &&
      !KeyDown(VK_CONTROL)) {
    // a character typed on the cell starts the list, which finds its item
    // by it once it is whole
    CString ch((char)nChar);
    if (nChar >= 0x80 && nChar <= 0xFF && ExtractDbcsChar((BYTE)nChar, ch) <= 0) return TRUE;
    if (!m_bActive) {
      if (!OnStartEditing()) return FALSE;
      SetActive(TRUE);
      Refresh();
      m_pGrid->UpdateWindow();  // the list shows its items
    }
    // DefaultProc goes round OnListMessage, which would offer the character to the grid a second
    // time. The BYTE cast keeps a byte of 0x80 or more from being sign-extended.
    for (int i = 0; i < ch.GetLength(); ++i) m_pWnd->DefaultProc(WM_CHAR, (BYTE)ch[i], 1);
    return TRUE;
  }
  // a key the list would take (Up, Down, paging, letters) starts the list
  if (!IsInit() || m_bActive || nMessage != WM_KEYDOWN || KeyDown(VK_CONTROL) || IsGridKey(nChar)) return FALSE;
  if (!OnStartEditing()) return FALSE;
  SetActive(TRUE);
  Refresh();
  return TRUE;
}

BOOL CGXListBox::ActivateWithClick(UINT nFlags, CPoint pt) {
  if (!IsInit() || !OnStartEditing()) return FALSE;
  SetActive(TRUE);
  Refresh();
  m_pGrid->UpdateWindow();
  if (!HasWindow()) return TRUE;
  CRect r;
  m_pWnd->GetWindowRect(&r);
  m_pGrid->GridWnd()->ScreenToClient(&r);
  // The click is replayed in the list's own coordinates: pt.x 120 with the list at 103 becomes 17.
  // UpdateWindow must have run first, because the paint puts the list in place and fills it.
  LPARAM at = MAKELPARAM(pt.x - r.left, pt.y - r.top);
  // Posted, not sent, so the list sees the press and release only after the grid has finished with
  // the present click.
  m_pWnd->PostMessage(WM_LBUTTONDOWN, nFlags | MK_LBUTTON, at);
  m_pWnd->PostMessage(WM_LBUTTONUP, nFlags, at);
  return TRUE;
}

BOOL CGXListBox::OnLButtonDown(UINT nFlags, CPoint pt, UINT nHitState) {
  CGXGridParam* p = m_pGrid->GetParam();
  if (m_bActive || !p || !(p->GetActivateCellFlags() & GX_ACTIVATE_CLICKS)) return FALSE;
  ActivateWithClick(nFlags, pt);
  return FALSE;
}

BOOL CGXListBox::OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) {
  // The base class gets the double click in either case; taken only adds that this cell has
  // started its list.
  BOOL taken = !m_bActive && ActivateWithClick(nFlags, pt);
  return CGXControl::OnLButtonDblClk(nFlags, pt, nHitState) || taken;
}

// What is not used here goes to DefaultProc. Sending it through WindowProc would call this method
// again without end.
LRESULT CGXListBox::OnListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  CGXListBoxWnd* w = m_pWnd.get();
  UINT nChar = (UINT)wParam, nRep = LOWORD(lParam), nFlags = HIWORD(lParam);
  switch (message) {
    case WM_KEYDOWN: {
      if (IsInit()) m_pGrid->ScrollCellInView(m_nRow, m_nCol, GX_UPDATENOW);
      // These keys end here whatever ProcessKeys returns, so the list never acts on Tab, Left or
      // Ctrl combinations.
      if (KeyDown(VK_CONTROL) || IsGridKey(nChar)) {
        m_pGrid->ProcessKeys(w, message, nChar, nRep, nFlags);
        return 0;
      }
      return w->DefaultProc(message, wParam, lParam);
    }
    case WM_CHAR:
      if (m_pGrid->ProcessKeys(w, message, nChar, nRep, nFlags)) return 0;
      return w->DefaultProc(message, wParam, lParam);
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (m_pGrid->ProcessKeys(w, message, nChar, nRep, nFlags)) return 0;
      return w->DefaultProc(message, wParam, lParam);
    case WM_GETDLGCODE:
      // In a dialog, Tab, the arrows and Enter would otherwise be taken for moving between
      // controls and never arrive as key messages.
      return w->DefaultProc(message, wParam, lParam) | DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTARROWS;
    default: return w->DefaultProc(message, wParam, lParam);
  }
}
