// Cut, copy and paste through the clipboard: the cells as tab-separated
// text (CF_TEXT) and as the grid's own styles format, shared by the
// programs of the session.
#include <grid/gxctrl.h>
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>
#include <platform/clipboard.h>
#include <platform/globalmem.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

HWND Owner(CGXGridCore* g) { return g->GridWnd() ? g->GridWnd()->m_hWnd : nullptr; }
UINT StylesFormat() { return GXGetAppData()->m_nClipboardFormat; }

// The selection's ranges made cells within the pasteable area.
void ExpandForClipboard(CGXGridCore* g, CGXRangeList& list) {
  UINT f = g->m_nClipboardFlags;
  // With both 0x01 and 0x02 set, headers may take part and the ranges stay as they are. With one
  // missing, that direction starts past the headers: with no extra header rows and 0x01 off, a
  // whole column of a 100-row grid becomes rows 1 to 100.
  if ((f & 0x03) == 0x03) return;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CGXCellRange* r = list.GetRange(pos);
    list.GetNext(pos);
    r->ExpandToCells((f & 0x01) ? 0 : g->GetHeaderRows() + 1, (f & 0x02) ? 0 : g->GetHeaderCols() + 1, g->GetRowCount(),
                     g->GetColCount());
  }
}

// Opens the clipboard for the grid; FALSE when another window holds it.
struct ClipboardScope {
  // Remembers whether the open succeeded, so the destructor closes only what this scope opened.
  // The functions here let one scope end before they call another that opens the clipboard itself.
  BOOL open;
  explicit ClipboardScope(CGXGridCore* g) : open(::OpenClipboard(Owner(g))) {}
  ~ClipboardScope() {
    if (open) ::CloseClipboard();
  }
};

// "GX_DIRECTCOPY": which grid the cells on the clipboard were copied from,
// as the address of its parameter object and the id of its process (an
// address alone could name another program's grid).  The block is only
// compared, never followed.
struct DirectCopyBlock {
  ULONGLONG param;
  ULONGLONG process;
};

UINT DirectCopyFormat() {
  // Registering the same name gives the same id in every program of the session, so one lookup per
  // process is enough.
  static UINT id = ::RegisterClipboardFormat("GX_DIRECTCOPY");
  return id;
}

DirectCopyBlock DirectCopyOf(CGXGridCore* g) {
  return DirectCopyBlock{ULONGLONG(reinterpret_cast<uintptr_t>(g->GetParam())), ULONGLONG(::getpid())};
}

// Adds the block that names this grid as the cells' source.
void PutDirectCopy(CGXGridCore* g) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof(DirectCopyBlock));
  if (!h) return;
  DirectCopyBlock b = DirectCopyOf(g);
  memcpy(::GlobalLock(h), &b, sizeof b);
  ::GlobalUnlock(h);
  ClipboardScope clip(g);
  // A successful SetClipboardData hands the block to the clipboard. It is freed here only when the
  // open or the set failed.
  if (!clip.open || !::SetClipboardData(DirectCopyFormat(), h)) ::GlobalFree(h);
}

// Whether the clipboard's cells were copied from this grid.
BOOL ClipboardNamesThisGrid(CGXGridCore* g) {
  if (!::IsClipboardFormatAvailable(DirectCopyFormat())) return FALSE;
  ClipboardScope clip(g);
  if (!clip.open) return FALSE;
  HGLOBAL h = ::GetClipboardData(DirectCopyFormat());
  // The size is tested with "less than", since GlobalSize may report more than was asked for. A
  // shorter block would make the memcpy below read past its end.
  if (!h || ::GlobalSize(h) < sizeof(DirectCopyBlock)) return FALSE;
  DirectCopyBlock b{};
  memcpy(&b, ::GlobalLock(h), sizeof b);
  ::GlobalUnlock(h);
  DirectCopyBlock mine = DirectCopyOf(g);
  return b.param == mine.param && b.process == mine.process;
}

// A cut waiting for its paste, or a copy that may be pasted from the grid's
// own cells.
BOOL DirectPastePending(CGXGridParam* p) {
  return !p->m_ClipboardRanges.IsEmpty() &&
         ((p->m_bDirectCut && p->m_bCutPending) || (p->m_bDirectCopy && !p->m_bCutPending));
}

// The edit of an active cell: its own clipboard commands (the selected
// text copied or cut, the clipboard's text pasted in place of it).
BOOL ControlCopy(CGXGridCore*, CGXControl* c, BOOL bCut) { return bCut ? c->Cut() : c->Copy(); }

BOOL ControlCanPaste(CGXControl* c) { return c && c->CanPaste(); }

BOOL ControlPaste(CGXGridCore*, CGXControl* c) { return ControlCanPaste(c) && c->Paste(); }

}  // namespace

// Refuses while any window has the clipboard open. A selection is enough by itself; the current
// cell's control is asked only when nothing is selected.
BOOL CGXGridCutPasteImp::CanCopy(CGXGridCore* g) {
  if (!g->GetParam() || ::GetOpenClipboardWindow()) return FALSE;
  if (!g->GetParam()->m_SelRects.IsEmpty()) return TRUE;
  CGXControl* c = g->IsCurrentCell() ? g->GetCurrentCellControl() : nullptr;
  return c && c->CanCopy();
}

BOOL CGXGridCutPasteImp::CanCut(CGXGridCore* g) {
  if (!g->GetParam() || ::GetOpenClipboardWindow() || g->IsReadOnly()) return FALSE;
  if (!g->GetParam()->m_SelRects.IsEmpty()) return TRUE;
  CGXControl* c = g->IsCurrentCell() ? g->GetCurrentCellControl() : nullptr;
  return c && c->CanCut();
}

// An active control gets the first chance, and its success ends the copy before any range is put
// on the clipboard. Otherwise the ranges stay in m_ClipboardRanges, where a later direct paste
// finds them.
BOOL CGXGridCutPasteImp::Copy(CGXGridCore* g) {
  // The clipboard is replaced only when there is something to put on it:
  // a copy of nothing leaves what another program put there.
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  CGXControl* c = g->IsCurrentCell() ? g->GetCurrentCellControl() : nullptr;
  BOOL active = c && c->IsActive();
  g->CopySelectedRanges(p->m_ClipboardRanges, FALSE);
  if (active && ControlCopy(g, c, FALSE)) return TRUE;
  BOOL ok = FALSE;
  // The call with TRUE is made only when the one with FALSE above left no ranges.
  if (!p->m_ClipboardRanges.IsEmpty() || g->CopySelectedRanges(p->m_ClipboardRanges, TRUE)) {
    CGXLongOperation theOp;
    ExpandForClipboard(g, p->m_ClipboardRanges);
    ok = g->CopyRangeList(p->m_ClipboardRanges, TRUE);
  }
  // A new copy of cells cancels a cut that still waits for its paste, even when the copy itself
  // failed; the redraw shows the cells without the pending state.
  if (p->m_bCutPending) {
    p->m_bCutPending = FALSE;
    g->Redraw(GX_UPDATENOW);
  }
  return ok;
}

BOOL CGXGridCutPasteImp::CopyRangeList(CGXGridCore* g, const CGXRangeList& list) {
  CGXLongOperation theOp;
  if (list.IsEmpty()) return FALSE;
  {
    // This scope must end before the copies below, because each of them opens the clipboard
    // itself.
    ClipboardScope clip(g);
    if (!clip.open || !::EmptyClipboard()) return FALSE;
  }
  BOOL ok = FALSE;
  // Text goes first: CopyTextToClipboard empties the clipboard again and would discard styles or a
  // direct-copy block put there earlier. The result is TRUE when at least one of the two formats
  // was stored.
  if (g->m_nClipboardFlags & 0x08) ok = g->CopyTextToClipboard(list);
  if (g->m_nClipboardFlags & 0x10) ok |= g->CopyCellsToClipboard(list, (g->m_nClipboardFlags & 0x20) != 0);
  if (g->GetParam()->m_bDirectCopy || g->GetParam()->m_bDirectCut) PutDirectCopy(g);
  return ok;
}

BOOL CGXGridCutPasteImp::CopyTextToClipboard(CGXGridCore* g, const CGXRangeList& list) {
  CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 4096);
  // The whole text is built before the clipboard is opened, so a failure here leaves the clipboard
  // as this call found it.
  if (!g->CopyTextRangeList(file, list)) return FALSE;
  HGLOBAL h = file.Detach();
  ClipboardScope clip(g);
  if (!clip.open || !::EmptyClipboard()) {
    ::GlobalFree(h);
    return FALSE;
  }
  if (!::SetClipboardData(CF_TEXT, h)) {
    ::GlobalFree(h);
    return FALSE;
  }
  return TRUE;
}

BOOL CGXGridCutPasteImp::CopyCellsToClipboard(CGXGridCore* g, const CGXRangeList& list, BOOL bComposed) {
  CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 4096);
  BOOL ok = FALSE;
  {
    // The archive lives in its own block and is closed before the file gives up its memory. Close
    // writes out what is still buffered and may throw, so it stands inside the try.
    CArchive ar(&file, CArchive::store);
    try {
      ok = g->CopyCellsToArchive(ar, list, bComposed);
      ar.Close();
    } catch (CException* e) {
      e->Delete();
      ar.Abort();
      ok = FALSE;
    }
  }
  if (!ok) return FALSE;
  HGLOBAL h = file.Detach();
  ClipboardScope clip(g);
  // There is no EmptyClipboard here: the styles are added beside the text already stored.
  if (!clip.open || !::SetClipboardData(StylesFormat(), h)) {
    ::GlobalFree(h);
    return FALSE;
  }
  return TRUE;
}

// Tries three ways in turn: the active control's own cut, a direct cut that only marks the cells,
// and a real cut that copies and clears them at once.
BOOL CGXGridCutPasteImp::Cut(CGXGridCore* g) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  CGXLongOperation theOp;
  CGXControl* c = g->IsCurrentCell() ? g->GetCurrentCellControl() : nullptr;
  BOOL active = c && c->IsActive();
  g->CopySelectedRanges(p->m_ClipboardRanges, FALSE);
  if (active && ControlCopy(g, c, TRUE)) return TRUE;
  if (p->m_bDirectCut) {
    // the cells stay where they are until they are pasted
    g->Copy();
    // Set only after Copy, which clears the flag itself.
    p->m_bCutPending = TRUE;
    g->Redraw(GX_UPDATENOW, TRUE);
    return TRUE;
  }
  if (!g->CopySelectedRanges(p->m_ClipboardRanges, TRUE)) return FALSE;
  ExpandForClipboard(g, p->m_ClipboardRanges);
  CGXRangeList list;
  list = p->m_ClipboardRanges;
  // With 0x10 the styles travel on the clipboard too, so the cells' stored styles are cleared;
  // without it only their values are.
  return g->CutRangeList(list, (g->m_nClipboardFlags & 0x10) != 0);
}

// Copy and clear form one undo step. The clear runs only after a successful copy, so cells that
// did not reach the clipboard are not lost.
BOOL CGXGridCutPasteImp::CutRangeList(CGXGridCore* g, const CGXRangeList& list, BOOL bStyleOnly) {
  CString name;
  name.LoadString(20150);
  g->BeginTrans(name);
  if (g->CopyRangeList(list, TRUE) && g->ClearCellsRangeList(list, bStyleOnly)) {
    g->CommitTrans();
    return TRUE;
  }
  g->Rollback();
  return FALSE;
}

BOOL CGXGridCutPasteImp::CanPaste(CGXGridCore* g) {
  CGXGridParam* p = g->GetParam();
  // A read-only grid refuses the paste only when m_bHonorReadOnly is set.
  if (!p || (p->m_bHonorReadOnly && g->IsReadOnly())) return FALSE;
  if (DirectPastePending(p)) return TRUE;
  CGXControl* c = g->IsCurrentCell() ? g->GetCurrentCellControl() : nullptr;
  if (ControlCanPaste(c)) return TRUE;
  return HasClipboardStyles(g);
}

// TRUE for plain text as well as for the grid's own format. It only asks which formats are
// present, so the clipboard need not be open.
BOOL CGXGridCutPasteImp::HasClipboardStyles(CGXGridCore*) {
  return ::IsClipboardFormatAvailable(CF_TEXT) || ::IsClipboardFormatAvailable(CF_OEMTEXT) ||
         ::IsClipboardFormatAvailable(StylesFormat());
}

BOOL CGXGridCutPasteImp::Paste(CGXGridCore* g) {
  if (!CanPaste(g)) return FALSE;
  CGXRangeList list;
  if (!g->CopySelectedRanges(list, TRUE)) return FALSE;
  CGXControl* c = g->IsCurrentCell() ? g->GetCurrentCellControl() : nullptr;
  if (ControlPaste(g, c)) return TRUE;
  g->ResetCurrentCell(TRUE);
  // One paste has one target, so a selection of several ranges is refused with a message.
  if (list.GetCount() > 1) {
    CString msg;
    msg.LoadString(20153);
    AfxMessageBox(msg, MB_OK);
    return FALSE;
  }
  ExpandForClipboard(g, list);
  CGXCellRange target = *list.GetRange(list.GetHeadPosition());
  CGXGridParam* p = g->GetParam();
  // A pending cut is taken from the grid whatever the clipboard holds. A direct copy also needs
  // the clipboard to name this grid still, since something else may have been copied since. The
  // check opens and closes the clipboard itself, so it comes before the scope below.
  if (DirectPastePending(p) && (p->m_bCutPending || ClipboardNamesThisGrid(g))) return g->PasteCutCells(target);
  ClipboardScope clip(g);
  if (!clip.open) return FALSE;
  return g->PasteCellsFromClipboard(target);
}

BOOL CGXGridCutPasteImp::PasteCutCells(CGXGridCore* g, const CGXCellRange& target) {
  CGXGridParam* p = g->GetParam();
  // Nothing pending counts as success, with no cell changed.
  if (!p || !DirectPastePending(p)) return TRUE;
  const BOOL cut = p->m_bDirectCut && p->m_bCutPending;
  CDWordArray tops, bottoms, lefts, rights;
  p->m_ClipboardRanges.GetRowArray(g->GetRowCount(), tops, bottoms, FALSE);
  p->m_ClipboardRanges.GetColArray(g->GetColCount(), lefts, rights, FALSE);
  const BOOL multi = p->m_ClipboardRanges.GetCount() > 1;
  CString text;
  text.LoadString(cut ? 20179 : 20178);
  CGXLongOperation theOp;
  theOp.SetStatusText(text, FALSE);
  if (multi) g->BeginTrans(text);
  const BOOL oldLock = p->m_bLockRedraw;
  const BOOL lock = cut || multi;
  if (lock) p->m_bLockRedraw = TRUE;
  DWORD curRow = 0, curCol = 0;
  const BOOL hasCurrent = g->GetCurrentCell(curRow, curCol);
  BOOL ok = TRUE, refresh = FALSE;
  try {
    DWORD row = target.top;
    // Each row interval is combined with each column interval, and the blocks are laid side by
    // side without the gaps between them. For rows 2-3 and 6-8 pasted at row 10, the first block
    // fills 10-11, row advances by 3 - 2 + 1 = 2, and the second fills 12-14.
    for (INT_PTR i = 0; ok && i < tops.GetSize(); ++i) {
      DWORD col = target.left;
      for (INT_PTR j = 0; ok && j < lefts.GetSize(); ++j) {
        CGXCellRange block(tops[i], lefts[j], bottoms[i], rights[j]);
        ok = cut ? g->MoveCellsDirect(block, row, col, nullptr, GX_UPDATENOW, 0)
                 : g->CopyCellsDirect(block, row, col, GX_UPDATENOW);
        CGXCellRange dest(row, col, row + (block.bottom - block.top), col + (block.right - block.left));
        if (ok && hasCurrent && dest.IsCellInRange(curRow, curCol)) refresh = TRUE;
        col += rights[j] - lefts[j] + 1;
      }
      row += bottoms[i] - tops[i] + 1;
    }
  } catch (CException* e) {
    // an error inside ends the paste, and it is no success
    if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
      CString msg;
      msg.LoadString(20149);
      AfxMessageBox(msg, MB_OK);
    }
    e->Delete();
    ok = FALSE;
  }
  if (multi) {
    if (ok) g->CommitTrans();
    else g->Rollback();
  }
  if (cut) {
    // A cut is used up by its paste, successful or not. A direct copy keeps its ranges and can be
    // pasted again.
    p->m_bCutPending = FALSE;
    p->m_ClipboardRanges.DeleteAll();
  }
  if (lock) {
    // The former lock state is put back before the redraw, so a lock set by the caller stays in
    // force.
    p->m_bLockRedraw = oldLock;
    g->Recalc(FALSE);
    g->Redraw(GX_UPDATENOW, TRUE);
  }
  if (refresh) g->SetCurrentCell(curRow, curCol, GX_UPDATENOW | GX_SCROLLINVIEW);
  return ok;
}

// The caller must hold the clipboard open, as Paste does, because the data is fetched here without
// opening it.
BOOL CGXGridCutPasteImp::PasteCellsFromClipboard(CGXGridCore* g, const CGXCellRange& range) {
  UINT f = g->m_nClipboardFlags;
  CGXCellRange target = range;
  target.top = std::max<DWORD>(target.top, (f & 0x01) ? 0 : g->GetHeaderRows() + 1);
  target.left = std::max<DWORD>(target.left, (f & 0x02) ? 0 : g->GetHeaderCols() + 1);
  // Styles win over text. Once this branch is taken, a failure is returned and the text is not
  // tried.
  if ((f & 0x10) && ::IsClipboardFormatAvailable(StylesFormat())) {
    HGLOBAL h = ::GetClipboardData(StylesFormat());
    if (!h) return FALSE;
    CSharedFile file(GMEM_MOVEABLE, 4096);
    file.SetHandle(h, FALSE);
    BOOL ok = FALSE;
    {
      CArchive ar(&file, CArchive::load);
      ok = g->PasteCellsFromArchive(ar, target, (f & 0x100) == 0);
      ar.Abort();
    }
    // The memory still belongs to the clipboard. Without Detach the file's destructor would free
    // it.
    file.Detach();
    return ok;
  }
  if (f & 0x08) {
    HGLOBAL h = ::GetClipboardData(CF_TEXT);
    if (!h) h = ::GetClipboardData(CF_OEMTEXT);
    if (!h) return FALSE;
    const BYTE* p = static_cast<const BYTE*>(::GlobalLock(h));
    if (!p) return FALSE;
    BOOL ok = g->PasteTextFromBuffer(p, ::GlobalSize(h), target);
    ::GlobalUnlock(h);
    return ok;
  }
  return FALSE;
}

BOOL CGXGridCutPasteImp::ConfirmPaste(CGXGridCore*) {
  CString msg;
  msg.LoadString(20175);
  return AfxMessageBox(msg, MB_OKCANCEL) == IDOK;
}
