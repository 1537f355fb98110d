// The lines of a choice list, walked once without copying the rest.
#pragma once

#include <platform/core.h>

// Calls f(index, start, length) for each line (CR LF, CR or LF end a line)
// until f answers false.
template <class F>
void GXForEachChoiceLine(const CString& choices, F f) {
  const char* p = choices;
  const char* end = p + choices.GetLength();
  int i = 0;
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '\r' && *q != '\n') ++q;
    if (!f(i++, p, (int)(q - p))) return;
    if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n') ++q;
    p = q + 1;
  }
}
