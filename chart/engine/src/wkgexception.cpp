/*
 * Turns numeric chart error codes into messages and shows them. ThrowGraphException throws a heap
 * object that carries a code; ReportGraphException later asks it for its text, which goes from
 * code to string id and from there to the wording. That wording comes from the module's string
 * resources if they have the id, and otherwise from the table built in here. Whoever catches the
 * exception has to call Delete on it, since reporting leaves it alive.
 */
#include <chart/wkgexception.h>

#include <platform/msgbox.h>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(WKGraphException, CException)

namespace {

struct ChartText {
  UINT id;
  const char* text;
};

// Searched from the top by id, so the entries need no order, but an id listed twice would only
// yield its first text. Placeholders such as %d are returned as they stand, for the caller to fill
// in.
const ChartText kTexts[] = {
    {21601, "Syntax error in..>"},
    {21602, "WKGraph template not found"},
    {21603, "Memory error locking graph template"},
    {21604, "WKGraphDynamicData HiLo buffer allocation error"},
    {21605, "WKGraphDynamicData allocation error"},
    {21606, "WKGraphDynamicData reallocation error"},
    {21608, "Data at group %d index %d "},
    {53511, "Template syntax error.\nThere is an error in the legend declaration."},
    {53512, "An WKGraph exception occured. No infomation is available."},
    {53513, "An attempt was made to use a dynamic graph without initialising the data buffer."},
    {53514, "A data type not compatible with the current dynamic graph data buffer usage was used."},
    {53515, "There is a syntax error in the template comand"},
    {53516, "The labelling of this graph has reduced the display area to zero"},
    {53517, "An un-defined exception has been invoked."},
    {53518, "An error occurred while loading a wiget symbol"},
    {53519, "A drawing function was performed outside of the draw loop"},
    {53520, "The requested polygon resource was not available"},
    {53521,
     "A graph type was requested which is not compatible with the type of data or the number of data items "
     "available."},
    {53522, "The numeric scale supplied is not suitable for logarithmic display"},
    {53523, "An even number of data items is required for this operation."},
    {53524, "A required data item was found to contain a null value."},
    {53526, "Component"},
    {53546, "STAR"},
    {53547, "HEX"},
    {53548, "SQUARE"},
    {53549, "CIRCLE"},
    {53550, "DIAMOND"},
    {53551, "CROSS"},
    {53552, "PLUS"},
    {53553, "TRIANGLE"},
    {53527, "Background"},
    {53528, "Display"},
    {53529, "Title"},
    {53530, "Legend"},
    {53531, "Label"},
    {53532, "Label block"},
    {53533, "Text panel"},
    {53534, "Data Watcher"},
    {53535, "Compound component"},
    {53537, "Compound display"},
    {53538, "Axis Manager"},
    {53539, "Grid lines"},
    {53540, "Tick marks"},
    {53541, "Decimal scale"},
    {53542, "Log scale"},
    {53543, "Index scale"},
    {53544, "Group scale"},
    {53545, "Date scale"},
    {53560, "Velmora Graph Class."},
    {53561, "Out of range accessing GROUP"},
    {53562, "Out of range accessing INDEX"},
    {53563, "Dynamic data error"},
    {53564, "Data of an incompatible type has been sent to the data buffer"},
    {53565, "Template syntax error\nThere is an error in the component declaration."},
    {53566, "Template syntax error.\nThere is an error in the fill style declaration."},
    {53567, "Template syntax error.\nThere is an error in the font declaration."},
    {53568, "Template syntax error.\nThere is an error in the data component declaration."},
    {53569, "Unrecognised template command."},
    {53570, "Template syntax error.\nThere is an error in the border declaration."},
    {53571,
     "WKGraphDynamicData data access error\nAttempt to access data outside of buffer.\nCall SetGrowSize() to "
     "enable buffer growth."},
};

// code -> string id
const UINT kCodeIds[] = {53512, 53560, 53561, 53562, 53563, 53564, 53513, 53524, 53565, 53566, 53567, 53511,
                         53568, 53569, 53570, 53514, 53515, 53516, 53519, 53520, 53518, 53521, 53522, 53523};

}  // namespace

// A string resource takes precedence over the built-in text, so the wording can be replaced
// without touching the table. An unknown id empties out and returns FALSE.
BOOL WKGLoadString(UINT id, CString& out) {
  CString s;
  if (s.LoadString(id)) {
    out = s;
    return TRUE;
  }
  for (const ChartText& t : kTexts) {
    if (t.id == id) {
      out = t.text;
      return TRUE;
    }
  }
  out.Empty();
  return FALSE;
}

// An unknown id cannot be told apart from an empty text here; use the other overload where that
// matters.
CString WKGLoadString(UINT id) {
  CString s;
  WKGLoadString(id, s);
  return s;
}

int WKGMessageBox(UINT id, UINT type, const char* suffix) {
  CString text = WKGLoadString(id);
  // Joined on without a separator, so the suffix has to bring its own space or line break.
  if (suffix) text += suffix;
  return AfxMessageBox(text, type);
}

UINT WKGraphException::GetStringId() const {
  // The code is an index into kCodeIds: 19 gives 53520, the missing polygon message. Negative
  // codes and those past the end, from 24 on, get the default id instead. New codes therefore go
  // at the end, as an insertion would shift the meaning of those after it.
  if (m_nCode < 0 || m_nCode >= (int)(sizeof(kCodeIds) / sizeof(kCodeIds[0]))) return GetDefaultStringId();
  return kCodeIds[m_nCode];
}

// Returns TRUE only if a text was written. Code 0 and ids without a text give an empty string, a
// help context of 0 and FALSE.
BOOL WKGraphException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (!lpszError) return FALSE;
  auto empty = [&]() {
    if (nMaxError > 0) lpszError[0] = '\0';
    if (pnHelpContext) *pnHelpContext = 0;
    return FALSE;
  };
  if (m_nCode == 0) return empty();
  UINT id = GetStringId();
  CString text;
  if (!WKGLoadString(id, text)) return empty();
  // nMaxError is unsigned, so subtracting 1 from 0 below would wrap to a huge length and the copy
  // would run past the buffer.
  if (nMaxError == 0) return FALSE;
  // One place is kept for the terminator: a text of 40 characters in a buffer of 16 is cut to 15.
  size_t n = std::min<size_t>((size_t)text.GetLength(), nMaxError - 1);
  std::memcpy(lpszError, (const char*)text, n);
  lpszError[n] = '\0';
  if (pnHelpContext) *pnHelpContext = id;
  return TRUE;
}

// Does not return, so callers need no return statement after it.
void ThrowGraphException(int code) { throw new WKGraphException(code); }

void ReportGraphException(const WKGraphException* e) {
  char buffer[256];
  // A null exception or one with code 0 leaves an empty text, and the box is shown all the same.
  // Messages are cut to 255 characters.
  buffer[0] = '\0';
  if (e) e->GetErrorMessage(buffer, sizeof(buffer), nullptr);
  AfxMessageBox(buffer, MB_ICONWARNING);
}
