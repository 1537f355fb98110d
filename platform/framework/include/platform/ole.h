// The OLE names the frames and documents touch.  No OLE document server,
// in-place item or OLE control is hosted: an OLE document holds no items,
// none is ever in-place active, and creating a control fails cleanly.
// See platform/framework/RULES.md.
#pragma once

#include <platform/framework.h>

#define OLEIVERB_PRIMARY 0
#define OLEIVERB_SHOW (-1)
#define OLEIVERB_OPEN (-2)
#define OLEIVERB_HIDE (-3)
#define OLEIVERB_UIACTIVATE (-4)
#define OLEIVERB_INPLACEACTIVATE (-5)

class COleClientItem;

// A document that could hold OLE items: it holds none.
class COleDocument : public CDocument {
  DECLARE_DYNAMIC(COleDocument)
 public:
  COleDocument();
  ~COleDocument() override;
  // The item in-place active in pWndContainer's frame: none.
  virtual COleClientItem* GetInPlaceActiveItem(CWnd* pWnd);
  POSITION GetStartPosition() const { return nullptr; }
  COleClientItem* GetNextClientItem(POSITION& pos) const;
  BOOL HasBlankItems() const { return FALSE; }
};

// An OLE item: never made by the programs; the states a caller asks for
// answer "empty".
class COleClientItem : public CCmdTarget {
  DECLARE_DYNAMIC(COleClientItem)
 public:
  enum ItemState { emptyState, loadedState, openState, activeState, activeUIState };
  explicit COleClientItem(COleDocument* pContainerDoc = nullptr);
  ~COleClientItem() override;
  ItemState GetItemState() const { return emptyState; }
  BOOL IsInPlaceActive() const { return FALSE; }
  COleDocument* GetDocument() const { return m_pDocument; }
  CView* GetActiveView() const { return nullptr; }
  // Activation of an item that holds nothing: FALSE.
  BOOL DoVerb(LONG nVerb, CView* pView, LPMSG lpMsg = nullptr);
  void Close() {}
  void Deactivate() {}
  void DeactivateUI() {}

 private:
  COleDocument* m_pDocument;
};

// The OLE-control site manager: there are no controls, so no site.
class COccManager {
 public:
  virtual ~COccManager() = default;
  // Dialog templates never hold OLE controls: the template is used as it is.
  virtual const void* PreCreateDialog(void* pOccDialogInfo, const void* pOrigTemplate);
  virtual void PostCreateDialog(void* pOccDialogInfo) {}
  virtual BOOL IsDialogMessage(CWnd* pWndDlg, LPMSG lpMsg);
  virtual BOOL CreateDlgControls(CWnd* pWndParent, LPCTSTR lpszResourceName, void* pOccDialogInfo);
};
// The process's manager (never null).
COccManager* AFXAPI AfxGetOccManager();
