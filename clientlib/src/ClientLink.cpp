// Reaching the server: the registry values, starting the server, the two
// mappings and the command messages.
#include "Client.h"
#include "CommandLine.h"
#include "RingReader.h"

#include <algorithm>

#include <platform/clock.h>
#include <platform/debug.h>
#include <platform/mapping.h>
#if __has_include(<platform/process.h>)
#include <platform/process.h>
// Selects CreateProcessA in StartServerProcess; without the header that function uses posix_spawn.
#define QUILCLIENT_HAVE_CREATEPROCESS 1
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif
#include <platform/registry.h>
#include <platform/sync.h>
#include <platform/winuser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace quilex::server;

namespace {

// Every registry value read lands here; valid until the next read.
char g_registryBuffer[1024];

// Finds or starts the server, registers the client with it and maps its two shared memory areas.
// StartClient reads the window handle from the registry, launches the server if no live window
// answers to it, and passes on to Connect, which sends the register command and calls
// OpenMappings. Commands leave through SendCopyData as synchronous messages, and failures end in
// ReportError. Registry reads share one buffer, so a value has to be used or copied before the
// next read. The destructor tells the server goodbye before it releases the views.
HKEY OpenServerRegistryRoot() {
  HKEY software = nullptr, quilex = nullptr, server = nullptr;
  const REGSAM access = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, access, &software) != ERROR_SUCCESS) return nullptr;
  if (RegCreateKeyEx(software, "Quilex", 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &quilex, nullptr) ==
      ERROR_SUCCESS) {
    if (RegCreateKeyEx(quilex, "Server", 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &server, nullptr) !=
        ERROR_SUCCESS)
      server = nullptr;
    RegCloseKey(quilex);
  }
  RegCloseKey(software);
  return server;
}

// Creates the section when it is absent, so a mere read can leave an empty key behind. The caller
// closes the returned key; the root is closed here, which does not affect its child.
HKEY OpenServerRegistrySection(const char* section) {
  HKEY root = OpenServerRegistryRoot();
  if (!root) return nullptr;
  HKEY key = nullptr;
  if (RegCreateKeyEx(root, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                     nullptr, &key, nullptr) != ERROR_SUCCESS)
    key = nullptr;
  RegCloseKey(root);
  return key;
}

// A string value, or the default when it is missing, not a string, or does
// not fit the buffer with its terminator.
const char* ReadServerRegistryValue(const char* section, const char* name, const char* defaultText) {
  HKEY key = OpenServerRegistrySection(section);
  if (!key) return defaultText;
  DWORD type = 0, size = 0;
  const char* result = defaultText;
  // The first query asks only for type and size, so a value too large for the buffer is turned
  // down before any of it is copied.
  if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
      size <= sizeof g_registryBuffer) {
    DWORD got = sizeof g_registryBuffer;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(g_registryBuffer), &got) == ERROR_SUCCESS &&
        type == REG_SZ) {
      // Registry strings may be stored without a terminator, so one is always added; a value
      // filling all 1024 bytes has its last byte overwritten.
      g_registryBuffer[got < sizeof g_registryBuffer ? got : sizeof g_registryBuffer - 1] = 0;
      result = g_registryBuffer;
    }
  }
  RegCloseKey(key);
  return result;
}

// The decimal window handle of a "Handle" value; none for anything that is
// not a decimal number of 32 bits.
HWND ParseWindow(const char* text) {
  if (!text || !*text) return nullptr;
  char* end = nullptr;
  // A number too large for 64 bits comes back as the maximum and fails the range test below;
  // trailing text such as in "12ab" leaves end on the 'a' and is refused too.
  const unsigned long long v = strtoull(text, &end, 10);
  if (*end || text[0] == '-' || text[0] == '+' || v > 0xFFFFFFFFull) return nullptr;
  return HwndFromValue(uint32_t(v));
}

// Starts the server with the one argument "/Automation"; the path stays one
// argument even with blanks in it.
bool StartServerProcess(const char* path) {
#ifdef QUILCLIENT_HAVE_CREATEPROCESS
  // Quoted by the splitter's own rule, so that the path stays one word.
  std::string line = quilex::ServerCommandLine(path, kAutomationArgument);
  // CreateProcessA takes a writable, zero-terminated command line, hence the copy into a vector.
  std::vector<char> commandLine(line.begin(), line.end());
  commandLine.push_back(0);
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  // Closing the two handles only gives up this process's references; the server goes on running.
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  return true;
#else
  // Arguments are passed separately here, so the path needs no quoting.
  char* argv[] = {const_cast<char*>(path), const_cast<char*>(kAutomationArgument), nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, path, nullptr, nullptr, argv, environ) == 0;
#endif
}

// Client deleted, pointer cleared: the failed start.
int FailStart() {
  CClient* c = g_pClient;
  // Cleared before the delete, so that anything running while the destructor sends its messages
  // finds no client.
  g_pClient = nullptr;
  delete c;
  return 0;
}

}  // namespace

// Also runs after a failed start. With no live server window the close command is only reported as
// an error, and the release of handles and views goes on.
CClient::~CClient() {
  ClearBlock();
  m_command.word[0] = kCmdClose;
  m_command.word[1] = int32_t(HwndToValue(m_hStatusList));
  m_command.word[2] = int32_t(HwndToValue(m_hClientWnd));
  SendCommand(-1);
  if (m_hDataMapping) CloseHandle(m_hDataMapping);
  if (m_hParsMapping) CloseHandle(m_hParsMapping);
  if (m_pDataView) UnmapViewOfFile(m_pDataView);
  if (m_pParsView) UnmapViewOfFile(m_pParsView);
}

void CClient::AddStatusText(LPCSTR text) {
#ifdef LB_ADDSTRING
  // SendMessage returns only after the list has handled the text, so callers may pass a local
  // buffer.
  if (m_hStatusList && IsWindow(m_hStatusList)) SendMessage(m_hStatusList, LB_ADDSTRING, 0, LPARAM(text));
#else
  (void)text;
#endif
}

// Returns 0 in every case, so that a failing function can report and return in one statement.
// Without a live list, a fixed line goes to the debugger output, at most twice per client.
int CClient::ReportError(LPCSTR text) {
  if (m_hStatusList && IsWindow(m_hStatusList)) {
    AddStatusText(text);
  } else if (m_iErrorReports < 2) {
    OutputDebugStringA("**** QuilClient error ****\n");
    ++m_iErrorReports;
  }
  return 0;
}

int CClient::SendCopyData(const void* block, int size, char* errorText) {
  if (!m_hServer || !IsWindow(m_hServer)) {
    // errorText must hold 30 bytes, terminator included; it is written only on failure.
    strcpy(errorText, "Cannot send command to server");
    return 0;
  }
  COPYDATASTRUCT cds;
  cds.dwData = kCommandCopyData;
  cds.cbData = DWORD(size);
  cds.lpData = const_cast<void*>(block);
  // WM_COPYDATA has to be sent, not posted, because the block must stay valid while the receiver
  // reads it. The receiver's answer is not looked at, so 1 means sent, not accepted.
  SendMessageA(m_hServer, WM_COPYDATA, 0, LPARAM(&cds));
  return 1;
}

// Modes 0 and 1 rebuild the block themselves; any other value, such as the builders' -1, sends it
// just as it stands.
int CClient::SendCommand(int mode) {
  if (mode == 0) {
    ClearBlock();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    m_command.word[0] = kCmdKeepAlive;
    m_command.word[1] = int32_t(counter.u.LowPart);
  } else if (mode == 1) {
    ClearBlock();
    m_command.word[0] = kCmdRegister;
  }
  return SendCommandSized(kCommandBytes);
}

int CClient::SendCommandSized(int size) {
  char error[256];
  // The size is capped at the block, so a larger request cannot read past m_command.
  if (SendCopyData(&m_command, std::min(size, int(sizeof m_command)), error)) return 1;
  return ReportError(error);
}

int CClient::Connect() {
  ClearBlock();
  m_command.word[0] = kCmdRegister;
  m_command.word[1] = m_iClientType;
  m_command.word[2] = int32_t(HwndToValue(m_hClientWnd));
  m_command.word[3] = int32_t(HwndToValue(m_hStatusList));
  char error[256];
  // A failed send does not end the connection attempt; the result depends on the mappings alone.
  SendCopyData(&m_command, kCommandBytes, error);
  strcpy(m_szDataMappingName, kDataMappingName);
  strcpy(m_szParsMappingName, kParameterMappingName);
  return OpenMappings();
}

int CClient::OpenMappings() {
  char text[256];
  m_hDataMapping = OpenFileMappingA(FILE_MAP_READ, FALSE, m_szDataMappingName);
  if (!m_hDataMapping) {
    snprintf(text, sizeof text, "Cannot open MMF: error %d", int(GetLastError()));
    return ReportError(text);
  }
  m_pDataView = static_cast<const uint8_t*>(MapViewOfFile(m_hDataMapping, FILE_MAP_READ, 0, 0, 0));
  if (!m_pDataView) {
    snprintf(text, sizeof text, "Cannot map MMF: error %d", int(GetLastError()));
    return ReportError(text);
  }
  m_dataViewSize = quilex::ViewSize(m_pDataView);
  DataMappingHeader header{};
  // A view too small for a header leaves the zeroed one, which is then judged like any other.
  if (m_dataViewSize >= sizeof header) std::memcpy(&header, m_pDataView, sizeof header);
  if (const char* why = quilex::CheckDataHeader(header, m_dataViewSize)) {
    // A ring that cannot be read safely counts as no ring at all.
    snprintf(text, sizeof text, "Invalid MMF: %s", why);
    UnmapViewOfFile(m_pDataView);
    // With the pointer cleared, later data calls return zero records instead of reading the
    // refused ring.
    m_pDataView = nullptr;
    m_dataViewSize = 0;
    return ReportError(text);
  }
  // The copied count becomes the read cursor, so the client starts with records written after this
  // point.
  m_header = header;
  NoteLastStamp();
  snprintf(text, sizeof text, "MMF: version: %d size: %d", header.version, header.size);
  AddStatusText(text);

  m_hParsMapping = OpenFileMappingA(FILE_MAP_READ, FALSE, m_szParsMappingName);
  if (!m_hParsMapping) {
    snprintf(text, sizeof text, "Cannot open pars MMF: error %d", int(GetLastError()));
    // The ring stays open when the parameters fail, so data calls can still work although 0 is
    // returned.
    return ReportError(text);
  }
  m_pParsView = static_cast<const uint8_t*>(MapViewOfFile(m_hParsMapping, FILE_MAP_READ, 0, 0, 0));
  if (!m_pParsView) {
    snprintf(text, sizeof text, "Cannot map pars MMF: error %d", int(GetLastError()));
    return ReportError(text);
  }
  m_parsViewSize = quilex::ViewSize(m_pParsView);
  // The parameter getters do not check their offsets against the view's size, so a short view has
  // to be refused here.
  if (m_parsViewSize < kParameterMappingSize) {
    snprintf(text, sizeof text, "Invalid pars MMF: %zu bytes", m_parsViewSize);
    UnmapViewOfFile(m_pParsView);
    m_pParsView = nullptr;
    m_parsViewSize = 0;
    return ReportError(text);
  }
  return 1;
}

int StartClient(int clientType, HWND statusList, HWND clientWindow) {
  if (g_pClient) {
    // The old client is destroyed first, so its close command goes out before the new client
    // registers.
    CClient* old = g_pClient;
    g_pClient = nullptr;
    delete old;
  }
  g_pClient = new (std::nothrow) CClient;
  if (!g_pClient) return 0;
  CClient& c = *g_pClient;
  c.m_hStatusList = statusList;
  c.m_hClientWnd = clientWindow;
  c.m_iClientType = clientType;

  const char* handle = ReadServerRegistryValue(kRegistrySection, kHandleValue, "0");
  if (strcmp(handle, "0") != 0) {
    c.m_hServer = ParseWindow(handle);
    // A handle left by a server that is gone fails IsWindow and falls through to starting a new
    // one. Connect's result is returned as it is, and the client stays in place even when it is 0.
    if (c.m_hServer && IsWindow(c.m_hServer)) return c.Connect();
  }
  c.AddStatusText("Trying to start the server ...");
  const char* stored = ReadServerRegistryValue(kRegistrySection, kPathValue, "");
  char path[sizeof g_registryBuffer];
  // Copied because the next registry read reuses the buffer; both have the same size, so nothing
  // is cut.
  snprintf(path, sizeof path, "%s", stored);
  if (!*path) {
    c.AddStatusText("Could not find server path");
    return FailStart();
  }
  c.AddStatusText(path);
  // Matches anywhere in the path, folder names included, and with exact case. Such a server is
  // never launched from here.
  if (strstr(path, "Tessaro")) {
    c.AddStatusText("Please start the server first");
    return FailStart();
  }
  if (!StartServerProcess(path)) {
    c.AddStatusText("Could not start the server");
    return FailStart();
  }
  // One fixed wait of three seconds for the server to publish its handle; the registry is then
  // read once more, without further retries.
  Sleep(3000);
  handle = ReadServerRegistryValue(kRegistrySection, kHandleValue, "0");
  if (strcmp(handle, "0") == 0) {
    // Nothing published yet: the opening succeeds only if the mappings are there.
    return c.Connect();
  }
  c.m_hServer = ParseWindow(handle);
  if (c.m_hServer && IsWindow(c.m_hServer)) return c.Connect();
  c.AddStatusText("Could not find the server window");
  return FailStart();
}
