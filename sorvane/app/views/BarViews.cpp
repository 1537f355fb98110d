/*
 * Draws a strip of vertical activity bars and lets the mouse pick the item behind one of them.
 * CActivityBarView holds the painting, tracking and range logic, while the event and unit classes
 * at the end feed it from their own document lists, engine selections and stored settings. Hint 3
 * carries counters from the engine's histoizer into m_model, and a change there invalidates the
 * view so that OnDraw paints from the model. Picks go to the engine and are read back from it when
 * painting. Ordinals place the bars, while list positions identify the selection, so hit testing
 * converts one into the other.
 */
#include "BarViews.h"

#include "ViewPropDlgs.h"
#include "ZylView.h"
#include "view_common.h"
#include "view_data.h"
#include "views_resource.h"

#include <platform/printing.h>

#include <sorvane/clock.h>
#include <sorvane/histoizer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace quilex::sorvane;
using namespace quilex::sorvane::views;

IMPLEMENT_DYNAMIC(CActivityBarView, CView)

BEGIN_MESSAGE_MAP(CActivityBarView, CView)
ON_WM_ERASEBKGND()
QUILEX_MOUSE(WM_LBUTTONDOWN, OnButtonDown)
ON_WM_RBUTTONDOWN()
QUILEX_MOUSE(WM_LBUTTONUP, OnButtonUp)
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_RESET_RANGE, OnResetRange)
ON_COMMAND(ID_SHOW_NUMERICAL_VIEW, OnShowNumericalView)
ON_COMMAND(ID_VIEW_PROPERTIES, OnProperties)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CActivityBarView::CActivityBarView(bool unitView) : m_bUnitView(unitView), m_model(unitView) {
  m_model.ResetTables(WallClockSeconds());
  m_labelFont.CreatePointFont(60, "MS Sans Serif");
  m_selectionPen.CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
}

CActivityBarView::~CActivityBarView() = default;

void CActivityBarView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  if (SorvaneDocCore* doc = DocOf(this)) {
    // The wrapper still owns the constructor's pen, which has to be deleted before CreatePen can
    // attach a new one in the document's highlight colour.
    m_selectionPen.DeleteObject();
    m_selectionPen.CreatePen(PS_SOLID, 1, doc->m_crGridHighlightPen);
  }
  SetFrameCaption(this, Caption());
  // The frame asks for one pixel per item plus 50, but at least 500: 600 items give 650, and 100
  // items give 500.
  SizeParentFrame(this, std::max(500, ItemCount() + 50), 150, false);
}

BOOL CActivityBarView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CActivityBarView::UpdateStatistics() {
  SorvaneEngine* engine = EngineOf(this);
  // While m_bHeld is set the model stays as it is, so the bars do not change under a pressed mouse
  // button or during an event printout.
  if (m_bHeld || !DocOf(this) || !engine || !engine->m_pHistoizer) return;
  const bool rate = RateMode();
  const double now = WallClockSeconds();
  if (m_model.Update(Counters(), ItemCount(), rate, now)) Invalidate(FALSE);
}

// Hints 5 and 8 repaint just the unit strip and hints 6 and 10 just the event strip; m_bUnitView
// decides which of them this instance obeys.
void CActivityBarView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  switch (lHint) {
    case 3: UpdateStatistics(); break;
    case 14:
    case 16: Invalidate(FALSE); break;
    case 15:
      // Hint 15 drops both the grown range and the stored tables, and restarts the tables from the
      // current time as the constructor does.
      m_model.ResetRange();
      m_model.ResetTables(WallClockSeconds());
      Invalidate(FALSE);
      break;
    case 5:
    case 8:
      if (m_bUnitView) Invalidate(FALSE);
      break;
    case 6:
    case 10:
      if (!m_bUnitView) Invalidate(FALSE);
      break;
    default: break;
  }
}

// Divides x by the fractional bar width to get an ordinal, then maps that to a list position. With
// a 500 pixel client and 200 items a bar is 2.5 wide, so x = 10 gives ordinal 4, and x = 500 gives
// 200, which is past the end and returns -1.
int CActivityBarView::ItemAt(CPoint pt) const {
  const int n = ItemCount();
  if (n <= 0 || m_rcClient.Width() <= 0) return -1;
  const double b = static_cast<double>(m_rcClient.Width()) / n;
  if (pt.x < 0) return -1;
  const int k = static_cast<int>(std::floor(pt.x / b));
  return k < n ? PositionOfOrdinal(k) : -1;
}

void CActivityBarView::OnDraw(CDC* pDC) {
  SetFrameCaption(this, Caption());
  CRect client;
  GetClientRect(&client);
  // A printout uses the clip box and leaves m_rcClient alone, so ItemAt keeps measuring against
  // the window on screen.
  if (pDC->IsPrinting()) pDC->GetClipBox(&client);
  else m_rcClient = client;
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return;
  const int W = client.Width(), H = client.Height();
  if (!m_model.DataValid()) {
    pDC->FillSolidRect(&client, doc->m_crActivityBackground);
    return;
  }
  if (W <= 0 || H <= 0) return;
  // Everything is composed in a memory bitmap and copied over in one go, which avoids flicker
  // because the window never shows a half-drawn strip.
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(pDC, W, H);
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, W, H, doc->m_crActivityBackground);
  const int n = ItemCount();
  // The bottom 15 pixels are kept for the selection label, so a full-height bar spans H - 15.
  const double P = H - 15;
  const double b = n > 0 ? static_cast<double>(W) / n : 0;
  mem.IntersectClipRect(0, 0, W, H);
  mem.SetBkMode(TRANSPARENT);
  CFont* oldFont = mem.SelectObject(&m_labelFont);
  mem.SetTextColor(doc->m_crActivityText);
  const COLORREF bar = BarColour();
  for (int i = 0; i < n; ++i) {
    const int h = static_cast<int>(m_model.Height(i) * P);
    // Position and width are truncated separately from the fractional b. With b = 2.5, bar 4
    // starts at 10 and is 2 wide, leaving a pixel before bar 5 at 12 only where rounding allows
    // one. Vertically, H = 115 and a height of 0.5 give h = 50, so the bar runs from y = 50 to y =
    // 100.
    if (h > 0) mem.FillSolidRect(static_cast<int>(i * b), H - h - 15, static_cast<int>(b), h, bar);
  }
  CString top;
  top.Format("%g", m_model.Top());
  mem.SetTextAlign(TA_LEFT | TA_TOP);
  mem.TextOut(0, 0, top);
  const int selected = Selection();
  const int ordinal = SelectionOrdinal();
  // The position tells whether something is selected, and the ordinal tells where its bar stands
  // and which model entry to read; both must be valid.
  if (selected >= 0 && ordinal >= 0) {
    CString label;
    if (RateMode()) label.Format("%s, rate = %g Hz", SelectionName().c_str(), m_model.Rate(ordinal));
    else label.Format("%s, count = %d", SelectionName().c_str(), static_cast<int>(m_model.Count(ordinal)));
    mem.SetTextAlign(TA_CENTER | TA_TOP);
    mem.TextOut(W / 2, H - 15, label);
    if (!pDC->IsPrinting()) {
      const int x0 = static_cast<int>(std::floor(b * ordinal));
      const int bw = static_cast<int>(b);
      // The XOR mode combines the pen with the pixels below, so the outline stays distinct where
      // it crosses a bar. It is left out of printouts.
      const int old = mem.SetROP2(R2_XORPEN);
      CPen* oldPen = mem.SelectObject(&m_selectionPen);
      mem.MoveTo(x0, 0);
      mem.LineTo(x0, H - 15);
      mem.LineTo(x0 + bw, H - 15);
      mem.LineTo(x0 + bw, 0);
      mem.LineTo(x0, 0);
      mem.SelectObject(oldPen);
      mem.SetROP2(old);
    }
  }
  mem.SelectObject(oldFont);
  pDC->BitBlt(client.left, client.top, W, H, &mem, 0, 0, SRCCOPY);
  // A bitmap must not be deleted while a device context has it selected, and the local bitmap is
  // destroyed before mem, so the old one goes back first.
  mem.SelectObject(oldBitmap);
}

// Claims the erase as done, since OnDraw covers the client area itself and a separate erase would
// flicker.
BOOL CActivityBarView::OnEraseBkgnd(CDC*) { return TRUE; }

void CActivityBarView::OnButtonDown(UINT, CPoint point) {
  SetFocus();
  // Capture makes the button-up message arrive even when the pointer has left the window; without
  // it m_bHeld could stay set and stop the updates.
  SetCapture();
  const int p = ItemAt(point);
  Select(p);
  // A press on empty space clears the selection and starts no drag, although updates are still
  // held until the release.
  m_bTracking = p != -1;
  m_bHeld = true;
}

void CActivityBarView::OnButtonUp(UINT, CPoint) {
  m_bHeld = false;
  m_bTracking = false;
  ReleaseCapture();
}

void CActivityBarView::OnMouseMove(UINT, CPoint point) {
  if (!m_bTracking) return;
  const int p = ItemAt(point);
  // Select is called only on a change of item. Dragging off the strip yields -1 and clears the
  // selection, but tracking goes on, so moving back picks again.
  if (p != Selection()) Select(p);
}

void CActivityBarView::OnContextMenu(CWnd*, CPoint point) { TrackViewMenu(this, IDR_ACTIVITY_MENU, point); }

void CActivityBarView::OnResetRange() {
  m_model.ResetRange();
  Invalidate(FALSE);
}

void CActivityBarView::OnShowNumericalView() { MainFrameCommand(NumericalCommand()); }

void CActivityBarView::OnProperties() {
  if (!DocOf(this)) return;
  CBarsPropertyDlg dlg(this);
  const bool rate = RateMode();
  dlg.m_iShowRate = rate ? 1 : 0;
  dlg.SetColor(IDC_WELL_ACTIVITY_BAR, BarColour());
  if (dlg.DoModal() != IDOK) return;
  // Counts and rates differ in scale, so a range grown in one mode would not fit the other; a mere
  // colour change keeps the range.
  if ((dlg.m_iShowRate != 0) != rate) OnResetRange();
  StoreProperties(dlg.m_iShowRate != 0, dlg.Color(IDC_WELL_ACTIVITY_BAR));
  Invalidate(FALSE);
}

// ---- the two views -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CEventBarView, CActivityBarView)
IMPLEMENT_DYNCREATE(CUnitBarView, CActivityBarView)

CEventBarView::CEventBarView() : CActivityBarView(false) {}
CUnitBarView::CUnitBarView() : CActivityBarView(true) {}

void CEventBarView::OnBeginPrinting(CDC*, CPrintInfo*) { m_bHeld = true; }
void CEventBarView::OnEndPrinting(CDC*, CPrintInfo*) { m_bHeld = false; }

int CEventBarView::ItemCount() const {
  SorvaneDocCore* doc = DocOf(this);
  return doc ? doc->GetResponseCount() : 0;
}
int CUnitBarView::ItemCount() const {
  SorvaneDocCore* doc = DocOf(this);
  return doc ? doc->GetUnitCount() : 0;
}

bool CEventBarView::RateMode() const { return DocOf(this) && DocOf(this)->m_bShowRateEvent; }
bool CUnitBarView::RateMode() const { return DocOf(this) && DocOf(this)->m_bShowRateUnit; }

COLORREF CEventBarView::BarColour() const { return DocOf(this) ? DocOf(this)->m_barColorEvent : 0; }
COLORREF CUnitBarView::BarColour() const { return DocOf(this) ? DocOf(this)->m_barColorUnit : 0; }

int CEventBarView::Selection() const { return EngineOf(this) ? EngineOf(this)->GetSelectedResponse() : -1; }
int CUnitBarView::Selection() const { return EngineOf(this) ? EngineOf(this)->GetSelectedUnit() : -1; }

int CEventBarView::SelectionOrdinal() const {
  return EngineOf(this) ? EngineOf(this)->GetSelectedResponseOrdinal() : -1;
}
int CUnitBarView::SelectionOrdinal() const { return EngineOf(this) ? EngineOf(this)->GetSelectedUnitOrdinal() : -1; }

// The same list position is passed to both the response and the event selection, so the two stay
// in step.
void CEventBarView::Select(int position) {
  if (SorvaneEngine* engine = EngineOf(this)) {
    engine->SetSelectedResponse(position);
    engine->SetSelectedEvent(position);
  }
}
void CUnitBarView::Select(int position) {
  if (SorvaneEngine* engine = EngineOf(this)) engine->SetSelectedUnit(position);
}

std::string CEventBarView::SelectionName() const {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return {};
  // The lock spans the lookup and the building of the name, so the definition pointer is not used
  // after it is released. The returned string is built before the guard unlocks.
  std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
  ResponseDef* r = doc->GetResponseDef(Selection());
  return r ? ResponseDisplayName(*r) : std::string();
}
std::string CUnitBarView::SelectionName() const {
  SorvaneDocCore* doc = DocOf(this);
  if (!doc) return {};
  std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
  UnitDef* u = doc->GetUnitDef(Selection());
  return u ? UnitDisplayName(*u) : std::string();
}

std::vector<ActivityModel::Item> CEventBarView::Counters() const {
  std::vector<ActivityModel::Item> items;
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  if (!doc || !engine || !engine->m_pHistoizer) return items;
  std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
  // The loop index addresses both the definition list and the histoizer's counters, while the
  // stored key is the ordinal, so the items need not arrive in display order.
  for (size_t i = 0; i < doc->m_varDefs.size(); ++i)
    items.push_back({doc->m_varDefs[i]->m_iOrdinal,
                     static_cast<uint32_t>(engine->m_pHistoizer->EventActivity(static_cast<int>(i)))});
  return items;
}
std::vector<ActivityModel::Item> CUnitBarView::Counters() const {
  std::vector<ActivityModel::Item> items;
  SorvaneDocCore* doc = DocOf(this);
  SorvaneEngine* engine = EngineOf(this);
  if (!doc || !engine || !engine->m_pHistoizer) return items;
  // As for events, the index is the list position the histoizer expects, and the lock keeps
  // definitions and counters paired through the loop.
  std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
  for (size_t i = 0; i < doc->m_unitDefs.size(); ++i)
    items.push_back({doc->m_unitDefs[i]->m_iOrdinal,
                     static_cast<uint32_t>(engine->m_pHistoizer->UnitActivity(static_cast<int>(i)))});
  return items;
}

// Returns -1 for an ordinal the document does not know, which callers treat as no item.
int CEventBarView::PositionOfOrdinal(int ordinal) const {
  SorvaneDocCore* doc = DocOf(this);
  int position = -1;
  if (doc && doc->ResponseByOrdinal(ordinal, &position)) return position;
  return -1;
}
int CUnitBarView::PositionOfOrdinal(int ordinal) const {
  SorvaneDocCore* doc = DocOf(this);
  int position = -1;
  if (doc && doc->UnitByOrdinal(ordinal, &position)) return position;
  return -1;
}

void CEventBarView::StoreProperties(bool rate, COLORREF colour) {
  if (SorvaneDocCore* doc = DocOf(this)) {
    doc->m_bShowRateEvent = rate;
    doc->m_barColorEvent = colour;
  }
}
void CUnitBarView::StoreProperties(bool rate, COLORREF colour) {
  if (SorvaneDocCore* doc = DocOf(this)) {
    doc->m_bShowRateUnit = rate;
    doc->m_barColorUnit = colour;
  }
}

UINT CEventBarView::NumericalCommand() const { return ID_OPEN_EVENT_COUNT_NUMER; }
UINT CUnitBarView::NumericalCommand() const { return ID_OPEN_UNIT_COUNT_NUMER; }
