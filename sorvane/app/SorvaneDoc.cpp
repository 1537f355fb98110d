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

void ReportConfigurationFailure(bool saving, const std::string& error) {
  // "Failed to open document." once, then the cause
  const std::string said = saving ? "Failed to save document" : "Failed to open document";
  std::string cause = error.rfind(said + ": ", 0) == 0 ? error.substr(said.size() + 2) : error;
  if (!cause.empty() && cause[0] >= 'a' && cause[0] <= 'z') cause[0] = char(cause[0] - 'a' + 'A');
  CString text = (said + ".").c_str();
  if (!cause.empty()) text += CString("\n") + cause.c_str();
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// A file that cannot be read or checked leaves the document as it was and
// is not reported as opened.  The file the application checked before the
// open configuration went is taken as it was read then.
BOOL CSorvaneDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  std::string error, text;
  bool loaded;
  {
    CWaitCursor wait;
    loaded = SorvaneApp()->TakeCheckedConfiguration(lpszPathName, text) ? LoadConfigurationText(text, error)
                                                                        : LoadConfiguration(lpszPathName, error);
  }
  if (!loaded) {
    ReportConfigurationFailure(false, error);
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
    ReportConfigurationFailure(true, error);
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
