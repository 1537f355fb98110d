// Small controls of the chart editing dialogs: the owner-drawn colour swatch.
#pragma once

#include <platform/controls.h>

// An owner-drawn button that shows one colour, set directly by its owner.
class WKSwatchButton : public CButton {
 public:
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  // The colour dialog opened with the swatch's colour; on OK the swatch takes
  // the colour chosen and the owner repaints.  Returns whether it changed.
  int ChooseColour(CWnd* owner);
  COLORREF m_crColor = 0;
  DECLARE_MESSAGE_MAP()
};
