/*
 * Paints a grid of per-unit cells off-screen and turns mouse clicks and drags into unit
 * selections. A paint sizes the cells from the client area, finds those the clip box reaches, has
 * the derived class draw them through DrawAllCells, adds lines, selection frame and labels, and
 * copies the result out in one step. Hit testing and CellRect read the cell sizes the last paint
 * left behind. A unit's ordinal gives its place in the layout and its list position identifies it
 * to the document and engine; UnitAtCell converts between them.
 */
#include "GridViewBase.h"

#include "ViewPropDlgs.h"
#include "ZylView.h"
#include "view_common.h"
#include "views_resource.h"

#include <platform/paint.h>

#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <platform/mbstring.h>

#include <algorithm>
#include <mutex>

using namespace quilex::sorvane;
using namespace quilex::sorvane::views;

IMPLEMENT_DYNAMIC(CGridViewBase, CView)

BEGIN_MESSAGE_MAP(CGridViewBase, CView)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CGridViewBase::CGridViewBase() {
  m_labelFont.CreatePointFont(80, "Arial");
  m_thinPen.CreatePen(PS_SOLID, 1, RGB(160, 160, 164));
  m_thickPen.CreatePen(PS_SOLID, 2, RGB(255, 0, 255));
}

CGridViewBase::~CGridViewBase() = default;

// The base call comes first because it sends the initial OnUpdate with hint 0, where a derived
// view loads its settings; the layout below then builds on them. m_bInitialised is set last, and
// until then OnDraw sets the caption but paints no cells.
void CGridViewBase::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // The pens follow the document's grid colours.
  if (SorvaneDocCore* doc = DocOf(this)) {
    m_thinPen.DeleteObject();
    m_thinPen.CreatePen(PS_SOLID, 1, doc->m_crGridPen);
    m_thickPen.DeleteObject();
    m_thickPen.CreatePen(PS_SOLID, 2, doc->m_crGridHighlightPen);
  }
  SorvaneDocCore* doc = DocOf(this);
  int n = doc ? doc->GetUnitCount() : 0;
  if (n > 0) LayoutForUnits(n);
  int s = GridFrameSide(n);
  SizeParentFrame(this, s, s, false);
  m_bInitialised = true;
}

void CGridViewBase::LayoutForUnits(int units) {
  if (m_bAutoLayout) m_layout = CellLayout::ForUnits(units, m_bRowMajor);
  else m_layout.rowMajor = m_bRowMajor;
}

// The flags are stored along with the layout because LayoutForUnits reads them when the unit count
// changes later.
void CGridViewBase::TakeLayoutFrom(bool autoLayout, int columns, int rows, bool rowMajor) {
  m_bAutoLayout = autoLayout;
  m_bRowMajor = rowMajor;
  if (autoLayout) {
    SorvaneDocCore* doc = DocOf(this);
    m_layout = CellLayout::ForUnits(doc ? doc->GetUnitCount() : 0, rowMajor);
  } else {
    m_layout = CellLayout::Manual(columns, rows, rowMajor);
  }
}

void CGridViewBase::FillGridDialog(CGridPropDlgBase& dlg) const {
  dlg.m_bLabelUnits = m_bLabelUnits;
  dlg.m_bAutoLayout = m_bAutoLayout;
  dlg.m_bRowMajor = m_bRowMajor;
  dlg.m_uiColumns = static_cast<UINT>(m_layout.columns);
  dlg.m_uiRows = static_cast<UINT>(m_layout.rows);
  dlg.m_bSingleScale = m_bSingleScale;
  dlg.SetColor(IDC_WELL_BACKGROUND, m_crBackground);
  dlg.SetColor(IDC_WELL_BAR, m_crBar);
}

void CGridViewBase::TakeGridDialog(const CGridPropDlgBase& dlg) {
  m_bLabelUnits = dlg.m_bLabelUnits != 0;
  m_bSingleScale = dlg.m_bSingleScale != 0;
  TakeLayoutFrom(dlg.m_bAutoLayout != 0, static_cast<int>(dlg.m_uiColumns), static_cast<int>(dlg.m_uiRows),
                 dlg.m_bRowMajor != 0);
  m_crBackground = dlg.Color(IDC_WELL_BACKGROUND);
  m_crBar = dlg.Color(IDC_WELL_BAR);
}

// A label no window shows whole is cut: a name of a megabyte is laid out
// as far as this at each paint, not whole.
constexpr size_t kLabelChars = 1000;

void CGridViewBase::KnowUnits() {
  SorvaneDocCore* doc = DocOf(this);
  m_unitAt.clear();
  if (!doc) return;
  std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
  m_unitAt = doc->UnitPositionsByOrdinal();
}

// During a paint the answer comes from the map KnowUnits built, so the cell and label passes agree
// and no document lookup is needed per cell. At other times, such as a mouse click, the document
// is asked under its unit lock.
int CGridViewBase::UnitAtCell(int column, int row) const {
  int k = m_layout.UnitAtCell(column, row);
  if (m_bPainting) return k >= 0 && k < static_cast<int>(m_unitAt.size()) ? m_unitAt[static_cast<size_t>(k)] : -1;
  SorvaneDocCore* doc = DocOf(this);
  if (k < 0 || !doc || k >= doc->GetUnitCount()) return -1;
  int position = -1;
  std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
  return doc->UnitByOrdinal(k, &position) ? position : -1;
}

int CGridViewBase::UnitAtPoint(CPoint pt) const {
  // Cell sizes are 0 until a paint has set them and can't be divided by. Negative points arrive
  // while the mouse is captured; truncation would turn -5 / 100 into column 0, so they are refused
  // first.
  if (m_dCellWidth <= 0 || m_dCellHeight <= 0 || pt.x < 0 || pt.y < 0) return -1;
  return UnitAtCell(static_cast<int>(pt.x / m_dCellWidth), static_cast<int>(pt.y / m_dCellHeight));
}

void CGridViewBase::CellRect(int column, int row, CRect& r) const {
  CellGeometry g(m_layout, 0, 0);
  g.cellWidth = m_dCellWidth;
  g.cellHeight = m_dCellHeight;
  int left, top, right, bottom;
  g.CellRect(column, row, left, top, right, bottom);
  r.SetRect(left, top, right, bottom);
}

void CGridViewBase::OnDraw(CDC* pDC) {
  CRect clip;
  const int clipKind = pDC->IsPrinting() ? ERROR : pDC->GetClipBox(&clip);
  if (clipKind == NULLREGION) return;
  SetFrameCaption(this, m_strCaption);
  if (!m_bInitialised) return;
  GetClientRect(&m_rcClient);
  CRect client = m_rcClient;
  if (pDC->IsPrinting()) pDC->GetClipBox(&client);
  if (m_layout.columns == 0 || m_layout.rows == 0) {
    pDC->FillSolidRect(&client, m_crBackground);
    return;
  }
  const int W = client.Width(), H = client.Height();
  if (W <= 0 || H <= 0) return;
  CellGeometry geometry(m_layout, W, H);
  m_dCellWidth = geometry.cellWidth;
  m_dCellHeight = geometry.cellHeight;
  // the units by their order, looked up once for this paint
  KnowUnits();
  m_bPainting = true;
  // the cells under the clip box (with one more on each side for the
  // rounding of their edges): a paint of a part draws that part
  CRect box(0, 0, W, H);
  if (clipKind == SIMPLEREGION || clipKind == COMPLEXREGION) box.IntersectRect(&box, &clip);
  // With 10 columns of 50 pixels and a clip from 120 to 180, first gives 2 - 1 = 1 and last gives
  // 3 + 1 = 4, so columns 1 to 4 are drawn. The clamp needs count to be at least 1, which the
  // empty-layout return above ensures.
  auto first = [](double at, double size, int count) {
    return size > 0 ? std::clamp(static_cast<int>(at / size) - 1, 0, count - 1) : 0;
  };
  auto last = [](double at, double size, int count) {
    return size > 0 ? std::clamp(static_cast<int>(at / size) + 1, 0, count - 1) : count - 1;
  };
  m_shown.c0 = first(box.left, m_dCellWidth, m_layout.columns);
  m_shown.c1 = last(box.right, m_dCellWidth, m_layout.columns);
  m_shown.r0 = first(box.top, m_dCellHeight, m_layout.rows);
  m_shown.r1 = last(box.bottom, m_dCellHeight, m_layout.rows);

  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(pDC, W, H);
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);
  DrawAllCells(&mem);

  CPen* oldPen = mem.SelectObject(&m_thinPen);
  for (int d = 0; d <= m_layout.columns; ++d) {
    int x = static_cast<int>(d * m_dCellWidth);
    mem.MoveTo(x, 0);
    mem.LineTo(x, H);
  }
  for (int e = 0; e <= m_layout.rows; ++e) {
    int y = static_cast<int>(e * m_dCellHeight);
    mem.MoveTo(0, y);
    mem.LineTo(W, y);
  }
  SorvaneEngine* engine = EngineOf(this);
  SorvaneDocCore* doc = DocOf(this);
  // The frame marks the selection on screen and is left off paper. It follows the grid lines so
  // that they don't cover it.
  if (engine && !pDC->IsPrinting()) {
    int k = engine->GetSelectedUnitOrdinal();
    if (k >= 0) {
      int c, r;
      m_layout.CellOfUnit(k, c, r);
      CRect cell;
      CellRect(c, r, cell);
      mem.SelectObject(&m_thickPen);
      mem.MoveTo(cell.left + 1, cell.top + 1);
      mem.LineTo(cell.right - 1, cell.top + 1);
      mem.LineTo(cell.right - 1, cell.bottom - 1);
      mem.LineTo(cell.left + 1, cell.bottom - 1);
      mem.LineTo(cell.left + 1, cell.top + 1);
    }
  }
  mem.SelectObject(oldPen);
  if (m_bLabelUnits && doc) {
    CFont* oldFont = mem.SelectObject(&m_labelFont);
    mem.SetTextColor(doc->m_crActivityText);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextAlign(TA_BOTTOM | TA_CENTER);
    for (int r = m_shown.r0; r <= m_shown.r1; ++r) {
      for (int c = m_shown.c0; c <= m_shown.c1; ++c) {
        const int unit = UnitAtCell(c, r);
        if (unit < 0) continue;
        // The name is copied under the lock and drawn after its release, so the unit list is not
        // held during text output.
        std::string name;
        {
          std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
          if (UnitDef* u = doc->GetUnitDef(unit))
            name = u->m_strName.empty() ? UnitDisplayName(*u) : quilex::ShownStart(u->m_strName, kLabelChars);
        }
        CRect cell;
        CellRect(c, r, cell);
        mem.TextOut((cell.left + cell.right) / 2, cell.bottom - 1, name.c_str(), static_cast<int>(name.size()));
      }
    }
    mem.SelectObject(oldFont);
  }
  pDC->BitBlt(client.left, client.top, W, H, &mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the DC before it is destroyed, which happens ahead of mem because it
  // was declared later.
  mem.SelectObject(oldBitmap);
  m_bPainting = false;
}

void CGridViewBase::OnSize(UINT nType, int cx, int cy) { CView::OnSize(nType, cx, cy); }

// Reports the background as erased, since OnDraw's bitmap covers the client area and erasing first
// would flicker.
BOOL CGridViewBase::OnEraseBkgnd(CDC*) { return TRUE; }

// The capture keeps drag messages coming when the mouse leaves the window. A click on an empty
// cell passes -1 to the engine and starts no drag.
void CGridViewBase::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  SetCapture();
  int unit = UnitAtPoint(point);
  if (SorvaneEngine* engine = EngineOf(this)) engine->SetSelectedUnit(unit);
  m_bTracking = unit != -1;
}

void CGridViewBase::OnLButtonUp(UINT, CPoint) {
  m_bTracking = false;
  ReleaseCapture();
}

// The engine is told when the unit under the mouse changes, not at each move within a cell;
// dragging onto an empty cell passes -1.
void CGridViewBase::OnMouseMove(UINT, CPoint point) {
  if (!m_bTracking) return;
  SorvaneEngine* engine = EngineOf(this);
  int unit = UnitAtPoint(point);
  if (engine && unit != engine->GetSelectedUnit()) engine->SetSelectedUnit(unit);
}
