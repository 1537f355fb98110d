/*
 * Paints a static control as a two-colour bar; position changes and WM_PAINT share one painting
 * routine.
 */
#include "ZylProgressBar.h"

#include <platform/paint.h>

BEGIN_MESSAGE_MAP(CZylProgressBar, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

int CZylProgressBar::FilledWidth(int width) const {
  if (m_iMax <= 0) return 0;
  // The 64-bit product cannot overflow; width 200 at 25 of 100 gives 50.
  return int((long long)width * m_iPos / m_iMax);
}

void CZylProgressBar::PaintBar(CDC* dc) {
  CRect rect;
  GetClientRect(&rect);
  const int filled = FilledWidth(rect.Width());
  dc->FillSolidRect(rect.left + filled, rect.top, rect.Width() - filled, rect.Height(), ::GetSysColor(COLOR_BTNFACE));
  dc->FillSolidRect(rect.left, rect.top, filled, rect.Height(), m_crBar);
}

void CZylProgressBar::OnPaint() {
  CPaintDC dc(this);
  PaintBar(&dc);
}

void CZylProgressBar::SetPos(int value) {
  m_iPos = value < 0 ? 0 : value > m_iMax ? m_iMax : value;
  // Before the window exists the position is only stored, for a later paint.
  if (!m_hWnd) return;
  CClientDC dc(this);
  PaintBar(&dc);
}
