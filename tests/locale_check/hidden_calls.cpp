// Calls scripts/locale-check must name although no call of the name stands
// beside it (this file is never built).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <locale.h>
#include <string>
#include <strings.h>

#define FOLD(c) tolower(c)
#define SAME_NAME(a, b) (strcasecmp(a, b) == 0)
#define COLLATE strcoll
namespace cstd = std;

int Hidden(const char* a, const char* b, std::string& text) {
  int r = SAME_NAME(a, b) + FOLD(a[0]) + COLLATE(a, b);
  std::transform(text.begin(), text.end(), text.begin(), ::tolower);
  int (*upper)(int) = &toupper;
  r += upper(a[0]) + cstd::isalpha(a[0]);
  if (not isdigit(a[0])) r += 1'000 + isspace(a[1]) + '0';
  if (r == 0) return ::toupper(b[0]);
  locale_t user = newlocale(LC_ALL_MASK, "", (locale_t)0);
  return r + strcasecmp_l(a, b, user);
}

namespace other {
int Fold(int c) { return ::other::Fold(c); }  // another namespace's function: not named
}  // namespace other
