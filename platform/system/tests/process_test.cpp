/*
 * Checks starting, watching and ending processes, listing them, loading modules, changing the
 * current directory and opening documents, against real child processes and files. Small shell
 * scripts stand in for the programs started; they write down what they were given, and the tests
 * read that record back. Environment variables, module paths, the process list provider and the
 * current directory belong to the whole test process, so a test that changes one puts it back or
 * clears it.
 */
#include <platform/process.h>
#include <platform/testing/session.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using quilex::testing::SessionTest;

// A file that cannot be opened reads as an empty string, so a record that was never written shows
// up as a failed comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteScript(const std::string& path, const std::string& body) {
  // The stream is a temporary and closes at the end of this statement. The script must be closed
  // before it is started, as Linux refuses to run a file still open for writing.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

class Processes : public SessionTest {};

TEST(CommandLines, SplitLikeTheProgramsExpect) {
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    V words;
  };
  // Backslashes count as escapes only before a double quote: two and a quote give one backslash
  // and open a quoted part, one and a quote give a plain quote character, and those in
  // C:\dir\x.exe stay as they are. An empty line has no words at all.
  const Case cases[] = {
      {"flash_over_jtag.bat cfg S -p0x378", {"flash_over_jtag.bat", "cfg", "S", "-p0x378"}},
      {"  a\t b  ", {"a", "b"}},
      {"\"/srv/Quilex Server/server\" /Automation", {"/srv/Quilex Server/server", "/Automation"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\"b", {"a\"b"}},
      {"C:\\dir\\x.exe", {"C:\\dir\\x.exe"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(quilex::SplitCommandLine(c.line), c.words) << c.line;
}

TEST_F(Processes, ScriptsRunWithExactArgumentsAndTheirExitCode) {
  std::string dir = temp_dir();
  WriteScript(dir + "/flash_over_jtag.bat",
              "for a in \"$@\"; do echo \"$a\"; done > args.log\npwd >> args.log\nexit 3\n");
  // An array and not a literal, as CreateProcess takes a writable command line. A shell would act
  // on the semicolon, the bar, $HOME and the single quotes; here they must reach the script
  // unchanged.
  char line[] = "flash_over_jtag.bat \"my cfg;rm -rf x\" 'S' $HOME|x -p0x378";
  STARTUPINFO si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 3u);
  // One line for each argument, then the script's own working directory, which must be the one
  // passed to CreateProcess.
  EXPECT_EQ(ReadFile(dir + "/args.log"), "my cfg;rm -rf x\n'S'\n$HOME|x\n-p0x378\n" + dir + "\n");
  EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  char missing[] = "nothing_here.bat a";
  // A program that cannot be found fails the call itself, with no child left to report it through
  // an exit code.
  EXPECT_FALSE(CreateProcess(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  char no_program[] = "/no/such/program x";
  EXPECT_FALSE(CreateProcess(nullptr, no_program, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(Processes, WaitTerminateAndExeNames) {
  STARTUPINFO si{};
  PROCESS_INFORMATION pi{};
  char sleeper[] = "sleep.exe 30";  // no sleep.exe on PATH: runs sleep
  ASSERT_TRUE(CreateProcess(nullptr, sleeper, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 9));
  // The thread handle is signalled by the end of the process too, so either handle can be waited
  // on.
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 60000), WAIT_OBJECT_0);  // the time-out ends a hang
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 9u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  // The words are passed as a list, so "exit 5" stays one argument without any quoting.
  HANDLE h = quilex::SpawnProcess({"sh", "-c", "exit 5"});
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  GetExitCodeProcess(h, &code);
  EXPECT_EQ(code, 5u);
  CloseHandle(h);
}

TEST(Snapshot, ListsProcessesByProgramName) {
  // (pid, program name) of every entry.
  auto list = [] {
    std::vector<std::pair<DWORD, std::string>> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe;
    // The size must be set before the first call, which uses it to tell which struct it fills.
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
      out.emplace_back(pe.th32ProcessID, pe.szExeFile);
    // The loop ends on FALSE both at the end of the list and on a failure; only the last error
    // tells them apart.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    CloseHandle(snap);
    return out;
  };
  // The name has 21 characters, more than the 15 Linux keeps as a process's short name, so a list
  // built from short names would not hold this entry.
  auto mine = std::make_pair(GetCurrentProcessId(), std::string("platform_system_tests"));
  auto all = list();
  EXPECT_NE(std::find(all.begin(), all.end(), mine), all.end());
  quilex::SetProcessListProvider([] {
    return std::vector<quilex::ProcessRecord>{{10, 1, 1, "init"}, {77, 1, 3, "vkb.exe"}};
  });
  using E = std::vector<std::pair<DWORD, std::string>>;
  // The provider's records replace the real processes entirely, in the order given.
  EXPECT_EQ(list(), (E{{10, "init"}, {77, "vkb.exe"}}));
  quilex::SetProcessListProvider(nullptr);
}

class Modules : public SessionTest {
 protected:
  // Runs even when an ASSERT leaves the test early, so no module setting reaches the next test.
  void TearDown() override {
    quilex::ClearModulePaths();
    unsetenv("QUILEX_MODULE_NIDAQ32_DLL");
    unsetenv("QUILEX_MODULE_PATH");
    SessionTest::TearDown();
  }
};

TEST_F(Modules, NamesMapToProjectModules) {
  using Answer = int (*)(int);
  // Each way of finding the module goes through this check. An ASSERT in here leaves only the
  // lambda, so the ways after it are still tried.
  auto check = [](HMODULE m) {
    ASSERT_NE(m, nullptr);
    auto f = reinterpret_cast<Answer>(GetProcAddress(m, "QuilexTestAnswer"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f(1), 42);
    EXPECT_EQ(GetProcAddress(m, "DIG_Block_Out"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    char path[4096];
    EXPECT_GT(GetModuleFileName(m, path, sizeof path), 0u);
    EXPECT_TRUE(FreeLibrary(m));
  };
  SetLastError(0);
  EXPECT_EQ(LoadLibrary("nidaq32.dll"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);

  // Set in upper case and loaded in lower case: the case of a module name does not matter. Each
  // setting is cleared before the next is tried, so that one alone can have found the module.
  quilex::SetModulePath("NIDAQ32.DLL", QUILEX_TEST_MODULE);
  check(LoadLibrary("nidaq32.dll"));
  quilex::ClearModulePaths();
  // The variable's name is made from the module's: upper case, with the dot as an underscore.
  setenv("QUILEX_MODULE_NIDAQ32_DLL", QUILEX_TEST_MODULE, 1);
  check(LoadLibrary("nidaq32.dll"));
  unsetenv("QUILEX_MODULE_NIDAQ32_DLL");
  std::string dir = temp_dir() + "/modules";
  mkdir(dir.c_str(), 0700);
  // In a search folder nidaq32.dll is looked for as libnidaq32.so. The folder listed first does
  // not exist and must be passed over.
  ASSERT_EQ(symlink(QUILEX_TEST_MODULE, (dir + "/libnidaq32.so").c_str()), 0);
  setenv("QUILEX_MODULE_PATH", ("/nonexistent:" + dir).c_str(), 1);
  check(LoadLibrary("NIDAQ32.dll"));

  // Modules the layer stands in for load without functions.
  HMODULE rich = LoadLibrary("RICHED32.DLL");
  EXPECT_NE(rich, nullptr);
  EXPECT_EQ(GetProcAddress(rich, "anything"), nullptr);
  EXPECT_TRUE(FreeLibrary(rich));
  // An address that no LoadLibrary returned is refused.
  EXPECT_FALSE(FreeLibrary((HMODULE)(void*)&dir));
}

TEST(ModuleFileName, IsTheProgramPathAndCutsToTheBuffer) {
  char path[4096];
  DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  std::string full(path, n);
  EXPECT_EQ(full.substr(full.rfind('/') + 1), "platform_system_tests");
  char small[8];
  // A cut path answers the buffer's size, 8, and not the 7 characters that were stored before the
  // terminating zero.
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 8u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), full.substr(0, 7));
}

TEST_F(Processes, CurrentDirectoryChangesAndReports) {
  char old[4096];
  ASSERT_GT(GetCurrentDirectory(sizeof old, old), 0u);
  ASSERT_TRUE(SetCurrentDirectory(temp_dir().c_str()));
  char now[4096];
  DWORD n = GetCurrentDirectory(sizeof now, now);
  EXPECT_EQ(std::string(now, n), temp_dir());
  // With too small a buffer the answer counts the terminating zero, with a large enough one it
  // does not: hence n + 1 against n.
  EXPECT_EQ(GetCurrentDirectory(3, now), n + 1);  // the size needed
  EXPECT_FALSE(SetCurrentDirectory((temp_dir() + "/missing").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  SetCurrentDirectory(old);
}

TEST_F(Processes, ShellOpenUsesTheOpenerWithoutAShell) {
  std::string dir = temp_dir();
  std::string log = dir + "/opened.log";
  // The record is written under another name and then renamed, so once the log exists it is
  // complete and the wait below cannot read half of it.
  WriteScript(dir + "/opener", "printf '%s\\n' \"$@\" > " + log + ".tmp && mv " + log + ".tmp " + log + "\n");
  setenv("QUILEX_OPENER", (dir + "/opener").c_str(), 1);
  // A shell would split this name at the space and the semicolon and run $(x); the opener must get
  // it as one argument.
  std::string doc = dir + "/Sorvane Guide;$(x).pdf";
  std::ofstream(doc) << "%PDF";
  // ShellExecute answers a number above 32 for success and an error code up to 32 otherwise.
  EXPECT_GT((INT_PTR)ShellExecute(nullptr, "open", doc.c_str(), nullptr, nullptr, SW_SHOWNORMAL), 32);
  // The opener is not waited for: wait (in real time) for its record.
  for (int i = 0; i < 6000 && access(log.c_str(), F_OK) != 0; ++i) usleep(10000);  // the bound ends a hang
  EXPECT_EQ(ReadFile(log), doc + "\n");
  // A missing file in a folder that exists and a missing folder have different codes.
  EXPECT_EQ((INT_PTR)ShellExecute(nullptr, "open", (dir + "/missing.pdf").c_str(), nullptr, nullptr, 1), SE_ERR_FNF);
  EXPECT_EQ((INT_PTR)ShellExecute(nullptr, "open", (dir + "/no/dir/x.pdf").c_str(), nullptr, nullptr, 1), SE_ERR_PNF);
  EXPECT_EQ((INT_PTR)ShellExecute(nullptr, "print", doc.c_str(), nullptr, nullptr, 1), SE_ERR_NOASSOC);
  setenv("QUILEX_OPENER", (dir + "/no-opener").c_str(), 1);
  // A null verb means open, so what fails here is the opener that does not exist.
  EXPECT_EQ((INT_PTR)ShellExecute(nullptr, nullptr, doc.c_str(), nullptr, nullptr, 1), SE_ERR_NOASSOC);
  unsetenv("QUILEX_OPENER");
}

}  // namespace
