// The histogram table (one row per unit, one column per bin) and the
// tuning-curve table (one row per unit, one column per event).
#include "ZylGridView.h"
#include "view_common.h"

#include <sorvane/histoizer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <algorithm>
#include <mutex>

using namespace quilex::sorvane;
using namespace quilex::sorvane::views;

namespace {

// Each unit's name as stored (no default name is built), by ordinal.
std::vector<std::string> UnitNames(SorvaneDocCore& doc, int n) {
  // Names land by ordinal, not list position: with ordinals 2, 0, 1 the first unit's name goes to
  // slot 2. An ordinal outside 0 to n - 1 is dropped, and a slot left unfilled stays an empty
  // string.
  std::vector<std::string> names(n);
  std::lock_guard<std::recursive_mutex> lock(doc.m_csUnits);
  for (int i = 0; i < n && i < static_cast<int>(doc.m_unitDefs.size()); ++i) {
    const UnitDef* u = doc.m_unitDefs[i];
    if (u->m_iOrdinal >= 0 && u->m_iOrdinal < n) names[u->m_iOrdinal] = u->m_strName;
  }
  return names;
}

// Rows are numbered by ordinal while the engine selects by list position, so the ordinal is
// converted first; one that isn't found leaves the selection alone.
void SelectUnitByOrdinal(CView* view, int ordinal) {
  SorvaneDocCore* doc = DocOf(view);
  SorvaneEngine* engine = EngineOf(view);
  int position = -1;
  if (doc && engine && doc->UnitByOrdinal(ordinal, &position)) engine->SetSelectedUnit(position);
}

}  // namespace

// ---- peri-event histograms ------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPeriNumerView, CZylGridView)

CPeriNumerView::CPeriNumerView() = default;

void CPeriNumerView::SelectFromRow(int ordinal) { SelectUnitByOrdinal(this, ordinal); }

// Column 0 holds the selection mark, column 1 the name, and bin b sits in column b + 2. The count
// excludes column 0, so 50 bins give 51 columns and the last bin is in column 51.
void CPeriNumerView::SetUpColumns() {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return;
  const int bins = std::max(doc->m_NHistoBins, 0);
  m_nColCount = bins + 1;
  m_nRowCount = doc->GetUnitCount();
  SetColCount(static_cast<DWORD>(m_nColCount), 0);
  SetRowCount(static_cast<DWORD>(m_nRowCount), 0);
}

void CPeriNumerView::OnInitialUpdate() {
  CZylGridView::OnInitialUpdate();
  SetFrameCaption(this, Caption());
  SizeParentFrame(this, 400, 300, false);
  SorvaneDocCore* doc = DocOf(this);
  // Updating is locked while the table is shaped. The earlier lock state is put back afterwards
  // instead of a plain unlock, so that an outer lock survives.
  const BOOL old = LockUpdate(TRUE);
  SetUpColumns();
  const int bins = doc ? std::max(doc->m_NHistoBins, 0) : 0;
  SetColWidth(0, 0, 20, nullptr, 0, 0);
  SetColWidth(1, 1, 100, nullptr, 0, 0);
  if (bins > 1) SetColWidth(2, static_cast<DWORD>(bins + 1), 30, nullptr, 0, 0);
  SetCellText(0, 1, "Unit");
  SetCellText(0, 2, "Counts");
  if (bins > 1) SetCoveredCellsRowCol(0, 2, 0, static_cast<DWORD>(bins + 1), 0, 0);
  LockUpdate(old);
  Redraw(GX_UPDATENOW);
  Fill();
}

// The table names no histograms in the plural until an event is selected.
CString CPeriNumerView::Caption() const { return HistogramsCaption(this, "Peri-Event Histogram"); }

void CPeriNumerView::OnDraw(CDC* pDC) {
  CZylGridView::OnDraw(pDC);
  SetFrameCaption(this, Caption());
}

void CPeriNumerView::Fill() {
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  if (!doc || !engine || !engine->m_pHistoizer) return;
  // The grid gets its rows in SetUpColumns, so units added since then have no row yet and are left
  // out.
  const int n = std::min(doc->GetUnitCount(), static_cast<int>(GetRowCount()));
  if (n <= 0) return;
  int event = engine->GetSelectedEvent();
  if (event >= doc->GetEventCount()) event = -1;
  // Copies of the builder's counts, by unit ordinal.
  HistogramSet histos;
  histos.Take(*engine, event, n);
  std::vector<int> ordinalOf(n, -1);
  {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    for (int i = 0; i < n && i < static_cast<int>(doc->m_unitDefs.size()); ++i)
      ordinalOf[i] = doc->m_unitDefs[i]->m_iOrdinal;
  }
  // The copies are indexed by list position and the rows by ordinal: a unit at position 0 with
  // ordinal 2 is written to row 3, as row 0 is the heading. The pointers look into histos, which
  // must stay unchanged until the loop below ends.
  std::vector<const std::vector<uint16_t>*> byOrdinal(n, nullptr);
  for (int i = 0; i < n; ++i)
    if (ordinalOf[i] >= 0 && ordinalOf[i] < n && histos.Has(i)) byOrdinal[ordinalOf[i]] = &histos.counts[i];
  const std::vector<std::string> names = UnitNames(*doc, n);
  const int selected = engine->GetSelectedUnitOrdinal();
  const DWORD lastCol = GetColCount();
  const BOOL old = LockUpdate(TRUE);
  for (int i = 0; i < n; ++i) {
    SetCellText(i + 1, 0, i == selected ? ">>" : " ");
    SetCellText(i + 1, 1, names[i].c_str());
    if (!byOrdinal[i]) continue;
    const std::vector<uint16_t>& h = *byOrdinal[i];
    // The copy can hold more bins than the grid has columns if the binning changed before
    // SetUpColumns ran; with 51 columns the last bin written is b = 49.
    for (size_t b = 0; b < h.size() && b + 2 <= lastCol; ++b)
      SetCellNumber(i + 1, static_cast<DWORD>(b + 2), static_cast<int>(h[b]));
  }
  LockUpdate(old);
  Redraw(GX_INVALIDATE);
}

void CPeriNumerView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (!m_bInitialised) return;
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  switch (lHint) {
    case 3:
      if (doc && engine && engine->GetSelectedEvent() >= 0) {
        SetFrameCaption(this, Caption());
        if (doc->GetUnitCount() > 0) Fill();
      }
      break;
    case 6:
      // Fill writes no further than the grid's present rows and columns, so the grid must be
      // resized first.
      SetUpColumns();
      Fill();
      break;
    case 8:
    case 14:
    case 15: Fill(); break;
    case 16: Invalidate(); break;
    default: break;
  }
}

// ---- tuning curves -----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTCNumerView, CZylGridView)

CTCNumerView::CTCNumerView() = default;

void CTCNumerView::SelectFromRow(int ordinal) { SelectUnitByOrdinal(this, ordinal); }

// Means lie unit by unit: with 5 responses, unit 2 and response 3 read index 2 * 5 + 3 = 13. Both
// arguments are ordinals, and anything outside the ranges of the last statistics taken reads as 0.
double CTCNumerView::Mean(int unit, int response) const {
  if (unit < 0 || response < 0 || unit >= m_nUnits || response >= m_nResponses) return 0.0;
  return m_mean[static_cast<size_t>(unit) * m_nResponses + response];
}

void CTCNumerView::SetUpColumns() {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return;
  const int cols = doc->GetEventCount() + 1;
  const int rows = doc->GetUnitCount();
  m_nColCount = cols;
  m_nRowCount = rows;
  SetColCount(static_cast<DWORD>(cols), 0);
  SetRowCount(static_cast<DWORD>(rows), 0);
  // Without an event or a unit there is nothing to head, and with cols at 1 the column range from
  // 2 to cols would run backwards.
  if (cols < 2 || rows < 1) return;
  SetColWidth(0, 0, 20, nullptr, 0, 0);
  SetColWidth(1, 1, 100, nullptr, 0, 0);
  SetColWidth(2, static_cast<DWORD>(cols), 100, nullptr, 0, 0);
  SetCellText(0, 1, "Unit");
  std::lock_guard<std::recursive_mutex> lock(doc->m_csEvents);
  // The event count is read again under the lock because the list may have changed since the
  // columns were counted; both bounds must hold.
  for (int k = 0; k + 2 <= cols && k < doc->GetEventCount(); ++k)
    if (EventDef* e = doc->GetEventDef(k)) SetCellText(0, static_cast<DWORD>(2 + k), e->DisplayName().c_str());
}

void CTCNumerView::OnInitialUpdate() {
  CZylGridView::OnInitialUpdate();
  SetFrameCaption(this, "Tuning Curves (Numerical)");
  SizeParentFrame(this, 400, 300, false);
  const BOOL old = LockUpdate(TRUE);
  SetUpColumns();
  LockUpdate(old);
  Redraw(GX_UPDATENOW);
  FillCells();
}

void CTCNumerView::OnDraw(CDC* pDC) {
  SetFrameCaption(this, "Tuning Curves (Numerical)");
  CZylGridView::OnDraw(pDC);
}

void CTCNumerView::TakeStatistics() {
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  if (!doc || !engine) return;
  m_nUnits = doc->GetUnitCount();
  m_nResponses = doc->GetResponseCount();
  // The tables are zeroed before the read, so no figure from an earlier shape survives a failed
  // one. The product is formed in size_t to keep it from overflowing int.
  m_mean.assign(static_cast<size_t>(std::max(m_nUnits, 0)) * std::max(m_nResponses, 0), 0.0);
  m_spread.assign(m_mean.size(), 0.0);
  m_count.assign(std::max(m_nResponses, 0), 0);
  ResponseTable table;
  if (!ReadNewestResponses(*engine, *doc, table)) return;
  // The response table goes by list position while the stored means go by ordinal; a unit without
  // an ordinal here keeps -1 and is skipped below.
  std::vector<int> unitOrdinal(table.units, -1);
  {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    for (int j = 0; j < table.units && j < static_cast<int>(doc->m_unitDefs.size()); ++j)
      unitOrdinal[j] = doc->m_unitDefs[j]->m_iOrdinal;
  }
  for (int i = 0; i < table.responses; ++i) {
    const int r = table.ordinal[i];
    if (!table.valid[i] || r < 0 || r >= m_nResponses) continue;
    for (int j = 0; j < table.units; ++j) {
      const int u = unitOrdinal[j];
      if (u < 0 || u >= m_nUnits) continue;
      m_mean[static_cast<size_t>(u) * m_nResponses + r] = table.Mean(i, j);
      m_spread[static_cast<size_t>(u) * m_nResponses + r] = table.Spread(i, j);
      m_count[r] = static_cast<int>(table.Count(i, j));
    }
  }
  FillCells();
}

void CTCNumerView::FillCells() {
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  if (!doc || !engine || !engine->m_pHistoizer) return;
  const int n = std::min(doc->GetUnitCount(), static_cast<int>(GetRowCount()));
  if (n <= 0) return;
  const std::vector<std::string> names = UnitNames(*doc, n);
  const int selected = engine->GetSelectedUnitOrdinal();
  const DWORD cols = GetColCount();
  const BOOL old = LockUpdate(TRUE);
  // Columns follow events and means follow response ordinals: column 2 shows response 0 and column
  // 4 response 2. A selected ordinal below 0 marks no row.
  for (int g = 0; g < n; ++g) {
    SetCellText(g + 1, 0, g == selected ? ">>" : " ");
    SetCellText(g + 1, 1, names[g].c_str());
    for (DWORD c = 2; c <= cols; ++c) SetCellNumber(g + 1, c, Mean(g, static_cast<int>(c) - 2));
  }
  LockUpdate(old);
  Redraw(GX_INVALIDATE);
}

void CTCNumerView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (!m_bInitialised) return;
  // Hint 3 alone reads new statistics. The others work from the stored ones, so after a resize by
  // hint 4 or 5 the figures are still those last taken.
  switch (lHint) {
    case 3: TakeStatistics(); break;
    case 4:
    case 5:
      SetUpColumns();
      FillCells();
      break;
    case 8:
    case 14:
    case 15: FillCells(); break;
    case 16: Invalidate(); break;
    default: break;
  }
}
