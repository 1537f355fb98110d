#include <chart/wkgtemplate.h>

void WKGTemplateWriter::WriteLine(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') m_strText += "\r\n";
    else m_strText += *p;
  }
}
