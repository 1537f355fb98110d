// Drag customisation of the toolbars: the selection, dragging a button to
// another place, toolbar or off all toolbars, dropping, new toolbars from a
// drop, and the toolbar's saved contents.
#include <toolkit/secframe.h>
#include <toolkit/secmdi.h>
#include <toolkit/tbarcust.h>
#include <toolkit/tbarinfo.h>
#include <toolkit/secres.h>
#include <toolkit/tbarmgr.h>

#include <platform/resources.h>
#include <platform/tracker.h>

#include <algorithm>

namespace {

// The tracker of a dragged button: a hatched frame inside the rectangle that
// moves anywhere on the screen.
class SECToolBarRectTracker : public CRectTracker {
 public:
  explicit SECToolBarRectTracker(const CRect& rect) : CRectTracker(rect, hatchedBorder) {}
  BOOL TrackMove(CWnd* pWnd, CPoint point) {
    // With inverting off, the rectangle cannot be turned inside out while it is tracked.
    m_bAllowInvert = FALSE;
    // hitMiddle moves the whole rectangle rather than one edge, and clipping to the desktop window
    // lets the frame be drawn outside pWnd.
    return TrackHandle(hitMiddle, pWnd, point, CWnd::GetDesktopWindow());
  }
  // The hatched frame lies inside the rectangle: the platform's frame is drawn
  // around a rectangle made smaller by its width.
  void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd) override {
    CRect rect = *lpRect;
    rect.NormalizeRect();
    // With a handle size of 8 the rectangle shrinks by 7 on each side, and by at least 1 for tiny
    // handles. The final erase passes the rectangle on at its full size.
    if (!m_bFinalErase) rect.DeflateRect(std::max(1, GetHandleSize() - 1), std::max(1, GetHandleSize() - 1));
    CRectTracker::DrawTrackerRect(&rect, pWndClipTo, pDC, pWnd);
  }
};

// A toolbar window's client rectangle less borders and gripper.
CRect InsideRect(const SECCustomToolBar& bar) {
  CRect rect;
  bar.GetClientRect(&rect);
  // CalcInsideRect shrinks the rectangle in place; the two flags tell it whether the bar is
  // aligned to a horizontal or a vertical side.
  bar.CalcInsideRect(rect, (bar.GetBarStyle() & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0,
                     (bar.GetBarStyle() & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0);
  return rect;
}

// Makes an empty toolbar through the manager, puts the one button on it and floats it so that the
// button, not the frame's corner, comes to lie near the screen point (x, y). Without a manager, or
// when the manager creates no toolbar, nothing happens.
void NewToolBarWithButton(int x, int y, UINT nID, SECToolBarManager* pMgr, BOOL bNoSelection) {
  if (pMgr == nullptr) return;
  SECCustomToolBar* bar = pMgr->CreateNewToolBar(nullptr);
  if (bar == nullptr) return;
  bar->InsertButton(bar->GetBtnCount(), nID, FALSE, TRUE);
  if (!bNoSelection) bar->SelectButton(bar->GetBtnCount() - 1, TRUE);
  // The rectangle is empty, so after the adjustment its left and top hold just the frame's extent
  // to the left of and above the drop point. Taking off the toolbar's borders as well gives the
  // position for the floating frame.
  CRect rect(x, y, x, y);
  ::AdjustWindowRectEx(&rect, 0x80CC0000, FALSE, 0x180);
  const CPoint pt(rect.left - bar->GetBorders().left - secData.cxBorder2,
                  rect.top - bar->GetBorders().top - secData.cyBorder2);
  CWnd* parent = bar->GetParent();
  if (auto* sec = dynamic_cast<SECFrameWnd*>(parent)) sec->FloatControlBar(bar, pt.x, pt.y, CBRS_ALIGN_TOP);
  else if (auto* mdi = dynamic_cast<SECMDIFrameWnd*>(parent)) mdi->FloatControlBar(bar, pt.x, pt.y, CBRS_ALIGN_TOP);
  else if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) frame->FloatControlBar(bar, pt, CBRS_ALIGN_TOP);
}

}  // namespace

// ---- selection -------------------------------------------------------------------------------

int SECCustomToolBar::GetSelectedIndex() const {
  // The active index alone is not a selection: the button must also carry the selection flag. The
  // range test covers an index left over after buttons were removed.
  if (m_nActive >= 0 && m_nActive < GetBtnCount() && (m_btns[(size_t)m_nActive]->m_nStyle & SEC_TBBS_CUSTOMSEL))
    return m_nActive;
  return -1;
}

// Moves the one selection shared by the manager's toolbars to this button. The manager remembers
// the toolbar, the toolbar remembers the index, and the button carries the flag; these three have
// to change together. DropButton later finds the button to be moved through this state.
void SECCustomToolBar::SelectButton(int nIndex, BOOL bRedraw) {
  SECToolBarManager* mgr = GetToolBarMgr();
  if (GetSelectedIndex() == nIndex && (mgr == nullptr || mgr->GetSelectedToolBar() == this)) return;
  if (mgr != nullptr) {
    // The old toolbar is cleared while the manager still names it, because ClearSelection returns
    // at once for a toolbar that is not the selected one.
    if (SECCustomToolBar* old = mgr->GetSelectedToolBar()) old->ClearSelection(bRedraw);
    mgr->SetSelectedToolBar(this);
  } else {
    ClearSelection(bRedraw);
  }
  m_nActive = nIndex;
  // An index out of range, such as -1, leaves this toolbar selected in the manager with no button
  // selected, and sends no notification.
  if (nIndex < 0 || nIndex >= GetBtnCount()) return;
  m_btns[(size_t)nIndex]->m_nStyle |= SEC_TBBS_CUSTOMSEL;
  if (bRedraw && m_hWnd != nullptr) {
    InvalidateButton(nIndex);
    UpdateWindow();
  }
  NotifyManager(SEC_BARNOTIFY_SELECTION);
}

void SECCustomToolBar::SelectButtonObject(SECStdBtn* pBtn, BOOL bRedraw) {
  // The index is looked up afresh from the object; a button that is not on this toolbar leaves the
  // selection as it was.
  const int n = FindButton(pBtn);
  if (n >= 0) SelectButton(n, bRedraw);
}

// Removes the flag, the index and the manager's reference together. Without a manager the toolbar
// clears just its own state.
void SECCustomToolBar::ClearSelection(BOOL bRedraw) {
  SECToolBarManager* mgr = GetToolBarMgr();
  // Another toolbar holds the selection, so neither its state nor the manager's reference may be
  // touched from here.
  if (mgr != nullptr && mgr->GetSelectedToolBar() != this) return;
  if (m_nActive >= 0 && m_nActive < GetBtnCount()) {
    SECStdBtn* btn = m_btns[(size_t)m_nActive];
    // Remembered before the flag is cleared, so that the notification goes out just when a
    // selected button really lost its selection.
    const BOOL bWasSelected = (btn->m_nStyle & SEC_TBBS_CUSTOMSEL) != 0;
    btn->m_nStyle &= ~SEC_TBBS_CUSTOMSEL;
    if (mgr != nullptr) mgr->SetSelectedToolBar(nullptr);
    // The index is kept for the redraw, since m_nActive is reset first and a repaint then already
    // sees the toolbar without a selection.
    const int n = m_nActive;
    m_nActive = -1;
    if (bRedraw && m_hWnd != nullptr) {
      InvalidateButton(n);
      UpdateWindow();
    }
    if (bWasSelected) NotifyManager(SEC_BARNOTIFY_SELECTION);
    return;
  }
  // No button stands at the index, so there is nothing to redraw or to report; the index and the
  // manager's reference are still reset.
  m_nActive = -1;
  if (mgr != nullptr) mgr->SetSelectedToolBar(nullptr);
}

// ---- dragging --------------------------------------------------------------------------------

BOOL SECCustomToolBar::DragButton(int nIndex, int x, int y) {
  if (nIndex < 0 || nIndex >= GetBtnCount()) return TRUE;
  return DragButtonImpl(GetToolBarMgr(), m_btns[(size_t)nIndex], nIndex, CPoint(x, y), this, this, IsCopyDrag());
}

// A button dragged from the source toolbar (or from none) with the tracker
// in the tracking window's client coordinates: dropped on a toolbar it goes
// there, on a palette a moved button leaves its toolbar, elsewhere a moved
// button is removed and a copied one makes a new toolbar.
BOOL SECCustomToolBar::DragButtonImpl(SECToolBarManager* mgr, SECStdBtn* btn, [[maybe_unused]] int nIndex, CPoint point,
                                      SECCustomToolBar* pSource, CWnd* pTrack, BOOL bCopy) {
  // TRUE is also the answer when nothing was dragged. A different result can come only from
  // DropButton.
  if (btn == nullptr || pTrack == nullptr || !btn->CanDrag()) return TRUE;
  // What is dragged: the button's id and extra bytes (the button object
  // itself may be gone before the drop is done).
  const UINT nID = btn->m_nID;
  const BOOL bSeparator = btn->IsSeparator();
  // Selecting the button is more than feedback: DropButton takes the button to remove from the
  // manager's selected toolbar. A drag that has no source toolbar clears the selection instead, so
  // that no unrelated button is taken for the moved one.
  if (pSource != nullptr) pSource->SelectButtonObject(btn, TRUE);
  else if (mgr != nullptr && mgr->GetSelectedToolBar() != nullptr) mgr->GetSelectedToolBar()->ClearSelection(TRUE);

  SECToolBarRectTracker tracker(btn->GetRect());
  HCURSOR hOldCursor = nullptr;
  if (bCopy) {
    SECControlsResources();
    HCURSOR hCopy = ::LoadCursor(AfxFindResourceHandle(MAKEINTRESOURCE(IDC_SEC_COPY_CURSOR), RT_GROUP_CURSOR),
                                 MAKEINTRESOURCE(IDC_SEC_COPY_CURSOR));
    if (hCopy != nullptr) hOldCursor = ::SetCursor(hCopy);
  }
  // The handle is kept because tracking runs its own message loop, in which the window may be
  // destroyed; IsWindow then tests the handle without touching pTrack.
  const HWND hTrack = pTrack->m_hWnd;
  const BOOL bMoved = tracker.TrackMove(pTrack, point);
  if (hOldCursor != nullptr) ::SetCursor(hOldCursor);
  if (!bMoved || !::IsWindow(hTrack)) return TRUE;  // a click selects, a cancelled drag changes nothing

  // The tracker leaves the final rectangle in the tracking window's client coordinates, while the
  // search for a target works on the screen.
  CRect rectDrop = tracker.m_rect;
  pTrack->ClientToScreen(&rectDrop);
  SECCustomToolBar* target = mgr != nullptr ? mgr->FindToolBarAt(rectDrop) : nullptr;
  const CPoint corners[] = {rectDrop.TopLeft(), CPoint(rectDrop.right, rectDrop.top),
                            CPoint(rectDrop.left, rectDrop.bottom), rectDrop.BottomRight()};
  // When the manager finds no toolbar, the four corners are tried in turn and the first one that
  // hits a toolbar decides, so a button that merely overlaps a toolbar's edge still lands there.
  for (int i = 0; i < 4 && target == nullptr; ++i) target = SECToolBarFromPoint(corners[i]);

  if (target != nullptr) {
    // With the lowest option bit set on the source, a drop on a different toolbar changes nothing.
    // The source itself remains a valid target.
    if (pSource != nullptr && (pSource->m_dwOptions & 1) && target != pSource) return TRUE;
    if (target->AcceptsDrops()) {
      // DropButton expects the rectangle in the target's own client coordinates.
      target->ScreenToClient(&rectDrop);
      // The probe stands in for the dragged button, so that DropButton needs no pointer to an
      // object that its own removal step may delete.
      SECStdBtn probe;
      probe.m_nID = nID;
      probe.m_nStyle = bSeparator ? SEC_TBBS_SEPARATOR : 0;
      return target->DropButton(rectDrop, &probe, bCopy, FALSE);
    }
    // A toolbar that takes no drops works as a place to throw buttons away: a move removes the
    // button from its source, a copy does nothing.
    if (!bCopy && pSource != nullptr) {
      pSource->ClearSelection(TRUE);
      pSource->RemoveButton(pSource->FindButton(btn), FALSE);
    }
    return TRUE;
  }
  if (mgr != nullptr) {
    CRect sheet;
    mgr->GetCustomizeDialogRect(sheet);
    CRect both;
    // A drop that touches the customize dialog is taken as a change of mind, so the button is
    // neither removed nor put on a new toolbar.
    if (!sheet.IsRectEmpty() && both.IntersectRect(&sheet, &rectDrop)) return TRUE;
  }
  if (!bCopy) {
    if (pSource != nullptr) {
      // The button is searched for again, since its index may have changed while the mouse was
      // tracked.
      const int n = pSource->FindButton(btn);
      pSource->ClearSelection(TRUE);
      pSource->RemoveButton(n, FALSE);
    }
  } else if (!bSeparator) {
    // The new toolbar's button stays unselected when it was dragged from a toolbar with s_bAltDrag
    // set.
    NewToolBarWithButton(rectDrop.left, rectDrop.top, nID, mgr, pSource != nullptr && s_bAltDrag);
  }
  return TRUE;
}

// Inserts a button with pBtn's id where rectDrop, in client coordinates, lies: above the rows,
// below them or within one row. Unless bCopy is set, the manager's selected button is removed as
// part of the drop. A short sideways drag of a button over its own place changes the separators
// beside it instead.
BOOL SECCustomToolBar::DropButton(CRect rectDrop, SECStdBtn* pBtn, BOOL bCopy, BOOL bNoUpdate) {
  // Without a window there is no client area, so a large rectangle starting at 0 takes its place.
  const CRect inside = m_hWnd != nullptr ? InsideRect(*this) : CRect(0, 0, 32767, 32767);
  SECToolBarManager* mgr = GetToolBarMgr();
  SECCustomToolBar* source = mgr != nullptr ? mgr->GetSelectedToolBar() : nullptr;
  const UINT nID = pBtn->m_nID;
  BOOL bResult = TRUE;
  int nPos = 0;
  // the source's selected button (the one being moved)
  auto takeFromSource = [&]() -> BOOL {
    // The index is read before ClearSelection, which resets it.
    const int n = source->GetSelectedIndex();
    source->ClearSelection(TRUE);
    if (n < 0) return TRUE;
    const BOOL bUserBar = source->GetDlgCtrlID() > SEC_IDW_DOCKBAR_FLOAT;
    // A failed removal is reported only for a source whose control id lies above
    // SEC_IDW_DOCKBAR_FLOAT; for other toolbars the result is TRUE.
    return source->RemoveButton(n, FALSE) || !bUserBar;
  };
  // A move takes the button from where it was; an earlier place on this
  // toolbar shifts the insert position.
  auto removeMoved = [&]() {
    if (bCopy || source == nullptr) return;
    if (source != this) {
      bResult = takeFromSource();
      return;
    }
    const int n = GetSelectedIndex();
    if (n < 0) return;
    // Example: the button at 1 moves to position 3. Once it is gone the buttons behind it slide
    // down by one, so the same place is now 2.
    if (n < nPos) --nPos;
    ClearSelection(FALSE);
    RemoveButton(n, TRUE);
  };
  if (m_btns.empty()) {
    nPos = 0;
    removeMoved();
  } else if (GetBtnCount() == 1 && source == this && !bCopy) {
    return TRUE;
  } else if (rectDrop.bottom <= inside.top) {
    // A separator goes to the front, and the button is later inserted at 0 before it: A B becomes
    // new, separator, A B. The separator gives WrapRows a place to break.
    InsertButton(0, 0, TRUE, TRUE);
    nPos = 0;
    removeMoved();
  } else if (rectDrop.top >= inside.bottom) {
    // The mirror case: with three buttons the separator gets index 3 and the new button 4, or 3 if
    // the moved button came from this toolbar.
    InsertButton(GetBtnCount(), 0, TRUE, TRUE);
    nPos = GetBtnCount();
    removeMoved();
  } else {
    // the drop row
    const int yMid = (rectDrop.top + rectDrop.bottom) / 2;
    // y is the bottom of the row being looked at. With rows 22 high from 0 and a middle at 30, the
    // first row ends at 22 and the second at 44, so the second is the drop row. If no bottom
    // reaches the middle, the last row is taken.
    int nFirst = 0, nLast = GetBtnCount() - 1, y = inside.top;
    for (int i = 0, start = 0; i < GetBtnCount(); ++i) {
      const SECStdBtn* b = m_btns[(size_t)i];
      // Only a button with the wrapped flag, or the last button of all, closes a row.
      if (!(b->m_nStyle & SEC_TBBS_WRAPPED) && i != GetBtnCount() - 1) continue;
      y += b->m_cy + (b->IsSeparator() ? m_nSepSize * 2 / 3 : 0);
      nFirst = start;
      nLast = i;
      if (y >= yMid) break;
      start = i + 1;
    }
    while (nLast > nFirst && m_btns[(size_t)nLast]->IsSeparator()) --nLast;

    const int nSel = source == this ? GetSelectedIndex() : -1;
    // The moved button lies in the drop row, so a drag that still overlaps its old place is read
    // as closing or opening a gap.
    if (nSel >= nFirst && nSel <= nLast) {
      const CRect S = m_btns[(size_t)nSel]->GetRect();
      const CRect& D = rectDrop;
      if (D.left < S.left && S.left <= D.right) {  // dragged to the left
        // A shift of less than two pixels counts as an unsteady hand.
        if (S.left - D.left < 2) return TRUE;
        if (!bCopy) {
          // To the left: a separator before the button is removed, closing the gap. If there is
          // none, one is inserted behind the button unless one already follows. A copy falls
          // through to the normal insertion.
          if (nSel > 0 && m_btns[(size_t)nSel - 1]->IsSeparator()) RemoveButton(nSel - 1, bNoUpdate);
          else if (nSel < GetBtnCount() - 1 && !m_btns[(size_t)nSel + 1]->IsSeparator())
            InsertButton(nSel + 1, 0, TRUE, bNoUpdate);
          return TRUE;
        }
      } else if (S.left <= D.right && D.left <= S.right && D.right > S.right) {  // dragged to the right
        if (D.left - S.left < 2) return TRUE;
        if (!bCopy) {
          // To the right: when a separator stands before the button, or it is the first one, the
          // gap behind it is closed; otherwise a separator is inserted before it.
          if (nSel == 0 || m_btns[(size_t)nSel - 1]->IsSeparator()) {
            if (nSel + 1 < GetBtnCount() && m_btns[(size_t)nSel + 1]->IsSeparator()) RemoveButton(nSel + 1, bNoUpdate);
          } else {
            InsertButton(nSel, 0, TRUE, bNoUpdate);
          }
          return TRUE;
        }
      }
    }
    // the insert position from the left edge
    nPos = nFirst;
    if (rectDrop.left >= inside.left) {
      int x = inside.left;
      // The position is behind the first button whose right edge passes the drop's left edge. With
      // buttons 24 wide from 0 and a drop at 30, the edges are 24 and 48, so the button goes to
      // index 2. A drop beyond the row's last button goes behind that one.
      nPos = nLast + 1;
      for (int i = nFirst; i <= nLast; ++i) {
        // Hidden buttons take no room on the row, so they must not advance x.
        if (m_btns[(size_t)i]->m_nStyle & SEC_TBBS_HIDDEN) continue;
        x += m_btns[(size_t)i]->m_cx;
        if (x > rectDrop.left) {
          nPos = i + 1;
          break;
        }
      }
    }
    if (!bCopy && source == this && nPos == nSel) return TRUE;
    removeMoved();
    // The removal may have shortened the array, and nPos must be valid before it is used as an
    // index.
    nPos = std::clamp(nPos, 0, GetBtnCount());
    if (nPos < GetBtnCount()) {
      const SECStdBtn* sep = m_btns[(size_t)nPos];
      // A separator covered by the dropped rectangle is replaced by the button. One that ends a
      // row stays, because the row break hangs on it.
      if (sep->IsSeparator() && !(sep->m_nStyle & SEC_TBBS_WRAPPED) && rectDrop.left + 1 < sep->m_x &&
          sep->m_x + sep->m_cx < rectDrop.right + 1)
        RemoveButton(nPos, TRUE);
    }
  }
  nPos = std::clamp(nPos, 0, GetBtnCount());
  InsertButton(nPos, nID, FALSE, bNoUpdate);
  // The new button becomes the selection, so a following drag or command works on it.
  if (!s_bAltDrag) SelectButton(nPos, TRUE);
  return bResult;
}

// Climbs from the window under the point through its parents to the nearest customizable toolbar,
// or returns null.
SECCustomToolBar* SECToolBarFromPoint(CPoint ptScreen) {
  CWnd* wnd = CWnd::WindowFromPoint(ptScreen);
  for (; wnd != nullptr; wnd = wnd->GetParent()) {
    if (auto* bar = dynamic_cast<SECCustomToolBar*>(wnd)) return bar;
    if (wnd->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) {
      // The point hit the floating frame itself, such as its caption. The toolbar is then looked
      // for two levels down: the frame's first child and that window's first child.
      CWnd* dock = wnd->GetWindow(GW_CHILD);
      CWnd* child = dock != nullptr ? dock->GetWindow(GW_CHILD) : nullptr;
      return dynamic_cast<SECCustomToolBar*>(child);
    }
    // For a popup window GetParent may return the owner, so climbing on would reach a toolbar of a
    // window that merely owns this one.
    if (wnd->GetStyle() & WS_POPUP) break;
  }
  return nullptr;
}

void SECCustomizeToolBar::LayoutInRect(const CRect& rect) {
  // CalcLayout reads the width from m_nMRUWidth when LM_MRUWIDTH is given and does not write it
  // back in that mode, so the width set here survives the layout.
  m_nMRUWidth = rect.Width();
  CalcLayout(-1, LM_COMMIT | LM_MRUWIDTH | LM_HORZ);
}

// ---- saved contents --------------------------------------------------------------------------

void SECCustomToolBar::OnGetBarInfo(SECControlBarInfo* pInfo) {
  auto* ext = new SECCustomToolBarInfoEx;
  GetWindowText(ext->m_strTitle);
  for (const SECStdBtn* btn : m_btns) {
    SECBtnInfo info;
    // Id 0 is the mark of a separator in the saved contents; OnSetBarInfo turns it back into one.
    info.m_nID = btn->IsSeparator() ? 0 : btn->m_nID;
    int n = 0;
    const BYTE* data = nullptr;
    btn->GetSaveData(n, data);
    // The extra bytes are copied, so the saved state does not depend on the button's life. The
    // limit of 255 matches the single length byte of the stored form.
    if (n > 0 && data != nullptr) info.m_extra.assign(data, data + std::min(n, 255));
    ext->m_btnInfo.push_back(std::move(info));
  }
  // The info owns its extension: the old one is deleted before the new one is put in.
  delete pInfo->m_pExtension;
  pInfo->m_pExtension = ext;
}

void SECCustomToolBar::OnSetBarInfo(SECControlBarInfo* pInfo, CFrameWnd* /*pFrameWnd*/) {
  auto* ext = dynamic_cast<SECCustomToolBarInfoEx*>(pInfo->m_pExtension);
  // An info without this kind of extension leaves the toolbar as it is.
  if (ext == nullptr) return;
  // The selection goes first, while its button still exists and the flag and the manager's
  // reference can be reset.
  ClearSelection(FALSE);
  RemoveAllButtons();
  if (!ext->m_strTitle.IsEmpty()) SetWindowText(ext->m_strTitle);
  for (const SECBtnInfo& info : ext->m_btnInfo) {
    SECStdBtn* btn = info.m_nID == 0 ? CreateSeparator() : CreateButton(info.m_nID);
    if (!info.m_extra.empty()) btn->SetSaveData((int)info.m_extra.size(), info.m_extra.data());
    m_btns.push_back(btn);
  }
  // The cached sizes belong to the old buttons. Marking them stale makes the next size request lay
  // the new ones out.
  m_bFloatStale = m_bHorzStale = m_bVertStale = TRUE;
}
