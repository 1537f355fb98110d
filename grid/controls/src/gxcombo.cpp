// The drawn combo-box cell and its drop-down list.
#include "choicelines.h"
#include "sheet_values.h"

#include <grid/gxcombo.h>
#include <grid/gxcore.h>
#include <grid/gxstate.h>
#include <platform/locale.h>
#include <platform/paint.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// Shows a cell with a drop-down button, opens a popup list under it, and turns what is typed or
// picked into the cell's value. The list box posts messages to its popup window, which calls the
// cell; the cell copies the pick into its editor, and StoreEdit later writes it to the grid. The
// mode bits decide whether an item's text or its index is shown and stored, so reading, validating
// and storing have to agree on them. An open popup is held in m_pDropDownWnd and a closed one
// waits in m_pClosedWnd. The check-list variant skips the editor and writes a bit set straight to
// the grid.
IMPLEMENT_DYNAMIC(CGXComboBox, CGXEditControl)

// ---- choice lists (one pass over the text, no copies of the rest) ----

namespace {
// a stored index: the whole int range, -1 for what is no number
int ParseIndex(const CString& value) {
  const char* s = value;
  while (*s == ' ') ++s;
  char* endp = nullptr;
  long long v = std::strtoll(s, &endp, 10);
  // strtoll stops at the first character that is no digit, so "12abc" reads as 12. A number too
  // long for long long comes back as its limit and fails the int range test.
  if (endp == s || v < INT_MIN || v > INT_MAX) return -1;
  return (int)v;
}
}  // namespace

// n counts from 0. The item is emptied first, so a failed lookup leaves no old text behind.
BOOL GetChoiceListItem(CString& item, const CString& choices, int n) {
  item.Empty();
  const char* p = nullptr;
  int len = 0;
  if (!GXChoiceLineAt(choices, n, p, len)) return FALSE;
  item = CString(p, len);
  return TRUE;
}

int FindStringInChoiceList(CString& item, const CString& text, const CString& choices, BOOL bExact) {
  if (text.IsEmpty()) return -1;
  int exact = -1, prefix = -1;
  CString exactItem, prefixItem;
  // items are the user's texts: their case folds as the user's language folds it
  const quilex::NoCaseText folded(text.view());
  GXForEachChoiceLine(choices, [&](int i, const char* p, int len) {
    const std::string_view line(p, (size_t)len);
    if (folded.Equals(line)) {
      exact = i;
      exactItem = CString(p, len);
      return false;
    }
    // The first line that begins with the text is kept, and the walk goes on because a whole match
    // may still follow.
    if (prefix < 0 && !bExact && folded.StartOf(line) != std::string_view::npos) {
      prefix = i;
      prefixItem = CString(p, len);
    }
    return true;
  });
  if (exact >= 0) {
    item = exactItem;
    return exact;
  }
  item = prefix >= 0 ? prefixItem : CString();
  return prefix;
}

// ---- list and drop-down windows ----

LRESULT CGXComboListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* owner = GetParent();
  HWND hOwner = owner ? owner->m_hWnd : nullptr;
  switch (message) {
    case WM_KEYDOWN:
    // Alt+Down closes the list; the key-up of the Alt+Down that opened it
    // arrives here without its key-down and leaves the list open
    case WM_SYSKEYDOWN:
      // Taken before the list box handles the key, and only at the first key-down. A held arrow
      // key therefore reports one change, at its release, against the selection it started from.
      if (!m_bKeyDown) m_nOldSel = GetCurSel();
      m_bKeyDown = TRUE;
      break;
    case WM_KEYUP: {
      if (!m_bKeyDown) break;
      // The list box handles the key first, so the selection read below is the final one. The
      // owner is told by posted messages because it may destroy this window, which must not happen
      // inside this handler.
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (wParam == VK_RETURN || wParam == VK_TAB) {
        ::PostMessage(hOwner, GXM_LISTACCEPT, wParam == VK_TAB, 0);
      } else if (wParam == VK_ESCAPE) {
        ::PostMessage(hOwner, GXM_LISTCLOSE, 0, 0);
      } else if (GetCurSel() != m_nOldSel) {
        m_nOldSel = GetCurSel();
        ::PostMessage(hOwner, GXM_LISTSELCHANGE, 0, 0);
      }
      m_bKeyDown = FALSE;
      return r;
    }
    case WM_SYSKEYUP:
      if (wParam == VK_DOWN && m_bKeyDown) {
        m_bKeyDown = FALSE;
        ::PostMessage(hOwner, GXM_LISTCLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN: m_bLButtonDown = TRUE; break;
    case WM_LBUTTONUP: {
      // The list box settles the selection under the pointer before it is read. Only a press that
      // began in the list accepts, not the release of the click that opened it.
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (m_bLButtonDown && GetCurSel() >= 0) ::PostMessage(hOwner, GXM_LISTACCEPT, 0, 0);
      m_bLButtonDown = FALSE;
      return r;
    }
    case WM_KILLFOCUS: ::PostMessage(hOwner, GXM_LISTKILLFOCUS, 0, 0); break;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

LRESULT CGXGridCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case GXM_LISTACCEPT: {
      // Taken before OnListAccept, which destroys this window; the Tab below goes to the grid
      // through these copies.
      CGXComboBox* c = m_pCombo;
      CGXGridCore* g = c->Grid();
      c->OnListAccept();
      // Tab in the list: the cell takes the Tab as if typed there
      if (wParam && g->GridWnd()) g->GridWnd()->SendMessage(WM_KEYDOWN, VK_TAB, 1);
      return 0;
    }
    // The list box posts lParam as 0, which asks for the edit to be dropped; OnListClose overrides
    // that while the list still has the focus.
    case GXM_LISTCLOSE: m_pCombo->OnListClose(lParam != 0); return 0;
    case GXM_LISTSELCHANGE: m_pCombo->OnListSelChange(); return 0;
    case GXM_LISTKILLFOCUS: m_pCombo->OnListKillFocus(); return 0;
    case WM_SYSCOMMAND: return 0;
    case WM_CTLCOLORLISTBOX:
      if (!m_bColors || !m_brush.GetSafeHandle()) break;
      ::SetTextColor((HDC)wParam, m_crText);
      ::SetBkColor((HDC)wParam, m_crBack);
      // The list box paints its background with this brush, so m_brush has to exist as long as the
      // list does.
      return (LRESULT)m_brush.GetSafeHandle();
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CGXGridCombo::SetColors(COLORREF crText, COLORREF crBack) {
  m_crText = crText;
  m_crBack = crBack;
  // The old brush has to go first, since CreateSolidBrush needs an object with no handle attached.
  // If it fails, m_bColors turns FALSE and the list keeps the system colours.
  m_brush.DeleteObject();
  m_bColors = m_brush.CreateSolidBrush(crBack);
}

// ---- the cell ----

CGXComboBox::CGXComboBox(CGXGridCore* pGrid, UINT nID, UINT nListBoxID, DWORD nMode)
    : CGXEditControl(pGrid, nID),
      m_nComboMode(nMode),
      m_pButton(new CGXComboBoxButton(this)),
      m_nListBoxID(nListBoxID) {
  AddChild(m_pButton);
}

CGXComboBox::~CGXComboBox() {
  // The windows are destroyed here while the cell is still whole; the objects themselves go with
  // their owning pointers.
  if (m_pDropDownWnd && m_pDropDownWnd->m_hWnd) m_pDropDownWnd->DestroyWindow();
  if (m_pClosedWnd && m_pClosedWnd->m_hWnd) m_pClosedWnd->DestroyWindow();
}

BOOL CGXComboBox::GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) {
  if (!(m_nComboMode & GXCOMBO_DISPLAYCHOICE) || !m_bFillFromChoiceList || !style.Has(CGXStyle::incChoiceList))
    return CGXEditControl::GetControlText(str, nRow, nCol, pszValue, style);
  // A value passed in wins over the one in the style.
  CString raw = pszValue ? CString(pszValue) : style.Has(CGXStyle::incValue) ? style.GetValue() : CString();
  if (raw.IsEmpty()) return FALSE;
  int n = ParseIndex(raw);
  if (n != -1 && (m_nComboMode & GXCOMBO_ONEBASED)) n = n == INT_MIN ? -1 : n - 1;
  CString item;
  // an index without an item (-1, beyond the list, no number) shows nothing
  if (!GetChoiceListItem(item, style.GetChoiceList(), n)) {
    str.Empty();
    return FALSE;
  }
  // The item takes the place of the value, so the edit cell treats it as it would any stored text.
  return CGXEditControl::GetControlText(str, nRow, nCol, item, style);
}

// Turns shown text into the stored value in place. FALSE means only that a text bound to the list
// matches no item; an empty text passes, so a cell can be cleared.
BOOL CGXComboBox::TextToValue(CString& text, const CGXStyle& style) {
  if (!m_bFillFromChoiceList || !style.Has(CGXStyle::incChoiceList)) return TRUE;
  if (!(m_nComboMode & (GXCOMBO_TEXTFIT | GXCOMBO_DISPLAYCHOICE))) return TRUE;
  if (text.IsEmpty()) return TRUE;
  CString item;
  // The beginning of an item is enough: in a list starting with "Apple", "ap" is stored as
  // "Apple", or with GXCOMBO_DISPLAYCHOICE as 0, one-based as 1.
  int n = FindStringInChoiceList(item, text, style.GetChoiceList(), FALSE);
  if (n < 0) return FALSE;
  if (m_nComboMode & GXCOMBO_DISPLAYCHOICE) text.Format("%d", (m_nComboMode & GXCOMBO_ONEBASED) ? n + 1 : n);
  else text = item;
  return TRUE;
}

BOOL CGXComboBox::ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
  if (pOldStyle) return TextToValue(str, *pOldStyle);
  const CGXStyle style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  return TextToValue(str, style);
}

BOOL CGXComboBox::ValidateString(const CString& str) {
  if (str.IsEmpty() || !m_bFillFromChoiceList || !(m_nComboMode & (GXCOMBO_TEXTFIT | GXCOMBO_DISPLAYCHOICE)))
    return TRUE;
  // Before Init there is no current cell whose list could be asked.
  if (!IsInit()) return TRUE;
  const CGXStyle& s = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  CString item;
  return s.Has(CGXStyle::incChoiceList) && FindStringInChoiceList(item, str, s.GetChoiceList(), FALSE) >= 0;
}

void CGXComboBox::SetActive(BOOL bActive) {
  // Closed while the cell is still active, before the edit cell ends the editing.
  if (!bActive && IsDroppedDown()) DestroyDropDown();
  BOOL was = m_bActive;
  CGXEditControl::SetActive(bActive);
  // the edit window shows the item's text already (SetValue)
  if (bActive && !was && (m_nComboMode & GXCOMBO_DISPLAYCHOICE) && !UsesEditWindow()) {
    // the editor shows the item's text, not the stored index
    const CGXStyle& s = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
    CString shown;
    // With no value passed, the text comes from the cell's own style.
    if (!GetControlText(shown, m_nRow, m_nCol, nullptr, s)) shown.Empty();
    m_strText = shown;
    NoteOpened(shown);
  }
}

void CGXComboBox::Reset() {
  if (IsDroppedDown()) DestroyDropDown();
  CGXEditControl::Reset();
}

BOOL CGXComboBox::StoreEdit() {
  if (!GetModify() || !IsInit()) return TRUE;
  const CGXStyle style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  // Without an edit window m_strText is read directly, because EditText gives an empty string
  // while the cell is inactive.
  CString v = UsesEditWindow() ? EditText() : m_strText;
  if (!TextToValue(v, style)) return FALSE;  // refused earlier by validation
  // on a formula sheet a text kept to the list is an item and keeps its text
  // (a code "0002" stays a code, which the list finds again); other values
  // are stored as the edit cell stores what is typed
  const BOOL item = m_bFillFromChoiceList && (m_nComboMode & GXCOMBO_TEXTFIT) && style.Has(CGXStyle::incChoiceList) &&
                    GXTypedValueType(m_pGrid) == 1;
  // TextToValue has already replaced v by the item or index to store. If storing fails, the
  // modified flag stays set and the edit is still pending.
  if (item ? !GXStoreCellValue(m_pGrid, m_nRow, m_nCol, v, GX_INVALIDATE)
           : !StoreNumberOrText(m_nRow, m_nCol, v, style, GX_INVALIDATE))
    return FALSE;
  SetModify(FALSE);
  if (UsesEditWindow()) SetActive(FALSE);
  return TRUE;
}

CString CGXComboBox::EditText() {
  if (!UsesEditWindow()) return m_bActive ? m_strText : CString();
  CString s;
  if (m_bActive && HasWindow()) m_pWnd->GetWindowText(s);
  return s;
}

void CGXComboBox::SetEditText(const CString& text) {
  if (!UsesEditWindow()) {
    m_strText = text;
    return;
  }
  if (!HasWindow()) return;
  // Marks the change as made by the program for as long as SetWindowText runs, since it notifies
  // like typing does.
  m_bSettingText = TRUE;
  m_pWnd->SetWindowText(text);
  m_bSettingText = FALSE;
  // The whole text is selected, so the next typed character replaces it.
  m_pWnd->SetSel(0, -1, TRUE);
  m_pWnd->Invalidate(FALSE);
}

void CGXComboBox::FocusEditor() {
  if (m_bActive && HasWindow() && m_pWnd->IsWindowVisible()) m_pWnd->SetFocus();
  else if (CWnd* gw = m_pGrid->GridWnd()) gw->SetFocus();
}

CRect CGXComboBox::GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem, const CGXStyle* pStyle) {
  CRect r = CGXEditControl::GetCellRect(nRow, nCol, rectItem, pStyle);
  // Keeps the text clear of the button. In a cell narrower than the button the right edge stops at
  // the left one, giving an empty rectangle, not a reversed one.
  r.right = std::max(r.left, r.right - kButtonWidth);
  return r;
}

CSize CGXComboBox::AddBorderSize(CSize size, const CGXStyle& style) {
  size.cx += kButtonWidth;
  return CGXEditControl::AddBorderSize(size, style);
}

// The larger of what the edit cell needs for its present text and what the list needs: the widest
// item for the width, one line of the font for the height. No item is then cut off when it is
// picked.
CSize CGXComboBox::CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                            BOOL bVert) {
  CSize size = CGXEditControl::CalcSize(pDC, nRow, nCol, style, pStandardStyle, bVert);
  CFont* old = SelectStyleFont(pDC, style, pStandardStyle);
  CSize list(0, 0);
  if (bVert) {
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    list.cy = tm.tmHeight + tm.tmExternalLeading + 1;
  } else if (m_bFillFromChoiceList && style.Has(CGXStyle::incChoiceList)) {
    GXForEachChoiceLine(style.GetChoiceList(), [&](int, const char* p, int len) {
      list.cx = std::max<LONG>(list.cx, pDC->GetTextExtent(p, len).cx);
      return true;
    });
  }
  // The caller's device context gets its font back, as the style's font was selected only for
  // measuring.
  if (old) pDC->SelectObject(old);
  list = AddBorderSize(list, style);
  return CSize(std::max(size.cx, list.cx), std::max(size.cy, list.cy));
}

void CGXComboBox::Init(DWORD nRow, DWORD nCol) {
  // A new cell may have another font; 0 makes GXComboButtonRect measure it again.
  m_nTextHeight = 0;
  CGXEditControl::Init(nRow, nCol);
  if (!m_bActive) m_pButton->Refresh();
}

void CGXComboBox::OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) {
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  // The text height is passed by reference, so the first measurement stays in m_nTextHeight until
  // Init clears it.
  m_pButton->SetRect(GXComboButtonRect(this, rect, style, m_bSmallButton, m_nTextHeight, m_nButtonMargin));
}

void CGXComboBox::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* p) {
  if (m_bSmallButton && IsInitAt(nRow, nCol) && !pDC->IsPrinting()) {
    // the font as this paint draws it (at the grid's zoom), for the button
    // the edit cell places among its children
    TEXTMETRIC tm;
    GetStyleFont(pDC, style, nullptr, &tm);
    m_nTextHeight = tm.tmHeight;
  }
  CGXEditControl::Draw(pDC, rect, nRow, nCol, style, p);
  if (!UsesEditWindow()) DrawChildren(pDC, nRow, nCol, rect, style);
}

// ---- opening and closing ----

void GXSetPopupFlag(BOOL bValue) { GXGetAppData()->m_bPopupActive = bValue; }

DWORD CGXComboBox::ListBoxStyle() {
  // 0 stands for no style chosen; the default is filled in at the first use.
  if (m_dwListBoxStyle == 0) m_dwListBoxStyle = WS_VSCROLL | LBS_NOTIFY;
  return m_dwListBoxStyle;
}

CGXGridCombo* CGXComboBox::CreateDropDownWnd(CWnd* pGridWnd, const RECT& rect) {
  (void)pGridWnd;
  // If creating the window fails, the object is deleted on return; otherwise the caller takes it
  // over.
  auto drop = std::make_unique<CGXGridCombo>(this);
  const CRect r(rect);
  if (!drop->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_SAVEBITS), "", WS_POPUP | WS_BORDER,
                      r.left, r.top, r.Width(), r.Height(), nullptr, nullptr))
    return nullptr;
  return drop.release();
}

void CGXComboBox::DestroyDropDownWnd(CWnd* pWnd) {
  if (!pWnd) return;
  // the window may be inside its own message handler: it is destroyed now
  // and the object deleted at the next opening or with the cell
  if (pWnd == m_pDropDownWnd.get()) m_pClosedWnd = std::move(m_pDropDownWnd);
  // pWnd is still valid after the move, since m_pClosedWnd now owns the object. m_pDropDownWnd is
  // already empty, so a DestroyDropDown that comes in during the destruction does nothing.
  if (pWnd->m_hWnd) pWnd->DestroyWindow();
  // Only after the window is gone, because the list draws with this font.
  m_font.DeleteObject();
}

CListBox* CGXComboBox::CreateListBox(CWnd* pDropDownWnd, UINT nID) {
  auto list = std::make_unique<CGXComboListBox>(this);
  // One pixel for now; DropDown sizes the list once it knows the popup's client area.
  if (!list->Create(WS_CHILD | WS_VISIBLE | ListBoxStyle(), CRect(0, 0, 1, 1), pDropDownWnd, nID)) return nullptr;
  return list.release();
}

void CGXComboBox::InitListBox(CListBox* pList) {
  const CGXStyle& s = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  if (m_bFillFromChoiceList && s.Has(CGXStyle::incChoiceList))
    GXForEachChoiceLine(s.GetChoiceList(), [&](int, const char* p, int len) {
      pList->AddString(CString(p, len));
      return true;
    });
  // An edit in progress decides which item is selected, not the value still stored in the cell.
  CString value = m_bActive ? EditText() : s.GetValue();
  CString item;
  int sel = -1;
  if (m_nComboMode & (GXCOMBO_TEXTFIT | GXCOMBO_DISPLAYCHOICE))
    sel = FindStringInChoiceList(item, value, s.GetChoiceList(), FALSE);
  else if (m_nComboMode & GXCOMBO_ZEROBASED) sel = ParseIndex(value);
  else if (m_nComboMode & GXCOMBO_ONEBASED) sel = ParseIndex(value) > 0 ? ParseIndex(value) - 1 : -1;
  else sel = FindStringInChoiceList(item, value, s.GetChoiceList(), FALSE);
  // An index outside the list selects nothing here; DropDown then falls back to the first item.
  if (sel >= 0 && sel < pList->GetCount()) pList->SetCurSel(sel);
}

// In the grid's client coordinates: right under the cell and as wide, with the height as an upper
// limit that DropDown may shrink. Without grid parameters it is 100, and a negative setting counts
// as 0.
void CGXComboBox::GetDropDownRect(RECT& out, const RECT& rectCell) {
  CGXGridParam* p = m_pGrid->GetParam();
  const int height = p ? std::max(0, p->m_nDropDownHeight) : 100;
  out = CRect(rectCell.left, rectCell.bottom, rectCell.right, rectCell.bottom + height);
}

void CGXComboBox::DropDown(BOOL bShow) {
  if (!bShow) {
    if (IsDroppedDown()) OnListClose(IsActive());
    return;
  }
  if (IsDroppedDown() || !IsInit()) return;
  CWnd* gw = m_pGrid->GridWnd();
  if (!gw || !gw->m_hWnd) return;
  const CGXStyle style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  // The base class's rectangle is used because this class's GetCellRect leaves out the button, and
  // the list is to span the whole cell.
  CRect cell = CGXControl::GetCellRect(m_nRow, m_nCol, nullptr, &style);
  CRect cellScreen = cell;
  gw->ClientToScreen(&cellScreen);
  // the work area of the monitor that holds the cell
  const CRect work(quilex::user::WorkAreaOf(cellScreen));

  // The last popup's message handler has ended by now, so its object can be deleted.
  m_pClosedWnd.reset();
  // Held locally until all is ready: the early returns below destroy a half-built popup, and the
  // cell does not count it as its own yet.
  std::unique_ptr<CGXGridCombo> drop(CreateDropDownWnd(gw, CRect(0, 0, 1, 1)));
  if (!drop) return;
  CListBox* list = CreateListBox(drop.get(), m_nListBoxID);
  if (!list) return;
  drop->m_pChildWnd.reset(list);
  // the list's font: the cell's at the grid's zoom
  LOGFONT lf{};
  CGXFont f(style.GetFont());
  f.GetLogFontZoomed(lf, m_pGrid->GetZoom());
  m_font.DeleteObject();
  // The font is a member because the list box stores only its handle and does not keep a copy.
  if (m_font.CreateFontIndirect(&lf)) list->SetFont(&m_font, FALSE);
  // the cell's colours, black on white while the grid prints so
  CGXProperties* props = m_pGrid->GetParam() ? m_pGrid->GetParam()->GetProperties() : nullptr;
  if (props && props->GetBlackWhite()) drop->SetColors(RGB(0, 0, 0), RGB(255, 255, 255));
  else drop->SetColors(style.GetTextColor(), style.GetInterior().GetColor());
  InitListBox(list);

  CRect r;
  GetDropDownRect(r, cell);
  gw->ClientToScreen(&r);
  // GetItemHeight returns -1 on an error, and the height is multiplied below.
  const int itemH = std::max(1, list->GetItemHeight(0));
  // every item shows whole (an item may be higher than the cell's font)
  const int textH = std::max(m_nTextHeight, itemH);
  // Half an item more than the rows need. Four items of 16 pixels want 4 * 16 + 8 = 72, so a limit
  // of 100 shrinks to 72; ten items want 168 and stay at 100 with the scroll bar.
  const int want = list->GetCount() * textH + itemH / 2;
  if (want < r.Height()) {
    r.bottom = r.top + want;
    list->ModifyStyle(WS_VSCROLL, 0, SWP_FRAMECHANGED);  // every item shows: no scroll bar
  }
  // A list wider than its cell is moved left until their right edges meet: 200 over a cell of 80
  // moves by 120. At equal widths the move is 0.
  if (r.right > work.right) r.OffsetRect(-(r.Width() - cellScreen.Width()), 0);
  // No room below: moving up by both heights puts the list's bottom on the cell's top edge.
  if (r.bottom > work.bottom) r.OffsetRect(0, -(r.Height() + cellScreen.Height()));
  // Whatever still sticks out after both moves is cut off.
  r.IntersectRect(&r, &work);

  GXSetPopupFlag(TRUE);
  ::SetWindowPos(drop->m_hWnd, HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  CRect client;
  drop->GetClientRect(&client);
  list->MoveWindow(&client);
  // Handed over before the list takes the focus, so code that runs on the focus change finds the
  // popup in place.
  m_pDropDownWnd = std::move(drop);
  list->SetFocus();
  // Nothing matched: the first item is selected, so the arrow keys have a place to start and Enter
  // accepts that item.
  if (list->GetCurSel() < 0 && list->GetCount() > 0) list->SetCurSel(0);
  if (list->GetCurSel() >= 0) list->SetTopIndex(list->GetCurSel());
  GXSetPopupFlag(FALSE);
}

void CGXComboBox::DestroyDropDown() {
  if (m_pDropDownWnd) DestroyDropDownWnd(m_pDropDownWnd.get());
}

void CGXComboBox::SetValueFromListBox(CListBox* pList) {
  int sel = pList->GetCurSel();
  if (sel < 0) return;
  CString text;
  // the index modes that show the number write it; the modes that show
  // the item (also with a stored index) write the item's text
  if (m_nComboMode & GXCOMBO_DISPLAYCHOICE) pList->GetText(sel, text);
  else if (m_nComboMode & GXCOMBO_ZEROBASED) text.Format("%d", sel);
  else if (m_nComboMode & GXCOMBO_ONEBASED) text.Format("%d", sel + 1);
  else pList->GetText(sel, text);
  // Before the text is set, not after: activating a cell that shows items loads m_strText from the
  // stored value and would overwrite the pick.
  if (!m_bActive) SetActive(TRUE);
  SetEditText(text);
  SetModify(TRUE);
  if (!UsesEditWindow()) Refresh();
}

void CGXComboBox::OnListAccept() {
  if (!IsDroppedDown()) return;
  // The pick has to be read while the list still exists. In a read-only cell the list can be
  // opened by code and looked through, but nothing is taken from it.
  if (!IsReadOnly()) SetValueFromListBox(GetListBox());
  DestroyDropDown();
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  FocusEditor();
}

void CGXComboBox::OnListClose(BOOL bStayActive) {
  if (!IsDroppedDown()) return;
  // closed from the list itself (Esc, Alt+Down) while the grid is active:
  // the items picked there stay, and so does the editing
  CWnd* focus = CWnd::GetFocus();
  // Has to be asked before the list is destroyed, as the focus moves on with it.
  if (focus && focus == GetListBox() && m_pGrid->IsGridActive()) bStayActive = TRUE;
  GXSetPopupFlag(TRUE);
  DestroyDropDown();
  GXSetPopupFlag(FALSE);
  if (bStayActive && GetModify()) m_pGrid->OnModifyCell(m_nRow, m_nCol);
  if (!bStayActive) {
    // the edit is dropped: the cell shows its stored value again
    SetActive(FALSE);
    SetModify(FALSE);
    // A null value makes the edit window take the text from the cell again.
    if (UsesEditWindow()) SetValue(nullptr);
    else m_strText = m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol);
  }
  Refresh();
  FocusEditor();
}

// Comes at key-up in the open list, so the cell follows the arrow keys. The pick is an edit like
// typed text and is not stored yet.
void CGXComboBox::OnListSelChange() {
  if (!IsDroppedDown() || IsReadOnly()) return;
  SetValueFromListBox(GetListBox());
  OnModifyCell();
}

// Gives the focus window in pFocus and tells whether it lies outside the list, the grid and the
// grid's children. No focus window, as when another program is in front, counts as outside.
BOOL CGXComboBox::FocusLeftCell(CWnd*& pFocus) {
  pFocus = CWnd::GetFocus();
  CWnd* gw = m_pGrid->GridWnd();
  if (pFocus && (pFocus == m_pDropDownWnd.get() || pFocus == GetListBox())) return FALSE;
  return !(pFocus && gw && (pFocus == gw || gw->IsChild(pFocus)));
}

void CGXComboBox::OnListKillFocus() {
  CWnd* focus = nullptr;
  if (!IsDroppedDown() || !FocusLeftCell(focus)) return;
  OnListClose(FALSE);  // the focus went elsewhere: the list closes
  // OnListClose ends by pulling the focus into the grid, so it is given back to the window the
  // user chose.
  if (focus && focus->m_hWnd) focus->SetFocus();
}

// ---- keys and mouse ----

BOOL CGXComboBox::ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt, UINT flags) {
  BOOL altDown = (nMessage == WM_SYSKEYDOWN && nChar == VK_DOWN) || (nMessage == WM_KEYDOWN && nChar == VK_F4);
  if (altDown && IsInit()) {
    if (!m_bActive) {
      // FALSE leaves the key unhandled, so others may still use it.
      if (IsReadOnly() || !OnStartEditing()) return FALSE;
      SetActive(TRUE);
      Refresh();  // the edit window shows over the cell
    }
    // Pending painting is finished before the list covers part of the grid.
    m_pGrid->UpdateWindow();
    DropDown(TRUE);
    return TRUE;
  }
  if (nMessage == WM_CHAR && nChar >= 32 && IsInit() && !UsesEditWindow()) {
    // in the modes bound to the list, a typed text must start an item
    CString next = (m_bActive ? m_strText : CString()) + (char)nChar;
    if (!ValidateString(next)) {
      ::MessageBeep((UINT)-1);
      // The refused character counts as handled, so the edit cell does not get to insert it.
      return TRUE;
    }
  }
  return CGXEditControl::ProcessKeys(pSender, nMessage, nChar, nRepCnt, flags);
}

BOOL CGXComboBox::MouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message, LRESULT* pResult) {
  if (!IsDroppedDown()) return CGXEditControl::MouseActivate(pDesktopWnd, nHitTest, message, pResult);
  // The click that closes the list is swallowed; passed on to the drop-down button it would open
  // the list again.
  if (pResult) *pResult = MA_ACTIVATEANDEAT;
  OnListClose(TRUE);
  return TRUE;
}

void CGXComboBox::OnGridScroll(const MSG* pMsg) {
  // The popup stands at a fixed place on the screen and would no longer lie under its cell. The
  // edit is kept.
  if (pMsg && (pMsg->message == WM_VSCROLL || pMsg->message == WM_HSCROLL) && IsDroppedDown()) OnListClose(TRUE);
  CGXEditControl::OnGridScroll(pMsg);
}

void CGXComboBox::OnClickedButton() {
  if (!m_bActive) {
    if (IsReadOnly() || !OnStartEditing()) return;
    SetActive(TRUE);
    Refresh();
  }
  m_pGrid->UpdateWindow();
  // A second click on the button closes the list again.
  DropDown(!IsDroppedDown());
  m_pGrid->OnClickedButtonRowCol(m_nRow, m_nCol);
}

// ---- check-list combo ----

IMPLEMENT_DYNAMIC(CGXCheckListComboBox, CGXComboBox)

LRESULT CGXCheckListComboLBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* owner = GetParent();
  HWND hOwner = owner ? owner->m_hWnd : nullptr;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: m_bKeyDown = TRUE; break;
    case WM_KEYUP:
      // Escape accepts here as well: the checks set so far are kept, where the plain list would
      // close without taking the pick.
      if (m_bKeyDown && (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB))
        ::PostMessage(hOwner, GXM_LISTACCEPT, wParam == VK_TAB, 0);
      m_bKeyDown = FALSE;
      break;
    case WM_SYSKEYUP:
      if (m_bKeyDown && wParam == VK_DOWN) {
        ::PostMessage(hOwner, GXM_LISTACCEPT, 0, 0);
        return 0;
      }
      break;
    case WM_KILLFOCUS: ::PostMessage(hOwner, GXM_LISTKILLFOCUS, 0, 0); break;
  }
  return CCheckListBox::WindowProc(message, wParam, lParam);
}

namespace {
// the stored bit set: unsigned 32-bit; anything else reads as no checks
DWORD ReadBits(const CString& value) {
  const char* s = value;
  while (*s == ' ') ++s;
  // A sign or a letter makes the value no bit set at all, so "-1" checks nothing.
  if (*s < '0' || *s > '9') return 0;
  unsigned long long v = std::strtoull(s, nullptr, 10);
  // strtoull returns its largest value on overflow, so numbers of any length end here as 0.
  return v > 0xFFFFFFFFull ? 0 : (DWORD)v;
}
}  // namespace

BOOL CGXCheckListComboBox::GetControlText(CString& str, DWORD, DWORD, LPCTSTR, const CGXStyle& style) {
  str.Empty();
  // The first line of the choice list is the cell's caption and not an item to check; InitListBox
  // leaves it out of the list.
  if (style.Has(CGXStyle::incChoiceList)) GetChoiceListItem(str, style.GetChoiceList(), 0);
  return TRUE;
}

BOOL CGXCheckListComboBox::ProcessKeys(CWnd*, UINT nMessage, UINT nChar, UINT, UINT) {
  BOOL open = (nMessage == WM_SYSKEYDOWN && nChar == VK_DOWN) || (nMessage == WM_KEYDOWN && nChar == VK_F4);
  if (!open || !IsInit() || IsReadOnly() || !OnStartEditing()) return FALSE;
  DropDown(TRUE);
  return TRUE;
}

void CGXCheckListComboBox::OnClickedButton() {
  if (IsDroppedDown()) {
    // The second click keeps the checks, as Enter does.
    OnListAccept();
  } else if (!IsReadOnly() && OnStartEditing()) {
    DropDown(TRUE);
  }
  m_pGrid->OnClickedButtonRowCol(m_nRow, m_nCol);
}

CListBox* CGXCheckListComboBox::CreateListBox(CWnd* pDropDownWnd, UINT nID) {
  auto list = std::make_unique<CGXCheckListComboLBox>(this);
  if (!list->Create(WS_CHILD | WS_VISIBLE | ListBoxStyle(), CRect(0, 0, 1, 1), pDropDownWnd, nID)) return nullptr;
  return list.release();
}

void CGXCheckListComboBox::InitListBox(CListBox* pList) {
  auto* list = static_cast<CCheckListBox*>(pList);
  const CGXStyle& s = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  m_nItemCount = 0;
  if (s.Has(CGXStyle::incChoiceList))
    GXForEachChoiceLine(s.GetChoiceList(), [&](int i, const char* p, int len) {
      if (i > 0) {
        list->AddString(CString(p, len));
        // items past the 32 bits of the value show unchecked and stay so
        if (m_nItemCount >= kMaxItems) list->Enable(m_nItemCount, FALSE);
        // Counts the rows added, so a row's index is its choice line less 1.
        ++m_nItemCount;
      }
      return true;
    });
  DWORD bits = ReadBits(s.GetValue());
  for (int i = 0; i < m_nItemCount && i < kMaxItems; ++i) list->SetCheck(i, (bits >> i) & 1 ? 1 : 0);
}

void CGXCheckListComboBox::SetValueFromListBox(CListBox* pList) {
  auto* list = static_cast<CCheckListBox*>(pList);
  DWORD old = ReadBits(m_pGrid->LookupStyleRowCol(m_nRow, m_nCol).GetValue()), bits = 0;
  for (int i = 0; i < m_nItemCount && i < kMaxItems; ++i)
    if (list->GetCheck(i) == 1) bits |= 1u << i;
  // An unchanged set is not written, so opening and closing the list leaves the cell alone.
  if (bits == old) return;
  CString v;
  // With no checks v stays empty, so the cell is stored as empty and not as 0.
  if (bits) v.Format("%lu", (unsigned long)bits);
  m_pGrid->SetValueRange(CGXCellRange(m_nRow, m_nCol), v, 0, GX_UPDATENOW);
}

void CGXCheckListComboBox::OnListAccept() {
  if (!IsDroppedDown()) return;
  if (!IsReadOnly()) SetValueFromListBox(GetListBox());
  DestroyDropDown();
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  // The value is in the grid already, so no edit is left for StoreEdit to write.
  m_bModified = FALSE;
  Refresh();
  if (CWnd* gw = m_pGrid->GridWnd()) gw->SetFocus();
}

void CGXCheckListComboBox::OnListKillFocus() {
  CWnd* focus = nullptr;
  if (!IsDroppedDown() || !FocusLeftCell(focus)) return;
  // The plain combo box drops its edit at this point.
  OnListAccept();  // the checks are kept
  // OnListAccept has moved the focus to the grid, so it goes back to the window that had taken it.
  if (focus && focus->m_hWnd) focus->SetFocus();
}
