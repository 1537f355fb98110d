// A small four-function calculator: a display above a block of push
// buttons, driven by mouse and keyboard, and its drop-down form that hands
// its result to its owner as text (GXM_CALCRESULT) and closes.
#pragma once

#include <platform/cstring.h>
#include <platform/cwnd.h>
#include <platform/gdi.h>

#include <memory>
#include <vector>

// The calculator's result to its owner: wParam 0, lParam the text.
constexpr UINT GXM_CALCRESULT = 0x7E3;

// Window style bits of the calculator.
constexpr DWORD GXCALC_FLAT = 0x1;           // own two-pixel frame
constexpr DWORD GXCALC_ETCHED = 0x2;         // etched line across the top
constexpr DWORD GXCALC_CLOSEONEQUAL = 0x10;  // pop-up: "=" hands over and closes

// Operation codes.
enum : int {
  GXCALC_MULTIPLY = 1,
  GXCALC_ADD = 2,
  GXCALC_SUBTRACT = 3,
  GXCALC_DIVIDE = 4,
  GXCALC_PERCENT = 5,
  GXCALC_EQUALS = 6,
  GXCALC_CLEAR = 7,
  GXCALC_CLEARENTRY = 8,
  GXCALC_DIGIT0 = 9,  // .. 18 for 9
  GXCALC_DECIMAL = 19,
  GXCALC_BACKSPACE = 20,
};

class CGXBCalcBtn : public CObject {
 public:
  virtual void Draw(CDC* pDC);
  HFONT m_hFont = nullptr;
  HBITMAP* m_phBitmap = nullptr;
  COLORREF m_crText = 0;
  CString m_strText;
  CString m_strKeys;  // lower case
  int m_nVirtKey = 0;
  int m_nUnits = 1;
  CRect m_rect;
  int m_nState = 0;  // 0x1 pressed, 0x2 starts a row, 0x4 hot
  int m_nOp = 0;
};

class CGXBCalculator : public CWnd {
 public:
  using CGXBCalcBtnArray = std::vector<std::unique_ptr<CGXBCalcBtn>>;

  CGXBCalculator();
  ~CGXBCalculator() override;

 protected:
  using CWnd::Create;  // CWnd's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwExStyle, DWORD dwStyle, int x, int y, CWnd* pParent, UINT nID, void* pContext = nullptr);
  BOOL CreatePopup(DWORD dwStyle, const RECT& rectOwner, CWnd* pParent, void* pContext = nullptr);
  // Not a finite number: the error state.
  void SetValue(double d);
  double GetValue() const { return m_dValue; }
  void Reset();
  void ShowValue();

  virtual BOOL CreateButtons(CWnd* pParent);
  // (Re)loads the "=" key's image in the current button colours.
  void LoadEqualsImage();
  virtual BOOL CreateDisplayFont(CWnd* pParent);
  virtual BOOL DoOperation(int nCode);
  virtual void GetDecimalSeparator(CString& str);
  virtual UINT GetClassStyle() { return 0; }
  virtual void Paint(CDC* pDC);

  // What the display shows now.
  CString GetDisplayText() const;
  BOOL IsError() const { return (m_nState & 0x8) != 0; }
  const CGXBCalcBtnArray& Buttons() const { return m_btns; }
  // The client size the buttons take (computes the layout).
  CSize Layout(DWORD dwStyle);

  char m_cLeadByte = 0;
  int m_nState = 0;
  double m_dValue = 0;
  int m_nPendingOp = 0;
  BOOL m_bNewEntry = TRUE;
  int m_nDecimals = 15;
  int m_nCapacity = 16;
  CRect m_rectDisplay;
  CString m_strEntry;
  CString m_strDecimalSep;
  CFont m_fontBtn;
  CFont m_fontDisplay;
  HBITMAP m_hBmpEquals = nullptr;
  int m_nUnitWidth = 0;
  int m_nBtnHeight = 0;
  int m_nTopMargin = 1;
  int m_nLeftMargin = 4;
  int m_nVGap = 1;
  int m_nHGap = 0;
  int m_nCapturedBtn = -1;
  CGXBCalcBtnArray m_btns;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PressButton(int index);
  int ButtonFromPoint(CPoint pt) const;
  void RedrawButton(int index);
  void UpdateDisplayCapacity();
  void Digit(int digit);
  void Decimal();
  void Backspace();
  void Calculate(int code);
  BOOL OnKey(UINT vk);
  void OnCharKey(UINT ch);
  void MouseDown(CPoint pt);
  void MouseMove(CPoint pt);
  void MouseUp(CPoint pt);
  DWORD m_dwCalcStyle = 0;
};

class CGXBPopupCalculator : public CGXBCalculator {
 public:
  BOOL DoOperation(int nCode) override;
  UINT GetClassStyle() override { return CS_SAVEBITS; }
  virtual void HandOver();
  BOOL m_bAutoDelete = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
};
