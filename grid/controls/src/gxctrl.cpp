// The cell-control base and the static, header and edit cells.
#include <platform/cnumber.h>
#include <grid/gxcellclip.h>
#include <grid/gxcore.h>
#include <grid/gxcelltip.h>
#include <grid/gxchild.h>
#include <grid/gxctrl.h>
#include <grid/gxdib.h>

#include <grid/gxnumfmt.h>
#include <grid/gxstate.h>
#include "sheet_values.h"
#include <platform/clipboard.h>
#include <platform/globalmem.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>
#include <utility>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CGXControl, CObject)
IMPLEMENT_DYNAMIC(CGXStatic, CGXControl)
IMPLEMENT_DYNAMIC(CGXHeader, CGXStatic)

CGXControl::CGXControl(CGXGridCore* pGrid) : m_pGrid(pGrid) {}
CGXControl::~CGXControl() {
  FreeStyle(FALSE);
  delete m_pCellTip;
  for (CGXChild* c : m_children) delete c;
}

// ---- child buttons ----

void CGXControl::AddChild(CGXChild* pChild) {
  if (pChild) m_children.push_back(pChild);
}

void CGXControl::RemoveChild(CGXChild* pChild) {
  auto it = std::find(m_children.begin(), m_children.end(), pChild);
  if (it == m_children.end()) return;
  m_children.erase(it);
  if (m_pFocusChild == pChild) m_pFocusChild = nullptr;
}

CGXChild* CGXControl::GetChild(int i) const {
  if (i < 0 || i >= GetCount()) AfxThrowInvalidArgException();
  return m_children[(size_t)i];
}

void CGXControl::OnClickedButton(CGXChild*) {
  if (IsInit()) m_pGrid->OnClickedButtonRowCol(m_nRow, m_nCol);
}

void CGXControl::DrawChildren(CDC* pDC, DWORD nRow, DWORD nCol, const CRect& rect, const CGXStyle& style) {
  if (m_children.empty()) return;
  OnInitChildren(nRow, nCol, rect);
  BOOL bActive = !pDC->IsPrinting() && IsInitAt(nRow, nCol) && m_pGrid->IsCurrentCell(nRow, nCol);
  for (CGXChild* c : m_children) c->Draw(pDC, bActive, style);
}

// The children lie in the cell with the cells it covers, as the cell is
// drawn: a click anywhere in a covered block finds the buttons at its edges.
void CGXControl::PlaceChildren(DWORD nRow, DWORD nCol) {
  OnInitChildren(nRow, nCol, m_pGrid->CalcCellRectWithCovered(nRow, nCol));
}

// A press goes to the first child under the point, which becomes the focus
// child (and gets the moves and the release after it); a double click goes
// to the children under the point in order until one takes it, each one
// asked becoming the focus child first.
template <typename Click>
static BOOL ClickChildren(CGXControl* ctl, CPoint pt, BOOL bDouble, Click click) {
  if (ctl->GetCount() == 0 || !ctl->IsInit()) return FALSE;
  ctl->PlaceChildren(ctl->GetRow(), ctl->GetCol());
  for (int i = 0; i < ctl->GetCount(); i++)
    if (CGXChild* c = ctl->GetChild(i); c->Intersects(pt)) {
      ctl->SetFocusChild(c);
      BOOL taken = click(c);
      if (taken || !bDouble) return taken;
    }
  return FALSE;
}

BOOL CGXControl::OnLButtonDown(UINT nFlags, CPoint pt, UINT) {
  return ClickChildren(this, pt, FALSE, [&](CGXChild* c) { return c->LButtonDown(nFlags, pt); });
}

BOOL CGXControl::OnMButtonDown(UINT nFlags, CPoint pt, UINT) {
  return ClickChildren(this, pt, FALSE, [&](CGXChild* c) { return c->MButtonDown(nFlags, pt); });
}

BOOL CGXControl::OnRButtonDown(UINT nFlags, CPoint pt, UINT) {
  return ClickChildren(this, pt, FALSE, [&](CGXChild* c) { return c->RButtonDown(nFlags, pt); });
}

// The release goes to the focus child; a release inside the bound cell is
// a click on it, which the grid hears of once, here.
template <typename Up, typename Clicked>
static BOOL Release(CGXControl* ctl, CPoint pt, Up up, Clicked clicked) {
  CGXChild* focus = ctl->GetFocusChild();
  if (focus) ctl->PlaceChildren(ctl->GetRow(), ctl->GetCol());
  BOOL taken = focus ? up(focus) : FALSE;
  if (ctl->IsInit() && ctl->GetCellRect(ctl->GetRow(), ctl->GetCol()).PtInRect(pt)) taken = clicked() || taken;
  return taken;
}

BOOL CGXControl::OnLButtonUp(UINT nFlags, CPoint pt, UINT) {
  return Release(
      this, pt, [&](CGXChild* c) { return c->LButtonUp(nFlags, pt); },
      [&] { return m_pGrid->OnLButtonClickedRowCol(m_nRow, m_nCol, nFlags, pt); });
}

BOOL CGXControl::OnMButtonUp(UINT nFlags, CPoint pt, UINT) {
  return Release(
      this, pt, [&](CGXChild* c) { return c->MButtonUp(nFlags, pt); },
      [&] { return m_pGrid->OnMButtonClickedRowCol(m_nRow, m_nCol, nFlags, pt); });
}

BOOL CGXControl::OnRButtonUp(UINT nFlags, CPoint pt, UINT) {
  return Release(
      this, pt, [&](CGXChild* c) { return c->RButtonUp(nFlags, pt); },
      [&] { return m_pGrid->OnRButtonClickedRowCol(m_nRow, m_nCol, nFlags, pt); });
}

// A double click: the children under the point, then the grid's hook for
// the cell in any case.
template <typename Dbl, typename Hook>
static BOOL DoubleClick(CGXControl* ctl, CPoint pt, Dbl dbl, Hook hook) {
  BOOL taken = ClickChildren(ctl, pt, TRUE, dbl);
  if (ctl->IsInit()) taken = hook() || taken;
  return taken;
}

BOOL CGXControl::OnLButtonDblClk(UINT nFlags, CPoint pt, UINT) {
  return DoubleClick(
      this, pt, [&](CGXChild* c) { return c->LButtonDblClk(nFlags, pt); },
      [&] { return m_pGrid->OnLButtonDblClkRowCol(m_nRow, m_nCol, nFlags, pt); });
}

BOOL CGXControl::OnMButtonDblClk(UINT nFlags, CPoint pt, UINT) {
  return DoubleClick(
      this, pt, [&](CGXChild* c) { return c->MButtonDblClk(nFlags, pt); },
      [&] { return m_pGrid->OnMButtonDblClkRowCol(m_nRow, m_nCol, nFlags, pt); });
}

BOOL CGXControl::OnRButtonDblClk(UINT nFlags, CPoint pt, UINT) {
  return DoubleClick(
      this, pt, [&](CGXChild* c) { return c->RButtonDblClk(nFlags, pt); },
      [&] { return m_pGrid->OnRButtonDblClkRowCol(m_nRow, m_nCol, nFlags, pt); });
}

BOOL CGXControl::OnMouseMoveOver(DWORD nRow, DWORD nCol, UINT nFlags, CPoint pt) {
  BOOL taken = FALSE;
  if (!m_children.empty()) {
    PlaceChildren(nRow, nCol);
    for (CGXChild* c : m_children)
      if (c->Intersects(pt) && c->OnMouseMoveOver(nRow, nCol, nFlags, pt)) {
        taken = TRUE;
        break;
      }
  }
  return m_pGrid->OnMouseMoveOver(nRow, nCol, nFlags, pt) || taken;
}

void CGXControl::OnMouseMove(UINT nFlags, CPoint pt) {
  if (m_pFocusChild) m_pFocusChild->OnMouseMove(nFlags, pt);
}

void CGXControl::OnGridCancelMode() {
  for (CGXChild* c : m_children) c->OnCancelMode();
}

BOOL CGXControl::ChildProcessKeys(UINT nMessage, UINT nChar, UINT nRepCnt, UINT nFlags) {
  return m_pFocusChild && m_pFocusChild->ProcessKeys(nMessage, nChar, nRepCnt, nFlags);
}

void CGXControl::CreateCellTip() {
  if (!m_pCellTip) m_pCellTip = new CGXCellTipStatic(this);
}
int CGXControl::NeedShowCellTip(DWORD nRow, DWORD nCol, const CGXStyle& style) {
  return m_pCellTip ? m_pCellTip->NeedShowCellTip(nRow, nCol, style) : 0;
}
int CGXControl::GetCellTipType(DWORD nRow, DWORD nCol, const CGXStyle& style) {
  return m_pCellTip ? m_pCellTip->GetCellTipType(nRow, nCol, style) : GX_TIP_NONE;
}
void CGXControl::InitializeCellTipWnd(DWORD nRow, DWORD nCol, const CGXStyle& style, CGXCellTipWnd* pWnd) {
  if (m_pCellTip) m_pCellTip->InitializeCellTipWnd(nRow, nCol, style, pWnd);
}

void CGXControl::Init(DWORD nRow, DWORD nCol) {
  m_nRow = nRow;
  m_nCol = nCol;
  m_bInit = TRUE;
  m_bModified = FALSE;
  m_bOpened = FALSE;
  FreeStyle(FALSE);
  m_pFocusChild = nullptr;
  // the buttons are in place for the first click, before any paint
  if (!m_children.empty()) OnInitChildren(nRow, nCol, GetCellRect(nRow, nCol));
}

void CGXControl::ActivateAtBinding(BOOL bAtInitFlag) {
  CGXGridParam* p = m_pGrid->GetParam();
  if (!p || m_bActive || !IsInit()) return;
  const BOOL keep = p->m_wCurrentCellSetting == GX_CURRENTCELL_KEEPEDITING;
  const BOOL atInit = bAtInitFlag && (p->GetActivateCellFlags() & GX_ACTIVATE_AT_INIT);
  if ((keep || atInit) && OnStartEditing()) SetActive(TRUE);
}

void CGXControl::Reset() {
  m_bActive = FALSE;
  m_bModified = FALSE;
  m_bOpened = FALSE;
  FreeStyle(TRUE);
  // the row and column stay as they were: the cell last bound
  m_bInit = FALSE;
}

// ---- the kept style ----

CGXStyle* CGXControl::LoadStyle() {
  if (m_pStyle || !IsInit()) return m_pStyle;
  // a clone keeps the style's own class; the copy outlives the grid's
  // cache, which recycles its styles at every change
  m_pStyle = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol).Clone();
  m_pGrid->m_bControlStyleLoaded = TRUE;
  if (m_bKeepValue) m_pStyle->SetValue(m_strKeptValue);
  m_bPendingValue = m_bKeepValue;
  m_bKeepValue = FALSE;
  m_strKeptValue.Empty();
  return m_pStyle;
}

void CGXControl::FreeStyle(BOOL bClearGrid) {
  delete m_pStyle;
  m_pStyle = nullptr;
  m_bPendingValue = FALSE;
  m_bKeepValue = FALSE;
  m_strKeptValue.Empty();
  if (bClearGrid) m_pGrid->FreeCurrentCellStyle(FALSE);
}

void CGXControl::OnGridStylesChanged() {
  if (!m_pStyle) return;
  BOOL keep = m_bPendingValue && IsInit() && GetModify();
  CString value = keep ? m_pStyle->GetValue() : CString();
  FreeStyle(FALSE);
  m_bKeepValue = keep;
  m_strKeptValue = value;
}

void CGXControl::ChangePendingValue(const CString& value) {
  CGXStyle* s = LoadStyle();
  if (!s) return;
  s->SetValue(value);
  m_bPendingValue = TRUE;
  Refresh();
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
}

void CGXControl::SetPendingText(const CString& text) {
  if (!IsInit()) return;
  if (!IsActive()) SetActive(TRUE);
  ChangePendingValue(text);
}

BOOL CGXControl::GetValue(CString& str) {
  const CGXStyle* s = IsInit() ? LoadStyle() : nullptr;
  if (!s || !s->Has(CGXStyle::incValue)) return FALSE;
  str = s->GetValue();
  return TRUE;
}

void CGXControl::SetValue(LPCTSTR pszRawValue) {
  CGXStyle* s = LoadStyle();
  if (!s) return;
  s->SetValue(pszRawValue ? pszRawValue : "");
  // the new text floats (and merges) at once, over what it now reaches
  CGXCellRange cell(m_nRow, m_nCol);
  m_pGrid->DelaySpannedCells(&cell);
  m_pGrid->EvalFloatCells(cell, TRUE, nullptr, FALSE);
}

void CGXControl::Refresh() {
  if (!IsInit()) return;
  if (GetModify() || IsActive()) m_pGrid->DelayFloatCells(CGXCellRange(m_nRow, m_nCol));
  Hide();
  // an edited cell paints over its covered block; otherwise the text it
  // floats or the block it is merged into is painted again with it
  CRect r =
      IsActive() ? m_pGrid->CalcCellRectWithCovered(m_nRow, m_nCol) : m_pGrid->CalcCellRectWithSpans(m_nRow, m_nCol);
  if (!r.IsRectEmpty()) m_pGrid->InvalidateRect(&r);
}

void CGXControl::DrawBackground(CDC* pDC, const CRect& rect, const CGXStyle& style, BOOL bForce) {
  BOOL bOld = m_pGrid->GetParam() && m_pGrid->GetParam()->m_bOldDrawing;
  if (bForce || (!bOld && (m_pGrid->m_bDrawInterior || m_pGrid->m_bDrawSpanned)))
    m_pGrid->DrawBrushRect(pDC, rect, style.GetInterior());
  Draw3dFrame(pDC, rect, style);
}

void CGXControl::Draw3dFrame(CDC* pDC, const CRect& rect, const CGXStyle& style) {
  if (!style.Has(CGXStyle::incDraw3dFrame)) return;
  UINT kind = style.GetDraw3dFrame();
  if (kind != 1 && kind != 2) return;
  CGXProperties* props = m_pGrid->GetParam() ? m_pGrid->GetParam()->GetProperties() : nullptr;
  if (pDC->IsPrinting() && props && props->GetBlackWhite()) return;
  CRect in = m_pGrid->SubtractBorders(rect, style, TRUE);
  if (in.Width() < 0 || in.Height() < 0) return;
  COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = RGB(0, 0, 0);
  if (kind == 2) std::swap(light, dark);
  // from (left-1, top-1) to (right, bottom) of the inner rectangle
  int x1 = in.left - 1, y1 = in.top - 1, x2 = in.right, y2 = in.bottom;
  pDC->FillSolidRect(x1, y1, x2 - x1, 1, light);
  pDC->FillSolidRect(x1, y1, 1, y2 - y1, light);
  pDC->FillSolidRect(x1, y2, x2 - x1 + 1, 1, dark);
  pDC->FillSolidRect(x2, y1, 1, y2 - y1, dark);
}

void CGXControl::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle*) {
  (void)nRow, (void)nCol;
  DrawBackground(pDC, rect, style);
}

void CGXControl::DrawCurrentCellFrame(CDC* pDC, const CRect& rect) {
  CGXGridParam* p = m_pGrid->GetParam();
  if (p) {
    if (p->m_bExcelLikeCurrentCell) return;
    if (p->m_wCurrentCellSetting == GX_CURRENTCELL_KEEPEDITING && GetWndPtr()) return;
    const WORD show = p->m_wCurrentCellFrameVisibility;
    if (show != GX_CELLFRAME_ALWAYS && (show != GX_CELLFRAME_WHENACTIVE || !m_pGrid->IsGridActive())) return;
  }
  switch (CurrentCellFrameKind()) {
    case GX_CELLFRAME_NONE: return;
    case GX_CELLFRAME_SOLID:
    case GX_CELLFRAME_SOLID2: {
      const CGXPen pen =
          CGXPen().SetStyle(PS_SOLID).SetWidth(CurrentCellFrameKind() == GX_CELLFRAME_SOLID ? 1 : 2).SetColor(0);
      for (int side : {2, 3, 0, 1}) m_pGrid->DrawBorderLine(pen, rect, side, pDC);  // top, bottom, left, right
      return;
    }
    default: {
      // four strips inverted inside the rectangle, so that drawing the frame
      // twice removes it; a rectangle without room for them gets none
      const int w = CurrentCellFrameKind() == GX_CELLFRAME_INVERT2 ? 2 : 1;
      const CRect& r = rect;
      if (r.Width() < 2 * w || r.Height() < 2 * w) return;
      m_pGrid->DrawInvertCell(pDC, CRect(r.left, r.top, r.left + w, r.bottom));
      m_pGrid->DrawInvertCell(pDC, CRect(r.right - w, r.top, r.right, r.bottom));
      m_pGrid->DrawInvertCell(pDC, CRect(r.left + w, r.top, r.right - w, r.top + w));
      m_pGrid->DrawInvertCell(pDC, CRect(r.left + w, r.bottom - w, r.right - w, r.bottom));
    }
  }
}

int CGXControl::CurrentCellFrameKind() const {
  CGXGridParam* p = m_pGrid->GetParam();
  CGXProperties* props = p ? p->GetProperties() : nullptr;
  if (!props) return GX_CELLFRAME_INVERT;
  const CGXStyle& prop = props->GetUserProperty(GX_IDS_UP_DEFAULT);
  const CString value = prop.Has(CGXStyle::incValue) ? prop.GetValue() : CString();
  // the property's value is one of the choice texts; a text the resources
  // lack is no choice (else an empty value would match it)
  struct {
    int choice, kind;
  } const kinds[] = {
      {2, GX_CELLFRAME_SOLID}, {3, GX_CELLFRAME_SOLID2}, {4, GX_CELLFRAME_NONE}, {1, GX_CELLFRAME_INVERT2}};
  for (const auto& k : kinds)
    if (!props->m_sChoice[k.choice].IsEmpty() && value == props->m_sChoice[k.choice]) return k.kind;
  return GX_CELLFRAME_INVERT;
}

CRect CGXControl::GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem, const CGXStyle* pStyle) {
  CRect r = rectItem ? CRect(*rectItem) : m_pGrid->CalcCellRectWithCovered(nRow, nCol);
  const CGXStyle& s = pStyle ? *pStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  r = m_pGrid->SubtractBorders(r, s, TRUE);
  // With the grid lines on the top and left edges, the line that closes the
  // frozen rows (columns) runs along the last frozen row's bottom (column's
  // right) edge unless the cell draws a border there. The row takes the
  // vertical lines' setting and the column the horizontal lines', as the
  // frozen lines are drawn.
  const CGXGridParam* param = m_pGrid->GetParam();
  if (!param || param->m_bGridLinesBottomRight) return r;
  CGXProperties* props = param->GetProperties();
  const BOOL bHorz = props ? props->GetHorzLines() : TRUE, bVert = props ? props->GetVertLines() : TRUE;
  auto noBorder = [&](int side) { return !s.GetIncludeBorder(side) || s.GetBorder(side).GetStyle() == PS_NULL; };
  if (bVert && nRow > m_pGrid->GetHeaderRows() && nRow == m_pGrid->GetFrozenRows() && noBorder(2)) r.bottom -= 1;
  if (bHorz && nCol > m_pGrid->GetHeaderCols() && nCol == m_pGrid->GetFrozenCols() && noBorder(3)) r.right -= 1;
  return r;
}

void CGXControl::GetStyleFont(CDC* pDC, const CGXStyle& style, LOGFONT* lf, TEXTMETRIC* tm) {
  CFont* pOld = SelectStyleFont(pDC, style);
  if (lf) {
    *lf = LOGFONT{};
    if (CFont* f = pDC->GetCurrentFont()) f->GetLogFont(lf);
  }
  if (tm) {
    *tm = TEXTMETRIC{};
    pDC->GetTextMetrics(tm);
  }
  if (pOld) pDC->SelectObject(pOld);
}

void CGXWindowBack::Update(const CGXStyle& style, BOOL bBlackWhite) {
  COLORREF back = style.GetInterior().GetColor();
  if (back >> 24) back = ::GetSysColor(COLOR_WINDOW);
  if (bBlackWhite) back = RGB(255, 255, 255);
  if (m_brush.m_hObject && back == m_color) return;
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(back);
  m_color = back;
}

HBRUSH CGXWindowBack::Apply(CDC* pDC) const {
  if (!m_brush.m_hObject) return nullptr;
  pDC->SetBkColor(m_color);
  return (HBRUSH)m_brush.m_hObject;
}

CSize CGXControl::AddBorderSize(CSize size, const CGXStyle& style) { return m_pGrid->AddBorders(size, style); }

CSize CGXControl::CalcSize(CDC*, DWORD, DWORD, const CGXStyle&, const CGXStyle*, BOOL) { return CSize(0, 0); }

CFont* CGXControl::SelectStyleFont(CDC* pDC, const CGXStyle& style, const CGXStyle* pStandardStyle) {
  return m_pGrid->LoadFont(pDC, style, pStandardStyle);
}

BOOL CGXControl::Store() {
  if (IsInit() && GetModify() && m_bOpened && EditedState() == m_strOpened) {
    // changed and changed back: the cell stays as it was
    SetModify(FALSE);
    if (m_bPendingValue) FreeStyle(TRUE);
    SetActive(FALSE);
    return TRUE;
  }
  return StoreEdit();
}

BOOL CGXControl::StoreEdit() {
  // nothing typed: nothing to store
  return TRUE;
}

CString CGXControl::EditedState() {
  CString text;
  GetCurrentText(text);
  return text;
}

BOOL CGXControl::StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                            const CGXStyle* pOldStyle) {
  CGXGridParam* p = m_pGrid->GetParam();
  if ((!p || p->m_bHonorReadOnly) &&
      (m_pGrid->IsReadOnly() || (pOldStyle && pOldStyle->Has(CGXStyle::incReadOnly) && pOldStyle->GetReadOnly())))
    return FALSE;
  BOOL current = m_pGrid->IsCurrentCell(nRow, nCol);
  if (current && pStyle && pStyle->Has(CGXStyle::incControl)) {
    // the current cell changes kind: the control bound to it stores what
    // was typed and lets go of the cell before the new one takes over
    CGXControl* old = m_pGrid->GetCurrentCellControl();
    if (old && old != this && old->IsInitAt(nRow, nCol)) {
      if (old->GetModify()) old->Store();
      old->Hide();
      old->SetActive(FALSE);
      old->Reset();
    }
  }
  BOOL result = m_pGrid->StoreValueRowCol(nRow, nCol, pStyle, mt, nType);
  if (!result || !current) return result;
  if (IsInitAt(nRow, nCol) && mt != 4) {
    // the bound cell takes up its new style; what is being typed stays (a
    // value stored meanwhile is shown once the typing is given up), so a
    // table refilled while the user edits one of its cells loses nothing
    BOOL modified = GetModify();
    BOOL keep = modified && m_pStyle && m_bPendingValue;
    CString pending = keep ? m_pStyle->GetValue() : CString();
    FreeStyle(TRUE);
    LoadStyle();
    if (pStyle && pStyle->Has(CGXStyle::incControl)) {
      m_pGrid->FreeCurrentCellStyle(TRUE);
    } else if (pStyle && pStyle->Has(CGXStyle::incValue) && !modified) {
      SetValue(pStyle->GetValue());
    } else if (keep && m_pStyle) {
      m_pStyle->SetValue(pending);
      m_bPendingValue = TRUE;
    }
    Refresh();
    SetModify(nType == 2 ? FALSE : modified);
  } else {
    // the grid finds the cell's control again
    m_pGrid->FreeCurrentCellStyle(TRUE);
    Init(nRow, nCol);
  }
  return result;
}

BOOL CGXControl::IsUnderFrozenPanes(DWORD nRow, DWORD nCol, const CRect& r) {
  CRect grid = m_pGrid->GetGridRect();
  LONGLONG top = grid.top, left = grid.left;
  if (!m_pGrid->IsFrozenRow(nRow)) top += m_pGrid->CalcSumOfRowHeights(0, m_pGrid->GetFrozenRows());
  if (!m_pGrid->IsFrozenCol(nCol)) left += m_pGrid->CalcSumOfColWidths(0, m_pGrid->GetFrozenCols());
  return r.top < top || r.left < left;
}

void CGXControl::NotifyGridKillFocus(CWnd* pNewWnd) {
  CWnd* gw = m_pGrid->GridWnd();
  if (!gw || !gw->m_hWnd || m_pGrid->m_bIgnoreFocus) return;
  HWND hNew = pNewWnd ? pNewWnd->m_hWnd : nullptr;
  if (hNew == gw->m_hWnd) return;
  gw->SendMessage(WM_KILLFOCUS, (WPARAM)hNew, 0);
}

void CGXControl::ExcludeRect(const CRect& rect) { m_pGrid->ExcludeRect(rect); }

CWnd* CGXControl::GetGridWnd() const { return m_pGrid->GridWnd(); }

namespace {
// The records, made from the run-time classes on first need.
const ControlClassRecord* ControlClassOf(const CRuntimeClass* pClass) {
  static std::map<const CRuntimeClass*, std::unique_ptr<ControlClassRecord>> records;
  if (!pClass || !pClass->IsDerivedFrom(RUNTIME_CLASS(CGXControl))) return nullptr;
  std::unique_ptr<ControlClassRecord>& slot = records[pClass];
  if (!slot) {
    const CRuntimeClass* base = pClass == RUNTIME_CLASS(CGXControl) ? nullptr : pClass->m_pBaseClass;
    for (const char* direct : {"CGXCheckBoxEx", "CGXRichEditCtrl"})
      if (std::strcmp(pClass->m_lpszClassName, direct) == 0) base = RUNTIME_CLASS(CGXControl);
    slot = std::make_unique<ControlClassRecord>(ControlClassRecord{pClass->m_lpszClassName, nullptr});
    slot->m_pBaseClass = ControlClassOf(base);
  }
  return slot.get();
}
}  // namespace

const ControlClassRecord* CGXControl::GetControlClass() const { return ControlClassOf(GetRuntimeClass()); }

BOOL CGXControl::IsKindOf(const ControlClassRecord* pRecord) const {
  if (!pRecord) return FALSE;
  for (const ControlClassRecord* r = GetControlClass(); r; r = r->m_pBaseClass)
    if (r == pRecord || std::strcmp(r->m_lpszClassName, pRecord->m_lpszClassName) == 0) return TRUE;
  return FALSE;
}

void CGXControl::OnGridWinIniChange(LPCTSTR pszSection) {
  for (CGXChild* c : m_children) c->OnGridWinIniChange(pszSection);
}

void CGXControl::OnGridSysColorChange() {
  for (CGXChild* c : m_children) c->OnGridSysColorChange();
}

BOOL CGXControl::OnWindowClickInSelection(int nStart, int nEnd, int nCaret,
                                          const std::function<void(int, int)>& select) {
  if (nStart > nEnd) std::swap(nStart, nEnd);
  if (nStart == nEnd || nCaret < nStart || nCaret > nEnd || !IsInit()) return FALSE;
  const DWORD nRow = m_nRow, nCol = m_nCol;
  select(nStart, nEnd);
  m_pGrid->OnClickInSelection(nRow, nCol);
  return IsInitAt(nRow, nCol) && IsActive() && m_pGrid->IsCurrentCell(nRow, nCol);
}

BOOL CGXControl::FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos, BOOL bSelect) {
  CGXAbstractGridFindReplaceImp* imp = m_pGrid->m_pFindReplaceImp;
  return imp ? imp->FindTextInCell(m_pGrid, this, state, nRow, nCol, bCurrentPos, bSelect) : FALSE;
}

BOOL CGXControl::ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) {
  CGXAbstractGridFindReplaceImp* imp = m_pGrid->m_pFindReplaceImp;
  return imp ? imp->ReplaceAllInCell(m_pGrid, this, state, nRow, nCol) : FALSE;
}

BOOL CGXControl::ReplaceSel(LPCTSTR pszText) {
  if (!IsInit() || !m_pGrid->IsCurrentCell(m_nRow, m_nCol)) return FALSE;
  return m_pGrid->SetControlTextRowCol(m_nRow, m_nCol, pszText ? pszText : "", GX_UPDATENOW, nullptr);
}

BOOL CGXControl::SetValueFromText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags, const CGXStyle* pOldStyle) {
  const CGXStyle& style = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  if (!str.IsEmpty() && style.Has(CGXStyle::incValue) && style.GetValueType() == CGXStyle::valueNumber) {
    CString shown;
    if (GetControlText(shown, nRow, nCol, nullptr, style) && shown == str) return TRUE;
  }
  return SetControlText(nRow, nCol, str, nFlags, pOldStyle);
}

BOOL CGXControl::SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags, const CGXStyle* pOldStyle) {
  CGXStyle cell = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  CString text = str;
  if (!ConvertControlTextToValue(text, nRow, nCol, &cell)) return FALSE;
  if (CellIsReadOnly(cell)) return FALSE;
  return StoreTextValue(nRow, nCol, CutToMaxLength(text, cell), nFlags);
}

BOOL CGXControl::StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) {
  return GXStoreCellValue(m_pGrid, nRow, nCol, value, nFlags);
}

CString CGXControl::CutToMaxLength(const CString& text, const CGXStyle& style) {
  if (!style.Has(CGXStyle::incMaxLength) || style.GetMaxLength() == 0) return text;
  return quilex::WholeCharsLeft(text, (int)style.GetMaxLength());
}

BOOL CGXControl::IsCellReadOnly(CGXGridCore* pGrid, const CGXStyle& style) {
  CGXGridParam* p = pGrid->GetParam();
  if (p && !p->m_bHonorReadOnly) return FALSE;
  return pGrid->IsReadOnly() || (style.Has(CGXStyle::incReadOnly) && style.GetReadOnly());
}

BOOL CGXControl::GetCurrentText(CString& str) {
  if (!IsInit()) {
    str.Empty();
    return FALSE;
  }
  // a value pending in the kept style, else the stored one
  const CGXStyle* s = LoadStyle();
  if (s && s->Has(CGXStyle::incValue)) str = s->GetValue();
  else str = m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol);
  return TRUE;
}

// A cell without an editor has nowhere to keep a text: it goes into the
// grid at once, through the cell's own rules.
void CGXControl::SetCurrentText(const CString& str) {
  if (!IsInit()) return;
  const CGXStyle style = *LoadStyle();
  m_pGrid->SetControlTextRowCol(m_nRow, m_nCol, str, GX_UPDATENOW, &style);
}

BOOL CGXControl::GetSortKey(DWORD, DWORD, const CGXSortInfo*, const CGXStyle& style, CString& key) {
  // the sort reads keys as the user writes numbers: a stored number (C
  // notation) goes in that notation too, so that it sorts by its value
  key = style.GetValue();
  if (style.GetValueType() == CGXStyle::valueNumber) key = GXUserNotation(key);
  return TRUE;
}

namespace {
// The shown texts of numbers repeat at every paint of a page: they are kept
// by value, number format and places while the separators stay (formats
// that show dates or times follow more of the locale and are not kept).
// A short value and its text are kept inside the entry, one cache line:
// a page of numbers looks up thousands of them.
class FormattedNumbers {
 public:
  BOOL Format(CGXAbstractNumberFormattingImp* imp, CString& out, unsigned format, unsigned places,
              const CString& value) {
    // fixed, scientific, general, currency, comma, hex, logic, percent,
    // fraction and the locale's number form
    constexpr unsigned kNumeric =
        1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 5 | 1u << 6 | 1u << 7 | 1u << 14 | 1u << 23 | 1u << 24 | 1u << 28;
    if (!((kNumeric >> (format & 31)) & 1)) return FALSE;
    const int len = value.GetLength();
    if (len > (int)sizeof(Entry::value) || places > 0xFFFF) return FALSE;
    // the texts kept were made with the separators in force then
    const GX_NUMBER_SEPARATORS& sep = GXNumberSeparators();
    if (std::strcmp(sep.decimal, m_separators.decimal) != 0 ||
        std::strcmp(sep.thousands, m_separators.thousands) != 0) {
      for (Entry& e : m_entries) e = Entry();
      m_separators = sep;
    }
    const std::type_info* kind = &typeid(*imp);
    size_t h = 2166136261u ^ (format * 31 + places);
    for (const char* p = value; *p; ++p) h = (h ^ (unsigned char)*p) * 16777619u;
    // two places per slot: the one used last stays when the other is taken
    Entry* slot = &m_entries[2 * (h & (kSlots - 1))];
    auto same = [&](const Entry& e) {
      return e.imp == imp && e.kind == kind && e.format == format && e.places == places && e.valueLen == len &&
             std::memcmp(e.value, value, (size_t)len) == 0;
    };
    Entry* e = same(slot[0]) ? &slot[0] : same(slot[1]) ? &slot[1] : nullptr;
    if (!e) {
      CString text;
      imp->FormatValue(text, TRUE, format, places, value, 1);
      out = text;
      if (text.GetLength() > (int)sizeof(Entry::text)) return TRUE;  // shown, not kept
      e = &slot[slot[0].last ? 1 : 0];
      e->imp = imp, e->kind = kind, e->format = format, e->places = (uint16_t)places;
      e->valueLen = (uint8_t)len, e->textLen = (uint8_t)text.GetLength();
      std::memcpy(e->value, value, (size_t)len);
      std::memcpy(e->text, text, (size_t)text.GetLength());
    } else {
      out = CString(e->text, e->textLen);
    }
    slot[0].last = e == &slot[0];
    return TRUE;
  }

 private:
  static constexpr size_t kSlots = 2048;
  struct alignas(64) Entry {
    const CGXAbstractNumberFormattingImp* imp = nullptr;
    const std::type_info* kind = nullptr;
    unsigned format = 0;
    uint16_t places = 0;
    bool last = false;  // (first place of a slot) it was used last
    uint8_t valueLen = 0, textLen = 0;
    char value[17], text[22];
  };
  static_assert(sizeof(Entry) == 64);
  Entry m_entries[2 * kSlots];
  GX_NUMBER_SEPARATORS m_separators;
};
}  // namespace

BOOL CGXControl::GetControlText(CString& str, DWORD, DWORD, LPCTSTR pszValue, const CGXStyle& style) {
  if (!pszValue && !style.Has(CGXStyle::incValue)) return FALSE;
  CString given;
  const CString& raw = pszValue ? (given = pszValue) : style.GetValue();
  if (style.Has(CGXStyle::incFormat) && style.GetFormat() != 0) {
    CGXDrawingAndFormatting* drawing = GXGetDrawingAndFormatting();
    CGXAbstractNumberFormattingImp* imp = GXGetNumberFormattingImp();
    // the library's own drawing object formats through the implementation,
    // so its results may be kept; one an application put in its place is
    // asked for every value
    if (imp && typeid(*drawing) == typeid(CGXDrawingAndFormatting) && style.GetValueType() == 1) {
      // one table per thread: grids of other threads keep their own
      static thread_local std::unique_ptr<FormattedNumbers> numbers;
      if (!numbers) numbers = std::make_unique<FormattedNumbers>();
      if (numbers->Format(imp, str, style.GetFormat(), style.GetPlaces(), raw)) return TRUE;
    }
    if (imp || typeid(*drawing) != typeid(CGXDrawingAndFormatting)) {
      drawing->FormatValue(str, style, raw, style.GetValueType());
      return TRUE;
    }
  }
  str = raw;
  return TRUE;
}

// ---- validation ----

namespace {
CString UserAttributeText(const CGXStyle& s, WORD id) {
  CString text;
  s.GetUserAttributeText(id, text);
  return text;
}
}  // namespace

double CGXControl::TextNumber(const CString& text, const CGXStyle& style) {
  // read as it will be stored: a cell with a number format, and a formula
  // sheet, read a number in the user's notation ("12,4" in German), a sheet
  // a date as its day number; anything else reads as the C library reads
  // it (leading number, else 0)
  const bool sheet = GXTypedValueType(m_pGrid) == 1;
  double d = 0;
  if (CGXEditControl::IsNumberFormat(&style) || sheet)
    if (GXGetDrawingAndFormatting()->ParseNumber(text, d, nullptr, nullptr)) return d;
  COleDateTime date;
  if (sheet && date.ParseDateTime(text, 0, LOCALE_USER_DEFAULT)) return date.m_dt;
  return quilex::CAtof(text);
}

BOOL CGXControl::OnValidate() {
  if (!(IsActive() && GetModify())) return m_pGrid->OnValidateCell(m_nRow, m_nCol);
  CString text;
  GetCurrentText(text);
  if (!text.IsEmpty()) {
    const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
    CString lo = UserAttributeText(style, GX_IDS_UA_VALID_MIN), hi = UserAttributeText(style, GX_IDS_UA_VALID_MAX);
    if (!lo.IsEmpty() || !hi.IsEmpty()) {
      double v = TextNumber(text, style);
      // a bounded cell refuses what is not a number ("nan")
      BOOL out = std::isnan(v);
      if (!lo.IsEmpty() && v < quilex::CAtof(lo)) out = TRUE;
      if (!hi.IsEmpty() && v > quilex::CAtof(hi)) out = TRUE;
      if (out) {
        m_pGrid->SetWarningText(UserAttributeText(style, GX_IDS_UA_VALID_MSG));
        return FALSE;
      }
    }
  }
  if (!ValidateString(text)) return FALSE;
  return m_pGrid->OnValidateCell(m_nRow, m_nCol);
}

BOOL CGXControl::IsReadOnly() {
  // one rule with SetControlText: a grid that does not honour read-only
  // cells lets the user edit them as well
  return CellIsReadOnly(IsInit() ? *LoadStyle() : m_pGrid->LookupStyleRowCol(m_nRow, m_nCol));
}

BOOL CGXControl::OnStartEditing() {
  if (!IsInit() || !m_pGrid->OnStartEditing(m_nRow, m_nCol)) return FALSE;
  // the cell being edited is in view, unless the grid's one-shot lock says
  // the next scroll is not to happen
  if (!m_pGrid->IsScrollCellInViewLocked()) m_pGrid->ScrollCellInView(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
  // a kind that did not say what it opened on: what it holds as its editing starts
  if (!m_bOpened && !GetModify()) NoteOpened();
  return TRUE;
}
BOOL CGXControl::OnModifyCell() {
  if (!GetModify()) return FALSE;
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  return TRUE;
}
BOOL CGXControl::OnCancelEditing() {
  if (!m_pGrid->OnCancelEditing(m_nRow, m_nCol)) return FALSE;
  // the text given up may have floated over its neighbours
  m_pGrid->DelayFloatCells(CGXCellRange(m_nRow, m_nCol));
  return TRUE;
}
BOOL CGXControl::OnCanceledEditing() {
  m_pGrid->OnCanceledEditing(m_nRow, m_nCol);
  return m_pGrid->EvalFloatCells(CGXCellRange(m_nRow, m_nCol), TRUE, nullptr, FALSE);
}
BOOL CGXControl::CanCopy() { return IsInit(); }
BOOL CGXControl::CanCut() { return IsInit() && !IsReadOnly(); }
BOOL CGXControl::CanPasteIntoText() {
  // a block of the grid's own cells on the clipboard is pasted as cells
  // when the grid pastes whole cells
  if ((m_pGrid->m_nClipboardFlags & 0x10) && ::IsClipboardFormatAvailable(GXGetAppData()->m_nClipboardFormat))
    return FALSE;
  return IsInit() && IsActive() && !IsReadOnly();
}
BOOL CGXControl::CanPaste() {
  return CanPasteIntoText() && (::IsClipboardFormatAvailable(CF_TEXT) || ::IsClipboardFormatAvailable(CF_OEMTEXT));
}

BOOL CGXControl::CopyCurrentCell() {
  return IsInit() && m_pGrid->IsCurrentCell(m_nRow, m_nCol) && m_pGrid->CopyRange(CGXCellRange(m_nRow, m_nCol));
}
BOOL CGXControl::CutCurrentCell() {
  return IsInit() && m_pGrid->IsCurrentCell(m_nRow, m_nCol) &&
         m_pGrid->CutRange(CGXCellRange(m_nRow, m_nCol), (m_pGrid->m_nClipboardFlags & 0x10) != 0);
}

BOOL CGXControl::Copy() {
  if (!IsInit()) return FALSE;
  if (!IsActive()) return CopyCurrentCell();
  CString text;
  GetSelectedText(text);
  // emptied first (GXSetClipboardText), so that no block of cells copied
  // earlier is pasted in place of this text; an empty text leaves it
  CWnd* gw = m_pGrid->GridWnd();
  return GXSetClipboardText(gw ? gw->m_hWnd : nullptr, text, CF_TEXT);
}

BOOL CGXControl::Cut() {
  if (!IsInit()) return FALSE;
  if (!IsActive()) return CutCurrentCell();
  if (!Copy()) return FALSE;
  ReplaceSel("");
  return TRUE;
}

BOOL CGXControl::Paste() {
  if (!CanPasteIntoText()) return FALSE;
  CWnd* gw = m_pGrid->GridWnd();
  BOOL bOpened = FALSE;
  if (!::GetOpenClipboardWindow()) {
    if (!::OpenClipboard(gw ? gw->m_hWnd : nullptr)) return FALSE;
    bOpened = TRUE;
  }
  BOOL found = FALSE;
  HGLOBAL h = ::GetClipboardData(CF_TEXT);
  if (!h) h = ::GetClipboardData(CF_OEMTEXT);
  if (h) {
    // read no further than the block, and stop at its first zero byte
    const SIZE_T size = ::GlobalSize(h);
    if (const char* p = static_cast<const char*>(::GlobalLock(h))) {
      const CString text = GXPastedText(CString(p, (int)strnlen(p, std::min<SIZE_T>(size, 0x7FFFFFFF))));
      ::GlobalUnlock(h);
      found = TRUE;
      if (CanPasteText(text)) ReplaceSel(text);
    }
  }
  if (bOpened) ::CloseClipboard();
  return found;
}
CString GXPastedText(const CString& text) { return CString(quilex::PastedText(text.view(), false)); }

BOOL CGXControl::OnEndEditing() { return m_pGrid->OnEndEditing(m_nRow, m_nCol); }
BOOL CGXControl::OnLeftCell(DWORD nNewRow, DWORD nNewCol) {
  return m_pGrid->OnLeftCell(m_nRow, m_nCol, nNewRow, nNewCol);
}
BOOL CGXControl::OnDeleteCell() { return m_pGrid->OnDeleteCell(m_nRow, m_nCol); }

BOOL CGXControl::ProcessKeys(CWnd*, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  if (ChildProcessKeys(nMessage, nChar, nRepCnt, flags)) return TRUE;
  return GXDispatchKeyMessage(*this, m_strMbPending, nMessage, nChar, nRepCnt, flags);
}

int GXCollectUtf8(CString& pending, BYTE b, CString& text) {
  std::string waiting((LPCTSTR)pending, (size_t)pending.GetLength()), ch;
  const int got = quilex::CollectUtf8Byte(waiting, b, ch);
  pending = CString(waiting);
  if (got > 0) text = CString(ch);
  return got;
}

int CGXControl::ExtractDbcsChar(BYTE b, CString& text) { return GXCollectUtf8(m_strMbPending, b, text); }

void CGXControl::OnGridScroll(const MSG* pMsg) {
  if (!pMsg || (pMsg->message != WM_HSCROLL && pMsg->message != WM_VSCROLL) || !IsInit() || !IsActive()) return;
  CGXCellRange span(m_nRow, m_nCol);
  m_pGrid->GetSpannedCellsRowCol(m_nRow, m_nCol, span);
  const DWORD fr = m_pGrid->GetFrozenRows(), fc = m_pGrid->GetFrozenCols();
  const BOOL crossesCols = span.left <= fc && span.right > fc;
  const BOOL crossesRows = span.top <= fr && span.bottom > fr;
  if (!crossesCols && !crossesRows) return;
  if (GetModify()) Store();
  SetActive(FALSE);
  Refresh();
}

// ---- static ----

int CGXStatic::TextMargin() {
  int m = ::GetSystemMetrics(SM_CXFRAME) / 2;
  return m < 2 ? 2 : m;
}

// The text keeps the margin on the left; on the right a right-aligned text
// keeps one pixel more, any other half of it.
CRect CGXStatic::GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem, const CGXStyle* pStyle) {
  const CGXStyle& s = pStyle ? *pStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  CRect r = CGXControl::GetCellRect(nRow, nCol, rectItem, &s);
  const int m = TextMargin();
  const BOOL bRight = s.Has(CGXStyle::incHorzAlign) && s.GetHorizontalAlignment() == DT_RIGHT;
  r.left += m;
  r.right -= bRight ? m + 1 : m / 2;
  return r;
}

CSize CGXStatic::AddBorderSize(CSize size, const CGXStyle& style) {
  size.cx += 2 * TextMargin() + 1;
  return CGXControl::AddBorderSize(size, style);
}

BOOL CGXStatic::StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) {
  return m_pGrid->SetValueRange(CGXCellRange(nRow, nCol), value, 0, GXTypedValueType(m_pGrid), nFlags);
}

BOOL CGXStatic::CanFloatCell(DWORD nRow, DWORD nCol, const CGXStyle& style, BOOL bFloating) {
  CGXAbstractGridFloatCellsImp* imp = m_pGrid ? m_pGrid->m_pFloatCellsImp : nullptr;
  if (!imp) return CGXControl::CanFloatCell(nRow, nCol, style, bFloating);
  return imp->CanFloatText(m_pGrid, this, nRow, nCol, style, bFloating);
}

CSize CGXStatic::CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                          BOOL bVert) {
  if (CGXAbstractCalcSizeImp* imp = m_pGrid->m_pCalcSizeImp)
    return imp->CalcSize(m_pGrid, this, pDC, nRow, nCol, style, pStandardStyle, bVert);
  return CSize(0, 0);
}

void CGXStatic::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                     const CGXStyle* pStandardStyle) {
  GXGetDrawingAndFormatting()->DrawCellText(this, pDC, rect, nRow, nCol, style, pStandardStyle);
}

void CGXStatic::DrawPicture(CDC* pDC, HGLOBAL hDIB, const CRect& r, const CGXStyle& style) {
  UINT horz = style.Has(CGXStyle::incHorzAlign) ? style.GetHorizontalAlignment() : DT_LEFT;
  UINT vert = style.Has(CGXStyle::incVertAlign) ? style.GetVerticalAlignment() : DT_TOP;
  UINT flags = (horz & DT_CENTER ? 1 : horz & DT_RIGHT ? 2 : 0) | (vert & DT_VCENTER ? 4 : vert & DT_BOTTOM ? 8 : 0);
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&r);
  GXDrawDIB(pDC, hDIB, r, 0, flags);
  pDC->RestoreDC(saved);
}

// ---- header ----

BOOL CGXControl::GetMarkHeaderState(DWORD nRow, DWORD nCol, const CGXStyle& style) {
  CGXAbstractGridMarkEditHeaderImp* imp = m_pGrid->m_pMarkEditHeaderImp;
  return imp ? imp->GetMarkHeaderState(m_pGrid, nRow, nCol, style) : FALSE;
}

BOOL CGXAbstractGridMarkEditHeaderImp::IsHeaderMarked(CGXControl* pHeader, DWORD nRow, DWORD nCol,
                                                      const CGXStyle& style) {
  return GetMarkHeaderState(pHeader->Grid(), nRow, nCol, style);
}

BOOL CGXHeader::GetMarkHeaderState(DWORD nRow, DWORD nCol, const CGXStyle& style) {
  BOOL marked = CGXControl::GetMarkHeaderState(nRow, nCol, style);
  CGXGridParam* p = m_pGrid->GetParam();
  if (p && p->m_bMarkSelectedHeaders && !marked)
    marked = (nRow > 0 && p->m_SelRects.IsAnyCellInRow(nRow)) || (nCol > 0 && p->m_SelRects.IsAnyCellInCol(nCol));
  return marked;
}

void CGXHeader::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                     const CGXStyle* pStandardStyle) {
  if (rect.Width() < 2 || rect.Height() < 2) return;
  CGXGridParam* param = m_pGrid->GetParam();
  CGXProperties* props = param ? param->GetProperties() : nullptr;
  const BOOL bHighlight = param && param->m_bMarkSelectedHeaders;
  const BOOL marked = GetMarkHeaderState(nRow, nCol, style);
  // without the option a marked header looks pressed; with it the
  // highlighted (marked) headers stand out raised and the others lie flat
  const BOOL pressed = bHighlight ? !marked : marked;
  DWORD curRow = 0, curCol = 0;
  BOOL current =
      m_pGrid->GetCurrentCell(curRow, curCol) && ((nRow > 0 && nRow == curRow) || (nCol > 0 && nCol == curCol));
  CGXStyle s(style);
  if (bHighlight) {
    CGXFont f(s.GetFont());
    f.SetBold(current && marked);
    s.SetFont(f);
  }
  const BOOL printing = pDC->IsPrinting() || m_pGrid->IsPrinting();
  if (pressed && !printing) {
    // the text moves one pixel right and down, as pressed
    DrawBackground(pDC, rect, s);
    int saved = pDC->SaveDC();
    pDC->IntersectClipRect(&rect);
    CRect moved = rect;
    moved.OffsetRect(1, 1);
    CGXStatic::Draw(pDC, moved, nRow, nCol, s, pStandardStyle);
    pDC->RestoreDC(saved);
  } else {
    CGXStatic::Draw(pDC, rect, nRow, nCol, s, pStandardStyle);
  }
  if (props && !props->m_b3dButtons) return;
  if (s.Has(CGXStyle::incDraw3dFrame) && s.GetDraw3dFrame() != 0) return;
  if (printing) {
    // on paper a header whose border pen is the null pen still shows its
    // separator on that side where the grid lines are printed
    const BOOL inHeader = nRow <= m_pGrid->GetHeaderRows() || nCol <= m_pGrid->GetHeaderCols();
    if (!inHeader) return;
    const CGXPen black = CGXPen().SetStyle(PS_SOLID).SetWidth(0).SetColor(RGB(0, 0, 0));
    auto isNull = [&](int side) { return s.GetIncludeBorder(side) && s.GetBorder(side).GetStyle() == PS_NULL; };
    if (isNull(2) && (!props || props->m_bPrintHorzLines)) m_pGrid->DrawBorderLine(black, rect, 3, pDC);
    if (isNull(3) && (!props || props->m_bPrintVertLines)) m_pGrid->DrawBorderLine(black, rect, 1, pDC);
    return;
  }
  CRect r = m_pGrid->SubtractBorders(rect, s, TRUE);
  if (r.Width() <= 2 || r.Height() <= 2) return;
  // the classic header's shadow is black; the highlight look's grey
  const COLORREF shadow = bHighlight ? RGB(128, 128, 128) : RGB(0, 0, 0);
  if (pressed) {
    pDC->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, shadow);
    pDC->FillSolidRect(r.right - 1, r.top, 1, r.Height(), shadow);
    if (bHighlight) pDC->FillSolidRect(r.left, r.top, 1, r.Height(), RGB(255, 255, 255));
  } else if (!bHighlight) {
    GXGetDrawingAndFormatting()->Draw3dRect(pDC, r, ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow);
  } else {
    // raised: white left, black bottom and right on the edge, shadow inside them
    GXGetDrawingAndFormatting()->Draw3dRect(pDC, CRect(r.left, r.top, r.right - 1, r.bottom - 1),
                                            ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow);
    pDC->FillSolidRect(r.left, r.top, 1, r.Height(), RGB(255, 255, 255));
    pDC->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, RGB(0, 0, 0));
    pDC->FillSolidRect(r.right - 1, r.top, 1, r.Height(), RGB(0, 0, 0));
  }
}

BOOL CollectDbcsChar(BYTE ch, CString& str, BOOL& bPending, BYTE& leadByte) {
  if (bPending) {
    bPending = FALSE;
    const char buf[3] = {(char)leadByte, (char)ch, 0};
    str = CString(buf, 2);
    return TRUE;
  }
  if (ch >= 0xC2 && ch <= 0xDF) {  // the lead byte of a two-byte character
    leadByte = ch;
    bPending = TRUE;
    str.Empty();
    return TRUE;
  }
  const char buf[2] = {(char)ch, 0};
  str = buf;
  return FALSE;
}
