// Each cell type made the current cell, activated and left again, a
// thousand times over, with the thread idle in between as a program's
// message loop leaves it: the heap in use stays where it was.
#include "english_grid.h"

#include <grid/datetime_cell.h>
#include <grid/gxbitmap.h>
#include <grid/gxcheck.h>
#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxcore.h>
#include <grid/gxcurcell.h>
#include <grid/gxeditvar.h>
#include <grid/gxlistbox.h>
#include <grid/gxmask.h>
#include <grid/gxradio.h>
#include <grid/gxtabcombo.h>
#include <grid/richtext_cell.h>
#include <platform/offscreen.h>
#include <platform/testing/heap.h>
#include <platform/winthread.h>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the test table. The test sets id and value on the cell's style for each type, but
// choices only when it is not null. The name becomes the end of the test's name, so it must be
// unique and hold only letters, digits or underscores, as GoogleTest demands.
struct CellType {
  const char* name;
  WORD id;
  const char* choices;
  const char* value;
};

// Each row runs as a test of its own, so a new cell type needs only a new row. Choices are
// separated by line breaks, and the tabbed combos also split each choice into columns with a tab.
const CellType kCellTypes[] = {
    {"Static", GX_IDS_CTRL_STATIC, nullptr, "text"},
    {"Edit", GX_IDS_CTRL_EDIT, nullptr, "text"},
    {"ScrollEdit", GX_IDS_CTRL_SCROLLEDIT, nullptr, "text"},
    {"Password", GX_IDS_CTRL_PASSWORD, nullptr, "secret"},
    {"Hotspot", GX_IDS_CTRL_HOTSPOT, "a\nb", "a"},
    {"SpinEdit", GX_IDS_CTRL_SPINEDIT, nullptr, "5"},
    {"MaskEdit", GX_IDS_CTRL_MASKEDIT, nullptr, "12"},
    {"Currency", GX_IDS_CTRL_CURRENCY, nullptr, "12.5"},
    {"RichEdit", GX_IDS_CTRL_RICHEDIT, nullptr, "text"},
    {"ComboBox", GX_IDS_CTRL_COMBOBOX, "one\ntwo", "one"},
    {"TextFit", GX_IDS_CTRL_TEXTFIT, "one\ntwo", "one"},
    {"ZeroBased", GX_IDS_CTRL_ZEROBASED, "one\ntwo", "0"},
    {"DropDownListEx", GX_IDS_CTRL_CBS_DROPDOWNLIST_EX, "one\ntwo", "0"},
    {"CheckListCombo", GX_IDS_CTRL_CHECKLIST_COMBOBOX, "one\ntwo", "1"},
    {"WindowCombo", GX_IDS_CTRL_CBS_DROPDOWN, "one\ntwo", "one"},
    {"WindowDropList", GX_IDS_CTRL_CBS_DROPDOWNLIST, "one\ntwo", "one"},
    {"TabbedCombo", GX_IDS_CTRL_TABBED_COMBOBOX, "1\tone\n2\ttwo", "1"},
    {"TabbedWindowCombo", GX_IDS_CTRL_CBS_TABBED_DROPDOWN, "1\tone\n2\ttwo", "1"},
    {"TabbedWindowDropList", GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST, "1\tone\n2\ttwo", "1"},
    {"ListBox", GX_IDS_CTRL_LISTBOX, "one\ntwo", "one"},
    {"CheckBox", GX_IDS_CTRL_CHECKBOX3D, "check", "1"},
    {"RadioButtons", GX_IDS_CTRL_RADIOBTN3D, "a\nb", "0"},
    {"PushButton", GX_IDS_CTRL_PUSHBTN, "push", ""},
    {"Progress", GX_IDS_CTRL_PROGRESS, nullptr, "40"},
    {"DateTime", GX_IDS_CTRL_DATETIME, nullptr, "45000"},
    {"DateTimeNoCalendar", GX_IDS_CTRL_DATETIMENOCAL, nullptr, "45000"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CellType; otherwise failures print the struct's raw bytes.
void PrintTo(const CellType& t, std::ostream* os) { *os << t.name; }

class ActivationHeapTest : public EnglishGridTest, public ::testing::WithParamInterface<CellType> {};

TEST_P(ActivationHeapTest, ActivatingAndLeavingACellAThousandTimesKeepsNoMemory) {
  const CellType& type = GetParam();
  CGXGridWnd* g = MakeGrid(3, 3, 320, 90);
  g->SetFocus();
  g->SetColWidth(1, 3, 90);
  CGXStyle style;
  style.SetControlId(type.id).SetValue(type.value);
  if (type.choices) style.SetChoiceList(type.choices);
  g->SetStyleRange(CGXCellRange(1, 1), style);
  g->SetValueRange(CGXCellRange(2, 2), "plain", 0, 0);
  g->UpdateWindow();
  // The thread is never started; only its OnIdle is called, by hand.
  CWinThread thread;  // its idle time, as the program's loop gives it
  auto cycle = [&] {
    // An ASSERT inside the lambda returns from the lambda only: a failed cycle is reported and the
    // loops below go on with the next one.
    ASSERT_TRUE(g->SetCurrentCell(1, 1, GX_UPDATENOW | GX_ACTIVATECELL));
    quilex::offscreen::Pump();
    ASSERT_TRUE(g->SetCurrentCell(2, 2));
    quilex::offscreen::Pump();
    thread.OnIdle(0);
    // In MFC the first idle count updates the user interface and the next one frees temporary
    // objects, so both counts are needed for a full idle round.
    thread.OnIdle(1);
  };
  // Warm-up: what is allocated once and then kept, such as caches, is in place before the heap is
  // first measured.
  for (int i = 0; i < 50; ++i) cycle();
  const long long before = quilex::testing::HeapInUse();
  for (int i = 0; i < 1000; ++i) cycle();
  const long long kept = quilex::testing::HeapInUse() - before;
  // The limit is under 8 bytes per activation: a single 8-byte block lost each time makes 8,000
  // and fails, while a few stray allocations pass. The count is signed, so a heap that shrank
  // passes too.
  EXPECT_LT(kept, 8000) << type.name << ": bytes kept by 1,000 activations";
}

INSTANTIATE_TEST_SUITE_P(CellTypes, ActivationHeapTest, ::testing::ValuesIn(kCellTypes),
                         [](const ::testing::TestParamInfo<CellType>& info) { return std::string(info.param.name); });

}  // namespace
