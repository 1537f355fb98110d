// The buffer-fill bar of the panels: a static control painted as a bar.
#pragma once

#include <platform/controls.h>
#include <platform/framework.h>

class CZylProgressBar : public CStatic {
 public:
  void SetPos(int value);
  int GetPos() const { return m_iPos; }
  void SetMax(int value) { m_iMax = value; }
  // Filled width of a client area `width` wide.
  int FilledWidth(int width) const;

  int m_iMax = 100;
  int m_iPos = 0;
  COLORREF m_crBar = RGB(0, 130, 132);

 protected:
  void PaintBar(CDC* dc);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
