// CRectTracker: a rectangle shown with a border and resize handles that the
// user moves and resizes with the mouse.  See platform/framework/RULES.md.
#pragma once

#include <platform/cwnd.h>
#include <platform/gdi.h>

class CRectTracker {
 public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  enum TrackerHit {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  CRectTracker();
  CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
  virtual ~CRectTracker() = default;

  UINT m_nStyle;
  CRect m_rect;         // client coordinates of the window it is tracked in
  CSize m_sizeMin;      // the least width and height a resize leaves
  int m_nHandleSize;    // side of a resize handle (also the hatched border's width + 1)
  BOOL m_bAllowInvert;  // Track may leave the rectangle inverted (else it is normalised)
  // The drag feedback: what DrawTrackerRect drew last (in the clip window's
  // client coordinates) and with which frame size; m_bErase is TRUE while
  // nothing is drawn yet, m_bFinalErase for the last call, which only erases.
  CRect m_rectLast;
  CSize m_sizeLast;
  BOOL m_bErase;
  BOOL m_bFinalErase;

  void Draw(CDC* pDC) const;
  // The rectangle with everything Draw draws outside it.
  void GetTrueRect(LPRECT lpTrueRect) const;
  // For WM_SETCURSOR: the resize or move cursor over a handle or the
  // rectangle (nHitTest must be HTCLIENT); FALSE elsewhere.
  BOOL SetCursor(CWnd* pWnd, UINT nHitTest) const;
  // Runs the mouse until the left button goes up (TRUE when the rectangle
  // changed) or Esc, the right button or the loss of the capture cancel
  // (FALSE, m_rect as it was).  FALSE at once when `point` is not on the tracker.
  BOOL Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert = FALSE, CWnd* pWndClipTo = nullptr);
  int HitTest(CPoint point) const;
  // The hit as it is on the screen when the rectangle is inverted.
  int NormalizeHit(int nHandle) const;

  // Draws the feedback while tracking (default: an inverted frame through
  // CDC::DrawDragRect that erases the previous one).
  virtual void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd);
  // The rectangle about to be taken while tracking; the default keeps
  // m_sizeMin.
  virtual void AdjustRect(int nHandle, LPRECT lpRect);
  // Called after each change while tracking, with the rectangle before it.
  virtual void OnChangedRect(const CRect& rectOld);
  // Bits 0..7: which handles are shown (the middle of a side only when that
  // side is at least three handles long).
  virtual UINT GetHandleMask() const;

 protected:
  virtual int GetHandleSize(LPCRECT lpRect = nullptr) const;
  int HitTestHandles(CPoint point) const;
  void GetHandleRect(int nHandle, CRect* pHandleRect) const;
  BOOL TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo);
};
