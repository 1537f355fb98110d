// A grid file as a program of the library keeps one: the parameter object
// written with its cells, styles and properties as an object, and read back
// the way a document reads it (ReadObject).  The grid filled here holds what
// a user's grid holds, so that a damaged copy of its file reaches every part
// a reader has.
#pragma once

#include <grid/gxcore.h>
#include <grid/gxparam.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gridfile {

// Values, fonts of several sizes, a long text at an angle, wrapped and
// floating texts, a merged column, a covered block, own row heights and
// column widths, hidden rows and a hidden column, frozen and header rows and
// columns, merged and floating cells worked out lazily.
inline void FillAsAUsersGrid(CGXGridCore* g) {
  for (DWORD r = 1; r <= 40; ++r)
    for (DWORD c = 1; c <= 6; ++c) g->SetValueRange(CGXCellRange(r, c), std::to_string(r * 7 + c).c_str(), 0, 0);
  g->SetValueRange(CGXCellRange(1, 2, 300, 2), "unit", 0, 0);
  g->SetStyleRange(CGXCellRange(1, 2, 300, 2), CGXStyle().SetMergeCell(2 | 4), 0);
  g->SetStyleRange(CGXCellRange(3, 4), CGXStyle().SetFont(CGXFont().SetSize(20).SetBold(TRUE)), 0);
  g->SetStyleRange(CGXCellRange(5, 5),
                   CGXStyle().SetValue(std::string(5000, 'w').c_str()).SetFont(CGXFont().SetOrientation(450)), 0);
  g->SetStyleRange(CGXCellRange(6, 3), CGXStyle().SetValue("a text that floats over its empty neighbours"), 0);
  g->SetStyleRange(CGXCellRange(7, 1), CGXStyle().SetValue("a wrapped text of a few words").SetWrapText(TRUE), 0);
  g->SetCoveredCellsRowCol(10, 3, 12, 5);
  g->SetRowHeight(4, 6, 40);
  g->SetColWidth(3, 3, 90);
  g->HideRows(20, 120, TRUE);
  g->HideCols(6, 6, TRUE);
  g->SetFrozenRows(2, 1);
  g->SetFrozenCols(1, 1);
  g->SetMergeCellsMode(1);
  g->SetFloatCellsMode(1);
}

// The numbers a grid file keeps, each set to a value of 32 bits: counts,
// sizes, modes, places, ranges and fonts of the parameter object, its cells,
// styles and properties.
using Setter = void (*)(CGXGridParam&, uint32_t);
inline const Setter kStoredNumbers[] = {
    [](CGXGridParam& p, uint32_t v) { p.m_nFrozenRows = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nFrozenCols = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nHeaderRows = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nHeaderCols = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nDefaultHeight = (int)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_nDefaultWidth = (int)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_RowHeights[5] = (LONG)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_RowHeights[v] = 0; },
    [](CGXGridParam& p, uint32_t v) { p.m_ColWidths[3] = (LONG)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_ColWidths[v] = -1; },
    [](CGXGridParam& p, uint32_t v) { p.m_wMergeCellsMode = (WORD)v; },
    [](CGXGridParam& p, uint32_t v) { p.m_wFloatCellsMode = (WORD)v; },
    [](CGXGridParam& p, uint32_t v) { p.GetData()->SetRowCount(v); },
    [](CGXGridParam& p, uint32_t v) { p.GetData()->SetColCount(v); },
    [](CGXGridParam& p, uint32_t v) { p.m_CoveredCellsList.AddRange(CGXCellRange(30, 2, v, 3)); },
    [](CGXGridParam& p, uint32_t v) { p.m_CoveredCellsList.AddRange(CGXCellRange(v, v, v, v)); },
    [](CGXGridParam& p, uint32_t v) { p.m_SelRects.AddRange(CGXCellRange(1, 1, v, v)); },
    [](CGXGridParam& p, uint32_t v) {
      p.m_bSyncCurrentCell = TRUE;
      p.m_nCurrentRow = v;
    },
    [](CGXGridParam& p, uint32_t v) { p.m_FreezeRows.nCount = v; },
    [](CGXGridParam& p, uint32_t v) { p.m_FreezeCols.nMovedTo = v; },
    [](CGXGridParam& p, uint32_t v) { p.GetProperties()->m_nZoom = (int)v; },
    [](CGXGridParam& p, uint32_t v) { p.GetProperties()->m_nTopMargin = (int)v; },
    [](CGXGridParam& p, uint32_t v) {
      const CGXStyle font = CGXStyle().SetFont(CGXFont().SetSize((double)(int)v));
      p.GetData()->StoreStyleRowCol(3, 4, &font, 0, 0);
    },
    [](CGXGridParam& p, uint32_t v) {
      const CGXStyle font = CGXStyle().SetFont(CGXFont().SetOrientation((LONG)v));
      p.GetData()->StoreStyleRowCol(5, 5, &font, 0, 0);
    },
    [](CGXGridParam& p, uint32_t v) {
      const CGXStyle font = CGXStyle().SetFont(CGXFont().SetSize((double)(int)v));
      p.GetData()->StoreStyleRowCol(0, 2, &font, 0, -1);
    },
};

// The parameter object's file.
inline std::vector<uint8_t> Store(CGXGridParam* p) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(p);
  }
  std::vector<uint8_t> bytes((size_t)file.GetLength());
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

// The parameter object a file holds, null when it is refused.
inline CGXGridParam* Read(std::vector<uint8_t> bytes) {
  CMemFile file(bytes.empty() ? nullptr : bytes.data(), (UINT)bytes.size());
  CObject* read = nullptr;
  try {
    CArchive ar(&file, CArchive::load);
    read = ar.ReadObject(RUNTIME_CLASS(CGXGridParam));
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
  if (auto* p = dynamic_cast<CGXGridParam*>(read)) return p;
  delete read;
  return nullptr;
}

}  // namespace gridfile
