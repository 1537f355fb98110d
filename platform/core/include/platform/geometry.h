// CPoint, CSize and CRect: the geometry classes over POINT, SIZE and RECT.
#pragma once

#include <platform/types.h>  // IWYU pragma: keep
