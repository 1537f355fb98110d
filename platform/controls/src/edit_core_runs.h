// x positions along the unwrapped lines of an edit's text, kept across
// changes, so that a step on a long line costs what it shows.
//
// Each line is cut into runs.  A line of at most kWhole bytes is one run; a
// longer one is cut into runs of at most kPiece bytes, at caret positions
// (never inside a character as the user sees it): after a blank near the
// cut where there is one (else between two characters no mark or joiner
// binds), each tab a run of its own.  No run ends next to right-to-left text
// (its layout reorders it as a whole): such a stretch lies in one run, up to
// kReversed bytes.  A run's width is measured when it is
// first wanted and kept; a tab's width follows from where it starts (tab
// stops every eight blanks, the next at least one blank away, as the text
// layout places them).  A position's x is the widths of the runs before it
// plus its place in its own run, read from that run's glyphs as its layout
// orders them (a right-to-left stretch shows its first character at its
// right); the runs of a right-to-left stretch parted for its length stand
// in the opposite order, the last one leftmost, as one layout of the whole
// stretch shows them.
//
// A change of the text (found by comparing it with the text of the last
// update) cuts again only the runs it touched; the runs after it keep their
// widths, and the x of the runs of other lines stays.  Positions are byte
// offsets into UTF-8 text and are caret positions ("\r\n" is one).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "edit_core_wrap.h"

namespace quilex::controls::editcore {

// Bytes of text the edit controls of this process have measured or drawn
// (for tests: what a step costs follows what it shows).
size_t EditBytesLaidOut();

// Where one layout of a run of text shows each of its boundaries i (entry
// i - from; to - from + 1 entries, from the run's left edge): `caret` where a
// caret at i stands, `other` the boundary's other edge (the same place
// unless the direction of the text changes there: then the end of the
// stretch on the other side).  `lead` and `trail` (left empty where not known):
// the leading and the trailing edge of the character that starts at i.
struct RunEdges {
  std::vector<int> caret, other, lead, trail;
};

// The boundary of text[from, to) a click at `target` lands on: on a
// character's glyph the boundary on the side of the half clicked (the
// character's start at its leading edge, whichever way it is written), else
// the one with an edge nearest to it, the first of equals.  `*dist` receives
// its distance.
size_t NearestBoundary(const std::string& text, size_t from, size_t to, const RunEdges& edges, int target,
                       int* dist = nullptr);

class LineRuns {
 public:
  static constexpr size_t kWhole = 256;  // bytes: a line up to this long is one run
  static constexpr size_t kPiece = 256;  // bytes: the longest run of a longer line (a character is never cut)
  // bytes: the longest run of right-to-left text (a longer stretch is parted
  // where two characters meet, so that a step in it stays bounded)
  static constexpr size_t kReversed = 4096;

  // What runs are measured with (the text is the one of the last Update).
  struct Measure {
    virtual ~Measure() = default;
    // The width in pixels of text[from, to) as shown.
    virtual int Width(size_t from, size_t to) = 0;
    // The edges of the character boundaries of text[from, to) as one layout
    // of it shows them (right-to-left stretches reordered).
    virtual void Edges(size_t from, size_t to, RunEdges& out) = 0;
    // The stretches (left, right; pixels from the run's left edge, left to
    // right) that the bytes [a, b) cover in one layout of text[from, to).
    virtual void Ranges(size_t from, size_t to, size_t a, size_t b, std::vector<std::pair<int, int>>& out) = 0;
    // Where a tab that starts at x (pixels from its line's start) ends,
    // when the text has tab stops of its own; false: a tab goes to the next
    // of the stops every eight blanks at least a blank away (its width as
    // measured is the stops' distance).
    virtual bool TabEnd(long, long&) { return false; }
  };
  // A run of a line, where it starts (pixels from the line's start) and how
  // wide it is.
  struct Run {
    size_t from, to;
    int x;
    bool tab;
    int width;
  };

  // Brings the runs up to date with `text`.  `multi`: lines end at each of
  // the characters `breaks` ("\n": a "\r" before it is part of the break),
  // else the whole text is one line.  `tabs`: tabs go to tab stops (else they are shown as other
  // characters).  `font` names what is measured with: another font (or
  // other settings) measures everything again.  `wholeLines`: every line is
  // one run, whatever its length (a paragraph read right to left shows the
  // stretches of its line in an order of its own).  Answers whether
  // anything changed.
  bool Update(const std::string& text, bool multi, bool tabs, const void* font, bool wholeLines = false,
              const char* breaks = "\n");
  // Forgets everything (the next Update measures afresh).
  void Reset() { valid_ = false; }
  // Forgets the widths of the runs that hold or touch bytes [from, to) of
  // the text of the last Update (they are shown otherwise now, as in another
  // format).
  void Forget(size_t from, size_t to);

  const std::vector<TextLine>& Lines() const { return lines_; }
  // Where a caret at boundary `pos` of line `line` stands, from the line's
  // start: where the layout of its run shows it.
  int X(size_t line, size_t pos, Measure& m);
  // The width of line `line` (of its bytes before `end` when it goes on
  // past it); once past `cap` measuring stops (the answer then exceeds cap
  // but may fall short of the whole width).
  int Width(size_t line, Measure& m, int cap = INT_MAX, size_t end = SIZE_MAX);
  // The boundary of line `line` with an edge nearest to `x` (the first of
  // equals): in right-to-left text the logical end of a word lies at its
  // left.
  size_t Hit(size_t line, int x, Measure& m);
  // The runs of line `line` that reach into [x0, x1), in order.
  void Visible(size_t line, int x0, int x1, Measure& m, std::vector<Run>& out);
  // How many runs have been measured since the start (for tests and benchmarks).
  size_t Measured() const { return measured_; }
  // How many runs the lines hold now.
  size_t Runs() const { return pieces_.size(); }

 private:
  struct Piece {
    size_t start, end;
    int width;  // -1: not measured yet (tabs are never: they follow from x)
    bool tab;
    // it goes on with the right-to-left text of the run before it: the line
    // shows it left of that run
    bool reversed = false;
  };
  static constexpr long kUnknown = -1;

  void Rebuild();
  void SplitLines();
  void IndexLines();
  // The runs of text_[from, to), all within line `line` (from and to at
  // runs' ends or the line's), appended to `out`.
  void Cut(size_t line, size_t from, size_t to, std::vector<Piece>& out) const;
  size_t Joint(size_t line, size_t from, size_t limit) const;
  // Whether right-to-left text is the nearest text with a direction on
  // either side of boundary q of line `line` (looking at most kPiece bytes
  // far): the layout may show the text on the two sides in each other's
  // place, so no run ends there.
  bool RightToLeftAt(size_t line, size_t q) const;
  // The direction (-1, 0, 1 as a character's) of the nearest text with one
  // before boundary q of line `line`, and from q on (at most kPiece bytes
  // far).
  int DirectionBefore(size_t line, size_t q) const;
  int DirectionAfter(size_t line, size_t q) const;
  // Where run k starts from its line's start as the line shows it (runs
  // that go on with right-to-left text stand left of those before them),
  // and the runs of line `line` in the order shown, left to right.
  long LeftX(size_t k, Measure& m);
  void Shown(size_t line, std::vector<size_t>& order) const;
  size_t LineAt(size_t pos) const;
  size_t LineOfPiece(size_t k) const;
  long StartX(size_t k, Measure& m);
  long Advance(size_t k, long x, Measure& m);
  long TabAdvance(size_t k, long x, Measure& m);

  bool valid_ = false;
  std::string text_;
  bool multi_ = false, tabs_ = false, whole_ = false;
  std::string breaks_;
  const void* font_ = nullptr;
  std::vector<TextLine> lines_;
  std::vector<Piece> pieces_;
  std::vector<size_t> first_;  // first_[l]: the first run of line l; first_[lines] = pieces_.size()
  std::vector<long> x_;        // x of each run's start from its line's start (kUnknown until wanted)
  int tab_ = -1;               // pixels between tab stops (-1: not measured yet)
  size_t measured_ = 0;
  RunEdges edges_;             // scratch: the edges of one run
  std::vector<size_t> order_;  // scratch: the runs of a line in the order shown
};

}  // namespace quilex::controls::editcore
