// Cells in scripts the built-in faces lack (a Japanese desktop's date, Thai)
// are drawn with the desktop's fonts.
#include <platform/gdisurface.h>
#include <platform/testing/fonts.h>

#include <string>

#include "fixture.h"

namespace {

class GridScriptsTest : public GridTest {};

TEST_F(GridScriptsTest, CellsShowScriptsTheBuiltInFacesLackWithTheDesktopsFonts) {
  CGXGridWnd* g = MakeGrid(4, 2, 400, 120);
  g->SetColWidth(1, 1, 300, nullptr, 0);
  // the grid as it paints the cell (2, 1) showing `text`
  auto shot = [&](const std::string& text) {
    g->SetValueRange(CGXCellRange(2, 1), text.c_str());
    CClientDC screen(g);
    CDC mem;
    CBitmap bmp;
    mem.CreateCompatibleDC(&screen);
    bmp.CreateCompatibleBitmap(&screen, 400, 120);
    CBitmap* old = mem.SelectObject(&bmp);
    g->OnGridDraw(&mem);
    quilex::testing::Pixels shown =
        quilex::testing::PixelsOf(quilex::GetBitmapSurface(static_cast<HBITMAP>(bmp.m_hObject)));
    mem.SelectObject(old);
    return shown;
  };
  const std::string missing = quilex::testing::ExpectSamplesDrawnWithGlyphs(shot);
  if (!missing.empty()) GTEST_SKIP() << missing;
}

}  // namespace
