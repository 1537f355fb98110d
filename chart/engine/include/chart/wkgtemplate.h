// Chart template text: the writer's line output.
#pragma once

#include <platform/cstring.h>

// Collects template text; every "\n" of a written line becomes CR LF, so the
// text reads back the same on every platform.
class WKGTemplateWriter {
 public:
  void WriteLine(const char* text);
  void Write(const char* text) { WriteLine(text); }
  const CString& GetText() const { return m_strText; }

 private:
  CString m_strText;
};
