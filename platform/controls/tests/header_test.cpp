// The header control: items, layout, hit testing, divider drags and clicks
// with their notifications, drawing.
#include "fixture.h"

#include <platform/commctrl.h>

#include <map>
#include <string>
#include <vector>

namespace off = quilex::offscreen;
using qxtest::ControlsTest;
using qxtest::MatchesReference;

namespace {

// Drives a header control inside a parent window that records the notifications it gets, then
// compares that record with an expected list. MakeHeader fills and places a header and clears the
// record last, so a test sees only what its own steps cause. Input goes in through the offscreen
// backend, the control reports to ParentProc, and the answer found in g_answers goes back, which
// is how a test vetoes a change or stops a drag. Both globals are shared by the window procedure
// and the tests, so they are cleared between steps.
struct HdrNote {
  UINT code;
  int item;
  int width;  // pitem->cxy when the notification carries a width, else -1
  bool operator==(const HdrNote&) const = default;
};
// Notification codes are small negative numbers kept in a UINT, so subtracting from 0u prints a
// readable value: a code of 0u - 300u shows as 300.
std::ostream& operator<<(std::ostream& os, const HdrNote& n) {
  return os << "{" << (int)(0u - n.code) << " item " << n.item << " width " << n.width << "}";
}

std::vector<HdrNote> g_notes;
// A code without an entry is answered with 0, which lets the control go ahead.
std::map<UINT, LRESULT> g_answers;  // what the parent answers to a code

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    // Each WM_NOTIFY is read as an NMHEADER, so the parent may hold only children whose
    // notifications have that layout.
    auto* nm = reinterpret_cast<NMHEADER*>(l);
    // The pointer is tested before the mask, since a notification may carry no item; a click is
    // then logged with width -1.
    int width = nm->pitem && (nm->pitem->mask & HDI_WIDTH) ? nm->pitem->cxy : -1;
    g_notes.push_back({nm->hdr.code, nm->iItem, width});
    // Looked up with find, because operator[] would add an entry for each code that arrives.
    auto it = g_answers.find(nm->hdr.code);
    return it == g_answers.end() ? 0 : it->second;
  }
  return DefWindowProc(h, m, w, l);
}

class HeaderTest : public ControlsTest {
 protected:
  void SetUp() override {
    // The base goes first: host_ has to exist before the parent can be made inside it.
    ControlsTest::SetUp();
    g_notes.clear();
    g_answers.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "QxHeaderParent";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    RECT rc;
    GetClientRect(host_, &rc);
    // The parent covers the whole client area of the host, so a header at 0,0 also sits at the
    // host's corner in the reference image.
    parent_ = CreateWindowEx(0, "QxHeaderParent", "", WS_CHILD | WS_VISIBLE, 0, 0, rc.right, rc.bottom, host_, nullptr,
                             nullptr, nullptr);
  }
  // A header of three columns "Name" 80 (left), "Size" 60 (right), "Kind" 70 (centre).
  HWND MakeHeader(DWORD style) {
    // The window class must be registered before CreateWindowEx can find WC_HEADER.
    quilex::controls::RegisterClasses();
    HWND h = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 260, 10, parent_, (HMENU)(INT_PTR)7,
                            nullptr, nullptr);
    // The wrapper takes over an existing window, so a test that makes several headers must call
    // Detach before the next MakeHeader.
    hdr_.Attach(h);
    struct Col {
      const char* text;
      int width;
      int fmt;
    } cols[] = {{"Name", 80, HDF_LEFT}, {"Size", 60, HDF_RIGHT}, {"Kind", 70, HDF_CENTER}};
    for (int i = 0; i < 3; ++i) {
      HDITEM it{};
      it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
      it.pszText = const_cast<LPSTR>(cols[i].text);
      it.cxy = cols[i].width;
      it.fmt = cols[i].fmt | HDF_STRING;
      EXPECT_EQ(hdr_.InsertItem(i, &it), i);
    }
    // the parent places it as the layout asks
    RECT area{0, 0, 260, 120};
    WINDOWPOS wp{};
    // HDLAYOUT holds pointers, so Layout writes its results straight into area and wp.
    HDLAYOUT lay{&area, &wp};
    EXPECT_TRUE(hdr_.Layout(&lay));
    SetWindowPos(h, wp.hwndInsertAfter, wp.x, wp.y, wp.cx, wp.cy, wp.flags);
    // Drops whatever filling and placing the header has logged.
    g_notes.clear();
    return h;
  }
  int Width(int i) {
    HDITEM it{};
    it.mask = HDI_WIDTH;
    EXPECT_TRUE(hdr_.GetItem(i, &it));
    return it.cxy;
  }
  POINT Screen(int x, int y) { return At(hdr_.m_hWnd, x, y); }
  void TearDown() override {
    // Detached before the base tears the windows down, so the wrapper does not keep the handle of
    // a destroyed window.
    hdr_.Detach();
    ControlsTest::TearDown();
  }

  HWND parent_ = nullptr;
  CHeaderCtrl hdr_;
};

TEST_F(HeaderTest, ItemsLayoutAndHitTesting) {
  HWND h = MakeHeader(HDS_BUTTONS);
  EXPECT_EQ(hdr_.GetItemCount(), 3);

  // the layout takes the header's height off the top of the area
  RECT area{5, 10, 205, 150};
  WINDOWPOS wp{};
  HDLAYOUT lay{&area, &wp};
  ASSERT_TRUE(hdr_.Layout(&lay));
  EXPECT_EQ(wp.hwnd, h);
  EXPECT_EQ(wp.x, 5);
  EXPECT_EQ(wp.y, 10);
  EXPECT_EQ(wp.cx, 200);
  // The header was created 10 high; a larger answer shows that the height comes from the control
  // and not from the window's present size.
  EXPECT_GT(wp.cy, 10);
  EXPECT_EQ(area.top, 10 + wp.cy);
  EXPECT_EQ(area.bottom, 150);

  RECT r{};
  ASSERT_TRUE(hdr_.GetItemRect(1, &r));
  // Item 1 starts where the 80 wide item 0 ends and is 60 wide: 80 to 140.
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.right, 140);
  EXPECT_FALSE(hdr_.GetItemRect(3, &r));

  struct Hit {
    int x, y;
    int item;
    UINT flags;
  };
  const int mid = wp.cy / 2;
  // The dividers are at 80, 140 and 210. A divider belongs to the item on its left and is hit from
  // both sides, so 79 and 83 both give item 0. 240 is past the last item but inside the 260 wide
  // header, while 300 is outside it.
  const Hit hits[] = {
      {10, mid, 0, HHT_ONHEADER},  {100, mid, 1, HHT_ONHEADER},  {79, mid, 0, HHT_ONDIVIDER},
      {83, mid, 0, HHT_ONDIVIDER}, {137, mid, 1, HHT_ONDIVIDER}, {240, mid, -1, HHT_NOWHERE},
      {10, -3, -1, HHT_ABOVE},     {300, mid, -1, HHT_TORIGHT},
  };
  for (const Hit& t : hits) {
    HDHITTESTINFO ht{};
    ht.pt = {t.x, t.y};
    EXPECT_EQ(hdr_.HitTest(&ht), t.item) << t.x << "," << t.y;
    EXPECT_EQ(ht.iItem, t.item);
    EXPECT_EQ(ht.flags, t.flags) << t.x << "," << t.y;
  }

  // get and set, the change offered to the parent first
  char buf[8];
  HDITEM it{};
  it.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
  it.pszText = buf;
  // The size counts the terminating null, so 3 leaves room for two letters of "Size".
  it.cchTextMax = 3;  // cut to fit
  ASSERT_TRUE(hdr_.GetItem(1, &it));
  EXPECT_STREQ(buf, "Si");
  EXPECT_EQ(it.fmt & HDF_JUSTIFYMASK, HDF_RIGHT);
  EXPECT_EQ(it.cxy, 60);
  HDITEM set{};
  set.mask = HDI_WIDTH;
  set.cxy = 90;
  // TRUE from the parent vetoes the change, so SetItem fails and the width stays 60.
  g_answers[HDN_ITEMCHANGING] = TRUE;
  EXPECT_FALSE(hdr_.SetItem(1, &set));
  EXPECT_EQ(Width(1), 60);
  g_answers.clear();
  EXPECT_TRUE(hdr_.SetItem(1, &set));
  EXPECT_EQ(Width(1), 90);
  // The refused call logs only HDN_ITEMCHANGING, the accepted one logs the pair, and the reads
  // made by Width add nothing.
  EXPECT_EQ(g_notes,
            (std::vector<HdrNote>{{HDN_ITEMCHANGING, 1, 90}, {HDN_ITEMCHANGING, 1, 90}, {HDN_ITEMCHANGED, 1, 90}}));

  // deletion, bad indexes
  EXPECT_TRUE(hdr_.DeleteItem(0));
  EXPECT_FALSE(hdr_.DeleteItem(5));
  // Two items are left after the deletion, so index 2 has become invalid.
  EXPECT_FALSE(hdr_.GetItem(2, &it));
  EXPECT_EQ(hdr_.GetItemCount(), 2);
  ASSERT_TRUE(hdr_.GetItemRect(0, &r));
  // The former item 1 moves to the left edge and keeps its new width of 90.
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 90);
  HDITEM last{};
  last.mask = HDI_TEXT;
  last.pszText = const_cast<LPSTR>("End");
  EXPECT_EQ(hdr_.InsertItem(99, &last), 2);  // past the end: appended
}

TEST_F(HeaderTest, DividerDragsAndClicksNotify) {
  struct Case {
    const char* what;
    DWORD style;
    std::map<UINT, LRESULT> answers;
    std::vector<int> path;  // x positions after pressing on the first divider (x 80)
    bool escape;            // Escape before the release
    int width;              // column 0's width afterwards
    std::vector<HdrNote> notes;
  };
  // A width is the original 80 plus the mouse travel: pressing at 81 and moving to 101 gives 100.
  // Moving to -30 would give a negative width and is held at 0. Without HDS_FULLDRAG the item
  // changes once, after HDN_ENDTRACK; with it, after each HDN_TRACK.
  const std::vector<Case> cases = {
      {"drag wider, line only",
       0,
       {},
       {100, 120},
       false,
       120,
       {{HDN_BEGINTRACK, 0, 80},
        {HDN_TRACK, 0, 100},
        {HDN_TRACK, 0, 120},
        {HDN_ENDTRACK, 0, 120},
        {HDN_ITEMCHANGING, 0, 120},
        {HDN_ITEMCHANGED, 0, 120}}},
      {"full drag changes as it goes, never below zero",
       HDS_FULLDRAG,
       {},
       {60, -30},
       false,
       0,
       {{HDN_BEGINTRACK, 0, 80},
        {HDN_TRACK, 0, 60},
        {HDN_ITEMCHANGING, 0, 60},
        {HDN_ITEMCHANGED, 0, 60},
        {HDN_TRACK, 0, 0},
        {HDN_ITEMCHANGING, 0, 0},
        {HDN_ITEMCHANGED, 0, 0},
        {HDN_ENDTRACK, 0, 0}}},
      {"parent forbids the drag", 0, {{HDN_BEGINTRACK, TRUE}}, {120}, false, 80, {{HDN_BEGINTRACK, 0, 80}}},
      {"parent stops the drag",
       0,
       {{HDN_TRACK, TRUE}},
       {110, 130},
       false,
       110,
       {{HDN_BEGINTRACK, 0, 80},
        {HDN_TRACK, 0, 110},
        {HDN_ENDTRACK, 0, 110},
        {HDN_ITEMCHANGING, 0, 110},
        {HDN_ITEMCHANGED, 0, 110}}},
      {"parent refuses the new width",
       0,
       {{HDN_ITEMCHANGING, TRUE}},
       {100},
       false,
       80,
       {{HDN_BEGINTRACK, 0, 80}, {HDN_TRACK, 0, 100}, {HDN_ENDTRACK, 0, 100}, {HDN_ITEMCHANGING, 0, 100}}},
      {"Escape puts the width back",
       HDS_FULLDRAG,
       {},
       {100},
       true,
       80,
       {{HDN_BEGINTRACK, 0, 80},
        {HDN_TRACK, 0, 100},
        {HDN_ITEMCHANGING, 0, 100},
        {HDN_ITEMCHANGED, 0, 100},
        {HDN_ENDTRACK, 0, 80},
        {HDN_ITEMCHANGING, 0, 80},
        {HDN_ITEMCHANGED, 0, 80}}},
  };
  for (const Case& c : cases) {
    HWND h = MakeHeader(c.style);
    g_answers = c.answers;
    // The header needs the focus for the Escape key to reach it.
    SetFocus(h);
    POINT p = Screen(81, 5);
    off::ButtonDown(p.x, p.y);
    for (int x : c.path) {
      POINT q = Screen(x + 1, 5);  // grabbed one pixel right of the divider
      off::MoveMouse(q.x, q.y);
    }
    if (c.escape) off::Press(VK_ESCAPE);
    POINT q = Screen(c.path.back() + 1, 5);
    // The button is released even when the drag has already ended, which shows that a late release
    // adds no notification.
    off::ButtonUp(q.x, q.y);
    EXPECT_EQ(Width(0), c.width) << c.what;
    EXPECT_EQ(g_notes, c.notes) << c.what;
    EXPECT_NE(GetCapture(), h) << c.what;
    // Detach comes before DestroyWindow, leaving the wrapper free for the header of the next case.
    hdr_.Detach();
    DestroyWindow(h);
    g_notes.clear();
  }

  // clicks: only a button header reports them, and only a release on the pressed item
  HWND h = MakeHeader(HDS_BUTTONS);
  // 100 lies in "Size" (80 to 140) and 180 in "Kind" (140 to 210), so a press at a and a release
  // at b end on different items.
  POINT a = Screen(100, 5), b = Screen(180, 5);
  off::Click(a.x, a.y);
  EXPECT_EQ(g_notes, (std::vector<HdrNote>{{HDN_ITEMCLICK, 1, -1}}));
  g_notes.clear();
  // Keeps the next press from pairing with the click before it as a double click.
  off::ForgetLastClick();
  off::ButtonDown(a.x, a.y);
  off::MoveMouse(b.x, b.y);
  off::ButtonUp(b.x, b.y);
  EXPECT_TRUE(g_notes.empty());
  hdr_.Detach();
  DestroyWindow(h);
  MakeHeader(0);
  off::ForgetLastClick();
  off::Click(a.x, a.y);
  EXPECT_TRUE(g_notes.empty());
}

TEST_F(HeaderTest, RaisedItemsWithThePressedOneSunken) {
  MakeHeader(HDS_BUTTONS);
  POINT p = Screen(100, 5);
  off::ButtonDown(p.x, p.y);  // held: "Size" is drawn pressed
  // Lets the pending painting finish before the image is compared.
  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "header"));
  off::ButtonUp(p.x, p.y);
}

}  // namespace
