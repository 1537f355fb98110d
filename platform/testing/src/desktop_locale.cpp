// Every test program starts as the suite's programs start on a desktop: the
// process's locale is the user's (LC_ALL, LC_*, LANG), so a test run in a
// language with a decimal comma meets the C library in the state a program
// meets before and outside its backend's start.
#include <clocale>

namespace {

const bool g_desktopLocale = [] { return std::setlocale(LC_ALL, "") != nullptr; }();

}  // namespace
