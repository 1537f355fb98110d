// The windowed tabbed combo box: an owner-drawn combo window whose rows
// show the columns side by side and whose edit shows the display column.
#include "choicelines.h"

#include <grid/gxchoice.h>
#include <grid/gxcore.h>
#include <grid/gxparam.h>
#include <grid/gxtabcombo.h>

#include <algorithm>
#include <cstring>
#include <platform/mbstring.h>

// Choice list lines become rows of a combo window, one column of a row is matched against the
// cell's value, and the edit is kept to text that begins some row. Init reads the settings, lets
// the base class create the window, fills the rows and then selects the one for the stored value,
// so the fill has to come before the selection. The combo and edit windows hold a pointer back to
// the cell and take colours, column layout and text height from its members, which Draw and
// FillTabbedList set. Cells without an active window convert between value and display text
// straight from their style. The dropped list is resized, and its header shown, from the colour
// message the list sends when it paints.
IMPLEMENT_DYNAMIC(CGXTabbedComboBoxWnd, CGXComboBoxWnd)

namespace {
// Variable owner drawing makes Windows ask for a height for each row added, and CBS_HASSTRINGS
// keeps the row text in the control, where GetLBText and FindString can reach it.
constexpr UINT kTabbedComboStyle = WS_VSCROLL | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT;
// the list is being placed (its own messages come back while it moves)
BOOL g_bPlacingList = FALSE;

// Tells a combo's drop-down list from other list boxes by its window class, as both kinds send the
// same colour message. A null handle gives FALSE.
BOOL IsComboList(HWND h) {
  char cls[32] = "";
  return h && ::GetClassName(h, cls, sizeof cls) > 0 && _stricmp(cls, "ComboLBox") == 0;  // class names are ASCII
}
}  // namespace

// ---- the combo window and its edit ----

CGXTabbedComboWnd::CGXTabbedComboWnd(CGXTabbedComboBoxWnd* pOwner) : CGXComboWnd(pOwner), m_pTabbed(pOwner) {}

LRESULT CGXTabbedComboWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is used as the signal that the list is about to paint. The result of
  // OnGridCtlColor is dropped, and the base class still answers the message with its brush.
  if (message == WM_CTLCOLORLISTBOX && IsComboList((HWND)lParam))
    m_pTabbed->OnGridCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), CTLCOLOR_LISTBOX);
  return CGXComboWnd::WindowProc(message, wParam, lParam);
}

void CGXTabbedComboWnd::DrawItem(LPDRAWITEMSTRUCT dis) {
  CGXTabbedComboBoxWnd* c = m_pTabbed;
  CDC* pDC = CDC::FromHandle(dis->hDC);
  CRect r(dis->rcItem);
  BOOL sel = (dis->itemState & ODS_SELECTED) != 0;
  COLORREF back = sel ? ::GetSysColor(COLOR_HIGHLIGHT) : c->m_crBack;
  COLORREF text = sel ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : c->m_crText;
  // Windows passes an item id of -1 when there is no row to draw, as in an empty combo, so only
  // the background is filled and GetLBText is not called.
  if ((int)dis->itemID < 0) {
    pDC->FillSolidRect(&r, back);
  } else if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    CString item;
    GetLBText((int)dis->itemID, item);
    // the selection field shows the display column only, and so do all
    // rows when not every column is shown
    BOOL displayOnly = (dis->itemState & ODS_COMBOBOXEDIT) || !c->m_bShowAllColumns;
    DrawTabbedRow(pDC, r, item, displayOnly, c->m_nDisplayCol, c->m_layout.nColCount, c->m_layout.colRights,
                  c->m_crGridLines, back, text);
  }
  if (dis->itemState & ODS_FOCUS) pDC->DrawFocusRect(&r);
}

// Answers with a row's height while the row is still being added. FillTabbedList leaves the text
// in m_strItem for that moment; at other times it is empty and the text is read from the list,
// after a range check on the id.
void CGXTabbedComboWnd::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  CGXTabbedComboBoxWnd* c = m_pTabbed;
  CString item = c->m_strItem;
  if (item.IsEmpty() && (int)mis->itemID >= 0 && (int)mis->itemID < GetCount()) GetLBText((int)mis->itemID, item);
  // The 13 stands in until a text height has been measured, and the height returned is at least 1.
  int h = c->m_nTextHeight > 0 ? c->m_nTextHeight : 13;
  MeasureTabbedRow(item, h, !c->m_bShowAllColumns, c->m_nDisplayCol, c->m_layout.nColCount);
  mis->itemHeight = (UINT)std::max(1, h);
}

CGXTabbedCBEditWnd::CGXTabbedCBEditWnd(CGXTabbedComboBoxWnd* pOwner) : CGXComboEditPart(pOwner), m_pTabbed(pOwner) {}

LRESULT CGXTabbedCBEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT && lParam) {
    // a row's text shows up to its first tab
    const char* s = reinterpret_cast<const char*>(lParam);
    // The search for a tab stops at 255 bytes, so a text whose first tab lies further on is passed
    // uncut. "Bolt\tM8" becomes "Bolt".
    const void* tab = std::memchr(s, '\t', strnlen(s, 255));
    if (tab) {
      CString cut(s, (int)((const char*)tab - s));
      return CGXComboEditPart::WindowProc(message, wParam, (LPARAM)(LPCTSTR)cut);
    }
  }
  // A character that OnEditChar has dealt with must not reach the edit as well, or it would be
  // entered twice or despite being refused.
  if (message == WM_CHAR && m_pTabbed->OnEditChar(this, (UINT)wParam)) return 0;
  return CGXComboEditPart::WindowProc(message, wParam, lParam);
}

// ---- the cell ----

CGXTabbedComboBoxWnd::CGXTabbedComboBoxWnd(CGXGridCore* pGrid, UINT nID, DWORD dwStyle)
    : CGXComboBoxWnd(pGrid, nID, dwStyle | kTabbedComboStyle) {
  m_bDropDownOnClick = IsDropList();
}

// The style given here need not come from the constructor, so the bits that the drawing and
// measuring depend on are added again.
BOOL CGXTabbedComboBoxWnd::CreateControlWindows(DWORD dwStyle, UINT nID) {
  return CGXComboBoxWnd::CreateControlWindows(dwStyle | kTabbedComboStyle, nID);
}

CGXTabbedComboBoxWnd::~CGXTabbedComboBoxWnd() {
  // The header's window goes while its C++ object still exists; the object itself is released with
  // the member.
  if (m_pHeader && m_pHeader->m_hWnd) m_pHeader->DestroyWindow();
}

CGXComboWnd* CGXTabbedComboBoxWnd::NewComboWnd() { return new CGXTabbedComboWnd(this); }
CGXComboEditPart* CGXTabbedComboBoxWnd::NewEditPart() { return new CGXTabbedCBEditWnd(this); }

void CGXTabbedComboBoxWnd::Init(DWORD nRow, DWORD nCol) {
  Read(m_pGrid->LookupStyleRowCol(nRow, nCol), FALSE);
  BOOL fill = m_bFillFromChoiceList;
  // With the flag off the base class leaves the rows alone. It has to be restored before
  // FillTabbedList, which leaves the list empty when it is FALSE.
  m_bFillFromChoiceList = FALSE;  // the rows are filled here
  CGXComboBoxWnd::InitCell(nRow, nCol);
  m_bFillFromChoiceList = fill;
  if (!HasWindow()) return;
  FillTabbedList();
  // Selecting works by searching the rows, so it can only follow the fill.
  SetValue(m_pGrid->LookupStyleRowCol(nRow, nCol).GetValue());
  if (IsReadOnly()) {
    m_pWnd->EnableWindow(FALSE);
    if (m_pEdit && m_pEdit->m_hWnd) {
      m_pEdit->EnableWindow(TRUE);
      m_pEdit->SetReadOnly(TRUE);
    }
  } else {
    m_pWnd->EnableWindow(TRUE);
    if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->SetReadOnly(FALSE);
  }
  ActivateAtInit();
}

// Rebuilds the rows in two passes: the first measures the columns over all lines, the second adds
// the rows once the layout is known.
void CGXTabbedComboBoxWnd::FillTabbedList() {
  if (!HasWindow()) return;
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  m_pWnd->ResetContent();
  m_layout = CGXTabbedLayout();
  if (!m_bFillFromChoiceList) return;
  CString title;
  CString choices = SortedChoices(style.GetChoiceList());
  int widths[GX_TABBED_MAXCOLS];
  std::fill(widths, widths + GX_TABBED_MAXCOLS, 0);
  int nCols = 0;
  CClientDC dc(m_pGrid->GridWnd());
  CFont* pOld = SelectStyleFont(&dc, style);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  m_nTextHeight = tm.tmHeight + 2;
  std::vector<CString> items;
  GXForEachChoiceLine(choices, [&](int i, const char* p, int len) {
    CString line(p, len);
    int n = 1;
    // Columns are tabs plus one, so "a\tb\tc" counts as 3. The widest line decides, up to
    // GX_TABBED_MAXCOLS.
    for (const char* q = line; *q; ++q) n += *q == '\t';
    nCols = std::max(nCols, std::min(n, GX_TABBED_MAXCOLS));
    MeasureTabbedColumns(&dc, line, GX_TABBED_MAXCOLS, widths);
    // A header line is measured like the others, so its titles count towards the column widths,
    // but it goes to the header's title and never becomes a selectable row.
    if (i == 0 && m_bHeaderLine) title = ItemText(line);
    else items.push_back(ItemText(line));
    return true;
  });
  if (pOld) dc.SelectObject(pOld);
  // The layout must be ready before the first AddString, because MeasureItem reads its column
  // count while the row is added.
  Layout(widths, nCols, m_layout);
  for (const CString& item : items) {
    m_strItem = item;  // measured while it is added
    m_pWnd->AddString(item);
  }
  // Left filled, this text would be used by MeasureItem for any row it is asked about later.
  m_strItem.Empty();
  if (!m_pHeader) m_pHeader = std::make_unique<CGXTabbedLBoxHeader>();
  m_pHeader->m_strTitle = title;
}

// Selects the first row whose value column equals the value exactly; with duplicates the earlier
// row wins. An empty or unknown value clears the selection, and in an editable combo the text too.
void CGXTabbedComboBoxWnd::SetValue(const CString& value) {
  if (!HasWindow()) return;
  int found = -1;
  if (!value.IsEmpty()) {
    const int col = ItemColumn(m_nValueCol);
    for (int i = 0, n = m_pWnd->GetCount(); i < n && found < 0; ++i) {
      CString item;
      m_pWnd->GetLBText(i, item);
      if (GetTabbedColumnText(item, col) == value) found = i;
    }
  }
  m_pWnd->SetCurSel(found);
  if (found < 0 && !IsDropList()) m_pWnd->SetWindowText("");
}

// TRUE with an empty value means that nothing is chosen or typed; FALSE means that the typed text
// belongs to no row.
BOOL CGXTabbedComboBoxWnd::GetValue(CString& value) {
  value.Empty();
  if (!HasWindow()) return FALSE;
  CString text;
  int i = m_pWnd->GetCurSel();
  if (!IsDropList()) {
    m_pWnd->GetWindowText(text);
    if (text.IsEmpty()) return TRUE;
    // FindString ignores case and matches the start of a row, so "bo" finds "Bolt\tM8" if that is
    // the first such row, and the value is taken from that row.
    i = m_pWnd->FindString(-1, text);
  } else if (i < 0) {
    return TRUE;
  }
  if (i < 0) return FALSE;
  CString item;
  m_pWnd->GetLBText(i, item);
  value = GetTabbedColumnText(item, ItemColumn(m_nValueCol));
  return TRUE;
}

BOOL CGXTabbedComboBoxWnd::GetCurrentText(CString& str) {
  str.Empty();
  if (!IsInit()) return FALSE;
  if (!HasWindow() || !IsDropList()) return CGXComboBoxWnd::GetCurrentText(str);
  int sel = m_pWnd->GetCurSel();
  if (sel >= 0) {
    CString item;
    m_pWnd->GetLBText(sel, item);
    str = GetTabbedColumnText(item, 0);
  }
  return TRUE;
}

BOOL CGXTabbedComboBoxWnd::OnValidate() {
  CString value;
  // Text that has been changed and starts no row cannot be turned into a value, so validation
  // fails before the base class is asked.
  if (m_bActive && GetModify() && !GetValue(value)) return FALSE;
  return CGXComboBoxWnd::OnValidate();
}

// The settings are read from the style passed in, not from this object's members, which belong to
// the cell last initialised. A given pszValue takes precedence over the style's value.
BOOL CGXTabbedComboBoxWnd::GetControlText(CString& str, DWORD, DWORD, LPCTSTR pszValue, const CGXStyle& style) {
  CGXTabbedSettings s;
  s.Read(style, FALSE);
  CString raw = pszValue ? CString(pszValue) : style.Has(CGXStyle::incValue) ? style.GetValue() : CString();
  return s.ValueToDisplay(nullptr, style.GetChoiceList(), raw, str);
}

// The text is overwritten only when a matching line was found; on failure the caller keeps what
// was typed. Empty text is accepted and stays empty.
BOOL CGXTabbedComboBoxWnd::ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOld) {
  if (str.IsEmpty()) return TRUE;
  const CGXStyle& style = pOld ? *pOld : m_pGrid->LookupStyleRowCol(nRow, nCol);
  CGXTabbedSettings s;
  s.Read(style, FALSE);
  CString value;
  if (!s.DisplayToValue(nullptr, style.GetChoiceList(), str, value)) return FALSE;
  str = value;
  return TRUE;
}

BOOL CGXTabbedComboBoxWnd::ValidateString(const CString& str) {
  if (str.IsEmpty() || !m_bFillFromChoiceList || !IsInit()) return TRUE;
  CString line;
  return FindLine(nullptr, m_pGrid->LookupStyleRowCol(m_nRow, m_nCol).GetChoiceList(), str, m_nDisplayCol, TRUE, line);
}

CSize CGXTabbedComboBoxWnd::CalcSize(CDC* pDC, DWORD, DWORD, const CGXStyle& style, const CGXStyle* pStandardStyle,
                                     BOOL) {
  return CGXTabbedSettings::CellSize(this, pDC, style, pStandardStyle);
}

void CGXTabbedComboBoxWnd::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                                const CGXStyle* pStandardStyle) {
  if (!(m_bActive && IsInitAt(nRow, nCol) && HasWindow() && !pDC->IsPrinting())) {
    // inactive cells show their display text (or its bitmap), not the rows
    // the window draws
    CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    DrawChildren(pDC, nRow, nCol, rect, style);
    return;
  }
  // DrawItem paints the rows later, from these two members, so they are set before the window is
  // drawn.
  m_crBack = GXTabbedBackColor(style);
  m_crText = style.Has(CGXStyle::incTextColor) ? style.GetTextColor() : RGB(0, 0, 0);
  // Heights are renewed only while the window is hidden. The loop starts at row 0, so the
  // selection field, which Windows addresses as -1, keeps its height.
  if (!m_pWnd->IsWindowVisible()) {
    LOGFONT lf;
    TEXTMETRIC tm;
    GetStyleFont(pDC, style, &lf, &tm);
    m_nTextHeight = tm.tmHeight + 2;
    for (int i = 0, n = m_pWnd->GetCount(); i < n; ++i) m_pWnd->SetItemHeight(i, tm.tmHeight);
  }
  CGXComboBoxWnd::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

BOOL CGXTabbedComboBoxWnd::StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                                      const CGXStyle* pOldStyle) {
  BOOL r = CGXComboBoxWnd::StoreStyle(nRow, nCol, pStyle, mt, nType, pOldStyle);
  if (!pStyle || !IsInitAt(nRow, nCol) || (mt != 0 && mt != 1)) return r;
  // A new value counts only while the cell is unmodified, so that storing one does not throw away
  // what is being typed.
  BOOL changed = pStyle->Has(CGXStyle::incChoiceList) || pStyle->Has(CGXStyle::incControl) ||
                 (pStyle->Has(CGXStyle::incValue) && !GetModify());
  // The loop relies on the tabbed list's attribute ids being consecutive from KEYCOL to SORTCOL.
  for (WORD id = GX_IDS_UA_TABLIST_KEYCOL; id <= GX_IDS_UA_TABLIST_SORTCOL && !changed; ++id)
    changed = pStyle->GetUserAttributeMap() && !pStyle->GetUserAttribute(id).IsEmpty();
  if (changed) Reset();
  return r;
}

// ---- typing ----

BOOL CGXTabbedComboBoxWnd::OnEditChar(CEdit* pEdit, UINT nChar) {
  if (!IsInit() || !HasWindow()) return FALSE;
  if (IsReadOnly()) return TRUE;
  // Control characters such as Backspace return FALSE and are left to the edit itself.
  if (nChar < 32 || nChar == 127) return FALSE;
  // a UTF-8 character arrives byte by byte: it is judged once whole
  CString ch((char)nChar);
  if (nChar >= 0x80 && nChar <= 0xFF && ExtractDbcsChar((BYTE)nChar, ch) <= 0) return TRUE;
  CString old;
  pEdit->GetWindowText(old);
  int s0 = 0, s1 = 0;
  pEdit->GetSel(s0, s1);
  // the text with the character in place of the selection must start an
  // item; a refused key changes nothing, so the cell stays unmodified
  const CString text = old.Left(std::min(s0, s1)) + ch + old.Mid(std::max(s0, s1));
  int i = m_pWnd->FindString(-1, text);
  if (i < 0) {
    ::MessageBeep((UINT)-1);
    return TRUE;
  }
  CString item;
  m_pWnd->GetLBText(i, item);
  CString first = GetTabbedColumnText(item, 0);
  pEdit->SetWindowText(first);
  // The completed part is selected so that the next key replaces it. With "Bo" typed and "lt"
  // selected, typing "l" gives "Bol", the row "Bolt" is found, and characters 3 to 4 are selected.
  pEdit->SetSel(text.GetLength(), first.GetLength());
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  return TRUE;
}

BOOL CGXTabbedComboBoxWnd::OnKeyFilter(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar != VK_ESCAPE || !IsInit() || !HasWindow()) return CGXComboBoxWnd::OnKeyFilter(nChar, nRepCnt, nFlags);
  if (m_pWnd->GetDroppedState()) m_pWnd->ShowDropDown(FALSE);
  if (!OnCancelEditing()) return TRUE;
  // Initialising the cell again reads the stored value back and so discards the typed text. It
  // happens only once OnCancelEditing has agreed.
  Init(m_nRow, m_nCol);
  Refresh();
  OnCanceledEditing();
  if (CWnd* gw = m_pGrid->GridWnd()) gw->SetFocus();
  return TRUE;
}

// ---- the dropped list and its header ----

BOOL CGXTabbedComboBoxWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HasWindow() && (HWND)lParam == m_pWnd->m_hWnd) {
    // Forgetting the last rectangle makes PlaceList move the list on each opening, even to the
    // same place as before.
    if (HIWORD(wParam) == CBN_DROPDOWN) m_rectList.SetRectEmpty();
    if (HIWORD(wParam) == CBN_CLOSEUP) HideHeader();
  }
  return CGXComboBoxWnd::OnCommand(wParam, lParam);
}

HBRUSH CGXTabbedComboBoxWnd::OnGridCtlColor(CDC*, CWnd* pWnd, UINT nCtlColor) {
  // Moving the list makes it paint and send this message again; the flag stops PlaceList from
  // being entered a second time.
  if (nCtlColor == CTLCOLOR_LISTBOX && pWnd && !g_bPlacingList) {
    g_bPlacingList = TRUE;
    PlaceList(pWnd->m_hWnd);
    g_bPlacingList = FALSE;
  }
  return nullptr;
}

// Works in screen coordinates: widens the list to its columns, keeps it inside the work area and
// makes room for the header if that is not yet visible.
void CGXTabbedComboBoxWnd::PlaceList(HWND hList) {
  if (!HasWindow() || !::IsWindowVisible(hList)) return;
  CRect list, client, combo;
  ::GetWindowRect(hList, &list);
  m_pWnd->GetClientRect(&client);
  m_pWnd->GetWindowRect(&combo);
  const CRect work(quilex::user::WorkAreaOf(combo));
  list.right = list.left + std::max<int>(client.Width(), m_layout.nTotalWidth);
  // Shifts left by the overhang, but not past the left edge. In a work area from 0 to 1000, a list
  // from 700 to 1100 moves by max(-700, -100) = -100, to 600 to 1000. A list wider than the area
  // starts at its left edge and is cut below.
  if (list.right > work.right) list.OffsetRect(std::max<int>(work.left - list.left, work.right - list.right), 0);
  CRect header;
  if (m_bHeaderLine && m_pHeader && !m_pHeader->m_strTitle.IsEmpty() &&
      !(m_pHeader->m_hWnd && m_pHeader->IsWindowVisible())) {
    if (!m_pHeader->m_hWnd) m_pHeader->Create(m_pWnd.get());
    int h = m_nTextHeight;
    MeasureTabbedRow(m_pHeader->m_strTitle, h, !m_bShowAllColumns, m_nDisplayCol, m_layout.nColCount);
    h += 4;
    header = GXPlaceTabbedHeader(list, list.top > combo.top, combo.top, h, work);
  }
  list.IntersectRect(&list, &work);
  // This runs whenever the list asks for its colours, so an unchanged rectangle must not cause
  // another move.
  if (list != m_rectList) {
    m_rectList = list;
    ::SetWindowPos(hList, HWND_TOPMOST, list.left, list.top, list.Width(), list.Height(), SWP_NOACTIVATE);
  }
  // The rectangle is still empty when there is no title or the header is already showing, and the
  // header is then left as it is.
  if (!header.IsRectEmpty() && m_pHeader && m_pHeader->m_hWnd) {
    m_pHeader->m_bShowAllColumns = m_bShowAllColumns;
    m_pHeader->m_nDisplayCol = m_nDisplayCol;
    m_pHeader->m_nColCount = m_layout.nColCount;
    // The header borrows the column positions and the font from this cell rather than owning
    // copies, so it must not be painted after the cell is gone.
    m_pHeader->m_pColRights = m_layout.colRights;
    m_pHeader->m_pFont = &m_font;
    ::SetWindowPos(m_pHeader->m_hWnd, HWND_TOPMOST, header.left, header.top, header.Width(), header.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_pHeader->Invalidate();
  }
}

void CGXTabbedComboBoxWnd::HideHeader() {
  if (m_pHeader && m_pHeader->m_hWnd && m_pHeader->IsWindowVisible()) m_pHeader->ShowWindow(SW_HIDE);
  m_rectList.SetRectEmpty();
}

// The header is a topmost window of its own, so it has to be hidden separately from the combo.
void CGXTabbedComboBoxWnd::Hide() {
  HideHeader();
  CGXComboBoxWnd::Hide();
}

void CGXTabbedComboBoxWnd::AddUserAttributes(CGXStylesMap* pStylesMap) { GXAddTabbedUserAttributes(pStylesMap, FALSE); }
