// Sorvane's document: the class library's document on the engine's
// document core (settings, definition lists, configuration file).
#pragma once

#include <platform/framework.h>

#include <sorvane/sorvane_doc.h>

#include <string>

// "Failed to open document." or "Failed to save document." with the cause
// the document core gave, in a message box.
void ReportConfigurationFailure(bool saving, const std::string& error);

class CSorvaneDoc : public CDocument, public quilex::sorvane::SorvaneDocCore {
  DECLARE_DYNCREATE(CSorvaneDoc)
 public:
  CSorvaneDoc();
  ~CSorvaneDoc() override;

  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
  BOOL IsModified() override { return SorvaneDocCore::m_bModified; }
  void SetModifiedFlag(BOOL bModified = TRUE) override { SorvaneDocCore::m_bModified = bModified != FALSE; }

  // Opens the nine frames of the default layout, docked at the left.
  void LayoutViews();
  // The Options command (Options dialog, then the setters).
  void OnOptions();

  DECLARE_MESSAGE_MAP()
};
