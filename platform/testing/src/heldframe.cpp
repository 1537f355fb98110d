/*
 * Gives tests real windows to click and type at: an MFC frame with menu, accelerators, docked
 * toolbar, button and edit box, and a plain Win32 window made without MFC. What reaches them is
 * kept in commands, inputs and presses, for the test to read afterwards. CentreOf and WhereHit
 * turn a window into the screen point to aim at.
 */
#include <platform/testing/heldframe.h>

#include <algorithm>

namespace quilex::testing {

// The ranges leave out WM_MOUSEMOVE, one below WM_LBUTTONDOWN, so moving the pointer counts
// nothing. A counted message is still handled as usual.
LRESULT InputCountingEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_LBUTTONDOWN && message <= WM_MOUSEWHEEL))
    ++inputs;
  return CEdit::WindowProc(message, wParam, lParam);
}

BEGIN_MESSAGE_MAP(HeldFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND_RANGE(0x8000, 0xDFFF, OnCommandRange)
END_MESSAGE_MAP()

BOOL HeldFrame::Make(const RECT& rect, LPCTSTR title) {
  if (!Create(nullptr, title, WS_OVERLAPPEDWINDOW, rect)) return FALSE;
  CMenu menu;
  if (!menu.LoadMenu(resource_)) return FALSE;
  SetMenu(&menu);
  // The frame uses this handle from now on; without Detach the CMenu's destructor would destroy
  // the menu on return.
  menu.Detach();
  if (!LoadAccelTable(MAKEINTRESOURCE(resource_))) return FALSE;
  ShowWindow(SW_SHOW);
  RecalcLayout();
  UpdateWindow();
  return TRUE;
}

bool HeldFrame::Ran(UINT id) const { return std::find(commands.begin(), commands.end(), id) != commands.end(); }

int HeldFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC) ||
      !toolbar.LoadToolBar(resource_))
    return -1;
  // Both the bar and the frame have to allow docking before DockControlBar.
  toolbar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&toolbar);
  if (!push.Create("Push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 600, 120, 630), this, push_) ||
      !edit.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(140, 600, 300, 626),
                     this, 300))
    return -1;
  return 0;
}

void HeldFrame::OnCommandRange(UINT id) { commands.push_back(id); }

namespace {
LRESULT CALLBACK FreeWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // 1 is the id the button gets through its HMENU argument. The user data is still null while the
  // window is being created, hence the check.
  if (msg == WM_COMMAND && LOWORD(wp) == 1 && HIWORD(wp) == BN_CLICKED)
    if (auto* self = reinterpret_cast<FreeWindow*>(GetWindowLongPtr(h, GWLP_USERDATA))) ++self->presses;
  return DefWindowProc(h, msg, wp, lp);
}
}  // namespace

FreeWindow::FreeWindow(const RECT& rect, LPCTSTR title) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FreeWindowProc;
  wc.lpszClassName = "QuilexFreeWindow";
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  RegisterClass(&wc);  // once a process; later calls fail harmlessly
  window = CreateWindowEx(0, wc.lpszClassName, title, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
  if (!window) return;
  SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  button = CreateWindowEx(0, "Button", "Free", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 30, window, (HMENU)1,
                          nullptr, nullptr);
  UpdateWindow(window);
}

FreeWindow::~FreeWindow() {
  if (IsWindow(window)) DestroyWindow(window);
}

POINT CentreOf(HWND hWnd) {
  RECT r{};
  GetWindowRect(hWnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

POINT WhereHit(HWND hWnd, LRESULT hit) {
  RECT r{};
  GetWindowRect(hWnd, &r);
  // Asks the window itself about every second pixel of its top strip, from the right: with top 100
  // and a tall window, y runs 101, 103 and so on to 139. (-1, -1) means that no point answered
  // with hit.
  for (int y = r.top + 1; y < std::min<int>(r.bottom, r.top + 40); y += 2)
    for (int x = r.right - 2; x > r.left; x -= 2)
      if (SendMessage(hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) return POINT{x, y};
  return POINT{-1, -1};
}

}  // namespace quilex::testing
