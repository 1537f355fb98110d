// Dialog items by id: messages, text, numbers and check states.
#include "window_internal.h"
#include <platform/menu.h>
#include <platform/menumarks.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace quilex::user;

// ---- dialog items ----------------------------------------------------------------------------------------
static constexpr UINT kGetCheck = 0x00F0, kSetCheck = 0x00F1;

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND h = GetDlgItem(hDlg, id);
  // A missing item gives 0, which the caller cannot tell from a message that returned 0.
  return h ? SendMessage(h, Msg, wParam, lParam) : 0;
}
BOOL SetDlgItemText(HWND hDlg, int id, LPCSTR s) {
  HWND h = GetDlgItem(hDlg, id);
  return h ? SetWindowText(h, s) : FALSE;
}
UINT GetDlgItemText(HWND hDlg, int id, LPSTR buf, int n) {
  // The buffer is emptied first, so a missing item leaves an empty string and not old contents.
  if (buf && n > 0) buf[0] = 0;
  HWND h = GetDlgItem(hDlg, id);
  return h ? (UINT)GetWindowText(h, buf, n) : 0;
}
BOOL SetDlgItemInt(HWND hDlg, int id, UINT v, BOOL bSigned) {
  char buf[32];
  // The same 32 bits print either way: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
  // not.
  if (bSigned) snprintf(buf, sizeof buf, "%d", (int)v);
  else snprintf(buf, sizeof buf, "%u", v);
  return SetDlgItemText(hDlg, id, buf);
}
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* lpTrans, BOOL bSigned) {
  char buf[64];
  // Cleared up front so that each early return reports failure; the value 0 alone does not, as it
  // is also a valid number.
  if (lpTrans) *lpTrans = FALSE;
  HWND h = GetDlgItem(hDlg, id);
  if (!h) return 0;
  int n = GetWindowText(h, buf, sizeof buf);
  // Text that fills the buffer may have been cut short, so 63 characters are refused.
  if (n <= 0 || n >= (int)sizeof buf - 1) return 0;
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (bSigned && *p == '-') {
    neg = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (unsigned)(*p++ - '0');
    // Checking after each digit keeps v from overflowing on a long run of digits.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  // The negative range reaches one further: -2147483648 passes, 2147483648 does not.
  if (bSigned && (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull)) return 0;
  if (lpTrans) *lpTrans = TRUE;
  return neg ? (UINT)(-(long long)v) : (UINT)v;
}
BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
  HWND h = GetDlgItem(hDlg, id);
  if (!h) return FALSE;
  SendMessage(h, kSetCheck, check, 0);
  return TRUE;
}
UINT IsDlgButtonChecked(HWND hDlg, int id) {
  HWND h = GetDlgItem(hDlg, id);
  return h ? (UINT)SendMessage(h, kGetCheck, 0, 0) : 0;
}
BOOL CheckRadioButton(HWND hDlg, int first, int last, int check) {
  // Both ends are included and missing ids are skipped; a check outside the range clears the whole
  // group.
  for (int id = first; id <= last; ++id) CheckDlgButton(hDlg, id, id == check ? 1 : 0);
  return TRUE;
}
