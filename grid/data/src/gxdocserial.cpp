// Copying the grid's shared data objects and their archive forms.
#include <grid/gxformulasheet.h>
#include <grid/gxparam.h>

#include "gxbasestyles.h"

#include <algorithm>
#include <memory>

namespace {

// Makes deep copies of the grid's parameter, styles and property objects and writes and reads
// their archive form. CopyGridParam copies plain settings itself and hands the styles table and
// properties to CopyStylesMap and CopyProperties, so that target and source share no sub-object.
// On the archive side each record starts with a schema word, and fields follow in one fixed order
// that storing and loading must both keep. SerializeGridParam archives the sub-objects the
// parameter object owns, with the styles table first because the data and properties are read with
// it as context. Derived state such as the covered cell pool is rebuilt after copying or loading
// instead of being stored.
[[noreturn]] void BadSchema(CArchive& ar) { AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName); }

// Flags take one byte in the archive, where a BOOL would take four. A nonzero value other than 1
// is written as 1, and ReadFlag accepts any nonzero byte as true.
BYTE B(BOOL v) { return v ? 1 : 0; }
BOOL ReadFlag(CArchive& ar) {
  BYTE b;
  ar >> b;
  return b != 0;
}
WORD ReadWord(CArchive& ar) {
  WORD w;
  ar >> w;
  return w;
}
DWORD ReadDWord(CArchive& ar) {
  DWORD d;
  ar >> d;
  return d;
}

// A pool written as an object: null, or an object of the engine's pool class.
CObject* ReadPool(CArchive& ar, const char* className) {
  // A null class lets the object in whatever its class is; the check by name below then decides. A
  // null pool passes the check and is returned as null.
  CObject* p = ar.ReadOwnedObject(nullptr);
  if (p && strcmp(p->GetRuntimeClass()->m_lpszClassName, className) != 0) {
    // The object belongs to this function until it is returned, and the throw does not come back,
    // so it has to be freed first.
    delete p;
    AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
  }
  return p;
}

// The member owns its pool. The comparison keeps a pool that is put back into its own member from
// being deleted, and a null p simply empties the member.
void ReplacePool(CObject*& member, CObject* p) {
  if (member != p) delete member;
  member = p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Copying

class CGXGridParamCopyOperatorImp : public CGXAbstractGridParamCopyOperatorImp {
 public:
  void CopyGridParam(CGXGridParam& t, const CGXGridParam& s) override;
  void CopyStylesMap(CGXStylesMap& t, const CGXStylesMap& s) override;
  void CopyProperties(CGXProperties& t, const CGXProperties& s) override;
};

CGXAbstractGridParamCopyOperatorImp* GXNewParamCopyOperatorImp() { return new CGXGridParamCopyOperatorImp; }

void CGXGridParamCopyOperatorImp::CopyGridParam(CGXGridParam& t, const CGXGridParam& s) {
  // Without this test a copy onto itself would drop in step 1 the very sub-objects that step 3
  // wants to clone.
  if (&t == &s) return;
  // 1. the target's own sub-objects go
  t.SetStylesMap(nullptr, FALSE);
  t.SetData(nullptr, FALSE);
  t.SetProperties(nullptr, FALSE);
  t.SetPrintDevice(nullptr, FALSE);

  // 2. every setting and flag
  t.m_bNumberedRowHeaders = s.m_bNumberedRowHeaders;
  t.m_bNumberedColHeaders = s.m_bNumberedColHeaders;
  t.m_nSetting1 = s.m_nSetting1;
  t.m_dwActivateCell = s.m_dwActivateCell;
  t.m_bOldDrawing = s.m_bOldDrawing;
  t.m_wSetting2 = s.m_wSetting2;
  t.m_wSetting3 = s.m_wSetting3;
  t.m_nResizeSetting1 = s.m_nResizeSetting1;
  t.m_nResizeSetting2 = s.m_nResizeSetting2;
  t.m_wCurrentCellSetting = s.m_wCurrentCellSetting;
  t.m_wAllowSelection = s.m_wAllowSelection;
  t.m_bColDragMove = s.m_bColDragMove;
  t.m_bRowDragMove = s.m_bRowDragMove;
  t.m_wAllowTrackRowHeight = s.m_wAllowTrackRowHeight;
  t.m_wAllowTrackColWidth = s.m_wAllowTrackColWidth;
  t.m_nRowSelectMode = s.m_nRowSelectMode;
  t.m_bThumbTrack = s.m_bThumbTrack;
  t.m_bHonorReadOnly = s.m_bHonorReadOnly;
  t.m_bOptimizedResize = s.m_bOptimizedResize;
  t.m_wFloatCellsMode = s.m_wFloatCellsMode;
  t.m_wMergeCellsMode = s.m_wMergeCellsMode;
  t.m_bDrawWYSIWYG = s.m_bDrawWYSIWYG;
  t.m_nHighlightMode = s.m_nHighlightMode;
  t.m_wComposeFirstMode = s.m_wComposeFirstMode;
  t.m_nHeaderRows = s.m_nHeaderRows;
  t.m_nHeaderCols = s.m_nHeaderCols;
  t.m_bScrollLikeExcel = s.m_bScrollLikeExcel;
  t.m_sSheetName = s.m_sSheetName;
  t.m_nFrozenRows = s.m_nFrozenRows;
  t.m_nFrozenCols = s.m_nFrozenCols;
  t.m_FreezeCols = s.m_FreezeCols;
  t.m_FreezeRows = s.m_FreezeRows;
  t.m_bSyncCurrentCell = s.m_bSyncCurrentCell;
  t.m_nCurrentRow = s.m_nCurrentRow;
  t.m_nCurrentCol = s.m_nCurrentCol;
  t.m_nMaxUndo = s.m_nMaxUndo;
  t.m_nEnterKeyAction = s.m_nEnterKeyAction;
  t.m_bReadOnly = s.m_bReadOnly;
  t.m_bControlFlag = s.m_bControlFlag;
  t.m_bUndoEnabled = s.m_bUndoEnabled;
  t.m_nDefaultHeight = s.m_nDefaultHeight;
  t.m_nDefaultWidth = s.m_nDefaultWidth;
  t.m_bLockRedraw = s.m_bLockRedraw;
  t.m_bGridLinesBottomRight = s.m_bGridLinesBottomRight;
  t.m_wGridLineStyle = s.m_wGridLineStyle;
  t.m_bExcelLikeCurrentCell = s.m_bExcelLikeCurrentCell;
  t.m_wCurrentCellFrameVisibility = s.m_wCurrentCellFrameVisibility;
  t.m_bFlagAfterCurrentCell = s.m_bFlagAfterCurrentCell;
  t.m_bMarkSelectedHeaders = s.m_bMarkSelectedHeaders;
  t.m_nDropDownHeight = s.m_nDropDownHeight;
  t.m_bDragFill = s.m_bDragFill;
  t.m_bSortColsByRowHeader = s.m_bSortColsByRowHeader;
  t.m_bSortRowsByColHeader = s.m_bSortRowsByColHeader;
  t.m_nLastSortedRow = s.m_nLastSortedRow;
  t.m_nLastSortedCol = s.m_nLastSortedCol;
  t.m_bNextSortDescending = s.m_bNextSortDescending;
  for (int i = 0; i < 4; ++i) t.m_nFurther[i] = s.m_nFurther[i];
  t.m_bDirectCopy = s.m_bDirectCopy;
  t.m_bDirectCut = s.m_bDirectCut;
  t.m_bFlagAfterDirectCut = s.m_bFlagAfterDirectCut;
  t.m_bCutPending = s.m_bCutPending;
  t.m_wSettingBeforeRedraw = s.m_wSettingBeforeRedraw;

  // 3. deep copies of the source's sub-objects; a copy of one the source
  // does not own is freed by the target all the same
  auto adopt = [&](auto* p, BOOL owns, BYTE bit, auto setter) {
    (t.*setter)(p, owns);
    // The setter gets the source's ownership flag, so the target reports the same ownership as the
    // source. The bit then records that this unowned sub-object is nevertheless a private copy,
    // which the flag alone would not tell.
    if (!owns) t.m_nCopiedSubObjects |= bit;
  };
  if (s.m_pStylesMap) {
    // The new table is built with the source's style class, so styles it creates later are of the
    // same class as the cloned ones.
    auto* p = new CGXStylesMap(s.m_pStylesMap->GetStyleClass());
    CopyStylesMap(*p, *s.m_pStylesMap);
    adopt(p, s.m_bOwnStylesMap, CGXGridParam::copiedStyles, &CGXGridParam::SetStylesMap);
  }
  if (s.m_pData) {
    // A formula sheet must stay one in the copy, so the runtime class picks the object to create.
    // IsKindOf also accepts classes derived from CGXFormulaSheet, and these are copied into a
    // plain CGXFormulaSheet.
    CGXData* p = s.m_pData->IsKindOf(RUNTIME_CLASS(CGXFormulaSheet)) ? new CGXFormulaSheet : new CGXData;
    *p = *s.m_pData;
    adopt(p, s.m_bOwnData, CGXGridParam::copiedData, &CGXGridParam::SetData);
  }
  if (s.m_pProperties) {
    auto* p = new CGXProperties;
    CopyProperties(*p, *s.m_pProperties);
    adopt(p, s.m_bOwnProperties, CGXGridParam::copiedProperties, &CGXGridParam::SetProperties);
  }
  if (s.m_pPD) {
    auto* p = new CGXPrintDevice;
    *p = *s.m_pPD;
    adopt(p, s.m_bOwnPD, CGXGridParam::copiedPrintDevice, &CGXGridParam::SetPrintDevice);
  }

  // 4. range lists, sizes, hidden rows and columns
  t.m_SelRects = s.m_SelRects;
  t.m_CoveredCellsList = s.m_CoveredCellsList;
  t.m_RowHeights = s.m_RowHeights;
  t.m_ColWidths = s.m_ColWidths;
  // The pool is derived from the covered cells list, so this has to follow the assignment of
  // m_CoveredCellsList above.
  t.RebuildCoveredCellPool();
  t.m_abHiddenRows.RemoveAll();
  t.m_abHiddenRows.Append(s.m_abHiddenRows);
  t.m_abHiddenCols.RemoveAll();
  t.m_abHiddenCols.Append(s.m_abHiddenCols);
  // Called once, after both arrays are complete, so that whatever depends on the hidden bits sees
  // the new rows and columns together.
  t.HiddenBitsChanged();

  // 5. the pools of floating and merged cells
  auto* span = GXGetDataImps().pSpanCellPoolImp;
  auto* delayed = GXGetDataImps().pDelayedRangePoolImp;
  ReplacePool(t.m_pDelayedFloatPool,
              s.m_pDelayedFloatPool && delayed ? delayed->CloneDelayedRangePool(s.m_pDelayedFloatPool) : nullptr);
  ReplacePool(t.m_pSpanFloatPool, s.m_pSpanFloatPool && span ? span->CloneSpanCellPool(s.m_pSpanFloatPool) : nullptr);
  ReplacePool(t.m_pDelayedMergePool,
              s.m_pDelayedMergePool && delayed ? delayed->CloneDelayedRangePool(s.m_pDelayedMergePool) : nullptr);
  ReplacePool(t.m_pHorzMergePool, s.m_pHorzMergePool && span ? span->CloneSpanCellPool(s.m_pHorzMergePool) : nullptr);
  ReplacePool(t.m_pVertMergePool, s.m_pVertMergePool && span ? span->CloneSpanCellPool(s.m_pVertMergePool) : nullptr);
}

void CGXGridParamCopyOperatorImp::CopyStylesMap(CGXStylesMap& t, const CGXStylesMap& s) {
  // RemoveAll on the next line would otherwise empty the source too.
  if (&t == &s) return;
  t.RemoveAll();
  t.m_sSection = s.m_sSection;
  for (const auto& [id, r] : s.m_styles) {
    // Records keep their ids, so the name and resource indexes copied below, which map to ids, are
    // valid for the target without being rebuilt.
    CGXStylesMap::Record& c = t.m_styles[id];
    c.id = r.id;
    c.resourceId = r.resourceId;
    c.name = r.name;
    // Each record owns its style, so the target gets a clone; sharing the pointer would have it
    // freed by both tables.
    c.style.reset(r.style->Clone());
    c.builtIn = r.builtIn;
  }
  t.m_ids = s.m_ids;
  t.m_idsByResource = s.m_idsByResource;
  t.m_controls = s.m_controls;
  // Copying the counter with the styles keeps the target from giving out an id that one of the
  // copied styles already has.
  t.m_nNextId = s.m_nNextId;
  for (const auto& [id, ua] : s.m_userAttributes) {
    CGXStylesMap::UserAttribute& c = t.m_userAttributes[id];
    c.id = ua.id;
    c.name = ua.name;
    c.style.reset(ua.style->Clone());
  }
  // Runs last, when the styles and both indexes are in place.
  t.UpdateStandardStyleIds();
}

void CGXGridParamCopyOperatorImp::CopyProperties(CGXProperties& t, const CGXProperties& s) {
  if (&t == &s) return;
  // The colour names and values are appended further down, so the target has to be emptied first
  // or it would hold its old colours in front of the copied ones.
  t.RemoveAllColorsAndProperties();
  t.m_sTokenArray.RemoveAll();
  t.m_sTokenArray.Append(s.m_sTokenArray);
  t.m_b3dButtons = s.m_b3dButtons;
  t.m_bDisplayVertLines = s.m_bDisplayVertLines;
  t.m_bDisplayHorzLines = s.m_bDisplayHorzLines;
  t.m_bMarkRowHeader = s.m_bMarkRowHeader;
  t.m_bMarkColHeader = s.m_bMarkColHeader;
  t.m_sSection = s.m_sSection;
  t.m_nZoom = s.m_nZoom;
  t.m_ColorNames.Append(s.m_ColorNames);
  t.m_ColorValues.Append(s.m_ColorValues);
  t.m_nBottomMargin = s.m_nBottomMargin;
  t.m_nLeftMargin = s.m_nLeftMargin;
  t.m_nTopMargin = s.m_nTopMargin;
  t.m_nRightMargin = s.m_nRightMargin;
  t.m_bCenterHorizontal = s.m_bCenterHorizontal;
  t.m_bCenterVertical = s.m_bCenterVertical;
  t.m_bColHeaders = s.m_bColHeaders;
  t.m_bPrintHorzLines = s.m_bPrintHorzLines;
  t.m_bRowHeaders = s.m_bRowHeaders;
  t.m_bPrintVertLines = s.m_bPrintVertLines;
  t.m_nPageOrder = s.m_nPageOrder;
  t.m_bBlackWhite = s.m_bBlackWhite;
  t.m_bPrintFrame = s.m_bPrintFrame;
  t.m_nDistTop = s.m_nDistTop;
  t.m_nDistBottom = s.m_nDistBottom;
  t.m_nFirstPage = s.m_nFirstPage;
  for (const auto& [id, p] : s.m_UserProperties) {
    CGXProperties::UserProperty c;
    c.name = p.name;
    // UserProperty holds a raw owning pointer. The style is cloned for the target, because the
    // struct's own copy would leave both objects with the same style to delete.
    c.pStyle = p.pStyle->Clone();
    t.m_UserProperties.emplace(id, c);
  }
  t.m_awColBreaks.RemoveAll();
  t.m_awColBreaks.Append(s.m_awColBreaks);
  t.m_awRowBreaks.RemoveAll();
  t.m_awRowBreaks.Append(s.m_awRowBreaks);
  t.m_DataHeader = s.m_DataHeader;
  t.m_DataFooter = s.m_DataFooter;
}

// ---------------------------------------------------------------------------
// Archive forms

class CGXGridDocSerializeImp : public CGXAbstractGridDocSerializeImp {
 public:
  void SerializeStylesMap(CGXStylesMap* p, CArchive& ar) override;
  // The qualified call runs CGXData's own Serialize and not an override in a derived class. An
  // override may therefore delegate to this function without being called again in a loop. The two
  // array forms below do the same.
  void SerializeData(CGXData* p, CArchive& ar) override { p->CGXData::Serialize(ar); }
  void SerializeStyleRows(CGXStylePtrArrayPtrArray* p, CArchive& ar) override {
    p->CGXStylePtrArrayPtrArray::Serialize(ar);
  }
  void SerializeStyleArray(CGXStylePtrArray* p, CArchive& ar) override { p->CGXStylePtrArray::Serialize(ar); }
  void SerializeProperties(CGXProperties* p, CArchive& ar) override;
  void SerializeGridParam(CGXGridParam* p, CArchive& ar) override;
};

CGXAbstractGridDocSerializeImp* GXNewDocSerializeImp() { return new CGXGridDocSerializeImp; }

void CGXGridDocSerializeImp::SerializeStylesMap(CGXStylesMap* p, CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (WORD)2 << p->m_sSection;
    // Counts are stored as a WORD, so each is checked before the cast that would cut it off: 65537
    // entries would otherwise be written as 1, and the reader would take the remaining entries for
    // the next table.
    gxdetail::CheckWordCount(ar, (INT_PTR)p->m_controls.size());
    ar << (WORD)p->m_controls.size();
    for (const auto& [id, name] : p->m_controls) ar << (DWORD)id << name;
    gxdetail::CheckWordCount(ar, (INT_PTR)p->m_ids.size());
    ar << (WORD)p->m_ids.size();
    for (const auto& [name, id] : p->m_ids) ar << id << CString(name.c_str());
    gxdetail::CheckWordCount(ar, (INT_PTR)p->m_styles.size());
    ar << (WORD)p->m_styles.size();
    for (const auto& [id, r] : p->m_styles) {
      ar << id << (DWORD)r.resourceId << r.name << B(r.builtIn);
      r.style->SerializeEx(ar, p);
    }
    ar << p->m_nNextId;
    gxdetail::CheckWordCount(ar, (INT_PTR)p->m_userAttributes.size());
    ar << (WORD)p->m_userAttributes.size();
    for (const auto& [id, ua] : p->m_userAttributes) {
      ar << (DWORD)id;
      ua.style->SerializeEx(ar, p);
    }
    return;
  }
  WORD schema = ReadWord(ar);
  // Checked before RemoveAll, so an archive of a later schema leaves the table as it was. Schemas
  // 0 to 2 are accepted.
  if (schema > 2) BadSchema(ar);
  p->RemoveAll();
  ar >> p->m_sSection;
  for (WORD n = ReadWord(ar); n--;) {
    DWORD id = ReadDWord(ar);
    CString name;
    ar >> name;
    // Control ids take a DWORD in the archive but are keyed by a WORD, mirroring the widening cast
    // on the storing side.
    p->m_controls[(WORD)id] = name;
  }
  for (WORD n = ReadWord(ar); n--;) {  // names: rebuilt from the styles below
    // The id and name are read and dropped only to move the archive on to the styles that follow.
    ReadWord(ar);
    CString name;
    ar >> name;
  }
  {
    // Collects the base styles that are given by name or resource id while the styles are read.
    // They can't be looked up yet, since a base style may come later in the table than the style
    // that uses it.
    GXLaterBaseStyles later;
    for (WORD n = ReadWord(ar); n--;) {
      WORD id = ReadWord(ar);
      DWORD resourceId = ReadDWord(ar);
      CString name;
      ar >> name;
      BOOL builtIn = ReadFlag(ar);
      // a damaged table's second record of an id replaces the first
      later.names.erase(std::remove_if(later.names.begin(), later.names.end(),
                                       [&](const GXLaterBaseStyles::Name& b) { return b.nRecord == id; }),
                        later.names.end());
      // Set before SerializeEx so that the names collected from this style carry its record id.
      // The erase above relies on it: entries of a replaced record would refer to a style that is
      // freed when the new one moves in.
      later.nRecord = id;
      // Held by a unique_ptr until it is read completely. If SerializeEx throws, the style is
      // freed and the table has no record without a style.
      std::unique_ptr<CGXStyle> style(p->CreateStyle());
      style->SerializeEx(ar, p);
      // A style with a resource id takes its name from the program's string table, so the archived
      // name is replaced. If the string is missing or empty the id forms the name: 1234 gives
      // "STYLE1234". With resource id 0 the archived name stays.
      if (resourceId && (!name.LoadString(resourceId) || name.IsEmpty())) name.Format("STYLE%u", (UINT)resourceId);
      CGXStylesMap::Record& r = p->m_styles[id];
      r.id = id;
      r.resourceId = resourceId;
      r.name = name;
      r.style = std::move(style);
      r.builtIn = builtIn;
    }
    // A name (a resource id) that several styles of a damaged table have
    // belongs to the last of them by their ids, as when the table is written
    // and read again; then the base styles are named from the whole table.
    for (const auto& [id, r] : p->m_styles) {
      // With ids 3 and 7 under the same name, the entry is set to 3 and then overwritten with 7.
      // Resource id 0 means none and is not indexed.
      p->m_ids[std::string((LPCTSTR)r.name)] = id;
      if (r.resourceId) p->m_idsByResource[r.resourceId] = id;
    }
    // The resource id takes precedence and the name is used only when there is none. An entry with
    // neither leaves the style's base as it was read.
    for (const GXLaterBaseStyles::Name& b : later.names)
      if (b.nResourceId) b.pStyle->SetBaseStyle(GXBaseStyleIdKept(p->GetBaseStyleIdFromResource(b.nResourceId)));
      else if (!b.name.IsEmpty()) b.pStyle->SetBaseStyle(GXBaseStyleIdKept(p->GetBaseStyleId(b.name)));
  }
  // The stored counter is only a starting value. If it reads 10 while styles 12 and 15 exist, the
  // loop below leaves it at 16.
  p->m_nNextId = ReadWord(ar);
  // ids at or beyond the next free id would be given out twice
  for (const auto& [id, r] : p->m_styles)
    if (id >= p->m_nNextId) p->m_nNextId = (WORD)(id + 1);
  // Schema 2 added the user attributes; an older archive ends here and leaves that map empty after
  // the RemoveAll above.
  if (schema >= 2) {
    for (WORD n = ReadWord(ar); n--;) {
      DWORD id = ReadDWord(ar);
      std::unique_ptr<CGXStyle> style(p->CreateStyle());
      style->SerializeEx(ar, p);
      CGXStylesMap::UserAttribute& ua = p->m_userAttributes[(WORD)id];
      ua.id = (WORD)id;
      // Attribute names are not archived. They are loaded from the string table under the
      // attribute's id, and 70 without a string becomes "UA70".
      if (!ua.name.LoadString((WORD)id) || ua.name.IsEmpty()) ua.name.Format("UA%u", (UINT)(WORD)id);
      ua.style = std::move(style);
    }
  }
  p->UpdateStandardStyleIds();
}

void CGXGridDocSerializeImp::SerializeProperties(CGXProperties* p, CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (WORD)4;
    p->m_ColorValues.Serialize(ar);
    // An empty string array holds the place of a list the loader reads and discards. It has to
    // stay, or the flags after it would be read from the wrong position.
    CStringArray none;
    none.Serialize(ar);
    ar << B(p->m_bDisplayVertLines) << B(p->m_bDisplayHorzLines) << B(p->m_b3dButtons) << B(p->m_bMarkRowHeader)
       << B(p->m_bMarkColHeader);
    ar << p->m_sSection << (DWORD)p->m_nZoom;
    for (const auto& [id, up] : p->GetUserProperties()) {
      if (id == 0) continue;  // 0 ends the list
      ar << (DWORD)id << up.name;
      // The style is written as an object with its class, which the loader's ReadOwnedObject needs
      // to create and check it.
      ar.WriteObject(up.pStyle);
    }
    ar << (DWORD)0;
    // Fifteen values, each as a DWORD, in the order of the loader's dwords table below. Both lists
    // have to be changed together.
    for (int v : {p->m_bPrintVertLines, p->m_bPrintHorzLines, p->m_nPageOrder, p->m_bBlackWhite, p->m_bRowHeaders,
                  p->m_bCenterVertical, p->m_bCenterHorizontal, p->m_nTopMargin, p->m_nLeftMargin, p->m_nRightMargin,
                  p->m_nBottomMargin, p->m_bPrintFrame, p->m_nDistTop, p->m_nDistBottom, p->m_nFirstPage})
      ar << (DWORD)v;
    ar << p->m_wArchive1 << p->m_wArchive2;
    p->m_awColBreaks.Serialize(ar);
    p->m_awRowBreaks.Serialize(ar);
    p->m_DataHeader.CGXData::Serialize(ar);
    p->m_DataFooter.CGXData::Serialize(ar);
    ar << (DWORD)p->m_bColHeaders;
    return;
  }
  WORD schema = ReadWord(ar);
  if (schema > 4) BadSchema(ar);
  p->m_ColorValues.Serialize(ar);
  {
    CStringArray discard;
    discard.Serialize(ar);
  }
  // Colour names and values are parallel arrays and only the values are archived. With 20 names
  // and 18 archived values, two elements are added at the end; values beyond the last name are cut
  // off.
  p->m_ColorValues.SetSize(p->m_ColorNames.GetSize());
  p->m_bDisplayVertLines = ReadFlag(ar);
  p->m_bDisplayHorzLines = ReadFlag(ar);
  p->m_b3dButtons = ReadFlag(ar);
  p->m_bMarkRowHeader = ReadFlag(ar);
  p->m_bMarkColHeader = ReadFlag(ar);
  ar >> p->m_sSection;
  p->m_nZoom = (int)ReadDWord(ar);
  for (;;) {
    DWORD id = ReadDWord(ar);
    if (id == 0) break;
    // Keys are WORDs, so a larger id would be cut to another property's key: 0x10001 would become
    // 1.
    if (id > 0xFFFF) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    CString name;
    ar >> name;
    std::unique_ptr<CObject> ob(ar.ReadOwnedObject(RUNTIME_CLASS(CGXStyle)));
    auto* style = static_cast<CGXStyle*>(ob.get());
    // A null object is a legal archive entry but not a legal user property, since copying and
    // storing use pStyle without a test.
    if (!style) AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    auto& ups = p->m_UserProperties;
    auto it = ups.find((WORD)id);
    // A repeated id keeps the entry already there and exchanges its style; the old one is deleted
    // first because the map owns it through a raw pointer.
    if (it != ups.end()) {
      delete it->second.pStyle;
      it->second.pStyle = style;
    } else {
      ups.emplace((WORD)id, CGXProperties::UserProperty{name, style});
    }
    // Ownership passes to the map only here. Should emplace throw, ob still frees the style.
    ob.release();
  }
  int* dwords[] = {&p->m_bPrintVertLines, &p->m_bPrintHorzLines, &p->m_nPageOrder,        &p->m_bBlackWhite,
                   &p->m_bRowHeaders,     &p->m_bCenterVertical, &p->m_bCenterHorizontal, &p->m_nTopMargin,
                   &p->m_nLeftMargin,     &p->m_nRightMargin,    &p->m_nBottomMargin,     &p->m_bPrintFrame,
                   &p->m_nDistTop,        &p->m_nDistBottom,     &p->m_nFirstPage};
  // The conversion back to int restores negative values, since the DWORD carries all 32 bits.
  for (int* v : dwords) *v = (int)ReadDWord(ar);
  p->m_wArchive1 = ReadWord(ar);
  p->m_wArchive2 = ReadWord(ar);
  // Page breaks came with schema 3. With an older archive the arrays keep what the object had.
  if (schema >= 3) {
    p->m_awColBreaks.Serialize(ar);
    p->m_awRowBreaks.Serialize(ar);
  }
  p->m_DataHeader.CGXData::Serialize(ar);
  p->m_DataFooter.CGXData::Serialize(ar);
  // This field is present in schema 2 and from schema 4 on, but not in schema 3. Reading it there
  // would consume four bytes of whatever follows the properties in the archive.
  if (schema == 2 || schema >= 4) p->m_bColHeaders = (int)ReadDWord(ar);
}

void CGXGridDocSerializeImp::SerializeGridParam(CGXGridParam* p, CArchive& ar) {
  // One pass serves both directions: the helpers below store or load the same field at the same
  // place, so the order of the calls is the file format. A new field goes at the end behind a
  // higher schema number, with the value written here and the limit in the check raised too.
  const bool store = ar.IsStoring();
  WORD schema = 11;
  if (store) {
    ar << schema;
  } else {
    schema = ReadWord(ar);
    // Tested before anything is released, so an archive that can't be read leaves the object with
    // its sub-objects.
    if (schema > 11) BadSchema(ar);
    // the parameter object's sub-objects are replaced by what the archive holds
    p->SetStylesMap(nullptr, FALSE);
    p->SetData(nullptr, FALSE);
    p->SetProperties(nullptr, FALSE);
    p->SetPrintDevice(nullptr, FALSE);
  }
  auto flag = [&](BOOL& v) {
    if (store) ar << B(v);
    else v = ReadFlag(ar);
  };
  // Only the low 16 bits are stored, so a field passed here has to stay within 0 to 65535; 70000
  // would come back as 4464. The cast returns the word to the field's own type, which may be an
  // enumeration or a wider integer.
  auto word = [&](auto& v) {
    if (store) ar << (WORD)v;
    else v = (std::remove_reference_t<decltype(v)>)ReadWord(ar);
  };
  auto dword = [&](auto& v) {
    if (store) ar << (DWORD)v;
    else v = (std::remove_reference_t<decltype(v)>)ReadDWord(ar);
  };

  // 2. flags
  flag(p->m_bThumbTrack);
  flag(p->m_bControlFlag);
  flag(p->m_bReadOnly);
  flag(p->m_bUndoEnabled);
  flag(p->m_bNumberedRowHeaders);
  flag(p->m_bNumberedColHeaders);
  // This flag and m_bControlFlag occupy two places each in the record. On loading the second one
  // read decides, and both places have to stay for the later fields to line up.
  flag(p->m_bReadOnly);
  flag(p->m_bControlFlag);
  flag(p->m_bColDragMove);
  flag(p->m_bRowDragMove);
  // Local copies, because on loading these flags tell which sub-objects follow in the archive.
  // They are put into the object only after the setters have run.
  BOOL ownData = p->m_bOwnData, ownPD = p->m_bOwnPD, ownProps = p->m_bOwnProperties, ownStyles = p->m_bOwnStylesMap;
  flag(ownData);
  flag(ownPD);
  flag(ownProps);
  flag(ownStyles);
  // the activation word keeps its bits in its byte
  if (store) ar << (BYTE)(p->m_dwActivateCell & 0xFF);
  else {
    BYTE b = 0;
    ar >> b;
    // The byte is assigned as the whole value, so the higher bits are cleared: 0x1234 is stored as
    // 0x34 and loaded as 0x34.
    p->m_dwActivateCell = b;
  }
  flag(p->m_bOldDrawing);
  flag(p->m_bHonorReadOnly);
  flag(p->m_bOptimizedResize);

  // 3. selection, sizes, frozen and header counts
  word(p->m_wAllowSelection);
  word(p->m_wAllowTrackRowHeight);
  word(p->m_wAllowTrackColWidth);
  dword(p->m_nFrozenRows);
  dword(p->m_nFrozenCols);
  // default sizes as SetDefaultColWidth and SetDefaultRowHeight take them
  // (more than none): a damaged file's size of none or below keeps the
  // object's own, where rows of no height would make every paint visit all
  for (int* size : {&p->m_nDefaultWidth, &p->m_nDefaultHeight}) {
    // The DWORD is consumed even when its value is rejected, so the fields after it are still read
    // from the right place.
    if (store) {
      ar << (DWORD)*size;
    } else if (const int read = (int)ReadDWord(ar); read > 0) {
      *size = read;
    }
  }
  if (store) ar << p->m_sSheetName;
  else ar >> p->m_sSheetName;
  word(p->m_wCurrentCellSetting);
  word(p->m_nHighlightMode);
  word(p->m_nResizeSetting1);
  word(p->m_nResizeSetting2);
  word(p->m_wComposeFirstMode);
  dword(p->m_nHeaderRows);
  dword(p->m_nHeaderCols);

  // 4. owned sub-objects, with the styles table as the archive's context
  {
    if (store) {
      GXArchiveStylesScope scope(p->m_pStylesMap);
      if (ownStyles) ar.WriteObject(p->m_pStylesMap);
      if (ownData) ar.WriteObject(p->m_pData);
      if (ownProps) ar.WriteObject(p->m_pProperties);
    } else {
      if (ownStyles) p->SetStylesMap(static_cast<CGXStylesMap*>(ar.ReadOwnedObject(RUNTIME_CLASS(CGXStylesMap))), TRUE);
      // Opened only after the styles table has been loaded and attached, so the data and
      // properties below are read against the new table. Storing keeps the same order, with the
      // table written first.
      GXArchiveStylesScope scope(p->m_pStylesMap);
      if (ownData) p->SetData(static_cast<CGXData*>(ar.ReadOwnedObject(RUNTIME_CLASS(CGXData))), TRUE);
      if (ownProps)
        p->SetProperties(static_cast<CGXProperties*>(ar.ReadOwnedObject(RUNTIME_CLASS(CGXProperties))), TRUE);
      // a sub-object the parameter object does not own stays null: the
      // application attaches its own
      p->m_bOwnStylesMap = ownStyles;
      // Set directly, so the flag matches the archive even where no object was attached.
      p->m_bOwnData = ownData;
      p->m_bOwnProperties = ownProps;
    }
    // The print device is outside the styles scope, as it comes after the blocks that need the
    // table.
    if (ownPD) {
      if (store) ar.WriteObject(p->m_pPD);
      else p->SetPrintDevice(static_cast<CGXPrintDevice*>(ar.ReadOwnedObject(RUNTIME_CLASS(CGXPrintDevice))), TRUE);
    }
    if (!store) p->m_bOwnPD = ownPD;
  }

  // 5. range lists
  if (!store) {
    // Both lists are emptied so that loading starts without the object's former ranges.
    p->m_SelRects.DeleteAll();
    p->m_CoveredCellsList.DeleteAll();
  }
  p->m_SelRects.Serialize(ar);
  p->m_CoveredCellsList.Serialize(ar);
  // The pool is not in the archive; it is built from the list read just before.
  if (!store) p->RebuildCoveredCellPool();

  // 6. sizes and hidden rows and columns
  p->m_RowHeights.Serialize(ar);
  p->m_ColWidths.Serialize(ar);
  p->m_abHiddenRows.Serialize(ar);
  p->m_abHiddenCols.Serialize(ar);
  if (!store) p->HiddenBitsChanged();

  // From here on each group depends on the schema that introduced it. An older archive ends
  // earlier, and the fields it lacks keep the values the object had before loading.
  if (schema >= 2) flag(p->m_bScrollLikeExcel);
  if (schema >= 3) {
    flag(p->m_bSyncCurrentCell);
    if (store) {
      // Only the first of the four m_nFurther values is archived, and as a byte: 300 would come
      // back as 44.
      ar << (BYTE)p->m_nFurther[0];
    } else {
      BYTE b;
      ar >> b;
      p->m_nFurther[0] = b;
    }
    dword(p->m_FreezeCols.nMovedTo);
    dword(p->m_FreezeCols.nCount);
    dword(p->m_FreezeCols.nCameFrom);
  }
  if (schema >= 4) word(p->m_nRowSelectMode);
  if (schema >= 5) {
    flag(p->m_bDrawWYSIWYG);
    word(p->m_nEnterKeyAction);
    dword(p->m_nMaxUndo);
  }
  if (schema >= 6) {
    flag(p->m_bSortColsByRowHeader);
    flag(p->m_bSortRowsByColHeader);
    flag(p->m_bExcelLikeCurrentCell);
    flag(p->m_bFlagAfterCurrentCell);
    flag(p->m_bGridLinesBottomRight);
    word(p->m_wFloatCellsMode);
    // On loading, ReadPool checks the class before ReplacePool deletes the old pool, so a wrong
    // class leaves the member untouched.
    auto pool = [&](CObject*& member, const char* cls) {
      if (store) ar.WriteObject(member);
      else ReplacePool(member, ReadPool(ar, cls));
    };
    pool(p->m_pDelayedFloatPool, "CGXDelayedRangePool");
    pool(p->m_pSpanFloatPool, "CGXSpanCellPool");
    word(p->m_wMergeCellsMode);
    pool(p->m_pDelayedMergePool, "CGXDelayedRangePool");
    pool(p->m_pHorzMergePool, "CGXSpanCellPool");
    pool(p->m_pVertMergePool, "CGXSpanCellPool");
    word(p->m_wGridLineStyle);
    // Inside this block that means schema 6 exactly, the first one with pools.
    if (!store && schema < 7) {
      // pools of older archives are evaluated again
      auto* delayed = GXGetDataImps().pDelayedRangePoolImp;
      auto* span = GXGetDataImps().pSpanCellPoolImp;
      for (CObject* d : {p->m_pDelayedFloatPool, p->m_pDelayedMergePool})
        if (d && delayed) delayed->ResetDelayedRangePool(d);
      for (CObject* s : {p->m_pSpanFloatPool, p->m_pHorzMergePool, p->m_pVertMergePool})
        if (s && span) span->ResetSpanCellPool(s);
    }
  }
  if (schema >= 8) {
    flag(p->m_bDirectCopy);
    flag(p->m_bDirectCut);
    flag(p->m_bFlagAfterDirectCut);
  }
  if (schema >= 9) word(p->m_wSettingBeforeRedraw);
  if (schema >= 10) flag(p->m_bMarkSelectedHeaders);
  if (schema >= 11) {
    flag(p->m_bNextSortDescending);
    dword(p->m_nLastSortedCol);
    dword(p->m_nLastSortedRow);
  }
}
