// Processes, the process snapshot, modules loaded at run time, opening
// documents with the desktop's program, and the program's own path.
#pragma once

#include <platform/errors.h>
#include <platform/registry.h>  // SECURITY_ATTRIBUTES
#include <platform/sync.h>
#include <platform/types.h>

#include <functional>
#include <string>
#include <vector>

// ---- processes ----------------------------------------------------------------------------
struct STARTUPINFO {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
typedef STARTUPINFO* LPSTARTUPINFO;
typedef STARTUPINFO STARTUPINFOA;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

#define CREATE_NEW_CONSOLE 0x00000010u
#define CREATE_NO_WINDOW 0x08000000u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define DETACHED_PROCESS 0x00000008u
#define STARTF_USESHOWWINDOW 0x00000001u

// Starts a program without a shell.  The command line is split into words
// (blanks separate, double quotes group, a backslash before a quote escapes
// it); the first word names the program unless lpApplicationName does.  A
// program ending in ".bat" or ".cmd" is a shell script: /bin/sh runs that
// file with the other words as its arguments (the words are never parsed by
// a shell).  A program "x.exe" that does not exist runs "x" when that
// exists.  Programs without a folder are looked up on PATH.  The process
// handle is signalled when the process ends; the thread handle names the
// same process.
BOOL CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                   LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                   LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFO lpStartupInfo,
                   LPPROCESS_INFORMATION lpProcessInformation);
#define CreateProcessA CreateProcess
// STILL_ACTIVE while it runs; the exit status when it exited; the code given
// to TerminateProcess; 128 + the signal number when a signal ended it.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
DWORD GetProcessId(HANDLE hProcess);

// The process's current folder (shared by all its threads).  The result of
// GetCurrentDirectory is the length copied, or the size needed (with the
// terminating zero) when the buffer is too small.
BOOL SetCurrentDirectory(LPCSTR lpPathName);
DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer);
#define SetCurrentDirectoryA SetCurrentDirectory
#define GetCurrentDirectoryA GetCurrentDirectory

namespace quilex {
// Splits a command line into words as CreateProcess does.
std::vector<std::string> SplitCommandLine(const std::string& command_line);
// Starts argv[0] with the arguments argv[1..] (no shell, no splitting).
// Returns the process handle, or NULL with the last error set.
HANDLE SpawnProcess(const std::vector<std::string>& argv, const char* working_dir = nullptr,
                    DWORD* process_id = nullptr);
}  // namespace quilex

// ---- the process snapshot ------------------------------------------------------------------
#define TH32CS_SNAPPROCESS 0x00000002u
struct PROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];
};
typedef PROCESSENTRY32* LPPROCESSENTRY32;
typedef PROCESSENTRY32 PROCESSENTRY32A;

// A snapshot of the running processes (from /proc).  szExeFile is the file
// name of the program (without its folder).
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);

namespace quilex {
struct ProcessRecord {
  DWORD pid = 0;
  DWORD parent_pid = 0;
  DWORD threads = 0;
  std::string exe_name;
};
// The running processes as the snapshot sees them.
std::vector<ProcessRecord> ListProcesses();
// Replaces the source of the snapshot (tests); nullptr restores /proc.
void SetProcessListProvider(std::function<std::vector<ProcessRecord>()> provider);
}  // namespace quilex

// ---- modules ------------------------------------------------------------------------------
// A function of any type: cast it to the one it has.
typedef void (*FARPROC)(void);

// Loads a module by its name.  "name.dll" is looked for as, in this order: a
// path registered with quilex::SetModulePath; the environment variable
// QUILEX_MODULE_<NAME>_<EXT> (upper case, other characters '_', e.g.
// QUILEX_MODULE_NIDAQ32_DLL); lib<name>.so (lower case) in the folders of
// QUILEX_MODULE_PATH, then beside the program; then the name itself as the
// dynamic loader finds it.  Modules whose work the layer does itself
// (riched32.dll ...) load as a handle without functions.
HMODULE LoadLibrary(LPCSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
#define LoadLibraryA LoadLibrary
// The full path of the program (hModule NULL) or of a loaded module.  A
// buffer too small gets the path cut to nSize - 1 characters and
// ERROR_INSUFFICIENT_BUFFER; the result is the number of characters copied.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
#define GetModuleFileNameA GetModuleFileName

namespace quilex {
// Maps a module name ("nidaq32.dll", compared without case) to a file.
void SetModulePath(const std::string& module_name, const std::string& path);
void ClearModulePaths();
}  // namespace quilex

// ---- opening documents ------------------------------------------------------------------
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// "open" (or a null verb) hands the file or address to the desktop's opener
// (xdg-open, or the program named by QUILEX_OPENER), started without a shell
// and not waited for.  Returns a value above 32 on success, else SE_ERR_FNF
// (no such file), SE_ERR_PNF (no such folder) or SE_ERR_NOASSOC (another
// verb, or no opener could be started).
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                       INT nShowCmd);
#define ShellExecuteA ShellExecute
