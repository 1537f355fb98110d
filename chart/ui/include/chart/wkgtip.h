// The pointer feedback of the chart views: the pop-up tip window, the record
// of one display's state before a zoom step, and the translation of a client
// point into data terms for the display under it.
#pragma once

#include <chart/wkgraph.h>
#include <platform/user.h>

class CView;
class WKGDisplayBase;
class WKGraphComponent;

// A pop-up window showing one or more lines of text ("\n" between them) near
// a screen point; it hides itself after its display time.
class WKGraphTip : public CWnd {
 public:
  WKGraphTip();
  ~WKGraphTip() override;

  virtual void SetDisplayTime(int ms) { m_nDisplayTime = ms; }
  virtual int GetDisplayTime() { return m_nDisplayTime; }
  virtual int IsShowing() { return m_bShowing; }
  virtual void ShowTip(const char* text, int x, int y, HWND parent);
  virtual void ShowTipFormatted(int x, int y, HWND parent, const char* format, ...);
  virtual void ShowTipFormatted(int x, int y, CWnd* owner, const char* format, ...);
  virtual void ShowTip(const char* text, int x, int y, CWnd* owner);
  virtual void HideTip();

  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, POINT pt);
  afx_msg void OnTimer(UINT_PTR id);

  COLORREF m_crText = 0;
  int m_nDisplayTime = 5000;
  HBRUSH m_hBrush = nullptr;
  CString m_strClassName;
  CString m_strText;
  POINT m_ptTip{0, 0};
  int m_bShowing = 0;

  DECLARE_MESSAGE_MAP()
};

// One display's state before a zoom step.
class WKGZoom : public CObject {
 public:
  WKGZoom();
  CScale m_yRange;
  CScale m_xRange;
  int m_nDisplay = 0;  // n of FindComponent(n, display); the one's complement for further displays of a step
  WKGraph* m_pGraph = nullptr;
  double m_dYLower = 0, m_dYUpper = 0, m_dXLower = 0, m_dXUpper = 0;
  int m_nFirstGroup = 0, m_nLastGroup = 0, m_nFirstIndex = 0, m_nLastIndex = 0;
};

// Zoom kinds of a position.
enum : unsigned {
  WKG_ZOOM_XBAND = 0,
  WKG_ZOOM_YBAND = 0x10000,
  WKG_ZOOM_RECT = 0x20000,
  WKG_ZOOM_WEDGE = 0x30000,
  WKG_ZOOM_RING = 0x40000,
};

// Flags of a position.
enum : unsigned {
  WKG_POS_KIND_MASK = 0xF,
  WKG_POS_VALUE = 0x10,
  WKG_POS_XVALUE = 0x20,
  WKG_POS_GROUP = 0x40,
  WKG_POS_INDEX = 0x80,
  WKG_POS_ZOOM_MASK = 0xF0000,
};

// A client point in data terms: the display (or displays) under it, and for
// the display evaluated the index, group, value and X value it points at.
class WKGraphPosition : public CObject {
 public:
  WKGraphPosition();
  WKGraphPosition(WKGraph* graph, int x, int y, CView* view);
  ~WKGraphPosition() override;

  virtual void SetPoint(int x, int y) { m_ptPoint = POINT{x, y}; }
  virtual int HasValue() { return (m_nFlags & WKG_POS_VALUE) != 0; }
  virtual int HasXValue() { return (m_nFlags & WKG_POS_XVALUE) != 0; }
  virtual int HasIndex() { return (m_nFlags & WKG_POS_INDEX) != 0; }
  virtual int HasGroup() { return (m_nFlags & WKG_POS_GROUP) != 0; }
  virtual void EvaluateOther(WKGraphComponent* display) {}
  virtual void Evaluate(WKGraphComponent* display);
  virtual void EvaluateAt(int n);
  virtual int GetKind() { return (int)(m_nFlags & WKG_POS_KIND_MASK); }
  virtual unsigned GetZoomKind() { return m_nFlags & WKG_POS_ZOOM_MASK; }
  virtual void SetKind(int k) { m_nFlags = (m_nFlags & ~WKG_POS_KIND_MASK) | ((unsigned)k & WKG_POS_KIND_MASK); }
  virtual void SetGroup(int g) { m_nGroup = g; }
  virtual int GetGroup() { return m_nGroup; }
  virtual void SetIndex(int i) { m_nIndex = i; }
  virtual int GetIndex() { return m_nIndex; }
  virtual void SetXValue(double v) { m_dXValue = v; }
  virtual void SetValue(double v) { m_dValue = v; }
  virtual double GetXValue() { return m_dXValue; }
  virtual double GetValue() { return m_dValue; }
  virtual CPtrList* GetDisplayList();
  virtual WKGraphComponent* GetDisplay();

  int m_nGroup = 0;
  int m_nIndex = 0;
  double m_dValue = 0.0;
  double m_dXValue = 0.0;
  WKGraph* m_pGraph = nullptr;
  unsigned m_nFlags = 0;
  void* m_pTarget = nullptr;
  CView* m_pView = nullptr;
  POINT m_ptPoint{0, 0};

 private:
  void SetZoomKind(unsigned kind) { m_nFlags = (m_nFlags & ~WKG_POS_ZOOM_MASK) | kind; }
  void EvaluateRadial(WKGDisplayBase* d, const RECT& plot, bool polar);
};
