// Application-wide feature implementations of the grid's data objects.
//
// Copying and archiving the shared data objects, their profile persistence,
// the print device's printer and the pools of covered, floating and merged
// cells are implementations installed once for the application by their
// Enable functions; the objects keep thin front ends that do nothing without
// them.  The pools themselves belong to the grid engine: here they are plain
// objects (CObject) that the engine's implementations create and copy.
#pragma once

#include <platform/core.h>

class CGXGridParam;
class CGXStylesMap;
class CGXProperties;
class CGXData;
class CGXStyle;
class CGXFont;
class CGXStylePtrArray;
class CGXStylePtrArrayPtrArray;
class CGXPrintDevice;
class CGXRangeList;
class CGXCellRange;

class CGXAbstractGridParamCopyOperatorImp {
 public:
  virtual ~CGXAbstractGridParamCopyOperatorImp() = default;
  virtual void CopyGridParam(CGXGridParam& target, const CGXGridParam& source) = 0;
  virtual void CopyStylesMap(CGXStylesMap& target, const CGXStylesMap& source) = 0;
  virtual void CopyProperties(CGXProperties& target, const CGXProperties& source) = 0;
};

class CGXAbstractGridDocSerializeImp {
 public:
  virtual ~CGXAbstractGridDocSerializeImp() = default;
  virtual void SerializeStylesMap(CGXStylesMap* pStyles, CArchive& ar) = 0;
  virtual void SerializeData(CGXData* pData, CArchive& ar) = 0;
  virtual void SerializeStyleRows(CGXStylePtrArrayPtrArray* pRows, CArchive& ar) = 0;
  virtual void SerializeStyleArray(CGXStylePtrArray* pArray, CArchive& ar) = 0;
  virtual void SerializeProperties(CGXProperties* pProperties, CArchive& ar) = 0;
  virtual void SerializeGridParam(CGXGridParam* pParam, CArchive& ar) = 0;
};

class CGXAbstractGridProfileImp {
 public:
  virtual ~CGXAbstractGridProfileImp() = default;
  virtual void WriteStylesMapProfile(const CGXStylesMap& styles) = 0;
  virtual void WriteFontProfile(const CGXFont& font, LPCTSTR pszSection, LPCTSTR pszKey) = 0;
  virtual void WriteStyleProfile(const CGXStyle& style, LPCTSTR pszSection, const CGXStylesMap* pStyles) = 0;
  virtual void WritePropertiesProfile(const CGXProperties& properties) = 0;
  virtual BOOL ReadStylesMapProfile(CGXStylesMap& styles) = 0;
  virtual BOOL ReadFontProfile(CGXFont& font, LPCTSTR pszSection, LPCTSTR pszKey) = 0;
  virtual BOOL ReadStyleProfile(CGXStyle& style, LPCTSTR pszSection, const CGXStylesMap* pStyles) = 0;
  virtual BOOL ReadPropertiesProfile(CGXProperties& properties) = 0;
};

// The printer behind a print device (the default printer's settings and the
// printer device context); installed by the grid engine.
class CGXAbstractPrintDeviceImp {
 public:
  virtual ~CGXAbstractPrintDeviceImp() = default;
  // Fills the device's blocks with the default printer's settings.
  virtual void NeedDeviceHandles(CGXPrintDevice* pDevice) = 0;
  virtual HDC CreatePrinterDC(CGXPrintDevice* pDevice) = 0;
  virtual void DeletePrinterDC(CGXPrintDevice* pDevice, HDC hdc) = 0;
};

class CGXAbstractSpanCellPoolImp {
 public:
  virtual ~CGXAbstractSpanCellPoolImp() = default;
  virtual CObject* CloneSpanCellPool(const CObject* pOther) = 0;
  virtual CObject* CreateSpanCellPool() = 0;
  virtual void CopySpanCellPool(CObject* pPool, const CObject* pOther) = 0;
  // Empties a pool (after reading an archive of an older schema).
  virtual void ResetSpanCellPool(CObject* pPool) = 0;
};

class CGXAbstractDelayedRangePoolImp {
 public:
  virtual ~CGXAbstractDelayedRangePoolImp() = default;
  virtual CObject* CloneDelayedRangePool(const CObject* pOther) = 0;
  virtual CObject* CreateDelayedRangePool() = 0;
  virtual void CopyDelayedRangePool(CObject* pPool, const CObject* pOther) = 0;
  // Empties a pool and gives it the whole table as one pending range.
  virtual void ResetDelayedRangePool(CObject* pPool) = 0;
};

class CGXAbstractCoveredCellPoolImp {
 public:
  virtual ~CGXAbstractCoveredCellPoolImp() = default;
  virtual CObject* CreateCoveredCellPool() = 0;
  virtual void RebuildCoveredCellPool(CObject* pPool, const CGXRangeList& covered) = 0;
};

// Copying and moving blocks of cell styles inside a data store.
class CGXAbstractDataCopyMoveCellsImp {
 public:
  virtual ~CGXAbstractDataCopyMoveCellsImp() = default;
  virtual BOOL CopyCells(CGXData* pData, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, DWORD nUnused,
                         DWORD nRow, DWORD nCol) = 0;
  virtual BOOL MoveCells(CGXData* pData, const CGXCellRange& range, DWORD nRow, DWORD nCol, CObject*& pUndoInfo,
                         BOOL bKeep) = 0;
};

// Reordering rows or columns of a data store after a sort (the data object's
// StoreMoveDataRows and StoreMoveDataCols go through it).
class CGXAbstractGridSortMoveDataImp {
 public:
  virtual ~CGXAbstractGridSortMoveDataImp() = default;
  virtual BOOL StoreMoveDataRows(CGXData* pData, const CGXCellRange& range, const CDWordArray& order) = 0;
  virtual BOOL StoreMoveDataCols(CGXData* pData, const CGXCellRange& range, const CDWordArray& order) = 0;
};

// order[i] is the starting offset (from the range's first row or column) of
// the entry that goes to offset i; an order that is not a permutation of
// 0 .. n-1 moves nothing (FALSE).
class CGXGridSortMoveDataImp : public CGXAbstractGridSortMoveDataImp {
 public:
  BOOL StoreMoveDataRows(CGXData* pData, const CGXCellRange& range, const CDWordArray& order) override;
  BOOL StoreMoveDataCols(CGXData* pData, const CGXCellRange& range, const CDWordArray& order) override;
};

class CGXAbstractStyleCompareSubsetImp;
class CGXAbstractStyleSerializeImp;
class CGXAbstractSerializeTQ5CompatibleImp;
class CGXAbstractDrawRotatedTextImp;
class CGXAbstractDateTimeImp;
class CGXAbstractNumberFormattingImp;
class CGXAbstractLongOperationImp;

// The application-wide implementations, in the library state's member order
// (null until enabled).  The grid library's state object reaches them here,
// so that the data objects find them without the engine.
struct GX_DATA_IMPS {
  CGXAbstractCoveredCellPoolImp* pCoveredCellPoolImp = nullptr;
  CGXAbstractSpanCellPoolImp* pSpanCellPoolImp = nullptr;
  CGXAbstractDelayedRangePoolImp* pDelayedRangePoolImp = nullptr;
  CGXAbstractPrintDeviceImp* pPrintDeviceImp = nullptr;
  CGXAbstractStyleCompareSubsetImp* pStyleCompareSubsetImp = nullptr;
  CGXAbstractStyleSerializeImp* pStyleSerializeImp = nullptr;
  CGXAbstractGridDocSerializeImp* pDocSerializeImp = nullptr;
  CGXAbstractGridProfileImp* pProfileImp = nullptr;
  CGXAbstractGridParamCopyOperatorImp* pParamCopyImp = nullptr;
  CGXAbstractGridSortMoveDataImp* pSortMoveDataImp = nullptr;
  CGXAbstractDrawRotatedTextImp* pDrawRotatedTextImp = nullptr;
  CGXAbstractDateTimeImp* pDateTimeImp = nullptr;  // the OLE or the other variant
  CGXAbstractDataCopyMoveCellsImp* pDataCopyMoveCellsImp = nullptr;
  CGXAbstractLongOperationImp* pLongOperationImp = nullptr;
  CGXAbstractSerializeTQ5CompatibleImp* pSerializeTQ5CompatibleImp = nullptr;
  CGXAbstractNumberFormattingImp* pNumberFormattingImp = nullptr;
};
GX_DATA_IMPS& GXGetDataImps();

// The library owns every installed implementation: GXAdoptAppImp stores one
// in its slot and keeps it until GXDropAppImp or GXRemoveDataImps deletes it.
void GXOwnAppImp(void* pImp, void (*pfnDelete)(void*));
void GXDisownAppImp(void* pImp);  // deletes it when owned
template <class T>
void GXAdoptAppImp(T*& slot, T* pImp) {
  GXOwnAppImp(pImp, [](void* p) { delete static_cast<T*>(p); });
  slot = pImp;
}
template <class T>
void GXDropAppImp(T*& slot) {
  T* p = slot;
  slot = nullptr;
  if (p) GXDisownAppImp(p);
}

// Each creates its implementation once; enabling twice is harmless.
void EnableGridParamCopyOperator();
// Also enables the style archive forms and, where the grid's features are
// linked, the span-cell and delayed-range pools.
void EnableGridDocSerialize();
void EnableGridProfile();
void EnableDataCopyMoveCells();
void EnableSortMoveData();
// The features module names the function that enables the pools a document
// archive holds (EnableGridDocSerialize calls it when set).
void GXSetDocSerializePoolsEnabler(void (*pfn)());
// The engine installs its own implementations with these (ownership passes:
// they are deleted at exit, or by the next call's replacement when given
// again before anything used them).
void GXInstallPrintDeviceImp(CGXAbstractPrintDeviceImp* pImp);
void GXInstallCoveredCellPoolImp(CGXAbstractCoveredCellPoolImp* pImp);
void GXInstallSpanCellPoolImp(CGXAbstractSpanCellPoolImp* pImp);
void GXInstallDelayedRangePoolImp(CGXAbstractDelayedRangePoolImp* pImp);
// Removes and deletes every installed implementation (tests; the library's
// reset).
void GXRemoveDataImps();

// Where the grid's profile settings go: the application's registry key (the
// registry when set, else the INI file named by the profile name).  The
// application's start-up sets it from its own profile settings.
struct GX_PROFILE_TARGET {
  CString registryKey;
  CString profileName;
};
GX_PROFILE_TARGET& GXProfileTarget();

// Fonts in the profile: through the installed profile implementation.
void WriteFontProfile(const CGXFont& font, LPCTSTR pszSection, LPCTSTR pszKey);
BOOL ReadFontProfile(CGXFont& font, LPCTSTR pszSection, LPCTSTR pszKey);
