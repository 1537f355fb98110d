/*
 * Keeps two list panels, one for events and one for units, in step with the document and publishes
 * the chosen line as the application's selection. A line's index is the definition's ordinal,
 * while its item data holds the definition's position in the document's list, and the code
 * converts between the two throughout. The shared panel class routes view hints to a refill, a new
 * highlight or a reload of the auto-add box. The list editors change, reorder or delete the
 * definitions themselves, and an accepted edit comes back to the panels as a posted list hint.
 */
#include "SelectionViews.h"

#include "AppDialogs.h"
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
  // The source pointer is null while there is no source, which counts as having no names.
  quilex::sorvane::DataSource* source = SorvaneApp()->m_pDataSource;
  return source && !source->m_eventNames.empty();
}

// ---------------------------------------------------------------------------
// Common

CSelectionPanel::CSelectionPanel(UINT nIDTemplate, UINT nListId, const char* caption, const char* editorCaption,
                                 LPARAM listHint, LPARAM selectionHint)
    : CPopupParamView(nIDTemplate),
      m_nListId(nListId),
      m_pszCaption(caption),
      m_pszEditorCaption(editorCaption),
      m_nListHint(listHint),
      m_nSelectionHint(selectionHint) {}

// Gives null until the editor has a list box with a real window, so callers need one test before
// they touch the list.
CListBox* CSelectionPanel::List() {
  CListBox* list = Editor().GetListBox();
  return list && list->m_hWnd ? list : nullptr;
}

void CSelectionPanel::SetCaption() {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText(m_pszCaption);
}

void CSelectionPanel::OnInitialUpdate() {
  CPopupParamView::OnInitialUpdate();
  // The editor is bound to its list control before Fill, because List() gives null until then and
  // the first fill would add nothing.
  Editor().Initialize(this, m_nListId, LBE_DEFAULT);
  if (Editor().m_hWnd) Editor().SetWindowText(m_pszEditorCaption);
  Fill();
  // Shows the check box values that the derived classes copied from the document before calling
  // this method.
  UpdateData(FALSE);
  SizeParentFrame(this, 300, 220, true);
  UpdateCount();
  SetCaption();
}

// Each paint sets the caption again, so a title put on the frame in between lasts no longer than
// the next draw.
void CSelectionPanel::OnDraw(CDC* pDC) {
  SetCaption();
  CPopupParamView::OnDraw(pDC);
}

void CSelectionPanel::OnSize(UINT nType, int cx, int cy) {
  CPopupParamView::OnSize(nType, cx, cy);
  // Margins are 10 at the left, right and bottom and 30 at the top: a 300 by 220 client area gives
  // a 280 by 180 list. The lower bounds on cx and cy keep the computed size at 11 or more, and the
  // handle test covers size messages that arrive before the editor exists.
  if (Editor().m_hWnd && cx > 30 && cy > 50)
    Editor().SetWindowPos(nullptr, 10, 30, cx - 20, cy - 40, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSelectionPanel::OnSelChange() { Select(); }

// Hints for the caption and for repainting are served even before the panel is initialized. The
// others touch the controls and wait for that.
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

namespace {
// Makes a line the only selected and the current one (none for -1); the
// lists take several lines for deleting them together.
void SelectOnlyLine(CListBox* list, int line) {
  // SetCurSel works on single-selection lists, where -1 clears the selection. Lists that take
  // several lines need the calls below instead.
  if (!(list->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
    list->SetCurSel(line);
    return;
  }
  // Index -1 with FALSE deselects every line, so the line set afterwards stands alone.
  list->SetSel(-1, FALSE);
  if (line < 0) return;
  list->SetSel(line, TRUE);
  list->SetCaretIndex(line);
}
}  // namespace

// The line of the selected item is the item's ordinal.
void CSelectionPanel::ShowSelection(int ordinal) {
  CListBox* list = List();
  // A negative ordinal means no definition is selected, and the list is left as it is. An ordinal
  // past the end clears the highlight instead: with three lines, ordinal 3 becomes line -1.
  if (!list || ordinal < 0) return;
  const int line = ordinal < list->GetCount() ? ordinal : -1;
  // A line the user selected among others keeps the others selected.
  const bool multi = (list->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  if (multi && line >= 0 && list->GetSel(line) > 0) list->SetCaretIndex(line);
  else SelectOnlyLine(list, line);
  list->Invalidate();
}

// ---------------------------------------------------------------------------
// Events

CEventSelView::CEventSelView() : CSelectionPanel(IDD_EVENTSEL, IDC_SEL_EVENTLIST, "Events", "Current Events ", 6, 10) {}

void CEventSelView::DoDataExchange(CDataExchange* pDX) {
  CSelectionPanel::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SEL_AUTOADDEVENTS, m_bAutoAdd);
}

void CEventSelView::OnInitialUpdate() {
  // Read before the base call, which copies the member to the check box.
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
    // Held over both the position lookup and the reads, so the positions still fit the definitions
    // they are used on. The mutex is recursive, so document methods that lock it again on this
    // thread do not block.
    std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
    // (every position looked up in one pass, not each by a search)
    const std::vector<int> positions = doc->ResponsePositionsByOrdinal();
    for (int i = 0; i < int(positions.size()); ++i) {
      const int position = positions[size_t(i)];
      quilex::sorvane::ResponseDef* d = doc->GetResponseDef(position);
      // A position without a definition ends the fill, and the lines added so far stay.
      if (!d) break;
      std::string text = ResponseDisplayName(*d);
      if (i == background) text = "*BKG* " + text;
      const int line = list->AddString(text.c_str());
      // The position goes to the line AddString reports, so text and item data stay together
      // wherever the list put the line.
      list->SetItemData(line, DWORD_PTR(position));
    }
  }
  // Done after the lock is released. Selecting a line from code sends no LBN_SELCHANGE, so Select
  // is called by hand. An empty list publishes nothing.
  if (list->GetCount() > 0) {
    SelectOnlyLine(list, 0);
    Select();
  }
}

void CEventSelView::Select() {
  CListBox* list = List();
  // In a list that takes several lines GetCurSel gives the one with the focus, so a single
  // position is published even when more are marked. Without a list or a current line, -1 is
  // passed on as no selection.
  int c = list ? list->GetCurSel() : -1;
  if (c != -1) c = int(list->GetItemData(c));
  // Event and response share one position, so both selections are set together and stay in step.
  SorvaneApp()->SetSelectedEvent(c);
  SorvaneApp()->SetSelectedResponse(c);
}

void CEventSelView::UpdateCount() {
  CSorvaneDoc* doc = GetSorvaneDoc();
  CString text;
  // Counts the document's events and not the lines of the list, which are filled from the
  // responses.
  text.Format("%d Events", doc ? doc->GetEventCount() : 0);
  SetDlgItemText(IDC_SEL_COUNT, text);
}

// This panel also refills on hint 4, beside the list hint 6 given to its constructor.
bool CEventSelView::IsListHint(LPARAM lHint) const { return lHint == 4 || lHint == 6; }

// Called after a refill by hint, so the button follows whether the source knows its event names at
// that time.
void CEventSelView::AfterFill() {
  if (CWnd* indiv = GetDlgItem(IDC_SEL_INDIV)) indiv->EnableWindow(SourceHasEventNames());
}

// Turns the application's selected position back into an ordinal, which ShowSelection uses as the
// line. The result is -1 without a document or a definition at that position.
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
  // The click changed only the control; the member holds the old value until this call.
  UpdateData(TRUE);
  if (CSorvaneDoc* doc = GetSorvaneDoc()) doc->SetAutoAddEvents(m_bAutoAdd != 0);
}

void CEventSelView::OnIndivEvents() {
  UpdateData(TRUE);
  // The button's state dates from an earlier refill, so the names are looked for again here.
  if (!SourceHasEventNames()) {
    AfxMessageBox("Please Connect or Load a Data File first", MB_OK);
    return;
  }
  RunIndivEventsDialog(GetSorvaneDoc());
}

// ---------------------------------------------------------------------------
// Units

CUnitSelView::CUnitSelView() : CSelectionPanel(IDD_UNITSEL, IDC_SEL_UNITLIST, "Units", "Current Units", 5, 8) {}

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

// Works as the event panel's fill does, but under the units' lock and from the unit positions.
void CUnitSelView::Fill() {
  CListBox* list = List();
  CSorvaneDoc* doc = GetSorvaneDoc();
  if (!list || !doc) return;
  list->ResetContent();
  {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    const std::vector<int> positions = doc->UnitPositionsByOrdinal();
    for (int position : positions) {
      quilex::sorvane::UnitDef* u = doc->GetUnitDef(position);
      if (!u) break;
      const int line = list->AddString(UnitDisplayName(*u).c_str());
      list->SetItemData(line, DWORD_PTR(position));
    }
  }
  if (list->GetCount() > 0) {
    SelectOnlyLine(list, 0);
    Select();
  }
}

void CUnitSelView::Select() {
  CListBox* list = List();
  int c = list ? list->GetCurSel() : -1;
  // From line index to document position; the application's selection is a position, not a line.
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
  // The setter takes the limit and the re-ordering flag together, so the document's present limit
  // is handed back unchanged.
  if (CSorvaneDoc* doc = GetSorvaneDoc()) doc->SetAutoAddLimits(doc->m_uiMaxToAutoAdd, m_bAutoReorder != 0);
}

// ---------------------------------------------------------------------------
// The list editors

namespace {

using quilex::sorvane::EventDef;
using quilex::sorvane::ResponseDef;
using quilex::sorvane::UnitDef;

// Item data of the selected lines (or of the current line).
std::vector<int> SelectedPositions(CListBox* list) {
  // The result is a copy of the positions, so it stays usable while deletions change the lines.
  std::vector<int> positions;
  if (!list) return positions;
  if (list->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
    const int n = list->GetSelCount();
    // GetSelCount can return the negative LB_ERR, which must not become a vector size.
    std::vector<int> lines(std::max(n, 0));
    if (n > 0) list->GetSelItems(n, lines.data());
    for (int line : lines) positions.push_back(int(list->GetItemData(line)));
  } else if (const int line = list->GetCurSel(); line >= 0) {
    positions.push_back(int(list->GetItemData(line)));
  }
  return positions;
}

// Exchanges the ordinals a and b of a list of definitions.
template <class T>
void ExchangeOrdinals(std::vector<T*> defs, int a, int b) {
  // The vector is a copy, but its pointers lead to the document's definitions, so the swap takes
  // effect there. Ordinals 0, 1, 2 with a = 0 and b = 2 become 2, 1, 0; the middle one does not
  // shift. If either ordinal is not found nothing changes, which keeps the ordinals free of gaps
  // and duplicates.
  T* first = nullptr;
  T* second = nullptr;
  for (T* d : defs) {
    if (d->m_iOrdinal == a && !first) first = d;
    else if (d->m_iOrdinal == b && !second) second = d;
  }
  if (first && second) std::swap(first->m_iOrdinal, second->m_iOrdinal);
}

}  // namespace

void CEventsLBEdit::OnItemMoved(int nOldIndex, int nNewIndex, CString strText) {
  if (CSorvaneDoc* doc = m_pView->GetSorvaneDoc()) {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
    std::vector<ResponseDef*> defs;
    for (int i = 0; i < doc->GetResponseCount(); ++i) defs.push_back(doc->GetResponseDef(i));
    // The list indexes serve directly as ordinals, because lines are filled in ordinal order.
    ExchangeOrdinals(defs, nOldIndex, nNewIndex);
  }
  SECListBoxEditor::OnItemMoved(nOldIndex, nNewIndex, strText);
}

// Despite the question in its name this performs the deletion in the document; TRUE then reports
// that the line may go as well.
BOOL CEventsLBEdit::CanDeleteItem(int nIndex, CString) {
  CSorvaneDoc* doc = m_pView->GetSorvaneDoc();
  CListBox* list = GetListBox();
  if (!doc || !list) return FALSE;
  const int k = int(list->GetItemData(nIndex));
  // Both definitions are looked up before either is deleted, since a deletion can change what
  // position k refers to.
  EventDef* event = doc->GetEventDef(k);
  ResponseDef* response = doc->GetResponseDef(k);
  if (doc->m_TCBackgrounding == 1 && k == doc->m_iBkgVar) doc->m_iBkgVar = -1;
  if (event) doc->DeleteEvent(event);
  if (response) doc->DeleteResponse(response);
  return TRUE;
}

void CEventsLBEdit::OnNewItem() {
  if (CSorvaneDoc* doc = m_pView->GetSorvaneDoc()) doc->AddEventsWithDialog();
}

void CEventsLBEdit::DeleteSelected() {
  CSorvaneDoc* doc = m_pView->GetSorvaneDoc();
  if (!doc) return;
  // Remembered by pointer because deletions shift positions. Deleting the background itself sets
  // m_iBkgVar to -1, and then the pointer is not used again.
  ResponseDef* background =
      doc->m_TCBackgrounding == 1 && doc->m_iBkgVar >= 0 ? doc->GetResponseDef(doc->m_iBkgVar) : nullptr;
  const std::vector<int> positions = SelectedPositions(GetListBox());
  if (positions.size() > 1) {
    // All positions are resolved to pointers before the first deletion. With positions 1 and 3
    // selected, removing 1 would move the other to 2, and a later lookup of 3 would hit the wrong
    // definition.
    std::vector<EventDef*> events;
    std::vector<ResponseDef*> responses;
    for (int k : positions) {
      if (EventDef* e = doc->GetEventDef(k)) events.push_back(e);
      if (ResponseDef* r = doc->GetResponseDef(k)) responses.push_back(r);
      if (background && doc->GetResponseDef(k) == background) doc->m_iBkgVar = -1;
    }
    for (EventDef* e : events) doc->DeleteEvent(e);
    for (ResponseDef* r : responses) doc->DeleteResponse(r);
  } else {
    SECListBoxEditor::DeleteSelected();
  }
  // The background response keeps its mark at its new position.
  if (background && doc->m_iBkgVar >= 0) {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
    doc->m_iBkgVar = doc->FindResponse(background);
  }
}

void CEventsLBEdit::EditItem(int nIndex, BOOL, LPCTSTR) {
  CSorvaneDoc* doc = m_pView->GetSorvaneDoc();
  CListBox* list = GetListBox();
  if (!doc || !list || nIndex < 0 || nIndex >= list->GetCount()) {
    AfxMessageBox("Please select an event first", MB_OK);
    return;
  }
  const int k = int(list->GetItemData(nIndex));
  ResponseDef* response = doc->GetResponseDef(k);
  if (!response) return;
  // Of the dialog's values only the name and the background choice are taken back; the type and
  // the numbers are filled in for display.
  CEventDlg dlg(doc, true);
  dlg.m_strName = ResponseDisplayName(*response).c_str();
  if (const EventDef* e = response->m_pEventDef) {
    dlg.m_iKind = std::clamp(e->m_type, 0, 2);
    if (e->m_type == 2) {
      // Negative values are raised to 0 first, since -1 cast to UINT would show as 4294967295.
      dlg.m_uChannel = UINT(std::max(0, e->m_value));
      dlg.m_uUnit = UINT(std::max(0, e->m_unit));
    } else {
      dlg.m_uNumber = UINT(std::max(0, e->m_value));
    }
  }
  const bool wasBackground = doc->m_TCBackgrounding == 1 && doc->m_iBkgVar == k;
  dlg.m_bBackground = wasBackground ? 1 : 0;
  if (RunDialog(dlg) == IDCANCEL) return;
  {
    // Locked only after the dialog has closed, so other threads do not wait for the user. That is
    // why the definition at k is compared again.
    std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
    if (doc->GetResponseDef(k) != response) return;  // removed while the dialog was open
    response->m_strLabel = (const char*)dlg.m_strName;
  }
  // Written only when the box was changed. Editing response 2 while 5 is the background leaves the
  // box clear, and m_iBkgVar stays 5.
  if ((dlg.m_bBackground != 0) != wasBackground) doc->m_iBkgVar = dlg.m_bBackground ? k : -1;
  // Hint 6 is this panel's list hint, so the refill shows the new name.
  doc->PostHint(6);
}

void CUnitsLBEdit::OnItemMoved(int nOldIndex, int nNewIndex, CString strText) {
  if (CSorvaneDoc* doc = m_pView->GetSorvaneDoc()) {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    std::vector<UnitDef*> defs;
    for (int i = 0; i < doc->GetUnitCount(); ++i) defs.push_back(doc->GetUnitDef(i));
    ExchangeOrdinals(defs, nOldIndex, nNewIndex);
  }
  SECListBoxEditor::OnItemMoved(nOldIndex, nNewIndex, strText);
}

BOOL CUnitsLBEdit::CanDeleteItem(int nIndex, CString) {
  CSorvaneDoc* doc = m_pView->GetSorvaneDoc();
  CListBox* list = GetListBox();
  if (!doc || !list) return FALSE;
  // A line whose unit is already gone deletes nothing here, yet TRUE still lets the line be
  // removed.
  if (UnitDef* unit = doc->GetUnitDef(int(list->GetItemData(nIndex)))) doc->DeleteUnit(unit);
  return TRUE;
}

void CUnitsLBEdit::OnNewItem() {
  if (CSorvaneDoc* doc = m_pView->GetSorvaneDoc()) doc->AddUnitsWithDialog();
}

void CUnitsLBEdit::DeleteSelected() {
  CSorvaneDoc* doc = m_pView->GetSorvaneDoc();
  if (!doc) return;
  const std::vector<int> positions = SelectedPositions(GetListBox());
  if (positions.size() <= 1) {
    SECListBoxEditor::DeleteSelected();
    return;
  }
  // Pointers are collected first, as for events, because each deletion can shift the positions
  // still to come.
  std::vector<UnitDef*> units;
  for (int k : positions)
    if (UnitDef* u = doc->GetUnitDef(k)) units.push_back(u);
  for (UnitDef* u : units) doc->DeleteUnit(u);
}

void CUnitsLBEdit::EditItem(int nIndex, BOOL, LPCTSTR) {
  CSorvaneDoc* doc = m_pView->GetSorvaneDoc();
  CListBox* list = GetListBox();
  if (!doc || !list || nIndex < 0 || nIndex >= list->GetCount()) {
    AfxMessageBox("Please select a unit first", MB_OK);
    return;
  }
  const int k = int(list->GetItemData(nIndex));
  UnitDef* unit = doc->GetUnitDef(k);
  if (!unit) return;
  CUnitDlg dlg(doc, true);
  dlg.m_strLabel = UnitDisplayName(*unit).c_str();
  dlg.m_uChannel = UINT(std::max(0, unit->m_chan));
  dlg.m_uUnit = UINT(std::max(0, unit->m_unit));
  if (RunDialog(dlg) != IDOK) return;
  {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    if (doc->GetUnitDef(k) != unit) return;  // removed while the dialog was open
    unit->m_strName = (const char*)dlg.m_strLabel;
  }
  // Hint 5 refills the units panel. It is posted after the lock is released.
  doc->PostHint(5);
}
