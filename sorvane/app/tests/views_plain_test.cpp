// The unit grid and activity views on a replayed script: what they draw,
// how they select, their property dialogs and their pictures.
#include "views_fixture.h"

#include "BarViews.h"
#include "GridViewBase.h"
#include "ViewPropDlgs.h"
#include "views_resource.h"

#include <platform/commdlg.h>
#include <platform/menu.h>
#include <platform/msgbox.h>

#include <toolkit/colorwell.h>

namespace quilex::sorvane::views::testing {
namespace {

namespace off = quilex::offscreen;

// Lets the tests state mouse positions in a view's client pixels. The offscreen mouse calls below
// take screen points, so each point is converted here before it is clicked.
class PlainViews : public ViewsTest {
 protected:
  // The screen point of a client point of a view.
  POINT Screen(CView* view, int x, int y) {
    // ClientToScreen converts p in place, and the result depends on where the frame stands at that
    // moment. A point taken before the window moves would miss its target afterwards.
    POINT p{x, y};
    view->ClientToScreen(&p);
    return p;
  }
};

// Height in pixels of the bar whose column is x, standing on y0.
int BarHeight(ViewsTest::Picture& pic, int x, int y0, COLORREF background) {
  // Walks up column x from the pixel just above y0 and stops at the first background pixel or at
  // the top edge of the picture. A pixel in another colour counts as bar, whatever drew it, so x
  // has to avoid labels. With y0 at 100 and colour on rows 97 to 99 the result is 3; an empty
  // column gives 0.
  int h = 0;
  while (y0 - 1 - h >= 0 && pic.At(x, y0 - 1 - h) != background) ++h;
  return h;
}

// Checks the histogram grid twice: first the counts the view copied, then the pixels it painted
// from them. If the first part passes and the second fails, the fault lies in the drawing.
TEST_F(PlainViews, HistogramGridPutsEachUnitsTallestBinAtItsScriptedBin) {
  Replay(6);
  m_engine.SetSelectedEvent(0);
  auto* view = Open<CPEHGridView>(RUNTIME_CLASS(CPEHGridView), 600, 460);
  Hint(2);
  EXPECT_EQ(view->Layout().columns, 2);
  EXPECT_EQ(view->Layout().rows, 3);
  // The copies hold what the builder counted: per stimulus 1 occurrence in three.
  const HistogramSet& h = view->Histograms();
  // The sizes are asserted, not just expected, because the loops below index counts by unit and by
  // bin and would read past the end of a shorter vector.
  ASSERT_EQ(h.counts.size(), 6u);
  for (int u = 0; u < 6; ++u) {
    ASSERT_EQ(h.counts[u].size(), 30u);
    // Event 0 is stimulus 1, and it comes up in a third of the triggers. The peak bin therefore
    // holds that many occurrences times the spikes the script fires for stimulus 1, while bin 15
    // gets one spike per occurrence.
    EXPECT_EQ(h.counts[u][PeakBin(u)], (kTriggers / 3) * PeakSpikes(u, 1)) << u;
    EXPECT_EQ(h.counts[u][15], kTriggers / 3) << u;
  }
  auto pic = Draw(view);
  const COLORREF background = m_doc->m_bkgColorPEHGrid;
  for (int u = 0; u < 6; ++u) {
    int c, r;
    view->Layout().CellOfUnit(u, c, r);
    CRect cell;
    view->CellRect(c, r, cell);
    // The 30 bins share the cell's width, so a bin may be a fraction of a pixel wider than a whole
    // number. Keeping this a double stops the rounding from adding up towards the right edge.
    const double binWidth = cell.Width() / 30.0;
    int tallest = -1, best = 0;
    for (int bin = 0; bin < 30; ++bin) {
      // Half a bin is added to sample the middle of the bar, away from its edges. In a cell 150
      // pixels wide a bin takes 5, and bin 4 is sampled 22 pixels from the left.
      int x = cell.left + static_cast<int>((bin + 0.5) * binWidth);
      // The bars stand 12 pixels above the cell's bottom edge, so the measurement starts there.
      int height = BarHeight(*pic, x, cell.bottom - 12, background);
      // The strict comparison keeps the first of two equally tall bins. If no bar is found,
      // tallest stays -1 and the check below fails for that unit.
      if (height > best) {
        best = height;
        tallest = bin;
      }
    }
    EXPECT_EQ(tallest, PeakBin(u)) << "unit " << u;
    // The peak lies in the response window: drawn in its colour.
    int x = cell.left + static_cast<int>((PeakBin(u) + 0.5) * binWidth);
    // The row 13 pixels up is the lowest row of the bar, directly above its base line, so even a
    // bar one pixel tall is hit here.
    EXPECT_EQ(pic->At(x, cell.bottom - 13), m_doc->m_crResponseRangeColor) << u;
    // 15.5 is the middle of bin 15. That bin lies outside the response window, so its bar has the
    // ordinary bar colour.
    int x15 = cell.left + static_cast<int>(15.5 * binWidth);
    EXPECT_EQ(pic->At(x15, cell.bottom - 13), m_doc->m_barColorPEHGrid) << u;
  }
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(view->GetParentFrame()->m_hWnd, Ref("peh_grid")));
}

// The view holds its own copy of the counts, so a reset of the builder must reach that copy too.
// The test first makes sure that there are counts to lose, then resets the builder and sends the
// hint.
TEST_F(PlainViews, HistogramGridForgetsTheBuildersCountsWhenTheyAreGone) {
  Replay(4);
  m_engine.SetSelectedEvent(1);
  auto* view = Open<CPEHGridView>(RUNTIME_CLASS(CPEHGridView), 400, 400);
  Hint(2);
  ASSERT_TRUE(view->Histograms().Has(0));
  // The builder starts afresh (reset, new binning): its storage is freed.
  m_engine.m_pHistoizer->Reset();
  Hint(16);
  EXPECT_FALSE(view->Histograms().Has(0));
  auto pic = Draw(view);
  EXPECT_EQ(pic->At(50, 80), m_doc->m_bkgColorPEHGrid);  // no bar anywhere near the bottom of cell 0
}

// The cells show the histograms of the event the caption names: none
// before an event is selected, even once a data source has opened.
TEST_F(PlainViews, HistogramGridShowsTheEventItsCaptionNames) {
  Replay(4);
  auto* view = Open<CPEHGridView>(RUNTIME_CLASS(CPEHGridView), 400, 400);
  auto caption = [&] {
    CString c;
    view->GetParentFrame()->GetWindowText(c);
    return std::string((LPCTSTR)c);
  };
  Hint(7);
  Hint(2);
  EXPECT_EQ(caption(), "Peri-Event Histograms");
  EXPECT_FALSE(view->Histograms().Has(0));
  m_engine.SetSelectedEvent(1);
  Hint(2);
  EXPECT_EQ(caption(), "Peri-Event Histograms for Strobe 2");
  ASSERT_TRUE(view->Histograms().Has(0));
  std::vector<uint16_t> counts;
  // Index 1 is the event captioned "Strobe 2", since the names count from 1. The view's copy is
  // compared with what the builder gives for that same event, which ties the caption and the bars
  // together.
  ASSERT_TRUE(m_engine.m_pHistoizer->CopyCounts(1, 0, counts));
  EXPECT_EQ(view->Histograms().counts[0], counts);
}

// Compares the means as numbers first, then checks in the picture that unit 1's three bars grow
// from left to right, as its scripted means do.
TEST_F(PlainViews, TuningCurveGridShowsEachUnitsMeansInStimulusOrder) {
  Replay(4);
  auto* view = Open<CTCGridView>(RUNTIME_CLASS(CTCGridView), 400, 400);
  Hint(3);
  for (int u = 0; u < 4; ++u)
    for (int v = 1; v <= 3; ++v) EXPECT_DOUBLE_EQ(view->Mean(u, v - 1), PeakSpikes(u, v)) << u << " " << v;
  auto pic = Draw(view);
  CRect cell;
  view->CellRect(1, 0, cell);  // unit 1
  // Three stimuli share the cell's width, one slot for each.
  const double slot = cell.Width() / 3.0;
  int last = 0;
  for (int i = 0; i < 3; ++i) {
    // The bar is measured a quarter of the way into its slot, not in the middle. In a slot 60
    // pixels wide that is 15 pixels from its left edge.
    int h = BarHeight(*pic, cell.left + static_cast<int>((i + 0.25) * slot), cell.bottom - 12, m_doc->m_bkgColorTCGrid);
    // Because last starts at 0, the first bar must be visible too, and an equal height fails as
    // well as a lower one.
    EXPECT_GT(h, last) << i;
    last = h;
  }
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(view->GetParentFrame()->m_hWnd, Ref("tc_grid")));
}

// Drags from unit 0 across to unit 1 and down to unit 3, expecting the selection to follow at each
// step while the button is held and to stay put once it is released.
TEST_F(PlainViews, ClickingAndDraggingOverCellsSelectsUnits) {
  Replay(4);  // 2 x 2
  auto* view = Open<CPEHGridView>(RUNTIME_CLASS(CPEHGridView), 300, 300);
  CRect client;
  view->GetClientRect(&client);
  Draw(view);  // geometry of the last paint
  const int w = client.Width() / 2, h = client.Height() / 2;
  // With two columns and two rows, a is the middle of the top left cell, c of the top right and b
  // of the bottom right. Numbered along the rows, these are units 0, 1 and 3.
  POINT a = Screen(view, w / 2, h / 2), b = Screen(view, w + w / 2, h + h / 2), c = Screen(view, w + w / 2, h / 2);
  off::ButtonDown(a.x, a.y);
  EXPECT_EQ(m_engine.GetSelectedUnit(), 0);
  off::MoveMouse(c.x, c.y);
  EXPECT_EQ(m_engine.GetSelectedUnit(), 1);
  off::MoveMouse(b.x, b.y);
  EXPECT_EQ(m_engine.GetSelectedUnit(), 3);
  off::ButtonUp(b.x, b.y);
  off::MoveMouse(a.x, a.y);  // no button: no selection
  EXPECT_EQ(m_engine.GetSelectedUnit(), 3);

  // A manual layout of 3 x 2 has a cell beyond the last unit: it selects nothing.
  view->SetLayout(CellLayout::Manual(3, 2, true));
  // Hit tests use the geometry of the last paint, so the new layout has to be drawn before the
  // click. Otherwise the point would still be looked up in the 2 x 2 grid.
  Draw(view);
  POINT empty = Screen(view, client.Width() - 5, client.Height() - 5);
  off::Click(empty.x, empty.y);
  // The click lands in the last of six cells, number 5, while the units end at 3. The selection
  // left by the drag is cleared, not kept.
  EXPECT_EQ(m_engine.GetSelectedUnit(), -1);
}

TEST_F(PlainViews, UnitActivityCountsAreTheBuildersCounters) {
  Replay(4);
  auto* view = Open<CUnitBarView>(RUNTIME_CLASS(CUnitBarView), 500, 150);
  auto blank = Draw(view);
  EXPECT_EQ(blank->At(100, 50), RGB(0, 0, 0));  // black until the first statistics
  Hint(3);
  ASSERT_TRUE(view->Model().DataValid());
  for (int u = 0; u < 4; ++u) {
    int expected = 0;
    // Each trigger gives the unit its peak spikes for that stimulus plus one more spike. The
    // stimuli come in turn, so k % 3 + 1 runs 1, 2, 3, 1 and so on.
    for (int k = 0; k < kTriggers; ++k) expected += PeakSpikes(u, k % 3 + 1) + 1;
    if (u == 0) expected += 2;  // the first and the last block of the file
    EXPECT_EQ(view->Model().Count(u), static_cast<uint32_t>(expected)) << u;
    EXPECT_EQ(view->Model().Count(u), static_cast<uint32_t>(m_engine.m_pHistoizer->UnitActivity(u)));
  }
  m_engine.SetSelectedUnit(2);
  Hint(8);
  // The tallest bar is unit 3's (odd units fire one more spike).
  auto pic = Draw(view);
  // The lowest 15 pixels of the picture lie under the bars, which leaves P pixels for a bar of
  // height 1.
  const int P = pic->h - 15;
  const int b = pic->w / 4;
  // Height is a fraction of the scale's top, and the cast drops the part of a pixel: a height of
  // 0.8 on 101 pixels gives 80. The column 3 * b + b / 2 is the middle of the fourth bar.
  EXPECT_EQ(BarHeight(*pic, 3 * b + b / 2, pic->h - 15, RGB(0, 0, 0)), static_cast<int>(view->Model().Height(3) * P));
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(view->GetParentFrame()->m_hWnd, Ref("unit_bars")));
}

TEST_F(PlainViews, EventActivityFollowsAndSetsTheSelectedEvent) {
  Replay(2);
  auto* view = Open<CEventBarView>(RUNTIME_CLASS(CEventBarView), 500, 150);
  Hint(3);
  // The three events share the triggers equally, and event 0 occurs one time more.
  for (int e = 0; e < 3; ++e)
    EXPECT_EQ(view->Model().Count(e), static_cast<uint32_t>(kTriggers / 3 + (e == 0 ? 1 : 0))) << e;
  // Pressing on the third bar selects that response and event; a held
  // button keeps the bars still.
  CRect client;
  view->GetClientRect(&client);
  // With three bars across the window, the middle of the third is at 2.5 / 3 of the width, which
  // is 5 / 6.
  POINT p = Screen(view, client.Width() * 5 / 6, 40);
  off::ButtonDown(p.x, p.y);
  EXPECT_EQ(m_engine.GetSelectedResponse(), 2);
  EXPECT_EQ(m_engine.GetSelectedEvent(), 2);
  EXPECT_TRUE(view->m_bHeld);
  // The mode is changed in the document while the button is still down. If the view took the next
  // statistics now, the bars would move under the pointer.
  m_doc->m_bShowRateEvent = true;
  Hint(3);
  EXPECT_EQ(view->Model().Rate(0), 0.0);  // not taken while held
  off::ButtonUp(p.x, p.y);
  // Counts are switched back on before the next hint, so that the reference picture shows counts
  // and not rates, which depend on elapsed time.
  m_doc->m_bShowRateEvent = false;
  Hint(10);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(view->GetParentFrame()->m_hWnd, Ref("event_bars")));
}

TEST_F(PlainViews, ActivityPropertiesSwitchingToRatesResetsTheRange) {
  Replay(2);
  auto* view = Open<CUnitBarView>(RUNTIME_CLASS(CUnitBarView), 500, 150);
  Hint(3);
  const double top = view->Model().Top();
  // With a top of 0 the comparison after the first dialog would hold even if OK had reset the
  // range.
  ASSERT_GT(top, 0);
  // OK without a change keeps the range.
  Script keep;
  Check(keep, [&] {
    CWnd* dlg = CWnd::GetActiveWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(dlg->m_hWnd, Ref("dlg_bars"), {}, false));
  });
  Key(keep, VK_RETURN);
  // The properties command opens a modal dialog, so SendMessage does not return until that dialog
  // closes. The script prepared above has to run meanwhile and press Enter in it.
  RunModal(
      [&] {
        view->SendMessage(WM_COMMAND, ID_VIEW_PROPERTIES);
        return 1;
      },
      keep);
  EXPECT_EQ(view->Model().Top(), top);
  EXPECT_FALSE(m_doc->m_bShowRateUnit);
  // Choosing "Show Rate" resets the range and stores the mode.
  Script rate;
  Check(rate, [&] { CWnd::GetActiveWindow()->CheckRadioButton(IDC_SHOW_COUNTS, IDC_SHOW_RATE, IDC_SHOW_RATE); });
  Key(rate, VK_RETURN);
  RunModal(
      [&] {
        view->SendMessage(WM_COMMAND, ID_VIEW_PROPERTIES);
        return 1;
      },
      rate);
  EXPECT_TRUE(m_doc->m_bShowRateUnit);
  // Counts and rates have different units, so the old top means nothing for the new mode. It stays
  // 0 until statistics arrive again.
  EXPECT_EQ(view->Model().Top(), 0);
}

// "Reset Range" lets the scale start again from the next statistics.
TEST_F(PlainViews, ResetRangeLetsTheScaleStartAgain) {
  Replay(2);
  auto* view = Open<CUnitBarView>(RUNTIME_CLASS(CUnitBarView), 500, 150);
  Hint(3);
  const double top = view->Model().Top();
  ASSERT_GT(top, 0);
  view->SendMessage(WM_COMMAND, ID_RESET_RANGE);
  EXPECT_EQ(view->Model().Top(), 0);
  Hint(3);
  // No script was replayed in between, so the same counts come in again and must lead to the same
  // top as before the reset.
  EXPECT_EQ(view->Model().Top(), top);
}

// "Properties..." of the unit grids: OK takes the layout, flags and colours
// into the view and the document and remakes the pen of a changed colour;
// Cancel changes nothing.
TEST_F(PlainViews, GridPropertiesWriteBackAndRemakeThePens) {
  Replay(4);
  // Asks the pen itself for its colour. Comparing the stored colour alone would miss a pen that
  // was not remade after the change.
  auto penColour = [](CPen& pen) {
    LOGPEN lp{};
    pen.GetLogPen(&lp);
    return lp.lopnColor;
  };
  auto* peh = Open<CPEHGridView>(RUNTIME_CLASS(CPEHGridView), 400, 400);
  const COLORREF response = m_doc->m_crResponseRangeColor;
  const bool labels = m_doc->m_bLabelUnitsPEHGrid;
  COLORREF picked = 0;
  Script cancel;
  Check(cancel, [&] {
    // This script sends no key, so ending the dialog with Cancel is left to this object, after the
    // clicks below it have been made.
    const EndsDialog end{::GetActiveWindow(), IDCANCEL};
    ClickControl(IDC_LABEL_UNITS);
    picked = PickWellCell(IDC_WELL_RESPONSE, 1, 1);
  });
  RunProperties(peh, cancel);
  // An RGB colour has a zero top byte, so 0xFFFFFFFF cannot have come from a palette cell. The
  // pick must also differ from the present colour, or the checks after Cancel could not tell a
  // kept colour from a changed one.
  ASSERT_NE(picked, 0xFFFFFFFFu);
  ASSERT_NE(picked, response);
  EXPECT_EQ(m_doc->m_crResponseRangeColor, response);
  EXPECT_EQ(m_doc->m_bLabelUnitsPEHGrid, labels);
  EXPECT_EQ(penColour(peh->m_responsePen), response);

  Script ok;
  Check(ok, [&] {
    const EndsDialog end{::GetActiveWindow(), IDOK};
    ClickControl(IDC_LABEL_UNITS);
    // In this dialog IDC_FADE_BACKGROUND is the "Automatically Determine" box. A click toggles it,
    // so it is clicked only when checked; the row and column fields take effect only with it off.
    if (::IsDlgButtonChecked(::GetActiveWindow(), IDC_FADE_BACKGROUND)) ClickControl(IDC_FADE_BACKGROUND);
    ::SetDlgItemText(::GetActiveWindow(), IDC_GRID_ROWS, "1");
    ::SetDlgItemText(::GetActiveWindow(), IDC_GRID_COLUMNS, "4");
    picked = PickWellCell(IDC_WELL_RESPONSE, 1, 1);
  });
  RunProperties(peh, ok);
  EXPECT_EQ(m_doc->m_crResponseRangeColor, picked);
  EXPECT_EQ(penColour(peh->m_responsePen), picked);
  // One click flips the label flag, whatever it was before, so the expected value is the opposite
  // of the one saved at the start.
  EXPECT_EQ(m_doc->m_bLabelUnitsPEHGrid, !labels);
  EXPECT_FALSE(m_doc->m_bAutoLayoutPEHGrid);
  EXPECT_EQ(peh->Layout().columns, 4);
  EXPECT_EQ(peh->Layout().rows, 1);

  auto* tc = Open<CTCGridView>(RUNTIME_CLASS(CTCGridView), 400, 400);
  const bool errorBars = m_doc->m_bShowErrorBarsTCGrid;
  const COLORREF errorColour = tc->m_crErrorBar;
  Script grid;
  Check(grid, [&] {
    const EndsDialog end{::GetActiveWindow(), IDOK};
    ClickControl(IDC_SHOW_ERROR_BARS);
    // Here the line well holds the colour of the error bars. The checks below look for the picked
    // colour in the document and in the view's pen.
    picked = PickWellCell(IDC_WELL_LINE, 2, 1);
  });
  RunProperties(tc, grid);
  EXPECT_NE(picked, errorColour);
  EXPECT_EQ(m_doc->m_bShowErrorBarsTCGrid, !errorBars);
  EXPECT_EQ(m_doc->m_errorBarColorTCGrid, picked);
  EXPECT_EQ(penColour(tc->m_errorBarPen), picked);
}

TEST_F(PlainViews, GridPropertiesKeepTheirEnableRulesAndRefuseARowCountOfZero) {
  CPEHGridPropDlg dlg(CWnd::FromHandle(owner_));
  dlg.m_bAutoLayout = 1;
  dlg.m_uiRows = 3;
  dlg.m_uiColumns = 4;
  dlg.m_bShowResponseWindow = 1;
  dlg.m_bShowBkgResponseWindow = 0;
  dlg.SetColor(IDC_WELL_BAR, RGB(0, 255, 0));
  dlg.SetColor(IDC_WELL_RESPONSE, RGB(255, 0, 0));
  dlg.SetColor(IDC_WELL_BKG_RESPONSE, RGB(0, 0, 255));
  // Refusing a row count of 0 brings up a message box. This object answers it, so the script can
  // go on, and counts it for the check after the dialog.
  quilex::dialogs::MessageBoxAnswerer boxes;
  Script s;
  Check(s, [&] {
    EXPECT_FALSE(dlg.GetDlgItem(IDC_GRID_ROWS)->IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(IDC_WELL_RESPONSE)->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(IDC_WELL_BKG_RESPONSE)->IsWindowEnabled());
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(dlg.m_hWnd, Ref("dlg_peh_grid"), {}, false));
    // Unchecking "Automatically Determine" opens the sizes at once.
    dlg.GetDlgItem(IDC_FADE_BACKGROUND)->SendMessage(BM_CLICK);
    EXPECT_TRUE(dlg.GetDlgItem(IDC_GRID_ROWS)->IsWindowEnabled());
    dlg.SetDlgItemText(IDC_GRID_ROWS, "0");
  });
  Key(s, VK_RETURN);  // refused: the dialog stays
  // The first Enter must leave the window in place with the dialog still usable, so the row count
  // can be corrected and sent again.
  Check(s, [&] {
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    dlg.SetDlgItemText(IDC_GRID_ROWS, "7");
  });
  Key(s, VK_RETURN);
  EXPECT_EQ(Run(dlg, s), IDOK);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(dlg.m_bAutoLayout, 0);
  EXPECT_EQ(dlg.m_uiRows, 7u);
  // The column count was not touched, so it comes back as the 4 set before the dialog opened,
  // although its field began disabled.
  EXPECT_EQ(dlg.m_uiColumns, 4u);
}

TEST_F(PlainViews, ViewPropertyDialogsPictures) {
  CPEHViewPropDlg peh(CWnd::FromHandle(owner_));
  peh.m_bDrawTitle = peh.m_b3DLook = peh.m_bShowResponseWindow = peh.m_bShowBkgResponseWindow = 1;
  peh.m_bFadeBackground = 0;
  // The first entry names std::pair so that the compiler can deduce the element type of the list;
  // the other entries are converted to it. The colours are set here so that the reference picture
  // does not depend on defaults.
  for (auto [id, c] : {std::pair{IDC_WELL_BAR, RGB(0, 128, 0)},
                       {IDC_WELL_LINE, RGB(0, 0, 0)},
                       {IDC_WELL_BACKGROUND, RGB(205, 205, 205)},
                       {IDC_WELL_FADE_TO, RGB(128, 255, 0)},
                       {IDC_WELL_RESPONSE, RGB(255, 0, 0)},
                       {IDC_WELL_BKG_RESPONSE, RGB(0, 0, 255)}})
    peh.SetColor(id, c);
  Script s;
  Check(s, [&] {
    EXPECT_FALSE(peh.GetDlgItem(IDC_WELL_FADE_TO)->IsWindowEnabled());  // "Fade Background" off
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(peh.m_hWnd, Ref("dlg_peh_view"), {}, false));
    peh.GetDlgItem(IDC_FADE_BACKGROUND)->SendMessage(BM_CLICK);
    EXPECT_TRUE(peh.GetDlgItem(IDC_WELL_FADE_TO)->IsWindowEnabled());
  });
  Key(s, VK_ESCAPE);
  EXPECT_EQ(Run(peh, s), IDCANCEL);

  CTuningCurvePropDlg tc(CWnd::FromHandle(owner_));
  tc.m_bDrawTitle = tc.m_bShowErrorBars = tc.m_bFadeBackground = 1;
  Script t;
  Check(t, [&] { EXPECT_TRUE(quilex::testing::WindowMatchesReference(tc.m_hWnd, Ref("dlg_tc_view"), {}, false)); });
  Key(t, VK_ESCAPE);
  Run(tc, t);

  CTCGridViewPropDlg grid(CWnd::FromHandle(owner_));
  grid.m_bSingleScale = grid.m_bLabelUnits = grid.m_bRowMajor = grid.m_bShowErrorBars = 1;
  grid.m_uiRows = grid.m_uiColumns = 4;
  Script g;
  Check(g, [&] { EXPECT_TRUE(quilex::testing::WindowMatchesReference(grid.m_hWnd, Ref("dlg_tc_grid"), {}, false)); });
  Key(g, VK_ESCAPE);
  Run(grid, g);
}

// A colour button drops its palette under itself; a cell chosen there, or a
// colour from the dialog its "&Other..." button opens, becomes the dialog's
// colour for that control and the button's.
TEST_F(PlainViews, ColourButtonsDropTheirPaletteAndOtherOpensTheColourDialog) {
  CBarsPropertyDlg dlg(CWnd::FromHandle(owner_));
  dlg.SetColor(IDC_WELL_ACTIVITY_BAR, RGB(0, 0, 255));
  quilex::dialogs::CommonDialogHooks hooks;
  int dialogs = 0;
  // Takes the place of the system's colour dialog. It checks that the dialog would open on the
  // present colour, then writes another one and returns TRUE, as if the user had pressed OK.
  hooks.color = [&](CHOOSECOLOR& cc) {
    ++dialogs;
    EXPECT_EQ(cc.rgbResult, dlg.Color(IDC_WELL_ACTIVITY_BAR));
    cc.rgbResult = RGB(10, 20, 30);
    return TRUE;
  };
  quilex::dialogs::ScopedCommonDialogHooks user(hooks);
  // Takes r by value because ClientToScreen changes it. The rectangle must be in w's client
  // coordinates; the result is a screen point.
  auto centre = [](CWnd* w, CRect r) {
    w->ClientToScreen(&r);
    return r.CenterPoint();
  };
  Script s;
  Check(s, [&] {
    // Declared before the assertions, because a failed ASSERT leaves the lambda at once and the
    // modal dialog would otherwise stay open with nothing left to close it.
    const EndsDialog end{::GetActiveWindow(), IDOK};
    SECWellButton* button = dlg.Well(IDC_WELL_ACTIVITY_BAR);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetColor(), RGB(0, 0, 255));
    CRect r;
    button->GetWindowRect(&r);
    off::Click(r.CenterPoint().x, r.CenterPoint().y);
    SECPopupColorWell* well = button->GetPopupWell();
    ASSERT_TRUE(well->IsOpen());
    ASSERT_NE(well->GetOtherButton(), nullptr);
    CString other;
    well->GetOtherButton()->GetWindowText(other);
    EXPECT_STREQ(other, "&Other...");
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(well->m_hWnd, Ref("dlg_bars_well")));
    // The cell's colour is read before the click, since choosing a cell closes the palette.
    const COLORREF cell = well->GetCellColor(1, 1);
    ClickWell(centre(well, well->GetCellRect(1, 1)));
    EXPECT_FALSE(well->IsOpen());
    EXPECT_EQ(dlg.Color(IDC_WELL_ACTIVITY_BAR), cell);
    EXPECT_EQ(button->GetColor(), cell);
    // "&Other..." opens the colour dialog on the current colour.
    off::Click(r.CenterPoint().x, r.CenterPoint().y);
    ASSERT_TRUE(well->IsOpen());
    CRect o;
    well->GetOtherButton()->GetClientRect(&o);
    ClickWell(centre(well->GetOtherButton(), o));
    // Lets the waiting messages run, so that the colour dialog has come and gone before its calls
    // are counted. A count of 1 also shows that choosing a palette cell did not open it.
    off::Pump();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dlg.Color(IDC_WELL_ACTIVITY_BAR), RGB(10, 20, 30));
    EXPECT_EQ(button->GetColor(), RGB(10, 20, 30));
  });
  EXPECT_EQ(Run(dlg, s), IDOK);
  // The colour is read again after the dialog has ended, so it must be kept in the dialog object
  // and not just in the button's window.
  EXPECT_EQ(dlg.Color(IDC_WELL_ACTIVITY_BAR), RGB(10, 20, 30));
}

}  // namespace
}  // namespace quilex::sorvane::views::testing
