/*
 * Draws a chart legend: lays out one text label and one key symbol per group, index or data item
 * in a grid of equal cells. Drawing runs DrawContents twice, steered by m_bMeasuring: Measure
 * finds the display to describe, rebuilds the labels, sizes the cells and anchors each label, then
 * DrawEntries paints from those stored numbers. Measure must therefore come first, and RefreshText
 * and DrawEntries must walk the data in the same order, since entry k takes label k. The remaining
 * methods convert key sizes to pixels, fit the font to the box, and store the settings in archives
 * and template lines.
 */
#include <chart/wkglegend.h>

#include <platform/cnumber.h>
#include <chart/wkgcompound.h>
#include <chart/wkgexception.h>
#include <chart/wkgraph.h>
#include <chart/wkgtemplate.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

IMPLEMENT_SERIAL(WKGraphLegend, WKGraphTitle, VERSIONABLE_SCHEMA | 1)

namespace {
// Graph types whose legend keys are lines (with the item's marker).
bool IsLineType(unsigned t) {
  switch (t) {
    case 0x01:
    case 0x07:
    case 0x08:
    case 0x12:
    case 0x13:
    case 0x14:
    case 0x15:
    case 0x17:
    case 0x19:
    case 0x1a:
    case 0x1b:
    case 0x1d:
    case 0x1f:
    case 0x20:
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x24:
    case 0x2b:
    case 0x2c:
    case 0x2d: return true;
    default: return false;
  }
}

// Switches the chart's hit-area recording off for a scope.
struct NoHitAreas {
  // Remembers the chart's setting so that the destructor can put it back on whichever path leaves
  // the scope. A null chart is accepted and leaves both steps out.
  explicit NoHitAreas(WKGraph* g) : graph(g) {
    if (graph) {
      was = graph->GetRecordHitAreas();
      graph->SetRecordHitAreas(0);
    }
  }
  ~NoHitAreas() {
    if (graph) graph->SetRecordHitAreas(was);
  }
  WKGraph* graph;
  int was = 0;
};

// Swaps crossed edges, so that widths and heights computed from the result are not negative.
RECT Normalised(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// A fixed count of columns or rows (rectangle lock): below one is one, and
// a count beyond any picture (a style's default is 10000000, the wizard
// takes any whole number) is held where the sizes it multiplies stay
// coordinates.
int FixedCount(double v) { return v >= 1 ? (int)std::min(v, 100000.0) : 1; }
// A key's size in pixels, within screen coordinates whatever size was set.
int KeyPixels(double v) { return std::isfinite(v) ? (int)std::clamp(v, -32767.0, 32767.0) : 30; }

// The largest key, character, text or cell size the entries are laid out
// with: far beyond any surface (a damaged archive's font or key size may be
// of billions of pixels), and a few of them add up to a coordinate.
constexpr double kLargestPart = 1 << 24;
// Caps the upper side only; a negative value passes on to WKGTruncCoord as it is.
int Part(double v) { return WKGTruncCoord(std::min(v, kLargestPart)); }
}  // namespace

WKGraphLegend::WKGraphLegend() {
  m_nTypeId = WKG_TYPE_LEGEND;
  m_nAnnotationCode = 1;
  m_crText = 0;
}

WKGraphLegend::~WKGraphLegend() = default;

// Bits 1 and 2 make the box shrink or grow to its entries; bits 4 and 8 choose the edge that stays
// put meanwhile. For example, 5 fits the width and keeps the left edge, while 1 alone keeps the
// right edge.
void WKGraphLegend::SetKeyFlags(unsigned bits) {
  m_bFitWidth = (bits & 1) ? 1 : 0;
  m_bFitHeight = (bits & 2) ? 1 : 0;
  m_bAnchorLeft = (bits & 4) ? 1 : 0;
  m_bAnchorTop = (bits & 8) ? 1 : 0;
}

// Exact inverse of SetKeyFlags for its four bits; the template record stores this number, so the
// two must change together.
unsigned WKGraphLegend::GetKeyFlags() const {
  return (m_bFitWidth ? 1u : 0u) | (m_bFitHeight ? 2u : 0u) | (m_bAnchorLeft ? 4u : 0u) | (m_bAnchorTop ? 8u : 0u);
}

// Bit 17 is stored inverted: set means no lines, so a style with the bit clear shows them.
void WKGraphLegend::SetKeyLines(int on) {
  if (on == 0) m_style.m_nOptions |= 1u << 17;
  else m_style.m_nOptions &= ~(1u << 17);
}

// Resolves entry kind 1, the automatic one, from the graph type of the display found by
// FindDisplay; without a display it becomes 3. RefreshText and DrawEntries both switch on the
// result: 2 and 6 list indexes, 4 lists each data item, anything else lists groups.
int WKGraphLegend::GetKeyStyle() {
  int kind = EntryKind();
  if (kind != 1) return kind;
  if (!m_pDisplay) return 3;
  unsigned t = m_pDisplay->m_style.GetGraphType();
  if (t == 0x04 || t == 0x0d) return 4;
  if (t == 0x14 || t == 0x21 || t == 0x27 || t == 0x28 || t == 0x31 || t == 0x32) return 2;
  return 3;
}

// The 4 matches the newest layout Serialize knows, the one that holds m_bAutoSize.
CScale WKGraphLegend::GetVersionRecord() {
  CScale v;
  v.m_dMax = 0.0;
  v.m_dMin = 4.0;
  v.m_bEmpty = 1;
  return v;
}

int WKGraphLegend::ResetMargins() {
  int r = WKGraphComponent::ResetMargins();
  if (m_bKeepKeySize) {  // a key size just read from a template line stays
    m_bKeepKeySize = 0;
    return r;
  }
  // The default key size depends on the unit, as GetKeySizePixels reads it: 10 millimetres and 0.4
  // inch both come to 38 pixels at 96 dpi, 5 is a percentage of the output's larger side, and 20
  // is in pixels.
  switch (m_rect.m_nMeasurement) {
    case 1: m_dKeySize = 10.0; break;
    case 2: m_dKeySize = 0.4; break;
    case 3: m_dKeySize = 5.0; break;
    default: m_dKeySize = 20.0; break;
  }
  return r;
}

// Storing writes the full current layout, while loading accepts shorter older ones. The read order
// must match the write order, and a new field belongs at the end behind its own version test.
void WKGraphLegend::Serialize(CArchive& ar) {
  WKGraphTitle::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_bFitWidth << m_bFitHeight << m_bAnchorLeft << m_bAnchorTop << m_dKeySize << m_nTextChars << m_nTextLines
       << m_bAutoSize;
  } else {
    int version = GetSerialVersion(ar);
    ar >> m_bFitWidth >> m_bFitHeight >> m_bAnchorLeft >> m_bAnchorTop >> m_dKeySize;
    // Fields absent from an older archive keep the values the object already has.
    if (version > 2) ar >> m_nTextChars >> m_nTextLines;
    if (version >= 4) ar >> m_bAutoSize;
  }
}

void WKGraphLegend::WriteTemplateKeyword(WKGTemplateWriter* out) { out->WriteLine("legend "); }

// The five fields are the flags, key size, entry kind, lines on or off, and key kind, in the order
// ReadClassRecord scans them. The lines field is 1 when bit 17 is clear.
void WKGraphLegend::WriteClassRecord(WKGTemplateWriter* out) {
  // whole, however many digits the key size takes
  out->WriteLine(quilex::CFormat(" %d %f %d %d %d ", (int)GetKeyFlags(), m_dKeySize, EntryKind(),
                                 (m_style.m_nOptions & (1u << 17)) ? 0 : 1, KeyKind())
                     .c_str());
}

// Parses the title's part first and continues where it stopped. Returns the number of characters
// consumed in total, so that a caller can go on behind it.
int WKGraphLegend::ReadClassRecord(const char* text) {
  int used = WKGraphTitle::ReadClassRecord(text);
  const char* rest = text + used;
  int flags = 0, kind = 0, lines = 0, keyKind = 1, n = 0;
  double size = 0.0;
  int got = quilex::CSscanf(rest, " %d %lg %d %d %d%n", &flags, &size, &kind, &lines, &keyKind, &n);
  if (got < 4) ThrowGraphException(11);
  // The fifth field is optional. When it is missing the scan stops before %n and n stays 0, so the
  // four fields are scanned again without storing them, just to learn their length.
  if (got < 5) {
    keyKind = 1;
    int m = 0;
    quilex::CSscanf(rest, " %*d %*g %*d %*d%n", &m);
    n = m;
  }
  SetKeyFlags((unsigned)flags);
  m_dKeySize = size;
  // Makes the next ResetMargins keep this size instead of the unit's default; that call clears the
  // flag again.
  m_bKeepKeySize = 1;
  m_style.m_nFlags = (m_style.m_nFlags & ~0xFFu) | ((unsigned)kind & 0xFFu);
  SetKeyLines(lines);
  m_style.m_nObjectStyle = (m_style.m_nObjectStyle & ~0xF000u) | (((unsigned)keyKind & 0xFu) << 12);
  return used + n;
}

// Estimates a typical character as three parts average width and one part maximum width: average 8
// and maximum 16 give (24 + 16) / 4 = 10. Without a usable font it measures the one already
// selected, and without a device context the size is 0 by 0.
SIZE* WKGraphLegend::GetCharSize(SIZE* out, CFont* font) {
  SIZE s{0, 0};
  CDC* dc = TextDC();
  if (dc) {
    HGDIOBJ old = (font && font->GetSafeHandle()) ? dc->SelectObject(font) : nullptr;
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    if (old) dc->SelectObject(old);
    s.cx = (3 * tm.tmAveCharWidth + tm.tmMaxCharWidth) / 4;
    s.cy = tm.tmHeight;
  }
  if (out) *out = s;
  return out;
}

int WKGraphLegend::GetKeySizePixels() {
  if (!HasDrawContext()) return 30;
  CDC* dc = TextDC();
  int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSX) : 96;
  switch (m_rect.m_nMeasurement) {
    case 0: return KeyPixels(m_dKeySize);
    case 1: return KeyPixels(dpi / 25.4 * m_dKeySize + 0.5);
    case 2: return KeyPixels(dpi * m_dKeySize + 0.5);
    // A percentage of the output's larger side, but at least 10 pixels times the print scale, so
    // that keys stay visible on a small chart.
    case 3: {
      SIZE out{0, 0};
      if (m_pGraph) m_pGraph->GetOutputSize(&out);
      int k = KeyPixels(std::max(out.cx, out.cy) / 100.0 * m_dKeySize + 0.5);
      return std::max(k, 10 * (int)GetPrintScaleX(m_pDC));
    }
    default: return 30;
  }
}

// The legend describes the component directly before it in the chart's list, so list order
// matters. If that is neither a display nor a compound containing one, m_pDisplay stays null and
// the scope already set is kept; otherwise the display's scope replaces the legend's own.
void WKGraphLegend::FindDisplay() {
  m_pDisplay = nullptr;
  if (!m_pGraph) return;
  CObList* list = m_pGraph->GetComponentList();
  WKGraphComponent* before = nullptr;
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(list->GetNext(pos));
    if (c == this) break;
    before = c;
  }
  if (!before) return;
  WKGraphComponent* display = nullptr;
  if (before->m_nTypeId == WKG_TYPE_DISPLAY) {
    display = before;
  } else if (before->IsCompound()) {
    int counter = 0;
    display = static_cast<WKGCompoundComponent*>(before)->FindPart(0, WKG_TYPE_DISPLAY, counter);  // the first
  }
  if (!display) return;
  m_pDisplay = display;
  WKGScope s = display->GetScope();
  SetScope(s.firstIndex, s.lastIndex, s.firstGroup, s.lastGroup);
  m_bDirty = 1;
}

// Rebuilds the label list from the data in the current scope. A negative bound means open: the
// first becomes 0, the last is limited by the data. Steps below one count as one, which keeps the
// loops moving.
void WKGraphLegend::RefreshText() {
  if (!m_pGraph) return;
  int fg = m_nFirstGroup < 0 ? 0 : m_nFirstGroup;
  int lg = std::min(m_pGraph->GetGroupCount() - 1, m_nLastGroup < 0 ? INT_MAX : m_nLastGroup);
  int fi = m_nFirstIndex < 0 ? 0 : m_nFirstIndex;
  int li = std::min(m_pGraph->GetMaxGroupSize() - 1, m_nLastIndex < 0 ? INT_MAX : m_nLastIndex);
  int groups = ScopeCount(fg, lg), indexes = ScopeCount(fi, li);
  int step = std::max(1, m_nIndexStep), per = std::max(1, m_nValuesPerItem);
  int code = GetAnnotationCode();
  int k = 0;
  // Reuses existing labels in place and adds new ones only past the end; the surplus is removed
  // after the switch.
  auto put = [&](const CString& text) {
    if (k < m_labels.GetLabelCount()) m_labels.SetLabelText(text, k, code);
    else m_labels.AddLabel(text)->SetAnnotation(code, text);
    ++k;
  };
  switch (GetKeyStyle()) {
    case 2:
    case 6:
      // Index entries take their texts from the first group in scope alone. A missing item still
      // gets an empty label, so that the count stays in step with DrawEntries.
      for (int j = 0; j < indexes; j += step) {
        WKGraphData* d = m_pGraph->GetDataItem(fi + j, fg);
        put(d ? CString(d->GetAnnotationText(code)) : CString());
      }
      break;
    case 4:
      for (int g = 0; g < groups; g += per) {
        // Groups may differ in length, so each contributes no more entries than it has items,
        // within the scope.
        int n = std::min(ScopeCount(fi, m_pGraph->GetGroupSize(fg + g, 1) - 1), ScopeCount(fi, li));
        for (int j = 0; j < n; j += step) {
          WKGraphData* d = m_pGraph->GetDataItem(fi + j, fg + g);
          CString text = d ? CString(d->GetAnnotationText(code)) : CString();
          // An item without text of its own is named by its group and index numbers.
          if (text.IsEmpty()) text.Format(WKGLoadString(21608), fg + g, fi + j);
          put(text);
        }
      }
      break;
    default:
      for (int g = 0; g < groups; g += per) {
        CString text;
        m_pGraph->GetGroupAnnotation(&text, fg + g, 1);
        put(text);
      }
      break;
  }
  m_nEntryCount = k;
  while (m_labels.GetLabelCount() > k) m_labels.RemoveLastLabel();
}

// Measures before painting the background, because an automatic size may change m_rect, and fill,
// shadow and frame have to follow the new box. The rectangle as the user set it is restored at the
// end; m_layoutRect keeps the one drawn.
void WKGraphLegend::Draw(CDC* dc, CWnd* wnd) {
  WKGraphRect kept = m_rect;
  SetDrawContext(dc, wnd);
  m_rect.CalcDeviceRect(dc, wnd);
  m_bMeasuring = 1;
  DrawContents();
  m_bMeasuring = 0;
  m_layoutRect = m_rect;
  DrawFill();
  DrawShadow();
  DrawFrame();
  DrawContents();
  m_bHasDC = 0;
  m_bDirty = 0;
  m_rect = kept;
}

// Runs the measuring pass alone and paints nothing. It applies only to automatic sizing; otherwise
// the device rectangle of the set size is the answer. m_rect comes back unchanged either way.
WKGraphRect WKGraphLegend::GetLayoutRect(CDC* dc, CWnd* wnd) {
  m_layoutRect = m_rect;
  if (m_bAutoSize) {
    SetDrawContext(dc, wnd);
    if (m_pGraph) m_pGraph->PrepareDrawContext(dc, wnd);
    WKGraphRect kept = m_rect;
    m_rect.CalcDeviceRect(dc, wnd);
    m_bMeasuring = 1;
    DrawContents();
    m_bMeasuring = 0;
    m_bHasDC = 0;
    if (m_pGraph) m_pGraph->ReleaseDrawContext();
    m_layoutRect = m_rect;
    m_rect = kept;
  } else {
    m_layoutRect.CalcDeviceRect(dc, wnd);
  }
  return m_layoutRect;
}

void WKGraphLegend::DrawContents() {
  if (!m_bDrawEnabled || EntryKind() == 0 || !m_pGraph) return;
  // Keys are painted with the same shape calls as data, so recording is off for the whole pass and
  // returns to its former state on exit.
  NoHitAreas off(m_pGraph);
  const int keyPixels = Part(GetKeySizePixels());
  m_labels.SetGraph(m_pGraph);
  if (m_bMeasuring) Measure(keyPixels);
  else DrawEntries(keyPixels);
}

// Computes everything DrawEntries relies on: the bounds in use, the inner box, cell size, grid and
// label anchors. The order matters: FindDisplay may replace the scope, and the steps taken from
// the display must be set before RefreshText counts the labels.
void WKGraphLegend::Measure(int keyPixels) {
  FindDisplay();
  if (m_nFirstGroup < 0) m_nFirstGroupUsed = 0;
  else m_nFirstGroupUsed = m_nFirstGroup;
  // Bounded by the data: a typed scope never sizes the entries.
  m_nLastGroupUsed = std::min(m_pGraph->GetGroupCount() - 1, m_nLastGroup < 0 ? INT_MAX : m_nLastGroup);
  m_nFirstIndexUsed = m_nFirstIndex < 0 ? 0 : m_nFirstIndex;
  m_nLastIndexUsed = std::min(m_pGraph->GetMaxGroupSize() - 1, m_nLastIndex < 0 ? INT_MAX : m_nLastIndex);
  m_nGroupCount = ScopeCount(m_nFirstGroupUsed, m_nLastGroupUsed);
  m_nIndexCount = ScopeCount(m_nFirstIndexUsed, m_nLastIndexUsed);
  m_rcLegend = Normalised(GetInnerRect(m_rect.CalcDeviceRect(m_pDC, m_pWnd)));
  if (m_pDisplay) {
    m_nIndexStep = m_pDisplay->GetIndexStep();
    m_nValuesPerItem = m_pDisplay->GetValuesPerItem();
  }
  RefreshText();
  int labels = m_labels.GetLabelCount();
  if (labels == 0) return;
  // Needs m_rcLegend and the labels in place, since an automatic font size is worked out from
  // both; the character size below then comes from the finished font.
  PrepareText();
  SIZE cs{0, 0};
  GetCharSize(&cs, &m_font);
  const int tw = Part((double)m_nTextChars * cs.cx);
  // The extra 0.15 of a line leaves a little space between rows.
  const int ch = Part(std::ceil((m_nTextLines + 0.15) * cs.cy));
  m_nCellHeight = ch;
  const int kw = Part(std::ceil(1.2 * keyPixels));
  int cols, rows;
  // With the rectangle lock the grid is taken as given. Otherwise as many entries as fit go side
  // by side, at least one: 200 pixels with entries of 62 give 3 columns, and 5 labels then need (5
  // + 2) / 3 = 2 rows.
  if (m_style.m_nOptions & 0x2u) {
    cols = FixedCount(m_style.m_dItemSize);
    rows = FixedCount(m_style.m_dDepth);
  } else {
    int w = m_rcLegend.right - m_rcLegend.left;
    cols = (tw + kw) > 0 ? w / (tw + kw) : 1;
    cols = std::max(1, cols);
    rows = (labels + cols - 1) / cols;
  }
  // A single row that is not full gives up its empty columns: 3 labels with room for 8 become 3
  // columns, so a fitted box ends at the last entry.
  if (rows == 1 && labels < cols) cols = labels;
  RECT r = m_rect.GetDeviceRect();
  // (sizes of many entries in doubles: coordinates within +-1e9)
  if (m_bFitWidth) {
    const double w = ((double)tw + kw) * cols;
    if (m_bAnchorLeft) m_rcLegend.right = WKGTruncCoord(m_rcLegend.left + w);
    else m_rcLegend.left = WKGTruncCoord(m_rcLegend.right - w);
  }
  if (m_bFitHeight) {
    const double h = (double)rows * ch;
    if (m_bAnchorTop) m_rcLegend.bottom = WKGTruncCoord(m_rcLegend.top + h);
    else m_rcLegend.top = WKGTruncCoord(m_rcLegend.bottom - h);
  } else if (m_bAutoSize && !m_bFitWidth) {
    // Automatic sizing without either fit flag keeps the width and still lets the height follow
    // the rows, downwards from the top edge.
    m_rcLegend.bottom = WKGTruncCoord(m_rcLegend.top + (double)rows * ch);
  }
  m_rcLegend = Normalised(m_rcLegend);
  if (m_bAutoSize) {
    // m_rcLegend is the inner box; margin and border are added on each side to get the outer one.
    const int gx = WKGTruncCoord(GetMarginX() + GetBorderWidth()), gy = WKGTruncCoord(GetMarginY() + GetBorderWidth());
    r = RECT{WKGTruncCoord((double)m_rcLegend.left - gx), WKGTruncCoord((double)m_rcLegend.top - gy),
             WKGTruncCoord((double)m_rcLegend.right + gx), WKGTruncCoord((double)m_rcLegend.bottom + gy)};
    RECT R = m_pGraph->m_rcDraw;
    // A box reaching over the drawing is shifted back whole where there is room, and cut where
    // there is not. With a right limit of 400, a box from 350 to 450 moves to 300 to 400, while
    // one from 20 to 450 is cut to 0 to 400.
    bool moved = false;
    // (coordinates within +-1e9: their differences are taken in 64 bits)
    if (r.right > R.right) {
      const long long d = (long long)r.right - R.right;
      r.left = (LONG)std::max(0LL, r.left - d);
      r.right = R.right;
      moved = true;
    }
    if (r.left < 0) {
      const long long d = -(long long)r.left;
      r.left = 0;
      r.right = (LONG)std::min((long long)R.right, r.right + d);
      moved = true;
    }
    if (r.top < 0) {
      const long long d = -(long long)r.top;
      r.top = 0;
      r.bottom = (LONG)std::min((long long)R.bottom, r.bottom + d);
      moved = true;
    }
    if (r.bottom > R.bottom) {
      const long long d = (long long)r.bottom - R.bottom;
      r.top = (LONG)std::max(0LL, r.top - d);
      r.bottom = R.bottom;
      moved = true;
    }
    // The inner box has to follow the shift, because the anchors below are computed from it.
    if (moved) m_rcLegend = GetInnerRect(r);
    m_rect.SetDeviceRect(&r, m_pDC);
  }
  int lw = m_rcLegend.right - m_rcLegend.left, lh = m_rcLegend.bottom - m_rcLegend.top;
  // Cells share the box evenly but never fall below what an entry needs. Four locked columns in
  // 200 pixels with entries of 62 stay 62 wide, not 50, and DrawEntries clips what runs over. Both
  // divisors are at least one here.
  m_nCellWidth = std::max(tw + kw, lw / cols);
  m_nRowHeight = std::max(ch, lh / rows);
  m_nColumns = cols;
  m_nRows = rows;
  // A lone row is centred in the height of the box; several rows start at the top.
  m_nOffsetY = rows == 1 ? (lh - ch) / 2 : 0;
  for (int i = 0; i < labels; ++i) {
    WKGraphLabel* label = m_labels.GetLabel(i);
    if (!label) continue;
    label->m_nAnchorKind = 3;
    // Cells fill row by row: with 3 columns, label 4 stands in column 1 of row 1, both counted
    // from zero.
    label->SetAnchor(m_rcLegend.left + (double)(i % cols) * m_nCellWidth,
                     m_rcLegend.top + (double)(i / cols) * m_nRowHeight + m_nOffsetY);
  }
}

// Paints the entries at the anchors left by Measure and works out no layout of its own. The early
// return comes before PushClip and BeginText, so both remain paired with their closing calls.
void WKGraphLegend::DrawEntries(int keyPixels) {
  int labels = m_labels.GetLabelCount();
  if (labels == 0) return;
  RECT inner = GetInnerRect(m_rect.GetDeviceRect());
  m_pGraph->PushClip();
  m_pGraph->ClipToRect(inner.left, inner.top, inner.right + 1, inner.bottom + 1, 1);
  int g = (int)(0.1 * m_nCellHeight);
  int kw = (int)std::ceil(1.2 * keyPixels);
  // Splits the space a key cell has beyond the key into two gaps. At print scale 1 a key of 50 has
  // a cell of 60: A is 3 and B is 7, so the wider gap of 7 goes to the cell's edge and 3 lies
  // between key and text.
  int A = (int)std::min(3.0 * GetPrintScaleX(m_pDC), (double)(keyPixels / 10));
  int B = kw - A - keyPixels;
  int big = std::max(A, B), small = std::min(A, B);
  PrepareText();
  TextState st = BeginText();
  int cw = m_nCellWidth, code = GetAnnotationCode();
  bool before = (m_style.m_nOptions & 0x8u) != 0;
  int k = 0;
  // Advances through the labels by its own counter, so each call uses up one label even when that
  // label is null. Calls beyond the last label draw nothing.
  auto entry = [&](int index, int group, int serial) {
    if (k >= labels) return;
    WKGraphLabel* label = m_labels.GetLabel(k++);
    if (!label) return;
    // (in doubles: a cell far from the drawing keeps its coordinates)
    const double x = WKGTruncCoord(label->m_dAnchorX), y = WKGTruncCoord(label->m_dAnchorY);
    auto rect = [](double l, double t, double r, double b) {
      return RECT{WKGTruncCoord(l), WKGTruncCoord(t), WKGTruncCoord(r), WKGTruncCoord(b)};
    };
    RECT key, text;
    // The key stands right of the text by default; option bit 0x8 puts it on the left.
    if (!before) {
      key = rect(x + cw - big - keyPixels, y + g, x + cw - big, y + m_nCellHeight - g);
      text = rect(x, y + g, (double)key.left - small, y + m_nCellHeight);
    } else {
      key = rect(x, y + g, x + keyPixels, y + m_nCellHeight - g);
      text = rect(x + keyPixels + small, y + g, x + cw - big, y + m_nCellHeight);
    }
    DrawKey(key.left, key.top, key.right, key.bottom, index, group, serial);
    // Selected anew for each label, because DrawKey runs between one text and the next.
    if (st.dc && m_font.GetSafeHandle()) WKGSelect(st.dc, &m_font);
    DrawTextInRect(label->GetAnnotationText(code), &text);
  };
  int fg = m_nFirstGroupUsed, fi = m_nFirstIndexUsed;
  int step = std::max(1, m_nIndexStep), per = std::max(1, m_nValuesPerItem);
  switch (GetKeyStyle()) {
    case 2:
    case 6:
      // The third argument picks the colour and counts entries, not indexes: with step 2 from
      // index 0, index 4 is entry 2.
      for (int j = 0; j < m_nIndexCount; j += step) entry(fi + j, fg, j / step + fi);
      break;
    case 4: {
      int serial = 0;
      for (int gi = 0; gi < m_nGroupCount; gi += per) {
        // The same limit as in RefreshText; if the two differed, keys would stand beside the wrong
        // labels.
        int n = std::min(ScopeCount(fi, m_pGraph->GetGroupSize(fg + gi, 1) - 1), ScopeCount(fi, m_nLastIndexUsed));
        for (int j = 0; j < n; j += step) entry(fi + j, fg + gi, serial++);
      }
      m_nEntryCount = m_nIndexCount * m_nGroupCount;
      break;
    }
    default:
      for (int gi = 0; gi < m_nGroupCount; gi += per) entry(fi, fg + gi, gi / per + fg);
      break;
  }
  EndText(st);
  m_pGraph->PopClip();
}

// Draws one symbol in the given box, styled by the data item it stands for. A missing item is
// replaced by a shared default one, so the style is there to read. Kind 0 draws nothing, and kinds
// without a case go to DrawUserKey.
void WKGraphLegend::DrawKey(int left, int top, int right, int bottom, int index, int group, int serial) {
  static WKGraphDummyData dummy;
  WKGraphData* item = m_pGraph ? m_pGraph->GetDataItem(index, group) : nullptr;
  if (!item) item = &dummy;
  m_nColorIndex = serial;
  WKGraphStyle* style = item->GetStyle();
  int kind = KeyKind();
  // Kind 5 defers to the item's own style; if that says 5 as well, the default case below handles
  // it.
  if (kind == 5) kind = (int)((style->m_nObjectStyle >> 12) & 0xF);
  int mid = (top + bottom) / 2;
  bool noLine = (m_style.m_nOptions & (1u << 17)) != 0;
  auto line = [&] {
    // The pen the renderers draw the series with: border kind 2 is the index pen.
    int pen = (style->m_nDataStyle & 0xF) == 2 ? 1 : 0;
    DrawLine(left, mid, right, mid, style, serial, pen, item);
  };
  auto marker = [&] { DrawMarker((left + right) / 2, mid, style, item); };
  auto box = [&] { DrawDataShape(left, top, right, bottom, group, index, style, 0, item); };
  switch (kind) {
    case 0: break;
    case 1:
      // The automatic kind copies the look of the display: line types get a line and a marker,
      // others a box. The marker is left out for data style 4 and type 0x1f. With no display, the
      // lines option alone decides between line and box.
      if (m_pDisplay) {
        unsigned t = m_pDisplay->m_style.GetGraphType();
        if (IsLineType(t)) {
          if (!noLine) line();
          if (((style->m_nDataStyle >> 8) & 0xFF) != 4 && t != 0x1f) marker();
        } else {
          box();
        }
      } else if (!noLine) {
        line();
      } else {
        box();
      }
      break;
    // An explicit line key ignores the option that hides lines; kind 4 obeys it and keeps its
    // marker.
    case 2: line(); break;
    case 3: box(); break;
    case 4:
      if (!noLine) line();
      marker();
      break;
    default: DrawUserKey(left, top, right, bottom, group, index, style); break;
  }
}

namespace {
// The first of the sizes from, from - unit, from - 2 unit, ... above the
// floor that fits (a size fits when a larger one does), the floor when none
// does.  The steps below a size that does not fit double until one fits and
// the interval between is then halved: a few fonts are made whatever size
// the search starts from.
template <class Fits>
int StepDownToFit(int from, int floor, int unit, Fits fits) {
  if (from <= floor) return floor;
  // Steps are counted in 64 bits, so neither the difference nor the doubled step overflows for
  // extreme sizes.
  const long long last = ((long long)from - floor - 1) / unit;  // the last step above the floor
  auto size = [&](long long k) { return (int)(from - k * unit); };
  long long bad = -1, good = -1;
  // From 100 with floor 3 and unit 1, the steps tried are 0, 1, 2, 4, 8, 16, 32 and so on. If 80
  // is the largest size that fits, step 16 fails and step 32 fits.
  for (long long k = 0;; k = std::min(k ? 2 * k : 1, last)) {
    if (fits(size(k))) {
      good = k;
      break;
    }
    bad = k;
    if (k == last) return floor;
  }
  // Here bad does not fit and good does, and that stays true while the gap halves. In the example
  // 24 and 20 fit, 18 and 19 do not, which leaves step 20, or size 80.
  while (good - bad > 1) {
    const long long mid = bad + (good - bad) / 2;
    if (fits(size(mid))) good = mid;
    else bad = mid;
  }
  return size(good);
}
}  // namespace

// Finds the largest font height at which the entries fit m_rcLegend, by measuring real fonts
// rather than scaling one. The result is negative, the Windows convention for character height,
// and never smaller than three units of the print scale.
int WKGraphLegend::CalcAutoFontSize() {
  int u = std::max(1, (int)GetPrintScaleY(m_pDC));
  int d = 3 * u;
  double kw = 1.2 * GetKeySizePixels();
  int lw = m_rcLegend.right - m_rcLegend.left, lh = m_rcLegend.bottom - m_rcLegend.top;
  int labels = m_labels.GetLabelCount();
  CDC* dc = TextDC();
  HDC attr = dc ? (dc->m_hAttribDC ? dc->m_hAttribDC : dc->GetSafeHdc()) : nullptr;
  auto charSize = [&](int r) {
    SIZE s{0, 0};
    // Fonts come from the chart's cache and are only lent to the CFont, whose destructor would
    // otherwise delete the cached handle.
    HFONT f =
        m_pGraph ? m_pGraph->GetChartFont(m_strFace, -r, m_nFontStyle & ~WKG_FONT_AUTOSIZE, 0, attr, nullptr) : nullptr;
    CFont font;
    if (f) font.Attach(f);
    GetCharSize(&s, &font);
    font.Detach();  // the chart's cache owns it
    return s;
  };
  // The cell an entry takes in a font of height r.
  auto cell = [&](int r, double& w, double& h) {
    SIZE s = charSize(r);
    w = std::ceil(kw) + (double)m_nTextChars * s.cx;
    h = std::ceil((m_nTextLines + 0.15) * s.cy);
  };
  // Searches start no higher than the chart's larger side: a font larger
  // than the chart shows nowhere, whatever box a file or the wizard gave.
  int r;
  // With a locked grid each entry has a fixed cell, so the search starts at the height that fills
  // a cell: 30 pixels and one line start at 26, from 30 / 1.15. Width can then force it lower.
  if (m_style.m_nOptions & 0x2u) {
    int cols = FixedCount(m_style.m_dItemSize), rows = FixedCount(m_style.m_dDepth);
    int W = lw / cols, H = lh / rows;
    r = SeenFontSize(Part(H / (m_nTextLines + 0.15)));
    r = StepDownToFit(r, d, u, [&](int size) {
      double w, h;
      cell(size, w, h);
      return w <= W && h <= H;
    });
  } else {
    r = SeenFontSize(Part(std::min(lw, lh) / (m_nTextLines + 0.15)));
    auto counts = [&](int size, double& C, double& D) {
      double w, h;
      cell(size, w, h);
      // Fractional columns and rows that fit; the fractions tell the loop below how far off the
      // size is. A cell without extent counts as 0.
      C = w > 0 ? lw / w : 0, D = h > 0 ? lh / h : 0;
    };
    while (r > d) {
      double C, D;
      counts(r, C, D);
      if (C < 1 || D < 1) {
        // When not even one cell fits, the size shrinks in proportion: 40 with room for half a
        // cell goes to 20. Close to fitting, rounding up can give the same size again, 40 times
        // 0.99 giving 40, and the step search takes over so that the loop still advances.
        int e = (int)std::ceil(std::min(C, D) * r);
        if (e < r) {
          r = e;
          continue;
        }
        // one cell nearly fits: the first size below whose cell fits
        r = StepDownToFit(r - u, d, u, [&](int size) {
          counts(size, C, D);
          return C >= 1 && D >= 1;
        });
      } else if (std::floor(C) * std::floor(D) >= labels) {
        break;
      } else {
        // cells fit, too few of them: the first size below with enough
        r = StepDownToFit(r - u, d, u, [&](int size) {
          counts(size, C, D);
          return C >= 1 && D >= 1 && std::floor(C) * std::floor(D) >= labels;
        });
        break;
      }
    }
  }
  return -std::max(r, d);
}
