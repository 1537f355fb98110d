// The windowed combo-box cell.
#include "cell_find.h"
#include "choicelines.h"
#include "click_text.h"
#include "sheet_values.h"

#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxcore.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CGXComboBoxWnd, CGXStatic)
IMPLEMENT_DYNAMIC(CGXComboWnd, CComboBox)
IMPLEMENT_DYNAMIC(CGXComboEditPart, CEdit)

namespace {
BOOL KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }
// a stored index over the whole int range; FALSE for what is no number
BOOL ParseIndex(const CString& value, long long& n) {
  const char* s = value;
  while (*s == ' ') ++s;
  char* endp = nullptr;
  n = std::strtoll(s, &endp, 10);
  return endp != s && n >= INT_MIN && n <= INT_MAX;
}
constexpr UINT kLastFunctionKey = 0x87;  // F24
constexpr int kButtonWidth = 15;
}  // namespace

// ---- button ----

void CGXComboBoxWndButton::Draw(CDC* pDC, BOOL bActive, const CGXStyle& style) {
  auto* combo = static_cast<CGXComboBoxWnd*>(m_pComposite);
  // the combo window draws its own button while it is shown; other cells
  // show one only when every cell does
  if (bActive ? combo->IsActive() : !combo->m_bAlwaysShowButton && combo->m_bButtonOnlyInCurrentCell) return;
  GXDrawComboButtonFace(pDC, m_rect, LooksPressed(bActive), style.Has(CGXStyle::incEnabled) && !style.GetEnabled());
}

// ---- windows ----

LRESULT CGXComboWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pOwner && message == WM_KEYDOWN && m_pOwner->OnKeyFilter((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
    return 0;
  return CComboBox::WindowProc(message, wParam, lParam);
}

BOOL CGXComboWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (m_pOwner && message == WM_COMMAND) {
    m_pOwner->OnCommand(wParam, lParam);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  if (m_pOwner && (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX)) {
    HBRUSH h = m_pOwner->OnComboCtlColor(CDC::FromHandle((HDC)wParam));
    if (!h) return FALSE;
    if (pResult) *pResult = (LRESULT)h;
    return TRUE;
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CGXComboEditPart::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pOwner && message == WM_KEYDOWN && m_pOwner->OnKeyFilter((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
    return 0;
  if (m_pOwner && message == WM_KILLFOCUS) {
    LRESULT r = CEdit::WindowProc(message, wParam, lParam);
    HWND hNew = (HWND)wParam;
    // the focus moving inside the combo (its list) stays with the cell
    CWnd* combo = GetParent();
    if (!(combo && hNew && (hNew == combo->m_hWnd || ::IsChild(combo->m_hWnd, hNew))))
      m_pOwner->NotifyGridKillFocus(CWnd::FromHandle(hNew));
    return r;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

// ---- the cell ----

CGXComboBoxWnd::CGXComboBoxWnd(CGXGridCore* pGrid, UINT nID, DWORD dwStyle)
    : CGXStatic(pGrid), m_pButton(new CGXComboBoxWndButton(this)), m_nID(nID), m_dwStyle(dwStyle) {
  AddChild(m_pButton);
  m_bRedrawWhenCurrent = TRUE;
}

CGXComboBoxWnd::~CGXComboBoxWnd() {
  if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->UnsubclassWindow();
  if (m_pWnd && m_pWnd->m_hWnd) m_pWnd->DestroyWindow();
}

CWnd* CGXComboBoxWnd::GetWndPtr() { return HasWindow() ? m_pWnd.get() : nullptr; }

BOOL CGXComboBoxWnd::CreateControlWindows(DWORD dwStyle, UINT nID) {
  CWnd* gw = m_pGrid->GridWnd();
  if (!gw || !gw->m_hWnd) return FALSE;
  if (!m_pWnd) m_pWnd.reset(NewComboWnd());
  if (m_pWnd->m_hWnd) return TRUE;
  m_dwStyle = dwStyle;
  m_nID = nID;
  if (!m_pWnd->Create(WS_CHILD | m_dwStyle, CRect(0, 0, 0, 0), gw, m_nID)) return FALSE;
  if (HWND edit = ::GetWindow(m_pWnd->m_hWnd, GW_CHILD); edit && !IsDropList()) {
    m_pEdit.reset(NewEditPart());
    m_pEdit->SubclassWindow(edit);
  }
  m_bHasStrings = !IsOwnerDrawn() || (m_dwStyle & CBS_HASSTRINGS) != 0;
  return TRUE;
}

void CGXComboBoxWnd::Init(DWORD nRow, DWORD nCol) {
  InitCell(nRow, nCol);
  ActivateAtInit();
}

void CGXComboBoxWnd::ActivateAtInit() {
  ActivateAtBinding(TRUE);
  SetModify(FALSE);
  if (!m_bActive) m_pButton->Refresh();
}

void CGXComboBoxWnd::InitCell(DWORD nRow, DWORD nCol) {
  m_nTextHeight = 0;
  m_nSelStart = 0;
  m_nSelEnd = -1;
  CGXStatic::Init(nRow, nCol);
  m_bDropDownPending = FALSE;
  if (!HasWindow()) CreateControlWindows(m_dwStyle, m_nID);
  SetActive(FALSE);
  if (HasWindow()) {
    const CGXStyle& style = m_pGrid->LookupStyleRowCol(nRow, nCol);
    if (m_bFillFromChoiceList) {
      m_pWnd->ResetContent();
      GXForEachChoiceLine(style.GetChoiceList(), [&](int, const char* p, int len) {
        m_pWnd->AddString(CString(p, len));
        return true;
      });
    }
    SetValue(GXTypedEditText(m_pGrid, nRow, nCol, style));
    ApplyTextLimit(style);
    NoteOpened();
  }
  SetModify(FALSE);
}

// The style's maximum length limits what is typed; without one nothing does
// (the window serves every cell: no cell's limit stays for the next).
void CGXComboBoxWnd::ApplyTextLimit(const CGXStyle& style) {
  if (IsDropList() || !HasWindow()) return;
  const int max = style.Has(CGXStyle::incMaxLength) ? (int)style.GetMaxLength() : 0;
  m_pWnd->LimitText(std::max(max, 0));
}

// A drop list whose list opens with a click: open after the click that
// activated it.
void CGXComboBoxWnd::ShowPendingDropDown() {
  if (m_bDropDownPending && HasWindow() && !m_pWnd->GetDroppedState()) m_pWnd->ShowDropDown(TRUE);
  m_bDropDownPending = FALSE;
}

void CGXComboBoxWnd::DropDownAfterClick() {
  if (!m_bActive || !IsDropList() || !m_bDropDownOnClick || !HasWindow() || m_pWnd->GetDroppedState()) return;
  m_pGrid->UpdateWindow();
  m_pWnd->ShowDropDown(TRUE);
}

// A click activates the cell when the grid's activation word has any of its
// click bits, a double click when it has the double-click bit; either way
// the grid hears of the click.  A click that was a selection (Ctrl held)
// does not activate.
BOOL CGXComboBoxWnd::OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) {
  if (IsInit() && HasWindow() && !m_bActive && !(nHitState & GX_HITSTATE_SELECTING) &&
      GXClickActivates(m_pGrid, TRUE) && OnStartEditing()) {
    SetActive(TRUE);
    Refresh();
    DropDownAfterClick();
  }
  CGXStatic::OnLButtonUp(nFlags, pt, nHitState);
  return TRUE;
}

BOOL CGXComboBoxWnd::OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) {
  if (IsInit() && HasWindow() && !m_bActive && GXDblClickActivates(m_pGrid) && OnStartEditing()) {
    SetActive(TRUE);
    Refresh();
    DropDownAfterClick();
  }
  CGXStatic::OnLButtonDblClk(nFlags, pt, nHitState);
  return TRUE;
}

void CGXComboBoxWnd::SetValue(const CString& text) {
  if (!HasWindow()) return;
  int i = -1;
  long long n = 0;
  if (m_nIndexBase != -1) {
    // an index (beyond the items, or no number: nothing chosen)
    if (!text.IsEmpty() && ParseIndex(text, n) && n - m_nIndexBase >= 0 && n - m_nIndexBase < m_pWnd->GetCount())
      i = (int)(n - m_nIndexBase);
    m_pWnd->SetCurSel(i);
    if (i < 0 && !IsDropList()) m_pWnd->SetWindowText("");
    return;
  }
  i = text.IsEmpty() ? -1 : m_pWnd->FindStringExact(-1, text);
  if (i < 0 && !text.IsEmpty()) i = m_pWnd->FindString(-1, text);
  m_pWnd->SetCurSel(i);
  if (i < 0 && !IsDropList()) {
    m_pWnd->SetWindowText(text);
    m_pWnd->SetEditSel(0, -1);
  }
}

BOOL CGXComboBoxWnd::GetValue(CString& value) {
  value.Empty();
  if (!IsInit()) return FALSE;
  if (m_nIndexBase == -1 || !HasWindow()) return GetCurrentText(value);
  int sel = m_pWnd->GetCurSel();
  if (sel < 0 && !IsDropList()) {
    // typed text: the item it names
    CString text;
    m_pWnd->GetWindowText(text);
    if (!text.IsEmpty()) sel = m_pWnd->FindString(-1, text);
  }
  if (sel >= 0) value.Format("%d", sel + m_nIndexBase);
  return TRUE;
}

BOOL CGXComboBoxWnd::GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) {
  if (m_nIndexBase == -1 || !m_bDisplayChoice || !style.Has(CGXStyle::incChoiceList))
    return CGXStatic::GetControlText(str, nRow, nCol, pszValue, style);
  CString raw = pszValue ? CString(pszValue) : style.Has(CGXStyle::incValue) ? style.GetValue() : CString();
  str.Empty();
  long long n = 0;
  if (raw.IsEmpty() || !ParseIndex(raw, n)) return FALSE;
  n -= m_nIndexBase;
  CString item;
  // an index without an item shows nothing
  if (n < 0 || n > INT_MAX || !GetChoiceListItem(item, style.GetChoiceList(), (int)n)) return FALSE;
  return CGXStatic::GetControlText(str, nRow, nCol, item, style);
}

BOOL CGXComboBoxWnd::ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
  if (!m_bFillFromChoiceList || (m_nIndexBase == -1 && !m_bDisplayChoice)) return TRUE;
  const CGXStyle& style = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  if (!style.Has(CGXStyle::incChoiceList)) return TRUE;
  CString item;
  int n = FindStringInChoiceList(item, str, style.GetChoiceList(), FALSE);
  if (!m_bDisplayChoice) {
    if (n >= 0) str = item;
  } else if (n >= 0) {
    str.Format("%lld", (long long)n + (m_nIndexBase == -1 ? 0 : m_nIndexBase));
  } else {
    str.Empty();
  }
  return TRUE;
}

BOOL CGXComboBoxWnd::ValidateString(const CString& str) {
  if (str.IsEmpty() || !m_bFillFromChoiceList || m_nIndexBase == -1 || !m_bDisplayChoice) return TRUE;
  if (!IsInit()) return TRUE;
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  CString item;
  return !style.GetChoiceList().IsEmpty() && FindStringInChoiceList(item, str, style.GetChoiceList(), FALSE) >= 0;
}

void CGXComboBoxWnd::SetActive(BOOL bActive) {
  BOOL was = m_bActive;
  if (bActive && !was && HasWindow() && IsInit()) {
    ReloadStyle();
  }
  CGXStatic::SetActive(bActive && HasWindow());
  if (!m_bActive) Hide();
  if (m_bActive && !was) {
    // what a read-only cell goes back to
    m_nSavedSel = m_pWnd->GetCurSel();
    m_pWnd->GetWindowText(m_strSaved);
  }
}

void CGXComboBoxWnd::Hide() {
  if (!HasWindow() || !m_pWnd->IsWindowVisible()) return;
  if (m_pWnd->GetDroppedState()) m_pWnd->ShowDropDown(FALSE);
  HWND focus = ::GetFocus();
  if (focus && (focus == m_pWnd->m_hWnd || ::IsChild(m_pWnd->m_hWnd, focus)))
    if (CWnd* gw = m_pGrid->GridWnd()) gw->SetFocus();
  m_pWnd->ShowWindow(SW_HIDE);
}

BOOL CGXComboBoxWnd::GetCurrentText(CString& str) {
  str.Empty();
  if (!IsInit()) return FALSE;
  if (!HasWindow()) return CGXStatic::GetCurrentText(str);
  if (!IsDropList()) m_pWnd->GetWindowText(str);
  if (str.IsEmpty()) {
    int sel = m_pWnd->GetCurSel();
    if (sel >= 0) m_pWnd->GetLBText(sel, str);
  }
  return TRUE;
}

void CGXComboBoxWnd::SetCurrentText(const CString& str) {
  if (!IsInit()) return;
  if (!m_bActive) SetActive(TRUE);
  if (!HasWindow() || !ValidateString(str)) return;
  if (IsDropList()) m_pWnd->SelectString(-1, str);
  else m_pWnd->SetWindowText(str);
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
}

BOOL CGXComboBoxWnd::StoreEdit() {
  if (!IsInit()) return TRUE;
  if (IsReadOnly()) {
    Init(m_nRow, m_nCol);
    Refresh();
    return TRUE;
  }
  if (!GetModify()) return TRUE;
  CString text;
  if (!GetValue(text)) return FALSE;
  SetActive(FALSE);
  if (!StoreTextValue(m_nRow, m_nCol, text, GX_INVALIDATE)) return FALSE;
  SetModify(FALSE);
  return TRUE;
}

BOOL CGXComboBoxWnd::StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) {
  // a drop list cannot be typed into: the item picked keeps its text (a code
  // "0002" stays a code; a number's own text is a number for formulas);
  // what can be typed is stored as the edit cell stores it: a formula sheet
  // makes a number of a number
  if (IsDropList()) return GXStoreCellValue(m_pGrid, nRow, nCol, value, nFlags);
  return CGXStatic::StoreTextValue(nRow, nCol, value, nFlags);
}

BOOL CGXComboBoxWnd::ShowsButton(DWORD nRow, DWORD nCol) const {
  return m_bAlwaysShowButton || !m_bButtonOnlyInCurrentCell ||
         (IsInitAt(nRow, nCol) && m_pGrid->IsCurrentCell(nRow, nCol));
}

CRect CGXComboBoxWnd::GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem, const CGXStyle* pStyle) {
  CRect r = CGXControl::GetCellRect(nRow, nCol, rectItem, pStyle);
  // the active window has the whole cell; the text of any other cell keeps
  // 2 pixels off the left edge and room for a drawn button
  if (m_bActive && IsInitAt(nRow, nCol) && m_pGrid->IsCurrentCell(nRow, nCol)) return r;
  r.left = std::min<int>(r.right, r.left + 2);
  if (ShowsButton(nRow, nCol)) r.right = std::max(r.left, r.right - kButtonWidth);
  return r;
}

CSize CGXComboBoxWnd::AddBorderSize(CSize size, const CGXStyle& style) {
  size.cx += kButtonWidth + 4;
  return CGXStatic::AddBorderSize(size, style);
}

void CGXComboBoxWnd::OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) {
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  m_pButton->SetRect(GXComboButtonRect(this, rect, style, m_bSmallButton, m_nTextHeight, m_nFrameWidth));
}

CSize CGXComboBoxWnd::CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                               BOOL bVert) {
  // the window draws an owner-drawn item in whatever room it gets
  if (IsOwnerDrawn()) return CSize(0, 0);
  return CGXStatic::CalcSize(pDC, nRow, nCol, style, pStandardStyle, bVert);
}

HBRUSH CGXComboBoxWnd::OnComboCtlColor(CDC* pDC) { return m_back.Apply(pDC); }

void CGXComboBoxWnd::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                          const CGXStyle* pStandardStyle) {
  if (!(m_bActive && IsInitAt(nRow, nCol) && HasWindow() && !pDC->IsPrinting() && !m_pGrid->IsPrinting())) {
    if (m_bSmallButton) {
      TEXTMETRIC tm;
      GetStyleFont(pDC, style, nullptr, &tm);
      m_nTextHeight = tm.tmHeight;
    }
    if (IsOwnerDrawn() && HasWindow()) DrawOwnerDrawnCell(pDC, rect, nRow, nCol, style);
    else CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    DrawChildren(pDC, nRow, nCol, rect, style);
    return;
  }
  // the combo over the cell: the field as high as the cell (or the font),
  // its frame round it, the list below
  LOGFONT lf;
  TEXTMETRIC tm;
  GetStyleFont(pDC, style, &lf, &tm);
  m_back.Update(style, FALSE);
  DrawActiveBackground(pDC, rect, style);
  // the field is the text's line and a pixel above and below it, where the
  // inactive cell shows the line (see GetCellRect), the window its frame
  // round it, all inside the grid lines round the cell
  CRect r = CGXControl::GetCellRect(nRow, nCol, &rect, &style);
  const CRect inside = InsideGridLines(rect);
  if (IsOwnerDrawn()) {  // the item fills the cell as the inactive cell draws it
    r.top = inside.top, r.bottom = inside.bottom;
  } else {
    const int fieldAndFrame = (int)tm.tmHeight + 2 + 2 * m_nFrameWidth;
    r.top = TextLineTop(nRow, nCol, rect, style, tm) - 1 - m_nFrameWidth;
    r.top = std::max<int>(inside.top, std::min<int>(r.top, inside.bottom - fieldAndFrame));
    r.bottom = std::min<int>(inside.bottom, r.top + fieldAndFrame);
  }
  const int h = std::max<int>(1, r.Height() - 2 * m_nFrameWidth);
  BOOL bVisible = m_pWnd->IsWindowVisible();
  if (!bVisible) {
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    m_pWnd->SetFont(&m_font, FALSE);
    m_pWnd->SetItemHeight(-1, std::max(1, h));
    int rows = std::min(m_pWnd->GetCount(), 8);
    m_pWnd->MoveWindow(r.left, r.top, r.Width(), r.Height() + rows * (int)(tm.tmHeight + 2 * m_nFrameWidth + 2), FALSE);
    ApplyTextLimit(style);
    m_pWnd->ShowWindow(SW_SHOWNA);
    m_pWnd->Invalidate(TRUE);
  }
  if (::GetFocus() == m_pGrid->GridWnd()->m_hWnd) {
    // taking the focus selects the field's text: the selection stays as it was
    int start = 0, end = 0;
    GetEditSel(start, end);
    m_pWnd->SetFocus();
    SetEditSel(start, end);
  }
}

int CGXComboBoxWnd::TextLineTop(DWORD nRow, DWORD nCol, CRect rect, const CGXStyle& style, const TEXTMETRIC& tm) {
  // as the static cell places a line: a wrapping cell's lines are as high
  // as the font with its external leading, a single line as the font
  const CRect text = GetCellRect(nRow, nCol, &rect, &style);
  const UINT vert = style.Has(CGXStyle::incVertAlign) ? style.GetVerticalAlignment() : DT_TOP;
  const BOOL wrap = style.Has(CGXStyle::incWrapText) && style.GetWrapText();
  const int line = (int)tm.tmHeight + (wrap ? (int)tm.tmExternalLeading : 0);
  if (vert & DT_VCENTER) return text.top + (text.Height() - line) / 2;
  if (vert & DT_BOTTOM) return text.bottom - line;
  return text.top;
}

void CGXComboBoxWnd::DrawOwnerDrawnCell(CDC* pDC, const CRect& rect, DWORD nRow, DWORD nCol, const CGXStyle& style) {
  DrawBackground(pDC, rect, style);
  CRect r = GetCellRect(nRow, nCol, const_cast<CRect*>(&rect), &style);
  if (r.Width() < 2 || r.Height() < 2) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_COMBOBOX;
  dis.CtlID = m_nID;
  // the value names the item; what is no item number draws item 0
  long long n = 0;
  dis.itemID = ParseIndex(style.GetValue(), n) && n >= 0 && n < m_pWnd->GetCount() ? (UINT)n : 0;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = ODS_SELECTED;
  dis.hwndItem = m_pWnd->m_hWnd;
  dis.hDC = pDC->GetSafeHdc();
  dis.itemData = m_pWnd->GetCount() > 0 ? m_pWnd->GetItemData((int)dis.itemID) : 0;
  BOOL ownFrame = style.Has(CGXStyle::incDraw3dFrame) && style.GetDraw3dFrame() != 0;
  CRect item = r;
  if (!pDC->IsPrinting() && !m_pGrid->IsPrinting() && !ownFrame && m_bDraw3dFrame) {
    // a sunken frame round a white field, as a combo box shows it
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
    pDC->DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
    item.DeflateRect(2, 2);
  }
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&item);
  dis.rcItem = item;
  m_pWnd->DrawItem(&dis);
  pDC->RestoreDC(saved);
}

// ---- keys ----

BOOL CGXComboBoxWnd::ToGrid(UINT nChar, UINT nRepCnt, UINT nFlags) {
  return m_pGrid->ProcessKeys(m_pWnd.get(), WM_KEYDOWN, nChar, nRepCnt, nFlags);
}

BOOL CGXComboBoxWnd::OnKeyFilter(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (!IsInit() || !HasWindow()) return FALSE;
  m_pGrid->ScrollCellInView(m_nRow, m_nCol, GX_UPDATENOW);
  if (KeyDown(VK_CONTROL)) return ToGrid(nChar, nRepCnt, nFlags);
  BOOL open = m_pWnd->GetDroppedState();
  int selStart = 0, selEnd = 0;
  GetEditSel(selStart, selEnd);
  switch (nChar) {
    case VK_TAB:
    case VK_ESCAPE:
      if (open && nChar == VK_ESCAPE) return FALSE;  // the list closes first
      return ToGrid(nChar, nRepCnt, nFlags);
    case VK_RETURN: return open ? FALSE : ToGrid(nChar, nRepCnt, nFlags);
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
      if (m_bWantArrowKeys || open || KeyDown(VK_MENU)) return FALSE;
      return ToGrid(nChar, nRepCnt, nFlags);
    case VK_LEFT:
      if (m_bWantArrowKeys || open || !(IsDropList() || selStart <= 0)) return FALSE;
      return ToGrid(nChar, nRepCnt, nFlags);
    case VK_RIGHT:
      if (m_bWantArrowKeys || open || !(IsDropList() || selEnd >= m_pWnd->GetWindowTextLength())) return FALSE;
      return ToGrid(nChar, nRepCnt, nFlags);
    default:
      if (nChar >= VK_F1 && nChar <= kLastFunctionKey && nChar != VK_F4) return ToGrid(nChar, nRepCnt, nFlags);
      return FALSE;
  }
}

BOOL CGXComboBoxWnd::ProcessKeys(CWnd*, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  if (!IsInit() || !HasWindow() || KeyDown(VK_CONTROL)) return FALSE;
  BOOL altDown = (nMessage == WM_SYSKEYDOWN && nChar == VK_DOWN) || (nMessage == WM_KEYDOWN && nChar == VK_F4);
  if (altDown) {
    if (!m_bActive) {
      if (!OnStartEditing()) return FALSE;
      SetActive(TRUE);
      Refresh();
    }
    m_pGrid->UpdateWindow();
    m_pWnd->ShowDropDown(TRUE);
    return TRUE;
  }
  if (nMessage == WM_KEYDOWN && !m_bActive && (nChar == VK_HOME || nChar == VK_END)) {
    if (!OnStartEditing()) return TRUE;
    SetActive(TRUE);
    if (!IsDropList()) {
      int at = nChar == VK_END ? m_pWnd->GetWindowTextLength() : 0;
      m_pWnd->SetEditSel(at, at);
    }
    Refresh();
    return TRUE;
  }
  if (nMessage == WM_CHAR && nChar >= 32 && nChar != 127) {
    // a UTF-8 character arrives byte by byte: it starts editing, and a drop
    // list searches with it, once whole
    CString ch((char)nChar);
    if (nChar >= 0x80 && nChar <= 0xFF) {
      const int got = ExtractDbcsChar((BYTE)nChar, ch);
      if (got <= 0) return got == 0;
    }
    return OnMultiByteChar(ch, nRepCnt, flags);
  }
  return FALSE;
}

BOOL CGXComboBoxWnd::OnMultiByteChar(const CString& text, UINT, UINT) {
  if (IsReadOnly()) return FALSE;
  if (!m_bActive && !IsDropList() && !ValidateString(text)) {
    ::MessageBeep((UINT)-1);  // refused: the cell keeps its value, unmodified
    return TRUE;
  }
  if (m_bActive) {
    if (IsDropList()) return FALSE;
    if (m_pEdit && m_pEdit->m_hWnd) {
      // typed while the grid had the keys (the rest of a text queued before
      // the cell started editing): the edit takes it as typed, so that what
      // it refuses (a tabbed combo's start of no item) stays out
      CString before, after;
      m_pEdit->GetWindowText(before);
      for (int i = 0; i < text.GetLength(); ++i) m_pEdit->SendMessage(WM_CHAR, (BYTE)text[i], 1);
      m_pEdit->GetWindowText(after);
      if (after == before) return TRUE;
    }
    SetModify(TRUE);
    m_pGrid->OnModifyCell(m_nRow, m_nCol);
    return TRUE;
  }
  if (!OnStartEditing()) return TRUE;
  if (IsDropList()) {
    // the next item with this start after the current one, round to the
    // top; a character no item starts with changes nothing
    int next = m_pWnd->FindString(m_pWnd->GetCurSel(), text);
    if (next < 0) {
      ::MessageBeep((UINT)-1);
      return TRUE;
    }
    SetActive(TRUE);
    m_pWnd->SetCurSel(next);
  } else {
    SetActive(TRUE);
    m_pWnd->SetWindowText(text);
    m_pWnd->SetEditSel(text.GetLength(), text.GetLength());
  }
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  Refresh();
  return TRUE;
}

void CGXComboBoxWnd::OnClickedButton(CGXChild* pChild) {
  if (!m_bActive) {
    if (!OnStartEditing()) return;
    SetActive(TRUE);
    Refresh();
  }
  if (m_bDropDownOnClick && HasWindow() && !m_pWnd->GetDroppedState()) {
    m_pGrid->UpdateWindow();
    m_pWnd->ShowDropDown(TRUE);
  }
  CGXStatic::OnClickedButton(pChild);
}

// A read-only cell keeps what it showed when its list was opened.
void CGXComboBoxWnd::RestoreSaved() {
  if (IsDropList()) {
    if (m_pWnd->GetCurSel() != m_nSavedSel) m_pWnd->SetCurSel(m_nSavedSel);
    return;
  }
  CString now;
  m_pWnd->GetWindowText(now);
  if (now != m_strSaved) m_pWnd->SetWindowText(m_strSaved);
}

BOOL CGXComboBoxWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!HasWindow() || (HWND)lParam != m_pWnd->m_hWnd || !m_bActive) return FALSE;
  switch (HIWORD(wParam)) {
    case CBN_SETFOCUS: ShowPendingDropDown(); break;
    case CBN_DROPDOWN:
      m_nSavedSel = m_pWnd->GetCurSel();
      m_pWnd->GetWindowText(m_strSaved);
      break;
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
      if (IsReadOnly()) {
        RestoreSaved();
      } else {
        SetModify(TRUE);
        m_pGrid->OnModifyCell(m_nRow, m_nCol);
      }
      break;
    case CBN_CLOSEUP:
      // whatever the list put into the field, a read-only cell shows what
      // it showed when the list opened
      if (IsReadOnly()) RestoreSaved();
      else if (GetModify()) m_pGrid->OnModifyCell(m_nRow, m_nCol);
      break;
    default: break;
  }
  return FALSE;
}

// ---- the selection, find and replace ----

void CGXComboBoxWnd::GetEditSel(int& start, int& end) {
  if (IsDropList() || !HasWindow()) {
    start = m_nSelStart, end = m_nSelEnd;
    return;
  }
  // the whole positions, whatever the text's length (the answer's two
  // words stop at 65535)
  DWORD s = 0, e = 0;
  m_pWnd->SendMessage(CB_GETEDITSEL, (WPARAM)&s, (LPARAM)&e);
  start = (int)std::min<DWORD>(s, INT_MAX), end = (int)std::min<DWORD>(e, INT_MAX);
}

void CGXComboBoxWnd::SetEditSel(int start, int end) {
  m_nSelStart = start, m_nSelEnd = end;
  if (!IsDropList() && HasWindow()) m_pWnd->SetEditSel(start, end);
}

void CGXComboBoxWnd::GetTextAndSel(CString& text, int& start, int& end) {
  GetCurrentText(text);
  GetEditSel(start, end);
  start = std::clamp(start, 0, text.GetLength());
  end = end < 0 ? text.GetLength() : std::clamp(end, start, text.GetLength());
}

BOOL CGXComboBoxWnd::FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos,
                              BOOL bSelect) {
  CString find = state.m_strFind;
  if (!m_bHasStrings || find.IsEmpty()) return FALSE;
  if (IsInitAt(nRow, nCol) && m_bActive && HasWindow()) {
    CString text;
    GetCurrentText(text);
    int start = 0, end = 0;
    GetEditSel(start, end);
    int n = 0;
    int at = GXFindInText(text, find, std::min(start + (bCurrentPos ? 0 : 1), text.GetLength()), state.m_bCase, &n);
    if (at < 0) return FALSE;
    if (bSelect) {
      m_pGrid->ScrollCellInView(nRow, nCol, GX_UPDATENOW);
      SetEditSel(at, at + n);
    }
    return TRUE;
  }
  CString text;
  if (!GetControlText(text, nRow, nCol, nullptr, m_pGrid->LookupStyleRowCol(nRow, nCol))) return FALSE;
  // as the edit cell: a hit in a shown text the window does not hold (a
  // date with its year and time) leaves the cell current without editing
  auto windowHoldsOther = [&] {
    if (!IsInitAt(nRow, nCol) || !HasWindow()) return false;
    CString editing;
    GetCurrentText(editing);
    // a number in the user's notation has its characters where they are shown
    return editing != text && !(editing.GetLength() == text.GetLength() && GXUserNotation(text) == editing);
  };
  if (!bCurrentPos && !m_bActive && m_pGrid->IsCurrentCell(nRow, nCol) && windowHoldsOther()) return FALSE;
  int n = 0, at = GXFindInText(text, find, 0, state.m_bCase, &n);
  if (at < 0) return FALSE;
  if (bSelect && GXGoToFoundCell(m_pGrid, nRow, nCol) && IsInitAt(nRow, nCol) && HasWindow() && !windowHoldsOther()) {
    if (!m_bActive) SetActive(TRUE);
    SetEditSel(at, at + n);
    Refresh();
  }
  return TRUE;
}

BOOL CGXComboBoxWnd::ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) {
  CString find = state.m_strFind, repl = state.m_strReplace;
  if (!m_bHasStrings || find.IsEmpty()) return FALSE;
  BOOL bEditing = IsInitAt(nRow, nCol) && m_bActive && HasWindow();
  CString text;
  int from = 0, end = 0;
  if (bEditing) {
    GetCurrentText(text);
    GetEditSel(from, end);
  } else if (!GetControlText(text, nRow, nCol, nullptr, m_pGrid->LookupStyleRowCol(nRow, nCol))) {
    return FALSE;
  }
  // the new text grows as it needs: no length is cut off
  int count = 0;
  const CString out = GXReplaceInText(text, find, repl, from, state.m_bCase, &count);
  if (!count) return FALSE;
  if (out == text) return TRUE;  // found, and nothing changed: nothing stored
  // the text being edited holds the whole value; a shown one may not
  if (bEditing ? !m_pGrid->SetControlTextRowCol(nRow, nCol, out, GX_UPDATENOW, nullptr)
               : !GXStoreChangedShownText(m_pGrid, nRow, nCol, text, out, GX_UPDATENOW))
    return FALSE;
  // the window of the cell shows what was stored
  if (bEditing && IsInitAt(nRow, nCol) && HasWindow()) {
    SetValue(GXTypedEditText(m_pGrid, nRow, nCol, m_pGrid->LookupStyleRowCol(nRow, nCol)));
    SetModify(FALSE);
    NoteOpened();
  }
  return TRUE;
}

BOOL CGXComboBoxWnd::GetSelectedText(CString& text) {
  text.Empty();
  if (!IsInit()) return FALSE;
  if (!m_bActive || !HasWindow())
    return GetControlText(text, m_nRow, m_nCol, nullptr, m_pGrid->LookupStyleRowCol(m_nRow, m_nCol));
  if (m_nIndexBase != -1 && !m_bDisplayChoice) {
    int sel = m_pWnd->GetCurSel();
    if (sel >= 0) text.Format("%d", sel + m_nIndexBase);
    return TRUE;
  }
  CString all;
  int start = 0, end = 0;
  GetTextAndSel(all, start, end);
  // an empty selection gives the whole text
  text = start == end ? all : all.Mid(start, end - start);
  return TRUE;
}

BOOL CGXComboBoxWnd::ReplaceSel(LPCTSTR pszText) {
  if (!IsInit() || IsReadOnly()) return FALSE;
  CString insert = pszText ? pszText : "";
  if (!m_bActive || !HasWindow()) return CGXStatic::ReplaceSel(insert);
  CString all;
  int start = 0, end = 0;
  GetTextAndSel(all, start, end);
  SetCurrentText(all.Left(start) + insert + all.Mid(end));
  // the caret behind the new text, where a search goes on
  SetEditSel(start + insert.GetLength(), start + insert.GetLength());
  return TRUE;
}
