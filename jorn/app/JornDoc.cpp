#include "JornDoc.h"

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

void CJornDoc::Serialize(CArchive&) {}
