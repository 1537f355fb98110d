// SECProgressCtrl: a progress control that paints itself (a bar filling in
// any of four directions with the percentage or a text across it in inverse
// colours, flicker-free) or lets the common control paint (native mode),
// with an optional timer that steps it.
#pragma once

#include <platform/smallctrls.h>

// Control style bits.
#define SEC_PROG_VERTICAL 0x01
#define SEC_PROG_FROM_RIGHT 0x10
#define SEC_PROG_FROM_TOP 0x20
#define SEC_PROG_PERCENT 0x100
#define SEC_PROG_TEXT 0x200
#define SEC_PROG_TEXT_LEFT 0x1000
#define SEC_PROG_TEXT_RIGHT 0x2000
#define SEC_PROG_DEFAULT 0x4100
#define SEC_PROG_NATIVE 0x10000

class SECProgressCtrl : public CProgressCtrl {
  DECLARE_DYNCREATE(SECProgressCtrl)
 public:
  SECProgressCtrl() = default;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                      DWORD dwProgStyle = SEC_PROG_DEFAULT);
  virtual BOOL SubclassCtrl(UINT nID, CWnd* pParentWnd);
  virtual void SetRange(int nLower, int nUpper);
  virtual int SetPos(int nPos, BOOL bPump = FALSE);
  virtual int OffsetPos(int nDelta, BOOL bPump = FALSE);
  virtual int SetStep(int nStep);
  virtual void SetColors(COLORREF crBar, COLORREF crBack);
  virtual void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  virtual void SetText(LPCTSTR lpszText) { m_strText = lpszText; }
  virtual void GetText(CString& strText) const { strText = m_strText; }
  virtual int StepIt(BOOL bPump = FALSE);
  virtual void ResetPos();
  virtual BOOL StartAutoStep(UINT nInterval);
  virtual void RecalcClientRect();
  virtual void DrawBar(CDC* pDC, const CRect& rect);
  virtual void DrawBackground(CDC* pDC, const CRect& rect);
  virtual void DrawBarText(CDC* pDC, float fPercent, const CRect& rectEmpty, const CRect& rectBar);
  virtual void OnPrepareText(CString& /*strText*/) {}
  virtual void Paint(CDC* pDC);
  virtual void ComputeRects(float fPercent, CRect& rectBar, CRect& rectEmpty) const;
  virtual void DrawToDC(float fPercent, const CRect& rectBar, const CRect& rectEmpty, CDC* pDC);
  virtual float GetPercent() const;

  void SetStyle(DWORD dwStyle);
  DWORD GetProgStyle() const { return m_dwStyle; }
  int GetPos() const { return m_nPos; }
  // The text drawn across the bar for a percentage ("" without one).
  CString BarText(float fPercent);

  int m_nPos = 0;
  int m_nStep = 10;
  int m_nLower = 0;
  int m_nUpper = 100;
  COLORREF m_crBar = RGB(0, 0, 128);
  COLORREF m_crBack = RGB(255, 255, 255);
  CFont* m_pFont = nullptr;
  BOOL m_bVisible = TRUE;
  BOOL m_bCreated = FALSE;
  CString m_strText;
  DWORD m_dwStyle = SEC_PROG_DEFAULT;
  CRect m_rectClient;
  UINT m_nTimerID = 256;

 protected:
  BOOL IsNative() const { return (m_dwStyle & SEC_PROG_NATIVE) != 0; }
  void PumpPaint();
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};
