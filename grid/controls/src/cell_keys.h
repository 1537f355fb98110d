// The keys of a cell's own window (the mask cell's edit window, the
// date-time cell's editor) go to the grid's key processing, which hands
// them to the cell first, so the window handles them as the grid would.
#pragma once

#include <grid/gxcore.h>

// TRUE when the key message ends there: taken by the grid or the cell, or a
// key or character the window's own handling must not see.
inline BOOL GXCellWindowKey(CGXGridCore* pGrid, CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (pGrid->ProcessKeys(pWnd, message, (UINT)wParam, LOWORD(lParam), HIWORD(lParam))) return TRUE;
  return message == WM_KEYDOWN || message == WM_CHAR;
}
