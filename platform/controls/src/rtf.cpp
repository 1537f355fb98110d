// RTF reading and writing for the rich edit control: the subset of rich text
// the programs write and read (font and colour tables, font, size, bold,
// italic, underline, strike-out, colour, super/subscript offset, paragraph
// alignment, paragraph and line breaks, tabs, escapes and Unicode characters
// with their fallbacks).  Everything else is skipped.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <set>

#include "richdoc.h"

namespace quilex::richedit {

namespace {

// Appends one code point as UTF-8. Zero adds nothing, and a surrogate half or a value above
// 0x10FFFF becomes U+FFFD, so the output stays well formed whatever number the RTF held. 0x20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp == 0) return;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back((char)cp);
  } else if (cp < 0x800) {
    out.push_back((char)(0xC0 | (cp >> 6)));
    out.push_back((char)(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back((char)(0xE0 | (cp >> 12)));
    out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back((char)(0x80 | (cp & 0x3F)));
  } else {
    out.push_back((char)(0xF0 | (cp >> 18)));
    out.push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back((char)(0x80 | (cp & 0x3F)));
  }
}

// Windows-1252 bytes 0x80..0x9F (the rest of the upper half is Latin-1).
const uint16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
// Turns a Windows-1252 byte into its code point: 0x80 is looked up and gives 0x20AC, while 0xE9
// lies outside the table and is returned as it is.
uint32_t FromAnsi(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kCp1252[c - 0x80] : c; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations that hold no text of the document.
const std::set<std::string>& SkippedDestinations() {
  // Word compares whole names with case, so an entry must be spelled as the RTF keyword is. A hit
  // skips the rest of the enclosing group, nested groups included. "fldrslt" is not listed: a
  // field's instruction is dropped but its result stays text.
  static const std::set<std::string> s = {
      "info",         "stylesheet", "pict",        "object",       "header",
      "footer",       "headerl",    "headerr",     "headerf",      "footerl",
      "footerr",      "footerf",    "fldinst",     "themedata",    "colorschememapping",
      "latentstyles", "datastore",  "xmlnstbl",    "listtable",    "listoverridetable",
      "rsidtbl",      "generator",  "filetbl",     "revtbl",       "footnote",
      "annotation",   "nonshppict", "shp",         "shpinst",      "sp",
      "pn",           "listtext",   "bkmkstart",   "bkmkend",      "template",
      "author",       "title",      "subject",     "operator",     "company",
      "comment",      "doccomm",    "keywords",    "buptim",       "creatim",
      "printim",      "revtim",     "objdata",     "falt",         "panose",
      "mmathPr",      "pgdsctbl",   "protusertbl", "wgrffmtfilter"};
  return s;
}

enum class Dest { Text, FontTable, ColorTable, Skip };

// The settings that RTF scopes to a group. Run saves a copy at "{" and restores it at "}", so data
// that must outlive its group, such as the font table, belongs in Reader instead.
struct State {
  Dest dest = Dest::Text;
  int font = -1;  // -1: the default font
  LONG twips = 0;
  DWORD effects = CFE_AUTOCOLOR;
  int color = 0;
  LONG offset = 0;
  int uc = 1;
  WORD align = PFA_LEFT;
};

// Deeper groups are counted in overflow_ instead of being pushed, and their content is skipped, so
// nested braces cannot grow the stack without end.
constexpr size_t kMaxDepth = 512;
constexpr size_t kMaxTableEntries = 8192;

class Reader {
 public:
  Reader(const std::string& data, const CharFmt& base, Doc* out) : in_(data), base_(base), doc_(out) {}

  bool Run() {
    if (in_.compare(0, 5, "{\\rtf") != 0) return false;
    State st;
    // A fresh State has a size of 0 twips, so the document group has to start from the caller's
    // size.
    st.twips = base_.twips;
    for (pos_ = 0; pos_ < in_.size();) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        skip_ = 0;
        if (stack_.size() >= kMaxDepth) {
          ++overflow_;
          continue;
        }
        // The entry pushed first is the state from outside the document, so a stack of one entry
        // means that the document group itself is open.
        stack_.push_back(cur_);
        if (stack_.size() == 1) cur_ = st;  // the document group
        continue;
      }
      if (c == '}') {
        ++pos_;
        skip_ = 0;
        if (overflow_) {
          --overflow_;
          continue;
        }
        if (stack_.empty()) break;
        // Must run before the state is restored, since it looks at the destination of the group
        // that is closing.
        EndGroup();
        if (stack_.size() == 1) {  // the document group closes
          // The last paragraph is closed by no \par, so its alignment is taken from the state at
          // the closing brace and applied after the loop. Bytes after that brace are not read.
          endAlign_ = cur_.align;
          stack_.pop_back();
          ended_ = true;
          break;
        }
        cur_ = stack_.back();
        stack_.pop_back();
        continue;
      }
      if (overflow_ || cur_.dest == Dest::Skip) {
        SkipInSkippedGroup();
        continue;
      }
      if (c == '\\') {
        ControlWord();
        continue;
      }
      ++pos_;
      if (c == '\r' || c == '\n' || c == 0) continue;
      if (skip_ > 0) {
        --skip_;
        continue;
      }
      if (c == '\t') {
        Text(std::string(1, '\t'));
        continue;
      }
      std::string s;
      AppendUtf8(s, FromAnsi((unsigned char)c));
      Text(s);
    }
    // a document whose groups never close is cut short or no rich text:
    // taking what was read would lose the rest without a word
    if (!ended_) return false;
    Flush();
    doc_->SetParaAlign(doc_->ParaCount() - 1, endAlign_);
    return true;
  }

 private:
  // Inside a skipped group only the braces matter (and escaped braces).
  void SkipInSkippedGroup() {
    const char c = in_[pos_++];
    if (c == '\\' && pos_ < in_.size()) ++pos_;  // "\{", "\}" and "\\" are no braces
  }

  // Stores a font whose name ended with the group instead of a ";". After a ";" fontNum_ is
  // already -1 and nothing happens.
  void EndGroup() {
    if (cur_.dest == Dest::FontTable && fontNum_ >= 0) StoreFont();
  }

  // Ends the open font entry. A name that is empty after cleaning, or that arrives when the table
  // is full, is not stored; text that uses a number without an entry keeps the base face.
  void StoreFont() {
    const std::string name = CleanFaceName(fontName_);
    if (!name.empty() && fonts_.size() < kMaxTableEntries) fonts_[fontNum_] = name;
    fontNum_ = -1;
    fontName_.clear();
  }

  // Reads an optional minus sign and digits at pos_. Without a digit it returns false and leaves
  // pos_ alone, so a lone "-" stays text. Surplus digits are consumed so that they do not spill
  // into the document, and the size is held to INT_MAX.
  bool ReadNumber(long* value) {
    size_t p = pos_;
    bool neg = false;
    if (p < in_.size() && in_[p] == '-') neg = true, ++p;
    const size_t digits = p;
    long v = 0;
    while (p < in_.size() && in_[p] >= '0' && in_[p] <= '9') {
      if (v < 100000000000L) v = v * 10 + (in_[p] - '0');
      ++p;
    }
    if (p == digits) return false;
    pos_ = p;
    v = std::min<long>(v, INT_MAX);
    *value = neg ? -v : v;
    return true;
  }

  void ControlWord() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    std::string word;
    while (pos_ < in_.size() && ((in_[pos_] >= 'a' && in_[pos_] <= 'z') || (in_[pos_] >= 'A' && in_[pos_] <= 'Z'))) {
      if (word.size() < 32) word.push_back(in_[pos_]);
      ++pos_;
    }
    long n = 0;
    const bool has = ReadNumber(&n);
    // One space ends a control word and is no text; a second one after it is kept.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    Word(word, has, n);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        if (skip_ > 0) {
          --skip_;
          return;
        }
        Text(std::string(1, c));
        return;
      case '\'': {
        if (pos_ + 2 > in_.size()) {
          pos_ = in_.size();
          return;
        }
        const int hi = HexDigit(in_[pos_]), lo = HexDigit(in_[pos_ + 1]);
        pos_ += 2;
        if (hi < 0 || lo < 0) return;
        if (skip_ > 0) {
          --skip_;
          return;
        }
        std::string s;
        AppendUtf8(s, FromAnsi((unsigned char)(hi * 16 + lo)));
        Text(s);
        return;
      }
      // The destination's name is not looked at: once dest is Skip, the word after "\*" is passed
      // over with the rest of the group.
      case '*':
        // An optional destination this reader does not know: skip it.
        cur_.dest = Dest::Skip;
        return;
      case '~': Text("\xC2\xA0"); return;
      case '_': Text("-"); return;
      case '\r':
      // A backslash before a line break means \par. With "\r\n" the "\r" ends the paragraph and
      // Run ignores the "\n", so one break results.
      case '\n': Paragraph(); return;
      default: return;  // "\-" and the rest
    }
  }

  void Word(const std::string& w, bool has, long n) {
    // Tested ahead of the destinations, so that a skipped group inside the font table, such as
    // "falt", does not add its text to the font name.
    if (SkippedDestinations().count(w)) {
      cur_.dest = Dest::Skip;
      return;
    }
    // Unicode characters count in every destination (font names too).
    if (w == "uc") {
      cur_.uc = (int)std::clamp<long>(has ? n : 1, 0, 16);
      return;
    }
    if (w == "u" && has) {
      long v = n;
      // RTF writes the number as a signed 16-bit value: -3913 stands for 61623, which is 0xF0B7.
      if (v < 0) v += 65536;
      Unicode((uint32_t)std::clamp<long>(v, 0, 0xFFFF));
      skip_ = cur_.uc;
      return;
    }
    if (cur_.dest == Dest::FontTable) {
      if (w == "f" && has) {
        // Entries may follow each other in one group; a new \f closes the one before if no ";"
        // did.
        if (fontNum_ >= 0) StoreFont();
        fontNum_ = (int)std::clamp<long>(n, 0, 65535);
        fontName_.clear();
      }
      return;
    }
    if (cur_.dest == Dest::ColorTable) {
      const int v = (int)std::clamp<long>(has ? n : 0, 0, 255);
      // colorSet_ tells black, "\red0\green0\blue0;", from an empty entry, which means the
      // automatic colour.
      if (w == "red") red_ = v, colorSet_ = true;
      else if (w == "green") green_ = v, colorSet_ = true;
      else if (w == "blue") blue_ = v, colorSet_ = true;
      return;
    }
    if (w == "fonttbl") {
      cur_.dest = Dest::FontTable;
      fontNum_ = -1;
      fontName_.clear();
    } else if (w == "colortbl") {
      cur_.dest = Dest::ColorTable;
      red_ = green_ = blue_ = 0;
      colorSet_ = false;
    } else if (w == "deff" && has) {
      deff_ = (int)std::clamp<long>(n, 0, 65535);
    } else if (w == "par") {
      Paragraph();
    } else if (w == "line") {
      Text("\v");
    } else if (w == "tab") {
      Text("\t");
    } else if (w == "pard") {
      cur_.align = PFA_LEFT;
    } else if (w == "ql") {
      cur_.align = PFA_LEFT;
    } else if (w == "qc") {
      cur_.align = PFA_CENTER;
    } else if (w == "qr") {
      cur_.align = PFA_RIGHT;
    } else if (w == "qj") {
      cur_.align = PFA_JUSTIFY;
    } else if (w == "plain") {
      // \plain resets character formatting alone. Alignment, destination and the fallback count
      // are saved and put back, and the size returns to the base because a fresh State holds 0.
      const WORD align = cur_.align;
      const Dest d = cur_.dest;
      const int uc = cur_.uc;
      cur_ = State{};
      cur_.twips = base_.twips;
      cur_.align = align, cur_.dest = d, cur_.uc = uc;
    } else if (w == "f") {
      cur_.font = has ? (int)std::clamp<long>(n, 0, 65535) : -1;
    } else if (w == "fs") {
      // The number is in half-points, and a half-point is 10 twips: \fs24 gives 240. The cap of
      // 3276 keeps the result at 32760 or less, and \fs0 is ignored.
      if (has && n > 0) cur_.twips = (LONG)std::min<long>(n, 3276) * 10;
    } else if (w == "b" || w == "i" || w == "ul" || w == "strike") {
      const DWORD bit = w == "b" ? CFE_BOLD : w == "i" ? CFE_ITALIC : w == "ul" ? CFE_UNDERLINE : CFE_STRIKEOUT;
      if (has && n == 0) cur_.effects &= ~bit;
      else cur_.effects |= bit;
    } else if (w == "ulnone") {
      cur_.effects &= ~CFE_UNDERLINE;
    } else if (w == "cf") {
      cur_.color = has ? (int)std::clamp<long>(n, 0, 65535) : 0;
    } else if (w == "up" || w == "dn") {
      const LONG v = (LONG)std::clamp<long>(has ? n : 6, 0, 3276) * 10;
      cur_.offset = w == "up" ? v : -v;
    } else if (w == "emdash") {
      Text("\xE2\x80\x94");
    } else if (w == "endash") {
      Text("\xE2\x80\x93");
    } else if (w == "lquote") {
      Text("\xE2\x80\x98");
    } else if (w == "rquote") {
      Text("\xE2\x80\x99");
    } else if (w == "ldblquote") {
      Text("\xE2\x80\x9C");
    } else if (w == "rdblquote") {
      Text("\xE2\x80\x9D");
    } else if (w == "bullet") {
      Text("\xE2\x80\xA2");
    }
    // Any other word is skipped.
  }

  void Unicode(uint32_t u) {
    if (u >= 0xD800 && u <= 0xDBFF) {
      highSurrogate_ = u;
      return;
    }
    std::string s;
    if (u >= 0xDC00 && u <= 0xDFFF && highSurrogate_) {
      AppendUtf8(s, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (u - 0xDC00));
    } else {
      AppendUtf8(s, u);
    }
    highSurrogate_ = 0;
    Text(s);
  }

  void Text(const std::string& s) {
    if (cur_.dest == Dest::FontTable) {
      // One character at a time; a long name is cut between characters.
      if (s == ";") {
        if (fontNum_ >= 0) StoreFont();
      } else if (fontName_.size() + s.size() <= 255) {
        fontName_ += s;
      }
      return;
    }
    if (cur_.dest == Dest::ColorTable) {
      for (char c : s)
        if (c == ';' && colors_.size() < kMaxTableEntries) {
          // Each ";" closes an entry, so "\colortbl ;\red255\green0\blue0;" stores -1 and then
          // red, and \cf1 finds red at index 1.
          colors_.push_back(colorSet_ ? (long)RGB(red_, green_, blue_) : -1L);
          red_ = green_ = blue_ = 0;
          colorSet_ = false;
        }
      return;
    }
    if (cur_.dest != Dest::Text) return;
    TextNoSkip(s);
  }

  void TextNoSkip(const std::string& s) {
    if (cur_.dest != Dest::Text) return;
    const uint16_t f = CurrentFormat();
    // Text collects while the format stays the same. On a change the old text is flushed before
    // pendingFmt_ is replaced, or it would get the new format.
    if (f != pendingFmt_) Flush();
    pendingFmt_ = f;
    pending_ += s;
  }

  uint16_t CurrentFormat() {
    CharFmt f = base_;
    // The font is looked up when text arrives, not when \f is read; a number that is not in the
    // table leaves the face of base_.
    const int font = cur_.font >= 0 ? cur_.font : deff_;
    auto it = fonts_.find(font);
    if (it != fonts_.end()) f.face = it->second;
    f.twips = cur_.twips;
    f.effects = cur_.effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT);
    f.offset = cur_.offset;
    f.charset = 0;
    if (cur_.color > 0 && (size_t)cur_.color < colors_.size() && colors_[cur_.color] >= 0) {
      f.color = (COLORREF)colors_[cur_.color];
    } else {
      f.effects |= CFE_AUTOCOLOR;
      f.color = 0;
    }
    return doc_->Intern(f);
  }

  void Flush() {
    if (pending_.empty()) return;
    doc_->AppendRaw(pending_, pendingFmt_);
    pending_.clear();
  }

  void Paragraph() {
    if (cur_.dest != Dest::Text) return;
    // The buffered text belongs before the break; flushed later, it would land in the next
    // paragraph.
    Flush();
    doc_->EndParagraph(CurrentFormat(), cur_.align);
  }

  const std::string& in_;
  CharFmt base_;
  Doc* doc_;
  size_t pos_ = 0;
  std::vector<State> stack_;
  State cur_;
  size_t overflow_ = 0;
  int skip_ = 0;
  uint32_t highSurrogate_ = 0;
  std::map<int, std::string> fonts_;
  int deff_ = 0;
  int fontNum_ = -1;
  std::string fontName_;
  std::vector<long> colors_ = {};
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
  std::string pending_;
  uint16_t pendingFmt_ = 0;
  WORD endAlign_ = PFA_LEFT;
  bool ended_ = false;
};

// ---- writing ----

// Decodes one UTF-8 character at s[i]; a malformed byte gives U+FFFD.
uint32_t DecodeAt(const std::string& s, size_t& i) {
  const unsigned char c = (unsigned char)s[i];
  int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (n < 0) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
  size_t j = i + 1;
  for (int k = 0; k < n; ++k, ++j) {
    if (j >= s.size() || ((unsigned char)s[j] & 0xC0) != 0x80) {
      // Stops at the byte that breaks the sequence, so that it is decoded by itself: E2 41 gives
      // U+FFFD and then "A".
      i = j;
      return 0xFFFD;
    }
    cp = (cp << 6) | ((unsigned char)s[j] & 0x3F);
  }
  i = j;
  return cp;
}

void WriteUnicode(std::string& out, uint32_t u) {
  char buf[32];
  auto one = [&](uint32_t v) {
    std::snprintf(buf, sizeof buf, "\\u%d?", (int)(int16_t)(uint16_t)v);
    out += buf;
  };
  if (u >= 0x10000) {
    u -= 0x10000;
    one(0xD800 + (u >> 10));
    one(0xDC00 + (u & 0x3FF));
  } else {
    one(u);
  }
}

void WriteText(std::string& out, const std::string& s, size_t a, size_t b) {
  for (size_t i = a; i < b;) {
    const unsigned char c = (unsigned char)s[i];
    if (c == '\\' || c == '{' || c == '}') {
      out.push_back('\\');
      out.push_back((char)c);
      ++i;
    } else if (c == '\t') {
      // The trailing space is the delimiter that a reader consumes; without it, letters that
      // follow would join the control word.
      out += "\\tab ";
      ++i;
    } else if (c == '\v') {
      out += "\\line ";
      ++i;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\'%02x", c);
      out += buf;
      ++i;
    } else if (c < 0x80) {
      out.push_back((char)c);
      ++i;
    } else {
      WriteUnicode(out, DecodeAt(s, i));
    }
  }
}

}  // namespace

bool ReadRtf(const std::string& data, const CharFmt& base, Doc* out) {
  out->Clear();
  Reader r(data, base, out);
  if (!r.Run()) {
    // Text read before the failure is removed, so false comes with an empty document.
    out->Clear();
    return false;
  }
  return true;
}

std::string WriteRtf(const Doc& doc, size_t a, size_t b) {
  a = doc.Snap(a);
  b = std::max(a, doc.Snap(b));
  const std::string& text = doc.Text();
  // The runs of each paragraph (an empty paragraph: one empty run in the
  // format of its break), then the fonts and colours in order of first use.
  struct RunOut {
    size_t para, from, to;
    uint16_t fmt;
  };
  std::vector<RunOut> runs;
  // Used where a paragraph starts at the end of the text and has no position to take a format
  // from; 0 when the document is empty.
  const uint16_t startFmt = a < doc.Size() ? doc.FmtAt(a) : (doc.Size() ? doc.FmtAt(doc.Size() - 1) : 0);
  const size_t p0 = doc.ParaOf(a), p1 = doc.ParaOf(b);
  for (size_t p = p0; p <= p1; ++p) {
    const size_t s = std::max(a, doc.ParaStart(p)), e = std::min(b, doc.ParaEnd(p));
    if (s >= e) {
      runs.push_back({p, s, s, s < doc.Size() ? doc.FmtAt(s) : startFmt});
      continue;
    }
    for (size_t i = s; i < e;) {
      size_t j = i;
      while (j < e && doc.FmtAt(j) == doc.FmtAt(i)) ++j;
      runs.push_back({p, i, j, doc.FmtAt(i)});
      i = j;
    }
  }
  std::vector<std::string> fonts;
  std::vector<COLORREF> colors;
  std::map<std::string, int> fontIndex;
  std::map<COLORREF, int> colorIndex;
  for (const RunOut& r : runs) {
    const CharFmt& f = doc.Format(r.fmt);
    if (!fontIndex.count(f.face)) {
      fontIndex[f.face] = (int)fonts.size();
      fonts.push_back(f.face);
    }
    if (!(f.effects & CFE_AUTOCOLOR) && !colorIndex.count(f.color)) {
      // Numbers start at 1 because entry 0 is the automatic colour, written as the lone ";" that
      // opens the table.
      colorIndex[f.color] = (int)colors.size() + 1;
      colors.push_back(f.color);
    }
  }

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  char buf[128];
  for (size_t i = 0; i < fonts.size(); ++i) {
    std::snprintf(buf, sizeof buf, "{\\f%zu\\fnil ", i);
    out += buf;
    const std::string name = CleanFaceName(fonts[i]);
    WriteText(out, name, 0, name.size());
    out += ";}";
  }
  out += "}\r\n";
  if (!colors.empty()) {
    out += "{\\colortbl ;";
    for (COLORREF c : colors) {
      std::snprintf(buf, sizeof buf, "\\red%d\\green%d\\blue%d;", GetRValue(c), GetGValue(c), GetBValue(c));
      out += buf;
    }
    out += "}\r\n";
  }
  size_t para = (size_t)-1;
  for (const RunOut& r : runs) {
    if (r.para != para) {
      // \par goes between paragraphs and not after the last, so two paragraphs give one \par. The
      // reader takes the last one's alignment from the state at the closing brace.
      if (para != (size_t)-1) out += "\\par\r\n";
      para = r.para;
      out += "\\pard";
      const WORD al = doc.ParaAlign(para);
      if (al == PFA_CENTER) out += "\\qc";
      else if (al == PFA_RIGHT) out += "\\qr";
      else if (al == PFA_JUSTIFY) out += "\\qj";
    }
    const CharFmt& f = doc.Format(r.fmt);
    // \plain frees each run from the one before, so just the effects that are on need writing.
    // Twips are rounded to half-points, 245 giving 25, with at least 1 because the reader ignores
    // \fs0.
    std::snprintf(buf, sizeof buf, "\\plain\\f%d\\fs%ld", fontIndex[f.face],
                  (long)std::max<LONG>(1, (f.twips + 5) / 10));
    out += buf;
    if (f.effects & CFE_BOLD) out += "\\b";
    if (f.effects & CFE_ITALIC) out += "\\i";
    if (f.effects & CFE_UNDERLINE) out += "\\ul";
    if (f.effects & CFE_STRIKEOUT) out += "\\strike";
    if (!(f.effects & CFE_AUTOCOLOR)) {
      std::snprintf(buf, sizeof buf, "\\cf%d", colorIndex[f.color]);
      out += buf;
    }
    // An offset under one half-point divides to 0 and is left out; -60 gives "\dn6".
    if (f.offset / 10 > 0) {
      std::snprintf(buf, sizeof buf, "\\up%ld", (long)f.offset / 10);
      out += buf;
    } else if (f.offset / 10 < 0) {
      std::snprintf(buf, sizeof buf, "\\dn%ld", (long)-f.offset / 10);
      out += buf;
    }
    // Ends the last control word; without it a text starting with "5" would turn "\fs24" into
    // "\fs245".
    out.push_back(' ');
    WriteText(out, text, r.from, r.to);
  }
  out += "}\r\n";
  return out;
}

}  // namespace quilex::richedit
