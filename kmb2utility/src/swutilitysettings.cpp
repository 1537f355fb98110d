#include <kmb2utility/swutilitysettings.h>

#include <platform/debug.h>
#include <platform/namedfile.h>

#include <cstdlib>
#include <string>

#include <kmb2utility/loader.h>
#include <kmb2utility/reportlog.h>

namespace {
const char kDefaultSFile[] = "KMB1.01.s";
const char kDefaultCfgFile[] = "KMB1.01.cfg";

// The two names as the settings file holds them.
std::string Archived(const CString& sFile, const CString& cfgFile) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    ar << sFile << cfgFile;
    ar.Close();
  }
  const ULONGLONG size = mem.GetLength();
  BYTE* data = mem.Detach();
  std::string bytes(reinterpret_cast<const char*>(data), (size_t)size);
  std::free(data);
  return bytes;
}
}  // namespace

CSwUtilitySettings::CSwUtilitySettings()
    : m_strSFile(kDefaultSFile), m_strCfgFile(kDefaultCfgFile), m_strSettingsFile("KMB2Utility.ini") {}

CSwUtilitySettings::~CSwUtilitySettings() {
  if (m_fileSettings.IsOpen()) m_fileSettings.Abort();
}

void CSwUtilitySettings::LoadSettings() {
  m_strSFile = kDefaultSFile;
  m_strCfgFile = kDefaultCfgFile;
  if (m_fileSettings.IsOpen()) m_fileSettings.Close();

  if (m_fileSettings.Open(m_strSettingsFile, CFile::modeReadWrite | CFile::typeBinary)) {
    try {
      CString sFile, cfgFile;
      CArchive ar(&m_fileSettings, CArchive::load);
      ar >> sFile >> cfgFile;
      ar.Close();
      m_strSFile = sFile;
      m_strCfgFile = cfgFile;
    } catch (CException* e) {
      // A damaged file: the defaults stand, and Exit writes them back.
      e->Delete();
      ErrorBox(
          "The KMB2Utility.ini file could not be read. The default file names are used and the file will be "
          "rewritten on Exit.");
    }
    return;
  }
  // The file is created whole with the defaults, then kept open; one that
  // cannot be created leaves the defaults and nothing written.
  quilex::NamedFileWriter out;
  if (!out.Begin(m_strSettingsFile)) return;
  ErrorBox("Couldn't open the KMB2Utility.ini file. Will create KMB2Utility.ini file.");
  const std::string bytes = Archived(m_strSFile, m_strCfgFile);
  if (out.Write(bytes.data(), bytes.size()) && out.Commit())
    m_fileSettings.Open(m_strSettingsFile, CFile::modeReadWrite | CFile::typeBinary);
}

void CSwUtilitySettings::SaveSettings() {
  // Written whole: a failure keeps the file as it was.  A file that could
  // not be had at all writes nothing without a word; one that was open but
  // cannot be replaced (a full disk, a read-only file or folder) says so.
  // The file closes at every save; a later Exit of the same dialog must
  // still keep the names chosen since.
  const bool wasOpen = m_fileSettings.IsOpen() != FALSE;
  if (wasOpen) m_fileSettings.Close();
  quilex::NamedFileWriter out;
  if (!out.Begin(m_strSettingsFile)) {
    if (wasOpen) ErrorBox("Couldn't write the KMB2Utility.ini file.");
    return;
  }
  const std::string bytes = Archived(m_strSFile, m_strCfgFile);
  if (!out.Write(bytes.data(), bytes.size()) || !out.Commit()) ErrorBox("Couldn't write the KMB2Utility.ini file.");
}

BOOL CheckDownloadNames(const CString& sFile, const CString& cfgFile) {
  BOOL ok = TRUE;
  for (const CString* name : {&sFile, &cfgFile}) {
    CString text;
    if (name->Find(' ') >= 0) {
      text.Format("Error: Spaces not allowed in DOS path or filename for %s\n", name->GetString());
    } else if (name->FindOneOf("&|;<>^$`\"'%\t\r\n") >= 0) {
      // The names end up on the batch file's command line: nothing there may
      // be read as a command.
      text.Format("Error: Characters & | ; < > ^ $ ` \" ' %% not allowed in DOS path or filename for %s\n",
                  name->GetString());
    } else {
      continue;
    }
    ErrorBox(text);
    ok = FALSE;
  }
  return ok;
}

BOOL ExecuteDownload(CLoader& loader, const CString& sText, const CString& cfgText, BOOL downloadSelected) {
  BOOL namesOk = CheckDownloadNames(sText, cfgText);
  quilex::DebugPrintf("In OnBnClickedExecuteKmb2Sw set filenames = %s, %s \n", sText.GetString(), cfgText.GetString());
  if (!downloadSelected || !namesOk) return FALSE;
  OutputDebugString("Selected Download SW");
  return loader.LoadKmb2(sText, cfgText, 888);
}
