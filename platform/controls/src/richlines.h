// What the rooms of the rich edit control share of how a paragraph is laid
// out (richlines.cpp): the fonts of its formats, its pieces of one format,
// where its bytes stand and where its lines break.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "edit_core_runs.h"
#include "richstate.h"

namespace quilex::controls::rich {

// The font of a character format at a resolution (the caller deletes it).
HFONT MakeFont(const CharFmt& f, int dpiY);
// The screen font of format `fi`, kept by the control until FreeFonts.
HFONT ScreenFont(RichState* st, uint16_t fi);

struct Piece {
  size_t from, to;  // absolute
  uint16_t fmt;
};
std::vector<Piece> Pieces(const Doc& doc, size_t a, size_t b);

int TabWidth(const Measure& m);
long TabEnd(const Measure& m, long x);
std::vector<int> Xs(const Doc& doc, const Measure& m, size_t lineStart, size_t to);
editcore::RunEdges EdgesOfLine(const Doc& doc, const Measure& m, size_t a, size_t b);
void RangesOfLine(const Doc& doc, const Measure& m, size_t a, size_t b, size_t sa, size_t sb,
                  std::vector<std::pair<int, int>>& out);

// How the runs of lines that do not wrap are measured: as EdgesOfLine lays
// a line out (a run holds no line break; a tab is a run of its own unless
// the run is its whole line).
class RunMeasure : public editcore::LineRuns::Measure {
 public:
  RunMeasure(const Doc& doc, const rich::Measure& m) : doc_(doc), m_(m) {}
  int Width(size_t from, size_t to) override { return to > from ? Xs(doc_, m_, from, to).back() : 0; }
  void Edges(size_t from, size_t to, editcore::RunEdges& out) override { out = EdgesOfLine(doc_, m_, from, to); }
  void Ranges(size_t from, size_t to, size_t a, size_t b, std::vector<std::pair<int, int>>& out) override {
    RangesOfLine(doc_, m_, from, to, a, b, out);
  }
  bool TabEnd(long x, long& end) override {
    end = rich::TabEnd(m_, x);
    return true;
  }

 private:
  const Doc& doc_;
  const rich::Measure& m_;
};

void SyncRuns(RichState* st);

// A paragraph up to this long is measured a whole run of one format at a
// time, as it always was; a longer one a piece at a time (below).
constexpr size_t kWholeRuns = 1024;
// A line measures at most this many bytes where a character of thousands
// of code points lies past them (quilex::IsLongCharacterPart): such a
// character does not fit; the line breaks before it where it may, else it
// ends with it and its bytes from where the line stops measuring are the
// line's overflow (LineL::shown), never measured nor drawn.
constexpr size_t kShownMost = 4096;

// x (from the paragraph's start) after each byte of a paragraph from a
// given byte on, measured as it is asked for.  A long paragraph is measured
// a piece at a time, so that breaking a line costs what the line holds; a
// piece has the positions it has inside its whole run, but for a pixel of
// rounding now and then, except after its last character, whose width may
// depend on the character that follows: that one is measured again with
// the next piece.
class Positions {
 public:
  // From byte `from` of paragraph [.., pe), whose x is `x`.
  Positions(const Doc& doc, const Measure& m, size_t para, size_t from, int x)
      : doc_(doc),
        m_(m),
        pe_(doc.ParaEnd(para)),
        piece_(pe_ - doc.ParaStart(para) > kWholeRuns ? kPiece : pe_),
        from_(from),
        done_(from),
        x_(x),
        x0_(x) {}
  // x after byte i (i < pe).
  int After(size_t i) {
    while (i >= done_) Extend();
    return xs_[i - from_];
  }
  // x before byte pos (from `from` on).
  int Before(size_t pos) { return pos == from_ ? x0_ : After(pos - 1); }
  // Goes on from byte `to` (past a line's overflow, which is not measured)
  // at the x where what was shown before it ends, byte `shown`.
  void SkipTo(size_t to, size_t shown) {
    x0_ = x_ = Before(shown);
    from_ = done_ = to;
    runEnd_ = 0;
    xs_.clear();
  }

 private:
  static constexpr size_t kPiece = 32;  // bytes of a long paragraph measured at once
  void Extend() {
    const std::string& t = doc_.Text();
    const size_t f = done_;
    if (t[f] == '\t' || t[f] == '\v') {
      if (t[f] == '\t') x_ = (int)TabEnd(m_, x_);
      xs_.push_back(x_);
      ++done_;
      return;
    }
    if (f >= runEnd_) {  // the run of one format from here, up to a tab or line break
      runEnd_ = f + 1;
      while (runEnd_ < pe_ && doc_.FmtAt(runEnd_) == doc_.FmtAt(f) && t[runEnd_] != '\t' && t[runEnd_] != '\v')
        ++runEnd_;
    }
    size_t e = runEnd_;
    if (e - f > piece_) e = doc_.Snap(f + piece_);
    dx_.assign(e - f, 0);
    SIZE sz{};
    HGDIOBJ old = SelectObject(m_.dc, m_.font(doc_.FmtAt(f)));
    GetTextExtentExPoint(m_.dc, t.data() + f, (int)(e - f), -1, nullptr, dx_.data(), &sz);
    SelectObject(m_.dc, old);
    // the whole rest of the run, or all but its last character
    const size_t upTo = e == runEnd_ ? e : doc_.Prev(e);
    for (size_t i = f; i < upTo; ++i) xs_.push_back(x_ + dx_[i - f]);
    x_ = e == runEnd_ ? x_ + sz.cx : xs_.back();
    done_ = upTo;
  }
  const Doc& doc_;
  const Measure& m_;
  size_t pe_, piece_, from_, done_, runEnd_ = 0;
  int x_, x0_;
  std::vector<int> xs_;
  std::vector<int> dx_;
};

LineL BreakLine(const Doc& doc, size_t para, const Measure& m, Positions& xs, size_t start, uint16_t emptyFmt,
                size_t* next);
std::vector<LineL> SplitPara(const Doc& doc, size_t para, const Measure& m, uint16_t emptyFmt);
std::vector<LineL> LayoutPara(const Doc& doc, size_t para, const Measure& m, uint16_t emptyFmt);
void RelayoutPara(const Doc& doc, size_t para, const Measure& m, uint16_t emptyFmt, ParaL& pl);

}  // namespace quilex::controls::rich
