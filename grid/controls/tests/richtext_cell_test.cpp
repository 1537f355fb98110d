// Rich-text cells: plain text that survives the RTF wrapper, typing in the
// edit window, a row that grows and shrinks with the text, and pictures.
#include "fixture.h"

#include <grid/gxcellclip.h>
#include <grid/gxcore.h>
#include <grid/richtext_cell.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

TEST(RichTextValues, PlainTextIsEscapedInsideTheWrapper) {
  struct Case {
    const char* plain;
    const char* body;
  } cases[] = {
      {"C:\\temp\\{x}", "C:\\\\temp\\\\\\{x\\}"},
      {"}{", "\\}\\{"},
      {"caf\xc3\xa9", "caf\\u233?"},
      {"\xf0\x9f\x98\x80", "\\u-10179?\\u-8704?"},
      {"a\xff", "a\\'ff"},
      {"one\r\ntwo\nthree", "one\\par two\\par three"},
  };
  for (const Case& c : cases) EXPECT_EQ(GXEscapeRtfText(c.plain), c.body) << c.plain;
  EXPECT_EQ(GXValueToRtf("{\\rtf1 x}"), "{\\rtf1 x}");
  EXPECT_EQ(GXValueToRtf("{a\\{b}"), "{\\rtf1 a\\{b}");
  EXPECT_EQ(GXValueToRtf("a{b"), "{\\rtf1 a\\{b}");
}

class RichTextCellTest : public GridTest {
 protected:
  CString Shown(CGXGridWnd* g, DWORD r, DWORD c) {
    CString s;
    g->GetControl(r, c)->GetControlText(s, r, c, nullptr, g->LookupStyleRowCol(r, c));
    return s;
  }
};

TEST_F(RichTextCellTest, PlainTextsStoreAndShowExactly) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetStyleRange(CGXCellRange(1, 1, 5, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  for (const char* text : {"C:\\temp\\{x}", "caf\xc3\xa9 }{ \\par", "plain"}) {
    ASSERT_TRUE(g->SetControlTextRowCol(1, 1, text));
    EXPECT_EQ(g->GetValueRowCol(1, 1).Left(1), "{");
    EXPECT_EQ(Shown(g, 1, 1), text);
  }
  // the maximum length cuts the plain text before it is wrapped
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetMaxLength(5));
  ASSERT_TRUE(g->SetControlTextRowCol(2, 1, "abcdefgh"));
  EXPECT_EQ(g->GetValueRowCol(2, 1), "{abcde}");
  // a bold font and centring given through the style go into the RTF
  CGXFont bold;
  bold.SetBold(TRUE);
  ASSERT_TRUE(g->SetControlTextRowCol(4, 1, "heading"));
  g->SetStyleRange(CGXCellRange(4, 1),
                   CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT).SetFont(bold).SetHorizontalAlignment(DT_CENTER));
  const CGXStyle& after = g->LookupStyleRowCol(4, 1);
  EXPECT_NE(after.GetValue().Find("\\b"), -1) << (const char*)after.GetValue();
  EXPECT_NE(after.GetValue().Find("\\qc"), -1);
  EXPECT_EQ(Shown(g, 4, 1), "heading");
  CGXStyle own;
  g->GetStyleRowCol(4, 1, own, 0, 0);
  EXPECT_FALSE(own.Has(CGXStyle::incFont));
  EXPECT_FALSE(own.Has(CGXStyle::incHorzAlign));
  // stored RTF is kept as it is
  ASSERT_TRUE(g->SetControlTextRowCol(3, 1, "{\\rtf1 {\\b bold} text}"));
  EXPECT_EQ(Shown(g, 3, 1), "bold text");
  // a stored value that is cut short shows as it is stored
  g->SetStyleRange(CGXCellRange(5, 1), CGXStyle().SetValue("{\\rtf1 {\\b cut"));
  EXPECT_EQ(Shown(g, 5, 1), "{\\rtf1 {\\b cut");
}

// The formats inside an RTF value come back into a style: from the stored
// value of any cell, and from the selection and the text being edited in
// the current cell.
TEST_F(RichTextCellTest, FormatsInsideTheValueReadBackIntoAStyle) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetFocus();
  g->SetStyleRange(CGXCellRange(1, 1, 2, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  CGXFont font;
  font.SetBold(TRUE).SetItalic(TRUE).SetSize(14).SetFaceName("DejaVu Serif");
  ASSERT_TRUE(g->SetControlTextRowCol(1, 1, "heading"));
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle()
                                           .SetControlId(GX_IDS_CTRL_RICHEDIT)
                                           .SetFont(font)
                                           .SetHorizontalAlignment(DT_RIGHT)
                                           .SetTextColor(RGB(200, 0, 0)));
  CGXControl* cell = g->GetControl(1, 1);
  CGXStyle read;
  read.SetValue(g->GetValueRowCol(1, 1));
  ASSERT_TRUE(cell->UpdateStyleValue(1, 1, read));
  EXPECT_EQ(read.GetHorizontalAlignment(), (UINT)DT_RIGHT);
  EXPECT_TRUE(read.GetFont().GetBold());
  EXPECT_TRUE(read.GetFont().GetItalic());
  EXPECT_EQ(read.GetFont().GetSize(), 14);
  EXPECT_EQ(read.GetFont().GetFaceName(), "DejaVu Serif");
  EXPECT_EQ(read.GetTextColor(), RGB(200, 0, 0));
  CGXStyle empty;
  EXPECT_FALSE(cell->UpdateStyleValue(2, 1, empty)) << "no value, no formats";

  // while editing: the text typed so far and the selection's formats
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_KEYDOWN, VK_END, 1);
  CWnd* edit = cell->GetWndPtr();
  ASSERT_TRUE(cell->IsActive());
  for (char ch : {'e', 'd'}) edit->SendMessage(WM_CHAR, (BYTE)ch, 1);
  CGXStyle typed;
  typed.SetValue(g->GetValueRowCol(1, 1));
  ASSERT_TRUE(cell->UpdateStyleValue(1, 1, typed));
  EXPECT_EQ(Shown(g, 1, 1), "heading") << "nothing stored yet";
  CString shown;
  cell->GetControlText(shown, 1, 1, typed.GetValue(), typed);
  EXPECT_EQ(shown, "headinged");
  EXPECT_TRUE(typed.GetFont().GetBold());
  EXPECT_EQ(typed.GetHorizontalAlignment(), (UINT)DT_RIGHT);
}

// The cell's style formats its text: typed text takes the font, the edit
// window shows the interior, and a font given later goes into the value.
TEST_F(RichTextCellTest, EditedTextTakesTheCellsFontAndInterior) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetColWidth(1, 1, 160);
  g->SetRowHeight(1, 3, 28);
  g->SetFocus();
  CGXFont courier;
  courier.SetFaceName("Courier New").SetSize(14).SetBold(TRUE);
  g->SetStyleRange(CGXCellRange().SetCols(1, 1), &CGXStyle().SetFont(courier));
  g->SetStyleRange(CGXCellRange(1, 1, 3, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_CHAR, 'a', 1);
  CGXControl* cell = g->GetControl(1, 1);
  ASSERT_TRUE(cell->IsActive());
  cell->GetWndPtr()->SendMessage(WM_CHAR, 'b', 1);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  const CString typed = g->GetValueRowCol(1, 1);
  EXPECT_EQ(Shown(g, 1, 1), "ab");
  EXPECT_NE(typed.Find("Courier New"), -1) << (const char*)typed;
  EXPECT_NE(typed.Find("\\fs28"), -1) << (const char*)typed;
  EXPECT_NE(typed.Find("\\b"), -1) << (const char*)typed;

  // a yellow cell is edited on yellow
  g->SetStyleRange(CGXCellRange(2, 1),
                   CGXStyle().SetInterior(CGXBrush(BS_SOLID, RGB(255, 255, 0), 0)).SetValue("{\\rtf1 x}"));
  g->SendMessage(WM_KEYDOWN, VK_END, 1);
  quilex::offscreen::Pump();
  CWnd* edit = cell->GetWndPtr();
  ASSERT_TRUE(cell->IsActive());
  ASSERT_TRUE(edit->IsWindowVisible());
  edit->UpdateWindow();
  CRect client;
  edit->GetClientRect(&client);
  CClientDC dc(edit);
  EXPECT_EQ(dc.GetPixel(client.right - 3, client.bottom - 3) & 0xFFFFFF, RGB(255, 255, 0));

  // a strike-out font becomes formatting inside the value
  ASSERT_TRUE(g->SetCurrentCell(4, 1));
  g->SetValueRange(CGXCellRange(3, 1), "{\\rtf1 abc}");
  CGXFont strike;
  strike.SetStrikeOut(TRUE);
  g->SetStyleRange(CGXCellRange(3, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT).SetFont(strike));
  EXPECT_NE(g->GetValueRowCol(3, 1).Find("\\strike"), -1) << (const char*)g->GetValueRowCol(3, 1);
  CGXStyle own;
  g->GetStyleRowCol(3, 1, own, 0, 0);
  EXPECT_FALSE(own.Has(CGXStyle::incFont));
}

// Formats given to rich-text cells that are not current, without naming
// their control (as a format dialog gives them), go into their values and
// leave their styles without font, alignment and text colour; a plain cell
// of the same range keeps them in its style.
TEST_F(RichTextCellTest, FormatsReachCellsThatAreNotCurrent) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetStyleRange(CGXCellRange(1, 1, 2, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT).SetValue("{\\rtf1 abc}"));
  g->SetValueRange(CGXCellRange(3, 1), "plain");
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  CGXFont font;
  font.SetBold(TRUE).SetStrikeOut(TRUE);
  g->SetStyleRange(CGXCellRange(1, 1, 3, 1), CGXStyle().SetFont(font).SetHorizontalAlignment(DT_CENTER));
  for (DWORD row : {1u, 2u}) {
    const CString value = g->GetValueRowCol(row, 1);
    for (const char* word : {"\\strike", "\\b", "\\qc"}) EXPECT_NE(value.Find(word), -1) << row << ": " << value;
    EXPECT_EQ(Shown(g, row, 1), "abc");
    CGXStyle own;
    g->GetStyleRowCol(row, 1, own, 0, 0);
    EXPECT_FALSE(own.Has(CGXStyle::incFont)) << row;
    EXPECT_FALSE(own.Has(CGXStyle::incHorzAlign)) << row;
  }
  CGXStyle plain;
  g->GetStyleRowCol(3, 1, plain, 0, 0);
  EXPECT_TRUE(plain.Has(CGXStyle::incFont));
  EXPECT_EQ(g->GetValueRowCol(3, 1), "plain");
}

// RTF streamed into a window comes back out with its text and formatting;
// a text that is no RTF leaves the window as it was.
TEST_F(RichTextCellTest, RtfStreamsInAndOut) {
  CGXGridWnd* g = MakeGrid(3, 2, 300, 100);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT).SetValue("{\\rtf1 x}"));
  ASSERT_NE(g->GetControl(1, 1), nullptr);  // the rich-edit window class is registered
  CRichEditCtrl wnd;
  ASSERT_TRUE(wnd.CreateEx(0, RICHEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, CRect(0, 0, 200, 50), nullptr, 0));
  ASSERT_TRUE(CGXRichEditCtrl::StreamInRtf(wnd, "{\\rtf1 plain {\\b bold}}"));
  CString text;
  wnd.GetWindowText(text);
  EXPECT_EQ(text, "plain bold");
  const CString out = CGXRichEditCtrl::StreamOutRtf(wnd);
  EXPECT_EQ(out.Left(6), "{\\rtf1");
  EXPECT_NE(out.Find("\\b"), -1) << out;
  EXPECT_FALSE(CGXRichEditCtrl::StreamInRtf(wnd, "no rtf"));
  wnd.GetWindowText(text);
  EXPECT_EQ(text, "plain bold");
  wnd.DestroyWindow();
}

// The windows are made with the style and id given: the edit window a
// hidden child of the grid without a border.
TEST_F(RichTextCellTest, TheWindowsTakeTheStyleAndIdGiven) {
  CGXGridWnd* g = MakeGrid(3, 2, 300, 100);
  CGXRichEditCtrl cell(g, GX_IDS_CTRL_RICHEDIT);
  ASSERT_TRUE(cell.CreateControlWindows(ES_MULTILINE | ES_WANTRETURN | WS_VISIBLE | WS_BORDER, 77));
  CWnd* edit = cell.GetWndPtr();
  ASSERT_TRUE(edit && edit->GetSafeHwnd());
  EXPECT_EQ(edit->GetParent(), g);
  EXPECT_EQ(edit->GetDlgCtrlID(), 77);
  const DWORD style = edit->GetStyle();
  EXPECT_TRUE(style & ES_WANTRETURN);
  EXPECT_FALSE(style & (WS_VISIBLE | WS_BORDER));
}

// Rich text streamed into the edit window, counted by a window procedure
// put in front of the window's own.
WNDPROC g_editProc = nullptr;
int g_streamedIn = 0;
LRESULT CALLBACK CountStreams(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == EM_STREAMIN) ++g_streamedIn;
  return CallWindowProc(g_editProc, h, m, w, l);
}

// Editing a cell again whose value the edit window still holds streams
// nothing into it; the window shows the value as it did (from the top,
// unmodified, nothing to undo).  A window the user typed into before
// Escape, or a new value, is given the value again.
TEST_F(RichTextCellTest, EditingAnUnchangedValueAgainStreamsNothingIn) {
  CGXGridWnd* g = MakeGrid(4, 2, 300, 120);
  g->SetColWidth(1, 1, 120);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  const CString value = "{\\rtf1 {\\b spike} rate and unit, spike rate and unit, spike rate and unit\\par second}";
  g->SetValueRange(CGXCellRange(1, 1), value);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CGXControl* cell = g->GetControl(1, 1);
  auto f2 = [&] {
    g->SendMessage(WM_KEYDOWN, VK_F2, 1);
    quilex::offscreen::Pump();
    return cell->IsActive();
  };
  auto escape = [&] {
    cell->GetWndPtr()->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    quilex::offscreen::Pump();
  };
  ASSERT_TRUE(f2());
  auto* edit = static_cast<CRichEditCtrl*>(cell->GetWndPtr());
  const CString shownRtf = static_cast<CGXRichEditCtrl*>(cell)->GetEditRtf();
  long a = -1, b = -1;
  edit->GetSel(a, b);
  escape();
  g_editProc = (WNDPROC)::SetWindowLongPtr(edit->m_hWnd, GWL_WNDPROC, (LONG_PTR)&CountStreams);
  auto shows = [&](const char* step, const CString& plain) {
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, plain) << step;
    long s = -1, e = -1;
    edit->GetSel(s, e);
    EXPECT_EQ(s, a) << step;
    EXPECT_EQ(e, b) << step;
    EXPECT_EQ(edit->GetFirstVisibleLine(), 0) << step;
    EXPECT_FALSE(edit->CanUndo()) << step;
    EXPECT_FALSE(edit->GetModify()) << step;
  };
  const CString plain = "spike rate and unit, spike rate and unit, spike rate and unit\r\nsecond";

  g_streamedIn = 0;
  ASSERT_TRUE(f2());
  EXPECT_EQ(g_streamedIn, 0) << "the window holds the value";
  shows("again", plain);
  EXPECT_EQ(static_cast<CGXRichEditCtrl*>(cell)->GetEditRtf(), shownRtf);
  // moved, scrolled and typed into, then left with Escape
  edit->SetSel(-1, -1);
  edit->SendMessage(WM_CHAR, 'x', 1);
  edit->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  escape();
  ASSERT_TRUE(f2());
  shows("after typing and Escape", plain);
  escape();
  // a new value
  g->SetValueRange(CGXCellRange(1, 1), "{\\rtf1 new}");
  g_streamedIn = 0;
  ASSERT_TRUE(f2());
  EXPECT_EQ(g_streamedIn, 1);
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, "new");
  escape();
  ::SetWindowLongPtr(edit->m_hWnd, GWL_WNDPROC, (LONG_PTR)g_editProc);
}

// A cell holding one long paragraph: End and a key keep the whole text
// with the key, Undo in the edit window gives the whole text back, and so
// do storing it with Tab and the grid's Undo.
TEST_F(RichTextCellTest, ALongParagraphKeepsEveryCharacterThroughTypingAndUndo) {
  CGXGridWnd* g = MakeGrid(4, 3, 400, 160);
  g->SetColWidth(1, 1, 200);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  g->SetFocus();
  for (int length : {32768, 100000}) {
    CString text;
    while (text.GetLength() < length) text += "spike rate and unit ";
    text = text.Left(length);
    g->SetValueRange(CGXCellRange(1, 1), "{\\rtf1 " + text + "}");
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    g->SendMessage(WM_KEYDOWN, VK_END, 1);
    CGXControl* cell = g->GetControl(1, 1);
    ASSERT_TRUE(cell->IsActive()) << length;
    CWnd* edit = cell->GetWndPtr();
    edit->SendMessage(WM_CHAR, 'Q', 1);
    CString shown;
    edit->GetWindowText(shown);
    EXPECT_EQ(shown.GetLength(), length + 1);
    EXPECT_TRUE(shown == text + "Q") << length << ": the text and the key";
    edit->SendMessage(WM_CHAR, 26, 1);  // Ctrl+Z
    edit->GetWindowText(shown);
    EXPECT_TRUE(shown == text) << length << ": undone in the edit window";
    edit->SendMessage(WM_CHAR, 'Q', 1);
    edit->SendMessage(WM_KEYDOWN, VK_TAB, 1);
    EXPECT_FALSE(cell->IsActive());
    EXPECT_TRUE(Shown(g, 1, 1) == text + "Q") << length << ": stored";
    ASSERT_TRUE(g->Undo());
    EXPECT_TRUE(Shown(g, 1, 1) == text) << length << ": the grid's undo";
  }
}

TEST_F(RichTextCellTest, TypingGrowsTheRowAndDeletingShrinksIt) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 300);
  g->SetFocus();
  g->SetColWidth(1, 1, 160);
  g->SetStyleRange(CGXCellRange(2, 1),
                   CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT).SetAutoSize(TRUE).SetAllowEnter(TRUE).SetValue(""));
  int initial = g->GetRowHeight(2);
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  g->SendMessage(WM_CHAR, 'a', 1);  // starts editing in the edit window
  CWnd* edit = g->GetControl(2, 1)->GetWndPtr();
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->IsWindowVisible());
  EXPECT_EQ(::GetFocus(), edit->m_hWnd);
  for (UINT ch : {(UINT)'\r', (UINT)'b', (UINT)'\r', (UINT)'c'}) {
    if (ch == '\r') edit->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    edit->SendMessage(WM_CHAR, ch, 1);
  }
  int grown = g->GetRowHeight(2);
  EXPECT_GT(grown, initial + 20) << "three lines";
  // deleting the lines shrinks the row back, never below its first height
  edit->SendMessage(EM_SETSEL, 0, -1);
  edit->SendMessage(WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(g->GetRowHeight(2), initial);
  // the resize request is the active cell's only, and not while resizing is ignored
  auto* cell = static_cast<CGXRichEditCtrl*>(g->GetControl(2, 1));
  EXPECT_TRUE(cell->OnRequestResize());
  CGXRichEditCtrl::m_bIgnoreResize = TRUE;
  EXPECT_FALSE(cell->OnRequestResize());
  CGXRichEditCtrl::m_bIgnoreResize = FALSE;
  edit->SendMessage(WM_CHAR, 'z', 1);
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  EXPECT_FALSE(cell->OnRequestResize());
  EXPECT_FALSE(edit->IsWindowVisible());
  EXPECT_EQ(Shown(g, 2, 1), "z");
  EXPECT_EQ(g->GetValueRowCol(2, 1).Left(5), "{\\rtf");
}

// The size a value needs comes from the measuring window's request: one
// line more per paragraph, more lines when a long text wraps in a narrower
// column, and the cell's width; a request outside a measurement (or while
// resizing is ignored) changes no answer.
TEST_F(RichTextCellTest, TheMeasuringWindowGivesTheSizeAValueNeeds) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 300);
  g->SetColWidth(1, 2, 160);
  g->SetColWidth(3, 3, 60);
  g->SetStyleRange(CGXCellRange(1, 1, 5, 3), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  auto* cell = static_cast<CGXRichEditCtrl*>(g->GetRegisteredControl(GX_IDS_CTRL_RICHEDIT));
  CClientDC dc(g);
  auto size = [&](DWORD col, const char* value) {
    CGXStyle style = g->LookupStyleRowCol(1, col);
    style.SetValue(value);
    return cell->CalcSize(&dc, 1, col, style, &g->GetStandardStyle(), TRUE);
  };
  const CSize one = size(1, "{\\rtf1 one}"), two = size(1, "{\\rtf1 one\\par two}"),
              three = size(1, "{\\rtf1 one\\par two\\par three}");
  EXPECT_GT(two.cy, one.cy);
  EXPECT_EQ(three.cy - two.cy, two.cy - one.cy) << "a line each";
  EXPECT_EQ(one.cx, cell->AddBorderSize(CSize(cell->GetCellRect(1, 1, CRect(0, 0, 160, 100)).Width(), 0),
                                        g->LookupStyleRowCol(1, 1))
                        .cx);
  const char* longText = "{\\rtf1 spikes bursts events spikes bursts events}";
  EXPECT_GT(size(3, longText).cy, size(2, longText).cy) << "wrapped in the narrow column";
  EXPECT_EQ(size(1, ""), CSize(0, 0));
  // a grid without a window measures the same
  {
    CGXGridCore core;
    CRect area(0, 0, 400, 300);
    core.SetGridRect(TRUE, &area);
    core.Initialize();
    core.SetRowCount(2);
    core.SetColCount(1);
    core.SetColWidth(1, 1, 160);
    CGXStyle style = core.LookupStyleRowCol(1, 1);
    style.SetControlId(GX_IDS_CTRL_RICHEDIT).SetValue("{\\rtf1 one\\par two\\par three}");
    auto* alone = static_cast<CGXRichEditCtrl*>(core.GetRegisteredControl(GX_IDS_CTRL_RICHEDIT));
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    EXPECT_EQ(alone->CalcSize(&mem, 1, 1, style, &core.GetStandardStyle(), TRUE), three);
  }
  // requests that are not answers
  REQRESIZE req{};
  req.rc = CRect(0, 0, 7, 7);
  const CRect before = cell->m_rcRequested;
  for (BOOL measuring : {FALSE, TRUE}) {
    cell->m_bMeasuring = measuring;
    CGXRichEditCtrl::m_bIgnoreResize = measuring;
    LRESULT result = 1;
    cell->OnMeasureResize(&req.nmhdr, &result);
    EXPECT_EQ(cell->m_rcRequested, before) << measuring;
    EXPECT_EQ(result, 0);
  }
  CGXRichEditCtrl::m_bIgnoreResize = FALSE;
  cell->OnMeasureResize(&req.nmhdr, nullptr);
  EXPECT_EQ(cell->m_rcRequested, CRect(0, 0, 7, 7)) << "measuring, not ignoring: the answer";
  cell->m_bMeasuring = FALSE;
}

// A growing row stops where the grid ends, below the rows that stay put
// (the headers and the frozen rows).
TEST_F(RichTextCellTest, AGrowingRowStaysBelowTheFrozenRows) {
  CGXGridWnd* g = MakeGrid(8, 3, 400, 300);
  g->SetFocus();
  g->SetFrozenRows(2, 0);
  g->SetRowHeight(1, 2, 60);
  g->SetStyleRange(CGXCellRange(4, 1),
                   CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT).SetAutoSize(TRUE).SetAllowEnter(TRUE).SetValue(""));
  ASSERT_TRUE(g->SetCurrentCell(4, 1));
  g->SendMessage(WM_CHAR, 'a', 1);
  CWnd* edit = g->GetControl(4, 1)->GetWndPtr();
  ASSERT_NE(edit, nullptr);
  for (int i = 0; i < 40; ++i) {
    edit->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    edit->SendMessage(WM_CHAR, '\r', 1);
    edit->SendMessage(WM_CHAR, 'x', 1);
  }
  const int free = g->GetGridRect().Height() - (int)g->CalcSumOfRowHeights(0, 2) - 1;
  EXPECT_EQ(g->GetRowHeight(4), free) << "the whole free height, no more";
}

TEST_F(RichTextCellTest, CellsInactiveAndActive) {
  CGXGridWnd* g = MakeGrid(4, 2, 380, 110);
  g->SetColWidth(1, 2, 150);
  g->SetRowHeight(1, 3, 24);
  g->SetStyleRange(CGXCellRange(1, 1, 3, 2), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  g->SetValueRange(CGXCellRange(1, 1), "{\\rtf1 {\\b Bold} and {\\i italic}}");
  g->SetValueRange(CGXCellRange(2, 1), "{\\rtf1 {\\colortbl;\\red200\\green0\\blue0;}\\cf1 red text}");
  g->SetValueRange(CGXCellRange(3, 1), "{C:\\\\temp\\\\\\{x\\}}");
  g->SetValueRange(CGXCellRange(1, 2), "{\\rtf1\\qc centred}");
  g->SetValueRange(CGXCellRange(2, 2), "{\\rtf1 editing {\\ul here}}");
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  g->SendMessage(WM_KEYDOWN, VK_END, 1);
  quilex::offscreen::Pump();
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/richtext_cells.png"));
}

CString ClipFormat(UINT format) {
  CString s;
  GXGetClipboardText(nullptr, format, s);
  return s;
}

// Text and rich text on the clipboard.
void Clip(const char* text, const char* rtf) {
  CString r(rtf);
  ASSERT_TRUE(GXSetClipboardText(nullptr, text, CF_TEXT, &r, CGXRichEditCtrl::GetRtfFormat()));
}

void CtrlKey(CWnd* w, UINT vk) {
  quilex::offscreen::Key(VK_CONTROL, true);
  w->SendMessage(WM_KEYDOWN, vk, 1);
  quilex::offscreen::Key(VK_CONTROL, false);
  quilex::offscreen::Pump();
}

TEST_F(RichTextCellTest, RichTextPastesWithItsFormattingAndBadDataChangesNothing) {
  CGXGridWnd* g = MakeGrid(6, 3, 400, 200);
  g->SetColWidth(1, 1, 200);
  g->SetStyleRange(CGXCellRange(1, 1, 4, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  ASSERT_TRUE(g->SetControlTextRowCol(1, 1, "old words"));
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* cell = static_cast<CGXRichEditCtrl*>(g->GetControl(1, 1));
  const UINT rtf = CGXRichEditCtrl::GetRtfFormat();
  // rich text into the inactive cell replaces its whole text, bold kept
  Clip("new", "{\\rtf1 {\\b new} words}");
  CtrlKey(g, 'V');
  ASSERT_TRUE(cell->IsActive());
  g->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(Shown(g, 1, 1), "new words");
  EXPECT_NE(g->GetValueRowCol(1, 1).Find("\\b"), -1) << (const char*)g->GetValueRowCol(1, 1);
  // in the active cell it replaces the selection
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_KEYDOWN, VK_END, 1);
  Clip("!", "{\\rtf1 {\\i !}}");
  CtrlKey(cell->GetWndPtr(), 'V');
  // a copy of the selection carries it as text and as rich text
  static_cast<CRichEditCtrl*>(cell->GetWndPtr())->SetSel(0, 3);
  CtrlKey(cell->GetWndPtr(), 'C');
  EXPECT_EQ(ClipFormat(CF_TEXT), "new");
  EXPECT_NE(ClipFormat(rtf).Find("\\b"), -1);
  g->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(Shown(g, 1, 1), "new words!");
  // data that is no rich text, or a read-only cell, changes nothing
  for (const char* bad : {"plain words", "{\\rtx1 x}", "{\\rtf1 {{{", "{\\rtf1 {\\b cut short"}) {
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetValue("{kept}"));
    Clip("x", bad);
    EXPECT_FALSE(cell->Paste()) << bad;
    g->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(Shown(g, 2, 1), "kept") << bad;
  }
  g->SetStyleRange(CGXCellRange(3, 1), CGXStyle().SetValue("{fixed}").SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  Clip("x", "{\\rtf1 x}");
  EXPECT_FALSE(cell->CanPaste());
  EXPECT_FALSE(cell->Paste());
  EXPECT_EQ(Shown(g, 3, 1), "fixed");
}

// The words of a printed page with their boxes in points.
struct PdfWord {
  std::string text;
  double x0, y0, x1, y1;
};
std::vector<PdfWord> PdfWords(const std::string& pdf) {
  std::string html = RunTool("pdftotext -bbox '" + pdf + "' -");
  std::vector<PdfWord> words;
  std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
    words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return words;
}

TEST_F(RichTextCellTest, PrintedCellsHoldTheirTextAtThePrintersResolution) {
  CGXGridWnd* g = MakeGrid(3, 2, 400, 200);
  g->SetColWidth(1, 2, 150);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  ASSERT_TRUE(g->SetControlTextRowCol(1, 1, "richword"));
  g->SetValueRange(CGXCellRange(1, 2), "plainword");
  for (int dpi : {150, 300}) {
    std::string pdf = OutPath("rich_print.pdf");
    ASSERT_EQ(PrintToPdf(g, pdf, dpi), 1u);
    std::vector<PdfWord> words = PdfWords(pdf);
    const PdfWord *rich = nullptr, *plain = nullptr;
    for (const PdfWord& w : words) {
      if (w.text == "richword") rich = &w;
      if (w.text == "plainword") plain = &w;
    }
    ASSERT_TRUE(rich && plain) << dpi;
    // one row: the same line, the rich word inside its column, of a like size
    EXPECT_NEAR(rich->y1, plain->y1, 4.0) << dpi;
    EXPECT_LT(rich->x1, plain->x0) << dpi;
    EXPECT_NEAR(rich->y1 - rich->y0, plain->y1 - plain->y0, 4.0) << dpi;
  }
}

TEST_F(RichTextCellTest, AnEditorUnderTheFrozenRowsLeavesThemUncovered) {
  CGXGridWnd* g = MakeGrid(20, 3, 400, 200);
  g->SetStyleRange(CGXCellRange(1, 1, 20, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
  g->SetFrozenRows(2);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  g->SendMessage(WM_CHAR, 'a', 1);
  auto* cell = static_cast<CGXRichEditCtrl*>(g->GetControl(5, 1));
  ASSERT_TRUE(cell->IsActive());
  CWnd* edit = cell->GetWndPtr();
  ASSERT_TRUE(edit->IsWindowVisible());
  // the cell drawn where the frozen rows are (as when its row is scrolled
  // under them): the window stays hidden and the text is drawn instead
  CRect frozen(0, 0, 100, g->GetRowHeight(0) + g->GetRowHeight(1) + g->GetRowHeight(2));
  CClientDC dc(g);
  cell->Draw(&dc, CRect(0, frozen.bottom - 10, 100, frozen.bottom + 10), 5, 1, g->LookupStyleRowCol(5, 1), nullptr);
  EXPECT_FALSE(edit->IsWindowVisible());
  EXPECT_TRUE(cell->IsActive()) << "still being edited";
  g->Invalidate();
  g->UpdateWindow();
  EXPECT_TRUE(edit->IsWindowVisible()) << "shown again where the cell is in view";
  g->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(Shown(g, 5, 1), "a");
}

// A character typed into the edit window whose text the cell refuses is
// not inserted: the cell's OnRejectedText receives it.
class DigitlessRichText : public CGXRichEditCtrl {
 public:
  using CGXRichEditCtrl::CGXRichEditCtrl;
  BOOL ValidateString(const CString& s) override { return s.SpanExcluding("0123456789") == s; }
  void OnRejectedText(LPCTSTR pszText) override { rejected += pszText; }
  CString rejected;
};

TEST_F(RichTextCellTest, RefusedCharactersGoToOnRejectedText) {
  CGXGridWnd* g = MakeGrid(4, 3, 400, 200);
  g->SetFocus();
  auto* cell = new DigitlessRichText(g, 52998);
  g->RegisterControl(52998, cell);
  g->SetStyleRange(CGXCellRange(1, 1), CGXStyle().SetControlId(52998).SetValue(""));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_CHAR, 'a', 1);  // starts editing in the edit window
  CWnd* edit = cell->GetWndPtr();
  ASSERT_TRUE(cell->IsActive());
  for (char ch : {'1', 'b', '2'}) edit->SendMessage(WM_CHAR, (BYTE)ch, 1);
  EXPECT_EQ(cell->rejected, "12");
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_EQ(Shown(g, 1, 1), "ab");
}

}  // namespace
