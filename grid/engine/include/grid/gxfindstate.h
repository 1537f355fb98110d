// The application's one find/replace record: the open dialog and the
// search settings, shared by all grids.  The grid's find and replace hands
// it to the cells' controls, which search and replace inside their cells
// with its settings.
#pragma once

#include <platform/framework.h>

class CFindReplaceDialog;
class CGXGridCore;

struct CGXFindReplaceState {
  CFindReplaceDialog* m_pDialog = nullptr;
  HWND m_hDialog = nullptr;
  BOOL m_bFindOnly = TRUE;
  CString m_strFind, m_strFindUpper, m_strReplace;
  BOOL m_bCase = FALSE, m_bNext = TRUE;
  BOOL m_bTransaction = FALSE;     // Replace All is one undo step
  CGXGridCore* m_pGrid = nullptr;  // the grid the dialog belongs to
  CWnd* m_pParent = nullptr;
  // The comparison text: the search text, upper case unless case matters.
  void PrepareSearchText();
  CFindReplaceDialog* Dialog();
};
CGXFindReplaceState& GXGetFindReplaceState();
