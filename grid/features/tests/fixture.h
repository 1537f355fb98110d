// What the features' tests share: a fresh library state per test (the
// factory gives every grid its features) and a grid window on the offscreen
// backend that logs the cells whose selection display flips.
#pragma once

#include "../../engine/tests/fixture.h"

#include <grid/gxfeatures.h>
#include <grid/gxwnd.h>
#include <platform/backend.h>
#include <platform/offscreen.h>
#include <platform/testing/session.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class LoggingGridWnd : public CGXGridWnd {
 public:
  std::set<std::pair<DWORD, DWORD>> inverted;
  void DrawInvertCell(CDC* pDC, DWORD nRow, DWORD nCol, const CRect& rect) override {
    // a cell flipped twice in one step shows as before: keep only odd counts
    // (the paint's inversions, with a device context, are not flips)
    auto key = std::make_pair(nRow, nCol);
    if (!pDC && !inverted.erase(key)) inverted.insert(key);
    CGXGridWnd::DrawInvertCell(pDC, nRow, nCol, rect);
  }
  // a cell that refuses every text stored through its control
  std::pair<DWORD, DWORD> refuse{0, 0};
  BOOL SetControlTextRowCol(DWORD nRow, DWORD nCol, const CString& s, UINT flags, const CGXStyle* pStyle) override {
    if (std::make_pair(nRow, nCol) == refuse) return FALSE;
    return CGXGridWnd::SetControlTextRowCol(nRow, nCol, s, flags, pStyle);
  }
  // cells whose stored styles are refused (a storage that fails)
  std::function<bool(DWORD, DWORD)> refuseStore;
  BOOL StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType) override {
    if (refuseStore && refuseStore(nRow, nCol)) return FALSE;
    return CGXGridWnd::StoreStyleRowCol(nRow, nCol, pStyle, mt, nType);
  }
  // the ranges the data object was told are about to change
  std::vector<CGXCellRange> changing;
  void NotifyRangeChanging(const CGXCellRange& range) override {
    changing.push_back(range);
    CGXGridWnd::NotifyRangeChanging(range);
  }
  // how often the grid was made the active one
  int activations = 0;
  BOOL OnActivateGrid(BOOL bActivate) override {
    if (bActivate) ++activations;
    return CGXGridWnd::OnActivateGrid(bActivate);
  }
  // the first scrollable row and column of every printed page
  std::vector<std::pair<DWORD, DWORD>> printed;
  // called once each page is drawn (its floating and merged areas worked out)
  std::function<void(CDC*)> onPrintPage;
  // called as any area is drawn
  std::function<void(CDC*)> onDraw;
  // the areas drawn; past the limit (when one is set) nothing more is
  // drawn, so that a paint asking for another paint of its own area ends
  long paints = 0, paintLimit = 0;
  void DrawGridArea(CDC* pDC, const CRect& rectClip) override {
    if (++paints > paintLimit && paintLimit) return;
    if (onDraw) onDraw(pDC);
    if (IsPrinting()) printed.emplace_back(GetTopRow(), GetLeftCol());
    CGXGridWnd::DrawGridArea(pDC, rectClip);
    if (IsPrinting() && onPrintPage) onPrintPage(pDC);
  }
};

// A grid that counts the rows and columns it measures: what a paint, a key
// or an open costs, counted in the sizes it asked for.
class MeasuringGridWnd : public LoggingGridWnd {
 public:
  long measured = 0;
  int GetRowHeight(DWORD r) override {
    ++measured;
    return LoggingGridWnd::GetRowHeight(r);
  }
  int GetColWidth(DWORD c) override {
    ++measured;
    return LoggingGridWnd::GetColWidth(c);
  }
};

// A grid that counts the cells its merged areas are judged by (the merge
// tests they are worked out with).
class JudgingGrid : public LoggingGridWnd {
 public:
  long judged = 0;
  // its cells are the store's
  BOOL FindOwnStyle(BOOL bRows, DWORD nLine, DWORD nFrom, DWORD nTo, DWORD& nFound) override {
    return GetParam()->GetData()->FindOwnStyle(bRows, nLine, nFrom, nTo, nFound);
  }
  BOOL CanMergeCell(CGXControl* ctl, DWORD r, DWORD c, const CGXStyle& s, int dir) override {
    ++judged;
    return LoggingGridWnd::CanMergeCell(ctl, r, c, s, dir);
  }
};

// Cells "A1", "B1", ... in the first rows and columns: each shows where it came from.
inline void FillLetters(CGXGridCore* g, DWORD rows, DWORD cols) {
  for (DWORD r = 1; r <= rows; ++r)
    for (DWORD c = 1; c <= cols; ++c) {
      CString s;
      s.Format("%c%u", 'A' + c - 1, r);
      g->SetValueRange(CGXCellRange(r, c), s, 0, 0);
    }
}

class FeatureTest : public GridTest {
 protected:
  LoggingGridWnd* MakeGrid(DWORD rows, DWORD cols, int width = 640, int height = 480) {
    return static_cast<LoggingGridWnd*>(GridTest::MakeGrid(rows, cols, width, height, new LoggingGridWnd));
  }
  LoggingGridWnd* Grid() { return static_cast<LoggingGridWnd*>(m_grid); }
  // The centre of a cell in client coordinates.
  CPoint Center(DWORD row, DWORD col);
  void Press(DWORD row, DWORD col, UINT flags = 0);
  void MoveTo(DWORD row, DWORD col, UINT flags = MK_LBUTTON);
  void Release(DWORD row, DWORD col, UINT flags = 0);
};

// The selected ranges as text, "cells 1,2-3,4; rows 2-3; cols 4-5; table".
std::string Ranges(const CGXRangeList& list);
// The values of a block of cells, "a,b;c,d;" (rows end with ";").
std::string Values(CGXGridCore* g, const CGXCellRange& r);
// The ids the control factory registers: the grid's registry of cell types.
std::vector<WORD> RegisteredControls();
