// CWinApp's shell services: the file types of its templates in the registry.
#include <platform/framework.h>
#include <platform/process.h>
#include <platform/registry.h>

#include <string>

namespace {

// Sets the default value of HKEY_CLASSES_ROOT\<key>, making the key.
void SetClassValue(const CString& key, const CString& value) {
  HKEY h = nullptr;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueEx(h, nullptr, 0, REG_SZ, (const BYTE*)(LPCTSTR)value, (DWORD)value.GetLength() + 1);
  RegCloseKey(h);
}

}  // namespace

void CWinApp::EnableShellOpen() {}

void CWinApp::RegisterShellFileTypes(BOOL bCompat) {
  char exe[4096] = {0};
  GetModuleFileName(nullptr, exe, sizeof exe - 1);
  const CString program = CString("\"") + exe + "\"";
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CString id, name, exts;
    // A template without a type id has no file type to register.
    if (!t->GetDocString(id, CDocTemplate::regFileTypeId) || id.IsEmpty()) continue;
    t->GetDocString(name, CDocTemplate::regFileTypeName);
    SetClassValue(id, name.IsEmpty() ? id : name);
    SetClassValue(id + "\\shell\\open\\command", program + " \"%1\"");
    if (bCompat) {
      SetClassValue(id + "\\shell\\print\\command", program + " /p \"%1\"");
      SetClassValue(id + "\\shell\\printto\\command", program + " /pt \"%1\" \"%2\" \"%3\" \"%4\"");
    }
    // The filter's extensions (".jrn", or ".a;.b"), each naming the type.
    t->GetDocString(exts, CDocTemplate::filterExt);
    const std::string list = (LPCTSTR)exts;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      std::string ext = list.substr(start, end - start);
      if (ext.size() > 1 && ext[0] == '.' && ext.find_first_of("*?\\\"") == std::string::npos)
        SetClassValue(ext.c_str(), id);
      start = end + 1;
    }
  }
}
