// Text search shared by the find and replace of the currency, mask,
// date-time and rich-text cells.
#pragma once

#include <platform/cstring.h>
#include <platform/types.h>

#include <utility>
#include <vector>

class CGXGridCore;

// Where find starts in text at or after from; -1 when nowhere.  An empty
// search text finds nothing; without bCase letters match in either case,
// as the user's language folds them (every alphabet, the Turkish pairs of
// i), so a hit may cover another number of bytes than find: *pLength tells
// how many.  A hit is whole characters of text, never a byte of one.
int GXFindInText(const CString& text, const CString& find, int from, BOOL bCase, int* pLength = nullptr);
// Every hit GXFindInText finds from from on, one after another: where, and
// how many bytes.  The text is searched once, however many hits.
std::vector<std::pair<int, int>> GXFindAllInText(const CString& text, const CString& find, int from, BOOL bCase);

// The text with every occurrence of find at or after from replaced by
// repl; *pCount tells how many were replaced.
CString GXReplaceInText(const CString& text, const CString& find, const CString& repl, int from, BOOL bCase,
                        int* pCount);

// A cell where find hit: scrolled into view and made current; FALSE when
// the grid keeps another cell current.
BOOL GXGoToFoundCell(CGXGridCore* pGrid, DWORD nRow, DWORD nCol);
