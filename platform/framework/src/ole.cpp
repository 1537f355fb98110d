// The OLE names frames and documents touch, with nothing behind them: no
// in-place items and no OLE controls.
#include <platform/ole.h>

// Gives OLE callers fixed answers: a document reports no in-place or client item, a verb fails,
// dialog templates pass through unchanged, and control creation reports success without creating
// anything.
IMPLEMENT_DYNAMIC(COleDocument, CDocument)
IMPLEMENT_DYNAMIC(COleClientItem, CCmdTarget)

COleDocument::COleDocument() = default;
COleDocument::~COleDocument() = default;
COleClientItem* COleDocument::GetInPlaceActiveItem(CWnd*) { return nullptr; }
COleClientItem* COleDocument::GetNextClientItem(POSITION& pos) const {
  // The null position ends a caller's loop over the items at its first step.
  pos = nullptr;
  return nullptr;
}

COleClientItem::COleClientItem(COleDocument* pContainerDoc) : m_pDocument(pContainerDoc) {}
COleClientItem::~COleClientItem() = default;
BOOL COleClientItem::DoVerb(LONG, CView*, LPMSG) { return FALSE; }

const void* COccManager::PreCreateDialog(void*, const void* pOrigTemplate) { return pOrigTemplate; }
BOOL COccManager::IsDialogMessage(CWnd*, LPMSG) { return FALSE; }
BOOL COccManager::CreateDlgControls(CWnd*, LPCTSTR, void*) { return TRUE; }

COccManager* AFXAPI AfxGetOccManager() {
  static COccManager manager;
  return &manager;
}
