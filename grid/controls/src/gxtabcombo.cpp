// Tabbed combo boxes: the shared column layout, row drawing, header window
// and lookups, and the drawn form.
#include "choicelines.h"
#include "click_text.h"

#include <grid/gxchoice.h>
#include <grid/gxcore.h>
#include <grid/gxdib.h>
#include <grid/gxparam.h>
#include <grid/gxstate.h>
#include <grid/gxstylesmap.h>
#include <grid/gxtabcombo.h>
#include <platform/locale.h>
#include <platform/mbstring.h>
#include "sheet_values.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

// Lets a grid cell offer a list whose lines hold several tab-separated columns, storing one column
// of the picked line while showing another. Column settings come from user attributes of the cell
// style, and FindLine turns a value into its line and back, either by scanning the choice list or
// through cached tables held in CGXGridParam. On opening, InitListBox fills the list with ItemText
// strings and computes m_layout, which the row drawing, the drop-down width and the header window
// then share. The edit holds display text, so GetValue must convert it before StoreEdit can write
// the cell. Init binds the control to a cell and has to run before those steps, while
// GetControlText and CellSize read settings afresh from the style they are given.
IMPLEMENT_DYNAMIC(CGXTabbedComboBox, CGXComboBox)

namespace {
// the fields of a line (at most the first GX_TABBED_MAXCOLS; the last one
// keeps the rest of the line)
int SplitFields(LPCTSTR pszLine, CString* fields) {
  // An empty line still yields one empty field, and neighbouring tabs yield empty fields between
  // them: "a\t\tb" gives "a", "" and "b". Column numbers therefore stay aligned with the tabs.
  int n = 0;
  const char* p = pszLine;
  while (n < GX_TABBED_MAXCOLS) {
    const char* q = p;
    while (*q && *q != '\t') ++q;
    fields[n++] = CString(p, (int)(q - p));
    if (!*q) break;
    p = q + 1;
  }
  return n;
}

// A field counts as a picture only when it has at least five characters, starts with '#' and the
// DIB pool knows it. A null result makes the callers treat the field as plain text.
HGLOBAL FieldBitmap(const CString& field) {
  if (field.GetLength() < 5 || field[0] != '#') return nullptr;
  return GXGetDIBPool()->LookupBitmap(field);
}

// On FALSE the caller's text is left untouched, so a caller that reuses a string has to empty it
// first, as Read does for m_strColWidths.
BOOL AttrText(const CGXStyle& style, WORD id, CString& text) {
  if (!style.GetUserAttributeMap()) return FALSE;
  const CGXAbstractUserAttribute& a = style.GetUserAttribute(id);
  if (a.IsEmpty()) return FALSE;
  text = a.GetValue();
  return TRUE;
}

// The default applies only when the attribute is absent or empty; text that does not start with a
// number gives 0 through atoi, not def.
int AttrInt(const CGXStyle& style, WORD id, int def) {
  CString t;
  return AttrText(style, id, t) ? std::atoi(t) : def;
}

// the first fields of a list item up to the display text shown alone
void SkipDisplayField(LPCTSTR& p, BOOL bAllColumns, int nDisplayCol) {
  // Undoes what ItemText puts in front of a line. With all columns shown the extra display field
  // would appear as a first column, so it is skipped; in display-only mode it is kept, because it
  // is the one field drawn. Text without a tab leaves p at the terminating zero.
  if (bAllColumns && nDisplayCol > 0) {
    const char* t = std::strchr(p, '\t');
    p = t ? t + 1 : p + std::strlen(p);
  }
}
}  // namespace

// ---- shared routines ----

void MeasureTabbedColumns(CDC* pDC, LPCTSTR pszLine, int nCols, int* widths) {
  // Widths only grow, so calling this for each line in turn leaves the widest field of every
  // column. The caller has to initialise the array, and entries for columns the line does not have
  // are not touched.
  CString fields[GX_TABBED_MAXCOLS];
  int n = std::min(SplitFields(pszLine, fields), std::min(nCols, GX_TABBED_MAXCOLS));
  for (int i = 0; i < n; ++i) {
    int w;
    if (HGLOBAL dib = FieldBitmap(fields[i])) w = GXGetDIBSize(dib).cx;
    else w = fields[i].IsEmpty() ? 0 : pDC->GetTextExtent(fields[i]).cx;
    widths[i] = std::max(widths[i], w);
  }
}

// The n entries of rights are offsets from rect.left and separate n + 1 columns, the last of which
// runs to the right edge of rect. Display-only mode sets n to 0, which leaves a single column
// holding the first field. Colours and background mode are put back at the end because the DC
// belongs to the caller.
void DrawTabbedRow(CDC* pDC, const CRect& rect, LPCTSTR pszText, BOOL bDisplayOnly, int nDisplayCol, int n,
                   const int* rights, COLORREF crGrid, COLORREF crBack, COLORREF crText) {
  const char* p = pszText ? pszText : "";
  SkipDisplayField(p, !bDisplayOnly, nDisplayCol);
  if (bDisplayOnly) n = 0;
  pDC->FillSolidRect(&rect, crBack);
  for (int i = 0; i < n; ++i) pDC->FillSolidRect(rect.left + rights[i] - 2, rect.top, 1, rect.Height(), crGrid);
  COLORREF oldBk = pDC->SetBkColor(crBack), oldText = pDC->SetTextColor(crText);
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  CString fields[GX_TABBED_MAXCOLS];
  int nf = SplitFields(p, fields);
  int left = rect.left;
  for (int i = 0; i <= n && i < nf; ++i) {
    int right = i < n ? rect.left + rights[i] : rect.right;
    // A column of width zero has the same right edge as its predecessor and is skipped, though its
    // field is still consumed. With rights 40, 40 and n = 2, field 0 fills 0 to 40, field 1 is
    // hidden and field 2 starts at 40.
    if (right - left > 0) {
      // The text begins one pixel in and stops two before the column's end, which keeps it off the
      // grid line drawn at rights[i] - 2.
      CRect r(left + 1, rect.top, right - 2, rect.bottom);
      if (HGLOBAL dib = FieldBitmap(fields[i])) GXDrawDIB(pDC, dib, r, 0, 4);
      else if (!fields[i].IsEmpty())
        pDC->DrawText(fields[i], &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    left = right;
  }
  pDC->SetBkMode(oldMode);
  pDC->SetTextColor(oldText);
  pDC->SetBkColor(oldBk);
}

// nHeight goes in as the height of a text row and is only ever raised, by the tallest bitmap among
// the columns that DrawTabbedRow would draw for the same arguments. Keep the field selection of
// the two alike, or pictures get cut off.
void MeasureTabbedRow(LPCTSTR pszText, int& nHeight, BOOL bDisplayOnly, int nDisplayCol, int n) {
  const char* p = pszText ? pszText : "";
  SkipDisplayField(p, !bDisplayOnly, nDisplayCol);
  if (bDisplayOnly) n = 0;
  CString fields[GX_TABBED_MAXCOLS];
  int nf = SplitFields(p, fields);
  for (int i = 0; i <= n && i < nf; ++i)
    if (HGLOBAL dib = FieldBitmap(fields[i])) nHeight = std::max<int>(nHeight, GXGetDIBSize(dib).cy);
}

// A colour with anything in its top byte is not a plain RGB value and cannot be used for a solid
// fill, so the system window colour stands in.
COLORREF GXTabbedBackColor(const CGXStyle& style) {
  COLORREF back = style.GetInterior().GetColor();
  return back >> 24 ? ::GetSysColor(COLOR_WINDOW) : back;
}

// Passing -1 drops the tables of all slots, and 1 or more drops just that slot while the vectors
// keep their size. Slot 0 means "no table", so it and other negative numbers return without
// changing the version.
void ResetTabbedLookupTables(CGXGridParam* pParam, int n) {
  if (!pParam) return;
  if (n == -1) {
    pParam->m_arValueTables.clear();
    pParam->m_arDisplayTables.clear();
  } else if (n >= 1) {
    for (auto* ar : {&pParam->m_arValueTables, &pParam->m_arDisplayTables})
      if ((size_t)n < ar->size()) (*ar)[n].reset();
  } else {
    return;
  }
  // The version moves even when the slot had never been built. InitListBox records it when it
  // fills a list.
  ++pParam->m_nTabbedTableVersion;
}

// ---- settings and lookups ----

void CGXTabbedSettings::Read(const CGXStyle& style, BOOL bTables) {
  // Clamping keeps both column numbers usable as indexes below GX_TABBED_MAXCOLS, whatever the
  // attribute holds.
  m_nValueCol = std::clamp(AttrInt(style, GX_IDS_UA_TABLIST_KEYCOL, 0), 0, GX_TABBED_MAXCOLS - 1);
  m_nDisplayCol = std::clamp(AttrInt(style, GX_IDS_UA_TABLIST_TEXTCOL, 0), 0, GX_TABBED_MAXCOLS - 1);
  CString t;
  m_bShowAllColumns = AttrText(style, GX_IDS_UA_TABLIST_SHOWALLCOLS, t) ? std::atoi(t) != 0 : TRUE;
  m_bHeaderLine = AttrText(style, GX_IDS_UA_TABLIST_TITLEROW, t) ? std::atoi(t) != 0 : TRUE;
  // A negative sort column means the list keeps its stored order, and a column beyond the limit is
  // turned into that case too.
  m_nSortCol = AttrText(style, GX_IDS_UA_TABLIST_SORTCOL, t) ? std::atoi(t) : -1;
  if (m_nSortCol >= GX_TABBED_MAXCOLS) m_nSortCol = -1;
  m_strColWidths.Empty();
  AttrText(style, GX_IDS_UA_TABLIST_COLWIDTHS, m_strColWidths);
  // Callers that do no lookups pass bTables as FALSE and get slot 0, which makes FindLine scan the
  // list.
  m_nTable = bTables ? std::max(0, AttrInt(style, GX_IDS_UA_TABLIST_LOOKUPTABLE, 0)) : 0;
}

namespace {
// the key under which a value table keeps what it was built from (no
// choice-list text holds this byte)
constexpr char kStampKey[] = "\x01";

// The slot's tables, built on first use from the item lines.
void BuildTables(CGXGridParam* pParam, const CGXTabbedSettings& s, const CString& choices) {
  // Both tables of a slot are filled from the same pass over the list and must stay in step, since
  // the stamp that tells whether they are current is kept in the value table alone. A slot holds
  // one list at a time, so cells with different lists under the same number rebuild it in turn.
  auto& values = pParam->m_arValueTables;
  auto& displays = pParam->m_arDisplayTables;
  size_t n = (size_t)s.m_nTable;
  if (values.size() <= n) values.resize(n + 1);
  if (displays.size() <= n) displays.resize(n + 1);
  // a table keeps the list and columns it was built from: another list
  // (stored without the control hearing of it) builds the tables again
  CString stamp;
  // The columns and header flag belong to the stamp because they decide the keys and the lines
  // left out. Value column 0, display column 1 and a header line give "0 1 1\n", followed by the
  // whole list.
  stamp.Format("%d %d %d\n", s.m_nValueCol, s.m_nDisplayCol, s.m_bHeaderLine);
  const std::string key(kStampKey);
  const std::string_view head = stamp.view(), list = choices.view();
  if (values[n] && displays[n]) {
    // compared in place: every cell drawn asks, and a copy of the list per
    // cell would cost more than the lookup it saves
    auto it = values[n]->find(key);
    if (it != values[n]->end()) {
      const std::string_view built = it->second;
      // The size test comes first, so a list of another length is rejected without comparing its
      // text.
      if (built.size() == head.size() + list.size() && built.substr(0, head.size()) == head &&
          built.substr(head.size()) == list)
        return;
    }
  }
  values[n] = std::make_unique<CGXTabbedLookupTable>();
  displays[n] = std::make_unique<CGXTabbedLookupTable>();
  // The stamp is stored before the lines are added, and the fresh tables replace the old ones
  // completely, so no line of the former list can still be found.
  values[n]->emplace(key, std::string(head).append(list));
  GXForEachChoiceLine(choices, [&](int i, const char* p, int len) {
    // The header line is left out, so its column titles cannot be taken for a value or a display
    // text.
    if (i == 0 && s.m_bHeaderLine) return true;
    CString line(p, len);
    values[n]->emplace(std::string(GetTabbedColumnText(line, s.m_nValueCol)), std::string(line));
    displays[n]->emplace(std::string(GetTabbedColumnText(line, s.m_nDisplayCol)), std::string(line));
    return true;
  });
}
}  // namespace

// Finds the line whose column nFindCol holds the text. With a slot and a pParam it asks the table,
// otherwise it scans the list. The table has whole keys only, so a miss settles an exact search at
// once, while a prefix search goes on to scan.
BOOL CGXTabbedSettings::FindLine(CGXGridParam* pParam, const CString& choices, const CString& text, int nFindCol,
                                 BOOL bPrefix, CString& line) const {
  line.Empty();
  if (m_nTable > 0 && pParam) {
    BuildTables(pParam, *this, choices);
    // Only two columns are indexed: anything other than the value column is looked up in the
    // display table, so nFindCol must be one of m_nValueCol and m_nDisplayCol.
    const auto& table =
        nFindCol == m_nValueCol ? *pParam->m_arValueTables[m_nTable] : *pParam->m_arDisplayTables[m_nTable];
    auto it = table.find(std::string(text));
    if (it != table.end()) {
      line = it->second.c_str();
      return TRUE;
    }
    if (!bPrefix) return FALSE;
  }
  // The exact scan runs before the prefix scan so that a full match wins over an earlier line that
  // merely starts with the text: with "Northwest" listed before "North", the text "North" finds
  // the second.
  if (FindChoiceListItem(text, nFindCol, choices, m_bHeaderLine, line, TRUE) >= 0) return TRUE;
  return bPrefix && FindChoiceListItem(text, nFindCol, choices, m_bHeaderLine, line, FALSE) >= 0;
}

// An empty value counts as not found and leaves display empty; FALSE therefore covers both
// "nothing stored" and "no such line".
BOOL CGXTabbedSettings::ValueToDisplay(CGXGridParam* pParam, const CString& choices, const CString& value,
                                       CString& display) const {
  CString line;
  display.Empty();
  if (value.IsEmpty() || !FindLine(pParam, choices, value, m_nValueCol, FALSE, line)) return FALSE;
  display = GetTabbedColumnText(line, m_nDisplayCol);
  return TRUE;
}

// Unlike ValueToDisplay, empty input succeeds here with an empty value, which lets the user clear
// a cell. FALSE means only that no line has this display text.
BOOL CGXTabbedSettings::DisplayToValue(CGXGridParam* pParam, const CString& choices, const CString& display,
                                       CString& value) const {
  CString line;
  value.Empty();
  if (display.IsEmpty()) return TRUE;
  if (!FindLine(pParam, choices, display, m_nDisplayCol, FALSE, line)) return FALSE;
  value = GetTabbedColumnText(line, m_nValueCol);
  return TRUE;
}

// Puts the display field in front so that the list box searches and SetValueFromListBox find it
// first in the item. With display column 1, "7\tOslo\tNO" becomes "Oslo\t7\tOslo\tNO". Display
// column 0 needs no copy because the line already starts with it.
CString CGXTabbedSettings::ItemText(const CString& line) const {
  if (m_nDisplayCol <= 0) return line;
  return GetTabbedColumnText(line, m_nDisplayCol) + "\t" + line;
}

CString CGXTabbedSettings::SortedChoices(const CString& choices) const {
  if (m_nSortCol < 0) return choices;
  CString sorted = choices;
  SortChoiceList(sorted, m_nSortCol, m_bHeaderLine);
  return sorted;
}

// The size covers the widest and tallest display field of the list, not just the one the cell
// shows now, so choosing another line does not outgrow it. The height starts at one text line plus
// a pixel, which is also the result for an empty list; the width is then 0.
CSize CGXTabbedSettings::MeasureDisplay(CDC* pDC, const CString& choices) const {
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  CSize size(0, tm.tmHeight + tm.tmExternalLeading + 1);
  GXForEachChoiceLine(choices, [&](int i, const char* p, int len) {
    if (i == 0 && m_bHeaderLine) return true;
    CString field = GetTabbedColumnText(CString(p, len), m_nDisplayCol);
    if (HGLOBAL dib = FieldBitmap(field)) {
      CSize b = GXGetDIBSize(dib);
      size.cx = std::max<int>(size.cx, b.cx);
      size.cy = std::max<int>(size.cy, b.cy);
    } else if (!field.IsEmpty()) {
      size.cx = std::max<int>(size.cx, pDC->GetTextExtent(field).cx);
    }
    return true;
  });
  return size;
}

// Turns measured widths into running right edges. With measured widths 30, 50, 20, the setting
// "40" and all columns shown, the widths become 40, 54 and 24, so colRights is 40, 94, 118 and
// nColCount is 2. nColCount counts the separators, one fewer than the columns.
void CGXTabbedSettings::Layout(const int* measured, int nCols, CGXTabbedLayout& layout) const {
  layout = CGXTabbedLayout();
  // explicit widths: numbers separated by anything that is no digit
  int explicitW[GX_TABBED_MAXCOLS];
  int nExplicit = 0;
  const char* p = m_strColWidths;
  while (*p && nExplicit < GX_TABBED_MAXCOLS) {
    while (*p && !quilex::IsAsciiDigit((unsigned char)*p)) ++p;
    if (!*p) break;
    // strtol starts at a digit, so a minus sign is just another separator and "40;-60" gives 40
    // and 60. The cap keeps huge numbers from overflowing the int and the running sum.
    explicitW[nExplicit++] = (int)std::min(std::strtol(p, nullptr, 10), 10000L);
    while (quilex::IsAsciiDigit((unsigned char)*p)) ++p;
  }
  int sum = 0;
  nCols = std::min(nCols, GX_TABBED_MAXCOLS);
  for (int i = 0; i < nCols; ++i) {
    int w;
    // An explicit width beats both the measurement and the hiding of other columns, and 0 hides a
    // column. Measured columns get 4 pixels more, enough for the insets DrawTabbedRow leaves
    // beside the text.
    if (i < nExplicit) w = explicitW[i];
    else w = (m_bShowAllColumns || i == m_nDisplayCol) ? measured[i] + 4 : 0;
    sum += w;
    layout.colRights[i] = sum;
  }
  layout.nColCount = std::max(0, nCols - 1);
  // Room for the vertical scroll bar is added so that it does not cover the last column.
  layout.nTotalWidth = sum + ::GetSystemMetrics(SM_CXVSCROLL);
}

// ---- the header ----

BOOL CGXTabbedLBoxHeader::Create(CWnd*) {
  // A popup rather than a child, so it can extend beyond the grid window. It starts hidden with no
  // size; PlaceHeader gives it its position and shows it. The tool window style keeps it off the
  // taskbar.
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_SAVEBITS), "", WS_POPUP, 0, 0, 0, 0, nullptr,
                  nullptr);
}

LRESULT CGXTabbedLBoxHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    // OnPaint fills the whole client area itself, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    // A click on the header must not take the activation away from the window in use while the
    // list is open.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CGXTabbedLBoxHeader::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  // The font belongs to the combo box and may have no handle if creating it failed; the DC's
  // default font is used then.
  CFont* pOld = m_pFont && m_pFont->m_hObject ? dc.SelectObject(m_pFont) : nullptr;
  dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  dc.SetBkMode(TRANSPARENT);
  const char* p = m_strTitle;
  SkipDisplayField(p, m_bShowAllColumns, m_nDisplayCol);
  CString fields[GX_TABBED_MAXCOLS];
  int nf = SplitFields(p, fields);
  int n = m_bShowAllColumns ? m_nColCount : 0;
  int left = client.left;
  for (int i = 0; i <= n && i < nf; ++i) {
    // Each cell ends one pixel before the column edge and the next starts on it. A hidden column
    // with edges 40 and 40 gets left 40 and right 39, so its width is negative and it is not
    // drawn, and left returns to 40 for the next one.
    int right = (i < n && m_pColRights) ? client.left + m_pColRights[i] - 1 : client.right;
    CRect item(left, client.top, right, client.bottom);
    if (item.Width() > 0) {
      dc.DrawEdge(&item, BDR_RAISEDINNER, BF_RECT);
      CRect inner = item;
      inner.DeflateRect(1, 1);
      if (HGLOBAL dib = FieldBitmap(fields[i])) GXDrawDIB(&dc, dib, inner, 0, 5);
      else dc.DrawText(fields[i], &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    left = right + 1;
  }
  if (pOld) dc.SelectObject(pOld);
}

// ---- the drawn form's list ----

CGXTabbedComboLBox::CGXTabbedComboLBox(CGXTabbedComboBox* pCombo) : CGXComboListBox(pCombo), m_pTabbedCombo(pCombo) {}

// Handles the owner-draw messages that the list's parent passes back to the list itself. Row
// height, columns and colours are read from the combo box at the time of the message, so they must
// be set before the list is shown.
BOOL CGXTabbedComboLBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CGXTabbedComboBox* c = m_pTabbedCombo;
  if (message == WM_MEASUREITEM && lParam) {
    auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
    int h = c->m_nItemHeight;
    CString text;
    // An item number outside the list leaves the text empty, and the row gets the plain text
    // height.
    if ((int)mis->itemID >= 0 && (int)mis->itemID < GetCount()) GetText((int)mis->itemID, text);
    MeasureTabbedRow(text, h, !c->m_bShowAllColumns, c->m_nDisplayCol, c->m_layout.nColCount);
    mis->itemHeight = (UINT)std::max(1, h);
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  if (message == WM_DRAWITEM && lParam) {
    auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    CDC* pDC = CDC::FromHandle(dis->hDC);
    CRect r(dis->rcItem);
    // An empty list box can ask for item -1 just to show the focus; no row is drawn then, but the
    // focus rectangle below still is.
    if ((int)dis->itemID >= 0 && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
      BOOL sel = (dis->itemState & ODS_SELECTED) != 0;
      CString text;
      GetText((int)dis->itemID, text);
      DrawTabbedRow(pDC, r, text, !c->m_bShowAllColumns, c->m_nDisplayCol, c->m_layout.nColCount, c->m_layout.colRights,
                    c->m_crGridLines, sel ? ::GetSysColor(COLOR_HIGHLIGHT) : c->m_crBack,
                    sel ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : c->m_crText);
    }
    if (dis->itemState & ODS_FOCUS) pDC->DrawFocusRect(&r);
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CGXComboListBox::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- the drawn form ----

CGXTabbedComboBox::CGXTabbedComboBox(CGXGridCore* pGrid, UINT nID, UINT nListBoxID)
    : CGXComboBox(pGrid, nID, nListBoxID, GXCOMBO_NOTEXTFIT), m_pHeader(new CGXTabbedLBoxHeader) {
  m_bSmallButton = FALSE;
}

CGXTabbedComboBox::~CGXTabbedComboBox() {
  if (m_pHeader && m_pHeader->m_hWnd) m_pHeader->DestroyWindow();
}

// Looks up the style of the cell the control is bound to, so it has meaning only while m_nRow and
// m_nCol name that cell.
const CGXStyle& CGXTabbedComboBox::CellStyle() { return m_pGrid->LookupStyleRowCol(m_nRow, m_nCol); }

void CGXTabbedComboBox::Init(DWORD nRow, DWORD nCol) {
  CGXComboBox::Init(nRow, nCol);
  // The columns must be read before SetValue below, which uses them to translate the cell's value
  // into display text.
  Read(CellStyle(), TRUE);
  // The rows still in the list belong to the former cell; clearing the flag keeps SetValue from
  // selecting among them.
  m_bListFilled = FALSE;
  // the edit text again, from this cell's columns
  SetValue(nullptr);
  // Filling the edit from the cell is no change by the user, and StoreEdit would otherwise have
  // something to write.
  SetModify(FALSE);
  // the grid's activation word may ask for the cell to be active at once
  ActivateAtBinding(TRUE);
}

void CGXTabbedComboBox::Reset() {
  HideHeader();
  m_bListFilled = FALSE;
  CGXComboBox::Reset();
}

CString CGXTabbedComboBox::WindowText() {
  CString s;
  if (HasWindow()) m_pWnd->GetWindowText(s);
  return s;
}

// FALSE means the control is not bound or the text is not the complete display text of a line, as
// with a half-typed word. An empty edit is a valid empty value.
BOOL CGXTabbedComboBox::GetValue(CString& value) {
  value.Empty();
  if (!IsInit()) return FALSE;
  const CString text = WindowText();
  if (text.IsEmpty()) return TRUE;
  return DisplayToValue(m_pGrid->GetParam(), CellStyle().GetChoiceList(), text, value);
}

// The edit text is the display column of the line the value names (the
// stored value without one), all of it selected; a value no line has
// leaves it empty.
void CGXTabbedComboBox::SetValue(LPCTSTR pszValue) {
  if (!IsInit()) return;
  const CString value = pszValue ? CString(pszValue) : m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol);
  CString shown;
  if (!ValueToDisplay(m_pGrid->GetParam(), CellStyle().GetChoiceList(), value, shown)) shown.Empty();
  SetEditText(shown);
  if (CListBox* list = GetListBox(); list && m_bListFilled) {
    int i = shown.IsEmpty() ? -1 : list->FindStringExact(-1, ItemText(shown));
    list->SetCurSel(i);
  }
}

BOOL CGXTabbedComboBox::GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) {
  // While Draw paints the active cell, the value goes through unconverted, with no lookup.
  if (m_bDrawingEditText) {
    str = pszValue ? CString(pszValue) : style.Has(CGXStyle::incValue) ? style.GetValue() : CString();
    return TRUE;
  }
  // Draw has already looked up this text and hands it over through these pointers. The style is
  // compared by address, so a request for another style, or one with its own value, still takes
  // the full lookup.
  if (m_pDrawnText && !pszValue && &style == m_pDrawnStyle) {
    str = *m_pDrawnText;
    return m_bDrawnTextFound;
  }
  // The control's own settings describe the cell it is bound to, whereas any cell may be asked for
  // here, so a separate object is read from the given style.
  CGXTabbedSettings s;
  s.Read(style, TRUE);
  CString raw = pszValue ? CString(pszValue) : style.Has(CGXStyle::incValue) ? style.GetValue() : CString();
  (void)nRow, (void)nCol;
  return s.ValueToDisplay(m_pGrid->GetParam(), style.GetChoiceList(), raw, str);
}

// On failure str keeps the text that was passed in; it is replaced only once the matching line is
// found.
BOOL CGXTabbedComboBox::ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
  if (str.IsEmpty()) return TRUE;
  const CGXStyle& style = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  CGXTabbedSettings s;
  s.Read(style, TRUE);
  CString value;
  if (!s.DisplayToValue(m_pGrid->GetParam(), style.GetChoiceList(), str, value)) return FALSE;
  str = value;
  return TRUE;
}

BOOL CGXTabbedComboBox::ValidateString(const CString& str) {
  // This check is lenient because it runs on unfinished text: "Os" passes if a line shows "Oslo".
  // OnValidate asks for the complete text through GetValue.
  if (str.IsEmpty() || !m_bFillFromChoiceList || !IsInit()) return TRUE;
  // a typed text must start some line's display text; it never becomes a
  // key of the shared tables
  CString line;
  return FindLine(m_pGrid->GetParam(), CellStyle().GetChoiceList(), str, m_nDisplayCol, TRUE, line);
}

BOOL CGXTabbedComboBox::UpdateStyleValue(DWORD nRow, DWORD nCol, CGXStyle& style) {
  return CGXControl::UpdateStyleValue(nRow, nCol, style);
}

BOOL CGXTabbedComboBox::OnValidate() {
  CString value;
  // Only an active, changed edit is checked, so a cell whose stored value is missing from the list
  // can still be left without an edit.
  if (m_bActive && GetModify() && !GetValue(value)) return FALSE;
  return CGXComboBox::OnValidate();
}

// Returns TRUE when there is nothing to store. On a failed conversion or store the modify flag
// stays set, so the text still counts as a pending edit.
BOOL CGXTabbedComboBox::StoreEdit() {
  if (!GetModify() || !IsInit()) return TRUE;
  CString value;
  if (!GetValue(value)) return FALSE;
  // A copy, taken before the store below changes the cell.
  const CGXStyle style = *LoadStyle();
  // the value is a key of the list: on a formula sheet it keeps its text (a
  // code "0002" stays a code); elsewhere it is stored as typed text is
  if (GXTypedValueType(m_pGrid) == 1 ? !GXStoreCellValue(m_pGrid, m_nRow, m_nCol, value, GX_INVALIDATE)
                                     : !StoreNumberOrText(m_nRow, m_nCol, value, style, GX_INVALIDATE))
    return FALSE;
  SetModify(FALSE);
  return TRUE;
}

// Places the header and shifts list to make room. Take a cell top of 300, a list from 320 to 420
// and h = 20. If the work area ends at 450, the header gets 320 to 340 and the list moves to 340
// to 440. If it ends at 430, the list moves above the cell to 200 to 300, with the header at 180
// to 200. A list already above the cell stays put.
CRect GXPlaceTabbedHeader(CRect& list, BOOL below, int cellTop, int h, const CRect& work) {
  if (below) {
    if (list.bottom + h <= work.bottom) {
      CRect header(list.left, list.top, list.right, list.top + h);
      list.OffsetRect(0, h);
      return header;
    }
    list.OffsetRect(0, cellTop - list.bottom);
  }
  return CRect(list.left, list.top - h, list.right, list.top);
}

CSize CGXTabbedSettings::CellSize(CGXControl* control, CDC* pDC, const CGXStyle& style,
                                  const CGXStyle* pStandardStyle) {
  CGXTabbedSettings s;
  // Measuring goes through the display column of every line and needs no lookup, hence no tables.
  s.Read(style, FALSE);
  CFont* pOld = control->SelectStyleFont(pDC, style, pStandardStyle);
  CSize size = s.MeasureDisplay(pDC, style.GetChoiceList());
  if (pOld) pDC->SelectObject(pOld);
  return control->AddBorderSize(size, style);
}

CSize CGXTabbedComboBox::CalcSize(CDC* pDC, DWORD, DWORD, const CGXStyle& style, const CGXStyle* pStandardStyle, BOOL) {
  return CGXTabbedSettings::CellSize(this, pDC, style, pStandardStyle);
}

void CGXTabbedComboBox::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                             const CGXStyle* pStandardStyle) {
  BOOL current = m_pGrid->IsCurrentCell(nRow, nCol) && !pDC->IsPrinting();
  // The colours of the current cell are kept for the list rows, which are painted later without a
  // style at hand. Printing is left out so that it does not alter them.
  if (current) {
    m_crBack = GXTabbedBackColor(style);
    m_crText = style.Has(CGXStyle::incTextColor) ? style.GetTextColor() : RGB(0, 0, 0);
  }
  if (m_bActive && IsInitAt(nRow, nCol)) {
    TEXTMETRIC tm{};
    CFont* pOld = SelectStyleFont(pDC, style, pStandardStyle);
    pDC->GetTextMetrics(&tm);
    if (pOld) pDC->SelectObject(pOld);
    // The text height measured here becomes the basic row height for the list, the header and the
    // smallest drop-down.
    m_nItemHeight = tm.tmHeight;
    // The flag changes what GetControlText returns, so it must be cleared again right after the
    // base class has drawn.
    m_bDrawingEditText = TRUE;
    CGXComboBox::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    m_bDrawingEditText = FALSE;
    return;
  }
  CString shown;
  const BOOL found = GetControlText(shown, nRow, nCol, nullptr, style);
  if (HGLOBAL dib = FieldBitmap(shown)) {
    DrawBackground(pDC, rect, style);
    CRect r = GetCellRect(nRow, nCol, &rect, &style);
    // The bits for GXDrawDIB are 1 for centred, 2 for right, 4 for vertically centred and 8 for
    // bottom; none of them means top left.
    UINT flags = 0;
    if (style.Has(CGXStyle::incHorzAlign)) {
      UINT ha = style.GetHorizontalAlignment();
      flags |= (ha & DT_CENTER) ? 1 : (ha & DT_RIGHT) ? 2 : 0;
    }
    if (style.Has(CGXStyle::incVertAlign)) {
      UINT va = style.GetVerticalAlignment();
      flags |= (va & DT_VCENTER) ? 4 : (va & DT_BOTTOM) ? 8 : 0;
    }
    GXDrawDIB(pDC, dib, r, 0, flags);
    DrawChildren(pDC, nRow, nCol, rect, style);
    return;
  }
  // the text just found is the one drawn: the list is not searched again
  m_pDrawnText = &shown;
  m_pDrawnStyle = &style;
  m_bDrawnTextFound = found;
  CGXComboBox::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
  // Both pointers refer to objects of this call, the text being a local, so they must not outlive
  // it.
  m_pDrawnText = nullptr;
  m_pDrawnStyle = nullptr;
}

// After the base class has stored the style, works out whether the bound cell's list or columns
// were affected. pStyle may carry just the changed parts, so each is tested for presence. The
// result is the base class's, whatever is reset here.
BOOL CGXTabbedComboBox::StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                                   const CGXStyle* pOldStyle) {
  BOOL r = CGXComboBox::StoreStyle(nRow, nCol, pStyle, mt, nType, pOldStyle);
  if (!pStyle || !IsInitAt(nRow, nCol) || (mt != 0 && mt != 1)) return r;
  BOOL listChanged = pStyle->Has(CGXStyle::incChoiceList);
  // The loop relies on the attribute ids from KEYCOL to SORTCOL being consecutive; the lookup
  // table id is tested separately.
  for (WORD id = GX_IDS_UA_TABLIST_KEYCOL; id <= GX_IDS_UA_TABLIST_SORTCOL && !listChanged; ++id)
    listChanged = pStyle->GetUserAttributeMap() && !pStyle->GetUserAttribute(id).IsEmpty();
  if (pStyle->GetUserAttributeMap() && !pStyle->GetUserAttribute(GX_IDS_UA_TABLIST_LOOKUPTABLE).IsEmpty())
    listChanged = TRUE;
  if (listChanged) {
    CGXTabbedSettings s;
    s.Read(*pStyle, TRUE);
    // The slot named in the new style is dropped, or the control's present one if the style names
    // none. When both are 0, nothing is reset.
    ResetTabbedLookupTables(m_pGrid->GetParam(), s.m_nTable > 0 ? s.m_nTable : m_nTable);
  }
  // A new value alone does not reset the control while the user has an unsaved edit, which would
  // otherwise be lost.
  if (listChanged || pStyle->Has(CGXStyle::incControl) || (pStyle->Has(CGXStyle::incValue) && !GetModify())) Reset();
  return r;
}

CListBox* CGXTabbedComboBox::CreateListBox(CWnd* pDropDownWnd, UINT nID) {
  // The unique_ptr frees the object if the window cannot be created; on success ownership passes
  // to the caller.
  auto list = std::make_unique<CGXTabbedComboLBox>(this);
  if (!list->Create(WS_CHILD | WS_VISIBLE | ListBoxStyle() | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, CRect(0, 0, 1, 1),
                    pDropDownWnd, nID))
    return nullptr;
  return list.release();
}

// Fills the list, then selects the row for the edit text. The same pass over the lines finds the
// column widths, the number of columns and the title, so the header is measured along with the
// rows and their columns line up.
void CGXTabbedComboBox::InitListBox(CListBox* pList) {
  const CGXStyle& style = CellStyle();
  if (m_bFillFromChoiceList) {
    pList->ResetContent();
    m_layout = CGXTabbedLayout();
    CString title;
    // the list shows a sorted copy; the cell's own choice list stays as stored
    CString choices = SortedChoices(style.GetChoiceList());
    int widths[GX_TABBED_MAXCOLS];
    std::fill(widths, widths + GX_TABBED_MAXCOLS, -1);
    int nCols = 0;
    // Measuring needs the cell's own font in the DC, and the old font has to be selected back
    // before the DC goes away.
    CClientDC dc(m_pGrid->GridWnd());
    CFont* pOld = SelectStyleFont(&dc, style);
    GXForEachChoiceLine(choices, [&](int i, const char* p, int len) {
      CString line(p, len);
      CString fields[GX_TABBED_MAXCOLS];
      nCols = std::max(nCols, SplitFields(line, fields));
      MeasureTabbedColumns(&dc, line, GX_TABBED_MAXCOLS, widths);
      // The header line goes to the header window instead of the list, in the same ItemText form
      // as the rows, since the header's painting also skips a leading display field.
      if (i == 0 && m_bHeaderLine) title = ItemText(line);
      else pList->AddString(ItemText(line));
      return true;
    });
    if (pOld) dc.SelectObject(pOld);
    // Columns no line reached still hold the starting value -1, which must not enter a width.
    for (int& w : widths) w = std::max(w, 0);
    Layout(widths, nCols, m_layout);
    m_pHeader->m_strTitle = title;
    m_bListFilled = TRUE;
    m_nFilledTable = m_nTable;
    if (GXGetAppData() && m_pGrid->GetParam()) m_nTableVersion = m_pGrid->GetParam()->m_nTabbedTableVersion;
  }
  const CString text = WindowText();
  int sel = text.IsEmpty() ? -1 : pList->FindStringExact(-1, ItemText(text));
  // Items begin with their display text, so searching for an item that starts with the edit text
  // can find the row. If nothing matches, -1 clears the selection.
  if (sel < 0 && !text.IsEmpty()) sel = pList->SelectString(-1, text);
  pList->SetCurSel(sel);
}

void CGXTabbedComboBox::GetDropDownRect(RECT& out, const RECT& rectCell) {
  CRect r;
  CGXComboBox::GetDropDownRect(r, rectCell);
  // The list is at least one row high and at least as wide as the columns need; the base class's
  // larger size is kept.
  r.bottom = r.top + std::max(r.Height(), m_nItemHeight + 4);
  r.right = std::max<int>(r.right, r.left + m_layout.nTotalWidth);
  out = r;
}

void CGXTabbedComboBox::DropDown(BOOL bShow) {
  if (!bShow) {
    CGXComboBox::DropDown(FALSE);
    return;
  }
  if (IsDroppedDown() || !IsInit()) return;
  CGXComboBox::DropDown(TRUE);
  // The state is asked again because the base class may not have opened the list, and the header
  // is placed from the open list's window rectangle.
  if (IsDroppedDown()) PlaceHeader();
}

void CGXTabbedComboBox::PlaceHeader() {
  if (!m_bHeaderLine || m_pHeader->m_strTitle.IsEmpty()) return;
  CGXGridCombo* drop = GetDropDownWnd();
  CWnd* gw = m_pGrid->GridWnd();
  if (!drop || !gw) return;
  // The window is created at the first need and then reused, being only hidden between uses.
  if (!m_pHeader->m_hWnd && !m_pHeader->Create(gw)) return;
  m_pHeader->m_bShowAllColumns = m_bShowAllColumns;
  m_pHeader->m_nDisplayCol = m_nDisplayCol;
  m_pHeader->m_nColCount = m_layout.nColCount;
  // The header borrows this array rather than copying it, so m_layout must stay in place as long
  // as the header can paint.
  m_pHeader->m_pColRights = m_layout.colRights;
  // The font object must let go of its old handle before it can take a new one, and the zoom or
  // cell font may have changed since the last opening.
  m_headerFont.DeleteObject();
  LOGFONT lf{};
  CGXFont(CellStyle().GetFont()).GetLogFontZoomed(lf, m_pGrid->GetZoom());
  if (m_headerFont.CreateFontIndirect(&lf)) m_pHeader->m_pFont = &m_headerFont;
  int h = m_nItemHeight;
  MeasureTabbedRow(m_pHeader->m_strTitle, h, !m_bShowAllColumns, m_nDisplayCol, m_layout.nColCount);
  // Added to the text or bitmap height to leave room for the raised edge.
  h += 4;
  CRect list, cell = CGXControl::GetCellRect(m_nRow, m_nCol);
  drop->GetWindowRect(&list);
  // The cell rectangle is relative to the grid window while the list's is in screen coordinates;
  // they must match before they are compared.
  gw->ClientToScreen(&cell);
  CRect work(quilex::user::WorkAreaOf(cell)), header;
  // The list counts as below the cell even if it overlaps the cell's last pixel row.
  header = GXPlaceTabbedHeader(list, list.top >= cell.bottom - 1, cell.top, h, work);
  ::SetWindowPos(drop->m_hWnd, HWND_TOPMOST, list.left, list.top, list.Width(), list.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::SetWindowPos(m_pHeader->m_hWnd, HWND_TOPMOST, header.left, header.top, header.Width(), header.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_pHeader->Invalidate();
}

// The header is a window of its own and does not vanish with the list, so Reset, OnListClose and
// OnListAccept all come through here.
void CGXTabbedComboBox::HideHeader() {
  if (m_pHeader && m_pHeader->m_hWnd && m_pHeader->IsWindowVisible()) m_pHeader->ShowWindow(SW_HIDE);
}

void CGXTabbedComboBox::OnListClose(BOOL bStayActive) {
  HideHeader();
  CGXComboBox::OnListClose(bStayActive);
}

void CGXTabbedComboBox::OnListAccept() {
  HideHeader();
  CGXComboBox::OnListAccept();
}

// Field 0 of an item is its display text for every display column, thanks to ItemText. Only the
// edit changes here; marking it modified leaves the conversion and the write to StoreEdit.
void CGXTabbedComboBox::SetValueFromListBox(CListBox* pList) {
  int sel = pList->GetCurSel();
  if (sel < 0) return;
  CString item;
  pList->GetText(sel, item);
  if (!m_bActive) SetActive(TRUE);
  SetEditText(quilex::WholeCharsLeft(GetTabbedColumnText(item, 0), 127));
  SetModify(TRUE);
  Refresh();
}

// A printable character typed into the edit (which replaced the selected,
// completed part) completes the text again.
void CGXTabbedComboBox::OnCharTyped(const CString& text) {
  // Control characters such as Backspace do not complete, or the part just deleted would come
  // straight back. The cast to BYTE matters because bytes above 127 may be negative as char and
  // would be taken for control characters.
  if (text.IsEmpty() || (BYTE)text[0] < 32 || text[0] == 127) return;
  if (m_bAutoComplete && m_bFillFromChoiceList && m_bActive && IsInit() && !IsReadOnly()) AutoComplete();
}

// Typing "os" with "Oslo" in the list puts "Oslo" in the edit and selects "lo", so the next key
// replaces the guess. Without a matching line the typed text stays as it is.
void CGXTabbedComboBox::AutoComplete() {
  if (!HasWindow()) return;
  const CString typed = WindowText();
  if (typed.IsEmpty()) return;
  CString line;
  if (!FindLine(m_pGrid->GetParam(), CellStyle().GetChoiceList(), typed, m_nDisplayCol, TRUE, line)) return;
  const CString display = quilex::WholeCharsLeft(GetTabbedColumnText(line, m_nDisplayCol), 127);
  // the typed start in the user's language's case (it may cover another number of bytes)
  const size_t typedEnd = quilex::MatchTextNoCase(display.view(), typed.view());
  if (typedEnd == std::string_view::npos) return;
  // the line's own text, the part after what was typed selected for the next key
  m_bSettingText = TRUE;
  m_pWnd->SetWindowText(display);
  m_bSettingText = FALSE;
  // Set after the text was replaced, so that the completed text counts as an edit to be stored.
  SetModify(TRUE);
  m_pWnd->SetSel((int)typedEnd, display.GetLength(), TRUE);
}

void CGXTabbedComboBox::AddUserAttributes(CGXStylesMap* pStylesMap) { GXAddTabbedUserAttributes(pStylesMap, TRUE); }

void GXAddTabbedUserAttributes(CGXStylesMap* pStylesMap, BOOL bLookupTable) {
  CGXStyle number;
  number.SetControlId(GX_IDS_CTRL_EDIT).SetWrapText(FALSE);
  CGXStyle check;
  check.SetControlId(52523).SetHorizontalAlignment(DT_CENTER).SetVerticalAlignment(DT_VCENTER);
  pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_KEYCOL, &number);
  pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_TEXTCOL, &number);
  pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_SHOWALLCOLS, &check);
  pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_TITLEROW, &check);
  pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_SORTCOL, &number);
  // Registered only on request, matching Read's bTables: a control that reads no lookup slot has
  // no use for the attribute.
  if (bLookupTable) pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_LOOKUPTABLE, &number);
}
