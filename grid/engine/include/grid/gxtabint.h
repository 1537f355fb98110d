// How a grid reaches the name of the sheet tab that holds its window.  The
// sheet-tab window (grid/controls, <grid/gxtabwnd.h>) creates the one object
// of the library; the library state owns it.
#pragma once

#include <platform/cstring.h>

class CWnd;

class CGXAbstractTabWndInterface {
 public:
  virtual ~CGXAbstractTabWndInterface() = default;
  // With bSet the sheet's tab takes `name` (no notification), else the tab's
  // label is copied into `name`; nothing when the sheet is not held by a tab
  // window.
  virtual void AccessTabName(CWnd* pSheet, CString& name, BOOL bSet) = 0;
  // The label of tab nTab of the tab window holding the sheet; empty when
  // none.
  virtual CString GetTabNameAt(CWnd* pSheet, int nTab) = 0;
  // the same two, as the grid asks them
  void ExchangeTabName(CWnd* pSheet, CString& name, BOOL bSet) { AccessTabName(pSheet, name, bSet); }
  CString GetTabName(CWnd* pSheet, int nTab) { return GetTabNameAt(pSheet, nTab); }
};
