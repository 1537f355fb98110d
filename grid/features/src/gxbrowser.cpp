// The grid that browses records: the field shown in a column.
#include <grid/gxbrowser.h>

IMPLEMENT_DYNCREATE(CGXBrowserGrid, CGXGridWnd)

long CGXBrowserGrid::GetFieldFromCol(DWORD nCol) { return long(GetColIndex(nCol)) - long(GetHeaderCols()) - 1; }
