// The histogram grid: each unit's peri-event histogram for the selected
// trigger event, with the response and background windows marked.
#include "GridViewBase.h"
#include "ViewPropDlgs.h"
#include "ZylView.h"
#include "view_common.h"
#include "views_resource.h"

#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <mutex>

using namespace quilex::sorvane;
using namespace quilex::sorvane::views;

IMPLEMENT_DYNCREATE(CPEHGridView, CGridViewBase)

BEGIN_MESSAGE_MAP(CPEHGridView, CGridViewBase)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_SHOW_NUMERICAL_VIEW, OnShowNumericalView)
ON_COMMAND(ID_VIEW_PROPERTIES, OnProperties)
END_MESSAGE_MAP()

CPEHGridView::CPEHGridView() {
  m_strCaption = "Peri-Event Histograms";
  m_zeroPen.CreatePen(PS_DASH, 1, RGB(255, 255, 255));
  // The window pens start from the default colours and are made again once OnUpdate has read the
  // document's.
  MakePens();
}

CPEHGridView::~CPEHGridView() = default;

// Must run after a change of m_crResponsePen or m_crBkgPen, as a pen keeps the colour it was
// created with.
void CPEHGridView::MakePens() {
  m_responsePen.DeleteObject();
  m_responsePen.CreatePen(PS_SOLID, 1, m_crResponsePen);
  m_bkgPen.DeleteObject();
  m_bkgPen.CreatePen(PS_SOLID, 1, m_crBkgPen);
}

// The cells show the selected event's histograms, the one the caption
// names; with no event selected they show none.
int CPEHGridView::ShownEvent() const {
  SorvaneEngine* engine = EngineOf(this);
  return engine ? engine->GetSelectedEvent() : -1;
}

void CPEHGridView::TakeHistograms() {
  SorvaneEngine* engine = EngineOf(this);
  SorvaneDocCore* doc = DocOf(this);
  if (!engine || !doc) {
    m_histos.Clear();
    return;
  }
  int event = ShownEvent();
  // An index past the end of the event list is treated as no selection.
  if (event >= doc->GetEventCount()) event = -1;
  m_histos.Take(*engine, event, doc->GetUnitCount());
}

// The caption is stored as well as shown, because the base class's OnDraw sets the frame caption
// from m_strCaption again.
void CPEHGridView::UpdateCaption() {
  m_strCaption = HistogramsCaption(this);
  SetFrameCaption(this, m_strCaption);
}

void CPEHGridView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  SorvaneDocCore* doc = DocOf(this);
  // The base OnInitialUpdate sends hint 0 before it makes the layout and sets m_bInitialised, so
  // the layout already uses the flags read here. Afterwards the view's own values count, and
  // OnProperties writes changes back to the document.
  if (doc && !m_bInitialised) {
    // The settings the view starts from (before its first paint).
    m_crBar = doc->m_barColorPEHGrid;
    m_crBackground = doc->m_bkgColorPEHGrid;
    m_bAutoLayout = doc->m_bAutoLayoutPEHGrid;
    m_bLabelUnits = doc->m_bLabelUnitsPEHGrid;
    m_bRowMajor = doc->m_bRowMajorPEHGrid;
    m_bSingleScale = doc->m_bSingleScalePEHGrid;
    m_crResponsePen = doc->m_crResponseRangeColor;
    m_crBkgPen = doc->m_crBkgResponseRangeColor;
    MakePens();
  }
  switch (lHint) {
    case 0:  // the initial update
      TakeHistograms();
      Invalidate(FALSE);
      break;
    case 2:
      UpdateCaption();
      if (doc && doc->GetUnitCount() > 0 && ShownEvent() >= 0) {
        TakeHistograms();
        Invalidate(FALSE);
      }
      break;
    case 3: UpdateCaption(); break;
    case 5:
      // The layout comes first, since the unit count may have changed and the paint places the new
      // copies by it.
      if (doc) LayoutForUnits(doc->GetUnitCount());
      TakeHistograms();
      Invalidate(FALSE);
      break;
    case 7:
      m_iEventPos = 0;
      if (doc) LayoutForUnits(doc->GetUnitCount());
      TakeHistograms();
      Invalidate(FALSE);
      break;
    case 8:
    case 14:
      TakeHistograms();
      Invalidate(FALSE);
      break;
    case 15:
    case 16:
      // The builder may have started afresh (reset, binning): no copy of
      // its old counts is shown any more.
      TakeHistograms();
      Invalidate(FALSE);
      break;
    case 9:
      UpdateCaption();
      TakeHistograms();
      Invalidate(FALSE);
      break;
    case 1:
    case 4:
    case 6:
    case 10:
    case 11:
    case 12: UpdateCaption(); break;
    default: break;
  }
}

void CPEHGridView::DrawAllCells(CDC* pDC) {
  // The common scale comes from the whole set of copies, not from the cells shown, so a partial
  // repaint matches the cells already on screen. It must be set before the loop, because DrawCell
  // leaves m_dYScale alone in this mode.
  if (m_bSingleScale && !m_histos.counts.empty()) {
    CRect cell;
    CellRect(0, 0, cell);
    m_dYScale = PehSingleScale(cell.Height(), m_histos.Largest());
  }
  for (int r = m_shown.r0; r <= m_shown.r1; ++r)
    for (int c = m_shown.c0; c <= m_shown.c1; ++c) DrawCell(pDC, c, r);
}

void CPEHGridView::DrawCell(CDC* pDC, int column, int row) {
  CRect cell;
  CellRect(column, row, cell);
  // The fill comes before the checks so that a cell without a unit or histogram still gets its
  // background in the new bitmap.
  pDC->FillSolidRect(&cell, m_crBackground);
  SorvaneDocCore* doc = DocOf(this);
  const int k = UnitAtCell(column, row);
  if (!doc || k < 0 || !m_histos.Has(k)) return;
  const std::vector<uint16_t>& counts = m_histos.counts[k];
  // The copy holds the bins the builder had; the document may have a new
  // binning already (the next hint brings new copies).
  const int nBins = static_cast<int>(counts.size());
  if (nBins <= 0) return;
  // Labels take the bottom 12 pixels, so the bars and vertical lines end above them.
  const int y0 = m_bLabelUnits ? cell.bottom - 12 : cell.bottom;
  // Each cell is scaled to its own tallest bin here, so bar heights can't be compared between
  // cells.
  if (!m_bSingleScale) {
    unsigned g = 0;
    for (uint16_t c : counts) g = std::max<unsigned>(g, c);
    m_dYScale = PehCellScale(cell.Height(), m_bLabelUnits, g);
  }
  m_dBinWidth = static_cast<double>(cell.Width()) / nBins;
  const BinWindow response =
      ResolveWindow(doc->m_iDefaultResponseRangeMinBin, doc->m_iDefaultResponseRangeMaxBin, nBins - 1);
  const BinWindow background = ResolveWindow(doc->m_iBkgResponseRangeMinBin, doc->m_iBkgResponseRangeMaxBin, nBins);
  const bool showResponse = doc->m_bShowResponseWindow;
  const bool showBackground = doc->m_TCBackgrounding == 2 && doc->m_bShowBkgResponseWindow;
  // Edges are computed from the bin index, not by adding rounded widths, so rounding doesn't build
  // up and neighbours share an edge. In a cell 100 pixels wide with 40 bins the width is 2.5, and
  // the first bins span 0 to 2, 2 to 5 and 5 to 7.
  for (int i = 0; i < nBins; ++i) {
    int left = cell.left + static_cast<int>(i * m_dBinWidth);
    int right = cell.left + static_cast<int>((i + 1) * m_dBinWidth);
    int top = y0 - static_cast<int>(counts[i] * m_dYScale);
    COLORREF colour = m_crBar;
    // The response window's colour wins where the two windows overlap.
    if (showResponse && response.Contains(i)) colour = doc->m_crResponseRangeColor;
    else if (showBackground && background.Contains(i)) colour = doc->m_crBkgResponseRangeColor;
    // A bar shorter than one pixel is left out: a count of 2 at a scale of 0.4 gives 0.8, which is
    // cut to 0.
    if (top < y0) pDC->FillSolidRect(left, top, right - left, y0 - top, colour);
  }
  CPen* oldPen = pDC->SelectObject(&m_zeroPen);
  const int32_t window = doc->WindowTicks();
  if (window > 0) {
    int x = cell.left + static_cast<int>(cell.Width() * (0.0 - doc->PreEventTicks()) / window);
    pDC->MoveTo(x, cell.top);
    pDC->LineTo(x, y0);
  }
  if (showResponse) {
    pDC->SelectObject(&m_responsePen);
    int x1 = cell.left + static_cast<int>(response.first * m_dBinWidth);
    // The last bin belongs to the window, so the closing line goes to that bin's right edge: last
    // 9 at a width of 2.5 gives 25.
    int x2 = cell.left + static_cast<int>((response.last + 1) * m_dBinWidth);
    pDC->MoveTo(x1, cell.top);
    pDC->LineTo(x1, y0);
    pDC->MoveTo(x2, cell.top);
    pDC->LineTo(x2, y0);
  }
  if (showBackground) {
    pDC->SelectObject(&m_bkgPen);
    int x1 = cell.left + static_cast<int>(background.first * m_dBinWidth);
    int x2 =
        doc->m_iBkgResponseRangeMaxBin == -1 ? cell.right : cell.left + static_cast<int>(background.last * m_dBinWidth);
    pDC->MoveTo(x1, cell.top);
    pDC->LineTo(x1, y0);
    pDC->MoveTo(x2, cell.top);
    pDC->LineTo(x2, y0);
  }
  // The pens are members that MakePens deletes, so none of them may stay selected in the DC.
  pDC->SelectObject(oldPen);
}

void CPEHGridView::OnContextMenu(CWnd*, CPoint point) { TrackViewMenu(this, IDR_UNITGRID_MENU, point); }

void CPEHGridView::OnShowNumericalView() { MainFrameCommand(ID_OPEN_PERI_NUMER); }

void CPEHGridView::OnProperties() {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return;
  CPEHGridPropDlg dlg(this);
  FillGridDialog(dlg);
  // The window colours and flags are read from the document, unlike the common properties, which
  // FillGridDialog takes from the view.
  dlg.SetColor(IDC_WELL_RESPONSE, doc->m_crResponseRangeColor);
  dlg.SetColor(IDC_WELL_BKG_RESPONSE, doc->m_crBkgResponseRangeColor);
  dlg.m_bShowResponseWindow = doc->m_bShowResponseWindow;
  dlg.m_bShowBkgResponseWindow = doc->m_bShowBkgResponseWindow;
  if (dlg.DoModal() != IDOK) return;
  TakeGridDialog(dlg);
  if (dlg.Color(IDC_WELL_RESPONSE) != doc->m_crResponseRangeColor ||
      dlg.Color(IDC_WELL_BKG_RESPONSE) != doc->m_crBkgResponseRangeColor) {
    doc->m_crResponseRangeColor = dlg.Color(IDC_WELL_RESPONSE);
    doc->m_crBkgResponseRangeColor = dlg.Color(IDC_WELL_BKG_RESPONSE);
    m_crResponsePen = doc->m_crResponseRangeColor;
    m_crBkgPen = doc->m_crBkgResponseRangeColor;
    MakePens();
  }
  doc->m_bShowResponseWindow = dlg.m_bShowResponseWindow != 0;
  doc->m_bShowBkgResponseWindow = dlg.m_bShowBkgResponseWindow != 0;
  // The view's settings go back to the document, where OnUpdate of a histogram grid opened later
  // picks them up.
  doc->m_bAutoLayoutPEHGrid = m_bAutoLayout;
  doc->m_bLabelUnitsPEHGrid = m_bLabelUnits;
  doc->m_bRowMajorPEHGrid = m_bRowMajor;
  doc->m_bSingleScalePEHGrid = m_bSingleScale;
  doc->m_barColorPEHGrid = m_crBar;
  doc->m_bkgColorPEHGrid = m_crBackground;
  Invalidate(FALSE);
}
