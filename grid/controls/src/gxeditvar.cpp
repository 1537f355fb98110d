// The password, vertical-scroll, hot-spot and spin edit cells.
#include <grid/gxcore.h>
#include <grid/gxeditvar.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "hotspot_layout.h"

// Four variants of the in-place edit cell, which change CGXEditControl only where their text or
// layout differs. The password cell masks what GetControlText returns while the edit window keeps
// the real text. The others cut a strip from the right of GetCellRect for a scroll bar, a hot-spot
// button or two spin arrows. The button and spin cells add the same width in AddBorderSize and
// place their children in Init. In the spin cell, ReadBounds turns style attributes into limits,
// which StepValue applies when OnClickedButton rewrites the text.
IMPLEMENT_DYNAMIC(CGXPasswordControl, CGXEditControl)
IMPLEMENT_DYNAMIC(CGXVScrollEdit, CGXEditControl)
IMPLEMENT_DYNAMIC(CGXHotSpotEdit, CGXEditControl)
IMPLEMENT_DYNAMIC(CGXSpinEdit, CGXEditControl)

// ---- password ----

CGXPasswordControl::CGXPasswordControl(CGXGridCore* pGrid, UINT nID) : CGXEditControl(pGrid, nID) {
  m_bRedrawWhenCurrent = TRUE;
}

BOOL CGXPasswordControl::GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) {
  if (!CGXEditControl::GetControlText(str, nRow, nCol, pszValue, style)) return FALSE;
  // _mbslen counts characters, not bytes, so a double-byte character gets one mask character: two
  // of them, four bytes long, show as two.
  if (m_bHideText) str = CString(m_chPassword, (int)_mbslen((const unsigned char*)(LPCTSTR)str));
  return TRUE;
}

void CGXPasswordControl::SetValue(LPCTSTR pszRawValue) {
  // the editor holds the real text and shows the password character
  m_bHideText = FALSE;
  // Hiding is off during this call because GetControlText would otherwise hand mask characters to
  // a caller that needs the real text.
  CGXEditControl::SetValue(pszRawValue);
  m_bHideText = TRUE;
  if (CWnd* w = GetWndPtr()) static_cast<CEdit*>(w)->SetPasswordChar(m_chPassword);
}

DWORD CGXPasswordControl::CalcEditStyle(LPRECT rect, int* pLineHeight) {
  // Windows edit controls support ES_PASSWORD only in single-line form, so ES_MULTILINE has to go.
  return (CGXEditControl::CalcEditStyle(rect, pLineHeight) & ~ES_MULTILINE) | ES_PASSWORD;
}

// ---- vertical scroll bar ----

CRect CGXVScrollEdit::GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem, const CGXStyle* pStyle) {
  CRect r = CGXEditControl::GetCellRect(nRow, nCol, rectItem, pStyle);
  // A cell narrower than the bar gets an empty text area, not a negative width: with left 100,
  // right 110 and a 17-pixel bar, right becomes 100.
  if (pStyle && m_bVertScrollBar) r.right = std::max(r.left, r.right - ::GetSystemMetrics(SM_CXVSCROLL));
  return r;
}

DWORD CGXVScrollEdit::CalcEditStyle(LPRECT rect, int* pLineHeight) {
  m_bVertScrollBar = TRUE;
  return CGXEditControl::CalcEditStyle(rect, pLineHeight);
}

// ---- hot spot ----

CGXHotSpotEdit::CGXHotSpotEdit(CGXGridCore* pGrid, UINT nID)
    : CGXEditControl(pGrid, nID), m_pHotSpot(new CGXHotSpotButton(this)) {
  AddChild(m_pHotSpot);
}

void CGXHotSpotEdit::OnInitChildren(DWORD, DWORD, const CRect& rect) { m_pHotSpot->SetRect(GXHotSpotButtonRect(rect)); }

CRect CGXHotSpotEdit::GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem, const CGXStyle* pStyle) {
  CRect r = CGXEditControl::GetCellRect(nRow, nCol, rectItem, pStyle);
  r.right = std::max(r.left, r.right - kGXHotSpotWidth);
  return r;
}

CSize CGXHotSpotEdit::AddBorderSize(CSize size, const CGXStyle& style) {
  size.cx += kGXHotSpotWidth;
  return CGXEditControl::AddBorderSize(size, style);
}

void CGXHotSpotEdit::Init(DWORD nRow, DWORD nCol) {
  CGXEditControl::Init(nRow, nCol);
  OnInitChildren(nRow, nCol, m_pGrid->CalcCellRectWithCovered(nRow, nCol));
  m_pHotSpot->Refresh();
}

// ---- spin ----

CGXSpinEdit::CGXSpinEdit(CGXGridCore* pGrid, UINT nID)
    : CGXEditControl(pGrid, nID), m_pUpArrow(new CGXUpArrowButton(this)), m_pDownArrow(new CGXDownArrowButton(this)) {
  AddChild(m_pUpArrow);
  AddChild(m_pDownArrow);
}

void CGXSpinEdit::OnInitChildren(DWORD, DWORD, const CRect& rect) {
  // A 14-pixel column, one pixel inside the cell, split at half height. For a cell of 0,0,100,21
  // it spans 85 to 99 and 1 to 20; mid is 1 + 19 / 2 = 10, so the arrows get 1 to 10 and 10 to 20.
  // The intersection keeps the column inside a narrower cell.
  CRect area(rect.right - 15, rect.top + 1, rect.right - 1, rect.bottom - 1);
  area.IntersectRect(&area, &rect);
  int mid = area.top + area.Height() / 2;
  m_pUpArrow->SetRect(CRect(area.left, area.top, area.right, mid));
  m_pDownArrow->SetRect(CRect(area.left, mid, area.right, area.bottom));
}

CRect CGXSpinEdit::GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem, const CGXStyle* pStyle) {
  CRect r = CGXEditControl::GetCellRect(nRow, nCol, rectItem, pStyle);
  r.right = std::max(r.left, r.right - 14);
  return r;
}

CSize CGXSpinEdit::AddBorderSize(CSize size, const CGXStyle& style) {
  size.cx += 14;
  return CGXEditControl::AddBorderSize(size, style);
}

void CGXSpinEdit::Init(DWORD nRow, DWORD nCol) {
  CGXEditControl::Init(nRow, nCol);
  OnInitChildren(nRow, nCol, m_pGrid->CalcCellRectWithCovered(nRow, nCol));
  m_pUpArrow->Refresh();
  m_pDownArrow->Refresh();
  // Has to follow the base Init, since ReadBounds does nothing until IsInit holds.
  ReadBounds();
}

long CGXSpinEdit::ParseLong(const CString& text) {
  // the leading number as the C library reads it ("abc" is 0), held to the
  // 32-bit range instead of overflowing
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  return (long)std::clamp<long long>(v, INT_MIN, INT_MAX);
}

void CGXSpinEdit::ReadBounds() {
  const CGXStyle* pStyle = IsInit() ? LoadStyle() : nullptr;
  if (!pStyle) return;
  const CGXStyle& s = *pStyle;
  auto attr = [&](WORD id) { return s.GetIncludeUserAttribute(id) ? s.GetUserAttribute(id).GetValue() : CString(); };
  CString lo = attr(GX_IDS_UA_SPINBOUND_MIN), hi = attr(GX_IDS_UA_SPINBOUND_MAX), start = attr(GX_IDS_UA_SPINSTART);
  m_bWrap = std::atoi(attr(GX_IDS_UA_SPINBOUND_WRAP)) != 0;
  // An absent or empty attribute means no bound. The flags are needed because ParseLong gives 0
  // for empty text, which is also a valid bound.
  m_bHasMin = !lo.IsEmpty();
  m_bHasMax = !hi.IsEmpty();
  m_bHasStart = !start.IsEmpty();
  m_nMin = ParseLong(lo);
  m_nMax = ParseLong(hi);
  m_nStart = ParseLong(start);
}

long CGXSpinEdit::StepValue(const CString& text, BOOL bUp) const {
  // With bounds 1 and 10, up from 10 gives 1 when wrapping and stays at 10 otherwise; "abc" counts
  // as 0 and steps up to 1. Wrapping needs both bounds, as the opposite one is the target.
  long v = ParseLong(text);
  BOOL hasMin = m_bHasMin, hasMax = m_bHasMax;
  // a minimum above the maximum: the minimum alone holds
  if (hasMin && hasMax && m_nMin > m_nMax) hasMax = FALSE;
  if (bUp) {
    if (hasMax && v >= m_nMax) {
      if (m_bWrap && hasMin) v = m_nMin;
    } else if (v < INT_MAX) {
      ++v;
    }
  } else {
    if (hasMin && v <= m_nMin) {
      if (m_bWrap && hasMax) v = m_nMax;
    } else if (v > INT_MIN) {
      --v;
    }
  }
  // Typed text may lie far outside the bounds: 50 with a maximum of 10 comes back as 10.
  if (hasMin && v < m_nMin) v = m_nMin;
  if (hasMax && v > m_nMax) v = m_nMax;
  return v;
}

BOOL CGXSpinEdit::OnLButtonDown(UINT nFlags, CPoint pt, UINT nHitState) {
  // The limits are read again before each press, so they need not be those found at Init.
  ReadBounds();
  return CGXEditControl::OnLButtonDown(nFlags, pt, nHitState);
}

void CGXSpinEdit::OnClickedButton(CGXChild* pChild) {
  if (pChild != m_pUpArrow && pChild != m_pDownArrow) {
    CGXEditControl::OnClickedButton(pChild);
    return;
  }
  // Kept before activation changes it, because the last step updates an edit that was already
  // running but repaints a cell that has just started.
  BOOL wasActive = m_bActive;
  if (!m_bActive) {
    if (!OnStartEditing()) return;
    SetActive(TRUE);
  }
  CEdit* w = static_cast<CEdit*>(GetWndPtr());
  if (w && !IsReadOnly()) {
    CString text;
    w->GetWindowText(text);
    // An empty cell takes the start value as it is; the first click does not step it.
    long v = text.IsEmpty() && m_bHasStart ? m_nStart : StepValue(text, pChild == m_pUpArrow);
    CString shown;
    shown.Format("%ld", v);
    m_bSettingText = TRUE;
    w->SetWindowText(shown);
    m_bSettingText = FALSE;
    SetModify(TRUE);
    m_pGrid->OnModifyCell(m_nRow, m_nCol);
    w->SetSel(0, -1, TRUE);
  }
  if (wasActive) UpdateEditStyle();
  else Refresh();
  m_pGrid->OnClickedButtonRowCol(m_nRow, m_nCol);
}
