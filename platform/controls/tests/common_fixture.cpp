/*
 * Gives tests a parent window that logs the WM_NOTIFY messages of its child controls and replies
 * as told. SetUp resets the static log and reply settings and creates that window, so it has to
 * run before MakeIn, which places controls inside it. SinkProc is a plain callback with no test
 * object, hence the static state it shares with the tests.
 */
#include "common_fixture.h"

namespace qxtest {

std::vector<Note> CommonTest::notes;
UINT CommonTest::refuse = 0;
LRESULT CommonTest::answer = 0;
std::function<void(UINT)> CommonTest::onNote;

namespace {
LRESULT CALLBACK SinkProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    Note n{hdr->code};
    char cls[64] = {};
    GetClassName(hdr->hwndFrom, cls, sizeof cls);
    // NMTREEVIEW is read only once class and code both match, since other notifications may carry
    // a shorter structure.
    if (std::string(cls) == WC_TREEVIEW &&
        (hdr->code == TVN_SELCHANGING || hdr->code == TVN_SELCHANGED || hdr->code == TVN_ITEMEXPANDING ||
         hdr->code == TVN_ITEMEXPANDED || hdr->code == TVN_DELETEITEM)) {
      auto* tv = reinterpret_cast<NMTREEVIEW*>(l);
      n.action = tv->action;
      n.oldItem = tv->itemOld.hItem;
      n.newItem = tv->itemNew.hItem;
      n.newParam = tv->itemNew.lParam;
    }
    CommonTest::notes.push_back(n);
    // Runs after the note is logged and before `refuse` is compared, so a callback can still
    // change the reply.
    if (CommonTest::onNote) CommonTest::onNote(hdr->code);
    return hdr->code == CommonTest::refuse ? CommonTest::answer : 0;
  }
  return DefWindowProc(h, m, w, l);
}
}  // namespace

void CommonTest::SetUp() {
  ControlsTest::SetUp();
  // Statics outlive a test, so leftovers would reach the next one.
  notes.clear();
  refuse = 0;
  answer = 0;
  onNote = nullptr;
  WNDCLASS wc{};
  wc.lpfnWndProc = SinkProc;
  wc.lpszClassName = "QxSink";
  wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
  RegisterClass(&wc);
  RECT rc;
  GetClientRect(host_, &rc);
  sink_ = CreateWindowEx(0, "QxSink", "", WS_CHILD | WS_VISIBLE, 0, 0, rc.right, rc.bottom, host_, nullptr, nullptr,
                         nullptr);
}

HWND CommonTest::MakeIn(const char* cls, DWORD style, int x, int y, int w, int h, int id) {
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, sink_, (HMENU)(INT_PTR)id, nullptr,
                        nullptr);
}

}  // namespace qxtest
