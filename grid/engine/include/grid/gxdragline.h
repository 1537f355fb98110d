// The drag-line window: a thin window over the grid that follows the mouse
// while a row or column border is dragged (or rows and columns are moved),
// so that the line needs no inversion of what lies below it.
#pragma once

#include <grid/gxbrush.h>
#include <platform/framework.h>

class CGXGridCore;

class CGXDragLineWnd : public CWnd {
 public:
  // pGrid: the grid that draws the marker (marker flags set); without one
  // the window is a plain line
  explicit CGXDragLineWnd(CGXGridCore* pGrid = nullptr) : m_pGrid(pGrid) {}
  ~CGXDragLineWnd() override;
  // A hidden 1 x 1 child of the parent, shown and placed by its owner.
  BOOL CreateLineWindow(CWnd* pParent);
  // A shown child of the grid window on the rectangle; bHorz: a row border.
  BOOL CreateLine(CWnd* pGridWnd, BOOL bHorz, const CRect& rect);
  void MoveLine(const CRect& rect);
  BOOL IsHorizontal() const { return m_bHorz; }

  // What the owner sets: with marker flags the grid draws the marker
  // (CGXGridCore::DrawInvertLine with the type and row or column), else a
  // line in the pen runs along the window.
  CGXGridCore* m_pGrid;
  CGXPen m_pen;
  int m_nMarkerType = 0;
  int m_nRowCol = 0;
  int m_nMarkerFlags = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL m_bHorz = FALSE;
};
