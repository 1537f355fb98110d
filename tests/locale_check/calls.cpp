// Calls scripts/locale-check must name (this file is never built).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>

namespace other {
int tolower(int c);  // a declaration of another function of that name: no call
}  // namespace other

int Calls(const char* name, char* buf, struct tm* t, double d) {
  int r = strcasecmp(name, "PRICE");
  r += std::tolower((unsigned char)name[0]);
  r += (int)std::strtod(name, nullptr);
  std::snprintf(buf, 32, "%.2f", d);
  std::snprintf(buf, 32, name, d);
  strftime(buf, 32, "%d %B", t);
  r += (int)std::stod(std::string(name));
  r += strcasestr(name, "price") != nullptr;
  r += strptime(name, "%d %b %Y", t) != nullptr;
  // not named: ASCII-only forms, another namespace, a member, a comment: tolower(x)
  std::snprintf(buf, 32, "%d-%s", r, name);
  strftime(buf, 32, "%Y-%m-%d %H:%M:%S", t);
  r += strptime(name, "%Y-%m-%d", t) != nullptr;
  r += other::tolower(r) + (int)std::strtol(name, nullptr, 10);
  const char* text = "isalpha(c) in a text";
  return r + (int)std::strlen(text);
}
