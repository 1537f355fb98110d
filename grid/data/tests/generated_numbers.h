// Numbers as users and programs hold them, drawn for the properties over
// what number formats write and read.
#pragma once

#include <platform/cnumber.h>

#include <rapidcheck.h>

#include <string>

// Up to 17 digits at any scale a double has (tiny and huge, beyond it too:
// the caller passes over what is not finite), at the scales of everyday
// values and of small ones, or a fraction of small numbers; either sign.
inline double GeneratedNumber() {
  const int kind = *rc::gen::inRange(0, 4);
  double v = 0;
  if (kind == 0) {
    v = *rc::gen::inRange(-100000, 100000) / double(*rc::gen::inRange(1, 1000));
  } else {
    std::string mantissa;
    for (int n = *rc::gen::inRange(1, 18); n > 0; --n) mantissa += char('0' + *rc::gen::inRange(0, 10));
    const int exponent = kind == 1   ? *rc::gen::inRange(-330, 310)
                         : kind == 2 ? *rc::gen::inRange(-12, 12)
                                     : *rc::gen::inRange(-20, -3);
    v = quilex::CStrtod((mantissa + "e" + std::to_string(exponent)).c_str(), nullptr);
  }
  return *rc::gen::arbitrary<bool>() ? -v : v;
}
