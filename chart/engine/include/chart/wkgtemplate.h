// Chart template text: the writer's line output.
#pragma once

#include <platform/cstring.h>

#include <string>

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

// A face name, resource image name or image path as a template line holds
// it between double quotes: whole (UTF-8, blanks, parentheses, quotes, any
// length), a quote doubled and a line break or zero as a blank, so that the
// line reads back and ends where it should.
std::string WKGTemplateQuotedName(const CString& name);
