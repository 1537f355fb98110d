// The currency edit window: its own class on the default window procedure,
// the amount kept as magnitude and sign and always shown formatted, digit-
// wise typing, caret and selection, undo, clipboard and context menu.
#include <grid/gxcalc.h>
#include <grid/gxcellclip.h>
#include <grid/gxcurrency.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstate.h>
#include "currency_amount.h"
#include <platform/clipboard.h>
#include <platform/gdisurface.h>
#include <platform/menu.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/user.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kClassName[] = "CGXBCurrencyEdit";
constexpr UINT kBeepWarning = 0x30;  // the warning sound

// A text of digits alone.
bool AllDigits(const CString& s) {
  // Tests byte by byte, so a sign, a blank or a separator already makes the answer false. An empty
  // text is no number either, hence the last line.
  for (int i = 0; i < s.GetLength(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return !s.IsEmpty();
}

// The blanks a user writes round a currency symbol: spaces, a no-break and
// a narrow no-break space (UTF-8).
constexpr std::string_view kBlanks[] = {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF"};

std::string_view TrimBlanks(std::string_view s) {
  // Runs until a whole pass removes nothing, because the kinds of blank can be mixed: taking away
  // a no-break space may uncover a plain one. The result is a view into the caller's text and must
  // not outlive it.
  for (bool more = true; more;) {
    more = false;
    for (std::string_view b : kBlanks) {
      if (s.substr(0, b.size()) == b) s.remove_prefix(b.size()), more = true;
      if (s.size() >= b.size() && s.substr(s.size() - b.size()) == b) s.remove_suffix(b.size()), more = true;
    }
  }
  return s;
}

// Nothing but signs, parentheses and blanks.
bool OnlySigns(std::string_view s) {
  // Checks single bytes, so the bytes of the no-break spaces are listed one by one. An empty range
  // passes, which lets a currency symbol stand at the very start or end of the text.
  for (char c : s)
    if (!strchr(" \t-+()\xC2\xA0\xE2\x80\xAF", c)) return false;
  return true;
}

// The amount as the format's own text of it: plain digits, its decimal
// separator, a '-' first.  False when the format cannot hold it.
bool PlainAmount(const CGXBCurrencyFormat& f, double d, CString& amount) {
  // Without a precision, to_chars writes the shortest digits that read back as the same double,
  // always with '.' and whatever the locale. The largest double has 309 digits before the point,
  // so 512 bytes hold any finite amount.
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::fixed);
  if (r.ec != std::errc()) return false;
  std::string plain(buf, r.ptr);
  if (const size_t point = plain.find('.'); point != std::string::npos) {
    // A format without a decimal separator cannot write a fraction. The amount is refused rather
    // than cut to a whole number.
    if (!f.m_cDecimalSep) return false;
    plain[point] = f.m_cDecimalSep;
  }
  if (d < 0) plain.insert(0, 1, '-');
  double v;
  BOOL neg;
  // Only the format's verdict is wanted here; the parsed value and sign are dropped. With a
  // decimal comma, -1234.5 becomes "-1234,5" before this test.
  if (!f.ParseValue(plain.c_str(), &v, &neg)) return false;
  amount = plain.c_str();
  return true;
}

// The amount a pasted text writes, as the format's own text of it (see
// PlainAmount): exactly as the format shows an amount (fill characters, a
// sign or parentheses where its patterns put them), or else in the user's
// notation (the locale's separators, the format's group separator too),
// the format's currency symbol before or after the number allowed.  The
// format's own text comes first: where its separators are not the user's
// ("1,500" one and a half with a decimal comma, "91,570" grouped with the
// comma the user writes decimals with) the user's notation would read
// another amount out of it.  False when the text reads as no amount or as
// one the format cannot hold.
bool PastedAmount(const CGXBCurrencyFormat& f, const CString& text, CString& amount) {
  double shown = 0;
  BOOL negative = FALSE;
  if (f.ParseValue(text, &shown, &negative)) {
    // A successful parse is not enough. The value is formatted again and must give the given text,
    // apart from outer blanks, before the format's reading is trusted over the user's notation.
    CString own, given = text;
    f.FormatValue(shown, own, negative);
    own.Trim();
    given.Trim();
    if (own == given) return PlainAmount(f, negative ? -shown : shown, amount);
  }
  std::string t(text, size_t(text.GetLength()));
  const std::string symbol = (LPCTSTR)f.m_strCurrencySymbol;
  if (const size_t at = symbol.empty() ? std::string::npos : t.find(symbol); at != std::string::npos) {
    const std::string_view all(t), before = all.substr(0, at), after = all.substr(at + symbol.size());
    // One side of the symbol must hold no number. "($5)" splits into "(" and "5)" and joins to
    // "(5)", so a sign or parenthesis outside the symbol is kept.
    if (!OnlySigns(before) && !OnlySigns(after)) return false;  // "1$2"
    t = std::string(TrimBlanks(before)) + std::string(TrimBlanks(after));
    if (t.find(symbol) != std::string::npos) return false;
  }
  GXUserNumberNotation notation;
  const auto group = (unsigned char)f.m_cThousandSep;
  // The format's group separator is added only if it is a single ASCII character, as a higher byte
  // is no whole character in UTF-8. It is left out when the user writes decimals with it, since
  // one character cannot mean both.
  if (group && group < 0x80 && wchar_t(group) != notation.decimal && !notation.IsGroup(wchar_t(group)))
    notation.groups.push_back(wchar_t(group));
  double d = 0;
  if (!GXReadUserNumber(CString(t.c_str()), notation, FALSE, d) || !std::isfinite(d)) return false;
  return PlainAmount(f, d, amount);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int CountDigits(const CString& s, int from, int to) {
  // A negative start counts as 0 and an end past the text stops at the text. In "$1,234.50" the
  // range 1 to 5 covers "1,23" and gives 3.
  int n = 0;
  for (int i = std::max(0, from); i < to && i < s.GetLength(); ++i) n += IsDigit(s[i]);
  return n;
}

// The index of the k-th digit (0-based) at or after from; -1 when none.
int NthDigit(const CString& s, int from, int k) {
  // k goes down only on a digit, because the && skips the decrement for other characters. In
  // "1,234" with k = 1 the answer is index 2, the '2' after the comma.
  for (int i = std::max(0, from); i < s.GetLength(); ++i)
    if (IsDigit(s[i]) && k-- == 0) return i;
  return -1;
}

}  // namespace

// Works in two steps: the text is first turned into the format's plain writing, then that is
// parsed. If the first step fails, magnitude and negative are left untouched.
bool GXReadAmountText(const CGXBCurrencyFormat& f, const CString& text, double& magnitude, BOOL& negative) {
  CString amount;
  return PastedAmount(f, text, amount) && f.ParseValue(amount, &magnitude, &negative);
}

BOOL CGXBCurrencyEdit::RegisterClass() {
  WNDCLASS wc{};
  if (::GetClassInfo(AfxGetInstanceHandle(), kClassName, &wc)) return TRUE;
  // The redraw styles repaint the whole window on a size change, which centred and right-aligned
  // text needs because its position depends on the width. Without CS_DBLCLKS the window would get
  // no WM_LBUTTONDBLCLK, and a double click could not select all.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_IBEAM);
  wc.lpszClassName = kClassName;
  return ::RegisterClass(&wc) != 0;
}

// The edit owns this format for its whole life. SetFormat copies into it and never replaces the
// pointer.
CGXBCurrencyEdit::CGXBCurrencyEdit() : m_pFormat(new Format(TRUE)) {}

CGXBCurrencyEdit::~CGXBCurrencyEdit() {
  // The window goes first, while the format still exists, because messages sent during destruction
  // reach WindowProc, which uses the format.
  if (m_hWnd) DestroyWindow();
  delete m_pFormat;
}

BOOL CGXBCurrencyEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID) {
  if (!RegisterClass()) return FALSE;
  if (!CreateEx(0, kClassName, "", dwStyle, rect, pParent, nID)) return FALSE;
  // SetValue and SetFormat only store their data while there is no window, so the amount set
  // beforehand gets its first text here.
  CString text;
  m_pFormat->FormatValue(m_dValue, text, m_bNegative);
  SetWindowTextDirect(text);
  return TRUE;
}

CString CGXBCurrencyEdit::GetText() const {
  CString s;
  if (m_hWnd) GetWindowText(s);
  return s;
}

// Writes a text that is already formatted. With the flag off, WM_SETTEXT goes to the base class
// instead of OnSetText, which would parse the text again. The old flag is put back rather than
// TRUE, so nested calls keep the outer state.
void CGXBCurrencyEdit::SetWindowTextDirect(LPCTSTR psz) {
  BOOL old = m_bParseOnSetText;
  m_bParseOnSetText = FALSE;
  SetWindowText(psz);
  m_bParseOnSetText = old;
}

void CGXBCurrencyEdit::SetValue(double dValue, BOOL bRedraw) { SetValue(std::fabs(dValue), dValue < 0, bRedraw); }

// The common path for setting an amount: infinities and NaN are ignored, and an unchanged amount
// leaves text and undo alone. The parent is not told; callers that need that use Changed
// afterwards.
void CGXBCurrencyEdit::SetValue(double dMagnitude, BOOL bNegative, BOOL bRedraw) {
  if (!std::isfinite(dMagnitude)) return;
  dMagnitude = std::fabs(dMagnitude);
  if (dMagnitude == m_dValue && (bNegative != 0) == (m_bNegative != 0)) return;
  m_dValue = dMagnitude;
  m_bNegative = bNegative != 0;
  if (!m_hWnd) return;
  CString text;
  m_pFormat->FormatValue(m_dValue, text, m_bNegative);
  // Must come before the text is written, since it records the text still in the window as the
  // state to go back to.
  SaveUndoState(nullptr, -1);
  SetWindowTextDirect(text);
  if (bRedraw) Invalidate(FALSE);
}

// The amount stays as it is and only its text is made anew, so a format with fewer decimals does
// not round the stored value here.
void CGXBCurrencyEdit::SetFormat(const Format& format) {
  if (!m_pFormat->IsNotEqual(format)) return;
  m_pFormat->Copy(format);
  if (!m_hWnd) return;
  CString text;
  m_pFormat->FormatValue(m_dValue, text, m_bNegative);
  SetWindowTextDirect(text);
  Invalidate(FALSE);
}

void CGXBCurrencyEdit::SetAlignment(int nAlign) {
  DWORD add = nAlign == 1 ? ES_CENTER : nAlign == 2 ? ES_RIGHT : ES_LEFT;
  // ES_LEFT is zero, so left alignment comes from removing the other two bits. Both are removed
  // each time, which keeps them from being set together.
  ModifyStyle(ES_CENTER | ES_RIGHT, add);
  Invalidate(FALSE);
}

int CGXBCurrencyEdit::GetAlignment() const {
  DWORD s = GetStyle();
  return (s & ES_RIGHT) ? 2 : (s & ES_CENTER) ? 1 : 0;
}

BOOL CGXBCurrencyEdit::IsReadOnly() const { return m_hWnd && (GetStyle() & ES_READONLY) != 0; }

void CGXBCurrencyEdit::SetReadOnly(BOOL bReadOnly) {
  if (!m_hWnd || (IsReadOnly() != 0) == (bReadOnly != 0)) return;
  ModifyStyle(bReadOnly ? 0 : ES_READONLY, bReadOnly ? ES_READONLY : 0);
  Invalidate(FALSE);
}

// ---- caret and selection ----

int CGXBCurrencyEdit::SelMin() const {
  if (!HasSelection()) return m_nCaret;
  // A negative end means the end of the text, looked up anew on each call. The start may lie after
  // the end when the user selected backwards, so the smaller of the two is taken.
  int e = m_nSelEnd < 0 ? GetText().GetLength() : m_nSelEnd;
  return std::min(m_nSelStart, e);
}

int CGXBCurrencyEdit::SelMax() const {
  if (!HasSelection()) return m_nCaret;
  int e = m_nSelEnd < 0 ? GetText().GetLength() : m_nSelEnd;
  return std::max(m_nSelStart, e);
}

// Two pairs are special: (-1, 0) selects nothing and leaves the caret, (0, -1) selects everything
// and puts the caret at the end. Otherwise a is the fixed end and b the moving one with the caret,
// in either order. A pair outside the text returns FALSE and changes nothing. Only the index moves
// here; MoveCaret places the visible caret.
BOOL CGXBCurrencyEdit::SetSelection(int a, int b) {
  const int len = GetText().GetLength();
  if (a == -1 && b == 0) {
    m_nSelStart = -1;
    m_nSelEnd = 0;
  } else if (a == 0 && b == -1) {
    m_nSelStart = 0;
    m_nSelEnd = -1;
    m_nCaret = len;
  } else {
    if (std::min(a, b) < 0 || std::max(a, b) > len) return FALSE;
    m_nSelStart = a;
    m_nSelEnd = b;
    m_nCaret = b;
  }
  if (m_hWnd) Invalidate(FALSE);
  return TRUE;
}

int CGXBCurrencyEdit::TextLeft() const {
  CClientDC dc(const_cast<CGXBCurrencyEdit*>(this));
  int left = 0;
  GetTextRect(&dc, GetText(), &left);
  return left;
}

CRect CGXBCurrencyEdit::GetTextRect(CDC* pDC, const CString& text, int* pLeft) const {
  CRect r;
  GetClientRect(&r);
  r.left += m_nLeftMargin;
  r.right -= m_nRightMargin;
  // The width must be measured in the font the text is drawn with. The DC gets its former font
  // back, so callers need not care.
  HGDIOBJ old = m_hFont ? pDC->SelectObject((HGDIOBJ)m_hFont) : nullptr;
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  int width = pDC->GetTextExtent(text).cx;
  if (old) pDC->SelectObject(old);
  r.top = ::GetSystemMetrics(SM_CYBORDER);
  r.bottom = r.top + tm.tmHeight;
  int align = GetAlignment(), bx = ::GetSystemMetrics(SM_CXBORDER);
  // Where the text begins, given apart from the rectangle. With a client width of 100, margins of
  // 2, a border of 1 and a text 30 wide, it is 67 for right, 35 for centre and 3 for left
  // alignment.
  int left = align == 2 ? r.right - bx - width : align == 1 ? r.left + (r.Width() - width) / 2 : r.left + bx;
  if (pLeft) *pLeft = left;
  return r;
}

int CGXBCurrencyEdit::CharFromPoint(int x) const {
  CClientDC dc(const_cast<CGXBCurrencyEdit*>(this));
  HGDIOBJ old = m_hFont ? dc.SelectObject((HGDIOBJ)m_hFont) : nullptr;
  CString text = GetText();
  int left = 0;
  GetTextRect(&dc, text, &left);
  // on a character's glyph the side of the half clicked, as the text's
  // layout shows it (a currency sign of several bytes is one character)
  const int len = text.GetLength();
  // One slot more than there are bytes, because a caret can also stand after the last character.
  std::vector<int> caret((size_t)len + 1), other((size_t)len + 1), lead((size_t)len + 1), trail((size_t)len + 1);
  quilex::GetTextCaretEdges(dc.m_hDC, text, len, caret.data(), other.data(), lead.data(), trail.data());
  const int n = quilex::TextPosAtX(text, len, caret.data(), other.data(), lead.data(), trail.data(), x - left);
  if (old) dc.SelectObject(old);
  return n;
}

namespace {
// Where a caret at pos of the text stands, from the text's left edge.
int CaretX(CDC* pDC, const CString& text, int pos) {
  // The caller must have selected the edit's font into the DC, or the position will not match the
  // painted text.
  std::vector<int> caret((size_t)text.GetLength() + 1);
  quilex::GetTextCaretEdges(pDC->m_hDC, text, text.GetLength(), caret.data(), nullptr);
  return caret[(size_t)std::clamp(pos, 0, text.GetLength())];
}
}  // namespace

// Moves the caret and, with bUpdateSel, the selection too. While Shift is down or the mouse is
// dragging, the selection grows from its fixed start; otherwise it is dropped.
void CGXBCurrencyEdit::MoveCaret(int pos, BOOL bUpdateSel) {
  const bool extending = ::GetKeyState(VK_SHIFT) < 0 || m_bMouseSelecting;
  const CString shown = GetText();
  const int len = shown.GetLength();
  // A position outside the text leaves the caret alone but still drops the selection on a plain
  // key press. OnKeyDown relies on this: Left at the start passes -1 and Right at the end passes
  // len + 1.
  if (pos < 0 || pos > len) {
    if (bUpdateSel && !extending) SetSelection(-1, 0);
    return;
  }
  // Steps back to the start of a character if pos falls among the bytes of a longer one, such as a
  // currency sign.
  pos = (int)quilex::CaretPosAtOrBefore(shown, (size_t)len, (size_t)pos);
  if (bUpdateSel) {
    if (HasSelection()) {
      if (extending) SetSelection(m_nSelStart, pos);
      else SetSelection(-1, 0);
    } else if (extending && pos != m_nCaret) {
      // The old caret becomes the fixed end of a new selection, so this must run before m_nCaret
      // is overwritten.
      SetSelection(m_nCaret, pos);
    }
  }
  m_nCaret = pos;
  // The system caret belongs to the window with the focus. Without the focus only the index is
  // kept, and ShowEditCaret places the caret later.
  if (m_hWnd && GetFocus() == this) {
    CClientDC dc(this);
    HGDIOBJ old = m_hFont ? dc.SelectObject((HGDIOBJ)m_hFont) : nullptr;
    int left = 0;
    CRect r = GetTextRect(&dc, shown, &left);
    int x = left + CaretX(&dc, shown, pos);
    if (old) dc.SelectObject(old);
    ::SetCaretPos(x, r.top);
  }
}

void CGXBCurrencyEdit::AdjustCaretToNumber() {
  CString text = GetText();
  int start, end;
  int dec = m_pFormat->FindDecimalSeparator(text);
  if (m_pFormat->m_nIntDigits == 0) {
    m_nCaret = dec >= 0 ? dec + 1 : 0;
    return;
  }
  if (!m_pFormat->GetNumberBounds(text, &start, &end)) return;
  // Both bounds are digit positions, so end + 1 is still a valid caret place. In "$1,234.50" a
  // caret at 0 lies before the number and moves to 6, before the point, where a typed digit joins
  // the units.
  if (m_nCaret < start || m_nCaret > end + 1) m_nCaret = dec >= 0 ? dec : end + 1;
}

// Tells whether the selection covers the number, and through bBeyond whether it takes in more. In
// "$12.00" the range 1 to 6 is exactly the number, while 0 to 6 also holds the symbol and sets
// bBeyond.
BOOL CGXBCurrencyEdit::IsNumberSelected(BOOL& bBeyond) const {
  bBeyond = FALSE;
  if (m_nSelStart == 0 && m_nSelEnd == -1) {
    bBeyond = TRUE;
    return TRUE;
  }
  if (!HasSelection()) return FALSE;
  CString text = GetText();
  int start, end;
  if (!m_pFormat->GetNumberBounds(text, &start, &end)) return FALSE;
  int a = SelMin(), b = SelMax();
  if (a > start || b < end + 1) return FALSE;
  bBeyond = a < start || b > end + 1;
  return TRUE;
}

// ---- storing and notifying ----

CString CGXBCurrencyEdit::StoreText(const CString& text) {
  if (m_hWnd) SendMessage(WM_SETREDRAW, FALSE);
  SetWindowText(text);
  if (m_hWnd) SendMessage(WM_SETREDRAW, TRUE);
  return GetText();
}

void CGXBCurrencyEdit::NotifyParent(UINT code) {
  if (CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), (LPARAM)m_hWnd);
}

// Ends an edit by the user. SetValue has already saved an undo state with the caret as it stood
// midway; this replaces it with the text and caret from before the edit. EN_UPDATE goes out before
// the repaint is asked for, EN_CHANGE after.
void CGXBCurrencyEdit::Changed(const CString& oldText, int oldCaret) {
  SaveUndoState(oldText, oldCaret);
  NotifyParent(EN_UPDATE);
  Invalidate(FALSE);
  NotifyParent(EN_CHANGE);
}

BOOL CGXBCurrencyEdit::OnSetText(LPCTSTR psz) {
  double v = 0;
  BOOL neg = FALSE;
  // A text the format cannot read changes neither the amount nor the window's text.
  if (!m_pFormat->ParseValue(psz, &v, &neg)) return FALSE;
  if (v == m_dValue && (neg != 0) == (m_bNegative != 0)) {
    // same amount: the text still becomes the formatted one
    CString text;
    m_pFormat->FormatValue(m_dValue, text, m_bNegative);
    if (text != GetText()) SetWindowTextDirect(text);
    return TRUE;
  }
  SetValue(v, neg, TRUE);
  return TRUE;
}

// ---- typing ----

void CGXBCurrencyEdit::InsertText(LPCTSTR psz) {
  if (IsReadOnly() || !psz || !*psz) return;
  const CString oldText = GetText();
  const int oldCaret = m_nCaret;
  // Comes after oldCaret is saved, so undo returns to where the user had the caret, and before the
  // part is determined, which needs a caret inside the number.
  AdjustCaretToNumber();
  const CString ins = psz;
  const int len = oldText.GetLength();
  int dec = m_pFormat->FindDecimalSeparator(oldText);
  int start = 0, end = -1;
  m_pFormat->GetNumberBounds(oldText, &start, &end);
  // A caret right before the separator still counts as the integer part, so digits typed there
  // extend the whole number.
  const bool intPart = dec >= 0 ? m_nCaret <= dec : m_nCaret <= end + 1;
  BOOL beyond = FALSE;
  const bool wholeSelected = IsNumberSelected(beyond) != 0;
  const bool hadSel = HasSelection() != 0;
  const int anchor = hadSel ? (m_nSelStart == 0 && m_nSelEnd == -1 ? 0 : m_nSelStart) : m_nCaret;
  // Typing over must replace a digit, not a separator. In "1,234" with the caret at 1, it steps
  // over the comma and the '2' is replaced.
  if (m_bOverwrite && !hadSel && intPart && m_nCaret < len &&
      (oldText[m_nCaret] == m_pFormat->m_cDecimalSep || oldText[m_nCaret] == m_pFormat->m_cThousandSep))
    ++m_nCaret;
  CString text = oldText;
  int digitsIn = 0;
  for (int i = 0; i < ins.GetLength(); ++i) digitsIn += IsDigit(ins[i]);
  if (hadSel) {
    int a = SelMin(), b = SelMax();
    text = oldText.Left(a) + ins + oldText.Mid(b);
  } else if (intPart) {
    if (m_bOverwrite && m_nCaret < len) {
      text = oldText.Left(m_nCaret) + ins.Left(1) + oldText.Mid(m_nCaret + 1);
      ++m_nCaret;
    } else {
      text = oldText.Left(m_nCaret) + ins + oldText.Mid(m_nCaret);
    }
  } else if (m_nCaret <= end) {
    // Decimals are always typed over, never inserted: in "12.50" a 7 at position 3 gives "12.70".
    // The count is cut so that it does not run past the text.
    int n = std::min(ins.GetLength(), len - m_nCaret);
    text = oldText.Left(m_nCaret) + ins.Left(n) + oldText.Mid(m_nCaret + n);
  } else {
    return;  // after the last decimal digit
  }
  const int caretBefore = m_nCaret;
  // Formatting may add or remove group separators, so positions in the old text no longer hold.
  // From here on the caret is worked out from the new text.
  CString now = StoreText(text);
  const int newLen = now.GetLength();
  int newDec = m_pFormat->FindDecimalSeparator(now);
  int nStart = 0, nEnd = -1;
  m_pFormat->GetNumberBounds(now, &nStart, &nEnd);
  int caret;
  if (wholeSelected) {
    // After the whole number was replaced the caret stands before the separator, so the next
    // digits continue the integer part.
    caret = newDec >= 0 ? newDec + (m_pFormat->m_nIntDigits == 0 ? 1 : 0) : nEnd + 1;
  } else if (hadSel) {
    caret = newLen + std::max(anchor, oldCaret) - len;
  } else if (newDec < 0) {
    caret = caretBefore + (newLen - len);
  } else if (!intPart) {
    caret = std::min(caretBefore + digitsIn, newLen);
  } else {
    // Keeps the distance to the end, as new group separators appear to the left. Typing 5 at
    // position 6 of "$1,234.50" gives "$12,345.50": the length goes from 9 to 10 and the caret to
    // 10 - (9 - 6) = 7, again before the point.
    caret = newLen - (len - caretBefore);
  }
  if (nEnd >= 0) caret = std::min(caret, nEnd + 1);
  caret = std::max(0, std::min(caret, newLen));
  SetSelection(-1, 0);
  MoveCaret(caret, FALSE);
  // A text that was refused or came out the same gives no notification and no new undo state.
  if (now != oldText) Changed(oldText, oldCaret);
}

void CGXBCurrencyEdit::BackspaceChar() {
  if (IsReadOnly()) return;
  if (HasSelection()) {
    DeleteChar();
    return;
  }
  const CString oldText = GetText();
  const int oldCaret = m_nCaret;
  int start, end;
  if (!m_pFormat->GetNumberBounds(oldText, &start, &end) || m_nCaret <= start) return;
  // Starts left of the caret, but no further right than the last digit. The loop below passes over
  // separators, so Backspace after a comma takes the digit before it.
  int j = std::min(m_nCaret, end + 1) - 1;
  while (j >= start && !IsDigit(oldText[j])) --j;
  if (j < start) return;
  const int dec = m_pFormat->FindDecimalSeparator(oldText);
  const bool fraction = dec >= 0 && j > dec;
  const int before = CountDigits(oldText, start, j);
  CString text = oldText;
  int caret;
  if (fraction) {
    // A decimal becomes 0 instead of being removed, which would pull later decimals one place up.
    // "12.34" with the caret at the end becomes "12.30" with the caret before that 0.
    text.SetAt(j, '0');
    caret = j;
  } else {
    text.Delete(j, 1);
    caret = j;
  }
  // When the last digit is gone a 0 takes its place, so that a number is left to parse.
  if (CountDigits(text, 0, text.GetLength()) == 0) text.Insert(std::min(j, text.GetLength()), '0');
  CString now = StoreText(text);
  int nStart, nEnd;
  m_pFormat->GetNumberBounds(now, &nStart, &nEnd);
  int newDec = m_pFormat->FindDecimalSeparator(now);
  // m_dValue is already the new amount, because StoreText went through OnSetText.
  if (m_dValue == 0) {
    caret = newDec >= 0 ? newDec + (m_pFormat->m_nIntDigits == 0 ? 1 : 0) : nEnd + 1;
  } else if (!fraction && m_pFormat->m_nIntDigits == -1) {
    // just after the digit that stood before the removed one
    int d = before > 0 ? NthDigit(now, nStart, before - 1) : -1;
    // Counting digits makes this independent of group separators. Removing the 4 of "1,234" leaves
    // "123" with before = 3, so the caret goes after the third digit, to 3.
    caret = d >= 0 ? d + 1 : nStart;
  }
  caret = std::max(0, std::min(caret, now.GetLength()));
  MoveCaret(caret, FALSE);
  if (now != oldText) Changed(oldText, oldCaret);
}

void CGXBCurrencyEdit::DeleteChar() {
  if (IsReadOnly()) return;
  const CString oldText = GetText();
  const int oldCaret = m_nCaret;
  if (!HasSelection() && (oldText.IsEmpty() || m_nCaret >= oldText.GetLength())) return;
  CString text = oldText;
  int point, caret = -1;
  bool fraction = false;
  if (HasSelection()) {
    point = SelMin();
    text = oldText.Left(SelMin()) + oldText.Mid(SelMax());
  } else {
    int j = m_nCaret;
    while (j < oldText.GetLength() && !IsDigit(oldText[j])) ++j;
    if (j >= oldText.GetLength()) return;
    const int dec = m_pFormat->FindDecimalSeparator(oldText);
    fraction = dec >= 0 && j > dec;
    point = j;
    if (fraction) {
      text.SetAt(j, '0');
      caret = j + 1;
    } else {
      text.Delete(j, 1);
    }
  }
  int oStart = 0, oEnd;
  m_pFormat->GetNumberBounds(oldText, &oStart, &oEnd);
  // The digits before the deletion point mark the place in the reformatted text. Deleting the 2 of
  // "1,234" gives before = 1; in "134" the digit with that index is the 3, and the caret goes in
  // front of it.
  const int before = CountDigits(oldText, oStart, point);
  if (CountDigits(text, 0, text.GetLength()) == 0) text.Insert(std::min(point, text.GetLength()), '0');
  CString now = StoreText(text);
  int nStart = 0, nEnd = -1;
  m_pFormat->GetNumberBounds(now, &nStart, &nEnd);
  int newDec = m_pFormat->FindDecimalSeparator(now);
  if (m_dValue == 0) {
    caret = newDec >= 0 ? newDec : nEnd + 1;
  } else if (!fraction) {
    int d = NthDigit(now, nStart, before);
    caret = d >= 0 ? d : nEnd + 1;
  }
  caret = std::max(0, std::min(caret, now.GetLength()));
  SetSelection(-1, 0);
  MoveCaret(caret, FALSE);
  if (now != oldText) Changed(oldText, oldCaret);
}

void CGXBCurrencyEdit::ToggleSign() {
  BOOL beyond = FALSE;
  const bool all = IsNumberSelected(beyond) && beyond;
  // With everything selected, symbol included, '-' starts a negative amount, whatever the sign
  // was. Otherwise it switches the sign.
  const bool neg = all ? true : !m_bNegative;
  CString text;
  m_pFormat->FormatValue(m_dValue, text, neg);
  const CString oldText = GetText();
  int start = 0, end = -1;
  m_pFormat->GetNumberBounds(oldText, &start, &end);
  // The sign can add characters in front, so the caret is held relative to the last digit. In
  // "$5.00" a caret at 2 is 2 from the last digit; in "($5.00)" the last digit is at 5 and the
  // caret goes to 3.
  const int fromEnd = end - m_nCaret;
  SaveUndoState(nullptr, -1);
  m_bNegative = neg;
  SetWindowTextDirect(text);
  int nStart = 0, nEnd = -1;
  m_pFormat->GetNumberBounds(text, &nStart, &nEnd);
  if (all) {
    // Selects the number alone, so a digit typed next replaces it and leaves the sign and symbol
    // round it.
    SetSelection(nStart, nEnd + 1);
    MoveCaret(nEnd + 1, FALSE);
  } else {
    SetSelection(-1, 0);
    MoveCaret(std::max(0, std::min(nEnd - fromEnd, text.GetLength())), FALSE);
  }
  Invalidate(FALSE);
}

// There is one undo record, overwritten by each call. A null text and a caret of -1 stand for the
// current ones; the selection is always the current one.
void CGXBCurrencyEdit::SaveUndoState(LPCTSTR pszText, int nCaret) {
  m_undo.text = pszText ? CString(pszText) : GetText();
  m_undo.caret = nCaret == -1 ? m_nCaret : nCaret;
  if (HasSelection() || (m_nSelStart == 0 && m_nSelEnd == -1)) {
    m_undo.selStart = m_nSelStart;
    m_undo.selEnd = m_nSelEnd;
  } else {
    m_undo.selStart = -1;
    m_undo.selEnd = 0;
  }
  m_bCanUndo = TRUE;
}

void CGXBCurrencyEdit::Undo() {
  if (IsReadOnly() || !m_bCanUndo) return;
  // The copy is needed because the next line overwrites m_undo with the present state. That also
  // makes a second Undo bring back what the first took away.
  UndoRecord rec = m_undo;
  SaveUndoState(nullptr, -1);
  SetWindowText(rec.text);
  // Comes before the caret is restored, since SetSelection may move the caret to the end of the
  // selection.
  SetSelection(rec.selStart, rec.selEnd);
  if (GetFocus() == this) MoveCaret(rec.caret, FALSE);
  else m_nCaret = rec.caret;
  Invalidate(FALSE);
}

// ---- clipboard ----

void CGXBCurrencyEdit::Copy() {
  if (!HasSelection() && !(m_nSelStart == 0 && m_nSelEnd == -1)) return;
  CString text = GetText();
  // Copies the characters as shown, including any symbol and separators in the selection.
  GXSetClipboardText(m_hWnd, text.Mid(SelMin(), SelMax() - SelMin()), CF_TEXT);
}

void CGXBCurrencyEdit::Cut() {
  if (IsReadOnly() || !(HasSelection() || (m_nSelStart == 0 && m_nSelEnd == -1))) return;
  Copy();
  DeleteChar();
}

void CGXBCurrencyEdit::PreparePasteText(CString& text) {
  BOOL beyond;
  if (!IsNumberSelected(beyond) && AllDigits(text)) return;  // digits at the caret go in as typed
  CString amount;
  if (!PastedAmount(*m_pFormat, text, amount)) amount.Empty();
  text = amount;
}

void CGXBCurrencyEdit::Paste() {
  if (IsReadOnly()) return;
  CString text;
  if (!GXGetClipboardText(m_hWnd, CF_TEXT, text)) return;
  BOOL beyond;
  // Must be worked out before PreparePasteText changes the text: "$5" would come back as "5" and
  // look like digits to be put in at the caret.
  const bool digitsAtCaret = !IsNumberSelected(beyond) && AllDigits(text);
  PreparePasteText(text);
  if (text.IsEmpty()) {
    ::MessageBeep(kBeepWarning);  // no amount: the edit keeps its own
    return;
  }
  if (!digitsAtCaret) SetSelection(0, -1);  // an amount replaces the whole one
  InsertText(text);
}

void CGXBCurrencyEdit::Clear() {
  if (IsReadOnly()) return;
  const CString oldText = GetText();
  if (HasSelection() || (m_nSelStart == 0 && m_nSelEnd == -1)) {
    CString rest = oldText.Left(SelMin()) + oldText.Mid(SelMax());
    // Clearing a selection that held every digit leaves a 0 to parse, so the amount becomes zero.
    if (CountDigits(rest, 0, rest.GetLength()) == 0) rest += '0';
    StoreText(rest);
    SetSelection(-1, 0);
  } else {
    SetValue(0, FALSE, TRUE);
  }
  if (GetFocus() == this) MoveCaret(0, FALSE);
  if (GetText() != oldText) Changed(oldText, m_nCaret);
}

// ---- context menu ----

CMenu* CGXBCurrencyEdit::CreateContextMenu() {
  auto* m = new CMenu;
  m->CreatePopupMenu();
  const CString text = GetText();
  const bool ro = IsReadOnly() != 0, sel = HasSelection() || (m_nSelStart == 0 && m_nSelEnd == -1);
  CString clip, amount;
  // Uses the same reading as Paste, so the item is grey when the clipboard holds no amount for
  // this format.
  const bool canPaste = !ro && GXGetClipboardText(m_hWnd, CF_TEXT, clip) && PastedAmount(*m_pFormat, clip, amount);
  auto item = [&](UINT id, LPCTSTR s, bool grey) { m->AppendMenu(MF_STRING | (grey ? MF_GRAYED : 0), id, s); };
  item(ID_EDIT_UNDO, "&Undo\tCtrl+Z", !m_bCanUndo || ro);
  m->AppendMenu(MF_SEPARATOR);
  item(ID_EDIT_CUT, "Cu&t\tCtrl+X", text.IsEmpty() || !sel || ro);
  item(ID_EDIT_COPY, "&Copy\tCtrl+C", text.IsEmpty() || !sel);
  item(ID_EDIT_PASTE, "&Paste\tCtrl+V", !canPaste);
  item(ID_EDIT_CLEAR, "&Delete\tDelete", text.IsEmpty() || !sel || ro);
  m->AppendMenu(MF_SEPARATOR);
  item(ID_EDIT_SELECT_ALL, "Select &All", text.IsEmpty());
  return m;
}

void CGXBCurrencyEdit::DestroyContextMenu(CMenu* pMenu) {
  if (!pMenu) return;
  pMenu->DestroyMenu();
  delete pMenu;
}

// ---- the calculator ----

BOOL CGXBCurrencyEdit::ShowCalculator() {
  // The flag is set only while the popup is being created and is cleared on both ways out.
  GXGetAppData()->m_bPopupActive = TRUE;
  auto* calc = new CGXBPopupCalculator;
  calc->m_bAutoDelete = TRUE;
  calc->SetValue(m_dValue);
  CRect r;
  GetWindowRect(&r);
  if (!calc->CreatePopup(WS_POPUP | WS_VISIBLE | GXCALC_CLOSEONEQUAL, r, this)) {
    delete calc;
    GXGetAppData()->m_bPopupActive = FALSE;
    return FALSE;
  }
  calc->SetOwner(this);
  double signedValue = 0;
  GetValue(signedValue);
  // Replaces the bare magnitude given before creation with the amount including its sign.
  calc->SetValue(signedValue);
  calc->Invalidate(FALSE);
  GXGetAppData()->m_bPopupActive = FALSE;
  return TRUE;
}

// ---- painting ----

void CGXBCurrencyEdit::PaintBackground(CDC* pDC) {
  CRect r;
  GetClientRect(&r);
  r.InflateRect(1, 1);
  COLORREF back;
  // The colours in order of rank: a disabled edit is always grey, then comes the format's own
  // colour, then the system's for read-only or normal.
  if (!IsWindowEnabled()) back = ::GetSysColor(COLOR_BTNFACE);
  else if (!m_pFormat->GetBackgroundColor(back)) back = ::GetSysColor(IsReadOnly() ? COLOR_BTNFACE : COLOR_WINDOW);
  pDC->FillSolidRect(&r, back);
}

void CGXBCurrencyEdit::DrawDecimalLine(CDC* pDC, int x) {
  CRect r;
  GetClientRect(&r);
  pDC->FillSolidRect(x, r.top, 1, r.Height() + 1,
                     IsReadOnly() ? ::GetSysColor(COLOR_BTNSHADOW) : m_pFormat->m_crDecimalLine);
}

void CGXBCurrencyEdit::Paint(CDC* pDC) {
  PaintBackground(pDC);
  COLORREF ink;
  if (IsWindowEnabled()) {
    if (!(m_bNegative ? m_pFormat->GetNegativeColor(ink) : m_pFormat->GetPositiveColor(ink)))
      ink = ::GetSysColor(COLOR_WINDOWTEXT);
  } else {
    ink = ::GetSysColor(GetExStyle() ? COLOR_BTNSHADOW : COLOR_GRAYTEXT);
  }
  pDC->SetTextColor(ink);
  pDC->SetBkMode(TRANSPARENT);
  HGDIOBJ old = m_hFont ? pDC->SelectObject((HGDIOBJ)m_hFont) : nullptr;
  CString text = GetText();
  int left = 0;
  CRect tr = GetTextRect(pDC, text, &left);
  int lineX = -1;
  if (m_pFormat->m_bDecimalLine) {
    int dec = m_pFormat->FindDecimalSeparator(text);
    if (dec >= 0) {
      // The separator gives way to a blank, and the line runs through the middle of it. The text
      // before it does not change, so its width holds for both.
      lineX = left + pDC->GetTextExtent(text.Left(dec)).cx + pDC->GetTextExtent(" ").cx / 2;
      text.SetAt(dec, ' ');
    }
  }
  CRect at(left, tr.top, tr.right, tr.bottom);
  if (!HasSelection() && !(m_nSelStart == 0 && m_nSelEnd == -1)) {
    pDC->DrawText(text, &at, DT_SINGLELINE | DT_NOPREFIX);
  } else {
    int a = SelMin(), b = SelMax();
    int xa = left + pDC->GetTextExtent(text.Left(a)).cx, xb = left + pDC->GetTextExtent(text.Left(b)).cx;
    CRect pre(left, tr.top, xa, tr.bottom), sel(xa, tr.top, xb, tr.bottom), post(xb, tr.top, tr.right, tr.bottom);
    // The parts outside the selection are drawn first, in the normal colour. The highlight is
    // filled next and the selected text goes on top, after the text colour has changed.
    pDC->DrawText(text.Left(a), &pre, DT_SINGLELINE | DT_NOPREFIX);
    pDC->DrawText(text.Mid(b), &post, DT_SINGLELINE | DT_NOPREFIX);
    pDC->FillSolidRect(&sel, ::GetSysColor(COLOR_HIGHLIGHT));
    pDC->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    pDC->DrawText(text.Mid(a, b - a), &sel, DT_SINGLELINE | DT_NOPREFIX);
  }
  if (old) pDC->SelectObject(old);
  // Drawn last, or the selection's fill could cover it.
  if (lineX >= 0) DrawDecimalLine(pDC, lineX);
}

void CGXBCurrencyEdit::ShowEditCaret(int pos) {
  TEXTMETRIC tm{};
  {
    CClientDC dc(this);
    HGDIOBJ old = m_hFont ? dc.SelectObject((HGDIOBJ)m_hFont) : nullptr;
    dc.GetTextMetrics(&tm);
    if (old) dc.SelectObject(old);
  }
  ::CreateCaret(m_hWnd, nullptr, ::GetSystemMetrics(SM_CXBORDER), tm.tmHeight);
  // A new system caret is hidden, so it is moved into place before it is shown.
  if (pos >= 0 && pos <= GetText().GetLength()) MoveCaret(pos, FALSE);
  ::ShowCaret(m_hWnd);
}

void CGXBCurrencyEdit::HideEditCaret() { ::DestroyCaret(); }

// ---- messages ----

void CGXBCurrencyEdit::OnChar(UINT ch) {
  // The cast keeps a separator above 0x7F from becoming negative and failing the comparison. A
  // zero separator means the format has none.
  if (m_pFormat->m_cDecimalSep && ch == (BYTE)m_pFormat->m_cDecimalSep) {
    SetSelection(-1, 0);
    CString text = GetText();
    int dec = m_pFormat->FindDecimalSeparator(text), start, end;
    if (dec >= 0) {
      MoveCaret(dec + 1, FALSE);
    } else if (m_pFormat->GetNumberBounds(text, &start, &end)) {
      MoveCaret(end + 1, FALSE);
      // an amount without decimals: what follows the separator is none
      m_strPointText = text;
      // Text and caret are remembered together, and digits are refused only while both still
      // match. With "15" and no decimals, typing ".7" beeps at the 7 instead of making 157.
      m_nPointCaret = m_nCaret;
    }
  } else if (ch == '-') {
    if (!IsReadOnly()) ToggleSign();
  } else if (ch >= '0' && ch <= '9') {
    if (m_nPointCaret >= 0 && m_nPointCaret == m_nCaret && m_strPointText == GetText() && !HasSelection()) {
      ::MessageBeep(kBeepWarning);
      return;
    }
    char s[2] = {(char)ch, 0};
    InsertText(s);
  }
}

void CGXBCurrencyEdit::OnKeyDown(UINT vk) {
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  // a key that moves the caret or edits ends the separator typed
  if (vk == VK_BACK || vk == VK_DELETE || (vk >= VK_END && vk <= VK_DOWN)) m_nPointCaret = -1;
  switch (vk) {
    case VK_BACK: BackspaceChar(); break;
    case VK_END: MoveCaret(GetText().GetLength(), TRUE); break;
    case VK_HOME: MoveCaret(0, TRUE); break;
    case VK_LEFT: {  // a character as the user sees it (a currency sign of several bytes)
      const CString text = GetText();
      MoveCaret(m_nCaret > 0 ? (int)quilex::PrevCaretPos(text, (size_t)text.GetLength(), (size_t)m_nCaret) : -1, TRUE);
      break;
    }
    case VK_RIGHT: {
      const CString text = GetText();
      const int len = text.GetLength();
      MoveCaret(m_nCaret < len ? (int)quilex::NextCaretPos(text, (size_t)len, (size_t)m_nCaret) : len + 1, TRUE);
      break;
    }
    case VK_INSERT:
      // The clipboard keys are posted as messages, so they run after this key press has been
      // handled and take the same path as requests from other windows.
      if (ctrl) PostMessage(WM_COPY);
      else if (shift) PostMessage(WM_PASTE);
      else ToggleOverwrite();
      break;
    case VK_DELETE:
      if (shift) PostMessage(WM_CUT);
      else DeleteChar();
      break;
    case 'C':
      if (ctrl) PostMessage(WM_COPY);
      break;
    case 'V':
      if (ctrl) PostMessage(WM_PASTE);
      break;
    case 'X':
      if (ctrl) PostMessage(WM_CUT);
      break;
    case 'Z':
      if (ctrl) PostMessage(WM_UNDO);
      break;
    case VK_F2:
      if (HasButton()) ShowCalculator();
      break;
    default: break;
  }
}

LRESULT CGXBCurrencyEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      // The flag splits the two uses: a text from outside is read as an amount, while one from
      // SetWindowTextDirect goes to the base class as it is.
      if (m_bParseOnSetText) return OnSetText((LPCTSTR)lParam);
      {
        LRESULT r = CGXBDropEdit::WindowProc(message, wParam, lParam);
        Invalidate(FALSE);
        return r;
      }
    case WM_PAINT: {
      CPaintDC dc(this);
      Paint(&dc);
      return 0;
    }
    // Paint fills the background itself, so erasing it first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    // Without these flags a dialog would keep the arrow keys for moving between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      m_hFont = (HFONT)wParam;
      if (LOWORD(lParam)) Invalidate(FALSE);
      return 0;
    case WM_GETFONT: return (LRESULT)m_hFont;
    case WM_CHAR: OnChar((UINT)wParam); return 0;
    case WM_KEYDOWN: OnKeyDown((UINT)wParam); break;  // then the drop edit's keys (F4)
    case WM_SYSKEYDOWN:
      if (wParam == VK_F10 && ::GetKeyState(VK_SHIFT) < 0) {
        CRect r;
        GetClientRect(&r);
        // Shift+F10 opens the context menu as if the right button had been released in the middle
        // of the edit.
        PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
        return 0;
      }
      if (wParam == VK_BACK) {
        PostMessage(WM_UNDO);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN: {
      m_nPointCaret = -1;
      // Taking the focus selects the whole text. Redrawing is off so this does not flash, and the
      // selection is dropped just after, which is why SetFocus must come first.
      SendMessage(WM_SETREDRAW, FALSE);
      SetFocus();
      SendMessage(WM_SETREDRAW, TRUE);
      SetSelection(-1, 0);
      MoveCaret(CharFromPoint(GET_X_LPARAM(lParam)), FALSE);
      // Set only after the first MoveCaret. From here on MoveCaret extends the selection, and the
      // capture keeps mouse moves coming when the pointer leaves the window.
      m_bMouseSelecting = TRUE;
      SetCapture();
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_bMouseSelecting) {
        MoveCaret(CharFromPoint(GET_X_LPARAM(lParam)), TRUE);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (m_bMouseSelecting) {
        m_bMouseSelecting = FALSE;
        ::ReleaseCapture();
        int start, end;
        // A click without dragging that lands outside the number, on the currency symbol for
        // instance, selects everything.
        if (!HasSelection() && m_pFormat->GetNumberBounds(GetText(), &start, &end) &&
            (m_nCaret < start || m_nCaret > end + 1))
          SetSelection(0, -1);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK: SetSelection(0, -1); return 0;
    case WM_SETFOCUS:
      ShowEditCaret(m_nCaret);
      SetSelection(0, -1);
      NotifyParent(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      SetSelection(-1, 0);
      HideEditCaret();
      NotifyParent(EN_KILLFOCUS);
      return 0;
    case WM_RBUTTONUP: {
      CMenu* m = CreateContextMenu();
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ClientToScreen(&pt);
      m->TrackPopupMenu(TPM_LEFTBUTTON, pt.x, pt.y, this);
      DestroyContextMenu(m);
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case ID_EDIT_UNDO: Undo(); return 0;
        case ID_EDIT_CUT: Cut(); return 0;
        case ID_EDIT_COPY: Copy(); return 0;
        case ID_EDIT_PASTE: Paste(); return 0;
        case ID_EDIT_CLEAR: Clear(); return 0;
        case ID_EDIT_SELECT_ALL: SetSelection(0, -1); return 0;
        default: break;
      }
      break;
    case GXM_CALCRESULT: {
      // the calculator's result, taken as a typed amount
      if (IsReadOnly() || !lParam) return TRUE;
      const CString oldText = GetText();
      // OnSetText does not tell the parent, so Changed does it here, but only if the shown text
      // differs.
      if (OnSetText((LPCTSTR)lParam) && GetText() != oldText) Changed(oldText, m_nCaret);
      return TRUE;
    }
    case WM_UNDO:
    case EM_UNDO: Undo(); return TRUE;
    case EM_CANUNDO: return m_bCanUndo;
    case EM_EMPTYUNDOBUFFER: m_bCanUndo = FALSE; return 0;
    case EM_GETSEL: {
      if (wParam) *(DWORD*)wParam = (DWORD)m_nSelStart;
      if (lParam) *(DWORD*)lParam = (DWORD)m_nSelEnd;
      // The return value has room for 16 bits per end. The -1 used for no selection and for the
      // whole text is beyond that as a DWORD, so both return -1; the pointers still receive the
      // full values.
      if ((DWORD)m_nSelStart >= 0xFFFF || (DWORD)m_nSelEnd >= 0xFFFF) return -1;
      return MAKELONG(m_nSelStart, m_nSelEnd);
    }
    case EM_SETSEL: SetSelection((int)wParam, (int)lParam); return 0;
    case EM_SETREADONLY: SetReadOnly((BOOL)wParam); return TRUE;
    case WM_COPY: Copy(); return 0;
    case WM_CUT: Cut(); return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CLEAR: Clear(); return 0;
    case EM_SETMARGINS:
      // EC_USEFONTINFO has both margin bits set, so it must be tested before them.
      if (LOWORD(wParam) == EC_USEFONTINFO) {
        CClientDC dc(this);
        HGDIOBJ old = m_hFont ? dc.SelectObject((HGDIOBJ)m_hFont) : nullptr;
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        if (old) dc.SelectObject(old);
        m_nLeftMargin = m_nRightMargin = tm.tmAveCharWidth;
      } else {
        if (wParam & EC_LEFTMARGIN) m_nLeftMargin = LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN) m_nRightMargin = HIWORD(lParam);
      }
      Invalidate(FALSE);
      return 0;
    default: break;
  }
  return CGXBDropEdit::WindowProc(message, wParam, lParam);
}
