// Sorting rows by key columns (columns by key rows): a key text per row and
// key, each key compared as numbers, dates or text (automatic keys decide
// from their texts), a stable sort, and the data object's rows moved into
// the new order with the inverse order recorded for undo.
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>
#include <grid/gxnumfmt.h>
#include <platform/datetime.h>
#include <platform/locale.h>
#include <platform/mbstring.h>
#include <platform/sysinfo.h>
#include <platform/variant.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether a text holds nothing but white space (an empty cell to the user).
bool IsBlank(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (!quilex::IsAsciiSpace((unsigned char)text[i])) return false;
  return true;
}

double Linear(double d) {
  // a date before 30 Dec 1899 counts its time of day forwards
  if (d >= 0) return d;
  double c = std::ceil(d);
  return c - (d - c);
}

}  // namespace

BOOL CGXGridSortImp::Sort(CGXGridCore* g, BOOL bRows, const CGXCellRange& input, CGXSortInfoArray& keys, UINT flags) {
  CGXGridParam* p = g->GetParam();
  if (!p || keys.GetSize() == 0) return FALSE;
  DWORD count = bRows ? g->GetRowCount() : g->GetColCount();
  if (count < 2) return FALSE;
  CGXCellRange range = input;
  if (!range.IsValid()) return FALSE;
  if (range.IsTable() || (bRows ? !range.IsRows() && !range.IsCells() : !range.IsCols() && !range.IsCells())) {
    if (bRows) range.SetRows(g->GetHeaderRows() + 1, count);
    else range.SetCols(g->GetHeaderCols() + 1, count);
  }
  DWORD first = bRows ? range.top : range.left, last = std::min(bRows ? range.bottom : range.right, count);
  if (first < 1 || first >= last) return FALSE;
  // the current cell leaves the data that moves
  g->MoveCurrentCell(bRows ? GX_TOP : GX_LEFT, 1);
  g->TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE);
  CGXLongOperation theOp;
  CString status;
  status.LoadString(20181);
  theOp.SetStatusText(status, TRUE);
  // nothing moved: the user stopped (status 20184) or memory ran out
  // (message 20183)
  auto stopped = [&](BOOL bMemory) {
    CString text;
    text.LoadString(bMemory ? 20183 : 20184);
    if (bMemory) AfxMessageBox(text, MB_OK);
    else theOp.SetStatusText(text, TRUE);
    ::SetProcessWorkingSetSize(::GetCurrentProcess(), (SIZE_T)-1, (SIZE_T)-1);
    return FALSE;
  };
  if (ULONGLONG(last) - first + 1 > 0x7FFFFFFE) return stopped(TRUE);
  // a block of cells stays a block: a data object that holds its cells one
  // by one moves only those (a plain store moves its whole rows)
  CGXCellRange moved;
  if (bRows) moved.SetRows(first, last);
  else moved.SetCols(first, last);
  if (range.IsCells()) {
    if (bRows) moved = CGXCellRange(first, range.left, last, range.right);
    else moved = CGXCellRange(range.top, first, range.bottom, last);
  }
  try {
    BOOL aborted = FALSE;
    BOOL ok = SortItems(g, bRows, moved, keys, flags, theOp, aborted);
    return aborted ? stopped(FALSE) : ok;
  } catch (CMemoryException* e) {
    e->Delete();
  } catch (const std::bad_alloc&) {}
  return stopped(TRUE);
}

// Builds the items of the rows (columns) of moved, sorts them and moves the
// data (bAborted: the user stopped it first).
BOOL CGXGridSortImp::SortItems(CGXGridCore* g, BOOL bRows, const CGXCellRange& moved, CGXSortInfoArray& keys,
                               UINT flags, CGXLongOperation& theOp, BOOL& bAborted) {
  CGXGridParam* p = g->GetParam();
  DWORD first = bRows ? moved.top : moved.left, last = bRows ? moved.bottom : moved.right;
  INT_PTR nKeys = keys.GetSize();
  for (INT_PTR k = 0; k < nKeys; ++k) keys[k].nEval[0] = keys[k].nEval[1] = 1;
  // the keys of item i at i * nKeys: texts, and numbers once converted; the
  // sort moves only the items' numbers
  size_t n = size_t(last - first) + 1, K = size_t(nKeys);
  CGXSortKeyItems items;
  items.nKeys = K;
  items.pKeys = &keys;
  items.texts.resize(n * K);
  std::vector<CString>& texts = items.texts;
  std::vector<double>& values = items.values;
  const GXUserNumberNotation notation;
  BOOL abort = FALSE;
  for (size_t i = 0; i < n && !abort; ++i) {
    DWORD pos = first + DWORD(i);
    if (bRows) g->GetSortKeysRows(pos, keys, &texts[i * K]);
    else g->GetSortKeysCols(pos, keys, &texts[i * K]);
    // the key texts stay as the cells give them: a text key compares them so
    for (size_t k = 0; k < K; ++k) {
      const CString& text = texts[i * K + k];
      CGXSortInfo& info = keys[INT_PTR(k)];
      // a text of blanks is an empty cell
      if (info.sortType == CGXSortInfo::autodetect && !IsBlank(text)) {
        if (info.nEval[1]) {
          COleDateTime d;
          if (!d.ParseDateTime(text, 0, LOCALE_USER_DEFAULT)) info.nEval[1] = 0;
        }
        double number = 0;
        if (info.nEval[0] && !GXReadUserNumber(text, notation, TRUE, number)) info.nEval[0] = 0;
      }
    }
    if ((i & 0xFFF) == 0 && theOp.IsWaitTimeElapsed()) theOp.DoMessagesCheckAbort(abort);
  }
  if (abort) {
    bAborted = TRUE;
    return FALSE;
  }
  std::vector<int>& types = items.types;
  types.resize(K);
  std::vector<double> read(n);
  for (size_t k = 0; k < K; ++k) {
    int t = keys[INT_PTR(k)].sortType;
    if (t == CGXSortInfo::autodetect) t = keys[INT_PTR(k)].nEval[1] ? 2 : keys[INT_PTR(k)].nEval[0] ? 0 : 1;
    // numbers and dates as read (an empty or blank text counts as 0); a key
    // with a text that reads as neither sorts as texts, so that no text
    // counts as 0
    bool readable = t == 0 || t == 2;
    for (size_t i = 0; i < n && readable; ++i) {
      const CString& text = texts[i * K + k];
      COleDateTime d;
      read[i] = 0;
      if (IsBlank(text)) continue;
      if (t == 2) readable = d.ParseDateTime(text, 0, LOCALE_USER_DEFAULT);
      else readable = GXReadUserNumber(text, notation, FALSE, read[i]);
      if (t == 2 && readable) read[i] = Linear(d.m_dt);
    }
    types[k] = readable ? t : 1;
    if (!readable) continue;
    if (values.empty()) values.resize(n * K, 0);
    for (size_t i = 0; i < n; ++i) {
      values[i * K + k] = read[i];
      texts[i * K + k].Empty();
    }
  }
  items.order.resize(n);
  for (size_t i = 0; i < n; ++i) items.order[i] = DWORD(i);
  items.pOperation = &theOp;
  g->SortKeyArray(items);
  if (items.bAborted) {
    bAborted = TRUE;
    return FALSE;
  }
  // an override that lost or repeated items moves nothing
  const std::vector<DWORD>& sorted = items.order;
  if (sorted.size() != n) return FALSE;
  std::vector<bool> seen(n, false);
  for (DWORD pos : sorted) {
    if (pos >= n || seen[pos]) return FALSE;
    seen[pos] = true;
  }
  CDWordArray order;
  order.SetSize(INT_PTR(n));
  for (size_t i = 0; i < n; ++i) order[INT_PTR(i)] = sorted[i];
  texts.clear();
  values.clear();
  if (bRows) {
    p->m_nLastSortedRow = -1;
    p->m_nLastSortedCol = keys[0].nRC;
  } else {
    p->m_nLastSortedRow = keys[0].nRC;
    p->m_nLastSortedCol = -1;
  }
  p->m_bNextSortDescending = !keys[0].bDescending;
  BOOL ok = MoveData(g, bRows, moved, order, flags, 0);
  ::SetProcessWorkingSetSize(::GetCurrentProcess(), (SIZE_T)-1, (SIZE_T)-1);
  return ok;
}

BOOL CGXGridSortImp::MoveData(CGXGridCore* g, BOOL bRows, const CGXCellRange& range, const CDWordArray& order,
                              UINT flags, int ctCmd) {
  CGXGridParam* p = g->GetParam();
  if (!p || !p->GetData()) return FALSE;
  if (p->m_bHonorReadOnly && g->IsReadOnly()) return FALSE;
  BOOL ok = bRows ? g->StoreMoveDataRows(range, order) : g->StoreMoveDataCols(range, order);
  if (!ok) return FALSE;
  g->SetModifiedFlag();
  g->SetSelection(nullptr);
  g->Recalc(TRUE);
  if (bRows) g->UpdateMoveDataRows(range, flags, TRUE);
  else g->UpdateMoveDataCols(range, flags, TRUE);
  if (g->IsRecording(ctCmd)) {
    CDWordArray inverse;
    inverse.SetSize(order.GetSize());
    for (INT_PTR i = 0; i < order.GetSize(); ++i) inverse[INT_PTR(order[i])] = DWORD(i);
    CGXAbstractCommandFactory* f = g->m_pCommandFactory;
    g->AddCommand(
        bRows ? f->CreateMoveDataRowsCmd(range, inverse, ctCmd) : f->CreateMoveDataColsCmd(range, inverse, ctCmd),
        ctCmd);
  }
  return TRUE;
}

BOOL CGXGridSortImp::SortRows(CGXGridCore* g, const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags) {
  return Sort(g, TRUE, range, keys, flags);
}
BOOL CGXGridSortImp::SortCols(CGXGridCore* g, const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags) {
  return Sort(g, FALSE, range, keys, flags);
}
BOOL CGXGridSortImp::MoveDataRows(CGXGridCore* g, const CGXCellRange& range, const CDWordArray& order, UINT flags,
                                  int ctCmd) {
  return MoveData(g, TRUE, range, order, flags, ctCmd);
}
BOOL CGXGridSortImp::MoveDataCols(CGXGridCore* g, const CGXCellRange& range, const CDWordArray& order, UINT flags,
                                  int ctCmd) {
  return MoveData(g, FALSE, range, order, flags, ctCmd);
}

BOOL CGXGridSortImp::OnLButtonDblClkRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].sortType = CGXSortInfo::autodetect;
  if (nRow != 0 && nCol == 0 && p->m_bSortColsByRowHeader) {
    keys[0].nRC = int(nRow);
    keys[0].bDescending = p->m_nLastSortedRow == int(nRow) && p->m_bNextSortDescending;
    g->SortCols(CGXCellRange().SetTable(), keys, GX_UPDATENOW);
    g->MoveCurrentCell(GX_LEFT, 1, TRUE);
    return TRUE;
  }
  if (nRow == 0 && nCol != 0 && p->m_bSortRowsByColHeader) {
    keys[0].nRC = int(nCol);
    keys[0].bDescending = p->m_nLastSortedCol == int(nCol) && p->m_bNextSortDescending;
    g->SortRows(CGXCellRange().SetTable(), keys, GX_UPDATENOW);
    g->MoveCurrentCell(GX_TOP, 1, TRUE);
    return TRUE;
  }
  return FALSE;
}

BOOL CGXGridSortImp::GetSortKeys(CGXGridCore* g, BOOL bRows, DWORD nPos, CGXSortInfoArray& keys, CString* pTexts) {
  CGXStyle style;
  for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
    DWORD key = DWORD(std::max(keys[k].nRC, 0));
    DWORD row = bRows ? nPos : key, col = bRows ? key : nPos;
    style.Free();
    g->ComposeStyleRowCol(row, col, &style, TRUE);
    // the cell's control knows what its value sorts by
    CGXControl* ctl = g->GetRegisteredControl(style.GetControl());
    if (!g->GetControlText(ctl, row, col, keys[k], style, pTexts[k])) pTexts[k] = style.GetValue();
  }
  return TRUE;
}
BOOL CGXGridSortImp::GetSortKeysRows(CGXGridCore* g, DWORD nRow, CGXSortInfoArray& keys, CString* pTexts) {
  return GetSortKeys(g, TRUE, nRow, keys, pTexts);
}
BOOL CGXGridSortImp::GetSortKeysCols(CGXGridCore* g, DWORD nCol, CGXSortInfoArray& keys, CString* pTexts) {
  return GetSortKeys(g, FALSE, nCol, keys, pTexts);
}

void CGXGridSortImp::SortKeyArray(CGXGridCore*, CGXSortKeyItems& items) {
  const size_t K = items.nKeys;
  const CGXSortInfoArray& keys = *items.pKeys;
  // the user may stop the sort between comparisons: the clock is looked at
  // every 64 comparisons, messages when the wait time has passed
  struct Stopped {};
  unsigned count = 0;
  auto less = [&](DWORD l, DWORD r) {
    if (items.pOperation && (++count & 63) == 0 && items.pOperation->IsWaitTimeElapsed()) {
      BOOL abort = FALSE;
      items.pOperation->DoMessagesCheckAbort(abort);
      if (abort) throw Stopped{};
    }
    for (size_t k = 0; k < K; ++k) {
      int t = items.types[k], c = 0;
      if (t == 1) {
        const CGXSortInfo& info = keys[INT_PTR(k)];
        DWORD cmpFlags = info.bCaseSensitive ? SORT_STRINGSORT : (NORM_IGNORECASE | SORT_STRINGSORT);
        const CString& a = items.texts[l * K + k];
        const CString& b = items.texts[r * K + k];
        c = ::CompareString(LOCALE_USER_DEFAULT, cmpFlags, a, a.GetLength(), b, b.GetLength()) - 2;
      } else {
        double a = items.values[l * K + k], b = items.values[r * K + k];
        c = a < b ? -1 : a > b ? 1 : 0;
      }
      if (c) return keys[INT_PTR(k)].bDescending ? c > 0 : c < 0;
    }
    return false;
  };
  try {
    std::stable_sort(items.order.begin(), items.order.end(), less);
  } catch (const Stopped&) {
    items.bAborted = TRUE;
  }
}

void CGXGridSortImp::UpdateMoveData(CGXGridCore* g, BOOL bRows, const CGXCellRange& range, UINT flags,
                                    BOOL bCreateHint) {
  CGXGridParam* p = g->GetParam();
  if (!p) return;
  g->DelaySpannedCells();
  g->FreeObjectCache();
  if (g->IsCurrentCell()) g->TransferCurrentCell(FALSE, 0, FALSE);
  if (!p->m_bLockRedraw && flags) g->Redraw(flags);
  if (!g->SendsHints(bCreateHint)) return;
  if (bRows) g->m_pUpdateHintImp->HintUpdateMoveDataRows(g, range, flags);
  else g->m_pUpdateHintImp->HintUpdateMoveDataCols(g, range, flags);
}
