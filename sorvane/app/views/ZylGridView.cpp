/*
 * Puts a common look and input handling on the grid control and builds the unit and event activity
 * tables on it. WindowProc lets the grid handle sizing, double clicks and button releases first
 * and then calls virtual hooks, which the tables override to fit columns or select an item. Fill
 * copies names and counters under a lock, then writes the cells. Rows follow display ordinals (row
 * = ordinal + 1), while the document's lists and the engine's selection setters go by list
 * position, so both directions need a conversion.
 */
#include "ZylGridView.h"

#include "view_common.h"
#include "views_resource.h"

#include <platform/menu.h>
#include <platform/printing.h>

#include <grid/gxstyle.h>

#include <sorvane/histoizer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

using namespace quilex::sorvane;
using namespace quilex::sorvane::views;

IMPLEMENT_DYNAMIC(CZylGridView, CGXGridView)

BEGIN_MESSAGE_MAP(CZylGridView, CGXGridView)
ON_COMMAND(ID_SELECT_ALL_CELLS, OnSelectAll)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CZylGridView::CZylGridView() : m_wMenuId(IDR_TABLE_MENU) {}
CZylGridView::~CZylGridView() = default;

void CZylGridView::OnInitialUpdate() {
  // The flag is false only until the first run completes, so a repeated initial update does not
  // attach the plug-in again.
  if (!m_bInitialised) AttachWheelPlugin();
  CGXGridView::OnInitialUpdate();
  CGXGridParam* param = GetParam();
  if (param) param->m_bUndoEnabled = FALSE;
  CGXFont normal;
  normal.SetWeight(400);
  CGXStyle header;
  header.SetFont(normal);
  ChangeRowHeaderStyle(header);
  ChangeColHeaderStyle(header);
  if (param) {
    param->SetColDragMove(FALSE);
    param->SetRowDragMove(FALSE);
    param->SetRowResizeMode(0);
    param->m_bNumberedRowHeaders = FALSE;
    param->m_bNumberedColHeaders = FALSE;
  }
  // Set after the base grid's own set-up; drawing, the resize hook and the tables' hint handling
  // do nothing until then.
  m_bInitialised = true;
}

void CZylGridView::OnDraw(CDC* pDC) {
  if (m_bInitialised) CGXGridView::OnDraw(pDC);
}

BOOL CZylGridView::OnPreparePrinting(CPrintInfo* pInfo) { return CGXGridView::OnPreparePrinting(pInfo); }

void CZylGridView::SetCellText(DWORD row, DWORD col, LPCTSTR text) {
  m_cellStyle.SetValue(text);
  SetStyleRange(CGXCellRange(row, col), &m_cellStyle, 0, 0, nullptr, GX_UPDATENOW, 0);
}

void CZylGridView::SetCellNumber(DWORD row, DWORD col, int value) {
  char text[16];
  *std::to_chars(text, text + sizeof text - 1, value).ptr = 0;
  SetCellText(row, col, text);
}

void CZylGridView::SetCellNumber(DWORD row, DWORD col, double value) {
  // the same text as printf's "%f" (six places); not-a-number and the
  // infinities are written as printf writes them
  char text[400];
  // The longest finite value fits: a sign, 309 digits, the point and six places make 317
  // characters, with one byte held back for the closing zero.
  auto [end, error] = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
  if (!std::isfinite(value) || error != std::errc()) {
    CString s;
    s.Format("%f", value);
    SetCellText(row, col, s);
    return;
  }
  *end = 0;
  SetCellText(row, col, text);
}

LRESULT CZylGridView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RBUTTONDOWN: {
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      CPoint screen = pt;
      ClientToScreen(&screen);
      CMenu menu;
      if (menu.LoadMenu(m_wMenuId))
        if (CMenu* popup = menu.GetSubMenu(0))
          popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x + 5, screen.y + 5, this);
      return CGXGridView::WindowProc(message, wParam, lParam);
    }
    case WM_SIZE: {
      LRESULT r = CGXGridView::WindowProc(message, wParam, lParam);
      CWnd::GetClientRect(&m_rcClient);
      if (m_bInitialised) AfterSize(LOWORD(lParam), HIWORD(lParam));
      return r;
    }
    case WM_LBUTTONDBLCLK: {
      // The grid goes first because OnDoubleClick reads the row selection, which has to reflect
      // this click.
      LRESULT r = CGXGridView::WindowProc(message, wParam, lParam);
      OnDoubleClick(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return r;
    }
    case WM_LBUTTONUP: {
      // The end of a user's column drag.
      const int mode = m_nTrackingMode;
      // Mode and column are copied before the grid handles the button-up, which ends the drag; the
      // width is read afterwards, when the new one is in place.
      const DWORD col = m_nTrackCol;
      LRESULT r = CGXGridView::WindowProc(message, wParam, lParam);
      if (mode == 1) AfterColumnResize(col, GetColWidth(col));
      return r;
    }
    default: return CGXGridView::WindowProc(message, wParam, lParam);
  }
}

void CZylGridView::OnDoubleClick(CPoint point) {
  DWORD row = 0, col = 0;
  if (HitTest(point, &row, &col) == GX_NOHIT) return;
  CDWordArray rows;
  // The hit test only rules out clicks that hit nothing; the row comes from the selection, which
  // must hold exactly one. Grid row 3 gives ordinal 2; row 0 gives -1 and is ignored.
  if (GetSelectedRows(rows, TRUE, TRUE) != 1) return;
  const int k = static_cast<int>(rows[0]) - 1;
  if (k >= 0) SelectFromRow(k);
}

void CZylGridView::OnEditCopy() { Copy(); }
void CZylGridView::OnEditCut() { Cut(); }
void CZylGridView::OnEditPaste() { Paste(); }

void CZylGridView::OnSelectAll() { SelectRange(CGXCellRange(1, 1, GetRowCount(), GetColCount())); }

// ---- activity tables ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCountNumerViewBase, CZylGridView)
IMPLEMENT_DYNCREATE(CEventCountNumerView, CCountNumerViewBase)
IMPLEMENT_DYNCREATE(CUnitCountNumerView, CCountNumerViewBase)

CCountNumerViewBase::CCountNumerViewBase(bool unitTable) : m_bUnitTable(unitTable) {}

int CCountNumerViewBase::ItemCount() const {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return 0;
  return m_bUnitTable ? doc->GetUnitCount() : doc->GetResponseCount();
}

void CCountNumerViewBase::OnInitialUpdate() {
  CZylGridView::OnInitialUpdate();
  SetScrollBarMode(SB_HORZ, 0);
  SizeParentFrame(this, 200, 300, false);
  const BOOL old = LockUpdate(TRUE);
  m_nColCount = 2;
  m_nRowCount = ItemCount();
  SetColCount(2, 0);
  SetRowCount(static_cast<DWORD>(m_nRowCount), 0);
  SetColWidth(0, 0, m_bUnitTable ? 20 : 25, nullptr, 0, 0);
  SetColWidth(1, 1, 100, nullptr, 0, 0);
  SetColWidth(2, 2, 50, nullptr, 0, 0);
  SetCellText(0, 1, m_bUnitTable ? "Unit" : "Event");
  SetCellText(0, 2, "Count");
  LockUpdate(old);
  Redraw(GX_UPDATENOW);
  Fill();
}

void CCountNumerViewBase::Fill() {
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  if (!doc || !engine || !engine->m_pHistoizer) return;
  // The document may have gained items since the row count was last set, so n is held to the
  // smaller of the two and no cell beyond the grid is written.
  const int n = std::min(ItemCount(), static_cast<int>(GetRowCount()));
  if (n <= 0) return;
  std::vector<uint32_t> counts(n, 0);
  std::vector<std::string> names(n);
  if (m_bUnitTable) {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    for (int i = 0; i < n && i < static_cast<int>(doc->m_unitDefs.size()); ++i) {
      const UnitDef* u = doc->m_unitDefs[i];
      // Counters are asked for by list position i but stored by ordinal: a unit at position 4 with
      // ordinal 0 appears in row 1. An ordinal outside 0..n-1 would index past the vectors, so
      // that unit is left out.
      if (u->m_iOrdinal < 0 || u->m_iOrdinal >= n) continue;
      counts[u->m_iOrdinal] = static_cast<uint32_t>(engine->m_pHistoizer->UnitActivity(i));
      names[u->m_iOrdinal] = u->m_strName;
    }
  } else {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
    for (int i = 0; i < n && i < static_cast<int>(doc->m_varDefs.size()); ++i) {
      const ResponseDef* r = doc->m_varDefs[i];
      if (r->m_iOrdinal < 0 || r->m_iOrdinal >= n) continue;
      counts[r->m_iOrdinal] = static_cast<uint32_t>(engine->m_pHistoizer->EventActivity(i));
      names[r->m_iOrdinal] = r->m_strLabel;
    }
  }
  // The selection is a 0-based ordinal, so ordinal 2 marks row 3. A value of -1 gives row 0, which
  // the loop never reaches, and no row is marked.
  const int selected = m_bUnitTable ? engine->GetSelectedUnitOrdinal() : engine->GetSelectedResponseOrdinal();
  const BOOL old = LockUpdate(TRUE);
  for (int r = 1; r <= n; ++r) {
    SetCellText(r, 0, r == selected + 1 ? ">>" : " ");
    SetCellText(r, 1, names[r - 1].c_str());
    SetCellNumber(r, 2, static_cast<int>(counts[r - 1]));
  }
  LockUpdate(old);
  Redraw(GX_INVALIDATE);
}

void CCountNumerViewBase::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (!m_bInitialised) return;
  switch (lHint) {
    case 3:
    case 14:
    case 15: Fill(); break;
    case 5:
      if (m_bUnitTable) {
        // The row count has to be brought up to date before Fill, which writes no more rows than
        // the grid has; the hints that only refill leave it alone.
        SetRowCount(static_cast<DWORD>(ItemCount()), 0);
        Fill();
      }
      break;
    case 6:
      if (!m_bUnitTable) {
        SetRowCount(static_cast<DWORD>(ItemCount()), 0);
        Fill();
      }
      break;
    case 8:
      if (m_bUnitTable) Fill();
      break;
    case 9:
    case 10:
      if (!m_bUnitTable) Fill();
      break;
    case 16: Invalidate(); break;
    default: break;
  }
}

void CCountNumerViewBase::OnDraw(CDC* pDC) {
  CZylGridView::OnDraw(pDC);
  // Runs on each paint, which is cheap because SetFrameCaption leaves an unchanged caption alone.
  SetFrameCaption(this, m_bUnitTable ? "Units Activity (Numerical)" : "Events Activity (Numerical)");
}

void CCountNumerViewBase::AfterSize(int cx, int) {
  // The name column takes what the other two leave: a client width of 300 with columns of 20 and
  // 50 gives 230. An unchanged width is not set again.
  const int width = cx - GetColWidth(0) - GetColWidth(2);
  if (width > 0 && width != GetColWidth(1)) SetColWidth(1, 1, width, nullptr, GX_INVALIDATE, 0);
}

void CCountNumerViewBase::AfterColumnResize(DWORD col, int width) {
  if (col != 1) return;
  const int rest = m_rcClient.Width() - width;
  if (rest > 0) SetColWidth(2, 2, rest, nullptr, GX_INVALIDATE, 0);
}

void CCountNumerViewBase::SelectFromRow(int ordinal) {
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  if (!doc || !engine) return;
  int position = -1;
  if (m_bUnitTable) {
    // The row supplies an ordinal, but the engine is told a list position, which the lookup stores
    // in position. When no unit has that ordinal, the selection stays as it is.
    if (doc->UnitByOrdinal(ordinal, &position)) engine->SetSelectedUnit(position);
  } else {
    if (doc->ResponseByOrdinal(ordinal, &position)) engine->SetSelectedEvent(position);
  }
}
