// The rich-edit view, document and container item.
#include <platform/cdc.h>
#include <platform/dialog.h>
#include <platform/printing.h>
#include <platform/richview.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// ---- the container item ----------------------------------------------------------------------

IMPLEMENT_SERIAL(CRichEditCntrItem, CObject, 0)

CRichEditCntrItem::CRichEditCntrItem(REOBJECT*, CRichEditDoc* pContainer) : m_pDocument(pContainer) {}

void CRichEditCntrItem::Serialize(CArchive& ar) { CObject::Serialize(ar); }

// ---- the document ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRichEditDoc, CDocument)

CRichEditDoc::CRichEditDoc() : m_bRTF(TRUE) {}

// Walks the document's view list and returns the first rich-edit view, or null when there is none.
// Serialize and DeleteContents depend on it, because the text lives in the view's control and not
// in the document.
CRichEditView* CRichEditDoc::GetView() const {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (v && v->IsKindOf(RUNTIME_CLASS(CRichEditView))) return (CRichEditView*)v;
  }
  return nullptr;
}

namespace {

// Memory side of the control's streaming callbacks, passed to them as the cookie. WriteBuffer
// appends to data; ReadBuffer hands data out from pos, which stays at or below data.size(), so the
// subtraction there cannot wrap.
struct StreamBuffer {
  std::string data;
  size_t pos = 0;
};

// Copies at most cb bytes and moves pos on. Once the data is used up n is 0, and a count of 0 with
// a return of 0 tells the control that the stream has ended. A negative cb counts as 0.
DWORD ReadBuffer(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  auto* s = reinterpret_cast<StreamBuffer*>(cookie);
  const size_t n = std::min((size_t)std::max<LONG>(cb, 0), s->data.size() - s->pos);
  std::memcpy(buf, s->data.data() + s->pos, n);
  s->pos += n;
  *pcb = (LONG)n;
  return 0;
}

DWORD WriteBuffer(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  auto* s = reinterpret_cast<StreamBuffer*>(cookie);
  s->data.append(reinterpret_cast<const char*>(buf), (size_t)std::max<LONG>(cb, 0));
  *pcb = cb;
  return 0;
}

}  // namespace

// The control's text goes through a memory buffer in both directions. With no rich-edit view, or
// before its window exists, nothing is read from or written to the archive.
void CRichEditDoc::Serialize(CArchive& ar) {
  CRichEditView* view = GetView();
  if (!view || !view->m_hWnd) return;
  CRichEditCtrl& ctrl = view->GetRichEditCtrl();
  StreamBuffer buf;
  if (ar.IsStoring()) {
    EDITSTREAM es{(DWORD_PTR)&buf, 0, WriteBuffer};
    ctrl.StreamOut(m_bRTF ? SF_RTF : SF_TEXT, es);
    // Thrown before ar.Write, so a stream-out that failed part way puts no truncated text into the
    // archive.
    if (es.dwError) AfxThrowArchiveException(CArchiveException::genericException);
    ar.Write(buf.data.data(), (UINT)buf.data.size());
    return;
  }
  // The whole archive is gathered first because the text may have to be streamed in twice. A file
  // of 20000 bytes arrives as 8192, 8192 and 3616 bytes, and the next read gives 0 and ends the
  // loop.
  char chunk[8192];
  for (;;) {
    const UINT n = ar.Read(chunk, sizeof chunk);
    if (n == 0) break;
    buf.data.append(chunk, n);
  }
  // Rich text when it is rich text; anything else is read as plain text, so
  // nothing of the file is lost.
  EDITSTREAM es{(DWORD_PTR)&buf, 0, ReadBuffer};
  ctrl.StreamIn(SF_RTF, es);
  if (es.dwError) {
    // The failed pass may have consumed part of the buffer; without going back to 0 the plain-text
    // pass would lose the beginning.
    buf.pos = 0;
    EDITSTREAM text{(DWORD_PTR)&buf, 0, ReadBuffer};
    ctrl.StreamIn(SF_TEXT, text);
    // Remembered for the next save, so a file read as plain text is also stored as SF_TEXT and
    // gains no RTF markup.
    m_bRTF = FALSE;
  } else {
    m_bRTF = TRUE;
  }
  ctrl.SetModify(FALSE);
}

void CRichEditDoc::DeleteContents() {
  CRichEditView* view = GetView();
  if (view && view->m_hWnd) {
    CRichEditCtrl& ctrl = view->GetRichEditCtrl();
    ctrl.SetWindowText("");
    // Without this, Undo could bring back text of the previous contents.
    ctrl.EmptyUndoBuffer();
    ctrl.SetModify(FALSE);
  }
  CDocument::DeleteContents();
}

BOOL CRichEditDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  // An earlier plain-text file may have left this FALSE in a document object that is used again.
  m_bRTF = TRUE;
  return TRUE;
}

// ---- the view --------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CRichEditView, CView)

BEGIN_MESSAGE_MAP(CRichEditView, CView)
ON_WM_CREATE()
ON_WM_PAINT()
ON_CONTROL_REFLECT(EN_CHANGE, OnEditChange)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNeedSel)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedSel)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateNeedSel)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
END_MESSAGE_MAP()

CRichEditView::CRichEditView() : m_nWordWrap(WrapToWindow), m_charformat{} {
  // Sizes are in twips, 1440 to the inch: 12240 by 15840 here. Less the margins below, the text
  // area is 8640 by 12960, or 6 by 9 inches. OnBeginPrinting replaces the paper size when the
  // printer reports one.
  m_sizePaper = {8 * 1440 + 720, 11 * 1440};  // letter
  m_rectMargin = {1800, 1440, 1800, 1440};
  m_charformat.cbSize = sizeof m_charformat;
}

// m_wndRich merely borrows the view's handle. Cleared here, it finds no window of its own to deal
// with when the member is destroyed.
CRichEditView::~CRichEditView() { m_wndRich.m_hWnd = nullptr; }

// The view's window is itself the rich-edit control, so the wrapper is given the current handle on
// each call. Before the window is created, that handle is null.
CRichEditCtrl& CRichEditView::GetRichEditCtrl() const {
  m_wndRich.m_hWnd = m_hWnd;
  return m_wndRich;
}

CRichEditDoc* CRichEditView::GetDocument() const {
  return m_pDocument && m_pDocument->IsKindOf(RUNTIME_CLASS(CRichEditDoc)) ? (CRichEditDoc*)m_pDocument : nullptr;
}

BOOL CRichEditView::PreCreateWindow(CREATESTRUCT& cs) {
  quilex::controls::RegisterClasses();
  cs.lpszClass = RICHEDIT_CLASS;
  cs.style |= WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_NOHIDESEL | ES_AUTOVSCROLL;
  return CView::PreCreateWindow(cs);
}

int CRichEditView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  // A document is not cut at the control's default limit.
  ctrl.LimitText(0x7FFFFFFE);
  // ENM_CHANGE makes the control send EN_CHANGE, without which OnEditChange would not mark the
  // document as modified. The bits are added to the mask already set.
  ctrl.SetEventMask(ctrl.GetEventMask() | ENM_CHANGE | ENM_SELCHANGE);
  return 0;
}

void CRichEditView::OnInitialUpdate() { CView::OnInitialUpdate(); }

void CRichEditView::SetDefaultCharFormat(CHARFORMAT& cf) {
  GetRichEditCtrl().SetDefaultCharFormat(cf);
  m_charformat = cf;
}

// Refreshes the member from the control and returns a reference to it, so a later call overwrites
// what the caller sees. cbSize is set first because the control uses it to recognise the
// structure.
CHARFORMAT& CRichEditView::GetDefaultCharFormat() {
  m_charformat.cbSize = sizeof m_charformat;
  GetRichEditCtrl().GetDefaultCharFormat(m_charformat);
  return m_charformat;
}

void CRichEditView::SetCharFormat(CHARFORMAT cf) { GetRichEditCtrl().SetSelectionCharFormat(cf); }

void CRichEditView::SetParaFormat(PARAFORMAT& pf) { GetRichEditCtrl().SetParaFormat(pf); }

// Formats text from nIndexStart into a rectangle in twips and returns the position where the next
// page begins. A stop of -1 means the end of the text. With bOutput FALSE it measures without
// drawing, which is how PaginateTo uses it.
long CRichEditView::PrintInsideRect(CDC* pDC, RECT& rectLayout, long nIndexStart, long nIndexStop, BOOL bOutput) {
  FORMATRANGE fr{};
  fr.hdc = fr.hdcTarget = pDC ? pDC->m_hDC : nullptr;
  fr.rc = rectLayout;
  fr.rcPage = rectLayout;
  fr.chrg = {(LONG)nIndexStart, (LONG)nIndexStop};
  const long next = GetRichEditCtrl().FormatRange(&fr, bOutput);
  rectLayout.bottom = fr.rc.bottom;
  // A null range makes the control drop the formatting data it caches between calls, so the next
  // call starts afresh.
  GetRichEditCtrl().FormatRange(nullptr, FALSE);
  return next;
}

long CRichEditView::PrintPage(CDC* pDC, long nIndexStart, long nIndexStop) {
  RECT r{m_rectMargin.left, m_rectMargin.top, m_sizePaper.cx - m_rectMargin.right,
         m_sizePaper.cy - m_rectMargin.bottom};
  return PrintInsideRect(pDC, r, nIndexStart, nIndexStop, TRUE);
}

// Converts the window text length to the control's character positions, which the page starts are
// compared with. For "ab\r\ncd" the length is 6, less one break, giving 5.
long CRichEditView::TextLength() const {
  // Positions count one character per paragraph break; the window text two.
  const long withBreaks = (long)::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0);
  CString text;
  GetRichEditCtrl().GetWindowText(text);
  long breaks = 0;
  for (int i = 0; i + 1 < text.GetLength(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') ++breaks;
  return withBreaks - breaks;
}

BOOL CRichEditView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CRichEditView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  (void)pInfo;
  // Entry k holds the first character of page k + 1, so page 1 starts at 0. PaginateTo reads the
  // last entry and needs this one in place.
  m_aPageStart.assign(1, 0);
  // The printable area of the printer, in twips.
  if (pDC && pDC->m_hAttribDC) {
    // A resolution of at least 1 keeps MulDiv from dividing by zero. At 600 dots an inch, 4800
    // dots become 11520 twips, or 8 inches.
    const int dpiX = std::max(1, pDC->GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, pDC->GetDeviceCaps(LOGPIXELSY));
    const int w = pDC->GetDeviceCaps(HORZRES), h = pDC->GetDeviceCaps(VERTRES);
    if (w > 0 && h > 0) m_sizePaper = {MulDiv(w, 1440, dpiX), MulDiv(h, 1440, dpiY)};
  }
}

// Measures pages in turn until the start of the current page is known. If page 3 is asked for and
// only {0} is known, two measurements might give {0, 2100, 4000}. FALSE means the text ended
// earlier.
BOOL CRichEditView::PaginateTo(CDC* pDC, CPrintInfo* pInfo) {
  const long len = TextLength();
  while (m_aPageStart.size() < pInfo->m_nCurPage) {
    const long start = m_aPageStart.back();
    if (start >= len) return FALSE;
    RECT r{m_rectMargin.left, m_rectMargin.top, m_sizePaper.cx - m_rectMargin.right,
           m_sizePaper.cy - m_rectMargin.bottom};
    const long next = PrintInsideRect(pDC, r, start, -1, FALSE);
    // A page that takes no character would repeat the same start without end.
    if (next <= start) return FALSE;
    m_aPageStart.push_back(next);
  }
  return TRUE;
}

void CRichEditView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  if (!pInfo) return;
  // Page numbers count from 1; a 0 would wrap in the index m_nCurPage - 1 below. That index is
  // also valid only after PaginateTo returned TRUE, hence the order of the tests.
  if (pInfo->m_nCurPage == 0 || !pDC || !pDC->m_hDC) {
    pInfo->m_bContinuePrinting = FALSE;
    return;
  }
  // The first page always prints (an empty report is one empty page).
  pInfo->m_bContinuePrinting =
      PaginateTo(pDC, pInfo) && (pInfo->m_nCurPage == 1 || m_aPageStart[pInfo->m_nCurPage - 1] < TextLength());
}

void CRichEditView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  if (!pInfo || pInfo->m_nCurPage == 0 || pInfo->m_nCurPage > m_aPageStart.size()) return;
  const long next = PrintPage(pDC, m_aPageStart[pInfo->m_nCurPage - 1], -1);
  // Drawing the last known page also yields the start of the following one, which saves PaginateTo
  // a measurement.
  if (pInfo->m_nCurPage == m_aPageStart.size()) m_aPageStart.push_back(next);
}

void CRichEditView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
  (void)pDC;
  (void)pInfo;
  GetRichEditCtrl().FormatRange(nullptr, FALSE);
  m_aPageStart.clear();
}

void CRichEditView::AdjustDialogPosition(CDialog* pDlg) {
  if (!pDlg || !pDlg->m_hWnd || !m_hWnd) return;
  long a = 0, b = 0;
  GetRichEditCtrl().GetSel(a, b);
  const LRESULT at = ::SendMessage(m_hWnd, EM_POSFROMCHAR, (WPARAM)b, 0);
  // The casts to short keep the sign, since a position scrolled out above or to the left of the
  // window is negative.
  POINT caret{(short)LOWORD(at), (short)HIWORD(at)};
  ::ClientToScreen(m_hWnd, &caret);
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  GetRichEditCtrl().GetSelectionCharFormat(cf);
  // Estimates the line height in pixels from the font height in twips at 96 pixels an inch, plus
  // half. A height of 240 gives 16, then 24.
  const int lineHeight = std::max(1, (int)MulDiv((int)cf.yHeight, 96, 1440) * 3 / 2);
  RECT rd;
  pDlg->GetWindowRect(&rd);
  const RECT caretRect{caret.x, caret.y, caret.x + 1, caret.y + lineHeight};
  RECT overlap;
  if (!::IntersectRect(&overlap, &rd, &caretRect)) return;
  const int h = rd.bottom - rd.top;
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  // Below the caret line when the dialog fits on the screen there, otherwise above it. With the
  // line's bottom at 724, a height of 300 and a screen of 768, 1024 is too far, so the top becomes
  // caret.y - 300, but not less than 0.
  const int top = caretRect.bottom + h <= screenHeight ? (int)caretRect.bottom : std::max(0, (int)caret.y - h);
  pDlg->SetWindowPos(nullptr, rd.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CRichEditView::OnEditChange() {
  CDocument* doc = CView::GetDocument();
  if (doc) doc->SetModifiedFlag(TRUE);
}

void CRichEditView::OnEditUndo() { GetRichEditCtrl().Undo(); }
void CRichEditView::OnEditCut() { GetRichEditCtrl().Cut(); }
void CRichEditView::OnEditCopy() { GetRichEditCtrl().Copy(); }
void CRichEditView::OnEditPaste() { GetRichEditCtrl().Paste(); }
void CRichEditView::OnEditClear() { GetRichEditCtrl().Clear(); }
void CRichEditView::OnEditSelectAll() { GetRichEditCtrl().SetSel(0, -1); }

void CRichEditView::OnUpdateNeedSel(CCmdUI* pCmdUI) {
  long a = 0, b = 0;
  GetRichEditCtrl().GetSel(a, b);
  pCmdUI->Enable(a != b);
}
void CRichEditView::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(GetRichEditCtrl().CanUndo()); }
void CRichEditView::OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(GetRichEditCtrl().CanPaste()); }
