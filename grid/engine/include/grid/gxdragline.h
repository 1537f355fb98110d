// The drag-line window: a thin window over the grid that follows the mouse
// while a row or column border is dragged (or rows and columns are moved),
// so that the line needs no inversion of what lies below it.
#pragma once

#include <platform/framework.h>

class CGXDragLineWnd : public CWnd {
 public:
  CGXDragLineWnd() = default;
  ~CGXDragLineWnd() override;
  // A child of the grid window on the rectangle; bHorz: a row border.
  BOOL CreateLine(CWnd* pGridWnd, BOOL bHorz, const CRect& rect);
  void MoveLine(const CRect& rect);
  BOOL IsHorizontal() const { return m_bHorz; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL m_bHorz = FALSE;
};
