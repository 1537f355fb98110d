// The two hosts of a grid core: a plain child window (CGXGridWnd) and a view
// of the document/view framework (CGXGridView).  Both hand the window's
// messages to the core.
#pragma once

#include <grid/gxcore.h>
#include <platform/framework.h>
#include <platform/paint.h>

// Routes one window message of a host to its core; FALSE when the core did
// not take it (the host then runs its default).
BOOL GXDispatchGridMessage(CGXGridCore* pCore, CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* pResult);

class CGXGridWnd : public CWnd, public CGXGridCore {
  DECLARE_DYNCREATE(CGXGridWnd)
 public:
  CGXGridWnd();
  ~CGXGridWnd() override;
  // Registers the window class "CGXGridWnd" (throws CResourceException when
  // that fails).
  static void RegisterClass();
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CScrollBar* GetScrollBarCtrl(int nBar) const override {
    if (CScrollBar* p = CGXGridCore::GetScrollBarCtrl(nBar)) return p;
    return CWnd::GetScrollBarCtrl(nBar);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // the grid's own versions of the names both bases have
  using CGXGridCore::GetClientRect;
  using CGXGridCore::GetScrollPos;
  using CGXGridCore::GetScrollRange;
  using CGXGridCore::InvalidateRect;
  using CGXGridCore::SetScrollPos;
  using CGXGridCore::SetScrollRange;
  using CGXGridCore::ShowScrollBar;
  using CGXGridCore::UpdateWindow;
};

class CGXGridView : public CView, public CGXGridCore {
  DECLARE_DYNCREATE(CGXGridView)
 public:
  CGXGridView();
  ~CGXGridView() override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  CScrollBar* GetScrollBarCtrl(int nBar) const override {
    if (CScrollBar* p = CGXGridCore::GetScrollBarCtrl(nBar)) return p;
    return CView::GetScrollBarCtrl(nBar);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // the grid's own versions of the names both bases have
  using CGXGridCore::GetClientRect;
  using CGXGridCore::GetScrollPos;
  using CGXGridCore::GetScrollRange;
  using CGXGridCore::InvalidateRect;
  using CGXGridCore::SetScrollPos;
  using CGXGridCore::SetScrollRange;
  using CGXGridCore::ShowScrollBar;
  using CGXGridCore::UpdateWindow;
  // hints from the document's other views go to the grid
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  // the print-setup command on the grid's own printer
  afx_msg void OnFilePrintSetup();
  // a view's activation follows the frame's active view, not the focus
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  DECLARE_MESSAGE_MAP()
};
