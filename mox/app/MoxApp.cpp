// The application object: shows the main dialog modally and ends with it;
// its message filter gives the dialog its keyboard accelerators.
#include <mox/MoxDlg.h>

#include <platform/commctrl.h>
#include <platform/resources.h>
#include <platform/views.h>

#include "../../resources/mox/resource.h"

extern "C" bool quilex_resources_mox_ui_mox();

HWND MoxApp::s_hDlgWnd = nullptr;
HACCEL MoxApp::s_hAccel = nullptr;

void quilex::mox::RegisterResources() {
  static const bool done = quilex_resources_mox_ui_mox();
  (void)done;
}

MoxApp::MoxApp() : CWinApp("Mox") {}

std::unique_ptr<quilex::mox::ServerLink> MoxApp::MakeServerLink() {
  return std::make_unique<quilex::mox::QuilClientLink>();
}

BOOL MoxApp::InitInstance() {
  quilex::mox::RegisterResources();
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), 0xFF};
  InitCommonControlsEx(&icc);
  s_hAccel = ::LoadAccelerators(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_ACCELERATOR));
  AfxEnableControlContainer();
  SetRegistryKey("Quilex Inc");
  std::unique_ptr<quilex::mox::ServerLink> link = MakeServerLink();
  {
    MoxDlg dlg(*link);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
  }
  s_hDlgWnd = nullptr;
  if (s_hAccel) ::DestroyAcceleratorTable(s_hAccel);
  s_hAccel = nullptr;
  return FALSE;  // the program ends with the dialog
}

BOOL MoxApp::ProcessMessageFilter(int code, LPMSG lpMsg) {
  if (code < 0) return CWinApp::ProcessMessageFilter(code, lpMsg);
  // Only the main dialog's own keys: not those typed into a dialog it opened,
  // nor those that move through an open menu (arrows, Space, Enter).
  if (code != MSGF_MENU && s_hDlgWnd && s_hAccel && lpMsg &&
      (lpMsg->hwnd == s_hDlgWnd || ::IsChild(s_hDlgWnd, lpMsg->hwnd)) &&
      ::TranslateAccelerator(s_hDlgWnd, s_hAccel, lpMsg))
    return TRUE;
  return CWinApp::ProcessMessageFilter(code, lpMsg);
}
