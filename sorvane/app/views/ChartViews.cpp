/*
 * Builds and maintains the charts of the views: custom scales and bar displays, the common chart
 * view base, and the peri-event histogram view. CPEHView copies the counts of one event and unit
 * pair from the histoizer into m_counts, and a chart data item reads that vector in place rather
 * than holding its own copy. BuildChart makes a new chart from the document's settings and ends in
 * Rebind, which attaches the data; later hints refresh the counts or bind again. Because the chart
 * points into the vector and the pieces point back to their view, resizing the data or replacing
 * the components requires those links to be renewed.
 */
#include "ChartViews.h"

#include "ViewPropDlgs.h"
#include "unit_grid_math.h"
#include "view_common.h"
#include "view_data.h"
#include "views_resource.h"

#include <chart/wkgfeedback.h>
#include <chart/wkggrid.h>
#include <chart/wkglabel.h>
#include <chart/wkgscale.h>
#include <chart/wkgtitle.h>
#include <chart/wkgwizard.h>

#include <sorvane/histoizer.h>
#include <sorvane/logger.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace quilex::sorvane;
using namespace quilex::sorvane::views;

// ---- chart pieces -------------------------------------------------------------------------

IMPLEMENT_SERIAL(HistoXScale, WKGDecimalScale, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(ZylHistoViewGraphDisplay, WKGraphDisplay, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(ZylErrorBarGraphDisplay, WKGraphDisplay, VERSIONABLE_SCHEMA | 1)

WKGCompoundDisplay* CompoundDisplayOf(WKGraph* chart) {
  // Walks the component list and returns the first compound display, or null when there is no
  // chart, no list or no match.
  CObList* list = chart ? chart->GetComponentList() : nullptr;
  for (POSITION pos = list ? list->GetHeadPosition() : nullptr; pos;)
    if (auto* compound = dynamic_cast<WKGCompoundDisplay*>(list->GetNext(pos))) return compound;
  return nullptr;
}

double WKGUShortStructData::GetValue(int logTransform) {
  BYTE* at = GetRecordAddress(m_nReadPos);
  const double v = at ? static_cast<double>(*reinterpret_cast<const uint16_t*>(at)) : 0.0;
  if (!logTransform) return v;
  // Zero has no logarithm, so it is mapped to -3, well below the 0 that a count of 1 gives; a
  // count of 100 gives 2.
  return v != 0 ? std::log10(std::fabs(v)) : -3.0;
}

void WKGUShortStructData::SetValue(double v) {
  if (BYTE* at = GetRecordAddress(m_nReadPos)) {
    // Converting an out-of-range double to uint16_t is undefined, so the value is cut to a whole
    // number and limited first: 12.9 is stored as 12, 70000 as 65535 and -4 as 0.
    const double clamped = std::clamp(std::trunc(v), 0.0, 65535.0);
    *reinterpret_cast<uint16_t*>(at) = static_cast<uint16_t>(clamped);
  }
}

// Ignores the requested value and pins the axis end to the document's post-event time, so the
// chart's own scaling cannot move it. Without a document it passes -1.
void HistoXScale::SetMaximum(double) {
  SorvaneDocCore* doc = DocOf(m_pView);
  WKGDecimalScale::SetMaximum(doc ? static_cast<double>(doc->m_iPostEventTime) : -1.0);
}

// Pins the other end to the pre-event time in the same way.
void HistoXScale::SetMinimum(double) {
  SorvaneDocCore* doc = DocOf(m_pView);
  WKGDecimalScale::SetMinimum(doc ? static_cast<double>(doc->m_iPreEventTime) : -1.0);
}

// The response window is tested first, so a bin inside both windows takes its colour. The
// background window counts only when m_TCBackgrounding is 2 and its display is switched on; bins
// outside keep their own colour.
COLORREF ZylHistoViewGraphDisplay::BinColour(int bin, COLORREF own) const {
  SorvaneDocCore* doc = DocOf(m_pView);
  if (!doc) return own;
  // Bins count from zero, so with 100 bins the windows are resolved against a last bin of 99.
  const int last = doc->m_NHistoBins - 1;
  if (doc->m_bShowResponseWindow &&
      ResolveWindow(doc->m_iDefaultResponseRangeMinBin, doc->m_iDefaultResponseRangeMaxBin, last).Contains(bin))
    return doc->m_crResponseRangeColor;
  if (doc->m_TCBackgrounding == 2 && doc->m_bShowBkgResponseWindow &&
      ResolveWindow(doc->m_iBkgResponseRangeMinBin, doc->m_iBkgResponseRangeMaxBin, last).Contains(bin))
    return doc->m_crBkgResponseRangeColor;
  return own;
}

void ZylHistoViewGraphDisplay::DrawVBar() {
  // The flag limits recolouring to shapes drawn as part of the bars; DrawDataShape calls made
  // outside this method pass through unchanged.
  m_bInBars = true;
  WKGraphDisplay::DrawVBar();
  m_bInBars = false;
}

void ZylHistoViewGraphDisplay::DrawDataShape(int left, int top, int right, int bottom, int group, int index,
                                             WKGraphStyle* style, int shapeKind, WKGraphData* item) {
  if (!m_bInBars || !style) {
    WKGraphDisplay::DrawDataShape(left, top, right, bottom, group, index, style, shapeKind, item);
    return;
  }
  const COLORREF own = style->m_crFill;
  // The style is passed in and used beyond this bar, so the fill is swapped for one call and put
  // back afterwards. Otherwise one window's colour would spread to later bins.
  style->m_crFill = BinColour(index, own);
  WKGraphDisplay::DrawDataShape(left, top, right, bottom, group, index, style, shapeKind, item);
  style->m_crFill = own;
}

// Maps a value to a pixel row, measured upwards from the plot bottom and rounded by adding a half.
// With a bottom of 200, 2 pixels per unit and a base of 0, the value 30 lands at 200 - 60 + 0.5,
// truncated to 140.
int ZylErrorBarGraphDisplay::ValueY(double v) const {
  return static_cast<int>(m_nPlotBottom - m_dPpu * (v - m_dBase) + 0.5);
}

void ZylErrorBarGraphDisplay::DrawVBar() {
  // The bar renderer's value scale, to place the error bars on it.
  RECT p = m_rcPlot;
  const unsigned axis = AxisType();
  // Graph and axis types with a depth effect draw their front plane shifted, so the plot rectangle
  // is narrowed and lowered by the same shift before the scale is derived.
  if (GraphType() == WKG_GT_EX_VBAR || axis == 0x0b || axis == 0x0d || axis == 0x14 || axis == 0x15) {
    int dx = 0, dy = 0;
    FrontShift(&dx, &dy);
    p.right -= dx;
    p.top += dy;
  }
  // A zero extent gives a scale of 0 instead of a division by zero, and DrawDataShape then skips
  // the error bars.
  m_dPpu = m_dYExtent != 0 ? (p.bottom - p.top) / m_dYExtent : 0.0;
  m_dBase = m_rangeY.m_dMin;
  m_nPlotBottom = p.bottom;
  const int perIndex = m_nIndexCount > 0 ? (p.right - p.left) / m_nIndexCount : 0;
  // The half width of the caps is at most 5 pixels and shrinks with the room per index: 300 pixels
  // over 100 indexes give 3.
  m_nCap = std::min(5, perIndex);
  m_bInBars = true;
  WKGraphDisplay::DrawVBar();
  m_bInBars = false;
}

void ZylErrorBarGraphDisplay::DrawDataShape(int left, int top, int right, int bottom, int group, int index,
                                            WKGraphStyle* style, int shapeKind, WKGraphData* item) {
  // The bar is drawn first so that the error bar lies on top of it.
  WKGraphDisplay::DrawDataShape(left, top, right, bottom, group, index, style, shapeKind, item);
  if (!m_bInBars || !m_bShowErrorBars || !item || !style || m_dPpu == 0) return;
  CScale* range = item->GetRangeRef();
  // An item without a range, or with an empty one, has no error to show and keeps its plain bar.
  if (!range || range->m_bEmpty) return;
  const int x = (left + right) / 2;
  const int yUpper = ValueY(range->m_dMax), yLower = ValueY(range->m_dMin);
  const int width = style->m_nLineWidth;
  // The error bar is drawn with a line width of 2 through the bar's own style, whose width is
  // restored below for the shapes that follow.
  style->m_nLineWidth = 2;
  DrawLine(x, yUpper, x, yLower, style, group, 0, item);
  DrawLine(x - m_nCap, yUpper, x + m_nCap, yUpper, style, group, 0, item);
  DrawLine(x - m_nCap, yLower, x + m_nCap, yLower, style, group, 0, item);
  style->m_nLineWidth = width;
}

// ---- the common chart view ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CZylChartView, WKGraphView)

BEGIN_MESSAGE_MAP(CZylChartView, WKGraphView)
ON_WM_CONTEXTMENU()
ON_WM_MOUSEMOVE()
ON_COMMAND(ID_ADVANCED_GRAPH_PROPS, OnAdvancedProperties)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CZylChartView::CZylChartView() = default;
// The view owns the chart, and NewChart and this destructor are where it is deleted.
CZylChartView::~CZylChartView() { delete m_pChart; }

void CZylChartView::OnDraw(CDC* pDC) {
  // Painting can be requested before InitialUpdate has finished or when BuildChart had no document
  // to work from; there is nothing to draw then.
  if (!m_bInitialised || !m_pChart) return;
  WKGraphView::OnDraw(pDC);
  SetFrameCaption(this, m_strTitle);
}

void CZylChartView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  // Frozen before the base class starts, and released only after it has ended, so a data refresh
  // cannot change the counts between pages.
  m_bFrozen = true;
  WKGraphView::OnBeginPrinting(pDC, pInfo);
}

void CZylChartView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
  WKGraphView::OnEndPrinting(pDC, pInfo);
  m_bFrozen = false;
}

void CZylChartView::InitialUpdate() {
  EnableDataDrag(0);
  EnableZoomRect(0);
  WKGraphView::OnInitialUpdate();
  SetFrameCaption(this, m_strTitle);
  SizeParentFrame(this, 400, 400, false);
  m_bInitialised = true;
  BuildChart();
}

WKGCompoundDisplay* CZylChartView::NewChart(bool title, bool fade, COLORREF background, COLORREF background2) {
  // Deletes the previous chart along with its components, so pointers taken from it are stale from
  // here on. Callers must fetch or rebuild the displays, scales and labels they need.
  delete m_pChart;
  m_pChart = new WKGraph;
  auto* compound = new WKGCompoundDisplay;
  // With a title, the compound display starts at 10 in the chosen measurement, matching the
  // title's bottom edge at 10, so the two do not overlap.
  if (title) compound->SetRect(-1, 10, -1, -1);
  compound->SetMeasurement(3);
  // The field is masked out before the new value goes in, since combining bits with the old value
  // could produce a third style.
  compound->m_style.m_nComponentStyle = (compound->m_style.m_nComponentStyle & ~0xF00u) | (fade ? 0x300u : 0x100u);
  compound->SetFillColors(background, background2);
  m_pChart->AddComponent(compound);
  if (title) {
    auto* t = new WKGraphTitle;
    t->SetMeasurement(3);
    t->SetRect(-1, -1, -1, 10);
    t->m_nFontStyle |= 0x10;
    t->m_style.m_nComponentStyle = (t->m_style.m_nComponentStyle & ~0xDu) | 0x2u;
    t->m_style.m_crFill = 0x808000;
    t->SetTextColor(0);
    t->m_nJustification = 2;
    m_pChart->AddComponent(t);
  }
  compound->SetXGridLines(new WKGGridLines);
  compound->SetYGridLines(new WKGGridLines);
  return compound;
}

// Sets the group's fill and line colours. It needs data in the group, or at least the group
// itself, and therefore runs after the item has been added.
void CZylChartView::StyleGroup(COLORREF fill, COLORREF line) {
  WKGraphDataList* group = m_pChart->GetGroup(0, 1);
  if (!group) return;
  WKGraphStyle* style = group->GetStyle();
  style->m_nDataStyle = (style->m_nDataStyle & ~0xFFu) | 0x24u;
  // The bars take the group's own solid fill.
  style->m_nComponentStyle = (style->m_nComponentStyle & ~0xF00u) | 0x100u;
  style->m_crFill = fill;
  style->m_crLine = line;
  // Copies the first item's style, with its low data-style byte cleared, across the chart's data;
  // an empty chart has no first item and is left alone.
  if (WKGraphData* first = m_pChart->GetData(0, 0)) {
    first->m_style.m_nDataStyle &= ~0xFFu;
    m_pChart->SetDataStyle(0, -1, 0, -1, &first->m_style, 0);
  }
}

void CZylChartView::OrientLabels(WKGraphDisplay* display, WKGDecimalScale* x, int orientation, bool pushOnScale) {
  switch (orientation) {
    case 0:
      // Level labels centred under their ticks; crowded ones push each other
      // aside.  The tuning curve's index scale is told so itself (an index
      // scale lets its labels overlap unless asked), the histogram's through
      // its display.
      if (pushOnScale) {
        x->m_style.m_nObjectStyle = (x->m_style.m_nObjectStyle & ~0x50u) | 0xA0u;
        x->SetAvoidOverlap(1);
      } else {
        display->m_style.m_nOptions |= WKG_OPT_PUSH_H;
      }
      x->m_style.m_nOptions |= 0x80000000u;
      x->SetOrientation(0);
      x->m_nAnchorKind = 2;
      break;
    case 1:
      // Slanted labels ending at their ticks.
      x->m_style.m_nOptions |= 0x80000000u;
      x->SetOrientation(45);
      x->m_nAnchorKind = 3;
      break;
    default: display->m_style.m_nOptions |= WKG_OPT_SIZES_SET; break;
  }
}

void CZylChartView::OnContextMenu(CWnd*, CPoint point) { TrackViewMenu(this, IDR_GRAPH_MENU, point); }

void CZylChartView::OnMouseMove(UINT flags, POINT pt) {
  // Windows can send mouse-move messages without real movement, for instance when a window appears
  // under the pointer. Comparing positions keeps a shown tip from being hidden and rearmed by such
  // messages.
  if (pt.x != m_ptLastMouse.x || pt.y != m_ptLastMouse.y) {
    KillTimer(WKG_TIP_DELAY_TIMER);
    if (m_tip.IsShowing()) m_tip.HideTip();
    // Each real move restarts the 100 ms delay, so a tip comes up only once the pointer rests.
    SetTimer(WKG_TIP_DELAY_TIMER, 100, nullptr);
    m_ptLastMouse = pt;
    if (m_bDragging) DragDataPoint(static_cast<int>(flags), pt.x, pt.y);
    if (m_bZooming) DrawZoomFeedback(pt.x, pt.y);
  }
  Default();
}

void CZylChartView::OnAdvancedProperties() { RunChartWizard(this, m_pChart, m_pszWizardCaption); }

// Runs the chart wizard and applies its changes only on OK. Afterwards the view must find its
// chart pieces again, and how it does so depends on the kind of view.
void RunChartWizard(CView* view, WKGraph* chart, const char* caption) {
  if (!chart) return;
  WKGWizSheet sheet(chart, caption, view, 0, 0, 0, 1);
  if (sheet.DoModal() != IDOK) return;
  sheet.ApplyToGraph(0);
  // The chart's components are copies now: no pointer may stay on the old.
  if (auto* chartView = dynamic_cast<CZylChartView*>(view)) {
    chartView->RelinkChart();
  } else if (auto* view3d = dynamic_cast<CTuningCurves3DView*>(view)) {
    // Cleared first because the loop ends at the first display it finds; an old pointer would stop
    // the search at once and stay in place.
    view3d->m_pDisplay = nullptr;
    CObList* list = chart->GetComponentList();
    for (POSITION pos = list->GetHeadPosition(); pos && !view3d->m_pDisplay;)
      view3d->m_pDisplay = dynamic_cast<WKGraphDisplay*>(list->GetNext(pos));
  }
  view->Invalidate(TRUE);
}

// ---- selected peri-event histogram ----------------------------------------------------------

IMPLEMENT_DYNCREATE(CPEHView, CZylChartView)

BEGIN_MESSAGE_MAP(CPEHView, CZylChartView)
ON_COMMAND(ID_VIEW_PROPERTIES, OnProperties)
END_MESSAGE_MAP()

CPEHView::CPEHView() { m_pszWizardCaption = "Perievent Histograms"; }
CPEHView::~CPEHView() = default;

void CPEHView::OnInitialUpdate() { InitialUpdate(); }

// Returns false when there is no engine or histoizer, or when either index is negative, meaning
// nothing is selected. Callers then show zeros.
bool CPEHView::CopyPairCounts(std::vector<uint16_t>& out) const {
  SorvaneEngine* engine = EngineOf(this);
  if (!engine || !engine->m_pHistoizer || m_iEventIndex < 0 || m_iUnitIndex < 0) return false;
  return engine->m_pHistoizer->CopyCounts(m_iEventIndex, m_iUnitIndex, out);
}

void CPEHView::TakeCounts() {
  SorvaneDocCore* doc = DocOf(this);
  std::vector<uint16_t> fresh;
  // Without counts the histogram shows one zero per bin. The bin count is held at 0 or above
  // because a negative number would turn into a huge vector size.
  if (!CopyPairCounts(fresh)) fresh.assign(doc ? std::max(doc->m_NHistoBins, 0) : 0, 0);
  if (fresh.size() == m_counts.size()) {
    // With an unchanged size the values are copied into the existing storage, so the address held
    // by the chart's data item stays valid and the chart needs no new binding.
    std::copy(fresh.begin(), fresh.end(), m_counts.begin());
    return;
  }
  Rebind();
}

// Replaces the chart's data item after a change of pair or size, then derives the title and
// restores the group's colours.
void CPEHView::Rebind() {
  if (!m_pChart) return;
  WKGraphDataList* group = m_pChart->GetGroup(0, 1);
  // The old item goes before m_counts is reassigned, because the vector may move its storage and
  // leave that item with a dangling address.
  group->DeleteItems();
  SorvaneDocCore* doc = DocOf(this);
  if (!CopyPairCounts(m_counts)) m_counts.assign(doc ? std::max(doc->m_NHistoBins, 0) : 0, 0);
  auto* item = new WKGUShortStructData;
  // The item reads straight from m_counts, so the vector must not be resized without another
  // Rebind. An empty vector gives a null base and a count of 0.
  item->SetBase(m_counts.empty() ? nullptr : m_counts.data());
  // Two bytes per record, the size of one uint16_t count.
  item->SetStride(2);
  item->SetFieldOffset(0);
  item->SetCount(static_cast<unsigned>(m_counts.size()));
  item->SetNull(0);
  group->SetDynamic(1);
  group->AddTail(item);
  m_strTitle = "Peri-Event Histogram";
  if (doc) {
    std::string text;
    {
      // The events lock is released at the end of this block before the units lock is taken, so
      // the two are never held together here and no lock order arises.
      std::lock_guard<std::recursive_mutex> lock(doc->m_csEvents);
      if (EventDef* e = doc->GetEventDef(m_iEventIndex)) text = "Peri-Event Histogram for " + e->DisplayName();
    }
    // The text stays empty when the event index matches no definition, and the general title is
    // kept without looking up the unit. With both found, the title reads like \"Peri-Event
    // Histogram for A, B\".
    if (!text.empty()) {
      std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
      if (UnitDef* u = doc->GetUnitDef(m_iUnitIndex)) text += ", " + UnitDisplayName(*u);
      m_strTitle = text.c_str();
    }
  }
  m_pChart->SetHeaderText(m_strTitle);
  if (doc) StyleGroup(doc->m_barColorPEH, doc->m_lineColorPEH);
}

// Rebuilds the whole chart from the document's settings, in the order compound display, bars,
// scales, labels, data.
void CPEHView::BuildChart() {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return;
  WKGCompoundDisplay* compound =
      NewChart(doc->m_bDrawTitlePEH, doc->m_bFadeBackgroundPEH, doc->m_bkColorPEH, doc->m_bkColor2PEH);
  auto* display = new ZylHistoViewGraphDisplay(this);
  display->SetGraphType(doc->m_b3DLookPEH ? WKG_GT_ISO_BAR : WKG_GT_VBAR);
  display->SetAxisType(WKG_AX_CLASSIC);
  compound->AddDisplay(display);
  auto* y = new WKGDecimalScale;
  y->SetStep(0);
  compound->SetYScale(y);
  // This scale takes its limits from the document through the view pointer, so the time axis
  // follows the pre- and post-event times.
  auto* x = new HistoXScale(this);
  x->SetStep(0);
  compound->SetXScale(x);
  OrientLabels(display, x, doc->m_iLabelOrientPEH);
  // A label draws its annotation text: the one-argument SetText sets it
  // (the two-argument form is the title's and is never drawn).
  auto* yLabel = new WKGraphLabel;
  compound->GetYAxis()->SetTitle(yLabel);
  yLabel->SetText("Counts");
  m_pXLabel = new WKGraphLabel;
  compound->GetXAxis()->SetTitle(m_pXLabel);
  CString xText;
  xText.Format("Time (%s)", TimeUnitName(doc->m_timeUnits));
  m_pXLabel->SetText(xText);
  // Comes last because it needs the new chart to hold the data, and because it sets the title text
  // and bar colours that the fresh chart lacks.
  Rebind();
}

// After the wizard has replaced the components, looks up the axis label again and gives the copied
// scale and bars their view pointer, through which they reach the document. Each step tolerates a
// missing piece or another type.
void CPEHView::RelinkChart() {
  WKGCompoundDisplay* compound = CompoundDisplayOf(m_pChart);
  WKGAxisManager* x = compound ? compound->GetXAxis() : nullptr;
  WKGAxisManager* y = compound ? compound->GetYAxis() : nullptr;
  m_pXLabel = x ? x->GetTitle() : nullptr;
  if (auto* scale = x ? dynamic_cast<HistoXScale*>(x->GetScale()) : nullptr) scale->m_pView = this;
  if (auto* bars = y ? dynamic_cast<ZylHistoViewGraphDisplay*>(y->GetDisplay()) : nullptr) bars->m_pView = this;
}

void CPEHView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  SorvaneEngine* engine = EngineOf(this);
  switch (lHint) {
    case 2:
      // The regular data refresh is skipped while frozen, so a printout keeps the counts it
      // started with.
      if (!m_bFrozen) {
        TakeCounts();
        Invalidate(TRUE);
      }
      break;
    case 3:
    case 6: SetFrameCaption(this, m_strTitle); break;
    case 8:
      // A new unit changes the title as well as the counts, so this binds again instead of only
      // copying values.
      m_iUnitIndex = engine ? engine->GetSelectedUnit() : -1;
      Rebind();
      Invalidate(TRUE);
      break;
    case 9:
      // The binding is redone only when the selected event really differs; the repaint happens
      // either way.
      if (engine && engine->GetSelectedEvent() != m_iEventIndex) {
        m_iEventIndex = engine->GetSelectedEvent();
        Rebind();
      }
      Invalidate(TRUE);
      break;
    case 13: m_bFrozen = true; break;
    case 15: Rebind(); break;
    case 16: Invalidate(FALSE); break;
    default: break;
  }
}

int CPEHView::ShowDataTip(WKGraphFeedback* hit) {
  if (!hit) return 0;
  const int index = hit->GetIndex();
  // The hit index comes from the chart and is checked against the current counts, as it selects an
  // element of m_counts directly.
  if (index < 0 || index >= static_cast<int>(m_counts.size())) return 0;
  CString text;
  text.Format("Counts=%g ", static_cast<double>(m_counts[index]));
  POINT p = m_ptLastMouse;
  // The stored mouse position is in client coordinates, while the tip is placed on the screen.
  ClientToScreen(&p);
  m_tip.ShowTip(text, p.x, p.y, this);
  return 1;
}

// Fills the dialog from the document and writes everything back only after OK, so Cancel leaves
// the settings untouched.
void CPEHView::OnProperties() {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return;
  CPEHViewPropDlg dlg(this);
  dlg.m_bDrawTitle = doc->m_bDrawTitlePEH;
  dlg.m_b3DLook = doc->m_b3DLookPEH;
  dlg.m_iLabelOrient = doc->m_iLabelOrientPEH;
  dlg.m_bFadeBackground = doc->m_bFadeBackgroundPEH;
  dlg.m_bShowResponseWindow = doc->m_bShowResponseWindow;
  dlg.m_bShowBkgResponseWindow = doc->m_bShowBkgResponseWindow;
  dlg.SetColor(IDC_WELL_BAR, doc->m_barColorPEH);
  dlg.SetColor(IDC_WELL_LINE, doc->m_lineColorPEH);
  dlg.SetColor(IDC_WELL_BACKGROUND, doc->m_bkColorPEH);
  dlg.SetColor(IDC_WELL_FADE_TO, doc->m_bkColor2PEH);
  dlg.SetColor(IDC_WELL_RESPONSE, doc->m_crResponseRangeColor);
  dlg.SetColor(IDC_WELL_BKG_RESPONSE, doc->m_crBkgResponseRangeColor);
  if (dlg.DoModal() != IDOK) return;
  doc->m_bDrawTitlePEH = dlg.m_bDrawTitle != 0;
  doc->m_b3DLookPEH = dlg.m_b3DLook != 0;
  doc->m_iLabelOrientPEH = dlg.m_iLabelOrient;
  doc->m_bFadeBackgroundPEH = dlg.m_bFadeBackground != 0;
  doc->m_bShowResponseWindow = dlg.m_bShowResponseWindow != 0;
  doc->m_bShowBkgResponseWindow = dlg.m_bShowBkgResponseWindow != 0;
  doc->m_barColorPEH = dlg.Color(IDC_WELL_BAR);
  doc->m_lineColorPEH = dlg.Color(IDC_WELL_LINE);
  doc->m_bkColorPEH = dlg.Color(IDC_WELL_BACKGROUND);
  doc->m_bkColor2PEH = dlg.Color(IDC_WELL_FADE_TO);
  doc->m_crResponseRangeColor = dlg.Color(IDC_WELL_RESPONSE);
  doc->m_crBkgResponseRangeColor = dlg.Color(IDC_WELL_BKG_RESPONSE);
  // Title, look, label orientation and background are fixed when a chart is built, so the chart is
  // made anew instead of being adjusted.
  BuildChart();
  Invalidate(FALSE);
}
