// Enabling features through the grid: what each enable call brings along,
// and the full set the control factory gives every grid.
#include "fixture.h"

#include <grid/gxdatetime.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstate.h>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <functional>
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
  // The slot names come back as a set, so a comparison with an expected list is exact in both
  // directions but ignores order.
  std::set<std::string> s;
// #m turns the member's name into text, so the names in the expected sets must be spelled exactly
// as in the slot list. The #undef below lets Clear give X another body.
#define X(m) \
  if (g->m) s.insert(#m);
  GX_FEATURE_SLOTS(X)
#undef X
  return s;
}

// An enable call keeps an implementation it finds in its slot, so a test that wants to see what a
// call creates has to null the slots first.
void Clear(CGXGridCore* g) {
#define X(m) g->m = nullptr;
  GX_FEATURE_SLOTS(X)
#undef X
}

class EnableTest : public FeatureTest {};

// The two enable calls run on a grid that already has everything; the pointers taken beforehand
// show that neither call replaces an object.
TEST_F(EnableTest, FactoryFillsEverySlotAndAnotherEnableKeepsTheFirst) {
  auto* g = MakeGrid(10, 5);
  // 27 is the length of GX_FEATURE_SLOTS; a slot added to or dropped from the list changes this
  // number too.
  EXPECT_EQ(Present(g).size(), 27u);
  auto* sort = g->m_pSortImp;
  // EnableFloatCells fills this slot as a side effect, so it checks that an indirectly enabled
  // feature keeps the first object as well.
  auto* spanned = g->m_pDrawSpannedCellsImp;
  g->EnableSorting();
  g->EnableFloatCells();
  EXPECT_EQ(g->m_pSortImp, sort);
  EXPECT_EQ(g->m_pDrawSpannedCellsImp, spanned);
}

TEST_F(EnableTest, EachEnableBringsWhatItNeeds) {
  struct Case {
    void (CGXGridCore::*enable)();
    // The complete result expected from an empty grid: a slot too many fails the case just as a
    // missing one does.
    std::set<std::string> slots;
  };
  // Needs are followed through: the fill brings the frame, and with it the range selection that
  // the frame needs.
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
    // Without this, slots would carry over: m_pCalcSizeImp from the float case would still be
    // there in the merge case, which does not expect it.
    Clear(g);
    (g->*c.enable)();
    // The label is the slot that sorts first, not the call: the float case reports as
    // m_pCalcSizeImp, and so does the resize-to-fit case.
    EXPECT_EQ(Present(g), c.slots) << *c.slots.begin();
  }
  Clear(g);  // the slots' objects stay owned by the grid
}

// The class an implementation object was made as.
template <class T>
std::string ClassOf(T* p) {
  // Must come before typeid: dereferencing a null pointer to a polymorphic class there throws
  // std::bad_typeid.
  if (!p) return "(none)";
  int status = 0;
  // typeid of the object, not of the pointer, gives the class it was created as even though T is
  // the member's declared type. With null buffer arguments the result is allocated by malloc and
  // belongs to the caller.
  char* name = abi::__cxa_demangle(typeid(*p).name(), nullptr, nullptr, &status);
  // The text is copied before the buffer is freed; if demangling fails, the raw type name is used
  // and free gets a null pointer, which it ignores.
  std::string s = status == 0 && name ? name : typeid(*p).name();
  std::free(name);
  return s;
}

// The library state's application-wide members, in their order, with the
// class the library's start-up puts in each.
std::vector<std::pair<std::string, std::string>> AppImps() {
  // The state is fetched on each call, so a list made after a reset or removal shows the members
  // as they are then.
  CGXLibraryState* s = GXGetAppData();
  return {
      {"covered-cell pool", ClassOf(s->m_pCoveredCellPoolImp)},
      {"span-cell pool", ClassOf(s->m_pSpanCellPoolImp)},
      {"delayed-range pool", ClassOf(s->m_pDelayedRangePoolImp)},
      {"print device", ClassOf(s->m_pPrintDeviceImp)},
      {"style compare subset", ClassOf(s->m_pStyleCompareSubsetImp)},
      {"style serialisation", ClassOf(s->m_pStyleSerializeImp)},
      {"document serialisation", ClassOf(s->m_pDocSerializeImp)},
      {"profile", ClassOf(s->m_pProfileImp)},
      {"parameter copy", ClassOf(s->m_pParamCopyOperatorImp)},
      {"sort move data", ClassOf(s->m_pSortMoveDataImp)},
      {"rotated text", ClassOf(s->m_pDrawRotatedTextImp)},
      {"date/time", ClassOf(s->m_pDateTimeImp)},
      {"data copy/move", ClassOf(s->m_pDataCopyMoveCellsImp)},
      {"long operation", ClassOf(s->m_pLongOperationImp)},
      {"compatible serialisation", ClassOf(s->m_pSerializeTQ5CompatibleImp)},
      {"number formatting", ClassOf(s->m_pNumberFormattingImp)},
  };
}

// The order matters: the start-up state is checked first, then a second start, and the reset comes
// last because it empties what the earlier checks read.
TEST_F(EnableTest, StartUpGivesTheApplicationEveryFeatureOnceAndTheResetTakesThemAway) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"covered-cell pool", "CGXCoveredCellPoolImp"},
      {"span-cell pool", "CGXSpanCellPoolImp"},
      {"delayed-range pool", "CGXDelayedRangePoolImp"},
      {"print device", "CGXPrintDeviceImp"},
      {"style compare subset", "CGXStyleCompareSubsetImp"},
      {"style serialisation", "CGXStyleSerializeImp"},
      {"document serialisation", "CGXGridDocSerializeImp"},
      {"profile", "CGXGridProfileImp"},
      {"parameter copy", "CGXGridParamCopyOperatorImp"},
      {"sort move data", "CGXGridSortMoveDataImp"},
      {"rotated text", "CGXDrawRotatedTextImp"},
      {"date/time", "CGXOleDateTimeImp"},  // enabled before the other variant, so it stays
      {"data copy/move", "CGXDataCopyMoveCellsImp"},
      {"long operation", "CGXLongOperationImp"},
      {"compatible serialisation", "CGXSerializeTQ5CompatibleImp"},
      {"number formatting", "CGXNumberFormattingImp"},
  };
  // Compares labels, classes and positions, so this table and the one in AppImps must stay in the
  // same order.
  EXPECT_EQ(AppImps(), expected);
  // the OLE date/time variant leaves the locale questions to the platform
  EXPECT_EQ(GetDateOrder(FALSE, nullptr, nullptr), GX_ORDER_UNKNOWN);
  // The same call returns ':' after the reset below, so the 0 here comes from the installed
  // implementation.
  EXPECT_EQ(GetTimeSeparator(FALSE), 0);
  // a second start enables nothing twice: the same objects stay
  GX_DATA_IMPS before = GXGetDataImps();
  InitGridLibrary();
  // A bytewise comparison of the copied pointers: an object replaced by another of the same class
  // would also fail.
  EXPECT_EQ(std::memcmp(&before, &GXGetDataImps(), sizeof before), 0);
  GXResetLibraryState();
  for (const auto& [member, cls] : AppImps()) EXPECT_EQ(cls, "(none)") << member;
  EXPECT_EQ(GetTimeSeparator(FALSE), ':') << "the fixed answer without a date/time implementation";
}

// MakeGrid has already filled the grid's own slots, so this also shows that an enable call
// supplies missing application-wide objects when the grid's feature is already there.
TEST_F(EnableTest, FeaturesBringTheApplicationWideImplementationsTheyUse) {
  struct Case {
    const char* what;
    std::function<void()> enable;
    // These are AppImps labels, not member names, and must match its wording.
    std::set<std::string> brought;
  };
  auto* g = MakeGrid(4, 4);
  const std::vector<Case> cases = {
      {"sorting", [g] { g->EnableSorting(); }, {"sort move data"}},
      {"merged cells",
       [g] { g->EnableMergeCells(); },
       {"style compare subset", "span-cell pool", "delayed-range pool"}},
      {"document archives",
       [] { EnableGridDocSerialize(); },
       {"document serialisation", "style serialisation", "span-cell pool", "delayed-range pool"}},
  };
  for (const Case& c : cases) {
    // Each case has to start with none: merged cells and document archives share both pools, and
    // leftovers from one would hide a gap in the other.
    GXRemoveDataImps();  // the grid's own features stay
    c.enable();
    std::set<std::string> present;
    for (const auto& [member, cls] : AppImps())
      if (cls != "(none)") present.insert(member);
    EXPECT_EQ(present, c.brought) << c.what;
  }
}

TEST_F(EnableTest, TheDrawingObjectFormatsParsesAndTurnsTextThroughTheImplementations) {
  UserLanguageScope english(quilex::EnglishUSLocale());  // the separators below
  // Fetched once and used on both sides of the removals below, so the answers change through the
  // implementations and not through a new object.
  CGXDrawingAndFormatting* d = GXGetDrawingAndFormatting();
  CGXStyle money;
  money.SetValue("1234.5").SetValueType(1).SetFormat(2).SetPlaces(2);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&dc, 60, 60);
  // A new memory DC holds only a one-pixel bitmap, so the 60 by 60 one is selected for drawing and
  // the old one kept to put back.
  CBitmap* old = dc.SelectObject(&bmp);
  auto darkPixels = [&] {
    // Each count starts from a white square; otherwise the text of the first call would still be
    // counted in the second, which expects 0.
    dc.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
    dc.SetTextColor(RGB(0, 0, 0));
    d->DrawRotatedText(&dc, "Wm", -1, CRect(0, 0, 60, 60), 0, 900, nullptr);
    int n = 0;
    // Counts whatever is not pure white, smoothed edges included; the mask drops the top byte,
    // which is not part of the colour.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) n += (dc.GetPixel(x, y) & 0xFFFFFF) != RGB(255, 255, 255);
    return n;
  };
  CString text;
  double v = 0;
  // Two places pad 1234.5 to 1234.50; the same style gives 1234.5 once number formatting is
  // removed.
  EXPECT_STREQ(d->FormatValue(text, money, nullptr, 0), "1234.50");
  EXPECT_TRUE(d->ParseNumber("1,234", v, nullptr, nullptr));
  EXPECT_EQ(v, 1234);
  EXPECT_GT(darkPixels(), 0);
  GXRemoveNumberFormattingImp();
  GXRemoveDrawRotatedTextImp();
  EXPECT_STREQ(d->FormatValue(text, money, nullptr, 0), "1234.5") << "the value as it stands";
  // A text passed in takes precedence over the style's value: "9" comes back, not 1234.5.
  EXPECT_STREQ(d->FormatValue(text, money, "9", 1), "9");
  EXPECT_FALSE(d->ParseNumber("1,234", v, nullptr, nullptr));
  EXPECT_EQ(darkPixels(), 0) << "nothing drawn";
  // bmp is destroyed before dc, and a bitmap should not be deleted while a DC still has it
  // selected.
  dc.SelectObject(old);
}

}  // namespace
