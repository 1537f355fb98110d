// Catches a platform exception thrown by pointer, deletes it and reports
// whether it was of class E (and, for exceptions with a cause, which one).
#pragma once

#include <platform/core.h>

template <class E, class F>
bool ThrowsOf(F&& f) {
  try {
    f();
  } catch (E* e) {
    e->Delete();
    return true;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return false;
}

// The m_cause of the exception of class E that f throws; -1 if none.
template <class E, class F>
int CauseOf(F&& f) {
  try {
    f();
  } catch (E* e) {
    int c = e->m_cause;
    e->Delete();
    return c;
  } catch (CException* e) {
    e->Delete();
    return -2;
  }
  return -1;
}
