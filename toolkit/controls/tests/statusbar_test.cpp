// The status bar in a frame on the offscreen backend: stretch panes share the
// spare width, the message pane follows WM_SETTEXT, and owner-drawn panes
// show their colours and alignment.
#include <toolkit/sbarstat.h>
#include <toolkit/secframe.h>

#include "../../docking/tests/gui_support.h"

#include <vector>

namespace {

constexpr UINT ID_PANE_A = 32901, ID_PANE_B = 32902;

class StatusBarWindow : public toolkit_tests::GuiTest {
 protected:
  void TearDown() override {
    delete bar_;
    bar_ = nullptr;
    GuiTest::TearDown();
  }
  void Make() {
    frame_ = new SECFrameWnd;
    ASSERT_TRUE(frame_->Create(nullptr, "Status", WS_OVERLAPPEDWINDOW, CRect(20, 20, 680, 140)));
    Adopt(frame_);
    bar_ = new SECCustomStatusBar;
    ASSERT_TRUE(bar_->Create(frame_));
    const UINT ids[] = {0, ID_PANE_A, ID_PANE_B};
    ASSERT_TRUE(bar_->SetIndicators(ids, 3));
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    quilex::offscreen::Pump();
  }
  std::vector<int> Parts() {
    std::vector<int> rights(8, 0);
    const int n = (int)bar_->SendMessage(SB_GETPARTS, 8, (LPARAM)rights.data());
    rights.resize((size_t)n);
    return rights;
  }
  SECFrameWnd* frame_ = nullptr;
  SECCustomStatusBar* bar_ = nullptr;
};

TEST_F(StatusBarWindow, StretchPanesShareTheSpareWidth) {
  Make();
  int borders[3] = {0, 0, 0};
  bar_->SendMessage(SB_GETBORDERS, 0, (LPARAM)borders);
  const int H = borders[0], S = borders[2];
  CRect area;
  bar_->GetClientRect(&area);
  bar_->CalcInsideRect(area, TRUE);

  // the message pane alone stretches: the panes reach the area's right edge
  std::vector<int> parts = Parts();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2], H + area.Width());
  UINT id, style;
  int cx;
  bar_->GetPaneInfo(2, id, style, cx);
  EXPECT_EQ(parts[2] - parts[1] - S, 6 + cx);

  // two stretch panes share it, the later one taking the odd pixel
  bar_->SetPaneInfo(0, 0, SBPS_STRETCH, 40);
  bar_->SetPaneInfo(1, ID_PANE_A, 0, 41);
  bar_->SetPaneInfo(2, ID_PANE_B, SBPS_STRETCH, 40);
  parts = Parts();
  const int spare = S + area.Width() - (40 + S + 6) * 2 - (41 + S + 6);
  ASSERT_GT(spare, 2);
  const int first = parts[0] - H - 46, last = parts[2] - parts[1] - S - 46;
  EXPECT_EQ(first, spare / 2);
  EXPECT_EQ(last, spare - spare / 2);
  EXPECT_EQ(parts[2], H + area.Width());
}

// The control's size grip at the bar's corner sizes the frame; elsewhere the
// bar is client area.
TEST_F(StatusBarWindow, SizeGripSizesTheFrame) {
  Make();
  CRect bar, before, after;
  bar_->GetWindowRect(&bar);
  frame_->GetWindowRect(&before);
  const CPoint grip(bar.right - 2, bar.bottom - 2);
  EXPECT_EQ(bar_->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTBOTTOMRIGHT);
  EXPECT_EQ(bar_->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(bar.left + 5, bar.bottom - 2)), HTCLIENT);
  using E = quilex::offscreen::Event;
  quilex::offscreen::Play(
      {{E::Down, grip.x, grip.y}, {E::Move, grip.x + 40, grip.y + 30}, {E::Up, grip.x + 40, grip.y + 30}});
  frame_->GetWindowRect(&after);
  EXPECT_EQ(after.Width(), before.Width() + 40);
  EXPECT_EQ(after.Height(), before.Height() + 30);
  EXPECT_EQ(after.TopLeft(), before.TopLeft());
}

// Pane rectangles follow the control's parts; a point finds its pane; a pane
// beyond the parts (or the 32 the control reports) has an empty rectangle.
TEST_F(StatusBarWindow, PaneRectanglesAndThePaneUnderAPoint) {
  Make();
  int borders[3] = {0, 0, 0};
  bar_->SendMessage(SB_GETBORDERS, 0, (LPARAM)borders);
  const std::vector<int> parts = Parts();
  ASSERT_EQ(parts.size(), 3u);
  CRect client;
  bar_->GetClientRect(&client);
  for (int i = 0; i < 3; ++i) {
    CRect r;
    bar_->GetPaneRect(i, &r);
    EXPECT_EQ(r.left, i == 0 ? borders[0] : parts[size_t(i - 1)] + borders[2]) << i;
    EXPECT_EQ(r.right, parts[size_t(i)]) << i;
    EXPECT_EQ(r.top, borders[1]) << i;
    EXPECT_EQ(r.bottom, client.bottom - borders[1] + 1) << i;
    EXPECT_EQ(bar_->PaneFromPoint(r.CenterPoint()), i) << i;
  }
  for (int i : {3, 32, 40, -1}) {
    CRect r(1, 2, 3, 4);
    bar_->GetPaneRect(i, &r);
    EXPECT_TRUE(r.IsRectEmpty()) << i;
  }
  // the spacing between two panes belongs to neither
  if (borders[2] > 0) {
    EXPECT_EQ(bar_->PaneFromPoint(CPoint(parts[0] + borders[2] - 1, client.CenterPoint().y)), -1);
  }
  EXPECT_EQ(bar_->PaneFromPoint(CPoint(client.right + 5, 2)), -1);
}

// A larger font makes the bar higher at once: the frame lays its bars out again.
TEST_F(StatusBarWindow, ANewFontLaysTheFrameOutAgain) {
  Make();
  CRect before, after;
  bar_->GetWindowRect(&before);
  CFont big;
  ASSERT_TRUE(big.CreatePointFont(240, "Sans"));
  bar_->SendMessage(WM_SETFONT, (WPARAM)big.GetSafeHandle(), FALSE);
  bar_->GetWindowRect(&after);
  EXPECT_GT(after.Height(), before.Height());
  bar_->SendMessage(WM_SETFONT, 0, FALSE);
}

TEST_F(StatusBarWindow, MessagePaneAndCommandUpdates) {
  Make();
  bar_->SendMessage(WM_SETTEXT, 0, (LPARAM) "Ready to record");
  EXPECT_STREQ(bar_->GetPaneText(0), "Ready to record");
  char small[6];
  EXPECT_EQ(bar_->SendMessage(WM_GETTEXT, sizeof small, (LPARAM)small), 5);  // the count copied
  EXPECT_STREQ(small, "Ready");
  EXPECT_EQ(bar_->SendMessage(WM_GETTEXTLENGTH), 15);
  // a short buffer takes whole characters only
  bar_->SendMessage(WM_SETTEXT, 0, (LPARAM) "Gr\xC3\xB6\xC3\x9F" "e");
  const struct {
    WPARAM size;
    LRESULT copied;
    const char* text;
  } cuts[] = {{4, 2, "Gr"},
              {5, 4, "Gr\xC3\xB6"},
              {6, 4, "Gr\xC3\xB6"},
              {8, 7,
               "Gr\xC3\xB6\xC3\x9F"
               "e"}};
  for (const auto& c : cuts) {
    char buffer[16];
    EXPECT_EQ(bar_->SendMessage(WM_GETTEXT, c.size, (LPARAM)buffer), c.copied) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
  }

  // a pane without a handler stays enabled; Enable(FALSE) hides its text
  bar_->OnUpdateCmdUI(frame_, TRUE);
  EXPECT_FALSE(bar_->GetPaneStyle(1) & SBPS_DISABLED);
  SECStatusCmdUI ui;
  ui.m_pOther = bar_;
  ui.m_nIndex = 1;
  ui.m_nIndexMax = 3;
  ui.Enable(FALSE);
  EXPECT_TRUE(bar_->GetPaneStyle(1) & SBPS_DISABLED);
  ui.Enable(TRUE);
  ui.SetText("Units 12");
  EXPECT_STREQ(bar_->GetPaneText(1), "Units 12");
}

TEST_F(StatusBarWindow, OwnerDrawnPanesPicture) {
  Make();
  bar_->SendMessage(WM_SETTEXT, 0, (LPARAM) "Acquiring");
  SECPaneInfo info;
  info.iIndex = 1;
  info.mask = SBP_TEXT | SBP_WIDTH | SBP_BACKGROUND | SBP_FOREGROUND | SBP_TEXTALIGN;
  info.strText = "REC";
  info.cxWidth = 60;
  info.crBkColor = RGB(200, 0, 0);
  info.crTextColor = RGB(255, 255, 255);
  info.hAlignment = TA_CENTER;
  bar_->SetPaneInfoEx(&info);
  info.iIndex = 2;
  info.mask = SBP_TEXT | SBP_WIDTH | SBP_TEXTALIGN;
  info.strText = "3 units";
  info.hAlignment = TA_RIGHT;
  bar_->SetPaneInfoEx(&info);
  SECPaneInfo back;
  back.iIndex = 1;
  back.mask = SBP_BACKGROUND | SBP_TEXT;
  bar_->GetPaneInfoEx(&back);
  EXPECT_EQ(back.crBkColor, RGB(200, 0, 0));
  EXPECT_STREQ(back.strText, "REC");
  bar_->UpdateAllPanes(TRUE, TRUE);
  frame_->RedrawWindow();
  quilex::offscreen::Pump();
  CheckPicture(frame_->m_hWnd, "statusbar_owner_drawn.png");
}

TEST_F(StatusBarWindow, ProgressPaneReplacesTheFirstPaneForAWhile) {
  Make();
  bar_->SendMessage(WM_SETTEXT, 0, (LPARAM) "Ready");
  ASSERT_TRUE(bar_->StartProgress("Loading", 0, 200));
  SECProgressCtrl* progress = bar_->GetProgressCtrl();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->IsWindowVisible());
  EXPECT_STREQ(bar_->GetPaneText(0), "Loading ");
  // the frame's messages leave the label alone meanwhile
  bar_->SendMessage(WM_SETTEXT, 0, (LPARAM) "Something else");
  EXPECT_STREQ(bar_->GetPaneText(0), "Loading ");
  CRect label, bar, client;
  bar_->GetItemRect(0, &label);
  progress->GetWindowRect(&bar);
  bar_->ScreenToClient(&bar);
  bar_->GetClientRect(&client);
  EXPECT_GT(bar.left, label.left);
  EXPECT_EQ(bar.right, client.right);
  progress->SetPos(100);
  frame_->RedrawWindow();
  quilex::offscreen::Pump();
  CheckPicture(frame_->m_hWnd, "statusbar_progress.png");
  bar_->StopProgress();
  EXPECT_EQ(bar_->GetProgressCtrl(), nullptr);
  EXPECT_STREQ(bar_->GetPaneText(0), "Ready");
  bar_->SendMessage(WM_SETTEXT, 0, (LPARAM) "Done");
  EXPECT_STREQ(bar_->GetPaneText(0), "Done");
}

// A pane with a bitmap shows it in place of its text and, sized to it, is as
// wide as the bitmap and makes the bar tall enough; a pane with a cursor
// shows it under the pointer; both come back after a progress pane.
TEST_F(StatusBarWindow, BitmapAndCursorPanes) {
  Make();
  CBitmap lamp;
  MakeBitmap(lamp, 34, 26, RGB(0, 120, 0), CRect(8, 6, 26, 20), RGB(120, 255, 120));
  CRect before;
  bar_->GetWindowRect(&before);
  SECPaneInfo info;
  info.iIndex = 1;
  info.mask = SBP_BITMAP | SBP_CURSOR;
  info.hBitmap = (HBITMAP)lamp.m_hObject;
  info.hCursor = ::LoadCursor(nullptr, IDC_HAND);
  bar_->SetPaneInfoEx(&info, TRUE);
  UINT id, style;
  int cx;
  bar_->GetPaneInfo(1, id, style, cx);
  EXPECT_EQ(cx, 34);
  EXPECT_EQ(id, ID_PANE_A);
  frame_->RecalcLayout();
  quilex::offscreen::Pump();
  CRect after;
  bar_->GetWindowRect(&after);
  EXPECT_GE(after.Height(), 26);
  EXPECT_GE(after.Height(), before.Height());
  bar_->SendMessage(WM_SETTEXT, 0, (LPARAM) "Lamp on");
  frame_->RedrawWindow();
  quilex::offscreen::Pump();
  CheckPicture(frame_->m_hWnd, "statusbar_bitmap_pane.png");

  // the cursor over the pane only
  CRect pane, message;
  bar_->GetItemRect(1, &pane);
  bar_->ClientToScreen(&pane);
  bar_->GetItemRect(0, &message);
  bar_->ClientToScreen(&message);
  quilex::offscreen::MoveMouse(message.CenterPoint().x, message.CenterPoint().y);
  EXPECT_NE(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
  quilex::offscreen::MoveMouse(pane.CenterPoint().x, pane.CenterPoint().y);
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));

  // the first pane with a bitmap is restored whole after a progress pane
  info.iIndex = 0;
  bar_->SetPaneInfoEx(&info, TRUE);
  ASSERT_TRUE(bar_->StartProgress("Saving", 0, 10));
  bar_->StopProgress();
  SECPaneInfo back;
  back.iIndex = 0;
  back.mask = SBP_BITMAP | SBP_CURSOR;
  bar_->GetPaneInfoEx(&back);
  EXPECT_EQ(back.hBitmap, (HBITMAP)lamp.m_hObject);
  EXPECT_EQ(back.hCursor, ::LoadCursor(nullptr, IDC_HAND));
}

}  // namespace
