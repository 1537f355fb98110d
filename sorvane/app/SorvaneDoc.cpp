#include "SorvaneDoc.h"

#include "DockRequest.h"
#include "EventDlg.h"
#include "SorvaneApp.h"

#include <platform/msgbox.h>
#include <platform/views.h>

IMPLEMENT_DYNCREATE(CSorvaneDoc, CDocument)

BEGIN_MESSAGE_MAP(CSorvaneDoc, CDocument)
END_MESSAGE_MAP()

CSorvaneDoc::CSorvaneDoc() {
  CSorvaneApp* app = SorvaneApp();
  app->CloseAllDocuments();
  app->SetDocument(this);
  m_fnEventDialog = [this](quilex::sorvane::EventDialogData& data) { return RunEventDialog(this, data); };
  m_fnUnitDialog = [this](quilex::sorvane::UnitDialogData& data) { return RunUnitDialog(this, data); };
}

// The workers are stopped and the rings emptied (the core's destructor)
// before the definitions go.
CSorvaneDoc::~CSorvaneDoc() = default;

BOOL CSorvaneDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetDefaults();
  LayoutViews();
  PostHint(14);
  return TRUE;
}

// A file that cannot be read or checked leaves the document as it was and
// is not reported as opened.
BOOL CSorvaneDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  std::string error;
  bool loaded;
  {
    CWaitCursor wait;
    loaded = LoadConfiguration(lpszPathName, error);
  }
  if (!loaded) {
    CString text = "Failed to open document.";
    if (!error.empty()) text += CString("\n") + error.c_str();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  LayoutViews();
  return TRUE;
}

// A failed save is reported and keeps the document modified.
BOOL CSorvaneDoc::OnSaveDocument(LPCTSTR lpszPathName) {
  std::string error;
  bool saved;
  {
    CWaitCursor wait;
    saved = SaveConfiguration(lpszPathName, error);
  }
  if (!saved) {
    CString text = "Failed to save document.";
    if (!error.empty()) text += CString("\n") + error.c_str();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CSorvaneDoc::LayoutViews() {
  using namespace quilex::sorvane;
  static const struct {
    int kind, column, position, width;
    float percent;
  } kLayout[] = {
      {kViewControl, 0, 0, 310, 20},  {kViewEventSel, 0, 1, 310, 50},    {kViewUnitSel, 0, 2, 310, 30},
      {kViewEventBar, 0, 3, 310, 20}, {kViewUnitBar, 0, 4, 310, 20},     {kViewTCGrid, 1, 0, 450, 50},
      {kViewPEHGrid, 1, 1, 450, 50},  {kViewTuningCurve, 2, 0, 450, 50}, {kViewPEH, 2, 1, 450, 50},
  };
  CSorvaneApp* app = SorvaneApp();
  for (const auto& place : kLayout) {
    CView* view = app->OpenViewFrame(place.kind);
    if (!view) continue;
    DockRequest request;
    request.state = nsSysCommandEx::SCXS_DOCKEDLEFT;
    request.row = place.column;
    request.column = place.position;
    request.length = place.width;
    request.relativeSize = place.percent;
    SendDockRequest(view->GetParentFrame(), request);
  }
}
