// An edit window with an optional push button in its non-client area.  A
// click on the button, F4 or Alt+Down calls OnClickedBtn, which a derived
// class overrides (the currency edit opens its calculator there).
#pragma once

#include <platform/controls.h>
#include <platform/gdi.h>

// Bitmap ids of the grid's button images (drawn by the library when the
// program's resources do not hold them).
constexpr UINT GX_IDB_CALCBTN = 20036;
constexpr UINT GX_IDB_CALCEQUALS = 20037;  // the calculator's "=" key

class CGXBDropEdit : public CEdit {
 public:
  CGXBDropEdit();
  ~CGXBDropEdit() override;

  // Loads the button image (0, or an image that cannot be loaded: no
  // button) and has the frame computed again.
  void SetBitmap(UINT nResID);
  BOOL HasButton() const { return m_bmpBtn.GetSafeHandle() != nullptr; }
  // The point (client or screen coordinates) lies on the button.
  virtual BOOL HitTestBtn(CPoint pt, BOOL bClientCoords) const;
  // Base: WM_COMMAND with the control id to the parent.
  virtual void OnClickedBtn();
  virtual void DrawBtn(CDC* pDC, CRect rect);

  CRect m_rectBtn;  // window coordinates (0, 0 at the window's corner)
  CBitmap m_bmpBtn;
  UINT m_nBtnBitmapID = 0;
  WORD m_wBtnState = 0x4;  // 0x1 pressed, 0x2 captured, 0x4 right side, 0x8 hot
  WORD m_wBtnMarginLeft = 1;
  WORD m_wBtnMarginRight = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RedrawBtn();
  void PaintBtn();
  // Window coordinates of a screen point.
  CPoint ScreenToWindowPt(CPoint screen) const;
};

// Loads a grid bitmap from the resources, or draws the library's own
// picture for the ids it knows; FALSE when neither.
BOOL GXLoadButtonBitmap(UINT nResID, CBitmap& bmp);
