// The cell control's child list and the mouse it hands its children: a
// press of any button goes to the child under it, a removed child is out
// of both the list and the hit testing; the grid hears of each click once;
// the marker each cell kind draws round the current cell.
#include "fixture.h"

#include <grid/gxbitmap.h>
#include <grid/gxcheck.h>
#include <grid/gxchild.h>
#include <grid/gxcore.h>
#include <grid/gxeditvar.h>

#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A child that notes which of its handlers ran.
class NotingChild : public CGXChild {
 public:
  NotingChild(CGXControl* ctl, CRect r) : CGXChild(ctl) { SetRect(r); }
  void DrawButton(CDC*, BOOL) override {}
  BOOL MButtonDown(UINT, CPoint) override { return Note("mdown"); }
  BOOL MButtonUp(UINT, CPoint) override { return Note("mup"); }
  BOOL RButtonDown(UINT, CPoint) override { return Note("rdown"); }
  BOOL RButtonUp(UINT, CPoint) override { return Note("rup"); }
  BOOL RButtonDblClk(UINT, CPoint) override { return Note("rdbl"); }
  BOOL OnMouseMoveOver(DWORD, DWORD, UINT, CPoint) override { return Note("over"); }
  BOOL Note(const char* what) {
    m_log += what;
    m_log += ' ';
    return TRUE;
  }
  std::string m_log;
};

// A grid that counts the moves over its cells it hears of.
class MoveGrid : public CGXGridWnd {
 public:
  BOOL OnMouseMoveOver(DWORD, DWORD, UINT, CPoint) override {
    m_nMoves++;
    return FALSE;
  }
  int m_nMoves = 0;
};

class ChildOpsTest : public GridTest {};

// A child that counts the colour and settings changes it hears of.
class ChangeCountingChild : public CGXChild {
 public:
  explicit ChangeCountingChild(CGXControl* ctl) : CGXChild(ctl) {}
  void DrawButton(CDC*, BOOL) override {}
  void OnGridSysColorChange() override { ++colours; }
  void OnGridWinIniChange(LPCTSTR) override { ++settings; }
  int colours = 0, settings = 0;
};

// A cell whose window takes a brush of its own.
class OwnBrushControl : public CGXControl {
 public:
  explicit OwnBrushControl(CGXGridCore* g) : CGXControl(g) { brush.CreateSolidBrush(RGB(1, 2, 3)); }
  HBRUSH OnGridCtlColor(CDC*, CWnd*, UINT) override { return (HBRUSH)brush.GetSafeHandle(); }
  CBrush brush;
};

// The grid hands a cell's control the colour and settings changes (it
// tells its children) and asks it first for its window's brush.
TEST_F(ChildOpsTest, ColourChangesReachTheChildrenAndACellMayColourItsWindow) {
  CGXGridWnd* g = MakeGrid(4, 4, 300, 150);
  constexpr WORD kOwn = 30010;
  auto* own = new OwnBrushControl(g);
  g->RegisterControl(kOwn, own);
  auto* child = new ChangeCountingChild(own);
  own->AddChild(child);
  g->SendMessage(WM_SYSCOLORCHANGE);
  g->SendMessage(WM_SETTINGCHANGE, 0, (LPARAM) "intl");
  EXPECT_EQ(child->colours, 1);
  EXPECT_EQ(child->settings, 1);
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(kOwn));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CClientDC dc(g);
  EXPECT_EQ(g->OnGridCtlColor(&dc, g, CTLCOLOR_EDIT), (HBRUSH)own->brush.GetSafeHandle());
}

// A program's edit cell that does its own part of storing and then
// stores as the edit cell does.
class NotingEdit : public CGXEditControl {
 public:
  using CGXEditControl::CGXEditControl;
  int stores = 0;
  BOOL Store() override {
    ++stores;
    return CGXEditControl::Store();
  }
};

// The grid stores an edited cell through the cell's own Store, also a
// program's: what is typed reaches the program's cell and is stored, and
// an edit that comes back as it was opened still stores nothing.
TEST_F(ChildOpsTest, AProgramsCellStoresThroughItsOwnStore) {
  CGXGridWnd* g = MakeGrid(4, 4, 300, 150);
  constexpr WORD kNoting = 30011;
  auto* noting = new NotingEdit(g, kNoting);
  g->RegisterControl(kNoting, noting);
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(kNoting).SetValue("old"));
  g->GetParam()->EmptyUndoList();
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Press(VK_F2);
  quilex::offscreen::Press(VK_END);
  quilex::offscreen::Type("x");
  quilex::offscreen::Press(VK_BACK);
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_STREQ(g->GetValueRowCol(1, 1), "old");
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), 0) << "nothing stored";
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Press(VK_F2);
  quilex::offscreen::Press(VK_END);
  quilex::offscreen::Type("er");
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(noting->stores, 2);
  EXPECT_STREQ(g->GetValueRowCol(1, 1), "older");
}

// Kind tests by class record: each record names its class and its base.
TEST_F(ChildOpsTest, ClassRecordsNameTheKindAndItsBase) {
  CGXGridWnd* g = MakeGrid(4, 4, 300, 150);
  struct Case {
    WORD id;
    const char* name;
    const char* base;
  } cases[] = {{GX_IDS_CTRL_STATIC, "CGXStatic", "CGXControl"},
               {GX_IDS_CTRL_HEADER, "CGXHeader", "CGXStatic"},
               {GX_IDS_CTRL_PUSHBTN, "CGXPushbutton", "CGXControl"},
               {GX_IDS_CTRL_CHECKBOX_EX, "CGXCheckBoxEx", "CGXControl"}};
  for (const Case& k : cases) {
    const ControlClassRecord* r = g->GetRegisteredControl(k.id)->GetControlClass();
    ASSERT_TRUE(r && r->m_pBaseClass) << k.name;
    EXPECT_STREQ(r->m_lpszClassName, k.name);
    EXPECT_STREQ(r->m_pBaseClass->m_lpszClassName, k.base) << k.name;
  }
  const ControlClassRecord* staticRecord = g->GetRegisteredControl(GX_IDS_CTRL_STATIC)->GetControlClass();
  const ControlClassRecord* checkRecord = g->GetRegisteredControl(GX_IDS_CTRL_CHECKBOX)->GetControlClass();
  EXPECT_TRUE(g->GetRegisteredControl(GX_IDS_CTRL_HEADER)->IsKindOf(staticRecord));
  EXPECT_FALSE(g->GetRegisteredControl(GX_IDS_CTRL_PUSHBTN)->IsKindOf(staticRecord));
  EXPECT_FALSE(g->GetRegisteredControl(GX_IDS_CTRL_CHECKBOX_EX)->IsKindOf(checkRecord));
  const ControlClassRecord sameName{"CGXStatic", nullptr};
  EXPECT_TRUE(g->GetRegisteredControl(GX_IDS_CTRL_HEADER)->IsKindOf(&sameName)) << "a record of the same name";
}

// Starting to edit brings the cell into view, unless the grid's one-shot
// lock holds the next scroll back.
TEST_F(ChildOpsTest, StartingToEditScrollsTheCellIntoView) {
  CGXGridWnd* g = MakeGrid(60, 4, 300, 150);
  ASSERT_TRUE(g->SetCurrentCell(40, 1, 0));
  CGXControl* c = g->GetControl(40, 1);
  ASSERT_EQ(g->GetTopRow(), 1u);
  EXPECT_FALSE(g->LockScrollCellInView(TRUE));
  EXPECT_TRUE(c->OnStartEditing());
  EXPECT_EQ(g->GetTopRow(), 1u) << "locked: no scroll";
  EXPECT_TRUE(g->IsScrollCellInViewLocked());
  g->LockScrollCellInView(FALSE);
  EXPECT_TRUE(c->OnStartEditing());
  EXPECT_GT(g->GetTopRow(), 1u);
  CRect cell = g->CalcCellRect(40, 1), client;
  g->GetClientRect(&client);
  EXPECT_TRUE(client.PtInRect(cell.CenterPoint()));
  // unbound, the control still knows the cell it was bound to
  g->SetStyleRange(CGXCellRange(41, 2), &CGXStyle().SetControlId(GX_IDS_CTRL_STATIC));
  ASSERT_TRUE(g->SetCurrentCell(41, 2));
  EXPECT_FALSE(c->IsInit());
  EXPECT_EQ(c->GetRow(), 40u);
  EXPECT_EQ(c->GetCol(), 1u);
}

// A grid that counts the clicks, double clicks and button clicks it hears of.
class ClickGrid : public CGXGridWnd {
 public:
  BOOL OnLButtonClickedRowCol(DWORD r, DWORD c, UINT f, CPoint pt) override {
    return Note('L', r, c), CGXGridWnd::OnLButtonClickedRowCol(r, c, f, pt);
  }
  BOOL OnMButtonClickedRowCol(DWORD r, DWORD c, UINT, CPoint) override { return Note('M', r, c); }
  BOOL OnRButtonClickedRowCol(DWORD r, DWORD c, UINT, CPoint) override { return Note('R', r, c); }
  BOOL OnLButtonDblClkRowCol(DWORD r, DWORD c, UINT, CPoint) override { return Note('D', r, c); }
  void OnClickedButtonRowCol(DWORD r, DWORD c) override { Note('B', r, c); }
  BOOL Note(char what, DWORD r, DWORD c) {
    m_log += what + std::to_string(r) + "," + std::to_string(c) + " ";
    return FALSE;
  }
  std::string m_log;
};

TEST_F(ChildOpsTest, ChildrenTakeTheButtonsUnderThemUntilRemoved) {
  auto* g = static_cast<MoveGrid*>(MakeGrid(4, 4, 300, 150, new MoveGrid));
  CGXControl ctl(g);
  ctl.Init(1, 1);
  EXPECT_EQ(ctl.GetCount(), 0);
  auto* a = new NotingChild(&ctl, CRect(0, 0, 20, 20));
  auto* b = new NotingChild(&ctl, CRect(20, 0, 40, 20));
  ctl.AddChild(a);
  ctl.AddChild(b);
  ASSERT_EQ(ctl.GetCount(), 2);
  EXPECT_EQ(ctl.GetChild(0), a);
  EXPECT_EQ(ctl.GetChild(1), b);
  for (int bad : {-1, 2}) {
    BOOL thrown = FALSE;
    try {
      ctl.GetChild(bad);
    } catch (CException* e) {
      thrown = e->IsKindOf(RUNTIME_CLASS(CInvalidArgException));
      e->Delete();
    }
    EXPECT_TRUE(thrown) << "index " << bad;
  }

  struct Case {
    CPoint pt;
    BOOL (CGXControl::*down)(UINT, CPoint, UINT);
    BOOL (CGXControl::*up)(UINT, CPoint, UINT);
    NotingChild* hit;
    const char* log;
  } cases[] = {
      {CPoint(5, 5), &CGXControl::OnMButtonDown, &CGXControl::OnMButtonUp, a, "mdown mup "},
      {CPoint(25, 5), &CGXControl::OnRButtonDown, &CGXControl::OnRButtonUp, b, "rdown rup "},
      {CPoint(25, 5), &CGXControl::OnRButtonDblClk, nullptr, b, "rdbl "},
  };
  for (const Case& c : cases) {
    a->m_log.clear(), b->m_log.clear();
    EXPECT_TRUE((ctl.*c.down)(0, c.pt, 0));
    EXPECT_EQ(ctl.GetFocusChild(), c.hit);
    if (c.up) {
      EXPECT_TRUE((ctl.*c.up)(0, c.pt, 0));
    }
    EXPECT_EQ(c.hit->m_log, c.log);
    EXPECT_EQ((c.hit == a ? b : a)->m_log, "");
  }
  a->m_log.clear();
  EXPECT_FALSE(ctl.OnMButtonDown(0, CPoint(100, 100), 0)) << "no child there";
  EXPECT_TRUE(ctl.OnMouseMoveOver(1, 1, 0, CPoint(5, 5)));
  EXPECT_EQ(a->m_log, "over ");
  EXPECT_FALSE(ctl.OnMouseMoveOver(1, 1, 0, CPoint(100, 100)));
  EXPECT_EQ(g->m_nMoves, 2) << "the grid hears of every move, taken or not";
  EXPECT_EQ(ctl.GetFocusChild(), b) << "a move over a child leaves the focus child";

  b->m_log.clear();
  ctl.RemoveChild(b);
  EXPECT_EQ(ctl.GetFocusChild(), nullptr) << "a removed child no longer holds the mouse";
  EXPECT_EQ(ctl.GetCount(), 1);
  EXPECT_FALSE(ctl.OnRButtonDown(0, CPoint(25, 5), 0)) << "nor is it hit";
  EXPECT_FALSE(ctl.OnRButtonUp(0, CPoint(25, 5), 0));
  EXPECT_EQ(b->m_log, "");
  ctl.RemoveChild(b);  // not in the list: nothing happens
  EXPECT_EQ(ctl.GetCount(), 1);
  delete b;
}

TEST_F(ChildOpsTest, TheGridHearsOfEachClickOnce) {
  auto* g = static_cast<ClickGrid*>(MakeGrid(8, 4, 480, 240, new ClickGrid));
  g->SetFocus();
  // a push button; a hot-spot cell covering three columns, its button at
  // the block's right edge
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetControlId(GX_IDS_CTRL_PUSHBTN).SetChoiceList("OK"));
  g->SetStyleRange(CGXCellRange(4, 1), CGXStyle().SetControlId(GX_IDS_CTRL_HOTSPOT).SetValue("x"));
  g->SetCoveredCellsRowCol(4, 1, 4, 3);
  g->UpdateWindow();
  const CRect block = g->CalcCellRectWithCovered(4, 1);
  const CPoint hotSpot(block.right - 6, block.top + 6);
  const CPoint inBlock(block.left + block.Width() / 2, block.CenterPoint().y);
  auto mid = [&](DWORD r, DWORD c) { return g->CalcCellRect(r, c).CenterPoint(); };
  auto send = [&](UINT msg, UINT flags, CPoint pt) { g->SendMessage(msg, flags, MAKELPARAM(pt.x, pt.y)); };
  struct Case {
    const char* what;
    CPoint pt;
    UINT down, up, flags;
    BOOL twice;  // pressed again at once: a double click
    const char* heard;
  } cases[] = {
      {"a plain cell", mid(1, 1), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, FALSE, "L1,1 "},
      {"the plain cell again, now current", mid(1, 1), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, FALSE, "L1,1 "},
      {"a double click", mid(1, 2), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, TRUE, "L1,2 D1,2 "},
      {"the right button", mid(1, 2), WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, FALSE, "R1,2 "},
      {"the middle button", mid(1, 2), WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, FALSE, "M1,2 "},
      {"a push button", mid(2, 1), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, FALSE, "B2,1 L2,1 "},
      {"a column header", mid(0, 2), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, FALSE, "L0,2 "},
      {"a row header", mid(3, 0), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, FALSE, "L3,0 "},
      {"inside a covered block", inBlock, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, FALSE, "L4,1 "},
      {"its button at the block's edge", hotSpot, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, FALSE, "B4,1 "},
  };
  for (const Case& c : cases) {
    g->m_log.clear();
    send(c.down, c.flags, c.pt);
    send(c.up, 0, c.pt);
    if (c.twice) {
      send(WM_LBUTTONDBLCLK, c.flags, c.pt);
      send(c.up, 0, c.pt);
    }
    quilex::offscreen::Pump();
    EXPECT_EQ(g->m_log, c.heard) << c.what;
  }
}

TEST_F(ChildOpsTest, EachCellKindDrawsItsOwnCurrentCellMarker) {
  CGXGridWnd* g = MakeGrid(4, 4, 300, 150);
  g->Redraw(GX_UPDATENOW);
  CGXControl plain(g);
  CGXHeader header(g);
  CGXPushbutton button(g);
  CClientDC dc(g);
  const CRect r = g->CalcCellRect(2, 2);
  // the top row of pixels as it is now
  auto top = [&] {
    std::string row;
    for (int x = r.left; x < r.right; x++) row += std::to_string(dc.GetPixel(x, r.top) & 0xFFFFFF) + ",";
    return row;
  };
  const CPoint mid = r.CenterPoint();
  const std::string before = top();
  const COLORREF inside = dc.GetPixel(mid.x, mid.y) & 0xFFFFFF;
  struct Case {
    CGXControl* ctl;
    BOOL marked;
  } cases[] = {{&plain, TRUE}, {&header, TRUE}, {&button, FALSE}};
  for (const Case& c : cases) {
    const char* kind = c.ctl->GetRuntimeClass()->m_lpszClassName;
    c.ctl->DrawCurrentCellFrame(&dc, r);
    EXPECT_EQ(top() != before, c.marked) << kind;
    EXPECT_EQ(dc.GetPixel(mid.x, mid.y) & 0xFFFFFF, inside) << kind << ": the inside stays";
    c.ctl->DrawCurrentCellFrame(&dc, r);
    EXPECT_EQ(top(), before) << kind << ": drawn twice the marker is gone";
  }
}

// The key handlers a cell or a button is given, noted.
template <class Base>
class KeyNoting : public Base {
 public:
  using Base::Base;
  BOOL OnKeyDown(UINT c, UINT, UINT) override { return KeyNote("down", c); }
  BOOL OnKeyUp(UINT c, UINT, UINT) override { return KeyNote("up", c); }
  BOOL OnChar(UINT c, UINT, UINT) override { return KeyNote("char", c); }
  BOOL OnDeadChar(UINT c, UINT, UINT) override { return KeyNote("dead", c); }
  BOOL OnSysKeyDown(UINT c, UINT, UINT) override { return KeyNote("sysdown", c); }
  BOOL OnSysKeyUp(UINT c, UINT, UINT) override { return KeyNote("sysup", c); }
  BOOL OnSysChar(UINT c, UINT, UINT) override { return KeyNote("syschar", c); }
  BOOL OnSysDeadChar(UINT c, UINT, UINT) override { return KeyNote("sysdead", c); }
  BOOL OnMultiByteChar(const CString& s, UINT nRepCnt, UINT nFlags) override {
    m_keys += "mb:" + std::string(s.GetString()) + " ";
    m_nRepCnt = nRepCnt;
    m_nFlags = nFlags;
    return TRUE;
  }
  UINT m_nRepCnt = 0, m_nFlags = 0;
  BOOL KeyNote(const char* what, UINT c) {
    m_keys += what + (":" + std::to_string(c)) + " ";
    return TRUE;
  }
  std::string m_keys;
};
using KeyNotingControl = KeyNoting<CGXControl>;
using KeyNotingChild = KeyNoting<NotingChild>;

class KeyChild : public NotingChild {
 public:
  using NotingChild::NotingChild;
  BOOL OnKeyDown(UINT c, UINT, UINT) override { return c == 'K' && Note("child"); }
};

// Each key message reaches its own handler, in a cell and in a button
// alike; the bytes of one UTF-8 character reach the multi-byte handler
// once, the first taken while the rest is awaited; the focus child sees
// the cell's keys first.
TEST_F(ChildOpsTest, KeysGoToTheFocusChildThenToTheHandlerOfTheirMessage) {
  CGXGridWnd* g = MakeGrid(3, 3, 300, 150);
  KeyNotingControl ctl(g);
  KeyNotingChild button(&ctl, CRect(0, 0, 10, 10));
  const struct {
    UINT message, ch;
    BOOL taken;
    const char* log;
  } cases[] = {
      {WM_KEYDOWN, VK_F5, TRUE, "down:116 "},
      {WM_KEYUP, VK_F5, TRUE, "up:116 "},
      {WM_CHAR, 'a', TRUE, "char:97 "},
      {WM_DEADCHAR, '^', TRUE, "dead:94 "},
      {WM_SYSKEYDOWN, 'F', TRUE, "sysdown:70 "},
      {WM_SYSKEYUP, 'F', TRUE, "sysup:70 "},
      {WM_SYSCHAR, 'f', TRUE, "syschar:102 "},
      {WM_SYSDEADCHAR, '`', TRUE, "sysdead:96 "},
      {WM_CHAR, 0xC3, TRUE, ""},
      {WM_CHAR, 0xA9, TRUE, "mb:\xC3\xA9 "},
      {WM_CHAR, 0xA9, FALSE, ""},  // a continuation byte with nothing before it
      {WM_MOUSEMOVE, 0, FALSE, ""},
  };
  for (const auto& c : cases) {
    ctl.m_keys.clear();
    button.m_keys.clear();
    EXPECT_EQ(ctl.ProcessKeys(g, c.message, c.ch), c.taken) << c.message << " " << c.ch;
    EXPECT_EQ(ctl.m_keys, c.log) << c.message << " " << c.ch;
    EXPECT_EQ(button.ProcessKeys(c.message, c.ch, 1, 0), c.taken) << "button " << c.message << " " << c.ch;
    EXPECT_EQ(button.m_keys, c.log) << "button " << c.message << " " << c.ch;
  }
  // the whole character comes with the repeat count and flags of its last byte
  ctl.m_keys.clear();
  EXPECT_TRUE(ctl.ProcessKeys(g, WM_CHAR, 0xE2, 1, 0));
  EXPECT_TRUE(ctl.ProcessKeys(g, WM_CHAR, 0x82, 1, 0));
  EXPECT_TRUE(ctl.ProcessKeys(g, WM_CHAR, 0xAC, 3, 0x1E));
  EXPECT_EQ(ctl.m_keys, "mb:\xE2\x82\xAC ");
  EXPECT_EQ(ctl.m_nRepCnt, 3u);
  EXPECT_EQ(ctl.m_nFlags, 0x1Eu);
  auto* child = new KeyChild(&ctl, CRect(0, 0, 10, 10));
  ctl.AddChild(child);
  ctl.SetFocusChild(child);
  ctl.m_keys.clear();
  EXPECT_TRUE(ctl.ProcessKeys(g, WM_KEYDOWN, 'K'));
  EXPECT_TRUE(ctl.ProcessKeys(g, WM_KEYDOWN, 'L'));
  EXPECT_EQ(child->m_log, "child ");
  EXPECT_EQ(ctl.m_keys, "down:76 ");
}

// A button with an empty caption draws no text, but with the focus it shows
// the focus frame (in the button-shadow colour) that the text "--" would get.
TEST_F(ChildOpsTest, AnEmptyCaptionStillShowsTheFocusFrame) {
  CGXGridWnd* g = MakeGrid(3, 3, 300, 150);
  CGXPushbutton cell(g);
  CGXButton button(&cell);
  button.SetRect(CRect(20, 20, 80, 44));
  CClientDC dc(g);
  auto shadowPixels = [&](BOOL bActive) {
    cell.SetFocusChild(&button);
    dc.FillSolidRect(0, 0, 100, 60, RGB(255, 255, 255));
    button.DrawButton(&dc, bActive);
    int n = 0;
    for (int y = 23; y < 41; ++y)
      for (int x = 23; x < 77; ++x) n += (dc.GetPixel(x, y) & 0xFFFFFF) == ::GetSysColor(COLOR_BTNSHADOW);
    cell.SetFocusChild(nullptr);
    return n;
  };
  EXPECT_GT(shadowPixels(TRUE), 10);
  EXPECT_EQ(shadowPixels(FALSE), 0);
}

}  // namespace

// A cell's window keeps its place on the screen: the rectangles a control
// excludes (neighbours joined into one, empty ones ignored) stay out of the
// paint under way and are forgotten after it.
TEST_F(ChildOpsTest, ExcludedRectanglesLastUntilThePaintEnds) {
  CGXGridWnd* g = MakeGrid(8, 4);
  g->UpdateWindow();
  CGXControl* ctl = g->GetRegisteredControl(GX_IDS_CTRL_STATIC);
  ASSERT_NE(ctl, nullptr);
  ctl->ExcludeRect(CRect(10, 20, 50, 40));
  ctl->ExcludeRect(CRect(50, 20, 90, 40));  // joins the first on its right
  ctl->ExcludeRect(CRect(60, 60, 60, 80));  // empty
  ctl->ExcludeRect(CRect(10, 40, 90, 55));  // joins them below
  ASSERT_EQ(g->GetNoRepaintRects().size(), 1u);
  EXPECT_EQ(g->GetNoRepaintRects()[0], CRect(10, 20, 90, 55));
  ctl->ExcludeRect(CRect(200, 100, 240, 120));
  EXPECT_EQ(g->GetNoRepaintRects().size(), 2u) << "apart: a rectangle of its own";
  g->Invalidate();
  g->UpdateWindow();
  EXPECT_TRUE(g->GetNoRepaintRects().empty());
}
