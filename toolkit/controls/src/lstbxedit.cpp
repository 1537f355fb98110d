// The list-box editor: header strip and buttons, in-place editing, keyboard
// commands and reordering by dragging.
#include <toolkit/lstbxedit.h>
#include <platform/mbstring.h>

#include "ctlutil.h"

#include <algorithm>

namespace {
constexpr UINT WM_LBE_CANCELLED = WM_USER + 0x100;
constexpr UINT LBE_ENDEDIT = 1000;
// This order, New, Delete, Up, Down, is the button index everywhere: flags, bitmaps, rectangles,
// tooltip IDs and the cases of RunButton. A new order has to be made in all of them.
const UINT kButtonBits[4] = {LBE_NEWBUTTON, LBE_DELBUTTON, LBE_UPBUTTON, LBE_DOWNBUTTON};

CString TrimmedRight(CString s) {
  s.TrimRight();
  return s;
}

// One message of a mouse-tracking loop: TRUE with a mouse move or the left
// button's release for the caller, its point in the captor's client
// coordinates. The loss of the capture, Esc, the right button and WM_QUIT
// (given back to the thread) cancel; other messages are dispatched.
// The timer that keeps a drag scrolling while the pointer rests beyond the list.
constexpr UINT_PTR kDragScrollTimer = 0xE0F1;

BOOL TrackingMessage(CWnd* pCaptor, MSG& msg, CPoint& point, BOOL& bCancelled) {
  if (!::GetMessage(&msg, nullptr, 0, 0)) {
    ::PostQuitMessage((int)msg.wParam);
    bCancelled = TRUE;
    return FALSE;
  }
  if (CWnd::GetCapture() != pCaptor) {
    bCancelled = TRUE;
    return FALSE;
  }
  switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // The casts to short keep coordinates to the left of or above the window negative.
      point = CPoint((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      if (msg.hwnd != pCaptor->m_hWnd) {
        ::ClientToScreen(msg.hwnd, &point);
        pCaptor->ScreenToClient(&point);
      }
      return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (msg.wParam == VK_ESCAPE) bCancelled = TRUE;
      return FALSE;
    case WM_RBUTTONDOWN: bCancelled = TRUE; return FALSE;
    case WM_TIMER:
      // Other timers break out of the switch and are dispatched as usual.
      if (msg.hwnd != pCaptor->m_hWnd || msg.wParam != kDragScrollTimer) break;
      // a tick of the drag: the pointer where it rests
      ::GetCursorPos(&point);
      pCaptor->ScreenToClient(&point);
      return TRUE;
    default: break;
  }
  {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
    return FALSE;
  }
}

int CurrentLine(CListBox* list) {
  // GetCurSel doesn't tell the current line of a multiple-selection list, so the caret line is
  // used there.
  const BOOL bMulti = (list->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  return bMulti ? list->GetCaretIndex() : list->GetCurSel();
}
}  // namespace

void sec_controls::FocusTabStop(CWnd* pCtl, BOOL bPrevious) {
  CWnd* parent = pCtl->GetParent();
  if (parent == nullptr) return;
  HWND next = ::GetNextDlgTabItem(parent->m_hWnd, pCtl->m_hWnd, bPrevious);
  if (next == nullptr) return;
  ::SetFocus(next);
  char cls[16] = {0};
  ::GetClassName(next, cls, sizeof cls);
  if (CString(cls).CompareNoCase("Edit") == 0) ::SendMessage(next, EM_SETSEL, 0, -1);
}

// ---- the list box ----------------------------------------------------------------------------

LRESULT SECListBoxEditorHelper::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The helper subclasses the dialog's own list box. A message answered here with 0 doesn't reach
  // the list box; the rest end in CListBox::WindowProc. The edit and the browse button are
  // children of this list, so their notifications come here and are passed to the editor.
  SECListBoxEditor* ed = m_pEditor;
  const int style = ed->m_nStyle;
  switch (message) {
    case WM_CHAR:
      // printable characters start an edit; the rest of a text that reached
      // the list before the edit started goes into the edit
      if ((style & LBE_AUTOEDIT) && ::GetKeyState(VK_CONTROL) >= 0 && (wParam >= 0x20 || wParam == VK_BACK)) {
        if (ed->IsEditing()) ed->GetEdit()->SendMessage(WM_CHAR, wParam, lParam);
        else ed->StartEditByKey((UINT)wParam);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if ((style & LBE_SHORTCUTS) && wParam == VK_INSERT) {
        ed->OnNewItem();
        return 0;
      }
      if ((style & LBE_SHORTCUTS) && wParam == VK_DELETE) {
        ed->DeleteSelected();
        return 0;
      }
      if ((style & LBE_BROWSE) && wParam == VK_F2) {
        ed->StartEditByKey(0);
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      if ((style & LBE_SHORTCUTS) && (wParam == VK_UP || wParam == VK_DOWN)) {
        if (wParam == VK_UP) ed->MoveUp();
        else ed->MoveDown();
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK: ed->StartEditByKey(0); return 0;
    case WM_LBUTTONDOWN: OnClick((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam))); return 0;
    case WM_NOTIFY: {
      const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr != nullptr && hdr->idFrom == LBE_IDC_EDIT && hdr->code == LBE_ENDEDIT) {
        ed->EndEdit();
        return 0;
      }
      break;
    }
    case WM_LBE_CANCELLED: ed->m_bEditCancelled = (BOOL)wParam; return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == LBE_IDC_BROWSE) {
        ed->OnBrowse();
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (message == WM_KILLFOCUS) m_bLostFocus = TRUE;
      if (ed->m_hWnd != nullptr) ed->SendMessage(message, wParam, lParam);
      return r;
    }
    default: break;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

void SECListBoxEditorHelper::OnClick(UINT nFlags, CPoint point) {
  SECListBoxEditor* ed = m_pEditor;
  if (SECListBoxEdit* edit = ed->GetEdit()) {
    // An open edit is finished through its own key handling: Enter stores a text, Escape drops an
    // empty one. The edit object is gone afterwards. If the focus isn't back on the list then, the
    // press is given up.
    edit->SendMessage(WM_KEYDOWN, edit->GetWindowTextLength() > 0 ? VK_RETURN : VK_ESCAPE, 0);
    if (GetFocus() != this) return;
  }
  const int before = CurrentLine(this);
  CListBox::WindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
  if (GetCapture() == this) ReleaseCapture();  // the list's own tracking gives way to the drag
  const int now = CurrentLine(this);
  if (ed->m_nStyle & LBE_DRAGNDROP) ed->DragLine(now, point);
  const int after = CurrentLine(this);
  // The parent hears of the press and the drag together, and only if the current line is a
  // different one at the end. Posting lets this click finish before the parent reacts.
  if (after != before && after >= 0 && after < GetCount())
    GetParent()->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_SELCHANGE), (LPARAM)m_hWnd);
}

// ---- the in-place edit -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECListBoxEdit, CEdit)
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

SECListBoxEdit::SECListBoxEdit(SECListBoxEditorHelper* pList, int nLine, BOOL bNewLine, UINT nBrowseID,
                               BOOL bAutoAdvance, int nAdvanceCount)
    : m_pList(pList),
      m_nLine(nLine),
      m_bNewLine(bNewLine),
      m_nOldSel(pList->GetCurSel()),
      m_nBrowseID(nBrowseID),
      m_bAutoAdvance(bAutoAdvance),
      m_nAdvanceCount(nAdvanceCount) {}

BOOL SECListBoxEdit::Start(LPCTSTR lpszInitial) {
  // SetCurSel scrolls the line into view, so GetItemRect then gives a rectangle inside the visible
  // list.
  m_pList->SetCurSel(m_nLine);
  CRect rect;
  m_pList->GetItemRect(m_nLine, &rect);
  rect.InflateRect(0, 2);
  if (!Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, rect, m_pList, LBE_IDC_EDIT)) return FALSE;
  SetFont(m_pList->GetFont());
  // A typed character replaces the old text and the caret goes after it; with null the old text is
  // shown, all selected.
  if (lpszInitial != nullptr) {
    SetWindowText(lpszInitial);
    const int n = GetWindowTextLength();
    SetSel(n, n);
  } else {
    CString text;
    m_pList->GetText(m_nLine, text);
    SetWindowText(text);
    SetSel(0, -1);
  }
  ShowWindow(SW_SHOW);
  SetFocus();
  return TRUE;
}

void SECListBoxEdit::Commit() {
  if (m_nLine < 0 || m_nLine >= m_pList->GetCount()) return;
  CString text;
  GetWindowText(text);
  const DWORD_PTR data = m_pList->GetItemData(m_nLine);
  m_pList->SendMessage(WM_SETREDRAW, FALSE);
  m_pList->InsertString(m_nLine, text);
  m_pList->SetItemData(m_nLine, data);
  m_pList->DeleteString(m_nLine + 1);
  // EndEdit reads the result from the current line, so the selection has to be on it.
  m_pList->SetCurSel(m_nLine);
  m_pList->SendMessage(WM_SETREDRAW, TRUE);
  m_pList->Invalidate();
}

void SECListBoxEdit::PostNcDestroy() {
  // a window that goes with its dialog leaves no edit behind in the editor
  if (m_pList->m_pEditor->m_pEdit == this) m_pList->m_pEditor->m_pEdit = nullptr;
  // The object frees itself with its window: it must come from new, and no caller may touch it
  // after DestroyWindow.
  delete this;
}

void SECListBoxEdit::End() {
  NMHDR nm{m_hWnd, LBE_IDC_EDIT, LBE_ENDEDIT};
  // Sent, not posted: EndEdit has run by the time this returns, and nm can live on the stack.
  m_pList->SendMessage(WM_NOTIFY, LBE_IDC_EDIT, (LPARAM)&nm);
  // (the editor has destroyed this edit: nothing of it is touched now)
}

void SECListBoxEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Each key clears the mark of a cancelled edit; Escape sets it again below, before End, because
  // EndEdit reads it and then clears it.
  m_pList->SendMessage(WM_LBE_CANCELLED, 0);
  SECListBoxEditorHelper* list = m_pList;
  switch (nChar) {
    case VK_RETURN:
      Commit();
      End();
      return;
    case VK_ESCAPE:
      if (m_bNewLine) {
        list->SetCurSel(m_nOldSel);
        list->DeleteString(m_nLine);
      }
      list->SendMessage(WM_LBE_CANCELLED, 1);
      End();
      return;
    case VK_F2:
      if (m_nBrowseID != 0)
        if (CWnd* browse = list->GetDlgItem((int)m_nBrowseID)) {
          // The focus moves to the browse button with the edit still open: OnKillFocus knows the
          // button by its ID and doesn't commit.
          browse->SetFocus();
          list->PostMessage(WM_COMMAND, m_nBrowseID);
          return;
        }
      break;
    case VK_TAB: {
      const BOOL bBack = ::GetKeyState(VK_SHIFT) < 0;
      Commit();
      End();
      sec_controls::FocusTabStop(list, bBack);
      return;
    }
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: {
      // The key's own lParam is taken before End and sent on with the key, so the list moves as if
      // it had been pressed there.
      const MSG* msg = AfxGetCurrentMessage();
      const LPARAM lParam = msg != nullptr ? msg->lParam : 0;
      Commit();
      End();
      list->PostMessage(WM_KEYDOWN, nChar, lParam);
      return;
    }
    default: break;
  }
  Default();
  (void)nRepCnt, (void)nFlags;
}

void SECListBoxEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_RETURN || nChar == VK_ESCAPE || nChar == VK_TAB) return;
  int start = 0, end = 0;
  GetSel(start, end);
  Default();
  // Only a space typed without a selection counts. For "ab" with the caret at its end the first
  // space gives 3 - 2 + 1 = 2 and the second 4 - 2 + 1 = 3, so an m_nAdvanceCount of 3 leaves on
  // the second. Inside the text the sum stays low: "a bc" gives 2 - 4 + 1 = -1.
  if (nChar == VK_SPACE && m_bAutoAdvance && start == end) {
    CString text;
    GetWindowText(text);
    int caret = 0;
    GetSel(caret, end);
    if (caret - TrimmedRight(text).GetLength() + 1 >= m_nAdvanceCount) {
      SECListBoxEditorHelper* list = m_pList;
      Commit();
      End();
      sec_controls::FocusTabStop(list, FALSE);
    }
  }
  (void)nRepCnt, (void)nFlags;
}

void SECListBoxEdit::OnKillFocus(CWnd* pNewWnd) {
  Default();
  // EndEdit clears the editor's pointer before it moves the focus, so ending by Enter or Escape
  // doesn't commit a second time here.
  if (m_pList->m_pEditor->GetEdit() != this || !IsWindowVisible()) return;
  if (pNewWnd != nullptr && m_nBrowseID != 0 && (UINT)pNewWnd->GetDlgCtrlID() == m_nBrowseID) return;
  Commit();
  End();
}

// ---- the editor ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECListBoxEditor, CWnd)

BEGIN_MESSAGE_MAP(SECListBoxEditor, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

SECListBoxEditor::SECListBoxEditor() { SECControlsResources(); }

SECListBoxEditor::~SECListBoxEditor() {
  // The edit goes first, while the list it refers to still exists; PostNcDestroy reaches the
  // editor through that list.
  if (m_pEdit != nullptr && m_pEdit->m_hWnd != nullptr) {
    SECListBoxEdit* edit = m_pEdit;
    m_pEdit = nullptr;
    edit->DestroyWindow();
  }
  if (m_pList != nullptr) {
    // The list box belongs to the dialog: it gets its own window procedure back and isn't
    // destroyed.
    if (m_pList->m_hWnd != nullptr) m_pList->UnsubclassWindow();
    delete m_pList;
  }
  if (m_tips.m_hWnd != nullptr) m_tips.DestroyWindow();
  if (m_hWnd != nullptr) DestroyWindow();
}

void SECListBoxEditor::SetButtons(int nStyle) {
  for (int i = 0; i < 4; ++i) m_bButton[i] = (nStyle & (int)kButtonBits[i]) != 0;
}

// The caption and the tallest bitmap compete: text 13 high with one-pixel borders needs 13 + 4 =
// 17, a 16-pixel bitmap needs 18, so the header is 18.
int SECListBoxEditor::CalcHeaderHeight() {
  int height = 0;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  height = tm.tmHeight + 4 * ::GetSystemMetrics(SM_CYBORDER);
  for (CBitmap& bm : m_bitmaps) {
    BITMAP info{};
    if (bm.m_hObject != nullptr && ::GetObject(bm.m_hObject, sizeof info, &info))
      height = std::max(height, (int)info.bmHeight + 2);
  }
  return height;
}

// Buttons are packed from the right edge starting with the last, so a hidden one leaves no hole.
// In a strip 200 wide with 22-pixel buttons, Down takes 178 to 200 and Up 156 to 178. A hidden
// button gets an empty rectangle, which no point hits.
void SECListBoxEditor::LayoutHeaderButtons() {
  CRect client;
  GetClientRect(&client);
  int right = client.right;
  for (int i = 3; i >= 0; --i) {
    m_rectButtons[i].SetRectEmpty();
    if (!m_bButton[i]) continue;
    BITMAP info{};
    const int cx = (m_bitmaps[i].m_hObject != nullptr && ::GetObject(m_bitmaps[i].m_hObject, sizeof info, &info))
                       ? (int)info.bmWidth
                       : 22;
    m_rectButtons[i] = CRect(right - cx, client.top, right, client.bottom);
    right -= cx;
  }
}

void SECListBoxEditor::UpdateToolTips() {
  if (m_tips.m_hWnd == nullptr) return;
  for (int i = 0; i < 4; ++i)
    if (m_bButton[i]) m_tips.SetToolRect(this, IDS_SEC_LBE_NEW + i, &m_rectButtons[i]);
}

// Turns an existing list box into the lower part of the editor: a header window takes the top of
// its rectangle and the list keeps the rest. A 100-pixel list with an 18-pixel header and a gap of
// 2 ends up 80 high, 20 lower. FALSE comes back before the list has been touched.
BOOL SECListBoxEditor::Initialize(CWnd* pParent, UINT nListID, int nStyle) {
  CWnd* list = pParent != nullptr ? pParent->GetDlgItem((int)nListID) : nullptr;
  if (list == nullptr) return FALSE;
  m_nStyle = nStyle;
  UINT id = 0x7FFF;
  while (id > 2 && pParent->GetDlgItem((int)id) != nullptr) --id;
  for (int i = 0; i < 4; ++i)
    m_bitmaps[i].Attach(::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_SEC_LBE_NEW + i), IMAGE_BITMAP, 0, 0,
                                    LR_LOADMAP3DCOLORS));
  if (!CreateEx(0, "Static", "", 0x40001000, CRect(0, 0, 0, 0), pParent, id)) return FALSE;
  // CalcHeaderHeight measures with this window's font, so the font is set first.
  SetFont(list->GetFont() != nullptr ? list->GetFont() : pParent->GetFont());
  m_nHeaderHeight = CalcHeaderHeight();
  CRect rect;
  list->GetWindowRect(&rect);
  pParent->ScreenToClient(&rect);
  const int gap = 2 * ::GetSystemMetrics(SM_CYBORDER);
  // The order of sibling windows decides the tab order. The header goes in where the list was and
  // the list follows it, so the dialog's order holds.
  CWnd* before = list->GetWindow(GW_HWNDPREV);
  ::SetWindowPos(m_hWnd, before != nullptr ? before->m_hWnd : HWND_TOP, rect.left, rect.top, rect.Width(),
                 m_nHeaderHeight, SWP_NOACTIVATE);
  list->SetWindowPos(this, rect.left, rect.top + m_nHeaderHeight + gap, rect.Width(),
                     std::max(0, rect.Height() - m_nHeaderHeight - gap), SWP_NOACTIVATE);
  SetButtons(nStyle);
  m_pList = new SECListBoxEditorHelper(this);
  m_pList->SubclassWindow(list->m_hWnd);
  LayoutHeaderButtons();
  if ((nStyle & LBE_BUTTONS) && (nStyle & LBE_TOOLTIPS) && m_tips.Create(this, 1)) {
    for (int i = 0; i < 4; ++i)
      if (m_bButton[i]) m_tips.AddTool(this, IDS_SEC_LBE_NEW + i, &m_rectButtons[i], IDS_SEC_LBE_NEW + i);
    m_tips.Activate(TRUE);
  }
  if (!(nStyle & LBE_NOTRAILINGBLANK)) EnsureBlankLastLine();
  NotifySelChange();
  ShowWindow(SW_SHOW);
  // Set last, since OnSize and OnMove already arrive while the windows are being placed, when
  // RecalcLayout has no list to move yet.
  m_bInitialized = TRUE;
  return TRUE;
}

void SECListBoxEditor::EnsureBlankLastLine() {
  const int n = m_pList->GetCount();
  CString last;
  if (n > 0) m_pList->GetText(n - 1, last);
  if (n == 0 || !last.IsEmpty()) m_pList->AddString("");
}

BOOL SECListBoxEditor::IsBlankLastLine(int n) const {
  if ((m_nStyle & LBE_NOTRAILINGBLANK) || n != m_pList->GetCount() - 1) return FALSE;
  CString text;
  m_pList->GetText(n, text);
  return text.IsEmpty();
}

// The parent gets this as if from the list box itself, with its ID and handle. Sending, not
// posting, means its handler runs before the list changes any further.
void SECListBoxEditor::SendNotify(UINT nCode) {
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_pList->GetDlgCtrlID(), nCode), (LPARAM)m_pList->m_hWnd);
}

void SECListBoxEditor::NotifySelChange() {
  if (CWnd* parent = GetParent())
    parent->PostMessage(WM_COMMAND, MAKEWPARAM(m_pList->GetDlgCtrlID(), LBN_SELCHANGE), (LPARAM)m_pList->m_hWnd);
}

void SECListBoxEditor::OnEditEnded() {
  if (CurrentLine(m_pList) < 0 && m_pList->GetCount() > 0) m_pList->SetCurSel(m_pList->GetCount() - 1);
  NotifySelChange();
}

void SECListBoxEditor::StartEditByKey(UINT nChar) {
  // a character of several bytes arrives a byte at a time: the edit starts
  // with it whole
  std::string typed(1, (char)nChar);
  if (nChar >= 0x80 && nChar <= 0xFF && quilex::CollectUtf8Byte(m_strTyped, (unsigned char)nChar, typed) <= 0) return;
  // Space and Backspace act like Tab and Shift+Tab when auto-advance is on. Otherwise they open
  // the line with its present text selected, as nChar 0 leads to a null initial text.
  if (nChar == VK_SPACE || nChar == VK_BACK) {
    if (m_bAutoAdvance) {
      sec_controls::FocusTabStop(m_pList, nChar == VK_BACK);
      return;
    }
    nChar = 0;
  }
  const int line = CurrentLine(m_pList);
  if (line < 0 || line >= m_pList->GetCount()) return;
  m_pList->GetText(line, m_strOldText);
  EditItem(line, FALSE, nChar != 0 ? typed.c_str() : nullptr);
}

void SECListBoxEditor::OnNewItem() {
  EnsureBlankLastLine();
  int line;
  if (!(m_nStyle & LBE_NOTRAILINGBLANK)) {
    m_pList->AddString("");
    line = m_pList->GetCount() - 2;
  } else {
    line = m_pList->GetCount() - 1;
  }
  m_strOldText.Empty();
  EditItem(line, TRUE, nullptr);
  // EditItem returns while the edit is still open, so the mark stays until EndEdit reads and
  // clears it.
  m_bAdding = TRUE;
}

void SECListBoxEditor::EditItem(int nIndex, BOOL bNewLine, LPCTSTR lpszInitial) {
  if (m_pEdit != nullptr) return;
  NotifySelChange();
  auto* edit = new SECListBoxEdit(m_pList, nIndex, bNewLine, (m_nStyle & LBE_BROWSE) ? LBE_IDC_BROWSE : 0,
                                  m_bAutoAdvance, m_nAdvanceCount);
  // Set before Start: taking the focus sends messages whose handlers ask the editor for its edit.
  m_pEdit = edit;
  if (!edit->Start(lpszInitial)) {
    m_pEdit = nullptr;
    delete edit;
    return;
  }
  // The browse button is cut from the right end of the edit. With "..." 9 wide, a space 3 and
  // borders of 1 it takes 9 + 6 + 2 = 17, and a 100-pixel edit keeps 83.
  if (m_nStyle & LBE_BROWSE) {
    CRect rect;
    edit->GetWindowRect(&rect);
    m_pList->ScreenToClient(&rect);
    CClientDC dc(m_pList);
    CFont* old = dc.SelectObject(m_pList->GetFont());
    const int cx = dc.GetTextExtent("...").cx + 2 * dc.GetTextExtent(" ").cx + 2 * ::GetSystemMetrics(SM_CXBORDER);
    dc.SelectObject(old);
    edit->MoveWindow(rect.left, rect.top, std::max(0, rect.Width() - cx), rect.Height());
    m_browse.Create("...", WS_CHILD | WS_VISIBLE, CRect(rect.right - cx, rect.top, rect.right, rect.bottom), m_pList,
                    LBE_IDC_BROWSE);
  }
}

// Commit has already put the text in the list, so the outcome is judged from the current line
// against m_strOldText. On "a", "" with "b" typed into the last line, OnItemAdded runs and a new
// empty line follows: "a", "b", "". A cancelled edit reaches none of these hooks.
void SECListBoxEditor::EndEdit() {
  if ((m_nStyle & LBE_BROWSE) && m_browse.m_hWnd != nullptr) m_browse.DestroyWindow();
  if (m_pEdit == nullptr) return;
  SECListBoxEdit* edit = m_pEdit;
  m_pEdit = nullptr;  // (the edit's own loss of focus below commits nothing)
  if (CWnd::GetFocus() == edit) m_pList->SetFocus();
  edit->DestroyWindow();
  const int line = CurrentLine(m_pList);
  const int count = m_pList->GetCount();
  if (line >= 0 && line < count && !m_bEditCancelled) {
    CString text;
    m_pList->GetText(line, text);
    const BOOL bLast = line == count - 1;
    const BOOL bNewLine = bLast && !(m_nStyle & LBE_NOTRAILINGBLANK);
    if (bLast && !m_strOldText.IsEmpty() && m_strOldText != text) {
      OnItemTextChanged(line, m_strOldText, text);
    } else if (m_bAdding || bNewLine) {
      OnItemAdded(line, text);
      if (bNewLine && !TrimmedRight(text).IsEmpty()) m_pList->AddString("");
    } else if (text != m_strOldText) {
      OnItemTextChanged(line, m_strOldText, text);
    }
  }
  m_strOldText.Empty();
  m_bAdding = FALSE;
  m_bEditCancelled = FALSE;
  OnEditEnded();
}

// A line changed to nothing or to blanks is deleted, not kept. If the last line now has a text, a
// new empty one goes in after it.
void SECListBoxEditor::OnItemTextChanged(int nIndex, CString /*strOld*/, CString strNew) {
  if (TrimmedRight(strNew).IsEmpty()) {
    DeleteItem(nIndex);
    return;
  }
  if (nIndex == m_pList->GetCount() - 1 && !(m_nStyle & LBE_NOTRAILINGBLANK)) m_pList->AddString("");
}

void SECListBoxEditor::OnItemAdded(int nIndex, CString strText) {
  // DeleteItem refuses the trailing blank line, so leaving that one empty keeps it.
  if (TrimmedRight(strText).IsEmpty()) DeleteItem(nIndex);
}

void SECListBoxEditor::OnItemMoved(int nOldIndex, int nNewIndex, CString /*strText*/) {
  m_nLastIndex = nOldIndex;
  m_nMovedTo = nNewIndex;
  SendNotify(LBE_NOTIFY_MOVED);
}

BOOL SECListBoxEditor::DeleteItem(int nIndex) {
  if (nIndex < 0 || nIndex >= m_pList->GetCount() || IsBlankLastLine(nIndex)) return FALSE;
  CString text;
  m_pList->GetText(nIndex, text);
  if (!CanDeleteItem(nIndex, text)) return FALSE;
  m_pList->SendMessage(WM_SETREDRAW, FALSE);
  m_pList->DeleteString(nIndex);
  // In a single-selection list the line that moves up takes the selection. Deleting the last of
  // three lines gives min(2, 1) = 1, and an emptied list gives -1, no selection.
  if (!(m_pList->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
    m_pList->SetCurSel(std::min(nIndex, m_pList->GetCount() - 1));
  m_pList->SendMessage(WM_SETREDRAW, TRUE);
  m_pList->Invalidate();
  m_nLastIndex = nIndex;
  SendNotify(LBE_NOTIFY_DELETED);
  return TRUE;
}

void SECListBoxEditor::DeleteSelected() {
  if (m_pList->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
    // Indexes shift with each deletion, so the first selected line is asked for anew each round. A
    // refused line stays selected, and without the break the loop wouldn't end.
    while (m_pList->GetSelCount() > 0) {
      int first = -1;
      m_pList->GetSelItems(1, &first);
      if (first < 0 || !DeleteItem(first)) break;
    }
    return;
  }
  DeleteItem(m_pList->GetCurSel());
}

// The line is taken out and put back one place higher with its item data; the one above it slides
// down without being touched.
BOOL SECListBoxEditor::SwapWithPrevious(int nIndex) {
  if (nIndex <= 0 || nIndex >= m_pList->GetCount()) return FALSE;
  CString text;
  m_pList->GetText(nIndex, text);
  const DWORD_PTR data = m_pList->GetItemData(nIndex);
  m_pList->SendMessage(WM_SETREDRAW, FALSE);
  m_pList->DeleteString(nIndex);
  m_pList->InsertString(nIndex - 1, text);
  m_pList->SetItemData(nIndex - 1, data);
  m_pList->SendMessage(WM_SETREDRAW, TRUE);
  m_pList->Invalidate();
  return TRUE;
}

void SECListBoxEditor::MoveUp() { MoveLine(-1); }

void SECListBoxEditor::MoveDown() { MoveLine(+1); }

void SECListBoxEditor::MoveLine(int nDir) {
  const BOOL bMulti = (m_pList->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  if (bMulti && m_pList->GetSelCount() != 1) return;
  int line = -1;
  if (bMulti) m_pList->GetSelItems(1, &line);
  else line = m_pList->GetCurSel();
  // the lines that move: all, or all but the empty last one
  const int movable = m_pList->GetCount() - (IsBlankLastLine(m_pList->GetCount() - 1) ? 1 : 0);
  const int to = line + nDir;
  // In "a", "b", "" two lines can move, so "b" can't go down past the blank line.
  if (line < 0 || line >= movable || to < 0 || to >= movable) return;
  if (!SwapWithPrevious(nDir < 0 ? line : to)) return;
  if (bMulti) {
    m_pList->SetSel(-1, FALSE);
    m_pList->SetSel(to, TRUE);
  } else {
    m_pList->SetCurSel(to);
  }
  CString text;
  m_pList->GetText(to, text);
  OnItemMoved(line, to, text);
}

// When the editor's window gets a new height, the header keeps m_nHeaderHeight at the top and the
// list takes the rest: 200 pixels with a header of 18 and a gap of 2 leave it 180.
void SECListBoxEditor::RecalcLayout() {
  CRect rect;
  GetWindowRect(&rect);
  // MoveWindow below brings OnSize back here; by then the height matches and the nested call
  // stops.
  if (rect.Height() == m_nHeaderHeight) return;
  CWnd* parent = GetParent();
  parent->ScreenToClient(&rect);
  const int gap = 2 * ::GetSystemMetrics(SM_CYBORDER);
  const int top = rect.top + m_nHeaderHeight + gap;
  MoveWindow(rect.left, rect.top, rect.Width(), m_nHeaderHeight);
  m_pList->MoveWindow(rect.left, top, rect.Width(), std::max(0, rect.bottom - top));
  LayoutHeaderButtons();
  UpdateToolTips();
  Invalidate();
  m_pList->Invalidate();
}

void SECListBoxEditor::OnSize(UINT nType, int cx, int cy) {
  Default();
  if (m_bInitialized) RecalcLayout();
  (void)nType, (void)cx, (void)cy;
}

void SECListBoxEditor::OnMove(int x, int y) {
  Default();
  if (m_bInitialized) RecalcLayout();
  (void)x, (void)y;
}

// ---- header ----------------------------------------------------------------------------------

void SECListBoxEditor::DrawButton(CDC* pDC, int n, BOOL bPressed, int x, int y) {
  if (m_rectButtons[n].IsRectEmpty() || m_bitmaps[n].m_hObject == nullptr) return;
  CDC mem;
  if (!mem.CreateCompatibleDC(pDC)) return;
  CBitmap* old = mem.SelectObject(&m_bitmaps[n]);
  BITMAP info{};
  ::GetObject(m_bitmaps[n].m_hObject, sizeof info, &info);
  CRect face(CPoint(x, y), CSize(info.bmWidth, info.bmHeight));
  pDC->FillSolidRect(&face, ::GetSysColor(COLOR_BTNFACE));
  if (bPressed) {
    // The pressed picture is shifted one pixel right and down, and loses its last column and row
    // to stay inside the face.
    pDC->BitBlt(face.left + 1, face.top + 1, info.bmWidth - 1, info.bmHeight - 1, &mem, 0, 0, SRCCOPY);
    pDC->Draw3dRect(&face, ::GetSysColor(COLOR_3DDKSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    face.DeflateRect(1, 1);
    pDC->Draw3dRect(&face, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE));
  } else {
    pDC->BitBlt(face.left, face.top, info.bmWidth, info.bmHeight, &mem, 0, 0, SRCCOPY);
    pDC->Draw3dRect(&face, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
  mem.SelectObject(old);
}

void SECListBoxEditor::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CRect strip = client;
  strip.bottom -= 2;
  dc.FillSolidRect(&strip, ::GetSysColor(COLOR_BTNFACE));
  CString caption;
  GetWindowText(caption);
  CFont* font = GetFont();
  CFont* old = dc.SelectObject(font != nullptr ? font : CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  CRect text = strip;
  text.left += 2 * ::GetSystemMetrics(SM_CXBORDER);
  dc.DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  dc.SelectObject(old);
  if (m_nStyle & LBE_BUTTONS)
    for (int i = 0; i < 4; ++i)
      if (m_bButton[i]) DrawButton(&dc, i, FALSE);
}

BOOL SECListBoxEditor::TrackButton(int n, CPoint point) {
  // the button's two pictures, raised and pressed
  BITMAP info{};
  if (m_bitmaps[n].m_hObject == nullptr || !::GetObject(m_bitmaps[n].m_hObject, sizeof info, &info)) return FALSE;
  CClientDC dc(this);
  CDC mem;
  CBitmap normal, pressed;
  if (!mem.CreateCompatibleDC(&dc) || !normal.CreateCompatibleBitmap(&dc, info.bmWidth, info.bmHeight) ||
      !pressed.CreateCompatibleBitmap(&dc, info.bmWidth, info.bmHeight))
    return FALSE;
  CBitmap* old = mem.SelectObject(&normal);
  DrawButton(&mem, n, FALSE, 0, 0);
  mem.SelectObject(&pressed);
  DrawButton(&mem, n, TRUE, 0, 0);
  // A bitmap can be in only one DC at a time; both have to be out of mem before
  // SECFakeButton::Draw selects them into its own.
  mem.SelectObject(old);
  CRect rect = m_rectButtons[n];
  ClientToScreen(&rect);
  SECFakeButton button;
  (void)point;
  return button.Track(rect, &normal, &pressed);
}

void SECListBoxEditor::RunButton(int n) {
  switch (n) {
    case 0: OnNewItem(); break;
    case 1: DeleteSelected(); break;
    case 2: MoveUp(); break;
    case 3: MoveDown(); break;
    default: break;
  }
}

void SECListBoxEditor::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pEdit != nullptr || !(m_nStyle & LBE_BUTTONS)) return;
  for (int i = 0; i < 4; ++i) {
    if (!m_bButton[i] || !m_rectButtons[i].PtInRect(point)) continue;
    if (TrackButton(i, point)) {
      RunButton(i);
      return;
    }
  }
  (void)nFlags;
}

BOOL SECListBoxEditor::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.m_hWnd != nullptr && pMsg->hwnd == m_hWnd && pMsg->message == WM_MOUSEMOVE) m_tips.RelayEvent(pMsg);
  return CWnd::PreTranslateMessage(pMsg);
}

// ---- the pressed header button ---------------------------------------------------------------

BOOL SECFakeButton::Track(const CRect& rectScreen, CBitmap* pNormal, CBitmap* pPressed) {
  m_rect = rectScreen;
  m_pNormal = pNormal;
  m_pPressed = pPressed;
  m_bDone = FALSE;
  // An empty pop-up window that serves to hold the capture; the picture itself is painted straight
  // on the screen by Draw.
  if (!CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0)) return FALSE;
  SetCapture();
  CPoint cursor;
  ::GetCursorPos(&cursor);
  m_bInside = m_rect.PtInRect(cursor);
  Draw(m_bInside);
  BOOL bCancelled = FALSE;
  while (!m_bDone && !bCancelled) {
    MSG msg;
    CPoint p;
    if (!TrackingMessage(this, msg, p, bCancelled)) continue;
    ClientToScreen(&p);
    const BOOL now = m_rect.PtInRect(p);
    if (msg.message == WM_LBUTTONUP) {
      m_bInside = now;
      m_bDone = TRUE;
    } else if (now != m_bInside) {
      m_bInside = now;
      Draw(m_bInside);
    }
  }
  if (GetCapture() == this) ReleaseCapture();
  Draw(FALSE);
  DestroyWindow();
  // A cancel leaves m_bDone FALSE, so even with the pointer on the button nothing is run.
  return m_bDone && m_bInside;
}

void SECFakeButton::Draw(BOOL bPressed) {
  CBitmap* picture = bPressed ? m_pPressed : m_pNormal;
  BITMAP info{};
  if (picture == nullptr || !::GetObject(picture->m_hObject, sizeof info, &info)) return;
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return;
  CDC* dc = CDC::FromHandle(screen);
  CDC mem;
  if (mem.CreateCompatibleDC(dc)) {
    CBitmap* old = mem.SelectObject(picture);
    dc->BitBlt(m_rect.left, m_rect.top, info.bmWidth, info.bmHeight, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
  }
  ::ReleaseDC(nullptr, screen);
}

// ---- dragging lines --------------------------------------------------------------------------

namespace {
const char kDragClass[] = "SECListBoxDragWnd";
}  // namespace

SECListBoxDragWnd::SECListBoxDragWnd(CListBox* pList, BOOL bExcludeLast)
    : m_bExcludeLast(bExcludeLast), m_pList(pList) {}

SECListBoxDragWnd::~SECListBoxDragWnd() {
  if (m_hWnd != nullptr) DestroyWindow();
}

int SECListBoxDragWnd::MovableCount() const {
  const int n = m_pList->GetCount();
  return m_bExcludeLast && n > 0 ? n - 1 : n;
}

// Runs its own message loop until the button is released or the drag is cancelled, and returns the
// line's new index, or -1 if it stayed. The point is where the press was, in the list's client
// coordinates.
int SECListBoxDragWnd::Track(int nSource, CPoint point) {
  if (nSource < 0 || nSource >= MovableCount()) return -1;
  WNDCLASS wc{};
  if (!::GetClassInfo(AfxGetInstanceHandle(), kDragClass, &wc)) {
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)::GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = kDragClass;
    if (!AfxRegisterClass(&wc)) return -1;
  }
  if (!CreateEx(0, kDragClass, kDragClass, WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0)) return -1;
  m_nSource = nSource;
  // -2 is no drop position: a press without a real move ends with a negative target and so with
  // -1.
  m_nTarget = -2;
  m_ptStart = point;
  m_bDragging = TRUE;
  m_bCancelled = m_bMovedEnough = FALSE;
  m_nEdges = 0;
  m_nDropLineY = -1;
  SetCapture();
  m_dwStart = m_dwLastScroll = ::GetTickCount();
  // a tick keeps the list scrolling while the pointer rests beyond it
  SetTimer(kDragScrollTimer, m_nMinDelay, nullptr);
  while (m_bDragging && !m_bCancelled) {
    MSG msg;
    CPoint p;
    if (!TrackingMessage(this, msg, p, m_bCancelled)) continue;
    // the list went (its dialog closed meanwhile): the drag ends with it
    if (!::IsWindow(m_pList->GetSafeHwnd())) {
      m_bCancelled = TRUE;
      // There is no list left to draw on; with -1 here, the DrawDropLine(-1) after the loop finds
      // nothing to erase.
      m_nDropLineY = -1;
      break;
    }
    ClientToScreen(&p);
    m_pList->ScreenToClient(&p);
    if (msg.message == WM_LBUTTONUP) m_bDragging = FALSE;
    else OnPointer(p);
    if (m_nEdges != 0) AutoScroll();
  }
  m_dwEnd = ::GetTickCount();
  DrawDropLine(-1);
  KillTimer(kDragScrollTimer);
  if (GetCapture() == this) ::ReleaseCapture();
  if (m_hOldCursor != nullptr) ::SetCursor(m_hOldCursor);
  DestroyWindow();
  // Dropping a line before itself or before the next one leaves the order alone: for source 2
  // these are targets 2 and 3. Too short a move or too brief a drag counts as a plain click.
  if (!m_bMovedEnough || (int)(m_dwEnd - m_dwStart) <= m_nMinDragTime || m_bCancelled || m_nTarget < 0 ||
      m_nTarget == m_nSource || m_nTarget == m_nSource + 1)
    return -1;
  return MoveLine();
}

void SECListBoxDragWnd::OnPointer(CPoint p) {
  const int cxDbl = ::GetSystemMetrics(SM_CXDOUBLECLK), cyDbl = ::GetSystemMetrics(SM_CYDOUBLECLK);
  const int dx = p.x - m_ptStart.x, dy = p.y - m_ptStart.y;
  if (!m_bMovedEnough) {
    // The move counts once it is longer than the diagonal of the double-click area. With 4 by 4
    // the limit is 32: 5 by 2 gives 29 and isn't enough, 6 by 0 gives 36 and is.
    if (dx * dx + dy * dy <= cxDbl * cxDbl + cyDbl * cyDbl) return;
    m_bMovedEnough = TRUE;
    if (m_hDragCursor != nullptr) m_hOldCursor = ::SetCursor(m_hDragCursor);
  }
  CRect client;
  m_pList->GetClientRect(&client);
  // the drop position: above a line's middle before it, below after it
  const int movable = MovableCount();
  BOOL bOutside = FALSE;
  // The height is clamped into the client area, so a pointer above or below the list still finds
  // the nearest visible line; x is fixed, so leaving at the side changes nothing.
  const int item = (int)m_pList->ItemFromPoint(
      CPoint(client.left + 1, std::clamp<LONG>(p.y, client.top, client.bottom - 1)), bOutside);
  int t = std::min(item, movable);
  int y = -1;
  CRect ir;
  if (t < movable && m_pList->GetItemRect(t, &ir) != LB_ERR) {
    // For a line from 32 to 48 the middle is 40: 39 drops before it with the mark at 32, 41 drops
    // after it, t one higher, with the mark at 48.
    if (p.y >= (ir.top + ir.bottom) / 2) {
      ++t;
      y = ir.bottom;
    } else {
      y = ir.top;
    }
  } else if (movable > 0 && m_pList->GetItemRect(movable - 1, &ir) != LB_ERR) {
    // Over the trailing blank line the drop goes after the last movable line.
    t = movable;
    y = ir.bottom;
  }
  m_nTarget = t;
  DrawDropLine(y);
  // after the least drag time the edges beyond the list start the scrolling
  if ((int)(::GetTickCount() - m_dwStart) > m_nMinDragTime) {
    const int edges = (p.x < client.left ? 1 : 0) | (p.y < client.top ? 2 : 0) | (p.x >= client.right ? 4 : 0) |
                      (p.y >= client.bottom ? 8 : 0);
    // Only stepping out of the list starts the first delay; going from one edge to another keeps
    // the pace reached. Back inside, m_nEdges is 0 and the scrolling stops.
    if (edges != 0 && m_nEdges == 0) {
      m_nDelay = m_nFirstDelay;
      m_dwLastScroll = ::GetTickCount();
    }
    m_nEdges = edges;
  }
}

void SECListBoxDragWnd::AutoScroll() {
  const DWORD now = ::GetTickCount();
  if ((int)(now - m_dwLastScroll) <= m_nDelay) return;
  m_dwLastScroll = now;
  const int top = m_pList->GetTopIndex();
  CRect client, ir;
  m_pList->GetClientRect(&client);
  const int lineHeight = std::max(1, m_pList->GetItemHeight(0));
  const int visible = std::max(1, client.Height() / lineHeight);
  // Bits 2 and 8, above and below, scroll; the left and right bits move nothing here.
  if (m_nEdges & 2) {
    if (top > 0) {
      m_pList->SetTopIndex(top - 1);
      m_nTarget = top - 1;
      if (m_pList->GetItemRect(m_nTarget, &ir) != LB_ERR) DrawDropLine(ir.top);
    }
  } else if (m_nEdges & 8) {
    if (top + visible < m_pList->GetCount()) {
      m_pList->SetTopIndex(top + 1);
      const int last = std::min(top + visible, MovableCount() - 1);
      if (last >= 0 && m_pList->GetItemRect(last, &ir) != LB_ERR) {
        m_nTarget = last + 1;
        DrawDropLine(ir.bottom);
      }
    }
  }
  // The wait shrinks by m_nDelayStep each time down to m_nMinDelay, so a long stay beyond the edge
  // scrolls faster and faster.
  m_nDelay = std::max(m_nMinDelay, m_nDelay - m_nDelayStep);
}

void SECListBoxDragWnd::DrawDropLine(int y) {
  // Drawing at the same place again would wipe the mark out, so an unchanged y returns at once.
  if (y == m_nDropLineY || !::IsWindow(m_pList->GetSafeHwnd())) return;
  // drawn with NOTXOR: a line drawn again goes away
  for (int at : {m_nDropLineY, y}) {
    // The old mark is drawn over first and so erased, then the new one is drawn. A negative
    // position means no mark, so passing -1 just erases.
    if (at < 0) continue;
    CRect client;
    m_pList->GetClientRect(&client);
    CClientDC dc(m_pList);
    CPen pen(PS_SOLID, 1, RGB(128, 128, 128));
    CPen* old = dc.SelectObject(&pen);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    dc.MoveTo(client.left + 2, at);
    dc.LineTo(client.right + 1, at);
    dc.SetROP2(oldRop);
    dc.SelectObject(old);
  }
  m_nDropLineY = y;
}

int SECListBoxDragWnd::MoveLine() {
  CListBox* list = m_pList;
  CString text;
  list->GetText(m_nSource, text);
  const DWORD_PTR data = list->GetItemData(m_nSource);
  const int top = list->GetTopIndex();
  // Taking the line out moves those after it up by one: source 1 with target 4 goes in at 3,
  // source 3 with target 1 at 1.
  const int at = m_nTarget > m_nSource ? m_nTarget - 1 : m_nTarget;
  list->SendMessage(WM_SETREDRAW, FALSE);
  list->DeleteString(m_nSource);
  list->InsertString(at, text);
  list->SetItemData(at, data);
  list->SetCurSel(at);
  // The list keeps its scroll position, which deleting, inserting and selecting could have
  // changed.
  list->SetTopIndex(top);
  list->SendMessage(WM_SETREDRAW, TRUE);
  list->Invalidate();
  return at;
}

BOOL SECListBoxEditor::DragLine(int nLine, CPoint point) {
  if (nLine < 0 || nLine >= m_pList->GetCount() || IsBlankLastLine(nLine)) return FALSE;
  // The trailing blank line can neither be dragged nor have a line dropped behind it.
  SECListBoxDragWnd drag(m_pList, IsBlankLastLine(m_pList->GetCount() - 1));
  const int at = drag.Track(nLine, point);
  if (at < 0) return FALSE;
  CString text;
  m_pList->GetText(at, text);
  OnItemMoved(nLine, at, text);
  return TRUE;
}
