// Plug-ins: objects that see every message of a grid window before the grid
// does.  The wheel plug-in scrolls and zooms with the mouse wheel; the
// auto-scroll plug-in runs the timer steps while a drag is beyond the edge.
#pragma once

#include <platform/user.h>

#include <memory>

class CGXGridCore;

class CGXPluginComponent {
 public:
  virtual ~CGXPluginComponent() = default;
  virtual void SetWindow(CWnd* pWnd) { m_pWnd = pWnd; }
  // Clears both flags and handles the message; m_bExitMesssage set: the
  // grid skips its own processing; m_bSkipOtherPlugins: later plug-ins too.
  // A message sent to the window while the plug-in handles another (the
  // paint of a scroll) leaves the outer message's flags as they were; the
  // flags the last handled message ended with are WasHandled and SkipsOthers.
  BOOL HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL WasHandled() const { return m_bLastExit; }
  BOOL SkipsOthers() const { return m_bLastSkip; }
  BOOL m_bExitMesssage = FALSE;
  BOOL m_bSkipOtherPlugins = FALSE;

 protected:
  virtual BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) = 0;
  CWnd* m_pWnd = nullptr;

 private:
  int m_nDepth = 0;
  BOOL m_bLastExit = FALSE, m_bLastSkip = FALSE;
};

class CGXMouseWheelPlugin : public CGXPluginComponent {
 public:
  virtual int GetZoom();
  virtual void SetZoom(int nZoom);
  virtual void ScrollVert(UINT nCode, UINT nCount);
  virtual void ScrollHorz(UINT nCode, UINT nCount);

 protected:
  BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta);
};

class CGXMouseWheelOriginWnd;

// The wheel plus panning: a press of the middle button alone marks an
// origin; while panning, the distance of the pointer from it scrolls on the
// timer (991, every 10 ms): nothing within 7 pixels, one step up to 40
// pixels, further out (d - 40) / 2 + 1 steps every 600 / ((d - 10) / 2) ms.
// A release after the pointer left the dead zone, or within 400 ms of the
// press, ends panning; else the next click does.
class CGXIntelliMousePlugin : public CGXMouseWheelPlugin {
 public:
  CGXIntelliMousePlugin();
  ~CGXIntelliMousePlugin() override;
  BOOL IsPanning() const { return m_bPanning; }
  // the origin (client coordinates) and the direction of the last step
  // (1 up, 2 left, 3 down, 4 right, -1 within the dead zone)
  CPoint GetOrigin() const { return m_ptOrigin; }
  int GetDirection() const { return m_nDirection; }
  CWnd* GetOriginWnd() const;
  void EndPanning();

 protected:
  BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void StartPanning();
  void PanStep();

  BOOL m_bPanning = FALSE;
  DWORD m_dwStart = 0;  // the press's tick; 0 once the pointer left the dead zone
  DWORD m_dwLastStep = 0, m_dwInterval = 0;
  int m_nDirection = -1;
  CPoint m_ptOrigin;
  BOOL m_bVertAllowed = TRUE, m_bHorzAllowed = TRUE;
  std::unique_ptr<CGXMouseWheelOriginWnd> m_pOriginWnd;
  UINT m_nCursorId = 0;
};

// The grid's wheel plug-in: scrolls and zooms through the core.
class CGXGridIntelliMousePlugin : public CGXIntelliMousePlugin {
 public:
  explicit CGXGridIntelliMousePlugin(CGXGridCore* pGrid) : m_pGrid(pGrid) {}
  int GetZoom() override;
  void SetZoom(int nZoom) override;
  void ScrollVert(UINT nCode, UINT nCount) override;
  void ScrollHorz(UINT nCode, UINT nCount) override;

 private:
  CGXGridCore* m_pGrid;
};

// Auto scrolling: while the core's request runs, each timer tick (992)
// scrolls towards the pointer when it lies beyond the scroll area (the grid
// less its header and frozen rows and columns): every 80 ms at first, faster
// while the pointer stays as far or further away, up to 8 rows (columns) a
// step; a mouse move at the pointer follows every step so that the
// selection being dragged takes in what scrolled into view.  A button or
// key going up, a key going down, cancel mode and the focus leaving the grid
// stop it.
class CGXAutoScrollPlugin : public CGXPluginComponent {
 public:
  explicit CGXAutoScrollPlugin(CGXGridCore* pGrid) : m_pGrid(pGrid) {}
  // the stepping state: ms between steps, the acceleration (rows or
  // columns per step times 10)
  int GetStepInterval() const { return m_nStepInterval; }
  int GetAcceleration() const { return m_nAcceleration; }

 protected:
  BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void Step();
  void SendMouseMove(CPoint pt);

 private:
  CGXGridCore* m_pGrid;
  DWORD m_nRequest = 0;  // the core's request being served
  BOOL m_bVert = FALSE, m_bHorz = FALSE;
  CRect m_rcArea;
  DWORD m_dwLastStep = 0, m_dwLastMove = 0;
  BOOL m_bStepped = FALSE;  // a step was made for this request
  int m_nStepInterval = 80, m_nMoveInterval = 80;
  CPoint m_ptStart;
  int m_nAcceleration = 1;
  LONG m_nLastDistance = 0;
};

// Lines per wheel notch: the system setting, 3 by default; -1 scrolls pages.
int GetMouseWheelScrollLines(BOOL bRefresh = FALSE);
