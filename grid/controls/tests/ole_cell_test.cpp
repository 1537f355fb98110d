// OLE-object cells: the bounded header of the stored bytes, the viewer's
// report that objects cannot be shown here, and the factory rule.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxstate.h>
#include <grid/gxuserattr.h>
#include <grid/ole_cell.h>
#include <platform/testing/offscreen.h>
#include <platform/variant.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The block as the cases below index it: names start at byte 20, "Bitmap Image" with its null
// takes 13 bytes, "Paint.Picture" with its null the next 14, and the five data bytes come later.
// Changing either name shifts those hard-coded offsets.
std::vector<BYTE> Sample() { return GXMakeOleObjectBytes("Bitmap Image", "Paint.Picture", {1, 2, 3, 4, 5}); }

TEST(OleObjectBytes, HeadersAreCheckedAgainstTheBlock) {
  CGXOleObjectHeader h;
  std::vector<BYTE> good = Sample();
  ASSERT_TRUE(GXParseOleObjectBytes(good.data(), good.size(), h));
  EXPECT_EQ(h.strName, "Bitmap Image");
  EXPECT_EQ(h.strClassName, "Paint.Picture");
  EXPECT_EQ(h.nStreamLength, 5u);
  // The first data byte is 1, so the offset must point at the data itself and not at anything
  // stored ahead of it.
  EXPECT_EQ(good[h.nStreamOffset], 1);
  // An empty name and an empty stream are both valid; only the class name must not be empty, as a
  // case below shows.
  std::vector<BYTE> empty = GXMakeOleObjectBytes("", "X", {});
  ASSERT_TRUE(GXParseOleObjectBytes(empty.data(), empty.size(), h));
  EXPECT_EQ(h.nStreamLength, 0u);

  struct Case {
    const char* what;
    // Edits the block in place. Byte 0 belongs to the signature, bytes 10 and 11 to the class
    // length, 14 and 15 to the class offset. The class name's null is at 20 + 13 + 13 = 46, and a
    // block cut to 20 + 13 + 14 + 2 = 49 bytes keeps two bytes after the names.
    std::function<void(std::vector<BYTE>&)> spoil;
  } cases[] = {
      {"shorter than 24 bytes", [](std::vector<BYTE>& v) { v.resize(23); }},
      {"another signature", [](std::vector<BYTE>& v) { v[0] = 0x16; }},
      {"class offset past the end", [](std::vector<BYTE>& v) { v[14] = 0xF0, v[15] = 0xFF; }},
      {"class length past the end", [](std::vector<BYTE>& v) { v[10] = 0xFF; }},
      {"class length zero", [](std::vector<BYTE>& v) { v[10] = 0, v[11] = 0; }},
      {"class not terminated", [](std::vector<BYTE>& v) { v[20 + 13 + 13] = 'x'; }},
      {"no room for the closing bytes", [](std::vector<BYTE>& v) { v.resize(20 + 13 + 14 + 2); }},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh block, so a refusal comes from that one defect alone.
    std::vector<BYTE> v = Sample();
    c.spoil(v);
    EXPECT_FALSE(GXParseOleObjectBytes(v.data(), v.size(), h)) << c.what;
  }
  // a class name of 128 characters is refused, 127 accepted
  std::vector<BYTE> longest = GXMakeOleObjectBytes("n", CString('c', 127), {});
  EXPECT_TRUE(GXParseOleObjectBytes(longest.data(), longest.size(), h));
  std::vector<BYTE> tooLong = GXMakeOleObjectBytes("n", CString('c', 128), {});
  EXPECT_FALSE(GXParseOleObjectBytes(tooLong.data(), tooLong.size(), h));
  // A null pointer is refused even when the size given with it is not zero.
  EXPECT_FALSE(GXParseOleObjectBytes(nullptr, 100, h));
}

class OleCellTest : public GridTest {
 protected:
  // Builds a style whose object attribute holds the bytes as a one-dimensional byte array. With
  // another vt both arguments are ignored and the attribute holds the long 7, which stands for a
  // variant of the wrong type.
  static CGXStyle WithBytes(const std::vector<BYTE>& bytes, VARTYPE vt = VT_ARRAY | VT_UI1) {
    VARIANT v;
    VariantInit(&v);
    if (vt == (VT_ARRAY | VT_UI1)) {
      v.vt = vt;
      v.parray = SafeArrayCreateVector(VT_UI1, 0, (ULONG)bytes.size());
      void* p = nullptr;
      SafeArrayAccessData(v.parray, &p);
      // data() of an empty vector may be null, which memcpy does not allow even for zero bytes.
      if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
      // The array must be unlocked before VariantClear, which cannot destroy a locked one.
      SafeArrayUnaccessData(v.parray);
    } else {
      v.vt = VT_I4;
      v.lVal = 7;
    }
    auto* attr = new CGXOleVarUserAttribute;
    attr->SetValue(v);
    // This destroys the array, so the tests that read the bytes through the style count on
    // SetValue having kept its own copy.
    VariantClear(&v);
    CGXStyle s;
    s.SetUserAttributePtr(GX_IDS_UA_OLEOBJECT, attr);
    return s;
  }
};

TEST_F(OleCellTest, TheViewerSaysWhyAnObjectCannotBeShown) {
  CGXGridWnd* g = MakeGrid(5, 3, 300, 150);
  CGXGenericViewerImpl viewer;
  CGXStyle s = WithBytes(Sample());
  EXPECT_FALSE(viewer.OpenObject(&s, g, nullptr, TRUE));
  EXPECT_NE(viewer.LastMessage().Find("cannot be shown"), -1);
  EXPECT_NE(viewer.LastMessage().Find("Bitmap Image"), -1);
  EXPECT_EQ(viewer.m_pControl, nullptr);
  // bytes that are not an object, or a variant that is not a byte array
  CGXGenericViewerImpl bad;
  // Three bytes are fewer than the 24 the header needs, so parsing fails before any name can be
  // reported.
  CGXStyle spoilt = WithBytes({1, 2, 3});
  EXPECT_FALSE(bad.OpenObject(&spoilt, g, nullptr, TRUE));
  EXPECT_NE(bad.LastMessage().Find("cannot be read"), -1);
  CGXGenericViewerImpl other;
  CGXStyle number = WithBytes({}, VT_I4);
  EXPECT_FALSE(other.OpenObject(&number, g, nullptr, TRUE));
  EXPECT_NE(other.LastMessage().Find("cannot be read"), -1);
  // no object yet: inserting one is not possible either
  CGXGenericViewerImpl none;
  // A style without the attribute gets a message of its own, distinct from the one for unreadable
  // bytes.
  CGXStyle plain;
  EXPECT_FALSE(none.OpenObject(&plain, g, nullptr, TRUE));
  EXPECT_NE(none.LastMessage().Find("cannot be shown or created"), -1);
  EXPECT_FALSE(none.CanPaste());
  // viewers by key, made once
  CGXViewerManager m;
  EXPECT_EQ(m.GetViewer(3), m.GetViewer(3));
  EXPECT_NE(m.GetViewer(3), m.GetViewer((DWORD)-1));
  // Four lookups with two different keys leave two viewers.
  EXPECT_EQ(m.GetCount(), 2u);
}

TEST_F(OleCellTest, OrdinaryGridsMakeNoObjectCellAndTheCellKeepsItsBytes) {
  CGXGridWnd* g = MakeGrid(5, 3, 300, 150);
  // Since the factory makes no such control for an ordinary grid, the later tests register a
  // CGXOlePreview themselves.
  EXPECT_EQ(GXGetAppData()->m_pControlFactory->MakeCellControl(GX_IDS_CTRL_BROWSEARROWHEADER, g), nullptr);
  CGXOlePreview cell(g);
  CGXStyle s = WithBytes(Sample());
  // The cell's ordinary value sits beside the object attribute; the refused SetControlText below
  // must leave it alone.
  s.SetValue("kept");
  g->SetStyleRange(CGXCellRange(1, 1), &s);
  cell.Init(1, 1);
  EXPECT_TRUE(cell.HasOleData(g->LookupStyleRowCol(1, 1)));
  EXPECT_EQ(cell.GetViewer(), nullptr) << "only grids that browse records have viewers";
  EXPECT_FALSE(cell.OnClickedButton());
  EXPECT_FALSE(cell.SetControlText(1, 1, "text"));
  EXPECT_EQ(g->GetValueRowCol(1, 1), "kept");
  // A click that opens nothing must not leave the application marked as having a popup open.
  EXPECT_FALSE(GXGetAppData()->m_bPopupActive);
}

// The grid hears of clicks on cell buttons.
class ClickGrid : public CGXGridWnd {
 public:
  void OnClickedButtonRowCol(DWORD nRow, DWORD nCol) override { clicks.push_back({nRow, nCol}); }
  std::vector<std::pair<DWORD, DWORD>> clicks;
};

TEST_F(OleCellTest, TheHotSpotButtonSitsTopRightAndItsClickReachesTheGrid) {
  auto* g = new ClickGrid;
  MakeGrid(5, 3, 300, 150, g);
  g->SetColWidth(1, 1, 120);
  g->SetRowHeight(1, 1, 30);
  auto* cell = new CGXOlePreview(g);
  g->RegisterControl(GX_IDS_CTRL_BROWSEARROWHEADER, cell);
  CGXStyle s = WithBytes(Sample());
  s.SetControlId(GX_IDS_CTRL_BROWSEARROWHEADER);
  g->SetStyleRange(CGXCellRange(1, 1), &s);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->UpdateWindow();
  CRect cellRect = g->CalcCellRectWithCovered(1, 1);
  // the text keeps clear of the button: 13 pixels less wide
  CGXStatic plain(g);
  const CGXStyle& style = g->LookupStyleRowCol(1, 1);
  // The plain static cell gives the width without a button; the max keeps a column narrower than
  // the button from expecting a negative width.
  EXPECT_EQ(cell->GetCellRect(1, 1, &cellRect, &style).Width(),
            std::max(0, plain.GetCellRect(1, 1, &cellRect, &style).Width() - 13));
  // AddBorderSize goes the other way, from text size to cell size, so here the 13 pixels are
  // added.
  EXPECT_EQ(cell->AddBorderSize(CSize(10, 10), style).cx, plain.AddBorderSize(CSize(10, 10), style).cx + 13);
  // the button is drawn at the top right of the current cell
  CPoint btn(cellRect.right - 8, cellRect.top + 7);
  COLORREF face = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  CClientDC dc(g);
  // The sampled point is 12 pixels in from the right edge and 3 below the top, within the 13-pixel
  // strip the text leaves free.
  EXPECT_EQ(dc.GetPixel(btn.x - 4, btn.y - 4) & 0xFFFFFF, face);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(btn.x, btn.y));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(btn.x, btn.y));
  // Pending messages are handled before the clicks are counted.
  quilex::offscreen::Pump();
  ASSERT_EQ(g->clicks.size(), 1u);
  EXPECT_EQ(g->clicks[0], std::make_pair(DWORD(1), DWORD(1)));
  EXPECT_FALSE(GXGetAppData()->m_bPopupActive);
  // a cell that is not current shows no button
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  // Repaints at once, so that the same pixel read again shows the cell without its button.
  g->UpdateWindow();
  EXPECT_NE(dc.GetPixel(btn.x - 4, btn.y - 4) & 0xFFFFFF, face);
}

TEST_F(OleCellTest, PictureOfObjectCells) {
  CGXGridWnd* g = MakeGrid(4, 2, 340, 100);
  g->SetColWidth(1, 1, 190);
  auto* cell = new CGXOlePreview(g);
  g->RegisterControl(GX_IDS_CTRL_BROWSEARROWHEADER, cell);
  // an object, bytes that are no object, and a cell without one; the
  // current cell carries its button
  CGXStyle object = WithBytes(Sample()), spoilt = WithBytes({1, 2, 3});
  object.SetControlId(GX_IDS_CTRL_BROWSEARROWHEADER);
  spoilt.SetControlId(GX_IDS_CTRL_BROWSEARROWHEADER);
  g->SetStyleRange(CGXCellRange(1, 1), &object);
  g->SetStyleRange(CGXCellRange(2, 1), &spoilt);
  g->SetStyleRange(CGXCellRange(3, 1), &CGXStyle().SetControlId(GX_IDS_CTRL_BROWSEARROWHEADER));
  // The same object in a cell that is not current, so the picture shows it both with and without
  // the button.
  g->SetStyleRange(CGXCellRange(1, 2), &object);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->UpdateWindow();
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(m_frame->m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/ole_cells.png"));
}

}  // namespace
