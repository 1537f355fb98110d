// Mox's windows: the application object, the main dialog with its strip
// chart and average grid, the channel selection dialog and the options
// dialog.  The dialog owns a MoxEngine and is its MoxView.
#pragma once

#include <mox/MoxEngine.h>

#include <platform/dialog.h>
#include <platform/framework.h>
#include <platform/gdi.h>
#include <platform/paint.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class MoxDlg;

// Messages the worker posts to the dialog (it never waits for the UI thread).
#define WM_MOX_GRIDREPAINT (WM_USER + 100)
#define WM_MOX_WORKERENDED (WM_USER + 101)
#define WM_MOX_STRIPSHOW (WM_USER + 102)

// The average grid on static control 1023.
class Grid : public CStatic {
 public:
  Grid();
  ~Grid() override;

  MoxDlg* m_pDlg = nullptr;
  BYTE m_bRunning = 1;     // the freeze switch (1 = averaging runs)
  BYTE m_bFirstPaint = 1;  // the drawing objects are made at the first paint
  CPen m_penMean, m_penEnvelope, m_penSelected, m_penTrigger, m_penVGrid;
  CFont m_font;
  CDC m_dcMem;
  CBitmap m_bmpBuffer;

  // The dialog was resized: the off-screen bitmap is made again for the new size.
  void RenewBuffer();

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void MakeBuffer(int width, int height);
  void DrawGlobal(CDC& dc, int R, int B);
  HGDIOBJ m_hOldBitmap = nullptr;  // the memory context's own bitmap, put back before it goes
};

// The strip chart on static control 1022.  The worker draws each block into
// the chart's own image under m_csDraw and asks the UI thread (by a posted
// message) to show it; the UI thread paints the background and the label.
class Strip : public CStatic {
 public:
  Strip();
  ~Strip() override;

  MoxDlg* m_pDlg = nullptr;
  CRect m_rcClient;
  BYTE m_bFirstPaint = 1;
  std::unique_ptr<POINT[]> m_pPoints;
  int m_nMaxPoints = 10000;
  int m_nLastX = -1, m_nLastY = 0;
  float m_fSpeed = 200.0f;
  float m_fPixPerSample = 0.2f;
  float m_fYScale = 0.0f;
  CPen m_penTrace, m_penUnit[4], m_penWhite;
  CFont m_font;
  UINT_PTR m_nTimer = 0;
  CRITICAL_SECTION m_csDraw;

  // Worker thread: a block of the chart's channel, a trigger mark
  // (pen 0..3 the unit's, -1 white).
  void DrawBlock(uint32_t stamp, const int16_t* samples, int count);
  void DrawTick(uint32_t stamp, int pen);
  // UI thread.
  void SetSpeed(float speed);  // kept within 200/64 .. 200*64 pixels per second
  void Restart();              // the last drawn point is forgotten; repainted at once
  void Resized();              // scale factors and image for the new client size
  void ShowImage();            // copies the image to the screen

  // Tests: the last point drawn (under the lock).
  POINT LastPoint();

 protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnStripShow(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  bool MakeObjects();  // false when the point array could not be made
  void MakeImage(int width, int height);
  void DrawLabel();  // into the image, under the lock
  double XOf(uint32_t stamp) const;
  CDC m_dcMem;
  CBitmap m_bmpImage;
  HGDIOBJ m_hOldBitmap = nullptr;  // the memory context's own bitmap, put back before it goes
  SIZE m_imageSize{0, 0};
  std::atomic<bool> m_bShowPosted{false};
};

// The triggered-average client: one modal dialog.
class MoxDlg : public CDialog, public quilex::mox::MoxView {
 public:
  explicit MoxDlg(quilex::mox::ServerLink& link, CWnd* pParent = nullptr);
  ~MoxDlg() override;

  quilex::mox::MoxEngine& Engine() { return *m_pEngine; }

  // ---- MoxView ----
  void ShowMessage(const CString& text) override;
  void PostClose() override;
  void EnableItem(int id, bool enable) override;
  void SetItemText(int id, const CString& text) override;
  CString GetItemText(int id) override;
  void CheckItem(int id, bool check) override;
  HWND Window() override { return m_hWnd; }
  void RequestGridRepaint() override;
  void StripRestart() override;
  void StripBlock(uint32_t stamp, const int16_t* samples, int count) override;
  void StripTick(uint32_t stamp, int colour) override;
  void SignalDone() override;
  void WorkerEnded() override;

  // Tests: waits (in real time, at most 30 s) until the worker has taken
  // `n` data signals since the dialog was made.
  bool WaitSignals(int n);
  int Signals();

  BYTE m_bInitDone = 0;
  HICON m_hIcon = nullptr;
  CMenu* m_pMenu = nullptr;
  Strip m_strip;
  Grid m_grid;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg LRESULT OnGridRepaint(WPARAM, LPARAM);
  afx_msg LRESULT OnWorkerEnded(WPARAM, LPARAM);
  afx_msg void OnConnect();
  afx_msg void OnFast();
  afx_msg void OnSlow();
  afx_msg void OnResetAverages();
  afx_msg void OnFreeze();
  afx_msg void OnPageUp();
  afx_msg void OnPageDown();
  afx_msg void OnMoreChans();
  afx_msg void OnLessChans();
  afx_msg void OnOptions();
  afx_msg void OnResetDefaults();
  afx_msg void OnExit();
  afx_msg void OnContinuousChans();
  afx_msg void OnTriggerChans();
  afx_msg void OnSpikeTriggered();
  afx_msg void OnEventTriggered();
  afx_msg void OnGlobalAvg();
  afx_msg void OnGridClicked();
  afx_msg void OnUpdateCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  void ChannelDialog(bool triggers);
  const char* RegistryKey() const;
  const char* ProfileName() const;

  DWORD m_nUiThread = 0;
  std::atomic<bool> m_bGridPosted{false};
  std::mutex m_signalLock;
  std::condition_variable m_signalCv;
  int m_nSignals = 0;
  // Last, so that it goes first: its destruction joins the worker, which
  // draws into the strip chart.
  std::unique_ptr<quilex::mox::MoxEngine> m_pEngine;
};

// "Select Channels": continuous channels or triggers.
class CChanDlg : public CDialog {
 public:
  CChanDlg(MoxDlg* pDlg, bool triggers);
  MoxDlg* m_pDlg;
  BYTE m_bTriggers;
  int m_nTrigType;
  std::vector<int> m_selected;  // the item positions chosen on OK

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelectAll();
  afx_msg void OnDeselectAll();
  DECLARE_MESSAGE_MAP()
};

// "MOX Options".
class OptionsDlg : public CDialog {
 public:
  explicit OptionsDlg(CWnd* pParent = nullptr);
  int StrobeMax = 16383, StrobeMin = 0, AveragingMode = 0, AveragingCount = 100, ShowMinMax = 0, ShowVGrid = 1,
      Gating = 0, GateOnEvent = 3, GateTime = 5000, GateOnEvent2 = 3, GateOffEvent = 4, StrobedGate = 0,
      StrobedGate2 = 0, RefreshSpeed = 2, ResetOnGateOpen = 1;

  void From(const quilex::mox::MoxSettings& s);
  void To(quilex::mox::MoxSettings& s) const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnModeClicked();
  afx_msg void OnStrobedGate();
  afx_msg void OnStrobedGate2();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyEnabling();
};

// The application: shows MoxDlg modally as its main window and ends with it.
class MoxApp : public CWinApp {
 public:
  MoxApp();
  BOOL InitInstance() override;
  BOOL ProcessMessageFilter(int code, LPMSG lpMsg) override;

  // The link to the acquisition server; tests put the server's simulation here.
  virtual std::unique_ptr<quilex::mox::ServerLink> MakeServerLink();

  // The dialog's window and the accelerator table, for the message filter.
  static HWND s_hDlgWnd;
  static HACCEL s_hAccel;
};

namespace quilex::mox {
// Registers Mox's resources (dialogs, menu, keys, icon, strings).
void RegisterResources();
}  // namespace quilex::mox
