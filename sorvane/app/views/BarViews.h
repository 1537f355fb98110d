// The activity strips: one vertical bar per trigger event (CEventBarView) or
// per unit (CUnitBarView) with its running count or its rate since the last
// statistics update, scaled to a range that only grows until it is reset.
#pragma once

#include "ZylView.h"
#include "activity_model.h"

#include <platform/framework.h>
#include <platform/gdi.h>

#include <vector>

// Shared base of the two strips. It owns painting, mouse handling and the activity model, and
// reaches the document and engine data that differ through the pure virtual methods below.
class CActivityBarView : public CView, public CZylView {
  DECLARE_DYNAMIC(CActivityBarView)
 public:
  // The flag is passed to the model as well as kept in m_bUnitView, and it cannot change
  // afterwards.
  explicit CActivityBarView(bool unitView);
  ~CActivityBarView() override;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;

  // The statistics update of hint 3.
  void UpdateStatistics();
  // The list position of the item under a client point, or -1.
  int ItemAt(CPoint pt) const;

  const quilex::sorvane::views::ActivityModel& Model() const { return m_model; }
  // Set from button down to button up and while events are printed; UpdateStatistics returns early
  // as long as it is true.
  bool m_bHeld = false;
  // True only during a drag that began on an item, which is what lets OnMouseMove change the
  // selection.
  bool m_bTracking = false;

 protected:
  // What differs between the two views.
  virtual int ItemCount() const = 0;
  virtual bool RateMode() const = 0;
  virtual COLORREF BarColour() const = 0;
  virtual const char* Caption() const = 0;
  virtual int Selection() const = 0;  // list position
  // The selected item's place in the strip, or -1. OnDraw uses it for the outline and for reading
  // the model, where the list position would pick the wrong bar if the two orders differ.
  virtual int SelectionOrdinal() const = 0;
  // Receives a list position, or -1 to clear the selection when the pointer hits no item.
  virtual void Select(int position) = 0;
  virtual std::string SelectionName() const = 0;
  // One entry per definition, keyed by ordinal; the result is empty when the document, engine or
  // histoizer is absent.
  virtual std::vector<quilex::sorvane::views::ActivityModel::Item> Counters() const = 0;
  virtual int PositionOfOrdinal(int ordinal) const = 0;
  // Called after the dialog is accepted, and writes to the document, so views of the same document
  // share the settings.
  virtual void StoreProperties(bool rate, COLORREF colour) = 0;
  virtual UINT NumericalCommand() const = 0;

  const bool m_bUnitView;
  quilex::sorvane::views::ActivityModel m_model;
  CFont m_labelFont;
  CPen m_selectionPen;
  // Client area as of the last on-screen paint. ItemAt depends on it, so hit testing follows what
  // was drawn.
  CRect m_rcClient;

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnButtonDown(UINT nFlags, CPoint point);
  // The right button selects and holds exactly like the left, so the item under the pointer is
  // already selected when a context menu command runs.
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point) { OnButtonDown(nFlags, point); }
  afx_msg void OnButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point) { OnButtonUp(nFlags, point); }
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnResetRange();
  afx_msg void OnShowNumericalView();
  afx_msg void OnProperties();
  DECLARE_MESSAGE_MAP()
};

// Shows the document's response definitions as events, reading them under m_csResponses.
class CEventBarView : public CActivityBarView {
  DECLARE_DYNCREATE(CEventBarView)
 public:
  CEventBarView();
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

 protected:
  int ItemCount() const override;
  bool RateMode() const override;
  COLORREF BarColour() const override;
  const char* Caption() const override { return "Events Activity"; }
  int Selection() const override;
  int SelectionOrdinal() const override;
  void Select(int position) override;
  std::string SelectionName() const override;
  std::vector<quilex::sorvane::views::ActivityModel::Item> Counters() const override;
  int PositionOfOrdinal(int ordinal) const override;
  void StoreProperties(bool rate, COLORREF colour) override;
  UINT NumericalCommand() const override;
};

// Does the same for the unit definitions, under m_csUnits and with its own rate flag and bar
// colour.
class CUnitBarView : public CActivityBarView {
  DECLARE_DYNCREATE(CUnitBarView)
 public:
  CUnitBarView();

 protected:
  int ItemCount() const override;
  bool RateMode() const override;
  COLORREF BarColour() const override;
  const char* Caption() const override { return "Unit Activity"; }
  int Selection() const override;
  int SelectionOrdinal() const override;
  void Select(int position) override;
  std::string SelectionName() const override;
  std::vector<quilex::sorvane::views::ActivityModel::Item> Counters() const override;
  int PositionOfOrdinal(int ordinal) const override;
  void StoreProperties(bool rate, COLORREF colour) override;
  UINT NumericalCommand() const override;
};
