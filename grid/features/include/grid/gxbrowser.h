// The grid that browses the records of a data source, one field a column.
// No grid of this system browses records: what is here is the mapping of a
// shown column to its field, which cells such as the object preview and the
// browse parameters rely on.
#pragma once

#include <grid/gxwnd.h>

class CGXBrowserGrid : public CGXGridWnd {
  DECLARE_DYNCREATE(CGXBrowserGrid)

 public:
  // The column index of a shown column: a column the user moved keeps the
  // index of its field.  With no columns moved, the column itself.
  virtual DWORD GetColIndex(DWORD nCol) { return nCol; }
  // The field shown in a column, 0 for the first column after the header
  // columns; a header column gives a negative number.
  long GetFieldFromCol(DWORD nCol);
};
