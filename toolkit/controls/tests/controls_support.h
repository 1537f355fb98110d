// What the toolkit controls' window tests share besides the docking tests'
// session: a view that is a plain white page.
#pragma once

#include "../../docking/tests/gui_support.h"

#include <toolkit/secplugin.h>

class CWhiteView : public CView {
  DECLARE_DYNCREATE(CWhiteView)
 public:
  void OnDraw(CDC* pDC) override {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
  }
};

// A frame that gives its messages to a plug-in first, as the toolkit's frames
// do with their menu plug-in.
template <class Base>
class CPlugInHost : public Base {
 public:
  velmora::foundation::SECWndPlugIn* plug = nullptr;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = 0;
    if (plug != nullptr && plug->OnWndMsg(message, wParam, lParam, &r) && plug->m_bExitMessage) return r;
    return Base::WindowProc(message, wParam, lParam);
  }
};
