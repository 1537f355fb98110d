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

// Line n of a choice list (start and length inside `choices`), or false.
// Long lists are split once into a kept index of their lines, so a column of
// cells showing items of one list does not walk it once per cell; the index
// holds the list it was made from, and a list of other text never finds it.
bool GXChoiceLineAt(const CString& choices, int n, const char*& start, int& len);
