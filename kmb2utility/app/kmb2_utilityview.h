// The report view: a rich-edit view that owns the two tool dialogs and the
// report log every part of the utility writes through.
#pragma once

#include <platform/richview.h>

class CSwUtilityDlg;
class CBasicCmdsDlg;
class CReportLog;
class CKMB2_UtilityDoc;

class CKMB2_UtilityView : public CRichEditView {
  DECLARE_DYNCREATE(CKMB2_UtilityView)
 public:
  CKMB2_UtilityView();
  ~CKMB2_UtilityView() override;
  CKMB2_UtilityDoc* GetDocument() const;
  void OnInitialUpdate() override;

  CSwUtilityDlg* m_pSwUtilityDlg;
  CBasicCmdsDlg* m_pBasicCmdsDlg;
  CReportLog* m_pReportLogWnd;

  afx_msg void OnToolsKmb2sw();
  afx_msg void OnToolsBasickmb2commands();
  afx_msg void OnHelpContents();
  afx_msg void OnUpdateFilePrint(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
