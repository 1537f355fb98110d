// The cell control's child list and the mouse it hands its children: a
// press of any button goes to the child under it, a removed child is out
// of both the list and the hit testing; the marker each cell kind draws
// round the current cell.
#include "fixture.h"

#include <grid/gxbitmap.h>
#include <grid/gxchild.h>
#include <grid/gxcore.h>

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
    BOOL (CGXControl::*down)(UINT, CPoint);
    BOOL (CGXControl::*up)(UINT, CPoint);
    NotingChild* hit;
    const char* log;
  } cases[] = {
      {CPoint(5, 5), &CGXControl::OnMButtonDown, &CGXControl::OnMButtonUp, a, "mdown mup "},
      {CPoint(25, 5), &CGXControl::OnRButtonDown, &CGXControl::OnRButtonUp, b, "rdown rup "},
      {CPoint(25, 5), &CGXControl::OnRButtonDblClk, nullptr, b, "rdbl "},
  };
  for (const Case& c : cases) {
    a->m_log.clear(), b->m_log.clear();
    EXPECT_TRUE((ctl.*c.down)(0, c.pt));
    EXPECT_EQ(ctl.GetFocusChild(), c.hit);
    if (c.up) {
      EXPECT_TRUE((ctl.*c.up)(0, c.pt));
    }
    EXPECT_EQ(c.hit->m_log, c.log);
    EXPECT_EQ((c.hit == a ? b : a)->m_log, "");
  }
  a->m_log.clear();
  EXPECT_FALSE(ctl.OnMButtonDown(0, CPoint(100, 100))) << "no child there";
  EXPECT_TRUE(ctl.OnMouseMoveOver(1, 1, 0, CPoint(5, 5)));
  EXPECT_EQ(a->m_log, "over ");
  EXPECT_FALSE(ctl.OnMouseMoveOver(1, 1, 0, CPoint(100, 100)));
  EXPECT_EQ(g->m_nMoves, 2) << "the grid hears of every move, taken or not";
  EXPECT_EQ(ctl.GetFocusChild(), b) << "a move over a child leaves the focus child";

  b->m_log.clear();
  ctl.RemoveChild(b);
  EXPECT_EQ(ctl.GetFocusChild(), nullptr) << "a removed child no longer holds the mouse";
  EXPECT_EQ(ctl.GetCount(), 1);
  EXPECT_FALSE(ctl.OnRButtonDown(0, CPoint(25, 5))) << "nor is it hit";
  EXPECT_FALSE(ctl.OnRButtonUp(0, CPoint(25, 5)));
  EXPECT_EQ(b->m_log, "");
  ctl.RemoveChild(b);  // not in the list: nothing happens
  EXPECT_EQ(ctl.GetCount(), 1);
  delete b;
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

}  // namespace
