// The tuning-curve grid: each unit's mean response to every response
// definition as bars, with optional error bars.
#include "GridViewBase.h"
#include "ViewPropDlgs.h"
#include "ZylView.h"
#include "view_common.h"
#include "views_resource.h"

#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace quilex::sorvane;
using namespace quilex::sorvane::views;

IMPLEMENT_DYNCREATE(CTCGridView, CGridViewBase)

BEGIN_MESSAGE_MAP(CTCGridView, CGridViewBase)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_SHOW_NUMERICAL_VIEW, OnShowNumericalView)
ON_COMMAND(ID_VIEW_PROPERTIES, OnProperties)
END_MESSAGE_MAP()

CTCGridView::CTCGridView() {
  m_strCaption = "Tuning Curves";
  m_errorBarPen.CreatePen(PS_SOLID, 1, m_crErrorBar);
}

CTCGridView::~CTCGridView() = default;

// A flat array holds one row per unit, so with 5 ordinals unit 2, ordinal 1 sits at 2 * 5 + 1 =
// 11. The unit limit is m_nUnitsWithData, not the array's size; a pair out of range reads as 0.0.
double CTCGridView::Mean(int unit, int ordinal) const {
  if (unit < 0 || ordinal < 0 || ordinal >= m_nOrdinals || unit >= m_nUnitsWithData) return 0.0;
  return m_mean[static_cast<size_t>(unit) * m_nOrdinals + ordinal];
}

double CTCGridView::Spread(int unit, int ordinal) const {
  if (unit < 0 || ordinal < 0 || ordinal >= m_nOrdinals || unit >= m_nUnitsWithData) return 0.0;
  return m_spread[static_cast<size_t>(unit) * m_nOrdinals + ordinal];
}

// True only in background mode 1; in the other modes the background definition is drawn and scaled
// like the rest.
bool CTCGridView::IsBackground(int ordinal) const {
  SorvaneDocCore* doc = DocOf(this);
  return doc && doc->m_TCBackgrounding == 1 && ordinal == doc->m_iBkgVar;
}

// A background bar that isn't drawn is kept out of the range too, so it can't squeeze the others.
void CTCGridView::Extent(int unit, TcExtent& e) const {
  for (int i = 0; i < m_nOrdinals; ++i)
    if (!IsBackground(i)) e.Add(Mean(unit, i), Spread(unit, i));
}

void CTCGridView::FillFromResponses() {
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  if (!doc || !engine) return;
  ResponseTable table;
  const int units = doc->GetUnitCount();
  const int responses = doc->GetResponseCount();
  // Cleared first: a definition without a record shows 0.
  m_nOrdinals = responses;
  m_mean.assign(static_cast<size_t>(std::max(units, 0)) * std::max(responses, 0), 0.0);
  m_spread.assign(m_mean.size(), 0.0);
  // Lowered before the read can fail: the arrays have just been resized, and Mean and Spread check
  // their index against this limit. It is raised only once the rows are filled.
  m_nUnitsWithData = std::min(m_nUnitsWithData, units);
  if (!ReadNewestResponses(*engine, *doc, table)) return;
  for (int i = 0; i < table.responses; ++i) {
    const int ordinal = table.ordinal[i];
    if (!table.valid[i] || ordinal < 0 || ordinal >= m_nOrdinals) continue;
    for (int j = 0; j < table.units && j < units; ++j) {
      m_mean[static_cast<size_t>(j) * m_nOrdinals + ordinal] = table.Mean(i, j);
      m_spread[static_cast<size_t>(j) * m_nOrdinals + ordinal] = table.Spread(i, j);
    }
  }
  m_nUnitsWithData = units;
  Invalidate(FALSE);
}

void CTCGridView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  SorvaneDocCore* doc = DocOf(this);
  // Until m_bInitialised is set, an update takes over the document's settings whatever its hint. A
  // pen's colour is fixed at creation, so the old pen is deleted and a new one made.
  if (doc && !m_bInitialised) {
    m_crBar = doc->m_barColorTCGrid;
    m_crBackground = doc->m_bkgColorTCGrid;
    m_crErrorBar = doc->m_errorBarColorTCGrid;
    m_bAutoLayout = doc->m_bAutoLayoutTCGrid;
    m_bLabelUnits = doc->m_bLabelUnitsTCGrid;
    m_bRowMajor = doc->m_bRowMajorTCGrid;
    m_bSingleScale = doc->m_bSingleScaleTCGrid;
    m_bShowErrorBars = doc->m_bShowErrorBarsTCGrid;
    m_errorBarPen.DeleteObject();
    m_errorBarPen.CreatePen(PS_SOLID, 1, m_crErrorBar);
  }
  switch (lHint) {
    case 3: FillFromResponses(); break;
    case 5:
      if (doc) LayoutForUnits(doc->GetUnitCount());
      break;
    case 7:
      m_iEventPos = 0;
      if (doc) LayoutForUnits(doc->GetUnitCount());
      break;
    case 8:
    case 14:
    case 16: Invalidate(FALSE); break;
    default: break;
  }
}

void CTCGridView::DrawAllCells(CDC* pDC) {
  // One scale for the whole grid: DrawCell uses m_dYOffset and m_dYScale as left here, so this
  // must run before the loop. Twelve pixels are held back with or without labels: a cell 112 high
  // and a range of 50 give a scale of 2. A range of 0 gives scale 0 instead of a division by zero.
  if (m_bSingleScale && m_nUnitsWithData > 0) {
    TcExtent e;
    for (int u = 0; u < m_nUnitsWithData; ++u) Extent(u, e);
    SorvaneDocCore* doc = DocOf(this);
    m_dYOffset = doc && doc->m_TCBackgrounding != 0 ? e.lo : 0.0;
    CRect cell;
    CellRect(0, 0, cell);
    const double range = e.hi - m_dYOffset;
    m_dYScale = range == 0 ? 0.0 : (cell.Height() - 12) / range;
  }
  for (int r = m_shown.r0; r <= m_shown.r1; ++r)
    for (int c = m_shown.c0; c <= m_shown.c1; ++c) DrawCell(pDC, c, r);
}

void CTCGridView::DrawCell(CDC* pDC, int column, int row) {
  CRect cell;
  CellRect(column, row, cell);
  pDC->FillSolidRect(&cell, m_crBackground);
  SorvaneDocCore* doc = DocOf(this);
  const int k = UnitAtCell(column, row);
  if (!doc || k < 0 || k >= m_nUnitsWithData || m_nOrdinals <= 0) return;
  const int y0 = m_bLabelUnits ? cell.bottom - 12 : cell.bottom;
  const int usable = m_bLabelUnits ? cell.Height() - 12 : cell.Height();
  if (!m_bSingleScale) {
    TcExtent e;
    Extent(k, e);
    m_dYOffset = doc->m_TCBackgrounding != 0 ? e.lo : 0.0;
    // The extra tenth is headroom: with 110 usable pixels and a range of 50 the scale is 110 / 55
    // = 2, and the tallest bar takes 100 of them.
    const double range = (e.hi - m_dYOffset) * 1.1;
    m_dYScale = range == 0 ? 0.0 : usable / range;
  }
  m_dSlotWidth = static_cast<double>(cell.Width()) / m_nOrdinals;
  // Caps reach at most 3 pixels to each side and shrink in narrow slots: a slot 5 wide gives
  // floor(2.5) = 2, one 20 wide gives 3.
  const int cap = std::floor(m_dSlotWidth * 0.5) <= 2 ? static_cast<int>(std::floor(m_dSlotWidth * 0.5)) : 3;
  // The row of the value zero. With an offset of -5 and a scale of 2 it lies 10 pixels above y0; a
  // mean of 10 then ends 30 above y0 and a mean of -3 only 4 above, so negative bars hang below
  // the line.
  const int yz = y0 + static_cast<int>(std::floor(m_dYOffset * m_dYScale));
  CPen* oldPen = pDC->SelectObject(&m_errorBarPen);
  pDC->MoveTo(cell.left, yz);
  pDC->LineTo(cell.right, yz);
  // Counts drawn bars only, so those after a skipped background close up its gap. The slot width
  // still counts the background, which leaves one slot free at the right.
  int j = 0;
  for (int i = 0; i < m_nOrdinals; ++i) {
    if (IsBackground(i)) continue;
    const double mean = Mean(k, i);
    const int left = cell.left + static_cast<int>(j * m_dSlotWidth);
    const int right = cell.left + static_cast<int>((j + 1) * m_dSlotWidth);
    const int top = y0 - static_cast<int>((mean - m_dYOffset) * m_dYScale);
    if (top != yz) pDC->FillSolidRect(left, std::min(top, yz), right - left, std::abs(yz - top), m_crBar);
    if (m_bShowErrorBars) {
      const int half = static_cast<int>(std::floor(Spread(k, i) * m_dYScale));
      const int x = (left + right) / 2;
      // Stops the lower whisker at y0, so it doesn't run into the label strip.
      const int lower = std::min(y0, top + half);
      pDC->MoveTo(x, lower);
      pDC->LineTo(x, top - half);
      pDC->MoveTo(x - cap, lower);
      pDC->LineTo(x + cap + 1, lower);
      pDC->MoveTo(x - cap, top - half);
      pDC->LineTo(x + cap + 1, top - half);
    }
    ++j;
  }
  // The pen must be out of the device context before OnUpdate or OnProperties deletes it.
  pDC->SelectObject(oldPen);
}

void CTCGridView::OnContextMenu(CWnd*, CPoint point) { TrackViewMenu(this, IDR_UNITGRID_MENU, point); }

void CTCGridView::OnShowNumericalView() { MainFrameCommand(ID_OPEN_TC_NUMER); }

void CTCGridView::OnProperties() {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return;
  CTCGridViewPropDlg dlg(this);
  FillGridDialog(dlg);
  dlg.SetColor(IDC_WELL_LINE, m_crErrorBar);
  dlg.m_bShowErrorBars = m_bShowErrorBars;
  if (dlg.DoModal() != IDOK) return;
  // The members are brought up to date first, since the lines below copy them to the document,
  // from which a new view takes its settings.
  TakeGridDialog(dlg);
  m_bShowErrorBars = dlg.m_bShowErrorBars != 0;
  if (dlg.Color(IDC_WELL_LINE) != m_crErrorBar) {
    m_crErrorBar = dlg.Color(IDC_WELL_LINE);
    doc->m_errorBarColorTCGrid = m_crErrorBar;
    m_errorBarPen.DeleteObject();
    m_errorBarPen.CreatePen(PS_SOLID, 1, m_crErrorBar);
  }
  doc->m_bAutoLayoutTCGrid = m_bAutoLayout;
  doc->m_bLabelUnitsTCGrid = m_bLabelUnits;
  doc->m_bRowMajorTCGrid = m_bRowMajor;
  doc->m_bSingleScaleTCGrid = m_bSingleScale;
  doc->m_barColorTCGrid = m_crBar;
  doc->m_bkgColorTCGrid = m_crBackground;
  doc->m_bShowErrorBarsTCGrid = m_bShowErrorBars;
  Invalidate(FALSE);
}
