// clang-format off
// Forms scripts/locale-check must name that no single literal shows (never built).
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <locale>
#include <string>
// Placed after "%.2", this yields "%.2f" only once macros are expanded and adjacent literals
// joined.
#define FRACTION "f"
// The parser comes in as a template argument and is called through Read, so no argument list
// follows its own name.
template <double (*Read)(const char*, char**)> double ReadWith(const char* s) { return Read(s, nullptr); }

std::string Joined(double v, char* out, wchar_t* wout, const char* in, std::tm* t, std::string& text) {
  std::string r = std::to_string(v * 1.5);
  snprintf(out, 16, "%.2" "f", v);
  snprintf(out, 16, "%.2" FRACTION, v);
  strftime(out, 16, "%" "p", t);
  r += std::to_string(ReadWith<strtod>(in));
  swprintf(wout, 16, L"%.2f", v);
  swscanf(L"2.5", L"%lf", &v);
  std::locale user("");
  std::cout.imbue(std::locale(""));
  r += std::use_facet<std::ctype<char>>(user).tolower('I');
  sscanf(in, "%" "lf", &v);
  std::sort(text.begin(), text.end(), std::locale(""));
  r += std::to_string(static_cast<float>(v));
  // not named: integer forms, integers
  snprintf(out, 16, "%" PRId64 "%d", (long long)1, 2);
  // The cast drops the fraction first, so the integer overload runs: v = 10 gives 2.5, then "2"
  // with no decimal point.
  return r + std::to_string(int(v * 0.25)) + std::to_string(42);
}
