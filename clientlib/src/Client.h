// The one client object of a process: its connection to the server, the two
// read-only mapping views, the command area and the read cursor.
#pragma once

#include <quilclient/QuilClient.h>
#include <quilclient/ServerLayout.h>

#include <cstddef>
#include <initializer_list>
#include <cstdint>

namespace quilex {
struct RingPlan;
}

class CClient {
 public:
  CClient();
  virtual ~CClient();

  // connection (ClientLink.cpp)
  int Connect();
  int OpenMappings();
  void AddStatusText(LPCSTR text);
  int ReportError(LPCSTR text);
  int SendCopyData(const void* block, int size, char* errorText);
  int SendCommand(int mode);
  int SendCommandSized(int size);

  // data ring
  void GetTimeStampArrays(int* n, int16_t* type, int16_t* channel, int16_t* unit, int* stamp);
  void GetTimeStampStructures(int* n, TimeStampStructure* records);
  void GetTimeStampStructuresEx(int* n, TimeStampStructure* records, int* word14, int* word15);
  void GetWaveFormStructures(int* n, WaveFormStructure* records);
  void GetWaveFormStructuresEx(int* n, WaveFormStructure* records, int* extra, int* skipped);
  void GetWaveFormStructuresEx2(int* n, WaveFormStructure* records, int* extra, int* skipped, int* word14, int* word15);
  void GetLongWaveFormStructures(int* n, LongWaveFormStructure* records, int* extra, int* skipped);
  void GetLongWaveFormStructuresEx2(int* n, LongWaveFormStructure* records, int* extra, int* skipped, int* word14,
                                    int* word15);
  void InitDataTransfer();

  // parameters; each returns false (after reporting) when the parameter view is missing
  bool HaveParameters();
  int32_t GlobalWord(int index) const;
  void GetChannelField(size_t fieldOffset, int* values);
  void GetName(int channel, char* name);
  void GetEventName(int event, char* name);
  void GetSlowChanName(int slow, char* name);
  void GetSlowInfo(int* frequency, int* values, int* gains);
  void GetSlowInfo64(int* frequency, int* values, int* gains);
  void GetSlowInfo256(int* cardRates, int* values, int* gains);

  // command builders
  quilex::server::ServerCommandBlock& Block() { return m_command; }
  void ClearBlock(int bytes = quilex::server::kCommandBytes);
  void PutText(int byteOffset, const char* text, int maxChars);
  int Command(int32_t code, std::initializer_list<int32_t> words);
  int CommandArray(int32_t code, const int* values, int count);

  int32_t m_iErrorReports;
  HANDLE m_hDataMapping;
  HANDLE m_hParsMapping;
  HWND m_hServer;
  HWND m_hStatusList;
  HWND m_hClientWnd;
  quilex::server::ServerCommandBlock m_command;
  char m_szDataMappingName[256];
  char m_szParsMappingName[256];
  const uint8_t* m_pDataView;
  size_t m_dataViewSize;
  const uint8_t* m_pParsView;
  size_t m_parsViewSize;
  quilex::server::DataMappingHeader m_header;  // copy taken at open; recordsWritten is the read cursor
  int32_t m_iClientType;

 private:
  template <class Element>
  void ReadStructures(int* n, Element* records, int* extra, int* skipped);
  void StoreWords14And15(int* word14, int* word15);
  // Plans one read of up to n records against a copy of the cursor (the
  // caller takes the copy over only when it delivers); false, with the error
  // reported, when the server's count is bad.
  bool PlanRead(int n, quilex::RingPlan& plan, int32_t& cursor);
  void NoteLastStamp();
  // The stamp of record m_iStampCursor - 1 (-1: none); taken for the cursor
  // whenever it moves.
  int64_t m_llLastStamp = -1;
  int32_t m_iStampCursor = -1;
  void CopyName(const char* stored, size_t storedSize, char* name);
};

// The process's current client, or nullptr.
extern CClient* g_pClient;

// Opens a client, replacing any open one (ClientLink.cpp).
int StartClient(int clientType, HWND statusList, HWND clientWindow);
