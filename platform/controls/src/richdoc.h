// The text of a rich edit control with its character and paragraph formats,
// and the RTF reader and writer over it.  No windows here: the control lays
// the document out and draws it.
#pragma once

#include <platform/richedit.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quilex::richedit {

struct CharFmt {
  std::string face = "Arial";
  LONG twips = 200;
  DWORD effects = CFE_AUTOCOLOR;  // CFE_ bits
  COLORREF color = 0;             // when not CFE_AUTOCOLOR
  LONG offset = 0;
  BYTE charset = 0;
  bool operator==(const CharFmt& o) const {
    return face == o.face && twips == o.twips && effects == o.effects && color == o.color && offset == o.offset &&
           charset == o.charset;
  }
  bool operator!=(const CharFmt& o) const { return !(*this == o); }
};

// A face name as documents keep it: no control characters, braces,
// backslashes or semicolons, no blanks around it (may come out empty).
std::string CleanFaceName(const std::string& name);

// `cf`'s attributes named by its dwMask put over `base`.
CharFmt Merge(const CharFmt& base, const CHARFORMAT& cf);
// Fills `cf` from `f` (dwMask = CFM_ALL).
void ToCharFormat(const CharFmt& f, CHARFORMAT* cf);

// The text; paragraph breaks are '\r', line breaks inside a paragraph '\v'.
class Doc {
 public:
  Doc();

  const std::string& Text() const { return text_; }
  size_t Size() const { return text_.size(); }
  uint16_t FmtAt(size_t pos) const { return fmt_[pos]; }
  // Where the run of characters in the format of the one at pos ends (at
  // `end` at the most).
  size_t FmtRunEnd(size_t pos, size_t end) const;
  const CharFmt& Format(uint16_t index) const { return formats_[index]; }
  uint16_t Intern(const CharFmt& f);
  size_t FormatCount() const { return formats_.size(); }

  // Paragraphs: starts and alignments (PFA_), one entry per paragraph.
  size_t ParaCount() const { return paraStarts_.size(); }
  size_t ParaStart(size_t i) const { return paraStarts_[i]; }
  size_t ParaEnd(size_t i) const;  // before its break (or the end of the text)
  size_t ParaOf(size_t pos) const;
  WORD ParaAlign(size_t i) const { return paraAlign_[i]; }
  void SetParaAlign(size_t i, WORD align) { paraAlign_[i] = align; }

  // What a replacement changed: paragraphs [first, first + removed) became
  // [first, first + inserted), and bytes [at, at + cut) became [at, at + put).
  struct Change {
    size_t first = 0, removed = 0, inserted = 0;
    size_t at = 0, cut = 0, put = 0;
  };
  // Replaces [a, b) with `s` (breaks "\r\n" and "\n" become '\r') in format
  // `f`.  The new paragraphs take the alignment of the one at a.
  Change Replace(size_t a, size_t b, const std::string& s, uint16_t f);
  // Inserts another document at pos (its formats and alignments kept).
  Change Insert(size_t pos, const Doc& other);
  void Clear();

  // Applies the attributes of cf (by its dwMask) to [a, b).
  void ApplyFormat(size_t a, size_t b, const CHARFORMAT& cf);
  // The format of [a, b): dwMask keeps the attributes that are the same all
  // through (an empty range: the format at a).
  void RangeFormat(size_t a, size_t b, CHARFORMAT* cf) const;

  // Keeps the character boundary rules of UTF-8 and '\r'.
  size_t Snap(size_t pos) const;
  size_t Next(size_t pos) const;
  size_t Prev(size_t pos) const;

  // Appends bytes in the format f without normalising (the readers).
  void AppendRaw(const std::string& s, uint16_t f);
  // Ends the last paragraph (a '\r') with the given alignment for it.
  void EndParagraph(uint16_t f, WORD align);

 private:
  Change ReplaceNormalised(size_t a, size_t b, const std::string& s, uint16_t f);
  std::string text_;
  std::vector<uint16_t> fmt_;
  std::vector<CharFmt> formats_;
  std::unordered_map<std::string, uint16_t> formatIndex_;
  std::vector<size_t> paraStarts_;
  std::vector<WORD> paraAlign_;
};

// Breaks of plain text as the control keeps them: "\r\n", "\n" -> '\r'.
std::string NormaliseBreaks(const std::string& s);

// RTF.  ReadRtf parses `data` into `out` (formats of new text start from
// `base`); returns false when the data is not RTF (no "{\rtf" at the start)
// or its document group never closes (cut short, unbalanced braces), leaving
// `out` empty.  Unknown control words are skipped; unknown destinations
// ("{\*\...}" and the known ones that carry no text) are skipped whole;
// what follows the document's closing brace is ignored.
bool ReadRtf(const std::string& data, const CharFmt& base, Doc* out);
// Writes [a, b) of the document as RTF.
std::string WriteRtf(const Doc& doc, size_t a, size_t b);

}  // namespace quilex::richedit
