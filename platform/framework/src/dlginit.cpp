// Dialog-template data applied to windows: DLGINIT records (the items of
// combo boxes and list boxes listed with a dialog template) and a plain
// window made from a dialog template (CWnd::CreateDlg).
#include <platform/combobox.h>
#include <platform/controls.h>
#include <platform/debug.h>
#include <platform/dialog.h>
#include <platform/framework.h>
#include <platform/resources.h>

#include <cstring>
#include <string>

namespace {
// DLGINIT messages: the older numbers the resource editors write and the
// current ones.
UINT DlgInitMessage(WORD m) {
  switch (m) {
    case 0x0401:  // list box, older numbering
    case LB_ADDSTRING: return LB_ADDSTRING;
    case 0x0403:  // combo box, older numbering
    case CB_ADDSTRING: return CB_ADDSTRING;
    default: return 0;
  }
}

WORD ReadWord(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }
DWORD ReadDword(const BYTE* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }

// Runs the records in [p, end); FALSE at the first record that does not fit.
BOOL RunDlgInit(HWND hWnd, const BYTE* p, const BYTE* end) {
  while (end - p >= 2) {
    const WORD id = ReadWord(p);
    if (id == 0) return TRUE;
    if (end - p < 8) return FALSE;
    const WORD msg = ReadWord(p + 2);
    const DWORD len = ReadDword(p + 4);
    p += 8;
    if ((DWORD)(end - p) < len) return FALSE;
    const UINT message = DlgInitMessage(msg);
    HWND item = ::GetDlgItem(hWnd, id);
    if (message && item) {
      // the text, up to its terminating NUL (the length may count it or not)
      std::string text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), len));
      ::SendMessage(item, message, 0, (LPARAM)text.c_str());
    } else if (!message) {
      TRACE("DLGINIT: message 0x%04x for control %u is not known\n", (unsigned)msg, (unsigned)id);
    }
    p += len;
  }
  return end == p;  // a missing end mark is fine only when nothing is left over
}
}  // namespace

BOOL CWnd::ExecuteDlgInit(LPCTSTR lpszResourceName) {
  if (!lpszResourceName || !m_hWnd) return FALSE;
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC res = ::FindResource(inst, lpszResourceName, MAKEINTRESOURCE(240) /* RT_DLGINIT */);
  if (!res) return TRUE;  // a template without DLGINIT data
  HGLOBAL data = ::LoadResource(inst, res);
  const DWORD size = ::SizeofResource(inst, res);
  const BYTE* bytes = data ? static_cast<const BYTE*>(::LockResource(data)) : nullptr;
  if (!bytes) return FALSE;
  return RunDlgInit(m_hWnd, bytes, bytes + size);
}

BOOL CWnd::ExecuteDlgInit(LPVOID lpResource) {
  if (!m_hWnd) return FALSE;
  if (!lpResource) return TRUE;
  // data without a size: records up to the end mark (trusted program data)
  const BYTE* p = static_cast<const BYTE*>(lpResource);
  return RunDlgInit(m_hWnd, p, p + 0x7FFFFFFF);
}

BOOL CWnd::CreateDlg(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  quilex::DialogTemplate t;
  if (!lpszTemplateName || !quilex::LoadDialogTemplate(lpszTemplateName, t)) return FALSE;
  quilex::controls::RegisterClasses();
  HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  const LONG units = ::GetDialogBaseUnits();
  const int bx = LOWORD(units), by = HIWORD(units);
  auto X = [&](int v) { return MulDiv(v, bx, 4); };
  auto Y = [&](int v) { return MulDiv(v, by, 8); };
  const bool child = (t.style & WS_CHILD) && pParentWnd;
  // the template's dialog-only bits (DS_3DLOOK, DS_FIXEDSYS, DS_SETFONT, DS_MODALFRAME, DS_CENTER) go
  constexpr DWORD kDialogBits = 0x0004 | 0x0008 | 0x0040 | 0x0080 | 0x0800;
  DWORD style = t.style & ~(kDialogBits | (DWORD)WS_VISIBLE);
  if (!child) style &= ~(DWORD)WS_CHILD;
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)(COLOR_BTNFACE + 1));
  if (!CreateEx(t.exStyle, cls, t.title.c_str(), style, X(t.x), Y(t.y), X(t.cx), Y(t.cy),
                pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, nullptr))
    return FALSE;
  ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)font, FALSE);
  for (const auto& item : t.items) {
    std::string title;
    if (item.title.present && !item.title.isOrdinal) title = item.title.text;
    HWND c = ::CreateWindowEx(item.exStyle, quilex::DialogItemClassName(item).c_str(), title.c_str(),
                              item.style | WS_CHILD, X(item.x), Y(item.y), X(item.cx), Y(item.cy), m_hWnd,
                              (HMENU)(UINT_PTR)item.id, nullptr, nullptr);
    if (c) ::SendMessage(c, WM_SETFONT, (WPARAM)font, FALSE);
  }
  ExecuteDlgInit(lpszTemplateName);
  if (t.style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}
