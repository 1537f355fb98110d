/*
 * Checks that both input files and the batch file exist, announces the download, then runs the
 * batch file through RunProcessAndWait and blocks until it ends. A failed step shows an error box
 * and returns FALSE.
 */
#include "loader.h"

#include <platform/debug.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "kmb2glue.h"
#include "reportlog.h"

const char* const CLoader::kBatchFile = "flash_over_jtag.bat ";

namespace {
// Windows ignores trailing blanks of a file name; so does this test.
bool FileExists(const CString& name) {
  // kBatchFile ends in a blank, and stat would take that blank as part of the name. A name of
  // blanks alone counts as missing.
  CString trimmed(name);
  trimmed.TrimRight(' ');
  struct stat st;
  return !trimmed.IsEmpty() && stat(trimmed, &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

CLoader::CLoader() = default;
CLoader::~CLoader() = default;

BOOL CLoader::LoadKmb2(const CString& sFile, const CString& cfgFile, int port) {
  CString portText;
  // Hexadecimal without a prefix: port 0x378 gives "378" and later the argument "-p0x378".
  portText.Format("%x", port);
  for (const CString& name : {sFile, cfgFile, CString(kBatchFile)}) {
    if (!FileExists(name)) {
      CString text;
      text.Format("FAILURE: File does not exist: %s", name.GetString());
      ErrorBox(text);
      return FALSE;
    }
  }
  // This joined line is only written to the debug output; the process gets argv.
  CString cmdLine = CString(kBatchFile) + cfgFile + " " + sFile + " -p0x" + portText;
  quilex::DebugPrintf("\nparm_cmdline = %s\n", cmdLine.GetString());
  InfoBox("Will now create Command Window and then run the Motorola Download Program");

  // The names go to the batch file as separate arguments; no command
  // interpreter ever parses them.
  std::vector<std::string> argv = {"flash_over_jtag.bat", cfgFile.str(), sFile.str(), "-p0x" + portText.str()};
  if (!quilex::kmb2::RunProcessAndWait(argv)) {
    OutputDebugString("CreateProcess failed.");
    ErrorBox("FAILURE: Could not create DOS Window!! Check tht location of all files and programs are correct.");
    return FALSE;
  }
  quilex::DebugPrintf("In LoadKmb2 where , %s, %s, %d \n", sFile.GetString(), cfgFile.GetString(), port);
  return TRUE;
}
