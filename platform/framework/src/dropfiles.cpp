// Dropped files: the windows that take them, the drop handles and their
// paths, and a frame's handling of a drop.
#include <platform/views.h>

#include <platform/mbstring.h>
#include <platform/paint.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {
struct Drop {
  std::vector<std::string> paths;
  POINT pt{0, 0};
};
std::mutex g_mutex;
std::set<HWND> g_accepting;
std::map<HDROP, Drop> g_drops;
uintptr_t g_nextDrop = 1;
}  // namespace

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (fAccept) g_accepting.insert(hWnd);
  else g_accepting.erase(hWnd);
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_drops.find(hDrop);
  if (it == g_drops.end()) return 0;
  const auto& paths = it->second.paths;
  if (iFile == 0xFFFFFFFF) return (UINT)paths.size();
  if (iFile >= paths.size()) return 0;
  const std::string& p = paths[iFile];
  if (!lpszFile) return (UINT)p.size();  // the length without the terminating NUL
  return (UINT)quilex::CopyWholeChars(lpszFile, cch, p);
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_drops.find(hDrop);
  if (it == g_drops.end() || !lppt) return FALSE;
  *lppt = it->second.pt;
  return TRUE;
}

void DragFinish(HDROP hDrop) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_drops.erase(hDrop);
}

namespace quilex::framework {
BOOL AcceptsFiles(HWND hWnd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_accepting.count(hWnd) != 0;
}

BOOL DropFiles(HWND hWnd, const std::vector<std::string>& paths, POINT pt) {
  if (!::IsWindow(hWnd) || !AcceptsFiles(hWnd)) return FALSE;
  HDROP h;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    h = (HDROP)(g_nextDrop++);
    g_drops[h] = Drop{paths, pt};
  }
  ::SendMessage(hWnd, WM_DROPFILES, (WPARAM)h, 0);
  DragFinish(h);  // a handler that did not free it leaves nothing behind
  return TRUE;
}
}  // namespace quilex::framework

void CFrameWnd::OnDropFiles(HDROP hDropInfo) {
  // the frame comes to the front and every file opens as a document
  SetActiveWindow();
  CWinApp* app = AfxGetApp();
  UINT n = ::DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n && app; ++i) {
    UINT len = ::DragQueryFile(hDropInfo, i, nullptr, 0);
    std::string name(len + 1, '\0');
    ::DragQueryFile(hDropInfo, i, name.data(), len + 1);
    name.resize(len);
    app->OpenDocumentFile(name.c_str());
  }
  ::DragFinish(hDropInfo);
}
