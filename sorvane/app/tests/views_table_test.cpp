// The numerical views on a replayed script: the values they show are the
// builder's counts and the calculator's means; selection by double-click.
#include "views_fixture.h"

#include "ZylGridView.h"
#include "views_resource.h"

#include <platform/cnumber.h>
#include <platform/clipboard.h>
#include <platform/globalmem.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace quilex::sorvane::views::testing {
namespace {

namespace off = quilex::offscreen;

// Reads cells as text and moves text through the real clipboard, so the tests can compare what a
// user would see or paste.
class Tables : public ViewsTest {
 protected:
  // Row 0 is the header and column 0 the marker column, so unit u stands in row u + 1.
  static std::string Cell(CGXGridCore* grid, DWORD row, DWORD col) {
    return std::string((LPCTSTR)grid->GetValueRowCol(row, col));
  }
  static std::string ClipboardText() {
    std::string text;
    // Returns a text that no test expects, so a clipboard that cannot be opened shows up in the
    // failure message and is not taken for an empty one.
    if (!::OpenClipboard(nullptr)) return "(clipboard busy)";
    if (HGLOBAL h = ::GetClipboardData(CF_TEXT)) {
      // The pointer holds only while the memory is locked, so the text is copied first. The handle
      // belongs to the clipboard and must not be freed here.
      text = static_cast<const char*>(::GlobalLock(h));
      ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    return text;
  }
  static void PutClipboardText(const char* text) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // CF_TEXT data ends with a zero byte, so the block is one byte longer than the text: 7 bytes
    // for "before".
    const size_t n = std::strlen(text) + 1;
    // The clipboard needs movable memory. Once SetClipboardData succeeds the system owns the
    // block, which is why it is not freed here.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(::GlobalLock(h), text, n);
    ::GlobalUnlock(h);
    ::SetClipboardData(CF_TEXT, h);
    ::CloseClipboard();
  }
};

// The table's commands as its menu and keys send them: "Select All" takes
// every cell but the marker column and the header, Copy puts those cells on
// the clipboard, Cut takes a cell away, Paste writes the clipboard's text in.
TEST_F(Tables, MenuCommandsSelectCopyCutAndPasteCells) {
  Replay(3);
  const char* names[] = {"alpha", "beta", "gamma"};
  for (int u = 0; u < 3; ++u) m_doc->GetUnitDef(u)->m_strName = names[u];
  auto* view = Open<CUnitCountNumerView>(RUNTIME_CLASS(CUnitCountNumerView), 300, 200);
  Hint(3);
  // Puts a known other text on the clipboard, so the comparison after Copy cannot pass on
  // something left from earlier.
  PutClipboardText("before");
  view->SendMessage(WM_COMMAND, ID_SELECT_ALL_CELLS);
  ASSERT_TRUE(view->CanCopy());
  view->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  std::string expected;
  // Cells are parted by a tab and each row ends with a line break, the last one too. Rows and
  // columns start at 1, which leaves out the header and the markers.
  for (int r = 1; r <= 3; ++r) expected += Cell(view, r, 1) + "\t" + Cell(view, r, 2) + "\r\n";
  EXPECT_EQ(ClipboardText(), expected);
  EXPECT_EQ(Cell(view, 1, 2), std::to_string(m_engine.m_pHistoizer->UnitActivity(0)));

  // FALSE takes the selection of the whole table away again. Cut then works on the one cell
  // selected next, the name in row 2, and not on everything Select All had taken.
  view->SelectRange(CGXCellRange(0, 0, view->GetRowCount(), view->GetColCount()), FALSE);
  view->SelectRange(CGXCellRange(2, 1, 2, 1));
  view->SendMessage(WM_COMMAND, ID_EDIT_CUT);
  EXPECT_EQ(ClipboardText(), "beta");
  EXPECT_EQ(Cell(view, 2, 1), "");
  PutClipboardText("delta");
  view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  EXPECT_EQ(Cell(view, 2, 1), "delta");
}

TEST_F(Tables, TuningCurveTableShowsTheScriptsMeans) {
  Replay(4);
  m_doc->GetUnitDef(2)->m_strName = "cell C";
  m_engine.SetSelectedUnit(1);
  auto* view = Open<CTCNumerView>(RUNTIME_CLASS(CTCNumerView), 520, 200);
  // The count leaves out column 0, so it is also the index of the last column: the unit in 1 and
  // the three events in 2 to 4 give 4. Rows count the same way, without the header.
  ASSERT_EQ(view->GetColCount(), 4u);  // marker, unit, three events
  ASSERT_EQ(view->GetRowCount(), 4u);
  EXPECT_EQ(Cell(view, 0, 1), "Unit");
  EXPECT_EQ(Cell(view, 0, 2), "Strobe 1");
  EXPECT_EQ(Cell(view, 0, 4), "Strobe 3");
  Hint(3);
  for (int u = 0; u < 4; ++u)
    for (int v = 1; v <= 3; ++v) {
      char expected[32];
      // The table shows means with six decimals, so a mean of 3 must read "3.000000".
      quilex::CSnprintf(expected, sizeof expected, "%f", static_cast<double>(PeakSpikes(u, v)));
      EXPECT_EQ(Cell(view, u + 1, v + 1), expected) << u << " " << v;
    }
  // Unit 1 is selected and stands in row 2, so the marker belongs there; a row that is not
  // selected holds a single blank, not an empty text.
  EXPECT_EQ(Cell(view, 2, 0), ">>");
  EXPECT_EQ(Cell(view, 1, 0), " ");
  EXPECT_EQ(Cell(view, 3, 1), "cell C");
  EXPECT_EQ(Cell(view, 1, 1), "");  // a unit without a name shows none here
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(view->GetParentFrame()->m_hWnd, Ref("tc_table")));
}

// The tables write their numbers without printf: the texts are printf's in
// the C locale.
TEST_F(Tables, NumbersReadAsPrintfWritesThem) {
  Replay(1);
  auto* view = Open<CTCNumerView>(RUNTIME_CLASS(CTCNumerView), 520, 200);
  ASSERT_GE(view->GetColCount(), 2u);
  // Chosen for the hard cases: the sign of a negative zero, values near half of the sixth decimal,
  // very large and very small numbers, and the infinities and NaN, which have no digits.
  const double means[] = {0.0,
                          -0.0,
                          2.5,
                          -1.0 / 3,
                          0.0000005,
                          0.0000015,
                          123456789.987654321,
                          1e300,
                          -1e-300,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double m : means) {
    // 1e300 needs 301 digits, a point and six decimals, 308 characters before the closing zero
    // byte, so 400 is enough for the longest value here.
    char expected[400];
    quilex::CSnprintf(expected, sizeof expected, "%f", m);
    view->SetCellNumber(1, 2, m);
    EXPECT_EQ(Cell(view, 1, 2), expected);
  }
  // The smallest int has no positive counterpart, so code that simply negates a number before
  // writing its digits would overflow on it.
  for (int n : {0, 7, -7, 65535, std::numeric_limits<int>::min()}) {
    view->SetCellNumber(1, 2, n);
    EXPECT_EQ(Cell(view, 1, 2), std::to_string(n));
  }
}

TEST_F(Tables, HistogramTableShowsTheBuildersCountsOfTheSelectedEvent) {
  Replay(3);
  auto* view = Open<CPeriNumerView>(RUNTIME_CLASS(CPeriNumerView), 600, 200);
  // The unit's name and 30 bins make 31 columns, so bin b stands in column b + 2.
  ASSERT_EQ(view->GetColCount(), 31u);
  EXPECT_EQ(Cell(view, 0, 1), "Unit");
  EXPECT_EQ(Cell(view, 0, 2), "Counts");
  // No event selected: markers and names, but no counts.
  Hint(8);
  EXPECT_EQ(Cell(view, 1, 0), " ");
  EXPECT_EQ(Cell(view, 1, 2 + PeakBin(0)), "");
  m_engine.SetSelectedEvent(2);
  Hint(3);
  for (int u = 0; u < 3; ++u) {
    std::vector<uint16_t> counts;
    ASSERT_TRUE(m_engine.m_pHistoizer->CopyCounts(2, u, counts));
    for (int b = 0; b < 30; ++b) EXPECT_EQ(Cell(view, u + 1, b + 2), std::to_string(counts[b])) << u << " " << b;
    // Event 2 is stimulus 3. This ties the builder's own counts to the script; without it, table
    // and builder could agree on wrong numbers.
    EXPECT_EQ(counts[PeakBin(u)], (kTriggers / 3) * PeakSpikes(u, 3));
  }
  // The CString returned by the lambda lives until the end of the whole expression, long enough
  // for std::string to copy its characters.
  EXPECT_EQ(std::string((LPCTSTR)[&] {
              CString c;
              view->GetParentFrame()->GetWindowText(c);
              return c;
            }()),
            "Peri-Event Histograms for Strobe 3");
}

TEST_F(Tables, ActivityTablesCountAndSelectByDoubleClick) {
  Replay(3);
  auto* units = Open<CUnitCountNumerView>(RUNTIME_CLASS(CUnitCountNumerView), 300, 200);
  auto* events = Open<CEventCountNumerView>(RUNTIME_CLASS(CEventCountNumerView), 300, 200);
  events->GetParentFrame()->MoveWindow(340, 20, 300, 200);  // beside the unit table
  Hint(3);
  EXPECT_EQ(Cell(units, 0, 1), "Unit");
  EXPECT_EQ(Cell(events, 0, 1), "Event");
  for (int u = 0; u < 3; ++u)
    EXPECT_EQ(Cell(units, u + 1, 2), std::to_string(m_engine.m_pHistoizer->UnitActivity(u))) << u;
  for (int e = 0; e < 3; ++e)
    EXPECT_EQ(Cell(events, e + 1, 2), std::to_string(m_engine.m_pHistoizer->EventActivity(e))) << e;
  // Double-clicking the third unit's row selects it; the header row selects nothing.
  CRect cell = units->CalcCellRect(3, 1);
  // A few pixels inside the cell's corner, clear of the borders, where a press could start a
  // resize instead.
  POINT p{cell.left + 5, cell.top + 4};
  units->ClientToScreen(&p);
  off::Click(p.x, p.y);
  off::Click(p.x, p.y);
  EXPECT_EQ(m_engine.GetSelectedUnit(), 2);
  Hint(8);
  EXPECT_EQ(Cell(units, 3, 0), ">>");
  CRect header = units->CalcCellRect(0, 1);
  POINT h{header.left + 5, header.top + 4};
  units->ClientToScreen(&h);
  // Without this the next click could be joined to the double-click just made, and the header
  // would not get a double-click of its own.
  off::ForgetLastClick();
  off::Click(h.x, h.y);
  off::Click(h.x, h.y);
  EXPECT_EQ(m_engine.GetSelectedUnit(), 2);
  // Widening the window widens only the name column.
  const int count = units->GetColWidth(2), marker = units->GetColWidth(0);
  units->GetParentFrame()->MoveWindow(20, 20, 400, 200);
  off::Pump();
  CRect client;
  units->CWnd::GetClientRect(&client);
  EXPECT_EQ(units->GetColWidth(2), count);
  EXPECT_EQ(units->GetColWidth(0), marker);
  // The name column takes what the other two leave: in a client area 380 wide with columns of 80
  // and 20 it becomes 280.
  EXPECT_EQ(units->GetColWidth(1), client.Width() - count - marker);
}

// A user's drag of the name column's border: the name column takes the new
// width and the count column the rest of the window.
TEST_F(Tables, DraggingTheNameColumnsBorderGivesTheCountColumnTheRest) {
  Replay(3);
  auto* units = Open<CUnitCountNumerView>(RUNTIME_CLASS(CUnitCountNumerView), 300, 200);
  Hint(3);
  const int before = units->GetColWidth(1);
  CRect header = units->CalcCellRect(0, 1);
  // The right edge of a rectangle lies just outside it, so right - 1 is the header's last pixel,
  // where the border can be grabbed. The end point is worked out in client pixels, before either
  // point is converted.
  POINT from{header.right - 1, header.top + header.Height() / 2}, to{from.x - 30, from.y};
  units->ClientToScreen(&from);
  units->ClientToScreen(&to);
  // The pointer first moves onto the border, then presses and goes left in two steps before the
  // release, as a hand would drag it.
  off::Play({{off::Event::Move, from.x, from.y},
             {off::Event::Down, from.x, from.y},
             {off::Event::Move, from.x - 10, from.y},
             {off::Event::Move, to.x, to.y},
             {off::Event::Up, to.x, to.y}});
  off::Pump();
  const int width = units->GetColWidth(1);
  // Asks only for a narrower column, not for exactly 30 pixels less.
  EXPECT_LT(width, before);
  CRect client;
  units->CWnd::GetClientRect(&client);
  EXPECT_EQ(units->GetColWidth(2), client.Width() - width);
}

}  // namespace
}  // namespace quilex::sorvane::views::testing
