// The cell data store: row and column counts and the styles stored for
// cells, whole rows and whole columns.
#pragma once

#include <grid/gxrange.h>
#include <grid/gxstyle.h>

#include <vector>

class CGXGridParam;
class CGXStylesMap;

// What a data store asks of a grid that shows it: the grid core implements
// this and registers itself with the data object it uses (RegisterGrid); the
// first grid registered answers (GetFirstGrid).
class CGXDataGridLink {
 public:
  virtual ~CGXDataGridLink() = default;
  // The grid's styles table, or null.
  virtual CGXStylesMap* GetDataStylesMap() = 0;
  // A work style the data store may keep (it becomes a cell's stored style)
  // or hand back with RecycleWorkStyle.
  virtual CGXStyle* CreateWorkStyle() { return new CGXStyle; }
  virtual void RecycleWorkStyle(CGXStyle* pStyle) { delete pStyle; }
};

// Sparse array of owned styles (index = row or column).
class CGXStylePtrArray : public CPtrArray {
  DECLARE_DYNAMIC(CGXStylePtrArray)
 public:
  CGXStylePtrArray() = default;
  CGXStylePtrArray(const CGXStylePtrArray& other);
  CGXStylePtrArray& operator=(const CGXStylePtrArray& other);
  ~CGXStylePtrArray() override;
  void Serialize(CArchive& ar) override;
  CGXStyle* GetStyle(INT_PTR i) const { return i < GetSize() ? static_cast<CGXStyle*>(GetAt(i)) : nullptr; }
  void DeleteAll();
  void DeleteItems(INT_PTR start, INT_PTR n);
  void MoveItems(INT_PTR from, INT_PTR n, INT_PTR dest);
};

// Sparse array of owned style arrays (index = row).
class CGXStylePtrArrayPtrArray : public CPtrArray {
  DECLARE_DYNAMIC(CGXStylePtrArrayPtrArray)
 public:
  CGXStylePtrArrayPtrArray() = default;
  CGXStylePtrArrayPtrArray& operator=(const CGXStylePtrArrayPtrArray& other);
  ~CGXStylePtrArrayPtrArray() override;
  void Serialize(CArchive& ar) override;
  CGXStylePtrArray* GetRow(INT_PTR i) const {
    return i < GetSize() ? static_cast<CGXStylePtrArray*>(GetAt(i)) : nullptr;
  }
  void DeleteAll();
  void DeleteItems(INT_PTR start, INT_PTR n);
  void MoveItems(INT_PTR from, INT_PTR n, INT_PTR dest);
};

// Largest slot count an archive may give a style array.
constexpr DWORD GX_MAX_ARCHIVE_SLOTS = 0x1000000;
// Coordinates from here on are refused: counts stay below it.
constexpr DWORD GX_MAX_COORD = 0x7FFFFFFF;

class CGXData : public CObject {
  DECLARE_SERIAL(CGXData)
 public:
  CGXData() = default;
  CGXData(const CGXData&) = delete;
  ~CGXData() override;
  void Serialize(CArchive& ar) override;
  virtual void DeleteContents();
  virtual CGXData& operator=(const CGXData& other);
  virtual void InitParam(CGXGridParam* pParam) {}
  virtual DWORD GetRowCount() const { return m_nRows; }
  virtual DWORD GetColCount() const { return m_nCols; }
  virtual BOOL SetRowCount(DWORD n);
  virtual BOOL SetColCount(DWORD n);
  virtual BOOL InsertRows(DWORD nRow, DWORD nCount);
  virtual BOOL InsertCols(DWORD nCol, DWORD nCount);
  virtual BOOL RemoveRows(DWORD nFrom, DWORD nTo);
  virtual BOOL RemoveCols(DWORD nFrom, DWORD nTo);
  virtual BOOL MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest);
  virtual BOOL MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest);
  // Copying and moving blocks of cell styles: through the application's
  // installed copy-and-move implementation (EnableDataCopyMoveCells); FALSE
  // without one.  A move may keep the styles it overwrites in undo
  // information (a CGXDataUndoMoveCellsInfo) that the move back restores.
  virtual BOOL CopyCells(const CGXCellRange& range, DWORD nRow, DWORD nCol);
  virtual BOOL MoveCells(const CGXCellRange& range, DWORD nRow, DWORD nCol, CObject*& pUndoInfo, BOOL bCreateUndo,
                         int nCommandContext);
  virtual BOOL UndoAdvanced(CObject*, BOOL, BOOL) { return FALSE; }
  // Reorders rows (columns) after sorting: order[i] is the starting offset
  // (row - range top) of the row that goes to offset i.  Through the
  // installed sort-move implementation (EnableSortMoveData); FALSE without.
  virtual BOOL StoreMoveDataRows(const CGXCellRange& range, const CDWordArray& order);
  virtual BOOL StoreMoveDataCols(const CGXCellRange& range, const CDWordArray& order);
  virtual BOOL StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mode, int nType);
  virtual BOOL GetStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, int mode, int nType);
  virtual BOOL GetUpdateFlag(DWORD nRow, DWORD nCol);
  // The nearest cell from nFrom towards nTo (either way, both included)
  // along column nLine (bRows) or row nLine that may hold a style other
  // than its neighbours': one with a style of its own, or in a row (column)
  // with a style of its own.  The cells between hold the same style, from
  // the column's (row's) and the table's.  FALSE when there is none; a
  // store that gives styles otherwise than from its tables answers nFrom.
  virtual BOOL FindOwnStyle(BOOL bRows, DWORD nLine, DWORD nFrom, DWORD nTo, DWORD& nFound);
  virtual BOOL SetUpdateFlag(DWORD, DWORD, BOOL) { return FALSE; }
  virtual void AddRecalcRange(const CGXCellRange&) {}
  virtual void Recalc(BOOL) {}
  virtual void ResetError() {}
  virtual BOOL GetError(CString&) { return FALSE; }
  virtual CObject* GetAdvancedUndoInfo() { return nullptr; }
  virtual BOOL SetAdvancedUndo(BOOL) { return FALSE; }
  // Range names (a data store that computes formulas keeps them).
  virtual BOOL SetRangeName(LPCTSTR /*name*/, const CGXCellRange&, CObject* /*undo info*/) { return FALSE; }
  virtual BOOL GetRangeName(LPCTSTR, CGXCellRange&) { return FALSE; }
  virtual BOOL DeleteRangeName(LPCTSTR /*name*/, CObject*& /*undo info*/, BOOL /*create undo*/) { return FALSE; }

  // Grids that show this store (not owned, not copied, not archived).
  void RegisterGrid(CGXDataGridLink* pGrid);
  void UnregisterGrid(CGXDataGridLink* pGrid);
  CGXDataGridLink* GetFirstGrid() const { return m_grids.empty() ? nullptr : m_grids.front(); }

  // Single cell slots for the copy-and-move implementation: ReserveCell makes
  // room for (row, column) without changing anything visible (FALSE when the
  // coordinates are too large or the memory is not there); AttachCellStyle
  // then cannot fail: it deletes what stood there, stores the style (owned,
  // may be null) and grows the counts to cover the cell.  DetachCellStyle
  // takes the cell's style out (its slot becomes empty).
  BOOL ReserveCell(DWORD nRow, DWORD nCol);
  void AttachCellStyle(DWORD nRow, DWORD nCol, CGXStyle* pStyle);
  CGXStyle* DetachCellStyle(DWORD nRow, DWORD nCol);

  // The first working style.  GetUpdateFlag empties its value; a store
  // derived from this one that does not want its grids refreshed now leaves
  // a value in it, and their refresh (RefreshViews) then does nothing.
  CGXStyle& GetScratchStyle() { return m_styleScratch[0]; }

  const CGXStylePtrArray& RowStyles() const { return m_apRowStyles; }
  const CGXStylePtrArray& ColStyles() const { return m_apColStyles; }
  const CGXStylePtrArrayPtrArray& CellStyles() const { return m_apapCellStyles; }

 protected:
  DWORD m_nRows = 0;
  DWORD m_nCols = 0;
  CGXStylePtrArray m_apRowStyles;
  CGXStylePtrArray m_apColStyles;
  CGXStylePtrArrayPtrArray m_apapCellStyles;
  CGXStyle m_styleScratch[2];

 private:
  friend class CGXGridSortMoveDataImp;
  std::vector<CGXDataGridLink*> m_grids;
};
