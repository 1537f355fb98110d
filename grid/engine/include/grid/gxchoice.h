// Choice lists: lines of tab-separated fields stored in cell styles.
#pragma once

#include <platform/core.h>

// Field nColumn of a line (tab-separated) into the buffer: at most nMaxLength
// characters and always zero-terminated inside the buffer of nMaxLength + 1
// bytes; a line with fewer fields gives an empty buffer.  Returns the
// position in the line after the copied text (-1 when there is no field).
int GetTabbedColumnText(LPCTSTR pszLine, int nColumn, LPTSTR pszBuffer, int nMaxLength);
// The same into a string, without a length limit.
CString GetTabbedColumnText(LPCTSTR pszLine, int nColumn);
// Moves the first line of text into line (CR LF is one break); the position
// of the break, or -1 when there is none (all of text became the line).
int ExtractFirstLine(CString& text, CString& line);
// The index of the first line whose field nColumn matches: exactly (case
// sensitive) or as a case-insensitive prefix; -1 and an empty line if none.
int FindChoiceListItem(LPCTSTR pszText, int nColumn, LPCTSTR pszChoiceList, BOOL bSkipFirstLine, CString& line,
                       BOOL bExact);
// Sorts the lines by field nColumn (0: whole lines), case-insensitive; every
// line ends with CR LF; the first line stays in front when asked.
void SortChoiceList(CString& choiceList, int nColumn, BOOL bKeepFirstLine);
