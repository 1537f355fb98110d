#include <kmb2utility/swutilitysettings.h>

#include <platform/debug.h>

#include <kmb2utility/loader.h>
#include <kmb2utility/reportlog.h>

namespace {
const char kDefaultSFile[] = "KMB1.01.s";
const char kDefaultCfgFile[] = "KMB1.01.cfg";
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
  if (m_fileSettings.Open(m_strSettingsFile, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) {
    ErrorBox("Couldn't open the KMB2Utility.ini file. Will create KMB2Utility.ini file.");
    try {
      CArchive ar(&m_fileSettings, CArchive::store);
      ar << m_strSFile << m_strCfgFile;
      ar.Close();
    } catch (CException* e) {
      e->Delete();
      m_fileSettings.Abort();
    }
  }
}

void CSwUtilitySettings::SaveSettings() {
  // The file closes at every save; a later Exit of the same dialog must still
  // keep the names chosen since.
  if (!m_fileSettings.IsOpen() &&
      !m_fileSettings.Open(m_strSettingsFile, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary))
    return;
  try {
    m_fileSettings.SeekToBegin();
    CArchive ar(&m_fileSettings, CArchive::store);
    ar << m_strSFile << m_strCfgFile;
    ar.Close();
    // Shorter names than before must not leave the old tail behind.
    m_fileSettings.SetLength(m_fileSettings.GetPosition());
    m_fileSettings.Close();
  } catch (CException* e) {
    e->Delete();
    m_fileSettings.Abort();
    ErrorBox("Couldn't write the KMB2Utility.ini file.");
  }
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
