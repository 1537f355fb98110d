// The two hosts of a grid core: a plain child window (CGXGridWnd) and a view
// of the document/view framework (CGXGridView).  Both hand the window's
// messages to the core.
#pragma once

#include <grid/gxcore.h>
#include <platform/framework.h>
#include <platform/paint.h>

// The framework's edit commands the grid view serves (the layer defines
// the first ones; the others have the framework's standard numbers).
#include <platform/richview.h>
#ifndef ID_EDIT_FIND
#define ID_EDIT_FIND 0xE124
#endif
#ifndef ID_EDIT_REPEAT
#define ID_EDIT_REPEAT 0xE128
#endif
#ifndef ID_EDIT_REPLACE
#define ID_EDIT_REPLACE 0xE129
#endif
#ifndef ID_EDIT_REDO
#define ID_EDIT_REDO 0xE12C
#endif

// Routes one window message of a host to its core; FALSE when the core did
// not take it (the host then runs its default).
BOOL GXDispatchGridMessage(CGXGridCore* pCore, CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* pResult);

// The window's parent when it is of the class (else null); unless
// bOnlyDirect, null as well when that parent or one of its ancestors is
// minimised.
CWnd* GetParentOfKind(const CWnd* pWnd, CRuntimeClass* pClass, BOOL bOnlyDirect = TRUE);
// the dynamic splitter or any splitter the window is a pane of
CSplitterWnd* GetParentSplitter(const CWnd* pWnd, BOOL bOnlyDirect = TRUE);
CSplitterWnd* GetParentDynamicSplitter(const CWnd* pWnd, BOOL bOnlyDirect = TRUE);
// the active view of the application's main frame, else of its active frame
CView* GetAppActiveView();

class CGXGridWnd : public CWnd, public CGXGridCore {
  DECLARE_DYNCREATE(CGXGridWnd)
 public:
  CGXGridWnd();
  ~CGXGridWnd() override;
  // Registers the window class "CGXGridWnd" (throws CResourceException when
  // that fails).  A window made from the class name (a dialog's control)
  // gets a CGXGridWnd of its own at its first message, deleted with the
  // window.
  static void RegisterClass();
  static void UnregisterClass(HINSTANCE hInst);
  static LPCTSTR RegisterGridWndClass(HINSTANCE) {
    RegisterClass();
    return "CGXGridWnd";
  }
  static void UnregisterGridWndClass(HINSTANCE hInst) { UnregisterClass(hInst); }

 protected:
  using CWnd::Create;  // CWnd's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CScrollBar* GetScrollBarCtrl(int nBar) const override {
    if (CScrollBar* p = CGXGridCore::GetScrollBarCtrl(nBar)) return p;
    return CWnd::GetScrollBarCtrl(nBar);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // commands and messages before translation: the core first
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // deletes an object the window class made
  void PostNcDestroy() override;
  // the first initialisation of the grid (with a parameter object)
  virtual void OnInitialUpdate() { OnGridInitialUpdate(); }
  // printing a page, passed to the core (beginning and end are the core's)
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override { CGXGridCore::OnGridPrint(pDC, pInfo); }
  // set: a 3-D frame is drawn around the window (as with style bit 0x200)
  BOOL m_bDisplayBorder = FALSE;
  // TRUE for an object the window class made (deleted with its window)
  BOOL IsAutoDelete() const;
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

// The view base: printing with a print device (the parameter object's
// printer settings, usually not owned).
class CGXView : public CView {
  DECLARE_DYNCREATE(CGXView)
 public:
  CGXView() = default;
  ~CGXView() override;
  // deletes the device held when owned, then holds the new one
  void SetPrintDevice(CGXPrintDevice* pDevice, BOOL bMustDelete = FALSE);
  CGXPrintDevice* GetPrintDevice() const { return m_pPrintDevice; }
  // the shared bars of a registered parent (the sheet tabs) when the view
  // has no bar of its own
  CScrollBar* GetScrollBarCtrl(int nBar) const override;
  void OnInitialUpdate() override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  // after the user confirmed a printer setup or a print dialog
  virtual void OnPrinterChanged() {}
  // the print-device implementation prepares printing on the view's device
  // (0: refused); without it the framework's dialog
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  afx_msg void OnFilePrintSetup();
  DECLARE_MESSAGE_MAP()

 protected:
  BOOL m_bOwnPrintDevice = FALSE;
  CGXPrintDevice* m_pPrintDevice = nullptr;
};

class CGXGridView : public CGXView, public CGXGridCore {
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
    return CGXView::GetScrollBarCtrl(nBar);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // the edit commands and their enabling
  afx_msg void OnEditCopy() { Copy(); }
  afx_msg void OnEditCut() { Cut(); }
  afx_msg void OnEditPaste() { Paste(); }
  afx_msg void OnEditUndo() { Undo(); }
  afx_msg void OnEditRedo() { Redo(); }
  afx_msg void OnEditFind() { OnShowFindReplaceDialog(TRUE); }
  afx_msg void OnEditReplace() { OnShowFindReplaceDialog(FALSE); }
  afx_msg void OnEditRepeat() { FindNextText(nullptr, TRUE); }
  afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(CanCopy()); }
  afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI) { pCmdUI->Enable(CanCut()); }
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(CanPaste()); }
  afx_msg void OnUpdateUndo(CCmdUI* pCmdUI) { OnUpdateEditUndo(pCmdUI); }
  afx_msg void OnUpdateRedo(CCmdUI* pCmdUI) { OnUpdateEditRedo(pCmdUI); }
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
  // a view's activation follows the frame's active view, not the focus
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  DECLARE_MESSAGE_MAP()
};
