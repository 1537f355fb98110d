// Plug-ins: objects that see every message of a grid window before the grid
// does.  The wheel plug-in scrolls and zooms with the mouse wheel; the
// auto-scroll plug-in runs the timer steps while a drag is beyond the edge.
#pragma once

#include <platform/user.h>

class CGXGridCore;

class CGXPluginComponent {
 public:
  virtual ~CGXPluginComponent() = default;
  virtual void SetWindow(CWnd* pWnd) { m_pWnd = pWnd; }
  // Clears both flags and handles the message; m_bExitMesssage set: the
  // grid skips its own processing; m_bSkipOtherPlugins: later plug-ins too.
  BOOL HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL m_bExitMesssage = FALSE;
  BOOL m_bSkipOtherPlugins = FALSE;

 protected:
  virtual BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) = 0;
  CWnd* m_pWnd = nullptr;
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

// The grid's wheel plug-in: scrolls and zooms through the core.
class CGXGridIntelliMousePlugin : public CGXMouseWheelPlugin {
 public:
  explicit CGXGridIntelliMousePlugin(CGXGridCore* pGrid) : m_pGrid(pGrid) {}
  int GetZoom() override;
  void SetZoom(int nZoom) override;
  void ScrollVert(UINT nCode, UINT nCount) override;
  void ScrollHorz(UINT nCode, UINT nCount) override;

 private:
  CGXGridCore* m_pGrid;
};

class CGXAutoScrollPlugin : public CGXPluginComponent {
 public:
  explicit CGXAutoScrollPlugin(CGXGridCore* pGrid) : m_pGrid(pGrid) {}

 protected:
  BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  CGXGridCore* m_pGrid;
};

// Lines per wheel notch: the system setting, 3 by default; -1 scrolls pages.
int GetMouseWheelScrollLines(BOOL bRefresh = FALSE);
