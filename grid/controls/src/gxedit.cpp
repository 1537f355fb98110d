// The edit cell: drawn like a static cell while inactive; while active a
// real edit window lies over the cell's text area, filters what is typed
// and hands the keys it does not keep to the grid.
#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstate.h>
#include "cell_find.h"
#include "click_text.h"
#include "sheet_values.h"

#include <algorithm>
#include <limits>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CGXEditControl, CGXStatic)
IMPLEMENT_DYNAMIC(CGXEditWnd, CEdit)

BOOL g_bImeComposing = FALSE;

namespace {

BOOL KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

constexpr UINT kLastFunctionKey = 0x87;  // F24

// The expression a formula sheet holds for a cell with a formula ("=A1*10")
// or a text ("'abc"); false for numbers, empty cells and other data stores.
bool SheetExpression(CGXGridCore* g, DWORD nRow, DWORD nCol, CString& text) {
  CGXData* data = g->GetParam() ? g->GetParam()->GetData() : nullptr;
  if (!data || !data->IsKindOf(RUNTIME_CLASS(CGXFormulaSheet))) return false;
  CGXStyle s;
  g->GetStyleRowCol(nRow, nCol, s, 0, 1);
  const CString e = s.GetValue();
  if (e.IsEmpty() || (e[0] != '=' && e[0] != '\'')) return false;
  text = e;
  return true;
}

// A number of a formula sheet, which the sheet gives with fewer digits than
// it holds, as the text of all its digits; false for other cells.
bool SheetNumber(CGXGridCore* g, DWORD nRow, DWORD nCol, CString& text, double& value) {
  auto* sheet = dynamic_cast<CGXFormulaSheet*>(g->GetParam() ? g->GetParam()->GetData() : nullptr);
  CGXStyle s;
  if (!sheet || !g->GetStyleRowCol(nRow, nCol, s, 0, 0) || s.GetValueType() != CGXStyle::valueNumber) return false;
  value = 0;
  sheet->GetNumberRowCol(nRow, nCol, &value);
  text = GXShortestNumberText(value);
  return true;
}

// The text with the range [s, e) replaced by insert.
CString Replaced(const CString& text, int s, int e, const CString& insert) {
  s = std::clamp(s, 0, text.GetLength());
  e = std::clamp(e, s, text.GetLength());
  return text.Left(s) + insert + text.Mid(e);
}

// Where find starts in text at or after from (-1: nowhere).
int FindFrom(const CString& text, const CString& find, int from, BOOL bCase, int* pLength = nullptr) {
  return GXFindInText(text, find, std::max(from, 0), bCase, pLength);
}

}  // namespace

// ---- the window ----

LRESULT CGXEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_pOwner ? m_pOwner->OnEditMessage(message, wParam, lParam) : DefaultProc(message, wParam, lParam);
}

BOOL CGXEditWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (!m_pOwner) return CEdit::OnChildNotify(message, wParam, lParam, pResult);
  if (message == WM_COMMAND) {
    if (!m_pOwner->OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 0;
    return TRUE;
  }
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) {
    HBRUSH h = m_pOwner->OnEditCtlColor(CDC::FromHandle((HDC)wParam));
    if (!h) return FALSE;
    if (pResult) *pResult = (LRESULT)h;
    return TRUE;
  }
  return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- binding and the window ----

CGXEditControl::CGXEditControl(CGXGridCore* pGrid, UINT nID) : CGXStatic(pGrid), m_nID(nID) {}

CGXEditControl::~CGXEditControl() {
  if (m_pWnd && m_pWnd->m_hWnd) m_pWnd->DestroyWindow();
}

BOOL CGXEditControl::HasWindow() const { return UsesEditWindow() && m_pWnd && m_pWnd->m_hWnd; }

CWnd* CGXEditControl::GetWndPtr() { return HasWindow() ? m_pWnd.get() : nullptr; }

BOOL CGXEditControl::CreateControl(DWORD dwStyle, const RECT* rect) {
  if (!UsesEditWindow()) return FALSE;
  CWnd* gw = m_pGrid->GridWnd();
  if (!gw || !gw->m_hWnd) return FALSE;
  if (!m_pWnd) m_pWnd = std::make_unique<CGXEditWnd>(this);
  if (m_pWnd->m_hWnd) return TRUE;
  quilex::controls::RegisterClasses();
  DWORD style = (dwStyle ? dwStyle : ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL) | WS_CHILD;
  CRect r = rect ? CRect(*rect) : CRect(0, 0, 0, 0);
  if (!m_pWnd->CreateEx(m_bRtlReading ? WS_EX_RTLREADING : 0, "Edit", nullptr, style, r, gw, m_nID)) return FALSE;
  m_dwEditStyle = style;
  return TRUE;
}

void CGXEditControl::Init(DWORD nRow, DWORD nCol) {
  g_bImeComposing = FALSE;
  CGXStatic::Init(nRow, nCol);
  m_strMbPending.Empty();
  if (!UsesEditWindow()) {
    m_bActive = FALSE;
    m_strText = m_pGrid->GetComputedValueRowCol(nRow, nCol);
    m_nFoundStart = m_nFoundEnd = -1;
    ActivateAtBinding(FALSE);
    return;
  }
  // binding starts inactive: the editor takes the stored value again
  if (m_bActive) SetActive(FALSE);
  if (!HasWindow()) CreateControl(0, nullptr);
  const CGXStyle* style = LoadStyle();
  m_bAutoSize = style->Has(CGXStyle::incAutoSize) && style->GetAutoSize();
  SetValue(nullptr);
  if (HasWindow()) m_pWnd->SetSel(0, -1, TRUE);
  SetModify(FALSE);
  ActivateAtBinding(FALSE);
}

void CGXEditControl::Reset() {
  Hide();
  CGXStatic::Reset();
  m_strMbPending.Empty();
  m_strPendingChar.Empty();
  m_bIsActive = FALSE;
}

void CGXEditControl::SetValue(LPCTSTR pszRawValue) {
  if (!HasWindow() || !IsInit()) return;
  const CGXStyle& style = *LoadStyle();
  CString raw = pszRawValue ? CString(pszRawValue) : m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol);
  double number = 0;
  const bool sheetNumber = !pszRawValue && SheetNumber(m_pGrid, m_nRow, m_nCol, raw, number);
  // a number is edited with all its digits in the user's notation; other
  // values as the cell shows them; a formula or a text in a formula sheet as
  // the sheet's expression, so that it is stored back as what it is
  CString shown = raw;
  const bool expression = !pszRawValue && SheetExpression(m_pGrid, m_nRow, m_nCol, shown);
  if (!expression && !FormatNumberForEdit(shown, style) && !GetControlText(shown, m_nRow, m_nCol, raw, style))
    shown = raw;
  // a sheet reads what is typed in the user's notation: a number it shows
  // as its digits is edited in that notation too, and a date or a time as a
  // text that holds all of it (the cell may show less: no year, no time)
  if (sheetNumber && shown == raw) shown = GXUserNotation(raw);
  if (sheetNumber && GXIsDateTimeFormat(style)) shown = GXNumberToEdit(number, &style).c_str();
  if (pszRawValue) m_bOpened = FALSE;
  else NoteOpened(shown);
  m_bSettingText = TRUE;
  m_pWnd->SetWindowText(shown);
  m_bSettingText = FALSE;
}

void CGXEditControl::SetActive(BOOL bActive) {
  if (!UsesEditWindow()) {
    if (bActive && !m_bActive) {
      m_strText = m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol);
      double number = 0;
      const bool sheetNumber = SheetNumber(m_pGrid, m_nRow, m_nCol, m_strText, number);
      const CGXStyle* style = LoadStyle();
      if (!(style && FormatNumberForEdit(m_strText, *style)) && sheetNumber) m_strText = GXUserNotation(m_strText);
      if (sheetNumber && style && GXIsDateTimeFormat(*style)) m_strText = GXNumberToEdit(number, style).c_str();
      NoteOpened(m_strText);
      m_nFoundStart = m_nFoundEnd = -1;
    }
    CGXStatic::SetActive(bActive);
    return;
  }
  if (bActive && !HasWindow() && IsInit()) CreateControl(0, nullptr);
  if (bActive && !m_bActive && HasWindow() && IsInit()) {
    ReloadStyle();
  }
  const BOOL was = m_bActive;
  CGXStatic::SetActive(bActive && HasWindow());
  m_bIsActive = m_bActive;
  if (!m_bActive) Hide();
  // the cell floats by the text in the window while active, by the stored
  // one otherwise
  if (was != m_bActive) EvalTypedTextFloat();
}

CWnd* CGXEditControl::FocusTarget() {
  CWnd* gw = m_pGrid->GridWnd();
  return gw && gw->m_hWnd ? gw : nullptr;
}

void CGXEditControl::Hide() {
  if (!HasWindow() || !m_pWnd->IsWindowVisible()) return;
  // the focus goes back to the grid before its window disappears
  if (::GetFocus() == m_pWnd->m_hWnd)
    if (CWnd* gw = FocusTarget()) gw->SetFocus();
  // the window keeps its place and size: a hidden edit laid out at no
  // width would wrap a long text one character a line, and the next Draw
  // moves it anyway
  m_pWnd->ShowWindow(SW_HIDE);
}

BOOL CGXEditControl::GetModify() const {
  if (!UsesEditWindow()) return m_bModified;
  return HasWindow() ? m_pWnd->GetModify() : FALSE;
}

void CGXEditControl::SetModify(BOOL b) {
  m_bModified = b;
  if (HasWindow()) m_pWnd->SetModify(b);
}

BOOL CGXEditControl::IsReadOnly() { return CGXControl::IsReadOnly(); }

// ---- texts ----

BOOL CGXEditControl::GetCurrentText(CString& str) {
  if (!UsesEditWindow()) {
    str = m_bActive ? m_strText : m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol);
    return TRUE;
  }
  if (!IsInit()) {
    str.Empty();
    return FALSE;
  }
  if (m_bActive && HasWindow()) {
    m_pWnd->GetWindowText(str);
    return TRUE;
  }
  if (!GetControlText(str, m_nRow, m_nCol, nullptr, *LoadStyle()))
    str = m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol);
  return TRUE;
}

void CGXEditControl::SetCurrentText(const CString& str) {
  if (!UsesEditWindow()) {
    if (!m_bActive) SetActive(TRUE);
    m_strText = str;
    m_bModified = TRUE;
    Refresh();
    return;
  }
  if (!IsInit()) return;
  if (!m_bActive) SetActive(TRUE);
  if (!HasWindow() || !ValidateString(str)) return;
  m_bSettingText = TRUE;
  m_pWnd->SetWindowText(str);
  m_bSettingText = FALSE;
  m_pWnd->SetSel(str.GetLength(), str.GetLength(), TRUE);
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  EvalTypedTextFloat();
}

BOOL CGXEditControl::GetSelectedText(CString& text) {
  if (!m_bActive || !HasWindow()) {
    GetCurrentText(text);
    return FALSE;
  }
  CString all;
  m_pWnd->GetWindowText(all);
  int s = 0, e = 0;
  m_pWnd->GetSel(s, e);
  if (e < 0) e = all.GetLength();
  text = all.Mid(s, std::max(0, e - s));
  return !text.IsEmpty();
}

BOOL CGXEditControl::ReplaceSel(LPCTSTR pszText) {
  if (m_bActive && IsInit() && !UsesEditWindow()) {
    // the text typed into a cell without a window: the occurrence a search
    // found there goes (without one the text is added at the end, as typed)
    if (IsReadOnly()) return FALSE;
    const int len = m_strText.GetLength();
    const int a = m_nFoundStart >= 0 ? std::min(m_nFoundStart, len) : len;
    const int b = m_nFoundEnd >= a ? std::min(m_nFoundEnd, len) : a;
    const CString insert = pszText ? pszText : "";
    m_strText = m_strText.Left(a) + insert + m_strText.Mid(b);
    m_nFoundStart = m_nFoundEnd = a + insert.GetLength();
    m_bModified = TRUE;
    m_pGrid->OnModifyCell(m_nRow, m_nCol);
    Refresh();
    return TRUE;
  }
  if (!m_bActive || !HasWindow())
    return IsInit() && m_pGrid->SetControlTextRowCol(m_nRow, m_nCol, pszText ? pszText : "", GX_UPDATENOW, nullptr);
  if (IsReadOnly()) return FALSE;
  SetModify(TRUE);
  m_pWnd->ReplaceSel(pszText ? pszText : "", TRUE);
  return TRUE;
}

CString CGXEditControl::TextWithSelectionReplaced(const CString& insert) {
  CString all;
  m_pWnd->GetWindowText(all);
  int s = 0, e = 0;
  m_pWnd->GetSel(s, e);
  return Replaced(all, s, e, insert);
}

BOOL CGXEditControl::CanPasteText(const CString& text) {
  if (!HasWindow()) return ValidateString(text);
  return ValidateString(TextWithSelectionReplaced(text));
}

BOOL CGXEditControl::AcceptsTyped(const CString& typed) {
  CString next = TextWithSelectionReplaced(typed);
  UINT limit = m_pWnd->GetLimitText();
  if (m_nMaxLength > 0 && limit > 0 && (UINT)next.GetLength() > limit) return FALSE;
  if (ValidateString(next)) return TRUE;
  OnRejectedText(typed);
  return FALSE;
}

// ---- storing ----

BOOL CGXEditControl::IsNumberFormat(const CGXStyle* pStyle) {
  if (!pStyle || !pStyle->Has(CGXStyle::incFormat)) return FALSE;
  UINT f = pStyle->GetFormat();
  return (f >= 1 && f <= 5) || f == 23 || f == 28;
}

BOOL CGXEditControl::FormatNumberForEdit(CString& text, const CGXStyle& style) {
  if (!IsNumberFormat(&style)) return FALSE;
  text = GXUserNotation(text);
  return TRUE;
}

CString GXShortestNumberText(double d) { return CString(GXNumberText(d).c_str()); }

CString GXShownTextAsTyped(CGXGridCore* pGrid, const CGXStyle& style, const CString& shown, const CString& changed) {
  if (GXTypedValueType(pGrid) != 1 || !style.Has(CGXStyle::incValue) || style.GetValueType() != CGXStyle::valueNumber ||
      shown != style.GetValue())
    return changed;
  return GXUserNotation(changed);
}

namespace {
// The number a cell's shown text, changed, stands for: a number the cell
// shows in a number format (as a date or a time too) as `shown` is read in
// that format, with what the format does not show kept as it was
// (GXReadShownDateTime, GXReadShownNumber); with bValueText, a number shown
// as its value text (no format, or a code that shows the value text: a
// text found and replaced, not typed in the user's notation) is read in C
// notation, with the digits a formula sheet does not show kept
// (GXReadShownValueText).  False where the cell holds no such number,
// shows it otherwise, or the text is none of that format.
bool ReadChangedShownText(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, const CGXStyle& style, const CString& shown,
                          const CString& changed, double& value, bool bValueText) {
  if (!style.Has(CGXStyle::incValue) || style.GetValueType() != CGXStyle::valueNumber) return false;
  CString digits = style.GetValue();
  GXEveryDigitText(GXCellData(pGrid), nRow, nCol, style, digits);
  const double old = quilex::CAtof(digits);
  CString before;
  GXGetDrawingAndFormatting()->FormatValue(before, style, style.GetValue(), style.GetValueType());
  if (before != shown) return false;
  if (!style.Has(CGXStyle::incFormat) || GXShowsOwnText(style.GetFormat()))
    return bValueText && GXReadShownValueText(old, shown, changed, value);
  return GXIsDateTimeFormat(style) ? GXReadShownDateTime(style, old, changed, value)
                                   : GXReadShownNumber(style, old, changed, value);
}

// The value text a number read from a changed text is stored with: the
// text itself where it is that number in C notation ("1734.50" stays as the
// user saw it), else the number's own.
CString ValueTextOf(double value, const CString& changed) {
  char* end = nullptr;
  const char* t = changed;
  if (*t && std::strspn(t, "0123456789.eE+-") == std::strlen(t) && quilex::CStrtod(t, &end) == value && end && !*end)
    return changed;
  return CString(GXNumberText(value).c_str());
}
}  // namespace

BOOL GXStoreChangedShownText(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, const CString& shown, const CString& changed,
                             UINT nFlags) {
  // a text that comes back as it was shown changes nothing
  if (changed == shown) return TRUE;
  const CGXStyle style = pGrid->LookupStyleRowCol(nRow, nCol);
  double value = 0;
  if (ReadChangedShownText(pGrid, nRow, nCol, style, shown, changed, value, true)) {
    if (CGXControl::IsCellReadOnly(pGrid, style)) return FALSE;
    return GXStoreCellValue(pGrid, nRow, nCol, ValueTextOf(value, changed), nFlags, TRUE);
  }
  // a placeholder (" Format? ", " Percent! ") stands for no value: changed
  // into no number of the format, the number it hides stays
  if (style.Has(CGXStyle::incValue) && style.GetValueType() == CGXStyle::valueNumber) {
    CString digits = style.GetValue();
    GXEveryDigitText(GXCellData(pGrid), nRow, nCol, style, digits);
    CString before;
    GXGetDrawingAndFormatting()->FormatValue(before, style, style.GetValue(), style.GetValueType());
    if (before == shown && GXIsPlaceholderText(style, quilex::CAtof(digits), shown)) return FALSE;
  }
  return pGrid->SetControlTextRowCol(nRow, nCol, GXShownTextAsTyped(pGrid, style, shown, changed), nFlags, nullptr);
}

BOOL CGXEditControl::ParseNumber(CString& text, const CGXStyle& style, double* pValue) {
  double d = 0;
  if (IsNumberFormat(&style)) {
    if (!GXGetDrawingAndFormatting()->ParseNumber(text, d, nullptr, nullptr) || !std::isfinite(d)) return FALSE;
  } else if (GXIsDateTimeFormat(style) || !GXReadFormatText(style, text, d)) {
    // a text as the format shows numbers ("12.5%", " 2 1/4", "0xFF") is
    // that number; any other is no number of the format
    return FALSE;
  }
  text = GXShortestNumberText(d);  // printf writes '.' (LC_NUMERIC stays "C")
  if (pValue) *pValue = d;
  return TRUE;
}

BOOL CGXEditControl::StoreNumberOrText(DWORD nRow, DWORD nCol, CString text, const CGXStyle& style, UINT nFlags) {
  CGXStyle s;
  if (ParseNumber(text, style, nullptr)) {
    s.SetValue(text).SetValueType(1);
    return m_pGrid->SetStyleRange(CGXCellRange(nRow, nCol), &s, 0, 0, nullptr, nFlags, 0);
  }
  // A sheet of formulas takes what the user typed as an expression and makes
  // it a number, a formula or a text by its own rules; a plain data store
  // keeps the text as it was typed.
  s.SetValue(text);
  return m_pGrid->SetStyleRange(CGXCellRange(nRow, nCol), &s, 0, GXTypedValueType(m_pGrid), nullptr, nFlags, 0);
}

BOOL CGXEditControl::SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags,
                                    const CGXStyle* pOldStyle) {
  CGXStyle cell = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  CString text = str;
  if (!ConvertControlTextToValue(text, nRow, nCol, &cell) || CellIsReadOnly(cell)) return FALSE;
  const CString cut = CutToMaxLength(text, cell);
  if (cut.GetLength() < text.GetLength()) return m_pGrid->SetValueRange(CGXCellRange(nRow, nCol), cut, 0, nFlags);
  // a failed store answers FALSE with the grid's warning; no other cell's
  // editor is touched
  return StoreNumberOrText(nRow, nCol, text, cell, nFlags);
}

BOOL CGXEditControl::StoreEdited(const CString& text, const CGXStyle& style) {
  // An editor that opened on the text the cell shows for a number (a
  // format whose text it does not edit as digits: a percentage, a
  // hexadecimal number, a fraction; a date in a plain data store): the
  // text changed is that format's, and what the format does not show stays.
  double value = 0;
  if (m_bOpened && ReadChangedShownText(m_pGrid, m_nRow, m_nCol, style, m_strOpened, text, value, false))
    return GXStoreCellValue(m_pGrid, m_nRow, m_nCol, ValueTextOf(value, text), GX_INVALIDATE, TRUE);
  return StoreNumberOrText(m_nRow, m_nCol, text, style, GX_INVALIDATE);
}

BOOL CGXEditControl::StoreEdit() {
  if (!UsesEditWindow()) {
    if (!m_bModified || !IsInit()) return TRUE;
    // a copy: storing gives the control the cell's new style
    const CGXStyle style = *LoadStyle();
    if (!StoreEdited(m_strText, style)) return FALSE;
    m_bModified = FALSE;
    return TRUE;
  }
  if (!IsInit() || !GetModify()) return TRUE;
  CString text;
  if (!GetCurrentText(text)) return TRUE;
  const CGXStyle style = *LoadStyle();
  // a refused store keeps the typed text in the editor
  if (!StoreEdited(text, style)) return FALSE;
  SetModify(FALSE);
  SetActive(FALSE);
  return TRUE;
}

BOOL CGXEditControl::OnEndEditing() { return CGXStatic::OnEndEditing(); }

// ---- drawing ----

HBRUSH CGXEditControl::OnEditCtlColor(CDC* pDC) {
  HBRUSH h = m_back.Apply(pDC);
  if (h) pDC->SetTextColor(m_rgbText);
  return h;
}

void CGXEditControl::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                          const CGXStyle* pStandardStyle) {
  if (!UsesEditWindow()) {
    if (m_bActive && IsInitAt(nRow, nCol)) {
      CGXStyle s(style);
      s.SetValue(m_strText);
      CGXStatic::Draw(pDC, rect, nRow, nCol, s, pStandardStyle);
      return;
    }
    CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    return;
  }
  if (!m_bActive || !IsInitAt(nRow, nCol) || pDC->IsPrinting() || m_pGrid->IsPrinting() || !HasWindow()) {
    CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    DrawChildren(pDC, nRow, nCol, rect, style);
    return;
  }
  if (g_bImeComposing) return;
  if (IsUnderFrozenPanes(nRow, nCol, GetCellRect(nRow, nCol, &rect, &style))) {
    // the cell lies partly under the frozen rows or columns: the window
    // would cover them, so the text being edited is drawn as it stands,
    // clipped to the grid's own picture, until the cell is in view again
    CString text;
    m_pWnd->GetWindowText(text);
    Hide();
    CGXStyle s(style);
    s.SetValue(text).SetIncludeBit(CGXStyle::incFormat, FALSE);
    CGXStatic::Draw(pDC, rect, nRow, nCol, s, pStandardStyle);
    DrawChildren(pDC, nRow, nCol, rect, s);
    return;
  }

  // the font at the grid's zoom and its metrics
  LOGFONT lf;
  TEXTMETRIC tm;
  GetStyleFont(pDC, style, &lf, &tm);
  BOOL bNewFont = !m_font.m_hObject || std::memcmp(&lf, &m_lfEdit, sizeof lf) != 0;
  if (bNewFont) {
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    m_lfEdit = lf;
  }
  m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
  m_nMaxCharWidth = tm.tmMaxCharWidth;

  // colours of the window: the cell's interior and text colour
  CGXProperties* props = m_pGrid->GetParam() ? m_pGrid->GetParam()->GetProperties() : nullptr;
  m_back.Update(style, props && props->GetBlackWhite());
  m_rgbText = style.Has(CGXStyle::incTextColor) ? style.GetTextColor() : RGB(0, 0, 0);

  // the text rectangle: one line placed by the vertical alignment unless
  // the text wraps
  m_bWordWrap = style.Has(CGXStyle::incWrapText) && style.GetWrapText();
  CRect r = GetCellRect(nRow, nCol, &rect, &style);
  UINT vert = style.Has(CGXStyle::incVertAlign) ? style.GetVerticalAlignment() : DT_TOP;
  UINT horz = style.Has(CGXStyle::incHorzAlign) ? style.GetHorizontalAlignment() : DT_LEFT;
  if (!m_bWordWrap) {
    int free = r.Height() - m_nLineHeight;
    if (vert & DT_VCENTER) r.top += std::max(0, free / 2);
    else if ((vert & DT_BOTTOM) && r.bottom - m_nLineHeight >= r.top) r.top = r.bottom - m_nLineHeight;
    r.bottom = r.top + m_nLineHeight;
  }
  if (horz & DT_RIGHT) r.right += 1;
  DrawActiveBackground(pDC, rect, style);
  DrawChildren(pDC, nRow, nCol, rect, style);

  m_dwAlignStyle = (horz & DT_RIGHT) ? ES_RIGHT : (horz & DT_CENTER) ? ES_CENTER : ES_LEFT;
  m_bVertScrollBar = style.Has(CGXStyle::incVertScroll) && style.GetVerticalScrollbar();
  m_bAutoSize = style.Has(CGXStyle::incAutoSize) && style.GetAutoSize();
  m_bAllowEnter = style.Has(CGXStyle::incAllowEnter) && style.GetAllowEnter();
  m_bRtlReading = style.GetIncludeUserAttribute(GX_IDS_UA_RTLREADING) &&
                  std::atoi(style.GetUserAttribute(GX_IDS_UA_RTLREADING).GetValue()) != 0;
  m_nMaxLength = style.Has(CGXStyle::incMaxLength) ? style.GetMaxLength() : 0;

  // place the window only when something changed, so that painting the
  // grid does not move it again and again
  CWnd* gw = m_pGrid->GridWnd();
  BOOL bVisible = m_pWnd->IsWindowVisible();
  CRect cur;
  m_pWnd->GetWindowRect(&cur);
  gw->ScreenToClient(&cur);
  if (bNewFont) m_pWnd->SetFont(&m_font, FALSE);
  if (!bVisible || cur != r) m_pWnd->MoveWindow(&r, FALSE);
  m_pWnd->LimitText(m_nMaxLength);
  m_pWnd->SetReadOnly(IsReadOnly());
  UpdateEditStyle();
  if (!bVisible) m_pWnd->ShowWindow(SW_SHOWNA);
  if (!bVisible || bNewFont || cur != r) m_pWnd->Invalidate(TRUE);
  if (::GetFocus() == gw->m_hWnd) m_pWnd->SetFocus();
  // the window shows the text: the grid's paint leaves its place alone
  ExcludeRect(r);
}

// ---- size of the text being typed ----

namespace {
// The width of text[from, to) on the DC; a long run is measured in pieces
// and given up once it is wider than cap (the answer then exceeds cap).
constexpr LONG kNoCap = std::numeric_limits<LONG>::max();
LONG RunWidthUpTo(CDC* pDC, const char* s, int from, int to, LONG cap) {
  constexpr int kPiece = 256;
  if (to - from <= kPiece || cap == kNoCap) return pDC->GetTextExtent(s + from, to - from).cx;
  LONG sum = 0;
  for (int p = from; p < to;) {
    int q = std::min(to, p + kPiece);
    while (q < to && ((unsigned char)s[q] & 0xC0) == 0x80) ++q;  // whole UTF-8 characters
    sum += pDC->GetTextExtent(s + p, q - p).cx;
    // the pieces' widths add up to the run's within a pixel or so each
    if (sum > cap + (q - from) / kPiece + 1) return sum;
    p = q;
  }
  return pDC->GetTextExtent(s + from, to - from).cx;
}

// The width of a text drawn on one line (DT_SINGLELINE, no prefixes, in a
// rectangle `box` wide), measured no further than it takes to pass `limit`:
// a long text a prefix at a time, each twice as long as the one before (the
// answer then exceeds limit).
int OneLineWidthUpTo(CDC& dc, const CString& text, int box, int limit) {
  const char* s = text;
  const int n = text.GetLength();
  auto width = [&](int len) {
    CRect calc(0, 0, box, 0);
    dc.DrawText(s, len, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return (int)calc.Width();
  };
  for (int len = 256; len < n; len *= 2) {
    int cut = len;
    while (cut < n && ((unsigned char)s[cut] & 0xC0) == 0x80) ++cut;  // whole UTF-8 characters
    if (cut >= n) break;
    const int w = width(cut);
    if (w > limit) return w;
  }
  return width(n);
}
}  // namespace

CSize CGXEditControl::CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                               BOOL bVert) {
  if (!(m_bActive && IsInitAt(nRow, nCol) && HasWindow()))
    return CGXStatic::CalcSize(pDC, nRow, nCol, style, pStandardStyle, bVert);
  // the cell being edited fits the text typed so far, as it stands
  CGXStyle s(style);
  if (pStandardStyle) s.ChangeStyle(*pStandardStyle, 1);
  CString text;
  m_pWnd->GetWindowText(text);
  s.SetValue(text).SetIncludeBit(CGXStyle::incFormat, FALSE);
  if (bVert && s.GetWrapText()) return CGXStatic::CalcSize(pDC, nRow, nCol, s, nullptr, bVert);
  // one line a paragraph: the height needs no measuring, the width the
  // widest paragraph's; a grid that keeps columns within its window never
  // makes one wider, so a paragraph far wider is not measured to its end
  CFont* pOld = m_pGrid->LoadFont(pDC, s, nullptr);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  const LONG cap = m_pGrid->m_bLimitColWidth ? std::max<LONG>(1, m_pGrid->GetGridRect().Width()) : kNoCap;
  const char* p = text;
  const int n = text.GetLength();
  int lines = 0;
  LONG w = 0;
  for (int start = 0; lines < CGXDrawingAndFormatting::GX_MAXLINES;) {
    int end = start;
    while (end < n && p[end] != '\n' && p[end] != '\r') ++end;
    ++lines;
    if (!bVert) w = std::max(w, RunWidthUpTo(pDC, p, start, end, cap));
    if (end < n && p[end] == '\r' && end + 1 < n && p[end + 1] == '\n') ++end;
    start = end + 1;
    if (start >= n) break;
  }
  if (pOld) pDC->SelectObject(pOld);
  CSize size(w, std::max<int>(1, tm.tmHeight + tm.tmExternalLeading) * std::max(1, lines));
  return AddBorderSize(size, s);
}

// ---- the window's style ----

DWORD CGXEditControl::CalcEditStyle(LPRECT rect, int* pLineHeight) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL |
                (m_bAllowEnter ? ES_WANTRETURN : 0) | m_dwAlignStyle;
  CRect rc(0, 0, 0, 0);
  if (HasWindow()) m_pWnd->GetClientRect(&rc);
  if (HasWindow() && m_font.m_hObject) {
    CClientDC dc(m_pWnd.get());
    CFont* pOld = dc.SelectObject(&m_font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
    m_nMaxCharWidth = tm.tmMaxCharWidth;
    BOOL bOneLine = !m_bWordWrap || (!m_bVertScrollBar && rc.Height() * 3 < m_nLineHeight * 4);
    if (bOneLine) {
      style |= ES_AUTOHSCROLL;
      // an aligned text wider than the window edits left-aligned; a left
      // text needs no measuring
      if (m_dwAlignStyle != ES_LEFT) {
        CString text;
        m_pWnd->GetWindowText(text);
        const int limit = rc.Width() - m_nMaxCharWidth;
        if (OneLineWidthUpTo(dc, text, std::max(1, (int)rc.Width()), limit) > limit) style &= ~(ES_CENTER | ES_RIGHT);
      }
    } else if (m_bVertScrollBar) {
      style |= WS_VSCROLL;
    }
    dc.SelectObject(pOld);
  } else if (!m_bWordWrap) {
    style |= ES_AUTOHSCROLL;
  }
  if (rc.Height() < m_nLineHeight + 1) rc.bottom = rc.top + m_nLineHeight + 1;
  if (rect) *rect = rc;
  if (pLineHeight) *pLineHeight = m_nLineHeight;
  return style;
}

void CGXEditControl::UpdateEditStyle() {
  if (m_bUpdatingStyle || !HasWindow()) return;
  m_bUpdatingStyle = TRUE;
  CRect rect;
  int nLine = 0;
  DWORD style = CalcEditStyle(&rect, &nLine);
  DWORD kept = WS_VISIBLE | ES_READONLY;
  DWORD now = m_pWnd->GetStyle();
  BOOL bRtl = (m_pWnd->GetExStyle() & WS_EX_RTLREADING) != 0;
  if ((style & ~kept) != (now & ~kept) || bRtl != m_bRtlReading) {
    // The text's rectangle comes first, at the width the new style leaves
    // it (a vertical scroll bar shown or hidden takes or gives its width):
    // the edit lays a long text out in lines once, not again for each step
    // of the change.
    CRect fit = rect;
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    if ((style & WS_VSCROLL) && !(now & WS_VSCROLL)) fit.right = std::max(fit.left, fit.right - bar);
    if (!(style & WS_VSCROLL) && (now & WS_VSCROLL)) fit.right += bar;
    m_pWnd->SendMessage(EM_SETRECTNP, 0, (LPARAM)&fit);
    // the edit control follows its style as it changes: text, selection,
    // modified flag, read-only state, font and limit stay as they are
    ::SetWindowLong(m_pWnd->m_hWnd, GWL_STYLE, (LONG)((style & ~kept) | (now & kept)));
    m_pWnd->ModifyStyleEx(m_bRtlReading ? 0 : WS_EX_RTLREADING, m_bRtlReading ? WS_EX_RTLREADING : 0);
    m_pWnd->SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    m_pWnd->Invalidate(TRUE);
    ++m_nStyleChanges;
    // the client area as the new frame leaves it
    m_pWnd->GetClientRect(&rect);
    if (rect.Height() < nLine + 1) rect.bottom = rect.top + nLine + 1;
  }
  m_dwEditStyle = style;
  // the text lies where the inactive cell draws it: the whole client area
  // (at least a line high) with no margins of the edit's own
  m_pWnd->SendMessage(EM_SETRECTNP, 0, (LPARAM)&rect);
  m_bUpdatingStyle = FALSE;
}

// ---- messages of the window ----

BOOL CGXEditControl::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!HasWindow() || (HWND)lParam != m_pWnd->m_hWnd) return FALSE;
  if (HIWORD(wParam) != EN_CHANGE) return FALSE;
  if (m_bSettingText || !m_bActive || !IsInit()) return TRUE;
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  // the text floats over its neighbours as it is typed
  EvalTypedTextFloat();
  if (m_bAutoSize) {
    CGXCellRange range(m_nRow, m_nCol);
    CGXCellRange spanned;
    if (m_pGrid->GetSpannedCellsRowCol(m_nRow, m_nCol, spanned)) range = spanned;
    if (m_bWordWrap) m_pGrid->ResizeColWidthsToFit(range, TRUE, GX_UPDATENOW);
    else m_pGrid->ResizeRowHeightsToFit(range, TRUE, GX_UPDATENOW);
    m_pWnd->LineScroll(255);
  }
  return TRUE;
}

BOOL CGXEditControl::FilterChar(UINT nChar, UINT nRepCnt, UINT) {
  BOOL ctrl = KeyDown(VK_CONTROL);
  BOOL bReadOnly = IsInit() && (IsReadOnly() || (HasWindow() && (m_pWnd->GetStyle() & ES_READONLY)));
  if (!IsInit() || !m_bActive || !HasWindow() || (bReadOnly && !(ctrl && nChar == 3)) || (nRepCnt == 0 && nChar != 8)) {
    m_strPendingChar.Empty();
    return FALSE;
  }
  m_pGrid->ScrollCellInView(m_nRow, m_nCol, GX_UPDATENOW);
  if (!m_bInsertingChar) m_strPendingChar.Empty();
  if (ctrl) {
    switch (nChar) {
      case 3: Copy(); return FALSE;
      case 22: Paste(); return FALSE;
      case 24: Cut(); return FALSE;
      case 10:
      case 13:
        if ((m_pWnd->GetStyle() & ES_WANTRETURN) && m_bWordWrap) m_strPendingChar = "\r\n";
        break;
      default: return TRUE;
    }
  } else {
    if (nChar >= 0x80 && nChar <= 0xFF) {
      // a UTF-8 character arrives byte by byte: insert it when whole
      if (ExtractDbcsChar((BYTE)nChar, m_strPendingChar) <= 0) return FALSE;
    } else if (nChar < 32) {
      // Tab, Esc and an Enter the window does not keep were the grid's
      // keys (even when the grid refused to move): never typed
      if (nChar == 9 || nChar == 27) return FALSE;
      if ((nChar == 13 || nChar == 10) && !(m_pWnd->GetStyle() & ES_WANTRETURN)) return FALSE;
      return TRUE;
    } else {
      m_strPendingChar = CString((char)nChar);
    }
  }
  if (!m_strPendingChar.IsEmpty() && !AcceptsTyped(m_strPendingChar)) m_strPendingChar.Empty();
  return FALSE;
}

LRESULT CGXEditControl::OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  CGXEditWnd* w = m_pWnd.get();
  UINT nChar = (UINT)wParam, nRep = LOWORD(lParam), nFlags = HIWORD(lParam);
  switch (message) {
    case WM_KEYDOWN: {
      if (!m_bActive) {
        if (m_pGrid->ProcessKeys(w, message, nChar, nRep, nFlags)) return 0;
        return w->DefaultProc(message, wParam, lParam);
      }
      if (nChar == VK_CONTROL || nChar == VK_SHIFT) return w->DefaultProc(message, wParam, lParam);
      m_pGrid->ScrollCellInView(m_nRow, m_nCol, GX_UPDATENOW);
      BOOL keep = FALSE;
      if (!KeyDown(VK_CONTROL)) {
        int s = 0, e = 0;
        w->GetSel(s, e);
        int len = w->GetWindowTextLength();
        switch (nChar) {
          case VK_RETURN: keep = (w->GetStyle() & ES_WANTRETURN) != 0; break;
          case VK_LEFT: keep = m_bRtlReading ? s < len : e > 0; break;
          case VK_RIGHT: keep = m_bRtlReading ? e > 0 : s < len; break;
          case VK_UP: keep = w->LineFromChar(s) > 0; break;
          case VK_DOWN: keep = w->LineFromChar(e) < w->GetLineCount() - 1; break;
          case VK_INSERT:
            if (KeyDown(VK_SHIFT)) {
              Paste();
              return 0;
            }
            keep = TRUE;
            break;
          case VK_DELETE:
            if (KeyDown(VK_SHIFT)) {
              if (s != e) Cut();
              return 0;
            }
            keep = TRUE;
            break;
          case VK_TAB:
          case VK_ESCAPE:
          case VK_PRIOR:
          case VK_NEXT: keep = FALSE; break;
          default: keep = !(nChar >= VK_F1 && nChar <= kLastFunctionKey); break;
        }
      }
      if (keep) {
        // A right-to-left reading cell starts its text at the right: Left
        // steps toward the text's end, Right back toward its start (the
        // editor steps in the text's order whatever the reading order).
        WPARAM key = wParam;
        if (m_bRtlReading && (nChar == VK_LEFT || nChar == VK_RIGHT)) key = nChar == VK_LEFT ? VK_RIGHT : VK_LEFT;
        LRESULT r = w->DefaultProc(message, key, lParam);
        UpdateEditStyle();
        return r;
      }
      m_pGrid->ProcessKeys(w, message, nChar, nRep, nFlags);
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: {
      if (m_pGrid->ProcessKeys(w, message, nChar, nRep, nFlags)) return 0;
      LRESULT r = w->DefaultProc(message, wParam, lParam);
      if (message == WM_KEYUP && nChar != VK_SHIFT && nChar != VK_END && nChar != VK_HOME && nChar != VK_UP &&
          nChar != VK_DOWN)
        UpdateEditStyle();
      return r;
    }
    case WM_CHAR: {
      if (FilterChar(nChar, nRep, nFlags)) {
        LRESULT r = w->DefaultProc(message, wParam, lParam);
        if (w->m_hWnd) m_pGrid->ProcessKeys(w, message, nChar, nRep, nFlags);
        return r;
      }
      if (!m_strPendingChar.IsEmpty() && HasWindow()) {
        CString text = m_strPendingChar;
        m_bInsertingChar = TRUE;
        SetModify(TRUE);
        w->ReplaceSel(text, TRUE);
        m_bInsertingChar = FALSE;
        m_strPendingChar.Empty();
        OnCharTyped(text);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      return w->DefaultProc(message, wParam, lParam) | DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTARROWS;
    case WM_CONTEXTMENU: return 0;
    case WM_SETFOCUS: {
      LRESULT r = w->DefaultProc(message, wParam, lParam);
      UpdateEditStyle();
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = w->DefaultProc(message, wParam, lParam);
      NotifyGridKillFocus(CWnd::FromHandle((HWND)wParam));
      return r;
    }
    case WM_STYLECHANGED: {
      LRESULT r = w->DefaultProc(message, wParam, lParam);
      if (m_bActive && !m_bUpdatingStyle && lParam) StoreWindowStyle((int)wParam, *(const STYLESTRUCT*)lParam);
      return r;
    }
    case WM_LBUTTONDOWN: {
      // a click inside the selected text: the grid hears of it with the
      // selection in place, then the caret goes where the click put it
      int s = 0, e = 0;
      w->GetSel(s, e);
      LRESULT r = w->DefaultProc(message, wParam, lParam);
      int ns = 0, ne = 0;
      w->GetSel(ns, ne);
      if (ns == ne && OnWindowClickInSelection(s, e, ns, [w](int a, int b) { w->SetSel(a, b, TRUE); }))
        w->SetSel(ns, ns, TRUE);
      return r;
    }
    case WM_IME_STARTCOMPOSITION: g_bImeComposing = TRUE; break;
    case WM_IME_ENDCOMPOSITION: g_bImeComposing = FALSE; break;
    default: break;
  }
  return w->DefaultProc(message, wParam, lParam);
}

void CGXEditControl::StoreWindowStyle(int nIndex, const STYLESTRUCT& change) {
  const DWORD was = change.styleOld, now = change.styleNew;
  CGXStyle style;
  if (nIndex == GWL_STYLE && (now & ES_RIGHT) && !(was & ES_RIGHT)) {
    style.SetHorizontalAlignment(DT_RIGHT);
  } else if (nIndex == GWL_STYLE && !(now & (ES_RIGHT | ES_CENTER)) && (was & (ES_RIGHT | ES_CENTER))) {
    style.SetHorizontalAlignment(DT_LEFT);
  } else if (nIndex == GWL_EXSTYLE && ((was ^ now) & WS_EX_RTLREADING)) {
    style.SetUserAttribute(GX_IDS_UA_RTLREADING, (now & WS_EX_RTLREADING) ? "1" : "0");
  } else {
    return;
  }
  StoreStyle(m_nRow, m_nCol, &style, 0, 0, &m_pGrid->LookupStyleRowCol(m_nRow, m_nCol));
}

// ---- keys and characters on the cell ----

void CGXEditControl::StartEditing(int nCaret) {
  SetActive(TRUE);
  if (!HasWindow()) return;
  int len = m_pWnd->GetWindowTextLength();
  int at = nCaret < 0 ? len : std::min(nCaret, len);
  m_pWnd->SetSel(at, at, TRUE);
}

BOOL CGXEditControl::ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  if (!UsesEditWindow()) return ProcessKeysDrawn(nMessage, nChar, nRepCnt);
  if (!IsInit()) return FALSE;
  return CGXControl::ProcessKeys(pSender, nMessage, nChar, nRepCnt, flags);
}

BOOL CGXEditControl::OnKeyDown(UINT nChar, UINT, UINT) {
  if (!IsInit() || m_bActive || KeyDown(VK_CONTROL)) return FALSE;
  switch (nChar) {
    case VK_END:
    case VK_HOME:
      if (!OnStartEditing()) return TRUE;
      StartEditing(nChar == VK_END ? -1 : 0);
      break;
    case VK_DELETE:
      // with the grid's clearing at hand the grid clears its selection
      if (KeyDown(VK_SHIFT) || m_pGrid->CanClear() || IsReadOnly() || !OnDeleteCell() || !OnStartEditing())
        return FALSE;
      StartEditing(0);
      if (HasWindow()) {
        m_bSettingText = TRUE;
        m_pWnd->SetWindowText("");
        m_bSettingText = FALSE;
      }
      SetModify(TRUE);
      break;
    default: return FALSE;
  }
  UpdateEditStyle();
  Refresh();
  return TRUE;
}

BOOL CGXEditControl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar < 32 || nChar == 127) return FALSE;
  return OnMultiByteChar(CString((char)nChar), nRepCnt, nFlags);
}

BOOL CGXEditControl::OnMultiByteChar(const CString& text, UINT, UINT) {
  if (!IsInit()) return FALSE;
  if (IsReadOnly()) {
    ::MessageBeep((UINT)-1);
    return FALSE;  // not taken: the grid may handle the character
  }
  if (m_bActive && HasWindow()) {
    if (!AcceptsTyped(text)) return TRUE;
    m_bInsertingChar = TRUE;
    SetModify(TRUE);
    m_pWnd->ReplaceSel(text, TRUE);
    m_bInsertingChar = FALSE;
    OnCharTyped(text);
    return TRUE;
  }
  // typing over an inactive cell starts a new text
  if (!ValidateString(text) || !OnStartEditing()) return TRUE;
  SetActive(TRUE);
  SetCurrentText(text);
  if (UsesEditWindow()) OnCharTyped(text);
  Refresh();
  return TRUE;
}

// Where a click lands in the bound cell's text (the window's text while
// active, the shown text otherwise): the caret position, and whether a
// character was hit.
int CGXEditControl::TextPosAtClick(CPoint pt, BOOL* pOnChar) {
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  CString text;
  if (m_bActive) m_pWnd->GetWindowText(text);
  else GetControlText(text, m_nRow, m_nCol, nullptr, style);
  return GXTextPosAtClick(this, text, style, GetCellRect(m_nRow, m_nCol), pt, pOnChar);
}

// The caret at the clicked character, or everything selected when the
// click lies beside the text; an inactive cell is activated first.
void CGXEditControl::ActivateAtClick(int nAt, BOOL bOnChar) {
  if (!m_bActive) StartEditing(nAt);
  if (bOnChar) m_pWnd->SetSel(nAt, nAt, TRUE);
  else m_pWnd->SetSel(0, -1, TRUE);
}

// A click on the cell activates it as the grid's activation word says, the
// caret at the clicked character (everything selected beside the text).
BOOL CGXEditControl::OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) {
  if (HasWindow() && IsInit()) {
    BOOL onChar = FALSE;
    int at = TextPosAtClick(pt, &onChar);
    if (GXClickActivates(m_pGrid, onChar) && (m_bActive || OnStartEditing())) ActivateAtClick(at, onChar);
    if (m_bActive && ::GetFocus() != m_pWnd->m_hWnd) Refresh();
  }
  CGXStatic::OnLButtonUp(nFlags, pt, nHitState);
  return TRUE;
}

// A double click activates an inactive cell only when the activation word
// has its bit for double clicks; the caret goes where the click landed.
BOOL CGXEditControl::OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) {
  if (IsInit() && !m_bActive && !IsReadOnly() && GXDblClickActivates(m_pGrid) && OnStartEditing()) {
    if (HasWindow()) {
      BOOL onChar = FALSE;
      int at = TextPosAtClick(pt, &onChar);
      ActivateAtClick(at, onChar);
    } else {
      SetActive(TRUE);
    }
    Refresh();
  }
  CGXStatic::OnLButtonDblClk(nFlags, pt, nHitState);
  return TRUE;
}

// ---- the clipboard ----

BOOL CGXEditControl::Copy() {
  if (!IsInit()) return FALSE;
  if (!m_bActive || !HasWindow()) return CopyCurrentCell();
  if (m_pWnd->GetStyle() & ES_PASSWORD) return FALSE;
  return CGXControl::Copy();
}

BOOL CGXEditControl::Cut() {
  if (!IsInit()) return FALSE;
  if (!m_bActive || !HasWindow()) return CutCurrentCell();
  if (IsReadOnly()) return FALSE;
  return CGXControl::Cut();
}

BOOL CGXEditControl::Paste() { return HasWindow() && CGXControl::Paste(); }

// ---- find and replace ----

BOOL CGXEditControl::FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos,
                              BOOL bSelect) {
  CString find = state.m_strFind;
  if (find.IsEmpty()) return FALSE;
  if (IsInitAt(nRow, nCol) && m_bActive && !UsesEditWindow()) {
    // the text typed into a cell without a window: from the last hit there
    // (one further when going on from it), else from its start
    const int from = m_nFoundStart < 0 ? 0 : m_nFoundStart + (!bCurrentPos && m_nFoundEnd > m_nFoundStart ? 1 : 0);
    int n = 0, at = FindFrom(m_strText, find, std::min(from, m_strText.GetLength()), state.m_bCase, &n);
    if (at < 0) return FALSE;
    if (bSelect) m_nFoundStart = at, m_nFoundEnd = at + n;
    return TRUE;
  }
  if (IsInitAt(nRow, nCol) && m_bActive && HasWindow()) {
    CString text;
    m_pWnd->GetWindowText(text);
    int s = 0, e = 0;
    m_pWnd->GetSel(s, e);
    int n = 0, at = FindFrom(text, find, s + (bCurrentPos ? 0 : 1), state.m_bCase, &n);
    if (at < 0) return FALSE;
    if (bSelect) {
      m_pGrid->ScrollCellInView(nRow, nCol, GX_UPDATENOW);
      m_pWnd->SetSel(at, at + n, FALSE);
    }
    return TRUE;
  }
  CString text;
  if (!GetControlText(text, nRow, nCol, nullptr, m_pGrid->LookupStyleRowCol(nRow, nCol))) return FALSE;
  // The editor of the current cell opens on another text than the cell
  // shows (a number with every digit, a date with its year and time): a
  // hit in the shown text cannot be selected there, so the cell stays
  // current without editing (a Replace changes the shown text), and the
  // search goes on past it.
  auto editorOpensOnOther = [&] {
    if (!IsInitAt(nRow, nCol) || !HasWindow()) return false;
    CString editing;
    m_pWnd->GetWindowText(editing);
    // a number in the user's notation has its characters where they are shown
    return editing != text && !(editing.GetLength() == text.GetLength() && GXUserNotation(text) == editing);
  };
  if (!bCurrentPos && !m_bActive && m_pGrid->IsCurrentCell(nRow, nCol) && editorOpensOnOther()) return FALSE;
  int n = 0, at = FindFrom(text, find, 0, state.m_bCase, &n);
  if (at < 0) return FALSE;
  if (bSelect) {
    m_pGrid->ScrollCellInView(nRow, nCol, GX_UPDATENOW);
    if (!m_pGrid->SetCurrentCell(nRow, nCol, GX_SMART | GX_NOSETFOCUS)) return TRUE;
    if (IsInitAt(nRow, nCol) && !IsReadOnly() && UsesEditWindow() && !editorOpensOnOther()) {
      SetActive(TRUE);
      if (HasWindow()) m_pWnd->SetSel(at, at + n, FALSE);
      Refresh();
    }
  }
  return TRUE;
}

BOOL CGXEditControl::ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) {
  CString find = state.m_strFind, repl = state.m_strReplace;
  if (find.IsEmpty()) return FALSE;
  BOOL bEditing = IsInitAt(nRow, nCol) && m_bActive && HasWindow();
  CString text;
  int from = 0;
  if (bEditing) {
    m_pWnd->GetWindowText(text);
    int e = 0;
    m_pWnd->GetSel(from, e);
  } else if (!GetControlText(text, nRow, nCol, nullptr, m_pGrid->LookupStyleRowCol(nRow, nCol))) {
    return FALSE;
  }
  // the new text grows as it needs: no length is cut off
  CString out = text.Left(from);
  int count = 0;
  for (const auto& [at, n] : GXFindAllInText(text, find, from, state.m_bCase)) {
    out += text.Mid(from, at - from) + repl;
    from = at + n;
    ++count;
  }
  if (!count) return FALSE;
  out += text.Mid(from);
  if (out == text) return TRUE;  // found, and nothing changed: nothing stored
  // the text being edited holds the whole value; a shown one may not
  if (bEditing ? !m_pGrid->SetControlTextRowCol(nRow, nCol, out, GX_UPDATENOW, nullptr)
               : !GXStoreChangedShownText(m_pGrid, nRow, nCol, text, out, GX_UPDATENOW))
    return FALSE;
  // the editor of the cell shows what was stored
  if (bEditing && IsInitAt(nRow, nCol) && HasWindow()) {
    SetValue(nullptr);
    SetModify(FALSE);
  }
  return TRUE;
}

// ---- the drawn form (cells that keep the text themselves) ----

BOOL CGXEditControl::ProcessKeysDrawn(UINT nMessage, UINT nChar, UINT nRepCnt) {
  if (!IsInit()) return FALSE;
  if (nMessage == WM_CHAR) {
    if (nChar < 32 && nChar != 8) return FALSE;  // Tab, Enter, Esc and control keys go to the grid
    // a UTF-8 character arrives byte by byte: typed when whole
    CString ch((char)nChar);
    if (nChar >= 0x80 && nChar <= 0xFF && ExtractDbcsChar((BYTE)nChar, ch) <= 0) return TRUE;
    if (IsReadOnly()) {
      ::MessageBeep((UINT)-1);
      return TRUE;
    }
    if (!m_bActive) {
      if (!OnStartEditing()) return TRUE;
      SetActive(TRUE);
      m_strText.Empty();  // typing replaces the value
    }
    UINT n = nRepCnt ? nRepCnt : 1;
    if (nChar == 8) {
      for (UINT i = 0; i < n && !m_strText.IsEmpty(); ++i) {
        const auto* s = reinterpret_cast<const unsigned char*>((LPCTSTR)m_strText);
        m_strText = m_strText.Left((int)(_mbsdec(s, s + m_strText.GetLength()) - s));  // the last whole character
      }
    } else {
      const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
      for (UINT i = 0; i < n; ++i) {
        const CString longer = m_strText + ch;
        if (CutToMaxLength(longer, style) != longer) break;
        m_strText = longer;
      }
    }
    m_bModified = TRUE;
    m_nFoundStart = m_nFoundEnd = -1;
    m_pGrid->OnModifyCell(m_nRow, m_nCol);
    Refresh();
    return TRUE;
  }
  if (nMessage == WM_KEYDOWN && m_bActive) {
    if (nChar == VK_ESCAPE) {
      if (!OnCancelEditing()) return TRUE;
      m_bActive = FALSE;
      m_bModified = FALSE;
      m_strText = m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol);
      OnCanceledEditing();
      Refresh();
      return TRUE;
    }
    if (nChar == VK_BACK) return ProcessKeysDrawn(WM_CHAR, 8, nRepCnt);
  }
  return FALSE;
}
