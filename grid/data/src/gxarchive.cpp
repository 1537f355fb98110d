// Archive form of an engine sheet: settings, range names and cell records.
#include "gxinternal.h"

#include <platform/core.h>

#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Writes an engine sheet to an archive and rebuilds one from it. GXSerializeEngine picks the
// direction: Store writes five settings words, the range names as "name=range" texts and then one
// record per cell, and Load takes them back in the same order. A byte of 1 opens a cell record and
// a byte of 0 ends the list, so no count is stored. Both sides must handle the same fields under
// the same conditions, or all that follows in the stream is misread.
void WriteStyle(CArchive& ar, const GX_CELL* c) {
  const GX_STYLE_OPS& ops = gx::StyleOps();
  if (c->style && ops.write) ops.write(ar, c->style);
  else ar.WriteObject(nullptr);
}

CGXStyle* ReadStyle(CArchive& ar) {
  const GX_STYLE_OPS& ops = gx::StyleOps();
  if (ops.read) return ops.read(ar);
  // Without a style class the record can only be null.
  CObject* o = ar.ReadOwnedObject(nullptr);
  if (o) {
    delete o;
    AfxThrowArchiveException(CArchiveException::badClass);
  }
  return nullptr;
}

// Frees a half-read cell when reading fails.
struct CellHolder {
  GX_CELL* cell = nullptr;
  ~CellHolder() { GXFreeCell(cell); }
  // Hands the cell over: the holder is left with null, so its destructor no longer holds the cell
  // that now belongs to the caller.
  GX_CELL* release() {
    GX_CELL* c = cell;
    cell = nullptr;
    return c;
  }
};

// A function call counts as a reference even when its arguments are constants, so Load files such
// a formula as GX_KIND_FORMULA.
bool HasReferences(const GX_EXPRESSION* e) {
  for (int i = 0; i < e->count; ++i) {
    switch (e->nodes[i].Kind()) {
      case GXN_CELL:
      case GXN_RANGE:
      case GXN_NAMED_CELL:
      case GXN_NAMED_RANGE:
      case GXN_FUNCTION: return true;
      default: break;
    }
  }
  return false;
}

void Store(CArchive& ar, int handle) {
  ar << WORD(GXGetIterationLimit(handle)) << WORD(GXGetBlankCellsAsZero(handle)) << WORD(GXGetManualRecalc(handle))
     << WORD(GXGetRecalcMethod(handle)) << WORD(GXGetConstraintCheck(handle));
  CStringArray names;
  GXGetRangeNameTexts(handle, names);
  names.Serialize(ar);
  for (GX_CELL* c : GXPoolCells(handle, GX_POOL_ALL)) {
    // Computing comes first because it can change the value type and the value written below.
    GXEnsureComputed(handle, c);
    DWORD kind = c->Kind(), vt = c->ValueType();
    // The fourth byte carries bits 15 to 22 of the flags; Load shifts them back up by 15.
    ar << BYTE(1) << BYTE(kind) << BYTE(vt) << BYTE((c->flags >> 15) & 0xFF) << DWORD(c->row) << DWORD(c->col);
    WriteStyle(ar, c);
    if (kind == GX_KIND_FORMULA || kind == GX_KIND_CONSTFORMULA) {
      std::string text = c->formula ? GXUnparse(handle, c->formula) : std::string();
      ar << CString(text.c_str(), int(text.size()));
    }
    if (kind != GX_KIND_PLACEHOLDER) {
      switch (vt) {
        case GX_VT_ERROR: ar << WORD(c->value.error.code); break;
        case GX_VT_NUMBER: ar << c->value.number; break;
        case GX_VT_LONGTEXT:
        case GX_VT_SHORTTEXT: {
          std::string t = c->Text();
          ar << CString(t.c_str(), int(t.size()));
          break;
        }
        default: break;
      }
    }
  }
  ar << BYTE(0);
}

void Load(CArchive& ar, int handle) {
  GXClearSheet(handle);
  WORD iteration, blank, manual, method, constraint;
  ar >> iteration >> blank >> manual >> method >> constraint;
  GXSetIterationLimit(handle, iteration);
  GXSetBlankCellsAsZero(handle, blank);
  GXSetManualRecalc(handle, manual);
  GXSetRecalcMethod(handle, method);
  GXSetConstraintCheck(handle, constraint);
  CStringArray names;
  names.Serialize(ar);
  // The names are set before the first formula is compiled, because formulas can hold named cells
  // and ranges.
  GXSetRangeNameTexts(handle, names);
  // the cells in the order read, so that the pools list them in that order again
  std::vector<GX_CELL*> order;
  // Where each cell stands in order, so that a later record for the same row and column can clear
  // the slot of the cell it displaces.
  std::unordered_map<GX_CELL*, size_t> position;
  struct Restore {
    int handle;
    std::vector<GX_CELL*>& order;
    ~Restore() { gx::RestorePoolOrder(handle, order); }  // also when reading fails half-way
  } restore{handle, order};
  while (true) {
    BYTE marker;
    ar >> marker;
    if (marker == 0) break;
    if (marker != 1) AfxThrowArchiveException(CArchiveException::genericException);
    BYTE kind, vt, state;
    DWORD row, col;
    ar >> kind >> vt >> state >> row >> col;
    // Rows start at 1, while column 0 is accepted.
    if (kind > GX_KIND_CONSTFORMULA || vt > GX_VT_SHORTTEXT || row < 1 || row > GX_MAX_ROW || col > GX_MAX_COL)
      AfxThrowArchiveException(CArchiveException::genericException);
    CellHolder holder;
    holder.cell = new GX_CELL;
    GX_CELL* c = holder.cell;
    c->row = row;
    c->col = col;
    // "being computed" only exists while a computation runs
    c->flags = kind | (DWORD(vt) << 4) | ((DWORD(state) << 15) & ~GX_CELL_COMPUTING);
    c->style = ReadStyle(ar);
    std::string formulaText;
    bool compiled = false;
    if (kind == GX_KIND_FORMULA || kind == GX_KIND_CONSTFORMULA) {
      CString f;
      ar >> f;
      formulaText.assign(f.GetString(), size_t(f.GetLength()));
      auto e = std::make_unique<GX_EXPRESSION>();
      if (GXCompile(handle, formulaText.c_str(), e.get()) && e->root >= 0) {
        // The kind is decided again from the compiled nodes; the stored kind only tells that a
        // formula text follows.
        c->SetKind(HasReferences(e.get()) ? GX_KIND_FORMULA : GX_KIND_CONSTFORMULA);
        c->formula = e.release();
        compiled = true;
      }
    }
    // The value is read even when the formula did not compile: it is in the stream all the same,
    // and the next record starts after it.
    if (kind != GX_KIND_PLACEHOLDER) {
      switch (vt) {
        case GX_VT_ERROR: {
          WORD code;
          ar >> code;
          c->value.error.code = code;
          c->value.error.pos = 0;
          break;
        }
        case GX_VT_NUMBER: ar >> c->value.number; break;
        case GX_VT_LONGTEXT:
        case GX_VT_SHORTTEXT: {
          CString t;
          ar >> t;
          std::string s(t.GetString(), size_t(t.GetLength()));
          s.resize(strnlen(s.c_str(), s.size()));  // whole, up to a zero character
          // The flags already claim a text that the cell does not have yet, so the type is cleared
          // before SetCellText gives it one.
          c->SetValueType(GX_VT_NONE);
          gx::SetCellText(c, s);  // 4 or 5 by the text's length
          break;
        }
        default: break;
      }
    }
    if ((kind == GX_KIND_FORMULA || kind == GX_KIND_CONSTFORMULA) && !compiled) {
      // A formula that no longer compiles comes back as its text.
      if (c->ValueType() == GX_VT_LONGTEXT) GXFreeBlock(c->value.longText);
      c->value.number = 0;
      c->flags &= ~0xFFu;
      c->SetKind(GX_KIND_TEXT);
      formulaText.resize(strnlen(formulaText.c_str(), formulaText.size()));
      gx::SetCellText(c, formulaText);
    }
    // A placeholder never displaces a cell already entered at its place.
    if (kind == GX_KIND_PLACEHOLDER && GXFindCell(handle, row, col)) continue;  // holder frees it
    if (GX_CELL* replaced = GXFindCell(handle, row, col)) {
      auto it = position.find(replaced);
      if (it != position.end()) {
        // The slot is set to null rather than removed, which keeps the indexes in position right
        // for the cells after it.
        order[it->second] = nullptr;
        position.erase(it);
      }
    }
    GX_CELL* cell = holder.release();
    GXAttachToPool(handle, cell);
    GXInsertCell(handle, cell);
    position[cell] = order.size();
    order.push_back(cell);
  }
}

}  // namespace

void GXGetRangeNameTexts(int handle, CStringArray& names) {
  names.RemoveAll();
  for (const GX_RANGE_NAME* n : GXRangeNames(handle)) {
    std::string t = n->name + "=" + GXFormatRange(n->ref);
    names.Add(CString(t.c_str(), int(t.size())));
  }
}

// Splits each text at its first '='. Texts without one, with nothing before it or with a range
// that does not parse are skipped, and the rest are still set.
void GXSetRangeNameTexts(int handle, const CStringArray& names) {
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    std::string t(names[i].GetString(), size_t(names[i].GetLength()));
    size_t eq = t.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    GX_RANGE_REF r;
    if (GXParseRange(t.substr(eq + 1).c_str(), r)) GXSetRangeName(handle, t.substr(0, eq).c_str(), r);
  }
}

void GXSerializeEngine(CArchive& ar, int handle) {
  if (!GXGetSheet(handle)) AfxThrowInvalidArgException();
  if (ar.IsStoring()) {
    // Compaction of the pools is put off while Store walks them; the mask returned here is what
    // ends the deferral.
    int mask = GXDeferCompaction(handle, GX_POOL_ALL);
    Store(ar, handle);
    GXEndDeferral(handle, mask);
  } else {
    Load(ar, handle);
  }
}
