// The bitmap menu plug-in: items made owner-drawn once, foreign and system
// items left alone, mnemonics through WM_MENUCHAR, and a picture of a drawn
// pop-up with glyphs, a check mark and accelerator texts.
#include <toolkit/secaux.h>
#include <toolkit/secbmenu.h>
#include <toolkit/secframe.h>

#include "controls_support.h"

#include <platform/controls.h>
#include <platform/menu.h>

#include <platform/offscreen.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" bool quilex_resources_toolkit_controls_tests_toolbars();

namespace {

constexpr UINT ID_OPEN = 32800, ID_SAVE = 32801, ID_STATS = 32899, ID_EXIT = 32802, ID_FOREIGN = 32898;

using CHostFrame = CPlugInHost<CFrameWnd>;

class BitmapMenu : public toolkit_tests::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    quilex_resources_toolkit_controls_tests_toolbars();
    frame_ = new CHostFrame;
    ASSERT_TRUE(frame_->Create(nullptr, "Menus", WS_OVERLAPPEDWINDOW, CRect(10, 10, 300, 200)));
    Adopt(frame_);
    auto* mgr = new SECBmpMgr;
    ASSERT_TRUE(mgr->LoadToolBarResource(128));
    plug_.SetBmpMgr(mgr);
    mgr->Release();
    ASSERT_TRUE(plug_.PlugInTo(frame_));
    menu_ = ::CreatePopupMenu();
    ::AppendMenu(menu_, MF_STRING, ID_OPEN, "&Open...\tCtrl+O");
    ::AppendMenu(menu_, MF_STRING, ID_SAVE, "&Save\tCtrl+S");
    ::AppendMenu(menu_, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(menu_, MF_STRING | MF_CHECKED, ID_STATS, "&Statistics");
    ::AppendMenu(menu_, MF_STRING | MF_GRAYED, ID_EXIT, "E&xit");
    ::AppendMenu(menu_, MF_OWNERDRAW, ID_FOREIGN, (LPCTSTR)0x1234);
    ::AppendMenu(menu_, MF_STRING, 0xF060, "Close");
  }
  void TearDown() override {
    plug_.UnPlug();
    ::DestroyMenu(menu_);
    GuiTest::TearDown();
  }
  LRESULT Send(UINT msg, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    plug_.OnWndMsg(msg, w, l, &r);
    return r;
  }
  UINT TypeOf(int i) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_DATA;
    ::GetMenuItemInfo(menu_, (UINT)i, TRUE, &mii);
    return mii.fType;
  }
  void Hilite(int i, bool on) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STATE;
    ::GetMenuItemInfo(menu_, (UINT)i, TRUE, &mii);
    mii.fState = on ? (mii.fState | MFS_HILITE) : (mii.fState & ~MFS_HILITE);
    ::SetMenuItemInfo(menu_, (UINT)i, TRUE, &mii);
  }
  CHostFrame* frame_ = nullptr;
  SECBmpMenuPlugIn plug_;
  HMENU menu_ = nullptr;
};

TEST_F(BitmapMenu, ItemsBecomeOwnerDrawnOnceAndOthersStayAlone) {
  Send(WM_INITMENUPOPUP, (WPARAM)menu_, 0);
  EXPECT_TRUE(TypeOf(0) & MFT_OWNERDRAW);
  EXPECT_TRUE(TypeOf(3) & MFT_OWNERDRAW);
  EXPECT_FALSE(TypeOf(2) & MFT_OWNERDRAW);  // separators stay in the classic look
  EXPECT_FALSE(TypeOf(6) & MFT_OWNERDRAW);  // a system command
  EXPECT_TRUE(plug_.IsForeign(ID_FOREIGN));
  ASSERT_EQ(plug_.m_menus.size(), 1u);
  EXPECT_EQ(plug_.m_menus.begin()->second->items.size(), 4u);
  Send(WM_INITMENUPOPUP, (WPARAM)menu_, 0);  // opened again: nothing twice
  EXPECT_EQ(plug_.m_menus.begin()->second->items.size(), 4u);
  EXPECT_EQ(plug_.m_menus.begin()->second->items[0]->m_cMnemonic, 'O');
  EXPECT_EQ(SECBmpMenuPlugIn::MnemonicOf("Exit&"), 0);
  // "&&" is a plain ampersand; the mnemonic follows the first single "&"
  EXPECT_EQ(SECBmpMenuPlugIn::MnemonicOf("Tom && &Jerry"), 'J');
  EXPECT_EQ(SECBmpMenuPlugIn::MnemonicOf("R&&D"), 0);
  EXPECT_EQ(SECBmpMenuPlugIn::MnemonicOf("&&&Save"), 'S');
  EXPECT_EQ(SECGetMenuItemInfoSize(), sizeof(MENUITEMINFO));  // the layer reports a version above 4.0
  // the foreign item is measured by someone else
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, ID_FOREIGN, 0, 0, 0x1234};
  EXPECT_EQ(Send(WM_MEASUREITEM, 0, (LPARAM)&mis), 0);
  EXPECT_EQ(mis.itemWidth, 0u);
}

TEST_F(BitmapMenu, MnemonicsExecuteOrCycle) {
  Send(WM_INITMENUPOPUP, (WPARAM)menu_, 0);
  EXPECT_EQ(Send(WM_MENUCHAR, 'o', (LPARAM)menu_), MAKELRESULT(0, MNC_EXECUTE));
  EXPECT_EQ(Send(WM_MENUCHAR, 'q', (LPARAM)menu_), MAKELRESULT(0, MNC_IGNORE));
  EXPECT_EQ(Send(WM_MENUCHAR, 's', (LPARAM)menu_), MAKELRESULT(1, MNC_SELECT));
  Hilite(1, true);
  EXPECT_EQ(Send(WM_MENUCHAR, 'S', (LPARAM)menu_), MAKELRESULT(3, MNC_SELECT));
  Hilite(1, false);
  Hilite(3, true);
  EXPECT_EQ(Send(WM_MENUCHAR, 'S', (LPARAM)menu_), MAKELRESULT(1, MNC_SELECT));  // wraps round
}

// A window that paints the items of a menu the way a pop-up shows them.
class CMenuPicture : public CWnd {
 public:
  std::function<void(CDC&)> paint;
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    paint(dc);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuPicture, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(BitmapMenu, DrawnPopupShowsGlyphsChecksAndAccelerators) {
  Send(WM_INITMENUPOPUP, (WPARAM)menu_, 0);
  struct Row {
    int index;
    UINT state;
  };
  const Row rows[] = {{0, 0}, {1, ODS_SELECTED}, {3, ODS_CHECKED}, {4, ODS_DISABLED | ODS_GRAYED}};
  std::vector<CRect> rects;
  int y = 2, width = 0;
  for (const Row& row : rows) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_DATA | MIIM_ID;
    ::GetMenuItemInfo(menu_, (UINT)row.index, TRUE, &mii);
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, mii.wID, 0, 0, mii.dwItemData};
    EXPECT_EQ(Send(WM_MEASUREITEM, 0, (LPARAM)&mis), 1);
    rects.emplace_back(2, y, 2, y + (int)mis.itemHeight);
    width = std::max(width, (int)mis.itemWidth);
    y += (int)mis.itemHeight;
  }
  for (CRect& r : rects) r.right = r.left + width;
  CMenuPicture picture;
  picture.paint = [&](CDC& dc) {
    CRect client;
    picture.GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_MENU));
    dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    for (size_t i = 0; i < rects.size(); ++i) {
      MENUITEMINFO mii{};
      mii.cbSize = sizeof mii;
      mii.fMask = MIIM_DATA | MIIM_ID;
      ::GetMenuItemInfo(menu_, (UINT)rows[i].index, TRUE, &mii);
      DRAWITEMSTRUCT dis{ODT_MENU,    0,        mii.wID,  ODA_DRAWENTIRE, rows[i].state,
                         (HWND)menu_, dc.m_hDC, rects[i], mii.dwItemData};
      Send(WM_DRAWITEM, 0, (LPARAM)&dis);
    }
  };
  ASSERT_TRUE(picture.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(40, 40, 44 + width, y + 42),
                               nullptr, 0));
  quilex::offscreen::Pump();
  CheckPicture(picture.m_hWnd, "bitmap_menu.png");
  picture.DestroyWindow();
}

// Scripted input: a key going down or up, and a step run inside the loop.
quilex::offscreen::Event KeyEvent(UINT vk, bool down) {
  using Event = quilex::offscreen::Event;
  return Event{down ? Event::KeyDown : Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, vk, {}};
}
quilex::offscreen::Event RunEvent(std::function<void()> f) {
  using Event = quilex::offscreen::Event;
  return Event{Event::Run, 0, 0, quilex::offscreen::Button::Left, 0, std::move(f)};
}

// A mnemonic is a whole character of any alphabet and case: typed in a
// pop-up's loop (its bytes one a message), the loop asks the owner with the
// character and the plug-in answers for its owner-drawn items; a label whose
// mnemonic shares its first byte with another's answers only for its own.
TEST_F(BitmapMenu, MnemonicsAreWholeCharactersOfAnyAlphabetAndCase) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenu(menu, MF_STRING, ID_OPEN,
               "&\xC3\x96"
               "ffnen");  // Öffnen
  ::AppendMenu(menu, MF_STRING, ID_SAVE,
               "&\xC3\x84"
               "ndern");                                                                        // Ändern
  ::AppendMenu(menu, MF_STRING, ID_STATS, "&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB");                 // Файл
  ::AppendMenu(menu, MF_STRING, ID_EXIT, "&\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0");  // Правка
  struct Case {
    const char* typed;
    UINT chosen;
  } cases[] = {{"\xC3\xA4", ID_SAVE}, {"\xC3\x96", ID_OPEN}, {"\xD1\x84", ID_STATS},
               {"\xD0\x9F", ID_EXIT}, {"\xD0\xBF", ID_EXIT}, {"\xD0\x96", 0}};  // ä Ö ф П п Ж
  frame_->plug = &plug_;
  frame_->m_bAutoMenuEnable = FALSE;
  frame_->ShowWindow(SW_SHOW);
  for (const Case& c : cases) {
    UINT cmd = 0;
    std::vector<quilex::offscreen::Event> s{
        RunEvent([&] { cmd = (UINT)::TrackPopupMenu(menu, TPM_RETURNCMD, 40, 40, 0, frame_->m_hWnd, nullptr); })};
    for (const char* p = c.typed; *p; ++p)
      s.push_back({quilex::offscreen::Event::Char, 0, 0, quilex::offscreen::Button::Left, (unsigned char)*p, {}});
    s.push_back(KeyEvent(VK_ESCAPE, true));
    s.push_back(KeyEvent(VK_ESCAPE, false));
    quilex::offscreen::Play(s);
    EXPECT_EQ(cmd, c.chosen) << c.typed;
  }
  frame_->plug = nullptr;
  EXPECT_EQ(SECBmpMenuPlugIn::MnemonicOf("&\xD0\xBF"
                                         "x"),
            SECBmpMenuPlugIn::MnemonicOf("&\xD0\x9F"
                                         "x"));
  ::DestroyMenu(menu);
}

// The platform's own pop-up: the loop converts the items when the pop-up
// opens, asks the host to measure and draw them, and the choice comes back.
TEST_F(BitmapMenu, RealPopupShowsTheGlyphsAndReturnsTheChoice) {
  frame_->plug = &plug_;
  frame_->m_bAutoMenuEnable = FALSE;
  frame_->ShowWindow(SW_SHOW);
  quilex::offscreen::Pump();
  auto key = KeyEvent;
  auto run = RunEvent;
  UINT chosen = 1;
  HWND popup = nullptr;
  CRect item;
  quilex::offscreen::Play({run([&] {
                             chosen = (UINT)::TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_LEFTALIGN, 40, 40, 0,
                                                             frame_->m_hWnd, nullptr);
                           }),
                           key(VK_DOWN, true), key(VK_DOWN, false), key(VK_DOWN, true), key(VK_DOWN, false), run([&] {
                             popup = ::FindWindow("#32768", nullptr);
                             ::GetMenuItemRect(frame_->m_hWnd, menu_, 1, &item);
                             if (popup != nullptr) CheckPicture(popup, "bitmap_menu_popup.png", false);
                           }),
                           key(VK_RETURN, true), key(VK_RETURN, false)});
  frame_->plug = nullptr;
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(chosen, ID_SAVE);
  // the items were the plug-in's, measured by it: the glyph column and text
  EXPECT_TRUE(TypeOf(0) & MFT_OWNERDRAW);
  EXPECT_GE(item.Height(), ::GetSystemMetrics(SM_CYMENU));
}

// The flat and blended looks: the separator becomes the plug-in's (a
// quarter of an item high, a line), the glyph column a gradient, a checked
// item a framed cell and the selected item a frame.
TEST_F(BitmapMenu, FlatAndBlendedLooksDrawTheirColumnsAndSeparators) {
  struct LooksOff {
    ~LooksOff() {
      SECSetFlatLook(FALSE);
      SECSetBlendedLook(FALSE);
    }
  } off;
  frame_->plug = &plug_;
  frame_->m_bAutoMenuEnable = FALSE;
  frame_->ShowWindow(SW_SHOW);
  quilex::offscreen::Pump();
  auto key = KeyEvent;
  auto run = RunEvent;
  for (const bool flat : {true, false}) {
    SECSetFlatLook(flat);
    SECSetBlendedLook(!flat);
    CRect separator, item;
    quilex::offscreen::Play(
        {run([&] { ::TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_LEFTALIGN, 40, 40, 0, frame_->m_hWnd, nullptr); }),
         key(VK_DOWN, true), key(VK_DOWN, false), key(VK_DOWN, true), key(VK_DOWN, false), run([&] {
           HWND popup = ::FindWindow("#32768", nullptr);
           ::GetMenuItemRect(frame_->m_hWnd, menu_, 2, &separator);
           ::GetMenuItemRect(frame_->m_hWnd, menu_, 1, &item);
           if (popup != nullptr) CheckPicture(popup, flat ? "bitmap_menu_flat.png" : "bitmap_menu_blended.png", false);
         }),
         key(VK_ESCAPE, true), key(VK_ESCAPE, false)});
    EXPECT_TRUE(TypeOf(2) & MFT_OWNERDRAW) << flat;
    EXPECT_EQ(separator.Height(), item.Height() / 4) << flat;
  }
  frame_->plug = nullptr;
}

// A toolkit frame with the bitmap-menu option makes its plug-in when it is
// created, which then converts the menus the frame shows; it goes with the
// window. Without the option there is none.
TEST_F(BitmapMenu, FramesWithTheOptionCarryThePlugIn) {
  SECRegisterFrameMenuPlugIn();
  for (const BOOL option : {TRUE, FALSE}) {
    auto* f = new SECFrameWnd;
    f->EnableBmpMenus(option);
    ASSERT_TRUE(f->Create(nullptr, "Menus", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    EXPECT_EQ(f->GetMenuPlugIn() != nullptr, option != FALSE);
    f->SendMessage(WM_INITMENUPOPUP, (WPARAM)menu_, 0);
    EXPECT_EQ((TypeOf(0) & MFT_OWNERDRAW) != 0, option != FALSE);
    f->DestroyWindow();
    EXPECT_FALSE(TypeOf(0) & MFT_OWNERDRAW);  // the plug-in gave the items back
  }
}

// Items without a glyph show their marks: the toolkit's check mark, the
// plug-ins' radio dot (the menus' shared dot while such a plug-in lives) and
// an item's own check bitmap; a setting change has the items measured anew.
TEST_F(BitmapMenu, MarksWithoutGlyphsUseTheToolkitsBitmaps) {
  HBITMAP platformDot = quilex::menus::RadioDotBitmap();
  auto own = std::make_unique<SECBmpMenuPlugIn>(TRUE);
  EXPECT_EQ(quilex::menus::RadioDotBitmap(), SECBmpMenuPlugIn::OwnRadioDot());
  {
    // the dot: rows 4 to 8, four columns from column 6 (two in its first and last rows)
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, SECBmpMenuPlugIn::OwnRadioDot());
    std::string rows;
    for (int y = 3; y <= 9; ++y) {
      for (int x = 5; x <= 10; ++x) rows += dc.GetPixel(x, y) == RGB(0, 0, 0) ? 'X' : '.';
      rows += '/';
    }
    ::SelectObject(dc.m_hDC, old);
    EXPECT_EQ(rows, "....../..XX../.XXXX./.XXXX./.XXXX./..XX../....../");
  }
  own->SetBmpMgr(plug_.GetBmpMgr());
  ASSERT_TRUE(own->PlugInTo(frame_));
  HMENU marks = ::CreatePopupMenu();
  ::AppendMenu(marks, MF_STRING | MF_CHECKED, 33001, "&Grid view");
  ::AppendMenu(marks, MF_STRING, 33002, "&Chart view");
  ::SetMenuItemBitmaps(marks, 33001, MF_BYCOMMAND, nullptr, quilex::menus::RadioDotBitmap());
  ::AppendMenu(marks, MF_STRING | MF_CHECKED, 33003, "&Statistics");
  ::AppendMenu(marks, MF_STRING | MF_CHECKED | MF_GRAYED, 33004, "&Locked");
  ::AppendMenu(marks, MF_STRING | MF_CHECKED, 33005, "&Own mark");
  CBitmap ownMark;
  MakeBitmap(ownMark, 12, 12, ::GetSysColor(COLOR_BTNFACE), CRect(2, 2, 10, 10), RGB(200, 0, 0));
  ::SetMenuItemBitmaps(marks, 33005, MF_BYCOMMAND, nullptr, (HBITMAP)ownMark.m_hObject);
  EXPECT_EQ(own->MarkBitmap(marks, 33005, TRUE), (HBITMAP)ownMark.m_hObject);
  EXPECT_EQ(own->MarkBitmap(marks, 33002, FALSE), nullptr);
  EXPECT_NE(own->MarkBitmap(marks, 33003, TRUE), plug_.MarkBitmap(marks, 33003, TRUE));  // toolkit's, system's

  frame_->plug = own.get();
  frame_->m_bAutoMenuEnable = FALSE;
  frame_->ShowWindow(SW_SHOW);
  quilex::offscreen::Pump();
  using Event = quilex::offscreen::Event;
  auto run = [](std::function<void()> f) {
    return Event{Event::Run, 0, 0, quilex::offscreen::Button::Left, 0, std::move(f)};
  };
  quilex::offscreen::Play({run([&] { ::TrackPopupMenu(marks, TPM_RETURNCMD, 40, 40, 0, frame_->m_hWnd, nullptr); }),
                           run([&] {
                             if (HWND popup = ::FindWindow("#32768", nullptr))
                               CheckPicture(popup, "bitmap_menu_marks.png", false);
                           }),
                           Event{Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_ESCAPE, {}},
                           Event{Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, VK_ESCAPE, {}}});
  frame_->plug = nullptr;
  // a setting change: the items are owner-drawn again with the same data
  MENUITEMINFO before{};
  before.cbSize = sizeof before;
  before.fMask = MIIM_FTYPE | MIIM_DATA;
  ::GetMenuItemInfo(marks, 2, TRUE, &before);
  LRESULT r = 0;
  own->OnWndMsg(WM_SETTINGCHANGE, 0, 0, &r);
  MENUITEMINFO after = before;
  ::GetMenuItemInfo(marks, 2, TRUE, &after);
  EXPECT_TRUE(after.fType & MFT_OWNERDRAW);
  EXPECT_EQ(after.dwItemData, before.dwItemData);
  own->UnPlug();
  own.reset();
  EXPECT_EQ(quilex::menus::RadioDotBitmap(), platformDot);
  ::DestroyMenu(marks);
}

}  // namespace
