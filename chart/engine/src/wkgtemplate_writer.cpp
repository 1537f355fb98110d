#include <chart/wkgtemplate.h>

std::string WKGTemplateQuotedName(const CString& name) {
  std::string out;
  out.reserve(name.view().size());
  for (char c : name.view()) {
    if (c == '"') out += "\"\"";  // doubled, so the reader takes it back as one quote
    else if (c == '\r' || c == '\n' || c == '\0') out += ' ';
    else out += c;
  }
  return out;
}

void WKGTemplateWriter::WriteLine(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') m_strText += "\r\n";
    else m_strText += *p;
  }
}
