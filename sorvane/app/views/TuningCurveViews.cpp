// The selected unit's tuning curve and the three-dimensional tuning curves
// of every unit, both from the newest response record of each definition.
#include "ChartViews.h"

#include "ViewPropDlgs.h"
#include "unit_grid_math.h"
#include "view_common.h"
#include "view_data.h"
#include "views_resource.h"

#include <chart/wkgfeedback.h>
#include <chart/wkglabel.h>
#include <chart/wkgscale.h>

#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace quilex::sorvane;
using namespace quilex::sorvane::views;

// ---- selected tuning curve -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTuningCurveView, CZylChartView)

BEGIN_MESSAGE_MAP(CTuningCurveView, CZylChartView)
ON_COMMAND(ID_VIEW_PROPERTIES, OnProperties)
END_MESSAGE_MAP()

CTuningCurveView::CTuningCurveView() {
  m_strTitle = "Tuning Curve";
  m_pszWizardCaption = "Tuning Curve";
}
CTuningCurveView::~CTuningCurveView() = default;

void CTuningCurveView::OnInitialUpdate() { InitialUpdate(); }

void CTuningCurveView::SetYAxisText() {
  SorvaneDocCore* doc = DocOf(this);
  if (!m_pYLabel || !doc) return;
  // The label's drawn text (the one-argument form).
  m_pYLabel->SetText(doc->m_TCYAxis == 0   ? "Counts per Event"
                     : doc->m_TCYAxis == 1 ? "Counts per Event per Second"
                                           : "");
}

// Lays out the chart from the document's settings but puts no values in: FillFromResponses has to
// run afterwards, as in OnProperties. The label is kept in m_pYLabel so that SetYAxisText can
// change its text without a rebuild.
void CTuningCurveView::BuildChart() {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return;
  WKGCompoundDisplay* compound =
      NewChart(doc->m_bDrawTitleTC, doc->m_bFadeBackgroundTC, doc->m_bkColorTC, doc->m_bkColor2TC);
  auto* display = new ZylErrorBarGraphDisplay;
  display->SetGraphType(doc->m_b3DLookTC ? WKG_GT_ISO_BAR : WKG_GT_VBAR);
  display->SetAxisType(WKG_AX_AUTOMATIC);
  display->m_bShowErrorBars = doc->m_bShowErrorBarsTC;
  // The value axis takes in the error bars.
  display->m_bUseItemRange = 1;
  compound->AddDisplay(display);
  auto* y = new WKGDecimalScale;
  y->SetStep(0);
  compound->SetYScale(y);
  auto* x = new WKGIndexScale;
  x->SetStep(0);
  compound->SetXScale(x);
  OrientLabels(display, x, doc->m_iLabelOrientTC, true);
  m_pYLabel = new WKGraphLabel;
  compound->GetYAxis()->SetTitle(m_pYLabel);
  SetYAxisText();
  m_pChart->SetHeaderText(m_strTitle);
  StyleGroup(doc->m_barColorTC, doc->m_lineColorTC);
}

// Takes the label from the chart m_pChart points to now, so that SetYAxisText doesn't write to one
// of a former chart. Without a compound display or axis the label becomes null, which SetYAxisText
// checks; a display of another type is left as it is.
void CTuningCurveView::RelinkChart() {
  WKGCompoundDisplay* compound = CompoundDisplayOf(m_pChart);
  WKGAxisManager* y = compound ? compound->GetYAxis() : nullptr;
  m_pYLabel = y ? y->GetTitle() : nullptr;
  SorvaneDocCore* doc = DocOf(this);
  if (auto* bars = y ? dynamic_cast<ZylErrorBarGraphDisplay*>(y->GetDisplay()) : nullptr; bars && doc)
    bars->m_bShowErrorBars = doc->m_bShowErrorBarsTC;
}

// Works in two passes. The first sorts the newest records into arrays indexed by response ordinal,
// leaving 0 where a definition has no valid record or the selected unit isn't in the table. The
// second walks the ordinals and writes one bar for each definition found, other than the
// background.
void CTuningCurveView::FillFromResponses() {
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  if (m_bFrozen || m_iUnitIndex < 0 || !doc || !engine || !m_pChart) return;
  const int n = doc->GetResponseCount();
  m_mean.assign(std::max(n, 0), 0.0);
  m_spread.assign(m_mean.size(), 0.0);
  m_count.assign(m_mean.size(), 0);
  const int background = doc->GetBackgroundResponseIndex();
  ResponseTable table;
  if (!ReadNewestResponses(*engine, *doc, table)) return;
  for (int i = 0; i < table.responses; ++i) {
    const int r = table.ordinal[i];
    if (!table.valid[i] || r < 0 || r >= n || m_iUnitIndex >= table.units) continue;
    m_mean[r] = table.Mean(i, m_iUnitIndex);
    m_spread[r] = table.Spread(i, m_iUnitIndex);
    m_count[r] = static_cast<int>(table.Count(i, m_iUnitIndex));
  }
  int j = 0;
  const std::vector<int> positions = doc->ResponsePositionsByOrdinal();
  for (int r = 0; r < n; ++r) {
    // Two numberings meet here: the arrays go by ordinal, while GetResponseDef and the background
    // index go by position. An ordinal without a position becomes -1.
    int position = r < int(positions.size()) ? positions[size_t(r)] : -1;
    ResponseDef* def = nullptr;
    std::string name;
    {
      // The lock is held only to look up the definition and copy its name. Afterwards def is
      // tested for null but no longer read through, as the list may change once the lock is gone.
      std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
      def = doc->GetResponseDef(position);
      if (def) name = ResponseDisplayName(*def);
      else position = -1;
    }
    if (!def || (background != -1 && position == background)) continue;
    // A stored mean of exactly -1.0 is charted as 0.
    const double m = m_mean[r] == -1.0 ? 0.0 : m_mean[r];
    const double s = m_spread[r];
    WKGraphData* item = m_pChart->GetOrCreateData(j, 0);
    item->SetValue(m);
    // With mean 2 and spread 3 the range runs from -1 to 5. In background mode 0 the lower end is
    // raised to 0; in the other modes it stays at -1.
    double lower = m - s;
    if (doc->m_TCBackgrounding == 0 && lower < 0) lower = 0;
    CScale* range = item->GetRangeRef();
    range->m_dMin = lower;
    range->m_dMax = m + s;
    range->m_bEmpty = FALSE;
    item->SetNull(0);
    item->m_style.m_nDataStyle &= ~0xFFu;
    m_pChart->SetDataAnnotation(j, 0, name.c_str());
    CString n2;
    n2.Format("N=%d", m_count[r]);
    item->SetAnnotation(2, n2);
    ++j;
  }
  Invalidate(FALSE);
}

// Changes the index and the texts only; the bars follow when hint 3 next runs FillFromResponses.
// Nothing is relabelled if the selection hasn't moved, and the plain title stands when the unit
// has no definition.
void CTuningCurveView::SelectUnit() {
  SorvaneEngine* engine = EngineOf(this);
  SorvaneDocCore* doc = DocOf(this);
  if (!engine || engine->GetSelectedUnit() == m_iUnitIndex) return;
  m_iUnitIndex = engine->GetSelectedUnit();
  m_strTitle = "Tuning Curve";
  if (doc) {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    if (UnitDef* u = doc->GetUnitDef(m_iUnitIndex)) m_strTitle = ("Tuning Curve for " + UnitDisplayName(*u)).c_str();
  }
  if (m_pChart) m_pChart->SetHeaderText(m_strTitle);
  SetFrameCaption(this, m_strTitle);
  Invalidate(FALSE);
}

void CTuningCurveView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  switch (lHint) {
    case 3: FillFromResponses(); break;
    case 6:
      SetFrameCaption(this, m_strTitle);
      BuildChart();
      break;
    case 7:
    case 8: SelectUnit(); break;
    case 16:
      SetYAxisText();
      Invalidate(FALSE);
      break;
    default: break;
  }
}

int CTuningCurveView::ShowDataTip(WKGraphFeedback* hit) {
  if (!hit || !m_pChart) return 0;
  WKGraphData* item = m_pChart->GetData(hit->GetIndex(), hit->GetGroup());
  if (!item) return 0;
  const double v = item->GetValue(0);
  CString text;
  // The spread is worked back from the item: with a value of 4 and an upper end of 5.5 it is 1.5.
  // The lower end wouldn't do, since FillFromResponses may have raised it to 0.
  text.Format("'%s' Value=%g +/- %g %s", (LPCTSTR)m_pChart->GetAnnotationText(0, hit->GetIndex(), 1), v,
              item->GetRangeRef()->m_dMax - v,
              (LPCTSTR)m_pChart->GetAnnotationText(hit->GetGroup(), hit->GetIndex(), 2));
  POINT p = m_ptLastMouse;
  ClientToScreen(&p);
  m_tip.ShowTip(text, p.x, p.y, this);
  return 1;
}

void CTuningCurveView::OnProperties() {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return;
  CTuningCurvePropDlg dlg(this);
  dlg.m_bDrawTitle = doc->m_bDrawTitleTC;
  dlg.m_b3DLook = doc->m_b3DLookTC;
  dlg.m_iLabelOrient = doc->m_iLabelOrientTC;
  dlg.m_bShowErrorBars = doc->m_bShowErrorBarsTC;
  dlg.m_bFadeBackground = doc->m_bFadeBackgroundTC;
  dlg.SetColor(IDC_WELL_BAR, doc->m_barColorTC);
  dlg.SetColor(IDC_WELL_LINE, doc->m_lineColorTC);
  dlg.SetColor(IDC_WELL_BACKGROUND, doc->m_bkColorTC);
  dlg.SetColor(IDC_WELL_FADE_TO, doc->m_bkColor2TC);
  if (dlg.DoModal() != IDOK) return;
  doc->m_bDrawTitleTC = dlg.m_bDrawTitle != 0;
  doc->m_b3DLookTC = dlg.m_b3DLook != 0;
  doc->m_iLabelOrientTC = dlg.m_iLabelOrient;
  doc->m_bShowErrorBarsTC = dlg.m_bShowErrorBars != 0;
  doc->m_bFadeBackgroundTC = dlg.m_bFadeBackground != 0;
  doc->m_barColorTC = dlg.Color(IDC_WELL_BAR);
  doc->m_lineColorTC = dlg.Color(IDC_WELL_LINE);
  doc->m_bkColorTC = dlg.Color(IDC_WELL_BACKGROUND);
  doc->m_bkColor2TC = dlg.Color(IDC_WELL_FADE_TO);
  // BuildChart reads the settings just stored, so it comes after them; the fill comes last because
  // it writes into the chart that BuildChart has set up.
  BuildChart();
  FillFromResponses();
  Invalidate(FALSE);
}

// ---- three-dimensional tuning curves ----------------------------------------------------------

IMPLEMENT_DYNCREATE(CTuningCurves3DView, WKGraphView)

BEGIN_MESSAGE_MAP(CTuningCurves3DView, WKGraphView)
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_VIEW_PROPERTIES, OnProperties)
END_MESSAGE_MAP()

CTuningCurves3DView::CTuningCurves3DView() = default;
CTuningCurves3DView::~CTuningCurves3DView() = default;

double CTuningCurves3DView::Mean(int unit, int ordinal) const {
  if (unit < 0 || ordinal < 0 || unit >= m_nUnits || ordinal >= m_nOrdinals) return 0.0;
  return m_mean[static_cast<size_t>(unit) * m_nOrdinals + ordinal];
}

void CTuningCurves3DView::OnInitialUpdate() {
  EnableDataDrag(0);
  EnableZoomRect(0);
  WKGraphView::OnInitialUpdate();
  SetFrameCaption(this, "3D Tuning Curves");
  SorvaneEngine* engine = EngineOf(this);
  const int channels = engine ? engine->m_iSpikeChannels.load() : 0;
  int side = 400;
  // The window grows with the square root of the channel count but doesn't go below 400: 1024
  // channels give 10 * 32 + 50 = 370, so 400 is used; 4096 channels give 690.
  if (channels > 0) side = std::max(side, static_cast<int>(10.0 * std::sqrt(static_cast<double>(channels)) + 50.0));
  SizeParentFrame(this, side, side, false);
  // OnDraw paints nothing before this is set, which covers paints caused by the sizing above.
  m_bInitialised = true;
  BuildChart();
}

// Drops the values as well as the display, so after hints 5 and 6 the bars are gone until hint 3
// runs Fill. m_pDisplay is renewed along with the component list, so it points to the display in
// use.
void CTuningCurves3DView::BuildChart() {
  m_chart.ClearData();
  // The display is the chart's only component: a rebuild leaves exactly one.
  m_chart.RemoveAllComponents();
  m_pDisplay = new WKGraphDisplay;
  m_pDisplay->SetGraphType(WKG_GT_ISO_BAR);
  m_pDisplay->SetAxisType(WKG_AX_STAGE_SE);
  m_chart.AddComponent(m_pDisplay);
  m_chart.GetGraphStyle()->m_nFlags |= 0x30u;
}

void CTuningCurves3DView::Fill() {
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  // Once hint 13 has set m_bFrozen the chart keeps its last values; no hint handled in OnUpdate
  // clears the flag.
  if (m_bFrozen || !doc || !engine) return;
  SetFrameCaption(this, "3D Tuning Curves");
  const int units = doc->GetUnitCount(), responses = doc->GetResponseCount();
  m_nUnits = std::max(units, 0);
  m_nOrdinals = std::max(responses, 0);
  // Sized and zeroed before the read, so a failure leaves m_mean in step with m_nUnits and
  // m_nOrdinals, and a response without a valid record counts as 0.
  m_mean.assign(static_cast<size_t>(m_nUnits) * m_nOrdinals, 0.0);
  ResponseTable table;
  if (!ReadNewestResponses(*engine, *doc, table)) return;
  for (int i = 0; i < table.responses; ++i) {
    const int r = table.ordinal[i];
    if (!table.valid[i] || r < 0 || r >= m_nOrdinals) continue;
    for (int j = 0; j < table.units && j < m_nUnits; ++j)
      m_mean[static_cast<size_t>(j) * m_nOrdinals + r] = table.Mean(i, j);
  }
  Invalidate(TRUE);
  for (int i = 0; i < m_nOrdinals; ++i) {
    for (int j = 0; j < m_nUnits; ++j) {
      // The chart takes the response first and the unit as group, the reverse of Mean. Means below
      // zero are charted as 0, so -2 shows no height.
      m_chart.SetValue(i, j, std::max(0.0, Mean(j, i)));
      // Unit names don't depend on the response, so the first pass sets them all. This lock is
      // released before the one on the responses is taken, so the two are not held together here.
      if (i == 0) {
        std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
        if (UnitDef* u = doc->GetUnitDef(j)) m_chart.SetGroupAnnotation(j, UnitDisplayName(*u).c_str());
      }
    }
    std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
    if (ResponseDef* r = doc->GetResponseDef(i)) m_chart.SetDataAnnotation(i, 0, ResponseDisplayName(*r).c_str());
  }
}

void CTuningCurves3DView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  switch (lHint) {
    case 3: Fill(); break;
    case 5:
    case 6:
      BuildChart();
      SetFrameCaption(this, "3D Tuning Curves");
      break;
    case 13: m_bFrozen = true; break;
    case 16: Invalidate(FALSE); break;
    default: break;
  }
}

void CTuningCurves3DView::OnDraw(CDC* pDC) {
  if (m_bInitialised) WKGraphView::OnDraw(pDC);
}

void CTuningCurves3DView::OnSize(UINT nType, int cx, int cy) {
  WKGraphView::OnSize(nType, cx, cy);
  SetFrameCaption(this, "3D Tuning Curves");
}

void CTuningCurves3DView::OnContextMenu(CWnd*, CPoint point) { TrackViewMenu(this, IDR_GRAPH_MENU, point); }

// The wizard gets the live chart itself; unlike the selected curve's dialog, nothing is written to
// the document here.
void CTuningCurves3DView::OnProperties() { RunChartWizard(this, &m_chart, "3D Turning Curves"); }
