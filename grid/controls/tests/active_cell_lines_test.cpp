// Cells edited in a window of their own keep the grid lines round them:
// the window and the background drawn under it lie inside the cell less
// its lines, and the text stays where the inactive cell draws it.
#include "english_grid.h"

#include <grid/gxcore.h>
#include <grid/datetime_cell.h>
#include <grid/gxcombownd.h>
#include <grid/gxctrl.h>
#include <grid/gxcurcell.h>
#include <grid/gxeditvar.h>
#include <grid/gxlistbox.h>
#include <grid/gxmask.h>
#include <grid/richtext_cell.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The pixels of a top-level window as the offscreen backend paints it.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[(size_t)y * width + x] & 0xFFFFFF; }
  static Picture Of(HWND top, const std::string& path) {
    Picture p;
    if (!quilex::offscreen::WritePng(top, path)) return p;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(s);
      p.width = cairo_image_surface_get_width(s);
      p.height = cairo_image_surface_get_height(s);
      const int stride = cairo_image_surface_get_stride(s);
      const unsigned char* data = cairo_image_surface_get_data(s);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.px.push_back(*(const uint32_t*)(data + y * stride + 4 * x));
    }
    cairo_surface_destroy(s);
    return p;
  }
  // The box round the dark pixels (text) inside r; empty when none.
  CRect Ink(const CRect& r) const {
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t c = At(x, y);
        if (((c >> 16) & 0xFF) > 96 || ((c >> 8) & 0xFF) > 96 || (c & 0xFF) > 96) continue;
        box.left = std::min<int>(box.left, x), box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1), box.bottom = std::max<int>(box.bottom, y + 1);
      }
    return box.left <= box.right ? box : CRect();
  }
};

struct Case {
  const char* name;
  const char* file;
  WORD control;
  const char* value;
  const char* choices = nullptr;
  int attributeId = 0;  // a user attribute the cell needs
  const char* attribute = nullptr;
  // the text of the active cell lies inside the window's frame of this width
  int frame = 0;
  // how far the active text lies right of and below the inactive one
  int dx = 0, dy = 0;
  // the window marks its first field or shows its caret before the text:
  // only the text's right and bottom ends count
  bool fieldMarked = false;
  // the focused window marks its text or frames its first line: only the
  // lines count
  bool textMarked = false;
  // the pictures before and after are references (ref/active_<file>_*.png)
  bool pictures = false;
  UINT vert = DT_TOP;  // the style's vertical alignment
};

class ActiveCellLinesTest : public EnglishGridTest {};

// Each cell at (2, 2) of a small grid, drawn inactive (the current cell
// elsewhere) and then active: the four grid lines round it are the same
// pixels, and the text lies where the inactive cell has it (or as far from
// it as the window places it).
TEST_F(ActiveCellLinesTest, TheActiveCellKeepsItsLinesAndItsTextPlace) {
  // A combo's inactive text lies where its field shows it; the currency and
  // rich-text windows keep a pixel of their own before their text; a
  // rich-text cell made active by the grid shows its text.
  const Case cases[] = {
      {.name = "edit", .file = "edit", .control = GX_IDS_CTRL_EDIT, .value = "Apple"},
      {.name = "spin edit", .file = "spin", .control = GX_IDS_CTRL_SPINEDIT, .value = "17"},
      {.name = "combo list",
       .file = "combolist",
       .control = GX_IDS_CTRL_CBS_DROPDOWNLIST,
       .value = "Pear",
       .choices = "Apple\nPear\nPlum",
       .textMarked = true,
       .pictures = true},
      {.name = "combo",
       .file = "combo",
       .control = GX_IDS_CTRL_CBS_DROPDOWN,
       .value = "Pear",
       .choices = "Apple\nPear\nPlum",
       .frame = 3,
       .dx = 2,
       .dy = 4,
       .pictures = true},
      {.name = "combo, centred",
       .file = "combo_centred",
       .control = GX_IDS_CTRL_CBS_DROPDOWN,
       .value = "Pear",
       .choices = "Apple\nPear\nPlum",
       .frame = 3,
       .dx = 2,
       .vert = DT_VCENTER},
      {.name = "combo, at the bottom",
       .file = "combo_bottom",
       .control = GX_IDS_CTRL_CBS_DROPDOWN,
       .value = "Pear",
       .choices = "Apple\nPear\nPlum",
       .frame = 3,
       .dx = 2,
       .dy = -4,
       .vert = DT_BOTTOM},
      {.name = "rich text",
       .file = "richtext",
       .control = GX_IDS_CTRL_RICHEDIT,
       .value = "{\\rtf1 Apple {\\b Pear}}",
       .dx = 1,
       .dy = 0,
       .pictures = true},
      {.name = "list box",
       .file = "listbox",
       .control = GX_IDS_CTRL_LISTBOX,
       .value = "",
       .choices = "Apple\nPear\nPlum",
       .textMarked = true},
      {.name = "mask",
       .file = "mask",
       .control = GX_IDS_CTRL_MASKEDIT,
       .value = "5551234",
       .attributeId = GX_IDS_UA_INPUTMASK,
       .attribute = "###-####"},
      {.name = "currency", .file = "currency", .control = GX_IDS_CTRL_CURRENCY, .value = "1234.5", .dx = 1, .dy = 1},
      {.name = "date-time",
       .file = "datetime",
       .control = GX_IDS_CTRL_DATETIMENOCAL,
       .value = "45306",
       .fieldMarked = true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CGXGridWnd* g = MakeGrid(4, 3, 400, k.vert == DT_TOP ? 160 : 220);
    g->SetColWidth(1, 3, 120);
    g->SetRowHeight(1, 4, k.vert == DT_TOP ? 26 : 40);
    CGXStyle s;
    s.SetControlId(k.control).SetValue(k.value).SetVerticalAlignment(k.vert);
    if (k.attribute) s.SetUserAttribute(k.attributeId, k.attribute);
    if (k.choices) s.SetChoiceList(k.choices);
    g->SetStyleRange(CGXCellRange(2, 2), &s);
    ASSERT_TRUE(g->SetCurrentCell(4, 3));
    const Picture before = Picture::Of(m_frame->m_hWnd, OutPath(std::string("lines_before_") + k.file + ".png"));

    ASSERT_TRUE(g->SetCurrentCell(2, 2));
    CGXControl* c = g->GetCurrentCellControl();
    ASSERT_NE(c, nullptr);
    c->SetActive(TRUE);
    c->Refresh();
    quilex::offscreen::Pump();
    ASSERT_TRUE(c->IsActive());
    if (CWnd* w = c->GetWndPtr()) {
      ASSERT_TRUE(w->IsWindowVisible()) << "edited in its own window";
      w->HideCaret();
      if (HWND focus = ::GetFocus()) ::HideCaret(focus);  // a combo's edit has its own
      w->SendMessage(EM_SETSEL, 0, 0);                    // an edit's text unmarked
      if (auto* amount = dynamic_cast<CGXCurrencyEdit*>(c)) amount->SetSelection(-1, 0);
    }
    const Picture after = Picture::Of(m_frame->m_hWnd, OutPath(std::string("lines_after_") + k.file + ".png"));
    ASSERT_EQ(before.px.size(), after.px.size());
    ASSERT_FALSE(before.px.empty());
    if (k.pictures) {
      for (const char* when : {"before", "after"})
        EXPECT_TRUE(quilex::testing::PngMatchesReference(
            OutPath(std::string("lines_") + when + "_" + k.file + ".png"),
            std::string(QUILEX_CELLS_REF_DIR) + "/active_" + k.file + "_" + when + ".png"));
    }

    // the cell's own lines are its top row and left column; the lines below
    // and right of it are those of the cells next to it
    const CRect cell = g->CalcCellRect(2, 2);
    int broken = 0;
    for (int x = cell.left; x <= cell.right; ++x)
      broken +=
          (before.At(x, cell.top) != after.At(x, cell.top)) + (before.At(x, cell.bottom) != after.At(x, cell.bottom));
    for (int y = cell.top; y <= cell.bottom; ++y)
      broken +=
          (before.At(cell.left, y) != after.At(cell.left, y)) + (before.At(cell.right, y) != after.At(cell.right, y));
    EXPECT_EQ(broken, 0) << "grid-line pixels changed";

    if (k.textMarked) {
      DropGrid();
      continue;
    }
    // the text: left of any button the cell shows
    const CRect area(cell.left + 1, cell.top + 1, cell.right - 20, cell.bottom);
    CRect inner = area;
    if (CWnd* w = c->GetWndPtr()) {  // inside the window's frame, where it lies
      CRect wr;
      w->GetWindowRect(&wr);
      g->ScreenToClient(&wr);
      inner.IntersectRect(&inner, &wr);
    }
    inner.DeflateRect(k.frame, k.frame);
    const CRect was = before.Ink(area), is = after.Ink(inner);
    ASSERT_FALSE(was.IsRectEmpty());
    ASSERT_FALSE(is.IsRectEmpty()) << "no text in the window";
    const CPoint moved = k.fieldMarked ? CPoint(is.right - was.right, is.bottom - was.bottom)
                                       : CPoint(is.left - was.left, is.top - was.top);
    EXPECT_EQ(moved, CPoint(k.dx, k.dy)) << "text moved by (" << moved.x << ", " << moved.y << ")";
    DropGrid();
  }
}

}  // namespace
