// Grid files opened the way a document opens them.  A grid of what a user
// keeps (merged, covered, floating, hidden, frozen cells, headers) is written
// once; each input sets numbers of its parameter object before it is written,
// writes numbers of 1 to 8 bytes over fields of the written file, or is a
// whole file of its own.  The file is read with ReadObject: it reads or is
// refused, and what read is written, read and written again with the same
// bytes.  Then it is shown in a grid window, painted, taken to its end with
// Ctrl+End and back with a few keys, changed by a few row operations and
// their undo, and one page of it is printed.  No step may paint more than a
// few thousand times (a paint that asks for another paint of what it
// paints never ends).
//
// Input: byte 0 picks the road (0: numbers set, 1: fields written over,
// 2: a whole file); byte 1 picks the row operations (bits 0-2) and whether
// the grid works floating and merged areas out at once (bit 3); the rest:
// road 0 pairs of (what is set, its value; a long text adds its row, column
// and half its length), road 1 groups of (3 bytes place, 1 byte kind,
// value), road 2 the file.
#include "grid_file.h"

#include "../../engine/fuzz/print_page.h"

#include <grid/gxfeatures.h>
#include <grid/gxpools.h>
#include <grid/gxwnd.h>
#include <platform/backend.h>
#include <platform/cnumber.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/tempdir.h>
#include <platform/testing/storedvalues.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr long kPaintsPerStep = 3000;
// The widest grid printed: 16,384 columns (a row of thousands of pages)
// lay their pages out in a few seconds under the sanitizers; 65,536 took
// 17-27 s on a busy machine, too near an input's time limit for a run
// that must never fail at random (the cost tests print wider grids).
constexpr DWORD kMostColumnsPrinted = 16384;

class CountingGrid : public CGXGridWnd {
 public:
  long paints = 0;
  const char* step = "";
  void DrawGridArea(CDC* pDC, const CRect& rectClip) override {
    if (++paints > kPaintsPerStep) {
      std::fprintf(stderr, "more than %ld paints in one step (%s)\n", kPaintsPerStep, step);
      std::abort();
    }
    CGXGridWnd::DrawGridArea(pDC, rectClip);
  }
  void Step(const char* name) {
    quilex::offscreen::Pump();
    step = name;
    paints = 0;
  }
};

struct Session {
  std::string folder;
  std::vector<uint8_t> file;  // the user's grid, written
  Session() {
    folder = quilex::MakeTempFolder("quilex-fuzz-grid-file");
    setenv("QUILEX_HOME", folder.c_str(), 1);
    setenv("QUILEX_SESSION", folder.c_str(), 1);
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    new CWinApp("fuzz_grid_file");
    InitGridLibrary();
    EnableGridDocSerialize();
    CWnd frame;
    auto grid = std::make_unique<CountingGrid>();
    Show(frame, *grid);
    grid->SetRowCount(300, 0);
    grid->SetColCount(8, 0);
    gridfile::FillAsAUsersGrid(grid.get());
    file = gridfile::Store(grid->GetParam());
    grid->DestroyWindow();
    frame.DestroyWindow();
  }
  static void Show(CWnd& frame, CountingGrid& grid) {
    frame.CreateEx(0, AfxRegisterWndClass(0), "grid", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
    grid.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 400, 300), &frame, 1);
    grid.SetScrollBarMode(SB_BOTH, 4, FALSE);
    grid.Initialize();
  }
};

struct Reader {
  const uint8_t* p;
  size_t n;
  bool More() const { return n > 0; }
  uint32_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
};

// An object the file holds elsewhere put where a merged cells' range belongs
// (written as a reference to it); taken out again once the file is written.
CObject* ForeignRange(CGXGridParam& p, uint32_t v) {
  auto* floats = dynamic_cast<CGXDelayedRangePool*>(p.m_pDelayedFloatPool);
  const CGXStylePtrArray* row = p.GetData() ? p.GetData()->CellStyles().GetRow(3) : nullptr;
  switch (v % 4) {
    case 0: return row ? row->GetStyle(2) : nullptr;
    case 1: return floats && floats->GetCount() ? floats->GetAt(0) : nullptr;
    case 2: return &p;
    default: return p.GetStylesMap();
  }
}

std::vector<uint8_t> WithNumbers(const std::vector<uint8_t>& file, Reader in) {
  std::unique_ptr<CGXGridParam> p(gridfile::Read(file));
  if (!p) std::abort();
  const auto& values = quilex::testing::ExtremeDWords();
  auto* merges = dynamic_cast<CGXDelayedRangePool*>(p->m_pDelayedMergePool);
  INT_PTR foreign = 0;
  std::optional<uint32_t> foreignPick;  // (put in once the rest is set: a later number may replace that object)
  while (in.More()) {
    const uint32_t which = in.Byte(), at = in.Byte();
    const uint32_t v = at < 0xC0 ? values[at % values.size()] : at - 0xC0;  // an extreme value or a small one
    const size_t setters = std::size(gridfile::kStoredNumbers), kind = which % (setters + 4);
    CGXData* cells = p->GetData();
    if (kind < setters) {
      gridfile::kStoredNumbers[kind](*p, v);
    } else if (kind == setters) {
      // hidden marks from a row or column on, up to one past the end or far beyond
      CByteArray64& bits = (at & 1) ? p->m_abHiddenCols : p->m_abHiddenRows;
      const DWORD count = !cells ? 0 : (at & 1) ? cells->GetColCount() : cells->GetRowCount();
      if (count > (1u << 20)) continue;
      const DWORD from = count - std::min<DWORD>(count, v % 16), to = (at & 2) ? count + 1 + v % 4096 : count + 1;
      for (DWORD n = from; n <= to; ++n) bits.SetHiddenBit(n, TRUE);
    } else if (kind == setters + 1) {
      // a long text (floating over the neighbours it empties): row, column, half its length
      const DWORD row = in.Byte(), col = in.Byte(), length = 2 * in.Byte();
      const CGXStyle text = CGXStyle().SetValue(std::string(length, char('a' + v % 26)).c_str()), empty;
      if (cells && cells->StoreStyleRowCol(row, col, &text, 0, 0))
        for (DWORD c = col + 1; c <= std::min<DWORD>(cells->GetColCount(), col + 16); ++c)
          cells->StoreStyleRowCol(row, c, &empty, 4, 0);
    } else if (kind == setters + 2) {
      p->m_wFloatCellsMode = WORD(v % 3);
      p->m_wMergeCellsMode = WORD(v / 3 % 3);
    } else if (!foreignPick) {
      foreignPick = v;
    }
  }
  if (merges && foreignPick)
    if (CObject* ob = ForeignRange(*p, *foreignPick)) foreign = merges->m_ranges.Add(ob) + 1;
  std::vector<uint8_t> bytes = gridfile::Store(p.get());
  if (foreign) merges->m_ranges.RemoveAt(foreign - 1);
  return bytes;
}

std::vector<uint8_t> WithFields(std::vector<uint8_t> bytes, Reader in) {
  while (in.More()) {
    size_t at = in.Byte() << 16;
    at |= in.Byte() << 8;
    at |= in.Byte();
    const uint32_t kind = in.Byte();
    const size_t widths[] = {1, 2, 4, 8};
    const size_t width = widths[kind % 4];
    if (bytes.size() < width) break;
    at %= bytes.size() - width + 1;
    uint8_t field[8] = {};
    const uint32_t pick = in.Byte();
    if (width == 8) {
      const auto& texts = quilex::testing::ExtremeNumberTexts();
      const double v = quilex::CStrtod(texts[pick % texts.size()].c_str(), nullptr);
      std::memcpy(field, &v, 8);
    } else {
      const auto& values = quilex::testing::ExtremeDWords();
      const uint32_t v = (kind & 4) ? pick : values[pick % values.size()];
      for (size_t b = 0; b < 4; ++b) field[b] = uint8_t(v >> (8 * b));
      if (kind & 8)  // the top of the value, its sign
        for (size_t b = 0; b < width; ++b) field[b] = field[4 - width + b];
    }
    std::memcpy(bytes.data() + at, field, width);
  }
  return bytes;
}

// What read is written, read and written again: the second writing keeps
// the bytes of the first.
void CheckSavesStay(CGXGridParam* p) {
  const std::vector<uint8_t> once = gridfile::Store(p);
  std::unique_ptr<CGXGridParam> second(gridfile::Read(once));
  if (!second) {
    std::fprintf(stderr, "a file written from what was read is refused\n");
    std::abort();
  }
  const std::vector<uint8_t> twice = gridfile::Store(second.get());
  std::unique_ptr<CGXGridParam> third(gridfile::Read(twice));
  if (!third || gridfile::Store(third.get()) != twice) {
    std::fprintf(stderr, "a grid file changes at every save\n");
    std::abort();
  }
}

void Press(UINT vk, bool ctrl = false) {
  if (ctrl) quilex::offscreen::Key(VK_CONTROL, true);
  quilex::offscreen::Press(vk);
  if (ctrl) quilex::offscreen::Key(VK_CONTROL, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quilex::dialogs::MessageBoxAnswerer answerer;
  static Session session;
  if (size < 2) return 0;
  const uint8_t road = data[0] % 3, ops = data[1];
  Reader rest{data + 2, size - 2};
  std::vector<uint8_t> bytes = road == 0   ? WithNumbers(session.file, rest)
                               : road == 1 ? WithFields(session.file, rest)
                                           : std::vector<uint8_t>(rest.p, rest.p + rest.n);
  CGXGridParam* param = gridfile::Read(bytes);
  if (!param) return 0;  // refused
  CheckSavesStay(param);
  if (ops & 8) {
    param->m_wFloatCellsMode = 2;
    param->m_wMergeCellsMode = 2;
  }
  CWnd frame;
  auto grid = std::make_unique<CountingGrid>();
  Session::Show(frame, *grid);
  grid->SetParam(param, TRUE);
  grid->Initialize();
  grid->Step("the first paint");
  grid->Redraw(GX_UPDATENOW);
  grid->Step("keys");
  grid->SetFocus();
  for (UINT vk : {UINT(VK_DOWN), UINT(VK_RIGHT), UINT(VK_NEXT)}) Press(vk);
  grid->Step("Ctrl+End");
  Press(VK_END, true);
  grid->Step("back");
  for (UINT vk : {UINT(VK_UP), UINT(VK_LEFT), UINT(VK_PRIOR)}) Press(vk);
  Press(VK_HOME, true);
  if (ops & 1) {
    grid->Step("a row removed");
    grid->RemoveRows(1, 1);
  }
  if (ops & 2) {
    grid->Step("an insertion undone");
    grid->InsertRows(1, 1);
    grid->Undo();
  }
  if (ops & 4) {
    grid->Step("a row moved");
    grid->MoveRows(1, 1, 2);
  }
  grid->Step("a paint after the changes");
  grid->Redraw(GX_UPDATENOW);
  // (the page layout of a grid costs its pages: one of millions of columns
  // has hundreds of thousands, not a fault of the file)
  if (grid->GetColCount() <= kMostColumnsPrinted) {
    grid->Step("printing");
    gxfuzz::PrintFirstPage(*grid, 72);
  }
  grid->Step("the end");
  grid->DestroyWindow();
  frame.DestroyWindow();
  quilex::offscreen::Pump();
  return 0;
}
