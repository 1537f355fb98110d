// The style a cell control keeps for the cell it is bound to: loaded at
// binding, following the cell through moves, style changes, row removal
// and resets, and never lost with what is being typed.
#include "fixture.h"

#include <grid/gxcheck.h>
#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0), kBlue = RGB(0, 0, 200), kGreen = RGB(0, 150, 0);

class CellStyleTest : public GridTest {
 protected:
  // rows 1-6 of column 2 hold "r1".."r6", row 3 in red
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(8, 4, 400, 240);
    g->SetFocus();
    for (DWORD r = 1; r <= 6; ++r) {
      CString v;
      v.Format("r%lu", (unsigned long)r);
      g->SetValueRange(CGXCellRange(r, 2), v);
    }
    g->SetStyleRange(CGXCellRange(3, 2), &CGXStyle().SetTextColor(kRed));
    return g;
  }
  static CGXControl* Current(CGXGridWnd* g) { return g->GetCurrentCellControl(); }
  static CString Typed(CGXGridWnd* g) {
    CString s;
    Current(g)->GetCurrentText(s);
    return s;
  }
};

// What the kept style holds after each step, for an edit cell bound to the
// current cell (an empty value: nothing loaded).
struct Step {
  const char* what;
  std::function<void(CGXGridWnd*)> act;
  DWORD row;          // the current row afterwards (0: none)
  const char* value;  // the kept style's value
  COLORREF color;     // its text colour (0: none included)
  const char* typed;  // the editor's text (nullptr: not editing)
};

TEST_F(CellStyleTest, TheKeptStyleFollowsTheCurrentCell) {
  CGXGridWnd* g = Grid();
  const Step steps[] = {
      {"bind", [](CGXGridWnd* g) { g->SetCurrentCell(3, 2); }, 3, "r3", kRed, nullptr},
      {"move", [](CGXGridWnd* g) { g->SetCurrentCell(4, 2); }, 4, "r4", 0, nullptr},
      {"type", [](CGXGridWnd*) { quilex::offscreen::Type("abc"); }, 4, "r4", 0, "abc"},
      {"colour of the cell while typing",
       [](CGXGridWnd* g) { g->SetStyleRange(CGXCellRange(4, 2), &CGXStyle().SetTextColor(kBlue)); }, 4, "r4", kBlue,
       "abc"},
      {"colour of the column while typing",
       [](CGXGridWnd* g) { g->SetStyleRange(CGXCellRange().SetCols(2, 2), &CGXStyle().SetTextColor(kGreen)); }, 4, "r4",
       kBlue, "abc"},
      {"rows inserted above by another view while typing",
       [](CGXGridWnd* g) {
         g->StoreInsertRows(1, 1);
         g->UpdateInsertRows(1, 1, GX_INVALIDATE, FALSE);
       },
       5, "r4", kBlue, "abc"},
      {"value set from outside while typing", [](CGXGridWnd* g) { g->SetValueRange(CGXCellRange(5, 2), "new"); }, 5,
       "new", kBlue, "abc"},
      {"row removed above (the text is stored first)", [](CGXGridWnd* g) { g->RemoveRows(1, 1); }, 4, "abc", kBlue,
       nullptr},
      {"rows inserted above", [](CGXGridWnd* g) { g->InsertRows(1, 2); }, 6, "abc", kBlue, nullptr},
      {"moved", [](CGXGridWnd* g) { g->SetCurrentCell(7, 2); }, 7, "r5", kGreen, nullptr},
      {"moved to an empty cell", [](CGXGridWnd* g) { g->SetCurrentCell(10, 2); }, 10, "", kGreen, nullptr},
      {"standard style changed",
       [](CGXGridWnd* g) {
         CGXStylesMap* sm = g->GetParam()->GetStylesMap();
         g->ChangeBaseStyle(sm->m_wStyleStandard, CGXStyle().SetValue("std"));
       },
       10, "std", kGreen, nullptr},
      {"row removed under the current cell", [](CGXGridWnd* g) { g->RemoveRows(10, 10); }, 0, nullptr, 0, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(g);
    DWORD r = 0, c = 0;
    BOOL has = g->GetCurrentCell(r, c);
    ASSERT_EQ(has ? r : 0, s.row);
    if (!s.row) {
      for (WORD id : {GX_IDS_CTRL_EDIT, GX_IDS_CTRL_STATIC})
        EXPECT_EQ(g->GetRegisteredControl(id)->GetLoadedStyle(), nullptr) << "an unbound control keeps no style";
      continue;
    }
    CGXControl* ctl = Current(g);
    ASSERT_TRUE(ctl->IsInitAt(r, 2));
    const CGXStyle* kept = ctl->LoadStyle();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetValue(), s.value);
    EXPECT_EQ(kept->Has(CGXStyle::incTextColor) ? kept->GetTextColor() : 0, s.color);
    if (s.typed) {
      EXPECT_TRUE(ctl->IsActive());
      EXPECT_TRUE(ctl->GetModify());
      EXPECT_EQ(Typed(g), s.typed);
    } else {
      EXPECT_FALSE(ctl->GetModify());
    }
  }
  EXPECT_EQ(g->GetValueRowCol(6, 2), "abc");
}

TEST_F(CellStyleTest, APendingCheckBoxValueOutlivesStyleChangesAndIsStored) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(2, 3), &CGXStyle().SetControlId(GX_IDS_CTRL_CHECKBOX3D_EX).SetValue("0"));
  ASSERT_TRUE(g->SetCurrentCell(2, 3));
  g->SendMessage(WM_CHAR, ' ', 1);
  CGXControl* box = Current(g);
  ASSERT_TRUE(box->GetModify());
  CString v;
  ASSERT_TRUE(box->GetValue(v));
  EXPECT_EQ(v, "1");
  EXPECT_EQ(g->GetValueRowCol(2, 3), "0") << "pending until stored";
  // the cell's and the whole grid's styles change, rows move under it
  g->SetStyleRange(CGXCellRange(2, 3), &CGXStyle().SetTextColor(kBlue));
  CGXStylesMap map(*g->GetParam()->GetStylesMap());
  g->ChangeStylesMap(map);
  g->StoreInsertRows(1, 1);
  g->UpdateInsertRows(1, 1, GX_INVALIDATE, FALSE);
  box = Current(g);
  ASSERT_TRUE(box->IsInitAt(3, 3));
  EXPECT_TRUE(box->GetModify());
  ASSERT_TRUE(box->GetValue(v));
  EXPECT_EQ(v, "1");
  EXPECT_EQ(box->LoadStyle()->GetTextColor(), kBlue);
  ASSERT_TRUE(g->SetCurrentCell(5, 3));
  EXPECT_EQ(g->GetValueRowCol(3, 3), "1");
  EXPECT_EQ(g->GetRegisteredControl(GX_IDS_CTRL_CHECKBOX3D_EX)->GetLoadedStyle(), nullptr);
}

TEST_F(CellStyleTest, ResettingOrDestroyingABoundGridLeavesNoStyle) {
  // each grid is dropped with a control bound, active and holding its
  // style; the sanitizer reports what leaks or dangles
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    CGXGridWnd* g = Grid();
    ASSERT_TRUE(g->SetCurrentCell(3, 2));
    quilex::offscreen::Type("x");
    ASSERT_NE(Current(g)->LoadStyle(), nullptr);
    if (how == 0) {
      g->DetachParam();
      EXPECT_EQ(g->GetCurrentCellControl(), nullptr);
    } else if (how == 1) {
      g->ResetCurrentCell(FALSE);
      EXPECT_EQ(g->GetRegisteredControl(GX_IDS_CTRL_EDIT)->GetLoadedStyle(), nullptr);
      EXPECT_EQ(g->GetValueRowCol(3, 2), "r3");
    }
    DropGrid();
  }
}

TEST_F(CellStyleTest, ANewControlForTheCurrentCellTakesOverWithoutLosingTheText) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(4, 2));
  quilex::offscreen::Type("abc");
  CGXControl* edit = Current(g);
  ASSERT_TRUE(edit->GetModify());
  g->SetStyleRange(CGXCellRange(4, 2), &CGXStyle().SetControlId(GX_IDS_CTRL_CHECKBOX3D_EX));
  CGXControl* box = Current(g);
  EXPECT_NE(box, edit);
  EXPECT_TRUE(box->IsInitAt(4, 2));
  EXPECT_FALSE(edit->IsInit()) << "the old control lets go of the cell";
  EXPECT_FALSE(edit->IsActive());
  EXPECT_EQ(edit->GetLoadedStyle(), nullptr);
  EXPECT_EQ(g->GetValueRowCol(4, 2), "abc") << "what was typed is stored first";
}

}  // namespace

namespace {

// A cell without an editor of its own takes a text given as its current
// text straight into the grid, through its own rules: the static cell
// stores it, the read-only one keeps its value, and neither is left
// modified with the text nowhere.
TEST_F(CellStyleTest, ACellWithoutAnEditorStoresTheTextItIsGiven) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1, 2, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_STATIC).SetValue("old"));
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetReadOnly(TRUE));
  for (DWORD r : {1u, 2u}) {
    ASSERT_TRUE(g->SetCurrentCell(r, 1));
    CGXControl* c = Current(g);
    ASSERT_EQ(c->GetRuntimeClass(), RUNTIME_CLASS(CGXStatic));
    c->SetCurrentText("new");
    EXPECT_EQ(g->GetValueRowCol(r, 1), r == 1 ? "new" : "old") << "row " << r;
    EXPECT_FALSE(c->GetModify()) << "row " << r;
    EXPECT_EQ(Typed(g), r == 1 ? "new" : "old") << "row " << r;
  }
}

}  // namespace
