// A sheet keeps every cell through moves, removals, insertions, cut and
// paste, fills and sorts, and their undo and redo: plain data and formula
// sheets alike, formulas reading what they read before.
#include "fixture.h"

#include <grid/gxformulasheet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

class SheetHistoryTest : public FeatureTest {
 protected:
  // A grid of rows x cols cells on a formula sheet (or plain data).
  LoggingGridWnd* MakeSheet(DWORD rows, DWORD cols, bool formulas) {
    LoggingGridWnd* g = MakeGrid(rows, cols);
    if (formulas) {
      g->GetParam()->SetData(new CGXFormulaSheet, TRUE);
      g->SetRowCount(rows, 0);
      g->SetColCount(cols, 0);
    }
    g->GetParam()->EmptyUndoList();
    return g;
  }
  static CGXFormulaSheet* Sheet(CGXGridCore* g) { return dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData()); }
};

std::string Letter(DWORD col) { return std::string(1, char('A' + col - 1)); }

// The cells' texts, by rows: the expression of a formula sheet's cell
// (a formula, 'text, a number) and its computed value.
std::string Cells(CGXGridCore* g, DWORD rows, DWORD cols) {
  CGXFormulaSheet* sheet = dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData());
  std::string s;
  for (DWORD r = 1; r <= rows; ++r) {
    for (DWORD c = 1; c <= cols; ++c) {
      CString e;
      if (sheet) sheet->GetExpressionRowCol(r, c, e);
      s += std::string(c > 1 ? "," : "") + (const char*)e + "=" + (const char*)g->GetComputedValueRowCol(r, c);
    }
    s += ";";
  }
  return s;
}

// Overlapping and distant moves of a block of rows (columns), each undone
// and redone: every row keeps its cells and every formula reads the row it
// read before.  Exhaustive over a band of six rows (columns).
TEST_F(SheetHistoryTest, MovedRowsAndColumnsKeepEveryCellThroughUndoAndRedo) {
  const DWORD n = 6;
  for (bool formulas : {false, true})
    for (bool rows : {true, false}) {
      LoggingGridWnd* g = MakeSheet(n, n, formulas);
      // line i (a row, or a column) holds "L<i>" first and a formula
      // reading the mirrored line's first cell second
      auto at = [&](DWORD line, DWORD pos) { return rows ? CGXCellRange(line, pos) : CGXCellRange(pos, line); };
      auto ref = [&](DWORD line) { return rows ? "A" + std::to_string(line) : Letter(line) + "1"; };
      for (DWORD i = 1; i <= n; ++i) {
        CGXFormulaSheet* sheet = Sheet(g);
        const std::string text = "L" + std::to_string(i);
        if (sheet) {
          sheet->SetExpressionRowCol(at(i, 1).top, at(i, 1).left, ("'" + text).c_str());
          sheet->SetExpressionRowCol(at(i, 2).top, at(i, 2).left, ("=" + ref(n + 1 - i) + "&\"!\"").c_str());
        } else {
          g->SetValueRange(at(i, 1), text.c_str());
        }
      }
      g->GetParam()->EmptyUndoList();
      g->Recalc(TRUE);
      const std::string original = Cells(g, n, n);
      for (DWORD from = 1; from <= n; ++from)
        for (DWORD to = from; to <= n && to < from + 3; ++to)
          for (DWORD dest = 1; dest + (to - from) <= n; ++dest) {
            if (dest == from) continue;
            const DWORD size = to - from + 1;
            // where line x goes
            auto moved = [&](DWORD x) -> DWORD {
              DWORD lo = std::min(from, dest), hi = std::max(to, dest + size - 1);
              if (x < lo || x > hi) return x;
              if (x >= from && x <= to) return x + dest - from;
              return x < from ? x + size : x - size;
            };
            // the expected cells, "expression=value", line by line
            std::vector<std::vector<std::string>> want(n + 1, std::vector<std::string>(n + 1, "="));
            for (DWORD i = 1; i <= n; ++i) {
              const std::string text = "L" + std::to_string(i), mirrored = "L" + std::to_string(n + 1 - i);
              want[moved(i)][1] = (formulas ? "'" + text : std::string()) + "=" + text;
              if (formulas) want[moved(i)][2] = "=" + ref(moved(n + 1 - i)) + "&\"!\"=" + mirrored + "!";
            }
            std::string expected;
            for (DWORD a = 1; a <= n; ++a) {
              for (DWORD b = 1; b <= n; ++b) {
                const std::string& w = rows ? want[a][b] : want[b][a];
                expected += std::string(b > 1 ? "," : "") + w;
              }
              expected += ";";
            }
            const std::string what = std::string(formulas ? "sheet " : "data ") + (rows ? "rows " : "cols ") +
                                     std::to_string(from) + "-" + std::to_string(to) + " to " + std::to_string(dest);
            ASSERT_TRUE(rows ? g->MoveRows(from, to, dest) : g->MoveCols(from, to, dest)) << what;
            EXPECT_EQ(Cells(g, n, n), expected) << what;
            ASSERT_TRUE(g->Undo()) << what;
            EXPECT_EQ(Cells(g, n, n), original) << what << ", undone";
            ASSERT_TRUE(g->Redo()) << what;
            EXPECT_EQ(Cells(g, n, n), expected) << what << ", redone";
            ASSERT_TRUE(g->Undo()) << what;
            ASSERT_EQ(Cells(g, n, n), original) << what << ", undone again";
          }
      TearDown();
      SetUp();
    }
}

// Cut and paste of a cell that a formula's destination reads: undo and
// redo leave every formula as it was at that point.
TEST_F(SheetHistoryTest, RedoOfACellMoveLeavesTheFormulasAsTheyWere) {
  LoggingGridWnd* g = MakeSheet(10, 4, true);
  CGXFormulaSheet* sheet = Sheet(g);
  sheet->SetExpressionRowCol(1, 1, "7");
  sheet->SetExpressionRowCol(1, 3, "=A1*2");
  sheet->SetExpressionRowCol(8, 1, "100");
  sheet->SetExpressionRowCol(8, 3, "=A8*2");
  g->GetParam()->EmptyUndoList();
  g->RefreshViews(TRUE);
  const std::string before = Cells(g, 10, 4);
  ASSERT_TRUE(g->MoveCellsDirect(CGXCellRange(1, 1), 8, 1));
  const std::string after = Cells(g, 10, 4);
  CString e;
  sheet->GetExpressionRowCol(8, 3, e);
  EXPECT_EQ(e, "=A8*2");
  EXPECT_STREQ(g->GetComputedValueRowCol(8, 3), "14");
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(g->Undo());
    g->RefreshViews(TRUE);
    EXPECT_EQ(Cells(g, 10, 4), before) << round;
    ASSERT_TRUE(g->Redo());
    g->RefreshViews(TRUE);
    EXPECT_EQ(Cells(g, 10, 4), after) << round;
  }
}

// Undoing a removal of rows or columns gives back the formulas that read
// them as they were.
TEST_F(SheetHistoryTest, UndoOfARemovalRestoresTheFormulasReadingIt) {
  for (bool rows : {true, false}) {
    LoggingGridWnd* g = MakeSheet(6, 6, true);
    CGXFormulaSheet* sheet = Sheet(g);
    auto set = [&](DWORD line, DWORD pos, const char* text) {
      rows ? sheet->SetExpressionRowCol(line, pos, text) : sheet->SetExpressionRowCol(pos, line, text);
    };
    set(1, 1, "7");
    set(2, 1, "'t1");
    set(3, 1, rows ? "=A1*2" : "=A1*2");
    g->GetParam()->EmptyUndoList();
    g->RefreshViews(TRUE);
    const std::string before = Cells(g, 6, 6);
    ASSERT_TRUE(rows ? g->RemoveRows(1, 1) : g->RemoveCols(1, 1));
    const std::string after = Cells(g, 6, 6);
    ASSERT_TRUE(g->Undo());
    g->RefreshViews(TRUE);
    EXPECT_EQ(Cells(g, 6, 6), before) << rows;
    EXPECT_STREQ(rows ? g->GetComputedValueRowCol(3, 1) : g->GetComputedValueRowCol(1, 3), "14") << rows;
    ASSERT_TRUE(g->Redo());
    g->RefreshViews(TRUE);
    EXPECT_EQ(Cells(g, 6, 6), after) << rows;
    TearDown();
    SetUp();
  }
}

// A number of a formula sheet with 17 significant digits keeps them in the
// edit cell and through the cells' copy (their expressions): stored back,
// it is the same number.
TEST_F(SheetHistoryTest, NumbersKeepEveryDigitInTheEditCellAndTheCopy) {
  LoggingGridWnd* g = MakeSheet(4, 4, true);
  CGXFormulaSheet* sheet = Sheet(g);
  const double value = 0.12345678901234566;
  ASSERT_TRUE(sheet->SetNumberRowCol(1, 1, value));
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CString text;
  CGXControl* edit = g->GetCurrentCellControl();
  ASSERT_TRUE(edit);
  edit->SetActive(TRUE);
  edit->SetModify(TRUE);  // stored back as the editor holds it
  edit->GetCurrentText(text);
  EXPECT_EQ(text, "0.12345678901234566");
  quilex::offscreen::Press(VK_RETURN);
  CGXStyle copied;
  ASSERT_TRUE(g->GetStyleRowCol(1, 1, copied, 0, g->m_nDefaultStyleType));
  ASSERT_TRUE(g->SetStyleRange(CGXCellRange(2, 1), &copied, 0, g->m_nDefaultStyleType));
  double a = 0, b = 0;
  sheet->GetNumberRowCol(1, 1, &a);
  sheet->GetNumberRowCol(2, 1, &b);
  EXPECT_EQ(a, value);
  EXPECT_EQ(b, value);
}

// ---- a random walk against a model of the sheet ----

// A cell of the model: empty, a number, a text, or a formula =<ref>*2
// (a reference of row 0 or column 0 is the invalid reference "??").
struct Cell {
  enum Kind { empty, number, text, formula } kind = empty;
  double value = 0;
  std::string str;
  long row = 0, col = 0;
};

// A number as a sheet shows it.
std::string Shown(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", value);
  return buf;
}

struct Model {
  DWORD rows = 0, cols = 0;
  bool formulas = true;
  std::vector<std::vector<Cell>> cells;  // [row][col], 1-based

  Cell& At(DWORD r, DWORD c) { return cells[r][c]; }
  void Resize(DWORD r, DWORD c) {
    cells.resize(std::max<size_t>(cells.size(), r + 1));
    for (auto& line : cells) line.resize(std::max<size_t>(line.size(), c + 1));
    rows = r;
    cols = c;
  }
  // Applies fn(row, col) -> new (row, col) to every cell's place (0 row:
  // the cell is gone) and to every reference (refFn).
  template <class PlaceFn, class RefFn>
  void Remap(PlaceFn place, RefFn refFn) {
    std::vector<std::vector<Cell>> next(cells.size(), std::vector<Cell>(cells[0].size()));
    for (size_t r = 1; r < cells.size(); ++r)
      for (size_t c = 1; c < cells[r].size(); ++c) {
        Cell cell = cells[r][c];
        if (cell.kind == Cell::formula && cell.row > 0) refFn(cell.row, cell.col);
        long nr = long(r), nc = long(c);
        if (!place(nr, nc)) continue;
        if (nr >= 1 && nc >= 1 && size_t(nr) < next.size() && size_t(nc) < next[0].size()) next[nr][nc] = cell;
      }
    cells.swap(next);
  }

  std::string Expression(const Cell& c) const {
    switch (c.kind) {
      case Cell::empty: return "";
      case Cell::number: return GXNumberText(c.value);
      case Cell::text: return formulas ? "'" + c.str : c.str;
      case Cell::formula: return "=" + (c.row > 0 ? Letter(DWORD(c.col)) + std::to_string(c.row) : "??") + "*2";
    }
    return "";
  }
  // The cells' expressions, by rows.
  std::string Dump() const {
    std::string s;
    for (DWORD r = 1; r <= rows; ++r) {
      for (DWORD c = 1; c <= cols; ++c) s += (c > 1 ? "," : "") + Expression(cells[r][c]);
      s += ";";
    }
    return s;
  }
  // The computed value; "*" when a cycle makes it open.
  std::string Value(DWORD r, DWORD c, int depth = 0) const {
    if (r >= cells.size() || c >= cells[r].size()) return "";
    const Cell& cell = cells[r][c];
    switch (cell.kind) {
      case Cell::empty: return "";
      case Cell::number: return Shown(cell.value);
      case Cell::text: return cell.str;
      case Cell::formula: {
        if (depth > 200) return "*";
        if (cell.row <= 0) return "Error!";
        std::string v = Value(DWORD(cell.row), DWORD(cell.col), depth + 1);
        if (v == "*") return v;
        const Cell* t = size_t(cell.row) < cells.size() && size_t(cell.col) < cells[cell.row].size()
                            ? &cells[cell.row][cell.col]
                            : nullptr;
        if (!t || t->kind == Cell::empty || t->kind == Cell::text || v == "Error!") return "Error!";
        return Shown(std::strtod(v.c_str(), nullptr) * 2);
      }
    }
    return "";
  }
};

// Reads the grid's cells into a model (after an operation the model does
// not predict).
void Resync(CGXGridCore* g, Model& m) {
  CGXFormulaSheet* sheet = dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData());
  m.Resize(g->GetRowCount(), g->GetColCount());
  for (auto& line : m.cells) std::fill(line.begin(), line.end(), Cell());
  for (DWORD r = 1; r <= m.rows; ++r)
    for (DWORD c = 1; c <= m.cols; ++c) {
      CString e;
      if (sheet) sheet->GetExpressionRowCol(r, c, e);
      else e = g->GetValueRowCol(r, c);
      std::string s = (const char*)e;
      Cell cell;
      if (s.empty()) {
      } else if (s[0] == '=') {
        cell.kind = Cell::formula;
        if (s.compare(0, 3, "=??") != 0) {
          cell.col = s[1] - 'A' + 1;
          cell.row = std::atol(s.c_str() + 2);
        }
      } else if (s[0] == '\'' || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) {
        cell.kind = Cell::text;
        cell.str = s[0] == '\'' ? s.substr(1) : s;
      } else {
        cell.kind = Cell::number;
        cell.value = std::strtod(s.c_str(), nullptr);
      }
      m.At(r, c) = cell;
    }
}

// Compares the grid with the model: counts, texts and values.
::testing::AssertionResult Matches(CGXGridCore* g, const Model& m) {
  CGXFormulaSheet* sheet = dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData());
  if (g->GetRowCount() != m.rows || g->GetColCount() != m.cols)
    return ::testing::AssertionFailure() << "size " << g->GetRowCount() << "x" << g->GetColCount() << ", model "
                                         << m.rows << "x" << m.cols;
  for (DWORD r = 1; r <= m.rows; ++r)
    for (DWORD c = 1; c <= m.cols; ++c) {
      const Cell& cell = m.cells[r][c];
      CString e = g->GetValueRowCol(r, c);
      if (sheet) sheet->GetExpressionRowCol(r, c, e);
      const std::string want = m.Expression(cell);
      if ((const char*)e != want)
        return ::testing::AssertionFailure()
               << Letter(c) << r << " holds \"" << (const char*)e << "\", model \"" << want << "\"";
      const std::string value = m.Value(r, c);
      const std::string shown = (const char*)g->GetComputedValueRowCol(r, c);
      if (value != "*" && shown != value)
        return ::testing::AssertionFailure()
               << Letter(c) << r << " shows \"" << shown << "\", model \"" << value << "\" (" << want << ")";
    }
  return ::testing::AssertionSuccess();
}

// Seeded walks of moves, removals, insertions, cut and paste, copies,
// fills, sorts, undo and redo on a plain and a formula sheet; every step is
// compared with the model, every undo and redo with the sheet as it was.
TEST_F(SheetHistoryTest, ARandomWalkKeepsEveryCellThroughEveryStep) {
  const int kSeeds = 20, kSteps = 80;
  int steps = 0;
  for (bool formulas : {false, true})
    for (int seed = 1; seed <= kSeeds; ++seed) {
      std::mt19937 rng{unsigned(seed)};
      auto pick = [&](long lo, long hi) { return long(std::uniform_int_distribution<long>(lo, hi)(rng)); };
      Model m;
      m.formulas = formulas;
      m.Resize(8, 5);
      LoggingGridWnd* g = MakeSheet(8, 5, formulas);
      g->GetParam()->m_bDragFill = 1;
      g->GetParam()->m_nMaxUndo = 1000;
      CGXFormulaSheet* sheet = Sheet(g);
      int texts = 0;
      for (DWORD r = 1; r <= 8; ++r)
        for (DWORD c = 1; c <= 5; ++c) {
          Cell cell;
          long k = pick(0, 19);
          if (k < 7) {
            cell.kind = Cell::number;
            cell.value = pick(1, 99);
          } else if (k < 11) {
            cell.kind = Cell::text;
            cell.str = "t" + std::to_string(++texts);
          } else if (k < 17 && formulas) {
            cell.kind = Cell::formula;
            cell.row = pick(1, 8);
            cell.col = pick(1, 5);
          }
          m.At(r, c) = cell;
          const std::string e = m.Expression(cell);
          if (e.empty()) continue;
          if (sheet) sheet->SetExpressionRowCol(r, c, e.c_str());
          else g->SetValueRange(CGXCellRange(r, c), e.c_str());
        }
      g->GetParam()->EmptyUndoList();
      g->RefreshViews(TRUE);
      ASSERT_TRUE(Matches(g, m)) << "seed " << seed << " at the start";
      std::vector<Model> undo, redo;
      for (int step = 0; step < kSteps; ++step, ++steps) {
        std::string what;
        const Model before = m;
        bool predicted = true, changed = true;
        const long op = pick(0, 12);
        if ((op <= 1 && !undo.empty()) || (op == 2 && !redo.empty())) {
          const bool back = op <= 1;
          what = back ? "undo" : "redo";
          ASSERT_TRUE(back ? g->Undo() : g->Redo()) << "seed " << seed << " step " << step << " " << what;
          std::vector<Model>& from = back ? undo : redo;
          (back ? redo : undo).push_back(m);
          m = from.back();
          from.pop_back();
          changed = false;
        } else if (op <= 4) {  // move rows or columns
          const bool rows = op == 3;
          const long n = rows ? m.rows : m.cols;
          const long from = pick(1, n), to = std::min(n, from + pick(0, 2)), size = to - from + 1;
          const long dest = pick(1, n - size + 1);
          what = std::string(rows ? "MoveRows(" : "MoveCols(") + std::to_string(from) + "," + std::to_string(to) + "," +
                 std::to_string(dest) + ")";
          if (dest == from) continue;
          const long lo = std::min(from, dest), hi = std::max(to, dest + size - 1);
          auto moved = [&](long x) {
            if (x < lo || x > hi) return x;
            if (x >= from && x <= to) return x + dest - from;
            return x < from ? x + size : x - size;
          };
          ASSERT_TRUE(rows ? g->MoveRows(DWORD(from), DWORD(to), DWORD(dest))
                           : g->MoveCols(DWORD(from), DWORD(to), DWORD(dest)))
              << what;
          m.Remap([&](long& r, long& c) { return (rows ? r : c) = moved(rows ? r : c), true; },
                  [&](long& r, long& c) { (rows ? r : c) = moved(rows ? r : c); });
        } else if (op <= 6) {  // remove rows or columns
          const bool rows = op == 5;
          const long n = rows ? m.rows : m.cols;
          if (n <= (rows ? 4 : 3)) continue;
          const long from = pick(1, n), to = std::min(n, from + pick(0, 1)), size = to - from + 1;
          what =
              std::string(rows ? "RemoveRows(" : "RemoveCols(") + std::to_string(from) + "," + std::to_string(to) + ")";
          ASSERT_TRUE(rows ? g->RemoveRows(DWORD(from), DWORD(to)) : g->RemoveCols(DWORD(from), DWORD(to))) << what;
          m.Remap(
              [&](long& r, long& c) {
                long& x = rows ? r : c;
                if (x >= from && x <= to) return false;
                if (x > to) x -= size;
                return true;
              },
              [&](long& r, long& c) {
                long& x = rows ? r : c;
                if (x > to) x -= size;
              });
          if (rows) m.rows -= DWORD(size);
          else m.cols -= DWORD(size);
        } else if (op <= 8) {  // insert rows or columns
          const bool rows = op == 7;
          const long n = rows ? m.rows : m.cols;
          if (n >= (rows ? 12 : 8)) continue;
          const long at = pick(1, n), count = pick(1, 2);
          what = std::string(rows ? "InsertRows(" : "InsertCols(") + std::to_string(at) + "," + std::to_string(count) +
                 ")";
          ASSERT_TRUE(rows ? g->InsertRows(DWORD(at), DWORD(count)) : g->InsertCols(DWORD(at), DWORD(count))) << what;
          m.Resize(rows ? m.rows + DWORD(count) : m.rows, rows ? m.cols : m.cols + DWORD(count));
          auto shift = [&](long& r, long& c) {
            long& x = rows ? r : c;
            if (x >= at) x += count;
          };
          m.Remap([&](long& r, long& c) { return shift(r, c), true; }, shift);
        } else if (op <= 10) {  // cut and paste, or copy, of a block
          const bool cut = op == 9;
          const long h = pick(1, 2), w = pick(1, 2);
          const long top = pick(1, m.rows - h + 1), left = pick(1, m.cols - w + 1);
          const long row = pick(1, m.rows - h + 1), col = pick(1, m.cols - w + 1);
          if (row == top && col == left) continue;
          what = std::string(cut ? "MoveCellsDirect(" : "CopyCellsDirect(") + Letter(DWORD(left)) +
                 std::to_string(top) + ":" + Letter(DWORD(left + w - 1)) + std::to_string(top + h - 1) + " to " +
                 Letter(DWORD(col)) + std::to_string(row) + ")";
          const CGXCellRange src(DWORD(top), DWORD(left), DWORD(top + h - 1), DWORD(left + w - 1));
          ASSERT_TRUE(cut ? g->MoveCellsDirect(src, DWORD(row), DWORD(col))
                          : g->CopyCellsDirect(src, DWORD(row), DWORD(col)))
              << what;
          const long dr = row - top, dc = col - left;
          auto inSrc = [&](long r, long c) { return r >= top && r < top + h && c >= left && c < left + w; };
          auto inDst = [&](long r, long c) { return r >= row && r < row + h && c >= col && c < col + w; };
          if (cut) {
            m.Remap(
                [&](long& r, long& c) {
                  if (inSrc(r, c)) {
                    r += dr;
                    c += dc;
                    return true;
                  }
                  return !inDst(r, c);
                },
                [&](long& r, long& c) {
                  if (inSrc(r, c)) {
                    r += dr;
                    c += dc;
                  }
                });
          } else {
            std::vector<Cell> block;
            for (long r = top; r < top + h; ++r)
              for (long c = left; c < left + w; ++c) block.push_back(m.At(DWORD(r), DWORD(c)));
            size_t i = 0;
            for (long r = row; r < row + h; ++r)
              for (long c = col; c < col + w; ++c) {
                Cell cell = block[i++];
                if (cell.kind == Cell::formula && cell.row > 0) {
                  cell.row += dr;
                  cell.col += dc;
                  if (cell.row < 1 || cell.col < 1) cell.row = cell.col = 0;
                }
                m.At(DWORD(r), DWORD(c)) = cell;
              }
          }
        } else if (op == 11) {  // fill a row down
          const long r = pick(1, m.rows - 1), last = pick(r + 1, std::min<long>(m.rows, r + 2));
          what = "fill row " + std::to_string(r) + " down to " + std::to_string(last);
          g->ExcelLikeFillCells(CGXCellRange(DWORD(r), 1, DWORD(last), m.cols),
                                CGXCellRange(DWORD(r), 1, DWORD(r), m.cols));
          // a fill copies the cells' texts: a formula gives its value as
          // the sheet computed it before the fill
          for (long t = r + 1; t <= last && predicted; ++t)
            for (DWORD c = 1; c <= m.cols && predicted; ++c) {
              Cell cell = m.At(DWORD(r), c);
              if (cell.kind == Cell::formula) {
                const std::string v = before.Value(DWORD(r), c);
                predicted = v != "*";
                cell = Cell();
                cell.kind = v == "Error!" ? Cell::text : Cell::number;
                cell.str = v;
                cell.value = std::strtod(v.c_str(), nullptr);
              }
              m.At(DWORD(t), c) = cell;
            }
        } else {  // sort rows by a column; the result is read back
          const long from = pick(1, m.rows - 1), to = pick(from + 1, m.rows);
          const long key = pick(1, m.cols);
          what = "sort rows " + std::to_string(from) + "-" + std::to_string(to) + " by " + Letter(DWORD(key));
          CGXSortInfoArray keys;
          keys.SetSize(1);
          keys[0].nRC = DWORD(key);
          ASSERT_TRUE(g->SortRows(CGXCellRange().SetRows(DWORD(from), DWORD(to)), keys)) << what;
          predicted = false;
        }
        g->RefreshViews(TRUE);
        if (changed) {
          if (!predicted) Resync(g, m);
          if (g->GetParam()->m_UndoList.GetCount() > INT_PTR(undo.size())) {
            undo.push_back(before);
            redo.clear();
          }
        }
        ASSERT_TRUE(Matches(g, m)) << (formulas ? "sheet" : "data") << " seed " << seed << " step " << step << " "
                                   << what << "\nbefore: " << before.Dump() << "\nnow: " << Cells(g, m.rows, m.cols);
      }
      TearDown();
      SetUp();
    }
  // both kinds of sheet, every seed, every step (the report's figure)
  std::printf("random walk: 2 x %d seeds x %d steps, %d operations\n", kSeeds, kSteps, steps);
}

}  // namespace
