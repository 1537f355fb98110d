// Drawn menus inside the painting layer: the layout and drawing of menu bars
// and pop-up menus (menubar.cpp) and the menu loop with its pop-up windows
// (menuloop.cpp).
#pragma once

#include <platform/menu.h>
#include <platform/paint.h>

#include <string>
#include <vector>

namespace quilex::menus {

// One item as the drawing reads it.
struct ItemView {
  UINT type = 0, state = 0, id = 0;
  HMENU sub = nullptr;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr, checked = nullptr, unchecked = nullptr;
  std::string label, accel;  // the text split at the first tab
  bool separator() const { return (type & MFT_SEPARATOR) != 0; }
  bool grayed() const { return (state & MFS_GRAYED) != 0; }
  bool ownerDraw() const { return (type & MFT_OWNERDRAW) != 0; }
};
std::vector<ItemView> ReadItems(HMENU menu);
// The shared radio dot (monochrome, check-mark size, black dot on white).
HBITMAP MakeRadioDot();

// Popup geometry (client coordinates of the pop-up window).
inline constexpr int kPopupBorder = 3;
inline constexpr int kSeparatorHeight = 9;
inline constexpr int kCheckColumn = 18;
inline constexpr int kArrowColumn = 16;
inline constexpr int kAccelGap = 12;
inline constexpr int kBarPadding = 6;  // each side of a bar item's text

struct PopupLayout {
  std::vector<ItemView> items;
  std::vector<RECT> rects;     // one per item
  std::vector<int> accelLeft;  // per item: where its column's accelerators start
  std::vector<int> barBreaks;  // x of the vertical lines between columns (MF_MENUBARBREAK)
  SIZE size{};
};
// Measures the menu's items (WM_MEASUREITEM to `owner` for owner-drawn ones).
PopupLayout LayoutPopup(HMENU menu, HWND owner);
// Draws the whole pop-up (hot: the highlighted item, -1 none).
void DrawPopup(HDC dc, HMENU menu, const PopupLayout& l, int hot, HWND owner);

// The menu bar of a top-level window, in window coordinates.
struct BarLayout {
  std::vector<ItemView> items;
  std::vector<RECT> rects;
  RECT bar{};  // the whole bar
  int rows = 0;
};
// The bar's rectangle starts at `origin` (window coordinates) and is `width` wide.
BarLayout LayoutBar(HWND hwnd, HMENU menu, POINT origin, int width);
// The bar of a window as it is now (empty when it has none).
BarLayout BarOf(HWND hwnd);
// The bar's height for a window `windowWidth` wide with this style.
int BarHeight(HWND hwnd, HMENU menu, int windowWidth);
// How a bar item is shown: hot in keyboard mode (raised) or open (sunken).
struct BarState {
  int hot = -1;
  bool open = false;
};
void SetBarState(HWND hwnd, BarState s);
BarState GetBarState(HWND hwnd);
void DrawBar(HDC windowDC, HWND hwnd, const BarLayout& l);
// Draws the bar of a window now (after a hot change).
void RedrawBar(HWND hwnd);
// The frame size left and right of the bar (and above it with the caption).
int FrameOf(HWND hwnd);

// The window's default handling of menu messages (keys, presses on the bar
// and the system-menu icon, WM_SYSCOMMAND SC_KEYMENU/SC_MOUSEMENU, the frame
// calculation and hit test of the bar).  True when handled.
bool DefaultMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Installs the menu loop behind TrackPopupMenu and EndMenu.
void Install();
// Forgets a window's bar state when it goes.
void Forget(HWND h);

}  // namespace quilex::menus
