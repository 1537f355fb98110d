// SECDockContext (dragging, resizing and toggling a toolkit bar) and
// SECMiniDockFrameWnd (the floating frame around a toolkit dock bar).
#pragma once

#include <climits>

#include <toolkit/sbardock.h>

class SECDockContext : public CDockContext {
 public:
  explicit SECDockContext(CControlBar* pBar);
  ~SECDockContext() override;

  void StartDrag(CPoint pt) override;
  void StartResize(int nHitTest, CPoint pt) override;
  void ToggleDocking() override;
  virtual void ToggleFloatInMainWindow();
  virtual void DrawFocusRect(BOOL bRemoveRect = FALSE);

  // One step of the drag loop (a pointer move in screen coordinates).
  void MoveTo(CPoint pt);
  void StretchTo(CPoint pt);
  // The dock style under the outline (0 while Ctrl forces floating).
  DWORD CanDockHere();
  // The modal loop; TRUE when the left button's release ended it.
  BOOL TrackLoop();
  void EndSECDrag();
  void EndSECResize();
  void Cancel();
  BOOL MovedBeyondThreshold() const;
  void RememberDockPlace();
  // The outline moved across the dock bar so that its centre is at the
  // pointer: where a drop lands when the outline's own centre would put the
  // bar in a part of the dock bar that the frame cuts off.
  CRect OutlineAtPointer(CDockBar* pDockBar, CRect rect) const;
  // Docks the bar into the dock bar at the outline (screen coordinates) and
  // lays the frame out; TRUE when the frame shows the bar there.
  BOOL DockAtOutline(CDockBar* pDockBar, const CRect& rect);
  // Floats the bar at the floating outline of the drag.
  void FloatAtOutline(BOOL bRememberDockPlace);

  CRect m_rectLastOutline;
  CPoint m_ptDragStart;
  // the floating window's top-left when a drag of a floating bar started (else INT_MIN)
  CPoint m_ptFloatDragStart{INT_MIN, INT_MIN};
  CPoint m_ptLastOutline;
  int m_nLastOutlineRow;
  BOOL m_bMDIFloatFromFloating;
  int m_cxMinFloat, m_cyMinFloat, m_cxMaxFloat, m_cyMaxFloat;
  BOOL m_bFloatInMainWindow = FALSE;
};

class SECAutoHideBarDockContext : public SECDockContext {
 public:
  using SECDockContext::SECDockContext;
  void StartDrag(CPoint) override {}
};

class SECMiniDockFrameWnd : public CMiniDockFrameWnd {
  DECLARE_DYNCREATE(SECMiniDockFrameWnd)
 public:
  SECMiniDockFrameWnd();
  ~SECMiniDockFrameWnd() override;
  BOOL Create(CWnd* pParent, DWORD dwBarStyle) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  virtual void RecalcLayoutAt(int x, int y);
  SECDockBar* GetDockBar() { return &m_wndSECDockBar; }
  CControlBar* GetFirstBar();

  SECDockBar m_wndSECDockBar;
  BOOL m_bInRecalc;
  BOOL m_bCreating;

  afx_msg void OnClose();
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
