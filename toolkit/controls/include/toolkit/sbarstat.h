// SECStatusBar: the frame's status bar, a toolkit control bar around the
// common status-bar control, with panes by string id and stretch panes that
// share the spare width. SECCustomStatusBar draws its panes itself with
// per-pane colours and alignment.
#pragma once

#include <platform/barctrls.h>
#include <toolkit/sbarcore.h>
#include <toolkit/secprog.h>

#include <string>
#include <vector>

class SECStatusBar : public SECControlBar {
  DECLARE_DYNAMIC(SECStatusBar)
 public:
  struct Pane {
    UINT nID = 0;
    int cxText = 0;
    UINT nStyle = 0;
    UINT nFlags = 0;  // 0x01: the text changed and is not yet in the control
    CString strText;
  };

  SECStatusBar();
  ~SECStatusBar() override;

 protected:
  using SECControlBar::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);

 protected:
  using CWnd::CreateEx;  // the base's general form stays hidden from callers
 public:
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
  virtual BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
  int CommandToIndex(UINT nIDFind) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  UINT GetPaneStyle(int nIndex) const;
  void GetPaneText(int nIndex, CString& rString) const;
  CString GetPaneText(int nIndex) const;
  BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
  void SetPaneStyle(int nIndex, UINT nStyle);
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);
  int GetPaneCount() const { return (int)m_panes.size(); }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  using SECControlBar::CalcInsideRect;
  void CalcInsideRect(CRect& rect, BOOL bHorz) const override;
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}

  int m_nMinHeight = 0;

 protected:
  std::vector<Pane> m_panes;
  HFONT BarFont() const;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg LRESULT OnSetText(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextLength(WPARAM, LPARAM);
  afx_msg LRESULT OnSetMinHeight(WPARAM wParam, LPARAM lParam);
  afx_msg void OnNcPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The command-update object of one status-bar pane.
class SECStatusCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
  void SetText(LPCTSTR lpszText) override;
};

// Which fields of SECPaneInfo are set.
#define SBP_ID 0x01
#define SBP_STYLE 0x02
#define SBP_WIDTH 0x04
#define SBP_TEXT 0x08
#define SBP_TEXTALIGN 0x10
#define SBP_FOREGROUND 0x20
#define SBP_BACKGROUND 0x40
#define SBP_BITMAP 0x80
#define SBP_CURSOR 0x100

struct SECPaneInfo {
  int iIndex = 0;
  UINT nID = 0;
  UINT nStyle = 0;
  int cxWidth = 0;
  CString strText;
  COLORREF crTextColor = ::GetSysColor(COLOR_WINDOWTEXT);
  COLORREF crBkColor = ::GetSysColor(COLOR_WINDOW);
  HBITMAP hBitmap = nullptr;  // drawn in place of the text (not owned)
  HCURSOR hCursor = nullptr;  // shown over the pane (not owned)
  int hAlignment = TA_LEFT;
  UINT mask = 0;
};

class SECCustomStatusBar : public SECStatusBar {
  DECLARE_DYNAMIC(SECCustomStatusBar)
 public:
  ~SECCustomStatusBar() override;
  struct PaneExtra {
    COLORREF crText = ::GetSysColor(COLOR_WINDOWTEXT);
    COLORREF crBk = ::GetSysColor(COLOR_WINDOW);
    int nAlign = TA_LEFT;
    HBITMAP hBitmap = nullptr;
    HCURSOR hCursor = nullptr;
    UINT nSet = 0;  // SBP_TEXTALIGN, SBP_FOREGROUND, SBP_BACKGROUND, SBP_BITMAP, SBP_CURSOR
  };

  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount) override;
  void GetPaneInfoEx(SECPaneInfo* pInfo) const;
  // With bSizeToBitmap, a pane given a bitmap and no width takes the
  // bitmap's width, and the bar becomes at least as high as the bitmap.
  void SetPaneInfoEx(const SECPaneInfo* pInfo, BOOL bSizeToBitmap = FALSE);
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // The progress pane: the first pane shows the label and a progress
  // control takes the rest of the bar until StopProgress.
  virtual BOOL StartProgress(LPCTSTR lpszLabel, int nLower, int nUpper, BOOL bStartAtLower = TRUE,
                             DWORD dwProgStyle = SEC_PROG_DEFAULT, int nStep = 10);
  virtual void StopProgress();
  virtual void ShowPaneControls(BOOL bShow);
  virtual void RepositionPaneControls();
  // A window placed over a pane (not owned). Flags: 0x01 it keeps its
  // width, 0x02 its height, 0x04 inset by one pixel.
  void SetPaneControl(int nIndex, CWnd* pWnd, WORD wFlags = 0);
  // The pane's rectangle in client coordinates (empty when there is no
  // such pane), and the pane under a client point (-1 when none).
  void GetPaneRect(int nIndex, LPRECT lpRect) const;
  int PaneFromPoint(CPoint point) const;
  SECProgressCtrl* GetProgressCtrl() const { return m_pProgress; }

  SECProgressCtrl* m_pProgress = nullptr;
  SECPaneInfo* m_pSavedPane = nullptr;
  std::vector<CWnd*> m_arrPaneControls;
  std::vector<WORD> m_arrPaneControlFlags;

 protected:
  std::vector<PaneExtra> m_paneExtra;
  afx_msg LRESULT OnSetTextWhileProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSizeParentPanes(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetFontRelayout(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};
