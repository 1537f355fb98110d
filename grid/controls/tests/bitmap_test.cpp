// Bitmap cells decoding byte arrays whose headers may lie, and push-button
// cells telling the grid of clicks.
#include "fixture.h"

#include <grid/gxbitmap.h>
#include <grid/gxchild.h>
#include <grid/gxcore.h>
#include <grid/gxdib.h>
#include <grid/gxuserattr.h>
#include <platform/clock.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A bitmap file of w x h pixels at 24 bits, all one colour, after `lead`
// bytes of something else.
std::vector<BYTE> BitmapFile(int w, int h, COLORREF c, size_t lead = 0) {
  // Bitmap rows are padded to a multiple of four bytes: 3 pixels take 9 bytes, padded to (9 + 3) /
  // 4 * 4 = 12, while 12 pixels take 36 and need no padding.
  int stride = (w * 3 + 3) / 4 * 4;
  std::vector<BYTE> b(lead, 'x');
  size_t base = b.size();
  // 14 bytes of file header, 40 of info header, then the rows: 3 x 2 pixels make 14 + 40 + 12 * 2
  // = 78 bytes. The new bytes are zero, so in the file header only the "BM" set below is filled
  // in; its size and pixel offset stay 0.
  b.resize(base + 14 + 40 + (size_t)stride * h);
  BYTE* p = b.data() + base;
  p[0] = 'B';
  p[1] = 'M';
  // The fields not set below stay zero, which means uncompressed pixels and no colour table.
  BITMAPINFOHEADER bi{};
  bi.biSize = 40;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  std::memcpy(p + 14, &bi, 40);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The pixels start at 14 + 40 = 54 and are stored blue, green, red. A positive height means
      // the bottom row comes first, which makes no difference in a picture of one colour.
      BYTE* px = p + 54 + y * stride + x * 3;
      px[0] = GetBValue(c), px[1] = GetGValue(c), px[2] = GetRValue(c);
    }
  return b;
}

// Changes the info header of a bitmap file (copied out and back: the
// header is not aligned inside the file).
template <class F>
void Edit(std::vector<BYTE>& file, F change) {
  // The offset counts from the start of the vector, so the file must have been built without lead
  // bytes and still hold its whole info header.
  BITMAPINFOHEADER bi;
  std::memcpy(&bi, file.data() + 14, sizeof bi);
  change(bi);
  std::memcpy(file.data() + 14, &bi, sizeof bi);
}

TEST(BitmapBytes, HeadersThatLieGiveNoPicture) {
  // The intact file comes first, behind 5 other bytes: it shows that the builder's files decode
  // and that "BM" is looked for beyond the first byte. A null result below is then due to the
  // damage alone.
  std::vector<BYTE> good = BitmapFile(3, 2, RGB(255, 0, 0), 5);
  HGLOBAL h = GXDecodeBitmapBytes(good.data(), good.size());
  ASSERT_TRUE(h);
  EXPECT_EQ(GXGetDIBSize(h), CSize(3, 2));
  ::GlobalFree(h);
  struct Case {
    const char* what;
    // Damages an intact file in place, by changing a header field or by cutting or replacing
    // bytes.
    std::function<void(std::vector<BYTE>&)> spoil;
  } cases[] = {
      {"huge size", [](std::vector<BYTE>& f) { Edit(f, [](auto& b) { b.biWidth = b.biHeight = 65535; }); }},
      {"short pixels", [](std::vector<BYTE>& f) { f.resize(f.size() - 1); }},
      {"no info header", [](std::vector<BYTE>& f) { f.resize(14 + 10); }},
      {"header size 0", [](std::vector<BYTE>& f) { Edit(f, [](auto& b) { b.biSize = 0; }); }},
      {"header beyond", [](std::vector<BYTE>& f) { Edit(f, [](auto& b) { b.biSize = 100000; }); }},
      {"bit count 7", [](std::vector<BYTE>& f) { Edit(f, [](auto& b) { b.biBitCount = 7; }); }},
      {"colour table beyond",
       [](std::vector<BYTE>& f) { Edit(f, [](auto& b) { b.biBitCount = 8, b.biClrUsed = 256; }); }},
      {"zero width", [](std::vector<BYTE>& f) { Edit(f, [](auto& b) { b.biWidth = 0; }); }},
      {"BM at the end",
       [](std::vector<BYTE>& f) {
         // The signature is found in the last two bytes, with no header after it to read.
         f.assign({'a', 'b', 'B', 'M'});
       }},
      {"no BM", [](std::vector<BYTE>& f) { f[0] = 'b'; }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh file, so damage does not add up, and without lead bytes, as
    // Edit needs.
    std::vector<BYTE> f = BitmapFile(3, 2, RGB(255, 0, 0));
    c.spoil(f);
    HGLOBAL bad = GXDecodeBitmapBytes(f.data(), f.size());
    // A wrongly decoded picture is reported and freed, and the remaining cases still run.
    EXPECT_FALSE(bad) << c.what;
    if (bad) ::GlobalFree(bad);
  }
  VARIANT notBytes;
  ::VariantInit(&notBytes);
  // A variant that holds an integer instead of a byte array, and then no variant at all, must both
  // give null.
  notBytes.vt = VT_I4;
  EXPECT_FALSE(GXDecodeBitmapVariant(&notBytes));
  EXPECT_FALSE(GXDecodeBitmapVariant(nullptr));
}

// Counts the button clicks the grid is told of and keeps the cell of the last one. The base
// class's handler is not called.
class ClickCountingGrid : public CGXGridWnd {
 public:
  int clicks = 0;
  DWORD row = 0, col = 0;
  void OnClickedButtonRowCol(DWORD r, DWORD c) override {
    ++clicks;
    row = r, col = c;
  }
};

using CellPictureTest = GridTest;

// Makes a cell a bitmap cell whose picture is the given bytes, wrapped as a variant byte array in
// a user attribute.
void SetPicture(CGXGridCore* g, DWORD r, DWORD c, const std::vector<BYTE>& bytes) {
  SAFEARRAY* a = ::SafeArrayCreateVector(VT_UI1, 0, (ULONG)bytes.size());
  void* data = nullptr;
  ::SafeArrayAccessData(a, &data);
  std::memcpy(data, bytes.data(), bytes.size());
  ::SafeArrayUnaccessData(a);
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  // The variant owns the array from here on, so the VariantClear below frees both and the array
  // needs no destroy call of its own.
  v.parray = a;
  auto* ua = new CGXOleVarUserAttribute;
  ua->SetValue(v);
  ::VariantClear(&v);
  CGXStyle s;
  // The attribute is handed to the style as a pointer and is not deleted here.
  s.SetControlId(GX_IDS_CTRL_BITMAP).SetUserAttributePtr(GX_IDS_UA_BITMAPDATA, ua);
  g->SetStyleRange(CGXCellRange(r, c), &s);
}

TEST_F(CellPictureTest, PushButtonsAndBitmapCells) {
  // The same object as g below, kept under its own type to read the counters.
  auto* grid = new ClickCountingGrid;
  CGXGridWnd* g = MakeGrid(4, 2, 300, 120, grid);
  g->SetColWidth(1, 2, 100);
  g->SetRowHeight(1, 2, 24);
  g->SetFocus();
  g->SetStyleRange(CGXCellRange(1, 1),
                   &CGXStyle().SetControlId(GX_IDS_CTRL_PUSHBTN).SetChoiceList("Start").SetValue("7"));
  SetPicture(g, 1, 2, BitmapFile(12, 12, RGB(0, 128, 0), 3));
  std::vector<BYTE> lying = BitmapFile(12, 12, RGB(0, 128, 0));
  // The header now claims 65535 rows where the data holds 12; the cell must still draw, and it is
  // part of the reference picture below.
  Edit(lying, [](auto& b) { b.biHeight = 65535; });
  SetPicture(g, 2, 2, lying);
  // a click on the button tells the grid; the value stays
  CRect b = g->CalcCellRect(1, 1);
  // The first click finds the cell not yet current, the second finds it current; each must count
  // once.
  for (int i = 0; i < 2; ++i) {
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b.CenterPoint().x, b.CenterPoint().y));
    g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.CenterPoint().x, b.CenterPoint().y));
  }
  EXPECT_EQ(grid->clicks, 2) << "a click on a cell that is not current presses its button too";
  EXPECT_EQ(grid->row, 1u);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "7");
  // Space presses the button and clicks on its release, however long it
  // is held and however often the key repeats; a release alone does nothing
  auto* button = static_cast<CGXPushbutton*>(g->GetCurrentCellControl());
  // The cast above is unchecked, so this must hold before the pointer is used.
  ASSERT_TRUE(button->IsKindOf(RUNTIME_CLASS(CGXPushbutton)));
  EXPECT_EQ(button->m_pButton->GetText(), "Start") << "the caption is the choice list, not the value";
  quilex::offscreen::Key(VK_SPACE, true);
  quilex::offscreen::Pump();
  EXPECT_TRUE(button->m_pButton->m_bPressed);
  quilex::AdvanceVirtualClock(900);
  // Bit 30 of the parameter says the key was already down, which marks the message as a repeat.
  g->SendMessage(WM_KEYDOWN, VK_SPACE, 0x40000001);  // the key repeats
  quilex::offscreen::Pump();
  EXPECT_EQ(grid->clicks, 2) << "held, not yet clicked";
  quilex::offscreen::Key(VK_SPACE, false);
  quilex::offscreen::Pump();
  EXPECT_EQ(grid->clicks, 3);
  EXPECT_FALSE(button->m_pButton->m_bPressed);
  // Sent straight to the grid with the bits of a real release, though Space is already up: the
  // count must stay at 3.
  g->SendMessage(WM_KEYUP, VK_SPACE, 0xC0000001);
  EXPECT_EQ(grid->clicks, 3) << "a release without a press";
  // The current cell moves off the button, so the picture shows the button as an ordinary cell.
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/button_bitmap.png"));
  // a face colour of the cell's own fills the button
  CGXStyle face;
  // The colour is given as decimal text of a COLORREF, whose lowest byte is red: 255 is RGB(255,
  // 0, 0).
  face.SetUserAttribute(GX_IDS_UA_BUTTONFACE, "255");  // red
  g->SetStyleRange(CGXCellRange(1, 1), &face);
  g->Redraw(GX_UPDATENOW);
  const CRect cell = g->CalcCellRect(1, 1);
  CClientDC dc(g);
  EXPECT_EQ(dc.GetPixel(cell.left + 6, cell.CenterPoint().y) & 0xFFFFFF, RGB(255, 0, 0));
  // the caption in the cell's text colour, in the focus frame of the
  // current cell's button
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetTextColor(RGB(0, 0, 255)));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b.CenterPoint().x, b.CenterPoint().y));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.CenterPoint().x, b.CenterPoint().y));
  g->Redraw(GX_UPDATENOW);
  // The scan below stays 2 pixels inside this box, so shadow-coloured pixels on the button's own
  // edge do not count as the focus frame.
  const CRect box = button->m_pButton->GetRect();
  int caption = 0, frame = 0;
  for (int y = box.top + 2; y < box.bottom - 2; ++y)
    for (int x = box.left + 2; x < box.right - 2; ++x) {
      const COLORREF px = dc.GetPixel(x, y) & 0xFFFFFF;
      // Blue text (0, 0, 255) counts, the red face (255, 0, 0) does not; the thresholds also let
      // in blended pixels at the letters' edges that are mostly blue.
      caption += GetBValue(px) > 128 && GetRValue(px) < 128;
      frame += px == (::GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF);
    }
  EXPECT_GT(caption, 0);
  EXPECT_GT(frame, 0);
}

}  // namespace
