// What a grid's cell holds, as the properties over its roads compare it.
#pragma once

#include <grid/gxcore.h>
#include <grid/gxformulasheet.h>
#include <grid/gxformula.h>
#include <platform/cnumber.h>

#include <string>

// What cell (1, 1) holds: its value with every digit, the value's type and
// the number format with its places.  byValue: a number as its shortest
// text ("1234.50" of plain data as 1234.5).
inline std::string HeldCell(CGXGridCore* g, bool byValue = false) {
  CGXStyle s;
  g->GetStyleRowCol(1, 1, s, 0, 0);
  CString v = s.GetValue();
  GXEveryDigitText(g->GetParam()->GetData(), 1, 1, s, v);
  if (byValue && s.GetValueType() == CGXStyle::valueNumber && !v.IsEmpty()) v = GXNumberText(quilex::CAtof(v)).c_str();
  std::string held = std::string((const char*)v) + " (type " + std::to_string(s.GetValueType());
  if (s.Has(CGXStyle::incFormat))
    held += ", format " + std::to_string(s.GetFormat()) + "." + std::to_string(s.GetPlaces());
  return held + ")";
}
