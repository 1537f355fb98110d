// Small controls of the chart editing dialogs and the wizard: the colour
// swatch, combo and drag lists keyed by item data, and tool tips.
#pragma once

#include <platform/barctrls.h>
#include <platform/combobox.h>
#include <platform/controls.h>

// An owner-drawn button that shows one colour, set directly by its owner.
class WKSwatchButton : public CButton {
 public:
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  // The colour dialog opened with the swatch's colour; on OK the swatch takes
  // the colour chosen and the owner repaints.  Returns whether it changed.
  int ChooseColour(CWnd* owner);
  COLORREF m_crColor = 0;
  DECLARE_MESSAGE_MAP()
};

// Sent by the wizard's order list to its parent when an entry moves:
// wParam the entry's index, lParam the index it goes before.
#define WM_WIZ_MOVECOMPONENT 0x409

// A combo box whose items carry pointers or codes as item data, renamed,
// moved and found by that data.
class WKGComboBox : public CComboBox {
 public:
  // Fails for an index outside the list or a text already listed (case
  // ignored); otherwise the item gets the text and keeps its data.
  virtual bool RenameItem(int index, const char* text);
  // Takes the item out and puts it before the item now at `to`.
  virtual void MoveItem(int from, int to);
  // Every item holding `old` gets `now`.
  virtual void ReplaceItemData(DWORD_PTR old, DWORD_PTR now);
  // Selects the item whose data points at a record starting with `key`.
  virtual int SelectByKey(int key);
  virtual void DeleteItemByData(DWORD_PTR data);
  // The selected item's data; -1 when nothing is selected.
  virtual DWORD_PTR GetSelectedData();
  // Selects the first item holding `data` (item 0 when none does); -1 when
  // the list cannot be read.
  int SelectByData(DWORD_PTR data);
  int AddItem(const char* text, DWORD_PTR data);
};

// The wizard's component order list: a drag list whose last entry is a blank
// end mark.  Drops and Shift+arrow keys move entries and tell the parent.
class WKGDragListBox : public CDragListBox {
 public:
  void Dropped(int nSrcIndex, CPoint pt) override;
  virtual void MoveItem(int from, int to);
  // Only the first item holding `old` gets `now`.
  virtual void ReplaceItemData(DWORD_PTR old, DWORD_PTR now);
  virtual void DeleteItemByData(DWORD_PTR data);
  virtual DWORD_PTR GetSelectedData();
  // As the combo's, and the end mark cannot be renamed.
  virtual bool RenameItem(int index, const char* text);
  int AddItem(const char* text, DWORD_PTR data);
  afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};

// Tool tips for controls.
class WKGToolTipCtrl : public CToolTipCtrl {
 public:
  // A tool over `rect` of `window`, known by `id`.
  virtual BOOL AddToolRect(CWnd* window, const char* text, const RECT* rect, UINT_PTR id);
  // A tool that is the whole window, owned by the window's parent.
  virtual BOOL AddTool(CWnd* window, const char* text);
};
