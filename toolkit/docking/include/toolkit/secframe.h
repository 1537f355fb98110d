// The toolkit's frame docking operations (on SECFrameWnd and, through the
// same routines, on the MDI frame): toolkit dock bars, docking at a row and
// column with a size, docking back, floating clamped to the monitor, and
// showing and hiding bars.
#pragma once

#include <toolkit/sdockstate.h>
#include <toolkit/secplugin.h>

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
// The custom caption of the frames: the caption bar less the system's
// buttons (window coordinates), whether it may be painted (Windows 4 on,
// no visual styles), and the painting itself (FALSE when no memory bitmap
// could be made). Alignment 0 left, 1 centred, else right.
CRect CustomCaptionRect(const CWnd* pFrame);
BOOL CanPaintCustomCaption();
BOOL PaintCustomCaption(CWnd* pFrame, CFont& appFont, CFont& docFont, int nAlign, BOOL bActive);
void CreateCaptionFont(CFont& font, BOOL bItalic);
void CaptionFrameChanged(CWnd* pFrame);
}  // namespace sec_docking

// The bitmap-menu option of the toolkit's frames: with it on before the
// frame is created, the frame makes its menu plug-in after WM_CREATE (the
// maker that toolkit/controls registers: the bitmap-menu plug-in, with the
// glyphs of the frame's toolbar manager when it has one), offers it every
// message and pre-translated message first, and deletes it when its window
// is destroyed.  Nothing happens without a registered maker.
class SECFrameMenuPlugIn {
 public:
  using Maker = velmora::foundation::SECWndPlugIn* (*)(CFrameWnd* pFrame);
  static void SetMaker(Maker fn);
  ~SECFrameMenuPlugIn();
  // Before the frame handles a message: TRUE when the plug-in answered it.
  BOOL Before(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // After the frame handled it (WM_CREATE makes the plug-in).
  void After(CFrameWnd* pFrame, UINT message, LRESULT result);
  BOOL PreTranslate(MSG* pMsg);
  void Release();

  BOOL m_bBmpMenus = FALSE;
  velmora::foundation::SECWndPlugIn* m_pPlugIn = nullptr;
};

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

  // The custom caption (off unless switched on; refused under visual
  // styles): a gradient with the title's application part in italics.
  BOOL EnableCustomCaption(BOOL bEnable, int nAlignment = 0);
  virtual void CreateCaptionAppFont(CFont& font);
  virtual void CreateCaptionDocFont(CFont& font);
  virtual void PaintCaption();
  CRect CustomCaptionRect() const;
  // An extra command target of the class (owned; replaces an earlier one):
  // commands reach it before the frame's own routing, and the frames inside
  // this one that have none of their own use it too. Null when the class
  // makes no command target.
  virtual CCmdTarget* CreateCommandTarget(CRuntimeClass* pClass);
  CCmdTarget* GetCommandTarget() const { return m_pCommandTarget; }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The bitmap-menu option (before creation) and the menu plug-in.
  void EnableBmpMenus(BOOL bEnable) { m_menuPlugIn.m_bBmpMenus = bEnable; }
  velmora::foundation::SECWndPlugIn* GetMenuPlugIn() const { return m_menuPlugIn.m_pPlugIn; }
  SECFrameMenuPlugIn m_menuPlugIn;

  SECControlBarManager* m_pControlBarManager = nullptr;
  CPtrList m_listCreatedBars;  // bars the saved layout made (they delete themselves)
  int m_nCaptionAlign = 0;
  BOOL m_bCaptionActive = FALSE;
  BOOL m_bCustomCaption = FALSE;
  CCmdTarget* m_pCommandTarget = nullptr;
};

namespace sec_docking {
// Makes the frame's command target: an object of the class when it is a
// command target (the old one deleted), else none.
CCmdTarget* MakeCommandTarget(CCmdTarget*& pTarget, CRuntimeClass* pClass);
// The command target that serves a frame: its own, else its top-level
// frame's (an SECFrameWnd or SECMDIFrameWnd).
CCmdTarget* CommandTargetOf(CFrameWnd* pFrame, CCmdTarget* pOwn);
}  // namespace sec_docking
