// The panels: binning options (lists of bin edges, refused input), the
// event and unit selection lists, the control panel, the data-source panel
// with a replayed file; and a close whose save question is cancelled.
#include "ui_fixture.h"

#include "AppDialogs.h"
#include "BinningOptionsView.h"
#include "ControlView.h"
#include "DataSourceView.h"
#include "SelectionViews.h"
#include "qzd_writer.h"
#include "resource.h"

#include <sorvane/data_source.h>
#include <sorvane/definitions.h>

#include <toolkit/tbarcust.h>

#include <platform/commdlg.h>
#include <platform/gdisurface.h>
#include <platform/msgbox.h>
#include <platform/paint.h>

#include <cairo.h>

#include <set>

namespace sorvane_tests {
namespace {

using quilex::dialogs::MessageBoxAnswerer;
namespace off = quilex::offscreen;

// Fixture for the panel tests: each one starts with the program launched and its main frame up,
// and takes the panels it needs through Open.
class SorvanePanels : public SorvaneUi {
 protected:
  void SetUp() override {
    SorvaneUi::SetUp();
    // Written before Launch so that the starting program already finds the value in its profile.
    WriteProfileInt("General", "HasRunBefore", 1);
    Launch();
  }
  // Shows the view of the given kind and runs the pending messages before handing it back. The
  // result is null when the view shown is not a View, so callers that use the pointer assert it
  // first.
  template <class View>
  View* Open(int kind) {
    CView* view = Frame()->ShowView(kind);
    off::Pump();
    return dynamic_cast<View*>(view);
  }
  // Reads the texts in index order, so a position in the result can be compared with GetCurSel.
  static std::vector<std::string> Items(CComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString text;
      box.GetLBText(i, text);
      items.push_back((const char*)text);
    }
    return items;
  }
};

// Digits at the start are enough and what follows them is dropped, so "12abc" gives 12. A leading
// space, an empty text and a number too large for an int are refused.
TEST(BinningText, PreAndPostTimesAreReadAsThePanelAlwaysDid) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"12abc", true, 12}, {"abc", false, 0},  {" 0", false, 0},          {"0", true, 0},
               {"-0", true, 0},     {"-50", true, -50}, {"99999999999", false, 0}, {"", false, 0}};
  for (const auto& c : cases) {
    // No case expects -1, so a parse that reports success without storing a value is caught.
    int value = -1;
    EXPECT_EQ(CBinningOptionsView::ParseTime(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST_F(SorvanePanels, BinningListsTheBinEdgesAndLabelsTheBinWidth) {
  auto* view = Open<CBinningOptionsView>(kViewBinningOptions);
  ASSERT_NE(view, nullptr);
  CString label;
  view->GetDlgItemText(IDC_BIN_PERBIN, label);
  // The window runs from -50 to 250 in 30 bins, and 300 / 30 gives 10.
  EXPECT_EQ(std::string(label), "10 mSecs/bin");
  const auto from = Items(view->m_respFrom);
  // One entry for each bin's start: bin i starts at -50 + 10 * i, so bin 29 starts at 240.
  ASSERT_EQ(from.size(), 30u);
  EXPECT_EQ(from.front(), "-50");
  EXPECT_EQ(from.back(), "240");
  const auto to = Items(view->m_respTo);  // from the window's first bin (2) on
  // Entries are bin ends, and bins 2 to 29 make 28 of them. Bin 2 ends at -50 + 3 * 10 = -20.
  ASSERT_EQ(to.size(), 28u);
  EXPECT_EQ(to.front(), "-20");
  EXPECT_EQ(to.back(), "250");
  // The list begins at bin 2, so bin 7 is entry 7 - 2 = 5, and its end is -50 + 8 * 10 = 30.
  EXPECT_EQ(view->m_respTo.GetCurSel(), 5);  // bin 7 ends at 30
  // With nothing edited yet there is nothing to apply.
  EXPECT_FALSE(view->GetDlgItem(IDOK)->IsWindowEnabled());
  CString caption;
  view->GetParentFrame()->GetWindowText(caption);
  EXPECT_EQ(std::string(caption), "Binning Options");
}

// Each refused value is replaced by a good one before the next bad one is typed, so each Apply
// fails for one reason. The last, accepted Apply shows that the panel still works after the
// refusals.
TEST_F(SorvanePanels, BinningApplyRefusesBadValuesAndChangesNothing) {
  MessageBoxAnswerer boxes;
  auto* view = Open<CBinningOptionsView>(kViewBinningOptions);
  ASSERT_NE(view, nullptr);
  CSorvaneDoc* doc = Doc();
  view->SetDlgItemText(IDC_BIN_PRE, "abc");
  EXPECT_FALSE(view->Apply());
  view->SetDlgItemText(IDC_BIN_PRE, "-100");
  view->SetDlgItemText(IDC_BIN_N, "0");
  EXPECT_FALSE(view->Apply());
  // The largest 32-bit unsigned value, which would turn into -1 if it were stored in a 32-bit int.
  view->SetDlgItemText(IDC_BIN_N, "4294967295");
  EXPECT_FALSE(view->Apply());
  view->SetDlgItemText(IDC_BIN_N, "30");
  view->SetDlgItemText(IDC_BIN_POST, "-100");  // a window of no length
  EXPECT_FALSE(view->Apply());
  // One message for each refused Apply; the accepted one further down comes after this count.
  ASSERT_EQ(boxes.Count(), 4u);
  EXPECT_EQ(boxes.Log()[0].call.text, "Illegal input for Pre-Event Time - please try again");
  // The document is read after this wait on the refused path too, so a change arriving late would
  // still show.
  app->WaitForHelpers();
  EXPECT_EQ(doc->m_iPreEventTime, -50);
  EXPECT_EQ(doc->m_iPostEventTime, 250);
  EXPECT_EQ(doc->m_NHistoBins, 30);
  EXPECT_TRUE(view->GetDlgItem(IDOK)->IsWindowEnabled());  // the edits are kept

  // The pre-event time typed earlier, -100, is still in its edit, so this applies a window from
  // -100 to 300.
  view->SetDlgItemText(IDC_BIN_POST, "300");
  view->SetDlgItemText(IDC_BIN_N, "40");
  EXPECT_TRUE(view->Apply());
  app->WaitForHelpers();
  EXPECT_EQ(doc->m_iPreEventTime, -100);
  EXPECT_EQ(doc->m_iPostEventTime, 300);
  EXPECT_EQ(doc->m_NHistoBins, 40);
  EXPECT_FALSE(view->GetDlgItem(IDOK)->IsWindowEnabled());
}

// Calls the spin handler directly with a hand-made notification, in which a positive iDelta lowers
// the number of bins.
TEST_F(SorvanePanels, BinSpinStopsAtOneAndPullsTheWindowsDown) {
  auto* view = Open<CBinningOptionsView>(kViewBinningOptions);
  ASSERT_NE(view, nullptr);
  NMUPDOWN down{};
  down.hdr.idFrom = IDC_BIN_NSPIN;
  down.hdr.code = UDN_DELTAPOS;
  down.iDelta = 1;
  LRESULT result = 0;
  // From 30 bins the count reaches 1 after 29 steps; the other 11 must leave it there, since an
  // unsigned count stepped below 0 would wrap round.
  for (int i = 0; i < 40; ++i) view->OnDeltaBins(&down.hdr, &result);
  EXPECT_EQ(view->m_n, 1u);
  // With a single bin, 0 is the one valid index, so the response window that began at bins 2 to 7
  // has to shrink to it.
  EXPECT_EQ(view->m_iRespFirst, 0);
  EXPECT_EQ(view->m_iRespLast, 0);
  EXPECT_EQ(view->m_iBkgLast, 0);
}

TEST_F(SorvanePanels, SelectionPanelsListInDisplayOrderAndShareTheSelection) {
  CSorvaneDoc* doc = Doc();
  doc->AddUnit(new quilex::sorvane::UnitDef(5, 2));
  doc->AddUnit(new quilex::sorvane::UnitDef(12, 0));
  auto* units = Open<CUnitSelView>(kViewUnitSel);
  ASSERT_NE(units, nullptr);
  ASSERT_EQ(units->List()->GetCount(), 2);
  CString text;
  units->List()->GetText(0, text);
  // The second number of a unit picks the letter at the end of its default name: 2 gives b and 0
  // gives i.
  EXPECT_EQ(std::string(text), "sig005b");
  units->List()->GetText(1, text);
  EXPECT_EQ(std::string(text), "sig012i");
  units->GetDlgItemText(IDC_SEL_COUNT, text);
  EXPECT_EQ(std::string(text), "2 Units");
  // The lists select several lines: the current line is the caret's.
  units->List()->SetSel(-1, FALSE);
  units->List()->SetSel(1, TRUE);
  // Selecting from code sends no selection-change notification to the list's parent, so the caret
  // is placed by hand and Select is called directly.
  units->List()->SetCaretIndex(1);
  units->Select();
  off::Pump();
  // Compared with the line's item data and not with its position, because the list's order need
  // not be the document's.
  EXPECT_EQ(app->GetSelectedUnit(), int(units->List()->GetItemData(1)));
  // The control panel follows the selection (hint 8).
  auto* control = dynamic_cast<CControlView*>(Frame()->FindView(kViewControl));
  // This test never opens the control panel; it has to be there already from the launch.
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(std::string(control->m_strSelectedUnit), "sig012i");
  CString caption;
  units->GetParentFrame()->GetWindowText(caption);
  EXPECT_EQ(std::string(caption), "Units");
  // Closing a panel makes every view repaint (hint 16).
  std::vector<int> hints;
  // Installed just before the close, so the hints of the earlier selection are not recorded.
  app->SetHintSink([&](int hint) { hints.push_back(hint); });
  units->GetParentFrame()->SendMessage(WM_CLOSE);
  off::Pump();
  // The sink refers to the local hints vector, so it is taken out before that vector goes away.
  app->SetHintSink({});
  EXPECT_NE(std::find(hints.begin(), hints.end(), 16), hints.end());
}

// A configuration of many definitions, or of long names, opens and paints
// at the cost of what the views show: the selection panels, the unit grids
// and the graphs opened and every view repainted look up about ten times
// the definitions for ten times the units (not a hundred times), and names
// ten times as long lay out about the same text.
TEST_F(SorvanePanels, ManyOrLongDefinitionsCostWhatTheViewsShow) {
  struct Cost {
    unsigned long long visited = 0, laidOut = 0;
  };
  const int kinds[] = {kViewEventSel, kViewUnitSel, kViewPEHGrid, kViewTCGrid, kViewPEH, kViewTuningCurve};
  // Builds a configuration of count events and count units in a separate document, loads its text
  // into the program's document, then opens and repaints the six views. The result is how far the
  // two counters moved; a nameBytes of 0 leaves the default names.
  auto measure = [&](int count, size_t nameBytes) {
    quilex::sorvane::SorvaneDocCore made;
    // (the long names are put into the saved text, which is quicker than
    // having the writer write them)
    const std::string mark = "@NAME@";
    for (int i = 0; i < count; ++i) {
      auto* e = new quilex::sorvane::EventDef(4, 257 + i, 0);
      // The number after the mark stays in the text when the mark is replaced, so the long names
      // still differ at their end.
      if (nameBytes) e->m_strName = mark + std::to_string(i);
      made.AddEvent(e);
      // Four units share each first number: i = 3 gives (1, 4) and i = 4 gives (2, 1), so no pair
      // repeats.
      auto* u = new quilex::sorvane::UnitDef(1 + i / 4, 1 + i % 4);
      if (nameBytes) u->m_strName = mark + std::to_string(i);
      made.AddUnit(u);
    }
    std::string error;
    std::string saved = made.SaveConfigurationText(), text;
    std::string name;
    while (name.size() < nameBytes) name += "Stim name ";
    // Copies the text up to each mark and puts the long name in the mark's place. From
    // "a@NAME@0b@NAME@1c" it makes a, name, 0b, name; the line after the loop adds the tail 1c.
    // Without any mark, that line copies the whole text.
    for (size_t at = 0, next; (next = saved.find(mark, at)) != std::string::npos; at = next + mark.size())
      text += saved.substr(at, next - at) + name;
    text += saved.substr(saved.rfind(mark) == std::string::npos ? 0 : saved.rfind(mark) + mark.size());
    Cost cost;
    // The counters are running totals, so they are read before the load and subtracted afterwards;
    // loading is part of the measured cost.
    const unsigned long long visited = quilex::sorvane::DefinitionsVisited();
    const unsigned long long laidOut = quilex::TextBytesLaidOut();
    EXPECT_TRUE(Doc()->LoadConfigurationText(text, error)) << error;
    for (int kind : kinds) Open<CView>(kind);
    off::Pump();
    // RDW_UPDATENOW paints within the call, so the cost falls before the counters are read again.
    for (int kind : kinds)
      if (CView* view = Frame()->FindView(kind))
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    off::Pump();
    cost.visited = quilex::sorvane::DefinitionsVisited() - visited;
    cost.laidOut = quilex::TextBytesLaidOut() - laidOut;
    // Also shows that a load replaces the definitions of the previous measurement instead of
    // adding to them.
    EXPECT_EQ(Doc()->GetUnitCount(), count);
    return cost;
  };
  const Cost few = measure(300, 0), many = measure(3000, 0);
  // If 300 units cost 2000 look-ups, the limit is 31000: linear growth to about 20000 passes,
  // while quadratic growth to 200000 fails. The 1000 leaves room when the counts are small.
  EXPECT_LE(many.visited, 15 * few.visited + 1000) << few.visited;
  const Cost longer = measure(6, 100000), longest = measure(6, 1000000);
  // Names ten times as long may lay out at most half as much text again.
  EXPECT_LE(longest.laidOut, longer.laidOut + longer.laidOut / 2) << longer.laidOut;
}

// The centre of a list line, in screen coordinates.
POINT LinePoint(CListBox* list, int line) {
  CRect r;
  list->GetItemRect(line, &r);
  // A point 20 pixels in from the left edge and halfway down the line. The item rectangle is in
  // client coordinates, so the line must be scrolled into view for a click there to hit it.
  POINT p{r.left + 20, (r.top + r.bottom) / 2};
  ::ClientToScreen(list->m_hWnd, &p);
  return p;
}

std::vector<std::string> Lines(CListBox* list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list->GetCount(); ++i) {
    CString text;
    list->GetText(i, text);
    lines.push_back((const char*)text);
  }
  return lines;
}

// The steps build on each other: the move leaves list positions and document indexes in different
// orders, and the later steps work on that state.
TEST_F(SorvanePanels, UnitEditorMovesDeletesAddsAndEditsThroughTheDocument) {
  MessageBoxAnswerer boxes;
  CSorvaneDoc* doc = Doc();
  for (int c = 1; c <= 3; ++c) doc->AddUnit(new quilex::sorvane::UnitDef(c, 1));
  auto* units = Open<CUnitSelView>(kViewUnitSel);
  ASSERT_NE(units, nullptr);
  CListBox* list = units->List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Lines(list), (std::vector<std::string>{"sig001a", "sig002a", "sig003a"}));

  // A click selects; Alt+Down moves the line and exchanges the two ordinals.
  POINT p = LinePoint(list, 1);
  off::Click(p.x, p.y);
  off::Pump();
  ASSERT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(app->GetSelectedUnit(), 1);
  off::Key(VK_MENU, true);
  off::Press(VK_DOWN);
  off::Key(VK_MENU, false);
  off::Pump();
  // The definitions keep their places in the document; their ordinals alone change, and the list
  // shows them in ordinal order.
  EXPECT_EQ(doc->GetUnitDef(1)->m_iOrdinal, 2);
  EXPECT_EQ(doc->GetUnitDef(2)->m_iOrdinal, 1);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"sig001a", "sig003a", "sig002a"}));
  // The selection follows the moved unit to its new line.
  EXPECT_EQ(list->GetCurSel(), 2);

  // Delete removes the unit of the current line, whatever its position.
  off::Press(VK_DELETE);
  off::Pump();
  ASSERT_EQ(doc->GetUnitCount(), 2);
  // The current line was 2 but its unit has index 1 in the document, so deleting by line number
  // would have removed sig003a instead.
  EXPECT_EQ(doc->FindUnit(2, 1), -1);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"sig001a", "sig003a"}));

  // Insert runs the add dialog, not an edit in the line.
  int asked = 0;
  // Stands in for the add dialog and answers cancel, so the list must still have two lines
  // afterwards.
  doc->m_fnUnitDialog = [&](quilex::sorvane::UnitDialogData&) {
    ++asked;
    return quilex::sorvane::kDialogCancel;
  };
  off::Press(VK_INSERT);
  off::Pump();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(units->m_editor.IsEditing());
  EXPECT_EQ(list->GetCount(), 2);

  // A double click edits the unit's name in the unit dialog.
  SetSorvaneDialogsCanRun(true);
  std::string shown;
  p = LinePoint(list, 1);
  // Keeps the click made earlier in this test from being paired with the first press below.
  off::ForgetLastClick();
  using E = off::Event;
  // The double click opens a modal dialog, so the step that fills it in and closes it must be part
  // of the same script; code after Play would come too late.
  off::Play({E{E::Down, int(p.x), int(p.y)}, E{E::Up, int(p.x), int(p.y)}, E{E::Down, int(p.x), int(p.y)},
             E{E::Up, int(p.x), int(p.y)}, E{E::Run, 0, 0, off::Button::Left, 0, [&] {
                                               shown = Text(IDC_UN_LABEL);
                                               SetText(IDC_UN_LABEL, "cell B");
                                               Click(IDOK);
                                             }}});
  off::Pump();
  EXPECT_EQ(shown, "sig003a");
  // The label typed in the dialog becomes the unit's name, and the list then shows it in place of
  // the default one.
  EXPECT_EQ(doc->GetUnitDef(doc->FindUnit(3, 1))->m_strName, "cell B");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"sig001a", "cell B"}));
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SorvanePanels, EventEditorDeletesKeepingTheBackgroundMarkAndAsksForALineToEdit) {
  MessageBoxAnswerer boxes;
  CSorvaneDoc* doc = Doc();
  for (int code = 1; code <= 3; ++code) doc->AddEvent(new quilex::sorvane::EventDef(1, code, 0));
  doc->m_TCBackgrounding = 1;
  // A zero-based index, so the third response carries the mark.
  doc->m_iBkgVar = 2;
  auto* events = Open<CEventSelView>(kViewEventSel);
  ASSERT_NE(events, nullptr);
  CListBox* list = events->List();
  ASSERT_EQ(list->GetCount(), 3);
  CString text;
  list->GetText(2, text);
  // Searching backwards from position 0 can match at the start alone, so this tests for a prefix.
  EXPECT_EQ(std::string(text).rfind("*BKG* ", 0), 0u);
  POINT p = LinePoint(list, 0);
  off::Click(p.x, p.y);
  off::Press(VK_DELETE);
  off::Pump();
  ASSERT_EQ(doc->GetResponseCount(), 2);
  EXPECT_EQ(doc->GetEventCount(), 2);
  // The deleted response stood before the background one, whose index therefore drops from 2 to 1.
  EXPECT_EQ(doc->m_iBkgVar, 1);
  ASSERT_EQ(list->GetCount(), 2);
  list->GetText(1, text);
  EXPECT_EQ(std::string(text).rfind("*BKG* ", 0), 0u);
  // Deleting the background response clears the mark.
  p = LinePoint(list, 1);
  off::Click(p.x, p.y);
  off::Press(VK_DELETE);
  off::Pump();
  EXPECT_EQ(doc->m_iBkgVar, -1);
  EXPECT_EQ(doc->GetResponseCount(), 1);
  // An item of -1 means no line, which must bring up a message and not an editor.
  events->m_editor.EditItem(-1, FALSE, nullptr);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().call.text, "Please select an event first");
}

// Shift+click extends the selection; Delete then removes every selected
// unit (or event with its response), and the lists refill without them.
TEST_F(SorvanePanels, DeleteRemovesEverySelectedLine) {
  CSorvaneDoc* doc = Doc();
  for (int c = 1; c <= 4; ++c) doc->AddUnit(new quilex::sorvane::UnitDef(c, 1));
  for (int code = 1; code <= 4; ++code) doc->AddEvent(new quilex::sorvane::EventDef(1, code, 0));
  doc->m_TCBackgrounding = 1;
  doc->m_iBkgVar = 3;
  auto* units = Open<CUnitSelView>(kViewUnitSel);
  auto* events = Open<CEventSelView>(kViewEventSel);
  ASSERT_TRUE(units && events);
  // Both panels go through the same steps by way of their common base class; the casts give the
  // list a single element type.
  for (CSelectionPanel* panel : {static_cast<CSelectionPanel*>(units), static_cast<CSelectionPanel*>(events)}) {
    CListBox* list = panel->List();
    ASSERT_EQ(list->GetCount(), 4);
    // The clicks go to screen positions, so the panel must not be covered by the other one.
    panel->GetParentFrame()->BringWindowToTop();
    POINT p = LinePoint(list, 1);
    off::Click(p.x, p.y);
    p = LinePoint(list, 2);
    off::Key(VK_SHIFT, true);
    // Lets the Shift press be handled before the click that depends on it.
    off::Pump();
    off::Click(p.x, p.y);
    off::Key(VK_SHIFT, false);
    off::Pump();
    ASSERT_EQ(list->GetSelCount(), 2);
    off::Press(VK_DELETE);
    off::Pump();
  }
  EXPECT_EQ(Lines(units->List()), (std::vector<std::string>{"sig001a", "sig004a"}));
  EXPECT_EQ(doc->GetUnitCount(), 2);
  EXPECT_EQ(doc->GetEventCount(), 2);
  ASSERT_EQ(doc->GetResponseCount(), 2);
  // The background response (the fourth) keeps its mark at its new place.
  EXPECT_EQ(doc->m_iBkgVar, 1);
  ASSERT_EQ(events->List()->GetCount(), 2);
  CString text;
  events->List()->GetText(1, text);
  EXPECT_EQ(std::string(text).rfind("*BKG* ", 0), 0u);
}

TEST_F(SorvanePanels, EventsPanelWithoutASourceAsksToConnectFirst) {
  MessageBoxAnswerer boxes;
  auto* events = Open<CEventSelView>(kViewEventSel);
  ASSERT_NE(events, nullptr);
  // SendMessage returns after the command has been handled, so the message can be counted without
  // pumping.
  events->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEL_INDIV, BN_CLICKED));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().call.text, "Please Connect or Load a Data File first");
}

TEST(DataSourcePanel, ShowsTheFileNameAfterTheLastSeparator) {
  EXPECT_EQ(std::string(CDataSourceView::FileNameOf("C:\\Data\\run1.qzd")), "run1.qzd");
  EXPECT_EQ(std::string(CDataSourceView::FileNameOf("/data/run2.qzd")), "run2.qzd");
  EXPECT_EQ(std::string(CDataSourceView::FileNameOf("run3.qzd")), "run3.qzd");
}

TEST_F(SorvanePanels, AReplayedFileReachesTheDataSourcePanel) {
  using namespace quilex::sorvane::qzdtest;
  QzdWriter writer;
  // Writes 200 events 4000 apart, each followed 400 later by a spike; for k = 2 they stand at 8000
  // and 8400.
  for (int k = 0; k < 200; ++k) {
    writer.Event(int64_t(k) * 4000, 1);
    writer.Spike(int64_t(k) * 4000 + 400, 1, 1);
  }
  const std::string path = TempPath("panel.qzd");
  ASSERT_TRUE(writer.Save(path));
  auto* panel = Open<CDataSourceView>(kViewDataSource);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->GetDlgItem(IDC_DS_STOP)->IsWindowEnabled());
  EXPECT_FALSE(panel->GetDlgItem(IDC_DS_RATE)->IsWindowEnabled());
  quilex::dialogs::CommonDialogHooks hooks;
  // Answers the file dialog with the path of the file just written, so the replay command runs
  // without a user.
  hooks.file = [&](const quilex::dialogs::FileDialogRequest&) {
    return std::optional<quilex::dialogs::FileDialogChoice>(quilex::dialogs::FileDialogChoice{{path}});
  };
  // Has to stay alive while the replay command below is handled, as the hook is in force only
  // during its lifetime.
  quilex::dialogs::ScopedCommonDialogHooks scoped(hooks);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DS_REPLAY, BN_CLICKED));
  off::Pump();
  EXPECT_TRUE(app->IsSourceOpen());
  EXPECT_EQ(std::string(panel->m_strFileName), "panel.qzd");
  EXPECT_FALSE(panel->GetDlgItem(IDC_DS_CONNECT)->IsWindowEnabled());
  EXPECT_TRUE(panel->GetDlgItem(IDC_DS_STOP)->IsWindowEnabled());
  EXPECT_TRUE(panel->GetDlgItem(IDC_DS_RATE)->IsWindowEnabled());
  // A typed rate moves the slider; a refused one changes nothing.
  panel->SetDlgItemText(IDC_DS_RATE, "0.25");
  // The slider counts in thousandths of the rate, so 0.25 puts it at 250.
  EXPECT_EQ(panel->m_slider.GetPos(), 250);
  panel->SetDlgItemText(IDC_DS_RATE, "fast");
  EXPECT_EQ(panel->m_slider.GetPos(), 250);
  // The open source took the accepted rate as well and kept it when "fast" was refused.
  EXPECT_DOUBLE_EQ(app->m_pDataSource->GetPlaybackRate(), 0.25);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DS_STOP, BN_CLICKED));
  EXPECT_FALSE(app->IsSourceOpen());
  EXPECT_TRUE(panel->GetDlgItem(IDC_DS_CONNECT)->IsWindowEnabled());
}

// The colours a window shows inside its rectangle less an inset, read from
// its top-level window's image.
std::set<COLORREF> ColoursInside(HWND window, const CRect& client, int inset) {
  // Brings the image up to date first, as the pixels are read from it and not from the screen.
  quilex::paint::PaintPending();
  HWND top = ::GetAncestor(window, GA_ROOT);
  cairo_surface_t* image = quilex::paint::WindowSurface(top);
  std::set<COLORREF> colours;
  // An empty set makes the callers' checks for the face colour fail, so a missing image cannot
  // pass unnoticed.
  if (!image) return colours;
  // Cairo requires a flush before the pixels are read directly, so that pending drawing has
  // reached them.
  cairo_surface_flush(image);
  CRect r = client, t;
  ::ClientToScreen(window, reinterpret_cast<POINT*>(&r.left));
  ::ClientToScreen(window, reinterpret_cast<POINT*>(&r.right));
  ::GetWindowRect(top, &t);
  // The image starts at the top-level window's corner, frame included. With that window at (100,
  // 50), a screen point (130, 90) becomes pixel (30, 40).
  r.OffsetRect(-t.left, -t.top);
  r.DeflateRect(inset, inset);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      // Each pixel is a 32-bit word with red in bits 16 to 23, while a COLORREF has red lowest:
      // 0x00C0A080 becomes RGB(0xC0, 0xA0, 0x80). The top byte is ignored.
      const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
      colours.insert(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  return colours;
}

// Disabled picture buttons show their glyph engraved on the face; enabled
// ones show it on the face itself, with no grey box of another shade.
TEST_F(SorvanePanels, PictureButtonsKeepTheirGlyphsOnTheFace) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  auto* panel = Open<CDataSourceView>(kViewDataSource);
  ASSERT_NE(panel, nullptr);
  for (UINT id : {IDC_DS_PLAY, IDC_DS_PAUSE, IDC_DS_STOP}) {
    CWnd* button = panel->GetDlgItem(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_FALSE(button->IsWindowEnabled()) << id;
    CRect r;
    button->GetClientRect(&r);
    const auto colours = ColoursInside(button->m_hWnd, r, 5);
    // A single colour would mean a blank button; the glyph needs at least one besides the face.
    EXPECT_GE(colours.size(), 2u) << id;
    EXPECT_TRUE(colours.count(face)) << id;
  }
  // Toolbar buttons get their enabled state during idle processing, so this must run before the
  // states below are checked.
  Idle();
  const struct {
    UINT id;
    bool enabled;
  } buttons[] = {{ID_DATASOURCE_CONNECT, true}, {ID_DATASOURCE_PLAY, false},  {ID_DATASOURCE_PAUSE, false},
                 {ID_DATASOURCE_STOP, false},   {ID_EVENTS_DELETEALL, false}, {ID_UNITS_DELETEALL, false},
                 {ID_DATASOURCE_REPLAY, true}};
  std::set<UINT> seen;
  POSITION pos = Frame()->m_listControlBars.GetHeadPosition();
  while (pos) {
    // The list holds untyped pointers, which must be cast to CControlBar before a dynamic_cast can
    // pick out the toolbars. Other bars give null and are passed over.
    auto* bar = dynamic_cast<SECCustomToolBar*>(static_cast<CControlBar*>(Frame()->m_listControlBars.GetNext(pos)));
    if (!bar || !bar->IsWindowVisible()) continue;
    for (int i = 0; i < bar->GetBtnCount(); ++i)
      for (const auto& b : buttons) {
        if (bar->GetButtonId(i) != b.id) continue;
        seen.insert(b.id);
        CRect r;
        bar->GetButtonRect(i, r);
        const auto colours = ColoursInside(bar->m_hWnd, r, 4);
        EXPECT_TRUE(colours.count(face)) << b.id;
        // Together with the face check above, this can hold only while the system's face colour is
        // not itself RGB(192, 192, 192).
        EXPECT_FALSE(colours.count(RGB(192, 192, 192))) << b.id;
        EXPECT_GE(colours.size(), 2u) << b.id;
        EXPECT_EQ((bar->GetButtonState(i) & TBBS_DISABLED) == 0, b.enabled) << b.id;
      }
  }
  // A set ignores repeats, so equal sizes mean that each listed button was found on a visible
  // toolbar; without this, a missing toolbar would pass.
  EXPECT_EQ(seen.size(), std::size(buttons));
}

TEST_F(SorvanePanels, ACancelledSaveQuestionKeepsTheProgramAndItsViewsRunning) {
  SetSorvaneDialogsCanRun(true);
  // A modified document makes the close ask whether to save.
  Doc()->SetModifiedFlag(TRUE);
  std::vector<int> hints;
  app->SetHintSink([&](int hint) { hints.push_back(hint); });
  {
    MessageBoxAnswerer boxes({IDCANCEL});
    Frame()->SendMessage(WM_CLOSE);
    off::Pump();
    // Exactly one question: cancelling must end the close without asking again.
    EXPECT_EQ(boxes.Count(), 1u);
  }
  ASSERT_NE(Frame(), nullptr);
  EXPECT_TRUE(::IsWindow(Frame()->m_hWnd));
  EXPECT_EQ(std::find(hints.begin(), hints.end(), 13), hints.end());  // views not frozen
  app->SetHintSink({});
  // Clears the flag set above, so that a later close does not bring up the save question again.
  Doc()->SetModifiedFlag(FALSE);
}

}  // namespace
}  // namespace sorvane_tests
