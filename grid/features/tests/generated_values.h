// Values a formula sheet holds, drawn for the properties over them.
#pragma once

#include <platform/core.h>

#include <rapidcheck.h>

#include <cmath>

// A value of one of the kinds a sheet holds: a day, a day and a time of
// day, a time of day, a number with a fraction, any number.
inline double GeneratedSheetValue() {
  const int y = *rc::gen::inRange(100, 10000), mo = *rc::gen::inRange(1, 13), d = *rc::gen::inRange(1, 29);
  const int h = *rc::gen::inRange(0, 24), mi = *rc::gen::inRange(0, 60), s = *rc::gen::inRange(0, 60);
  switch (*rc::gen::inRange(0, 5)) {
    case 0: return COleDateTime(y, mo, d, 0, 0, 0).m_dt;
    case 1: return COleDateTime(y, mo, d, h, mi, s).m_dt;
    case 2: return COleDateTime(1899, 12, 30, h, mi, s).m_dt;
    case 3: return *rc::gen::inRange(-100000000, 100000000) / 1000.0;
    default: {
      const double v = *rc::gen::arbitrary<double>();
      return std::isfinite(v) ? v : 0.5;
    }
  }
}
