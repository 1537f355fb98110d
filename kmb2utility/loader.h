// Hands new link firmware to the download batch file flash_over_jtag.bat:
// the flash configuration file, the S-record file and the parallel-port
// address are its three arguments, and the utility waits until it has ended.
#pragma once

#include <platform/core.h>

class CLoader {
 public:
  CLoader();
  ~CLoader();
  CLoader(const CLoader&) = delete;
  CLoader& operator=(const CLoader&) = delete;

  // Returns TRUE when the batch file ran (whatever it did); FALSE when a file
  // is missing or the process could not be started.
  BOOL LoadKmb2(const CString& sFile, const CString& cfgFile, int port);

  static const char* const kBatchFile;  // "flash_over_jtag.bat " as on the command line
};
