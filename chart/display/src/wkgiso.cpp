// Isometric axes and bars: an oblique floor with groups across it and
// indices running from the back towards the front.
#include <chart/wkgdisplay.h>

#include <chart/wkgraph.h>

#include <algorithm>
#include <climits>
#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

#include "wkgrenderutil.h"

using namespace wkgrender;

namespace {
// What drawing later in a sequence repaints, kept per column of pixels as
// one run of rows [top, bottom) per cover class (the union of everything
// added where the runs touch; where they do not, the longer run).  Slot 0
// holds what is repainted whatever lay there; slot 1 + h adds what see-through
// hatch h repaints over its own pixels.  The runs only ever understate what is
// covered, so what they call covered is.
class ColumnCover {
 public:
  void Reset(int left, int right) {
    left_ = left, right_ = std::max(left, right);
    slots_ = 1;
    std::fill(std::begin(slotOf_), std::end(slotOf_), -1);
    slotOf_[0] = 0;
    runs_.assign(Width(), Run{});
  }
  // The slot of cover class c (0, or 1 + hatch), made on first use; -1 for
  // fills that repaint nothing for certain.
  int Slot(int c) {
    if (c < 0 || c >= kClasses) return -1;
    if (slotOf_[c] < 0) {
      slotOf_[c] = slots_++;
      // A new slot starts with everything every class repaints.
      runs_.resize((size_t)slots_ * Width());
      std::copy(runs_.begin(), runs_.begin() + Width(), runs_.end() - Width());
    }
    return slotOf_[c];
  }
  // Adds box [l, r) x [t, b), repainted by a fill of cover class c.
  void Add(int c, const RECT& box) {
    int s = Slot(c);
    if (s < 0 || box.top >= box.bottom) return;
    if (s == 0)
      for (int k = 0; k < slots_; ++k) AddTo(k, box);
    else AddTo(s, box);
  }
  // Whether every pixel of [l, r) x [t, b) is repainted for a fill of class c.
  bool Covers(int c, const RECT& box) const {
    int s = SlotToRead(c);
    if (s < 0 || box.left < left_ || box.right > right_) return false;
    const Run* run = &runs_[(size_t)s * Width() + (box.left - left_)];
    for (int x = box.left; x < box.right; ++x, ++run)
      if (run->top > box.top || run->bottom < box.bottom) return false;
    return true;
  }
  // Whether fills of classes a and b read the same runs.
  bool SameSlot(int a, int b) const { return SlotToRead(a) == SlotToRead(b); }
  // The pixels of box that are not repainted for a fill of class c, as boxes
  // appended to out.
  void Uncovered(int c, const RECT& box, std::vector<RECT>& out) const {
    int s = SlotToRead(c);
    RECT open[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    auto piece = [&](int k, int x, int t, int b) {
      RECT& o = open[k];
      if (t >= b) return;
      if (o.right == x && o.top == t && o.bottom == b && o.left < o.right) {
        ++o.right;
        return;
      }
      if (o.left < o.right) out.push_back(o);
      o = RECT{x, t, x + 1, b};
    };
    for (int x = box.left; x < box.right; ++x) {
      if (s < 0 || x < left_ || x >= right_) {
        piece(0, x, box.top, box.bottom);
        continue;
      }
      const Run& run = runs_[(size_t)s * Width() + (x - left_)];
      if (run.top >= run.bottom) {
        piece(0, x, box.top, box.bottom);
        continue;
      }
      piece(0, x, box.top, std::min(box.bottom, run.top));
      piece(1, x, std::max(box.top, run.bottom), box.bottom);
    }
    for (const RECT& o : open)
      if (o.left < o.right) out.push_back(o);
  }

 private:
  static constexpr int kClasses = 9;
  struct Run {
    int top = 0, bottom = 0;
  };
  size_t Width() const { return (size_t)(right_ - left_); }
  // A class without a slot of its own is covered by what every class is.
  int SlotToRead(int c) const { return c < 0 || c >= kClasses ? -1 : slotOf_[c] >= 0 ? slotOf_[c] : 0; }
  void AddTo(int s, const RECT& box) {
    int l = std::max<int>(box.left, left_), r = std::min<int>(box.right, right_);
    Run* run = runs_.data() + (size_t)s * Width();
    const int bt = box.top, bb = box.bottom;
    for (int x = l; x < r; ++x) {
      // An empty run takes the box; one it touches grows to the union of
      // both; one apart from it keeps the longer (chosen without branches).
      Run& u = run[x - left_];
      int t = u.top, b = u.bottom;
      bool empty = t >= b, touch = bt <= b && t <= bb;
      bool take = empty || (!touch && bb - bt > b - t), grow = !empty && touch;
      u.top = take ? bt : grow ? std::min(t, bt) : t;
      u.bottom = take ? bb : grow ? std::max(b, bb) : b;
    }
  }
  int left_ = 0, right_ = 0, slots_ = 1;
  int slotOf_[kClasses] = {};
  std::vector<Run> runs_;
};

// The pixels an outline of one-pixel lines around the closed four-sided
// figure pts[0..3] (and a fill inside it) may touch: [l, r) x [t, b).
[[gnu::always_inline]] inline RECT PixelBounds(const POINT* p) {
  return RECT{std::min(std::min(p[0].x, p[1].x), std::min(p[2].x, p[3].x)),
              std::min(std::min(p[0].y, p[1].y), std::min(p[2].y, p[3].y)),
              std::max(std::max(p[0].x, p[1].x), std::max(p[2].x, p[3].x)) + 1,
              std::max(std::max(p[0].y, p[1].y), std::max(p[2].y, p[3].y)) + 1};
}

[[gnu::always_inline]] inline RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Whether the closed four-sided figure pts[0..3] is an axis-aligned box (as
// WKGFaceRun judges it), and if so its width and height.
[[gnu::always_inline]] inline bool AxisBoxSize(const POINT* p, int* w, int* h) {
  const POINT &a = p[0], &b = p[1], &c = p[2], &d = p[3];
  if (!((a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x) ||
        (a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y)))
    return false;
  *w = std::abs(a.x - c.x), *h = std::abs(a.y - c.y);
  return true;
}

// Whether pts[0..3] is a box without width or height, which WKGFaceRun
// neither fills nor lets restart an outline's pattern.
bool FlatBox(const POINT* p) {
  int w, h;
  return AxisBoxSize(p, &w, &h) && (!w || !h);
}

// Whether pts[0..3] is a box one pixel wide or high: its fill, [left, right)
// x [top, bottom), is one column or row of the pixels its outline takes.
bool ThinBox(const POINT* p) {
  int w, h;
  return AxisBoxSize(p, &w, &h) && w && h && (w == 1 || h == 1);
}

}  // namespace

int WKGraphDisplay::GetIsoDepth(RECT* back) {
  const RECT& p = m_rcPlot;
  double W = p.right - p.left, H = std::max<long>(1, p.bottom - p.top);
  double hs = GetPrintScaleX(), vs = GetPrintScaleY();
  int N = std::max(1, m_nIndexCount), G = std::max(1, m_nGroupCount);
  double w = m_style.m_dItemSize, d = m_style.m_dIsoDepth;
  if ((Options() & WKG_OPT_SIZES_SET) && 0.6 * W >= hs * w * N && W > 0) {
    double u = std::min(vs * d * G, W - hs * w * N);
    *back = RECT{p.left, p.top, T(p.left + u), p.top + T(H - hs * w * N / (W / H))};
    return T((int)W / 2 - (hs * w * N + vs * d * G * 0.5));
  }
  *back = RECT{p.left, p.top, T(W * 0.4 + p.left), p.top + (p.bottom - p.top) / 2};
  return 0;
}

void WKGraphDisplay::PlaceIsoBack(RECT* back, int r0) {
  const unsigned a = AxisType();
  int shift = 0;
  if (RightReceding(a))
    shift = r0 ? T(GetPrintScaleX() * m_style.m_dItemSize * std::max(1, m_nIndexCount) + r0)
               : T(m_rcPlot.right - m_rcPlot.left - (back->right - back->left));
  else if (LeftReceding(a)) shift = r0;
  back->left += shift;
  back->right += shift;
}

void WKGraphDisplay::DrawIsoAxes() {
  if (!HasDrawContext()) return;
  RECT bk;
  const int r0 = GetIsoDepth(&bk);
  PlaceIsoBack(&bk, r0);
  const RECT& p = m_rcPlot;
  unsigned a = AxisType(), opt = Options();
  int L = p.left, R = p.right, B = p.bottom, W = R - L;
  CPen pen(PS_SOLID, 1, m_style.m_crLine);
  CBrush fill(m_style.m_crFill);
  CPen grid(PS_SOLID, 1, m_style.m_crLabelFill);
  HDC hdc = m_pDC->GetSafeHdc();
  HGDIOBJ op = ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
  HGDIOBJ ob = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
  m_pDC->SelectObject(&pen);
  if (opt & WKG_OPT_FILL_PLOT) m_pDC->SelectObject(&fill);
  else m_pDC->SelectStockObject(NULL_BRUSH);
  int t = T(GetMarkSize());
  const int rl = bk.left, rt = bk.top, rr = bk.right, rb = bk.bottom;
  auto ticks = [&] {
    if (opt & WKG_OPT_NO_Y_TICKS) return;
    for (POSITION pos = m_yTicks.GetHeadPosition(); pos;) {
      POINT* q = static_cast<POINT*>(m_yTicks.GetNext(pos));
      m_pDC->MoveTo(q->x + t, q->y);
      m_pDC->LineTo(q->x - t, q->y);
    }
  };
  // The back wall's grid: Y lines along the side wall and the back, X lines
  // up the floor and the back, depth lines along the floor and up the side.
  auto grids = [&](bool right) {
    m_pDC->SelectObject(&grid);
    if (!(opt & WKG_OPT_NO_Y_GRID))
      for (POSITION pos = m_yTicks.GetHeadPosition(); pos;) {
        int y = static_cast<POINT*>(m_yTicks.GetNext(pos))->y;
        POINT ln[3] = {{right ? L + r0 : R - r0, y}, {right ? rl : rr, y + rb - B}, {right ? rr : rl, y + rb - B}};
        m_pDC->Polyline(ln, 3);
      }
    if (!(opt & WKG_OPT_NO_X_GRID))
      for (POSITION pos = m_xTicks.GetHeadPosition(); pos;) {
        int x = static_cast<POINT*>(m_xTicks.GetNext(pos))->x;
        int x2 = right ? x + W - (rr - rl) : x + L + rr - R - rl;
        POINT ln[3] = {{x, B}, {x2, rb}, {x2, rt}};
        m_pDC->Polyline(ln, 3);
      }
    if (!(opt & WKG_OPT_NO_DEPTH_GRID))
      for (POSITION pos = m_depthTicks.GetHeadPosition(); pos;) {
        POINT q = *static_cast<POINT*>(m_depthTicks.GetNext(pos));
        int x1 = right ? q.x - 10 : q.x + 10;
        int x2 = right ? q.x + rl - rr - 10 : q.x + rr - rl + 10;
        POINT ln[3] = {{x1, q.y}, {x2, q.y}, {x2, q.y + rt - rb}};
        m_pDC->Polyline(ln, 3);
      }
    m_pDC->SelectObject(&pen);
  };
  if (RightReceding(a)) {
    if (a == 0x01 || a == 0x07) {
      m_pDC->Rectangle(rl, rt, rr, rb);
      POINT wall[5] = {{rl, rt}, {rl, rb}, {L + r0, B}, {L + r0, B - (rb - rt)}, {rl, rt}};
      m_pDC->Polygon(wall, 5);
      ticks();
      grids(true);
    }
    POINT floor[5] = {{rr, rb}, {rl, rb}, {L + r0, B}, {L + r0 + (rr - rl), B}, {rr, rb}};
    m_pDC->Polygon(floor, 5);
  } else if (LeftReceding(a)) {
    if (a == 0x06) {
      m_pDC->Rectangle(rl, rt, rr, rb);
      POINT wall[5] = {{rr, rt}, {rr, rb}, {R - r0, B}, {R - r0, B - (rb - rt)}, {rr, rt}};
      m_pDC->Polygon(wall, 5);
      ticks();
      grids(false);
    }
    POINT floor[5] = {{rr, rb}, {rl, rb}, {R - r0 - (rr - rl), B}, {R - r0, B}, {rr, rb}};
    m_pDC->Polygon(floor, 5);
  }
  ::SelectObject(hdc, op);
  ::SelectObject(hdc, ob);
}

WKGraphDisplay::IsoFrame WKGraphDisplay::MakeIsoFrame(bool area) {
  IsoFrame f;
  f.r0 = GetIsoDepth(&f.bk);
  PlaceIsoBack(&f.bk, f.r0);
  const RECT& p = m_rcPlot;
  f.rightFam = !LeftReceding(AxisType());
  double W = p.right - p.left;
  int N = m_nIndexCount, G = m_nGroupCount;
  int steps = area ? N - 1 : N;
  double hs = GetPrintScaleX();
  f.Q = f.r0 ? hs * m_style.m_dItemSize : 0.6 * W / steps;
  f.S = (double)(p.bottom - f.bk.bottom) / steps;
  f.P = f.r0 ? hs * m_style.m_dIsoDepth : 0.4 * W / G;
  f.log = Options() & WKG_OPT_LOG;
  double mn = m_rangeY.m_dMin;
  f.base = f.log ? (mn > 0 ? std::log10(mn) : 0) : mn;
  f.ppu = (f.bk.bottom - f.bk.top) / m_dYExtent;
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + G; ++g)
    f.order.push_back({m_pGraph->GetRangeAverage(m_nFirstIndexUsed, m_nLastIndexUsed, g), g});
  if (!(Options() & WKG_OPT_KEEP_ORDER))
    std::stable_sort(f.order.begin(), f.order.end(), [](auto& x, auto& y) { return x.first > y.first; });
  return f;
}

namespace {
// One iso bar as drawn: where its front face stands (left x, floor y, top
// y), and what the visibility pass leaves of its faces.
struct IsoBar {
  int x0, y0, tp;
  WKGraphStyle* st;
  int group, index;
  bool newRun;  // the first bar of a run of faces in one style (objects selected once)
  bool sideFill = true, sideFrame = true, topFill = true, topFrame = true, frontFrame = true;
  int piece0 = 0, pieces = -1;  // the front fill's boxes in the pool; -1: the whole face
};

// The faces of every bar: front width pw, the side and top faces reaching
// dq across and s up towards the back wall.
struct IsoShape {
  int pw, dq, s;
  bool rightFam;
  struct Faces {
    POINT f[5], sd[5], tf[5];
  };
  Faces Of(const IsoBar& b) const {
    int x0 = b.x0, y0 = b.y0, tp = b.tp;
    int xs = rightFam ? x0 + pw : x0, xo = rightFam ? x0 : x0 + pw;
    return Faces{{{x0, y0}, {x0 + pw, y0}, {x0 + pw, tp}, {x0, tp}, {x0, y0}},
                 {{xs, y0}, {xs, tp}, {xs + dq, tp - s}, {xs + dq, y0 - s}, {xs, y0}},
                 {{xs, tp}, {xs + dq, tp - s}, {xo + dq, tp - s}, {xo, tp}, {xs, tp}}};
  }
};

// The pixels a front face's fill covers: [l, r) x [t, b).
RECT FrontFillBox(const POINT* f) {
  return RECT{std::min(f[0].x, f[2].x), std::min(f[0].y, f[2].y), std::max(f[0].x, f[2].x), std::max(f[0].y, f[2].y)};
}

// Faces are drawn back to front.  Walking them front to back, each part that
// faces drawn later repaint whole is left out: a fill where later fills of
// its cover class repaint it, an outline where later fills repaint every
// pixel.  Shaded faces mix their pattern into what lies beneath, so with them
// only front fills are cut.  A styled outline carries its pattern on to the
// next outline unless a fill comes between, so it is left out only when that
// next outline starts afresh or is left out too.  `columns` spans the bars'
// pixels; `back` is how far the back face lies from the front (dx, -dy).
void HideCoveredFaces(WKGraphDisplay* d, std::vector<IsoBar>& bars, const IsoShape& shape, std::vector<RECT>& pieces,
                      bool shade, std::pair<int, int> columns) {
  POINT back{shape.dq, -shape.s};
  thread_local ColumnCover cover;
  cover.Reset(columns.first, columns.second);
  bool carried = false;  // an outline drawn later continues the pattern of the one met next
  std::optional<WKGFaceRun> traits;
  int cls = -1;
  bool frames = false, restarts = false;
  // Most bars of a crowded chart lie wholly behind nearer ones: one test of
  // the box around all three faces settles each of their parts at once.
  bool allCovered0 = false, allCoveredCls = false;
  auto frame = [&](const RECT& box) {
    bool skip = frames && (traits->SolidFrames() || !carried) && (allCovered0 || cover.Covers(0, box));
    if (!skip) carried = true;
    return !skip;
  };
  auto fill = [&](const POINT* pts, const RECT& box) {
    if (restarts && !FlatBox(pts)) carried = false;
    return shade || !(allCoveredCls || cover.Covers(cls, box));
  };
  for (size_t k = bars.size(); k-- > 0;) {
    IsoBar& b = bars[k];
    if (k + 1 == bars.size() || bars[k + 1].newRun) {
      // The last bar of a run: the next run selects its own objects.
      carried = false;
      d->m_nColorIndex = b.group;
      traits.reset();
      traits.emplace(d, b.st);
      cls = d->FillCoverClass(b.st);
      frames = !shade && traits->OnePixelFrames();
      restarts = traits->FillsRestart();
    }
    IsoShape::Faces fc = shape.Of(b);
    RECT fBox = PixelBounds(fc.f), tBox = PixelBounds(fc.tf), sBox = PixelBounds(fc.sd);
    RECT all = Union(fBox, Union(tBox, sBox));
    allCoveredCls = cls >= 0 && cover.Covers(cls, all);
    allCovered0 = frames && (allCoveredCls && cover.SameSlot(cls, 0) ? true : cover.Covers(0, all));
    b.frontFrame = frame(fBox);
    RECT front = FrontFillBox(fc.f);
    if (cls >= 0) {
      b.piece0 = (int)pieces.size();
      if (!allCoveredCls) cover.Uncovered(cls, front, pieces);
      b.pieces = (int)pieces.size() - b.piece0;
      if (b.pieces == 1 && EqualRect(&pieces.back(), &front)) {
        pieces.pop_back();
        b.pieces = -1;
      }
    }
    if (restarts && !FlatBox(fc.f)) carried = false;
    b.topFrame = frame(tBox);
    b.topFill = fill(fc.tf, tBox);
    b.sideFrame = frame(sBox);
    b.sideFill = fill(fc.sd, sBox);
    // What this bar repaints for the faces behind it: its front face, and
    // unless shaded faces mix with what lies beneath, its back face, which
    // its front, side and top faces and their outlines cover whole.
    cover.Add(cls, front);
    if (!shade && traits->OpaqueFrames())
      cover.Add(cls, RECT{front.left + back.x, front.top + back.y, front.right + back.x, front.bottom + back.y});
  }
}
}  // namespace

void WKGraphDisplay::DrawIsoBar() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  if (m_rangeY.m_dMin < 0) {
    // Negative data cannot stand on the floor: show classic bars from the
    // next drawing on.
    FallBackToClassicBars(true);
    return;
  }
  IsoFrame fr = MakeIsoFrame(false);
  const RECT& bk = fr.bk;
  bool rightFam = fr.rightFam, log = fr.log;
  double Q = fr.Q, S = fr.S, P = fr.P, base = fr.base, ppu = fr.ppu;
  const auto& order = fr.order;
  bool record = m_pGraph->GetRecordHitAreas();
  bool shade = Options() & WKG_OPT_PATTERN_FACES;
  CDC* dc = m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
  int q = T(Q), s = T(S), pw = T(P), dq = rightFam ? q : -q;
  const IsoShape shape{pw, dq, s, rightFam};
  thread_local std::vector<IsoBar> bars;
  thread_local std::vector<RECT> pieces;
  bars.clear();
  pieces.clear();
  int minX = INT_MAX, maxX = INT_MIN;
  for (size_t i = 0; i < order.size(); ++i) {
    int g = order[i].second;
    WKGraphStyle* prev = nullptr;
    // The group's items are walked once rather than each looked up.
    VisitGroupItems(g, m_nFirstIndexUsed, ClampedCount(g), [&](int index, WKGraphData* item) {
      double level;
      if (!PlottedLevel(item, log, base, &level)) return;
      int j = index - m_nFirstIndexUsed;
      double h = level - base;
      int cc = T((j + 1) * Q);
      int y0 = bk.bottom + T((j + 1) * S);
      int tp = T(y0 - h * ppu);
      // The left-receding family is the mirror image around the front
      // right corner.
      int x0 = rightFam ? T(i * P + bk.left - cc) : T(cc + bk.right - i * P) - pw;
      int xs = rightFam ? x0 + pw : x0;
      IsoBar b{x0, y0, tp, ItemStyle(item, g), g, index, false};
      // Items of one group whose styles draw alike share a run.
      b.newRun = !prev || !WKGFaceRun::SameFaces(prev, b.st);
      if (b.newRun) prev = b.st;
      minX = std::min({minX, x0, xs + dq}), maxX = std::max({maxX, x0 + pw, xs + dq});
      bars.push_back(b);
    });
  }
  bool screen = dc && !dc->IsPrinting() && dc->GetMapMode() == MM_TEXT;
  // A display class of a program's own fills and outlines every face
  // through its FillPolygon and FramePolyline.
  const bool plain = IsPlainDisplay();
  if (screen && plain && !bars.empty()) {
    RECT clip;
    dc->GetClipBox(&clip);
    HideCoveredFaces(this, bars, shape, pieces, shade,
                     {std::max<int>(minX, clip.left), std::min<int>(maxX + 1, clip.right)});
  }
  // Every face is recorded for the hit test, the last drawn on top.
  m_faces.reserve(m_faces.size() + 3 * bars.size());
  std::optional<WKGFaceRun> run;
  // penOff: a SkipFill turned the run's pen off, and nothing was drawn since.
  bool restarts = false, thinFrames = false, penOff = false;
  for (IsoBar& b : bars) {
    if (!plain) {
      m_nColorIndex = b.group;
    } else if (b.newRun) {
      run.reset();
      m_nColorIndex = b.group;
      run.emplace(this, b.st);
      restarts = run->FillsRestart();
      thinFrames = screen && run->SolidFrames() && run->OnePixelFrames();
      penOff = false;
    }
    IsoShape::Faces faces = shape.Of(b);
    struct Face {
      POINT* pts;
      UINT pattern;
      int rop;
      bool fill, frame;
    } list[3] = {{faces.sd, 0, 0, b.sideFill, b.sideFrame},
                 {faces.tf, 21558, R2_MERGEPEN, b.topFill, b.topFrame},
                 {faces.f, 21559, R2_MASKPEN, b.pieces < 0, b.frontFrame}};
    for (auto& fc : list) {
      m_faces.push_back(WKGFacePolygon{{fc.pts[0], fc.pts[1], fc.pts[2], fc.pts[3]}, b.group, b.index});
      if (record) m_pGraph->AddHitPolygon(fc.pts, 5, b.group, b.index);
      bool overlay = shade && fc.pattern;
      if (!plain) {
        FillPolygon(fc.pts, 5, b.st, 0);
        if (overlay) OverlayFacePattern(fc.pts, 5, fc.pattern, fc.rop);
        FramePolyline(fc.pts, 5, b.st, 0);
        continue;
      }
      if (!overlay && fc.fill && fc.frame) {
        // A box one pixel wide or high lies wholly under its one-pixel
        // solid outline: the outline alone gives its pixels.
        if (thinFrames && ThinBox(fc.pts)) run->Frame(fc.pts, 5);
        else run->FillAndFrame(fc.pts, 5);
        penOff = false;
        continue;
      }
      if (fc.fill) {
        run->Fill(fc.pts, 5);
        penOff = false;
      } else if (fc.pts == faces.f && b.pieces > 0) {
        run->FillBoxes(pieces.data() + b.piece0, b.pieces);
        penOff = false;
      } else if (!penOff && restarts && !FlatBox(fc.pts)) {
        // The pen goes off as the left-out fill would turn it off; once
        // off, later left-out fills change nothing.
        run->SkipFill(fc.pts, 5);
        penOff = true;
      }
      if (overlay) OverlayFacePattern(fc.pts, 5, fc.pattern, fc.rop);
      if (fc.frame) {
        run->Frame(fc.pts, 5);
        penOff = false;
      }
    }
  }
  run.reset();
}
