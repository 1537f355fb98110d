/*
 * Runs the dialogs that define one event or one unit, and passes their values to and from the
 * caller's data. Both work alike: Refresh proposes a name from the numbers until the user types
 * one, and writes the members to the controls while m_bWriting makes the change handlers ignore
 * that writing. Capture Next stores a request in an atomic shared with the histogram builder, and
 * a one-second timer looks for the answer until it comes or the seconds run out. EndCapture then
 * restores the controls and clears the request, and the Run functions clear it once more on
 * closing.
 */
#include "EventDlg.h"

#include "AppDialogs.h"
#include "SelectionViews.h"
#include "SorvaneApp.h"
#include "SorvaneDoc.h"
#include "resource.h"

#include <sorvane/data_source.h>
#include <sorvane/definitions.h>
#include <sorvane/histoizer.h>

#include <platform/msgbox.h>
#include <platform/smallctrls.h>
#include <platform/views.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

constexpr UINT_PTR kCaptureTimer = 1;
// What the builder stores when it has an event. Requests are the kind plus 1, so 1 to 3, and 4
// cannot be confused with a request still waiting.
constexpr int32_t kEventCaptured = 4;
constexpr int32_t kUnitCaptured = 2;

// Ten seconds without a document. The lower bound of 1 matters because 0 means no capture is
// running, and TickCapture's decrement of an unsigned 0 would wrap round.
UINT SecondsToWait(CSorvaneDoc* doc) {
  const UINT secs = doc ? doc->m_uiSecsToWait : 10;
  return std::clamp<UINT>(secs, 1, kMaxSecsToWait);
}

bool SourceHasDelivered() {
  quilex::sorvane::DataSource* source = SorvaneApp()->m_pDataSource;
  return source && source->m_bFirstBatchDelivered.load();
}

// Units 1 to 26 become the letters a to z: channel 7, unit 2 gives "sig007b", and unit 0 gives
// "sig007 unsorted".
CString UnitName(UINT channel, UINT unit) {
  CString text;
  if (unit == 0) text.Format("sig%03u unsorted", channel);
  else text.Format("sig%03u%c", channel, char('a' + unit - 1));
  return text;
}

void Show(CWnd* dialog, UINT id, bool on) {
  if (CWnd* w = dialog->GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}
void Enable(CWnd* dialog, UINT id, bool on) {
  if (CWnd* w = dialog->GetDlgItem(id)) w->EnableWindow(on);
}

// The spin rule of the dialogs: the arrow that gives a negative change adds
// 1; the other subtracts 1 while the value is above 1.
void Spin(UINT& value, const NMHDR* hdr, UINT max) {
  const int delta = reinterpret_cast<const NMUPDOWN*>(hdr)->iDelta;
  if (delta < 0) {
    if (value < max) ++value;
  } else if (value > 1) {
    --value;
  }
}

// A number being typed: taken when it is whole and in range; otherwise the
// value stays until the next keystroke (OK refuses it with a message).
void TakeTyped(CWnd* dialog, UINT id, UINT max, UINT& out) {
  CString text;
  dialog->GetDlgItemText(int(id), text);
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  // strtoul takes a minus sign and negates in unsigned arithmetic, so a '-' is refused by itself.
  // "12a" stops at the letter and is refused, and an overflowing number comes back as ULONG_MAX,
  // above every max used here.
  if (text.IsEmpty() || *end != 0 || text.Find('-') >= 0 || v > max) return;
  out = UINT(v);
}

void ShowSecondsLeft(CWnd* dialog, UINT seconds) {
  CString status;
  status.Format("Capturing... %u seconds left", seconds);
  dialog->SetDlgItemText(IDC_STATUS, status);
}

// Capture Next: the request goes to the histogram builder, which answers
// from its thread; the dialog looks once a second, painting meanwhile.
UINT StartCapture(CWnd* dialog, CSorvaneDoc* doc, std::atomic<int32_t>& request, int32_t value) {
  const UINT seconds = SecondsToWait(doc);
  ShowSecondsLeft(dialog, seconds);
  request.store(value);
  dialog->SetTimer(kCaptureTimer, 1000, nullptr);
  // The caller must keep the returned count in m_uSecondsLeft: the timer handlers ignore ticks
  // while that is 0.
  return seconds;
}

// One look: 1 captured, -1 timed out, 0 still waiting.
int TickCapture(CWnd* dialog, UINT& secondsLeft, const std::atomic<int32_t>& request, int32_t captured) {
  // The answer is looked for before the count goes down, so one that arrives in the last second
  // still counts. With 10 seconds the status runs from 10 to 1 and the tenth look times out.
  if (request.load() == captured) return 1;
  if (--secondsLeft == 0) return -1;
  ShowSecondsLeft(dialog, secondsLeft);
  return 0;
}

void FinishCapture(CWnd* dialog, std::atomic<int32_t>& request, bool captured) {
  dialog->KillTimer(kCaptureTimer);
  // Zero withdraws the request, so neither an answer nor a request that timed out is left over for
  // the next capture.
  request.store(0);
  dialog->SetDlgItemText(IDC_STATUS, captured ? "Capture Complete" : "Timed out");
}

}  // namespace

// ---------------------------------------------------------------------------
// Event dialog

BEGIN_MESSAGE_MAP(CEventDlg, CDialog)
ON_BN_CLICKED(IDC_EV_INDIV, OnKind)
ON_BN_CLICKED(IDC_EV_STROBED, OnKind)
ON_BN_CLICKED(IDC_EV_UNITFIRING, OnKind)
ON_NOTIFY(UDN_DELTAPOS, IDC_EV_NUMBERSPIN, OnDelta)
ON_NOTIFY(UDN_DELTAPOS, IDC_EV_CHANSPIN, OnDelta)
ON_NOTIFY(UDN_DELTAPOS, IDC_EV_UNITSPIN, OnDelta)
ON_EN_CHANGE(IDC_EV_NUMBER, OnNumbersChanged)
ON_EN_CHANGE(IDC_EV_CHANNEL, OnNumbersChanged)
ON_EN_CHANGE(IDC_EV_UNIT, OnNumbersChanged)
ON_EN_CHANGE(IDC_EV_NAME, OnNameChanged)
ON_BN_CLICKED(IDC_ADDANOTHER, OnAddAnother)
ON_BN_CLICKED(IDC_EV_BYNAME, OnSelectByName)
ON_BN_CLICKED(IDC_CAPTURE, OnCapture)
ON_WM_TIMER()
END_MESSAGE_MAP()

// Numbers the histogram builder can hold: event channels and strobe words
// up to 65535, channels up to 4096, units 0 to 26.
constexpr UINT kMaxEventNumber = 65535;
constexpr UINT kMaxChannel = 4096;
constexpr UINT kMaxUnit = 26;

CEventDlg::CEventDlg(CSorvaneDoc* doc, bool editMode) : CDialog(IDD_EVENT), m_pDoc(doc), m_bEditMode(editMode) {}

void CEventDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The radio buttons map to 0, 1 and 2 from the first of the group. Each range check directly
  // follows its own field, because MFC puts the focus back on the last field exchanged when a
  // check fails.
  DDX_Radio(pDX, IDC_EV_INDIV, m_iKind);
  DDX_Text(pDX, IDC_EV_NUMBER, m_uNumber);
  DDV_MinMaxUInt(pDX, m_uNumber, 0, kMaxEventNumber);
  DDX_Text(pDX, IDC_EV_CHANNEL, m_uChannel);
  DDV_MinMaxUInt(pDX, m_uChannel, 0, kMaxChannel);
  DDX_Text(pDX, IDC_EV_UNIT, m_uUnit);
  DDV_MinMaxUInt(pDX, m_uUnit, 0, kMaxUnit);
  DDX_Text(pDX, IDC_EV_NAME, m_strName);
  DDX_Check(pDX, IDC_EV_BKG, m_bBackground);
}

BOOL CEventDlg::OnInitDialog() {
  // Filling the controls sends change notifications; without the flag OnNameChanged would take
  // them for typing and the proposals would stop at once.
  m_bWriting = true;
  CDialog::OnInitDialog();
  m_bWriting = false;
  Refresh();
  return TRUE;
}

CString CEventDlg::ProposedName() const {
  CString text;
  switch (m_iKind) {
    case 0: text.Format("Event %u", m_uNumber); break;
    case 1: text.Format("Strobe %u", m_uNumber); break;
    default: text = UnitName(m_uChannel, m_uUnit); break;
  }
  return text;
}

void CEventDlg::Refresh() {
  if (!m_pDoc) return;
  const bool numbered = m_iKind == 0 || m_iKind == 1;
  for (UINT id : {IDC_EV_NUMLABEL, IDC_EV_NUMBER, IDC_EV_NUMBERSPIN}) Show(this, id, numbered);
  Show(this, IDC_EV_BYNAME, m_iKind == 0);
  for (UINT id : {IDC_EV_CHANLABEL, IDC_EV_CHANNEL, IDC_EV_CHANSPIN, IDC_EV_UNITLABEL, IDC_EV_UNIT, IDC_EV_UNITSPIN})
    Show(this, id, m_iKind == 2);
  Enable(this, IDC_EV_BKG, m_pDoc->m_TCBackgrounding == 1);
  // Edit mode fixes the kind and numbers and returns before the name proposal, so the name already
  // in m_strName is the one shown.
  if (m_bEditMode) {
    SetWindowText("Edit Event");
    for (UINT id : {IDC_EV_INDIV, IDC_EV_STROBED, IDC_EV_UNITFIRING, IDC_EV_NUMBER, IDC_EV_NUMBERSPIN, IDC_EV_CHANNEL,
                    IDC_EV_CHANSPIN, IDC_EV_UNIT, IDC_EV_UNITSPIN, IDC_EV_BYNAME, IDC_CAPTURE})
      Enable(this, id, false);
    Show(this, IDC_ADDANOTHER, false);
    m_bWriting = true;
    UpdateData(FALSE);
    m_bWriting = false;
    return;
  }
  if (!m_bNameEdited) m_strName = ProposedName();
  Enable(this, IDC_CAPTURE, m_uSecondsLeft == 0 && (!SorvaneApp()->m_pDataSource || SourceHasDelivered()));
  Enable(this, IDC_EV_BYNAME, m_uSecondsLeft == 0 && m_iKind == 0 && SourceHasEventNames());
  m_bWriting = true;
  UpdateData(FALSE);
  m_bWriting = false;
}

void CEventDlg::OnKind() {
  if (!UpdateData(TRUE)) return;
  Refresh();
}

void CEventDlg::OnDelta(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  // Reading the fields first makes the arrow start from what they show; when one is invalid the
  // step is dropped.
  if (!UpdateData(TRUE)) return;
  switch (pNMHDR->idFrom) {
    case IDC_EV_NUMBERSPIN: Spin(m_uNumber, pNMHDR, kMaxEventNumber); break;
    case IDC_EV_CHANSPIN: Spin(m_uChannel, pNMHDR, kMaxChannel); break;
    default: Spin(m_uUnit, pNMHDR, kMaxUnit); break;
  }
  Refresh();
}

// While the user types, a number that is not yet valid waits for the next
// keystroke; the refusal with its message comes at OK.
void CEventDlg::OnNumbersChanged() {
  if (m_bWriting || m_bEditMode) return;
  TakeTyped(this, IDC_EV_NUMBER, kMaxEventNumber, m_uNumber);
  TakeTyped(this, IDC_EV_CHANNEL, kMaxChannel, m_uChannel);
  TakeTyped(this, IDC_EV_UNIT, kMaxUnit, m_uUnit);
  if (m_bNameEdited) return;
  m_strName = ProposedName();
  m_bWriting = true;
  // Only the name control is written. A full UpdateData(FALSE) would also rewrite the number being
  // typed, for example turning "007" into "7" under the user's caret.
  SetDlgItemText(IDC_EV_NAME, m_strName);
  m_bWriting = false;
}

void CEventDlg::OnNameChanged() {
  // Nothing in the dialog clears the flag again, so one edit of the name ends the proposals.
  if (!m_bWriting) m_bNameEdited = true;
}

void CEventDlg::OnAddAnother() {
  if (!UpdateData(TRUE)) return;
  m_bAddAnother = true;
  EndDialog(IDOK);
}

void CEventDlg::OnSelectByName() {
  if (!UpdateData(TRUE)) return;
  if (!SourceHasEventNames()) {
    AfxMessageBox("Please Connect or Load a Data File first", MB_OK);
    return;
  }
  // The chooser has already changed the document itself, so this dialog ends as cancelled and the
  // caller gets no further event from it.
  if (RunIndivEventsDialog(m_pDoc, this) == IDOK) EndDialog(IDCANCEL);
}

// Turning everything on also enables controls that Refresh keeps off, so a Refresh has to follow
// EnableForCapture(true).
void CEventDlg::EnableForCapture(bool on) {
  for (UINT id : {IDC_CAPTURE, IDC_EV_NUMBER, IDC_EV_NUMBERSPIN, IDC_EV_NUMLABEL, IDC_EV_CHANNEL, IDC_EV_CHANSPIN,
                  IDC_EV_CHANLABEL, IDC_EV_UNIT, IDC_EV_UNITSPIN, IDC_EV_UNITLABEL, IDC_EV_BYNAME, IDC_EV_BKG,
                  IDC_EV_INDIV, IDC_EV_STROBED, IDC_EV_UNITFIRING, IDOK, IDCANCEL, IDC_ADDANOTHER})
    Enable(this, id, on);
}

// Capture Next asks the histogram builder for the next undefined event and
// waits for its answer once a second, with the dialog still painting.
void CEventDlg::OnCapture() {
  if (!UpdateData(TRUE) || !m_pDoc) return;
  EnableForCapture(false);
  m_bCaptured = false;
  m_uSecondsLeft = StartCapture(this, m_pDoc, SorvaneApp()->m_pHistoizer->m_iEventCaptureState, m_iKind + 1);
}

void CEventDlg::OnTimer(UINT_PTR nIDEvent) {
  // KillTimer does not take back a timer message already queued; with the count at 0 such a late
  // tick is dropped.
  if (nIDEvent != kCaptureTimer || m_uSecondsLeft == 0) return;
  quilex::sorvane::Histoizer* builder = SorvaneApp()->m_pHistoizer;
  const int result = TickCapture(this, m_uSecondsLeft, builder->m_iEventCaptureState, kEventCaptured);
  if (result == 1) {
    // The result is read before EndCapture clears the request. Negative values become 0, as a
    // direct cast of -1 would give 4294967295.
    const quilex::sorvane::EventDef captured = builder->GetCapturedEvent();
    if (m_iKind == 2) {
      m_uChannel = UINT(std::max(0, captured.m_value));
      m_uUnit = UINT(std::max(0, captured.m_unit));
    } else {
      m_uNumber = UINT(std::max(0, captured.m_value));
    }
  }
  if (result != 0) EndCapture(result == 1);
}

// The order counts: Refresh needs the seconds at 0 to offer Capture again, and it must come after
// the blanket enabling so that its own disabling stands. After a timeout the numbers stay as they
// were.
void CEventDlg::EndCapture(bool captured) {
  m_uSecondsLeft = 0;
  m_bCaptured = captured;
  EnableForCapture(true);
  Refresh();
  FinishCapture(this, SorvaneApp()->m_pHistoizer->m_iEventCaptureState, captured);
}

// ---------------------------------------------------------------------------
// Unit dialog

BEGIN_MESSAGE_MAP(CUnitDlg, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_UN_CHANSPIN, OnDelta)
ON_NOTIFY(UDN_DELTAPOS, IDC_UN_UNITSPIN, OnDelta)
ON_EN_CHANGE(IDC_UN_CHANNEL, OnNumbersChanged)
ON_EN_CHANGE(IDC_UN_UNIT, OnNumbersChanged)
ON_EN_CHANGE(IDC_UN_LABEL, OnLabelChanged)
ON_BN_CLICKED(IDC_ADDANOTHER, OnAddAnother)
ON_BN_CLICKED(IDC_CAPTURE, OnCapture)
ON_WM_TIMER()
END_MESSAGE_MAP()

CUnitDlg::CUnitDlg(CSorvaneDoc* doc, bool editMode) : CDialog(IDD_UNIT), m_pDoc(doc), m_bEditMode(editMode) {}

void CUnitDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_UN_CHANNEL, m_uChannel);
  DDV_MinMaxUInt(pDX, m_uChannel, 0, kMaxChannel);
  DDX_Text(pDX, IDC_UN_UNIT, m_uUnit);
  DDV_MinMaxUInt(pDX, m_uUnit, 0, kMaxUnit);
  DDX_Text(pDX, IDC_UN_LABEL, m_strLabel);
}

BOOL CUnitDlg::OnInitDialog() {
  m_bWriting = true;
  CDialog::OnInitDialog();
  m_bWriting = false;
  if (m_bEditMode) {
    SetWindowText("Edit Unit");
    for (UINT id : {IDC_UN_CHANNEL, IDC_UN_CHANSPIN, IDC_UN_UNIT, IDC_UN_UNITSPIN}) Enable(this, id, false);
    Show(this, IDC_ADDANOTHER, false);
  }
  Refresh();
  return TRUE;
}

void CUnitDlg::Refresh() {
  Enable(this, IDC_CAPTURE, m_uSecondsLeft == 0 && !m_bEditMode && SourceHasDelivered());
  // The label follows the numbers, such as "sig012a" for channel 12, unit 1, until it is edited;
  // in edit mode it is left alone.
  if (!m_bEditMode && !m_bLabelEdited) m_strLabel = UnitName(m_uChannel, m_uUnit);
  m_bWriting = true;
  UpdateData(FALSE);
  m_bWriting = false;
}

void CUnitDlg::OnDelta(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  if (!UpdateData(TRUE)) return;
  if (pNMHDR->idFrom == IDC_UN_CHANSPIN) Spin(m_uChannel, pNMHDR, kMaxChannel);
  else Spin(m_uUnit, pNMHDR, kMaxUnit);
  Refresh();
}

void CUnitDlg::OnNumbersChanged() {
  if (m_bWriting || m_bEditMode) return;
  TakeTyped(this, IDC_UN_CHANNEL, kMaxChannel, m_uChannel);
  TakeTyped(this, IDC_UN_UNIT, kMaxUnit, m_uUnit);
  if (m_bLabelEdited) return;
  m_strLabel = UnitName(m_uChannel, m_uUnit);
  m_bWriting = true;
  SetDlgItemText(IDC_UN_LABEL, m_strLabel);
  m_bWriting = false;
}

void CUnitDlg::OnLabelChanged() {
  if (!m_bWriting) m_bLabelEdited = true;
}

void CUnitDlg::OnAddAnother() {
  if (!UpdateData(TRUE)) return;
  m_bAddAnother = true;
  EndDialog(IDOK);
}

void CUnitDlg::EnableForCapture(bool on) {
  for (UINT id : {IDC_CAPTURE, IDC_UN_CHANNEL, IDC_UN_CHANSPIN, IDC_UN_UNIT, IDC_UN_UNITSPIN, IDC_UN_LABEL, IDCANCEL,
                  IDOK, IDC_ADDANOTHER})
    Enable(this, id, on);
}

void CUnitDlg::OnCapture() {
  if (!UpdateData(TRUE) || !m_pDoc) return;
  EnableForCapture(false);
  m_bCaptured = false;
  m_uSecondsLeft = StartCapture(this, m_pDoc, SorvaneApp()->m_pHistoizer->m_iUnitCaptureState, 1);
}

void CUnitDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kCaptureTimer || m_uSecondsLeft == 0) return;
  quilex::sorvane::Histoizer* builder = SorvaneApp()->m_pHistoizer;
  const int result = TickCapture(this, m_uSecondsLeft, builder->m_iUnitCaptureState, kUnitCaptured);
  if (result == 1) {
    const quilex::sorvane::UnitDef captured = builder->GetCapturedUnit();
    m_uChannel = UINT(std::max(0, captured.m_chan));
    m_uUnit = UINT(std::max(0, captured.m_unit));
  }
  if (result != 0) EndCapture(result == 1);
}

void CUnitDlg::EndCapture(bool captured) {
  m_uSecondsLeft = 0;
  m_bCaptured = captured;
  // Everything goes on first, then Refresh turns Capture off again where no source has delivered.
  EnableForCapture(true);
  Refresh();
  FinishCapture(this, SorvaneApp()->m_pHistoizer->m_iUnitCaptureState, captured);
}

// ---------------------------------------------------------------------------
// The add loops' dialogs

int RunEventDialog(CSorvaneDoc* doc, quilex::sorvane::EventDialogData& data) {
  // The caller's data seeds the kind and numbers, but not the name, which is proposed anew, nor
  // the background box, which starts clear. The data is written back only on OK, so a cancel
  // leaves it as it was.
  CEventDlg dlg(doc, false);
  dlg.m_iKind = data.kind;
  dlg.m_uNumber = UINT(std::max(0, data.number));
  dlg.m_uChannel = UINT(std::max(0, data.channel));
  dlg.m_uUnit = UINT(std::max(0, data.unit));
  const INT_PTR result = RunDialog(dlg);
  // Cleared however the dialog ended, so that a capture left running when it closed does not keep
  // its request with the builder.
  SorvaneApp()->m_pHistoizer->m_iEventCaptureState.store(0);
  if (result != IDOK) return quilex::sorvane::kDialogCancel;
  data.kind = dlg.m_iKind;
  data.number = int(dlg.m_uNumber);
  data.channel = int(dlg.m_uChannel);
  data.unit = int(dlg.m_uUnit);
  data.name = (const char*)dlg.m_strName;
  data.background = dlg.m_bBackground != 0;
  data.addAnother = dlg.m_bAddAnother;
  return quilex::sorvane::kDialogOk;
}

// Same contract as RunEventDialog: the numbers go in, the label only comes out, and data changes
// only on OK.
int RunUnitDialog(CSorvaneDoc* doc, quilex::sorvane::UnitDialogData& data) {
  CUnitDlg dlg(doc, false);
  dlg.m_uChannel = UINT(std::max(0, data.channel));
  dlg.m_uUnit = UINT(std::max(0, data.unit));
  const INT_PTR result = RunDialog(dlg);
  SorvaneApp()->m_pHistoizer->m_iUnitCaptureState.store(0);
  if (result != IDOK) return quilex::sorvane::kDialogCancel;
  data.channel = int(dlg.m_uChannel);
  data.unit = int(dlg.m_uUnit);
  data.label = (const char*)dlg.m_strLabel;
  data.addAnother = dlg.m_bAddAnother;
  return quilex::sorvane::kDialogOk;
}
