// The C library's own dates in a language: what its strftime writes and
// what its strptime reads, the reference the platform's date writer and
// reader are held to in tests.
#pragma once

#include <platform/datetime.h>

#include <locale.h>

#include <string>

namespace quilex::testing {

// The date and time categories of a language the machine (or the scope of
// an EveryLanguage) has: "th_TH.UTF-8".  ok() is false where it has none.
class CLibraryDates {
 public:
  explicit CLibraryDates(const std::string& name);
  ~CLibraryDates();
  CLibraryDates(const CLibraryDates&) = delete;
  CLibraryDates& operator=(const CLibraryDates&) = delete;
  bool ok() const { return locale_ != (locale_t)0; }

  // What strftime writes of the date in the form (no time zone: "%Z" and
  // "%z" write nothing).
  std::string Write(const char* form, const COleDateTime& date) const;

  // The fields strptime reads from the whole text in the form (-1: a field
  // it did not read); false where it reads no such text or stops before
  // the text's end.
  struct Fields {
    int y = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1;
  };
  bool Read(const std::string& text, const char* form, Fields& out) const;

 private:
  locale_t locale_ = (locale_t)0;
};

}  // namespace quilex::testing
