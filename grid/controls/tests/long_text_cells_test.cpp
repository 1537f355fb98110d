// Cells whose editor is a window keep a text of any length: End puts the
// caret behind the last character and a key typed there is added, also
// beyond the 16-bit positions of the combo box's selection messages.
#include "fixture.h"

#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxcore.h>
#include <grid/gxeditvar.h>
#include <grid/gxmask.h>
#include <platform/gdisurface.h>
#include <platform/locale.h>
#include <platform/mbstring.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class LongTextCellTest : public GridTest {};

TEST_F(LongTextCellTest, EndAndAKeyAddToATextOfAnyLength) {
  const struct {
    const char* name;
    WORD control;
  } cells[] = {
      {"edit", GX_IDS_CTRL_EDIT},
      {"scrolled edit", GX_IDS_CTRL_SCROLLEDIT},
      {"hot spot edit", GX_IDS_CTRL_HOTSPOT},
      {"spin edit", GX_IDS_CTRL_SPINEDIT},
      {"password", GX_IDS_CTRL_PASSWORD},
      {"mask edit", GX_IDS_CTRL_MASKEDIT},
      {"drawn combo", GX_IDS_CTRL_COMBOBOX},
      {"windowed combo", GX_IDS_CTRL_CBS_DROPDOWN},
  };
  for (size_t length : {32768u, 100000u}) {
    // words, so that every place of the text is another one
    std::string text;
    for (int i = 0; text.size() < length; ++i) text += "w" + std::to_string(i) + " ";
    text.resize(length);
    for (const auto& c : cells) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length));
      CGXGridWnd* g = MakeGrid(4, 2, 400, 160);
      g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(c.control));
      ASSERT_TRUE(g->SetValueRange(CGXCellRange(1, 1), text.c_str()));
      g->SetFocus();
      ASSERT_TRUE(g->SetCurrentCell(1, 1));
      quilex::offscreen::Press(VK_END);
      quilex::offscreen::Type("x");
      quilex::offscreen::Press(VK_TAB);
      const CString stored = g->GetValueRowCol(1, 1);
      EXPECT_EQ(stored.GetLength(), int(length + 1));
      EXPECT_TRUE(std::string((const char*)stored) == text + "x") << "starts with " << stored.Left(20);
      DropGrid();
    }
  }
}

// A key typed and taken back at the end of a mask cell's free text looks at
// the characters near the caret and lays out what the window shows: the
// steps are those of a text of 4 KB also at 1 MB.  (The mask counted every
// character of its text at each step, and each repaint gave the window its
// font again, which laid the whole line out anew.)
TEST_F(LongTextCellTest, KeysAtTheEndOfALongFreeTextMaskCostWhatTheyChange) {
  struct Cost {
    unsigned long long boundaries, laidOut;
  };
  auto keys = [&](size_t length) {
    std::string text;
    for (int i = 0; text.size() < length; ++i) text += "w" + std::to_string(i) + " ";
    text.resize(length);
    CGXGridWnd* g = MakeGrid(4, 2, 400, 160);
    g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_MASKEDIT).SetValue(text.c_str()));
    g->SetFocus();
    EXPECT_TRUE(g->SetCurrentCell(1, 1));
    quilex::offscreen::Press(VK_END);
    quilex::offscreen::Pump();
    const Cost before{quilex::CharacterBoundariesTested(), quilex::TextBytesLaidOut()};
    quilex::offscreen::Type("x");
    quilex::offscreen::Press(VK_BACK);
    quilex::offscreen::Pump();
    const Cost cost{quilex::CharacterBoundariesTested() - before.boundaries,
                    quilex::TextBytesLaidOut() - before.laidOut};
    CString typed;
    g->GetCurrentCellControl()->GetCurrentText(typed);
    EXPECT_EQ(typed.GetLength(), (int)length);
    DropGrid();
    return cost;
  };
  const Cost small = keys(4096), large = keys(1 << 20);
  EXPECT_LE(large.boundaries, small.boundaries + 64);
  EXPECT_LE(large.laidOut, 2 * small.laidOut + 4096);
}

// Replace All in a long text of many occurrences goes through the text a few
// times, not once for each occurrence, in the edit cell and in the mask
// cell's free text, matching case or not (64 KB of 8192 occurrences).
TEST_F(LongTextCellTest, ReplaceAllInALongTextSearchesItOnce) {
  const struct {
    const char* name;
    WORD control;
  } cells[] = {{"edit", GX_IDS_CTRL_EDIT}, {"mask", GX_IDS_CTRL_MASKEDIT}};
  std::string text, replaced;
  while (text.size() < 64 * 1024) text += "spike a ", replaced += "spike b ";
  text += "end", replaced += "end";  // (the mask cell keeps no white space at the end)
  for (const auto& cell : cells) {
    for (BOOL matchCase : {FALSE, TRUE}) {
      SCOPED_TRACE(::testing::Message() << cell.name << (matchCase ? ", matching case" : ""));
      CGXGridWnd* g = MakeGrid(4, 2, 400, 160);
      g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(cell.control).SetValue(text.c_str()));
      ASSERT_TRUE(g->SetCurrentCell(1, 1));
      const unsigned long long before = quilex::TextSearched();
      g->OnReplaceAll("a", "b", matchCase);
      EXPECT_LE(quilex::TextSearched() - before, 4 * text.size());
      const std::string now(g->GetValueRowCol(1, 1));
      const size_t differ = std::mismatch(now.begin(), now.end(), replaced.begin(), replaced.end()).first - now.begin();
      EXPECT_TRUE(now == replaced) << now.size() << " bytes, from byte " << differ << ": " << now.substr(differ, 40);
      DropGrid();
    }
  }
}

// F2 on a scrolled edit cell shows the scroll bar: the edit lays its text out
// in lines once, at the width the bar leaves, and keeps that width.  (Laying
// a text out in lines measures each byte about eight times while it looks for
// the lines' ends; the steps of the change each laid it out again, 33 times
// the text in all.)
TEST_F(LongTextCellTest, F2OnAScrolledEditLaysItsTextOutOnce) {
  std::string text;
  for (int i = 0; text.size() < 100000; ++i) text += "spike " + std::to_string(i) + " ";
  CGXGridWnd* g = MakeGrid(4, 2, 400, 160);
  g->SetColWidth(1, 1, 300, nullptr, 0);
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_SCROLLEDIT).SetValue(text.c_str()));
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Pump();
  const unsigned long long before = quilex::TextBytesLaidOut();
  quilex::offscreen::Press(VK_F2);
  quilex::offscreen::Pump();
  EXPECT_LT(quilex::TextBytesLaidOut() - before, 12 * text.size());
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_TRUE(c && c->IsActive() && c->GetWndPtr());
  CWnd* w = c->GetWndPtr();
  ASSERT_TRUE(w->GetStyle() & WS_VSCROLL);
  CRect client, lines;
  w->GetClientRect(&client);
  w->SendMessage(EM_GETRECT, 0, (LPARAM)&lines);
  EXPECT_LE(lines.right, client.right);
  DropGrid();
}

// The thumbs of a grid of 100,000 rows and columns and of a scrolled edit
// cell holding 100,000 lines, dragged with the mouse, go where they are
// dragged (the scroll messages carry 16 bits of the position).
TEST_F(LongTextCellTest, ThumbsOfLongGridsAndCellsGoWhereTheyAreDragged) {
  CGXGridWnd* g = MakeGrid(100000, 100000, 400, 300);
  g->SetFocus();
  quilex::offscreen::Pump();
  for (double f : {0.2, 0.4, 0.6, 0.8}) {
    SCOPED_TRACE("thumbs at " + std::to_string(f));
    const int down = quilex::testing::DragScrollThumb(g->m_hWnd, SB_VERT, f);
    const int across = quilex::testing::DragScrollThumb(g->m_hWnd, SB_HORZ, 1 - f);
    EXPECT_EQ(g->GetTopRow(), std::min<DWORD>(down * g->GetScrollFactor(SB_VERT), g->CalcLastPageTopRow()));
    EXPECT_EQ(g->GetLeftCol(), std::min<DWORD>(across * g->GetScrollFactor(SB_HORZ), g->CalcLastPageLeftCol()));
    EXPECT_NEAR(g->GetTopRow(), f * 100000, 1000);
    EXPECT_NEAR(g->GetLeftCol(), (1 - f) * 100000, 1000);
  }
  DropGrid();
  std::string text;
  for (int i = 0; i < 100000; ++i) text += (i ? "\r\n" : "") + std::to_string(i);
  g = MakeGrid(4, 2, 400, 300);
  g->SetColWidth(1, 1, 300, nullptr, 0);
  g->SetRowHeight(1, 1, 200, nullptr, 0);
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_SCROLLEDIT).SetValue(text.c_str()));
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Press(VK_F2);
  quilex::offscreen::Pump();
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_TRUE(c && c->IsActive() && c->GetWndPtr());
  CWnd* w = c->GetWndPtr();
  ASSERT_TRUE(w->GetStyle() & WS_VSCROLL);
  for (double f : {0.2, 0.4, 0.6, 0.8}) {
    const int want = quilex::testing::DragScrollThumb(w->m_hWnd, SB_VERT, f);
    EXPECT_GT(want, 0);
    EXPECT_EQ((int)w->SendMessage(EM_GETFIRSTVISIBLELINE), want) << "thumb at " << f;
  }
  DropGrid();
}

}  // namespace
