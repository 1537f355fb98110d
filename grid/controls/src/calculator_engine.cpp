// The calculator's entry and arithmetic: digits, separator, backspace,
// clear, the four operations with percent, and the display text.
#include <platform/cnumber.h>
#include <grid/gxcalc.h>
#include <platform/locale.h>
#include <platform/mbstring.h>
#include <platform/user.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Gives the plain beep for a key that is turned down. It returns void, so the other void methods
// can leave with return Refused().
void Refused() { MessageBeep((UINT)-1); }

}  // namespace

void CGXBCalculator::GetDecimalSeparator(CString& str) {
  // the first character, whole (a separator may take several bytes)
  char buf[16] = {};
  const auto* u = reinterpret_cast<const unsigned char*>(buf);
  // The returned length counts the closing null, so above 1 means at least one character. A first
  // byte of 0x80 or more is accepted just as the lead of a multibyte character; otherwise "." is
  // used.
  if (GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, (int)sizeof buf) > 1 && (u[0] < 0x80 || _mbclen(u) > 1))
    str = CString(buf, (int)_mbclen(u));
  else str = ".";
}

// Bit 0x4 is set by SetValue while there is no window. In that state the value and entry survive a
// Reset, so a value given before the window exists isn't lost.
void CGXBCalculator::Reset() {
  if (!(m_nState & 0x4) || m_hWnd) {
    m_dValue = 0;
    m_strEntry.Empty();
  }
  m_nState &= ~0x8;
  m_nPendingOp = 0;
  m_bNewEntry = TRUE;
}

void CGXBCalculator::SetValue(double d) {
  Reset();
  if (m_strDecimalSep.IsEmpty()) GetDecimalSeparator(m_strDecimalSep);
  // NaN and infinity are stored as 0 with the error bit 0x8 raised, so no such value enters later
  // arithmetic.
  if (!std::isfinite(d)) {
    m_dValue = 0;
    m_nState |= 0x8;
  } else {
    m_dValue = d;
  }
  if (!m_hWnd) m_nState |= 0x4;
  if (!IsError()) ShowValue();
  if (m_hWnd) Invalidate(FALSE);
}

// Turns m_dValue into the entry text. With four decimals 12.5 prints as "12.5000" and is trimmed
// to "12.5", while 3 becomes "3." because the separator stays. A number that is too wide raises
// bit 0x8 and leaves the old entry text.
void CGXBCalculator::ShowValue() {
  if (m_strDecimalSep.IsEmpty()) GetDecimalSeparator(m_strDecimalSep);
  if (!std::isfinite(m_dValue)) {
    m_nState |= 0x8;
    return;
  }
  const std::string sep = m_strDecimalSep.IsEmpty() ? std::string(".") : std::string((LPCTSTR)m_strDecimalSep);
  auto print = [&](int d) {
    // The largest double has 309 integer digits; with sign, point, 15 decimals and the null it
    // still fits.
    char buf[400];
    quilex::CSnprintf(buf, sizeof buf, "%.*f", std::max(0, std::min(d, 15)), m_dValue);
    std::string s = buf;
    size_t dot = s.find('.');
    if (dot == std::string::npos) {
      s += sep;  // no decimals printed: the separator still ends the number
    } else {
      while (s.size() > dot + 1 && s.back() == '0') s.pop_back();
      s.replace(dot, 1, sep);
    }
    return s;
  };
  std::string s = print(m_nDecimals);
  // Between -1 and 1 the leading 0 takes a place without being significant, so one more digit is
  // allowed.
  const int m = std::min(m_nCapacity, (m_dValue > -1 && m_dValue < 1) ? 16 : 15);
  auto count = [&](const std::string& t, int& i, int& f) {
    std::string u = t[0] == '-' ? t.substr(1) : t;
    size_t at = u.find(sep);
    i = at == std::string::npos ? (int)u.size() : (int)at;
    f = at == std::string::npos ? 0 : (int)(u.size() - at - sep.size());
  };
  int i, f;
  count(s, i, f);
  if (i > m || i > 13) {
    m_nState |= 0x8;
    return;
  }
  // Integer digits can't be dropped, so decimals give way: with m = 10, four integer digits and
  // eight decimals are printed again with six.
  if (i + f > m) s = print(m - i);
  // A value that rounds to zero shows no minus sign.
  if (s[0] == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
  m_strEntry = s.c_str();
}

CString CGXBCalculator::GetDisplayText() const {
  if (IsError()) return CString((LPCTSTR)(UINT_PTR)20125);
  CString sep = m_strDecimalSep.IsEmpty() ? CString(".") : m_strDecimalSep;
  // The separator is added to the returned text alone. Were it stored in m_strEntry, the next
  // digit would land among the decimals.
  if (m_strEntry.IsEmpty()) return "0" + sep;
  if (m_strEntry.Find(sep) < 0) return m_strEntry + sep;
  return m_strEntry;
}

void CGXBCalculator::Digit(int digit) {
  if (IsError()) return Refused();
  if (m_bNewEntry) {
    m_strEntry.Empty();
    m_bNewEntry = FALSE;
  }
  // Leading zeros leave the entry empty, so 0, 0, 5 gives "5".
  if (digit == 0 && m_strEntry.IsEmpty()) return;
  CString body = m_strEntry.Left(1) == "-" ? m_strEntry.Mid(1) : m_strEntry;
  int at = body.Find(m_strDecimalSep);
  int i = at < 0 ? body.GetLength() : at;
  int f = at < 0 ? 0 : body.GetLength() - at - m_strDecimalSep.GetLength();
  // At most 13 integer digits can be typed, the same bound ShowValue sets for results.
  if (f >= m_nDecimals || (at < 0 && i > 12)) return Refused();
  int limit = std::min(m_nCapacity, body.Left(1) == "0" ? 16 : 15);
  if (i + f >= limit) return Refused();
  m_strEntry += (char)('0' + digit);
}

void CGXBCalculator::Decimal() {
  if (IsError()) return Refused();
  if (m_bNewEntry) {
    m_strEntry.Empty();
    m_bNewEntry = FALSE;
  }
  if (m_strEntry.Find(m_strDecimalSep) >= 0) return;
  if (m_strEntry.IsEmpty()) m_strEntry = "0";
  m_strEntry += m_strDecimalSep;
}

void CGXBCalculator::Backspace() {
  if (IsError()) return Refused();
  // A finished result can't be edited; backspace works on typed text.
  if (m_bNewEntry || m_strEntry.IsEmpty()) return;
  // whole characters: the separator may be more than one byte
  int at = m_strEntry.Find(m_strDecimalSep);
  if (at >= 0 && at + m_strDecimalSep.GetLength() == m_strEntry.GetLength()) m_strEntry = m_strEntry.Left(at);
  else m_strEntry = m_strEntry.Left(m_strEntry.GetLength() - 1);
}

// Works strictly left to right, without precedence: in 2 + 3 * the second operator first turns the
// pending sum into 5, then waits for its own right operand. m_dValue is the left operand, the
// entry text the right one.
void CGXBCalculator::Calculate(int code) {
  if (IsError()) return Refused();
  double x = 0;
  if (!m_strEntry.IsEmpty()) {
    std::string e = (LPCTSTR)m_strEntry;
    std::string sep = (LPCTSTR)m_strDecimalSep;
    size_t at = sep.empty() ? std::string::npos : e.find(sep);
    if (at != std::string::npos) e.replace(at, sep.size(), 1, '.');
    if (quilex::CSscanf(e.c_str(), "%lf", &x) != 1) return;
  }
  if (code == GXCALC_PERCENT) {
    // With a multiplication pending, 200 and 10 give 20. Code 0 then leaves no operation pending.
    x = (m_nPendingOp == GXCALC_MULTIPLY || m_nPendingOp == GXCALC_DIVIDE) ? m_dValue * x / 100 : 0;
    code = 0;
  } else {
    switch (m_nPendingOp) {
      case GXCALC_MULTIPLY: x = m_dValue * x; break;
      case GXCALC_ADD: x = m_dValue + x; break;
      case GXCALC_SUBTRACT: x = m_dValue - x; break;
      case GXCALC_DIVIDE:
        if (x == 0) {
          // Leaves before m_dValue is touched; further keys are refused until a clear.
          m_nState |= 0x8;
          return;
        }
        x = m_dValue / x;
        break;
      default: break;
    }
  }
  if (!std::isfinite(x)) {
    m_nState |= 0x8;
    return;
  }
  m_dValue = x;
  m_bNewEntry = TRUE;
  m_nPendingOp = (code == GXCALC_EQUALS || code == 0) ? 0 : code;
  ShowValue();
}

BOOL CGXBCalculator::DoOperation(int nCode) {
  if (nCode < 1 || nCode > 20) return FALSE;
  // Must come before the dispatch, because digits, separator and backspace all search the entry
  // for this string.
  if (m_strDecimalSep.IsEmpty()) GetDecimalSeparator(m_strDecimalSep);
  if (nCode >= GXCALC_DIGIT0 && nCode <= GXCALC_DIGIT0 + 9) {
    Digit(nCode - GXCALC_DIGIT0);
  } else {
    switch (nCode) {
      case GXCALC_CLEAR: Reset(); break;
      case GXCALC_CLEARENTRY:
        if (IsError()) {
          Reset();
        } else {
          // Drops just the number being typed. The left operand and pending operation stay, so 2 +
          // 3, clear entry, 4 = gives 6.
          m_strEntry.Empty();
          m_bNewEntry = TRUE;
        }
        break;
      case GXCALC_DECIMAL: Decimal(); break;
      case GXCALC_BACKSPACE: Backspace(); break;
      default: Calculate(nCode); break;
    }
  }
  if (m_hWnd) {
    InvalidateRect(&m_rectDisplay, FALSE);
    UpdateWindow();
  }
  return TRUE;
}
