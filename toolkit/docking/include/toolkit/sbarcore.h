// SECControlBar: the toolkit's dockable bar, with an extended style word,
// gripper, remembered sizes per docking state and a relative width that its
// dock bar uses to share a row.
#pragma once

#include <platform/ctrlbar.h>
#include <toolkit/secaux.h>

#include <vector>

// Extended style bits of SECControlBar::m_dwExStyle.
#define CBRS_EX_STDCONTEXTMENU 0x00000001L
#define CBRS_EX_ALLOW_MDI_FLOAT_RESIZE_CHILDREN 0x00000002L
#define CBRS_EX_SIZE_TO_FIT_FIXED 0x00000004L
#define CBRS_EX_BORDER_SHADOW 0x00000008L
#define CBRS_EX_BORDERSPACE 0x00000010L
#define CBRS_EX_ALLOW_MDI_FLOAT 0x00000020L
#define CBRS_EX_SIZE_TO_FIT 0x00000040L
#define CBRS_EX_UNIDIRECTIONAL 0x00000080L
#define CBRS_EX_COOL 0x00000100L
#define CBRS_EX_GRIPPER 0x00000200L
#define CBRS_EX_GRIPPER_CLOSE 0x00000400L
#define CBRS_EX_GRIPPER_EXPAND 0x00000800L
#define CBRS_EX_FLATSTYLE 0x00010000L
#define CBRS_EX_THEMED_GRIPPER 0x00020000L

// Commands of the bar's context menu.
#define ID_SEC_ALLOWDOCKING 43040
#define ID_SEC_HIDE 43041
#define ID_SEC_MDIFLOAT 43042
// A bar asks its dock site to extend its context menu (wParam the bar, lParam the menu).
#define WM_SEC_EXTENDCONTEXTMENU 0x38FF

// Dock-bar ids.
#define SEC_IDW_DOCKBAR_TOP 59419
#define SEC_IDW_DOCKBAR_LEFT 59420
#define SEC_IDW_DOCKBAR_RIGHT 59421
#define SEC_IDW_DOCKBAR_BOTTOM 59422
#define SEC_IDW_DOCKBAR_FLOAT 59423

class SECDockBar;
class SECDockContext;
class SECControlBarManager;
class SECControlBarInfo;

class SECGripperInfo : public CObject {
 public:
  SECGripperInfo();
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  int m_cxLeftMargin = 4, m_cxGrip1 = 3, m_cxGap = 1, m_cxGrip2 = 3, m_cxRightMargin = 6;
  int m_cyTopMargin = 4, m_cyGrip1 = 3, m_cyGap = 1, m_cyGrip2 = 3, m_cyBottomMargin = 6;
  int m_nButtonMargin = 3;
  CString m_strCloseTip, m_strExpandTip, m_strContractTip;
};

class SECControlBar : public CControlBar {
  DECLARE_SERIAL(SECControlBar)
 public:
  SECControlBar();
  ~SECControlBar() override;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  virtual BOOL Create(CWnd* pParentWnd, LPCTSTR lpszWindowName, DWORD dwStyle, DWORD dwExStyle, UINT nID,
                      CCreateContext* pContext = nullptr);
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, UINT nID, DWORD dwStyle, DWORD dwExStyle,
                      const RECT& rect, CWnd* pParentWnd, CCreateContext* pContext = nullptr);
  virtual void GetInsideRect(CRect& rectInside) const;
  virtual void EnableDocking(DWORD dwDockStyle);
  virtual CDockContext* CreateDockContext();
  virtual void SetExBarStyle(DWORD dwExStyle, BOOL bRedraw = TRUE);
  virtual void ModifyExBarStyle(DWORD dwRemove, DWORD dwAdd, BOOL bRedraw = TRUE);
  DWORD GetExBarStyle() const { return m_dwExStyle; }
  virtual void GetBarInfo(SECControlBarInfo* pInfo);
  virtual void CalcInsideRect(CRect& rect, BOOL bHorz, BOOL bVertGripper) const;
  // Notifications around the frame's docking operations; the first of each
  // pair calls the second; all do nothing otherwise.
  virtual void OnBarDock() { OnBarBeginDock(); }
  virtual void OnBarBeginDock() {}
  virtual void OnBarEndDock() {}
  virtual void OnBarFloat() { OnBarBeginFloat(); }
  virtual void OnBarBeginFloat() {}
  virtual void OnBarEndFloat() {}
  virtual void OnBarMDIFloat() { OnBarBeginMDIFloat(); }
  virtual void OnBarBeginMDIFloat() {}
  virtual void OnBarEndMDIFloat() {}
  virtual void OnGetBarInfo(SECControlBarInfo* pInfo) {}
  virtual void OnSetBarInfo(SECControlBarInfo* pInfo, CFrameWnd* pFrameWnd) {}
  virtual void OnExtendContextMenu(CMenu* pMenu) {}
  virtual BOOL CanHide() { return TRUE; }
  virtual BOOL CanExpand() { return TRUE; }
  virtual void AdjustRectForGripper(CRect& rect, BOOL bHorz);
  void DrawGripper(CDC* pDC, const CRect& rect) override;
  // Places the button at the head of the gripper rectangle, shrinks that
  // rectangle past it and draws the button released into the given DC.
  virtual void LayoutCloseButton(CDC* pDC, CRect& rect, BOOL bHorz);
  // The button's picture as its state is (pressed while held), and the
  // pressed picture itself.
  virtual void DrawCloseButtonPressed(CDC* pDC);
  virtual void DrawCloseButton(CDC* pDC);
  virtual void LayoutExpandButton(CDC* pDC, CRect& rect, BOOL bHorz);
  virtual void DrawExpandButtonPressed(CDC* pDC);
  virtual void DrawExpandButton(CDC* pDC);
  virtual void UpdateExpandButton(BOOL bHorz);
  // The caption look (extended style 0x10000): a strip with the title and
  // glyph buttons; the raised pictures are for hover painting.
  virtual void DrawCloseButtonRaised(CDC* pDC);
  virtual void DrawExpandButtonRaised(CDC* pDC);
  void DrawCaptionStrip(CDC* pDC, const CRect& rectBar, BOOL bHorz);
  void PaintCloseButton(CDC* pDC, BOOL bPressed);
  void PaintExpandButton(CDC* pDC, BOOL bPressed);
  void DrawCaptionTitle(CDC* pDC, const CRect& g, BOOL bHorz);
  // A glyph of the caption-button font at (left + offset, top + offset).
  // A glyph of the caption-button font (Marlett) at nTenths tenths of a
  // point (scaled from 96 dots per inch), nOffset in from the top-left.
  static void DrawGlyph(CDC* pDC, const CRect& r, TCHAR glyph, int nOffset, COLORREF color, int nTenths = 60);
  TCHAR ExpandGlyph() const;
  // Auto-hide mode: the bar leaves its dock bar for a button on the strip of
  // its side and slides out from there (a pin in the gripper docks it again).
  virtual BOOL EnableAutoHide(BOOL bOn);
  BOOL IsAutoHidden() const { return m_bAutoHidden; }
  BOOL IsAutoHideSlidOut() const;
  // The bar's part of a row of nLength pixels by its relative width.
  int ShareLength(int nLength) const;
  virtual void SlideOut();
  virtual void SlideIn();
  virtual void DrawPinButton(CDC* pDC);
  // The gripper shows while docked, and on an auto-hidden bar.
  BOOL ShowsGripper() const { return HasGripper() && (!IsFloating() || m_bAutoHidden); }

  // the platform's control-bar operations
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void CalcInsideRect(CRect& rect, BOOL bHorz) const override { CalcInsideRect(rect, bHorz, TRUE); }
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void DoPaint(CDC* pDC) override;
  void DrawBorders(CDC* pDC, CRect& rect) override;
  void GetBarInfo(CControlBarInfo* pInfo) override;
  void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;

  BOOL GetDockPosition(int& nRow, int& nPos, UINT& nDockBarID, float& fPctWidth, int& nThickness) const;
  BOOL IsFloatingInMainWindow() const;
  BOOL HasGripper() const { return (m_dwExStyle & CBRS_EX_GRIPPER) != 0; }
  BOOL IsHorzDocked() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
  SECDockBar* GetSECDockBar() const;
  void RecordChildRects();
  void FreeChildRects();

  BOOL m_bNormalized;
  CSize m_szHorzDock;
  CSize m_szVertDock;
  CSize m_szFloat;
  DWORD m_dwSavedDockStyle;
  float m_fPctWidth;
  float m_fPctWidthSaved;
  DWORD m_dwExStyle;
  CRect m_rectBorder;
  SECControlBarManager* m_pManager;
  SECGripperInfo m_gripper;
  CRect m_rectClose;
  BOOL m_bClosePressed;
  CRect m_rectExpand;
  BOOL m_bExpandPressed;
  BOOL m_bExpandEnabled;
  BOOL m_bCanExpand;
  BOOL m_bHorzButtons;
  struct ChildRect {
    HWND hWnd;
    CRect rect;
  };
  std::vector<ChildRect>* m_pChildRects;
  HWND m_hWndRedraw;
  CWnd* m_pParentWnd;
  BOOL m_bHasFocus;
  BOOL m_bActive;
  BOOL m_bAutoHidden = FALSE;
  UINT m_nAutoHideSide = 0;  // the dock bar id the bar came from
  CSize m_szAutoHide{0, 0};  // its floating size when slid out
  CRect m_rectPin{0, 0, 0, 0};

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNcPaint();
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnHide();
  afx_msg void OnAllowDocking();
  afx_msg void OnMDIFloat();
  DECLARE_MESSAGE_MAP()

 protected:
  void InnerArea(int cx, int cy, CRect& area) const;

 private:
  CRect AutoHideRect(int nStep) const;
  void SlideAutoHidden(BOOL bOut);
};

// Slides in the first auto-hidden bar of the frame other than pExcept that is out.
void SECHideOtherAutoHiddenBars(CFrameWnd* pFrame, SECControlBar* pExcept);

// Ids of bars in use: SECIsBarIDFree is FALSE for ids other bars of the frame
// hold; SECGetNextFreeBarID gives the first free id from nFirst (at most 1000 tried).
BOOL SECIsBarIDFree(CFrameWnd* pFrame, UINT nID);
UINT SECGetNextFreeBarID(CFrameWnd* pFrame, UINT nFirst);
// The nearest ancestor of the window that is a frame (none for no window).
CFrameWnd* SECParentFrameOf(const CWnd* pWnd);

// The toolkit-wide switch that lets a layout move windows without redrawing them.
extern BOOL g_bSECSuppressRedraw;
