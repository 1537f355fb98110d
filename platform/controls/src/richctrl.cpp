// CRichEditCtrl: the wrapper of the rich edit control, its calls as messages.
#include <platform/controls.h>
#include <platform/richedit.h>

// Wraps a rich edit window so that callers use methods instead of messages. Text, selection,
// formats and undo history all live in the window; the methods only pack arguments, send the
// message to m_hWnd and convert the result. Create must therefore come before the other calls.
// Structures are passed by address, and since SendMessage waits for the window, results are in
// place when a method returns.
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  quilex::controls::RegisterClasses();
  return CWnd::Create(RICHEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
void CRichEditCtrl::GetSel(CHARRANGE& cr) const { ::SendMessage(m_hWnd, EM_EXGETSEL, 0, (LPARAM)&cr); }
void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  nStartChar = cr.cpMin;
  nEndChar = cr.cpMax;
}
void CRichEditCtrl::SetSel(CHARRANGE& cr) { ::SendMessage(m_hWnd, EM_EXSETSEL, 0, (LPARAM)&cr); }
// A range of 0 to -1 selects all the text.
void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
  CHARRANGE cr{(LONG)nStartChar, (LONG)nEndChar};
  SetSel(cr);
}
void CRichEditCtrl::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
  ::SendMessage(m_hWnd, EM_REPLACESEL, (WPARAM)bCanUndo, (LPARAM)lpszNewText);
}
// Sizes its buffer from the current selection: 3 to 8 needs 5 characters plus a terminator, so 6
// bytes. The returned count leaves out the terminator and sets the string's length. An empty
// selection still gets one byte for the terminator.
CString CRichEditCtrl::GetSelText() const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  std::string buf((size_t)std::max<LONG>(0, cr.cpMax - cr.cpMin) + 1, '\0');
  const LRESULT n = ::SendMessage(m_hWnd, EM_GETSELTEXT, 0, (LPARAM)buf.data());
  return CString(buf.data(), (int)n);
}
long CRichEditCtrl::GetTextLength() const { return (long)::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0); }
int CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const {
  const long len = GetTextLength();
  // A negative nLast means up to the end, and a larger one is cut to the text length, which bounds
  // the buffer. With nFirst 2, nLast -1 and 10 characters, last is 10 and the buffer holds 9
  // bytes.
  const int last = nLast < 0 ? (int)len : std::min<int>(nLast, (int)len);
  std::string buf((size_t)std::max(0, last - std::max(0, nFirst)) + 1, '\0');
  TEXTRANGE tr{{(LONG)nFirst, (LONG)last}, buf.data()};
  const int n = (int)::SendMessage(m_hWnd, EM_GETTEXTRANGE, 0, (LPARAM)&tr);
  refString = CString(buf.data(), n);
  return n;
}
// Returns the position of the match or -1; the control also writes the range it found into
// chrgText.
long CRichEditCtrl::FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const {
  return (long)::SendMessage(m_hWnd, EM_FINDTEXTEX, (WPARAM)dwFlags, (LPARAM)pFindText);
}
void CRichEditCtrl::HideSelection(BOOL bHide, BOOL bPerm) {
  ::SendMessage(m_hWnd, EM_HIDESELECTION, (WPARAM)bHide, (LPARAM)bPerm);
}
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
  // The control tells the structure's version by cbSize, so it must be set before the message goes
  // out.
  cf.cbSize = sizeof cf;
  return (DWORD)::SendMessage(m_hWnd, EM_GETCHARFORMAT, 0, (LPARAM)&cf);
}
// Unlike the getter, this leaves cbSize to the caller, who must also set dwMask to say which
// fields apply. The same holds for the other format setters.
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) {
  return (BOOL)::SendMessage(m_hWnd, EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
  cf.cbSize = sizeof cf;
  return (DWORD)::SendMessage(m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
  return (BOOL)::SendMessage(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}
// With SCF_WORD, an empty selection inside a word formats that whole word.
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf) {
  return (BOOL)::SendMessage(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, (LPARAM)&cf);
}
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& pf) const {
  pf.cbSize = sizeof pf;
  return (DWORD)::SendMessage(m_hWnd, EM_GETPARAFORMAT, 0, (LPARAM)&pf);
}
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf) {
  return (BOOL)::SendMessage(m_hWnd, EM_SETPARAFORMAT, 0, (LPARAM)&pf);
}
// When bSysColor is nonzero the control uses the system window colour and ignores cr. The previous
// colour is returned.
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
  return (COLORREF)::SendMessage(m_hWnd, EM_SETBKGNDCOLOR, (WPARAM)bSysColor, (LPARAM)cr);
}
// The control calls the callback in es repeatedly before this returns, so whatever dwCookie refers
// to must stay alive until then. Errors are reported in es.dwError.
long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es) {
  return (long)::SendMessage(m_hWnd, EM_STREAMIN, (WPARAM)nFormat, (LPARAM)&es);
}
long CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es) {
  return (long)::SendMessage(m_hWnd, EM_STREAMOUT, (WPARAM)nFormat, (LPARAM)&es);
}
// Returns the index just after the last character that fits, which is where the next page starts.
// A FALSE bDisplay measures without drawing, and a null pfr frees the control's cached formatting
// data.
long CRichEditCtrl::FormatRange(FORMATRANGE* pfr, BOOL bDisplay) {
  return (long)::SendMessage(m_hWnd, EM_FORMATRANGE, (WPARAM)bDisplay, (LPARAM)pfr);
}
DWORD CRichEditCtrl::GetEventMask() const { return (DWORD)::SendMessage(m_hWnd, EM_GETEVENTMASK, 0, 0); }
// Notifications such as EN_CHANGE reach the parent only when their bit is set here. The old mask
// is returned, so a caller can restore it.
DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask) {
  return (DWORD)::SendMessage(m_hWnd, EM_SETEVENTMASK, 0, (LPARAM)dwEventMask);
}
void CRichEditCtrl::LimitText(long nChars) { ::SendMessage(m_hWnd, EM_EXLIMITTEXT, 0, (LPARAM)nChars); }
long CRichEditCtrl::GetLimitText() const { return (long)::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0); }
BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly) {
  return (BOOL)::SendMessage(m_hWnd, EM_SETREADONLY, (WPARAM)bReadOnly, 0);
}
BOOL CRichEditCtrl::GetModify() const { return (BOOL)::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0); }
void CRichEditCtrl::SetModify(BOOL bModified) { ::SendMessage(m_hWnd, EM_SETMODIFY, (WPARAM)bModified, 0); }
BOOL CRichEditCtrl::CanUndo() const { return (BOOL)::SendMessage(m_hWnd, EM_CANUNDO, 0, 0); }
BOOL CRichEditCtrl::Undo() { return (BOOL)::SendMessage(m_hWnd, EM_UNDO, 0, 0); }
void CRichEditCtrl::EmptyUndoBuffer() { ::SendMessage(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0); }
void CRichEditCtrl::Cut() { ::SendMessage(m_hWnd, WM_CUT, 0, 0); }
void CRichEditCtrl::Copy() { ::SendMessage(m_hWnd, WM_COPY, 0, 0); }
void CRichEditCtrl::Paste() { ::SendMessage(m_hWnd, WM_PASTE, 0, 0); }
void CRichEditCtrl::Clear() { ::SendMessage(m_hWnd, WM_CLEAR, 0, 0); }
BOOL CRichEditCtrl::CanPaste(UINT nFormat) const {
  return (BOOL)::SendMessage(m_hWnd, EM_CANPASTE, (WPARAM)nFormat, 0);
}
int CRichEditCtrl::GetLineCount() const { return (int)::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0); }
int CRichEditCtrl::GetFirstVisibleLine() const { return (int)::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0); }
// Passing -1 asks for the line that holds the caret.
int CRichEditCtrl::LineIndex(int nLine) const { return (int)::SendMessage(m_hWnd, EM_LINEINDEX, (WPARAM)nLine, 0); }
long CRichEditCtrl::LineFromChar(long nIndex) const {
  return (long)::SendMessage(m_hWnd, EM_EXLINEFROMCHAR, 0, (LPARAM)nIndex);
}
int CRichEditCtrl::LineLength(int nLine) const { return (int)::SendMessage(m_hWnd, EM_LINELENGTH, (WPARAM)nLine, 0); }
// The message takes the horizontal amount in wParam and the vertical one in lParam, the reverse of
// this method's parameter order.
void CRichEditCtrl::LineScroll(int nLines, int nChars) {
  ::SendMessage(m_hWnd, EM_LINESCROLL, (WPARAM)nChars, (LPARAM)nLines);
}
