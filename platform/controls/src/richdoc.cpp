// The rich edit control's document: text, per-character formats and
// paragraphs.
#include "richdoc.h"
#include <platform/mbstring.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace quilex::richedit {

namespace {
// Keeps a document as bytes, with one 16-bit format index for each byte and a sorted list of
// paragraph starts paired with alignments. These arrays have to change together: ReplaceNormalised
// splices the text and indexes and then repairs the paragraph lists, while AppendRaw and
// EndParagraph extend the end. Formats are interned into a table, so formatting a range only
// rewrites indexes. Positions are byte offsets, and the editing calls first snap them back to the
// start of a UTF-8 character.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
// With at most 65535 entries the last index is 65534, so the cast to uint16_t in Intern cannot
// wrap.
constexpr size_t kMaxFormats = 0xFFFF;
}  // namespace

std::string CleanFaceName(const std::string& in) {
  std::string name;
  // The unsigned cast keeps bytes from 0x80 up; as a signed char they would be negative and fail
  // the test, which would break names in UTF-8.
  for (char c : in)
    if ((unsigned char)c >= 0x20 && c != ';' && c != '{' && c != '}' && c != '\\') name.push_back(c);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  return name;
}

CharFmt Merge(const CharFmt& base, const CHARFORMAT& cf) {
  CharFmt f = base;
  const DWORD m = cf.dwMask;
  const DWORD bits[] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT, CFE_PROTECTED};
  const DWORD masks[] = {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED};
  // The two arrays pair up by index. An attribute in the mask is copied whether it is set or
  // clear: CFM_BOLD with dwEffects 0 turns bold off and leaves italic alone.
  for (int i = 0; i < 5; ++i)
    if (m & masks[i]) f.effects = (f.effects & ~bits[i]) | (cf.dwEffects & bits[i]);
  if (m & CFM_COLOR) {
    f.effects = (f.effects & ~CFE_AUTOCOLOR) | (cf.dwEffects & CFE_AUTOCOLOR);
    // An automatic colour is stored as 0, so formats that differ only in an unused colour value
    // get the same key in Intern.
    f.color = (f.effects & CFE_AUTOCOLOR) ? 0 : cf.crTextColor;
  }
  // A zero or negative height leaves the size of the base as it was.
  if ((m & CFM_SIZE) && cf.yHeight > 0) f.twips = std::min<LONG>(cf.yHeight, 32760);
  if (m & CFM_OFFSET) f.offset = cf.yOffset;
  if (m & CFM_CHARSET) f.charset = cf.bCharSet;
  if (m & CFM_FACE) {
    const std::string face = CleanFaceName(std::string(cf.szFaceName, strnlen(cf.szFaceName, sizeof cf.szFaceName)));
    if (!face.empty()) f.face = face;
  }
  return f;
}

void ToCharFormat(const CharFmt& f, CHARFORMAT* cf) {
  cf->dwMask = CFM_ALL;
  cf->dwEffects = f.effects;
  cf->yHeight = f.twips;
  cf->yOffset = f.offset;
  cf->crTextColor = f.color;
  cf->bCharSet = f.charset;
  cf->bPitchAndFamily = 0;
  std::memset(cf->szFaceName, 0, sizeof cf->szFaceName);
  quilex::CopyWholeChars(cf->szFaceName, sizeof cf->szFaceName, f.face);
}

// A '\r' swallows the '\n' right after it, so "a\r\nb\nc" becomes "a\rb\rc". Zero bytes are
// dropped.
std::string NormaliseBreaks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out.push_back('\r');
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out.push_back('\r');
    } else if (s[i] != 0) {
      out.push_back(s[i]);
    }
  }
  return out;
}

Doc::Doc() { Clear(); }

void Doc::Clear() {
  text_.clear();
  fmt_.clear();
  // The format table survives a clear, so indexes held outside the document stay valid. The first
  // call puts the default format at index 0, which Intern falls back on when the table is full.
  if (formats_.empty()) Intern(CharFmt{});
  // Even an empty document has one paragraph starting at 0; ParaOf would wrap below zero without
  // it.
  paraStarts_.assign(1, 0);
  paraAlign_.assign(1, PFA_LEFT);
}

namespace {
std::string Key(const CharFmt& f) {
  std::string k = f.face;
  k.push_back('\0');
  // The values are copied into an array of one type so that no padding bytes get into the key.
  const long v[] = {(long)f.twips, (long)f.effects, (long)f.color, (long)f.offset, (long)f.charset};
  k.append(reinterpret_cast<const char*>(v), sizeof v);
  return k;
}
}  // namespace

uint16_t Doc::Intern(const CharFmt& f) {
  std::string k = Key(f);
  auto it = formatIndex_.find(k);
  if (it != formatIndex_.end()) return it->second;
  if (formats_.size() >= kMaxFormats) return 0;  // table full: the first format
  formats_.push_back(f);
  const uint16_t i = (uint16_t)(formats_.size() - 1);
  formatIndex_.emplace(std::move(k), i);
  return i;
}

size_t Doc::FmtRunEnd(size_t pos, size_t end) const {
  end = std::min(end, fmt_.size());
  if (pos >= end) return end;
  const uint16_t f = fmt_[pos];
  return (size_t)(std::find_if(fmt_.begin() + (long)pos, fmt_.begin() + (long)end, [f](uint16_t g) { return g != f; }) -
                  fmt_.begin());
}

// A paragraph ends on its '\r', one before the next start. "ab\rcd" has starts 0 and 3, so the
// ends are 2 and 5.
size_t Doc::ParaEnd(size_t i) const { return i + 1 < paraStarts_.size() ? paraStarts_[i + 1] - 1 : text_.size(); }

size_t Doc::ParaOf(size_t pos) const {
  // Finds the first start past pos and steps back one. With starts 0 and 3, position 2 (the break
  // itself) belongs to paragraph 0 and position 3 to paragraph 1.
  auto it = std::upper_bound(paraStarts_.begin(), paraStarts_.end(), pos);
  return (size_t)(it - paraStarts_.begin()) - 1;
}

size_t Doc::Snap(size_t p) const {
  p = std::min(p, text_.size());
  while (p > 0 && p < text_.size() && IsContinuation((unsigned char)text_[p])) --p;
  return p;
}
size_t Doc::Next(size_t p) const {
  if (p >= text_.size()) return text_.size();
  ++p;
  while (p < text_.size() && IsContinuation((unsigned char)text_[p])) ++p;
  return p;
}
size_t Doc::Prev(size_t p) const {
  if (p == 0) return 0;
  --p;
  while (p > 0 && IsContinuation((unsigned char)text_[p])) --p;
  return p;
}

Doc::Change Doc::Replace(size_t a, size_t b, const std::string& raw, uint16_t f) {
  return ReplaceNormalised(a, b, NormaliseBreaks(raw), f);
}

Doc::Change Doc::ReplaceNormalised(size_t a, size_t b, const std::string& s, uint16_t f) {
  a = Snap(a);
  // A reversed range becomes an empty one at a, which makes the call a plain insertion.
  b = std::max(a, Snap(b));
  Change ch;
  ch.at = a, ch.cut = b - a, ch.put = s.size();
  ch.first = ParaOf(a);
  const size_t last = ParaOf(b);
  ch.removed = last - ch.first + 1;
  const WORD align = paraAlign_[ch.first];
  // The paragraphs a..b collapse into one; the breaks of s open new ones.
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\r') starts.push_back(a + i + 1);
  const long delta = (long)s.size() - (long)(b - a);
  text_.replace(a, b - a, s);
  fmt_.erase(fmt_.begin() + (long)a, fmt_.begin() + (long)b);
  fmt_.insert(fmt_.begin() + (long)a, s.size(), f);
  // Read before the erase below removes the entry.
  const WORD lastAlign = paraAlign_[last];
  paraStarts_.erase(paraStarts_.begin() + (long)ch.first + 1, paraStarts_.begin() + (long)last + 1);
  paraAlign_.erase(paraAlign_.begin() + (long)ch.first + 1, paraAlign_.begin() + (long)last + 1);
  // Only the old paragraphs after the range are shifted, before the new starts go in, because
  // those already count in the new text. Replacing [1, 4) of "ab\rcd\ref" with "X\r" takes the
  // starts 0, 3, 6 to 0, 6, then 0, 5, then 0, 3, 5.
  for (size_t i = ch.first + 1; i < paraStarts_.size(); ++i) paraStarts_[i] = (size_t)((long)paraStarts_[i] + delta);
  paraStarts_.insert(paraStarts_.begin() + (long)ch.first + 1, starts.begin(), starts.end());
  paraAlign_.insert(paraAlign_.begin() + (long)ch.first + 1, starts.size(), align);
  // The last new paragraph goes on with the rest of the old last one.
  if (!starts.empty()) paraAlign_[ch.first + starts.size()] = lastAlign;
  ch.inserted = starts.size() + 1;
  return ch;
}

Doc::Change Doc::Insert(size_t pos, const Doc& other) {
  pos = Snap(pos);
  const size_t at = ParaOf(pos);
  // Format 0 is only a filler here; the loop below overwrites it for each inserted byte.
  Change ch = ReplaceNormalised(pos, pos, other.text_, 0);
  std::unordered_map<uint16_t, uint16_t> map;
  for (size_t i = 0; i < other.fmt_.size(); ++i) {
    // The other document's indexes mean nothing in this table, so each distinct one is interned
    // once and remembered.
    auto it = map.find(other.fmt_[i]);
    if (it == map.end()) it = map.emplace(other.fmt_[i], Intern(other.formats_[other.fmt_[i]])).first;
    fmt_[pos + i] = it->second;
  }
  // Paragraphs of the inserted text keep their alignment; the last one takes
  // the paragraph it joins.
  for (size_t i = 0; i + 1 < other.paraAlign_.size(); ++i) paraAlign_[at + i] = other.paraAlign_[i];
  return ch;
}

void Doc::AppendRaw(const std::string& raw, uint16_t f) {
  std::string s;
  s.reserve(raw.size());
  // Breaks are dropped because a '\r' added here would have no entry in paraStarts_; EndParagraph
  // adds both.
  for (char c : raw)
    if (c != '\r' && c != '\n' && c != 0) s.push_back(c);
  text_ += s;
  fmt_.insert(fmt_.end(), s.size(), f);
}

void Doc::EndParagraph(uint16_t f, WORD align) {
  // The alignment goes to the paragraph being closed; the new empty one starts out left aligned.
  paraAlign_.back() = align;
  text_.push_back('\r');
  fmt_.push_back(f);
  paraStarts_.push_back(text_.size());
  paraAlign_.push_back(PFA_LEFT);
}

void Doc::ApplyFormat(size_t a, size_t b, const CHARFORMAT& cf) {
  a = Snap(a);
  b = std::max(a, Snap(b));
  std::unordered_map<uint16_t, uint16_t> map;
  for (size_t i = a; i < b; ++i) {
    // Each distinct old format is merged once, so a long range costs one merge per format and not
    // one per byte.
    auto it = map.find(fmt_[i]);
    if (it == map.end()) it = map.emplace(fmt_[i], Intern(Merge(formats_[fmt_[i]], cf))).first;
    fmt_[i] = it->second;
  }
}

void Doc::RangeFormat(size_t a, size_t b, CHARFORMAT* cf) const {
  a = Snap(a);
  b = std::max(a, Snap(b));
  // At the end of the text the last byte's format answers, and in an empty document format 0.
  const uint16_t first = a < fmt_.size() ? fmt_[a] : (fmt_.empty() ? 0 : fmt_.back());
  const CharFmt& f0 = formats_[first];
  ToCharFormat(f0, cf);
  DWORD same = CFM_ALL;
  uint16_t seen = first;
  for (size_t i = a; i < b; ++i) {
    // Bytes that continue the current run are skipped, so attributes are compared only where the
    // format changes.
    if (fmt_[i] == seen) continue;
    seen = fmt_[i];
    const CharFmt& f = formats_[seen];
    const DWORD diff = f.effects ^ f0.effects;
    if (diff & CFE_BOLD) same &= ~CFM_BOLD;
    if (diff & CFE_ITALIC) same &= ~CFM_ITALIC;
    if (diff & CFE_UNDERLINE) same &= ~CFM_UNDERLINE;
    if (diff & CFE_STRIKEOUT) same &= ~CFM_STRIKEOUT;
    if (diff & CFE_PROTECTED) same &= ~CFM_PROTECTED;
    if ((diff & CFE_AUTOCOLOR) || f.color != f0.color) same &= ~CFM_COLOR;
    if (f.twips != f0.twips) same &= ~CFM_SIZE;
    if (f.face != f0.face) same &= ~CFM_FACE;
    if (f.offset != f0.offset) same &= ~CFM_OFFSET;
    if (f.charset != f0.charset) same &= ~CFM_CHARSET;
  }
  cf->dwMask = same;
}

}  // namespace quilex::richedit
