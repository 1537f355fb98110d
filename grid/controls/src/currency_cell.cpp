// The currency cell: the format of each style, plain stored amounts, the
// editing window over the active cell with the grid's keys, and the
// inactive cells drawn through the hidden edit's format.
#include <platform/cnumber.h>
#include <grid/gxcalc.h>
#include <grid/gxcore.h>
#include <grid/gxcurcell.h>
#include <grid/gxstate.h>
#include "cell_find.h"
#include "currency_amount.h"
#include "click_text.h"
#include "sheet_values.h"
#include <platform/locale.h>
#include <platform/paint.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CGXCurrencyEdit, CGXStatic)

namespace {

CString Attr(const CGXStyle& s, WORD id) {
  return s.GetIncludeUserAttribute(id) ? s.GetUserAttribute(id).GetValue() : CString();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A separator may not be a digit, a sign or a blank digit place.
bool GoodSeparator(char c) { return c && !IsDigit(c) && c != '-' && c != '(' && c != ')' && c != '#'; }

}  // namespace

CGXCurrencyEdit::CGXCurrencyEdit(CGXGridCore* pGrid, UINT nID) : CGXStatic(pGrid), m_nID(nID) { CreateControl(); }

CGXCurrencyEdit::~CGXCurrencyEdit() {
  if (m_wndCaptive.m_hWnd) m_wndCaptive.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL CGXCurrencyEdit::CreateControl(DWORD dwStyle) {
  if (!RegisterClass()) AfxThrowResourceException();
  dwStyle &= ~(ES_MULTILINE | ES_UPPERCASE | ES_LOWERCASE | ES_PASSWORD | ES_AUTOVSCROLL | ES_WANTRETURN);
  CWnd* parent = m_pGrid ? m_pGrid->GridWnd() : nullptr;
  if (!parent || !parent->m_hWnd) return FALSE;  // made on the first Init
  if (!m_hWnd) Create(dwStyle, CRect(0, 0, 0, 0), parent, m_nID);
  if (!m_wndCaptive.m_hWnd) m_wndCaptive.Create(dwStyle, CRect(0, 0, 0, 0), parent, m_nID + 1);
  return m_hWnd && m_wndCaptive.m_hWnd;
}

void CGXCurrencyEdit::FormatOfStyle(const CGXStyle& style, Format& f) {
  f.InitFromLocale();
  CString def = Attr(style, GX_IDS_UA_CURRENCYDEF);
  if (!def.IsEmpty()) {
    if (def.GetLength() != 4) def = "11 1";
    f.m_bLeadingZero = def[0] == '0' ? 0 : 1;
    f.m_bDecimalLine = def[1] == '1';
    char fill = def[2];
    // a fill that reads as a sign or as part of the number is not taken
    if (fill != '-' && fill != '(' && fill != ')' && fill != f.m_cDecimalSep) f.SetFillChar(fill);
  }
  CString s = Attr(style, GX_IDS_UA_CURPOSFORMAT);
  if (!s.IsEmpty() && atoi(s) >= 0 && atoi(s) <= 3) f.m_nPositiveFormat = atoi(s);
  s = Attr(style, GX_IDS_UA_CURNEGFORMAT);
  if (!s.IsEmpty() && atoi(s) >= 0 && atoi(s) <= 15) f.m_nNegativeFormat = atoi(s);
  s = Attr(style, GX_IDS_UA_CURNUMDIGITS);
  if (!s.IsEmpty()) {
    int n = atoi(s);
    f.m_nIntDigits = n < 0 ? -1 : n > Format::kMaxIntDigits ? Format::kMaxIntDigits : n;
  }
  s = Attr(style, GX_IDS_UA_CURNUMDECIMALS);
  if (!s.IsEmpty()) {
    int n = atoi(s);
    f.m_nDecimals = n < 0 ? 0 : n > Format::kMaxDecimals ? Format::kMaxDecimals : n;
  }
  s = Attr(style, GX_IDS_UA_CURRENCYSYMBOL);
  if (!s.IsEmpty()) {
    CString symbol = s[0] == '0' ? CString() : s;
    if (symbol.FindOneOf("0123456789-()#") < 0) f.m_strCurrencySymbol = symbol;
  }
  s = Attr(style, GX_IDS_UA_CURRENCYSEP);
  if (!s.IsEmpty()) {
    if (s.GetLength() != 2) s = ",.";
    char th = s[0] == '0' ? 0 : s[0], dec = s[1];
    if (GoodSeparator(dec) && th != dec && (th == 0 || GoodSeparator(th)) && f.m_cFillChar != dec) {
      f.m_cThousandSep = th;
      f.m_cDecimalSep = dec;
    }
  }
}

void CGXCurrencyEdit::ApplyStyleFormat(CGXBCurrencyEdit* pTarget, const CGXStyle& style) {
  Format f(FALSE);
  FormatOfStyle(style, f);
  (pTarget ? pTarget : this)->SetFormat(f);
}

CString CGXCurrencyEdit::PlainNumber(double magnitude, BOOL negative, const Format& f) const {
  int d = f.m_nDecimals < 0 ? 0 : f.m_nDecimals > Format::kMaxDecimals ? Format::kMaxDecimals : f.m_nDecimals;
  char buf[64];
  quilex::CSnprintf(buf, sizeof buf, "%.*f", d, negative && magnitude != 0 ? -magnitude : magnitude);
  return CString(buf);
}

BOOL CGXCurrencyEdit::GetValue(CString& str) {
  if (!IsInit()) return FALSE;
  str = PlainNumber(m_dValue, m_bNegative, GetFormatRef());
  return TRUE;
}

// A number in exponent form ("1e-05", as a formula sheet gives a small
// number; "1e+300") written out in plain digits, which the format reads
// (or refuses as too large to show); other texts stay as they are.
static CString WithoutExponent(const CString& value) {
  const int e = value.FindOneOf("eE");
  if (e <= 0) return value;
  std::string mantissa = (LPCTSTR)value.Left(e), sign;
  char* end = nullptr;
  const long exp = std::strtol((LPCTSTR)value + e + 1, &end, 10);
  // a double's exponent lies within these: the digits stay few hundred
  if (!end || *end || end == (LPCTSTR)value + e + 1 || exp < -400 || exp > 400) return value;
  if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
    sign = mantissa.substr(0, 1);
    mantissa.erase(0, 1);
  }
  const size_t dot = mantissa.find('.');
  std::string digits = mantissa;
  if (dot != std::string::npos) digits.erase(dot, 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return value;
  const long point = long(dot == std::string::npos ? mantissa.size() : dot) + exp;
  std::string out;
  if (point <= 0) out = "0." + std::string(size_t(-point), '0') + digits;
  else if (point >= long(digits.size())) out = digits + std::string(size_t(point - long(digits.size())), '0');
  else out = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
  return CString((sign + out).c_str());
}

// A stored value has the C library's decimal point; the format reads it
// with its own separator.
static CString ForFormat(CString value, const CGXBCurrencyFormat& f) {
  value.Trim();
  value = WithoutExponent(value);
  int dot = value.Find('.');
  if (dot >= 0 && f.m_cDecimalSep) value.SetAt(dot, f.m_cDecimalSep);
  return value;
}

// A stored amount read whatever the fixed width: one too wide for it is
// shown as such, never refused or cut.
static BOOL ReadStored(const CString& value, const CGXBCurrencyFormat& f, double* pValue, BOOL* pbNegative) {
  CGXBCurrencyFormat any(f);
  any.m_nIntDigits = -1;
  return any.ParseValue(ForFormat(value, f), pValue, pbNegative);
}

void CGXCurrencyEdit::SetValue(LPCTSTR pszValue) {
  CString v = pszValue ? pszValue : "";
  if (!m_hWnd) return;
  double d = 0;
  BOOL neg = FALSE;
  if (v.IsEmpty() || !ReadStored(v, GetFormatRef(), &d, &neg)) d = 0, neg = FALSE;
  CGXBCurrencyEdit::SetValue(d, neg, TRUE);
  CString text;
  GetFormatRef().FormatValue(m_dValue, text, m_bNegative);
  if (text != GetText()) SetWindowTextDirect(text);
}

BOOL CGXCurrencyEdit::GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) {
  CString value = pszValue ? CString(pszValue) : GXEditedValue(m_pGrid, nRow, nCol, style);
  str.Empty();
  if (!pszValue && !style.Has(CGXStyle::incValue)) return FALSE;
  if (value.IsEmpty()) return FALSE;
  Format f(FALSE);
  FormatOfStyle(style, f);
  double d = 0;
  BOOL neg = FALSE;
  if (!ReadStored(value, f, &d, &neg)) {
    str = value;  // not an amount: shown as it is stored, nothing lost
    return TRUE;
  }
  f.FormatValue(d, str, neg);
  return !str.IsEmpty();
}

BOOL CGXCurrencyEdit::ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
  if (str.IsEmpty()) return TRUE;
  const CGXStyle& style = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  Format f(FALSE);
  FormatOfStyle(style, f);
  double d = 0;
  BOOL neg = FALSE;
  if (!GXReadAmountText(f, str, d, neg)) return FALSE;
  str = PlainNumber(d, neg, f);
  return TRUE;
}

BOOL CGXCurrencyEdit::StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) {
  return GXStoreCellValue(m_pGrid, nRow, nCol, value, nFlags, TRUE);
}

BOOL CGXCurrencyEdit::GetSortKey(DWORD, DWORD, const CGXSortInfo*, const CGXStyle& style, CString& key) {
  key = style.GetValue();
  if (key.IsEmpty()) return TRUE;
  Format f(FALSE);
  FormatOfStyle(style, f);
  double d;
  BOOL neg;
  // in the user's notation, as the sort reads keys
  if (ReadStored(key, f, &d, &neg)) key = GXUserNotation(PlainNumber(d, neg, f));
  return TRUE;
}

// ---- find and replace ----

BOOL CGXCurrencyEdit::FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos,
                               BOOL bSelect) {
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  Format f(FALSE);
  FormatOfStyle(style, f);
  CString find = state.m_strFind;
  // "$12" finds the amount 12 wherever the format puts the symbol
  const CString& symbol = f.m_strCurrencySymbol;
  if (!symbol.IsEmpty() && find.GetLength() > symbol.GetLength() && find.Left(symbol.GetLength()) == symbol)
    find = find.Mid(symbol.GetLength());
  if (find.IsEmpty()) return FALSE;
  if (IsInitAt(nRow, nCol) && m_bActive && m_hWnd) {
    int s = SelMin();
    int n = 0, at = GXFindInText(GetText(), find, s + (bCurrentPos ? 0 : 1), state.m_bCase, &n);
    if (at < 0) return FALSE;
    if (bSelect) {
      m_pGrid->ScrollCellInView(nRow, nCol, GX_UPDATENOW);
      SetSelection(at, at + n);
    }
    return TRUE;
  }
  CString text;
  if (!GetControlText(text, nRow, nCol, nullptr, style)) return FALSE;
  int n = 0, at = GXFindInText(text, find, 0, state.m_bCase, &n);
  if (at < 0) return FALSE;
  if (bSelect) {
    if (!GXGoToFoundCell(m_pGrid, nRow, nCol)) return TRUE;
    if (IsInitAt(nRow, nCol) && Activate()) SetSelection(at, at + n);
    Refresh();
  }
  return TRUE;
}

namespace {
// The decimals of a held amount the cell does not show, kept in an amount
// made from its shown text changed (GXWithHiddenPart: 12.345 shown
// "$12.35", "12" replaced by "13": 13.345); the new amount as it is where
// the cell would show the sum otherwise.
CString WithHiddenDecimals(const CString& held, double shown, const CString& changed, const CGXBCurrencyFormat& f) {
  char* end = nullptr;
  const double h = quilex::CStrtod(held, &end);
  if (held.IsEmpty() || !end || *end || !std::isfinite(h)) return changed;
  const double n = quilex::CAtof(changed), v = GXWithHiddenPart(h, shown, n);
  if (v == n || !std::isfinite(v)) return changed;
  CString a, b;
  f.FormatValue(std::fabs(v), a, v < 0);
  f.FormatValue(std::fabs(n), b, n < 0 || (n == 0 && changed.Left(1) == "-"));
  return a == b ? CString(GXNumberText(v).c_str()) : changed;
}
}  // namespace

BOOL CGXCurrencyEdit::ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) {
  CString find = state.m_strFind, repl = state.m_strReplace;
  if (find.IsEmpty()) return FALSE;
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  if (CellIsReadOnly(style)) return FALSE;
  const BOOL editing = IsInitAt(nRow, nCol) && m_bActive && m_hWnd;
  Format f(FALSE);
  if (editing) GetFormat(f);
  else FormatOfStyle(style, f);
  CString text;
  int from = 0;
  // the cell shows an amount in its format (else the value it holds, as it
  // is held: "1e+300")
  bool amount = true;
  if (editing) {
    text = GetText();
    from = SelMin();
  } else if (!GetControlText(text, nRow, nCol, nullptr, style) || text.IsEmpty()) {
    text = "0";
  } else {
    double held = 0;
    BOOL heldNeg = FALSE;
    amount = ReadStored(GXEditedValue(m_pGrid, nRow, nCol, style), f, &held, &heldNeg);
  }
  // replacing the decimal separator keeps one: the amount's magnitude
  // must not jump by the decimals
  if (f.m_cDecimalSep && find.Find(f.m_cDecimalSep) >= 0 && repl.Find(f.m_cDecimalSep) < 0) repl += f.m_cDecimalSep;
  int count = 0;
  CString out = GXReplaceInText(text, find, repl, from, state.m_bCase, &count);
  if (!count) return FALSE;
  if (out == text) return TRUE;  // found, and nothing changed: nothing stored
  double d = 0;
  BOOL neg = FALSE;
  CGXBCurrencyFormat any(f);
  any.m_nIntDigits = -1;
  // the amount the format shows, changed, read by the format; a value shown
  // as it is held is read whole, or nothing is replaced: never by the
  // digits at its end ("1.2345678901234568e+18" is no 18)
  if (amount ? !any.ParseValue(out, &d, &neg) : !GXReadAmountText(any, out, d, neg)) return FALSE;
  CString value = PlainNumber(d, neg, f);
  double shown = 0;
  BOOL shownNeg = FALSE;
  if (!editing && amount && style.Has(CGXStyle::incValue) && any.ParseValue(text, &shown, &shownNeg))
    value = WithHiddenDecimals(GXEditedValue(m_pGrid, nRow, nCol, style), shownNeg ? -shown : shown, value, f);
  if (!GXStoreCellValue(m_pGrid, nRow, nCol, value, GX_UPDATENOW, TRUE)) return FALSE;
  if (IsInitAt(nRow, nCol) && m_hWnd) {
    // the editor shows the stored amount
    BOOL init = m_bInitializing;
    m_bInitializing = TRUE;
    SetValue(value);
    m_bInitializing = init;
    m_bModified = FALSE;
    NoteOpened();
  }
  return TRUE;
}

BOOL CGXCurrencyEdit::ReplaceSel(LPCTSTR pszText) {
  if (!IsInit() || !m_bActive || !m_hWnd) return CGXStatic::ReplaceSel(pszText);
  if (IsReadOnly()) return FALSE;
  const CString before = GetText();
  const CString text = pszText ? pszText : "";
  if (text.IsEmpty()) DeleteChar();
  else InsertText(text);
  if (GetText() == before) return FALSE;
  m_bModified = TRUE;
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  return TRUE;
}

BOOL CGXCurrencyEdit::GetSelectedText(CString& str) {
  if (!IsInit() || !m_bActive || !m_hWnd) return CGXStatic::GetSelectedText(str);
  const BOOL all = m_nSelStart == 0 && m_nSelEnd == -1;
  str = HasSelection() || all ? GetText().Mid(SelMin(), SelMax() - SelMin()) : CString();
  return !str.IsEmpty();
}

// ---- binding and state ----

void CGXCurrencyEdit::Init(DWORD nRow, DWORD nCol) {
  m_bInitializing = TRUE;
  CGXStatic::Init(nRow, nCol);
  CreateControl();
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  ApplyStyleFormat(this, style);
  SetValue(style.Has(CGXStyle::incValue) ? (LPCTSTR)GXEditedValue(m_pGrid, nRow, nCol, style) : "");
  if (m_hWnd && style.Has(CGXStyle::incHorzAlign)) {
    UINT a = style.GetHorizontalAlignment();
    SetAlignment(a == DT_CENTER ? 1 : a == DT_RIGHT ? 2 : 0);
  }
  if (m_hWnd) SetSelection(0, -1);
  m_bActive = FALSE;
  NoteOpened();
  if (m_hWnd) ActivateAtBinding(TRUE);
  m_bInitializing = FALSE;
  m_bModified = FALSE;
}

void CGXCurrencyEdit::SetActive(BOOL bActive) {
  m_bActive = bActive && m_hWnd;
  if (!m_bActive) Hide();
}

void CGXCurrencyEdit::Hide() {
  if (!m_hWnd || !(GetStyle() & WS_VISIBLE)) return;
  const bool hadFocus = CWnd::GetFocus() == this;
  ::HideCaret(m_hWnd);
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_HIDEWINDOW);
  if (hadFocus && m_pGrid->GridWnd()) m_pGrid->GridWnd()->SetFocus();
}

BOOL CGXCurrencyEdit::StoreEdit() {
  if (!IsInit() || !m_bModified) return TRUE;
  CString text;
  if (!GetValue(text)) return TRUE;
  DWORD r = m_nRow, c = m_nCol;
  SetActive(FALSE);
  // an amount is a number, also for the formulas of a formula sheet
  if (!GXStoreCellValue(m_pGrid, r, c, text, GX_INVALIDATE, TRUE)) return FALSE;
  m_bModified = FALSE;
  return TRUE;
}

CString CGXCurrencyEdit::EditedState() {
  // the amount as the editing window holds it, active or not (a sign
  // flipped on the inactive cell is an edit too)
  return m_hWnd ? GetText() : CString();
}

BOOL CGXCurrencyEdit::GetCurrentText(CString& str) {
  if (m_bActive) str = GetText();
  else if (IsInit()) GetControlText(str, m_nRow, m_nCol, nullptr, m_pGrid->LookupStyleRowCol(m_nRow, m_nCol));
  else str.Empty();
  return TRUE;
}

void CGXCurrencyEdit::SetCurrentText(const CString& str) {
  if (!IsInit() || !m_hWnd) return;
  if (!m_bActive) Activate();
  if (!ValidateString(str)) return;
  if (SendMessage(WM_SETTEXT, 0, (LPARAM)(LPCTSTR)str)) {
    m_bModified = TRUE;
    m_pGrid->OnModifyCell(m_nRow, m_nCol);
  }
}

BOOL CGXCurrencyEdit::Activate() {
  if (m_bActive) return TRUE;
  if (IsReadOnly() || !OnStartEditing()) return FALSE;
  SetActive(TRUE);
  Refresh();
  // shown and given the keys now, before anything posted to it arrives
  m_pGrid->UpdateWindow();
  return m_bActive;
}

// ---- drawing ----

void CGXCurrencyEdit::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                           const CGXStyle* pStandardStyle) {
  const BOOL editing = m_bActive && IsInitAt(nRow, nCol) && m_hWnd && !m_pGrid->IsPrinting();
  // a cell partly under the frozen rows or columns: the window would cover
  // them, so the amount being edited is drawn, clipped to the grid's own
  // picture, until the cell is in view again
  const BOOL underFrozen = editing && IsUnderFrozenPanes(nRow, nCol, GetCellRect(nRow, nCol, &rect, &style));
  if (underFrozen) Hide();
  if (editing && !underFrozen) {
    m_bInitializing = TRUE;
    CFont* oldFont = SelectStyleFont(pDC, style, nullptr);
    LOGFONT lf{};
    ::GetObject(::GetCurrentObject(pDC->m_hDC, OBJ_FONT), sizeof lf, &lf);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    if (oldFont) pDC->SelectObject(oldFont);
    // the window keeps its own copy: the grid's font cache may be freed
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    m_nLineHeight = tm.tmHeight + tm.tmExternalLeading + 1;
    m_nMaxCharWidth = tm.tmMaxCharWidth;
    DrawActiveBackground(pDC, rect, style);
    CRect r = GetCellRect(nRow, nCol, &rect, &style);
    if (!style.GetWrapText() && r.Height() > m_nLineHeight) {
      UINT v = style.GetVerticalAlignment();
      if (v == DT_VCENTER) r.top += (r.Height() - m_nLineHeight) / 2;
      else if (v == DT_BOTTOM) r.top = r.bottom - m_nLineHeight;
      r.bottom = r.top + m_nLineHeight;
    }
    SendMessage(WM_SETFONT, (WPARAM)m_font.GetSafeHandle(), FALSE);
    CString def = Attr(style, GX_IDS_UA_CURRENCYDEF);
    UINT image = def.GetLength() > 3 && def[3] != '0' ? GX_IDB_CALCBTN : 0;
    if (image != m_nBtnBitmapID) SetBitmap(image);
    Format f(FALSE);
    GetFormat(f);
    f.SetBackgroundColor(style.GetInterior().GetColor());
    f.SetNegativeColor(style.GetTextColor());
    f.SetPositiveColor(style.GetTextColor());
    SetFormat(f);
    SetReadOnly(IsReadOnly());
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (CWnd::GetFocus() == m_pGrid->GridWnd()) SetFocus();
    Invalidate(FALSE);
    m_bInitializing = FALSE;
    return;
  }
  if (IsInitAt(nRow, nCol) && (m_bModified || underFrozen)) {
    // an amount changed on the inactive cell (Space) shows before it is
    // stored, and so does one being edited under the frozen panes
    CGXStyle pending(style);
    CString value;
    GetValue(value);
    pending.SetValue(value);
    CGXStatic::Draw(pDC, rect, nRow, nCol, pending, pStandardStyle);
    return;
  }
  CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

// ---- keys and clicks of the inactive current cell ----

void CGXCurrencyEdit::FlipSign(const CString& text) {
  double d = 0;
  BOOL neg = FALSE;
  if (!GetFormatRef().ParseValue(text, &d, &neg) || IsReadOnly()) return;
  CString now;
  GetFormatRef().FormatValue(d, now, !neg);
  m_bNegative = !neg;
  m_dValue = d;
  SetWindowTextDirect(now);
}

BOOL CGXCurrencyEdit::ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  (void)nRepCnt, (void)flags;
  if (pSender == this || !IsInit() || !m_hWnd) return FALSE;  // keys the editing window hands on
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  if (nMessage == WM_KEYDOWN && !m_bActive && !ctrl) {
    if (nChar == VK_SPACE) {
      // the amount as it stands: a sign flipped before and not yet stored
      // is flipped back
      CString text = GetText();
      if (!m_bModified) GetControlText(text, m_nRow, m_nCol, nullptr, m_pGrid->LookupStyleRowCol(m_nRow, m_nCol));
      FlipSign(text.IsEmpty() ? CString("0") : text);
      Refresh();
      return TRUE;
    }
    if (nChar == VK_END || nChar == VK_HOME) {
      if (Activate()) MoveCaret(nChar == VK_END ? GetText().GetLength() : 0, FALSE);
      return TRUE;
    }
    return FALSE;
  }
  if (nMessage == WM_CHAR && !m_bActive) {
    if (nChar < 32 || nChar == 127) return FALSE;
    if (!Activate()) return FALSE;
    SetSelection(0, -1);
    PostMessage(WM_CHAR, nChar, 1);
    return TRUE;
  }
  if (nMessage == WM_CHAR && m_bActive) {
    // typed while the grid had the keys: the editing window takes it
    SendMessage(WM_CHAR, nChar, 1);
    return TRUE;
  }
  if (nMessage == WM_SYSKEYDOWN && nChar == VK_DOWN) {
    if (!Activate()) return FALSE;
    m_pGrid->UpdateWindow();
    if (HasButton()) ShowCalculator();
    return TRUE;
  }
  return FALSE;
}

BOOL CGXCurrencyEdit::OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) {
  if (!m_hWnd || !IsInit()) return TRUE;
  // the cell's text as it is drawn decides whether a character was hit
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  CString text;
  if (m_bActive) text = GetText();
  else GetControlText(text, m_nRow, m_nCol, nullptr, style);
  BOOL onChar = FALSE;
  GXTextPosAtClick(this, text, style, GetCellRect(m_nRow, m_nCol), pt, &onChar);
  if (GXClickActivates(m_pGrid, onChar) && Activate()) CaretAtClick(pt);
  if (m_bActive && ::GetFocus() != m_hWnd) Refresh();
  CGXStatic::OnLButtonUp(nFlags, pt, nHitState);
  return TRUE;
}

void CGXCurrencyEdit::CaretAtClick(CPoint pt) {
  // the click in the editing window's own layout of the text
  CPoint p = pt;
  m_pGrid->GridWnd()->ClientToScreen(&p);
  ScreenToClient(&p);
  CString text = GetText();
  CClientDC dc(this);
  int left = 0;
  GetTextRect(&dc, text, &left);
  HGDIOBJ old = m_hFont ? dc.SelectObject((HGDIOBJ)m_hFont) : nullptr;
  const int width = dc.GetTextExtent(text).cx;
  if (old) dc.SelectObject(old);
  // on a character the caret goes there; beside the text all is selected
  if (p.x >= left && p.x < left + width) MoveCaret(CharFromPoint(p.x), TRUE);
  else SetSelection(0, -1);
  Invalidate(FALSE);
}

BOOL CGXCurrencyEdit::OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) {
  if (m_hWnd && !m_bActive && GXDblClickActivates(m_pGrid) && Activate()) Refresh();
  CGXStatic::OnLButtonDblClk(nFlags, pt, nHitState);
  return TRUE;
}

// ---- the editing window ----

BOOL CGXCurrencyEdit::ToGrid(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_pGrid->ProcessKeys(this, message, (UINT)wParam, LOWORD(lParam), HIWORD(lParam));
}

LRESULT CGXCurrencyEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      if (!m_bParseOnSetText) {
        LRESULT r = CGXBCurrencyEdit::WindowProc(message, wParam, lParam);
        if (!m_bInitializing && IsInit()) {
          m_bModified = TRUE;
          m_pGrid->OnModifyCell(m_nRow, m_nCol);
        }
        return r;
      }
      break;
    case GXM_CALCRESULT:
      // taken like a typed text; a result the format cannot show is not
      if (!IsReadOnly() && lParam)
        SendMessage(WM_SETTEXT, 0, (LPARAM)(LPCTSTR)ForFormat((LPCTSTR)lParam, GetFormatRef()));
      return TRUE;
    case WM_KEYDOWN: {
      if (::GetKeyState(VK_CONTROL) < 0) break;
      const UINT vk = (UINT)wParam;
      if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_UP ||
          vk == VK_DOWN || (vk >= VK_F1 && vk <= VK_F1 + 23)) {
        ToGrid(message, wParam, lParam);
        return 0;
      }
      if (vk == VK_SPACE) {
        FlipSign(GetText());
        return 0;
      }
      if (vk == VK_LEFT && m_nCaret == 0 && !HasSelection()) {
        ToGrid(message, wParam, lParam);
        return 0;
      }
      if (vk == VK_RIGHT && m_nCaret >= GetText().GetLength() && !HasSelection()) {
        ToGrid(message, wParam, lParam);
        return 0;
      }
      if (vk == VK_INSERT && ::GetKeyState(VK_SHIFT) < 0) {
        CGXBCurrencyEdit::Paste();
        return 0;
      }
      break;
    }
    case WM_CHAR: {
      if (!IsInit() || !m_bActive || IsReadOnly() || wParam == VK_BACK) return 0;
      if (::GetKeyState(VK_CONTROL) < 0 || wParam == '\r' || wParam == '\n') return 0;
      break;
    }
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
    case WM_SYSKEYUP:
    case WM_KEYUP:
      if (ToGrid(message, wParam, lParam)) return 0;
      break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
      // a click inside the selected range keeps it
      int s = 0, e = 0;
      GetSelection(s, e);
      if (e == -1) e = GetText().GetLength();
      const BOOL hadRange = HasSelection();
      LRESULT r = CGXBCurrencyEdit::WindowProc(message, wParam, lParam);
      const auto select = [this](int a, int b) { SetSelection(a, b); };
      if (hadRange && !HasSelection() && OnWindowClickInSelection(s, e, GetCaretPos(), select)) select(s, e);
      return r;
    }
    default: break;
  }
  return CGXBCurrencyEdit::WindowProc(message, wParam, lParam);
}
