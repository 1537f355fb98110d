// The toolkit's frame docking operations (on SECFrameWnd and, through the
// same routines, on the MDI frame): toolkit dock bars, docking at a row and
// column with a size, docking back, floating clamped to the monitor, and
// showing and hiding bars.
#pragma once

#include <toolkit/sdockstate.h>

namespace sec_docking {
// The dock bar of a side by alignment bits (top, bottom, left, right tested in that order).
SECDockBar* DockBarForAlignment(CFrameWnd* pFrame, DWORD dwAlign);
CDockBar* DockBarByID(CFrameWnd* pFrame, UINT nID);
void EnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle, DWORD dwOption);
void DockControlBar(CFrameWnd* pFrame, CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect);
void ReDockControlBar(CFrameWnd* pFrame, CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect);
void DockControlBarEx(CFrameWnd* pFrame, CControlBar* pBar, const SECDockPos& pos, UINT nDockBarID,
                      const SECDockSize& size, DWORD dwMode, bool bShortForm);
// x, y in screen coordinates; bClamp keeps 10 pixels on the monitor and
// moves a bar already alone in its floating frame.
void FloatControlBar(CFrameWnd* pFrame, CControlBar* pBar, int x, int y, DWORD dwStyle, bool bClampAndShortcut);
void ShowControlBar(CFrameWnd* pFrame, CControlBar* pBar, BOOL bShow, BOOL bDelay);
// A document frame hosted by the bar takes the floating window's frame
// styles (or gets its own back); the MDI frame's rule, nothing for others.
void DocumentFrameStyles(CFrameWnd* pFrame, CControlBar* pBar, BOOL bFloating);
// A floating document frame covers its floating window.
void FitDocumentFrame(CFrameWnd* pFrame, CControlBar* pBar);
}  // namespace sec_docking

class SECFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(SECFrameWnd)
 public:
  SECFrameWnd();
  ~SECFrameWnd() override;

  virtual SECDockBar* CreateDockBar();
  void EnableDocking(DWORD dwDockStyle, DWORD dwDockBarOption = 0);
  virtual void DockControlBarEx(CControlBar* pBar, UINT nDockBarID = 0, int nCol = 0, int nRow = 0,
                                float fPctWidth = 1.0f, int nHeight = 150);
  void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  virtual void FloatControlBar(CControlBar* pBar, int x, int y, DWORD dwStyle = CBRS_ALIGN_TOP);
  void FloatControlBar(CControlBar* pBar, CPoint pt, DWORD dwStyle = CBRS_ALIGN_TOP) {
    FloatControlBar(pBar, pt.x, pt.y, dwStyle);
  }
  void FloatControlBarAt(CControlBar* pBar, int x, int y, DWORD dwStyle = CBRS_ALIGN_TOP);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  void SaveBarState(LPCTSTR lpszProfileName) const;
  void LoadBarState(LPCTSTR lpszProfileName);

  SECControlBarManager* m_pControlBarManager = nullptr;
  CPtrList m_listCreatedBars;  // bars the saved layout made (they delete themselves)
};
