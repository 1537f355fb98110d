// The part of Sorvane's application object that owns the data road: the
// three workers, their rings, the time base, the shared selection and the
// view-update hints.  The windowed application derives from it.
#pragma once

#include <sorvane/ring_buffer.h>

#include <platform/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quilex::sorvane {

class SorvaneDocCore;
class DataSource;
class Histoizer;
class Calculator;
class ResponseDef;

class SorvaneEngine {
 public:
  SorvaneEngine();
  virtual ~SorvaneEngine();
  SorvaneEngine(const SorvaneEngine&) = delete;
  SorvaneEngine& operator=(const SorvaneEngine&) = delete;

  // ---- document --------------------------------------------------------
  SorvaneDocCore* GetDocument() const { return m_pDoc.load(); }
  void SetDocument(SorvaneDocCore* doc);
  // The document is going: stop every worker and wait, empty the rings.
  void DocumentGoing(SorvaneDocCore* doc);
  // Runs a change of the definition lists or the binning with the histogram
  // builder and the calculator stopped; afterwards the histogram and
  // response rings are re-shaped, the builder starts afresh and the two
  // workers run again if they ran before.
  void RunWithRoadHeld(SorvaneDocCore* doc, const std::function<void()>& change);

  // ---- hints, messages and seams ----------------------------------------
  // WM_USER+1 hints for the main frame; until a frame takes them they go to
  // the sink (tests record them).  Safe from any thread.
  void SetHintSink(std::function<void(int)> sink);
  void PostViewUpdate(int hint);
  void SendViewUpdate(int hint);
  // The window that receives the hints as WM_USER+1 (wParam = hint): the
  // main frame, or until it exists the plain hint window below.
  void SetHintWindow(HWND hwnd) { m_hHintWindow.store(HwndToValue(hwnd)); }
  HWND GetHintWindow() const { return HwndFromValue(m_hHintWindow.load()); }
  // A plain window of the layer that takes the hints (created on the
  // calling thread, whose message loop delivers them) and keeps them.
  HWND CreateHintWindow();
  void DestroyHintWindow();
  std::vector<int> ReceivedHints();
  // Message boxes of the data road; worker threads post theirs.
  void SetMessageSink(std::function<void(const std::string&)> sink);
  void ShowMessage(const std::string& text);
  // The file dialog of the replay opening: returns false when cancelled.
  std::function<bool(std::string& path)> m_fnChooseReplayFile;

  // ---- data road -------------------------------------------------------
  // Steps 1-5 of connecting: stop, drop the rings, open the source, build
  // the rings.  StartDataRoad starts the workers.  Tests that step the
  // workers themselves call only OpenDataRoad.
  bool OpenDataRoad(int kind);
  void StartDataRoad();
  void ConnectDataSource(int kind);
  bool IsSourceOpen() const;
  void PauseSource(bool pause);
  bool IsSourcePaused() const;
  void StopAllThreads();
  void ResetBuffers(const std::function<void()>& change = {});
  void StartResetThread(const std::function<void()>& change = {});
  void Reset();
  void RequestResponseReshape();
  void Shutdown();
  // Waits for the short-lived reset and re-shape threads.
  void WaitForHelpers();

  // ---- records passed over ------------------------------------------------
  // Records of this connection that never reached the histograms because a
  // reader fell a whole ring behind its writer: the data source behind the
  // server's ring, or the histogram builder behind the source ring.  Counted
  // by the reader that lost them, logged, and shown to the user.
  void CountPassedOver(uint64_t records, const char* where);
  uint64_t RecordsPassedOver() const { return m_ullRecordsPassedOver.load(); }

  // ---- time base ---------------------------------------------------------
  double TicksToSeconds(uint32_t ticks) const;
  int64_t SecondsToTicks(double seconds) const;
  double GetSecondsSinceReset() const;
  static double RoundHalfUp(double x);

  int32_t FindResponseRecord(const ResponseDef* definition);

  // ---- selection ---------------------------------------------------------
  void SetSelectedUnit(int index);
  void SetSelectedEvent(int index);
  void SetSelectedResponse(int index);
  int GetSelectedUnit() const { return m_iSelectedUnit.load(); }
  int GetSelectedEvent() const { return m_iSelectedEvent.load(); }
  int GetSelectedResponse() const { return m_iSelectedResponse.load(); }
  int GetSelectedUnitOrdinal();
  int GetSelectedResponseOrdinal();

  // ---- members -----------------------------------------------------------
  DataSource* m_pDataSource;
  Histoizer* m_pHistoizer;
  Calculator* m_pCalculator;
  RingBuffer<SourceRecord>* m_pSourceRing = nullptr;
  RingBuffer<HistogramRecord>* m_pHistoRing = nullptr;
  RingBuffer<ResponseRecord>* m_pResponseRing = nullptr;

  // Held while the rings change and while a worker is started or stopped;
  // the workers never take it.
  std::recursive_mutex m_csBuffers;

  std::atomic<double> m_dTicksPerSecond{-1.0};
  std::atomic<int32_t> m_iSpikeChannels{-1};
  std::atomic<int32_t> m_iPointsPerWave{0};
  std::atomic<int32_t> m_iChannelGrouping{0};
  std::atomic<double> m_dRunStartTime{-1.0};
  std::atomic<int64_t> m_llFirstTimeStamp{0};
  std::atomic<double> m_dElapsedRunTime{0.0};
  std::atomic<double> m_dResetTime{0.0};

  int32_t m_iReadBufferMB = 16;
  std::string m_strDataDir = "c:\\quilexdata";

  // Longest wait of connecting for the first batch, in milliseconds.
  uint32_t m_uiFirstBatchWaitMs = 5000;
  // Tests that step the workers themselves run the re-shape helpers inline.
  bool m_bInlineHelpers = false;

 private:
  void ReshapeResponseRingProc();
  // Stops the three workers (under the buffer lock) and waits for the
  // helpers; call with m_csRoad held and m_csBuffers not held.
  void HaltRoad();
  void FreeRings();  // with m_csBuffers held and every worker stopped
  bool ReshapeRings(SorvaneDocCore* doc, bool all);
  void StartHelper(std::function<void()> body);

  std::atomic<SorvaneDocCore*> m_pDoc{nullptr};
  std::atomic<int> m_iSelectedUnit{-1};
  std::atomic<int> m_iSelectedEvent{-1};
  std::atomic<int> m_iSelectedResponse{-1};

  std::atomic<uint32_t> m_hHintWindow{0};
  HWND m_hOwnHintWindow = nullptr;
  std::mutex m_csReceived;
  std::vector<int> m_receivedHints;
  static LRESULT CALLBACK HintWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  std::mutex m_csSinks;
  std::function<void(int)> m_hintSink;
  std::function<void(const std::string&)> m_messageSink;

  std::mutex m_csReshapeFlags;
  bool m_bReshapeActive = false;
  bool m_bReshapeAgain = false;

  std::atomic<uint64_t> m_ullRecordsPassedOver{0};
  std::atomic<bool> m_bClosing{false};
  std::mutex m_csRoad;  // connecting, starting and the document going: one at a time
  std::mutex m_csHelpers;
  std::vector<std::thread> m_helpers;
};

}  // namespace quilex::sorvane
