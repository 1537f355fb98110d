// The styles composed while the floating or merged areas of a row are
// worked out: one entry per column from a first column on (columns left of
// it are composed each time), handed back to the grid after each row.
#pragma once

#include <grid/gxstyle.h>

#include <vector>

class CGXGridCore;

class GridStyleCache {
 public:
  // how far left of an evaluated range's first column styles are cached
  static constexpr DWORD kLeftReach = 256;
  // at most this many columns are cached (a wider range composes the rest)
  static constexpr DWORD kMaxColumns = 65536;

  GridStyleCache() = default;
  GridStyleCache(const GridStyleCache&) = delete;
  GridStyleCache& operator=(const GridStyleCache&) = delete;
  ~GridStyleCache();

  // The first column becomes nLeft - 256 (at least 0), only while the cache
  // holds no style.
  void SetFirstCol(DWORD nLeft);
  DWORD GetFirstCol() const { return m_nFirstCol; }
  // room for nCols columns from the first one on (capped)
  void Reserve(DWORD nCols);
  BOOL IsEmpty() const { return m_nCount == 0; }
  // the cached style of a column, or null
  CGXStyle* Lookup(DWORD nCol) const;
  // keeps the style for the column; FALSE (nothing kept) for a column left
  // of the first one, beyond the cap, or one that already has a style
  BOOL Add(DWORD nCol, CGXStyle* pStyle);
  // every cached style goes back to the grid (CGXGridCore::RecycleStyle)
  void FreeStyles(CGXGridCore* pGrid);

 private:
  DWORD m_nFirstCol = 0;
  DWORD m_nCount = 0;
  std::vector<CGXStyle*> m_styles;  // by column - first column
};
