/*
 * Turns cell coordinates into mouse messages for the grid, and ranges, values and control ids into
 * forms a test can compare. A drag is Press, MoveTo, then Release; SendMessage returns only once
 * each is handled, so m_grid must already have its window.
 */
#include "fixture.h"

#include <grid/gxstate.h>
#include <grid/gxstylesmap.h>

#include <cstdlib>
#include <sstream>

CPoint FeatureTest::Center(DWORD row, DWORD col) { return m_grid->CalcCellRect(row, col).CenterPoint(); }

void FeatureTest::Press(DWORD row, DWORD col, UINT flags) {
  CPoint pt = Center(row, col);
  // MK_LBUTTON is always added here, while MoveTo and Release send their flags unchanged.
  m_grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(pt.x, pt.y));
}
void FeatureTest::MoveTo(DWORD row, DWORD col, UINT flags) {
  CPoint pt = Center(row, col);
  m_grid->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(pt.x, pt.y));
}
void FeatureTest::Release(DWORD row, DWORD col, UINT flags) {
  CPoint pt = Center(row, col);
  m_grid->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(pt.x, pt.y));
}

std::string Ranges(const CGXRangeList& list) {
  std::ostringstream os;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    const CGXCellRange* r = list.GetRange(pos);
    list.GetNext(pos);
    // Nothing written yet means no separator, so an empty list gives "".
    if (os.tellp() > 0) os << "; ";
    if (!r->IsValid()) os << "empty";
    else if (r->IsTable()) os << "table";
    else if (r->IsRows()) os << "rows " << r->top << "-" << r->bottom;
    else if (r->IsCols()) os << "cols " << r->left << "-" << r->right;
    else os << "cells " << r->top << "," << r->left << "-" << r->bottom << "," << r->right;
  }
  return os.str();
}

std::string Values(CGXGridCore* g, const CGXCellRange& r) {
  std::string s;
  for (DWORD row = r.top; row <= r.bottom; ++row) {
    for (DWORD col = r.left; col <= r.right; ++col)
      s += std::string(col > r.left ? "," : "") + (const char*)g->GetComputedValueRowCol(row, col);
    s += ";";
  }
  return s;
}

std::vector<WORD> RegisteredControls() {
  CGXStylesMap styles;
  GXGetAppData()->m_pControlFactory->RegisterControlIds(&styles);
  std::vector<WORD> ids;
  CString name;
  // The counter is wider than WORD: a 16-bit one would wrap from 0xFFFF to 0 and never end the
  // loop.
  for (unsigned id = 1; id <= 0xFFFF; ++id)
    if (styles.LookupControlName((WORD)id, name)) ids.push_back((WORD)id);
  return ids;
}
