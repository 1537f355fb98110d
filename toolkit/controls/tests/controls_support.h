// What the toolkit controls' window tests share besides the docking tests'
// session: a view that is a plain white page.
#pragma once

#include "../../docking/tests/gui_support.h"

class CWhiteView : public CView {
  DECLARE_DYNCREATE(CWhiteView)
 public:
  void OnDraw(CDC* pDC) override {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
  }
};
