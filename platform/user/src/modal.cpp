// The program's modal windows: whose window a modal window belongs to, and
// how it holds every other window of the program while it is up (see
// ModalHold in <platform/winuser.h>).
#include "window_internal.h"

#include <algorithm>
#include <mutex>
#include <utility>

using namespace quilex::user;

namespace {
// The holds that are up, oldest first, with their threads.
std::mutex g_holdsLock;
std::vector<std::pair<DWORD, ModalHold*>> g_holds;

ModalHold* InnermostOf(DWORD thread) {
  std::lock_guard<std::mutex> g(g_holdsLock);
  for (auto it = g_holds.rbegin(); it != g_holds.rend(); ++it)
    if (it->first == thread) return it->second;
  return nullptr;
}
}  // namespace

HWND quilex::user::ModalOwner(HWND requested) {
  HWND root = requested && IsWindow(requested) ? GetAncestor(requested, GA_ROOT) : nullptr;
  if (root && IsWindowEnabled(root)) return root;
  // the innermost modal window of the thread that is there holds the program now
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> g(g_holdsLock);
    const DWORD thread = GetCurrentThreadId();
    for (auto it = g_holds.rbegin(); it != g_holds.rend(); ++it)
      if (it->first == thread && it->second->window_) windows.push_back(it->second->window_);
  }
  for (HWND w : windows)
    if (IsWindow(w)) return w;
  return root;
}

quilex::user::ModalHold::ModalHold(HWND requested) {
  owner_ = ModalOwner(requested);
  focus_ = GetFocus();
  const DWORD thread = GetCurrentThreadId();
  // the thread's top-level windows no hold holds yet: the enabled ones, and
  // the disabled ones, which the program may enable while this is up
  std::vector<HWND> tops, disabled;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (Wnd* t : Desktop()->children)
      if (t->tid == thread && !t->destroying && !t->modalHeld)
        ((t->style & WS_DISABLED) ? disabled : tops).push_back(t->hwnd);
  }
  // every one disabled first (disabling one may disable others: a frame its
  // floating frames), then each held, to be enabled again afterwards; one
  // that was disabled stays so unless the program enables it meanwhile
  for (HWND h : tops)
    if (IsWindow(h)) EnableWindow(h, FALSE);
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (const auto& [list, state] : {std::pair{&tops, 1}, std::pair{&disabled, 2}})
      for (HWND h : *list)
        if (Wnd* w = WndOf(h); w && !w->modalHeld) {
          w->modalHeld = uint8_t(state);
          held_.push_back(h);
        }
  }
  ownerHeld_ = owner_ && std::find(held_.begin(), held_.end(), owner_) != held_.end();
  // the modal window is the one that looks active
  const HWND active = GetActiveWindow();
  for (HWND h : {owner_, active == owner_ ? nullptr : active})
    if (h && std::find(held_.begin(), held_.end(), h) != held_.end()) SendMessage(h, WM_NCACTIVATE, FALSE, 0);
  std::lock_guard<std::mutex> g(g_holdsLock);
  g_holds.emplace_back(thread, this);
}

void quilex::user::HoldIfBehindModal(HWND hWnd) {
  const DWORD thread = GetCurrentThreadId();
  std::vector<ModalHold*> holds;  // the thread's, innermost first
  {
    std::lock_guard<std::mutex> g(g_holdsLock);
    for (auto it = g_holds.rbegin(); it != g_holds.rend(); ++it)
      if (it->first == thread) holds.push_back(it->second);
  }
  if (holds.empty()) return;
  if (holds.front()->makes_) {
    holds.front()->SetWindow(hWnd);  // the modal window itself
    return;
  }
  // A window with a caption (not a menu, tool tip or drop-down list) is held
  // unless the innermost modal window owns it (directly or through windows
  // of its own): by the outermost hold whose modal window does not own it,
  // so that it takes input once the modal window it belongs to is the
  // innermost one again, and not before the last hold ends when none does.
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || (w->style & WS_CHILD) || (w->style & WS_CAPTION) != WS_CAPTION) return;
  size_t by = holds.size();  // the first hold (innermost first) whose modal window owns it
  int depth = 0;
  for (Wnd* o = WndOf(w->owner); o && depth < 32 && by > 0; o = WndOf(o->owner), ++depth)
    for (size_t i = 0; i < by; ++i)
      if (holds[i]->window_ == o->hwnd) by = i;
  if (by == 0) return;
  ModalHold* hold = holds[by - 1];
  // afterwards it gets back the state it was made in: one made disabled
  // stays disabled
  w->modalHeld = (w->style & WS_DISABLED) ? 2 : 1;
  w->style |= WS_DISABLED;
  hold->held_.push_back(hWnd);
}

HWND quilex::user::ModalHold::OwnerNamed(HWND requested) const {
  return requested && IsWindow(requested) && GetAncestor(requested, GA_ROOT) == owner_ ? requested : owner_;
}

quilex::user::ModalHold::~ModalHold() { Release(); }

void quilex::user::ModalHold::Release() {
  if (released_) return;
  released_ = true;
  work_.Release();
  {
    std::lock_guard<std::mutex> g(g_holdsLock);
    g_holds.erase(std::remove_if(g_holds.begin(), g_holds.end(), [this](const auto& h) { return h.second == this; }),
                  g_holds.end());
    for (ModalMousePass* pass : passes_) pass->hold_ = nullptr;
    passes_.clear();
  }
  // every held window lets go first (enabling one may enable others: a
  // frame its floating frames), then each gets its state back
  std::vector<HWND> back;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (HWND h : held_)
      if (Wnd* w = WndOf(h)) {
        if (w->modalHeld == 1) back.push_back(h);
        w->modalHeld = 0;
      }
  }
  for (auto it = back.rbegin(); it != back.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  // the window that is active again looks it, with the focus it had
  const HWND active = GetActiveWindow();
  if (!active || !IsWindowEnabled(active) || std::find(back.begin(), back.end(), active) == back.end()) return;
  SendMessage(active, WM_NCACTIVATE, TRUE, 0);
  if (!GetFocus() && focus_ && IsWindow(focus_) && (focus_ == active || IsChild(active, focus_))) SetFocus(focus_);
}

quilex::user::ModalMousePass::ModalMousePass(std::function<bool(HWND)> admits) : admits_(std::move(admits)) {
  std::lock_guard<std::mutex> g(g_holdsLock);
  const DWORD thread = GetCurrentThreadId();
  for (auto it = g_holds.rbegin(); it != g_holds.rend(); ++it)
    if (it->first == thread) {
      hold_ = it->second;
      hold_->passes_.push_back(this);
      break;
    }
}

quilex::user::ModalMousePass::~ModalMousePass() {
  std::lock_guard<std::mutex> g(g_holdsLock);
  if (!hold_) return;
  auto& passes = hold_->passes_;
  passes.erase(std::remove(passes.begin(), passes.end(), this), passes.end());
}

bool quilex::user::TakesMouse(HWND hWnd) {
  if (TakesInput(hWnd)) return true;
  ModalHold* hold = InnermostOf(GetWindowThreadProcessId(hWnd, nullptr));
  if (!hold) return false;
  // only a window enabled itself, in a top-level window that this hold holds
  HWND top = GetAncestor(hWnd, GA_ROOT);
  if (std::find(hold->held_.begin(), hold->held_.end(), top) == hold->held_.end()) return false;
  {
    // not one the program has disabled itself
    LockedWnd t(top);
    if (!t || t->modalHeld != 1) return false;
  }
  for (HWND h = hWnd; h && h != top; h = GetAncestor(h, GA_PARENT))
    if (!IsWindowEnabled(h)) return false;
  std::vector<ModalMousePass*> passes;
  {
    std::lock_guard<std::mutex> g(g_holdsLock);
    passes = hold->passes_;
  }
  for (const ModalMousePass* pass : passes)
    if (pass->Admits(hWnd)) return true;
  return false;
}
