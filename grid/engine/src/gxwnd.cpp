// The grid window and the grid view: message routing to the core.
#include <grid/gxwnd.h>
#include <platform/views.h>
#include <grid/gxprintdev.h>
#include <platform/commdlg.h>
#include <platform/printing.h>
#include <platform/scrollbar.h>

#include <set>

// Feeds window messages to a CGXGridCore from two hosts, a plain window and a document view. Each
// WindowProc override deals with a few messages itself and hands the rest to
// GXDispatchGridMessage, which calls the matching core handler. A TRUE return ends the message
// with the stored result, while FALSE lets the base class's procedure run as well. A set of
// self-made grid windows links the window class procedure, which fills it, to PostNcDestroy, which
// empties it and deletes them. On the view side, OnInitialUpdate ties the core to the document,
// the splitter panes and a shared print device, and its steps depend on their order.
IMPLEMENT_DYNCREATE(CGXGridWnd, CWnd)
IMPLEMENT_DYNCREATE(CGXView, CView)
IMPLEMENT_DYNCREATE(CGXGridView, CGXView)

// A press in the grid takes the focus, unless the grid or one of its child
// windows (the current cell's editor) has it.
static void TakeFocus(CWnd* pWnd) {
  CWnd* focus = CWnd::GetFocus();
  // With no focus window in this thread GetFocus gives null, and the grid takes the focus; the
  // inner test keeps IsChild from being asked about null.
  if (focus != pWnd && !(focus && pWnd->IsChild(focus))) pWnd->SetFocus();
}

BOOL GXDispatchGridMessage(CGXGridCore* pCore, CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* pResult) {
  *pResult = 0;
  // Plug-ins come before the core and can end any message but WM_PAINT. That one must reach the
  // CPaintDC below, since a window left unvalidated is sent WM_PAINT again and again.
  if (message != WM_PAINT && pCore->DispatchToPlugins(message, wParam, lParam, pResult)) return TRUE;
  // the find/replace dialog's notifications
  static const UINT findMessage = ::RegisterWindowMessage(FINDMSGSTRING);
  // RegisterWindowMessage returns 0 when it fails, and 0 is also WM_NULL; the second test keeps a
  // WM_NULL from being read as a find notification.
  if (message == findMessage && message != 0) {
    pCore->OnFindReplace(CFindReplaceDialog::GetNotifier(lParam));
    return TRUE;
  }
  // The signed macros matter while the mouse is captured: a point 5 pixels left of the window
  // arrives as -5, where LOWORD would give 65531. The point has a meaning only in the mouse cases.
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT: {
      // This has to come before CPaintDC, which fixes the region to paint; cells invalidated later
      // would wait for another WM_PAINT.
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
    // The answer 1 reports the background as erased, so no default fill flashes up before the
    // cells are drawn.
    case WM_ERASEBKGND: *pResult = 1; return TRUE;
    // The core has handled the size, yet FALSE is returned so that the base class sees the message
    // too. The show, destroy, settings, colour, cancel and focus cases below do the same.
    case WM_SIZE: pCore->OnGridSize((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); return FALSE;
    case WM_LBUTTONDOWN:
      TakeFocus(pWnd);
      pCore->OnGridLButtonDown((UINT)wParam, pt);
      return TRUE;
    case WM_LBUTTONUP: pCore->OnGridLButtonUp((UINT)wParam, pt); return TRUE;
    case WM_LBUTTONDBLCLK: pCore->OnGridLButtonDblClk((UINT)wParam, pt); return TRUE;
    case WM_RBUTTONDOWN:
      // Unlike the left button, a right or middle press moves the focus only when the host is not
      // a CView. The core's return value then decides whether the base class gets the press.
      if (!pWnd->IsKindOf(RUNTIME_CLASS(CView))) TakeFocus(pWnd);
      return pCore->OnGridRButtonDown((UINT)wParam, pt);
    case WM_RBUTTONUP: return pCore->OnGridRButtonUp((UINT)wParam, pt);
    case WM_RBUTTONDBLCLK: return pCore->OnGridRButtonDblClk((UINT)wParam, pt);
    case WM_MBUTTONDOWN:
      if (!pWnd->IsKindOf(RUNTIME_CLASS(CView))) TakeFocus(pWnd);
      return pCore->OnGridMButtonDown((UINT)wParam, pt);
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
      // The low word is the repeat count and the high word holds the key flags. Keys the core
      // doesn't use must return FALSE, or system keys such as Alt+F4 would never reach the default
      // procedure.
      if (pCore->ProcessKeys(pWnd, message, (UINT)wParam, LOWORD(lParam), HIWORD(lParam))) return TRUE;
      return FALSE;
    case WM_MOUSEACTIVATE:
      return pCore->OnGridMouseActivate(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam), pResult);
    case WM_SHOWWINDOW: pCore->OnGridShowWindow((BOOL)wParam, (UINT)lParam); return FALSE;
    case WM_DESTROY: pCore->OnGridDestroy(); return FALSE;
    case WM_SETTINGCHANGE: pCore->OnGridWinIniChange((LPCTSTR)lParam); return FALSE;
    case WM_SYSCOLORCHANGE: pCore->OnGridSysColorChange(); return FALSE;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // a dragged thumb's position in full (the message holds 16 bits of it)
      const UINT pos = (UINT)quilex::user::ScrollMessagePos(pWnd->m_hWnd, message, wParam, lParam);
      if (message == WM_VSCROLL) pCore->OnGridVScroll(LOWORD(wParam), pos, nullptr);
      else pCore->OnGridHScroll(LOWORD(wParam), pos, nullptr);
      return TRUE;
    }
    case WM_SETCURSOR:
      *pResult = pCore->OnGridSetCursor(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam));
      // A zero answer means the core set no cursor; the default handling then runs and can show
      // the class's arrow.
      return *pResult != 0;
    case WM_TIMER: pCore->OnGridTimer((UINT_PTR)wParam); return TRUE;
    case WM_CANCELMODE: pCore->OnGridCancelMode(); return FALSE;
    case WM_SETFOCUS: pCore->OnGridSetFocus(CWnd::FromHandle((HWND)wParam)); return FALSE;
    case WM_KILLFOCUS: pCore->OnGridKillFocus(CWnd::FromHandle((HWND)wParam)); return FALSE;
    case WM_GETDLGCODE:
      // the core adds what it wants to the window's default code
      *pResult = pCore->OnGridGetDlgCode((UINT)pWnd->DefWindowProc(message, wParam, lParam));
      return TRUE;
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

// ---- parents ----

CWnd* GetParentOfKind(const CWnd* pWnd, CRuntimeClass* pClass, BOOL bOnlyDirect) {
  // Only the direct parent is tested for the class, whatever the flag says. With bOnlyDirect FALSE
  // the result is also null if that parent or any window above it is minimised: for a view in a
  // splitter in a minimised frame, TRUE finds the splitter and FALSE gives null.
  if (!pWnd || !pWnd->m_hWnd || !pClass) return nullptr;
  CWnd* parent = CWnd::FromHandle(::GetParent(pWnd->m_hWnd));
  if (!parent || !parent->IsKindOf(pClass)) return nullptr;
  if (!bOnlyDirect)
    for (HWND h = parent->m_hWnd; h; h = ::GetParent(h))
      if (::IsIconic(h)) return nullptr;
  return parent;
}

CSplitterWnd* GetParentSplitter(const CWnd* pWnd, BOOL bOnlyDirect) {
  return static_cast<CSplitterWnd*>(GetParentOfKind(pWnd, RUNTIME_CLASS(CSplitterWnd), bOnlyDirect));
}

CSplitterWnd* GetParentDynamicSplitter(const CWnd* pWnd, BOOL bOnlyDirect) {
  CSplitterWnd* split = GetParentSplitter(pWnd, bOnlyDirect);
  return split && (split->GetStyle() & SPLS_DYNAMIC_SPLIT) ? split : nullptr;
}

CView* GetAppActiveView() {
  CWinApp* app = AfxGetApp();
  auto* frame = app ? dynamic_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
  if (!frame) return nullptr;
  // A single-document main frame has the active view itself. In an MDI program it belongs to the
  // active child frame, which is asked next.
  if (CView* v = frame->GetActiveView()) return v;
  CFrameWnd* active = frame->GetActiveFrame();
  return active ? active->GetActiveView() : nullptr;
}

// ---- grid window ----

CGXGridWnd::CGXGridWnd() : CGXGridCore(this) {}
CGXGridWnd::~CGXGridWnd() = default;

// The grid windows the window class made: deleted with their windows.
static std::set<CGXGridWnd*>& AutoDeleteGrids() {
  // A grid is in this set from its takeover by the class procedure until PostNcDestroy. Membership
  // alone decides whether it deletes itself, so a grid that its owner made in C++ is not entered.
  static std::set<CGXGridWnd*> grids;
  return grids;
}

// The class's procedure.  A window made from the class name has no object
// at its first message: a CGXGridWnd takes the window over and handles the
// message.  For a window whose object made it (or took it over), this is
// the default procedure.
static LRESULT CALLBACK GXGridWndClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CWnd::FromHandlePermanent(hWnd)) return ::DefWindowProc(hWnd, message, wParam, lParam);
  auto* grid = new CGXGridWnd;
  if (!grid->SubclassWindow(hWnd)) {
    delete grid;
    return ::DefWindowProc(hWnd, message, wParam, lParam);
  }
  AutoDeleteGrids().insert(grid);
  // Windows had already picked this procedure for the first message, so it is passed to MFC's by
  // hand. Later messages go there directly, and come back here only for default handling.
  return ::CallWindowProc(AfxGetAfxWndProc(), hWnd, message, wParam, lParam);
}

void CGXGridWnd::RegisterClass() {
  WNDCLASS wc{};
  // Create calls this each time, so a class that is already registered is left as it is.
  if (::GetClassInfo(AfxGetInstanceHandle(), "CGXGridWnd", &wc)) return;
  // Without CS_DBLCLKS Windows sends no double-click messages, and the dispatcher's double-click
  // cases would never run.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = GXGridWndClassProc;
  wc.hInstance = AfxGetInstanceHandle();
  // the grid sets the cursor of its cells and lines itself; this is the
  // cursor of whatever it leaves alone
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "CGXGridWnd";
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
}

void CGXGridWnd::UnregisterClass(HINSTANCE hInst) { ::UnregisterClass("CGXGridWnd", hInst); }

BOOL CGXGridWnd::IsAutoDelete() const { return AutoDeleteGrids().count(const_cast<CGXGridWnd*>(this)) != 0; }

void CGXGridWnd::PostNcDestroy() {
  CWnd::PostNcDestroy();
  // The base call comes first because the object may be gone after this line. The entry is erased
  // before the delete, so the set never holds a dead pointer.
  if (AutoDeleteGrids().erase(this)) delete this;
}

BOOL CGXGridWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (OnGridCommand(wParam, lParam)) return TRUE;
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CGXGridWnd::PreTranslateMessage(MSG* pMsg) {
  if (OnGridPreTranslateMessage(pMsg)) return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CGXGridWnd::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  RegisterClass();
  return CWnd::Create("CGXGridWnd", nullptr, dwStyle, rect, pParentWnd, nID);
}

// The colours of a child window (the current cell's editor): the child's own
// reflected answer first, else the current cell's.
LRESULT GXGridCtlColor(CGXGridCore* pCore, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result) {
  if (result) return result;
  // The subtraction turns the message into MFC's CTLCOLOR_ index: WM_CTLCOLOREDIT, 0x0133, less
  // 0x0132 gives 1, which is CTLCOLOR_EDIT.
  return (LRESULT)pCore->OnGridCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam),
                                        message - WM_CTLCOLORMSGBOX);
}

static BOOL IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

LRESULT CGXGridWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (message == WM_NCPAINT) {
    // the default frame, then the 3-D frame around the window when asked for
    result = CWnd::WindowProc(message, wParam, lParam);
    CWnd* parent = GetParent();
    if ((m_bDisplayBorder || (GetStyle() & 0x200)) && parent) {
      CRect r;
      GetWindowRect(&r);
      // The frame lies outside the window and is drawn on the parent, so the rectangle must be in
      // the parent's client coordinates. After the inflation below, (10, 10, 110, 60) becomes (8,
      // 8, 113, 63).
      parent->ScreenToClient(&r);
      r.InflateRect(2, 2, 3, 3);
      CClientDC dc(parent);
      GXGetDrawingAndFormatting()->DrawBorder3d(&dc, r, TRUE, TRUE);
    }
    return result;
  }
  if (IsCtlColor(message))
    return GXGridCtlColor(this, message, wParam, lParam, CWnd::WindowProc(message, wParam, lParam));
  if (GXDispatchGridMessage(this, this, message, wParam, lParam, &result)) return result;
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- grid view ----

// ---- view base ----

BEGIN_MESSAGE_MAP(CGXView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
ON_COMMAND(ID_FILE_PRINT_SETUP, CGXView::OnFilePrintSetup)
END_MESSAGE_MAP()

CGXView::~CGXView() { SetPrintDevice(nullptr); }

void CGXView::SetPrintDevice(CGXPrintDevice* pDevice, BOOL bMustDelete) {
  // An owned device is deleted when it is replaced, but not when the same pointer is set again;
  // that call only changes who owns it. Passing null frees an owned device and leaves the view
  // owning nothing.
  if (m_bOwnPrintDevice && m_pPrintDevice != pDevice) delete m_pPrintDevice;
  m_pPrintDevice = pDevice;
  m_bOwnPrintDevice = pDevice && bMustDelete;
}

CScrollBar* CGXView::GetScrollBarCtrl(int nBar) const {
  // Null stands for the window's own bar, which exists when the style bit is set. Otherwise a
  // registered parent's scroll bar control is looked up by its ID, and last CView searches. Any
  // nBar other than SB_VERT counts as horizontal.
  if ((GetStyle() & (nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0) return nullptr;
  if (CWnd* parent = GXGetAppData()->FindRegisteredParent(this))
    if (auto* bar = dynamic_cast<CScrollBar*>(parent->GetDlgItem(nBar == SB_VERT ? 0xEA10 : 0xEA00))) return bar;
  return CView::GetScrollBarCtrl(nBar);
}

void CGXView::OnInitialUpdate() {
  // A device set before this call is lost, which is why CGXGridView sets its own only after
  // calling this method.
  SetPrintDevice(nullptr);
  CView::OnInitialUpdate();
}

BOOL CGXView::OnPreparePrinting(CPrintInfo* pInfo) {
  CWaitCursor wait;
  pInfo->SetMaxPage(0xFFFF);
  return DoPreparePrinting(pInfo);
}

BOOL CGXView::DoPreparePrinting(CPrintInfo* pInfo) {
  CGXPrintDeviceImp* imp = CGXPrintDeviceImp::GetInstalled();
  // Both an installed implementation and a device are needed; lacking either, MFC prepares the job
  // with the application's printer. OnPrinterChanged is called only when the preparation succeeds.
  if (!imp || !m_pPrintDevice) return CView::DoPreparePrinting(pInfo);
  if (!imp->DoPreparePrinting(this, m_pPrintDevice, pInfo)) return FALSE;
  OnPrinterChanged();
  return TRUE;
}

void CGXView::OnFilePrintSetup() {
  CWaitCursor wait;
  CGXPrintDeviceImp* imp = CGXPrintDeviceImp::GetInstalled();
  if (imp && m_pPrintDevice) {
    CPrintDialog dlg(TRUE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    if (imp->DoPrintSetup(m_pPrintDevice, dlg) == IDOK) OnPrinterChanged();
  } else if (CWinApp* app = AfxGetApp()) {
    app->OnFilePrintSetup();
  }
}

// ---- grid view ----

BEGIN_MESSAGE_MAP(CGXGridView, CGXView)
ON_COMMAND(ID_EDIT_COPY, CGXGridView::OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, CGXGridView::OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, CGXGridView::OnEditPaste)
ON_COMMAND(ID_EDIT_UNDO, CGXGridView::OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, CGXGridView::OnEditRedo)
ON_COMMAND(ID_EDIT_FIND, CGXGridView::OnEditFind)
ON_COMMAND(ID_EDIT_REPLACE, CGXGridView::OnEditReplace)
ON_COMMAND(ID_EDIT_REPEAT, CGXGridView::OnEditRepeat)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, CGXGridView::OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, CGXGridView::OnUpdateEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, CGXGridView::OnUpdateEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, CGXGridView::OnUpdateUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, CGXGridView::OnUpdateRedo)
END_MESSAGE_MAP()

BOOL CGXGridView::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (OnGridCommand(wParam, lParam)) return TRUE;
  return CGXView::OnCommand(wParam, lParam);
}

BOOL CGXGridView::PreTranslateMessage(MSG* pMsg) {
  if (OnGridPreTranslateMessage(pMsg)) return TRUE;
  return CGXView::PreTranslateMessage(pMsg);
}

CGXGridView::CGXGridView() : CGXGridCore(this) {}
CGXGridView::~CGXGridView() = default;

void CGXGridView::OnInitialUpdate() {
  // the dynamic splitter this view is a pane of; there, and in a window of a
  // registered parent class (the sheet tabs), the bars are proportional and
  // shown or hidden by their owner; elsewhere they are proportional and come
  // and go with the need
  CSplitterWnd* split = GetParentDynamicSplitter(this, TRUE);
  m_pSplitterWnd = split;
  SetScrollBarMode(SB_BOTH, split || GXGetAppData()->FindRegisteredParent(this) ? 12 : 10, TRUE);
  // The core gets its document and is set up before the base call, because CView::OnInitialUpdate
  // already calls OnUpdate on this view.
  m_pGridDocument = GetDocument();
  OnGridInitialUpdate();
  CGXView::OnInitialUpdate();
  // the printer settings live with the grid's data; the view prints with them
  if (!m_pPrintDevice && GetParam()) {
    // The device is made once and kept by the parameter object. The view borrows it with FALSE, so
    // closing one view doesn't delete a device that another view on the same parameters uses.
    if (!GetParam()->GetPrintDevice()) GetParam()->SetPrintDevice(new CGXPrintDevice, TRUE);
    SetPrintDevice(GetParam()->GetPrintDevice(), FALSE);
  }
  int row = 0, col = 0;
  // The pane at (0, 0) is skipped: it has no neighbour to copy from and keeps both its headers.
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
      // Panes in one row share their top row, so this replaces the value taken from above. Pane
      // (1, 1) ends with the top row of (1, 0) and the left column of (0, 1); the row test below
      // keeps that column from being overwritten.
      StoreTopRow(left->GetTopRow());
      if (row == 0) StoreLeftCol(left->GetLeftCol());
      m_bShowRowHeaders = FALSE;
      left->ForgetClientSize();
    }
  }
  // This comes last, once the starting cell and the headers of the pane are settled.
  UpdateScrollbars(TRUE, FALSE);
}

void CGXGridView::OnDraw(CDC* pDC) {
  if (IsInitialized()) OnGridDraw(pDC);
}

void CGXGridView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // CView goes first so that the core has the last word on the device context.
  CView::OnPrepareDC(pDC, pInfo);
  CGXGridCore::OnPrepareDC(pDC, pInfo);
}

BOOL CGXGridView::OnPreparePrinting(CPrintInfo* pInfo) {
  pInfo->SetMaxPage(0xFFFF);
  // MFC sets PD_NOSELECTION by default. Clearing it enables the Selection choice, and must happen
  // before DoPreparePrinting shows the print dialog.
  pInfo->m_pPD->m_pd.Flags &= ~PD_NOSELECTION;
  return CGXView::DoPreparePrinting(pInfo);
}

void CGXGridView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) { CGXGridCore::OnBeginPrinting(pDC, pInfo); }
// CView::OnPrint would just call OnDraw, which draws the grid as on screen; the core's method
// prints the page instead.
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
    // The dispatcher's WM_PAINT case is therefore not used by a view.
    return CView::WindowProc(message, wParam, lParam);
  }
  if (message == WM_MOUSEACTIVATE) {
    // If the core declines, CView handles the click and can make this the active view.
    if (OnGridMouseActivate(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam), &result)) return result;
    return CView::WindowProc(message, wParam, lParam);
  }
  if (IsCtlColor(message))
    return GXGridCtlColor(this, message, wParam, lParam, CView::WindowProc(message, wParam, lParam));
  if (message == WM_KILLFOCUS) {
    // The base class has handled the message here, so the branch must return; going on to the
    // dispatcher would end in CView::WindowProc a second time.
    LRESULT r = CView::WindowProc(message, wParam, lParam);
    BOOL old = m_bIgnoreFocus;
    m_bIgnoreFocus = TRUE;
    OnGridKillFocus(CWnd::FromHandle((HWND)wParam));
    // The saved value is put back rather than FALSE, so a flag that was already set outside this
    // call stays set.
    m_bIgnoreFocus = old;
    return r;
  }
  if (GXDispatchGridMessage(this, this, message, wParam, lParam, &result)) return result;
  return CView::WindowProc(message, wParam, lParam);
}

void CGXGridView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  // A null hint, such as the one from CView::OnInitialUpdate, fails the cast and goes to CView,
  // which invalidates the whole view. Only grid hints reach the core.
  if (dynamic_cast<CGXGridHint*>(pHint)) OnGridUpdate(pSender, lHint, pHint);
  else CView::OnUpdate(pSender, lHint, pHint);
}

void CGXGridView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  // The core is told only of a real change, and not while the popup flag is set; the grid then
  // keeps its state although the view's activation changes. CView is called in either case.
  if (bActivate != IsGridActive() && !GetPopupActiveFlag()) OnActivateGrid(bActivate);
  CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}
