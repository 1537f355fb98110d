// Buttons and static controls: their looks in each state against reference
// images, and what clicks and keys do to them.
#include "fixture.h"

namespace off = quilex::offscreen;
using qxtest::ControlsTest;
using qxtest::MatchesReference;

namespace {

TEST_F(ControlsTest, ButtonsInTheirStatesMatchTheReference) {
  Make("Button", "Push", BS_PUSHBUTTON, 8, 8, 70, 23, 1);
  Make("Button", "Default", BS_DEFPUSHBUTTON, 84, 8, 70, 23, 2);
  HWND pressed = Make("Button", "Pressed", BS_PUSHBUTTON, 160, 8, 70, 23, 3);
  // Sets the pressed look directly, with no mouse button held and no click sent.
  SendMessage(pressed, BM_SETSTATE, TRUE, 0);
  HWND disabled = Make("Button", "Disabled", BS_PUSHBUTTON, 8, 36, 70, 23, 4);
  EnableWindow(disabled, FALSE);
  HWND focused = Make("Button", "Focus", BS_PUSHBUTTON, 84, 36, 70, 23, 5);
  Make("Button", "Drawn", BS_OWNERDRAW, 160, 36, 70, 23, 6);
  Make("Button", "Check", BS_AUTOCHECKBOX, 8, 64, 70, 16, 7);
  // The checks are set by message, so the picture does not depend on click handling, which has its
  // own tests below.
  HWND checked = Make("Button", "Checked", BS_AUTOCHECKBOX, 84, 64, 70, 16, 8);
  SendMessage(checked, BM_SETCHECK, BST_CHECKED, 0);
  HWND mixed = Make("Button", "Mixed", BS_AUTO3STATE, 160, 64, 70, 16, 9);
  SendMessage(mixed, BM_SETCHECK, BST_INDETERMINATE, 0);
  Make("Button", "Group", BS_GROUPBOX, 8, 84, 222, 68, 10);
  HWND r1 = Make("Button", "Radio one", BS_AUTORADIOBUTTON | WS_GROUP, 16, 102, 90, 16, 11);
  Make("Button", "Radio two", BS_AUTORADIOBUTTON, 16, 122, 90, 16, 12);
  SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
  HWND offCheck = Make("Button", "Off", BS_CHECKBOX, 120, 102, 90, 16, 13);
  SendMessage(offCheck, BM_SETCHECK, BST_CHECKED, 0);
  EnableWindow(offCheck, FALSE);
  // The focus is given once all the controls exist, just before the comparison, so that the
  // picture shows it on this one button.
  SetFocus(focused);
  EXPECT_TRUE(MatchesReference(host_, "buttons"));
  ASSERT_FALSE(drawItems.empty());
  // Only the "Drawn" button is owner-drawn, so the last draw request is its own. It is neither
  // pressed, focused nor disabled, and none of those bits may be set.
  EXPECT_EQ(drawItems.back() & (ODS_SELECTED | ODS_FOCUS | ODS_DISABLED), 0u);
}

TEST_F(ControlsTest, StaticsInTheirKindsMatchTheReference) {
  Make("Static", "&Left text", SS_LEFT, 8, 8, 110, 16);
  Make("Static", "&Centre", SS_CENTER, 8, 26, 110, 16);
  Make("Static", "Right", SS_RIGHT, 8, 44, 110, 16);
  // With SS_NOPREFIX the ampersand is drawn as a character; in the labels above it marks the
  // underlined letter instead.
  Make("Static", "No &prefix", SS_LEFT | SS_NOPREFIX, 8, 62, 110, 16);
  HWND off = Make("Static", "Disabled", SS_LEFT, 8, 80, 110, 16);
  EnableWindow(off, FALSE);
  // At 30 pixels this one is taller than the other labels, giving the text room for a second line.
  Make("Static", "Wrapped words of a long label", SS_LEFT, 8, 100, 110, 30);
  Make("Static", "", SS_ETCHEDFRAME, 130, 8, 100, 40);
  Make("Static", "", SS_BLACKRECT, 130, 56, 30, 20);
  Make("Static", "", SS_GRAYRECT, 166, 56, 30, 20);
  Make("Static", "", SS_WHITERECT, 202, 56, 28, 20);
  Make("Static", "", SS_BLACKFRAME, 130, 84, 30, 20);
  Make("Static", "", SS_ETCHEDHORZ, 130, 112, 100, 2);
  EXPECT_TRUE(MatchesReference(host_, "statics"));
}

TEST_F(ControlsTest, StaticTakesTheParentsColours) {
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  // The host answers the controls' requests for colours with this brush.
  staticBrush = yellow;
  HWND s = Make("Static", "Coloured", SS_LEFT, 8, 8, 100, 20);
  HWND c = Make("Button", "Check", BS_AUTOCHECKBOX, 8, 40, 100, 16);
  off::Pump();
  HDC dc = GetDC(host_);
  // The static covers 8,8 to 108,28 and the check box 8,40 to 108,56. Both points lie 2 pixels
  // inside the lower right corner, clear of the text, so they show the background alone.
  EXPECT_EQ(GetPixel(dc, 106, 26), RGB(255, 255, 0));  // the static's background
  EXPECT_EQ(GetPixel(dc, 106, 54), RGB(255, 255, 0));  // the check box's
  ReleaseDC(host_, dc);
  // A static lets clicks through to its parent unless it asks for them.
  EXPECT_EQ(SendMessage(s, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_NE(SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(At(c, 5, 5).x, At(c, 5, 5).y)), HTTRANSPARENT);
  // The controls go before the brush, so that none of them can still paint with a deleted one.
  DestroyWindow(s);
  DestroyWindow(c);
  DeleteObject(yellow);
}

TEST_F(ControlsTest, ClickTogglesACheckBoxAndNotifiesTheParent) {
  HWND c = Make("Button", "Check", BS_AUTOCHECKBOX, 8, 8, 100, 16, 42);
  const POINT p = At(c, 6, 8);
  // Press and release are sent apart, so that the state in between can be checked: the button is
  // pushed and holds the capture, but the parent has heard nothing yet.
  off::ButtonDown(p.x, p.y);
  // Pressed while the mouse is down, with the capture.
  EXPECT_EQ(GetCapture(), c);
  EXPECT_TRUE(SendMessage(c, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(commands.empty());
  off::ButtonUp(p.x, p.y);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(SendMessage(c, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].id, 42);
  EXPECT_EQ(commands[0].code, BN_CLICKED);
  EXPECT_EQ(commands[0].from, c);
  // The next click is at the same point. Without this it could count as the second half of a
  // double click.
  off::ForgetLastClick();
  off::Click(p.x, p.y);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(commands.size(), 2u);

  // Released outside: no click, no change.
  off::ForgetLastClick();
  off::ButtonDown(p.x, p.y);
  // The control is 100 x 16, so 150,40 is outside it. The capture still brings the move to the
  // button, which drops its pushed look and then ignores the release.
  const POINT away = At(c, 150, 40);
  off::MoveMouse(away.x, away.y);
  EXPECT_FALSE(SendMessage(c, BM_GETSTATE, 0, 0) & BST_PUSHED);
  off::ButtonUp(away.x, away.y);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(commands.size(), 2u);

  // The space bar clicks the focused button.
  SetFocus(c);
  // The check was off after the release outside, so the key turns it on and sends the third
  // command.
  off::Press(VK_SPACE);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(commands.size(), 3u);
}

TEST_F(ControlsTest, ButtonKindsChangeTheirChecksAsTheirStyleSays) {
  // WS_GROUP starts a group that runs up to the next control with that style: a, b and c belong
  // together, and d begins another. A click on c must therefore clear a but leave d checked.
  HWND a = Make("Button", "a", BS_AUTORADIOBUTTON | WS_GROUP, 8, 8, 60, 16, 1);
  HWND b = Make("Button", "b", BS_AUTORADIOBUTTON, 8, 26, 60, 16, 2);
  HWND c = Make("Button", "c", BS_AUTORADIOBUTTON, 8, 44, 60, 16, 3);
  HWND d = Make("Button", "d", BS_AUTORADIOBUTTON | WS_GROUP, 8, 62, 60, 16, 4);  // the next group
  HWND tri = Make("Button", "t", BS_AUTO3STATE, 100, 8, 60, 16, 5);
  HWND plain = Make("Button", "p", BS_CHECKBOX, 100, 26, 60, 16, 6);
  HWND push = Make("Button", "push", BS_PUSHBUTTON, 100, 44, 60, 23, 7);
  SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(d, BM_SETCHECK, BST_CHECKED, 0);

  const POINT pc = At(c, 6, 8);
  off::Click(pc.x, pc.y);
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(d, BM_GETCHECK, 0, 0), BST_CHECKED);  // other group untouched

  // Three states in turn; a plain check box leaves its check to the parent.
  const UINT expected[] = {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED};
  for (UINT e : expected) {
    SendMessage(tri, BM_CLICK, 0, 0);
    EXPECT_EQ((UINT)SendMessage(tri, BM_GETCHECK, 0, 0), e);
  }
  // The click still notifies the parent, as the list of ids at the end shows; the button just does
  // not change its own check.
  SendMessage(plain, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessage(plain, BM_SETCHECK, BST_INDETERMINATE, 0);  // not a three-state button
  // A button with two states takes any set value as checked.
  EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_CHECKED);
  // A push button has no check to set, so the message leaves it unchecked.
  SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // A dialog asks for this code to find its default button, so the answer has to follow a style
  // changed at run time.
  EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);

  // Every click reached the parent, with the clicked button's id.
  std::vector<int> ids;
  for (const auto& cmd : commands)
    if (cmd.code == BN_CLICKED) ids.push_back(cmd.id);
  // One mouse click on c, three clicks on the three-state button and one on the plain check box.
  // The checks set by message add nothing, and neither does d, which was never clicked.
  EXPECT_EQ(ids, (std::vector<int>{3, 5, 5, 5, 6}));
}

TEST_F(ControlsTest, ButtonWrapperReachesItsWindow) {
  // Wraps the fixture's plain handle, as Create wants its parent as a CWnd pointer.
  CWnd* parent = CWnd::FromHandle(host_);
  CButton button;
  ASSERT_TRUE(button.Create("Wrapped", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{8, 8, 100, 24}, parent, 77));
  button.SetCheck(BST_CHECKED);
  EXPECT_EQ(button.GetCheck(), BST_CHECKED);
  // The button was checked just before, so the automatic toggle clears it. Only this click sends a
  // command; SetCheck does not, which is why the count below is 1.
  button.Click();
  EXPECT_EQ(button.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, (UINT)BS_AUTOCHECKBOX);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].id, 77);
  CStatic label;
  ASSERT_TRUE(label.Create("Label", WS_CHILD | WS_VISIBLE, RECT{8, 30, 100, 46}, parent));
  char buf[16];
  ::GetWindowText(label.m_hWnd, buf, sizeof buf);
  EXPECT_STREQ(buf, "Label");
  // Both windows are destroyed while their wrapper objects still exist, as these are locals of the
  // test.
  button.DestroyWindow();
  label.DestroyWindow();
}

}  // namespace

namespace {

// A 12 x 10 bitmap of one colour.
HBITMAP Solid(COLORREF c) {
  HDC screen = GetDC(nullptr);
  // Made compatible with the screen and not with the memory context: a new memory context holds a
  // monochrome bitmap, and one compatible with it would lose the colour.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 12, 10);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT r{0, 0, 12, 10};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(mem, &r, b);
  DeleteObject(b);
  // The bitmap has to leave this context before it can be selected into another one. The caller
  // owns the returned bitmap and must delete it.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bmp;
}

TEST_F(ControlsTest, ImageStaticsAndButtonsShowTheirImages) {
  HBITMAP red = Solid(RGB(220, 0, 0)), blue = Solid(RGB(0, 0, 220));
  HWND s = Make("Static", "", SS_BITMAP, 10, 10, 50, 50);
  // The result is the image shown before, none for a new control. The static then shrinks from the
  // 50 x 50 it was made with to the bitmap's 12 x 10.
  EXPECT_EQ(SendMessage(s, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)red), 0);
  RECT rc;
  GetClientRect(s, &rc);
  EXPECT_EQ(rc.right, 12);  // the static took the bitmap's size
  EXPECT_EQ(rc.bottom, 10);
  EXPECT_EQ((HBITMAP)SendMessage(s, STM_GETIMAGE, IMAGE_BITMAP, 0), red);
  // With SS_CENTERIMAGE the control keeps its 40 x 30. The bitmap starts at 60 + (40 - 12) / 2 =
  // 74 across and 10 + (30 - 10) / 2 = 20 down, so 80,25 is inside it and 62,12 shows the plain
  // background.
  HWND c = Make("Static", "", SS_BITMAP | SS_CENTERIMAGE, 60, 10, 40, 30);
  SendMessage(c, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)blue);
  HWND b = Make("Button", "", BS_PUSHBUTTON | BS_BITMAP, 110, 10, 40, 30, 1);
  EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)red), 0);
  EXPECT_EQ((HBITMAP)SendMessage(b, BM_GETIMAGE, IMAGE_BITMAP, 0), red);
  // The button holds a bitmap, so asking for an icon finds nothing.
  EXPECT_EQ(SendMessage(b, BM_GETIMAGE, IMAGE_ICON, 0), 0);
  off::Pump();
  HDC dc = GetDC(host_);
  EXPECT_EQ(GetPixel(dc, 15, 15), RGB(220, 0, 0));
  EXPECT_EQ(GetPixel(dc, 80, 25), RGB(0, 0, 220));  // centred
  EXPECT_EQ(GetPixel(dc, 62, 12), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(GetPixel(dc, 130, 25), RGB(220, 0, 0));  // in the middle of the button
  ReleaseDC(host_, dc);
  // The controls go first and the bitmaps last, because the controls show these bitmaps for as
  // long as they exist.
  DestroyWindow(s);
  DestroyWindow(c);
  DestroyWindow(b);
  DeleteObject(red);
  DeleteObject(blue);
}

}  // namespace
