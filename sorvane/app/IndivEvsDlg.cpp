// The individual-events chooser and its two-list selector.
#include "EventDlg.h"

#include "AppDialogs.h"
#include "SorvaneApp.h"
#include "SorvaneDoc.h"
#include "resource.h"

#include <sorvane/data_source.h>
#include <sorvane/definitions.h>

#include <platform/views.h>

#include <algorithm>

// ---------------------------------------------------------------------------
// TwoListSelector

namespace {
// Places in m_ids and in the enable table of UpdateButtons; Setup's array must keep this order.
enum { kAvail, kChosen, kAdd, kAddAll, kRemove, kRemoveAll, kUp, kDown };
}

// Entries must be added before Setup, whose Fill copies them to the list boxes. The vectors hold
// the order, and the id finds the text in one map shared by both lists, so moving an entry only
// moves its id.
void TwoListSelector::AddAvailable(const std::string& text, int32_t id) {
  m_available.push_back(id);
  m_names[id] = text;
}

void TwoListSelector::AddChosen(const std::string& text, int32_t id) {
  m_chosen.push_back(id);
  m_names[id] = text;
}

// Null until Setup has attached the list box, and callers test for that.
CListBox* TwoListSelector::List(bool chosen) const {
  CListBox& list = const_cast<CListBox&>(m_lists[chosen ? 1 : 0]);
  return list.m_hWnd ? &list : nullptr;
}

void TwoListSelector::Setup(CDialog* dialog, UINT available, UINT chosen, UINT add, UINT addAll, UINT remove,
                            UINT removeAll, UINT up, UINT down) {
  m_pDialog = dialog;
  const UINT ids[8] = {available, chosen, add, addAll, remove, removeAll, up, down};
  std::copy(ids, ids + 8, m_ids);
  m_lists[0].SubclassDlgItem(available, dialog);
  m_lists[1].SubclassDlgItem(chosen, dialog);
  for (int i = 0; i < 2; ++i) {
    CListBox* list = List(i == 1);
    // Remembered because a single-selection list box takes SetCurSel and a multiple one SetSel;
    // each call fails on the other kind.
    m_single[i] = list && !(list->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
  }
  Fill();
  for (int i = 0; i < 2; ++i) {
    CListBox* list = List(i == 1);
    if (list && list->GetCount() > 0) {
      if (m_single[i]) list->SetCurSel(0);
      else list->SetSel(0, TRUE);
    }
  }
  UpdateButtons();
}

// Rebuilds both boxes from the vectors, which loses every selection; select names the entries to
// mark again, found by their text.
void TwoListSelector::Fill(const std::vector<int32_t>& select, bool inChosen) {
  CListBox* lists[2] = {List(false), List(true)};
  const std::vector<int32_t>* ids[2] = {&m_available, &m_chosen};
  for (int i = 0; i < 2; ++i) {
    if (!lists[i]) continue;
    lists[i]->ResetContent();
    for (int32_t id : *ids[i]) {
      const int line = lists[i]->AddString(m_names[id].c_str());
      // The id goes with the line AddString returns, so it is right even where the box sorts.
      lists[i]->SetItemData(line, DWORD_PTR(id));
    }
  }
  CListBox* target = lists[inChosen ? 1 : 0];
  if (!target) return;
  for (int32_t id : select) {
    const int line = target->FindStringExact(-1, m_names[id].c_str());
    if (line < 0) continue;
    if (m_single[inChosen ? 1 : 0]) target->SetCurSel(line);
    else target->SetSel(line, TRUE);
  }
}

std::vector<int32_t> TwoListSelector::SelectedIds(CListBox* list) const {
  std::vector<int32_t> ids;
  if (!list) return ids;
  // GetSel gives -1 on an error, hence the test for above 0.
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetSel(i) > 0) ids.push_back(int32_t(list->GetItemData(i)));
  return ids;
}

void TwoListSelector::MoveSelected(bool toChosen) {
  CListBox* source = List(!toChosen);
  std::vector<int32_t>& from = toChosen ? m_available : m_chosen;
  std::vector<int32_t>& to = toChosen ? m_chosen : m_available;
  int first = -1;
  std::vector<int32_t> moved;
  // All ids are gathered before anything moves, since Fill renumbers the lines.
  for (int i = 0; source && i < source->GetCount(); ++i) {
    if (source->GetSel(i) <= 0) continue;
    if (first < 0) first = i;
    moved.push_back(int32_t(source->GetItemData(i)));
  }
  for (int32_t id : moved) {
    to.push_back(id);
    from.erase(std::remove(from.begin(), from.end(), id), from.end());
  }
  Fill(moved, toChosen);
  if (source && first >= 0 && source->GetCount() > 0) {
    const int line = std::min(first, source->GetCount() - 1);
    if (m_single[toChosen ? 0 : 1]) source->SetCurSel(line);
    else source->SetSel(line, TRUE);
  }
}

void TwoListSelector::MoveUpDown(bool up) {
  CListBox* list = List(true);
  if (!list) return;
  const int n = list->GetCount();
  std::vector<int32_t> moved;
  bool metUnselected = false;
  for (int k = 0; k < n; ++k) {
    // The walk starts at the end the entries move towards, so a selected block keeps its inner
    // order: moving B and C of A B C up gives B A C, then B C A.
    const int i = up ? k : n - 1 - k;
    const bool selected = list->GetSel(i) > 0;
    if (!selected) {
      metUnselected = true;
      continue;
    }
    const int32_t id = int32_t(list->GetItemData(i));
    moved.push_back(id);
    if (!metUnselected) continue;  // a block at the end it moves towards stays
    auto it = std::find(m_chosen.begin(), m_chosen.end(), id);
    const int pos = int(it - m_chosen.begin());
    m_chosen.erase(it);
    // Positions refer to the list without the entry: moving 2 of {1, 2, 3} down leaves {1, 3}, and
    // target min(2, 1 + 1) = 2 puts it last.
    const int target = up ? std::max(0, pos - 1) : std::min(int(m_chosen.size()), pos + 1);
    m_chosen.insert(m_chosen.begin() + target, id);
  }
  Fill(moved, true);
}

void TwoListSelector::UpdateButtons() {
  if (!m_pDialog) return;
  CListBox* avail = List(false);
  CListBox* chosen = List(true);
  const std::vector<int32_t> selAvail = SelectedIds(avail), selChosen = SelectedIds(chosen);
  // A selection that is one block touching the first (last) line cannot move up (down).
  auto block = [&](bool atTop) {
    if (selChosen.empty()) return true;
    const int n = chosen->GetCount();
    const int count = int(selChosen.size());
    for (int k = 0; k < count; ++k)
      if (chosen->GetSel(atTop ? k : n - 1 - k) <= 0) return false;
    return true;
  };
  const bool enable[8] = {true,
                          true,
                          !selAvail.empty(),
                          avail && avail->GetCount() > 0,
                          !selChosen.empty(),
                          chosen && chosen->GetCount() > 0,
                          !block(true),
                          !block(false)};
  for (int i = kAdd; i <= kDown; ++i) {
    CWnd* button = m_pDialog->GetDlgItem(m_ids[i]);
    if (!button) continue;
    // A disabled button that keeps the focus would leave the keyboard without a target, so the
    // focus moves on first.
    if (!enable[i] && ::GetFocus() == button->m_hWnd) {
      if (CWnd* next = m_pDialog->GetNextDlgTabItem(button)) next->SetFocus();
    }
    button->EnableWindow(enable[i]);
  }
}

bool TwoListSelector::Route(UINT id, UINT code) {
  if (!m_pDialog) return false;
  // Code 0 is a button click. Returning false passes the command on, which OnCommand relies on for
  // OK and Cancel; a changed selection in a list is taken only to bring the buttons up to date.
  if (code == 0) {
    if (id == m_ids[kAdd]) MoveSelected(true);
    else if (id == m_ids[kRemove]) MoveSelected(false);
    else if (id == m_ids[kAddAll] || id == m_ids[kRemoveAll]) {
      const bool toChosen = id == m_ids[kAddAll];
      std::vector<int32_t>& from = toChosen ? m_available : m_chosen;
      // All ids are appended in their order behind those already there, and Fill without arguments
      // leaves nothing selected.
      std::vector<int32_t>& to = toChosen ? m_chosen : m_available;
      to.insert(to.end(), from.begin(), from.end());
      from.clear();
      Fill();
    } else if (id == m_ids[kUp]) MoveUpDown(true);
    else if (id == m_ids[kDown]) MoveUpDown(false);
    else if (id != m_ids[kAvail] && id != m_ids[kChosen]) return false;
  } else if (id == m_ids[kAvail] || id == m_ids[kChosen]) {
    if (code == LBN_DBLCLK) MoveSelected(id == m_ids[kAvail]);
    else if (code != LBN_SELCHANGE) return false;
  } else {
    return false;
  }
  UpdateButtons();
  return true;
}

// ---------------------------------------------------------------------------
// CIndivEvsDlg

CIndivEvsDlg::CIndivEvsDlg(CSorvaneDoc* doc, CWnd* parent) : CDialog(IDD_INDIVEVS, parent), m_pDoc(doc) {}

BOOL CIndivEvsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_pDoc) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  quilex::sorvane::DataSource* source = SorvaneApp()->m_pDataSource;
  const int count = source ? int(source->m_eventNames.size()) : 0;
  for (int i = 0; i < count; ++i) {
    if (i == 256) continue;
    const std::string name = source->GetEventName(i);
    // The index in the source's name list is the event's value, and an event already defined under
    // it starts as chosen.
    if (m_pDoc->FindEvent(0, i, 0) >= 0) m_selector.AddChosen(name, i);
    else m_selector.AddAvailable(name, i);
  }
  m_selector.Setup(this, IDC_IE_AVAILABLE, IDC_IE_CHOSEN, IDC_IE_ADD, IDC_IE_ADDALL, IDC_IE_REMOVE, IDC_IE_REMOVEALL,
                   IDC_IE_UP, IDC_IE_DOWN);
  return TRUE;
}

BOOL CIndivEvsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (m_selector.Route(LOWORD(wParam), HIWORD(wParam))) return TRUE;
  return CDialog::OnCommand(wParam, lParam);
}

void CIndivEvsDlg::OnOK() {
  CWaitCursor wait;
  UpdateData(TRUE);
  const std::vector<int32_t>& chosen = m_selector.Chosen();
  auto isChosen = [&](int value) { return std::find(chosen.begin(), chosen.end(), value) != chosen.end(); };
  // Unchosen individual events go with their responses (the document's
  // deletions stop the builder while the lists change; no list lock is held
  // across them).
  std::vector<std::pair<quilex::sorvane::EventDef*, quilex::sorvane::ResponseDef*>> going;
  bool backgroundGone = false;
  {
    std::lock_guard<std::recursive_mutex> events(m_pDoc->m_csEvents);
    // Pointers are gathered rather than indices, as the deletions below would shift the indices.
    for (int i = m_pDoc->GetEventCount() - 1; i >= 0; --i) {
      quilex::sorvane::EventDef* e = m_pDoc->GetEventDef(i);
      if (!e || e->m_type != 0 || isChosen(e->m_value)) continue;
      going.emplace_back(e, m_pDoc->GetResponseDef(i));
      if (i == m_pDoc->GetBackgroundEvent()) backgroundGone = true;
    }
  }
  for (auto& [event, response] : going) {
    if (response) m_pDoc->DeleteResponse(response);
    m_pDoc->DeleteEvent(event);
  }
  // The background event is kept as an index, so it is reset once its event is gone.
  if (backgroundGone) m_pDoc->m_iBkgVar = -1;
  quilex::sorvane::DataSource* source = SorvaneApp()->m_pDataSource;
  bool added = false;
  for (int32_t id : chosen) {
    // An event that stayed chosen is kept as it is, not created anew.
    if (m_pDoc->FindEvent(0, id, 0) >= 0) continue;
    auto* event = new quilex::sorvane::EventDef(0, id, 0);
    event->m_strName = source ? source->GetEventName(id) : std::string();
    m_pDoc->AddEvent(event);
    added = true;
  }
  if (!going.empty() && !added) m_pDoc->PostHint(4);
  EndDialog(IDOK);
}

INT_PTR RunIndivEventsDialog(CSorvaneDoc* doc, CWnd* parent) {
  CIndivEvsDlg dlg(doc, parent);
  return RunDialog(dlg);
}
