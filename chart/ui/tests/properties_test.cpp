// The component property sheet: the pages each kind of component gets, the
// display, legend, label and font pages written back field by field, the
// data-style sheet of the Explorer, and what the pages refuse.
#include "chart_ui_fixture.h"

#include <chart/wkgexplorer.h>
#include <chart/wkglabel.h>
#include <chart/wkglegend.h>
#include <chart/wkgproperties.h>
#include <chart/wkgtitle.h>
#include <chart/wkgbackground.h>
#include <platform/commdlg.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>

#include <cstring>

namespace off = quilex::offscreen;
namespace qd = quilex::dialogs;
using Ev = off::Event;

// Fixture for driving modal property sheets from inside a test. DoModal does not return until the
// sheet closes, so the helpers queue events: one opens the sheet, the next does the work while its
// message loop runs. Press, Pick and Click use SendMessage, so their effects are complete when
// they return and can be checked on the next line.
class PropertySheetTest : public ChartViewTest {
 protected:
  // Runs a modal sheet (or the Explorer command that opens one); `f` runs
  // while the sheet is up and closes it.
  static void WhileUp(const std::function<void()>& open, const std::function<void(HWND)>& f) {
    std::vector<Ev> s;
    // The order matters: this event stays inside the modal loop, and the second one is played from
    // there. If `f` left the sheet open, this event would not come to an end.
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, open});
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { f(::GetActiveWindow()); }});
    off::Play(std::move(s));
  }
  static INT_PTR Run(CPropertySheet& sheet, const std::function<void(HWND)>& f) {
    // Filled in by the lambda when DoModal returns, so it holds the id that closed the sheet, such
    // as IDOK or IDCANCEL.
    INT_PTR r = 0;
    WhileUp([&] { r = sheet.DoModal(); }, f);
    return r;
  }
  static void Press(HWND w, int id) { ::SendMessage(w, WM_COMMAND, id, 0); }
  // Picks an item of a page's drop-down list as a user does.
  static void Pick(CPropertyPage& page, int id, int index) {
    // CB_SETCURSEL moves the selection without notifying the parent, so CBN_SELCHANGE is sent by
    // hand afterwards. Without it the page would not hear of the choice.
    page.SendDlgItemMessage(id, CB_SETCURSEL, index);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)page.GetDlgItem(id)->m_hWnd);
  }
  static void Click(CPropertyPage& page, int id) {
    CWnd* b = page.GetDlgItem(id);
    // BM_CLICK acts like a mouse click: a check box toggles and the parent gets BN_CLICKED, so no
    // separate notification is needed as in Pick.
    b->SendMessage(BM_CLICK);
  }
  std::string Ref(const std::string& name) const { return ChartViewTest::Ref(name); }
};

TEST_F(PropertySheetTest, EachKindGetsItsPages) {
  auto* block = new WKGraphLabelBlock;
  block->AddLabel("member");
  WKGraphLabel* member = block->GetLabel(0);
  ASSERT_TRUE(member);
  // With no style of its own the label has no font page, while the standalone label below, left at
  // its defaults, has one.
  member->m_bOwnStyle = 0;
  WKGraphLabel standalone;
  WKGraphTitle title;
  WKGraphLegend legend;
  WKGraphDisplay display;
  WKGraphBackground background;
  EXPECT_EQ(WKGraphComponentProperties::HasFontPage(member), 0);
  EXPECT_EQ(WKGraphComponentProperties::HasFontPage(&standalone), 1);
  EXPECT_EQ(WKGraphComponentProperties::HasFontPage(&background), 0);
  struct Case {
    WKGraphComponent* c;
    int typeId;
    std::vector<CPropertyPage * WKGraphComponentProperties::*> pages;
  };
  using P = WKGraphComponentProperties;
  const std::vector<CPropertyPage * P::*> none;
  // Collects the page addresses in tab order, so the comparisons below check which pages are there
  // and also their sequence.
  auto pagesOf = [](P& s) {
    std::vector<CPropertyPage*> out;
    for (int i = 0; i < s.GetPageCount(); ++i) out.push_back(s.GetPage(i));
    return out;
  };
  {
    // This type id and the one in the next block both give the short sheet of two pages, without
    // position, border or shadow.
    P s(nullptr, 0, 53556);
    EXPECT_EQ(pagesOf(s), (std::vector<CPropertyPage*>{&s.m_objStyle, &s.m_interior}));
  }
  {
    P s(nullptr, 0, 53555);
    EXPECT_EQ(pagesOf(s), (std::vector<CPropertyPage*>{&s.m_objStyle, &s.m_interior}));
  }
  {
    // The result of HasFontPage is passed in and decides whether m_font is appended. It is 0 for a
    // background, which therefore stops at the four common pages.
    P s(nullptr, P::HasFontPage(&background), WKG_TYPE_BACKGROUND);
    EXPECT_EQ(pagesOf(s), (std::vector<CPropertyPage*>{&s.m_typeAndPos, &s.m_fill, &s.m_border, &s.m_shadow}));
  }
  {
    P s(nullptr, P::HasFontPage(&display), WKG_TYPE_DISPLAY);
    EXPECT_EQ(pagesOf(s), (std::vector<CPropertyPage*>{&s.m_typeAndPos, &s.m_fill, &s.m_border, &s.m_shadow,
                                                       &s.m_display, &s.m_font}));
  }
  {
    P s(nullptr, P::HasFontPage(&legend), WKG_TYPE_LEGEND);
    EXPECT_EQ(pagesOf(s), (std::vector<CPropertyPage*>{&s.m_typeAndPos, &s.m_fill, &s.m_border, &s.m_shadow,
                                                       &s.m_legend, &s.m_font}));
  }
  {
    // The member label still gets its label page, but HasFontPage gave 0 for it, so the font page
    // is left out.
    P s(nullptr, P::HasFontPage(member), WKG_TYPE_LABEL);
    EXPECT_EQ(pagesOf(s),
              (std::vector<CPropertyPage*>{&s.m_typeAndPos, &s.m_fill, &s.m_border, &s.m_shadow, &s.m_label}));
  }
  {
    // A title has no page of its own kind: the font page follows the four common ones directly.
    P s(nullptr, P::HasFontPage(&title), WKG_TYPE_TITLE);
    EXPECT_EQ(pagesOf(s),
              (std::vector<CPropertyPage*>{&s.m_typeAndPos, &s.m_fill, &s.m_border, &s.m_shadow, &s.m_font}));
  }
  // The block was never added to the chart, so the test frees it, after the last use of `member`.
  delete block;
}

TEST_F(PropertySheetTest, DisplayPageKeepsWhatItCannotShowAndWritesWhatIsPicked) {
  WKGraphDisplay* d = AddDisplay(WKG_GT_VBAR, {{1, 2, 3}});
  // Sets bits 4 to 7 to 2 and leaves the rest alone. The display page is expected to carry this
  // value through Store unchanged in all three cases.
  d->m_style.m_nObjectStyle = (d->m_style.m_nObjectStyle & ~0xF0u) | 0x20;
  // Bit 16 works in reverse: while it is set the X grid is hidden, which is why m_bXGrid is
  // expected to load as 0.
  d->m_style.m_nOptions |= (1u << 16) | (1u << 8) | (1u << 27);
  d->SetScope(-1, 5, 0, -1);
  struct Case {
    unsigned dataStyle;
    bool pickPie;
  } cases[] = {{0x02030000u, false}, {0x012F0000u, false}, {0x02030000u, true}};
  for (const Case& k : cases) {
    d->m_style.m_nDataStyle = k.dataStyle;
    // A copy, not a reference, because Store later writes into the same style.
    const WKGraphStyle before = d->m_style;
    WKGraphComponentProperties sheet(nullptr, 1, WKG_TYPE_DISPLAY);
    sheet.Load(d);
    EXPECT_EQ(sheet.m_display.m_bXGrid, 0);
    EXPECT_EQ(sheet.m_display.m_bYGrid, 1);
    EXPECT_EQ(sheet.m_display.m_bGridOnTop, 1);
    EXPECT_EQ(sheet.m_display.m_bLogScale, 1);
    INT_PTR r = Run(sheet, [&](HWND w) {
      // A page's window is created when the page is first shown, so it must be activated before
      // its controls can be reached.
      sheet.SetActivePage(&sheet.m_display);
      CPropertyPage& p = sheet.m_display;
      if (k.dataStyle == 0x012F0000u) {
        // -1 means that nothing is selected. Confirming in this state must keep 0x2F rather than
        // write an index of -1 or 0.
        EXPECT_EQ(p.SendDlgItemMessage(21515, CB_GETCURSEL), -1);
      }
      if (k.pickPie) {
        // The picture is compared before the picks below, so it shows the values as loaded.
        EXPECT_TRUE(quilex::testing::WindowMatchesReference(w, Ref("properties_display"), {8, 40}));
        Pick(p, 21515, 4);
        Click(p, 21566);  // "Show X Grid Lines"
        Click(p, 21535);  // "Always Show Zero"
      }
      Press(w, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    sheet.Store(d);
    if (!k.pickPie) {
      EXPECT_EQ(d->m_style.m_nDataStyle, before.m_nDataStyle);
      EXPECT_EQ(d->m_style.m_nOptions, before.m_nOptions);
    } else {
      // Entry 4 replaces only the byte at bits 16 to 23: 0x02030000 becomes 0x02040000, and the
      // top byte 0x02 stays.
      EXPECT_EQ(d->m_style.m_nDataStyle, 0x02040000u);
      EXPECT_EQ(d->m_style.m_nOptions & (1u << 16), 0u);  // X grid now shown
      // & binds tighter than ?:, so the expected value is bit 13 flipped: 0 if it was set before,
      // set if it was clear.
      EXPECT_EQ(d->m_style.m_nOptions & (1u << 13), before.m_nOptions & (1u << 13) ? 0u : 1u << 13);
    }
    EXPECT_EQ(d->m_style.m_nObjectStyle, before.m_nObjectStyle);
    const WKGScope s = d->GetScope();
    EXPECT_EQ(s.firstIndex, -1);
    EXPECT_EQ(s.lastIndex, 5);
    EXPECT_EQ(s.firstGroup, 0);
    EXPECT_EQ(s.lastGroup, -1);
  }
}

TEST_F(PropertySheetTest, FontPageTakesTheFontDialogsChoiceAndKeepsUnshownBits) {
  auto* t = new WKGraphTitle;
  t->m_nFontStyle = 0x21;  // bold and embossed
  t->m_nFontSize = -14;    // a pixel size
  t->m_nJustification = 1;
  chart_->AddComponent(t);
  WKGraphComponentProperties sheet(nullptr, 1, WKG_TYPE_TITLE);
  sheet.Load(t);
  // A negative size counts pixels: -14 loads as unit 1 with the size 14.
  EXPECT_EQ(sheet.m_font.m_nSizeUnit, 1);
  EXPECT_EQ(sheet.m_font.m_nSize, 14);
  EXPECT_EQ(sheet.m_font.m_bBold, 1);
  qd::CommonDialogHooks h;
  // Stands in for the user in the font dialog: it fills the structures as the dialog would and
  // returns TRUE for OK.
  h.font = [](CHOOSEFONT& cf) {
    std::strcpy(cf.lpLogFont->lfFaceName, "Courier");
    cf.lpLogFont->lfWeight = 400;
    cf.lpLogFont->lfItalic = 1;
    cf.lpLogFont->lfHeight = -16;
    cf.iPointSize = 120;
    cf.rgbColors = RGB(200, 0, 0);
    return TRUE;
  };
  qd::ScopedCommonDialogHooks user(h);
  INT_PTR r = Run(sheet, [&](HWND w) {
    sheet.SetActivePage(&sheet.m_font);
    // The hook answers at once, so the page already holds the new font when the picture is
    // compared on the next line.
    sheet.m_font.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WKG_PROP_CHOOSE_FONT, BN_CLICKED));
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(w, Ref("properties_font"), {8, 40}));
    Press(w, IDOK);
  });
  EXPECT_EQ(r, IDOK);
  sheet.Store(t);
  // iPointSize is in tenths of a point, so 120 gives 12. The result is positive, a point size,
  // although the font started in pixels and lfHeight says -16.
  EXPECT_EQ(t->m_nFontSize, 12);
  EXPECT_EQ(t->GetFaceName(), CString("Courier"));
  EXPECT_EQ(t->m_nFontStyle, 0x22u);  // italic now, not bold; emboss kept
  EXPECT_EQ(t->GetTextColor(), RGB(200, 0, 0));
  EXPECT_EQ(t->m_nJustification, 1);
  EXPECT_EQ(t->m_bFontDirty, 1);
}

TEST_F(PropertySheetTest, LabelAndLegendPagesWriteTheirFields) {
  auto* l = new WKGraphLabel;
  l->m_nAnchorKind = 4;
  chart_->AddComponent(l);
  WKGraphComponentProperties sheet(nullptr, 1, WKG_TYPE_LABEL);
  // This half opens no window: Load fills the page members, the test changes them directly, and
  // Store writes them to the label.
  sheet.Load(l);
  EXPECT_EQ(sheet.m_label.m_nLocation, 4);
  sheet.m_typeAndPos.m_dZ = 30;
  sheet.m_label.m_dOrientation = 45;  // the label's orientation wins over Z
  sheet.m_label.m_nLocation = 8;
  sheet.m_label.m_dTextX = 12;
  sheet.m_label.m_dTextY = 34;
  sheet.Store(l);
  EXPECT_EQ(l->m_style.m_dLabelAngle, 45.0);
  EXPECT_EQ(l->m_nAnchorKind, 8u);
  EXPECT_EQ(l->m_dAnchorX, 12.0);
  EXPECT_EQ(l->m_dAnchorY, 34.0);

  auto* g = new WKGraphLegend;
  // The low byte 3 and the value 2 in bits 12 to 15 are expected back as the selected indexes of
  // the two lists.
  g->m_style.m_nFlags = (g->m_style.m_nFlags & ~0xFFu) | 3;
  g->m_style.m_nObjectStyle = (g->m_style.m_nObjectStyle & ~0xF000u) | 0x2000;
  chart_->AddComponent(g);
  WKGraphComponentProperties ls(nullptr, 1, WKG_TYPE_LEGEND);
  ls.Load(g);
  INT_PTR r = Run(ls, [&](HWND w) {
    ls.SetActivePage(&ls.m_legend);
    EXPECT_EQ(ls.m_legend.SendDlgItemMessage(21515, CB_GETCURSEL), 3);
    EXPECT_EQ(ls.m_legend.SendDlgItemMessage(21516, CB_GETCURSEL), 2);
    // Index 13 is 0xD, so bits 12 to 15 become 0xD000, while the type list is not touched and
    // keeps 3.
    Pick(ls.m_legend, 21516, 13);  // "Custom #D"
    ls.m_legend.SetDlgItemText(21511, "4");
    Press(w, IDOK);
  });
  EXPECT_EQ(r, IDOK);
  ls.Store(g);
  EXPECT_EQ(g->m_style.m_nFlags & 0xFF, 3u);
  EXPECT_EQ(g->m_style.m_nObjectStyle & 0xF000, 0xD000u);
  EXPECT_EQ(g->GetScope().lastGroup, 4);
  EXPECT_EQ(g->GetScope().firstGroup, -1);
}

TEST_F(PropertySheetTest, BadNumbersKeepTheSheetOpenAndWriteNothing) {
  auto* bg = new WKGraphBackground;
  chart_->AddComponent(bg);
  const double angle = bg->m_style.m_dViewAngle;
  // Has to exist before the sheet opens, since the refusals raise message boxes inside the modal
  // loop. It answers them and logs their texts in order.
  qd::MessageBoxAnswerer boxes;
  WKGraphComponentProperties sheet(nullptr, 0, WKG_TYPE_BACKGROUND);
  sheet.Load(bg);
  INT_PTR r = Run(sheet, [&](HWND w) {
    // 400 is a number but above 360, while "abc" further down is no number at all, so each gets
    // its own message. Both times the sheet must remain visible.
    sheet.m_typeAndPos.SetDlgItemText(21501, "400");
    Press(w, IDOK);
    EXPECT_TRUE(::IsWindow(w) && ::IsWindowVisible(w));
    sheet.m_typeAndPos.SetDlgItemText(21501, "abc");
    Press(w, IDOK);
    EXPECT_TRUE(::IsWindowVisible(w));
    Press(w, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  auto log = boxes.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].call.text, "Please enter a number between 0 and 360.");
  EXPECT_EQ(log[1].call.text, "Please enter a number.");
  // Store is not called in this test, so this shows that running the sheet does not by itself
  // write to the component.
  EXPECT_EQ(bg->m_style.m_dViewAngle, angle);
}

// Nests two modal loops: the Explorer dialog runs in the outer one and the data-style sheet in the
// inner one. The inner sheet has to be closed by `f` before the Explorer can be ended.
class DataStyleTest : public PropertySheetTest {
 protected:
  // Opens the data-style sheet of the node holding `data` from the Explorer.
  void EditStyle(void* data, const std::function<void(WKGraphComponentProperties&, HWND)>& f) {
    WKGraphEditDialog dlg;
    dlg.m_pGraph = chart_;
    WhileUp([&] { dlg.DoModal(); },
            [&](HWND) {
              // Searches depth first, comparing each node's item data with the wanted pointer. It
              // is a std::function because the lambda calls itself.
              std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM h) -> HTREEITEM {
                for (HTREEITEM c = dlg.m_tree.GetChildItem(h); c; c = dlg.m_tree.GetNextSiblingItem(c)) {
                  if ((void*)dlg.m_tree.GetItemData(c) == data) return c;
                  if (HTREEITEM in = find(c)) return in;
                }
                return nullptr;
              };
              // The node must be set before EditDataStyle is called, as that call takes no
              // argument saying which node to edit.
              dlg.m_tree.m_hHitItem = find(dlg.m_hRoot);
              ASSERT_TRUE(dlg.m_tree.m_hHitItem);
              WhileUp([&] { dlg.EditDataStyle(); },
                      [&](HWND w) {
                        // FromHandle returns the existing C++ sheet object for the window, so `f`
                        // can reach its pages as members.
                        auto* sheet = dynamic_cast<WKGraphComponentProperties*>(CWnd::FromHandle(w));
                        ASSERT_TRUE(sheet);
                        f(*sheet, w);
                      });
              dlg.EndDialog(IDOK);
            });
  }
};

TEST_F(DataStyleTest, AListsStyleGoesToEveryItemAndUnlistedCodesStay) {
  for (int i = 0; i < 3; ++i) chart_->SetValue(i, 0, i + 1.0);
  WKGraphDataList* list = chart_->GetGroup(0, 0);
  ASSERT_TRUE(list);
  auto* item = static_cast<WKGraphData*>(list->GetHead());
  // an object code the list cannot show (7) stays when confirmed unchanged
  item->GetStyle()->m_nDataStyle = (item->GetStyle()->m_nDataStyle & ~0xFFFFu) | 0x0724;
  // Taken after the code 7 is put into bits 8 to 15, so the later comparison covers the whole
  // value, low byte 0x24 included.
  const unsigned before = item->GetStyle()->m_nDataStyle;
  EditStyle(item, [&](WKGraphComponentProperties& s, HWND w) {
    EXPECT_EQ(s.GetPageCount(), 2);
    // A single item has no objects below it to pass its style to, so the check box is disabled
    // here and enabled for the list further down.
    EXPECT_FALSE(s.m_objStyle.GetDlgItem(IDC_WKG_PROP_ALLOBJECTS)->IsWindowEnabled());
    EXPECT_FALSE(s.m_objStyle.GetDlgItem(21511)->IsWindowEnabled());  // no max dimensions
    Press(w, IDOK);
  });
  EXPECT_EQ(item->GetStyle()->m_nDataStyle, before);

  // Set directly and not edited in the sheet. Finding it in the items at the end shows that they
  // receive more than the fields that were changed.
  list->GetStyle()->m_crLine = RGB(1, 2, 3);
  qd::MessageBoxAnswerer boxes;
  EditStyle(list, [&](WKGraphComponentProperties& s, HWND w) {
    EXPECT_TRUE(quilex::testing::WindowMatchesReference(w, Ref("properties_object"), {8, 40}));
    EXPECT_TRUE(s.m_objStyle.GetDlgItem(IDC_WKG_PROP_ALLOBJECTS)->IsWindowEnabled());
    Pick(s.m_objStyle, 21515, 7);  // "Rod": stored as 0
    Pick(s.m_objStyle, 21516, 4);  // "Color": 4
    Click(s.m_objStyle, IDC_WKG_PROP_MAXDIM);
    EXPECT_TRUE(s.m_objStyle.GetDlgItem(21511)->IsWindowEnabled());
    Click(s.m_objStyle, IDC_WKG_PROP_ALLOBJECTS);
    // 0 is below the lowest width, so OK is refused and the sheet stays open. The edits made so
    // far are kept and go through with the second OK.
    s.m_objStyle.SetDlgItemText(21510, "0");  // frame width out of 1 to 10
    Press(w, IDOK);
    EXPECT_EQ(boxes.Last().call.text, "Please enter an integer between 1 and 10.");
    s.m_objStyle.SetDlgItemText(21510, "3");
    // a swatch click opens the colour dialog; Cancel there changes nothing
    qd::CommonDialogHooks h;
    // Plays both answers: a colour other than 0 is returned as OK, and 0 as Cancel. The hook holds
    // it by reference, so changing it between the clicks changes the answer.
    COLORREF pick = RGB(9, 8, 7);
    h.color = [&](CHOOSECOLOR& cc) {
      cc.rgbResult = pick;
      return pick ? TRUE : FALSE;
    };
    qd::ScopedCommonDialogHooks user(h);
    s.SetActivePage(&s.m_interior);
    Click(s.m_interior, 21529);
    pick = 0;
    // The hook writes 0 into rgbResult and returns FALSE, so the page must go by the return value.
    // Otherwise this swatch would turn black.
    Click(s.m_interior, 21527);
    Press(w, IDOK);
  });
  EXPECT_EQ(list->GetStyle()->m_crFill, RGB(9, 8, 7));
  // Compared with a newly made style, since the cancelled swatch must still have its default
  // colour.
  EXPECT_EQ(list->GetStyle()->m_crFill2, WKGraphStyle().m_crFill2);
  const WKGraphStyle* ls = list->GetStyle();
  // List position and stored code differ here: entry 7 was picked, yet bits 8 to 15 must hold 0.
  EXPECT_EQ((ls->m_nDataStyle >> 8) & 0xFF, 0u);
  EXPECT_EQ(ls->m_nDataStyle & 0xF, 4u);
  EXPECT_EQ(ls->m_nLineWidth, 3);
  EXPECT_NE(ls->m_nOptions & (1u << 30), 0u);
  // GetNext returns the current item and moves `pos` on, so the loop header has no step of its
  // own.
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    const WKGraphStyle* is = static_cast<WKGraphData*>(list->GetNext(pos))->GetStyle();
    EXPECT_EQ(is->m_nDataStyle, ls->m_nDataStyle);
    EXPECT_EQ(is->m_crLine, RGB(1, 2, 3));
    EXPECT_EQ(is->m_nLineWidth, 3);
  }
}
