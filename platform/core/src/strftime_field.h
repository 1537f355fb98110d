// One field of a strftime form as the C library's locale data writes them:
// "%", its flags, an E or O modifier and the conversion letter ("%-d",
// "%Oy", "%_H", "%^a").  The date writer and the reader of a locale's forms
// read a field the same way.
#pragma once

#include <cstddef>

namespace quilex {

struct StrftimeField {
  char pad = 0;         // '-' no padding, '_' blanks, '0' zeros; 0: the conversion's own
  bool upper = false;   // '^': the field in upper case
  bool alt = false;     // '#': no leading zeros; the long forms of %c and %x
  char modifier = 0;    // 'E' (the era's form) or 'O' (the alternative digits), or 0
  char conversion = 0;  // 0: the form ends inside the field
  size_t length = 0;    // bytes from the '%' to the conversion, both included
};

// The field that starts at percent (which points at a '%').
inline StrftimeField ReadStrftimeField(const char* percent) {
  StrftimeField f;
  const char* p = percent + 1;
  for (;; ++p) {
    if (*p == '-' || *p == '_' || *p == '0') f.pad = *p;
    else if (*p == '^') f.upper = true;
    else if (*p == '#') f.alt = true;
    else break;
  }
  if (*p == 'E' || *p == 'O') f.modifier = *p++;
  f.conversion = *p;
  f.length = (size_t)(p - percent) + (*p ? 1 : 0);
  return f;
}

}  // namespace quilex
