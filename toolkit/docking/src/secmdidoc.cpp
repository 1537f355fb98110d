// SECMultiDocTemplate: document frames as MDI children or docked frames,
// converted either way with their views and document.
#include <toolkit/sbarframe.h>
#include <toolkit/secaux.h>
#include <toolkit/secdockfrm.h>
#include <toolkit/secmdi.h>

#include <platform/mdi.h>

#include <vector>

// Creates document frames either as MDI children or inside a docked control bar, and turns one
// kind into the other while the document and its view windows live on. Opening runs from
// OpenDocumentFileEx through the base class to the CreateNewFrame override, with the docking
// request carried in members that are cleared afterwards. A conversion makes a frame without a
// view, moves the old frame's child windows into it, then hands over activation and disposes of
// the old frame. Caption button styles are held separately for the two kinds and can be pushed out
// to open frames.
IMPLEMENT_DYNAMIC(SECMultiDocTemplate, CMultiDocTemplate)

namespace {

// Pairs each side with a border on the opposite edge, the one facing the client area: the top bar
// gets its line at the bottom. An id that is no side bar yields 0 and so adds no style bits.
DWORD AlignmentOf(UINT nDockBarID) {
  switch (nDockBarID) {
    case SEC_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    case SEC_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
    case SEC_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
    case SEC_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
    default: return 0;
  }
}

// The range test relies on the four side ids lying together, with TOP lowest and BOTTOM highest.
bool IsSideDockBar(UINT nID) { return nID >= SEC_IDW_DOCKBAR_TOP && nID <= SEC_IDW_DOCKBAR_BOTTOM; }

// The template's view class is out of play for the length of a conversion
// (the new frame takes the old frame's views instead of making one).
struct NoNewView {
  // CreateDockableFrame and the base class take the view class from m_pViewClass when they fill a
  // creation context, so a null here gives a frame without a view. The destructor puts the class
  // back on early exits too.
  explicit NoNewView(CDocTemplate* t) : t_(t), saved_(t->m_pViewClass) { t->m_pViewClass = nullptr; }
  ~NoNewView() { t_->m_pViewClass = saved_; }
  CDocTemplate* t_;
  CRuntimeClass* saved_;
};

// The first view among the frame's children becomes its active view.
void AdoptFirstView(CFrameWnd* pFrame) {
  if (pFrame->GetActiveView()) return;
  // FromHandlePermanent finds just the windows that already have a CWnd object; other children
  // give null and fail the cast.
  for (HWND h = ::GetWindow(pFrame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(h))) {
      pFrame->SetActiveView(view, FALSE);
      return;
    }
}

}  // namespace

// Null classes fall back to the toolkit's defaults, a zero dockable id to nIDResource, and a
// caption style of -1 to 7. Another style goes unchanged into both caption fields.
SECMultiDocTemplate::SECMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                         CRuntimeClass* pViewClass, UINT nIDDockableResource,
                                         CRuntimeClass* pDockableFrameClass, CRuntimeClass* pBarClass,
                                         int nCaptionStyle)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass ? pFrameClass : RUNTIME_CLASS(SECMDIChildWnd), pViewClass),
      m_pDockableFrameClass(pDockableFrameClass ? pDockableFrameClass : RUNTIME_CLASS(SECDockableFrame)),
      m_pBarClass(pBarClass ? pBarClass : RUNTIME_CLASS(SECFrameBar)),
      m_bCreateDocked(FALSE),
      m_nIDDockableResource(nIDDockableResource ? nIDDockableResource : nIDResource),
      m_pDeactivatedItem(nullptr),
      m_nMDIChildCaptionStyle(nCaptionStyle == -1 ? 7 : nCaptionStyle),
      m_nDockableCaptionStyle(nCaptionStyle == -1 ? 7 : nCaptionStyle),
      m_nRequestedBarID(0),
      m_bHideOnClose(FALSE),
      m_hMenuDockable(nullptr),
      m_hAccelDockable(nullptr) {
  // A virtual call made while the base class is being constructed stops at the base version, so
  // the dockable menu and keys have to be loaded from here.
  LoadTemplate();
}

SECMultiDocTemplate::~SECMultiDocTemplate() {
  if (m_hMenuDockable) ::DestroyMenu(m_hMenuDockable);
  if (m_hAccelDockable) ::DestroyAcceleratorTable(m_hAccelDockable);
  // Frames that were hidden instead of destroyed still own windows, so they end with the template.
  // IsWindow skips handles whose window has gone in the meantime.
  for (HWND h : m_listHiddenFrames)
    if (::IsWindow(h)) ::DestroyWindow(h);
  m_listHiddenFrames.clear();
}

void SECMultiDocTemplate::LoadTemplate() {
  CMultiDocTemplate::LoadTemplate();
  // (the base constructor runs this before the dockable id is known)
  if (m_nIDDockableResource && !m_hMenuDockable) {
    m_hMenuDockable = ::LoadMenu(nullptr, MAKEINTRESOURCE(m_nIDDockableResource));
    m_hAccelDockable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(m_nIDDockableResource));
  }
}

SECMDIFrameWnd* SECMultiDocTemplate::MainFrame() const { return dynamic_cast<SECMDIFrameWnd*>(AfxGetMainWnd()); }

// The base class calls this virtual with no room for docking arguments, so they are read from the
// members OpenDocumentFileEx has set. With those at their cleared values the frame is an MDI
// child.
CFrameWnd* SECMultiDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  return CreateNewFrameEx(pDoc, pOther, m_bCreateDocked, m_nRequestedBarID);
}

CDocument* SECMultiDocTemplate::OpenDocumentFileEx(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bDocked, int nBarID) {
  m_bCreateDocked = bDocked;
  m_nRequestedBarID = bDocked ? nBarID : 0;
  CDocument* doc = OpenDocumentFile(lpszPathName, bMakeVisible);
  if (bDocked && doc) {
    POSITION pos = doc->GetFirstViewPosition();
    if (CView* view = pos ? doc->GetNextView(pos) : nullptr) ActivateFrameEx(view->GetParentFrame());
  }
  // CreateNewFrameEx clears these too, but an open that fails before a frame is made would
  // otherwise leave them set for the next one.
  m_bCreateDocked = FALSE;
  m_nRequestedBarID = 0;
  return doc;
}

CFrameWnd* SECMultiDocTemplate::CreateNewFrameEx(CDocument* pDoc, CFrameWnd* pOther, BOOL bDocked, int nBarID) {
  // A side dock bar id must not stay behind as the requested control bar id, or
  // CreateDockableFrame would try to give it to the new bar.
  if (IsSideDockBar(UINT(nBarID))) m_nRequestedBarID = 0;
  m_bCreateDocked = bDocked;
  CFrameWnd* frame = nullptr;
  if (bDocked) {
    UINT id = 0;
    SECDockPos pos{0, 0, 0};
    SECDockSize size{1.0f, 150};
    if (SECMDIFrameWnd* main = MainFrame()) main->GetNextDockPosition(id, pos, size);
    // A side named by the caller replaces the proposed side but keeps the proposed position and
    // size.
    if (IsSideDockBar(UINT(nBarID))) id = UINT(nBarID);
    frame = CreateDockableFrame(pDoc, pOther, id, &pos, &size);
  } else {
    frame = CMultiDocTemplate::CreateNewFrame(pDoc, pOther);
    if (frame) SetCaptionButtonStyle(frame, m_nMDIChildCaptionStyle);
  }
  m_bCreateDocked = FALSE;
  m_nRequestedBarID = 0;
  return frame;
}

// Works from the outside in: the control bar is made and docked first, because the document frame
// is loaded as its child. A zero side, or a null position or size, is filled in from
// GetNextDockPosition. When a later step fails the bar is removed again and the result is null.
CFrameWnd* SECMultiDocTemplate::CreateDockableFrame(CDocument* pDoc, CFrameWnd* pOther, UINT nDockBarID,
                                                    const SECDockPos* pPos, const SECDockSize* pSize) {
  SECMDIFrameWnd* main = MainFrame();
  if (!main) return nullptr;
  // While the frame is being made, code that reaches the template through the creation context
  // finds the dockable resource id in it. The destructor restores the document's id on whichever
  // return is taken.
  struct ResourceSwap {
    ResourceSwap(SECMultiDocTemplate* t) : t_(t), saved_(t->m_nIDResource) {
      t->m_nIDResource = t->m_nIDDockableResource;
    }
    ~ResourceSwap() { t_->m_nIDResource = saved_; }
    SECMultiDocTemplate* t_;
    UINT saved_;
  } swap(this);

  CCreateContext ctx;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pCurrentDoc = pDoc;
  ctx.m_pNewDocTemplate = this;
  ctx.m_pCurrentFrame = pOther;

  CRuntimeClass* barClass = m_pBarClass ? m_pBarClass : RUNTIME_CLASS(SECControlBar);
  CObject* obj = barClass->CreateObject();
  auto* bar = dynamic_cast<SECControlBar*>(obj);
  if (!bar) {
    delete obj;
    return nullptr;
  }
  // An auto-deleting bar frees itself once its window is destroyed, so below it is deleted by hand
  // only where it has no window.
  bar->m_bAutoDelete = TRUE;

  UINT id = nDockBarID;
  SECDockPos pos{0, 0, 0};
  SECDockSize size{1.0f, 150};
  if (pPos) pos = *pPos;
  if (pSize) size = *pSize;
  if (!id || !pPos || !pSize) {
    // The proposal goes into separate variables so that values the caller did supply are not
    // overwritten.
    UINT next = 0;
    SECDockPos p{0, 0, 0};
    SECDockSize s{1.0f, 150};
    main->GetNextDockPosition(next, p, s);
    if (!id) id = next;
    if (!pPos) pos = p;
    if (!pSize) size = s;
  }
  const DWORD align = AlignmentOf(id);
  UINT barID = 0;
  // A requested id is used if no control bar of the main frame has it yet. If 300 is asked for but
  // taken, the bar gets a free id from the search starting at 256 instead.
  if (m_nRequestedBarID > 0 && !main->GetControlBar(UINT(m_nRequestedBarID))) barID = UINT(m_nRequestedBarID);
  else barID = SECGetNextFreeBarID(main, 256);
  m_nRequestedBarID = 0;
  const CString title = pDoc ? pDoc->GetTitle() : CString();
  if (!barID || !bar->Create(nullptr, title, barID, WS_CHILD | WS_VISIBLE | CBRS_SIZE_DYNAMIC | align,
                             CBRS_EX_SIZE_TO_FIT, CRect(0, 0, 0, 0), main, nullptr)) {
    if (bar->m_hWnd) bar->DestroyWindow();
    else delete bar;
    return nullptr;
  }
  bar->EnableDocking(CBRS_ALIGN_ANY);
  main->DockControlBarEx(bar, pos, id, size);

  // A bar whose frame cannot be made goes again (no empty bar is left docked).
  auto dropBar = [&]() {
    bar->DestroyWindow();
    main->RecalcLayout(TRUE);
  };
  if (!m_pDockableFrameClass) {
    dropBar();
    return nullptr;
  }
  obj = m_pDockableFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(obj);
  if (!frame) {
    delete obj;
    dropBar();
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDDockableResource, WS_CHILD | WS_CAPTION | WS_SYSMENU | CFrameWnd::FWS_ADDTOTITLE, bar,
                        &ctx)) {
    if (!frame->m_hWnd) delete frame;
    dropBar();
    return nullptr;
  }
  // the frame fills its bar
  CRect client;
  bar->GetClientRect(&client);
  // The bar got its size on docking, before it had a frame inside, so that size is announced again
  // for the new child.
  if (!client.IsRectEmpty()) bar->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  SetCaptionButtonStyle(frame, m_nDockableCaptionStyle);
  for (HWND h = ::GetWindow(main->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (auto* dock = dynamic_cast<SECDockBar*>(CWnd::FromHandlePermanent(h))) dock->RedrawAll();
  return frame;
}

BOOL SECMultiDocTemplate::IsDockableFrame(CFrameWnd* pFrame) const {
  return pFrame && pFrame->IsKindOf(RUNTIME_CLASS(SECDockableFrame));
}

// Looks two parents up, from the frame to its control bar to the dock bar. The answer is 0 for
// top, 1 left, 2 bottom, 3 right, 4 floating and -1 for none of these; note that the cases below
// are not in numeric order.
int SECMultiDocTemplate::GetDockSide(CFrameWnd* pFrame) const {
  if (!IsDockableFrame(pFrame) || !pFrame->GetParent()) return -1;
  CWnd* dock = pFrame->GetParent()->GetParent();
  switch (dock ? dock->GetDlgCtrlID() : 0) {
    case SEC_IDW_DOCKBAR_TOP: return 0;
    case SEC_IDW_DOCKBAR_LEFT: return 1;
    case SEC_IDW_DOCKBAR_RIGHT: return 3;
    case SEC_IDW_DOCKBAR_BOTTOM: return 2;
    default: break;
  }
  return static_cast<SECDockableFrame*>(pFrame)->IsFloating() ? 4 : -1;
}

CFrameWnd* SECMultiDocTemplate::ToggleDocking(CFrameWnd* pFrame) {
  if (!pFrame) return nullptr;
  return IsDockableFrame(pFrame) ? ConvertToMDIChild(pFrame) : ConvertToDockable(pFrame);
}

void SECMultiDocTemplate::MoveChildWindows(CFrameWnd* pOld, CFrameWnd* pNew) {
  // The handles are collected first because SetParent takes a window out of the sibling chain, and
  // a running GW_HWNDNEXT walk would carry on among the new frame's children.
  std::vector<HWND> children;
  for (HWND h = ::GetWindow(pOld->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) children.push_back(h);
  bool viewEdge = false;
  for (HWND h : children) {
    ::SetParent(h, pNew->m_hWnd);
    if (dynamic_cast<CView*>(CWnd::FromHandlePermanent(h)) && (::GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE))
      viewEdge = true;
  }
  // in the flat look a view with its own client edge leaves the frame none
  if (viewEdge && SECIsFlatLook()) pNew->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
}

ISECVwDockFeedBack* SECMultiDocTemplate::GetDockFeedBack(CView* pView) const {
  return dynamic_cast<ISECVwDockFeedBack*>(pView);
}

// What both conversions do once the new frame holds the views.
CFrameWnd* SECMultiDocTemplate::FinishConversion(CFrameWnd* pOld, CFrameWnd* pNew, BOOL bToDocked) {
  // The interface has to be fetched before the old frame's active view is cleared, since it is
  // found through that view. The view itself outlives the old frame, as its window has already
  // moved.
  ISECVwDockFeedBack* feedback = GetDockFeedBack(pOld->GetActiveView());
  if (feedback) {
    if (bToDocked) feedback->OnBeforeDocked(pOld, pNew);
    else feedback->OnBeforeMDIChild(pOld, pNew);
  }
  // the old frame lets go of the views it no longer holds
  pOld->SetActiveView(nullptr, FALSE);
  // The order differs by direction: an MDI child goes before the docked frame is activated,
  // whereas a docked frame goes after the new MDI child is active. In both branches the view is
  // adopted before activation, which works through the frame's active view.
  if (bToDocked) {
    DestroyOldFrame(pOld);
    AdoptFirstView(pNew);
    ActivateFrameEx(pNew);
  } else {
    AdoptFirstView(pNew);
    ActivateFrameEx(pNew);
    DestroyOldFrame(pOld);
  }
  if (feedback) {
    if (bToDocked) feedback->OnAfterDocked(pNew);
    else feedback->OnAfterMDIChild(pNew);
  }
  return pNew;
}

// A null result is returned before any view has moved, so the old frame is then still in use.
// After success the caller must go on with the returned frame.
CFrameWnd* SECMultiDocTemplate::ConvertToDockableEx(CFrameWnd* pFrame, UINT nDockBarID, const SECDockPos* pPos,
                                                    const SECDockSize* pSize) {
  if (!pFrame || IsDockableFrame(pFrame)) return nullptr;
  CDocument* doc = pFrame->GetActiveDocument();
  SECDockPos pos{0, 0, 0};
  SECDockSize size{1.0f, 150};
  UINT id = nDockBarID;
  // With id 0 the main frame proposes side, position and size. A named side gets a fixed position
  // and the size {1.0f, 150}; the caller's own values override either.
  if (id == 0) {
    if (SECMDIFrameWnd* main = MainFrame()) main->GetNextDockPosition(id, pos, size);
  } else if (id == SEC_IDW_DOCKBAR_TOP || id == SEC_IDW_DOCKBAR_LEFT) {
    pos = SECDockPos{1, 0, 3};
  } else if (id == SEC_IDW_DOCKBAR_RIGHT || id == SEC_IDW_DOCKBAR_BOTTOM) {
    pos = SECDockPos{0, 0, 4};
  }
  if (pPos) pos = *pPos;
  if (pSize) size = *pSize;
  CFrameWnd* frame;
  {
    NoNewView noView(this);
    frame = CreateDockableFrame(doc, nullptr, id, &pos, &size);
  }
  if (!frame) return nullptr;
  MoveChildWindows(pFrame, frame);
  return FinishConversion(pFrame, frame, TRUE);
}

CFrameWnd* SECMultiDocTemplate::ConvertToMDIChild(CFrameWnd* pFrame) {
  if (!IsDockableFrame(pFrame)) return nullptr;
  CDocument* doc = pFrame->GetActiveDocument();
  CFrameWnd* frame;
  {
    NoNewView noView(this);
    // The base version is named explicitly to get round the override and its docking members.
    // CreateNewFrameEx is bypassed with it, which is why the caption style is set here.
    frame = CMultiDocTemplate::CreateNewFrame(doc, nullptr);
  }
  if (!frame) return nullptr;
  SetCaptionButtonStyle(frame, m_nMDIChildCaptionStyle);
  MoveChildWindows(pFrame, frame);
  FinishConversion(pFrame, frame, FALSE);
  if (frame->m_hWnd) frame->SendMessage(WM_SIZE, SIZE_RESTORED, 0);
  // the child's views fill it again
  frame->RecalcLayout();
  return frame;
}

BOOL SECMultiDocTemplate::ActivateFrameEx(CFrameWnd* pFrame) {
  if (!pFrame || !pFrame->m_hWnd) return FALSE;
  // The system sends WM_ACTIVATE to top-level windows, so a docked frame or an MDI child has to be
  // given it by hand.
  pFrame->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  int show = -1;
  CWinApp* app = AfxGetApp();
  // The main window uses up the start-up show command once; -1 marks it as spent for later
  // activations.
  if (app && app->m_pMainWnd == pFrame) {
    show = app->m_nCmdShow;
    app->m_nCmdShow = -1;
  }
  // shown (restored when iconic) and brought forward; an MDI child is MDI-activated
  if (show == -1) show = !pFrame->IsWindowVisible() ? SW_SHOWNORMAL : pFrame->IsIconic() ? SW_RESTORE : -1;
  // A hidden frame is shown normally and a visible iconic one restored, while -1 leaves a visible
  // frame as it is, maximized or not.
  if (show != -1) pFrame->ShowWindow(show);
  if (auto* child = dynamic_cast<CMDIChildWnd*>(pFrame)) child->MDIActivate();
  else pFrame->BringWindowToTop();
  pFrame->OnUpdateFrameTitle(TRUE);
  return TRUE;
}

// Hiding needs both m_bHideOnClose and a handle that is already in m_listHiddenFrames, which this
// method does not fill. In other cases the window is destroyed.
void SECMultiDocTemplate::DestroyOldFrame(CFrameWnd* pFrame) {
  if (m_bHideOnClose) {
    for (HWND h : m_listHiddenFrames)
      if (h == pFrame->m_hWnd) {
        pFrame->ShowWindow(SW_HIDE);
        pFrame->SetActiveView(nullptr, FALSE);
        return;
      }
  }
  pFrame->DestroyWindow();
}

void SECMultiDocTemplate::SetCaptionButtonStyle(CFrameWnd* pFrame, int nStyle) {
  if (auto* docked = dynamic_cast<SECDockableFrame*>(pFrame)) docked->SetCaptionButtonStyle(nStyle);
  else if (auto* child = dynamic_cast<SECMDIChildWnd*>(pFrame)) child->SetCaptionButtonStyle(nStyle);
}

// The style bit is a negative one, so enabling clears it and disabling sets it. If the button is
// already in the wanted state, that state is returned and no frame is touched.
BOOL SECMultiDocTemplate::EnableStateButton(BOOL bEnable, BOOL bApply) {
  if (bEnable) {
    if (IsStateButtonEnabled()) return TRUE;
    return ModifyCaptionStyles(SEC_CAPSTYLE_NOSTATEBUTTON, SEC_CAPSTYLE_ON, bApply);
  }
  if (!IsStateButtonEnabled()) return FALSE;
  return ModifyCaptionStyles(0, SEC_CAPSTYLE_NOSTATEBUTTON, bApply);
}

BOOL SECMultiDocTemplate::EnableDoubleClickToggle(BOOL bEnable, BOOL bApply) {
  // the toggle and the context menu exclude each other
  return bEnable
             ? ModifyCaptionStyles(SEC_CAPSTYLE_NODBLCLKTOGGLE, SEC_CAPSTYLE_ON | SEC_CAPSTYLE_NOCONTEXTMENU, bApply)
             : ModifyCaptionStyles(0, SEC_CAPSTYLE_NODBLCLKTOGGLE, bApply);
}

BOOL SECMultiDocTemplate::EnableContextMenu(BOOL bEnable, BOOL bApply) {
  return bEnable
             ? ModifyCaptionStyles(SEC_CAPSTYLE_NOCONTEXTMENU, SEC_CAPSTYLE_ON | SEC_CAPSTYLE_NODBLCLKTOGGLE, bApply)
             : ModifyCaptionStyles(0, SEC_CAPSTYLE_NOCONTEXTMENU, bApply);
}

// Clears before it sets, so a bit named in both arguments ends up set: style 7 with nClear 2 and
// nSet 8 becomes 13. Without bApply open frames keep their look, and the result just tells whether
// nSet has bits.
BOOL SECMultiDocTemplate::ModifyCaptionStyles(int nClear, int nSet, BOOL bApply) {
  m_nMDIChildCaptionStyle = (m_nMDIChildCaptionStyle & ~nClear) | nSet;
  m_nDockableCaptionStyle = (m_nDockableCaptionStyle & ~nClear) | nSet;
  if (bApply && (nClear || nSet)) return ApplyCaptionStyles();
  return BOOL(nSet);
}

BOOL SECMultiDocTemplate::ApplyCaptionStyles() {
  CFrameWnd* last = nullptr;
  BOOL maximized = FALSE;
  POSITION dp = GetFirstDocPosition();
  while (dp) {
    CDocument* doc = GetNextDoc(dp);
    POSITION vp = doc->GetFirstViewPosition();
    while (vp) {
      CView* view = doc->GetNextView(vp);
      CFrameWnd* frame = view->GetParentFrame();
      // Views that share a splitter frame and follow each other in the list are handled once; a
      // later repeat would only set the same style again.
      if (!frame || frame == last) continue;
      last = frame;
      if (IsDockableFrame(frame)) static_cast<SECDockableFrame*>(frame)->SetCaptionButtonStyle(m_nDockableCaptionStyle);
      else if (auto* child = dynamic_cast<SECMDIChildWnd*>(frame))
        child->SetCaptionButtonStyle(m_nMDIChildCaptionStyle);
      if (frame->m_hWnd) {
        // Nothing is moved or resized: SWP_FRAMECHANGED makes the window work out its non-client
        // area, where the buttons sit, afresh.
        frame->SetWindowPos(nullptr, 0, 0, 0, 0,
                            SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (frame->IsZoomed()) maximized = TRUE;
      }
    }
  }
  // A maximized MDI child shows its buttons in the main window's menu bar, which has to be redrawn
  // separately.
  if (maximized)
    if (CWnd* main = AfxGetMainWnd()) main->DrawMenuBar();
  return TRUE;
}

// ---- template lookups that know the dockable frames ----------------------------------------------------

BOOL SECDocTemplateUtils::IsDockableFrameClass(CRuntimeClass* pClass) {
  return pClass && pClass->IsDerivedFrom(RUNTIME_CLASS(SECDockableFrame));
}

CRuntimeClass* SECDocTemplateUtils::GetFrameClass(CDocTemplate* pTemplate, BOOL bDockable) {
  if (!pTemplate) return nullptr;
  if (!bDockable) return pTemplate->m_pFrameClass;
  auto* t = dynamic_cast<SECMultiDocTemplate*>(pTemplate);
  // A template of another class has no dockable frame class, and null says so instead of its
  // ordinary frame class.
  return t ? t->m_pDockableFrameClass : nullptr;
}
