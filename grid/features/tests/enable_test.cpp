// Enabling features through the grid: what each enable call brings along,
// and the full set the control factory gives every grid.
#include "fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The feature slots of the core; Clear empties them without deleting (the
// core owns its implementations until it goes).
// clang-format off
#define GX_FEATURE_SLOTS(X) \
  X(m_pFindReplaceImp) \
  X(m_pHideCellsImp) \
  X(m_pResizeToFitImp) \
  X(m_pUpdateHintImp) \
  X(m_pCommandFactory) \
  X(m_pSortImp) \
  X(m_pOldDrawingImp) \
  X(m_pCoveredCellsImp) \
  X(m_pMergeCellsImp) \
  X(m_pFloatCellsImp) \
  X(m_pPrintImp) \
  X(m_pUserSelectRangeImp) \
  X(m_pExcelLikeFrameImp) \
  X(m_pUserDragSelectRangeImp) \
  X(m_pMoveRowsColsImp) \
  X(m_pUserResizeImp) \
  X(m_pOptimizedUpdateImp) \
  X(m_pMarkEditHeaderImp) \
  X(m_pFreezeMenuHelperImp) \
  X(m_pDirectCopyMoveImp) \
  X(m_pTextDataExchangeImp) \
  X(m_pStyleDataExchangeImp) \
  X(m_pCutPasteImp) \
  X(m_pClearCellsImp) \
  X(m_pExcelLikeFillImp) \
  X(m_pDrawSpannedCellsImp) \
  X(m_pCalcSizeImp)
// clang-format on

std::set<std::string> Present(CGXGridCore* g) {
  std::set<std::string> s;
#define X(m) \
  if (g->m) s.insert(#m);
  GX_FEATURE_SLOTS(X)
#undef X
  return s;
}

void Clear(CGXGridCore* g) {
#define X(m) g->m = nullptr;
  GX_FEATURE_SLOTS(X)
#undef X
}

class EnableTest : public FeatureTest {};

TEST_F(EnableTest, FactoryFillsEverySlotAndAnotherEnableKeepsTheFirst) {
  auto* g = MakeGrid(10, 5);
  EXPECT_EQ(Present(g).size(), 27u);
  auto* sort = g->m_pSortImp;
  auto* spanned = g->m_pDrawSpannedCellsImp;
  g->EnableSorting();
  g->EnableFloatCells();
  EXPECT_EQ(g->m_pSortImp, sort);
  EXPECT_EQ(g->m_pDrawSpannedCellsImp, spanned);
}

TEST_F(EnableTest, EachEnableBringsWhatItNeeds) {
  struct Case {
    void (CGXGridCore::*enable)();
    std::set<std::string> slots;
  };
  const std::vector<Case> cases = {
      {&CGXGridCore::EnableFloatCells, {"m_pFloatCellsImp", "m_pDrawSpannedCellsImp", "m_pCalcSizeImp"}},
      {&CGXGridCore::EnableMergeCells, {"m_pMergeCellsImp", "m_pDrawSpannedCellsImp"}},
      {&CGXGridCore::EnableCoveredCells, {"m_pCoveredCellsImp", "m_pDrawSpannedCellsImp"}},
      {&CGXGridCore::EnableResizeToFit, {"m_pResizeToFitImp", "m_pCalcSizeImp"}},
      {&CGXGridCore::EnableUserDragSelectRange,
       {"m_pUserDragSelectRangeImp", "m_pUserSelectRangeImp", "m_pMoveRowsColsImp"}},
      {&CGXGridCore::EnableExcelLikeFrame, {"m_pExcelLikeFrameImp", "m_pUserSelectRangeImp"}},
      {&CGXGridCore::EnableExcelLikeFill, {"m_pExcelLikeFillImp", "m_pExcelLikeFrameImp", "m_pUserSelectRangeImp"}},
      {&CGXGridCore::EnableUndoRedo, {"m_pCommandFactory"}},
      {&CGXGridCore::EnableUserResizeCells, {"m_pUserResizeImp"}},
  };
  auto* g = MakeGrid(10, 5);
  for (const Case& c : cases) {
    Clear(g);
    (g->*c.enable)();
    EXPECT_EQ(Present(g), c.slots) << *c.slots.begin();
  }
  Clear(g);  // the slots' objects stay owned by the grid
}

}  // namespace
