/*
 * Stands in for the client's link to the server, keeping everything in memory. Blocks the client
 * sends are appended to a list, and the two mappings are byte vectors that a test fills before
 * StartClient, since Connect registers and then opens them at once. Commands pass from SendCommand
 * through SendCommandSized to SendCopyData, which fails when the server is marked dead.
 */
#include "FakeLink.h"

#include "Client.h"
#include "RingReader.h"

#include <cstring>

using namespace quilex::server;

namespace fake {
std::vector<SentBlock> sent;
bool serverAlive = true;
int debugLines = 0;
// An open client points straight into this vector and pars, so neither may be resized while it
// lives.
std::vector<uint8_t> data;
std::vector<uint8_t> pars;

void Reset() {
  // Must come before the clear, because the destructor sends a close block.
  delete g_pClient;
  g_pClient = nullptr;
  sent.clear();
  serverAlive = true;
  debugLines = 0;
  data.clear();
  pars.clear();
}
}  // namespace fake

CClient::~CClient() {
  ClearBlock();
  m_command.word[0] = kCmdClose;
  m_command.word[1] = int32_t(HwndToValue(m_hStatusList));
  m_command.word[2] = int32_t(HwndToValue(m_hClientWnd));
  SendCommand(-1);
}

int CClient::Connect() {
  ClearBlock();
  m_command.word[0] = kCmdRegister;
  m_command.word[1] = m_iClientType;
  m_command.word[2] = int32_t(HwndToValue(m_hClientWnd));
  m_command.word[3] = int32_t(HwndToValue(m_hStatusList));
  char error[64];
  SendCopyData(&m_command, kCommandBytes, error);
  return OpenMappings();
}

int CClient::OpenMappings() {
  if (fake::data.empty()) return ReportError("Cannot open MMF: error 2");
  DataMappingHeader h;
  std::memcpy(&h, fake::data.data(), sizeof h);
  if (quilex::CheckDataHeader(h, fake::data.size())) return ReportError("bad header");
  m_pDataView = fake::data.data();
  m_dataViewSize = fake::data.size();
  m_header = h;
  // The data view is already set here, so this failure leaves a client with records but no
  // parameter view.
  if (fake::pars.size() < kParameterMappingSize) return ReportError("Cannot open pars MMF: error 2");
  m_pParsView = fake::pars.data();
  m_parsViewSize = fake::pars.size();
  return 1;
}

void CClient::AddStatusText(LPCSTR) {}

int CClient::ReportError(LPCSTR) {
  // Only a client's first two errors are counted.
  if (m_iErrorReports < 2) {
    ++m_iErrorReports;
    ++fake::debugLines;
  }
  return 0;
}

int CClient::SendCopyData(const void* block, int size, char* errorText) {
  if (!fake::serverAlive) {
    strcpy(errorText, "Cannot send command to server");
    return 0;
  }
  const uint8_t* b = static_cast<const uint8_t*>(block);
  fake::sent.push_back({kCommandCopyData, std::vector<uint8_t>(b, b + size)});
  return 1;
}

int CClient::SendCommand(int mode) {
  // Other modes, such as the destructor's -1, send the block as prepared.
  if (mode == 0) {
    ClearBlock();
    m_command.word[1] = 12345;
  } else if (mode == 1) {
    ClearBlock();
    m_command.word[0] = 1;
  }
  return SendCommandSized(kCommandBytes);
}

int CClient::SendCommandSized(int size) {
  char error[64];
  if (SendCopyData(&m_command, size, error)) return 1;
  return ReportError(error);
}

int StartClient(int clientType, HWND statusList, HWND clientWindow) {
  delete g_pClient;
  g_pClient = new CClient;
  g_pClient->m_hStatusList = statusList;
  g_pClient->m_hClientWnd = clientWindow;
  g_pClient->m_iClientType = clientType;
  g_pClient->m_hServer = HwndFromValue(42);
  return g_pClient->Connect();
}
