// Small controls of the chart editing dialogs.
#include <chart/wkgcontrols.h>
#include <platform/commdlg.h>
#include <platform/gdi.h>

#include <cstring>
#include <string>

// Implements a colour button that paints itself, a combo box and a drag-sortable list whose
// entries carry item data, and a tooltip control. The combo and the list share one move routine,
// which takes the text and the data out of an entry, deletes it and inserts it again. The list
// reports a move by drag or Shift+arrow to its parent first and then moves its own row, so the
// parent sees the indexes as they were before the move. Both treat the list's last row as fixed:
// it is not moved, and nothing lands below it.
BEGIN_MESSAGE_MAP(WKSwatchButton, CButton)
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

void WKSwatchButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  // Without a DC there is nothing to paint on.
  if (!dis || !dis->hDC) return;
  HBRUSH brush = ::CreateSolidBrush(m_crColor);
  HGDIOBJ old = ::SelectObject(dis->hDC, brush);
  const RECT& r = dis->rcItem;
  ::Rectangle(dis->hDC, r.left, r.top, r.right, r.bottom);
  ::SelectObject(dis->hDC, old);
  ::DeleteObject(brush);
}

// Returns 1 only when a colour was accepted; on cancel the old colour stays and nothing is
// repainted. The owner is repainted as well as the button.
int WKSwatchButton::ChooseColour(CWnd* owner) {
  CColorDialog dlg(m_crColor, 0, owner);
  if (dlg.DoModal() != IDOK) return 0;
  m_crColor = dlg.GetColor();
  if (owner) owner->Invalidate(TRUE);
  if (m_hWnd) Invalidate(TRUE);
  return 1;
}

// ---- WKGComboBox --------------------------------------------------------------------------------

namespace {
// The shared moves of the combo and the order list, on their messages.
template <class Box>
void MoveEntry(Box& box, int from, int to, UINT getText, UINT getLen, UINT getData, UINT del, UINT insert,
               UINT setData) {
  // `to` is the gap before the row of that index, counted while the entry is still in place.
  if (from == to || !box.m_hWnd) return;
  // An index that is out of range gives a negative length, so the function leaves before anything
  // is deleted.
  const LRESULT len = box.SendMessage(getLen, (WPARAM)from);
  if (len < 0) return;
  std::string text((size_t)len + 1, '\0');
  box.SendMessage(getText, (WPARAM)from, (LPARAM)text.data());
  // The reported length may exceed the real one, so the string is cut at its terminator.
  text.resize(std::strlen(text.c_str()));
  // The data must be read before the delete, which discards it together with the row.
  const LRESULT data = box.SendMessage(getData, (WPARAM)from);
  box.SendMessage(del, (WPARAM)from);
  // Deleting a row above the gap shifts the gap up by one: moving 2 to 5 inserts at 4, while
  // moving 5 to 2 inserts at 2.
  const int at = from < to ? to - 1 : to;
  const LRESULT put = box.SendMessage(insert, (WPARAM)at, (LPARAM)text.c_str());
  // The data goes to the index the box reports, and only if the insert worked.
  if (put >= 0) box.SendMessage(setData, (WPARAM)put, (LPARAM)data);
}
}  // namespace

// A text already in the box is refused, so entries stay distinct; giving an entry its present text
// also returns false. Box entries cannot be edited in place, hence the delete and insert with the
// data carried over.
bool WKGComboBox::RenameItem(int index, const char* text) {
  if (!m_hWnd || index < 0 || index >= GetCount() || FindStringExact(-1, text) >= 0) return false;
  const DWORD_PTR data = GetItemData(index);
  DeleteString((UINT)index);
  const int at = InsertString(index, text);
  if (at >= 0) SetItemData(at, data);
  return true;
}

void WKGComboBox::MoveItem(int from, int to) {
  MoveEntry(*this, from, to, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETITEMDATA, CB_DELETESTRING, CB_INSERTSTRING,
            CB_SETITEMDATA);
}

// Changes every entry that holds the old value, unlike the list box version, which stops at the
// first.
void WKGComboBox::ReplaceItemData(DWORD_PTR old, DWORD_PTR now) {
  for (int i = 0; m_hWnd && i < GetCount(); ++i)
    if (GetItemData(i) == old) SetItemData(i, now);
}

// Falls back to row 0 when no entry matches and returns 0 then too, so the result does not tell a
// miss from a match in the first row. It is -1 only without a window or a count.
int WKGComboBox::SelectByData(DWORD_PTR data) {
  const int n = m_hWnd ? GetCount() : -1;
  if (n < 0) return -1;
  for (int i = 0; i < n; ++i)
    if (GetItemData(i) == data) return SetCurSel(i), i;
  SetCurSel(0);
  return 0;
}

// For boxes whose item data points to a record that begins with an int key. Null and -1 are
// skipped because they are not addresses; any other value is dereferenced, so the records must
// outlive their entries.
int WKGComboBox::SelectByKey(int key) {
  const int n = m_hWnd ? GetCount() : -1;
  if (n < 0) return -1;
  for (int i = 0; i < n; ++i) {
    auto* record = reinterpret_cast<const int*>(GetItemData(i));
    if (record && record != reinterpret_cast<const int*>(-1) && *record == key) return SetCurSel(i), i;
  }
  SetCurSel(0);
  return 0;
}

// Removes the first match only.
void WKGComboBox::DeleteItemByData(DWORD_PTR data) {
  for (int i = 0; m_hWnd && i < GetCount(); ++i)
    if (GetItemData(i) == data) {
      DeleteString((UINT)i);
      return;
    }
}

// -1 stands for no selection, so it should not be used as the data of an entry.
DWORD_PTR WKGComboBox::GetSelectedData() {
  const int sel = m_hWnd ? GetCurSel() : -1;
  return sel < 0 ? (DWORD_PTR)-1 : GetItemData(sel);
}

// AddString may sort the entry into place, so the data is set at the index it returns.
int WKGComboBox::AddItem(const char* text, DWORD_PTR data) {
  const int at = AddString(text);
  if (at >= 0) SetItemData(at, data);
  return at;
}

// ---- WKGDragListBox -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(WKGDragListBox, CDragListBox)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void WKGDragListBox::Dropped(int src, CPoint pt) {
  // TRUE lets the list scroll while the point is outside it; a point on no item gives -1.
  const int dest = ItemFromPt(pt, TRUE);
  const int last = GetCount() - 1;
  // Gaps `src` and `src + 1` both leave the row where it is, and the last row may not be dragged.
  // A drop on the last row inserts above it.
  if (dest == src || dest < 0 || dest == src + 1 || src == last) return;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_WIZ_MOVECOMPONENT, (WPARAM)src, (LPARAM)dest);
  MoveItem(src, dest);
  // Selects the row where MoveEntry put it, with the same shift by one for a downward move.
  SetCurSel(src < dest ? dest - 1 : dest);
}

void WKGDragListBox::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (::GetKeyState(VK_SHIFT) < 0) {
    const int sel = GetCurSel(), n = GetCount();
    CWnd* parent = GetParent();
    // The first row has nothing above it, and the last row is fixed.
    if (vk == VK_UP && sel > 0 && sel < n - 1) {
      if (parent) parent->SendMessage(WM_WIZ_MOVECOMPONENT, (WPARAM)sel, (LPARAM)(sel - 1));
      MoveItem(sel, sel - 1);
      // The selection is left on the old index on purpose: the base class handles the arrow key
      // below and moves it by one onto the moved row. With row 3 moved up to 2, the key takes the
      // selection from 3 to 2.
      SetCurSel(sel);
    } else if (vk == VK_DOWN && sel >= 0 && sel < n - 2) {
      // Moving down by one means the gap after the next row, so `sel + 2`: row 3 goes to gap 5 and
      // lands at 4. The limit `n - 2` keeps it above the last row.
      if (parent) parent->SendMessage(WM_WIZ_MOVECOMPONENT, (WPARAM)sel, (LPARAM)(sel + 2));
      MoveItem(sel, sel + 2);
      SetCurSel(sel);
    }
  }
  CDragListBox::OnKeyDown(vk, repeat, flags);
}

void WKGDragListBox::MoveItem(int from, int to) {
  MoveEntry(*this, from, to, LB_GETTEXT, LB_GETTEXTLEN, LB_GETITEMDATA, LB_DELETESTRING, LB_INSERTSTRING,
            LB_SETITEMDATA);
}

void WKGDragListBox::ReplaceItemData(DWORD_PTR old, DWORD_PTR now) {
  for (int i = 0; m_hWnd && i < GetCount(); ++i)
    if (GetItemData(i) == old) {
      SetItemData(i, now);
      return;
    }
}

void WKGDragListBox::DeleteItemByData(DWORD_PTR data) {
  for (int i = 0; m_hWnd && i < GetCount(); ++i)
    if (GetItemData(i) == data) {
      DeleteString((UINT)i);
      return;
    }
}

DWORD_PTR WKGDragListBox::GetSelectedData() {
  const int sel = m_hWnd ? GetCurSel() : -1;
  return sel < 0 ? (DWORD_PTR)-1 : GetItemData(sel);
}

bool WKGDragListBox::RenameItem(int index, const char* text) {
  // The last row is fixed and cannot be renamed either; duplicates are refused as in the combo.
  if (!m_hWnd || index < 0 || index >= GetCount() - 1 || FindStringExact(-1, text) >= 0) return false;
  const DWORD_PTR data = GetItemData(index);
  DeleteString((UINT)index);
  const int at = InsertString(index, text);
  if (at >= 0) SetItemData(at, data);
  return true;
}

int WKGDragListBox::AddItem(const char* text, DWORD_PTR data) {
  // Index -1 appends without sorting, so the new entry becomes the last row, the one that moves
  // and renames leave alone.
  const int at = InsertString(-1, text);
  if (at >= 0) SetItemData(at, data);
  return at;
}

// ---- WKGToolTipCtrl -----------------------------------------------------------------------------

BOOL WKGToolTipCtrl::AddToolRect(CWnd* window, const char* text, const RECT* rect, UINT_PTR id) {
  // Registers an area of `window` rather than a child control; `rect` is in the window's client
  // coordinates, and `id` tells the areas of one window apart.
  if (!m_hWnd || !window) return FALSE;
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  // TTF_SUBCLASS makes the tooltip watch the window's mouse messages itself, so no relaying is
  // needed.
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = window->m_hWnd;
  ti.uId = id;
  if (rect) ti.rect = *rect;
  ti.lpszText = const_cast<char*>(text);
  return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL WKGToolTipCtrl::AddTool(CWnd* window, const char* text) {
  if (!m_hWnd || !window || !window->m_hWnd) return FALSE;
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  // With TTF_IDISHWND the tool is a whole control: `uId` holds its window handle, no rectangle is
  // needed, and `hwnd` names the parent.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(window->m_hWnd);
  ti.uId = (UINT_PTR)window->m_hWnd;
  // The module is used when `text` is a string resource id instead of a pointer.
  ti.hinst = AfxGetResourceHandle();
  ti.lpszText = const_cast<char*>(text);
  return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}
