// The per-row style cache of the floating and merged cells' evaluation.
#include <grid/gxcore.h>
#include <grid/gxstylecache.h>

#include <algorithm>

GridStyleCache::~GridStyleCache() {
  for (CGXStyle* s : m_styles) delete s;
}

void GridStyleCache::SetFirstCol(DWORD nLeft) {
  // Slots are counted from m_nFirstCol, so it may move only while the cache is empty. Columns up
  // to kLeftReach before nLeft still fit; near the grid's edge the start stays at 0 instead of
  // wrapping.
  if (IsEmpty()) m_nFirstCol = nLeft > kLeftReach ? nLeft - kLeftReach : 0;
}

void GridStyleCache::Reserve(DWORD nCols) {
  DWORD n = std::min<DWORD>(std::max<DWORD>(nCols, 1), kMaxColumns);
  if (m_styles.size() < n) m_styles.resize(n, nullptr);
}

CGXStyle* GridStyleCache::Lookup(DWORD nCol) const {
  if (nCol < m_nFirstCol) return nullptr;
  DWORD i = nCol - m_nFirstCol;
  return i < m_styles.size() ? m_styles[i] : nullptr;
}

BOOL GridStyleCache::Add(DWORD nCol, CGXStyle* pStyle) {
  // On TRUE the cache owns the style; on FALSE, also for an occupied column, it stays the
  // caller's.
  if (!pStyle || nCol < m_nFirstCol || nCol - m_nFirstCol >= kMaxColumns) return FALSE;
  DWORD i = nCol - m_nFirstCol;
  if (i >= m_styles.size()) m_styles.resize(i + 1, nullptr);
  if (m_styles[i]) return FALSE;
  m_styles[i] = pStyle;
  ++m_nCount;
  return TRUE;
}

void GridStyleCache::FreeStyles(CGXGridCore* pGrid) {
  if (IsEmpty()) return;
  for (CGXStyle*& s : m_styles)
    if (s) {
      // A grid takes its styles back for reuse.
      if (pGrid) pGrid->RecycleStyle(s);
      else delete s;
      s = nullptr;
    }
  m_nCount = 0;
}
