// The numerical views: grid views with a fixed look (normal-weight headers,
// no row numbers or column letters, rows and columns that do not move), a
// selection marker in column 0 and a small pop-up menu.  The activity tables
// list each trigger event's or unit's count; the histogram table each unit's
// bin counts for the selected event; the tuning-curve table each unit's mean
// response to every event.
#pragma once

#include "ZylView.h"
#include "view_data.h"

#include <grid/gxwnd.h>

#include <string>
#include <vector>

class CZylGridView : public CGXGridView {
  DECLARE_DYNAMIC(CZylGridView)
 public:
  CZylGridView();
  ~CZylGridView() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // One cell's text, as a style that carries it as its value (one style
  // object serves every cell: a refill stores a whole table cell by cell).
  void SetCellText(DWORD row, DWORD col, LPCTSTR text);
  // A count as decimal text ("%d"), a mean as "%f".
  void SetCellNumber(DWORD row, DWORD col, int value);
  void SetCellNumber(DWORD row, DWORD col, double value);

  bool m_bInitialised = false;
  WORD m_wMenuId;
  int m_nColCount = 0;
  int m_nRowCount = 0;
  CRect m_rcClient;
  CGXStyle m_cellStyle;

 protected:
  // After the grid's own size handling and double-click processing.
  virtual void AfterSize(int cx, int cy) {}
  // The unit or event of a double-clicked row (row - 1, the ordinal).
  virtual void SelectFromRow(int ordinal) {}
  // After the user dragged a column border to a new width.
  virtual void AfterColumnResize(DWORD col, int width) {}
  void OnDoubleClick(CPoint point);

  afx_msg void OnSelectAll();
  // The grid's clipboard commands (the menu's Copy, the keys' Cut and Paste).
  afx_msg void OnEditCopy();
  afx_msg void OnEditCut();
  afx_msg void OnEditPaste();
  DECLARE_MESSAGE_MAP()
};

// The two activity tables: one row per response definition (event table) or
// unit, with its count from the histogram builder.
class CCountNumerViewBase : public CZylGridView, public CZylView {
  DECLARE_DYNAMIC(CCountNumerViewBase)
 public:
  explicit CCountNumerViewBase(bool unitTable);
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  void Fill();
  // The end of a user's column drag: the count column gives way.
  void AfterColumnResize(DWORD col, int width) override;

 protected:
  void AfterSize(int cx, int cy) override;
  void SelectFromRow(int ordinal) override;
  int ItemCount() const;
  const bool m_bUnitTable;
};

class CEventCountNumerView : public CCountNumerViewBase {
  DECLARE_DYNCREATE(CEventCountNumerView)
 public:
  CEventCountNumerView() : CCountNumerViewBase(false) {}
};

class CUnitCountNumerView : public CCountNumerViewBase {
  DECLARE_DYNCREATE(CUnitCountNumerView)
 public:
  CUnitCountNumerView() : CCountNumerViewBase(true) {}
};

class CPeriNumerView : public CZylGridView, public CZylView {
  DECLARE_DYNCREATE(CPeriNumerView)
 public:
  CPeriNumerView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  void SetUpColumns();
  void Fill();

 protected:
  void SelectFromRow(int ordinal) override;
  CString Caption() const;
};

class CTCNumerView : public CZylGridView, public CZylView {
  DECLARE_DYNCREATE(CTCNumerView)
 public:
  CTCNumerView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  void SetUpColumns();
  // The newest response records (hint 3), then the cells.
  void TakeStatistics();
  void FillCells();
  double Mean(int unitOrdinal, int responseOrdinal) const;

 protected:
  void SelectFromRow(int ordinal) override;
  // Means and spreads by unit ordinal and response ordinal.
  int m_nUnits = 0, m_nResponses = 0;
  std::vector<double> m_mean, m_spread;
  std::vector<int> m_count;
};
