// The pattern logic of the mask cell.
#include <grid/gxmaskdata.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

// Holds a cell's text either as free text or under an input mask, and edits it by whole visible
// characters rather than bytes. Free text is one string plus a list of byte starts, and its edits
// go through ReplaceFree so that the two stay in step. SetMask splits a mask into parallel arrays
// that share one index: the mask character, a literal flag and what is displayed. PutInput and
// PutText check characters with IsValidChar, which may rewrite them, before storing or inserting
// them. An input position that shows the prompt counts as empty, so changes to the prompt and to
// the display depend on each other.
IMPLEMENT_DYNCREATE(CGXMaskData, CObject)

namespace {

// The characters of a UTF-8 text as the user sees them (a letter with its
// marks, an emoji sequence, a flag, a syllable of jamo), each as its own
// string.
std::vector<CString> Chars(LPCTSTR psz) {
  std::vector<CString> out;
  const size_t n = psz ? std::strlen(psz) : 0;
  for (size_t at = 0, len; at < n; at += len) {
    len = quilex::WholeCharLength(psz, n, at);
    out.emplace_back(psz + at, (int)len);
  }
  return out;
}

}  // namespace

// Takes the same steps as Chars but builds no strings; a null text counts as zero.
int CGXMaskData::CharsIn(LPCTSTR psz) {
  const size_t n = psz ? std::strlen(psz) : 0;
  int count = 0;
  for (size_t at = 0; at < n; at += quilex::WholeCharLength(psz, n, at)) ++count;
  return count;
}

// Walks n characters forward and stops at the text's end, so a large n gives the byte length and a
// negative n gives 0.
int CGXMaskData::ByteOf(LPCTSTR psz, int n) {
  const size_t size = psz ? std::strlen(psz) : 0;
  size_t at = 0;
  for (; n > 0 && at < size; --n) at += quilex::WholeCharLength(psz, size, at);
  return (int)at;
}

// The free text keeps where each of its characters starts, so that a key
// looks at the characters near the caret, whatever the text's length: a
// change of bytes [from, to) takes the characters from the one before it
// (a mark put after a letter joins it) up to where they meet the old ones
// again, and the starts after that move by the change's length.
int CGXMaskData::ReplaceFree(int from, int to, const CString& with) {
  // The list has one entry more than there are characters, the last being the byte length.
  // Replacing "b" in "abc" by "xy" turns 0,1,2,3 into 0,1,2,3,4.
  std::vector<int>& starts = m_anFreeStart;
  if (to > from) m_strFree.Delete(from, to - from);
  const int kept = m_strFree.GetLength();
  if (!with.IsEmpty()) m_strFree.Insert(from, with);  // (up to a zero byte in it)
  // The growth is measured, not taken from the argument, because the insert may stop early; the
  // offsets below must match the bytes really there.
  const int added = m_strFree.GetLength() - kept, delta = added - (to - from), end = from + added;
  const char* s = m_strFree;
  const size_t n = (size_t)m_strFree.GetLength();
  size_t k = (size_t)(std::lower_bound(starts.begin(), starts.end(), from) - starts.begin());
  // Steps back one character, since the new bytes may extend the one before the change.
  if (k > 0) --k;
  // The first old start not before the replaced bytes; starts from here on can be kept once the
  // walk meets them.
  size_t old = (size_t)(std::lower_bound(starts.begin() + (long)k, starts.end(), to) - starts.begin());
  std::vector<int> fresh;
  for (size_t at = (size_t)starts[k];; at += quilex::WholeCharLength(s, n, at)) {
    if ((int)at >= end) {
      while (starts[old] + delta < (int)at) ++old;  // the text's length, last, ends the walk
      // An old start, once moved, falls on a new boundary: from here the old division holds again
      // and the rest needs no measuring.
      if (starts[old] + delta == (int)at) break;
    }
    fresh.push_back((int)at);
  }
  for (size_t i = old; i < starts.size(); ++i) starts[i] += delta;
  starts.erase(starts.begin() + (long)k, starts.begin() + (long)old);
  starts.insert(starts.begin() + (long)k, fresh.begin(), fresh.end());
  return added;
}

void CGXMaskData::EmptyFree() {
  m_strFree.Empty();
  // Even an empty text keeps one entry, its length 0, which FreeByte and ReplaceFree read.
  m_anFreeStart.assign(1, 0);
}

int CGXMaskData::FreeByte(int index) const {
  // Indexes past the end give the byte length and negative ones give 0.
  return index < FreeCount() ? m_anFreeStart[(size_t)std::max(index, 0)] : m_anFreeStart.back();
}

// (the character after the text: marks at its start join the character
// before them)
int CGXMaskData::ReplaceFreeRange(int start, int end, const CString& text) {
  // Returns the character index just after the new text, or -1 with the text unchanged if the
  // range is bad or the result is too long.
  if (!Free() || start < 0 || start > end || end > FreeCount()) return -1;
  const int at = FreeByte(start), to = FreeByte(end);
  const CString old = m_strFree.Mid(at, to - at);
  const int stop = at + ReplaceFree(at, to, text);
  // The limit is tested after the change because joining marks make the new count unknown
  // beforehand; on failure the saved bytes go back in place of the inserted ones.
  if (FreeCount() > m_nMaxLength) {
    ReplaceFree(at, stop, old);
    return -1;
  }
  // If the following marks joined the inserted text, stop lies inside a character, and the search
  // moves on to the next start.
  return (int)(std::lower_bound(m_anFreeStart.begin(), m_anFreeStart.end(), stop) - m_anFreeStart.begin());
}

CGXMaskData::CGXMaskData() = default;

void CGXMaskData::ResetMask() {
  m_astrMask.RemoveAll();
  m_abLiteral.RemoveAll();
  m_astrDisplay.RemoveAll();
}

// Setting a mask discards the earlier input. In the mask \#-# the escaped # and the dash are
// literals and the last # takes a digit, giving three positions.
void CGXMaskData::SetMask(LPCTSTR pszMask) {
  ResetMask();
  EmptyFree();
  if (!pszMask || !*pszMask) {
    m_nMaxLength = INT_MAX;
    return;
  }
  std::vector<CString> chars = Chars(pszMask);
  for (size_t i = 0; i < chars.size(); ++i) {
    const CString& c = chars[i];
    BOOL literal;
    CString mask = c;
    // Mask characters are single bytes, so a longer character can only be a literal.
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

// False for free text and for positions outside the mask, so callers may pass any index.
BOOL CGXMaskData::IsLiteral(int pos) const { return !Free() && pos >= 0 && pos < Size() && m_abLiteral[pos]; }

int CGXMaskData::GetCount() const { return Free() ? FreeCount() : Size(); }

BOOL CGXMaskData::SetPrompt(const CString& prompt, BOOL bUpdateDisplay) {
  // An empty prompt means the underscore. The prompt must be one character that can stand alone,
  // or it would join its neighbour in the displayed text.
  CString p = prompt.IsEmpty() ? CString("_") : prompt;
  if (Chars(p).size() != 1 || quilex::IsCombiningMark(_mbsnextc((const unsigned char*)(LPCTSTR)p))) return FALSE;
  if (bUpdateDisplay && !Free())
    for (int i = 0; i < Size(); ++i)
      if (!m_abLiteral[i] && m_astrDisplay[i] == m_strPrompt) m_astrDisplay[i] = p;
  // Stored after the loop, which needs the old prompt to recognise the empty positions.
  m_strPrompt = p;
  return TRUE;
}

void CGXMaskData::ClearInput() {
  if (Free()) {
    EmptyFree();
    return;
  }
  m_astrDisplay.SetSize(Size());
  for (int i = 0; i < Size(); ++i) m_astrDisplay[i] = m_abLiteral[i] ? m_astrMask[i] : m_strPrompt;
}

// May change ch: a space becomes the prompt and the L and U positions set the case, so callers
// must store ch as it comes back.
BOOL CGXMaskData::IsValidChar(int pos, CString& ch) const {
  if (Free()) return TRUE;
  if (pos < 0 || pos >= Size() || m_abLiteral[pos]) return FALSE;
  if (ch == " ") {
    ch = m_strPrompt;
    return TRUE;
  }
  // The prompt fits any input position, whatever its mask character, because it means "empty".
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
  // The length test refuses a digit that carries marks.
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

// The range is [from, to) in characters; a negative or too large end means the end of the text,
// and an empty range empties str.
void CGXMaskData::GetText(CString& str, int from, int to) const {
  const int n = GetCount();
  if (to < 0 || to > n) to = n;
  if (from < 0) from = 0;
  if (from >= to) {
    str.Empty();
    return;
  }
  if (Free()) {
    const int b = FreeByte(from);
    str = m_strFree.Mid(b, FreeByte(to) - b);
    return;
  }
  std::string s;
  for (int i = from; i < to; ++i) s += (LPCTSTR)m_astrDisplay[i];
  str = s.c_str();
}

// Under a mask the literals are left out and empty positions become spaces, which keeps the later
// characters in their columns: "1_-2_" under ##-## gives "1 2" when trimmed.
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

// Looks strictly after pos, so -1 finds the first input position. Under ##-##, 1 gives 3 and 4
// gives -1, while a position at or past the limit comes back unchanged.
int CGXMaskData::NextInputPos(int pos) const {
  const int limit = Free() ? m_nMaxLength : Size();
  if (limit < 1 || pos >= limit) return pos;
  int i = pos < -1 ? 0 : pos + 1;
  if (Free()) return i < limit ? i : -1;
  for (; i < Size(); ++i)
    if (!m_abLiteral[i]) return i;
  return -1;
}

// Looks strictly before pos: under ##-##, 3 gives 1. Position 0 gives -1, and negative positions
// keep counting down.
int CGXMaskData::PrevInputPos(int pos) const {
  const int limit = Free() ? FreeCount() + 1 : Size();
  if (limit < 1) return pos;
  if (pos <= 0) return pos - 1 < -1 ? pos - 1 : -1;
  if (Free()) return pos - 1;
  for (int i = (pos - 1 < Size() - 1 ? pos - 1 : Size() - 1); i >= 0; --i)
    if (!m_abLiteral[i]) return i;
  return -1;
}

// Moves a caret back to where entry would continue. With "12-__" under ##-##, position 4 becomes
// 2, just after the last entered character; with nothing entered it becomes the first input
// position.
int CGXMaskData::GetEndPos(int pos) const {
  if (Free()) return std::min(pos, FreeCount());
  if (Size() == 0) return 0;
  if (pos < 0) pos = 0;
  // The range test also covers the -1 that NextInputPos returns when no input position follows.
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

// Under a mask ch is stored as given, so the caller must have passed it through IsValidChar first.
BOOL CGXMaskData::InsertAt(int pos, const CString& ch, int* pNext) {
  if (Free()) {
    const int next = ReplaceFreeRange(pos, pos, ch);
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
  // The shift moves the last input position's content out, so that position must be empty.
  if (m_astrDisplay[inputs.back()] != m_strPrompt) return FALSE;  // no room
  // Runs from the right so that nothing is overwritten before it is copied. Inserting 9 at
  // position 1 of "12-3_" gives "19-23", with the dash left in place.
  for (size_t k = inputs.size() - 1; k > 0; --k) m_astrDisplay[inputs[k]] = m_astrDisplay[inputs[k - 1]];
  m_astrDisplay[pos] = ch;
  int next = NextInputPos(pos);
  if (pNext) *pNext = next < 0 ? pos + 1 : next;
  return TRUE;
}

// Adds marks to the character already at pos, and refuses if the two would not form a single
// character.
BOOL CGXMaskData::AttachMarks(int pos, const CString& marks) {
  if (marks.IsEmpty() || std::strlen(marks) != (size_t)marks.GetLength()) return FALSE;  // (no zero byte joins)
  if (Free()) {
    if (pos < 0 || pos >= FreeCount()) return FALSE;
    const int from = FreeByte(pos), at = FreeByte(pos + 1);
    if (CharsIn(m_strFree.Mid(from, at - from) + marks) != 1) return FALSE;
    ReplaceFree(at, at, marks);
    return TRUE;
  }
  if (pos < 0 || pos >= Size() || m_abLiteral[pos] || m_astrDisplay[pos] == m_strPrompt) return FALSE;
  CString ch = m_astrDisplay[pos] + marks;
  // The joined character must fit the mask again: a letter position can take the mark, a #
  // position cannot. Working on a copy leaves the display untouched on refusal.
  if (CharsIn(ch) != 1 || !IsValidChar(pos, ch)) return FALSE;
  m_astrDisplay[pos] = ch;
  return TRUE;
}

// Note the order of the arguments: the end comes first, and the range is [start, end). Under a
// mask the later input moves left over the literals.
void CGXMaskData::DeleteRange(int end, int start) {
  if (Free()) {
    if (start < 0) start = 0;
    if (start < end) ReplaceFree(FreeByte(start), FreeByte(end), CString());
    return;
  }
  if (end < 0 || end > Size()) return;
  if (start < 0) start = 0;
  if (start < Size() && m_abLiteral[start]) {
    start = NextInputPos(start);
    if (start < 0 || start > end) return;
  }
  // Moving the end past literals takes in no more input, since literals hold none.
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
  // Deleting [1, 2) from "12-34" keeps 3 and 4 for the positions 1, 3 and 4, giving "13-4_";
  // positions left over get the prompt.
  for (size_t k = 0; k < slots.size(); ++k) m_astrDisplay[slots[k]] = k < keep.size() ? keep[k] : m_strPrompt;
}

BOOL CGXMaskData::IsValid() const {
  if (Free()) return FreeCount() <= m_nMaxLength;
  for (int i = 0; i < Size(); ++i) {
    if (m_abLiteral[i]) {
      if (m_astrDisplay[i] != m_astrMask[i]) return FALSE;
    } else {
      // A copy, because IsValidChar may rewrite its argument. Empty positions pass, so a valid
      // text need not be complete.
      CString c = m_astrDisplay[i];
      if (!IsValidChar(i, c)) return FALSE;
    }
  }
  return TRUE;
}

// Takes text without the mask's literals, which it skips: "1234" with pos -1 under ##-## fills
// "12-34", returns 5 and sets m_nPlaced to 4. A pos of -1 clears the old input first.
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
    // The first character that does not fit ends the input; what was placed before it stays, and
    // the result is the position reached.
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

// Unlike PutInput, expects the text to contain the mask's literals at their positions. Returns the
// number of positions passed, or -1 on a mismatch.
int CGXMaskData::PutText(LPCTSTR pszText, int pos, BOOL bInsert) {
  if (pos == -1) {
    ClearInput();
    pos = 0;
  }
  if (pos < 0) return -1;
  if (Free()) {
    const CString text = pszText ? pszText : "";
    if (bInsert) {
      const int next = ReplaceFreeRange(pos, pos, text);
      return next < 0 ? -1 : next - pos;
    }
    if (pos > FreeCount()) return -1;
    // Without bInsert, free text is replaced from pos to its end: "XY" at 2 in "abcdef" leaves
    // "abXY".
    ReplaceFree(FreeByte(pos), m_strFree.GetLength(), text);
    const int next = FreeCount();
    if (next > m_nMaxLength) ReplaceFree(FreeByte(m_nMaxLength), m_strFree.GetLength(), CString());
    return next - pos;
  }
  if (pos > Size()) return -1;
  int start = pos;
  for (const CString& c : Chars(pszText)) {
    // Text beyond the mask's last position is ignored, not refused.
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

// Converts a character index to a byte offset in the displayed text. Negative values pass through,
// and an index past the end adds its excess, so TextPosToIndex can turn it back.
int CGXMaskData::IndexToTextPos(int index) const {
  if (index < 0) return index;
  if (Free()) {
    const int n = FreeCount();
    return FreeByte(index) + (index > n ? index - n : 0);
  }
  int bytes = 0;
  for (int i = 0; i < index && i < Size(); ++i) bytes += m_astrDisplay[i].GetLength();
  return bytes + (index > Size() ? index - Size() : 0);
}

int CGXMaskData::TextPosToIndex(int textPos) const {
  if (textPos < 0) return textPos;
  if (Free()) {
    // the first character that starts at or after the text position
    const auto& starts = m_anFreeStart;
    const int bytes = starts.back();
    if (textPos > bytes) return FreeCount() + textPos - bytes;
    return (int)(std::lower_bound(starts.begin(), starts.end(), textPos) - starts.begin());
  }
  int bytes = 0;
  for (int i = 0; i < Size(); ++i) {
    // A byte offset inside a character rounds up to the next one: after a two-byte first
    // character, offset 1 gives index 1.
    if (bytes >= textPos) return i;
    bytes += m_astrDisplay[i].GetLength();
  }
  return Size() + (textPos > bytes ? textPos - bytes : 0);
}
