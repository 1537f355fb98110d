// Word wrap of a multi-line edit's text, kept up to date incrementally.
//
// Lines break at the width given: at the last place a line may break
// (quilex::IsLineBreakPos: after a blank, space or tab, between ideographs,
// between Thai words) that lets the line fit, blanks right after the break
// staying on the line; a word wider than the line breaks between characters; each line keeps at least
// one character (as the user sees it: a letter with its marks, an emoji
// sequence, a flag).  A character that the text layer parts for its length
// (thousands of code points: quilex::IsLongCharacterPart) stays on one line
// too: where a line's part that fits ends inside one (it passes the width
// there, or reaches kShownMost bytes into the line), the line breaks before
// it where it may, else it ends with that character, whose bytes from there
// on are the line's overflow (TextLine::shown): never measured nor drawn, so
// that a key costs the same in a character of a megabyte as in a word.
// Hard breaks ("\n" or "\r\n") end a paragraph and belong to no line.
// Positions are byte offsets into UTF-8 text.
//
// A change re-wraps only from the first line whose breaking looked at the
// changed bytes, and stops as soon as a new line starts where an old line
// (after the change) started: the lines from there on are the old ones moved
// by the change's length.  The result is always the lines a full wrap of the
// new text gives (an overflow kept from before the change starts where it
// started, moved: the text layer's places inside a long character follow
// the text's start, so a fresh wrap's may lie a few bytes away).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quilex::controls::editcore {

// The caret position after `p` (quilex::NextCaretPos: a character as the
// user sees it, "\r\n" one): lines break only there.
size_t NextBoundary(const std::string& s, size_t p);

struct TextLine {
  size_t start, end;  // [start, end) without the hard break
  // Bytes from here on (to the end) are not shown: the line's overflow, the
  // rest of a character of thousands of code points that passes the width
  // (or the bytes the line measures) there.  SIZE_MAX: all is shown.
  size_t shown = SIZE_MAX;
  size_t ShownEnd() const { return shown < end ? shown : end; }
};

class LineWrapper {
 public:
  // Bytes of a line measured at most where a long character lies past them.
  static constexpr size_t kShownMost = 4096;
  // The width in pixels of text[from, to).
  using Measure = std::function<int(size_t from, size_t to)>;

  // The lines of `text` wrapped at `width` pixels.  `font` names what
  // `measure` measures with: another font (or width) wraps the whole text.
  const std::vector<TextLine>& Wrap(const std::string& text, int width, const void* font, const Measure& measure);
  // Forgets the lines (the next Wrap wraps the whole text).
  void Reset() { valid_ = false; }
  // The width of line `i` of the last Wrap (of what it shows), measured once
  // and kept while the line's bytes stay (moved or not by changes before it).
  int Width(size_t i, const Measure& measure);
  // How many lines the last Wrap measured (for tests and benchmarks).
  size_t Rewrapped() const { return rewrapped_; }

 private:
  struct Wrapped {
    size_t start, end;
    size_t reach;  // the wrap of this line read bytes [start, reach) only
    size_t fit;    // its longest prefix that fits (the next line's first guess)
    int width;     // its width where measured, else -1
    size_t shown;  // where its overflow starts (SIZE_MAX: none)
  };
  // Wraps from line `from` (whose start is kept) to the end of the text, or
  // until a line starts where old line m >= `from` started, moved by `delta`
  // (only old starts at or after `resyncFrom`, in old positions).
  void WrapFrom(size_t from, std::vector<Wrapped> old, size_t resyncFrom, std::ptrdiff_t delta, const Measure& measure);
  // The hint for a line starting at `s` after the first `n` of `lines`: the
  // length that fitted on the line before it, where that is of its paragraph.
  static size_t HintAfter(const std::vector<Wrapped>& lines, size_t n, size_t s);

  bool valid_ = false;
  std::string text_;
  int width_ = 0;
  const void* font_ = nullptr;
  std::vector<Wrapped> wrapped_;
  std::vector<TextLine> lines_;
  size_t rewrapped_ = 0;
};

}  // namespace quilex::controls::editcore
