// C run-time functions the layer adds: maths and the 64-bit time.
#pragma once

#include <platform/types.h>

#include <cmath>
#include <ctime>

inline double _hypot(double x, double y) { return std::hypot(x, y); }
inline float _hypotf(float x, float y) { return std::hypot(x, y); }

// The C run time's 64-bit time: seconds since 1970 from the layer's clock (the
// hook the system module installs), and their local breakdown (a buffer of
// the calling thread; null for a negative or missing time).
typedef int64_t __time64_t;
__time64_t _time64(__time64_t* pTime);
struct tm* _localtime64(const __time64_t* pTime);
struct tm* _gmtime64(const __time64_t* pTime);
