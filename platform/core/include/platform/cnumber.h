// Numbers in C notation, whatever the process's locale: the decimal point is
// '.', there are no thousands separators, and the texts are exactly those of
// the C library in the "C" locale.
//
// Every number that a file, a stored value, a formula or a fixed text format
// holds is written and read with these calls (or with std::to_chars /
// std::from_chars), never with the bare printf, strtod, atof or scanf families:
// those follow the process's LC_NUMERIC, which a desktop toolkit or an embedding
// program may set to the user's language.  The user's own notation is shown
// only through the locale calls (locale.h).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace quilex {

// printf and snprintf forms; the result as vsnprintf gives it.
int CVsnprintf(char* buf, std::size_t size, const char* fmt, va_list args);
int CSnprintf(char* buf, std::size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
std::string CFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// strtod and atof forms.
double CStrtod(const char* text, char** end);
double CAtof(const char* text);
// sscanf form.
int CSscanf(const char* text, const char* fmt, ...) __attribute__((format(scanf, 2, 3)));

// For the span of one call into the C library: the calling thread's numbers
// are in C notation (uselocale), and the thread's former locale comes back at
// the end of the scope.
class CNotationScope {
 public:
  CNotationScope();
  ~CNotationScope();
  CNotationScope(const CNotationScope&) = delete;
  CNotationScope& operator=(const CNotationScope&) = delete;

 private:
  void* m_previous;
};

}  // namespace quilex
