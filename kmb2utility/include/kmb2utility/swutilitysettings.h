// The firmware download's settings: the S-record file and the flash
// configuration file, kept in KMB2Utility.ini in the current directory as an
// archive of the two names.  The file stays open from loading to saving.
#pragma once

#include <platform/core.h>

class CSwUtilitySettings {
 public:
  CSwUtilitySettings();
  ~CSwUtilitySettings();

  void LoadSettings();
  void SaveSettings();
  BOOL IsSettingsFileOpen() const { return m_fileSettings.IsOpen(); }

  CString m_strSFile;
  CString m_strCfgFile;
  CString m_strSettingsFile;
  CFile m_fileSettings;
};

// The checks Execute makes on the two names before it hands them to the
// download batch file: a blank, or a character a command interpreter would
// act on, refuses the name with an error box.  Returns TRUE when both pass.
BOOL CheckDownloadNames(const CString& sFile, const CString& cfgFile);

class CLoader;
// Execute of the download dialog with the texts of its two edits: the names
// are checked, and with the download selected both go to the batch file with
// the first parallel port (0x378).  TRUE when the batch file ran.
BOOL ExecuteDownload(CLoader& loader, const CString& sText, const CString& cfgText, BOOL downloadSelected);
