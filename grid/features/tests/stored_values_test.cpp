// A grid file with stored numbers of any value: sizes, counts, modes, fonts
// and ranges over the whole range of their type read, or are refused, and
// the grid then opens, paints and answers keys at the cost of what its
// window shows.
#include "fixture.h"

#include <platform/gdisurface.h>
#include <platform/testing/storedvalues.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using StoredValuesTest = FeatureTest;

// A grid of what a user's file holds: values, fonts of several sizes, a
// long text at an angle, wrapped and floating texts, a merged column, a
// covered block, own row heights and column widths, hidden rows and a hidden
// column, frozen and header rows and columns.
void FillAsAUsersGrid(CGXGridCore* g) {
  for (DWORD r = 1; r <= 40; ++r)
    for (DWORD c = 1; c <= 6; ++c) g->SetValueRange(CGXCellRange(r, c), std::to_string(r * 7 + c).c_str(), 0, 0);
  g->SetValueRange(CGXCellRange(1, 2, 300, 2), "unit", 0, 0);
  g->SetStyleRange(CGXCellRange(1, 2, 300, 2), CGXStyle().SetMergeCell(2 | 4), 0);
  g->SetStyleRange(CGXCellRange(3, 4), CGXStyle().SetFont(CGXFont().SetSize(20).SetBold(TRUE)), 0);
  g->SetStyleRange(CGXCellRange(5, 5),
                   CGXStyle().SetValue(std::string(5000, 'w').c_str()).SetFont(CGXFont().SetOrientation(450)), 0);
  g->SetStyleRange(CGXCellRange(6, 3), CGXStyle().SetValue("a text that floats over its empty neighbours"), 0);
  g->SetStyleRange(CGXCellRange(7, 1), CGXStyle().SetValue("a wrapped text of a few words").SetWrapText(TRUE), 0);
  g->SetCoveredCellsRowCol(10, 3, 12, 5);
  g->SetRowHeight(4, 6, 40);
  g->SetColWidth(3, 3, 90);
  g->HideRows(20, 120, TRUE);
  g->HideCols(6, 6, TRUE);
  g->SetFrozenRows(2, 1);
  g->SetFrozenCols(1, 1);
  g->SetMergeCellsMode(1);
  g->SetFloatCellsMode(1);
}

// The parameter object's archive.
std::vector<uint8_t> Stored(CGXGridParam* p) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(p);
  }
  std::vector<uint8_t> bytes((size_t)file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

// The parameter object an archive holds, null when it is refused.
CGXGridParam* Read(std::vector<uint8_t> bytes) {
  CMemFile file(bytes.data(), (UINT)bytes.size());
  CObject* read = nullptr;
  try {
    CArchive ar(&file, CArchive::load);
    read = ar.ReadObject(RUNTIME_CLASS(CGXGridParam));
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
  if (auto* p = dynamic_cast<CGXGridParam*>(read)) return p;
  delete read;
  return nullptr;
}

// The numbers a grid file keeps, each set to a value of 32 bits: counts,
// sizes, modes, places, ranges and fonts of the parameter object, its cells,
// styles and properties.
using Setter = void (*)(CGXGridParam&, uint32_t);
const Setter kStoredNumbers[] = {
    [](CGXGridParam& p, uint32_t v) { p.m_nFrozenRows = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nFrozenCols = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nHeaderRows = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nHeaderCols = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nDefaultHeight = (int)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nDefaultWidth = (int)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_RowHeights[5] = (LONG)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_RowHeights[v] = 0; },
    [](CGXGridParam& p, uint32_t v) { p.m_ColWidths[3] = (LONG)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_ColWidths[v] = -1; },
    [](CGXGridParam& p, uint32_t v) { p.m_wMergeCellsMode = (WORD)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_wFloatCellsMode = (WORD)v; },
    [](CGXGridParam& p, uint32_t v) { p.GetData()->SetRowCount(v); },
    [](CGXGridParam& p, uint32_t v) { p.GetData()->SetColCount(v); },
    [](CGXGridParam& p, uint32_t v) { p.m_CoveredCellsList.AddRange(CGXCellRange(30, 2, v, 3)); },
    [](CGXGridParam& p, uint32_t v) { p.m_CoveredCellsList.AddRange(CGXCellRange(v, v, v, v)); },
    [](CGXGridParam& p, uint32_t v) { p.m_SelRects.AddRange(CGXCellRange(1, 1, v, v)); },
    [](CGXGridParam& p, uint32_t v) {
      p.m_bSyncCurrentCell = TRUE;
      p.m_nCurrentRow = v;
    },
    [](CGXGridParam& p, uint32_t v) { p.m_FreezeRows.nCount = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_FreezeCols.nMovedTo = v; },
    [](CGXGridParam& p, uint32_t v) { p.GetProperties()->m_nZoom = (int)v; },
    [](CGXGridParam& p, uint32_t v) { p.GetProperties()->m_nTopMargin = (int)v; },
    [](CGXGridParam& p, uint32_t v) {
      const CGXStyle font = CGXStyle().SetFont(CGXFont().SetSize((double)(int)v));
      p.GetData()->StoreStyleRowCol(3, 4, &font, 0, 0);
    },
    [](CGXGridParam& p, uint32_t v) {
      const CGXStyle font = CGXStyle().SetFont(CGXFont().SetOrientation((LONG)v));
      p.GetData()->StoreStyleRowCol(5, 5, &font, 0, 0);
    },
    [](CGXGridParam& p, uint32_t v) {
      const CGXStyle font = CGXStyle().SetFont(CGXFont().SetSize((double)(int)v));
      p.GetData()->StoreStyleRowCol(0, 2, &font, 0, -1);
    },
};

}  // namespace

// A grid file (the parameter object with its cells, styles and properties)
// holding numbers over the whole range of their type (none, negative, the
// ends of every integer, 1e+-308, NaN), set as members or written over
// fields of its archive in generated places: each reads or is refused, and a
// grid that took it opens, paints, moves to its ends and back and paints
// again, measuring no more rows and columns than a window shows and laying
// out no more text than it shows (fixed seeds; a seed names its case).
TEST_F(StoredValuesTest, AGridFileOfAnyStoredNumbersCostsWhatIsShown) {
  EnableGridDocSerialize();
  std::vector<uint8_t> stored;
  {
    CGXGridCore* g = MakeGrid(300, 8);
    FillAsAUsersGrid(g);
    stored = Stored(g->GetParam());
    DropGrid();
  }
  // seeds 1..80, and those that once found a fault
  std::vector<unsigned> seeds{319};
  for (unsigned seed = 1; seed <= 80; ++seed) seeds.push_back(seed);
  for (unsigned seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const int count = 1 + (int)quilex::testing::Pick(rng, 4);
    std::vector<uint8_t> bytes;
    if (seed % 4) {
      CGXGridParam* p = Read(stored);
      ASSERT_NE(p, nullptr);
      for (int k = 0; k < count; ++k) {
        const uint32_t v =
            quilex::testing::ExtremeDWords()[quilex::testing::Pick(rng, quilex::testing::ExtremeDWords().size())];
        kStoredNumbers[quilex::testing::Pick(rng, std::size(kStoredNumbers))](*p, v);
      }
      bytes = Stored(p);
      delete p;
    } else {
      bytes = quilex::testing::WithExtremeFields(stored, rng, count);
    }
    CGXGridParam* param = Read(bytes);
    if (!param) continue;  // refused
    auto* g = static_cast<MeasuringGridWnd*>(GridTest::MakeGrid(1, 1, 640, 480, new MeasuringGridWnd));
    const unsigned long long laid = quilex::TextBytesLaidOut();
    g->measured = 0;
    g->SetParam(param, TRUE);
    g->Initialize();
    g->Redraw(GX_UPDATENOW);
    g->SetFocus();
    PressKeys("Down Right Next Ctrl+End Up Left Prior Ctrl+Home");
    g->Redraw(GX_UPDATENOW);
    EXPECT_LT(g->measured, 200000);
    EXPECT_LT(quilex::TextBytesLaidOut() - laid, 4u << 20);
    DropGrid();
  }
}
