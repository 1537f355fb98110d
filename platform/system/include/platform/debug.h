// Debug output.  OutputDebugString writes to the debug sink: standard error
// when QUILEX_DEBUG is set (to anything but "0"), and always to an in-process
// record that tests read (or to a hook they install).
#pragma once

#include <platform/cstring.h>
#include <platform/types.h>

#include <functional>
#include <string>
#include <vector>

void OutputDebugString(LPCSTR lpOutputString);
#define OutputDebugStringA OutputDebugString

namespace quilex {

// printf-style debug output.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What TRACE expands to: the format forms of CString::Format, so that a
// CString may be passed for "%s".
template <class... Args>
void DebugTrace(LPCTSTR format, const Args&... args) {
  CString text;
  text.Format(format, args...);
  OutputDebugString(text);
}

// A line for the user about something the program cannot show in a window
// (the session cannot be set up, a shared object has no room): on standard
// error, whether or not QUILEX_DEBUG is set, after the program's name, and in
// the debug sink.
void TellUser(const std::string& text);

// The C library's text of an error number in English whatever the desktop's
// language ("No space left on device"), for the layer's own messages.
std::string ErrnoText(int err);

// Everything written since the last ClearDebugOutput, one entry per call.
std::vector<std::string> DebugOutput();
void ClearDebugOutput();

// Installs a function that receives every debug text (nullptr removes it).
// It is called on the writing thread, outside any lock of the layer.
void SetDebugHook(std::function<void(const std::string&)> hook);

}  // namespace quilex

#ifndef TRACE
#ifdef NDEBUG
#define TRACE(...) ((void)0)
#else
#define TRACE(...) ::quilex::DebugTrace(__VA_ARGS__)
#endif
#define TRACE0(s) TRACE("%s", s)
#define TRACE1(f, a) TRACE(f, a)
#define TRACE2(f, a, b) TRACE(f, a, b)
#define TRACE3(f, a, b, c) TRACE(f, a, b, c)
#endif
