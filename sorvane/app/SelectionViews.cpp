#include "SelectionViews.h"

#include "EventDlg.h"
#include "SorvaneApp.h"
#include "SorvaneDoc.h"
#include "resource.h"

#include <sorvane/data_source.h>
#include <sorvane/definitions.h>

#include <platform/msgbox.h>

IMPLEMENT_DYNAMIC(CSelectionPanel, CPopupParamView)
IMPLEMENT_DYNCREATE(CEventSelView, CSelectionPanel)
IMPLEMENT_DYNCREATE(CUnitSelView, CSelectionPanel)

BEGIN_MESSAGE_MAP(CSelectionPanel, CPopupParamView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CEventSelView, CSelectionPanel)
  ON_BN_CLICKED(IDC_SEL_AUTOADDEVENTS, OnAutoAdd)
  ON_BN_CLICKED(IDC_SEL_INDIV, OnIndivEvents)
  ON_LBN_SELCHANGE(IDC_SEL_EVENTLIST, OnSelChange)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CUnitSelView, CSelectionPanel)
  ON_BN_CLICKED(IDC_SEL_AUTOADDUNITS, OnAutoAdd)
  ON_BN_CLICKED(IDC_SEL_AUTOREORDER, OnAutoReorder)
  ON_LBN_SELCHANGE(IDC_SEL_UNITLIST, OnSelChange)
END_MESSAGE_MAP()

bool SourceHasEventNames() {
  quilex::sorvane::DataSource* source = SorvaneApp()->m_pDataSource;
  return source && !source->m_eventNames.empty();
}

// ---------------------------------------------------------------------------
// Common

CSelectionPanel::CSelectionPanel(UINT nIDTemplate, UINT nListId, const char* caption, LPARAM listHint,
                                 LPARAM selectionHint)
    : CPopupParamView(nIDTemplate),
      m_nListId(nListId),
      m_pszCaption(caption),
      m_nListHint(listHint),
      m_nSelectionHint(selectionHint) {}

CListBox* CSelectionPanel::List() { return m_list.m_hWnd ? &m_list : nullptr; }

void CSelectionPanel::SetCaption() {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText(m_pszCaption);
}

void CSelectionPanel::OnInitialUpdate() {
  CPopupParamView::OnInitialUpdate();
  m_list.SubclassDlgItem(m_nListId, this);
  Fill();
  UpdateData(FALSE);
  SizeParentFrame(this, 300, 220, true);
  UpdateCount();
  SetCaption();
}

void CSelectionPanel::OnDraw(CDC* pDC) {
  SetCaption();
  CPopupParamView::OnDraw(pDC);
}

void CSelectionPanel::OnSize(UINT nType, int cx, int cy) {
  CPopupParamView::OnSize(nType, cx, cy);
  if (CListBox* list = List(); list && list->m_hWnd && cx > 30 && cy > 50)
    list->SetWindowPos(nullptr, 10, 30, cx - 20, cy - 40, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSelectionPanel::OnSelChange() { Select(); }

void CSelectionPanel::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint == 14 || lHint == 3) {
    SetCaption();
    return;
  }
  if (lHint == 16) {
    Invalidate(FALSE);
    return;
  }
  if (!m_bInitialized) return;
  if (IsListHint(lHint)) {
    Fill();
    UpdateCount();
    AfterFill();
  } else if (lHint == m_nSelectionHint) {
    ShowSelection(SelectedOrdinal());
  } else if (lHint == 11) {
    SyncAutoAdd();
    UpdateData(FALSE);
  }
}

// The line of the selected item is the item's ordinal.
void CSelectionPanel::ShowSelection(int ordinal) {
  CListBox* list = List();
  if (!list || ordinal < 0) return;
  list->SetCurSel(ordinal < list->GetCount() ? ordinal : -1);
  list->Invalidate();
}

// ---------------------------------------------------------------------------
// Events

CEventSelView::CEventSelView() : CSelectionPanel(IDD_EVENTSEL, IDC_SEL_EVENTLIST, "Events", 6, 10) {}

void CEventSelView::DoDataExchange(CDataExchange* pDX) {
  CSelectionPanel::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SEL_AUTOADDEVENTS, m_bAutoAdd);
}

void CEventSelView::OnInitialUpdate() {
  if (CSorvaneDoc* doc = GetSorvaneDoc()) m_bAutoAdd = doc->m_bAutoAddEvents ? 1 : 0;
  CSelectionPanel::OnInitialUpdate();
}

void CEventSelView::Fill() {
  CListBox* list = List();
  CSorvaneDoc* doc = GetSorvaneDoc();
  if (!list || !doc) return;
  list->ResetContent();
  const int background = doc->m_TCBackgrounding == 1 ? doc->m_iBkgVar : -1;
  {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
    const int count = doc->GetResponseCount();
    for (int i = 0; i < count; ++i) {
      int position = -1;
      quilex::sorvane::ResponseDef* d = doc->ResponseByOrdinal(i, &position);
      if (!d) break;
      std::string text = ResponseDisplayName(*d);
      if (i == background) text = "*BKG* " + text;
      const int line = list->AddString(text.c_str());
      list->SetItemData(line, DWORD_PTR(position));
    }
  }
  if (list->GetCount() > 0) {
    list->SetCurSel(0);
    Select();
  }
}

void CEventSelView::Select() {
  CListBox* list = List();
  int c = list ? list->GetCurSel() : -1;
  if (c != -1) c = int(list->GetItemData(c));
  SorvaneApp()->SetSelectedEvent(c);
  SorvaneApp()->SetSelectedResponse(c);
}

void CEventSelView::UpdateCount() {
  CSorvaneDoc* doc = GetSorvaneDoc();
  CString text;
  text.Format("%d Events", doc ? doc->GetEventCount() : 0);
  SetDlgItemText(IDC_SEL_COUNT, text);
}

bool CEventSelView::IsListHint(LPARAM lHint) const { return lHint == 4 || lHint == 6; }

void CEventSelView::AfterFill() {
  if (CWnd* indiv = GetDlgItem(IDC_SEL_INDIV)) indiv->EnableWindow(SourceHasEventNames());
}

int CEventSelView::SelectedOrdinal() {
  CSorvaneDoc* doc = GetSorvaneDoc();
  if (!doc) return -1;
  std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
  quilex::sorvane::ResponseDef* d = doc->GetResponseDef(SorvaneApp()->GetSelectedResponse());
  return d ? d->m_iOrdinal : -1;
}

void CEventSelView::SyncAutoAdd() {
  if (CSorvaneDoc* doc = GetSorvaneDoc()) m_bAutoAdd = doc->m_bAutoAddEvents ? 1 : 0;
}

void CEventSelView::OnAutoAdd() {
  UpdateData(TRUE);
  if (CSorvaneDoc* doc = GetSorvaneDoc()) doc->SetAutoAddEvents(m_bAutoAdd != 0);
}

void CEventSelView::OnIndivEvents() {
  UpdateData(TRUE);
  if (!SourceHasEventNames()) {
    AfxMessageBox("Please Connect or Load a Data File first", MB_OK);
    return;
  }
  RunIndivEventsDialog(GetSorvaneDoc());
}

// ---------------------------------------------------------------------------
// Units

CUnitSelView::CUnitSelView() : CSelectionPanel(IDD_UNITSEL, IDC_SEL_UNITLIST, "Units", 5, 8) {}

void CUnitSelView::DoDataExchange(CDataExchange* pDX) {
  CSelectionPanel::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SEL_AUTOADDUNITS, m_bAutoAdd);
  DDX_Check(pDX, IDC_SEL_AUTOREORDER, m_bAutoReorder);
}

void CUnitSelView::OnInitialUpdate() {
  if (CSorvaneDoc* doc = GetSorvaneDoc()) {
    m_bAutoAdd = doc->m_bAutoAddUnits ? 1 : 0;
    m_bAutoReorder = doc->m_bAutoReOrderUnits ? 1 : 0;
  }
  CSelectionPanel::OnInitialUpdate();
}

void CUnitSelView::Fill() {
  CListBox* list = List();
  CSorvaneDoc* doc = GetSorvaneDoc();
  if (!list || !doc) return;
  list->ResetContent();
  {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    const int count = doc->GetUnitCount();
    for (int i = 0; i < count; ++i) {
      int position = -1;
      quilex::sorvane::UnitDef* u = doc->UnitByOrdinal(i, &position);
      if (!u) break;
      const int line = list->AddString(UnitDisplayName(*u).c_str());
      list->SetItemData(line, DWORD_PTR(position));
    }
  }
  if (list->GetCount() > 0) {
    list->SetCurSel(0);
    Select();
  }
}

void CUnitSelView::Select() {
  CListBox* list = List();
  int c = list ? list->GetCurSel() : -1;
  if (c != -1) c = int(list->GetItemData(c));
  SorvaneApp()->SetSelectedUnit(c);
}

void CUnitSelView::UpdateCount() {
  CSorvaneDoc* doc = GetSorvaneDoc();
  CString text;
  text.Format("%d Units", doc ? doc->GetUnitCount() : 0);
  SetDlgItemText(IDC_SEL_COUNT, text);
}

int CUnitSelView::SelectedOrdinal() {
  CSorvaneDoc* doc = GetSorvaneDoc();
  if (!doc) return -1;
  std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
  quilex::sorvane::UnitDef* u = doc->GetUnitDef(SorvaneApp()->GetSelectedUnit());
  return u ? u->m_iOrdinal : -1;
}

void CUnitSelView::SyncAutoAdd() {
  if (CSorvaneDoc* doc = GetSorvaneDoc()) m_bAutoAdd = doc->m_bAutoAddUnits ? 1 : 0;
}

void CUnitSelView::OnAutoAdd() {
  UpdateData(TRUE);
  if (CSorvaneDoc* doc = GetSorvaneDoc()) doc->SetAutoAddUnits(m_bAutoAdd != 0);
}

// Stored as the document's re-ordering setting.
void CUnitSelView::OnAutoReorder() {
  UpdateData(TRUE);
  if (CSorvaneDoc* doc = GetSorvaneDoc()) doc->SetAutoAddLimits(doc->m_uiMaxToAutoAdd, m_bAutoReorder != 0);
}
