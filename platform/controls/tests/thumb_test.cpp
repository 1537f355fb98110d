// Scroll thumbs dragged with the mouse over long contents: every control
// that scrolls by a bar, and the parents of scroll-bar controls and
// trackbars, see the position the thumb stands for in full (the scroll
// messages carry 16 bits of it).
#include "fixture.h"

#include <platform/combobox.h>
#include <platform/commctrl.h>
#include <platform/richedit.h>
#include <platform/smallctrls.h>

#include <functional>
#include <string>
#include <vector>

namespace off = quilex::offscreen;
using qxtest::ControlsTest;

namespace {

// A log of `lines` lines of about 35 bytes.
std::string Log(int lines) {
  std::string t;
  t.reserve((size_t)lines * 36);
  char buf[64];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(buf, sizeof buf, "%s%06d  ch %02d  unit %d  %8.3f mV", i ? "\r\n" : "", i, i % 64, i % 5,
                  (i % 997) * 0.125);
    t += buf;
  }
  return t;
}

// One line of `bytes` bytes of words.
std::string LongLine(size_t bytes) {
  std::string t;
  t.reserve(bytes + 16);
  for (int i = 0; t.size() < bytes; ++i) t += (i % 7 ? "spike " : "channel ") + std::to_string(i % 100) + " ";
  t.resize(bytes);
  return t;
}

int BarPos(HWND h, int bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  GetScrollInfo(h, bar, &si);
  return si.nPos;
}

// Every control that scrolls long contents by its own bars: the thumb
// dragged to a fifth, two, three and four fifths of its track shows the
// part of the contents the thumb stands for, past 32,767 and 65,535 lines,
// items and pixels too.
TEST_F(ControlsTest, ThumbDragsInLongContentsGoWhereTheThumbIs) {
  struct Case {
    const char* what;
    int bar;
    std::function<HWND()> make;
    std::function<int(HWND)> view;  // the first line, item or pixel shown
  };
  const std::string log = Log(100000), line = LongLine(1 << 20);
  // a multi-line edit holding `text`, with `style` besides
  auto LongEdit = [&](DWORD style, const std::string& text) {
    HWND e = Make("Edit", "", ES_MULTILINE | WS_BORDER | style, 0, 0, 220, 150);
    SendMessage(e, EM_LIMITTEXT, 0, 0);
    SetWindowText(e, text.c_str());
    return e;
  };
  const Case cases[] = {
      {"multi-line edit, 100,000 lines", SB_VERT, [&] { return LongEdit(ES_AUTOVSCROLL | WS_VSCROLL, log); },
       [](HWND e) { return (int)SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0); }},
      {"multi-line edit, one line of 1 MB", SB_HORZ, [&] { return LongEdit(ES_AUTOHSCROLL | WS_HSCROLL, line); },
       [](HWND e) { return BarPos(e, SB_HORZ); }},
      {"rich edit, 100,000 lines", SB_VERT,
       [&] {
         HWND e = Make(RICHEDIT_CLASS, "", ES_MULTILINE | WS_VSCROLL | WS_BORDER, 0, 0, 220, 150);
         SendMessage(e, EM_EXLIMITTEXT, 0, 1 << 26);
         std::string t;
         for (int i = 0; i < 100000; ++i) t += std::to_string(i % 10) + "\r\n";
         SetWindowText(e, t.c_str());
         return e;
       },
       [](HWND e) { return (int)SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0); }},
      {"list box, 100,000 items", SB_VERT,
       [&] {
         HWND l = Make("ListBox", "", WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 0, 0, 220, 150);
         for (int i = 0; i < 100000; ++i) SendMessage(l, LB_ADDSTRING, 0, (LPARAM)std::to_string(i).c_str());
         return l;
       },
       [](HWND l) { return (int)SendMessage(l, LB_GETTOPINDEX, 0, 0); }},
      {"list box, 1,000,000 pixels wide", SB_HORZ,
       [&] {
         HWND l = Make("ListBox", "", WS_HSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 0, 0, 220, 150);
         SendMessage(l, LB_ADDSTRING, 0, (LPARAM) "item");
         SendMessage(l, LB_SETHORIZONTALEXTENT, 1000000, 0);
         return l;
       },
       [](HWND l) { return BarPos(l, SB_HORZ); }},
      {"list view, 70,000 items", SB_VERT,
       [&] {
         HWND v = Make(WC_LISTVIEW, "", LVS_REPORT | WS_BORDER, 0, 0, 220, 150);
         LVCOLUMN col{};
         col.mask = LVCF_TEXT | LVCF_WIDTH;
         col.cx = 150;
         col.pszText = const_cast<char*>("n");
         SendMessage(v, LVM_INSERTCOLUMN, 0, (LPARAM)&col);
         LVITEM it{};
         it.mask = LVIF_TEXT;
         for (int i = 0; i < 70000; ++i) {
           const std::string s = std::to_string(i);
           it.iItem = i;
           it.pszText = const_cast<char*>(s.c_str());
           SendMessage(v, LVM_INSERTITEM, 0, (LPARAM)&it);
         }
         return v;
       },
       [](HWND v) { return (int)SendMessage(v, LVM_GETTOPINDEX, 0, 0); }},
      {"tree view, 70,000 items", SB_VERT,
       [&] {
         HWND t = Make(WC_TREEVIEW, "", WS_BORDER, 0, 0, 220, 150);
         TVINSERTSTRUCT ins{};
         ins.hParent = TVI_ROOT;
         ins.hInsertAfter = TVI_LAST;
         ins.item.mask = TVIF_TEXT | TVIF_PARAM;
         for (int i = 0; i < 70000; ++i) {
           const std::string s = std::to_string(i);
           ins.item.pszText = const_cast<char*>(s.c_str());
           ins.item.lParam = i;
           SendMessage(t, TVM_INSERTITEM, 0, (LPARAM)&ins);
         }
         return t;
       },
       [](HWND t) {
         TVITEM it{};
         it.mask = TVIF_PARAM;
         it.hItem = (HTREEITEM)SendMessage(t, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0);
         SendMessage(t, TVM_GETITEM, 0, (LPARAM)&it);
         return (int)it.lParam;
       }},
      {"tree view, a label 100,000 pixels wide", SB_HORZ,
       [&] {
         HWND t = Make(WC_TREEVIEW, "", WS_BORDER, 0, 0, 220, 150);
         const std::string label = LongLine(16000);
         TVINSERTSTRUCT ins{};
         ins.hParent = TVI_ROOT;
         ins.hInsertAfter = TVI_LAST;
         ins.item.mask = TVIF_TEXT;
         ins.item.pszText = const_cast<char*>(label.c_str());
         SendMessage(t, TVM_INSERTITEM, 0, (LPARAM)&ins);
         return t;
       },
       [](HWND t) { return BarPos(t, SB_HORZ); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND h = c.make();
    off::Pump();
    for (double f : {0.2, 0.4, 0.6, 0.8, 0.99}) {
      const int want = quilex::testing::DragScrollThumb(h, c.bar, f);
      EXPECT_GT(want, 0);
      EXPECT_EQ(c.view(h), want) << "thumb at " << f;
      EXPECT_EQ(BarPos(h, c.bar), want) << "thumb at " << f;
    }
    // and to both ends of the track, the first part and the last, each
    // from the other: the thumb parked at the end of its track is pressed
    // where it is drawn, also by a second press close to the first (a
    // double click on the bar)
    for (double f : {1.0, 0.0, 0.0, 1.0}) {
      const int want = quilex::testing::DragScrollThumb(h, c.bar, f);
      EXPECT_EQ(want > 0, f > 0);
      EXPECT_EQ(c.view(h), want) << "thumb at " << f;
      EXPECT_EQ(BarPos(h, c.bar), want) << "thumb at " << f;
    }
    DestroyWindow(h);
  }
}

// A scroll-bar control and a trackbar of ranges past 16 bits: the parent
// reads the whole position of the dragged thumb from the message
// (quilex::user::ScrollMessagePos, what OnHScroll / OnVScroll get).
TEST_F(ControlsTest, ParentsHearTheWholePositionOfADraggedThumb) {
  HWND bar = Make("ScrollBar", "", SBS_VERT, 10, 10, 16, 140);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 1000000, 10, 0, 0};
  SendMessage(bar, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
  for (double f : {0.3, 0.7}) {
    scrolls.clear();
    const int want = quilex::testing::DragScrollThumb(bar, SB_VERT, f, true);
    EXPECT_GT(want, 65535);
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.front().code, SB_THUMBTRACK);
    for (const auto& s : scrolls)
      if (s.code == SB_THUMBTRACK || s.code == SB_THUMBPOSITION) {
        EXPECT_EQ(s.whole, want) << "thumb at " << f;
      }
  }
  // a trackbar's parent reads it as a scroll bar's
  HWND track = Make(TRACKBAR_CLASS, "", TBS_HORZ, 30, 10, 200, 30);
  SendMessage(track, TBM_SETRANGEMIN, FALSE, 0);
  SendMessage(track, TBM_SETRANGEMAX, TRUE, 10000000);
  for (int x : {60, 120, 200}) {
    scrolls.clear();
    RECT th{};
    SendMessage(track, TBM_GETTHUMBRECT, 0, (LPARAM)&th);
    const POINT from = ControlsTest::At(track, (th.left + th.right) / 2, (th.top + th.bottom) / 2);
    const POINT to = ControlsTest::At(track, x, (th.top + th.bottom) / 2);
    using Ev = off::Event;
    off::Play({{Ev::Move, from.x, from.y}, {Ev::Down, from.x, from.y}, {Ev::Move, to.x, to.y}, {Ev::Up, to.x, to.y}});
    const int pos = (int)SendMessage(track, TBM_GETPOS, 0, 0);
    EXPECT_GT(pos, 65535);
    int heard = -1;
    for (const auto& s : scrolls)
      if (s.code == TB_THUMBPOSITION) heard = s.whole;
    EXPECT_EQ(heard, pos) << "thumb at " << x;
  }
}

}  // namespace
