// The mask edit cell: the style's mask on the data, typing and the keys of
// the active cell in mask positions, the inactive cells drawn from a second
// data object, and the clipboard with the input characters alone.
#include <grid/gxcellclip.h>
#include <grid/gxcore.h>
#include <grid/gxmask.h>
#include <grid/gxstate.h>
#include "cell_find.h"
#include "cell_keys.h"
#include "click_text.h"
#include "sheet_values.h"
#include <platform/clipboard.h>
#include <platform/mbstring.h>
#include <platform/user.h>

#include <climits>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CGXMaskControl, CGXStatic)

UINT GXGetMaskDataFormat() {
  static UINT format = ::RegisterClipboardFormat("GX_MASKDATA");
  return format;
}

namespace {

CString Attr(const CGXStyle& s, WORD id) {
  return s.GetIncludeUserAttribute(id) ? s.GetUserAttribute(id).GetValue() : CString();
}

CGXMaskData* MakeData(CRuntimeClass* c) {
  CObject* o = c ? c->CreateObject() : nullptr;
  if (auto* d = dynamic_cast<CGXMaskData*>(o)) return d;
  delete o;
  return new CGXMaskData;
}

int CharCount(LPCTSTR s) { return CGXMaskData::CharsIn(s); }

// The positions that bytes [at, at + n) of the formatted text lie in, and
// the parts of those positions outside the bytes: a search finds a letter
// without the marks after it, or marks without their letter, and what
// replaces them keeps the rest of the character.
struct Covered {
  int start = 0, end = 0;
  CString head, tail;
};
Covered CoveredBy(const CGXMaskData& d, const CString& text, int at, int n) {
  Covered c;
  c.start = d.TextPosToIndex(at);
  if (c.start > 0 && d.IndexToTextPos(c.start) > at) --c.start;
  c.end = d.TextPosToIndex(at + n);
  const int a = d.IndexToTextPos(c.start), b = d.IndexToTextPos(c.end);
  c.head = text.Mid(a, at - a);
  c.tail = text.Mid(at + n, std::max(0, b - at - n));
  return c;
}

}  // namespace

CGXMaskControl::CGXMaskControl(CGXGridCore* pGrid, UINT nID, CRuntimeClass* pDataClass)
    : CGXStatic(pGrid),
      m_pMask(MakeData(pDataClass)),
      m_pDrawMask(MakeData(pDataClass)),
      m_nID(nID),
      m_pWnd(std::make_unique<CGXMaskEditWnd>(this)) {}

CGXMaskControl::~CGXMaskControl() {
  if (m_pWnd->GetSafeHwnd()) m_pWnd->DestroyWindow();
  delete m_pMask;
  delete m_pDrawMask;
}

// ---- the edit window ----

LRESULT CGXMaskEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYUP: {
      if (m_pCell->Grid()->ProcessKeys(this, message, (UINT)wParam, LOWORD(lParam), HIWORD(lParam))) return 0;
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      m_pCell->UpdateEditWindow();
      return r;
    }
    case WM_SETFOCUS:
    case WM_SHOWWINDOW: {
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      if (message == WM_SETFOCUS || wParam) m_pCell->UpdateEditWindow();
      return r;
    }
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
    case WM_SYSKEYUP:
      // the mask decides: the edit control never changes the text itself
      if (GXCellWindowKey(m_pCell->Grid(), this, message, wParam, lParam)) return 0;
      break;
    // the clipboard's commands (keys, the window's menu) go through the mask
    case WM_PASTE: m_pCell->Paste(); return 0;
    case WM_CUT: m_pCell->Cut(); return 0;
    case WM_CLEAR: m_pCell->ReplaceSel("", FALSE); return 0;
    case WM_UNDO: return 0;
    case WM_COPY: m_pCell->Copy(); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
      // a click inside the selected range keeps it
      int s = 0, e = 0;
      GetSel(s, e);
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      int ns = 0, ne = 0;
      GetSel(ns, ne);
      const auto select = [this](int a, int b) { SetSel(a, b, TRUE); };
      if (ns == ne && m_pCell->OnWindowClickInSelection(s, e, ns, select)) select(s, e);
      return r;
    }
    case WM_LBUTTONUP: {
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      m_pCell->OnWindowClick();
      return r;
    }
    default: break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

BOOL CGXMaskEditWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_COMMAND || !m_pCell->OnCommand(wParam, lParam))
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
  if (pResult) *pResult = 0;
  return TRUE;
}

BOOL CGXMaskControl::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!m_pWnd->GetSafeHwnd() || (HWND)lParam != m_pWnd->m_hWnd || HIWORD(wParam) != EN_CHANGE) return FALSE;
  if (!m_bSettingText && m_bActive && IsInit()) m_pGrid->OnModifyCell(m_nRow, m_nCol);
  return TRUE;
}

BOOL CGXMaskControl::CreateEditWindow(DWORD dwStyle, const RECT* pRect) {
  CWnd* grid = m_pGrid->GridWnd();
  if (!grid || !grid->GetSafeHwnd()) return FALSE;
  if (m_pWnd->GetSafeHwnd()) m_pWnd->DestroyWindow();
  CRect r = pRect ? CRect(*pRect) : CRect(0, 0, 0, 0);
  m_dwEditStyle = dwStyle;
  return m_pWnd->Create(dwStyle, r, grid, m_nID);
}

CWnd* CGXMaskControl::GetWndPtr() { return m_pWnd->GetSafeHwnd() ? m_pWnd.get() : nullptr; }

void CGXMaskControl::SyncWindow() {
  if (!m_pWnd->GetSafeHwnd()) return;
  CString text, now;
  m_pMask->GetText(text);
  m_pWnd->GetWindowText(now);
  if (now != text) {
    m_bSettingText = TRUE;
    m_pWnd->SetWindowText(text);
    m_bSettingText = FALSE;
  }
  int a = m_pMask->IndexToTextPos(HasSel() ? m_nSelStart : m_nCaret);
  int b = m_pMask->IndexToTextPos(HasSel() ? m_nSelEnd : m_nCaret);
  m_pWnd->SetSel(a, b);
}

DWORD CGXMaskControl::GetEditStyle(RECT* pFormatRect, const int* pLineHeight) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL | ES_NOHIDESEL | m_dwAlignStyle;
  CRect rc(0, 0, 0, 0);
  if (m_pWnd->GetSafeHwnd()) {
    m_pWnd->GetClientRect(&rc);
    CClientDC dc(m_pWnd.get());
    CFont* old = m_font.m_hObject ? dc.SelectObject(&m_font) : nullptr;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    m_nLineHeight = tm.tmHeight + tm.tmExternalLeading + 1;
    m_nMaxCharWidth = tm.tmMaxCharWidth;
    if (m_dwAlignStyle != ES_LEFT) {
      // an aligned text wider than the window edits from the left
      CString text;
      m_pMask->GetText(text);
      if (dc.GetTextExtent(text).cx > rc.Width() - m_nMaxCharWidth) style &= ~(ES_CENTER | ES_RIGHT);
    }
    if (old) dc.SelectObject(old);
  }
  const int line = pLineHeight ? *pLineHeight : m_nLineHeight;
  if (rc.Height() < line + 1) rc.bottom = rc.top + line + 1;
  if (pFormatRect) *pFormatRect = rc;
  return style;
}

void CGXMaskControl::UpdateEditWindow() {
  if (m_bRecreating || !m_pWnd->GetSafeHwnd()) return;
  m_bRecreating = TRUE;
  CRect format;
  const DWORD want = GetEditStyle(&format, nullptr);
  const DWORD kept = WS_VISIBLE | ES_READONLY;
  if ((want & ~kept) != (m_dwEditStyle & ~kept)) {
    // the edit control follows its style as it changes: text, selection,
    // font, read-only state and focus stay as they are
    const DWORD now = m_pWnd->GetStyle();
    ::SetWindowLong(m_pWnd->m_hWnd, GWL_STYLE, (LONG)((want & ~kept) | (now & kept)));
    m_pWnd->SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    m_dwEditStyle = want;
    m_pWnd->SendMessage(EM_SETRECT, 0, (LPARAM)&format);
  } else {
    m_pWnd->SendMessage(EM_SETRECTNP, 0, (LPARAM)&format);
  }
  // the caret's line into view
  CRect client;
  m_pWnd->GetClientRect(&client);
  int a = 0, b = 0;
  m_pWnd->GetSel(a, b);
  const int caretLine = m_pWnd->LineFromChar(b);
  const int first = m_pWnd->GetFirstVisibleLine();
  const int last = first + std::max(1, client.Height() / std::max(1, m_nLineHeight)) - 1;
  if (caretLine < first) m_pWnd->LineScroll(caretLine - first);
  else if (caretLine > last) m_pWnd->LineScroll(caretLine - last);
  m_pWnd->SendMessage(EM_SCROLLCARET);
  m_bRecreating = FALSE;
}

void CGXMaskControl::Refresh() {
  SyncWindow();
  UpdateEditWindow();
  CGXStatic::Refresh();
}

void CGXMaskControl::Hide() {
  if (!m_pWnd->GetSafeHwnd() || !m_pWnd->IsWindowVisible()) return;
  if (::GetFocus() == m_pWnd->m_hWnd && m_pGrid->GridWnd()) m_pGrid->GridWnd()->SetFocus();
  m_pWnd->ShowWindow(SW_HIDE);
  m_pWnd->MoveWindow(0, 0, 0, 0, FALSE);
}

void CGXMaskControl::OnWindowClick() {
  if (!m_pWnd->GetSafeHwnd() || !m_bActive) return;
  int a = 0, b = 0;
  m_pWnd->GetSel(a, b);
  if (a != b) {
    m_nSelStart = m_pMask->TextPosToIndex(a);
    m_nSelEnd = m_pMask->TextPosToIndex(b);
    m_nCaret = m_nSelEnd;
    return;
  }
  // a caret goes to the first input position after what was entered
  int end = m_pMask->GetEndPos(m_pMask->TextPosToIndex(a));
  int t = FirstInputAtOrAfter(end);
  if (t < 0) t = end;
  SetSel(t, t);
  SyncWindow();
}

int CGXMaskControl::ClickedPosition(CPoint pt, BOOL* pOnChar) {
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  CString text;
  m_pMask->GetText(text);
  int at = GXTextPosAtClick(this, text, style, GetCellRect(m_nRow, m_nCol), pt, pOnChar);
  // the first input position at or after the character, never beyond
  // what was entered
  int pos = m_pMask->TextPosToIndex(at);
  int t = FirstInputAtOrAfter(pos);
  if (t < 0) t = std::max(m_pMask->PrevInputPos(pos), 0);
  return std::min(t, m_pMask->GetEndPos(m_pMask->GetCount()));
}

// A click on the cell activates it as the grid's activation word says (a
// double click by its own bit); the caret goes to the input position at the
// click. On an active cell the caret is only placed.
BOOL CGXMaskControl::ClickAt(UINT nFlags, CPoint pt, UINT nHitState, BOOL bDouble) {
  if (!IsInit()) return FALSE;
  BOOL onChar = FALSE;
  int at = ClickedPosition(pt, &onChar);
  if (!m_bActive) {
    BOOL allowed = bDouble ? GXDblClickActivates(m_pGrid) : GXClickActivates(m_pGrid, onChar);
    if (!allowed || IsReadOnly() || !OnStartEditing())
      return bDouble ? CGXStatic::OnLButtonDblClk(nFlags, pt, nHitState)
                     : CGXStatic::OnLButtonUp(nFlags, pt, nHitState);
    SetActive(TRUE);
    at = ClickedPosition(pt);
  }
  SetSel(at, at);
  Refresh();
  if (bDouble) CGXStatic::OnLButtonDblClk(nFlags, pt, nHitState);
  else CGXStatic::OnLButtonUp(nFlags, pt, nHitState);
  return TRUE;
}

BOOL CGXMaskControl::OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) {
  return ClickAt(nFlags, pt, nHitState, FALSE);
}

void CGXMaskControl::ApplyStyleMask(CGXMaskData* pData, const CGXStyle* pStyle) {
  CString mask = pStyle ? Attr(*pStyle, GX_IDS_UA_INPUTMASK) : CString();
  CString prompt = pStyle ? Attr(*pStyle, GX_IDS_UA_INPUTPROMPT) : CString();
  pData->ResetMask();
  if (!pData->SetPrompt(prompt, FALSE)) pData->SetPrompt("_", FALSE);
  pData->SetMask(mask);
  // a prompt that some input position takes as a typed character is not used
  CString p = pData->GetPrompt();
  if (p != "_" && !pData->IsEmptyMask()) {
    CGXMaskData plain;  // the same mask with a prompt nobody types
    plain.SetMask(mask);
    plain.SetPrompt("\x01", FALSE);
    for (int i = 0; i < plain.GetCount(); ++i) {
      CString probe = p;
      if (!plain.IsLiteral(i) && plain.IsValidChar(i, probe) && probe != "\x01") {
        pData->SetPrompt("_", TRUE);
        break;
      }
    }
  }
  pData->SetMaxLength(INT_MAX);
  if (pStyle && pStyle->Has(CGXStyle::incMaxLength) && pStyle->GetMaxLength() > 0)
    pData->SetMaxLength(pStyle->GetMaxLength());
  pData->ClearInput();
}

BOOL CGXMaskControl::GetValue(CString& str) {
  m_pMask->GetInputText(str, 0, -1, TRUE);
  return TRUE;
}

void CGXMaskControl::SetValue(LPCTSTR pszValue) {
  ApplyStyleMask(m_pMask, &m_pGrid->LookupStyleRowCol(m_nRow, m_nCol));
  m_pMask->PutInput(pszValue ? pszValue : "", -1, FALSE);
}

void CGXMaskControl::Init(DWORD nRow, DWORD nCol) {
  CGXStatic::Init(nRow, nCol);
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  SetValue(style.Has(CGXStyle::incValue) ? (LPCTSTR)style.GetValue() : "");
  NoteOpened();
  m_bActive = FALSE;
  m_nSelStart = 0;
  m_nSelEnd = m_pMask->GetCount();
  m_nCaret = m_nSelEnd;
  m_bModified = FALSE;
  ActivateAtBinding(TRUE);
}

void CGXMaskControl::SetActive(BOOL bActive) {
  if (bActive && !m_bActive && IsInit()) {
    // the style may have changed since the cell was entered
    CString value;
    GetValue(value);
    if (!m_bModified) {
      SetValue(m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol));
      NoteOpened();
    }
  }
  CGXStatic::SetActive(bActive);
  if (!bActive) Hide();
}

BOOL CGXMaskControl::StoreEdit() {
  if (!IsInit() || !m_bModified) return TRUE;
  CString value;
  GetValue(value);
  DWORD r = m_nRow, c = m_nCol;
  m_bActive = FALSE;
  Hide();
  if (!StoreTextValue(r, c, value, GX_INVALIDATE)) return FALSE;
  m_bModified = FALSE;
  return TRUE;
}

BOOL CGXMaskControl::StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) {
  // the mask's input as it stands: on a formula sheet a number's own text is
  // that number, and a code of the mask ("01234") keeps its text
  return GXStoreCellValue(m_pGrid, nRow, nCol, value, nFlags);
}

BOOL CGXMaskControl::OnValidate() {
  if (m_bActive && m_bModified && !m_pMask->IsValid()) return FALSE;
  return CGXStatic::OnValidate();
}

BOOL CGXMaskControl::GetCurrentText(CString& str) {
  str.Empty();
  if (IsInit()) m_pMask->GetText(str);
  return TRUE;
}

void CGXMaskControl::SetCurrentText(const CString& str) {
  if (!IsInit()) return;
  if (!m_bActive) SetActive(TRUE);
  if (!ValidateString(str)) return;
  CString before;
  m_pMask->GetText(before);
  if (m_pMask->PutText(str, -1, FALSE) < 0) {
    Restore(before);
    return;
  }
  m_bModified = TRUE;
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  Refresh();
}

BOOL CGXMaskControl::GetControlText(CString& str, DWORD, DWORD, LPCTSTR pszValue, const CGXStyle& style) {
  CString value = pszValue ? CString(pszValue) : style.GetValue();
  str.Empty();
  if (value.IsEmpty()) return TRUE;
  ApplyStyleMask(m_pDrawMask, &style);
  m_pDrawMask->PutInput(value, -1, FALSE);
  if (m_pDrawMask->m_nPlaced != CharCount(value)) {
    // the mask cannot show the stored value: it is shown as stored
    str = value;
    return FALSE;
  }
  m_pDrawMask->GetText(str);
  return TRUE;
}

CString CGXMaskControl::CutToMaxLength(const CString& text, const CGXStyle& style) {
  if (!style.Has(CGXStyle::incMaxLength) || style.GetMaxLength() == 0) return text;
  return text.Left(CGXMaskData::ByteOf(text, style.GetMaxLength()));
}

BOOL CGXMaskControl::ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
  const CGXStyle& style = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  ApplyStyleMask(m_pDrawMask, &style);
  bool ok = m_pDrawMask->PutText(str, -1, FALSE) >= 0 && m_pDrawMask->IsValid();
  if (!ok) {
    m_pDrawMask->PutInput(str, -1, FALSE);
    ok = m_pDrawMask->m_nPlaced == CharCount(str);
  }
  if (!ok) return FALSE;
  m_pDrawMask->GetInputText(str, 0, -1, TRUE);
  return TRUE;
}

// ---- drawing ----

void CGXMaskControl::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                          const CGXStyle* pStandardStyle) {
  if (!(m_bActive && IsInitAt(nRow, nCol)) || m_pGrid->IsPrinting() || pDC->IsPrinting()) {
    CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    return;
  }
  if (IsUnderFrozenPanes(nRow, nCol, GetCellRect(nRow, nCol, &rect, &style))) {
    // the cell lies partly under the frozen rows or columns: the window
    // would cover them, so what is being typed is drawn through the mask,
    // clipped to the grid's own picture, until the cell is in view again
    Hide();
    CString typed;
    GetValue(typed);
    CGXStyle s(style);
    s.SetValue(typed);
    CGXStatic::Draw(pDC, rect, nRow, nCol, s, pStandardStyle);
    return;
  }
  // the font at the grid's zoom; one line placed by the vertical alignment
  // unless the text wraps
  LOGFONT lf;
  TEXTMETRIC tm;
  GetStyleFont(pDC, style, &lf, &tm);
  if (!m_font.m_hObject || std::memcmp(&lf, &m_lfEdit, sizeof lf) != 0) {
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    m_lfEdit = lf;
  }
  const int line = tm.tmHeight + tm.tmExternalLeading + 1;
  CRect r = GetCellRect(nRow, nCol, &rect, &style);
  if (!(style.Has(CGXStyle::incWrapText) && style.GetWrapText()) && r.Height() > line) {
    UINT vert = style.Has(CGXStyle::incVertAlign) ? style.GetVerticalAlignment() : DT_TOP;
    if (vert & DT_VCENTER) r.top += (r.Height() - line) / 2;
    else if (vert & DT_BOTTOM) r.top = r.bottom - line;
    r.bottom = r.top + line;
  }
  UINT horz = style.Has(CGXStyle::incHorzAlign) ? style.GetHorizontalAlignment() : DT_LEFT;
  m_dwAlignStyle = (horz & DT_RIGHT) ? ES_RIGHT : (horz & DT_CENTER) ? ES_CENTER : ES_LEFT;
  if (!m_pWnd->GetSafeHwnd() && !CreateEditWindow(GetEditStyle(nullptr, nullptr) & ~WS_VISIBLE, &r)) {
    CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    return;
  }
  DrawActiveBackground(pDC, rect, style);
  // a new font lays the window's text out again: only when it changed
  if ((HFONT)m_pWnd->SendMessage(WM_GETFONT) != (HFONT)m_font.m_hObject) m_pWnd->SetFont(&m_font, FALSE);
  m_pWnd->SetReadOnly(IsReadOnly());
  SyncWindow();
  CRect now;
  m_pWnd->GetWindowRect(&now);
  m_pGrid->GridWnd()->ScreenToClient(&now);
  if (now != r) m_pWnd->MoveWindow(r, TRUE);
  // the alignment is a style of the window, and the text may need the room
  UpdateEditWindow();
  if (!m_pWnd->IsWindowVisible()) m_pWnd->ShowWindow(SW_SHOW);
  if (::GetFocus() == m_pGrid->GridWnd()->GetSafeHwnd()) m_pWnd->SetFocus();
}

// ---- keys ----

int CGXMaskControl::FirstInputOf(const CGXMaskData& data, int pos) {
  if (pos < 0) pos = 0;
  if (pos >= data.GetCount()) return data.IsEmptyMask() ? pos : -1;
  if (!data.IsLiteral(pos)) return pos;
  int n = data.NextInputPos(pos);
  return n == pos ? -1 : n;
}

void CGXMaskControl::SelectFound(int at, int n) {
  CString text;
  m_pMask->GetText(text);
  const Covered c = CoveredBy(*m_pMask, text, at, n);
  SetSel(c.start, c.end);
  m_bFound = HasSel();
  m_strFoundHead = c.head;
  m_strFoundTail = c.tail;
}

void CGXMaskControl::SetSel(int nStart, int nEnd) {
  const int n = m_pMask->GetCount();
  if (nEnd < 0 || nEnd > n) nEnd = n;
  nStart = std::max(0, std::min(nStart, n));
  if (nStart == nEnd) {
    m_nSelStart = m_nSelEnd = -1;
  } else {
    m_nSelStart = nStart;
    m_nSelEnd = nEnd;
  }
  m_nCaret = nEnd;
  m_bFound = FALSE;
}

void CGXMaskControl::Restore(const CString& text) { m_pMask->PutText(text, -1, FALSE); }

void CGXMaskControl::Changed() {
  m_bFound = FALSE;
  m_bModified = TRUE;
  Refresh();
  // as an edit window tells its parent: id 0, the cell knows its window by
  // its handle; without a window the grid is told directly
  CWnd* grid = m_pGrid->GridWnd();
  if (m_pWnd->GetSafeHwnd() && grid && grid->GetSafeHwnd())
    grid->SendMessage(WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), (LPARAM)m_pWnd->m_hWnd);
  else m_pGrid->OnModifyCell(m_nRow, m_nCol);
}

void CGXMaskControl::TypeChar(const CString& typed) {
  // a combining mark typed after a character joins it
  if (!HasSel() && m_pMask->AttachMarks(m_pMask->PrevInputPos(m_nCaret), typed)) {
    Changed();
    return;
  }
  const int low = SelLow(), high = SelHigh();
  int target = FirstInputAtOrAfter(low);
  if (target < 0 || (HasSel() && target >= high)) {
    ::MessageBeep(MB_ICONWARNING);
    return;
  }
  CString ch = typed;
  if (!m_pMask->IsValidChar(target, ch)) {
    ::MessageBeep(MB_ICONWARNING);  // refused by the mask
    OnRejectedText(typed);
    return;
  }
  CString before;
  m_pMask->GetText(before);
  int next = target + 1;
  if (m_pMask->IsEmptyMask()) {
    // free text: the selection (in overwrite mode at least the character at
    // the target) gives way to the typed character in one step
    const int end = HasSel() ? high : m_bInsert ? target : std::min(target + 1, m_pMask->GetCount());
    next = m_pMask->ReplaceFreeRange(target, end, ch);
    if (next < 0) {
      ::MessageBeep(MB_ICONWARNING);  // no room
      return;
    }
  } else if (m_bInsert) {
    if (HasSel()) m_pMask->DeleteRange(high, low);
    target = FirstInputAtOrAfter(low);
    if (target < 0 || !m_pMask->InsertAt(target, ch, &next)) {
      Restore(before);  // no room
      ::MessageBeep(MB_ICONWARNING);
      return;
    }
  } else {
    if (HasSel() && high > target + 1) m_pMask->DeleteRange(high, target + 1);
    if (m_pMask->PutText(ch, target, FALSE) < 0) {
      Restore(before);
      ::MessageBeep(MB_ICONWARNING);
      return;
    }
  }
  if (!m_pMask->IsEmptyMask()) {
    int n = m_pMask->NextInputPos(target);
    next = n < 0 || n == target ? target + 1 : n;
  }
  m_nSelStart = m_nSelEnd = -1;
  m_nCaret = std::min(next, m_pMask->GetCount());
  Changed();
}

BOOL CGXMaskControl::StartWith(const CString& ch) {
  if (IsReadOnly() || !OnStartEditing()) return TRUE;
  int first = FirstInputAtOrAfter(0);
  CString c = ch;
  if (first < 0 || !m_pMask->IsValidChar(first, c)) {
    ::MessageBeep(MB_ICONWARNING);
    return TRUE;
  }
  m_pMask->ClearInput();
  int next = first + 1;
  if (!m_pMask->InsertAt(first, c, &next)) return TRUE;
  CGXStatic::SetActive(TRUE);
  m_nSelStart = m_nSelEnd = -1;
  m_nCaret = std::min(next, m_pMask->GetCount());
  Changed();
  return TRUE;
}

BOOL CGXMaskControl::OnKeyDownActive(UINT vk) {
  const bool shift = ::GetKeyState(VK_SHIFT) < 0, ro = IsReadOnly() != 0;
  const int n = m_pMask->GetCount();
  switch (vk) {
    case VK_BACK: {
      if (ro) return TRUE;
      if (HasSel()) {
        int low = SelLow();
        m_pMask->DeleteRange(SelHigh(), low);
        int t = FirstInputAtOrAfter(low);
        m_nCaret = t < 0 ? low : t;
      } else {
        int prev = m_pMask->PrevInputPos(m_nCaret);
        if (prev < 0) return TRUE;
        m_pMask->DeleteRange(m_nCaret, prev);
        m_nCaret = prev;
      }
      m_nSelStart = m_nSelEnd = -1;
      Changed();
      return TRUE;
    }
    case VK_DELETE:
      if (ro) return TRUE;
      if (HasSel()) {
        if (shift) Copy();
        ReplaceSel("", FALSE);
        return TRUE;
      }
      if (m_nCaret < n && !m_pMask->IsLiteral(m_nCaret)) {
        m_pMask->DeleteRange(m_nCaret + 1, m_nCaret);
        Changed();
      }
      return TRUE;
    case VK_INSERT:
      if (ro) return TRUE;
      if (shift) Paste();
      else m_bInsert = !m_bInsert;
      return TRUE;
    case VK_END:
      if (shift) SetSel(SelLow(), n);
      else SetSel(m_pMask->GetEndPos(n), m_pMask->GetEndPos(n));
      Refresh();
      return TRUE;
    case VK_HOME: {
      int first = FirstInputAtOrAfter(0);
      if (shift) {
        const int low = SelLow();  // read before the selection changes
        SetSel(0, low);
        m_nCaret = 0;
      } else {
        SetSel(std::max(first, 0), std::max(first, 0));
      }
      Refresh();
      return TRUE;
    }
    case VK_LEFT:
      if (HasSel()) {
        int p = m_pMask->PrevInputPos(SelLow() + 1);
        SetSel(std::max(p, 0), std::max(p, 0));
      } else {
        if (m_nCaret <= 0) return FALSE;  // the grid moves on
        int p = m_pMask->PrevInputPos(m_nCaret);
        if (p >= 0) m_nCaret = p;
      }
      Refresh();
      return TRUE;
    case VK_RIGHT:
      if (HasSel()) {
        int p = m_pMask->NextInputPos(SelHigh() - 1);
        if (p < 0) p = SelHigh();
        SetSel(p, p);
      } else {
        if (m_nCaret >= n) return FALSE;
        int p = m_pMask->NextInputPos(m_nCaret);
        m_nCaret = p < 0 || p == m_nCaret ? m_pMask->GetEndPos(n) : p;
      }
      Refresh();
      return TRUE;
    default: return FALSE;
  }
}

BOOL CGXMaskControl::ProcessKeys(CWnd*, UINT nMessage, UINT nChar, UINT nRepCnt, UINT) {
  (void)nRepCnt;
  if (!IsInit()) return FALSE;
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  if (nMessage == WM_KEYDOWN) {
    if (ctrl) return FALSE;
    if (m_bActive) return OnKeyDownActive(nChar);
    const int n = m_pMask->GetCount();
    if ((nChar == VK_END || nChar == VK_HOME) && OnStartEditing()) {
      CGXStatic::SetActive(TRUE);
      int at = nChar == VK_END ? m_pMask->GetEndPos(n) : std::max(FirstInputAtOrAfter(0), 0);
      SetSel(at, at);
      Refresh();
      return TRUE;
    }
    if (nChar == VK_DELETE && ::GetKeyState(VK_SHIFT) >= 0 && !IsReadOnly()) {
      if (!OnDeleteCell() || !OnStartEditing()) return TRUE;
      CGXStatic::SetActive(TRUE);
      m_pMask->ClearInput();
      SetSel(0, 0);
      Changed();
      return TRUE;
    }
    return FALSE;
  }
  if (nMessage != WM_CHAR) return FALSE;
  if (nChar < 32 || nChar == 127) {
    if (!m_bActive) return FALSE;
    switch (nChar) {
      case 3: Copy(); return TRUE;
      case 22: Paste(); return TRUE;
      case 24:
        if (Copy()) ReplaceSel("", FALSE);
        return TRUE;
      case '\r':
      case '\n': return FALSE;  // the grid's Enter
      default: return FALSE;
    }
  }
  CString ch((char)nChar);
  if (nChar >= 0x80 && nChar <= 0xFF && ExtractDbcsChar((BYTE)nChar, ch) <= 0)
    return TRUE;  // waits for the rest of the character (a stray continuation byte types nothing)
  if (IsReadOnly()) {
    ::MessageBeep((UINT)-1);
    return TRUE;
  }
  if (!m_bActive) return StartWith(ch);
  TypeChar(ch);
  return TRUE;
}

BOOL CGXMaskControl::OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) {
  if (m_bActive) return CGXStatic::OnLButtonDblClk(nFlags, pt, nHitState);
  return ClickAt(nFlags, pt, nHitState, TRUE);
}

// ---- clipboard ----

BOOL CGXMaskControl::GetSelectedText(CString& str) {
  if (!m_bActive) {
    GetCurrentText(str);
    return FALSE;
  }
  if (!HasSel()) {
    str.Empty();
    return FALSE;
  }
  m_pMask->GetText(str, SelLow(), SelHigh());
  return TRUE;
}

BOOL CGXMaskControl::Copy() {
  if (!IsInit()) return FALSE;
  m_bFound = FALSE;  // what a cut takes is the selection shown
  int low = m_bActive ? SelLow() : 0, high = m_bActive ? SelHigh() : m_pMask->GetCount();
  if (low == high) return FALSE;  // a caret copies nothing; the clipboard stays
  CString input, shown;
  m_pMask->GetInputText(input, low, high, TRUE);
  m_pMask->GetText(shown, low, high);
  return GXSetClipboardText(nullptr, shown, CF_TEXT, &input, GXGetMaskDataFormat());
}

BOOL CGXMaskControl::CanPaste() {
  if (!IsInit() || !m_bActive || IsReadOnly()) return FALSE;
  return ::IsClipboardFormatAvailable(GXGetMaskDataFormat()) || ::IsClipboardFormatAvailable(CF_TEXT);
}

BOOL CGXMaskControl::Paste() {
  if (!IsInit() || !m_bActive || IsReadOnly()) return FALSE;
  CString text;
  if (GXGetClipboardText(nullptr, GXGetMaskDataFormat(), text)) {
    ReplaceSel(text, TRUE);
    return TRUE;
  }
  if (GXGetClipboardText(nullptr, CF_TEXT, text) || GXGetClipboardText(nullptr, CF_OEMTEXT, text)) {
    ReplaceSel(GXPastedText(text), FALSE);
    return TRUE;
  }
  return FALSE;
}

BOOL CGXMaskControl::ReplaceSel(LPCTSTR pszText) {
  // the occurrence a search selected: the parts of its characters that it
  // did not cover stay around the replacement
  CString text = pszText ? pszText : "";
  if (m_bFound && HasSel()) text = m_strFoundHead + text + m_strFoundTail;
  m_bFound = FALSE;
  return ReplaceSel(text, FALSE);
}

BOOL CGXMaskControl::ReplaceSel(LPCTSTR pszText, BOOL bRaw) {
  if (!IsInit() || IsReadOnly()) return FALSE;
  if (!m_bActive) return SetControlText(m_nRow, m_nCol, pszText ? pszText : "");
  const int low = SelLow(), high = SelHigh();
  int target = FirstInputAtOrAfter(low);
  if (target < 0 || (HasSel() && target >= high)) return FALSE;
  CString before;
  m_pMask->GetText(before);
  CString text = pszText ? pszText : "";
  int end = -1;
  if (m_pMask->IsEmptyMask()) {
    // free text: the selection gives way to the text in one step
    end = m_pMask->ReplaceFreeRange(target, HasSel() ? high : target, text);
    if (end < 0) return FALSE;  // no room: nothing changed
    m_nSelStart = m_nSelEnd = -1;
    m_nCaret = end;
    Changed();
    return TRUE;
  }
  if (HasSel()) m_pMask->DeleteRange(high, low);
  if (text.IsEmpty()) {
    end = target;
  } else {
    CString saved;
    m_pMask->GetText(saved);
    if (!bRaw) {
      int passed = m_pMask->PutText(text, target, TRUE);
      if (passed >= 0 && m_pMask->IsValid()) end = target + passed;
      else Restore(saved);
    }
    if (end < 0) {
      int at = m_pMask->PutInput(text, target, TRUE);
      if (at < 0 || m_pMask->m_nPlaced == 0 || !m_pMask->IsValid()) {
        Restore(before);
        return FALSE;
      }
      end = at;
    }
  }
  m_nSelStart = m_nSelEnd = -1;
  m_nCaret = std::min(end, m_pMask->GetCount());
  Changed();
  return TRUE;
}

// ---- find and replace ----

BOOL CGXMaskControl::FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos,
                              BOOL bSelect) {
  CString find = state.m_strFind;
  if (find.IsEmpty()) return FALSE;
  if (IsInitAt(nRow, nCol) && m_bActive) {
    CString text;
    m_pMask->GetText(text);
    // from where the selection's hit starts: a search selects the whole
    // characters of a hit that may start inside one (marks without their
    // letter), and the next search goes on past that hit, not back to it
    int from = m_pMask->IndexToTextPos(SelLow());
    if (m_bFound) from += m_strFoundHead.GetLength();
    int n = 0;
    int at = GXFindInText(text, find, from + (bCurrentPos ? 0 : 1), state.m_bCase, &n);
    if (at < 0) return FALSE;
    if (bSelect) {
      m_pGrid->ScrollCellInView(nRow, nCol, GX_UPDATENOW);
      SelectFound(at, n);
      Refresh();
    }
    return TRUE;
  }
  CString text;
  // a value the mask cannot show is searched as stored, but not selected
  BOOL shown = GetControlText(text, nRow, nCol, nullptr, m_pGrid->LookupStyleRowCol(nRow, nCol));
  int n = 0, at = GXFindInText(text, find, 0, state.m_bCase, &n);
  if (at < 0) return FALSE;
  if (bSelect) {
    if (!GXGoToFoundCell(m_pGrid, nRow, nCol)) return TRUE;
    if (IsInitAt(nRow, nCol) && !IsReadOnly() && OnStartEditing()) {
      SetActive(TRUE);
      if (shown) SelectFound(at, n);
    }
    Refresh();
  }
  return TRUE;
}

BOOL CGXMaskControl::ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) {
  CString find = state.m_strFind, repl = state.m_strReplace;
  if (find.IsEmpty()) return FALSE;
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  if (CellIsReadOnly(style)) return FALSE;
  const BOOL current = IsInitAt(nRow, nCol);
  CGXMaskData& data = current ? *m_pMask : *m_pDrawMask;
  if (!current) {
    ApplyStyleMask(&data, &style);
    CString value = style.GetValue();
    data.PutInput(value, -1, FALSE);
    if (data.m_nPlaced != CharCount(value)) return FALSE;  // the mask cannot hold the value: left alone
  }
  CString text;
  data.GetText(text);
  int replaced = 0;
  if (data.IsEmptyMask()) {
    // free text: every occurrence at once, when the text so changed keeps
    // to the maximum (else each occurrence below, as it keeps to it)
    const CString all = GXReplaceInText(text, find, repl, 0, state.m_bCase, &replaced);
    if (replaced && CGXMaskData::CharsIn(all) <= data.GetMaxLength()) data.PutText(all, -1, FALSE);
    else replaced = 0;
  }
  // where, and how many bytes
  const std::vector<std::pair<int, int>> hits =
      replaced ? std::vector<std::pair<int, int>>() : GXFindAllInText(text, find, 0, state.m_bCase);
  // from the last occurrence back, so the earlier ones keep their places
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    CString saved;
    data.GetText(saved);
    // the occurrence's positions go, and the replacement takes them with
    // what the occurrence left of their characters
    const Covered c = CoveredBy(data, saved, it->first, it->second);
    const CString put = c.head + repl + c.tail;
    if (data.IsEmptyMask()) {
      // free text: the replacement goes in as it is, within the maximum
      if (data.ReplaceFreeRange(c.start, c.end, put) >= 0) ++replaced;
      continue;
    }
    int first = FirstInputOf(data, c.start);
    if (first < 0 || first >= c.end) continue;  // literals only
    data.DeleteRange(c.end, c.start);
    BOOL ok = TRUE;
    if (!put.IsEmpty()) {
      data.PutInput(put, first, TRUE);
      ok = data.m_nPlaced == CharCount(put) && data.IsValid();
      if (!ok) {
        // the replacement as formatted text over the occurrence
        data.PutText(saved, -1, FALSE);
        ok = data.PutText(put, c.start, FALSE) >= 0 && data.IsValid();
      }
    }
    if (ok) ++replaced;
    else data.PutText(saved, -1, FALSE);
  }
  if (!replaced) return FALSE;
  CString after;
  data.GetText(after);
  if (after == text) return TRUE;  // found, and nothing changed: nothing stored
  CString value;
  data.GetInputText(value, 0, -1, TRUE);
  if (!StoreTextValue(nRow, nCol, value, GX_UPDATENOW)) return FALSE;
  if (IsInitAt(nRow, nCol)) {
    SetValue(value);
    m_bModified = FALSE;
    SetSel(m_nCaret, m_nCaret);
    Refresh();
  }
  return TRUE;
}
