// The dialog controls: the colour button with its dropped well, the plain
// well's keys and custom cell, the bitmap button, and the list-box editor
// (keys, in-place edits, header buttons and dragging lines).
#include <toolkit/colorwell.h>
#include <toolkit/lstbxedit.h>

#include "controls_support.h"

#include <platform/clock.h>
#include <platform/testing/monitors.h>

#include <random>
#include <string>
#include <vector>

extern "C" bool quilex_resources_toolkit_controls_tests_toolbars();

namespace {

using quilex::offscreen::Button;
using quilex::offscreen::Event;

constexpr UINT IDD_CONTROLS = 300, IDB_PLAY = 301, IDC_WELL = 1001, IDC_PLAY = 1002, IDC_LIST = 1003;

class CControlsDialog : public CDialog {
 public:
  CControlsDialog() : CDialog(IDD_CONTROLS) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    well.AttachButton(IDC_WELL, this, 0);
    well.ShowOtherButton(TRUE);
    well.SetPaletteMode(FALSE);
    well.SetColor(RGB(255, 0, 0));
    play.AttachButton(IDC_PLAY, SECBitmapButton::Al_Left, IDB_PLAY, this);
    editor.Initialize(this, IDC_LIST, LBE_DEFAULT & ~LBE_NOTRAILINGBLANK);
    editor.SetWindowText("Events");
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDC_PLAY && HIWORD(wParam) == BN_CLICKED) ++plays;
    if (LOWORD(wParam) == IDC_LIST) notifications.push_back(HIWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == SEC_WM_COLORCHANGED) colours.emplace_back((UINT)wParam, (COLORREF)lParam);
    return CDialog::WindowProc(message, wParam, lParam);
  }
  SECWellButton well;
  SECBitmapButton play;
  SECListBoxEditor editor;
  std::vector<std::pair<UINT, COLORREF>> colours;
  std::vector<UINT> notifications;
  int plays = 0;
};

class DialogControls : public toolkit_tests::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    quilex_resources_toolkit_controls_tests_toolbars();
    dlg_ = new CControlsDialog;
    ASSERT_TRUE(dlg_->Create(IDD_CONTROLS, nullptr));
    dlg_->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg_->ShowWindow(SW_SHOW);
    quilex::offscreen::Pump();
  }
  void TearDown() override {
    if (dlg_->m_hWnd != nullptr) dlg_->DestroyWindow();
    delete dlg_;
    quilex::offscreen::Pump();
    GuiTest::TearDown();
  }
  static CPoint CentreOf(CWnd* wnd, CRect r) {
    wnd->ClientToScreen(&r);
    return r.CenterPoint();
  }
  CPoint WellCell(int col, int row) {
    SECPopupColorWell* well = dlg_->well.GetPopupWell();
    return CentreOf(well, well->GetCellRect(col, row));
  }
  CPoint Line(int n) {
    CRect r;
    dlg_->editor.GetListBox()->GetItemRect(n, &r);
    return CentreOf(dlg_->editor.GetListBox(), r);
  }
  std::string Lines() {
    std::string s;
    CListBox* list = dlg_->editor.GetListBox();
    for (int i = 0; i < list->GetCount(); ++i) {
      CString t;
      list->GetText(i, t);
      s += (i ? "|" : "") + std::string(t);
    }
    return s;
  }
  // Types each name into the empty last line.
  void Fill(std::vector<const char*> names) {
    CListBox* list = dlg_->editor.GetListBox();
    for (const char* name : names) {
      list->SetCurSel(list->GetCount() - 1);
      list->SetFocus();
      quilex::offscreen::Type(name);
      quilex::offscreen::Press(VK_RETURN);
    }
    quilex::offscreen::Pump();
  }
  void Click(CPoint p) {
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Click(p.x, p.y);
    quilex::offscreen::Pump();
  }
  CControlsDialog* dlg_ = nullptr;
};

TEST_F(DialogControls, DroppedWellSendsOneColourAndEscNone) {
  CRect button;
  dlg_->well.GetWindowRect(&button);
  Click(button.CenterPoint());
  SECPopupColorWell* well = dlg_->well.GetPopupWell();
  ASSERT_TRUE(well->IsOpen());
  EXPECT_EQ(well->GetColor(), RGB(255, 0, 0));  // the button's colour is selected
  CRect popup;
  well->GetWindowRect(&popup);
  EXPECT_EQ(popup.top, button.bottom);  // it drops below the button
  EXPECT_EQ(popup.left, button.left);
  CheckPicture(dlg_->m_hWnd, "dialog_controls.png");
  CheckPicture(well->m_hWnd, "colour_well_dropped.png");

  // moving over the cells only selects; a click chooses, once
  const CPoint cell = WellCell(1, 1);
  quilex::offscreen::Play({{Event::Move, cell.x, cell.y}, {Event::Down, cell.x, cell.y}, {Event::Up, cell.x, cell.y}});
  quilex::offscreen::Pump();
  EXPECT_FALSE(well->IsOpen());
  ASSERT_EQ(dlg_->colours.size(), 1u);
  EXPECT_EQ(dlg_->colours[0].first, IDC_WELL);
  EXPECT_EQ(dlg_->colours[0].second, RGB(128, 0, 128));
  EXPECT_EQ(dlg_->well.GetColor(), RGB(128, 0, 128));

  // Esc closes without a colour; so does a click elsewhere
  Click(button.CenterPoint());
  ASSERT_TRUE(well->IsOpen());
  quilex::offscreen::Press(VK_RIGHT);
  quilex::offscreen::Press(VK_ESCAPE);
  quilex::offscreen::Pump();
  EXPECT_FALSE(well->IsOpen());
  Click(button.CenterPoint());
  ASSERT_TRUE(well->IsOpen());
  Click(CPoint(button.left - 30, button.top + 80));
  EXPECT_FALSE(well->IsOpen());
  EXPECT_EQ(dlg_->colours.size(), 1u);
  EXPECT_EQ(dlg_->well.GetColor(), RGB(128, 0, 128));

  // Enter chooses the cell the keys moved to
  Click(button.CenterPoint());
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Pump();
  ASSERT_EQ(dlg_->colours.size(), 2u);
  EXPECT_EQ(dlg_->colours[1].second, well->GetCellColor(1, 2));
}

// The dropped well lies whole on the work area of the monitor that holds
// its anchor (the button it drops from), under it (over it where there is no
// room), whatever monitor is the primary one: over generated desktops, the
// anchor at each corner of each monitor's work area.
TEST_F(DialogControls, DroppedWellOpensOnTheMonitorOfItsButton) {
  SECPopupColorWell* well = dlg_->well.GetPopupWell();
  CRect button;
  dlg_->well.GetWindowRect(&button);
  std::mt19937 rng{457};
  quilex::testing::AtEveryCorner(rng, 10, button.Size(), [&](const RECT& work, POINT at) {
    const CRect anchor(at, button.Size());
    well->Reset();
    ASSERT_TRUE(well->PopUp(WS_VISIBLE, anchor, dlg_, TRUE));
    quilex::offscreen::Pump();
    CRect popup;
    well->GetWindowRect(&popup);
    SCOPED_TRACE("the button at " + std::to_string(anchor.left) + "," + std::to_string(anchor.top));
    EXPECT_TRUE(quilex::testing::WholeOn(popup, work));
    EXPECT_TRUE(popup.top == anchor.bottom || popup.bottom == anchor.top) << "not next to its button";
    well->Close();
    quilex::offscreen::Pump();
    EXPECT_FALSE(well->IsOpen());
  });
}

TEST_F(DialogControls, WellKeysWrapAndCustomColours) {
  SECColorWell well;
  ASSERT_TRUE(well.Create(WS_VISIBLE | WS_TABSTOP, 150, 40, dlg_, 1100, TRUE, TRUE));
  // the grid, row by row: the stock palette's first 20 colours
  EXPECT_EQ(well.GetCellColor(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(well.GetCellColor(3, 4), RGB(255, 255, 255));
  struct Case {
    int col, row;
    UINT key;
    int toCol, toRow;
  };
  const std::vector<Case> plain = {{0, 0, VK_LEFT, 3, 4}, {3, 4, VK_RIGHT, 0, 0}, {3, 0, VK_RIGHT, 0, 1},
                                   {0, 1, VK_LEFT, 3, 0}, {2, 0, VK_UP, 2, 4},    {2, 4, VK_DOWN, 2, 0}};
  well.SetFocus();
  for (const Case& c : plain) {
    well.SetSelection(c.col, c.row);
    quilex::offscreen::Press(c.key);
    EXPECT_EQ(well.GetSelectedCol(), c.toCol) << c.col << "," << c.row << " key " << c.key;
    EXPECT_EQ(well.GetSelectedRow(), c.toRow) << c.col << "," << c.row << " key " << c.key;
  }
  // every key move is reported to the parent
  EXPECT_EQ(dlg_->colours.size(), plain.size());
  // a colour not in the grid goes to the custom cell, narrowing Other once
  CRect other1, other2, other3;
  well.GetOtherButton()->GetWindowRect(&other1);
  well.SelectColor(RGB(1, 2, 3));
  well.GetOtherButton()->GetWindowRect(&other2);
  well.SelectColor(RGB(4, 5, 6));
  well.GetOtherButton()->GetWindowRect(&other3);
  EXPECT_LT(other2.Width(), other1.Width());
  EXPECT_EQ(other3.Width(), other2.Width());
  EXPECT_TRUE(well.IsCustomCell(well.GetSelectedCol(), well.GetSelectedRow()));
  EXPECT_EQ(well.GetColor(), RGB(4, 5, 6));
  // with the custom cell, Left from the first cell goes to it and Right from it to the first
  well.SetSelection(0, 0);
  quilex::offscreen::Press(VK_LEFT);
  EXPECT_TRUE(well.IsCustomCell(well.GetSelectedCol(), well.GetSelectedRow()));
  quilex::offscreen::Press(VK_RIGHT);
  EXPECT_EQ(well.GetSelectedCol() * 10 + well.GetSelectedRow(), 0);
}

TEST_F(DialogControls, BitmapButtonLaysOutAndClicks) {
  SECBitmapButton& play = dlg_->play;
  CRect client;
  play.GetClientRect(&client);
  EXPECT_EQ(play.m_rectImage.left, 5);
  EXPECT_EQ(play.m_rectImage.Width(), 16);
  EXPECT_EQ(play.m_rectText.left, play.m_rectImage.right + 1);
  play.m_nAlign = SECBitmapButton::Al_Center;
  play.LayoutButton();
  EXPECT_EQ(play.m_rectImage.left, (client.Width() - 3 - 16) / 2);
  EXPECT_TRUE(play.m_rectText.IsRectEmpty());
  play.m_nAlign = SECBitmapButton::Al_Left;
  play.LayoutButton();
  CRect r;
  play.GetWindowRect(&r);
  Click(r.CenterPoint());
  EXPECT_EQ(dlg_->plays, 1);
  // BM_SETSTYLE only ever adds bits
  const DWORD before = play.GetStyle();
  play.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_EQ(play.GetStyle(), before);
}

POINT g_menuAt;
UINT ChooseFirst(HMENU menu, UINT, POINT pt, HWND) {
  g_menuAt = pt;
  return ::GetMenuItemID(menu, 0);
}

TEST_F(DialogControls, MenuButtonDropsItsMenuBelowAndSendsTheChoice) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 4711, "Export");
  SECMenuButton button;
  ASSERT_TRUE(button.CreateButton("Tools", WS_CHILD | WS_VISIBLE, menu.Detach(), SECMenuButton::Dir_Down,
                                  CRect(250, 40, 330, 62), dlg_, 1010));
  EXPECT_EQ(button.m_nAlign, SECBitmapButton::Al_Right);  // the arrow right of the caption
  auto old = quilex::user::SetPopupMenuHook(ChooseFirst);
  CRect r;
  button.GetWindowRect(&r);
  Click(r.CenterPoint());
  quilex::user::SetPopupMenuHook(old);
  EXPECT_EQ(g_menuAt.x, r.left);
  EXPECT_EQ(g_menuAt.y, r.bottom);
  EXPECT_FALSE(button.m_bTracking);
  EXPECT_TRUE(button.m_bDraw);
  button.DestroyWindow();
}

// Near the edges of the work area the menu still drops from the button:
// under it (above it where there is no room below), moved along it only as
// far as the edge needs; a menu opening to the right opens left of it.
TEST_F(DialogControls, MenuButtonNearTheEdgeDropsItsMenuFromTheButton) {
  struct Case {
    const char* name;
    int direction;
    bool right, bottom;  // the button at the work area's right or bottom edge
  } cases[] = {
      {"down, at the right edge", SECMenuButton::Dir_Down, true, false},
      {"down, at the bottom edge", SECMenuButton::Dir_Down, false, true},
      {"right, at the right edge", SECMenuButton::Dir_Right, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 4711, "Export to a file");
    menu.AppendMenu(MF_STRING, 4712, "Export to the clipboard");
    SECMenuButton button;
    ASSERT_TRUE(button.CreateButton("Tools", WS_CHILD | WS_VISIBLE, menu.Detach(), c.direction, CRect(250, 40, 330, 62),
                                    dlg_, 1010));
    CRect r, dlg;
    button.GetWindowRect(&r);
    dlg_->GetWindowRect(&dlg);
    const RECT work = quilex::user::WorkAreaOf(r);
    const CPoint to(c.right ? work.right - 10 - r.Width() : 200, c.bottom ? work.bottom - 10 - r.Height() : 200);
    dlg_->SetWindowPos(nullptr, dlg.left + to.x - r.left, dlg.top + to.y - r.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    button.GetWindowRect(&r);
    RECT dropped{};
    std::vector<Event> s;
    s.push_back(Event{Event::Down, r.CenterPoint().x, r.CenterPoint().y, Button::Left, 0, {}});
    s.push_back(Event{Event::Up, r.CenterPoint().x, r.CenterPoint().y, Button::Left, 0, {}});
    s.push_back(Event{Event::Run, 0, 0, Button::Left, 0, [&] {
                        if (HWND popup = ::FindWindow("#32768", nullptr)) ::GetWindowRect(popup, &dropped);
                      }});
    s.push_back(Event{Event::KeyDown, 0, 0, Button::Left, VK_ESCAPE, {}});
    s.push_back(Event{Event::KeyUp, 0, 0, Button::Left, VK_ESCAPE, {}});
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Play(std::move(s));
    ASSERT_GT(dropped.right, dropped.left) << "no menu dropped";
    EXPECT_TRUE(dropped.left >= work.left && dropped.right <= work.right && dropped.top >= work.top &&
                dropped.bottom <= work.bottom);
    if (c.direction == SECMenuButton::Dir_Right) {
      EXPECT_EQ(dropped.right, r.left) << "the menu lies over the button";
    } else {
      if (c.bottom) EXPECT_EQ(dropped.bottom, r.top);
      else EXPECT_EQ(dropped.top, r.bottom);
      EXPECT_EQ(dropped.left, std::min<LONG>(r.left, work.right - (dropped.right - dropped.left)));
    }
    button.DestroyWindow();
    dlg_->SetWindowPos(nullptr, dlg.left, dlg.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// ---- the list editor -------------------------------------------------------------------------

TEST_F(DialogControls, ListEditorAddsEditsDeletesAndMovesByKeys) {
  SECListBoxEditor& ed = dlg_->editor;
  CListBox* list = ed.GetListBox();
  EXPECT_EQ(Lines(), "");  // one empty line
  EXPECT_EQ(list->GetCount(), 1);
  list->SetFocus();
  list->SetCurSel(0);
  // typing into the empty last line adds a line and a new empty line follows
  quilex::offscreen::Type("Stim A");
  EXPECT_TRUE(ed.IsEditing());
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Pump();
  EXPECT_FALSE(ed.IsEditing());
  EXPECT_EQ(Lines(), "Stim A|");
  list->SetCurSel(1);
  quilex::offscreen::Type("Stim B");
  quilex::offscreen::Press(VK_RETURN);
  list->SetCurSel(2);
  quilex::offscreen::Type("Stim C");
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Pump();
  EXPECT_EQ(Lines(), "Stim A|Stim B|Stim C|");

  // Alt+Up moves the current line up, Alt+Down back; the blank line never moves
  list->SetCurSel(2);
  quilex::offscreen::Play({{Event::KeyDown, 0, 0, Button::Left, VK_MENU},
                           {Event::KeyDown, 0, 0, Button::Left, VK_UP},
                           {Event::KeyUp, 0, 0, Button::Left, VK_UP},
                           {Event::KeyUp, 0, 0, Button::Left, VK_MENU}});
  EXPECT_EQ(Lines(), "Stim A|Stim C|Stim B|");
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(ed.GetLastIndex(), 2);
  EXPECT_EQ(ed.GetMovedToIndex(), 1);
  list->SetCurSel(2);
  quilex::offscreen::Play({{Event::KeyDown, 0, 0, Button::Left, VK_MENU},
                           {Event::KeyDown, 0, 0, Button::Left, VK_DOWN},
                           {Event::KeyUp, 0, 0, Button::Left, VK_DOWN},
                           {Event::KeyUp, 0, 0, Button::Left, VK_MENU}});
  EXPECT_EQ(Lines(), "Stim A|Stim C|Stim B|");

  // a double click edits; an emptied line goes on Enter
  Click(Line(1));
  quilex::offscreen::ForgetLastClick();
  const CPoint p = Line(1);
  quilex::offscreen::Play(
      {{Event::Down, p.x, p.y}, {Event::Up, p.x, p.y}, {Event::Down, p.x, p.y}, {Event::Up, p.x, p.y}});
  ASSERT_TRUE(ed.IsEditing());
  quilex::offscreen::Press(VK_DELETE);
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Pump();
  EXPECT_EQ(Lines(), "Stim A|Stim B|");

  // Insert opens a new line; Esc removes it and the selection comes back
  list->SetCurSel(0);
  quilex::offscreen::Press(VK_INSERT);
  ASSERT_TRUE(ed.IsEditing());
  EXPECT_EQ(list->GetCount(), 4);
  quilex::offscreen::Press(VK_ESCAPE);
  quilex::offscreen::Pump();
  EXPECT_EQ(Lines(), "Stim A|Stim B|");
  EXPECT_EQ(list->GetCurSel(), 0);

  // Delete deletes the current line, and the dialog hears of it
  dlg_->notifications.clear();
  quilex::offscreen::Press(VK_DELETE);
  EXPECT_EQ(Lines(), "Stim B|");
  EXPECT_EQ(std::count(dlg_->notifications.begin(), dlg_->notifications.end(), LBE_NOTIFY_DELETED), 1);
  list->SetCurSel(1);
  quilex::offscreen::Press(VK_DELETE);  // never the empty last line
  EXPECT_EQ(Lines(), "Stim B|");

  // a line begun with a letter of two bytes, typed a byte at a time, and a
  // text whose bytes all reach the list before the edit starts (as an input
  // method commits it)
  list->SetCurSel(1);
  quilex::offscreen::Type(
      "\xC3\x9C"
      "ber");
  quilex::offscreen::Press(VK_RETURN);
  list->SetCurSel(2);
  for (unsigned char c : std::string("\xC3\x89t\xC3\xA9")) list->PostMessage(WM_CHAR, c, 1);
  quilex::offscreen::Pump();
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Pump();
  EXPECT_EQ(Lines(),
            "Stim B|\xC3\x9C"
            "ber|\xC3\x89t\xC3\xA9|");
}

TEST_F(DialogControls, ListEditorHeaderButtonsAndPicture) {
  SECListBoxEditor& ed = dlg_->editor;
  CListBox* list = ed.GetListBox();
  Fill({"Go", "Left", "Right"});
  ASSERT_EQ(Lines(), "Go|Left|Right|");
  list->SetCurSel(1);
  CheckPicture(dlg_->m_hWnd, "list_editor.png");
  // Move Down pressed and released on it; Move Up pressed and released off it
  const CPoint down = CentreOf(&ed, ed.GetButtonRect(3)), up = CentreOf(&ed, ed.GetButtonRect(2));
  quilex::offscreen::Play({{Event::Down, down.x, down.y}, {Event::Up, down.x, down.y}});
  EXPECT_EQ(Lines(), "Go|Right|Left|");
  quilex::offscreen::Play({{Event::Down, up.x, up.y}, {Event::Move, up.x, up.y + 60}, {Event::Up, up.x, up.y + 60}});
  EXPECT_EQ(Lines(), "Go|Right|Left|");
  // New starts an edit on a new line before the empty one
  const CPoint add = CentreOf(&ed, ed.GetButtonRect(0));
  quilex::offscreen::Play({{Event::Down, add.x, add.y}, {Event::Up, add.x, add.y}});
  ASSERT_TRUE(ed.IsEditing());
  quilex::offscreen::Type("Up");
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Pump();
  EXPECT_EQ(Lines(), "Go|Right|Left|Up|");
}

// A pressed header button shows sunken while the pointer is on it and
// raised off it; a hidden window holds the mouse meanwhile and goes after.
TEST_F(DialogControls, ListEditorHeaderButtonShowsItsPressAndHoldsTheMouse) {
  SECListBoxEditor& ed = dlg_->editor;
  Fill({"Go", "Left"});
  ed.GetListBox()->SetCurSel(0);
  const CRect r = ed.GetButtonRect(3);
  auto corner = [&] {
    HDC dc = ::GetDC(ed.m_hWnd);
    const COLORREF c = ::GetPixel(dc, r.left, r.top);
    ::ReleaseDC(ed.m_hWnd, dc);
    return c;
  };
  const COLORREF raised = ::GetSysColor(COLOR_BTNHIGHLIGHT), sunken = ::GetSysColor(COLOR_3DDKSHADOW);
  ASSERT_EQ(corner(), raised);
  std::vector<COLORREF> seen;
  HWND holder = nullptr;
  auto look = [&] { return Event{Event::Run, 0, 0, Button::Left, 0, [&] { seen.push_back(corner()); }}; };
  const CPoint down = CentreOf(&ed, r);
  quilex::offscreen::Play({{Event::Down, down.x, down.y},
                           look(),
                           {Event::Run, 0, 0, Button::Left, 0, [&] { holder = ::GetCapture(); }},
                           {Event::Move, down.x, down.y + 80},
                           look(),
                           {Event::Move, down.x, down.y},
                           look(),
                           {Event::Up, down.x, down.y + 80}});
  EXPECT_EQ(seen, (std::vector<COLORREF>{sunken, raised, sunken}));
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder, ed.m_hWnd);
  EXPECT_FALSE(::IsWindowVisible(holder));
  EXPECT_FALSE(::IsWindow(holder));  // gone after the release
  EXPECT_EQ(corner(), raised);
  EXPECT_EQ(Lines(), "Go|Left|");  // released off the button: nothing
}

TEST_F(DialogControls, ListEditorDragsLinesAndCancels) {
  SECListBoxEditor& ed = dlg_->editor;
  CListBox* list = ed.GetListBox();
  Fill({"A", "B", "C", "D"});
  ASSERT_EQ(Lines(), "A|B|C|D|");
  auto wait = [](int ms) {
    return Event{Event::Run, 0, 0, Button::Left, 0, [ms] { quilex::AdvanceVirtualClock(ms); }};
  };
  const CPoint a = Line(0), c = Line(2);
  // a drag that lasts 300 ms moves A below C; a hidden popup window of its
  // own class holds the mouse meanwhile and goes after
  HWND holder = nullptr;
  quilex::offscreen::Play({{Event::Down, a.x, a.y},
                           wait(150),
                           {Event::Move, a.x, a.y + 12},
                           {Event::Move, c.x, c.y + 3},
                           {Event::Run, 0, 0, Button::Left, 0, [&] { holder = ::GetCapture(); }},
                           wait(200),
                           {Event::Up, c.x, c.y + 3}});
  EXPECT_EQ(Lines(), "B|C|A|D|");
  EXPECT_EQ(list->GetCurSel(), 2);
  ASSERT_NE(holder, nullptr);
  EXPECT_FALSE(::IsWindow(holder));
  WNDCLASS wc{};
  ASSERT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), "SECListBoxDragWnd", &wc));
  EXPECT_EQ(wc.style, UINT(CS_VREDRAW | CS_HREDRAW));
  // released within 250 ms: nothing
  const CPoint b = Line(0), d = Line(3);
  quilex::offscreen::Play({{Event::Down, b.x, b.y}, {Event::Move, d.x, d.y + 3}, wait(100), {Event::Up, d.x, d.y + 3}});
  EXPECT_EQ(Lines(), "B|C|A|D|");
  // Esc, the right button, the loss of the capture and WM_QUIT each cancel
  const std::vector<Event> cancels = {
      {Event::KeyDown, 0, 0, Button::Left, VK_ESCAPE},
      {Event::Down, d.x, d.y + 3, Button::Right},
      {Event::Run, 0, 0, Button::Left, 0, [] { ::ReleaseCapture(); }},
      {Event::Run, 0, 0, Button::Left, 0, [] { ::PostQuitMessage(0); }},
  };
  for (size_t i = 0; i < cancels.size(); ++i) {
    quilex::offscreen::Play({{Event::Down, b.x, b.y},
                             {Event::Move, d.x, d.y + 3},
                             wait(400),
                             cancels[i],
                             {Event::Move, d.x, d.y + 4},
                             {Event::Up, d.x, d.y + 4},
                             {Event::Up, d.x, d.y + 4, Button::Right}});
    EXPECT_EQ(Lines(), "B|C|A|D|") << "cancel " << i;
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "cancel " << i;
  }
  // the quit message was given back to the thread's loop
  MSG msg;
  EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

  // held still above the list, the drag keeps scrolling up on its own, faster and faster
  std::vector<const char*> more;
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("L" + std::to_string(i));
  for (const std::string& n : names) more.push_back(n.c_str());
  Fill(more);
  list->SetTopIndex(20);
  quilex::offscreen::Pump();
  const int topBefore = list->GetTopIndex();
  ASSERT_GT(topBefore, 5);
  CRect lr;
  list->GetWindowRect(&lr);
  const CPoint first = Line(topBefore);
  const CPoint above(first.x, lr.top - 8);
  int topHeld = -1;
  quilex::offscreen::Play({{Event::Down, first.x, first.y},
                           {Event::Move, first.x, first.y + 12},
                           wait(260),
                           {Event::Move, above.x, above.y},
                           wait(310),
                           wait(260),
                           wait(210),
                           {Event::Run, 0, 0, Button::Left, 0, [&] { topHeld = list->GetTopIndex(); }},
                           {Event::KeyDown, 0, 0, Button::Left, VK_ESCAPE},
                           {Event::Up, above.x, above.y}});
  EXPECT_LE(topHeld, topBefore - 3);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);

  // the dialog goes during a drag: the drag ends with it, moves nothing and lets the mouse go
  const HWND dialog = dlg_->m_hWnd;
  const int movedTo = ed.GetMovedToIndex();
  quilex::offscreen::Play({{Event::Down, first.x, first.y},
                           {Event::Move, first.x, first.y + 40},
                           wait(300),
                           {Event::Run, 0, 0, Button::Left, 0, [&] { dlg_->DestroyWindow(); }},
                           {Event::Move, first.x, first.y + 44},
                           {Event::Up, first.x, first.y + 44}});
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(ed.GetMovedToIndex(), movedTo);
}

}  // namespace
