// The event and unit selection panels: the document's responses (one per
// trigger event) and units in display order, the shared selection, and
// automatic adding.
#pragma once

#include "ZylView.h"

#include <toolkit/lstbxedit.h>

class CEventSelView;
class CUnitSelView;

// The panels' list editors: moving a line exchanges two ordinals, deleting
// removes the definitions, New runs the add dialog and editing the edit
// dialog (nothing is typed into the lines).
class CEventsLBEdit : public SECListBoxEditor {
 public:
  explicit CEventsLBEdit(CEventSelView* view) : m_pView(view) {}
  void OnItemMoved(int nOldIndex, int nNewIndex, CString strText) override;
  BOOL CanDeleteItem(int nIndex, CString strText) override;
  void OnNewItem() override;
  void DeleteSelected() override;
  void EditItem(int nIndex, BOOL bNewLine, LPCTSTR lpszInitial) override;
  CEventSelView* m_pView;
};

class CUnitsLBEdit : public SECListBoxEditor {
 public:
  explicit CUnitsLBEdit(CUnitSelView* view) : m_pView(view) {}
  void OnItemMoved(int nOldIndex, int nNewIndex, CString strText) override;
  BOOL CanDeleteItem(int nIndex, CString strText) override;
  void OnNewItem() override;
  void DeleteSelected() override;
  void EditItem(int nIndex, BOOL bNewLine, LPCTSTR lpszInitial) override;
  CUnitSelView* m_pView;
};

class CSelectionPanel : public CPopupParamView {
  DECLARE_DYNAMIC(CSelectionPanel)
 protected:
  CSelectionPanel(UINT nIDTemplate, UINT nListId, const char* caption, const char* editorCaption, LPARAM listHint,
                  LPARAM selectionHint);

 public:
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  void SetCaption() override;
  CListBox* List();
  virtual SECListBoxEditor& Editor() = 0;

  // Fills the list in display order (item data: list positions).
  virtual void Fill() = 0;
  // The selection of the list becomes the application's selection.
  virtual void Select() = 0;
  virtual void UpdateCount() = 0;
  // The hints: the list changed (refill), the selection changed, auto-add.
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  virtual bool IsListHint(LPARAM lHint) const { return lHint == m_nListHint; }
  virtual void AfterFill() {}
  virtual int SelectedOrdinal() = 0;
  virtual void SyncAutoAdd() = 0;
  void ShowSelection(int ordinal);

  UINT m_nListId;
  const char* m_pszCaption;
  const char* m_pszEditorCaption;
  LPARAM m_nListHint, m_nSelectionHint;
  int m_bAutoAdd = 1;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSelChange();
  DECLARE_MESSAGE_MAP()
};

class CEventSelView : public CSelectionPanel {
  DECLARE_DYNCREATE(CEventSelView)
 public:
  CEventSelView();
  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void Fill() override;
  void Select() override;
  void UpdateCount() override;
  bool IsListHint(LPARAM lHint) const override;
  void AfterFill() override;
  int SelectedOrdinal() override;
  void SyncAutoAdd() override;
  SECListBoxEditor& Editor() override { return m_editor; }

  CEventsLBEdit m_editor{this};

  afx_msg void OnAutoAdd();
  afx_msg void OnIndivEvents();
  DECLARE_MESSAGE_MAP()
};

class CUnitSelView : public CSelectionPanel {
  DECLARE_DYNCREATE(CUnitSelView)
 public:
  CUnitSelView();
  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void Fill() override;
  void Select() override;
  void UpdateCount() override;
  int SelectedOrdinal() override;
  void SyncAutoAdd() override;
  SECListBoxEditor& Editor() override { return m_editor; }

  CUnitsLBEdit m_editor{this};
  int m_bAutoReorder = 0;

  afx_msg void OnAutoAdd();
  afx_msg void OnAutoReorder();
  DECLARE_MESSAGE_MAP()
};

// Whether the data source knows the names of its event channels (after
// connecting or opening a file).
bool SourceHasEventNames();
