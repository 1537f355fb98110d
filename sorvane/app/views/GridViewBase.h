// The unit grid views: one cell per unit in a rectangular arrangement, drawn
// off-screen with plain drawing.  CGridViewBase owns the layout, the grid
// lines, the unit labels, the selection frame and selecting units with the
// mouse; CPEHGridView draws each unit's peri-event histogram, CTCGridView its
// tuning curve.
#pragma once

#include "ZylView.h"
#include "unit_grid_math.h"
#include "view_data.h"

#include <platform/framework.h>
#include <platform/gdi.h>

#include <string>
#include <vector>

class CGridPropDlgBase;

class CGridViewBase : public CView, public CZylView {
  DECLARE_DYNAMIC(CGridViewBase)
 public:
  CGridViewBase();
  ~CGridViewBase() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  virtual void DrawAllCells(CDC* pDC) = 0;
  virtual void DrawCell(CDC* pDC, int column, int row) = 0;
  virtual CFrameWnd* ParentFrame() const { return GetParentFrame(); }

  // The layout for the number of units (automatic layout), or the manual one.
  void LayoutForUnits(int units);
  // The list position of the unit in a cell, or -1.
  int UnitAtCell(int column, int row) const;
  int UnitAtPoint(CPoint pt) const;
  void CellRect(int column, int row, CRect& r) const;

  const quilex::sorvane::views::CellLayout& Layout() const { return m_layout; }
  void SetLayout(const quilex::sorvane::views::CellLayout& l) { m_layout = l; }

  bool m_bInitialised = false;
  CFont m_labelFont;
  bool m_bLabelUnits = true;
  bool m_bAutoLayout = true;
  bool m_bRowMajor = true;
  bool m_bSingleScale = true;
  CString m_strCaption;
  bool m_bTracking = false;
  CPen m_thinPen;
  CPen m_thickPen;
  double m_dCellWidth = 0;
  double m_dCellHeight = 0;
  COLORREF m_crBackground = 0;
  COLORREF m_crBar = 0;
  CRect m_rcClient;

 protected:
  quilex::sorvane::views::CellLayout m_layout;
  // The cells the paint under way reaches (its clip box): columns c0..c1,
  // rows r0..r1.  DrawAllCells draws these.
  struct ShownCells {
    int c0 = 0, r0 = 0, c1 = -1, r1 = -1;
  } m_shown;
  // Runs the view's properties dialog result: the layout from the dialog
  // (automatic: from the number of units) and the common flags.
  void TakeLayoutFrom(bool autoLayout, int columns, int rows, bool rowMajor);
  // The properties the two grids' dialogs share: in before the dialog runs,
  // out after OK.
  void FillGridDialog(CGridPropDlgBase& dlg) const;
  void TakeGridDialog(const CGridPropDlgBase& dlg);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // For each ordinal the list position of its unit (-1: none), looked up
  // in one pass at the start of each paint, which the paint's cells use.
  void KnowUnits();
  bool m_bPainting = false;
  std::vector<int> m_unitAt;
};

class CPEHGridView : public CGridViewBase {
  DECLARE_DYNCREATE(CPEHGridView)
 public:
  CPEHGridView();
  ~CPEHGridView() override;

  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void DrawAllCells(CDC* pDC) override;
  void DrawCell(CDC* pDC, int column, int row) override;

  // Copies every unit's histogram for the shown event (the view paints
  // from these copies only).
  void TakeHistograms();
  const quilex::sorvane::views::HistogramSet& Histograms() const { return m_histos; }
  int ShownEvent() const;

  int m_iEventPos = -1;
  CPen m_responsePen;
  CPen m_bkgPen;
  CPen m_zeroPen;
  double m_dYScale = 0;
  double m_dBinWidth = 0;

 protected:
  void UpdateCaption();
  void MakePens();
  quilex::sorvane::views::HistogramSet m_histos;
  COLORREF m_crResponsePen = 0;
  COLORREF m_crBkgPen = 0;

  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnShowNumericalView();
  afx_msg void OnProperties();
  DECLARE_MESSAGE_MAP()
};

class CTCGridView : public CGridViewBase {
  DECLARE_DYNCREATE(CTCGridView)
 public:
  CTCGridView();
  ~CTCGridView() override;

  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void DrawAllCells(CDC* pDC) override;
  void DrawCell(CDC* pDC, int column, int row) override;

  // Takes the newest response records (hint 3).
  void FillFromResponses();

  int m_iEventPos = -1;
  int m_nUnitsWithData = -1;
  COLORREF m_crErrorBar = 0;
  bool m_bShowErrorBars = true;
  double m_dYScale = 0;
  double m_dYOffset = 0;
  double m_dSlotWidth = 0;
  CPen m_errorBarPen;

  double Mean(int unit, int ordinal) const;
  double Spread(int unit, int ordinal) const;

 protected:
  // Means and spreads by unit position and response ordinal.
  int m_nOrdinals = 0;
  std::vector<double> m_mean, m_spread;
  bool IsBackground(int ordinal) const;
  void Extent(int unit, quilex::sorvane::views::TcExtent& e) const;

  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnShowNumericalView();
  afx_msg void OnProperties();
  DECLARE_MESSAGE_MAP()
};
