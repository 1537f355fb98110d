// Cells as text and as an archive of styles: the writers behind copy and the
// readers behind paste.  Pasted data comes from other programs: it is
// checked whole before the grid changes, and a paste that fails gives every
// cell it touched back (one undo step when it succeeds).
#include <grid/gxfeatures.h>
#include <grid/gxformulasheet.h>
#include <grid/gxlongop.h>
#include <grid/gxnumfmt.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A text of the string resources (an empty one when missing).
CString Text(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}

// A pasted block never grows the grid beyond these.
constexpr ULONGLONG kMaxPasteRow = 0x7FFFFFFE;
constexpr ULONGLONG kMaxPasteCol = 0x7FFF;
constexpr ULONGLONG kMaxPasteCells = 0x3FFFFFFF;

struct Spans {
  CDWordArray start, end;
  ULONGLONG count = 0;
  DWORD At(ULONGLONG i) const {  // the i-th row (column) of the block
    for (INT_PTR k = 0; k < start.GetSize(); ++k) {
      ULONGLONG n = ULONGLONG(end[k]) - start[k] + 1;
      if (i < n) return DWORD(start[k] + i);
      i -= n;
    }
    return 0;
  }
};

// The block's merged row and column spans.
void GetSpans(CGXGridCore* g, const CGXRangeList& list, Spans& rows, Spans& cols) {
  list.GetRowArray(g->GetRowCount(), rows.start, rows.end, FALSE);
  list.GetColArray(g->GetColCount(), cols.start, cols.end, FALSE);
  for (Spans* s : {&rows, &cols})
    for (INT_PTR k = 0; k < s->start.GetSize(); ++k) s->count += ULONGLONG(s->end[k]) - s->start[k] + 1;
}

// Calls fn(row, col) for the block's cells row by row; stops when fn says so.
template <class Fn>
bool ForBlock(const Spans& rows, const Spans& cols, Fn fn) {
  for (INT_PTR a = 0; a < rows.start.GetSize(); ++a)
    for (ULONGLONG r = rows.start[a]; r <= rows.end[a]; ++r)
      for (INT_PTR b = 0; b < cols.start.GetSize(); ++b)
        for (ULONGLONG c = cols.start[b]; c <= cols.end[b]; ++c)
          if (!fn(DWORD(r), DWORD(c))) return false;
  return true;
}

// Deletes every object the array holds once: an archive from elsewhere may
// name one object in several places, hold arrays and lists (which do not own
// their elements) inside, or even the array itself.
void DeleteAll(CObArray& a) {
  std::set<CObject*> seen;
  std::vector<CObject*> todo;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) todo.push_back(a.GetAt(i));
  while (!todo.empty()) {
    CObject* o = todo.back();
    todo.pop_back();
    if (!o || o == &a || !seen.insert(o).second) continue;
    if (auto* inner = dynamic_cast<CObArray*>(o))
      for (INT_PTR i = 0; i < inner->GetSize(); ++i) todo.push_back(inner->GetAt(i));
    else if (auto* list = dynamic_cast<CObList*>(o))
      for (POSITION pos = list->GetHeadPosition(); pos;) todo.push_back(list->GetNext(pos));
  }
  for (CObject* o : seen) {
    if (auto* inner = dynamic_cast<CObArray*>(o)) inner->RemoveAll();
    if (auto* list = dynamic_cast<CObList*>(o)) list->RemoveAll();
  }
  for (CObject* o : seen) delete o;
  a.RemoveAll();
}

}  // namespace

// What a paste destination held before, to give back on failure or to undo.
// The whole paste, growing the grid included, is one transaction (text
// 20154): one undo step when it succeeds, nothing left on the undo list when
// it fails.
class CGXPasteGuard {
 public:
  CGXPasteGuard(CGXGridCore* g, const CGXCellRange& dest)
      : m_pGrid(g), m_dest(dest), m_nRows(g->GetRowCount()), m_nCols(g->GetColCount()) {
    m_pGrid->BeginTrans(Text(20154));
  }
  ~CGXPasteGuard() {
    if (m_pSaved) {
      DeleteAll(*m_pSaved);
      delete m_pSaved;
    }
    UndoOn();
    if (m_bOpen) m_pGrid->CommitTrans();
  }
  // Grows the grid to hold the destination (clipped where asked); FALSE
  // when it cannot.
  BOOL Grow(BOOL bCutRows, BOOL bCutCols) {
    if (m_dest.bottom > m_nRows) {
      if (bCutRows) m_dest.bottom = m_nRows;
      else if (!m_pGrid->SetRowCount(m_dest.bottom, 0)) return FALSE;
    }
    if (m_dest.right > m_nCols) {
      if (bCutCols) m_dest.right = m_nCols;
      else if (!m_pGrid->SetColCount(m_dest.right, 0)) return FALSE;
    }
    return m_dest.top <= m_dest.bottom && m_dest.left <= m_dest.right;
  }
  // Keeps the destination's styles and stores without recording each cell.
  void Save() {
    m_pSaved = new CObArray;
    ULONGLONG n = (ULONGLONG(m_dest.bottom) - m_dest.top + 1) * (ULONGLONG(m_dest.right) - m_dest.left + 1);
    m_pSaved->SetSize((INT_PTR)n);
    INT_PTR i = 0;
    for (ULONGLONG r = m_dest.top; r <= m_dest.bottom; ++r)
      for (ULONGLONG c = m_dest.left; c <= m_dest.right; ++c, ++i) {
        CGXStyle s;
        if (m_pGrid->GetStyleRowCol(DWORD(r), DWORD(c), s, 2, m_pGrid->m_nDefaultStyleType))
          m_pSaved->SetAt(i, s.Clone());
      }
    CGXGridParam* p = m_pGrid->GetParam();
    m_bRecord = m_pGrid->IsRecording(0);
    if (p->m_bUndoEnabled) {
      p->m_bUndoEnabled = FALSE;
      m_bUndoOff = TRUE;
    }
  }
  // Failure: the destination and the counts as they were; the rollback
  // takes back the growth it recorded.
  void Restore() {
    CGXGridParam* p = m_pGrid->GetParam();
    BOOL honor = p->m_bHonorReadOnly;
    p->m_bHonorReadOnly = FALSE;
    if (m_pSaved) {
      const BOOL restoring = m_pGrid->m_bRestoringStyles;
      m_pGrid->m_bRestoringStyles = TRUE;  // the destination's styles as they were
      m_pGrid->SetStyleRange(m_dest, nullptr, 2, m_pGrid->m_nDefaultStyleType, m_pSaved, 0, 1);
      m_pGrid->m_bRestoringStyles = restoring;
    }
    UndoOn();
    if (m_bOpen) {
      m_bOpen = FALSE;
      m_pGrid->Rollback();
    }
    // not recorded (or inside another transaction): shrink as that records
    if (m_pGrid->GetColCount() != m_nCols) m_pGrid->SetColCount(m_nCols, 0);
    if (m_pGrid->GetRowCount() != m_nRows) m_pGrid->SetRowCount(m_nRows, 0);
    p->m_bHonorReadOnly = honor;
  }
  // Success, or a stop that keeps what was stored: one undo step gives the
  // destination back.  A paste that stopped before the last rows (columns)
  // it grew the grid for gives them up again, in the same step.
  void Commit(DWORD nKeepRows = DWORD(-1), DWORD nKeepCols = DWORD(-1)) {
    UndoOn();
    if (m_bRecord && m_pSaved) {
      m_pGrid->AddCommand(
          m_pGrid->m_pCommandFactory->CreateSetStyleRangeCmd(m_dest, m_pGrid->m_nDefaultStyleType, m_pSaved), 0);
      m_pSaved = nullptr;
    }
    nKeepRows = std::max(nKeepRows, m_nRows);
    nKeepCols = std::max(nKeepCols, m_nCols);
    if (m_pGrid->GetColCount() > nKeepCols) m_pGrid->SetColCount(nKeepCols, 0);
    if (m_pGrid->GetRowCount() > nKeepRows) m_pGrid->SetRowCount(nKeepRows, 0);
    if (m_bOpen) {
      m_bOpen = FALSE;
      m_pGrid->CommitTrans();
    }
  }
  const CGXCellRange& Dest() const { return m_dest; }

 private:
  void UndoOn() {
    if (m_bUndoOff) {
      m_pGrid->GetParam()->m_bUndoEnabled = TRUE;
      m_bUndoOff = FALSE;
    }
  }
  CGXGridCore* m_pGrid;
  CGXCellRange m_dest;
  DWORD m_nRows, m_nCols;
  CObArray* m_pSaved = nullptr;
  BOOL m_bUndoOff = FALSE, m_bRecord = FALSE, m_bOpen = TRUE;
};

// ---- text ----

BOOL CGXGridTextDataExchangeImp::CopyTextRangeList(CGXGridCore* g, CFile& file, const CGXRangeList& list) {
  Spans rows, cols;
  GetSpans(g, list, rows, cols);
  CGXLongOperation theOp;
  theOp.SetStatusText(Text(20147), TRUE);
  CString sep = g->m_sCopySep.IsEmpty() ? CString("\t") : g->m_sCopySep;
  BOOL escapes = (g->m_nClipboardFlags & 0x1000) != 0;
  std::string out;
  BOOL any = FALSE, abort = FALSE;
  DWORD firstRow = rows.count ? rows.At(0) : 0, firstCol = cols.count ? cols.At(0) : 0;
  ULONGLONG done = 0, total = rows.count * cols.count;
  ForBlock(rows, cols, [&](DWORD r, DWORD c) {
    if (c == firstCol && r != firstRow) out += "\r\n";
    else if (c != firstCol) out += (const char*)sep;
    CString text = g->GetCellCopyText(r, c);
    any |= !text.IsEmpty();
    const char* s = text;
    for (int i = 0, n = text.GetLength(); i < n; ++i) {
      char ch = s[i];
      if (ch == '\t') out += "\\t";
      else if (ch == '\r' || ch == '\n') {
        if (escapes) out += ch == '\r' ? "\\r" : "\\n";
        else {
          out += ' ';
          if (ch == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
        }
      } else {
        out += ch;
      }
    }
    if ((++done & 0xFFF) == 0 && theOp.IsWaitTimeElapsed()) {
      CGXLongOperation::SetPercentDone(int(done * 100 / total));
      theOp.DoMessagesCheckAbort(abort);
    }
    if (out.size() > (1u << 20)) {
      file.Write(out.data(), (UINT)out.size());
      out.clear();
    }
    return !abort;
  });
  if (rows.count > 1 || cols.count > 1) out += "\r\n";
  file.Write(out.data(), (UINT)out.size());
  return any && !abort;
}

CString CGXGridTextDataExchangeImp::GetCellCopyText(CGXGridCore* g, DWORD nRow, DWORD nCol) {
  // composed into one scratch style: a copy of a large block must not churn
  // the core's style cache
  CGXStyle& style = m_scratch;
  style.Free();
  g->ComposeStyleRowCol(nRow, nCol, &style, TRUE);
  CString digits;
  const BOOL number = GXEveryDigitText(g->GetParam() ? g->GetParam()->GetData() : nullptr, nRow, nCol, style, digits);
  if (number) style.SetValue(digits).SetValueType(CGXStyle::valueNumber);
  CString text;
  if (CGXControl* c = g->GetRegisteredControl(style.GetControl())) {
    if (!c->GetControlText(text, nRow, nCol, nullptr, style)) return CString();
  } else {
    text = style.GetValue();
  }
  // a sheet's number goes as the user types it (the user's decimal
  // separator), so that a paste, here or in another program, reads it back
  if (number && text == digits) text = GXUserNotation(text);
  return text;
}

namespace {
struct Field {
  DWORD row, col;  // relative to the target's top-left
  size_t start, len;
};

// Splits pasted bytes into fields.  Never reads at or beyond size (the
// clipboard's text need not end with a zero byte).
std::vector<Field> ScanText(const BYTE* p, size_t size, const CString& seps, bool& tooLarge) {
  std::vector<Field> fields;
  tooLarge = false;
  auto isSep = [&](BYTE b) { return b && strchr(seps, b) != nullptr; };
  size_t pos = 0, start = 0;
  DWORD row = 0, col = 0;
  while (pos < size) {
    BYTE b = p[pos];
    if (b != 0 && b != '\r' && b != '\n' && !isSep(b)) {
      ++pos;
      if (pos < size) continue;
      fields.push_back({row, col, start, pos - start});
      break;
    }
    fields.push_back({row, col, start, pos - start});
    if (fields.size() > kMaxPasteCells || col > kMaxPasteCol || row > kMaxPasteRow) {
      tooLarge = true;
      return {};
    }
    if (b == 0) break;
    if (b == '\r' || b == '\n') {
      if (b == '\r' && pos + 1 < size && p[pos + 1] == '\n') ++pos;
      ++row;
      col = 0;
      ++pos;
      if (pos < size && p[pos] == 0) break;
    } else {
      ++col;
      ++pos;
    }
    start = pos;
  }
  if (fields.size() > kMaxPasteCells) tooLarge = true;
  return fields;
}

CString Unescape(const BYTE* p, size_t n, BOOL escapes) {
  CString s;
  if (!escapes) {
    s = CString(reinterpret_cast<const char*>(p), (int)n);
    return s;
  }
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '\\' && i + 1 < n && (p[i + 1] == 'r' || p[i + 1] == 'n' || p[i + 1] == 't')) {
      out += p[i + 1] == 'r' ? '\r' : p[i + 1] == 'n' ? '\n' : '\t';
      ++i;
    } else {
      out += char(p[i]);
    }
  }
  return CString(out.data(), (int)out.size());
}
}  // namespace

BOOL CGXGridTextDataExchangeImp::PasteTextFromBuffer(CGXGridCore* g, const BYTE* psz, size_t size,
                                                     const CGXCellRange& range) {
  CGXGridParam* p = g->GetParam();
  if (!p || !psz || !range.IsValid() || (p->m_bHonorReadOnly && g->IsReadOnly())) return FALSE;
  CGXLongOperation theOp;
  theOp.SetStatusText(Text(20152), TRUE);
  // the user who stops the paste may have it taken back (asked after Esc)
  struct RollbackAllowed {
    const BOOL before = CGXLongOperation::GetCanRollback();
    RollbackAllowed() { CGXLongOperation::SetCanRollback(TRUE); }
    ~RollbackAllowed() { CGXLongOperation::SetCanRollback(before); }
  } rollbackAllowed;
  CString seps = g->m_sPasteSep.IsEmpty() ? CString("\t") : g->m_sPasteSep;
  bool tooLarge = false;
  std::vector<Field> fields = ScanText(psz, size, seps, tooLarge);
  if (tooLarge || fields.empty()) return FALSE;
  DWORD maxRow = 0, maxCol = 0;
  for (const Field& f : fields) {
    maxRow = std::max(maxRow, f.row);
    maxCol = std::max(maxCol, f.col);
  }
  if (ULONGLONG(range.top) + maxRow > kMaxPasteRow || ULONGLONG(range.left) + maxCol > kMaxPasteRow) return FALSE;
  if (!g->TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE)) return FALSE;
  CGXPasteGuard guard(g, CGXCellRange(range.top, range.left, range.top + maxRow, range.left + maxCol));
  if (!guard.Grow(g->m_nClipboardFlags & 0x200, g->m_nClipboardFlags & 0x400)) {
    guard.Restore();
    return FALSE;
  }
  const CGXCellRange& dest = guard.Dest();
  guard.Save();
  BOOL lock = p->m_bLockRedraw;
  p->m_bLockRedraw = TRUE;
  BOOL escapes = (g->m_nClipboardFlags & 0x1000) != 0, ok = TRUE, abort = FALSE;
  DWORD lastRow = 0, lastCol = 0;  // as far as the paste reached
  size_t stored = 0;
  CGXLongOperation::FreezeStatus(TRUE);
  for (const Field& f : fields) {
    DWORD row = range.top + f.row, col = range.left + f.col;
    if (row > dest.bottom || col > dest.right) continue;
    lastRow = std::max(lastRow, row);
    lastCol = std::max(lastCol, col);
    CGXStyle& style = m_scratch;
    style.Free();
    g->ComposeStyleRowCol(row, col, &style, TRUE);
    if (!g->PasteTextRowCol(row, col, Unescape(psz + f.start, f.len, escapes), GX_INVALIDATE, &style)) {
      ok = FALSE;
      break;
    }
    // the clock is looked at every 16 cells (a large paste stores a
    // million), as the stores of a range do
    if ((++stored & 15) == 0 && theOp.IsWaitTimeElapsed()) {
      CGXLongOperation::SetPercentDone(int(f.start * 100 / std::max<size_t>(size, 1)));
      theOp.DoMessagesCheckAbort(abort);
      if (abort) break;
    }
  }
  CGXLongOperation::FreezeStatus(FALSE);
  p->m_bLockRedraw = lock;
  const BOOL pasted = ok && !abort;
  // a refused cell or the user's stop keeps what was pasted (one step to
  // undo), unless the user chose to have it taken back (or nothing was)
  if (!pasted && (!stored || CGXLongOperation::RollbackChosen())) guard.Restore();
  else guard.Commit(lastRow, lastCol);
  g->FreeObjectCache();
  // the pasted block in every view, then what depends on it
  if (pasted) g->RedrawRowCol(dest, GX_UPDATENOW, TRUE);
  else g->Redraw(GX_INVALIDATE);
  g->UpdateScrollbars(TRUE, FALSE);
  g->RefreshViews(TRUE, nullptr, TRUE);
  return pasted;
}

BOOL CGXGridTextDataExchangeImp::PasteTextRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol, const CString& s, UINT flags,
                                                 const CGXStyle* pStyle) {
  return g->SetControlTextRowCol(nRow, nCol, s, flags, pStyle);
}

BOOL CGXGridTextDataExchangeImp::GetTextDimensions(CGXGridCore* g, const BYTE* psz, size_t size, DWORD& nLines,
                                                   DWORD& nFields) {
  // The scan of a paste: a line break (CR LF once) ends a line, a separator
  // a field; a break followed by a 0 byte ends the text, and so does a 0 byte.
  const CString seps = g->m_sPasteSep.IsEmpty() ? CString("\t") : g->m_sPasteSep;
  auto isSep = [&](BYTE b) { return b && strchr(seps, b) != nullptr; };
  DWORD lines = 0, fields = 0, most = 0;
  size_t pos = 0, start = 0;
  while (psz && pos < size && psz[pos] != 0) {
    const BYTE b = psz[pos];
    if (b == '\r' || b == '\n') {
      if (b == '\r' && pos + 1 < size && psz[pos + 1] == '\n') ++pos;
      ++lines;
      fields = 0;
    } else if (isSep(b)) {
      ++fields;
    } else {
      ++pos;
      continue;
    }
    most = std::max(most, fields + 1);
    start = ++pos;
    if ((b == '\r' || b == '\n') && pos < size && psz[pos] == 0) break;
  }
  // a last field with text counts, and so does a line with fields
  if (psz && pos > start) ++fields;
  if (fields) ++lines;
  nLines = lines;
  nFields = std::max<DWORD>({most, fields, 1});
  return TRUE;
}

// ---- styles ----

BOOL CGXGridStyleDataExchangeImp::GetCopyStyleRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXStyle& style,
                                                     BOOL bComposed) {
  // the cells' values as they are held: a formula sheet's numbers are shown
  // with fewer digits
  CGXData* data = g->GetParam() ? g->GetParam()->GetData() : nullptr;
  if (bComposed) {
    g->ComposeStyleRowCol(nRow, nCol, &style, TRUE);
    GXKeepEveryDigit(data, nRow, nCol, style);
    return TRUE;
  }
  if (!g->GetStyleRowCol(nRow, nCol, style, 2, (g->m_nClipboardFlags & 0x800) ? g->m_nDefaultStyleType : 0))
    return FALSE;
  GXKeepEveryDigit(data, nRow, nCol, style);
  return TRUE;
}

BOOL CGXGridStyleDataExchangeImp::CopyCellsToArchive(CGXGridCore* g, CArchive& ar, const CGXRangeList& list,
                                                     BOOL bComposed) {
  Spans rows, cols;
  GetSpans(g, list, rows, cols);
  ULONGLONG total = rows.count * cols.count;
  if (rows.count == 0 || cols.count == 0) return FALSE;
  if (rows.count > 0x7FFF || cols.count > 0x7FFF || total >= kMaxPasteCells) {
    AfxMessageBox(Text(20149), MB_OK);  // too large a block
    return FALSE;
  }
  CGXLongOperation theOp;
  theOp.SetStatusText(Text(20148), TRUE);
  GXArchiveStylesScope scope(g->GetParam()->GetStylesMap());
  CObArray cells;
  cells.SetSize((INT_PTR)total);
  INT_PTR i = 0;
  BOOL abort = FALSE;
  ForBlock(rows, cols, [&](DWORD r, DWORD c) {
    auto s = std::make_unique<CGXStyle>();
    if (g->GetCopyStyleRowCol(r, c, *s, bComposed)) cells.SetAt(i, s.release());
    ++i;
    if ((i & 0xFFF) == 0 && theOp.IsWaitTimeElapsed()) theOp.DoMessagesCheckAbort(abort);
    return !abort;
  });
  if (!abort) {
    ar << DWORD(rows.count) << DWORD(cols.count);
    ar.WriteObject(&cells);
  }
  DeleteAll(cells);
  return !abort;
}

BOOL CGXGridStyleDataExchangeImp::PasteCellsFromArchive(CGXGridCore* g, CArchive& ar, const CGXCellRange& range,
                                                        BOOL bNoConfirm) {
  CGXGridParam* p = g->GetParam();
  if (!p || !range.IsValid() || (p->m_bHonorReadOnly && g->IsReadOnly())) return FALSE;
  GXArchiveStylesScope scope(p->GetStylesMap());
  DWORD R = 0, C = 0;
  std::unique_ptr<CObArray> cells;
  // the block is read and checked whole before anything changes: its
  // shape must be sane and agree with the number of styles read
  try {
    ar >> R >> C;
    if (R < 1 || C < 1 || R > 0x7FFF || C > 0x7FFF || ULONGLONG(R) * C >= kMaxPasteCells) return FALSE;
    // the array's record by hand, so that every element must be a style of
    // its own (no nested arrays, no object named twice)
    UINT schema = 0;
    DWORD tag = 0;
    if (ar.ReadClass(RUNTIME_CLASS(CObArray), &schema, &tag) != RUNTIME_CLASS(CObArray)) return FALSE;
    cells = std::make_unique<CObArray>();
    ar.MapObject(cells.get());
    DWORD_PTR n = ar.ReadCount();
    if (ULONGLONG(n) != ULONGLONG(R) * C) return FALSE;
    cells->SetSize(0, INT_PTR(std::min<DWORD_PTR>(n, 1024)));
    for (DWORD_PTR i = 0; i < n; ++i) cells->Add(ar.ReadOwnedObject(RUNTIME_CLASS(CGXStyle)));
  } catch (CException* e) {
    e->Delete();
    if (cells) DeleteAll(*cells);
    return FALSE;
  }
  if (!cells) return FALSE;
  struct Free {
    CObArray* a;
    ~Free() { DeleteAll(*a); }
  } freeCells{cells.get()};
  if (ULONGLONG(cells->GetSize()) != ULONGLONG(R) * C) return FALSE;
  // only styles, each cell its own
  std::set<CObject*> seen;
  for (INT_PTR i = 0; i < cells->GetSize(); ++i)
    if (CObject* o = cells->GetAt(i); o && (!o->IsKindOf(RUNTIME_CLASS(CGXStyle)) || !seen.insert(o).second))
      return FALSE;
  CGXCellRange dest(range.top, range.left, range.top + R - 1, range.left + C - 1);
  if (ULONGLONG(range.top) + R - 1 > kMaxPasteRow || ULONGLONG(range.left) + C - 1 > kMaxPasteRow) return FALSE;
  if (!bNoConfirm && (dest.bottom != range.bottom || dest.right != range.right) && !g->ConfirmPaste()) return FALSE;
  if (!g->TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE)) return FALSE;
  CGXLongOperation theOp;
  theOp.SetStatusText(Text(20152), TRUE);
  CGXPasteGuard guard(g, dest);
  if (!guard.Grow(g->m_nClipboardFlags & 0x200, g->m_nClipboardFlags & 0x400)) {
    guard.Restore();
    return FALSE;
  }
  const CGXCellRange& cut = guard.Dest();
  // cut off at the last column: keep, row by row, the columns inside
  CObArray kept;
  const CObArray* use = cells.get();
  if (cut.right != dest.right || cut.bottom != dest.bottom) {
    for (DWORD r = 0; r <= cut.bottom - dest.top; ++r)
      for (DWORD c = 0; c <= cut.right - dest.left; ++c) kept.Add(cells->GetAt(INT_PTR(r) * C + c));
    use = &kept;
  }
  guard.Save();
  // cells copied with flag 0x800 hold what was typed (a formula sheet's
  // formulas), stored back as typed; others hold the values they showed
  BOOL ok = g->SetStyleRange(cut, nullptr, 2, (g->m_nClipboardFlags & 0x800) ? g->m_nDefaultStyleType : 0, use, 0, 1);
  if (!ok) guard.Restore();
  else guard.Commit();
  g->FreeObjectCache();
  g->Redraw(GX_INVALIDATE);
  g->UpdateScrollbars(TRUE, FALSE);
  return ok;
}
