// Stand-in for the server link while the platform's mappings and windows are
// not built: every open fails, so every export gives its no-client result.
#include "Client.h"

CClient::~CClient() = default;
int CClient::Connect() { return 0; }
int CClient::OpenMappings() { return 0; }
void CClient::AddStatusText(LPCSTR) {}
int CClient::ReportError(LPCSTR) { return 0; }
int CClient::SendCopyData(const void*, int, char*) { return 0; }
int CClient::SendCommand(int) { return 0; }
int CClient::SendCommandSized(int) { return 0; }
int StartClient(int, HWND, HWND) { return 0; }
