// The grid core: parameter object, styles, controls, rows and columns,
// sizes, zoom and the drawing-object caches.
#include <platform/cnumber.h>
#include <grid/gxcore.h>
#include <grid/gxfeatures.h>
#include <grid/gximps.h>
#include <grid/gxlongop.h>
#include <grid/gxpools.h>
#include <grid/gxstate.h>
#include <grid/gxwnd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace {
// The row is widened to 64 bits before the shift and fills the upper half, the column the lower
// one, so two different cells cannot share a key. Cell (1, 2) gives 0x100000002.
ULONGLONG CellKey(DWORD r, DWORD c) { return (ULONGLONG(r) << 32) | c; }
// Upper bound of the pool in m_freeStyles. RecycleStyle deletes a style instead of parking it once
// the pool holds this many.
constexpr size_t kMaxFreeStyles = 500;
}  // namespace

CGXGridCore::CGXGridCore(CWnd* pGridWnd, CDocument*, BOOL)
    : m_nDefaultStyleType(GXGetAppData()->m_nDefaultStyleType), m_pGridWnd(pGridWnd) {
  // The factory gets the grid while its constructor is still running: virtual calls it makes on
  // the grid do not reach a derived class yet.
  if (CGXAbstractControlFactory* f = GXGetAppData()->m_pControlFactory.get()) f->EnableGridFeatures(this);
}

// The order matters. Whatever can hand styles back to the grid is emptied before the pool in
// m_freeStyles is deleted, because ClearStyleCache recycles into that pool. The parameter object
// goes last, as the steps before it may still read it. The font, brush and pen maps are members
// and are destroyed after this body, so the kept DC is dropped first.
CGXGridCore::~CGXGridCore() {
  DropGridDC();
  // The find and replace state is shared by the grids of the program, so its pointer is cleared
  // only when it points at this grid; another grid's search goes on.
  if (GXGetFindReplaceState().m_pGrid == this) GXGetFindReplaceState().m_pGrid = nullptr;
  GXGetAppData()->UnregisterGrid(this);
  FreeControls();
  ClearStyleCache();
  m_FloatStyleCache.FreeStyles(this);
  m_MergeStyleCache.FreeStyles(this);
  for (CGXStyle* s : m_freeStyles) delete s;
  m_freeStyles.clear();
  if (m_bOwnParam) delete m_pParam;
  m_pParam = nullptr;
}

void CGXGridCore::AddImplementation(CGXImplementation* pImp) { m_ownedImps.emplace_back(pImp); }

// With bOwned the object also goes into m_ownedImps. Without it only the pointer is kept, and the
// caller has to keep the object alive for as long as the grid uses it. Null switches the feature
// off and adds nothing to the owned list; an earlier owned object stays in that list.
void CGXGridCore::SetExcelLikeFillImp(CGXAbstractGridExcelLikeFillImp* pImp, BOOL bOwned) {
  m_pExcelLikeFillImp = pImp;
  if (bOwned && pImp) AddImplementation(pImp);
}

void CGXGridCore::SetParam(CGXGridParam* pParam, BOOL bMustDelete) {
  // Setting the same object again may only change who owns it. Going on to DetachParam would
  // delete an owned object and then store the dead pointer.
  if (pParam == m_pParam) {
    m_bOwnParam = bMustDelete;
    return;
  }
  DetachParam();
  m_pParam = pParam;
  m_bOwnParam = bMustDelete;
}

// Takes the grid back to the state before OnGridInitialUpdate, which has to run again before a new
// parameter object is fully in use. The controls are deleted here, so text still being edited in
// the current cell is not stored. The parameter object is deleted only if the grid owns it; a
// shared one is merely let go.
void CGXGridCore::DetachParam() {
  GXGetAppData()->UnregisterGrid(this);
  FreeControls();
  ClearStyleCache();
  m_bCurrentCell = FALSE;
  m_pCurrentControl = nullptr;
  if (m_bOwnParam) delete m_pParam;
  m_pParam = nullptr;
  m_bOwnParam = FALSE;
  m_bInitDone = FALSE;
}

void CGXGridCore::OnGridInitialUpdate() {
  // the grid library was not started (InitGridLibrary registers the class)
  WNDCLASS wc{};
  if (!::GetClassInfo(AfxGetInstanceHandle(), "GXWND", &wc)) AfxThrowNotSupportedException();
  // Read before m_bInitDone is set below. The method can run again on a grid already set up: parts
  // of the parameter object that exist are kept, the default control is looked for only if there
  // is none, and the scroll position is adjusted only on the first run.
  BOOL bFirst = !m_bInitDone;
  if (!m_pParam) {
    m_pParam = new CGXGridParam;
    m_bOwnParam = TRUE;
  }
  // new settings and base styles start from what the user's profile keeps
  if (!m_pParam->GetProperties()) {
    auto* props = new CGXProperties;
    props->ReadProfile();
    m_pParam->SetProperties(props, TRUE);
  }
  if (!m_pParam->GetStylesMap()) {
    auto* styles = new CGXStylesMap;
    styles->CreateStandardStyles();
    styles->ReadProfile();
    m_pParam->SetStylesMap(styles, TRUE);
  }
  if (!m_pParam->GetData()) m_pParam->SetData(new CGXData, TRUE);
  CGXLibraryState* s = GXGetAppData();
  // The registrations use the objects' pointers, so they wait until the missing ones have been
  // created above. UnregisterGrid in DetachParam and the destructor takes the grid alone and needs
  // none of these pointers.
  s->RegisterGrid(m_pParam, this);
  s->RegisterGrid(m_pParam->GetProperties(), this);
  s->RegisterGrid(m_pParam->GetStylesMap(), this);
  s->RegisterGrid(m_pParam->GetData(), this);
  s->m_bPopupActive = FALSE;
  // the standard style's control is the default control
  if (!m_pDefaultControl) {
    // The edit control is the choice unless the standard style names another. GetRegisteredControl
    // does not return null: with neither a registered control nor a factory it answers with the
    // built-in static text, which then becomes the default.
    WORD id = GX_IDS_CTRL_EDIT;
    const CGXStyle& std = GetStandardStyle();
    if (std.Has(CGXStyle::incControl)) id = std.GetControl();
    CGXControl* p = GetRegisteredControl(id);
    if (p) m_pDefaultControl = p;
  }
  // the zoom the properties keep (a second view of shared properties shows
  // the first one's)
  if (CGXProperties* props = m_pParam->GetProperties(); props && props->m_nZoom > 0)
    m_nZoom = std::clamp(props->m_nZoom, GX_MINZOOM, GX_MAXZOOM);
  // Set before the calls below, because parts of the update code, such as the redraw in
  // UpdateBaseStyle, work only on a grid that is set up.
  m_bInitDone = TRUE;
  ExchangeSheetName();
  UpdateFontMetrics();
  if (bFirst) {
    // The first scrolling row comes right after the frozen ones: with 2 frozen rows a top row of 1
    // becomes 3. A top row already further down is kept.
    m_nTopRow = std::max<DWORD>(m_nTopRow, GetFrozenRows() + 1);
    m_nLeftCol = std::max<DWORD>(m_nLeftCol, GetFrozenCols() + 1);
  }
  // views sharing their current cell: a new one starts on the others' cell
  if (m_pParam->m_bSyncCurrentCell && m_pParam->m_nCurrentRow >= 1 && m_pParam->m_nCurrentCol >= 1 &&
      m_pParam->m_nCurrentRow <= GetRowCount() && m_pParam->m_nCurrentCol <= GetColCount()) {
    SetCurrentCellPosition(TRUE, m_pParam->m_nCurrentRow, m_pParam->m_nCurrentCol);
    NotifyGridHooks();
  }
  // a grid on a selection made elsewhere frames its first range
  const CGXRangeList& sel = m_pParam->m_SelRects;
  if (!sel.IsEmpty()) m_rangeFrame = *sel.GetRange(sel.GetHeadPosition());
  UpdateScrollbars(TRUE, FALSE);
  m_FloatStyleCache.FreeStyles(this);
}

BOOL CGXGridCore::IsReadOnly() { return m_pParam && m_pParam->m_bReadOnly; }

void CGXGridCore::SetReadOnly(BOOL b) {
  // The former state is read before the store step overwrites it, since UpdateReadOnly passes it
  // on in the hint.
  BOOL old = IsReadOnly();
  if (StoreReadOnly(b)) UpdateReadOnly(old, TRUE);
}

BOOL CGXGridCore::StoreReadOnly(BOOL b) {
  if (!m_pParam) return FALSE;
  m_pParam->m_bReadOnly = b;
  return TRUE;
}

void CGXGridCore::UpdateReadOnly(BOOL bOldReadOnly, BOOL bCreateHint) {
  // an editing cell starts again under the new state
  CGXControl* c = m_bCurrentCell ? GetCurrentCellControl() : nullptr;
  if (c && c->IsActive()) {
    c->Reset();
    c->Init(m_nCurRow, m_nCurCol);
  }
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateReadOnly(this, bOldReadOnly);
}

// ---- window seams ----

void CGXGridCore::GetClientRect(LPRECT rect) {
  // Without a window the grid measures itself by the rectangle set explicitly, or by an empty one
  // if none was set.
  if (m_pGridWnd && m_pGridWnd->m_hWnd) {
    m_pGridWnd->GetClientRect(rect);
    return;
  }
  *rect = m_bExplicitRect ? m_rectExplicit : CRect(0, 0, 0, 0);
}

void CGXGridCore::InvalidateRect(LPCRECT rect, BOOL bErase) {
  // Does nothing without a window, so callers need not test for one.
  if (m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->InvalidateRect(rect, bErase);
}

void CGXGridCore::InvalidateGrid(BOOL bErase) {
  CRect r = GetGridRect();
  InvalidateRect(&r, bErase);
}

void CGXGridCore::UpdateWindow() {
  // While updates are locked, the invalid area simply stays pending in the window and is painted
  // by a later update.
  if (!m_bLockUpdate && m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->UpdateWindow();
}

void CGXGridCore::ScrollGridWindow(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) {
  // a fill drag's dotted frame goes before the cells move; the next mouse
  // move shows it again
  if ((dx || dy) && m_pExcelLikeFillImp && (m_wMouseActionFlags & 0x0200) && m_pParam && m_pParam->m_bDragFill)
    m_pExcelLikeFillImp->HideFillFrame(this);
  if (m_pGridWnd && m_pGridWnd->m_hWnd)
    m_pGridWnd->ScrollWindowEx(dx, dy, scrollRect, clipRect, nullptr, nullptr,
                               SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

BOOL CGXGridCore::CanScrollGridWindow() {
  if (!m_pGridWnd || !m_pGridWnd->m_hWnd || !m_pGridWnd->IsWindowVisible()) return FALSE;
  CRect pending;
  // With a paint still pending the pixels on the screen are out of date, and scrolling would copy
  // them to a new place. The caller then has to repaint instead. The last argument FALSE keeps
  // this question from erasing the background.
  return !::GetUpdateRect(m_pGridWnd->m_hWnd, &pending, FALSE);
}

void CGXGridCore::ShowScrollBar(UINT nBar, BOOL bShow) {
  if (!m_pGridWnd || !m_pGridWnd->m_hWnd) return;
  if (!FindRegisteredParent()) {
    m_pGridWnd->ShowScrollBar(nBar, bShow);
    return;
  }
  // a sheet's bars are its parent's: enabled, never shown or hidden, and
  // left alone while the sheet is hidden
  for (int bar : {SB_HORZ, SB_VERT}) {
    // SB_BOTH handles both bars in turn, any other value only the bar it names. If there is no bar
    // control, a window that has the scroll style itself falls back to its own bar.
    if (nBar != SB_BOTH && (int)nBar != bar) continue;
    if (CScrollBar* p = GetScrollBarCtrl(bar)) p->EnableWindow(bShow);
    else if (m_pGridWnd->GetStyle() & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) m_pGridWnd->ShowScrollBar(bar, bShow);
  }
}

// ---- controls ----

void CGXGridCore::FreeControls() {
  // One control can be registered under several ids, so the pointers already deleted are
  // remembered: a control under ids 5 and 7 is met twice in the map but deleted once. The fallback
  // control is not in the map and survives.
  std::vector<CGXControl*> done;
  for (auto& [id, p] : m_mapControls) {
    if (std::find(done.begin(), done.end(), p) == done.end()) {
      done.push_back(p);
      delete p;
    }
  }
  m_mapControls.clear();
  m_pDefaultControl = nullptr;
  m_pLastControl = nullptr;
  m_nLastControlId = 0;
  m_pCurrentControl = nullptr;
}

// The grid takes over the control: FreeControls deletes whatever the map holds. Registering the
// same pointer under the same id again changes nothing in the map.
void CGXGridCore::RegisterControl(WORD nId, CGXControl* pControl, BOOL bDefault, BOOL bAddToStylesMap) {
  auto it = m_mapControls.find(nId);
  if (it != m_mapControls.end() && it->second != pControl) {
    CGXControl* old = it->second;
    // The entry is replaced before the scan, so the old control counts as shared only if another
    // id still refers to it. Only an unshared one is deleted.
    it->second = pControl;
    bool shared = false;
    for (auto& [i, p] : m_mapControls) shared |= (p == old);
    // Cleared even if the old control lives on under another id. With no default left, the new
    // control takes that place below, so replacing the default control keeps a default.
    if (m_pDefaultControl == old) m_pDefaultControl = nullptr;
    if (m_pCurrentControl == old) m_pCurrentControl = nullptr;
    if (!shared) delete old;
  } else {
    m_mapControls[nId] = pControl;
  }
  // the first control a grid gets is its default until one is named
  if (bDefault || !m_pDefaultControl) m_pDefaultControl = pControl;
  // The remembered lookup may be wrong now. It can hold the replaced control, or the default
  // control given as the answer for this id before anything was registered under it.
  m_pLastControl = nullptr;
  m_nLastControlId = 0;
  if (bAddToStylesMap && m_pParam && m_pParam->GetStylesMap()) {
    try {
      m_pParam->GetStylesMap()->AddControl(nId);
    } catch (CException* e) {
      // If the styles map cannot take the id, the control still stays registered and usable in
      // this grid.
      e->Delete();
    }
  }
}

// Answers from the last lookup, the map, the factory, the default control and the fallback, in
// that order, and so does not return null. The one remembered answer spares the map search when
// neighbouring cells use the same control.
CGXControl* CGXGridCore::GetRegisteredControl(WORD nId) {
  if (nId == 0 && m_pDefaultControl) return m_pDefaultControl;  // id 0: the default control
  if (m_pLastControl && m_nLastControlId == nId) return m_pLastControl;
  CGXControl* p = nullptr;
  auto it = m_mapControls.find(nId);
  if (it != m_mapControls.end()) {
    p = it->second;
  } else if (CGXAbstractControlFactory* f = GXGetAppData()->m_pControlFactory.get()) {
    p = f->MakeCellControl(nId, this);
    // A control made by the factory goes into the map and belongs to the grid from now on, so the
    // factory is asked once per id.
    if (p) m_mapControls[nId] = p;
  }
  // An unknown id is answered with the default control, but only the last-lookup memory notes it,
  // not the map. A control registered for that id later is therefore found.
  if (!p) p = m_pDefaultControl;
  if (!p) {
    // no factory and no default: a built-in static text keeps cells drawable
    if (!m_pFallbackControl) m_pFallbackControl.reset(new CGXStatic(this));
    p = m_pFallbackControl.get();
  }
  m_pLastControl = p;
  m_nLastControlId = nId;
  return p;
}

// One control object serves many cells, so the current cell's control may at the moment be set up
// for another cell. Null says that its state does not belong to the current cell and must not be
// read as such.
CGXControl* CGXGridCore::BoundCurrentCellControl() {
  CGXControl* c = GetCurrentCellControl();
  return c && c->IsInitAt(m_nCurRow, m_nCurCol) ? c : nullptr;
}

CGXControl* CGXGridCore::GetControl(DWORD nRow, DWORD nCol) {
  const CGXStyle& s = LookupStyleRowCol(nRow, nCol);
  // A cell whose composed style names no control is treated as an edit cell, even if the grid's
  // default control is another one.
  return GetRegisteredControl(s.Has(CGXStyle::incControl) ? s.GetControl() : GX_IDS_CTRL_EDIT);
}

// ---- styles ----

CGXStyle* CGXGridCore::CreateStyle() {
  if (!m_freeStyles.empty()) {
    CGXStyle* s = m_freeStyles.back();
    m_freeStyles.pop_back();
    return s;
  }
  return new CGXStyle;
}

void CGXGridCore::RecycleStyle(CGXStyle* p) {
  if (!p) return;
  if (m_freeStyles.size() < kMaxFreeStyles) {
    // Emptied before it is parked, because CreateStyle hands a parked style out just as it lies
    // there.
    p->Free();
    m_freeStyles.push_back(p);
  } else {
    delete p;
  }
}

// References returned by LookupStyleRowCol point into this cache and must not be used after it was
// cleared. The current cell's style is marked invalid at once, even during a paint; only the map
// waits for the end of the pass, noted in m_bStyleCachePending.
void CGXGridCore::ClearStyleCache() {
  m_bCurrentStyleValid = FALSE;
  // a pass being painted holds the composed styles of its cells: they go
  // when it ends
  if (m_nDrawNesting > 0) {
    m_bStyleCachePending = TRUE;
    return;
  }
  m_bStyleCachePending = FALSE;
  // clearing a map wipes all its buckets, also when it holds nothing: a
  // fill of many cells clears it once per cell
  if (m_mapStyles.empty()) return;
  for (auto& [k, s] : m_mapStyles) RecycleStyle(s);
  m_mapStyles.clear();
}

// Without a data object the answer is FALSE and the style stays as the caller passed it.
BOOL CGXGridCore::GetStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, int mt, int nType) {
  CGXData* d = m_pParam ? m_pParam->GetData() : nullptr;
  return d ? d->GetStyleRowCol(nRow, nCol, style, mt, nType) : FALSE;
}

BOOL CGXGridCore::FindOwnStyle(BOOL bRows, DWORD nLine, DWORD nFrom, DWORD nTo, DWORD& nFound) {
  CGXData* d = m_pParam ? m_pParam->GetData() : nullptr;
  // a class derived from the grid window or view may make its cells' styles
  // and merge rules otherwise than from the store
  const std::type_info& kind = typeid(*this);
  // Answering TRUE with nFrom means that nothing is skipped: the caller goes on with the very
  // first cell of the stretch and looks at it itself. The test is for the exact class, so even a
  // derived class that changes nothing takes this slower way.
  if (!d || (kind != typeid(CGXGridWnd) && kind != typeid(CGXGridView))) return nFound = nFrom, TRUE;
  return d->FindOwnStyle(bRows, nLine, nFrom, nTo, nFound);
}

// Throws if there is no standard style, so callers may use the reference without a test. Code that
// has to work without one, such as CalcFontMetrics, looks the style up itself.
const CGXStyle& CGXGridCore::GetStandardStyle() {
  CGXStylesMap* sm = m_pParam ? m_pParam->GetStylesMap() : nullptr;
  const CGXStyle* p = nullptr;
  if (sm && sm->LookupStyle(sm->m_wStyleStandard, p) && p) return *p;
  AfxThrowNotSupportedException();
}

const CGXStyle& CGXGridCore::GetBaseStyle(WORD nId) {
  CGXStylesMap* sm = m_pParam ? m_pParam->GetStylesMap() : nullptr;
  const CGXStyle* p = nullptr;
  if (!sm || !sm->LookupStyle(nId, p) || !p) AfxThrowNotSupportedException();
  return *p;
}

CString CGXGridCore::GetColumnLetters(DWORD nCol) {
  char buf[10];
  int n = 0;
  while (nCol > 0 && n < 9) {
    // Counts in letters without a zero, hence the minus one in both steps. Column 28 gives B (27 %
    // 26 = 1) and leaves 1, which gives A; reversed this is AB. Column 26 gives Z and leaves 0.
    // Column 0 gives an empty text. A DWORD needs at most 7 letters, so the buffer does not fill
    // up.
    buf[n++] = char('A' + (nCol - 1) % 26);
    nCol = (nCol - 1) / 26;
  }
  std::reverse(buf, buf + n);
  return CString(buf, n);
}

// Layers the style from the particular to the general: the cell, its row, its column, the whole
// table, the base style, the header styles and the standard style. Row styles are kept in column
// 0, column styles in row 0 and the table's in cell (0, 0). With no header rows or columns beyond
// number 0, cell (3, 2) reads (3, 2), (3, 0), (0, 2) and (0, 0). Reordering the calls changes
// which layer wins.
void CGXGridCore::ComposeStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle* pStyle, BOOL bApplyStandard) {
  GetStyleRowCol(nRow, nCol, *pStyle, 2, 0);
  DWORD hc = GetHeaderCols(), hr = GetHeaderRows();
  if (nCol > hc) GetStyleRowCol(nRow, 0, *pStyle, 1, -1);
  if (nRow > hr) {
    GetStyleRowCol(0, nCol, *pStyle, 1, -1);
    if (nCol > hc) GetStyleRowCol(0, 0, *pStyle, 1, -1);
  }
  CGXStylesMap* sm = m_pParam ? m_pParam->GetStylesMap() : nullptr;
  if (sm) {
    pStyle->LoadBaseStyle(*sm);
    const CGXStyle* p = nullptr;
    if (nRow <= hr && sm->LookupStyle(sm->m_wStyleColHeader, p) && p) pStyle->ChangeStyle(*p, 1);
    if (nCol <= hc && sm->LookupStyle(sm->m_wStyleRowHeader, p) && p) pStyle->ChangeStyle(*p, 1);
  }
  // Letters and numbers are made up only if no layer so far gave a value, so a heading set by the
  // program is kept. They appear in row 0 and column 0 only, not in further header rows or
  // columns, and cell (0, 0) gets none.
  if ((nRow == 0 || nCol == 0) && !pStyle->Has(CGXStyle::incValue) && m_pParam) {
    if (nRow == 0 && nCol > 0 && m_pParam->m_bNumberedColHeaders) pStyle->SetValue(GetColumnLetters(nCol));
    else if (nCol == 0 && nRow > 0 && m_pParam->m_bNumberedRowHeaders) pStyle->SetValueNumber(nRow);
  }
  // GetComposedValueRowCol passes FALSE here, so a value that comes from the standard style alone
  // is not reported as the cell's.
  if (bApplyStandard && sm) {
    const CGXStyle* p = nullptr;
    if (sm->LookupStyle(sm->m_wStyleStandard, p) && p) pStyle->ChangeStyle(*p, 1);
  }
  // Marks cells that were cut but not yet pasted. This comes after all the layers, so the grey
  // pattern replaces the cell's own interior.
  if (m_pParam && m_pParam->m_bDirectCut && m_pParam->m_bCutPending &&
      m_pParam->m_ClipboardRanges.IsCellInList(nRow, nCol))
    pStyle->SetInterior(CGXBrush(BS_SOLID, RGB(0xC0, 0xC0, 0xC0), 0).SetPattern(17));
  // While the current cell is being edited the method ends here, so the text colour for negative
  // numbers below is not applied to the cell under the editor.
  if (IsCurrentCell(nRow, nCol) && pStyle->Has(CGXStyle::incControl)) {
    CGXControl* c = GetRegisteredControl(pStyle->GetControl());
    if (c && c->IsActive()) return;
  }
  if (pStyle->Has(CGXStyle::incValue) && pStyle->GetIncludeUserAttribute(52797) &&
      quilex::CAtof(pStyle->GetValue()) < 0.0) {
    // The attribute holds a colour as decimal text, used when the cell's value converts to less
    // than zero. With "255" a cell holding -5 is written in red, as 255 is RGB(255, 0, 0). Text
    // without leading digits converts to 0, which is black.
    CString v = pStyle->GetUserAttribute(52797).GetValue();
    pStyle->SetTextColor((COLORREF)std::strtoul(v, nullptr, 10));
  }
}

// The current cell's style lives in m_styleCurrent, the others in the map under their CellKey.
// m_bCurrentStyleValid does not say for which cell the style was composed, so it has to be cleared
// whenever the current cell moves. The reference returned belongs to the grid and holds only until
// the cache is cleared.
const CGXStyle& CGXGridCore::LookupStyleRowCol(DWORD nRow, DWORD nCol) {
  BOOL bCurrent = IsCurrentCell(nRow, nCol);
  if (bCurrent && m_bCurrentStyleValid) return m_styleCurrent;
  if (!bCurrent) {
    auto it = m_mapStyles.find(CellKey(nRow, nCol));
    if (it != m_mapStyles.end()) return *it->second;
  }
  CGXStyle* s = CreateStyle();
  ComposeStyleRowCol(nRow, nCol, s, TRUE);
  if (IsReadOnly()) s->SetReadOnly(TRUE);
  if (bCurrent) {
    // Copied into the member rather than kept by pointer, so the working style can go back to the
    // pool at once.
    m_styleCurrent = *s;
    m_bCurrentStyleValid = TRUE;
    RecycleStyle(s);
    return m_styleCurrent;
  }
  // a bounded cache: a full paint of a large window stays well below this
  if (m_mapStyles.size() > 65536) ClearStyleCache();
  m_mapStyles[CellKey(nRow, nCol)] = s;
  return *s;
}

void CGXGridCore::UpdateStyleRange(const CGXCellRange& range, const CGXStyle* pStyle, int mt, int nType, UINT flags,
                                   BOOL bCreateHint) {
  if (!m_pParam) return;
  // styles of a shared data object changed: what this grid keeps of them goes
  if (!bCreateHint) FreeObjectCache();
  // floating and merged cells keep no pending areas while they are off
  if (GetFloatCellsMode() || GetMergeCellsMode()) DelaySpannedCells(&range);
  // With flags of 0 nothing is drawn. A range of cells is redrawn alone, while a change to whole
  // rows, columns or the table redraws the grid, as its cells may lie anywhere on the screen.
  if (!m_pParam->m_bLockRedraw && flags) {
    // locked updates draw no cells (the caller redraws when it unlocks)
    if (range.IsCells()) {
      if (!m_bLockUpdate) RedrawChangedRange(range, flags);
    } else {
      Redraw(flags);
    }
  }
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateStyleRange(this, range, pStyle, mt, nType, flags);
}

void CGXGridCore::UpdateBaseStyle(WORD nId, UINT flags, BOOL bCreateHint) {
  CGXStylesMap* sm = m_pParam ? m_pParam->GetStylesMap() : nullptr;
  if (!sm) return;
  DelaySpannedCells();
  FreeObjectCache();
  // Row heights and column widths are stored in units of the standard font, so a new standard
  // style can change the pixel size of the whole grid. The object cache has been dropped before
  // this, so the font is not measured from an old entry.
  if (nId == sm->m_wStyleStandard) UpdateFontMetrics();
  if (m_bInitDone) Redraw(flags);
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateBaseStyle(this, nId, flags);
}

void CGXGridCore::UpdateProperties(UINT flags, BOOL bCreateHint) {
  if (!m_pParam) return;
  DelaySpannedCells();
  FreeObjectCache();
  Redraw(flags);
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateProperties(this, flags);
}

void CGXGridCore::UpdateStylesMap(UINT flags, BOOL bCreateHint) {
  if (!m_pParam) return;
  DelaySpannedCells();
  FreeObjectCache();
  UpdateFontMetrics();
  Redraw(flags);
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateStylesMap(this, flags);
}

// Reads the store once for the cell, without the row, column, table and base style layers that
// ComposeStyleRowCol adds. GetComposedValueRowCol is the one that looks through those.
CString CGXGridCore::GetValueRowCol(DWORD nRow, DWORD nCol) {
  CGXStyle s;
  GetStyleRowCol(nRow, nCol, s, 0, m_nDefaultStyleType);
  return s.GetValue();
}

CString CGXGridCore::GetRawValueRowCol(DWORD nRow, DWORD nCol) { return GetValueRowCol(nRow, nCol); }

CString CGXGridCore::GetComputedValueRowCol(DWORD nRow, DWORD nCol) {
  CGXStyle s;
  GetStyleRowCol(nRow, nCol, s, 0, 0);
  return s.GetValue();
}

CString CGXGridCore::GetComposedValueRowCol(DWORD nRow, DWORD nCol) {
  CGXStyle s;
  // Made-up headings count as values here: cell (0, 3) gives C if numbered column headers are on
  // and no layer sets a value.
  ComposeStyleRowCol(nRow, nCol, &s, FALSE);
  return s.GetValue();
}

BOOL CGXGridCore::ChangeBaseStyle(WORD nId, const CGXStyle& style, int mt, UINT flags, int ctCmd) {
  CGXStylesMap* sm = m_pParam ? m_pParam->GetStylesMap() : nullptr;
  const CGXStyle* p = nullptr;
  if (!sm || (m_pParam->m_bHonorReadOnly && IsReadOnly()) || !sm->LookupStyle(nId, p) || !p) return FALSE;
  UINT resId = 0;
  const CString name = sm->GetStyleName(nId, resId);
  // The inverse command is made while the map still holds the former style. Before the grid is set
  // up nothing is recorded, so building the initial styles leaves no undo steps.
  if (m_bInitDone && IsRecording(ctCmd)) AddCommand(m_pCommandFactory->CreateChangeBaseStyleCmd(nId, *p, name), ctCmd);
  // The change is applied to a copy and stored as a whole, since the lookup gives only a const
  // pointer into the map.
  CGXStyle s(*p);
  s.ChangeStyle(style, mt);
  sm->SetStyle(nId, s, name, resId, TRUE);
  SetModifiedFlag(TRUE);
  UpdateBaseStyle(nId, flags, TRUE);
  return TRUE;
}

BOOL CGXGridCore::ChangeRowHeaderStyle(const CGXStyle& style, int mt, UINT flags, int ctCmd) {
  CGXStylesMap* sm = m_pParam ? m_pParam->GetStylesMap() : nullptr;
  return sm ? ChangeBaseStyle(sm->m_wStyleRowHeader, style, mt, flags, ctCmd) : FALSE;
}

BOOL CGXGridCore::ChangeColHeaderStyle(const CGXStyle& style, int mt, UINT flags, int ctCmd) {
  CGXStylesMap* sm = m_pParam ? m_pParam->GetStylesMap() : nullptr;
  return sm ? ChangeBaseStyle(sm->m_wStyleColHeader, style, mt, flags, ctCmd) : FALSE;
}

BOOL CGXGridCore::ChangeStylesMap(const CGXStylesMap& map, UINT flags, int ctCmd) {
  CGXStylesMap* sm = m_pParam ? m_pParam->GetStylesMap() : nullptr;
  if (!sm || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  // Passing the grid's own map means that the caller has already changed it in place. Then there
  // is no former state to record for undo, and only the modified flag, the repaint and the hint
  // remain to be done.
  if (&map != sm) {
    // without the copy operator a table cannot be copied: nothing changes
    if (!GXGetDataImps().pParamCopyImp) return FALSE;
    if (IsRecording(ctCmd)) AddCommand(m_pCommandFactory->CreateChangeStylesMapCmd(*sm), ctCmd);
    *sm = map;
  }
  SetModifiedFlag(TRUE);
  UpdateStylesMap(flags, TRUE);
  return TRUE;
}

BOOL CGXGridCore::ChangeProperties(const CGXProperties& props, UINT flags, int ctCmd) {
  CGXProperties* pp = m_pParam ? m_pParam->GetProperties() : nullptr;
  if (!pp || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  // As in ChangeStylesMap, the grid's own object stands for a change already made in place: it is
  // not copied or recorded, only announced.
  if (&props != pp) {
    if (!GXGetDataImps().pParamCopyImp) return FALSE;
    if (IsRecording(ctCmd)) AddCommand(m_pCommandFactory->CreateChangePropertiesCmd(*pp), ctCmd);
    *pp = props;
  }
  SetModifiedFlag(TRUE);
  UpdateProperties(flags, TRUE);
  return TRUE;
}

// What FreeObjectCache drops when something is kept.
void CGXGridCore::FreeKeptObjects() {
  if (!m_bKeepGDIObjects) {
    // the kept DC lets go of a cached font before it is deleted
    if (m_pGridDC && m_hOldGridFont) m_pGridDC->SelectObject(m_hOldGridFont);
    m_hOldGridFont = nullptr;
    if (!m_mapFonts.empty()) m_mapFonts.clear();
    if (!m_mapBrushes.empty()) m_mapBrushes.clear();
    if (!m_mapPens.empty()) m_mapPens.clear();
  }
  ClearStyleCache();
  // the controls' own copies of the current cell's style follow (only a
  // control that took a copy since the last time has one to drop)
  if (!m_bControlStyleLoaded) return;
  // Reset before the controls are told, so one that takes a new copy later sets it again. A
  // control registered under several ids is told once for each id, and the fallback control is
  // told separately because it is not in the map.
  m_bControlStyleLoaded = FALSE;
  for (auto& [id, c] : m_mapControls) c->OnGridStylesChanged();
  if (m_pFallbackControl) m_pFallbackControl->OnGridStylesChanged();
}

// ---- drawing objects ----

CFont* CGXGridCore::LookupFont(const CGXFont& font) {
  ULONGLONG key = font.GetKey();
  // The slot is made even if the font cannot be created; its handle then stays null and creation
  // is tried again at the next lookup. The cache owns the font, so the pointer is good only until
  // FreeKeptObjects empties the map.
  auto& slot = m_mapFonts[key];
  if (!slot) slot.reset(new CFont);
  if (!slot->m_hObject) {
    LOGFONT lf{};
    font.GetLogFontInto(lf);
    slot->CreateFontIndirect(&lf);
  }
  return slot.get();
}

COLORREF CGXGridCore::ResolveSysColor(COLORREF c) {
  BYTE top = BYTE(c >> 24);
  // A top byte from 0x41 to 0xFE marks a system colour, counted down from 0xFE: 0xFE means index 0
  // and 0xF0 index 14 (254 - 240). With any other top byte the lower three bytes are the colour
  // itself.
  if (top >= 0x41 && top <= 0xFE) return ::GetSysColor(254 - top);
  return c & 0xFFFFFF;
}

CBrush* CGXGridCore::LookupBrush(const CGXBrush& brush) {
  // The key is built from the brush as stored, before system colours are resolved. A cached brush
  // therefore keeps the colour of its first use, and a change of the system colours shows only
  // after the cache was emptied.
  ULONGLONG key = (ULONGLONG(brush.m_w[1]) << 32) | brush.m_w[0];
  auto& slot = m_mapBrushes[key];
  if (!slot) slot.reset(new CBrush);
  if (!slot->m_hObject) {
    LOGBRUSH lb{};
    brush.GetLogBrush(lb);
    lb.lbColor = ResolveSysColor(brush.GetColor());
    // a pattern without its bitmap fills plainly
    if (lb.lbStyle == BS_PATTERN && !lb.lbHatch) lb.lbStyle = BS_SOLID;
    // Styles other than these four are painted as a solid fill, because for them the remaining
    // fields of the structure may not describe a brush that can be created.
    if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL && lb.lbStyle != BS_PATTERN)
      lb.lbStyle = BS_SOLID;
    slot->CreateBrushIndirect(&lb);
  }
  return slot.get();
}

CPen* CGXGridCore::LookupPen(const CGXPen& pen) {
  ULONGLONG key = (ULONGLONG(pen.m_w[1]) << 32) | pen.m_w[0];
  auto& slot = m_mapPens[key];
  if (!slot) slot.reset(new CPen);
  if (!slot->m_hObject) {
    // a geometric pen with square ends: a line drawn from one corner of a
    // cell edge to the other covers its last pixel too, so bordered cells
    // have closed corners
    int width = (int)pen.GetWidth();
    LOGBRUSH lb{};
    lb.lbStyle = BS_SOLID;
    lb.lbColor = ResolveSysColor(pen.GetColor());
    // Only the low three bits of the style are kept, so no other type or end cap bits mix with the
    // two added here. A width below 1 becomes 1.
    slot->CreatePen((int)((pen.GetStyle() & 7) | PS_GEOMETRIC | PS_ENDCAP_SQUARE), width < 1 ? 1 : width, &lb);
  }
  return slot.get();
}

// Works on a copy, so the style keeps its unzoomed size. Size 10 at zoom 150 becomes 15, and no
// size drops below 1. The result is the font that was selected before, which the caller has to
// select back; null means that the font could not be made and the DC is unchanged.
CFont* CGXGridCore::SelectZoomedFont(CDC* pDC, const CGXFont& font) {
  CGXFont f(font);
  int zoom = GetZoom();
  if (zoom != 100) f.SetSize(std::max(1.0, f.GetSize() * zoom / 100.0));
  CFont* pFont = LookupFont(f);
  return pFont->m_hObject ? pDC->SelectObject(pFont) : nullptr;
}

CFont* CGXGridCore::LoadFont(CDC* pDC, const CGXStyle& style, const CGXStyle* pOther) {
  // With pOther, the font already selected, nothing is done if the style has no font of its own or
  // the same one. Null then tells the caller that there is nothing to restore. Both structures
  // start zeroed, so that bytes left unset compare equal.
  if (pOther) {
    if (!style.Has(CGXStyle::incFont)) return nullptr;
    LOGFONT a{}, b{};
    style.GetFont().GetLogFontInto(a);
    pOther->GetFont().GetLogFontInto(b);
    if (std::memcmp(&a, &b, sizeof(LOGFONT)) == 0) return nullptr;
  }
  return SelectZoomedFont(pDC, style.GetFont());
}

// ---- font metrics, units and zoom ----

void CGXGridCore::GetFontMetrics(CDC* pDC, int& dxWidth, int& dyHeight) {
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  dyHeight = tm.tmHeight + tm.tmExternalLeading;
  // The pitch bit has the opposite sense of its name: when set, the font is proportional. Such a
  // font counts with one and a half average widths, a fixed one with a single width. An average of
  // 8 gives 12 or 8.
  dxWidth = ((tm.tmPitchAndFamily & 1) ? 3 : 2) * tm.tmAveCharWidth / 2;
}

void CGXGridCore::UpdatePrintFontMetrics(CDC* pDC) {
  const CGXStyle& standard = GetStandardStyle();
  // Without a printer DC or a font in the standard style the printing sizes are measured as for
  // the screen. Note that GetStandardStyle throws if the style is missing altogether.
  if (!pDC || !standard.Has(CGXStyle::incFont)) {
    CalcFontMetrics(m_dxPrintFont, m_dyPrintFont);
    return;
  }
  CFont* pOld = LoadFont(pDC, standard, nullptr);
  int w = 0, h = 0;
  GetFontMetrics(pDC, w, h);
  // The former font goes back into the caller's DC, since the one selected here belongs to the
  // cache and may be deleted when that is emptied.
  if (pOld) pDC->SelectObject(pOld);
  m_dxPrintFont = std::max(1, w);
  m_dyPrintFont = std::max(1, h);
}

void CGXGridCore::CalcFontMetrics(int& dxWidth, int& dyHeight) {
  CGXStylesMap* sm = m_pParam ? m_pParam->GetStylesMap() : nullptr;
  const CGXStyle* p = nullptr;
  // With no standard style the two results are left as they were, so the caller's former values go
  // on.
  if (!sm || !sm->LookupStyle(sm->m_wStyleStandard, p) || !p) return;
  if (!p->Has(CGXStyle::incFont)) {
    dyHeight = 15;
    dxWidth = 10;
    return;
  }
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CFont* pOld = LoadFont(&dc, *p, nullptr);
  int w = 0, h = 0;
  GetFontMetrics(&dc, w, h);
  // The cached font has to leave the temporary DC before it ends, as a font must not be deleted
  // while it is selected in a DC.
  if (pOld) dc.SelectObject(pOld);
  // a degenerate font (zero metrics) measures as one pixel
  dxWidth = std::max(1, w);
  dyHeight = std::max(1, h);
}

// Sizes are stored relative to the standard font so that they follow it. With a font height of 16,
// q is 1000 / 16 = 62 and 20 pixels become 1240 units; if the font height grows to 32, q is 31 and
// the same units give 40 pixels. The product is taken in 64 bits and clamped, and q stays at least
// 1 for fonts taller than 1000.
int CGXGridCore::HeightToUnits(int nHeight) {
  int q = std::max(1, 1000 / std::max(1, GetFontHeight()));
  long long u = (long long)nHeight * q;
  return (int)std::clamp<long long>(u, INT_MIN, INT_MAX);
}
// The inverse of HeightToUnits: at an unchanged font height it gives back the same pixels, as the
// units are a multiple of q unless they were clamped. After a font change the division drops the
// fraction.
int CGXGridCore::UnitsToHeight(int nUnits) {
  int q = std::max(1, 1000 / std::max(1, GetFontHeight()));
  return nUnits / q;
}
// The same rule as for heights, with the font width as the measure: at width 10, q is 100 and 75
// pixels become 7500 units.
int CGXGridCore::WidthToUnits(int nWidth) {
  int q = std::max(1, 1000 / std::max(1, GetFontWidth()));
  long long u = (long long)nWidth * q;
  return (int)std::clamp<long long>(u, INT_MIN, INT_MAX);
}
int CGXGridCore::UnitsToWidth(int nUnits) {
  int q = std::max(1, 1000 / std::max(1, GetFontWidth()));
  return nUnits / q;
}

int CGXGridCore::GetZoom() {
  // Printing and m_bZoomOff answer 100 without touching m_nZoom, so the user's zoom is back as
  // soon as they end.
  if (m_bPrinting || !m_pParam || m_pParam->m_bZoomOff) return 100;
  return m_nZoom;
}

BOOL CGXGridCore::SetZoom(int nZoom, UINT flags) {
  if (nZoom <= 0) return FALSE;
  nZoom = std::clamp(nZoom, GX_MINZOOM, GX_MAXZOOM);
  // The zoom in effect, not the stored one, is compared later. It must be read before StoreZoom
  // changes it, or UpdateZoom would see no difference and not redraw.
  int previous = GetZoom();
  StoreZoom(nZoom, TRUE);
  UpdateZoom(previous, flags, TRUE);
  return TRUE;
}

BOOL CGXGridCore::StoreZoom(int nZoom, BOOL bCreateHint) {
  nZoom = std::clamp(nZoom, GX_MINZOOM, GX_MAXZOOM);
  m_nZoom = nZoom;
  // Also kept in the properties, which views may share; OnGridInitialUpdate of another view starts
  // from it.
  if (m_pParam && m_pParam->GetProperties()) m_pParam->GetProperties()->m_nZoom = nZoom;
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintStoreZoom(this, nZoom);
  return TRUE;
}

void CGXGridCore::UpdateZoom(int nOldZoom, UINT flags, BOOL bCreateHint) {
  DelaySpannedCells();
  // Fonts are cached at their zoomed size, and the measures depend on the zoom. The caches
  // therefore go first, then the font is measured again, and then the visible range is worked out
  // anew.
  FreeObjectCache();
  UpdateFontMetrics();
  ResetVisibleCaches();
  // Redraws only if the zoom in effect changed. With m_bZoomOff set both values are 100, so the
  // new zoom is stored and announced but nothing is painted.
  if (nOldZoom != GetZoom() && m_pParam && !m_pParam->m_bLockRedraw) Redraw(flags);
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateZoom(this, nOldZoom, flags);
}

// ---- counts ----

DWORD CGXGridCore::GetRowCount() {
  CGXData* d = m_pParam ? m_pParam->GetData() : nullptr;
  return d ? d->GetRowCount() : 0;
}

DWORD CGXGridCore::GetColCount() {
  CGXData* d = m_pParam ? m_pParam->GetData() : nullptr;
  return d ? d->GetColCount() : 0;
}

BOOL CGXGridCore::StoreRowCount(DWORD nRows) {
  // The read-only state blocks a change only together with m_bHonorReadOnly. The other store
  // methods that apply this pair of tests follow the same rule.
  if (!m_pParam || !m_pParam->GetData() || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  BOOL b = m_pParam->GetData()->SetRowCount(nRows);
  if (b) SetModifiedFlag();
  return b;
}

BOOL CGXGridCore::StoreColCount(DWORD nCols) {
  if (!m_pParam || !m_pParam->GetData() || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  BOOL b = m_pParam->GetData()->SetColCount(nCols);
  if (b) SetModifiedFlag();
  return b;
}

// Turns the new count into a removal or an insertion at the end, so the repaint and the undo
// record come from those paths. From 10 rows, a count of 7 removes rows 8 to 10 and a count of 12
// inserts 2 rows at 11. An equal count succeeds without doing anything.
BOOL CGXGridCore::SetRowCount(DWORD nRows, UINT flags) {
  if (nRows >= GX_MAX_COORD) return FALSE;
  DWORD c = GetRowCount();
  if (nRows < c) return RemoveRows(nRows + 1, c, flags, 0);
  if (nRows > c) return InsertRows(c + 1, nRows - c, nullptr, 0, nullptr, nullptr, 0, flags, 0);
  return TRUE;
}

BOOL CGXGridCore::SetColCount(DWORD nCols, UINT flags) {
  if (nCols >= GX_MAX_COORD) return FALSE;
  DWORD c = GetColCount();
  if (nCols < c) return RemoveCols(nCols + 1, c, flags, 0);
  if (nCols > c) return InsertCols(c + 1, nCols - c, nullptr, 0, nullptr, nullptr, 0, flags, 0);
  return TRUE;
}

// Stores a text being edited before rows or columns move, while the cell numbers still fit it.
// FALSE means that the text was not accepted, and the callers then give up the whole change.
BOOL CGXGridCore::StoreCurrentCellForChange() {
  if (!m_bCurrentCell) return TRUE;
  CGXControl* c = GetCurrentCellControl();
  if (c && c->IsActive() && c->GetModify()) return TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE);
  return TRUE;
}

BOOL CGXGridCore::InsertRows(DWORD nRow, DWORD nCount, const DWORD* pHeights, DWORD nHeights,
                             const CObArray* pCellStyles, const CObArray* pRowStyles, DWORD nColCount, UINT flags,
                             int ctCmd) {
  if (nCount == 0 || !m_pParam) return FALSE;
  DWORD rows = GetRowCount();
  // A row number one past the last appends. Row 0 is refused, as nothing can go above it. The sum
  // is taken in 64 bits, so a huge count cannot wrap round and pass the test.
  if (nRow == 0 || nRow > rows + 1 || (ULONGLONG)rows + nCount >= GX_MAX_COORD) return FALSE;
  return InsertRowsCols(TRUE, nRow, nCount, pHeights, nHeights, pCellStyles, pRowStyles, nColCount, flags, ctCmd);
}

BOOL CGXGridCore::InsertCols(DWORD nCol, DWORD nCount, const DWORD* pWidths, DWORD nWidths, const CObArray* pCellStyles,
                             const CObArray* pColStyles, DWORD nRowCount, UINT flags, int ctCmd) {
  if (nCount == 0 || !m_pParam) return FALSE;
  DWORD cols = GetColCount();
  if (nCol == 0 || nCol > cols + 1 || (ULONGLONG)cols + nCount >= GX_MAX_COORD) return FALSE;
  return InsertRowsCols(FALSE, nCol, nCount, pWidths, nWidths, pCellStyles, pColStyles, nRowCount, flags, ctCmd);
}

// Shared path of InsertRows and InsertCols, which have checked the range. It stores a pending
// edit, changes the data and the tables, fills in the sizes and styles given, repaints, and
// records the removal as the inverse. pCellStyles holds nOther entries for each new row (column),
// one after the other. Only ctCmd 0 opens and closes a transaction here.
BOOL CGXGridCore::InsertRowsCols(BOOL bRows, DWORD nAt, DWORD nCount, const DWORD* pSizes, DWORD nSizes,
                                 const CObArray* pCellStyles, const CObArray* pOwnStyles, DWORD nOther, UINT flags,
                                 int ctCmd) {
  CGXLongOperation theOp;
  const CString text = LoadText(bRows ? 20164 : 20165);
  theOp.SetStatusText(text);
  if (!StoreCurrentCellForChange()) return FALSE;
  if (ctCmd == 0) BeginTrans(text);
  // what the removal that this insertion undoes kept of the formula engine
  CObject* pEngine = nullptr;
  ULONGLONG cells = (ULONGLONG)nCount * nOther;
  if (pCellStyles && nOther && (ULONGLONG)pCellStyles->GetSize() > cells) {
    // RemoveRowsCols puts the engine's undo object after the last cell style. With 2 rows of 5
    // cells each the styles take the places 0 to 9 and the object is at 10. A style found there is
    // no such object and is left alone.
    pEngine = pCellStyles->GetAt((INT_PTR)cells);
    if (pEngine && pEngine->IsKindOf(RUNTIME_CLASS(CGXStyle))) pEngine = nullptr;
  }
  if (pEngine) ApplyEngineUndoInfo(pEngine, ctCmd != 1, TRUE);
  // The engine's undo mode applies to the store step alone. The former mode is set back right
  // after it, before the styles below are written.
  BOOL mode = SetEngineUndoMode(m_pParam->m_bUndoEnabled && ctCmd != 1);
  BOOL b = bRows ? StoreInsertRows(nAt, nCount, FALSE) : StoreInsertCols(nAt, nCount, FALSE);
  SetEngineUndoMode(mode);
  if (b) {
    // the caller's arrays are read only as far as they go
    if (pSizes)
      for (DWORD i = 0; i < nCount && i < nSizes; ++i)
        bRows ? StoreRowHeight(nAt + i, (int)pSizes[i]) : StoreColWidth(nAt + i, (int)pSizes[i]);
    if (pCellStyles && nOther) {
      ULONGLONG size = (ULONGLONG)pCellStyles->GetSize();
      for (ULONGLONG i = 0; i < nCount; ++i)
        for (ULONGLONG j = 0; j < nOther; ++j) {
          // Entry of cell j in the inserted row i: with 5 cells a row, cell 3 of row 1 is at 8. A
          // null entry, or one that is not a style, leaves its cell empty, so positions must not
          // be closed up.
          ULONGLONG k = i * nOther + j;
          if (k >= size) break;
          if (auto* s = dynamic_cast<const CGXStyle*>(pCellStyles->GetAt((INT_PTR)k))) {
            DWORD at = nAt + (DWORD)i, other = (DWORD)j;
            StoreStyleRowCol(bRows ? at : other, bRows ? other : at, s, 2, m_nDefaultStyleType);
          }
        }
    }
    // A row's own style is stored in column 0 and a column's in row 0, the places where
    // ComposeStyleRowCol looks for them.
    if (pOwnStyles)
      for (DWORD i = 0; i < nCount && (INT_PTR)i < pOwnStyles->GetSize(); ++i)
        if (auto* s = dynamic_cast<const CGXStyle*>(pOwnStyles->GetAt(i)))
          StoreStyleRowCol(bRows ? nAt + i : 0, bRows ? 0 : nAt + i, s, 2, -1);
    if (pEngine) ApplyEngineUndoInfo(pEngine, ctCmd != 1, FALSE);
    if (bRows) UpdateInsertRows(nAt, nCount, flags, TRUE);
    else UpdateInsertCols(nAt, nCount, flags, TRUE);
    if (IsRecording(ctCmd)) {
      // The inverse of inserting 3 rows at 5 is removing rows 5 to 7. It is recorded only once the
      // insertion has succeeded.
      DWORD last = nAt + nCount - 1;
      AddCommand(
          bRows ? m_pCommandFactory->CreateRemoveRowsCmd(nAt, last) : m_pCommandFactory->CreateRemoveColsCmd(nAt, last),
          ctCmd);
      if (ctCmd == 2 || ctCmd == 3)
        SetCurrentCellAfterCommand(bRows ? nAt : GetTopRow(), bRows ? GetLeftCol() : nAt, FALSE);
    }
    if (pEngine) Recalc(FALSE);
  } else {
    DiscardEngineUndoInfo();
  }
  if (ctCmd == 0) CommitTrans();
  return b;
}

// Data first: if it refuses and bProcessed was not set by the caller, nothing else has moved.
// After that everything kept by row number shifts together, and the covered cell pool is rebuilt
// last, when its list is up to date. Another table keyed by row would have to be shifted here and
// in StoreRemoveRows, or it would point at the wrong rows.
BOOL CGXGridCore::StoreInsertRows(DWORD nRow, DWORD nCount, BOOL bProcessed) {
  if (!m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  if (m_pParam->GetData()) bProcessed |= m_pParam->GetData()->InsertRows(nRow, nCount);
  if (!bProcessed) return FALSE;
  SetModifiedFlag();
  if (m_pHideCellsImp) m_pHideCellsImp->InsertRows(this, nRow, nCount);
  m_pParam->m_RowHeights.InsertKeys(nRow, nCount);
  m_pParam->m_SelRects.InsertRows(nRow, nCount);
  m_pParam->m_CoveredCellsList.InsertRows(nRow, nCount);
  MoveMergedAreas(m_pParam, [&](CGXSpanCellPool& pool) { pool.InsertRows(nRow, nCount); });
  m_pParam->RebuildCoveredCellPool();
  return TRUE;
}

BOOL CGXGridCore::StoreInsertCols(DWORD nCol, DWORD nCount, BOOL bProcessed) {
  if (!m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  if (m_pParam->GetData()) bProcessed |= m_pParam->GetData()->InsertCols(nCol, nCount);
  if (!bProcessed) return FALSE;
  SetModifiedFlag();
  if (m_pHideCellsImp) m_pHideCellsImp->InsertCols(this, nCol, nCount);
  m_pParam->m_ColWidths.InsertKeys(nCol, nCount);
  m_pParam->m_SelRects.InsertCols(nCol, nCount);
  m_pParam->m_CoveredCellsList.InsertCols(nCol, nCount);
  MoveMergedAreas(m_pParam, [&](CGXSpanCellPool& pool) { pool.InsertCols(nCol, nCount); });
  m_pParam->RebuildCoveredCellPool();
  return TRUE;
}

// Follows a store step already done, here or in another view of the same data. A current cell at
// or below nRow moves with its content: from row 7, two rows inserted at 5 take it to row 9.
// Cached styles are keyed by row number and so are dropped.
void CGXGridCore::UpdateInsertRows(DWORD nRow, DWORD nCount, UINT flags, BOOL bCreateHint) {
  DelaySpannedCells();
  m_nLastVisibleRow = GX_INVALID;
  if (m_bCurrentCell && m_nCurRow >= nRow) {
    m_nCurRow += nCount;
    RebindCurrentCell();
  }
  KeepFirstBelowFrozen(TRUE);
  ClearStyleCache();
  if (!m_pParam->m_bLockRedraw) {
    if (m_pOptimizedUpdateImp) m_pOptimizedUpdateImp->OnInsertRows(this, nRow, nCount, flags);
    else Redraw(flags);
    if (flags & (GX_UPDATENOW | GX_SMART)) UpdateScrollbars(TRUE, FALSE);
  }
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateInsertRows(this, nRow, nCount, flags);
}

void CGXGridCore::UpdateInsertCols(DWORD nCol, DWORD nCount, UINT flags, BOOL bCreateHint) {
  DelaySpannedCells();
  m_nLastVisibleCol = GX_INVALID;
  if (m_bCurrentCell && m_nCurCol >= nCol) {
    m_nCurCol += nCount;
    RebindCurrentCell();
  }
  KeepFirstBelowFrozen(FALSE);
  ClearStyleCache();
  if (!m_pParam->m_bLockRedraw) {
    if (m_pOptimizedUpdateImp) m_pOptimizedUpdateImp->OnInsertCols(this, nCol, nCount, flags);
    else Redraw(flags);
    if (flags & (GX_UPDATENOW | GX_SMART)) UpdateScrollbars(TRUE, FALSE);
  }
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateInsertCols(this, nCol, nCount, flags);
}

BOOL CGXGridCore::RemoveRows(DWORD nFrom, DWORD nTo, UINT flags, int ctCmd) {
  if (!m_pParam) return FALSE;
  DWORD rows = GetRowCount();
  // The start must be an existing row, but the end may lie beyond the last one and is cut back to
  // it.
  if (nFrom == 0 || nFrom > nTo || nFrom > rows) return FALSE;
  return RemoveRowsCols(TRUE, nFrom, std::min(nTo, rows), flags, ctCmd);
}

BOOL CGXGridCore::RemoveCols(DWORD nFrom, DWORD nTo, UINT flags, int ctCmd) {
  if (!m_pParam) return FALSE;
  DWORD cols = GetColCount();
  if (nFrom == 0 || nFrom > nTo || nFrom > cols) return FALSE;
  return RemoveRowsCols(FALSE, nFrom, std::min(nTo, cols), flags, ctCmd);
}

// Shared path of RemoveRows and RemoveCols. All that an undo needs (cell styles, own styles,
// sizes, hidden state) is collected while the rows still exist; then the data and tables change,
// the screen follows, and the insertion is recorded as the inverse.
BOOL CGXGridCore::RemoveRowsCols(BOOL bRows, DWORD nFrom, DWORD nTo, UINT flags, int ctCmd) {
  CGXLongOperation theOp;
  if (!StoreCurrentCellForChange()) return FALSE;
  theOp.SetStatusText(LoadText(20141));  // the cells are saved for undo first
  DWORD nCount = nTo - nFrom + 1;
  // One more than the count, because header column (row) 0 is collected as well. InsertRowsCols
  // lays the styles out by the same number.
  DWORD nOther = (bRows ? GetColCount() : GetRowCount()) + 1;
  // what the removal destroys, for the insertion that undoes it (a refused
  // or cancelled collection leaves the grid as it is)
  CObArray *pCells = nullptr, *pOwn = nullptr;
  // A removal that the read-only state will refuse is not worth collecting for; the store step
  // below then returns FALSE.
  BOOL record = IsRecording(ctCmd) && !(m_pParam->m_bHonorReadOnly && IsReadOnly());
  if (record) {
    BOOL go = bRows ? m_pCommandFactory->CollectRemoveRowsData(this, nFrom, nCount, nOther, pCells, pOwn, &theOp)
                    : m_pCommandFactory->CollectRemoveColsData(this, nFrom, nCount, nOther, pCells, pOwn, &theOp);
    // Leaves before BeginTrans, so there is no open transaction to undo.
    if (!go) return FALSE;
  }
  std::vector<DWORD> sizes;
  if (record && nCount < 0x100000) {
    CGXMapDWordToLong& map = bRows ? m_pParam->m_RowHeights : m_pParam->m_ColWidths;
    for (ULONGLONG i = nFrom; i <= nTo; ++i) {
      LONG units = 0;
      BOOL own = map.Lookup((DWORD)i, units);
      // A line without its own size is noted as 0xFFFFFFFF. InsertRowsCols casts it to -1, for
      // which StoreRowHeight and StoreColWidth keep no entry, so the line comes back with the
      // default size. Own sizes are kept in pixels, as those methods expect.
      sizes.push_back(!own ? 0xFFFFFFFF : (DWORD)(bRows ? UnitsToHeight(units) : UnitsToWidth(units)));
    }
  }
  // hidden rows (columns) come back hidden
  std::vector<BOOL> hidden;
  if (record && m_pHideCellsImp && nCount < 0x100000 &&
      (bRows ? m_pHideCellsImp->GetHiddenRowCount(this, nFrom, nTo)
             : m_pHideCellsImp->GetHiddenColCount(this, nFrom, nTo)) != 0)
    for (ULONGLONG i = nFrom; i <= nTo; ++i) hidden.push_back(bRows ? IsRowHidden((DWORD)i) : IsColHidden((DWORD)i));
  if (ctCmd == 0) {
    const CString text = LoadText(bRows ? 20145 : 20146);
    BeginTrans(text);
    theOp.SetStatusText(text);
  }
  // the store layer's answer is the result: a refused removal reports 0
  if (m_pCoveredCellsImp) {
    // Called while the covered ranges still carry the old numbers. The flags go by address, so
    // this step can change how the repaint below is done.
    if (bRows) m_pCoveredCellsImp->OnRemoveRows(this, nFrom, nTo, &flags, ctCmd);
    else m_pCoveredCellsImp->OnRemoveCols(this, nFrom, nTo, &flags, ctCmd);
  }
  // the sizes the rows (columns) had, for the optimised repaint
  std::vector<int> removedSizes;
  // Has to be read before the store step, after which the same numbers belong to other lines.
  // Above 0x10000 lines no sizes are gathered and the repaint gets a null pointer.
  if (m_pOptimizedUpdateImp && nCount <= 0x10000)
    for (ULONGLONG i = nFrom; i <= nTo; ++i)
      removedSizes.push_back(bRows ? GetRowHeight((DWORD)i) : GetColWidth((DWORD)i));
  BOOL mode = SetEngineUndoMode(m_pParam->m_bUndoEnabled && ctCmd != 1);
  BOOL b = bRows ? StoreRemoveRows(nFrom, nTo, FALSE) : StoreRemoveCols(nFrom, nTo, FALSE);
  SetEngineUndoMode(mode);
  // Used only if the removal failed. After a success the arrays are handed to the inverse command.
  auto deleteArray = [](CObArray* a) {
    if (!a) return;
    for (INT_PTR i = 0; i < a->GetSize(); ++i) delete a->GetAt(i);
    delete a;
  };
  if (b) {
    const int* pOld = removedSizes.empty() ? nullptr : removedSizes.data();
    if (bRows) UpdateRemoveRows(nFrom, nTo, pOld, flags, TRUE);
    else UpdateRemoveCols(nFrom, nTo, pOld, flags, TRUE);
    if (record) {
      if (CObject* pEngine = TakeEngineUndoInfo()) {
        // Added behind the last cell style, where InsertRowsCols looks for it. Without a cell
        // array there is no place for it and it is deleted.
        if (pCells) pCells->Add(pEngine);
        else delete pEngine;
      }
      DWORD* pSizes = nullptr;
      if (!sizes.empty()) {
        pSizes = new DWORD[sizes.size()];
        std::copy(sizes.begin(), sizes.end(), pSizes);
      }
      const BOOL* pHidden = hidden.empty() ? nullptr : hidden.data();
      AddCommand(bRows ? m_pCommandFactory->CreateInsertRowsCmd(nFrom, nCount, pSizes, pCells, pOwn, nOther, pHidden)
                       : m_pCommandFactory->CreateInsertColsCmd(nFrom, nCount, pSizes, pCells, pOwn, nOther, pHidden),
                 ctCmd);
      if (ctCmd == 2 || ctCmd == 3)
        SetCurrentCellAfterCommand(bRows ? nFrom : GetTopRow(), bRows ? GetLeftCol() : nFrom, FALSE);
    } else {
      DiscardEngineUndoInfo();
    }
    Recalc(FALSE);
  } else {
    DiscardEngineUndoInfo();
    deleteArray(pCells);
    deleteArray(pOwn);
  }
  if (ctCmd == 0) {
    if (b) CommitTrans();
    else Rollback();
  }
  return b;
}

BOOL CGXGridCore::StoreRemoveRows(DWORD nFrom, DWORD nTo, BOOL bProcessed) {
  if (!m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  // The count is taken before the data shrinks, because the range lists below are adjusted by the
  // former number of rows.
  DWORD rows = GetRowCount();
  if (m_pParam->GetData()) bProcessed |= m_pParam->GetData()->RemoveRows(nFrom, nTo);
  if (!bProcessed) return FALSE;
  SetModifiedFlag();
  if (m_pHideCellsImp) m_pHideCellsImp->RemoveRows(this, nFrom, nTo);
  m_pParam->m_RowHeights.RemoveKeys(nFrom, nTo);
  m_pParam->m_SelRects.RemoveRows(nFrom, nTo, rows);
  m_pParam->m_CoveredCellsList.RemoveRows(nFrom, nTo, rows);
  MoveMergedAreas(m_pParam, [&](CGXSpanCellPool& pool) { pool.RemoveRows(nFrom, nTo); });
  m_pParam->RebuildCoveredCellPool();
  return TRUE;
}

BOOL CGXGridCore::StoreRemoveCols(DWORD nFrom, DWORD nTo, BOOL bProcessed) {
  if (!m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  DWORD cols = GetColCount();
  if (m_pParam->GetData()) bProcessed |= m_pParam->GetData()->RemoveCols(nFrom, nTo);
  if (!bProcessed) return FALSE;
  SetModifiedFlag();
  if (m_pHideCellsImp) m_pHideCellsImp->RemoveCols(this, nFrom, nTo);
  m_pParam->m_ColWidths.RemoveKeys(nFrom, nTo);
  m_pParam->m_SelRects.RemoveCols(nFrom, nTo, cols);
  m_pParam->m_CoveredCellsList.RemoveCols(nFrom, nTo, cols);
  MoveMergedAreas(m_pParam, [&](CGXSpanCellPool& pool) { pool.RemoveCols(nFrom, nTo); });
  m_pParam->RebuildCoveredCellPool();
  return TRUE;
}

// A current cell below the removed rows moves up with its content: after removing rows 3 to 5, row
// 8 becomes 5. A current cell among the removed rows is reset, since there is nothing left for it
// to stand on.
void CGXGridCore::UpdateRemoveRows(DWORD nFrom, DWORD nTo, const int* pOld, UINT flags, BOOL bCreateHint) {
  DelaySpannedCells();
  m_nLastVisibleRow = GX_INVALID;
  if (m_bCurrentCell) {
    if (m_nCurRow > nTo) {
      m_nCurRow -= nTo - nFrom + 1;
      RebindCurrentCell();
    } else if (m_nCurRow >= nFrom) {
      ResetCurrentCell(FALSE);
    }
  }
  ClearStyleCache();
  BOOL optimized = m_pOptimizedUpdateImp && !m_pParam->m_bLockRedraw;
  // Comes before the top row is corrected and the visible caches are reset, so this repaint starts
  // from the scroll position that is still on the screen.
  if (optimized) m_pOptimizedUpdateImp->OnRemoveRows(this, nFrom, nTo, pOld, flags);
  // the top row never stays beyond the rows, also when every row went
  KeepFirstBelowFrozen(TRUE);
  ResetVisibleCaches();
  if (!m_pParam->m_bLockRedraw) {
    if (!optimized) Redraw(flags);
    if (flags) UpdateScrollbars(!(flags & GX_UPDATENOW), FALSE);
  }
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateRemoveRows(this, nFrom, nTo, pOld, flags);
}

void CGXGridCore::UpdateRemoveCols(DWORD nFrom, DWORD nTo, const int* pOld, UINT flags, BOOL bCreateHint) {
  DelaySpannedCells();
  m_nLastVisibleCol = GX_INVALID;
  if (m_bCurrentCell) {
    if (m_nCurCol > nTo) {
      m_nCurCol -= nTo - nFrom + 1;
      RebindCurrentCell();
    } else if (m_nCurCol >= nFrom) {
      ResetCurrentCell(FALSE);
    }
  }
  ClearStyleCache();
  BOOL optimized = m_pOptimizedUpdateImp && !m_pParam->m_bLockRedraw;
  if (optimized) m_pOptimizedUpdateImp->OnRemoveCols(this, nFrom, nTo, pOld, flags);
  KeepFirstBelowFrozen(FALSE);
  ResetVisibleCaches();
  if (!m_pParam->m_bLockRedraw) {
    if (!optimized) Redraw(flags);
    if (flags) UpdateScrollbars(!(flags & GX_UPDATENOW), FALSE);
  }
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateRemoveCols(this, nFrom, nTo, pOld, flags);
}

BOOL CGXGridCore::SetFrozenRows(DWORD nFrozen, DWORD nHeader, UINT flags, int ctCmd) {
  if (!m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  // counts beyond the rows would freeze rows that do not exist
  DWORD rows = GetRowCount();
  // Keeps header rows within the frozen rows and those within the existing ones. In a grid of 5
  // rows, 8 frozen and 6 header rows both become 5.
  nFrozen = std::min(nFrozen, rows);
  nHeader = std::min(nHeader, nFrozen);
  DWORD oldFrozen = m_pParam->m_nFrozenRows, oldHeader = m_pParam->m_nHeaderRows;
  if (IsRecording(ctCmd)) AddCommand(m_pCommandFactory->CreateSetFrozenRowsCmd(oldFrozen, oldHeader), ctCmd);
  if (!StoreFrozenRows(nFrozen, nHeader)) return FALSE;
  SetModifiedFlag();
  UpdateFrozenRows(oldFrozen, oldHeader, flags, TRUE);
  return TRUE;
}

BOOL CGXGridCore::StoreFrozenRows(DWORD nFrozen, DWORD nHeader) {
  if (!m_pParam) return FALSE;
  m_pParam->m_nFrozenRows = nFrozen;
  // The header count is limited here as well, for callers that skip SetFrozenRows. The number of
  // existing rows is not checked at this level.
  m_pParam->m_nHeaderRows = std::min(nHeader, nFrozen);
  return TRUE;
}

BOOL CGXGridCore::StoreFrozenCols(DWORD nFrozen, DWORD nHeader) {
  if (!m_pParam) return FALSE;
  m_pParam->m_nFrozenCols = nFrozen;
  m_pParam->m_nHeaderCols = std::min(nHeader, nFrozen);
  return TRUE;
}

BOOL CGXGridCore::KeepFirstBelowFrozen(BOOL bRows) {
  const DWORD frozen = bRows ? GetFrozenRows() : GetFrozenCols();
  DWORD& first = bRows ? m_nTopRow : m_nLeftCol;
  const DWORD was = first;
  // With 2 frozen rows out of 10 the first scrolling row stays within 3 to 10. If all rows are
  // frozen the upper bound is raised to 3 too, as clamp needs a lower bound not above the upper
  // one; the result then lies one past the last row. The return value says whether the position
  // moved.
  first = std::clamp(first, frozen + 1, std::max(bRows ? GetRowCount() : GetColCount(), frozen + 1));
  return first != was;
}

void CGXGridCore::UpdateFrozenRows(DWORD nOldFrozen, DWORD nOldHeader, UINT flags, BOOL bCreateHint) {
  UpdateFrozen(TRUE, nOldFrozen, nOldHeader, flags, bCreateHint);
}

// The frozen (header) count changed: the first scrolling row (column) stays
// between the frozen ones and the last one.
void CGXGridCore::UpdateFrozen(BOOL bRows, DWORD nOldFrozen, DWORD nOldHeader, UINT flags, BOOL bCreateHint) {
  if (!m_pParam) return;
  DelaySpannedCells();
  KeepFirstBelowFrozen(bRows);
  // A different frozen count can move cells on the screen, and an editor window left in place
  // would stand over the wrong cell.
  HideCurrentCell();
  ResetVisibleCaches();
  ClearStyleCache();
  if (!m_pParam->m_bLockRedraw) Redraw(flags);
  if (!SendsHints(bCreateHint)) return;
  if (bRows) m_pUpdateHintImp->HintUpdateFrozenRows(this, nOldFrozen, nOldHeader, flags);
  else m_pUpdateHintImp->HintUpdateFrozenCols(this, nOldFrozen, nOldHeader, flags);
}

BOOL CGXGridCore::SetFrozenCols(DWORD nFrozen, DWORD nHeader, UINT flags, int ctCmd) {
  if (!m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  DWORD cols = GetColCount();
  nFrozen = std::min(nFrozen, cols);
  nHeader = std::min(nHeader, nFrozen);
  DWORD oldFrozen = m_pParam->m_nFrozenCols, oldHeader = m_pParam->m_nHeaderCols;
  if (IsRecording(ctCmd)) AddCommand(m_pCommandFactory->CreateSetFrozenColsCmd(oldFrozen, oldHeader), ctCmd);
  if (!StoreFrozenCols(nFrozen, nHeader)) return FALSE;
  SetModifiedFlag();
  UpdateFrozenCols(oldFrozen, oldHeader, flags, TRUE);
  return TRUE;
}

void CGXGridCore::UpdateFrozenCols(DWORD nOldFrozen, DWORD nOldHeader, UINT flags, BOOL bCreateHint) {
  UpdateFrozen(FALSE, nOldFrozen, nOldHeader, flags, bCreateHint);
}

// The count of rows (columns) changed from nFirst on: the part of the grid
// from there is painted again.
void CGXGridCore::UpdateChangedCount(BOOL bRows, DWORD nFirst, UINT flags, BOOL bCreateHint) {
  if (!m_pParam) return;
  DelaySpannedCells();
  flags &= GX_INVALIDATE | GX_UPDATENOW | GX_SMART;
  DWORD count = bRows ? GetRowCount() : GetColCount();
  // a current cell beyond the new end stops editing without storing
  if (m_bCurrentCell && (bRows ? m_nCurRow : m_nCurCol) > count)
    if (CGXControl* c = GetCurrentCellControl()) {
      c->Hide();
      c->SetActive(FALSE);
    }
  ResetVisibleCaches();
  KeepFirstBelowFrozen(bRows);
  if (!m_pParam->m_bLockRedraw && flags) {
    nFirst = std::min(nFirst, count);
    UpdateScrollbars(TRUE, FALSE);
    CRect grid = GetGridRect();
    // If the first changed line lies past the last one on the screen, nothing visible changed and
    // only the scroll bars needed the update.
    if (m_bInitDone && nFirst <= (bRows ? CalcBottomRowFromRect(grid) : CalcRightColFromRect(grid))) {
      // The rectangle starts behind the line before the first changed one: a change from row 8 on
      // repaints what lies below row 7.
      DWORD before = nFirst > 0 ? nFirst - 1 : 0;
      CRect rest = bRows ? GetRectBelowRow(before) : GetRectRightOfCol(before);
      InvalidateRect(&rest, FALSE);
      if (flags & GX_UPDATENOW) UpdateWindow();
    }
  }
  if (!SendsHints(bCreateHint)) return;
  if (bRows) m_pUpdateHintImp->HintUpdateChangedRowCount(this, nFirst, flags);
  else m_pUpdateHintImp->HintUpdateChangedColCount(this, nFirst, flags);
}

void CGXGridCore::UpdateChangedRowCount(DWORD nFirst, UINT flags, BOOL bCreateHint) {
  UpdateChangedCount(TRUE, nFirst, flags, bCreateHint);
}

void CGXGridCore::UpdateChangedColCount(DWORD nFirst, UINT flags, BOOL bCreateHint) {
  UpdateChangedCount(FALSE, nFirst, flags, bCreateHint);
}

// ---- display positions ----

DWORD CGXGridCore::GetClientRow(DWORD nRow) {
  if (nRow == GX_INVALID) return nRow;
  // Frozen rows keep their number, and scrolling rows count on from them. With 2 frozen rows and
  // top row 10, row 10 is at position 3 and row 12 at 5, while rows 3 to 9 are scrolled out and
  // give 0. Row 0 gives 0 as well, so the caller must tell the two apart.
  DWORD fr = GetFrozenRows(), top = GetTopRow();
  if (nRow <= fr) return nRow;
  if (nRow < top) return 0;
  DWORD d = top - fr > 1 ? top - fr : 1;
  return nRow - d + 1;
}

// The inverse of GetClientRow: with 2 frozen rows and top row 10, position 3 gives row 10. The
// result is not limited to the existing rows, only kept below GX_INVALID, and the sum is taken in
// 64 bits so it cannot wrap.
DWORD CGXGridCore::GetRow(DWORD nClientRow) {
  DWORD fr = GetFrozenRows(), top = GetTopRow();
  if (nClientRow == GX_INVALID || nClientRow <= fr) return nClientRow;
  DWORD d = top - fr > 1 ? top - fr : 1;
  ULONGLONG r = (ULONGLONG)nClientRow + d - 1;
  return r >= GX_INVALID ? GX_INVALID - 1 : (DWORD)r;
}

// The column twin of GetClientRow, with 0 for a column scrolled out to the left.
DWORD CGXGridCore::GetClientCol(DWORD nCol) {
  if (nCol == GX_INVALID) return nCol;
  DWORD fc = GetFrozenCols(), left = GetLeftCol();
  if (nCol <= fc) return nCol;
  if (nCol < left) return 0;
  DWORD d = left - fc > 1 ? left - fc : 1;
  return nCol - d + 1;
}

DWORD CGXGridCore::GetCol(DWORD nClientCol) {
  DWORD fc = GetFrozenCols(), left = GetLeftCol();
  if (nClientCol == GX_INVALID || nClientCol <= fc) return nClientCol;
  DWORD d = left - fc > 1 ? left - fc : 1;
  ULONGLONG c = (ULONGLONG)nClientCol + d - 1;
  return c >= GX_INVALID ? GX_INVALID - 1 : (DWORD)c;
}

// ---- sizes ----

BOOL CGXGridCore::StoreRowHeight(DWORD nRow, int nHeight) {
  if (!m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  // A negative height removes the row's own size, so the default applies again. Zero is a size of
  // its own and is stored. Larger values are cut at 32767 pixels before they are turned into
  // units.
  if (nHeight < 0) m_pParam->m_RowHeights.RemoveKey(nRow);
  else m_pParam->m_RowHeights[nRow] = HeightToUnits(std::min(nHeight, 0x7FFF));
  SetModifiedFlag();
  return TRUE;
}

BOOL CGXGridCore::StoreColWidth(DWORD nCol, int nWidth) {
  if (!m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  if (nWidth < 0) m_pParam->m_ColWidths.RemoveKey(nCol);
  else m_pParam->m_ColWidths[nCol] = WidthToUnits(std::min(nWidth, 0x7FFF));
  SetModifiedFlag();
  return TRUE;
}

// Sizes as the setters take them, whatever a file or a program stored: a
// default of at least one pixel (SetDefaultRowHeight refuses less, and a
// grid of rows of no height would make every paint visit all of them), a
// row's or a column's own size not below none.
int CGXGridCore::GetDefaultRowHeight() { return m_pParam ? std::max(1, UnitsToHeight(m_pParam->m_nDefaultHeight)) : 0; }
int CGXGridCore::GetDefaultColWidth() { return m_pParam ? std::max(1, UnitsToWidth(m_pParam->m_nDefaultWidth)) : 0; }

// A hidden row measures 0 whatever is stored for it, so its own height is there again when it is
// shown. A stored size below zero counts as 0.
int CGXGridCore::GetRowHeight(DWORD nRow) {
  if (!m_pParam || IsRowHidden(nRow)) return 0;
  LONG units = 0;
  int h = m_pParam->m_RowHeights.Lookup(nRow, units) ? std::max(0, UnitsToHeight(units)) : GetDefaultRowHeight();
  DWORD fr = GetFrozenRows();
  // Keeps a scrolling row no taller than the space left under the frozen rows: with 400 pixels and
  // 100 of them frozen, a row of 500 measures 300. Frozen rows are exempt, as the limit is worked
  // out from them. Printing and hidden windows use the full height.
  if (m_bLimitRowHeight && nRow > fr && !m_bPrinting && m_pGridWnd && m_pGridWnd->m_hWnd &&
      m_pGridWnd->IsWindowVisible()) {
    const LONGLONG room = GetGridRect().Height(), limit = room - CalcFrozenSize(TRUE, room);
    // never cut below one pixel: a small window must not make rows vanish
    if (limit > 0 && h >= limit) h = (int)std::max<LONGLONG>(1, limit);
  }
  return h;
}

int CGXGridCore::GetColWidth(DWORD nCol) {
  if (!m_pParam || IsColHidden(nCol)) return 0;
  LONG units = 0;
  int w = m_pParam->m_ColWidths.Lookup(nCol, units) ? std::max(0, UnitsToWidth(units)) : GetDefaultColWidth();
  DWORD fc = GetFrozenCols();
  if (m_bLimitColWidth && nCol > fc && !m_bPrinting && m_pGridWnd && m_pGridWnd->m_hWnd &&
      m_pGridWnd->IsWindowVisible()) {
    const LONGLONG room = GetGridRect().Width(), limit = room - CalcFrozenSize(FALSE, room);
    if (limit > 0 && w >= limit) w = (int)std::max<LONGLONG>(1, limit);
  }
  return w;
}

void CGXGridCore::GetRowHeights(DWORD nFrom, DWORD nTo, int* pHeights) {
  // The buffer must hold nTo - nFrom + 1 values. The counter has 64 bits, so the loop also ends
  // when nTo is the largest DWORD.
  for (ULONGLONG r = nFrom; r <= nTo; ++r) *pHeights++ = GetRowHeight((DWORD)r);
}

void CGXGridCore::GetColWidths(DWORD nFrom, DWORD nTo, int* pWidths) {
  for (ULONGLONG c = nFrom; c <= nTo; ++c) *pWidths++ = GetColWidth((DWORD)c);
}

BOOL CGXGridCore::SetRowHeight(DWORD nFrom, DWORD nTo, int nHeight, const int* pHeights, UINT flags, int ctCmd) {
  // An end of 0 means the single row nFrom, so (5, 0) sets row 5, whereas (5, 2) is turned round
  // to rows 2 to 5. pHeights is read from the lower row on after that exchange.
  if (nTo == 0) nTo = nFrom;
  if (nFrom > nTo) std::swap(nFrom, nTo);
  DWORD rows = GetRowCount();
  if (nFrom > rows) return FALSE;
  nTo = std::min(nTo, rows);
  // the former sizes (-1: none of its own) for the inverse command
  std::vector<int> old;
  // Above this many rows the former sizes are not collected, and without them no inverse command
  // is recorded.
  if (IsRecording(ctCmd) && ULONGLONG(nTo) - nFrom < 0x100000)
    for (ULONGLONG r = nFrom; r <= nTo; ++r) {
      LONG units = 0;
      old.push_back(m_pParam && m_pParam->m_RowHeights.Lookup((DWORD)r, units) ? UnitsToHeight(units) : -1);
    }
  // the sizes on the screen before, for the optimised repaint
  std::vector<int> shown;
  if (m_pOptimizedUpdateImp && ULONGLONG(nTo) - nFrom < 0x10000)
    for (ULONGLONG r = nFrom; r <= nTo; ++r) shown.push_back(GetRowHeight((DWORD)r));
  BOOL bAny = FALSE;
  // The compound assignment does not stop at the first success, so each row of the range is
  // stored. One accepted row is enough for the update.
  for (ULONGLONG r = nFrom; r <= nTo; ++r) bAny |= StoreRowHeight((DWORD)r, pHeights ? pHeights[r - nFrom] : nHeight);
  if (!bAny) return FALSE;
  // a wrapped text needs another width in a row of another height: the
  // floating texts of the rows (and of the row below) are worked out again
  DelayFloatCells(CGXCellRange().SetRows(nFrom, std::min<DWORD>(nTo + 1, rows)));
  if (!old.empty()) AddCommand(m_pCommandFactory->CreateSetRowHeightCmd(nFrom, nTo, old.data()), ctCmd);
  UpdateChangedRowHeights(nFrom, nTo, shown.empty() ? nullptr : shown.data(), flags, TRUE);
  return TRUE;
}

void CGXGridCore::UpdateChangedRowHeights(DWORD nFrom, DWORD nTo, const int* pOld, UINT flags, BOOL bCreateHint) {
  if (!m_pParam) return;
  m_nLastVisibleRow = GX_INVALID;
  KeepEditorOverItsCell(TRUE, nFrom, nTo);
  if (!m_pParam->m_bLockRedraw) {
    if (m_pOptimizedUpdateImp) m_pOptimizedUpdateImp->OnChangedRowHeights(this, nFrom, nTo, pOld, flags);
    else Redraw(flags);
    UpdateScrollbars(TRUE, FALSE);
  }
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateChangedRowHeights(this, nFrom, nTo, pOld, flags);
}

BOOL CGXGridCore::SetColWidth(DWORD nFrom, DWORD nTo, int nWidth, const int* pWidths, UINT flags, int ctCmd) {
  if (nTo == 0) nTo = nFrom;
  if (nFrom > nTo) std::swap(nFrom, nTo);
  DWORD cols = GetColCount();
  if (nFrom > cols) return FALSE;
  nTo = std::min(nTo, cols);
  // the former sizes (-1: none of its own) for the inverse command
  std::vector<int> old;
  if (IsRecording(ctCmd) && ULONGLONG(nTo) - nFrom < 0x100000)
    for (ULONGLONG c = nFrom; c <= nTo; ++c) {
      LONG units = 0;
      old.push_back(m_pParam && m_pParam->m_ColWidths.Lookup((DWORD)c, units) ? UnitsToWidth(units) : -1);
    }
  // the sizes on the screen before, for the optimised repaint
  std::vector<int> shown;
  if (m_pOptimizedUpdateImp && ULONGLONG(nTo) - nFrom < 0x10000)
    for (ULONGLONG c = nFrom; c <= nTo; ++c) shown.push_back(GetColWidth((DWORD)c));
  BOOL bAny = FALSE;
  // The same steps as in SetRowHeight, with pWidths read from the lower column on.
  for (ULONGLONG c = nFrom; c <= nTo; ++c) bAny |= StoreColWidth((DWORD)c, pWidths ? pWidths[c - nFrom] : nWidth);
  if (!bAny) return FALSE;
  if (!old.empty()) AddCommand(m_pCommandFactory->CreateSetColWidthCmd(nFrom, nTo, old.data()), ctCmd);
  UpdateChangedColWidths(nFrom, nTo, shown.empty() ? nullptr : shown.data(), flags, TRUE);
  return TRUE;
}

void CGXGridCore::UpdateChangedColWidths(DWORD nFrom, DWORD nTo, const int* pOld, UINT flags, BOOL bCreateHint) {
  if (!m_pParam) return;
  // A width affects texts that float over neighbouring cells, so the spanned cells are worked out
  // again for each caller, also for a hint. For heights SetRowHeight does this, and only for the
  // rows concerned.
  DelaySpannedCells();
  m_nLastVisibleCol = GX_INVALID;
  KeepEditorOverItsCell(FALSE, nFrom, nTo);
  if (!m_pParam->m_bLockRedraw) {
    if (m_pOptimizedUpdateImp) m_pOptimizedUpdateImp->OnChangedColWidths(this, nFrom, nTo, pOld, flags);
    else Redraw(flags);
    UpdateScrollbars(TRUE, FALSE);
  }
  if (SendsHints(bCreateHint)) m_pUpdateHintImp->HintUpdateChangedColWidths(this, nFrom, nTo, pOld, flags);
}

// The current cell's editor is a window over the cell: when rows (columns)
// before the cell change size the cell moves away from under it, so it is
// hidden and the cell painted again, which places it anew.  A size change of
// the cell's own row (an auto-size cell growing while text is typed) leaves
// it in place; a row of height 0 hides it.
void CGXGridCore::KeepEditorOverItsCell(BOOL bRows, DWORD nFrom, DWORD nTo) {
  if (!m_bCurrentCell) return;
  DWORD cur = bRows ? m_nCurRow : m_nCurCol;
  if (cur >= nFrom && cur <= nTo && (bRows ? GetRowHeight(cur) : GetColWidth(cur)) == 0) {
    HideCurrentCell();
    return;
  }
  // rows scrolled out above the shown ones move nothing
  DWORD frozen = bRows ? GetFrozenRows() : GetFrozenCols(), first = bRows ? GetTopRow() : GetLeftCol();
  // Only lines before the current cell can move it. With 2 frozen rows, top row 10 and the current
  // cell in row 12, a change of rows 4 to 8 leaves the editor alone, while one of rows 8 to 10
  // hides it.
  if (nFrom >= cur || (nFrom > frozen && nTo < first)) return;
  CGXControl* c = GetCurrentCellControl();
  if (!c || !c->IsActive()) return;
  HideCurrentCell();
  if (!m_pParam->m_bLockRedraw) {
    CRect r = CalcCellRectWithCovered(m_nCurRow, m_nCurCol);
    InvalidateRect(&r, FALSE);
  }
}

BOOL CGXGridCore::SetDefaultRowHeight(int nHeight, UINT flags, int ctCmd) {
  if (nHeight <= 0 || !m_pParam) return FALSE;
  // The former default is read before it is overwritten, but the command is added only after the
  // store step has accepted the new one.
  const int old = GetDefaultRowHeight();
  if (!StoreDefaultRowHeight(nHeight)) return FALSE;
  if (IsRecording(ctCmd)) AddCommand(m_pCommandFactory->CreateSetDefaultRowHeightCmd(old), ctCmd);
  SetModifiedFlag();
  // Reports all rows as changed, since those without their own height follow the default. An empty
  // grid still reports row 1, which keeps the range valid.
  UpdateChangedRowHeights(1, std::max<DWORD>(GetRowCount(), 1), nullptr, flags, TRUE);
  return TRUE;
}

BOOL CGXGridCore::SetDefaultColWidth(int nWidth, UINT flags, int ctCmd) {
  if (nWidth <= 0 || !m_pParam) return FALSE;
  const int old = GetDefaultColWidth();
  if (!StoreDefaultColWidth(nWidth)) return FALSE;
  if (IsRecording(ctCmd)) AddCommand(m_pCommandFactory->CreateSetDefaultColWidthCmd(old), ctCmd);
  SetModifiedFlag();
  UpdateChangedColWidths(1, std::max<DWORD>(GetColCount(), 1), nullptr, flags, TRUE);
  return TRUE;
}

BOOL CGXGridCore::StoreDefaultRowHeight(int nHeight) {
  // A default of 0 is refused, unlike a single row's own height, because it would apply to all
  // rows without one.
  if (nHeight <= 0 || !m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  m_pParam->m_nDefaultHeight = HeightToUnits(std::min(nHeight, 0x7FFF));
  return TRUE;
}

BOOL CGXGridCore::StoreDefaultColWidth(int nWidth) {
  if (nWidth <= 0 || !m_pParam || (m_pParam->m_bHonorReadOnly && IsReadOnly())) return FALSE;
  m_pParam->m_nDefaultWidth = WidthToUnits(std::min(nWidth, 0x7FFF));
  return TRUE;
}

// ---- hidden rows and covered cells ----

DWORD CGXAbstractGridHideCellsImp::PastHidden(CGXGridCore* g, BOOL bRows, DWORD n, DWORD nLimit) {
  while (n != nLimit && (bRows ? IsRowHidden(g, n) : IsColHidden(g, n))) n = nLimit < n ? n - 1 : n + 1;
  // Steps towards nLimit from either side: from 5 with limit 1 and rows 4 and 5 hidden it gives 3.
  // The search ends at nLimit without testing it, so the result can itself be hidden if all before
  // it were.
  return n;
}

BOOL CGXGridCore::HideRows(DWORD nFrom, DWORD nTo, BOOL bHide, UINT flags, int ctCmd) {
  if (!m_pHideCellsImp) return FALSE;
  DelaySpannedCells();
  BOOL b = m_pHideCellsImp->HideRows(this, nFrom, nTo, bHide, flags, ctCmd);
  // Reset even if the call reports no success, so the visible range is worked out from the present
  // hidden state.
  ResetVisibleCaches();
  return b;
}

BOOL CGXGridCore::HideCols(DWORD nFrom, DWORD nTo, BOOL bHide, UINT flags, int ctCmd) {
  if (!m_pHideCellsImp) return FALSE;
  DelaySpannedCells();
  BOOL b = m_pHideCellsImp->HideCols(this, nFrom, nTo, bHide, flags, ctCmd);
  ResetVisibleCaches();
  return b;
}

CGXCellRange* CGXGridCore::GetCoveredCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range) {
  // Without the covered cells feature there is no range to report, and each cell stands alone.
  return m_pCoveredCellsImp ? m_pCoveredCellsImp->GetCoveredCellsRowCol(this, nRow, nCol, range) : nullptr;
}

BOOL CGXGridCore::SetCoveredCellsRowCol(DWORD nRow, DWORD nCol, DWORD nToRow, DWORD nToCol, UINT flags, int ctCmd) {
  return m_pCoveredCellsImp ? m_pCoveredCellsImp->SetCoveredCellsRowCol(this, nRow, nCol, nToRow, nToCol, flags, ctCmd)
                            : FALSE;
}

// ---- selection ----

BOOL CGXGridCore::IsSelected(DWORD nRow, DWORD nCol, const CGXRangeList* pList) {
  if (!pList) pList = m_pParam ? &m_pParam->m_SelRects : nullptr;
  return pList && pList->IsCellInList(nRow, nCol);
}

BOOL CGXGridCore::CopySelectedRanges(CGXRangeList& list, BOOL bCanUseCurrentCell) {
  // The target is emptied first, so it must not be the grid's own selection list.
  list.DeleteAll();
  if (m_pParam)
    for (POSITION pos = m_pParam->m_SelRects.GetHeadPosition(); pos;) {
      CGXCellRange* r = static_cast<CGXCellRange*>(m_pParam->m_SelRects.GetNext(pos));
      list.AddRange(*r);
    }
  // The current cell stands in only when nothing is selected, and only if the caller allows it.
  // FALSE means that the list stayed empty.
  if (list.IsEmpty() && bCanUseCurrentCell && m_bCurrentCell) list.AddRange(CGXCellRange(m_nCurRow, m_nCurCol));
  return !list.IsEmpty();
}

int CGXGridCore::GetSelectedRowIntervals(CDWordArray& awStart, CDWordArray& awEnd, BOOL bRangeRowsOnly,
                                         BOOL bCanUseCurrentCell) {
  awStart.RemoveAll();
  awEnd.RemoveAll();
  int n = 0;
  if (m_pParam) {
    m_pParam->m_SelRects.GetRowArray(GetRowCount(), awStart, awEnd, bRangeRowsOnly);
    n = (int)awStart.GetSize();
  }
  // If no rows are selected, the current cell's row serves as an interval of one row, with the
  // same start and end.
  if (n == 0 && bCanUseCurrentCell && m_bCurrentCell) {
    awStart.SetAtGrow(0, m_nCurRow);
    awEnd.SetAtGrow(0, m_nCurRow);
    return 1;
  }
  return n;
}

int CGXGridCore::GetSelectedRows(CDWordArray& awRows, BOOL bRangeRowsOnly, BOOL bCanUseCurrentCell) {
  awRows.RemoveAll();
  CDWordArray starts, ends;
  int n = GetSelectedRowIntervals(starts, ends, bRangeRowsOnly, bCanUseCurrentCell);
  for (int i = 0; i < n && i < ends.GetSize(); ++i)
    for (ULONGLONG r = starts[i]; r <= ends[i]; ++r) awRows.Add((DWORD)r);
  return (int)awRows.GetSize();
}

BOOL CGXGridCore::NotifySelectionChanged(const CGXCellRange* pRange, BOOL bIsDragging, BOOL bKey) {
  OnSelectionChanged(pRange, bIsDragging, bKey);
  return TRUE;
}

void CGXGridCore::RedrawSelectionHeaders(const CGXCellRange*, BOOL, BOOL) {
  if (!m_pParam || !m_pParam->m_bMarkSelectedHeaders) return;
  // Two strips are repainted: the header columns beside the body rows, and the header rows above
  // the body columns. The corner where they meet is left out, as it belongs to neither.
  RedrawRowCol(CGXCellRange(GetHeaderRows() + 1, 0, GetRowCount(), GetHeaderCols()), GX_UPDATENOW, TRUE);
  RedrawRowCol(CGXCellRange(0, GetHeaderCols() + 1, GetHeaderRows(), GetColCount()), GX_UPDATENOW, TRUE);
}

BOOL CGXGridCore::CopyRange(const CGXCellRange& range) {
  CGXRangeList list;
  list.AddRange(range);
  return CopyRangeList(list, TRUE);
}

BOOL CGXGridCore::CutRange(const CGXCellRange& range, BOOL bStyleOnly) {
  CGXRangeList list;
  list.AddRange(range);
  return CutRangeList(list, bStyleOnly);
}

BOOL CGXGridCore::ClearCellsRange(const CGXCellRange& range, BOOL bStyleOnly) {
  CGXRangeList list;
  list.AddRange(range);
  return ClearCellsRangeList(list, bStyleOnly);
}

CGXExcelLikeFrameLock::CGXExcelLikeFrameLock(CGXGridCore* pGrid) : m_pGrid(pGrid) {
  // Remembers the former state instead of simply unlocking at the end, so locks can be nested: the
  // inner one leaves the outer one in force. A null grid is allowed. A grid that is given has to
  // outlive the lock.
  m_bPrevious = pGrid ? pGrid->LockExcelLikeFrame(TRUE, TRUE) : FALSE;
}

CGXExcelLikeFrameLock::~CGXExcelLikeFrameLock() {
  if (m_pGrid) m_pGrid->LockExcelLikeFrame(m_bPrevious, TRUE);
}

// the library's operation texts as loaded at start-up; other strings from
// the resources
CString CGXGridCore::LoadText(UINT nID) {
  if (const CString* text = GXGetAppData()->FindOperationText(nID)) return *text;
  CString s;
  s.LoadString(nID);
  return s;
}

// ---- update hints ----

void CGXGridCore::UpdateAllViews(CWnd* pSender, LPARAM lHint, CObject* pHint) {
  // A sender that is not a view becomes null in the cast, and the document then updates all its
  // views, with none left out.
  if (m_bHintFlag && m_pGridDocument) m_pGridDocument->UpdateAllViews(dynamic_cast<CView*>(pSender), lHint, pHint);
}

int CGXGridCore::OnGridUpdate(CView*, LPARAM, CObject* pHint) {
  return m_pUpdateHintImp ? m_pUpdateHintImp->OnGridUpdate(this, pHint) : 0;
}
