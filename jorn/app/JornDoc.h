// Jorn's document: it holds nothing.  Opening a file through the framework's
// routes (command line, recent files, a dropped file) reads nothing and makes
// the view start up again; *.jrn files are read by the view's Open command.
// Before such an open replaces the set, the view asks whether to save it,
// as its own Open does.
#pragma once

#include <platform/framework.h>

class CJornDoc : public CDocument {
  DECLARE_DYNCREATE(CJornDoc)
 public:
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  BOOL SaveModified() override;
  void Serialize(CArchive& ar) override;
  DECLARE_MESSAGE_MAP()
};
