// The modeless "KMB2 Tests" dialog: the eleven actions of the tests engine
// (CBasicCmds) behind radio buttons, Execute and Abort, with coloured result
// fields, the device, board and module combos, the echo and module edits, the
// progress bar and the Verbose box.
#pragma once

#include <platform/dialog.h>

#ifdef KMB2_WITH_COMBO
#include <platform/combobox.h>
#endif
#ifdef KMB2_WITH_PROGRESS
#include <platform/smallctrls.h>
#endif

#include <vector>

#include <kmb2utility/basiccmds.h>

#ifndef CBN_SELCHANGE
#define CBN_SELCHANGE 1
#endif
#ifndef CBN_EDITCHANGE
#define CBN_EDITCHANGE 5
#endif

// A read-only field with its own colours: black text on a background colour
// (the button face until set), in a 12-point "MS Sans Serif" font.
class CColorEdit : public CEdit {
 public:
  CColorEdit();
  ~CColorEdit() override;
  void SetBkColor(COLORREF cr);
  void ResetColor();
  COLORREF GetBkColor() const { return m_crBkColor; }

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  CFont m_font;
  COLORREF m_crTextColor;
  COLORREF m_crBkColor;
  CBrush m_brBkgnd;
  DECLARE_MESSAGE_MAP()
};

class CKMB2_UtilityView;

class CBasicCmdsDlg : public CDialog, public CBasicCmds, public CBasicCmdsUi {
 public:
  explicit CBasicCmdsDlg(CKMB2_UtilityView* pView = nullptr);
  ~CBasicCmdsDlg() override;

  void ShowTests(int nCmdShow);
  // The combo's text checked against its items (see ValidateComboChoice).
  int ValidateComboText(int comboId);

  // ---- CBasicCmdsUi ----
  void ShowResult(int field, Look look) override;
  void SetFieldText(int id, const CString& text) override;
  void EnableControl(int id, BOOL enable) override;
  void SelectComboItem(int id, int index) override;
  void SetProgressPos(UINT percent) override;
  void SetVerboseCheck(BOOL checked) override;
  void ActionRunning(BOOL running) override;

  CKMB2_UtilityView* m_pView;
#ifdef KMB2_WITH_COMBO
  CComboBox m_comboDevice, m_comboBoards, m_comboModules;
#endif
  CEdit m_editStartModule, m_editEndModule, m_editEchoAddress, m_editEchoData;
  CColorEdit m_fieldPowerUp, m_fieldInitialize, m_fieldUnconfigure, m_fieldReset, m_fieldDetect, m_fieldVersion,
      m_fieldDataBus, m_fieldAddressBus, m_fieldDevices, m_fieldEcho;
#ifdef KMB2_WITH_PROGRESS
  CProgressCtrl m_progress;
#endif
  CButton m_btnAbort, m_btnClose, m_btnExecute, m_chkVerbose;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}  // the hidden "Obsolete OK": Enter does not close the dialog
  void OnCancel() override { OnBnClickedClose(); }
  CColorEdit* Field(int id);
  const std::vector<CString>& ComboItems(int comboId) const;

  afx_msg void OnBnClickedExecute();
  afx_msg void OnBnClickedAbort();
  afx_msg void OnBnClickedClose();
  afx_msg void OnBnClickedVerbose();
  afx_msg void OnAction(UINT nID);
  afx_msg void OnCbnSelchangeNiDeviceId();
  afx_msg void OnCbnEditchangeNiDeviceId();
  afx_msg void OnCbnSelchangeBoards();
  afx_msg void OnCbnEditchangeBoards();
  afx_msg void OnCbnSelchangeModules();
  afx_msg void OnCbnEditchangeModules();
  afx_msg void OnEnChangeEchoAddress();
  afx_msg void OnEnChangeEchoData();
  afx_msg void OnEnChangeStartModule();
  afx_msg void OnEnChangeEndModule();

  std::vector<CString> m_deviceItems, m_boardItems, m_moduleItems;
  BOOL m_bSettingText = FALSE;  // a field set by the dialog itself: no change handler
  DECLARE_MESSAGE_MAP()
};
