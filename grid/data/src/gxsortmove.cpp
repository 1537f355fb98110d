// Reordering the stored styles of a data store after a sort.
#include <grid/gxdata.h>
#include <grid/gximps.h>

#include <vector>

void EnableSortMoveData() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  if (!imps.pSortMoveDataImp)
    GXAdoptAppImp<CGXAbstractGridSortMoveDataImp>(imps.pSortMoveDataImp, new CGXGridSortMoveDataImp);
}

namespace {

// A permutation of 0 .. n-1, or nothing.
bool IsPermutation(const CDWordArray& order) {
  std::vector<bool> seen(size_t(order.GetSize()), false);
  for (INT_PTR i = 0; i < order.GetSize(); ++i) {
    DWORD v = order[i];
    if (v >= DWORD(order.GetSize()) || seen[v]) return false;
    seen[v] = true;
  }
  return true;
}

// Entry base + i takes the entry that was at base + order[i].  A block that
// starts beyond the array's end holds nothing to move.
void Reorder(CPtrArray& a, DWORD base, const CDWordArray& order) {
  INT_PTR n = order.GetSize();
  if (INT_PTR(base) >= a.GetSize()) return;
  std::vector<void*> temp(size_t(n), nullptr);
  for (INT_PTR i = 0; i < n; ++i) {
    INT_PTR from = INT_PTR(base) + INT_PTR(order[i]);
    temp[size_t(i)] = from < a.GetSize() ? a.GetAt(from) : nullptr;
  }
  bool endsArray = INT_PTR(base) + n >= a.GetSize();
  if (a.GetSize() < INT_PTR(base) + n) a.SetSize(INT_PTR(base) + n);
  for (INT_PTR i = 0; i < n; ++i) a.SetAt(INT_PTR(base) + i, temp[size_t(i)]);
  if (endsArray) {
    INT_PTR last = a.GetSize();
    while (last > INT_PTR(base) && a.GetAt(last - 1) == nullptr) --last;
    a.SetSize(last);
  }
}

}  // namespace

BOOL CGXGridSortMoveDataImp::StoreMoveDataRows(CGXData* pData, const CGXCellRange& range, const CDWordArray& order) {
  if (!pData || !IsPermutation(order)) return FALSE;
  Reorder(pData->m_apapCellStyles, range.top, order);
  Reorder(pData->m_apRowStyles, range.top, order);
  return TRUE;
}

BOOL CGXGridSortMoveDataImp::StoreMoveDataCols(CGXData* pData, const CGXCellRange& range, const CDWordArray& order) {
  if (!pData || !IsPermutation(order)) return FALSE;
  for (INT_PTR r = 0; r < pData->m_apapCellStyles.GetSize(); ++r)
    if (CGXStylePtrArray* row = pData->m_apapCellStyles.GetRow(r)) Reorder(*row, range.left, order);
  Reorder(pData->m_apColStyles, range.left, order);
  return TRUE;
}
