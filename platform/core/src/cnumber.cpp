// Numbers in C notation through the thread's own locale (uselocale), so that
// neither the process's locale nor other threads are touched.
#include <platform/cnumber.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace quilex {
namespace {

// The locale object is made on the first call and shared by every later one; it is not freed here,
// so a scope in any thread may hold it.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return c;
}

}  // namespace

// uselocale hands back the locale the thread had before, so nested scopes unwind to the right one.
CNotationScope::CNotationScope() : m_previous(uselocale(CLocale())) {}

CNotationScope::~CNotationScope() { uselocale(static_cast<locale_t>(m_previous)); }

int CVsnprintf(char* buf, std::size_t size, const char* fmt, va_list args) {
  CNotationScope c;
  return std::vsnprintf(buf, size, fmt, args);
}

int CSnprintf(char* buf, std::size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int n = CVsnprintf(buf, size, fmt, args);
  va_end(args);
  return n;
}

std::string CFormat(const char* fmt, ...) {
  va_list args, copy;
  va_start(args, fmt);
  // The first pass uses up args, so a second one needs its own copy, taken beforehand.
  va_copy(copy, args);
  char small[128];
  const int n = CVsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  std::string out;
  if (n > 0 && (std::size_t)n < sizeof small) {
    out.assign(small, (std::size_t)n);
  } else if (n > 0) {
    // A result of 127 characters still fits small; from 128 on the text is written again here,
    // with one byte more for the terminator, which is then cut off.
    out.resize((std::size_t)n + 1);
    CVsnprintf(out.data(), out.size(), fmt, copy);
    out.resize((std::size_t)n);
  }
  va_end(copy);
  return out;
}

double CStrtod(const char* text, char** end) { return strtod_l(text, end, CLocale()); }

double CAtof(const char* text) { return strtod_l(text, nullptr, CLocale()); }

int CSscanf(const char* text, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int n;
  {
    CNotationScope c;
    n = std::vsscanf(text, fmt, args);
  }
  va_end(args);
  return n;
}

}  // namespace quilex
