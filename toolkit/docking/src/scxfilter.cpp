// The extended system command and its filters.
#include <toolkit/scxfilter.h>

#include <toolkit/sdockcnt.h>
#include <toolkit/secdockfrm.h>
#include <toolkit/secmdi.h>

#include <platform/mdi.h>
#include <platform/paint.h>

#include <algorithm>
#include <cmath>

namespace nsSysCommandEx {

// The filters here turn clicks on captions and buttons into one registered message, and
// ScxMsgFilter carries that message out on the frame named in the record. The button and
// double-click filters have variants for a maximized MDI child: they sit on the MDI frame, whose
// menu bar then takes the clicks, and pass the command to the child.
IMPLEMENT_DYNCREATE(ScxMsgFilter, SECMsgFilter)
IMPLEMENT_DYNCREATE(ScxButtonMsgFilter, SECCaptionControlMsgFilter)
IMPLEMENT_DYNCREATE(ScxButtonMDIChildMsgFilter, ScxButtonMsgFilter)
IMPLEMENT_DYNCREATE(ScxButtonMDIMaxChildMsgFilter, ScxButtonMsgFilter)
IMPLEMENT_DYNCREATE(ScxCaptionNCRDBLClkFilter, SECCaptionMsgFilter)
IMPLEMENT_DYNCREATE(ScxNCRDBLClkMDIMaxChildMsgFilter, SECNcMsgFilter)
IMPLEMENT_DYNCREATE(ScxContextMenuFilter, SECMsgFilter)

UINT GetSysCommandExMessage() {
  // Registered on first use and then kept. The system gives the same number for the same text, so
  // sender and receiver need no shared constant.
  static const UINT message = ::RegisterWindowMessage("Velmora::WM_SYSCOMMANDEX");
  return message;
}

// Sent, not posted: callers keep the record on their stack, and the handler may write an answer
// such as hMenu into it before this returns.
LRESULT SendSysCommandEx(HWND hWnd, UINT nCommand, ScxCommandRecord& record) {
  return ::SendMessage(hWnd, GetSysCommandExMessage(), WPARAM(nCommand), LPARAM(&record));
}

namespace {

// Says that a command was dealt with, not that it succeeded. The outcome goes into *pResult, so a
// conversion that fails gives this answer together with a result of 0.
constexpr int kHandledAndStop = 15;

UINT DockBarForState(int nState) {
  switch (nState) {
    case SCXS_DOCKEDLEFT: return SEC_IDW_DOCKBAR_LEFT;
    case SCXS_DOCKEDTOP: return SEC_IDW_DOCKBAR_TOP;
    case SCXS_DOCKEDRIGHT: return SEC_IDW_DOCKBAR_RIGHT;
    case SCXS_DOCKEDBOTTOM: return SEC_IDW_DOCKBAR_BOTTOM;
    default: return 0;
  }
}

DWORD AlignmentForDockBar(UINT nID) {
  switch (nID) {
    case SEC_IDW_DOCKBAR_TOP: return 0x2800;
    case SEC_IDW_DOCKBAR_LEFT: return 0x1400;
    case SEC_IDW_DOCKBAR_RIGHT: return 0x4100;
    case SEC_IDW_DOCKBAR_BOTTOM: return 0x8200;
    default: return 0;
  }
}

// Depends on the left and right ids lying between the top and bottom ids.
bool IsSideDockBar(UINT nID) { return nID >= SEC_IDW_DOCKBAR_TOP && nID <= SEC_IDW_DOCKBAR_BOTTOM; }

// Searches just the permanent handle map, so a window without a lasting C++ object gives null, as
// does one that is not a frame.
CFrameWnd* FrameOfRecord(const ScxCommandRecord* pRecord) {
  if (!pRecord || !pRecord->hWnd) return nullptr;
  return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(pRecord->hWnd));
}

// Moves the window by the record's position and size (flags bits 0 and 1).
void PlaceByRecord(CWnd* pWnd, const ScxCommandRecord* pRecord) {
  if (!pWnd || !(pRecord->dwFlags & (SCX_POSITION | SCX_SIZE))) return;
  UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  // A part whose flag is missing stays unchanged, so its fields in the record need not be filled
  // in.
  if (!(pRecord->dwFlags & SCX_POSITION)) flags |= SWP_NOMOVE;
  if (!(pRecord->dwFlags & SCX_SIZE)) flags |= SWP_NOSIZE;
  CPoint pt(pRecord->x, pRecord->y);
  // a child window takes the screen position in its parent's coordinates
  if ((pWnd->GetStyle() & WS_CHILD) && pWnd->GetParent()) pWnd->GetParent()->ScreenToClient(&pt);
  pWnd->SetWindowPos(nullptr, pt.x, pt.y, pRecord->cx, pRecord->cy, flags);
}

// Asks the frame to toggle its state (MDI child <-> docked).
void SendToggle(HWND hWnd) {
  ScxCommandRecord record;
  record.hWnd = hWnd;
  // -1 asks OnSetStateCommand to work out the opposite state from the frame's current one.
  record.nState = -1;
  SendSysCommandEx(hWnd, SCX_SETSTATE, record);
}

CString StateText(UINT nID, const char* fallback) {
  CString s;
  // The built-in text steps in when the string resource is missing, so a menu entry is never left
  // blank by a failed load.
  if (!s.LoadString(nID)) s = fallback;
  return s;
}

}  // namespace

// ---- the command filter --------------------------------------------------------------------------

int ScxMsgFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != GetSysCommandExMessage()) return 0;
  // The low four bits are dropped before comparing, as is customary for WM_SYSCOMMAND, so command
  // values must differ above them.
  const UINT cmd = UINT(wParam) & 0xFFF0;
  if (!m_bClone && IsClonedCommand(cmd)) {
    // A state change may destroy the frame and its filters: a copy does the work.
    auto* clone = static_cast<ScxMsgFilter*>(Clone());
    if (!clone) return 0;
    // Marks the copy, so that its own ProcessMessage call goes on to the switch and doesn't clone
    // again.
    clone->m_bClone = 1;
    int answer = clone->ProcessMessage(message, wParam, lParam, pResult);
    delete clone;
    // From here on only locals may be used, since the command may have destroyed this filter along
    // with its frame. A handled command must also stop, because the filters that would come next
    // may be gone too.
    if (answer & SEC_FILTER_HANDLED) answer |= SEC_FILTER_STOP;
    return answer;
  }
  auto* record = reinterpret_cast<ScxCommandRecord*>(lParam);
  if (!record || !record->hWnd || !CWnd::FromHandlePermanent(record->hWnd)) return 0;
  HWND repaint = nullptr;
  // The window to repaint is settled before the command runs, since the record's window may not
  // survive it. For a maximized MDI child it is the parent frame, which shows the child's buttons.
  if (record->dwFlags & SCX_POSITION) {
    repaint = record->hWnd;
    CWnd* target = CWnd::FromHandlePermanent(record->hWnd);
    if (dynamic_cast<CMDIChildWnd*>(target) && ::IsZoomed(record->hWnd)) {
      CFrameWnd* parent = SECParentFrameOf(target);
      repaint = parent ? parent->m_hWnd : nullptr;
    }
  }
  LRESULT local = 0;
  // Gives the handlers a valid place to write to when the caller wants no result.
  if (!pResult) pResult = &local;
  int answer = 0;
  switch (cmd) {
    case SCX_SETSTATE: answer = OnSetStateCommand(record, pResult); break;
    case SCX_GETMENU: answer = OnGetMenuCommand(record, pResult); break;
    case SCX_CONTEXTMENU: answer = OnContextMenuCommand(record, pResult); break;
    default: return 0;
  }
  // The handle is checked again because the command may have replaced the window.
  if (repaint && ::IsWindow(repaint)) ::SendMessage(repaint, WM_NCPAINT, 0, 0);
  return answer;
}

// Goes from the frame's active view to its document, then searches the application's templates of
// class pClass for the one that holds this document. A frame without an active view has no match,
// and its state commands then go unhandled.
SECMultiDocTemplate* ScxMsgFilter::FindDocTemplate(ScxCommandRecord* pRecord, CRuntimeClass* pClass) const {
  CFrameWnd* frame = FrameOfRecord(pRecord);
  CView* view = frame ? frame->GetActiveView() : nullptr;
  CDocument* doc = view ? view->GetDocument() : nullptr;
  CWinApp* app = AfxGetApp();
  if (!doc || !app) return nullptr;
  POSITION pos = app->GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = app->GetNextDocTemplate(pos);
    if (!t->IsKindOf(pClass)) continue;
    POSITION dp = t->GetFirstDocPosition();
    while (dp)
      if (t->GetNextDoc(dp) == doc) return dynamic_cast<SECMultiDocTemplate*>(t);
  }
  return nullptr;
}

// Reduces a detailed state to its family: maximized gives SCXS_MDICHILD, docked left gives
// SCXS_DOCKED. The range tests rely on the order of the SCXS constants, so a new state must be
// numbered inside its family's range.
int ScxMsgFilter::GetStateClass(int nState) const {
  if (nState >= SCXS_MDICHILD && nState <= SCXS_RESTORED) return SCXS_MDICHILD;
  if (nState >= SCXS_DOCKED && nState <= SCXS_DOCKEDBOTTOM) return SCXS_DOCKED;
  if (nState == SCXS_FLOATING) return SCXS_FLOATING;
  return SCXS_NONE;
}

// A floating frame becomes an MDI child too, so toggling moves between MDI child and docked and
// never leads to floating.
int ScxMsgFilter::GetToggledState(int nCurrent) const {
  return GetStateClass(nCurrent) == SCXS_MDICHILD ? SCXS_DOCKED : SCXS_MDICHILD;
}

// An MDI child reports its detailed show state, not the general SCXS_MDICHILD. A dockable frame
// needs its template to tell which side it is on; without one the answer is SCXS_NONE.
int ScxMsgFilter::GetFrameState(CFrameWnd* pFrame, SECMultiDocTemplate* pTemplate, ScxCommandRecord*) const {
  if (!pFrame) return SCXS_NONE;
  if (pFrame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) {
    if (pFrame->IsZoomed()) return SCXS_MAXIMIZED;
    if (pFrame->IsIconic()) return SCXS_MINIMIZED;
    return SCXS_RESTORED;
  }
  if (pFrame->IsKindOf(RUNTIME_CLASS(SECDockableFrame)) && pTemplate) {
    switch (pTemplate->GetDockSide(pFrame)) {
      case 0: return SCXS_DOCKEDTOP;
      case 1: return SCXS_DOCKEDLEFT;
      case 2: return SCXS_DOCKEDBOTTOM;
      case 3: return SCXS_DOCKEDRIGHT;
      case 4: return SCXS_FLOATING;
      default: break;
    }
  }
  return SCXS_NONE;
}

// Settles the target state, then hands over to the conversion for its family. With no template
// found, or a target outside the known families, the answer is 0 and the command stays open to
// others.
int ScxMsgFilter::OnSetStateCommand(ScxCommandRecord* pRecord, LRESULT* pResult) {
  SECMultiDocTemplate* t = FindDocTemplate(pRecord, RUNTIME_CLASS(SECMultiDocTemplate));
  if (!t) return 0;
  CFrameWnd* frame = FrameOfRecord(pRecord);
  const int current = GetFrameState(frame, t, pRecord);
  int target = pRecord->nState;
  if (target == -1) target = GetToggledState(current);
  CFrameWnd* result = nullptr;
  switch (GetStateClass(target)) {
    case SCXS_MDICHILD: result = ToMDIChild(frame, current, target, t, pRecord); break;
    case SCXS_DOCKED: result = ToDocked(frame, current, target, t, pRecord); break;
    case SCXS_FLOATING: result = ToFloating(frame, current, target, t, pRecord); break;
    default: return 0;
  }
  *pResult = result ? 1 : 0;
  return kHandledAndStop;
}

CFrameWnd* ScxMsgFilter::ToggleDocking(CFrameWnd* pFrame, SECMultiDocTemplate* pTemplate) {
  return pTemplate ? pTemplate->ToggleDocking(pFrame) : nullptr;
}

CFrameWnd* ScxMsgFilter::DockMDIChild(CFrameWnd* pFrame, SECMultiDocTemplate* pTemplate, UINT nDockBarID,
                                      const SECDockPos* pPos, const SECDockSize* pSize) {
  return pTemplate ? pTemplate->ConvertToDockableEx(pFrame, nDockBarID, pPos, pSize) : nullptr;
}

// Works in two passes. The call with SCXS_NONE only turns the frame into an MDI child; the outer
// call then applies the wanted show state and position. The view is fetched first because the
// conversion may replace the frame, and the view leads to the new one.
CFrameWnd* ScxMsgFilter::ToMDIChild(CFrameWnd* pFrame, int nCurrent, int nTarget, SECMultiDocTemplate* pTemplate,
                                    ScxCommandRecord* pRecord) {
  CView* view = pFrame ? pFrame->GetActiveView() : nullptr;
  if (!view) return nullptr;
  if (nTarget == SCXS_NONE) {
    switch (GetStateClass(nCurrent)) {
      // Already an MDI child, so there is nothing to convert.
      case SCXS_MDICHILD: break;
      case SCXS_DOCKED:
      case SCXS_FLOATING:
        if (!ToggleDocking(pFrame, pTemplate)) return nullptr;
        break;
      default: return nullptr;
    }
    return view->GetParentFrame();
  }
  CFrameWnd* child = ToMDIChild(pFrame, nCurrent, SCXS_NONE, pTemplate, pRecord);
  if (!child) return nullptr;
  const int state = GetFrameState(child, pTemplate, pRecord);
  if (GetStateClass(state) != SCXS_MDICHILD) return nullptr;
  // The general SCXS_MDICHILD matches none of the cases below, so the child keeps the show state
  // it has.
  if (state != nTarget) {
    if (nTarget == SCXS_MINIMIZED) child->ShowWindow(SW_SHOWMINIMIZED);
    else if (nTarget == SCXS_MAXIMIZED) child->ShowWindow(SW_SHOWMAXIMIZED);
    else if (nTarget == SCXS_RESTORED) child->ShowWindow(SW_SHOWNORMAL);
  }
  // A maximized child fills the client area, so the record's position and size are not applied.
  if (nTarget != SCXS_MAXIMIZED) PlaceByRecord(child, pRecord);
  if (child->IsZoomed()) {
    // the MDI client lays its children out again
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (main && main->m_hWndMDIClient) {
      // Posted, so the layout happens after the current command has finished. The client is told
      // of an empty size first and its real size second.
      CRect c;
      ::GetClientRect(main->m_hWndMDIClient, &c);
      ::PostMessage(main->m_hWndMDIClient, WM_SIZE, SIZE_RESTORED, 0);
      ::PostMessage(main->m_hWndMDIClient, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
    }
  }
  return view->GetParentFrame();
}

// Yields a frame only when an MDI child is converted. Moving a bar that already exists returns
// null even though the bar has moved, so null alone does not tell the caller that nothing
// happened.
CFrameWnd* ScxMsgFilter::ToDocked(CFrameWnd* pFrame, int nCurrent, int nTarget, SECMultiDocTemplate* pTemplate,
                                  ScxCommandRecord* pRecord) {
  CView* view = pFrame ? pFrame->GetActiveView() : nullptr;
  if (!view) return nullptr;
  const int currentClass = GetStateClass(nCurrent);
  // A named side, or a position or size flag, calls for docking at a definite place. The rest,
  // further down, is a plain switch to the docked state.
  if ((nTarget != SCXS_NONE && nTarget != SCXS_DOCKED) || (pRecord->dwFlags & (SCX_POSITION | SCX_SIZE))) {
    // The record's pointers count only together with their flags. A null pointer falls back to the
    // defaults below or, for an MDI child, is passed on to the template.
    const SECDockPos* pos = (pRecord->dwFlags & SCX_POSITION) ? pRecord->pDockPos : nullptr;
    const SECDockSize* size = (pRecord->dwFlags & SCX_SIZE) ? pRecord->pDockSize : nullptr;
    UINT id = DockBarForState(nTarget);
    if (currentClass == SCXS_MDICHILD) return DockMDIChild(pFrame, pTemplate, id, pos, size);
    if (currentClass != SCXS_DOCKED && currentClass != SCXS_FLOATING) return nullptr;
    auto* main = dynamic_cast<SECMDIFrameWnd*>(AfxGetMainWnd());
    // A dockable frame sits inside a control bar, and it is this bar that gets docked, not the
    // frame.
    auto* bar = dynamic_cast<CControlBar*>(pFrame->GetParent());
    if (!main || !bar) return nullptr;
    if (id == 0) {
      // The generic docked state keeps the side the bar is on (or was last on).
      if (!bar->IsFloating() && bar->m_pDockBar) id = UINT(bar->m_pDockBar->GetDlgCtrlID());
      else if (bar->m_pDockContext) id = bar->m_pDockContext->m_uMRUDockID;
      // Without a usable side, a bar that has never been docked to one of the four sides stays
      // where it is.
      if (!IsSideDockBar(id)) return nullptr;
    }
    SECDockPos defPos;
    if (id == SEC_IDW_DOCKBAR_TOP || id == SEC_IDW_DOCKBAR_LEFT) defPos = SECDockPos{1, 0, 3};
    else if (id == SEC_IDW_DOCKBAR_RIGHT || id == SEC_IDW_DOCKBAR_BOTTOM) defPos = SECDockPos{0, 0, 4};
    const SECDockSize defSize{1.0f, 150};
    // The old side is removed from the style before the new one is added, and this must happen
    // before the bar is docked there.
    bar->SetBarStyle((bar->GetBarStyle() & ~DWORD(0xF000)) | AlignmentForDockBar(id));
    main->DockControlBarEx(bar, pos ? *pos : defPos, id, size ? *size : defSize);
    main->RecalcLayout(TRUE);
    return nullptr;
  }
  switch (currentClass) {
    case SCXS_MDICHILD: return ToggleDocking(pFrame, pTemplate);
    case SCXS_FLOATING: ToggleFloating(pFrame, pTemplate, pRecord); return nullptr;
    default: return nullptr;
  }
}

// An MDI child gets there in two steps, first docked and then floating, while a docked frame needs
// just the second. A frame that already floats is merely moved or resized.
CFrameWnd* ScxMsgFilter::ToFloating(CFrameWnd* pFrame, int nCurrent, int nTarget, SECMultiDocTemplate* pTemplate,
                                    ScxCommandRecord* pRecord) {
  if (nTarget != SCXS_NONE && GetStateClass(nTarget) != SCXS_FLOATING) return nullptr;
  CView* view = pFrame ? pFrame->GetActiveView() : nullptr;
  if (!view) return nullptr;
  switch (GetStateClass(nCurrent)) {
    case SCXS_MDICHILD: {
      // A minimized child would report the rectangle of its icon, so it is restored before being
      // measured.
      if (pFrame->IsIconic()) pFrame->ShowWindow(SW_RESTORE);
      CRect was;
      pFrame->GetWindowRect(&was);
      CFrameWnd* docked = ToDocked(pFrame, nCurrent, SCXS_NONE, pTemplate, pRecord);
      if (!docked) return nullptr;
      const int state = GetFrameState(docked, pTemplate, pRecord);
      if (GetStateClass(state) != SCXS_DOCKED) return nullptr;
      if (!(pRecord->dwFlags & SCX_POSITION)) {
        pRecord->dwFlags |= SCX_POSITION;
        pRecord->x = was.left;
        pRecord->y = was.top;
      }
      if (!(pRecord->dwFlags & SCX_SIZE)) {
        pRecord->dwFlags |= SCX_SIZE;
        pRecord->cx = was.Width();
        pRecord->cy = was.Height();
      }
      // The frame is now docked, so this inner call ends in ToggleFloating and uses the values
      // just filled in.
      if (!ToFloating(docked, state, SCXS_NONE, pTemplate, pRecord)) return nullptr;
      break;
    }
    case SCXS_DOCKED: ToggleFloating(pFrame, pTemplate, pRecord); break;
    // A floating frame is moved through its parent frame, the window that actually floats.
    case SCXS_FLOATING: PlaceByRecord(SECParentFrameOf(pFrame), pRecord); break;
    default: return nullptr;
  }
  return view->GetParentFrame();
}

// The docking context floats a bar at its remembered position, so the wanted position is put there
// for the length of the call and the old one is restored afterwards. The size in m_szFloat is not
// restored and stays with the bar. Without a bar or docking context nothing happens.
void ScxMsgFilter::ToggleFloating(CFrameWnd* pFrame, SECMultiDocTemplate*, ScxCommandRecord* pRecord) {
  auto* bar = dynamic_cast<SECControlBar*>(pFrame ? pFrame->GetParent() : nullptr);
  if (!bar || !bar->m_pDockContext) return;
  CDockContext* ctx = bar->m_pDockContext;
  const CPoint saved = ctx->m_ptMRUFloatPos;
  if (pRecord->dwFlags & SCX_POSITION) ctx->m_ptMRUFloatPos = CPoint(pRecord->x, pRecord->y);
  if (pRecord->dwFlags & SCX_SIZE) bar->m_szFloat = CSize(pRecord->cx, pRecord->cy);
  ctx->ToggleDocking();
  if (pRecord->dwFlags & SCX_POSITION) ctx->m_ptMRUFloatPos = saved;
}

// ---- the state menu ----------------------------------------------------------------------------------

HMENU ScxMsgFilter::CreateStateMenu(CFrameWnd*, int nState, ScxCommandRecord*) {
  // The top entries are ticked by family and the submenu entries by exact state. A frame docked
  // left therefore shows ticks at both "Docked" and "Left".
  const int cls = GetStateClass(nState);
  auto check = [](bool on) { return on ? UINT(MF_CHECKED) : UINT(MF_UNCHECKED); };
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenu(menu, MF_STRING | check(cls == SCXS_DOCKED), SCXS_DOCKED, StateText(21009, "&Docked"));
  ::AppendMenu(menu, MF_STRING | check(cls == SCXS_FLOATING), SCXS_FLOATING, StateText(21076, "&Floating"));
  ::AppendMenu(menu, MF_STRING | check(cls == SCXS_MDICHILD), SCXS_MDICHILD, StateText(21077, "&MDI Child"));
  ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  // The command ids are the state values themselves, so the chosen id can serve directly as
  // nState. Once attached, a submenu belongs to the main menu and is destroyed with it.
  HMENU docked = ::CreatePopupMenu();
  const struct {
    UINT text;
    const char* fallback;
    int state;
  } sides[] = {{21078, "&Top", SCXS_DOCKEDTOP},
               {21079, "&Left", SCXS_DOCKEDLEFT},
               {21080, "&Bottom", SCXS_DOCKEDBOTTOM},
               {21081, "&Right", SCXS_DOCKEDRIGHT}};
  for (const auto& s : sides)
    ::AppendMenu(docked, MF_STRING | check(nState == s.state), UINT_PTR(s.state), StateText(s.text, s.fallback));
  ::AppendMenu(menu, MF_POPUP, UINT_PTR(docked), StateText(21082, "D&ocked to"));
  HMENU child = ::CreatePopupMenu();
  const struct {
    UINT text;
    const char* fallback;
    int state;
  } shows[] = {{21083, "Mi&nimized", SCXS_MINIMIZED},
               {21084, "Ma&ximized", SCXS_MAXIMIZED},
               {21085, "&Restored", SCXS_RESTORED}};
  for (const auto& s : shows)
    ::AppendMenu(child, MF_STRING | check(nState == s.state), UINT_PTR(s.state), StateText(s.text, s.fallback));
  ::AppendMenu(menu, MF_POPUP, UINT_PTR(child), StateText(21086, "MD&I Child as"));
  return menu;
}

HMENU ScxMsgFilter::BuildStateMenu(ScxCommandRecord* pRecord) {
  SECMultiDocTemplate* t = FindDocTemplate(pRecord, RUNTIME_CLASS(SECMultiDocTemplate));
  CFrameWnd* frame = FrameOfRecord(pRecord);
  if (!t || !frame) return nullptr;
  return CreateStateMenu(frame, GetFrameState(frame, t, pRecord), pRecord);
}

int ScxMsgFilter::OnGetMenuCommand(ScxCommandRecord* pRecord, LRESULT* pResult) {
  // The menu passes to the sender through the record, and the sender has to destroy it.
  pRecord->hMenu = BuildStateMenu(pRecord);
  *pResult = pRecord->hMenu ? 1 : 0;
  return kHandledAndStop;
}

// A menu supplied in the record takes precedence. Otherwise the frame is asked by message and not
// by a direct call, so another filter can provide a menu of its own. The copy keeps the original
// record's hMenu unset.
HMENU ScxMsgFilter::GetStateMenu(ScxCommandRecord* pRecord) {
  if (pRecord->hMenu) return pRecord->hMenu;
  ScxCommandRecord copy = *pRecord;
  // In a menu request x and y say where the menu opens. Without the flag they can't be taken for a
  // window position.
  copy.dwFlags &= ~DWORD(SCX_POSITION);
  if (SendSysCommandEx(pRecord->hWnd, SCX_GETMENU, copy)) return copy.hMenu;
  return nullptr;
}

// TPM_RETURNCMD makes the call wait and return the chosen id instead of sending WM_COMMAND. 0
// means that the menu was closed without a choice.
int ScxMsgFilter::TrackStateMenu(HMENU hMenu, ScxCommandRecord* pRecord) {
  CPoint pt(pRecord->x, pRecord->y);
  if (pt.x < 0) {
    CRect c;
    ::GetClientRect(pRecord->hWnd, &c);
    pt = c.CenterPoint();
    ::ClientToScreen(pRecord->hWnd, &pt);
  }
  return int(
      ::TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, pRecord->hWnd, nullptr));
}

void ScxMsgFilter::ExecuteStateCommand(int nCommand, ScxCommandRecord* pRecord) {
  if (nCommand == 0) return;
  // Works on a copy, so the sender's record keeps its state and menu. The position flag is dropped
  // because x and y mark the menu's place; kept, it would move the window there.
  ScxCommandRecord copy = *pRecord;
  copy.dwFlags &= ~DWORD(SCX_POSITION);
  copy.nState = nCommand;
  copy.hMenu = nullptr;
  SendSysCommandEx(pRecord->hWnd, SCX_SETSTATE, copy);
}

// Runs the whole exchange: get the menu, let the user choose, and send the choice as a new
// SCX_SETSTATE command. The menu is destroyed here even if the caller supplied it, and the
// record's handle is then cleared so that it can't be used again.
int ScxMsgFilter::OnContextMenuCommand(ScxCommandRecord* pRecord, LRESULT* pResult) {
  HMENU menu = GetStateMenu(pRecord);
  if (menu) {
    const int command = TrackStateMenu(menu, pRecord);
    ExecuteStateCommand(command, pRecord);
    ::DestroyMenu(menu);
    if (pRecord->hMenu == menu) pRecord->hMenu = nullptr;
  }
  *pResult = 0;
  return kHandledAndStop;
}

// ---- the caption state button ---------------------------------------------------------------------------

ScxButtonMsgFilter::ScxButtonMsgFilter() { m_nHoldDelay = 400; }

int ScxButtonMsgFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  int answer = SECCaptionControlMsgFilter::ProcessMessage(message, wParam, lParam, pResult);
  // A press that the button has used must not go on to later filters, which could act on the same
  // click.
  if ((message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN || message == WM_LBUTTONUP) &&
      (answer & SEC_FILTER_HANDLED))
    answer |= SEC_FILTER_STOP;
  return answer;
}

// Mode 0 toggles the state, and other modes open the state menu. The target frame need not be the
// window that shows the button: for a maximized child the button is on the MDI frame.
void ScxButtonMsgFilter::SendCommand(int nMode, int x, int y) {
  CWnd* frame = GetTargetFrame();
  if (!frame || !frame->m_hWnd || !m_pWnd || !m_pWnd->m_hWnd) return;
  ScxCommandRecord record;
  record.hWnd = frame->m_hWnd;
  CRect w;
  ::GetWindowRect(m_pWnd->m_hWnd, &w);
  CPoint client(0, 0);
  ::ClientToScreen(m_pWnd->m_hWnd, &client);
  CRect button = m_rect;
  button.OffsetRect(client);
  record.rcButton = button;
  if (nMode == 0) {
    record.x = x;
    record.y = y;
    record.nState = -1;
    SendSysCommandEx(record.hWnd, SCX_SETSTATE, record);
    return;
  }
  // the menu drops from the button's lower left corner
  CRect screen = m_rect;
  // m_rect is relative to the window, so adding the window's corner gives screen coordinates. For
  // a window at (200, 100) and a button with left 300 and bottom 20, the menu opens at (500, 120).
  screen.OffsetRect(w.TopLeft());
  record.x = screen.left;
  record.y = screen.bottom;
  // For the menu command the flag makes ScxMsgFilter repaint the non-client area once the menu has
  // closed; it is removed before the chosen state is applied.
  if (nMode == 2) record.dwFlags = SCX_POSITION;
  SendSysCommandEx(record.hWnd, SCX_CONTEXTMENU, record);
}

void ScxButtonMsgFilter::Draw() {
  if (!m_pWnd || !m_pWnd->m_hWnd || m_rect.IsRectEmpty()) return;
  // The button lies in the non-client area, which a client device context would not reach.
  HDC h = ::GetWindowDC(m_pWnd->m_hWnd);
  if (!h) return;
  CDC* dc = CDC::FromHandle(h);
  DrawButton(dc, m_rect, IsPushed(), m_pWnd->IsKindOf(RUNTIME_CLASS(SECDockableFrame)));
  ::ReleaseDC(m_pWnd->m_hWnd, h);
}

// A diamond outline in button-text colour on a classic raised (or pushed) face.
void ScxButtonMsgFilter::DrawButton(CDC* pDC, const CRect& rect, BOOL bPushed, BOOL bDockable) const {
  CRect b = rect;
  const int w = b.Width(), h = b.Height();
  if (w <= 0 || h <= 0) return;
  pDC->Draw3dRect(&b, ::GetSysColor(bPushed ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT),
                  ::GetSysColor(bPushed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
  b.DeflateRect(1, 1);
  pDC->Draw3dRect(&b, ::GetSysColor(bPushed ? COLOR_BTNSHADOW : COLOR_3DLIGHT),
                  ::GetSysColor(bPushed ? COLOR_BTNFACE : COLOR_BTNSHADOW));
  b.DeflateRect(1, 1);
  pDC->FillSolidRect(&b, ::GetSysColor(COLOR_BTNFACE));
  // stroke: one unit of a 9800 x 9600 space mapped on the button, 9 units square
  const int sw = std::max(2, int(std::lround(9.0 * w * 100 / 9800)));
  const int sh = std::max(1, int(std::lround(9.0 * h * 100 / 9600)));
  int g = int(0.6 * h);
  // The height less one stroke must be odd, so that the steps from above and below meet without a
  // gap or overlap. A 16 x 14 button gives sw = 2, sh = 1 and g = 8, and 8 - 1 is already odd.
  if ((g - sh) % 2 == 0) ++g;
  const int m = (g - sh + 1) / 2;
  const int n = sw + 2 * m - 2;
  int x0 = rect.left + (w - n) / 2, y0 = rect.top + (h - g) / 2;
  if (sh == 1) --x0, --y0;
  if (bPushed) ++x0, ++y0;
  if (bDockable) ++y0;
  // In the 16 x 14 example m is 4 and n is 8, and an unpushed, non-dockable button gets x0 = 3 and
  // y0 = 2 from its corner. The apexes then start at x = 6, on rows 2 and 10.
  const int xa = x0 + m - 1;
  const int yTop = y0, yBottom = y0 + g - sh + (bDockable ? 0 : 1);
  const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
  pDC->FillSolidRect(xa, yTop, sw + 1, sh, ink);
  pDC->FillSolidRect(xa, yBottom, sw + 1, sh, ink);
  // four strokes from the apexes: down-left and down-right from the top, up-left and up-right from the bottom
  const int steps = m - 1;
  // The non-dockable diamond is one row taller, and the strokes from the bottom fill that row with
  // one more step. In the example the top strokes cover rows 3 to 5 and the bottom ones rows 9 to
  // 6.
  const int extra = bDockable ? 0 : 1;
  for (int dir = 0; dir < 4; ++dir) {
    const bool right = dir % 2 == 1, fromTop = dir < 2;
    int x = xa, y = fromTop ? yTop : yBottom;
    const int count = steps + (fromTop ? 0 : extra);
    for (int k = 0; k < count; ++k) {
      // The apex is one pixel wider than a stroke, so the first step to the right takes 2 pixels
      // to stand out as far as the first step to the left.
      x += right ? (k == 0 ? 2 : 1) : -1;
      y += fromTop ? 1 : -1;
      int left = x, width = sw;
      // The extra middle row loses its outermost pixel on both sides. In the example it paints
      // just columns 3 and 11, in line with the rows above and below it.
      if (!fromTop && k == count - 1 && extra) {
        if (!right) ++left;
        --width;
      }
      pDC->FillSolidRect(left, y, width, sh, ink);
    }
  }
}

int ScxButtonMDIChildMsgFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // A maximized child has no caption of its own, so this filter steps aside for the one on the MDI
  // frame.
  if (m_pWnd && m_pWnd->m_hWnd && ::IsZoomed(m_pWnd->m_hWnd)) return 0;
  return ScxButtonMsgFilter::ProcessMessage(message, wParam, lParam, pResult);
}

BOOL ScxButtonMDIChildMsgFilter::IsAvailable(BOOL& bGreyed) const {
  bGreyed = FALSE;
  return !(m_pWnd && m_pWnd->m_hWnd && ::IsZoomed(m_pWnd->m_hWnd));
}

// Null unless m_pWnd is an MDI frame whose active child is maximized, so the target frame and the
// availability of the button both follow from this one test.
CFrameWnd* ScxButtonMDIMaxChildMsgFilter::GetMaximizedChild() const {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pWnd);
  if (!frame || !frame->m_hWnd) return nullptr;
  BOOL maximized = FALSE;
  CMDIChildWnd* child = frame->MDIGetActive(&maximized);
  return maximized ? child : nullptr;
}

CWnd* ScxButtonMDIMaxChildMsgFilter::GetTargetFrame() const { return GetMaximizedChild(); }

BOOL ScxButtonMDIMaxChildMsgFilter::IsAvailable(BOOL& bGreyed) const {
  bGreyed = FALSE;
  return GetMaximizedChild() != nullptr;
}

// The frame's button works on behalf of the child, so it responds only while the active maximized
// child has an enabled state button filter of its own.
int ScxButtonMDIMaxChildMsgFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* child = dynamic_cast<SECMDIChildWnd*>(GetMaximizedChild());
  SECMsgFilter* own =
      child && child->m_pMsgFilter ? child->m_pMsgFilter->FindFilter(SEC_FILTER_STATEBUTTON, nullptr, -1) : nullptr;
  if (!own || !own->IsEnabled()) return 0;
  // A maximized child's buttons are in the menu bar, hence HTMENU and not HTCAPTION.
  if ((message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN) && wParam == HTMENU) {
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (!HitTest(pt)) return DispatchToChildren(message, wParam, lParam, pResult);
    // A greyed button still consumes the press, so the menu bar does not react to it.
    if (IsGreyed()) return 7;
    if (message == WM_NCLBUTTONDOWN) OnButtonDown(pt.x, pt.y);
    else SendCommand(1, pt.x, pt.y);
    return 7;
  }
  // Goes straight to the caption control class, so the stop flag that ScxButtonMsgFilter adds to
  // handled presses is not added here.
  return SECCaptionControlMsgFilter::ProcessMessage(message, wParam, lParam, pResult);
}

// ---- caption double-click and context menu -------------------------------------------------------------

int ScxCaptionNCRDBLClkFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NCRBUTTONDBLCLK && wParam == HTCAPTION && m_pWnd && m_pWnd->m_hWnd) {
    // The toggle may destroy the frame and this filter, so no member is touched after it.
    SendToggle(m_pWnd->m_hWnd);
    return kHandledAndStop;
  }
  return DispatchToChildren(message, wParam, lParam, pResult);
}

int ScxNCRDBLClkMDIMaxChildMsgFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_NCRBUTTONDBLCLK) return 0;
  auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pWnd);
  if (!frame || !frame->m_hWnd) return 0;
  BOOL maximized = FALSE;
  auto* child = dynamic_cast<SECMDIChildWnd*>(frame->MDIGetActive(&maximized));
  // The child's own double-click filter decides: if it is missing or disabled, the frame does not
  // toggle the child either.
  SECMsgFilter* own = maximized && child && child->m_pMsgFilter
                          ? child->m_pMsgFilter->FindFilter(SEC_FILTER_NCRDBLCLK, nullptr, -1)
                          : nullptr;
  if (!own || !own->IsEnabled()) return 0;
  // With the child maximized, the menu bar stands in for its caption.
  if (wParam == HTMENU) {
    SendToggle(child->m_hWnd);
    return kHandledAndStop;
  }
  return DispatchToChildren(message, wParam, lParam, pResult);
}

int ScxContextMenuFilter::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Responds on release, not on press. The message carries screen coordinates, which is what the
  // menu needs, so they go into the record unchanged.
  if (message == WM_NCRBUTTONUP && wParam == HTCAPTION && m_pWnd && m_pWnd->m_hWnd) {
    ScxCommandRecord record;
    record.hWnd = m_pWnd->m_hWnd;
    record.x = GET_X_LPARAM(lParam);
    record.y = GET_Y_LPARAM(lParam);
    record.nState = -1;
    SendSysCommandEx(record.hWnd, SCX_CONTEXTMENU, record);
    return kHandledAndStop;
  }
  return DispatchToChildren(message, wParam, lParam, pResult);
}

}  // namespace nsSysCommandEx
