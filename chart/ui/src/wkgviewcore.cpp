// The parts of the chart views' behaviour that do not depend on the view
// family: tip texts, dragged values, zoom shapes, page layouts, pictures.
#include "wkgviewimpl.h"

#include <chart/wkgimages.h>
#include <platform/msgbox.h>
#include <toolkit/seccomdoc.h>
#include <toolkit/secimage.h>

#include <memory>

namespace wkgview {

namespace {
// Every program with a chart view shows file-image fills (the wizard offers
// JPEG files): the toolkit's image classes read them.
const bool kImagesRegistered = (WKGUseToolkitImages(), true);

// The three values are cut to seven decimals but agree with each other: twice 3.1415926 is
// 6.2831852. Change them together, since the angle steps below are fractions of the same full
// turn.
const double kTwoPi = 6.2831852;
const double kHalfPi = 1.5707963;
const double kPi = 3.1415926;

bool InScopeBounds(WKGraph* g, WKGDisplayBase* d, int index, int group) {
  WKGScope s = d->GetScope();
  // A scope bound of -1 means an open end; for the first group and index that is 0.
  int fg = s.firstGroup == -1 ? 0 : s.firstGroup, fi = s.firstIndex == -1 ? 0 : s.firstIndex;
  int lg = s.lastGroup == -1 ? g->GetGroupCount() : s.lastGroup;
  int li = s.lastIndex == -1 ? g->GetMaxGroupSize() : s.lastIndex;
  return group >= fg && group <= lg && index >= fi && index <= li;
}

// A missing item reads as 0.0 and is not created.
double ItemValue(WKGraph* g, int index, int group, int logFlag = 0) {
  WKGraphData* item = g->GetDataItem(index, group);
  return item ? item->GetValue(logFlag) : 0.0;
}
}  // namespace

// Displays are tried in component order and the first match wins, so the order decides where
// scopes overlap. The search ends when FindComponent has no further display; one that is not a
// WKGDisplayBase is passed over.
WKGDisplayBase* DisplayForItem(WKGraph* g, int index, int group, bool scrolling) {
  for (int n = 0;; ++n) {
    WKGraphComponent* c = g->FindComponent(n, WKG_TYPE_DISPLAY);
    if (!c) return nullptr;
    auto* d = dynamic_cast<WKGDisplayBase*>(c);
    if (!d) continue;
    if (scrolling ? InScopeBounds(g, d, index, group) : c->IsInScope(index, group) != 0) return d;
  }
}

CString DataTipText(WKGraph* g, WKGDisplayBase* d, int i, int gr) {
  // Items are read without creating them: hovering never changes the data.
  auto v = [&](int index, int group) { return ItemValue(g, index, group); };
  CString t;
  const unsigned type = d->GraphType();
  const int G0 = d->GetScope().firstGroup == -1 ? 0 : d->GetScope().firstGroup;
  // Vector data takes four groups in a row, and this is the group's place among them. With a first
  // group of 1, group 3 gives 2, the start of the second pair.
  const int mod = (gr - G0) % 4;
  switch (type) {
    case WKG_GT_XYSCATTERA:
    case WKG_GT_XYSCATTERI:
    case WKG_GT_XYSCATTERA_EX:
    case WKG_GT_XYSCATTERI_EX: t.Format(" (%.2f, %.2f) ", v(i, gr), v(i + 1, gr)); break;
    // Here a point lies across two groups at one index: X in the group that was hit, Y in the next
    // one.
    case WKG_GT_XYSCATTERG:
    case WKG_GT_XYSCATTERG_EX: t.Format(" (%.2f, %.4f) ", v(i, gr), v(i, gr + 1)); break;
    case WKG_GT_BUBBLE: t.Format(" (%.2f, %.2f), Radius = %.2f ", v(i, gr), v(i, gr + 1), v(i, gr + 2)); break;
    case WKG_GT_BUBBLE_AREA: t.Format(" (%.2f, %.2f), Area = %.2f ", v(i, gr), v(i, gr + 1), v(i, gr + 2)); break;
    case WKG_GT_VECTOR_TAIL:
    case WKG_GT_VECTOR_CENTRE:
    case WKG_GT_VECTOR_OFFSET:
      // The third group holds the second half of the vector, so there is no start point to show
      // from it. The other branches read four groups onward from the one that was hit.
      if (mod == 2) t = "Drag to change direction";
      else if (type == WKG_GT_VECTOR_OFFSET)
        t.Format(" (%.2f, %.2f), (%.2f, %.2f) ", v(i, gr), v(i, gr + 1), v(i, gr + 2), v(i, gr + 3));
      else
        t.Format(" (%.2f, %.2f), Angle = %.2f, Magnitude = %.2f ", v(i, gr), v(i, gr + 1), v(i, gr + 2), v(i, gr + 3));
      break;
    case WKG_GT_STRATAVBAR100:
    case WKG_GT_STRATAHBAR100:
    case WKG_GT_STRATAVBARG100:
    case WKG_GT_STRATAHBARG100: {
      WKGScope s = d->GetScope();
      double sum = 0;
      auto add = [&](int index, int group) {
        WKGraphData* item = g->GetDataItem(index, group);
        // Missing and null items add nothing to the total.
        if (item && !item->IsNull()) sum += item->GetValue(0);
      };
      // The first two types total all groups at one index; the other two total all indices within
      // one group.
      if (type == WKG_GT_STRATAVBAR100 || type == WKG_GT_STRATAHBAR100) {
        int f = s.firstGroup == -1 ? 0 : s.firstGroup, l = s.lastGroup == -1 ? g->GetGroupCount() - 1 : s.lastGroup;
        for (int h = f; h <= l; ++h) add(i, h);
      } else {
        int f = s.firstIndex == -1 ? 0 : s.firstIndex;
        int l = s.lastIndex == -1 ? g->GetMaxGroupSize() - 1 : s.lastIndex;
        for (int j = f; j <= l; ++j) add(j, gr);
      }
      // The limit keeps a zero or negative total from being divided by; the text then shows no
      // percentage. An item of 1 in a total of 4 gives 25.00 %.
      if (sum >= 1.1102230246251565e-14) t.Format("Index=%d Group=%d, %.2f %%", i, gr, 100.0 * v(i, gr) / sum);
      else t.Format("Index=%d Group=%d ", i, gr);
      break;
    }
    default:
      // A negative index or group names no data item, so the text leaves out the value.
      if (i >= 0 && gr >= 0) t.Format("Index=%d Group=%d Value=%.2f", i, gr, v(i, gr));
      else t.Format("Index=%d Group=%d ", i, gr);
  }
  return t;
}

// A null document counts as one that takes no notifications.
bool IsComDoc(CDocument* doc) { return doc && doc->IsKindOf(RUNTIME_CLASS(SECComDoc)); }

void NotifyDocument(CDocument* doc, int group, int index, double value) {
  if (!IsComDoc(doc)) return;
  struct {
    int32_t group;
    int32_t index;
    double value;
  } record{group + 1, index + 1, value};
  // The partner gets numbers counted from 1, so index 0 is sent as 1. The record lives on the
  // stack and is valid only during this call.
  static_cast<SECComDoc*>(doc)->NotifyPartner(256, &record);
}

// X and V are the axis values under the mouse; which items they go to depends on how the graph
// type lays out its points. Each item written is also passed to notify, with numbers counted from
// 0.
CString WriteDraggedValues(WKGraph* g, WKGDisplayBase* d, int i, int gr, double X, double V,
                           const std::function<void(int, int, double)>& notify, bool logTipValues) {
  auto set = [&](int index, int group, double value) {
    g->SetValue(index, group, value, 0);
    notify(index, group, value);
  };
  auto read = [&](int index, int group, bool useLog) {
    WKGraphData* item = g->GetDataItem(index, group);
    if (!item) return 0.0;
    // The logarithm is read only if the caller wants it and the item's own style has the log
    // option; otherwise the plain value is returned.
    int lf = useLog && (item->GetStyle()->m_nOptions & WKG_OPT_LOG) ? 1 : 0;
    return item->GetValue(lf);
  };
  CString t;
  const unsigned type = d->GraphType();
  const int G0 = d->m_nFirstGroupUsed;
  const int mod = (gr - G0) % 4;
  switch (type) {
    case WKG_GT_XYSCATTERA:
    case WKG_GT_XYSCATTERA_EX:
      set(i, gr, X);
      // Pairs run on across groups here. With first index 0 and 5 indices, a point at index 4 has
      // its X there and its Y at index 0 of the next group.
      if (i + 1 == d->m_nFirstIndexUsed + d->m_nIndexCount) set(d->m_nFirstIndexUsed, gr + 1, V);
      else set(i + 1, gr, V);
      t.Format("(%.2f, %.2f)", X, V);
      break;
    case WKG_GT_XYSCATTERI:
    case WKG_GT_XYSCATTERI_EX:
      set(i, gr, X);
      set(i + 1, gr, V);
      t.Format("(%.2f, %.2f)", X, V);
      break;
    // For these types X and V go to the same index in two neighbouring groups.
    case WKG_GT_XYSCATTERG:
    case WKG_GT_XYSCATTERG_EX:
    case WKG_GT_POLAR:
    case WKG_GT_AREAPOLAR:
      set(i, gr, X);
      set(i, gr + 1, V);
      t.Format("(%.2f, %.2f)", X, V);
      break;
    case WKG_GT_BUBBLE:
    case WKG_GT_BUBBLE_AREA:
      set(i, gr, X);
      set(i, gr + 1, V);
      // Dragging moves the bubble but keeps its size; the third group is read for the tip alone.
      t.Format("(%.2f, %.2f, %.2f)", X, V, read(i, gr + 2, true));
      break;
    case WKG_GT_VECTOR_TAIL:
    case WKG_GT_VECTOR_CENTRE:
    case WKG_GT_VECTOR_OFFSET:
      // Outside the third group the drag moves the vector's anchor and leaves its other two values
      // as they were. In the third group it moves the free end instead.
      if (mod != 2) {
        set(i, gr, X);
        set(i, gr + 1, V);
        t.Format("(%.2f, %.2f, %.2f, %.2f)", X, V, read(i, gr + 2, logTipValues), read(i, gr + 3, logTipValues));
      } else {
        // The anchor lies two groups back from the group being dragged, and its stored values are
        // needed without logarithms.
        double ax = read(i, gr - 2, false), ay = read(i, gr - 1, false);
        // This type stores the end as a distance from the anchor: anchor (2, 3) and mouse (5, 7)
        // store 3 and 4, while the tip shows the end point itself.
        if (type == WKG_GT_VECTOR_OFFSET) {
          set(i, gr, X - ax);
          set(i, gr + 1, V - ay);
          t.Format("(%.2f, %.2f, %.2f, %.2f)", ax, ay, X, V);
        } else {
          double dx = X - ax, dy = V - ay;
          // With this option the length is measured in plot pixels rather than axis units: a
          // distance of 2 on an axis spanning 10 over 400 pixels becomes 80. A span of zero leaves
          // the distance unscaled.
          if (d->Options() & WKG_OPT_SIZES_SET) {
            RECT p = d->GetPlotRect();
            CScale xs = d->GetXAxisRange(), ys = d->GetYAxisRange();
            // An empty axis range has no width to scale by, so the display's extent is used.
            double xspan = xs.m_bEmpty ? d->GetXExtent() : xs.GetRange();
            double yspan = ys.m_bEmpty ? d->GetYExtent() : ys.GetRange();
            if (xspan != 0) dx = dx * (p.right - p.left) / xspan;
            if (yspan != 0) dy = dy * (p.bottom - p.top) / yspan;
          }
          // The angle is counted in degrees clockwise from straight up, while atan2 counts the
          // other way from the right: distances 3 and 4 give 90 - 53.13 = 36.87. Results run from
          // about -90 to 270.
          double angle = 90 - std::atan2(dy, dx) * 180 / kPi;
          double mag = std::sqrt(dx * dx + dy * dy);
          // The anchor is the middle of this vector, so the mouse is half a length away from it.
          if (type == WKG_GT_VECTOR_CENTRE) mag *= 2;
          set(i, gr, angle);
          set(i, gr + 1, mag);
          t.Format("(%.2f, %.2f, %.2f, %.2f)", ax, ay, angle, mag);
        }
      }
      break;
    // Other types keep a single value per item, so the X position of the mouse is ignored.
    default: set(i, gr, V); t.Format(" %.2f ", V);
  }
  return t;
}

RECT BandRect(unsigned kind, const RECT& P, POINT s, POINT l) {
  CRect r;
  if (kind == WKG_ZOOM_XBAND) r = CRect(s.x, P.top, l.x, P.bottom);
  else if (kind == WKG_ZOOM_YBAND) r = CRect(P.left, s.y, P.right, l.y);
  else r = CRect(s.x, s.y, l.x, l.y);
  // Dragging left or up gives swapped edges: a start at 120 and an end at 40 must become left 40,
  // right 120.
  r.NormalizeRect();
  return r;
}

namespace {
POINT Centre(const RECT& P) { return POINT{P.left + (P.right - P.left) / 2, P.top + (P.bottom - P.top) / 2}; }
double Wrap(double a) {
  while (a < 0) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
  // The result lies from 0 up to, but not including, a full turn.
  return a;
}
}  // namespace

std::vector<POINT> WedgePolygon(const RECT& P, POINT s, POINT l) {
  std::vector<POINT> poly;
  POINT c = Centre(P);
  double rho = std::min(P.right - P.left, P.bottom - P.top) * 0.8 * 0.5;
  // A plot too small for a wedge gives an empty polygon, which the caller must check for before
  // making a region.
  if (rho < 1) return poly;
  // The quarter turn moves the zero angle to the top of the plot, and the drawing loop takes it
  // off again. Since the two angles are sorted, the wedge never crosses the top.
  double as = Wrap(ChartPointAngle(c.x, c.y, s.x, s.y) + kHalfPi);
  double al = Wrap(ChartPointAngle(c.x, c.y, l.x, l.y) + kHalfPi);
  double lo = std::min(as, al), hi = std::max(as, al);
  // This is a full turn divided by 512, about 0.7 degrees.
  const double step = 0.01227184609375;
  // Equal start and end angles would leave no width, so the wedge is widened to one step.
  if (hi - lo < step) hi = lo + step;
  poly.push_back(c);
  for (double a = lo - kHalfPi; a <= hi - kHalfPi; a += step)
    poly.push_back(POINT{c.x + Trunc(rho * std::cos(a)), c.y + Trunc(rho * std::sin(a))});
  poly.push_back(c);
  return poly;
}

// One outline holds both circles, joined by a line at angle 0. Filled with the ALTERNATE rule, as
// the zoom feedback does, it covers the band between them, whichever circle is larger.
std::vector<POINT> RingPolygon(const RECT& P, POINT s, POINT l) {
  std::vector<POINT> poly;
  POINT c = Centre(P);
  double rs = std::hypot(std::abs(c.x - s.x), std::abs(c.y - s.y));
  double rl = std::hypot(std::abs(c.x - l.x), std::abs(c.y - l.y));
  // One step is a degree, so each circle has about 360 points.
  const double step = 0.017453292222222222;
  for (double a = 0; a < kTwoPi; a += step)
    poly.push_back(POINT{c.x + Trunc(rs * std::cos(a)), c.y + Trunc(rs * std::sin(a))});
  poly.push_back(POINT{c.x + Trunc(rs), c.y});
  poly.push_back(POINT{c.x + Trunc(rl), c.y});
  // The second circle runs backwards, so that the outline ends next to where it crossed over and
  // can close along the same line.
  for (double a = kTwoPi; a > 0; a -= step)
    poly.push_back(POINT{c.x + Trunc(rl * std::cos(a)), c.y + Trunc(rl * std::sin(a))});
  poly.push_back(POINT{c.x + Trunc(rl), c.y});
  poly.push_back(poly.front());
  return poly;
}

int AskZoomChoice() {
  CSelectQuery q;
  q.m_nChoice = 0;
  if (q.DoModal() != IDOK) return 0;
  // The dialog's choices 0 to 2 become 1 to 3, leaving 0 for cancel. ZoomIn reads the result as
  // bits: 1 for indices, 2 for groups, 3 for both.
  return q.m_nChoice + 1;
}

// Codes 0 to 3 are sizes in device pixels, 4 to 9 sizes in inches, and 10 to 13 depend on the page
// or the custom size. For any other code out is left untouched and must not be read.
bool LayoutRect(CDC* pDC, int code, int horzAlign, int vertAlign, double horzMargin, double vertMargin, double cw,
                double ch, RECT* out) {
  const int lx = pDC->GetDeviceCaps(LOGPIXELSX), ly = pDC->GetDeviceCaps(LOGPIXELSY);
  const int W = pDC->GetDeviceCaps(HORZRES), H = pDC->GetDeviceCaps(VERTRES);
  // A margin of the user's own counts only with alignment 3; otherwise it is a quarter inch, 150
  // pixels at 600 dots per inch.
  const int mx = horzAlign == 3 ? Trunc(lx * horzMargin) : lx / 4;
  const int my = vertAlign == 3 ? Trunc(ly * vertMargin) : ly / 4;
  auto inches = [&](double w, double h) { return RECT{0, 0, Trunc(lx * w), Trunc(ly * h)}; };
  switch (code) {
    case 0: *out = RECT{0, 0, 320, 240}; break;
    case 1: *out = RECT{0, 0, 640, 480}; break;
    case 2: *out = RECT{0, 0, 800, 600}; break;
    case 3: *out = RECT{0, 0, 1024, 768}; break;
    case 4: *out = inches(7.767, 11.192); break;
    case 5: *out = inches(11.192, 7.767); break;
    case 6: *out = inches(5.374, 7.767); break;
    case 7: *out = inches(7.767, 5.374); break;
    case 8: *out = inches(8.0, 10.5); break;
    case 9: *out = inches(10.5, 8.0); break;
    case 10: *out = RECT{mx, my, W - mx, H - my}; break;
    // The upper half of the page, ending a quarter inch above the middle: with 6600 rows at 600
    // dots per inch the bottom is 3300 - 150 = 3150.
    case 11: *out = RECT{mx, my, W - mx, H / 2 - ly / 4}; break;
    case 12: *out = RECT{mx, my, W / 2 - lx / 4, H - my}; break;
    case 13: {
      // The custom size is in inches; the margins shift the rectangle without shrinking it.
      RECT r = inches(cw, ch);
      *out = RECT{r.left + mx, r.top + my, r.right + mx, r.bottom + my};
      break;
    }
    default: return false;  // no rectangle: the layout does not apply
  }
  return true;
}

// The chart knows just one fixed rectangle, so it is borrowed for this drawing and then restored
// along with its flag and the buffering. The bitmap must not be selected into another device
// context.
int DrawChartToBitmap(WKGraph* g, CDC* reference, CBitmap* target, CWnd* wnd) {
  if (!g || !target) return 0;
  CDC mem;
  if (!mem.CreateCompatibleDC(reference)) return 0;
  CBitmap* old = mem.SelectObject(target);
  BITMAP bm{};
  // The size comes from the bitmap itself, so the caller does not pass one.
  target->GetObject(sizeof bm, &bm);
  const int buffered = g->m_bBuffered, fixed = g->m_bFixedRect;
  const RECT rc = g->m_rcFixed;
  g->m_rcFixed = RECT{0, 0, bm.bmWidth, bm.bmHeight};
  g->m_bFixedRect = 1;
  // Buffering is off for this drawing, as the target is already a bitmap in memory.
  g->SetBuffered(0);
  g->Draw(&mem, wnd);
  g->SetBuffered(buffered);
  g->m_rcFixed = rc;
  g->m_bFixedRect = fixed;
  // The bitmap must be released from the device context before it is destroyed and before the
  // caller converts the bitmap.
  mem.SelectObject(old);
  return 1;
}

void TellImageNotMade(bool jpeg) {
  AfxMessageBox(jpeg ? "Can't create jpeg image." : "Create Image form bitmap failed.", MB_OK);
}

void SaveBitmapAs(CDC* ref, CBitmap* bitmap, const char* path, bool jpeg) {
  using velmora::foundation::SECDib;
  using velmora::foundation::SECImage;
  using velmora::foundation::SECJpeg;
  // The cast gives both branches one pointer type, and the pointer frees the image on each way
  // out.
  std::unique_ptr<SECImage> image(jpeg ? static_cast<SECImage*>(new SECJpeg) : new SECDib);
  if (!image->CreateFromBitmap(ref, bitmap)) {
    TellImageNotMade(jpeg);
    return;
  }
  // A file that cannot be made raises the file exception to the command's
  // caller; one that cannot be written whole is told here, with its cause.
  if (image->SaveImage(path)) return;
  // The error number is taken at once, before another library call can overwrite it; 0 means no
  // cause is known, and a general error is reported.
  const int err = errno;
  CFileException(err ? CFileException::OsErrorToException(err) : CFileException::genericException, err, path)
      .ReportError();
}

CString AskPictureFile(bool jpeg, bool defaultExtension) {
  // The file need not exist yet: a save dialog asks only for its folder.
  const DWORD flags =
      OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | 0x200000 /* long names */;
  // FALSE makes this a save dialog. The default extension is added to a name typed without one;
  // null leaves the name as typed.
  CFileDialog dlg(
      FALSE,
      !defaultExtension ? nullptr
      : jpeg            ? "jpg"
                        : "bmp",
      nullptr, flags,
      jpeg ? "Jpeg files(*.jpg)|*.jpg|All files(*.*)|*.*||" : "Dib bitmap files(*.bmp)|*.bmp|All files(*.*)|*.*||",
      nullptr);
  // An empty path tells the caller that the user cancelled.
  if (dlg.DoModal() != IDOK) return CString();
  return dlg.GetPathName();
}

}  // namespace wkgview
