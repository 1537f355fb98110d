// The event and unit definition dialogs ("Add New Event(s)", "Edit Event",
// "Add New Unit(s)", "Edit Unit"), the individual-events chooser with its
// two-list selector, and the runs of the document's add loops.
#pragma once

#include <platform/controls.h>
#include <platform/dialog.h>

#include <sorvane/sorvane_doc.h>

#include <map>
#include <string>
#include <vector>

class CSorvaneDoc;

// The longest wait of "Capture Next", in seconds (the document's
// "Seconds to Wait" is taken within 1 .. this).
constexpr UINT kMaxSecsToWait = 600;

class CEventDlg : public CDialog {
 public:
  CEventDlg(CSorvaneDoc* doc, bool editMode);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void Refresh();
  // The name proposed for the current kind and numbers.
  CString ProposedName() const;

  CSorvaneDoc* m_pDoc;
  bool m_bEditMode;
  int m_iKind = 0;
  UINT m_uNumber = 1, m_uChannel = 1, m_uUnit = 1;
  CString m_strName = "New Event";
  bool m_bNameEdited = false;
  int m_bBackground = 0;
  bool m_bAddAnother = false;
  // Capture Next: seconds left (0: not capturing) and whether one was taken.
  UINT m_uSecondsLeft = 0;
  bool m_bCaptured = false;

 protected:
  bool m_bWriting = false;
  void EnableForCapture(bool on);
  void EndCapture(bool captured);
  afx_msg void OnKind();
  afx_msg void OnDelta(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnNumbersChanged();
  afx_msg void OnNameChanged();
  afx_msg void OnAddAnother();
  afx_msg void OnSelectByName();
  afx_msg void OnCapture();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};

class CUnitDlg : public CDialog {
 public:
  CUnitDlg(CSorvaneDoc* doc, bool editMode);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void Refresh();

  CSorvaneDoc* m_pDoc;
  bool m_bEditMode;
  UINT m_uChannel = 1, m_uUnit = 1;
  CString m_strLabel;
  bool m_bLabelEdited = false;
  bool m_bAddAnother = false;
  UINT m_uSecondsLeft = 0;
  bool m_bCaptured = false;

 protected:
  bool m_bWriting = false;
  void EnableForCapture(bool on);
  void EndCapture(bool captured);
  afx_msg void OnDelta(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnNumbersChanged();
  afx_msg void OnLabelChanged();
  afx_msg void OnAddAnother();
  afx_msg void OnCapture();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};

// Two lists, "available" and "chosen", with buttons that move items
// between them and reorder the chosen ones.
class TwoListSelector {
 public:
  void AddAvailable(const std::string& text, int32_t id);
  void AddChosen(const std::string& text, int32_t id);
  void Setup(CDialog* dialog, UINT available, UINT chosen, UINT add, UINT addAll, UINT remove, UINT removeAll, UINT up,
             UINT down);
  // True when the command was the selector's own.
  bool Route(UINT id, UINT code);
  const std::vector<int32_t>& Chosen() const { return m_chosen; }
  const std::vector<int32_t>& Available() const { return m_available; }

  void Fill(const std::vector<int32_t>& select = {}, bool inChosen = true);
  void MoveSelected(bool toChosen);
  void MoveUpDown(bool up);
  void UpdateButtons();

 private:
  std::vector<int32_t> SelectedIds(CListBox* list) const;
  CListBox* List(bool chosen) const;
  CDialog* m_pDialog = nullptr;
  CListBox m_lists[2];
  UINT m_ids[8] = {};
  bool m_single[2] = {false, false};
  std::vector<int32_t> m_chosen, m_available;
  std::map<int32_t, std::string> m_names;
};

class CIndivEvsDlg : public CDialog {
 public:
  CIndivEvsDlg(CSorvaneDoc* doc, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

  CSorvaneDoc* m_pDoc;
  TwoListSelector m_selector;
};

int RunEventDialog(CSorvaneDoc* doc, quilex::sorvane::EventDialogData& data);
int RunUnitDialog(CSorvaneDoc* doc, quilex::sorvane::UnitDialogData& data);
INT_PTR RunIndivEventsDialog(CSorvaneDoc* doc, CWnd* parent = nullptr);
