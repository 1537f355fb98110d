/*
 * Lets the framework's new, open and close steps run for a document that stores no data, and
 * leaves the question of saving to the view's file commands.
 */
#include "JornDoc.h"

#include "JornView.h"

IMPLEMENT_DYNCREATE(CJornDoc, CDocument)

BEGIN_MESSAGE_MAP(CJornDoc, CDocument)
END_MESSAGE_MAP()

BOOL CJornDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL CJornDoc::OnOpenDocument(LPCTSTR) {
  // Nothing is read: the view's start-up runs again when the frame updates.
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CJornDoc::SaveModified() {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    CView* v = GetNextView(pos);
    if (v && v->IsKindOf(RUNTIME_CLASS(CJornView))) {
      CJornView* view = static_cast<CJornView*>(v);
      // Before start-up has finished nothing is asked and the close or open goes on; after it, a
      // false QuerySave stops it.
      return !view->IsStarted() || view->Files().QuerySave();
    }
  }
  return TRUE;
}

void CJornDoc::Serialize(CArchive&) {}
