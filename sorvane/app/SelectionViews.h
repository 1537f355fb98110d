// The event and unit selection panels: the document's responses (one per
// trigger event) and units in display order, the shared selection, and
// automatic adding.
#pragma once

#include "ZylView.h"

class CEventSelView : public CPopupParamView {
  DECLARE_DYNCREATE(CEventSelView)
 public:
  CEventSelView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  void DoDataExchange(CDataExchange* pDX) override;

  void Fill();
  void Select();
  void UpdateCount();
  CListBox* List();

  int m_bAutoAdd = 1;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnAutoAdd();
  afx_msg void OnSelChange();
  afx_msg void OnIndivEvents();
  DECLARE_MESSAGE_MAP()
};

class CUnitSelView : public CPopupParamView {
  DECLARE_DYNCREATE(CUnitSelView)
 public:
  CUnitSelView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  void DoDataExchange(CDataExchange* pDX) override;

  void Fill();
  void Select();
  void UpdateCount();
  CListBox* List();

  int m_bAutoAdd = 1;
  int m_bAutoReorder = 0;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnAutoAdd();
  afx_msg void OnAutoReorder();
  afx_msg void OnSelChange();
  DECLARE_MESSAGE_MAP()
};
