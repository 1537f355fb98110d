// The binning options panel: pre- and post-event times, bin count, time
// unit, and the response and background windows, applied with "Apply".
#pragma once

#include "ZylView.h"

#include <platform/combobox.h>

class CBinningOptionsView : public CPopupParamView {
  DECLARE_DYNCREATE(CBinningOptionsView)
 public:
  CBinningOptionsView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void SetCaption() override {
    if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText("Binning Options");
  }

  void LoadFromDocument();
  void RefillLists();
  void Relabel();
  // Apply: false (with a message) when a value is refused; nothing changes then.
  bool Apply();
  // The integer value of a time text: "12abc" is 12; refused: not a number
  // (" 0", "abc") or out of range.
  static bool ParseTime(const CString& text, int& value);

  CString m_strPre, m_strPost;
  int m_iPre = -50, m_iPost = 250;
  UINT m_n = 30;
  int m_iTimeUnit = 1;
  int m_iRespFirst = 2, m_iRespLast = 7, m_iBkgFirst = 20, m_iBkgLast = 25;
  bool m_bChanged = false;
  bool m_bLoading = false;
  CComboBox m_respFrom, m_respTo, m_bkgFrom, m_bkgTo;

  void WriteControls();
  void StepTime(CString& text, int& value, const NMHDR* pNMHDR);
  void TimeTyped(CString& text, int& value);
  void PickFirst(CComboBox& box, int& first, int& last);
  void PickLast(CComboBox& box, int& first, int& last);

  afx_msg void OnDeltaPre(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeltaPost(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeltaBins(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnChangePre();
  afx_msg void OnChangePost();
  afx_msg void OnChangeBins();
  afx_msg void OnUnit(UINT nID);
  afx_msg void OnRespFrom();
  afx_msg void OnRespTo();
  afx_msg void OnBkgFrom();
  afx_msg void OnBkgTo();
  afx_msg void OnApply();
  afx_msg void OnCancelPanel();
  DECLARE_MESSAGE_MAP()
};
