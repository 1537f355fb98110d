// Small helpers shared by the tab control, the tree view, the list view and
// the header control.
#pragma once

#include <platform/commctrl.h>
#include <platform/mbstring.h>

#include "control.h"

#include <algorithm>
#include <string>

namespace quilex::controls::common {

using quilex::controls::SendNotify;
using quilex::controls::SendSimpleNotify;
using quilex::controls::StyleOf;

inline HFONT FontOr(HFONT f) { return f ? f : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

inline int FontHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

inline int TextWidth(HFONT font, const std::string& s) {
  if (s.empty()) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  SIZE sz{};
  GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
  SelectObject(dc, old);
  DeleteDC(dc);
  return sz.cx;
}

// Copies `s` into a caller's buffer of `cap` bytes (never cutting a UTF-8 character).
inline void CopyText(const std::string& s, LPSTR out, int cap) {
  if (cap > 0) quilex::CopyWholeChars(out, (size_t)cap, s);
}

}  // namespace quilex::controls::common
