// A grid without a window for the cell benchmarks: rows x cols cells whose
// styles the benchmark gives (CellStyle), drawn into a memory bitmap.
#pragma once

#include <grid/gxcore.h>
#include <grid/gxstate.h>
#include <platform/gdi.h>

class CellBenchGrid : public CGXGridCore {
 public:
  CellBenchGrid(DWORD rows, DWORD cols, int colWidth) : m_rows(rows), m_cols(cols) {
    static bool once = [] {
      GXSetControlFactory(new CGXControlFactory);
      return true;
    }();
    (void)once;
    CRect r(0, 0, (int)cols * colWidth + 60, ((int)rows + 1) * 18 + 30);
    SetGridRect(TRUE, &r);
    Initialize();
    SetScrollBarMode(SB_BOTH, 4, FALSE);
    SetDefaultRowHeight(18, 0);
    SetDefaultColWidth(colWidth, 0);
    m_dc.CreateCompatibleDC(nullptr);
    m_bmp.CreateBitmap(r.Width() + 20, r.Height() + 20, 1, 32, nullptr);
    m_dc.SelectObject(&m_bmp);
  }
  DWORD GetRowCount() override { return m_rows; }
  DWORD GetColCount() override { return m_cols; }
  BOOL GetStyleRowCol(DWORD r, DWORD c, CGXStyle& style, int mt, int type) override {
    if (type != 0 || r == 0 || c == 0) return FALSE;
    if (mt == 1 && style.Has(CGXStyle::incValue)) return TRUE;
    CellStyle(r, c, style);
    return TRUE;
  }
  virtual void CellStyle(DWORD r, DWORD c, CGXStyle& style) = 0;
  // One repaint of the whole grid, nothing cached between repaints.
  void Repaint() {
    FreeObjectCache();
    OnGridDraw(&m_dc);
  }

 private:
  DWORD m_rows, m_cols;
  CDC m_dc;
  CBitmap m_bmp;
};
