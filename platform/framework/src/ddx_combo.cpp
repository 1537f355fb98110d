// Dialog data exchange with combo boxes.
#include <platform/combobox.h>
#include <platform/dialog.h>

#include <string>

namespace {

bool IsDropList(HWND h) { return ((DWORD)::GetWindowLong(h, GWL_STYLE) & 3) == CBS_DROPDOWNLIST; }

// What the combo shows: the selected item of a drop-down list, else the edit's text.
CString ShownText(HWND h) {
  std::string buf;
  if (IsDropList(h)) {
    const int i = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
    const int n = i < 0 ? -1 : (int)::SendMessage(h, CB_GETLBTEXTLEN, (WPARAM)i, 0);
    if (n < 0) return CString();
    buf.assign((size_t)n + 1, '\0');
    ::SendMessage(h, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf.data());
  } else {
    const int n = ::GetWindowTextLength(h);
    buf.assign((size_t)n + 1, '\0');
    ::GetWindowText(h, buf.data(), n + 1);
  }
  return CString(buf.c_str());
}

// Loading: the item found is selected; when none is, an edit shows the text
// and a drop-down list shows nothing.
void Show(HWND h, const CString& value, int found) {
  if (found >= 0) {
    ::SendMessage(h, CB_SETCURSEL, (WPARAM)found, 0);
    return;
  }
  if (IsDropList(h)) ::SendMessage(h, CB_SETCURSEL, (WPARAM)-1, 0);
  else ::SetWindowText(h, (LPCTSTR)value);
}

}  // namespace

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
  else ::SendMessage(h, CB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = ShownText(h);
    return;
  }
  const int i = (int)::SendMessage(h, CB_FINDSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
  Show(h, value, value.IsEmpty() ? -1 : i);
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = ShownText(h);
    return;
  }
  const int i = (int)::SendMessage(h, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
  Show(h, value, value.IsEmpty() ? -1 : i);
}
