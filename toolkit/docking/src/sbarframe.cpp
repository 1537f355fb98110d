// SECFrameBar, SECDialogBar and the toolkit's registered messages.
#include <toolkit/sbarframe.h>

#include <toolkit/sbarinfo.h>

#include <platform/resources.h>

#include <cstring>
#include <string>

namespace quilex::controls {
// Called from SECDialogBar::Create once the bar window exists and before the template's items are
// made, because those items may use window classes that this call registers.
void RegisterClasses();
}

IMPLEMENT_DYNCREATE(SECFrameBar, SECControlBar)

BEGIN_MESSAGE_MAP(SECFrameBar, SECControlBar)
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

// A frame bar's keys belong to the frame it hosts: the plain window rule.
BOOL SECFrameBar::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

// While floating, the click activates the top-level window behind the floating frame, or the
// floating frame itself if it has no parent. MA_ACTIVATE then lets the click through to the bar. A
// docked bar keeps the default handling.
int SECFrameBar::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  if (IsFloating()) {
    if (CWnd* top = GetTopLevelParent()) {
      CWnd* owner = top->GetParent() ? top->GetParent()->GetTopLevelParent() : nullptr;
      (owner ? owner : top)->SetActiveWindow();
    }
    return MA_ACTIVATE;
  }
  return int(Default());
}

IMPLEMENT_SERIAL(SECDialogBar, SECControlBar, 0)

SECDialogBar::SECDialogBar()
    : m_sizeDialog(0, 0), m_lpszTemplate(nullptr), m_pOccDialogInfo(nullptr), m_lpszCreatingTemplate(nullptr) {}

// The window has to go here, while this class's overrides still apply. Once the base destructor
// runs, virtual calls no longer reach them.
SECDialogBar::~SECDialogBar() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Builds the dialog by hand: the bar window comes first, then one child window per template item,
// then the initialisation steps. FALSE means that nothing usable was created.
BOOL SECDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, DWORD dwExStyle, UINT nID) {
  quilex::DialogTemplate t;
  if (!pParentWnd || !lpszTemplateName || !quilex::LoadDialogTemplate(lpszTemplateName, t)) return FALSE;
  m_dwStyle = nStyle & CBRS_ALL;
  m_dwExStyle = dwExStyle;
  // the creation is offered to PreCreateWindow first, which may refuse it
  CREATESTRUCT cs{};
  cs.style = nStyle | WS_CHILD;
  // The class must be registered before CWnd::Create names it below.
  AfxRegisterControlBarClasses();
  cs.lpszClass = AFX_WNDCONTROLBAR42;
  cs.hwndParent = pParentWnd->m_hWnd;
  if (!PreCreateWindow(cs)) return FALSE;
  // a template name is kept as a copy: the caller's text may not outlive the bar
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_strTemplate.Empty();
    m_lpszTemplate = lpszTemplateName;
  } else {
    m_strTemplate = lpszTemplateName;
    m_lpszTemplate = m_strTemplate;
  }
  m_lpszCreatingTemplate = m_lpszTemplate;
  const LONG units = GetDialogBaseUnits();
  const int bx = LOWORD(units), by = HIWORD(units);
  // Dialog units are quarters of the base width and eighths of the base height. With base units of
  // 8 x 16, the point (10, 20) becomes (20, 40) pixels.
  auto map = [&](int x, int y) { return CPoint(MulDiv(x, bx, 4), MulDiv(y, by, 8)); };
  const CPoint size = map(t.cx, t.cy);
  m_sizeDialog = CSize(size.x, size.y);
  // The CBRS bits are already kept in m_dwStyle and are no window style. WS_VISIBLE is held back
  // so that the bar stays hidden until its children are complete; the last SetWindowPos applies
  // the caller's choice.
  const DWORD window = ((nStyle & ~DWORD(CBRS_ALL)) | WS_CHILD | WS_CLIPSIBLINGS) & ~DWORD(WS_CAPTION | WS_VISIBLE);
  if (!CWnd::Create(AFX_WNDCONTROLBAR42, nullptr, window, CRect(0, 0, size.x, size.y), pParentWnd, nID, nullptr)) {
    m_lpszCreatingTemplate = nullptr;
    return FALSE;
  }
  quilex::controls::RegisterClasses();
  HFONT font = HFONT(::GetStockObject(DEFAULT_GUI_FONT));
  for (const auto& item : t.items) {
    // Both corners are converted and then subtracted, so neighbouring items still meet after
    // rounding. With a base width of 7, x = 2 and cx = 1 give edges 4 and 5, a width of 1, where
    // converting cx alone would give 2.
    const CPoint tl = map(item.x, item.y), br = map(item.x + item.cx, item.y + item.cy);
    std::string title;
    // An ordinal title names a resource, not a text, so such an item starts with an empty title.
    if (item.title.present && !item.title.isOrdinal) title = item.title.text;
    HWND c =
        ::CreateWindowEx(item.exStyle, quilex::DialogItemClassName(item).c_str(), title.c_str(), item.style | WS_CHILD,
                         tl.x, tl.y, br.x - tl.x, br.y - tl.y, m_hWnd, HMENU(UINT_PTR(item.id)), nullptr, nullptr);
    if (c) ::SendMessage(c, WM_SETFONT, WPARAM(font), FALSE);
  }
  m_lpszCreatingTemplate = nullptr;
  // the dialog's own initialisation (OLE controls have no server here)
  SendMessage(WM_INITDIALOG, 0, 0);
  // the template's initialisation data (combo-box and list-box items)
  if (!ExecuteDlgInit(m_lpszTemplate)) {
    // Destroying the bar takes the child windows created above with it.
    DestroyWindow();
    return FALSE;
  }
  RecordChildRects();
  SetWindowPos(nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                   ((nStyle & WS_VISIBLE) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  m_szFloat = m_szHorzDock = m_szVertDock = m_sizeDialog;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

// The dialog's push buttons follow the command route like a dialog bar's.
void SECDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  SECControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  CCmdUI state;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(c);
    // Items without a positive id, such as plain static texts, cannot be matched to a command.
    if (id <= 0) continue;
    char cls[32] = {0};
    ::GetClassName(c, cls, sizeof cls);
    // The two lowest button types are the push buttons. Check boxes, radio buttons and other
    // controls are still offered for update, but are not disabled for lack of a handler.
    const bool push =
        std::strcmp(cls, "Button") == 0 && (::GetWindowLong(c, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
    state.m_nID = UINT(id);
    state.m_pOther = CWnd::FromHandle(c);
    state.DoUpdate(pTarget, bDisableIfNoHndler && push);
  }
}

void SECDialogBar::GetBarInfo(SECControlBarInfo* pInfo) {
  // The record has room for a numeric id only, so a template loaded by name is stored as 0.
  pInfo->m_nResourceID = IS_INTRESOURCE(m_lpszTemplate) ? UINT(UINT_PTR(m_lpszTemplate)) : 0;
  SECControlBar::GetBarInfo(pInfo);
}

const char* const g_SECRegisteredMessageNames[5] = {"WM_SECGETMENU", "WM_BARNOTIFY", "WM_TOOLBARSTYLECHANGING",
                                                    "WM_SEC_MENUPROD", "WM_NODELAYHIDE"};

// The same name yields the same number throughout the session, so separate modules can agree on a
// message by its text. 0 means that registration failed.
UINT SECGetRegisteredMessage(LPCTSTR lpszName) { return ::RegisterWindowMessage(lpszName); }
