#include <chart/wkgtemplate.h>

std::string WKGTemplateQuotedName(const CString& name) {
  std::string out(name.view());
  for (char& c : out)
    if (c == '"') c = '\'';
    else if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return out;
}

void WKGTemplateWriter::WriteLine(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') m_strText += "\r\n";
    else m_strText += *p;
  }
}
