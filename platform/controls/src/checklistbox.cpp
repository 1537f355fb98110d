// CCheckListBox: an owner-drawn list box whose items carry check boxes.  The
// check state and the enabled flag of an item live in the list box's state
// word of that item (LB_QX_SETITEMSTATE), so they move with the item.
#include <platform/combobox.h>

#include <algorithm>

namespace {
// Layout of an item's state word: bits 0 and 1 hold the check (0 clear, 1 checked, 2 undetermined)
// and bit 2 marks the item disabled. Code that writes one part has to keep the other.
constexpr UINT kCheckMask = 0x3;
constexpr UINT kDisabled = 0x4;
constexpr int kBox = 13;  // the check box's size
}  // namespace

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

BEGIN_MESSAGE_MAP(CCheckListBox, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The boxes are painted from WM_DRAWITEM, so the list must be owner-drawn in one of the two
  // ways. LBS_HASSTRINGS is added on the next line because DrawItem fetches the item's text from
  // the list.
  if (!(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) dwStyle |= LBS_OWNERDRAWFIXED;
  return CListBox::Create(dwStyle | LBS_HASSTRINGS, rect, pParentWnd, nID);
}

// A style other than these four is ignored, and the former one stays in force.
void CCheckListBox::SetCheckStyle(UINT nStyle) {
  if (nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_3STATE || nStyle == BS_AUTO3STATE)
    m_nStyle = nStyle;
}

void CCheckListBox::SetCheck(int nIndex, int nCheck) {
  const LRESULT s = SendMessage(LB_QX_GETITEMSTATE, (WPARAM)nIndex, 0);
  if (s == LB_ERR) return;
  if (nCheck == 2 && m_nStyle != BS_3STATE && m_nStyle != BS_AUTO3STATE) return;
  nCheck = std::clamp(nCheck, 0, 2);
  // Only the two check bits are replaced. A disabled, unchecked item has state 4; setting its
  // check to 1 gives (4 & ~3) | 1 = 5, so it stays disabled.
  SendMessage(LB_QX_SETITEMSTATE, (WPARAM)nIndex, (LPARAM)(((UINT)s & ~kCheckMask) | (UINT)nCheck));
}

int CCheckListBox::GetCheck(int nIndex) const {
  const LRESULT s = ::SendMessage(m_hWnd, LB_QX_GETITEMSTATE, (WPARAM)nIndex, 0);
  return s == LB_ERR ? 0 : (int)((UINT)s & kCheckMask);
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled) {
  const LRESULT s = SendMessage(LB_QX_GETITEMSTATE, (WPARAM)nIndex, 0);
  if (s == LB_ERR) return;
  const UINT v = bEnabled ? ((UINT)s & ~kDisabled) : ((UINT)s | kDisabled);
  SendMessage(LB_QX_SETITEMSTATE, (WPARAM)nIndex, (LPARAM)v);
}

// An index the list refuses counts as disabled, so callers need no separate test for it.
BOOL CCheckListBox::IsEnabled(int nIndex) const {
  const LRESULT s = ::SendMessage(m_hWnd, LB_QX_GETITEMSTATE, (WPARAM)nIndex, 0);
  return s != LB_ERR && !((UINT)s & kDisabled);
}

int CCheckListBox::CalcMinimumItemHeight() const { return kBox + 2; }

// The box is centred in the row's height. For a row from 20 to 40 the offset is (20 - 13) / 2 = 3,
// so the box runs from 23 to 36. In a row lower than the box the offset is held at 0 and the box
// starts at the row's top.
RECT CCheckListBox::CheckRect(const RECT& item) const {
  const int top = item.top + std::max<int>(0, (item.bottom - item.top - kBox) / 2);
  return RECT{item.left + 1, top, item.left + 1 + kBox, top + kBox};
}

// This is the path for the user's clicks and keys. It tells the parent with CLBN_CHKCHANGE, while
// SetCheck called by the program sends nothing.
BOOL CCheckListBox::ToggleCheck(int nIndex) {
  if (nIndex < 0 || nIndex >= GetCount() || !IsEnabled(nIndex)) return FALSE;
  const int c = GetCheck(nIndex);
  int next;
  switch (m_nStyle) {
    case BS_AUTOCHECKBOX: next = c ? 0 : 1; break;
    // The check goes round 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: next = (c + 1) % 3; break;
    default: return FALSE;  // the program changes the checks of non-automatic boxes
  }
  SetCheck(nIndex, next);
  CWnd* parent = GetParent();
  if (parent)
    ::SendMessage(parent->m_hWnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE),
                  (LPARAM)(uintptr_t)HwndToValue(m_hWnd));
  return TRUE;
}

void CCheckListBox::OnLButtonDown(UINT nFlags, POINT point) {
  // A press on an item's box changes its check; the press also selects.
  BOOL outside = FALSE;
  // The hit test comes before Default(), because selecting the item can scroll the list and the
  // point would then lie on another row.
  const int i = (int)ItemFromPoint(CPoint(point.x, point.y), outside);
  bool onBox = false;
  if (!outside && i >= 0 && i < GetCount()) {
    RECT ir;
    GetItemRect(i, &ir);
    RECT box = CheckRect(ir);
    box.right += 1;
    // Only x is compared, as ItemFromPoint has already settled the row. With ir.left at 0 the box
    // spans 1 to 14 and box.right becomes 15, so the columns 0 to 14 count as the box.
    onBox = point.x >= ir.left && point.x < box.right;
  }
  Default();
  // The default handling notifies the parent of the selection, and its handler may destroy this
  // window; m_hWnd is tested for that.
  if (onBox && m_hWnd) ToggleCheck(i);
  (void)nFlags;
}

void CCheckListBox::OnLButtonDblClk(UINT nFlags, POINT point) {
  // A quick second press on the box counts as another press.
  OnLButtonDown(nFlags, point);
}

void CCheckListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_SPACE) {
    const bool multi = (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    const int i = multi ? GetCaretIndex() : GetCurSel();
    if (i >= 0) {
      if (multi) {
        // Space changes every selected item's box the way it changes the caret's.
        const int before = GetCheck(i);
        // Only the caret item goes through ToggleCheck, so the parent gets one CLBN_CHKCHANGE for
        // the whole group. Selected items that are disabled, or whose check differed from the
        // caret's, are left alone.
        if (ToggleCheck(i)) {
          const int after = GetCheck(i);
          for (int k = 0; k < GetCount(); ++k)
            if (k != i && GetSel(k) > 0 && IsEnabled(k) && GetCheck(k) == before) SetCheck(k, after);
        }
      } else {
        ToggleCheck(i);
      }
    }
    if (multi) return;  // Space would also change the selection
  }
  Default();
  (void)nRepCnt;
  (void)nFlags;
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == LB_SETITEMHEIGHT) {
    // Never lower than a check box needs.
    const int h = std::max<int>(LOWORD(lParam), CalcMinimumItemHeight());
    lParam = MAKELPARAM(h, 0);
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  // The same lower limit as for LB_SETITEMHEIGHT: 13 + 2 = 15 pixels.
  mis->itemHeight = std::max<UINT>(mis->itemHeight, (UINT)CalcMinimumItemHeight());
}

void CCheckListBox::PreDrawItem(LPDRAWITEMSTRUCT dis) {
  // An itemID of -1, as sent for the focus of an empty list, has no box to draw.
  if ((int)dis->itemID < 0) return;
  HDC dc = dis->hDC;
  const bool itemEnabled = IsEnabled((int)dis->itemID) && IsWindowEnabled();
  RECT box = CheckRect(dis->rcItem);
  HBRUSH bg = GetSysColorBrush(COLOR_WINDOW);
  // The strip behind the box is filled with the window colour, so the highlight of a selected item
  // begins only at the text. For a row starting at 0 the box ends at 14 and the text part starts
  // at 16.
  RECT left{dis->rcItem.left, dis->rcItem.top, box.right + 2, dis->rcItem.bottom};
  FillRect(dc, &left, bg);
  UINT state = DFCS_BUTTONCHECK;
  const int c = GetCheck((int)dis->itemID);
  if (c == 1) state |= DFCS_CHECKED;
  // This assigns instead of adding: the undetermined look needs the three-state button type in
  // place of the plain check box.
  if (c == 2) state = DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (!itemEnabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  // DrawItem receives a copy with the narrowed rectangle, so the list's own structure stays as it
  // came.
  DRAWITEMSTRUCT text = *dis;
  text.rcItem.left = box.right + 2;
  if (!itemEnabled) text.itemState |= ODS_DISABLED;
  DrawItem(&text);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  HDC dc = dis->hDC;
  const bool sel = (dis->itemState & ODS_SELECTED) != 0;
  RECT r = dis->rcItem;
  FillRect(dc, &r, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  CString text;
  if ((int)dis->itemID >= 0 && (GetStyle() & LBS_HASSTRINGS)) GetText((int)dis->itemID, text);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, GetSysColor((dis->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                         : sel                           ? COLOR_HIGHLIGHTTEXT
                                                                                         : COLOR_WINDOWTEXT));
  RECT tr = r;
  tr.left += 2;
  DrawText(dc, (LPCTSTR)text, text.GetLength(), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  if (dis->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM:
      if (lParam) PreDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      // The message is reported as handled, so the parent's own handler for it does not run.
      if (pResult) *pResult = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      if (lParam) MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      if (pResult) *pResult = TRUE;
      return TRUE;
    default: return CListBox::OnChildNotify(message, wParam, lParam, pResult);
  }
}
