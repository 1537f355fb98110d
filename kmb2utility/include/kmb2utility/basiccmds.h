// The actions of the "KMB2 Tests" dialog without its window: the eleven
// actions against the NI board and the KMB2 link, the checks Execute makes,
// the handlers of the device, board, module and echo fields, and Close.  The
// dialog derives from this class and from CDialog; it shows what the actions
// set through the CBasicCmdsUi interface, answers Abort through Abort(), and
// hands the report log in.  Being a CLinkMemTest, it is itself the memory
// tester of the memory actions.
#pragma once

#include <platform/core.h>

#include <memory>
#include <vector>

#include <kmb2utility/daqcommandport.h>
#include <kmb2utility/memtest.h>

class CReportLog;

namespace quilex::kmb2::field {
// Radio buttons (actions) and result fields of dialog 138.
constexpr int kResultPowerUp = 1035;      // action 3
constexpr int kResultInitialize = 1034;   // action 1
constexpr int kResultUnconfigure = 1036;  // action 2
constexpr int kResultReset = 1037;        // action 4
constexpr int kResultDetect = 1057;       // action 9
constexpr int kVersion = 1071;            // action 10
constexpr int kResultDataBus = 1031;      // action 6
constexpr int kResultAddressBus = 1040;   // action 7
constexpr int kResultDevices = 1042;      // action 8
constexpr int kResultEcho = 1045;         // action 5
constexpr int kStartModule = 1052;
constexpr int kEndModule = 1053;
constexpr int kEchoAddress = 1046;
constexpr int kEchoData = 1047;
constexpr int kDevice = 1025;
constexpr int kBoards = 1027;
constexpr int kModules = 1028;
constexpr int kVerbose = 1063;
constexpr int kProgress = 1012;
constexpr int kExecute = 1019;
constexpr int kAbort = 1050;
constexpr int kClose = 2;
}  // namespace quilex::kmb2::field

// What the dialog shows of the actions.  The defaults do nothing.
class CBasicCmdsUi {
 public:
  enum Look {
    LOOK_PLAIN,    // button-face colour, empty
    LOOK_RUNNING,  // button-face colour, "?"
    LOOK_PASSED,   // green, empty
    LOOK_FAILED,   // red, "X"
  };
  virtual ~CBasicCmdsUi() = default;
  virtual void ShowResult(int field, Look look) {}
  virtual void SetFieldText(int id, const CString& text) {}
  virtual void EnableControl(int id, BOOL enable) {}
  virtual void SelectComboItem(int id, int index) {}  // -1: none
  virtual void SetProgressPos(UINT percent) {}
  virtual void SetVerboseCheck(BOOL checked) {}
  // An action starts or ends: while one runs the program must not let the
  // user close or replace the report, the dialog or the port under it.
  virtual void ActionRunning(BOOL running) {}
};

// How the dialog checks what was typed into one of its drop-down combos.
struct COMBO_CHOICE {
  int result = -1;        // the item's index; -1 no item; -2 an item differing in case
  int select = -1;        // the item to select, -1 none
  bool dropDown = false;  // show the list (nothing matched)
  bool closeUp = false;   // close the list (an item matched)
};
// Items are looked up by prefix, then whole, ignoring case; text that starts
// no item gives an error box (unless it is empty) and drops the list down.
COMBO_CHOICE ValidateComboChoice(const std::vector<CString>& items, const CString& text);

class CBasicCmds : public CLinkMemTest {
 public:
  enum Action {
    ACTION_NONE = 0,
    ACTION_INITIALIZE = 1,
    ACTION_UNCONFIGURE = 2,
    ACTION_POWERUP = 3,
    ACTION_RESET = 4,
    ACTION_ECHO = 5,
    ACTION_DATA_BUS = 6,
    ACTION_ADDRESS_BUS = 7,
    ACTION_DEVICES = 8,
    ACTION_DETECT = 9,
    ACTION_VERSION = 10,
    ACTION_SCAN = 11,
  };

  CBasicCmds();
  ~CBasicCmds() override;

  void SetUi(CBasicCmdsUi* ui) { m_pUi = ui ? ui : &m_noUi; }
  void SetReportLog(CReportLog* log);
  CDaqCommandPort* GetPort() const { return m_pPort.get(); }
  CScanRunner* GetScanRunner() const { return m_pScanRunner.get(); }

  void ResetFields();
  void DetectDevice();  // the device search when the dialog is shown
  // Execute with the device combo's validated index (-1 or -2: not valid).
  // Returns TRUE when the action succeeded.
  BOOL Execute(int deviceIndex);
  void Abort();
  void SetVerbose(BOOL verbose);
  void CloseTests();  // after Yes: the board back in its power-up state
  BOOL IsActionRunning() const { return m_bRunning; }

  // ---- field handlers ----
  void SelectAction(int action) { m_nAction = action; }
  void OnDeviceSelected(int index);
  void OnDeviceEdited(int index);
  void OnBoardsSelected(int index);
  void OnModulesSelected(int index);
  void OnEchoAddressChanged(LPCTSTR text);
  void OnEchoDataChanged(LPCTSTR text);
  void OnStartModuleChanged(LPCTSTR text);
  void OnEndModuleChanged(LPCTSTR text);

  // ---- the actions ----
  BOOL RunInitialize();
  BOOL RunReset();
  BOOL RunDetect();
  BOOL RunVersion();
  void RunScan();
  BOOL RunEcho();
  BOOL RunDataBus();
  BOOL RunAddressBus();
  BOOL RunMemoryDevices();

  int m_nAction = ACTION_NONE;
  int16_t m_nDevice = 0;
  int m_nBoards = 0;
  int m_nLastModules = 0;
  DWORD m_nEchoAddress = 0;
  DWORD m_nEchoData = 0;
  int m_nStartModule = 0;
  int m_nEndModule = 0;
  const int32_t m_deviceTypes[2] = {211, 215};  // PCI-DIO-32HS, PXI-6533

 protected:
  void ReportLine(LPCTSTR text, BOOL stamped = TRUE);
  void SetIndicator(int field, BOOL passed);
  BOOL ApplyDetectedBoards();
  void ModuleRange(DWORD& base, int& count) const;
  BOOL ValidateStartModule(int entered);

  std::unique_ptr<CDaqCommandPort> m_pPort;
  std::unique_ptr<CScanRunner> m_pScanRunner;
  CReportLog* m_pReportLog = nullptr;
  CBasicCmdsUi m_noUi;
  CBasicCmdsUi* m_pUi = &m_noUi;
  BOOL m_bRunning = FALSE;
};
