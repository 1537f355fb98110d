// The pattern logic of the mask cell.
#include <grid/gxmaskdata.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CGXMaskData, CObject)

namespace {

// The bytes of the character at p: a code point with the combining marks
// that follow it (a letter with its accents, a Thai consonant with its tone
// mark, an Arabic letter with its vowel marks).
size_t CharLength(const unsigned char* p) {
  size_t n = _mbclen(p);
  while (p[n] && quilex::IsCombiningMark(_mbsnextc(p + n))) n += _mbclen(p + n);
  return n;
}

// The characters of a UTF-8 text, each as its own string.
std::vector<CString> Chars(LPCTSTR psz) {
  std::vector<CString> out;
  if (!psz) return out;
  const unsigned char* p = (const unsigned char*)psz;
  while (*p) {
    size_t n = CharLength(p);
    out.emplace_back((LPCTSTR)p, (int)n);
    p += n;
  }
  return out;
}

// Combining marks alone, with no character of their own.
bool MarksOnly(const CString& s) {
  const unsigned char* p = (const unsigned char*)(LPCTSTR)s;
  if (!*p) return false;
  for (; *p; p += _mbclen(p))
    if (!quilex::IsCombiningMark(_mbsnextc(p))) return false;
  return true;
}

// Inserts text into free text before character pos, within max characters:
// the character after the text (marks at its start join the character
// before them), -1 when it does not fit.
int InsertFree(CString& free, int pos, const CString& text, int max) {
  if (pos < 0 || pos > CGXMaskData::CharsIn(free)) return -1;
  const int at = CGXMaskData::ByteOf(free, pos);
  const CString head = free.Left(at) + text;
  const CString all = head + free.Mid(at);
  if (CGXMaskData::CharsIn(all) > max) return -1;
  free = all;
  return CGXMaskData::CharsIn(head);
}

}  // namespace

int CGXMaskData::CharsIn(LPCTSTR psz) {
  int n = 0;
  for (const unsigned char* p = (const unsigned char*)psz; p && *p; p += CharLength(p)) ++n;
  return n;
}

int CGXMaskData::ByteOf(LPCTSTR psz, int n) {
  const unsigned char* p = (const unsigned char*)psz;
  if (!p) return 0;
  int at = 0;
  for (; n > 0 && p[at]; --n) at += (int)CharLength(p + at);
  return at;
}

CGXMaskData::CGXMaskData() = default;

void CGXMaskData::ResetMask() {
  m_astrMask.RemoveAll();
  m_abLiteral.RemoveAll();
  m_astrDisplay.RemoveAll();
}

void CGXMaskData::SetMask(LPCTSTR pszMask) {
  ResetMask();
  m_strFree.Empty();
  if (!pszMask || !*pszMask) {
    m_nMaxLength = INT_MAX;
    return;
  }
  std::vector<CString> chars = Chars(pszMask);
  for (size_t i = 0; i < chars.size(); ++i) {
    const CString& c = chars[i];
    BOOL literal;
    CString mask = c;
    if (c.GetLength() > 1) {
      literal = TRUE;
    } else if (c == "\\") {
      if (++i >= chars.size()) break;  // a lone backslash at the end ends the mask
      mask = chars[i];
      literal = TRUE;
    } else {
      literal = !IsMaskChar(c);
    }
    m_astrMask.Add(mask);
    m_abLiteral.Add((BYTE)literal);
  }
  m_astrDisplay.SetSize(m_astrMask.GetSize());
  ClearInput();
}

BOOL CGXMaskData::IsMaskChar(const CString& ch) const {
  return ch.GetLength() == 1 && CString("#&?ALU").Find(ch[0]) >= 0;
}

BOOL CGXMaskData::IsLiteral(int pos) const { return !Free() && pos >= 0 && pos < Size() && m_abLiteral[pos]; }

int CGXMaskData::GetCount() const { return Free() ? CharsIn(m_strFree) : Size(); }

BOOL CGXMaskData::SetPrompt(const CString& prompt, BOOL bUpdateDisplay) {
  CString p = prompt.IsEmpty() ? CString("_") : prompt;
  if (Chars(p).size() != 1 || quilex::IsCombiningMark(_mbsnextc((const unsigned char*)(LPCTSTR)p))) return FALSE;
  if (bUpdateDisplay && !Free())
    for (int i = 0; i < Size(); ++i)
      if (!m_abLiteral[i] && m_astrDisplay[i] == m_strPrompt) m_astrDisplay[i] = p;
  m_strPrompt = p;
  return TRUE;
}

void CGXMaskData::ClearInput() {
  if (Free()) {
    m_strFree.Empty();
    return;
  }
  m_astrDisplay.SetSize(Size());
  for (int i = 0; i < Size(); ++i) m_astrDisplay[i] = m_abLiteral[i] ? m_astrMask[i] : m_strPrompt;
}

BOOL CGXMaskData::IsValidChar(int pos, CString& ch) const {
  if (Free()) return TRUE;
  if (pos < 0 || pos >= Size() || m_abLiteral[pos]) return FALSE;
  if (ch == " ") {
    ch = m_strPrompt;
    return TRUE;
  }
  if (ch == m_strPrompt) return TRUE;
  if (ch.IsEmpty() || Chars(ch).size() != 1) return FALSE;
  // marks with no character of their own take no position, not even one for
  // any character: read back, they would join the character before them
  const unsigned char* p = (const unsigned char*)(LPCTSTR)ch;
  const unsigned int c = _mbsnextc(p);
  if (quilex::IsCombiningMark(c)) return FALSE;
  // a letter of any alphabet with the marks that follow it, in the case the
  // user's language gives it; a digit alone
  const bool letter = quilex::IsLetter(c);
  const bool digit = (int)_mbclen(p) == ch.GetLength() && _ismbcdigit(c);
  const std::string_view one((LPCTSTR)ch, (size_t)ch.GetLength());
  switch (m_astrMask[pos][0]) {
    case '#': return digit;
    case '&': return TRUE;
    case '?': return letter;
    case 'A': return letter || digit;
    case 'L':
      if (!letter) return FALSE;
      ch = CString(quilex::CaseMappedText(one, false));
      return TRUE;
    case 'U':
      if (!letter) return FALSE;
      ch = CString(quilex::CaseMappedText(one, true));
      return TRUE;
  }
  return FALSE;
}

void CGXMaskData::GetText(CString& str, int from, int to) const {
  const int n = GetCount();
  if (to < 0 || to > n) to = n;
  if (from < 0) from = 0;
  if (from >= to) {
    str.Empty();
    return;
  }
  if (Free()) {
    const int b = ByteOf(m_strFree, from);
    str = m_strFree.Mid(b, ByteOf(m_strFree, to) - b);
    return;
  }
  std::string s;
  for (int i = from; i < to; ++i) s += (LPCTSTR)m_astrDisplay[i];
  str = s.c_str();
}

void CGXMaskData::GetInputText(CString& str, int from, int to, BOOL bTrim) const {
  if (Free()) {
    GetText(str, from, to);
  } else {
    if (to < 0 || to > Size()) to = Size();
    if (from < 0) from = 0;
    std::string s;
    for (int i = from; i < to; ++i)
      if (!m_abLiteral[i]) s += m_astrDisplay[i] == m_strPrompt ? " " : (LPCTSTR)m_astrDisplay[i];
    str = s.c_str();
  }
  if (bTrim) str.TrimRight();
}

int CGXMaskData::NextInputPos(int pos) const {
  const int limit = Free() ? m_nMaxLength : Size();
  if (limit < 1 || pos >= limit) return pos;
  int i = pos < -1 ? 0 : pos + 1;
  if (Free()) return i < limit ? i : -1;
  for (; i < Size(); ++i)
    if (!m_abLiteral[i]) return i;
  return -1;
}

int CGXMaskData::PrevInputPos(int pos) const {
  const int limit = Free() ? CharsIn(m_strFree) + 1 : Size();
  if (limit < 1) return pos;
  if (pos <= 0) return pos - 1 < -1 ? pos - 1 : -1;
  if (Free()) return pos - 1;
  for (int i = (pos - 1 < Size() - 1 ? pos - 1 : Size() - 1); i >= 0; --i)
    if (!m_abLiteral[i]) return i;
  return -1;
}

int CGXMaskData::GetEndPos(int pos) const {
  if (Free()) return std::min(pos, CharsIn(m_strFree));
  if (Size() == 0) return 0;
  if (pos < 0) pos = 0;
  auto entered = [&](int i) { return i >= 0 && i < Size() && !m_abLiteral[i] && m_astrDisplay[i] != m_strPrompt; };
  if (pos >= Size()) {
    if (entered(Size() - 1)) return pos;
    pos = Size() - 1;
  }
  int at = m_abLiteral[pos] ? NextInputPos(pos) : pos;
  if (entered(at)) return pos;
  for (int i = pos - 1; i >= 0; --i)
    if (entered(i)) return i + 1;
  int first = NextInputPos(-1);
  return first < 0 ? 0 : first;
}

BOOL CGXMaskData::InsertAt(int pos, const CString& ch, int* pNext) {
  if (Free()) {
    const int next = InsertFree(m_strFree, pos, ch, m_nMaxLength);
    if (next < 0) return FALSE;
    if (pNext) *pNext = next;
    return TRUE;
  }
  if (pos < 0 || pos >= Size()) return FALSE;
  if (m_abLiteral[pos]) pos = NextInputPos(pos);
  if (pos < 0) return FALSE;
  std::vector<int> inputs;
  for (int i = pos; i < Size(); ++i)
    if (!m_abLiteral[i]) inputs.push_back(i);
  if (m_astrDisplay[inputs.back()] != m_strPrompt) return FALSE;  // no room
  for (size_t k = inputs.size() - 1; k > 0; --k) m_astrDisplay[inputs[k]] = m_astrDisplay[inputs[k - 1]];
  m_astrDisplay[pos] = ch;
  int next = NextInputPos(pos);
  if (pNext) *pNext = next < 0 ? pos + 1 : next;
  return TRUE;
}

BOOL CGXMaskData::AttachMarks(int pos, const CString& marks) {
  if (!MarksOnly(marks)) return FALSE;
  if (Free()) {
    if (pos < 0 || pos >= CharsIn(m_strFree)) return FALSE;
    m_strFree.Insert(ByteOf(m_strFree, pos + 1), marks);
    return TRUE;
  }
  if (pos < 0 || pos >= Size() || m_abLiteral[pos] || m_astrDisplay[pos] == m_strPrompt) return FALSE;
  CString ch = m_astrDisplay[pos] + marks;
  if (!IsValidChar(pos, ch)) return FALSE;
  m_astrDisplay[pos] = ch;
  return TRUE;
}

void CGXMaskData::DeleteRange(int end, int start) {
  if (Free()) {
    const int n = CharsIn(m_strFree);
    if (start < 0) start = 0;
    if (end > n) end = n;
    if (start < end) {
      const int b = ByteOf(m_strFree, start);
      m_strFree.Delete(b, ByteOf(m_strFree, end) - b);
    }
    return;
  }
  if (end < 0 || end > Size()) return;
  if (start < 0) start = 0;
  if (start < Size() && m_abLiteral[start]) {
    start = NextInputPos(start);
    if (start < 0 || start > end) return;
  }
  if (end < Size() && m_abLiteral[end]) {
    end = NextInputPos(end);
    if (end < 0) end = Size();
  }
  if (start >= end) return;
  std::vector<int> slots;
  std::vector<CString> keep;
  for (int i = start; i < Size(); ++i) {
    if (m_abLiteral[i]) continue;
    slots.push_back(i);
    if (i >= end) keep.push_back(m_astrDisplay[i]);
  }
  for (size_t k = 0; k < slots.size(); ++k) m_astrDisplay[slots[k]] = k < keep.size() ? keep[k] : m_strPrompt;
}

BOOL CGXMaskData::IsValid() const {
  if (Free()) return CharsIn(m_strFree) <= m_nMaxLength;
  for (int i = 0; i < Size(); ++i) {
    if (m_abLiteral[i]) {
      if (m_astrDisplay[i] != m_astrMask[i]) return FALSE;
    } else {
      CString c = m_astrDisplay[i];
      if (!IsValidChar(i, c)) return FALSE;
    }
  }
  return TRUE;
}

int CGXMaskData::PutInput(LPCTSTR pszText, int pos, BOOL bInsert) {
  m_nPlaced = 0;
  if (Free()) {
    int r = PutText(pszText, pos, bInsert);
    if (r >= 0) m_nPlaced = r;
    return r < 0 ? -1 : (pos < 0 ? 0 : pos) + r;
  }
  if (pos == -1) {
    ClearInput();
    pos = 0;
  }
  if (pos < 0 || pos >= Size()) return -1;
  for (const CString& c : Chars(pszText)) {
    while (pos < Size() && m_abLiteral[pos]) ++pos;
    if (pos >= Size()) break;
    CString ch = c;
    if (!IsValidChar(pos, ch)) break;
    if (bInsert) {
      int next;
      if (!InsertAt(pos, ch, &next)) break;
    } else {
      m_astrDisplay[pos] = ch;
    }
    ++pos;
    ++m_nPlaced;
  }
  return pos;
}

int CGXMaskData::PutText(LPCTSTR pszText, int pos, BOOL bInsert) {
  if (pos == -1) {
    ClearInput();
    pos = 0;
  }
  if (pos < 0) return -1;
  if (Free()) {
    const CString text = pszText ? pszText : "";
    if (bInsert) {
      const int next = InsertFree(m_strFree, pos, text, m_nMaxLength);
      return next < 0 ? -1 : next - pos;
    }
    if (pos > CharsIn(m_strFree)) return -1;
    m_strFree = m_strFree.Left(ByteOf(m_strFree, pos)) + text;
    const int next = CharsIn(m_strFree);
    if (next > m_nMaxLength) m_strFree = m_strFree.Left(ByteOf(m_strFree, m_nMaxLength));
    return next - pos;
  }
  if (pos > Size()) return -1;
  int start = pos;
  for (const CString& c : Chars(pszText)) {
    if (pos >= Size()) break;
    if (m_abLiteral[pos]) {
      if (c != m_astrMask[pos]) return -1;
    } else {
      CString ch = c;
      if (!IsValidChar(pos, ch)) return -1;
      if (!bInsert) {
        m_astrDisplay[pos] = ch;
      } else {
        int next;
        if (!InsertAt(pos, ch, &next)) return -1;
      }
    }
    ++pos;
  }
  return pos - start;
}

int CGXMaskData::IndexToTextPos(int index) const {
  if (index < 0) return index;
  if (Free()) {
    const int n = CharsIn(m_strFree);
    return ByteOf(m_strFree, index) + (index > n ? index - n : 0);
  }
  int bytes = 0;
  for (int i = 0; i < index && i < Size(); ++i) bytes += m_astrDisplay[i].GetLength();
  return bytes + (index > Size() ? index - Size() : 0);
}

int CGXMaskData::TextPosToIndex(int textPos) const {
  if (textPos < 0) return textPos;
  if (Free()) {
    // the first character that starts at or after the text position
    int index = 0, bytes = 0;
    const unsigned char* p = (const unsigned char*)(LPCTSTR)m_strFree;
    while (bytes < textPos && p[bytes]) {
      bytes += (int)CharLength(p + bytes);
      ++index;
    }
    return index + (textPos > bytes ? textPos - bytes : 0);
  }
  int bytes = 0;
  for (int i = 0; i < Size(); ++i) {
    if (bytes >= textPos) return i;
    bytes += m_astrDisplay[i].GetLength();
  }
  return Size() + (textPos > bytes ? textPos - bytes : 0);
}
