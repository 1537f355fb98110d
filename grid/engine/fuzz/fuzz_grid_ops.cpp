// Drives a headless grid with operations decoded from the input and checks
// the grid's invariants after each one: among them floating, merged and
// covered cells (set, looked up, drawn and printed) whose areas must always
// hold the cell asked for and stay inside the grid.
#include <grid/gxcore.h>
#include <platform/gdi.h>

#include "print_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  // mostly small values, sometimes anything at all
  uint32_t Num() {
    uint8_t k = Byte();
    if (k < 200) return k % 40;
    if (k < 250) return Word() % 100000;
    return Word();
  }
};

class FuzzGrid : public CGXGridCore {
 public:
  FuzzGrid() {
    CRect r(0, 0, 300, 200);
    SetGridRect(TRUE, &r);
    Initialize();
  }
};

// A floating, merged or covered area holds the cell asked for; floating and
// merged areas lie inside the grid, a floating one is one row high.
void CheckArea(FuzzGrid& g, DWORD r, DWORD c) {
  DWORD rows = g.GetRowCount(), cols = g.GetColCount();
  auto holds = [&](const CGXCellRange* a, BOOL inside) {
    if (!a) return;
    if (a->top > a->bottom || a->left > a->right || r < a->top || r > a->bottom || c < a->left || c > a->right ||
        (inside && (a->bottom > rows || a->right > cols))) {
      std::fprintf(stderr, "cell %u,%u area %u,%u-%u,%u of %u x %u\n", r, c, a->top, a->left, a->bottom, a->right, rows,
                   cols);
      std::abort();
    }
  };
  CGXCellRange area;
  const CGXCellRange* f = g.GetFloatedCellsRowCol(r, c, area);
  holds(f, TRUE);
  if (f && f->top != f->bottom) std::abort();
  holds(g.GetMergedCellsRowCol(r, c, area), TRUE);
  holds(g.GetCoveredCellsRowCol(r, c, area), FALSE);
  holds(g.GetSpannedCellsRowCol(r, c, area), FALSE);
}

// Page 1 of a printout at a resolution of the input's choosing; the print
// job's pools go with it.
void PrintFirstPage(FuzzGrid& g, int dpi) {
  gxfuzz::PrintFirstPage(g, dpi);
  CGXGridParam* p = g.GetParam();
  if (p->m_pSpanPrintFloatPool || p->m_pDelayedPrintFloatPool || g.IsPrinting()) std::abort();
}

void Check(FuzzGrid& g) {
  DWORD rows = g.GetRowCount(), cols = g.GetColCount();
  if (g.GetTopRow() < 1 || (rows > g.GetFrozenRows() && g.GetTopRow() > rows)) {
    std::fprintf(stderr, "top %u rows %u frozen %u\n", g.GetTopRow(), rows, g.GetFrozenRows());
    std::abort();
  }
  // removing rows may leave more frozen rows than rows; headers stay within the frozen rows
  if (g.GetHeaderRows() > g.GetFrozenRows() || g.GetTopRow() <= g.GetFrozenRows()) std::abort();
  DWORD r = 0, c = 0;
  if (g.GetCurrentCell(r, c) && (r > rows || c > cols)) std::abort();
  for (DWORD p = 0; p < 5; ++p)
    if (g.GetRowHeight(g.GetRow(p)) < 0) std::abort();
  if (g.GetCurrentCell(r, c)) CheckArea(g, r, c);
}

}  // namespace

// Grids of up to a few hundred thousand rows or cells: every operation on all
// rows or cells is linear (removing rows keeps each of their cells for undo),
// and larger grids only make one input slow.  Rows and columns up to tens of
// millions of pixels: what is drawn of them costs what the drawing shows.
constexpr uint64_t kMaxRows = 200000, kMaxCols = 20000, kMaxCells = 400000;
constexpr int kMaxSize = 1 << 26;

// Whether a grid of that many rows and columns stays within the bounds.
bool Fits(uint64_t rows, uint64_t cols) {
  return rows <= kMaxRows && cols <= kMaxCols && rows * (cols + 1) <= kMaxCells;
}

// A row height or column width within +-kMaxSize pixels.
int Size(uint32_t v) { return (int)v % kMaxSize; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    InitGridLibrary();
    return true;
  }();
  (void)once;
  Reader in{data, size};
  FuzzGrid g;
  const uint32_t rows = in.Num() % 5000, cols = in.Num() % 200;
  g.SetRowCount(rows, 0);
  if (Fits(rows, cols)) g.SetColCount(cols, 0);
  CDC dc;
  CBitmap bmp;
  dc.CreateCompatibleDC(nullptr);
  bmp.CreateBitmap(300, 200, 1, 32, nullptr);
  dc.SelectObject(&bmp);
  BOOL printed = FALSE;
  for (int step = 0; step < 64 && in.n; ++step) {
    uint8_t op = in.Byte() % 30;
    switch (op) {
      case 0:
        if (uint32_t n = in.Num() % 20000; Fits(n, g.GetColCount())) g.SetRowCount(n, 0);
        break;
      case 1:
        if (uint32_t n = in.Num() % 1000; Fits(g.GetRowCount(), n)) g.SetColCount(n, 0);
        break;
      case 2: {
        uint32_t at = in.Num(), count = in.Num();
        if (Fits((uint64_t)g.GetRowCount() + count, g.GetColCount()))
          g.InsertRows(at, count, nullptr, 0, nullptr, nullptr, 0, 0);
        break;
      }
      case 3: g.RemoveRows(in.Num(), in.Num(), 0); break;
      case 4: {
        uint32_t at = in.Num(), count = in.Num();
        if (Fits(g.GetRowCount(), (uint64_t)g.GetColCount() + count))
          g.InsertCols(at, count, nullptr, 0, nullptr, nullptr, 0, 0);
        break;
      }
      case 5: g.RemoveCols(in.Num(), in.Num(), 0); break;
      case 6: g.SetFrozenRows(in.Num(), in.Num(), 0); break;
      case 7: g.SetFrozenCols(in.Num(), in.Num(), 0); break;
      case 8: g.SetTopRow(in.Word(), in.Byte() & 7); break;
      case 9: g.ScrollBy(1 + in.Byte() % 4, in.Num()); break;
      case 10: g.MoveCurrentCell(1 + in.Byte() % 12, in.Num() % 300); break;
      case 11: g.SetCurrentCell(in.Num(), in.Num(), in.Byte()); break;
      case 12: g.HitTest(CPoint((int)in.Word(), (int)in.Word())); break;
      case 13: g.SetRowHeight(in.Num(), in.Num(), Size(in.Word()), nullptr, 0); break;
      case 14: g.SetColWidth(in.Num(), in.Num(), Size(in.Word()), nullptr, 0); break;
      case 15: g.SetZoom((int)in.Word(), 0); break;
      case 16: g.OnGridKeyDown(in.Byte(), in.Num() % 300, 0); break;
      case 17: g.OnGridMouseWheel(in.Byte() & 0x0C, (short)(in.Word() & 0xFFFF), CPoint(5, 5)); break;
      case 18: g.OnGridVScroll(in.Byte() % 9, in.Word() & 0xFFFF, nullptr); break;
      case 19: {
        char text[24];
        std::snprintf(text, sizeof text, "#BMP(%u)", (unsigned)in.Word());
        g.SetValueRange(CGXCellRange(in.Num(), in.Num()), text, 0, 0);
        break;
      }
      case 20: g.OnGridDraw(&dc); break;
      case 22: {
        CGXGridParam* p = g.GetParam();
        uint8_t b = in.Byte();
        p->m_wFloatCellsMode = b % 3;
        p->m_wMergeCellsMode = (b >> 2) & 0x0F;
        g.DelaySpannedCells();
        break;
      }
      case 23: {
        uint32_t r = in.Num(), c = in.Num();
        g.SetCoveredCellsRowCol(r, c, r + in.Num() % 8, c + in.Num() % 8, in.Byte() & 3);
        break;
      }
      case 24: {
        // a text of up to 120 characters that may float
        CGXStyle s;
        uint8_t n = in.Byte() % 121;
        s.SetValue(CString('w', n)).SetFloatCell(in.Byte() & 1).SetWrapText(in.Byte() & 1);
        g.SetStyleRange(CGXCellRange(in.Num(), in.Num()), s, 0);
        break;
      }
      case 25: {
        // equal values that may merge across or down
        uint32_t r = in.Num(), c = in.Num();
        CGXStyle s;
        s.SetValue(in.Byte() & 1 ? "m" : "n").SetMergeCell(in.Byte() & 7);
        g.SetStyleRange(CGXCellRange(r, c, r + in.Num() % 6, c + in.Num() % 6), s, 0);
        break;
      }
      case 26: CheckArea(g, in.Num(), in.Num()); break;
      case 27: g.SetStyleRange(CGXCellRange(in.Num(), in.Num()), CGXStyle().SetValue(""), 0); break;
      case 28:
        if (!printed) PrintFirstPage(g, 72 + in.Byte() * 4);
        printed = TRUE;
        break;
      default: {
        long long a = in.Num(), b = in.Num(), c = (long long)in.Num() * 10, d = (long long)in.Num() * 10;
        auto clampi = [](long long v) { return (int)std::min<long long>(v, 0x3FFFFFFF); };
        CRect r(clampi(a), clampi(b), clampi(c), clampi(d));
        g.SetGridRect(TRUE, &r);
        break;
      }
    }
    Check(g);
  }
  return 0;
}
