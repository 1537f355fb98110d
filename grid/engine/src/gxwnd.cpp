// The grid window and the grid view: message routing to the core.
#include <grid/gxwnd.h>
#include <platform/views.h>
#include <grid/gxprintdev.h>
#include <platform/commdlg.h>
#include <platform/printing.h>

IMPLEMENT_DYNCREATE(CGXGridWnd, CWnd)
IMPLEMENT_DYNCREATE(CGXGridView, CView)

BOOL GXDispatchGridMessage(CGXGridCore* pCore, CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* pResult) {
  *pResult = 0;
  if (message != WM_PAINT && pCore->DispatchToPlugins(message, wParam, lParam, pResult)) return TRUE;
  // the find/replace dialog's notifications
  static const UINT findMessage = ::RegisterWindowMessage(FINDMSGSTRING);
  if (message == findMessage && message != 0) {
    pCore->OnFindReplace(CFindReplaceDialog::GetNotifier(lParam));
    return TRUE;
  }
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT: {
      pCore->InvalidateWaitingCells();  // painted along
      CPaintDC dc(pWnd);
      if (!pCore->IsInitialized()) {
        // not initialised yet: the background, and the window is validated
        CRect r;
        pWnd->GetClientRect(&r);
        dc.FillSolidRect(&r, ::GetSysColor(COLOR_WINDOW));
        return TRUE;
      }
      pCore->OnPrepareDC(&dc);
      try {
        pCore->OnGridDraw(&dc);
      } catch (CException* e) {
        e->Delete();  // the paint DC validates the window all the same
      }
      return TRUE;
    }
    case WM_ERASEBKGND: *pResult = 1; return TRUE;
    case WM_SIZE: pCore->OnGridSize((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); return FALSE;
    case WM_LBUTTONDOWN:
      pWnd->SetFocus();
      pCore->OnGridLButtonDown((UINT)wParam, pt);
      return TRUE;
    case WM_LBUTTONUP: pCore->OnGridLButtonUp((UINT)wParam, pt); return TRUE;
    case WM_LBUTTONDBLCLK: pCore->OnGridLButtonDblClk((UINT)wParam, pt); return TRUE;
    case WM_RBUTTONDOWN: return pCore->OnGridRButtonDown((UINT)wParam, pt);
    case WM_RBUTTONUP: return pCore->OnGridRButtonUp((UINT)wParam, pt);
    case WM_RBUTTONDBLCLK: return pCore->OnGridRButtonDblClk((UINT)wParam, pt);
    case WM_MBUTTONDOWN: return pCore->OnGridMButtonDown((UINT)wParam, pt);
    case WM_MBUTTONUP: return pCore->OnGridMButtonUp((UINT)wParam, pt);
    case WM_MBUTTONDBLCLK: return pCore->OnGridMButtonDblClk((UINT)wParam, pt);
    case WM_MOUSEMOVE: pCore->OnGridMouseMove((UINT)wParam, pt); return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
      if (pCore->ProcessKeys(pWnd, message, (UINT)wParam, LOWORD(lParam), HIWORD(lParam))) return TRUE;
      return FALSE;
    case WM_MOUSEACTIVATE:
      return pCore->OnGridMouseActivate(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam), pResult);
    case WM_SHOWWINDOW: pCore->OnGridShowWindow((BOOL)wParam, (UINT)lParam); return FALSE;
    case WM_DESTROY: pCore->OnGridDestroy(); return FALSE;
    case WM_COMMAND: return pCore->OnGridCommand(wParam, lParam);
    case WM_SETTINGCHANGE: pCore->OnGridWinIniChange((LPCTSTR)lParam); return FALSE;
    case WM_SYSCOLORCHANGE: pCore->OnGridSysColorChange(); return FALSE;
    case WM_VSCROLL: pCore->OnGridVScroll(LOWORD(wParam), HIWORD(wParam), nullptr); return TRUE;
    case WM_HSCROLL: pCore->OnGridHScroll(LOWORD(wParam), HIWORD(wParam), nullptr); return TRUE;
    case WM_SETCURSOR:
      if ((HWND)wParam == pWnd->m_hWnd && LOWORD(lParam) == HTCLIENT) {
        *pResult = pCore->OnGridSetCursor(LOWORD(lParam), HIWORD(lParam));
        return *pResult != 0;
      }
      return FALSE;
    case WM_TIMER: pCore->OnGridTimer((UINT_PTR)wParam); return TRUE;
    case WM_CANCELMODE: pCore->OnGridCancelMode(); return FALSE;
    case WM_SETFOCUS: pCore->OnGridSetFocus(CWnd::FromHandle((HWND)wParam)); return FALSE;
    case WM_KILLFOCUS: pCore->OnGridKillFocus(CWnd::FromHandle((HWND)wParam)); return FALSE;
    case WM_GETDLGCODE: *pResult = pCore->OnGridGetDlgCode(0); return TRUE;
    case GXM_PAINTPOSTED: pCore->OnPaintPosted(); return TRUE;
    case GXM_GETPARAMFLAG:
    case GXM_SHEETNAMECHANGED:
    case GXM_CHECKCURRENTCELL:
    case GXM_NAVIGATE:
    case GXM_SIZELOCK:
    case GXM_GETZOOM:
    case GXM_SETZOOM: *pResult = pCore->OnGridPrivateMessage(message, wParam, lParam); return TRUE;
    default: return FALSE;
  }
}

// ---- grid window ----

CGXGridWnd::CGXGridWnd() : CGXGridCore(this) {}
CGXGridWnd::~CGXGridWnd() = default;

void CGXGridWnd::RegisterClass() {
  WNDCLASS wc{};
  if (::GetClassInfo(AfxGetInstanceHandle(), "CGXGridWnd", &wc)) return;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "CGXGridWnd";
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
}

BOOL CGXGridWnd::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  RegisterClass();
  return CWnd::Create("CGXGridWnd", nullptr, dwStyle, rect, pParentWnd, nID);
}

// The colours of a child window (the current cell's editor): the child's own
// reflected answer first, else the current cell's.
LRESULT GXGridCtlColor(CGXGridCore* pCore, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result) {
  if (result) return result;
  return (LRESULT)pCore->OnGridCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam),
                                        message - WM_CTLCOLORMSGBOX);
}

static BOOL IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

LRESULT CGXGridWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (IsCtlColor(message))
    return GXGridCtlColor(this, message, wParam, lParam, CWnd::WindowProc(message, wParam, lParam));
  if (GXDispatchGridMessage(this, this, message, wParam, lParam, &result)) return result;
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- grid view ----

BEGIN_MESSAGE_MAP(CGXGridView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
ON_COMMAND(ID_FILE_PRINT_SETUP, CGXGridView::OnFilePrintSetup)
END_MESSAGE_MAP()

CGXGridView::CGXGridView() : CGXGridCore(this) {}
CGXGridView::~CGXGridView() = default;

void CGXGridView::OnInitialUpdate() {
  // the dynamic splitter this view is a pane of
  auto* split = dynamic_cast<CSplitterWnd*>(GetParent());
  if (split && !(split->GetStyle() & SPLS_DYNAMIC_SPLIT)) split = nullptr;
  m_pSplitterWnd = split;
  if (split) SetScrollBarMode(SB_BOTH, 12, TRUE);
  m_pGridDocument = GetDocument();
  CView::OnInitialUpdate();
  OnGridInitialUpdate();
  // the printer settings live with the grid's data
  if (GetParam() && !GetParam()->GetPrintDevice()) GetParam()->SetPrintDevice(new CGXPrintDevice, TRUE);
  int row = 0, col = 0;
  if (split && split->IsChildPane(this, &row, &col) && (row > 0 || col > 0) &&
      dynamic_cast<CGXGridView*>(split->GetPane(0, 0))) {
    m_nSplitRow = row;
    m_nSplitCol = col;
    // a new pane starts where the pane it was split from shows
    if (auto* above = row > 0 ? dynamic_cast<CGXGridView*>(split->GetPane(0, col)) : nullptr) {
      StoreTopRow(above->GetTopRow());
      StoreLeftCol(above->GetLeftCol());
      m_bShowColHeaders = FALSE;
      above->ForgetClientSize();
    }
    if (auto* left = col > 0 ? dynamic_cast<CGXGridView*>(split->GetPane(row, 0)) : nullptr) {
      StoreTopRow(left->GetTopRow());
      if (row == 0) StoreLeftCol(left->GetLeftCol());
      m_bShowRowHeaders = FALSE;
      left->ForgetClientSize();
    }
  }
  UpdateScrollbars(TRUE, FALSE);
}

void CGXGridView::OnDraw(CDC* pDC) {
  if (IsInitialized()) OnGridDraw(pDC);
}

void CGXGridView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  CGXGridCore::OnPrepareDC(pDC, pInfo);
}

BOOL CGXGridView::OnPreparePrinting(CPrintInfo* pInfo) {
  pInfo->SetMaxPage(0xFFFF);
  pInfo->m_pPD->m_pd.Flags &= ~PD_NOSELECTION;
  CGXPrintDeviceImp* imp = CGXPrintDeviceImp::GetInstalled();
  CGXPrintDevice* device = GetParam() ? GetParam()->GetPrintDevice() : nullptr;
  if (imp && device) return imp->DoPreparePrinting(this, device, pInfo);
  return DoPreparePrinting(pInfo);
}

void CGXGridView::OnFilePrintSetup() {
  CGXPrintDeviceImp* imp = CGXPrintDeviceImp::GetInstalled();
  CGXPrintDevice* device = GetParam() ? GetParam()->GetPrintDevice() : nullptr;
  if (imp && device) {
    CPrintDialog dlg(TRUE);
    imp->DoPrintSetup(device, dlg);
  } else if (CWinApp* app = AfxGetApp()) {
    app->OnFilePrintSetup();
  }
}

void CGXGridView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) { CGXGridCore::OnBeginPrinting(pDC, pInfo); }
void CGXGridView::OnPrint(CDC* pDC, CPrintInfo* pInfo) { CGXGridCore::OnGridPrint(pDC, pInfo); }
void CGXGridView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) { CGXGridCore::OnEndPrinting(pDC, pInfo); }

LRESULT CGXGridView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (message == WM_PAINT) {
    // the view paints through OnPrepareDC and OnDraw
    if (!IsInitialized()) {
      CPaintDC dc(this);
      CRect r;
      CWnd::GetClientRect(&r);
      dc.FillSolidRect(&r, ::GetSysColor(COLOR_WINDOW));
      return 0;
    }
    return CView::WindowProc(message, wParam, lParam);
  }
  if (message == WM_MOUSEACTIVATE) {
    if (OnGridMouseActivate(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam), &result)) return result;
    return CView::WindowProc(message, wParam, lParam);
  }
  if (IsCtlColor(message))
    return GXGridCtlColor(this, message, wParam, lParam, CView::WindowProc(message, wParam, lParam));
  if (message == WM_KILLFOCUS) {
    LRESULT r = CView::WindowProc(message, wParam, lParam);
    BOOL old = m_bIgnoreFocus;
    m_bIgnoreFocus = TRUE;
    OnGridKillFocus(CWnd::FromHandle((HWND)wParam));
    m_bIgnoreFocus = old;
    return r;
  }
  if (GXDispatchGridMessage(this, this, message, wParam, lParam, &result)) return result;
  return CView::WindowProc(message, wParam, lParam);
}

void CGXGridView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (dynamic_cast<CGXGridHint*>(pHint)) OnGridUpdate(pSender, lHint, pHint);
  else CView::OnUpdate(pSender, lHint, pHint);
}

void CGXGridView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  if (bActivate != IsGridActive() && !GetPopupActiveFlag()) OnActivateGrid(bActivate);
  CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}
