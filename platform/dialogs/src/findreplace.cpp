// The modeless find and replace dialog and the buttons a user presses in it.
#include <platform/commdlg.h>
#include <platform/mbstring.h>
#include <platform/winuser.h>

#include <string.h>

#include <algorithm>
#include <mutex>

namespace {
// Guards g_open, whose pointers own nothing. A dialog joins the list in Create once its window
// exists and leaves it in PostNcDestroy or in the destructor.
std::mutex g_openMutex;
std::vector<CFindReplaceDialog*> g_open;
}  // namespace

IMPLEMENT_DYNAMIC(CFindReplaceDialog, CCommonDialog)

CFindReplaceDialog::CFindReplaceDialog() {
  memset(&m_fr, 0, sizeof m_fr);
  memset(m_szFindWhat, 0, sizeof m_szFindWhat);
  memset(m_szReplaceWith, 0, sizeof m_szReplaceWith);
  m_fr.lStructSize = sizeof m_fr;
  // The text pointers lead into the dialog's own arrays, so m_fr is good only as long as the
  // dialog is.
  m_fr.lpstrFindWhat = m_szFindWhat;
  m_fr.wFindWhatLen = sizeof m_szFindWhat;
  m_fr.lpstrReplaceWith = m_szReplaceWith;
  m_fr.wReplaceWithLen = sizeof m_szReplaceWith;
  // Carries the dialog inside the structure, which is how GetNotifier gets from a message's lParam
  // back to the object.
  m_fr.lCustData = (LPARAM)this;
}

CFindReplaceDialog::~CFindReplaceDialog() {
  std::lock_guard<std::mutex> lock(g_openMutex);
  // Does nothing for a dialog that was never listed or that PostNcDestroy has already removed.
  g_open.erase(std::remove(g_open.begin(), g_open.end(), this), g_open.end());
}

BOOL CFindReplaceDialog::Create(BOOL bFindDialogOnly, LPCTSTR lpszFindWhat, LPCTSTR lpszReplaceWith, DWORD dwFlags,
                                CWnd* pParentWnd) {
  m_bFindOnly = bFindDialogOnly;
  m_pParentWnd = pParentWnd;
  // Longer text is cut to fit with its terminator; a null pointer leaves the buffer as it was.
  if (lpszFindWhat) lstrcpyn(m_szFindWhat, lpszFindWhat, (int)sizeof m_szFindWhat);
  if (lpszReplaceWith) lstrcpyn(m_szReplaceWith, lpszReplaceWith, (int)sizeof m_szReplaceWith);
  m_fr.Flags = dwFlags;
  m_fr.hwndOwner = OwnerHandle();
  if (!m_fr.hwndOwner) return FALSE;  // the notifications need an owner
  if (!CreateEx(0, AfxRegisterWndClass(0), bFindDialogOnly ? "Find" : "Replace",
                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 360, bFindDialogOnly ? 110 : 160, m_fr.hwndOwner,
                nullptr))
    return FALSE;
  std::lock_guard<std::mutex> lock(g_openMutex);
  g_open.push_back(this);
  return TRUE;
}

CFindReplaceDialog* PASCAL CFindReplaceDialog::GetNotifier(LPARAM lParam) {
  FINDREPLACE* fr = (FINDREPLACE*)lParam;
  return fr ? (CFindReplaceDialog*)fr->lCustData : nullptr;
}

void CFindReplaceDialog::PostNcDestroy() {
  {
    // The inner scope frees the mutex before the delete, because the destructor locks it again and
    // std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_openMutex);
    g_open.erase(std::remove(g_open.begin(), g_open.end(), this), g_open.end());
  }
  // The dialog must have been allocated with new, and nothing may touch it once its window is
  // gone.
  delete this;
}

namespace quilex::dialogs {

std::vector<CFindReplaceDialog*> OpenFindReplaceDialogs() {
  // The caller gets a copy of the list, so it can close dialogs while walking it.
  std::lock_guard<std::mutex> lock(g_openMutex);
  return g_open;
}

// Returns the owner's answer to the notification, or 0 when there is no live window or the dialog
// lacks the button.
LRESULT PressFindReplace(CFindReplaceDialog* dialog, FindReplaceButton button, const std::string& findWhat,
                         const std::string& replaceWith, DWORD options) {
  if (!dialog || !::IsWindow(dialog->m_hWnd)) return 0;
  FINDREPLACE& fr = dialog->m_fr;
  bool replaceButton = button == FindReplaceButton::Replace || button == FindReplaceButton::ReplaceAll;
  if (replaceButton && dialog->IsFindDialogOnly()) return 0;  // the find dialog has no such button
  if (button != FindReplaceButton::Close) {
    quilex::CopyWholeChars(fr.lpstrFindWhat, fr.wFindWhatLen, findWhat);
    if (!dialog->IsFindDialogOnly()) quilex::CopyWholeChars(fr.lpstrReplaceWith, fr.wReplaceWithLen, replaceWith);
  }
  // Options the user cannot reach keep their value.
  DWORD settable = 0;
  if (!(fr.Flags & (FR_NOUPDOWN | FR_HIDEUPDOWN))) settable |= FR_DOWN;
  if (!(fr.Flags & (FR_NOMATCHCASE | FR_HIDEMATCHCASE))) settable |= FR_MATCHCASE;
  if (!(fr.Flags & (FR_NOWHOLEWORD | FR_HIDEWHOLEWORD))) settable |= FR_WHOLEWORD;
  // With FR_DOWN and FR_HIDEMATCHCASE set and options of FR_WHOLEWORD | FR_MATCHCASE, down is
  // cleared, whole word is set and match case stays off.
  fr.Flags = (fr.Flags & ~settable) | (options & settable);
  // The structure is reused for each press, so the last button's flag must go or the owner would
  // see two actions at once.
  fr.Flags &= ~(DWORD)(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM);
  switch (button) {
    case FindReplaceButton::FindNext: fr.Flags |= FR_FINDNEXT; break;
    case FindReplaceButton::Replace: fr.Flags |= FR_REPLACE; break;
    case FindReplaceButton::ReplaceAll: fr.Flags |= FR_REPLACEALL; break;
    case FindReplaceButton::Close: fr.Flags |= FR_DIALOGTERM; break;
  }
  const UINT message = ::RegisterWindowMessage(FINDMSGSTRING);
  // SendMessage returns only after the owner has handled the press, so it reads m_fr while the
  // dialog still exists.
  LRESULT result = ::SendMessage(fr.hwndOwner, message, 0, (LPARAM)&fr);
  // Must follow the send, since m_fr dies with the dialog; the result is already in a local.
  if (button == FindReplaceButton::Close) dialog->DestroyWindow();  // deletes it
  return result;
}

}  // namespace quilex::dialogs
