// What the views of one grid share: the parameter object with its data
// store, styles table, properties and print device, range lists, sizes,
// undo lists, pools and switches; the print device's settings; and the
// small records passed between grid operations (sort keys, update hints,
// the browse parameters).
#pragma once

#include <grid/gxcoll.h>
#include <grid/gxdata.h>
#include <grid/gximps.h>
#include <grid/gxprops.h>
#include <grid/gxrange.h>
#include <grid/gxstylesmap.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// How the mouse activates the current cell's control: a word of these bits
// in the parameter object (none of the three lowest: a click does not
// activate). Any bit also lets a click give an inactive view the focus.
constexpr DWORD GX_ACTIVATE_ON_TEXT = 0x1;    // a click on a character of the text
constexpr DWORD GX_ACTIVATE_ON_CLICK = 0x2;   // any click
constexpr DWORD GX_ACTIVATE_AT_INIT = 0x4;    // any click, and as soon as the control is bound
constexpr DWORD GX_ACTIVATE_ON_DBLCLK = 0x8;  // a double click
constexpr DWORD GX_ACTIVATE_CLICKS = GX_ACTIVATE_ON_TEXT | GX_ACTIVATE_ON_CLICK | GX_ACTIVATE_AT_INIT;

// The current-cell setting that keeps the current cell in editing mode, and
// the values of the current-cell frame's visibility.
constexpr WORD GX_CURRENTCELL_KEEPEDITING = 4;
constexpr WORD GX_CELLFRAME_ALWAYS = 0;
constexpr WORD GX_CELLFRAME_NEVER = 1;
constexpr WORD GX_CELLFRAME_WHENACTIVE = 2;

// The display option that shows the cells' stored values rather than their
// formatted texts (painting and size calculation read it alike).
constexpr WORD GX_SHOWRAWVALUES = 0x02;

// A lookup table of the tabbed combo boxes: a column's text to its line.
using CGXTabbedLookupTable = std::unordered_map<std::string, std::string>;

// The printer settings of a grid: copies of the printer's device-names and
// device-mode records, and a printer DC made from them on first use.
class CGXPrintDevice : public CObject {
  DECLARE_SERIAL(CGXPrintDevice)
 public:
  CGXPrintDevice();
  CGXPrintDevice(const CGXPrintDevice&) = delete;
  ~CGXPrintDevice() override;
  CGXPrintDevice& operator=(const CGXPrintDevice& other);
  void Serialize(CArchive& ar) override;
  virtual HDC GetPrinterDC();
  virtual void ResetPrinterDC();

  void SetDeviceInfo(const BYTE* pNames, DWORD nNames, const BYTE* pMode, DWORD nMode);
  void SetDeviceHandles(HGLOBAL hNames, HGLOBAL hMode);
  void DestroyDeviceHandles();
  // The contents of a device-names and a device-mode block in new byte
  // arrays, which the caller then owns (null and 0 for a null block).
  static void CopyDeviceBlocks(HGLOBAL hNames, HGLOBAL hMode, std::unique_ptr<BYTE[]>& pNames, DWORD& nNames,
                               std::unique_ptr<BYTE[]>& pMode, DWORD& nMode);
  // CopyDeviceBlocks of the device's own blocks.
  void GetDeviceInfo(std::unique_ptr<BYTE[]>& pNames, DWORD& nNames, std::unique_ptr<BYTE[]>& pMode,
                     DWORD& nMode) const;
  void NeedDeviceHandles();
  void CreateDeviceHandleCopies(HGLOBAL& hNames, HGLOBAL& hMode) const;
  BOOL CompareDeviceInfo(const BYTE* pNames, DWORD nNames, const BYTE* pMode, DWORD nMode) const;
  BOOL CompareDeviceHandles(HGLOBAL hNames, HGLOBAL hMode) const;
  HGLOBAL GetNamesHandle() const { return m_hDevNames; }
  HGLOBAL GetModeHandle() const { return m_hDevMode; }

 private:
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;
  HDC m_hPrintDC = nullptr;
  CGXAbstractPrintDeviceImp* m_pImp;
};

class CGXGridParam : public CObject {
  DECLARE_SERIAL(CGXGridParam)
 public:
  CGXGridParam();
  CGXGridParam(const CGXGridParam&) = delete;
  ~CGXGridParam() override;
  void Serialize(CArchive& ar) override;
  virtual CGXGridParam& operator=(const CGXGridParam& other);

  // Replace a sub-object; an owned old one is deleted.
  void SetProperties(CGXProperties* p, BOOL bMustDelete = TRUE);
  void SetStylesMap(CGXStylesMap* p, BOOL bMustDelete = TRUE);
  void SetData(CGXData* p, BOOL bMustDelete = TRUE);
  void SetPrintDevice(CGXPrintDevice* p, BOOL bMustDelete = TRUE);
  CGXProperties* GetProperties() const { return m_pProperties; }
  CGXStylesMap* GetStylesMap() const { return m_pStylesMap; }
  CGXData* GetData() const { return m_pData; }
  CGXPrintDevice* GetPrintDevice() const { return m_pPD; }

  void CreateCoveredCellPool();
  void RebuildCoveredCellPool();
  CPtrList& GetUndoList() { return m_UndoList; }
  CPtrList& GetRedoList() { return m_RedoList; }
  void EmptyRedoList();
  void EmptyUndoList();
  void SetColDragMove(BOOL b) { m_bColDragMove = b; }
  void SetRowDragMove(BOOL b) { m_bRowDragMove = b; }
  BOOL GetColDragMove() const { return m_bColDragMove; }
  BOOL GetRowDragMove() const { return m_bRowDragMove; }
  void SetRowResizeMode(WORD w) { m_wAllowTrackRowHeight = w; }
  void SetColResizeMode(WORD w) { m_wAllowTrackColWidth = w; }
  BOOL HasSelectionMode(WORD mask) const { return (m_wAllowSelection & mask) != 0; }
  BOOL HasRowResizeMode(WORD mask) const { return (m_wAllowTrackRowHeight & mask) != 0; }
  BOOL HasColResizeMode(WORD mask) const { return (m_wAllowTrackColWidth & mask) != 0; }
  BOOL HasRowSelectMode(WORD mask) const { return (m_nRowSelectMode & mask) != 0; }
  BOOL GetScrollOnThumbTrack() const { return m_bThumbTrack; }
  // the mouse activation word (GX_ACTIVATE_*); yes/no sets or clears
  // activation by any click and by a double click
  void SetActivateCellFlags(DWORD dw) { m_dwActivateCell = dw; }
  DWORD GetActivateCellFlags() const { return m_dwActivateCell; }
  void SetActivateOnClick(BOOL b) { m_dwActivateCell = b ? GX_ACTIVATE_ON_CLICK | GX_ACTIVATE_ON_DBLCLK : 0; }
  BOOL GetActivateOnClick() const { return m_dwActivateCell != 0; }

  // Members, in the order of the shared state (see the class comment).
  BOOL m_bNumberedRowHeaders = TRUE;
  BOOL m_bNumberedColHeaders = TRUE;
  int m_nSetting1 = 100;
  DWORD m_dwActivateCell = 0;  // GX_ACTIVATE_* (archived as a byte)
  BOOL m_bOldDrawing = FALSE;
  WORD m_wSetting2 = 3;
  WORD m_wSetting3 = 3;
  int m_nResizeSetting1 = 0;  // archived as 16-bit
  int m_nResizeSetting2 = 0;
  WORD m_wCurrentCellSetting = 1;  // 4: the current cell is kept in editing mode
  WORD m_wAllowSelection = 0xFF;
  BOOL m_bColDragMove = TRUE;
  BOOL m_bRowDragMove = TRUE;
  WORD m_wAllowTrackRowHeight = 0xB2;
  WORD m_wAllowTrackColWidth = 0xB2;
  WORD m_nRowSelectMode = 0;
  BOOL m_bThumbTrack = TRUE;
  BOOL m_bHonorReadOnly = TRUE;
  BOOL m_bOptimizedResize = TRUE;
  WORD m_wFloatCellsMode = 0;
  WORD m_wMergeCellsMode = 0;
  BOOL m_bDrawWYSIWYG = FALSE;
  WORD m_nHighlightMode = 2;
  WORD m_wComposeFirstMode = 0;
  DWORD m_nHeaderRows = 0;
  DWORD m_nHeaderCols = 0;
  BOOL m_bScrollLikeExcel = TRUE;  // scroll through frozen rows
  CString m_sSheetName;
  DWORD m_nFrozenRows = 0;
  DWORD m_nFrozenCols = 0;
  struct FreezeRecord {
    DWORD nMovedTo = 0, nCount = 0, nCameFrom = 0;
  } m_FreezeCols, m_FreezeRows;
  BOOL m_bSyncCurrentCell = FALSE;
  DWORD m_nCurrentRow = 1;
  DWORD m_nCurrentCol = 1;
  DWORD m_nMaxUndo = 512;
  WORD m_nEnterKeyAction = 4;
  CGXRangeList m_SelRects;
  CGXRangeList m_CoveredCellsList;
  CObject* m_pCoveredCellPool = nullptr;
  CObject* m_pSpanFloatPool = nullptr;
  CObject* m_pDelayedFloatPool = nullptr;
  CObject* m_pSpanPrintFloatPool = nullptr;
  CObject* m_pDelayedPrintFloatPool = nullptr;
  CObject* m_pHorzMergePool = nullptr;
  CObject* m_pVertMergePool = nullptr;
  CObject* m_pDelayedMergePool = nullptr;
  BOOL m_bOwnProperties = FALSE;
  CGXProperties* m_pProperties = nullptr;
  BOOL m_bOwnStylesMap = FALSE;
  CGXStylesMap* m_pStylesMap = nullptr;
  BOOL m_bOwnData = FALSE;
  CGXData* m_pData = nullptr;
  BOOL m_bOwnPD = FALSE;
  CGXPrintDevice* m_pPD = nullptr;
  BOOL m_bReadOnly = FALSE;
  BOOL m_bControlFlag = TRUE;
  CPtrList m_UndoList;
  CPtrList m_RedoList;
  int m_nTransactionDepth = 0;
  BOOL m_bUndoEnabled = TRUE;
  // What removing rows (columns) keeps for its undo: 1 their own row
  // (column) styles, 2 the styles of their cells
  WORD m_nUndoFlags = 3;
  CByteArray64 m_abHiddenRows;
  CByteArray64 m_abHiddenCols;
  // Renewed from a process-wide count whenever the hidden bits change: what
  // a view keeps of them from another generation is stale.  Not archived.
  ULONGLONG m_nHiddenGeneration = 0;
  void HiddenBitsChanged();
  CGXMapDWordToLong m_RowHeights;
  CGXMapDWordToLong m_ColWidths;
  int m_nDefaultHeight = 1200;
  int m_nDefaultWidth = 10000;
  BOOL m_bLockRedraw = FALSE;
  BOOL m_bZoomOff = FALSE;       // the views show every font at its own size, whatever their zoom
  BOOL m_bGridLinesBottomRight;  // from the library defaults
  WORD m_wGridLineStyle;
  BOOL m_bExcelLikeCurrentCell = FALSE;
  // When the current cell's frame shows: GX_CELLFRAME_ALWAYS, only while the
  // grid window is active (GX_CELLFRAME_WHENACTIVE), or never (any other
  // value).  A view setting: copied with the object, not archived.
  WORD m_wCurrentCellFrameVisibility = 0;
  BOOL m_bFlagAfterCurrentCell = FALSE;
  BOOL m_bMarkSelectedHeaders = FALSE;
  // Height in pixels of a drawn combo's drop-down list (shorter when its
  // items need less).  A view setting: copied with the object, not archived.
  int m_nDropDownHeight = 100;
  // the tabbed combo boxes' lookup tables by slot (a cell's attribute names
  // it): value-column and display-column texts to their lines; the version
  // counts the times tables were dropped
  std::vector<std::unique_ptr<CGXTabbedLookupTable>> m_arValueTables, m_arDisplayTables;
  int m_nTabbedTableVersion = 0;
  BOOL m_bDragFill = FALSE;
  BOOL m_bSortColsByRowHeader = FALSE;  // double-click on a row header sorts the columns
  BOOL m_bSortRowsByColHeader = FALSE;  // double-click on a column header sorts the rows
  int m_nLastSortedRow = -1;
  int m_nLastSortedCol = -1;
  BOOL m_bNextSortDescending = FALSE;
  int m_nFurther[4] = {0, 0, 0, 0};  // further settings; [0] is archived
  BOOL m_bDirectCopy = FALSE;
  BOOL m_bDirectCut = FALSE;
  BOOL m_bFlagAfterDirectCut = FALSE;
  BOOL m_bCutPending = FALSE;
  CGXRangeList m_ClipboardRanges;
  // display options: GX_SHOWRAWVALUES (0x02) shows the cells' stored values
  // rather than their formatted texts
  WORD m_wSettingBeforeRedraw = 0;
  CGXRangeList m_RedrawRanges;
  CPtrArray m_apObjects1;  // owned objects
  CPtrArray m_apObjects2;
  CMapPtrToPtr m_mapAttached;  // owned objects by key

  // Sub-objects that a copy made although the owns flag copied with them is
  // 0 (the source did not own its own): freed with the parameter object all
  // the same.  Bits: 1 styles table, 2 data store, 4 properties, 8 print device.
  BYTE m_nCopiedSubObjects = 0;
  enum : BYTE { copiedStyles = 1, copiedData = 2, copiedProperties = 4, copiedPrintDevice = 8 };
};

// Library-wide defaults that new parameter objects take.
struct GX_GRID_DEFAULTS {
  BOOL bGridLinesBottomRight = FALSE;
  WORD wGridLineStyle = PS_SOLID;
};
GX_GRID_DEFAULTS& GXGridDefaults();

// Sort keys.
struct CGXSortInfo {
  enum SortType { numeric = 0, alphanumeric = 1, date = 2, autodetect = 3 };
  int nRC = 0;
  int sortType = 0;
  BOOL bDescending = FALSE;
  BOOL bCaseSensitive = FALSE;
  int nEval[3] = {0, 0, 0};  // evaluation fields of the sort (all-numeric, all-dates, ...)
};
static_assert(sizeof(CGXSortInfo) == 28, "a sort key is seven 32-bit fields");

class CGXSortInfoArray : public CObject {
  DECLARE_DYNAMIC(CGXSortInfoArray)
 public:
  CGXSortInfoArray() = default;
  CGXSortInfoArray(const CGXSortInfoArray&) = delete;
  CGXSortInfoArray& operator=(const CGXSortInfoArray&) = delete;
  ~CGXSortInfoArray() override { delete[] m_pData; }
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
  INT_PTR GetSize() const { return m_nSize; }
  INT_PTR GetCapacity() const { return m_nMaxSize; }
  CGXSortInfo& operator[](INT_PTR i);
  const CGXSortInfo& operator[](INT_PTR i) const;

 private:
  CGXSortInfo* m_pData = nullptr;
  INT_PTR m_nSize = 0;
  INT_PTR m_nMaxSize = 0;
  INT_PTR m_nGrowBy = 0;
};

// An update hint from one view of a grid to the others.
class CGXGridHint : public CObject {
  DECLARE_DYNAMIC(CGXGridHint)
 public:
  CGXGridHint(UINT id, int viewId = -1) : m_id(id), viewID(viewId) {}
  UINT m_id;
  CGXCellRange range;
  DWORD nRow1 = 0, nCol1 = 0, nRow2 = 0, nCol2 = 0, nRow3 = 0, nCol3 = 0;
  UINT flags = 0;
  DWORD lParam = 0, lParam2 = 0, lParam3 = 0, lParam4 = 0, lParam5 = 0;
  void* pObject = nullptr;           // valid only while the hint is being sent
  const CGXStyle* pStyle = nullptr;  // likewise
  int viewID;
};

// The parameter object of a record-browsing grid (created from archives).
class CGXBrowseParam : public CGXGridParam {
  DECLARE_SERIAL(CGXBrowseParam)
 public:
  CGXBrowseParam();
  ~CGXBrowseParam() override;
  void Serialize(CArchive& ar) override;
  CGXGridParam& operator=(const CGXGridParam& other) override { return CGXGridParam::operator=(other); }
  virtual CGXBrowseParam& operator=(const CGXBrowseParam& other);

  int m_nSettings[6] = {0, 0, 255, 1, 0, 0};
  BOOL m_bArchived = FALSE;
  CDWordArray m_awIndex1;
  CDWordArray m_awIndex2;
  struct Field {
    DWORD value = 0;
    CString name;
    CObject* pObject = nullptr;
  };
  std::vector<Field>* m_pFields = nullptr;
  int m_nCounters[3] = {0, 0, 0};
  CObject* m_pAttached = nullptr;
  BOOL m_bFlag1 = TRUE;
  int m_nPos1 = -1, m_nPos2 = -1;
  BOOL m_bFlag2 = TRUE;
  int m_nMax = 2147483647;
  CObject* m_pStored = nullptr;
};
