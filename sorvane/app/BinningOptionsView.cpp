/*
 * Edits a copy of the document's binning and hands it back on Apply. LoadFromDocument fills the
 * members; the spin, edit, radio and list handlers change them, set m_bChanged and call Relabel,
 * and those that alter times, bins or windows also call RefillLists. The times are held twice, as
 * typed text and as the last number that parsed, so the lists stay usable during typing while
 * Apply still judges the text itself. Windows are kept as first and last bin numbers, both
 * inclusive, and shown as bin edges in time.
 */
#include "BinningOptionsView.h"

#include "SorvaneApp.h"
#include "SorvaneDoc.h"
#include "resource.h"

#include <sorvane/logger.h>

#include <platform/combobox.h>
#include <platform/msgbox.h>
#include <platform/smallctrls.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CBinningOptionsView, CPopupParamView)

BEGIN_MESSAGE_MAP(CBinningOptionsView, CPopupParamView)
ON_NOTIFY(UDN_DELTAPOS, IDC_BIN_PRESPIN, OnDeltaPre)
ON_NOTIFY(UDN_DELTAPOS, IDC_BIN_POSTSPIN, OnDeltaPost)
ON_NOTIFY(UDN_DELTAPOS, IDC_BIN_NSPIN, OnDeltaBins)
ON_EN_CHANGE(IDC_BIN_PRE, OnChangePre)
ON_EN_CHANGE(IDC_BIN_POST, OnChangePost)
ON_EN_CHANGE(IDC_BIN_N, OnChangeBins)
ON_COMMAND_RANGE(IDC_BIN_SECS, IDC_BIN_USECS, OnUnit)
ON_CBN_SELCHANGE(IDC_BIN_RESPFROM, OnRespFrom)
ON_CBN_SELCHANGE(IDC_BIN_RESPTO, OnRespTo)
ON_CBN_SELCHANGE(IDC_BIN_BKGFROM, OnBkgFrom)
ON_CBN_SELCHANGE(IDC_BIN_BKGTO, OnBkgTo)
ON_BN_CLICKED(IDOK, OnApply)
ON_BN_CLICKED(IDCANCEL, OnCancelPanel)
END_MESSAGE_MAP()

namespace {
// The bin-count text: a whole number (leading digits), 0 when there are none.
UINT BinsOf(const CString& text) {
  const char* s = text;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(s, &end, 10);
  // strtoull accepts a minus sign and wraps the number round, so any '-' in the text is refused
  // separately. "12abc" gives 12; "-5", an empty text and anything above UINT_MAX give 0.
  if (end == s || errno == ERANGE || n > UINT_MAX || text.Find('-') >= 0) return 0;
  return UINT(n);
}
}  // namespace

CBinningOptionsView::CBinningOptionsView() : CPopupParamView(IDD_BINNING) {}

// Writing the controls is not typing: the edits' change handlers ignore it.
void CBinningOptionsView::WriteControls() {
  // Setting an edit's text sends EN_CHANGE while UpdateData is still running. Without the flag,
  // TimeTyped and OnChangeBins would read back controls not yet written and mark the panel as
  // changed.
  m_bLoading = true;
  UpdateData(FALSE);
  m_bLoading = false;
}

// Writes value only on success, so callers that ignore the result keep the last good number.
bool CBinningOptionsView::ParseTime(const CString& text, int& value) {
  const char* s = text;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  // Where long is no wider than int, only ERANGE can catch an overflow; where it is wider, the two
  // comparisons do.
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  // Like the panel always did: any text whose number is not 0 counts (so
  // "12abc" is 12); a 0 counts only when the text is exactly "0" or "-0".
  if (v == 0 && !(text == "0" || text == "-0")) return false;
  if (end == s) return false;
  value = int(v);
  return true;
}

void CBinningOptionsView::DoDataExchange(CDataExchange* pDX) {
  CPopupParamView::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_BIN_PRE, m_strPre);
  DDX_Text(pDX, IDC_BIN_POST, m_strPost);
  CString bins;
  if (!pDX->m_bSaveAndValidate) bins.Format("%u", m_n);
  DDX_Text(pDX, IDC_BIN_N, bins);
  // A count that does not parse becomes 0, which empties the lists and makes Apply fail.
  if (pDX->m_bSaveAndValidate) m_n = BinsOf(bins);
  // DDX_Radio numbers the group from this button, so IDC_BIN_USECS is 0. OnUnit uses the same
  // numbering and must stay in step.
  DDX_Radio(pDX, IDC_BIN_USECS, m_iTimeUnit);
}

void CBinningOptionsView::OnInitialUpdate() {
  CPopupParamView::OnInitialUpdate();
  SizeParentFrame(this, 328, 398, true);
  SetCaption();
  m_respFrom.SubclassDlgItem(IDC_BIN_RESPFROM, this);
  m_respTo.SubclassDlgItem(IDC_BIN_RESPTO, this);
  m_bkgFrom.SubclassDlgItem(IDC_BIN_BKGFROM, this);
  m_bkgTo.SubclassDlgItem(IDC_BIN_BKGTO, this);
  // The lists must be attached by now, since RefillLists returns at once without them, and it
  // needs the values loaded here to choose the selected lines.
  LoadFromDocument();
  WriteControls();
  RefillLists();
  Relabel();
}

void CBinningOptionsView::OnDraw(CDC* pDC) {
  SetCaption();
  CPopupParamView::OnDraw(pDC);
}

void CBinningOptionsView::LoadFromDocument() {
  CSorvaneDoc* doc = GetSorvaneDoc();
  if (!doc) return;
  m_iPre = doc->m_iPreEventTime;
  m_iPost = doc->m_iPostEventTime;
  m_strPre.Format("%d", m_iPre);
  m_strPost.Format("%d", m_iPost);
  m_n = UINT(doc->m_NHistoBins);
  m_iTimeUnit = doc->m_timeUnits;
  const int n = int(m_n);
  // A stored first bin of -1 stands for the whole range: with 30 bins the response window becomes
  // 0 to 29.
  m_iRespFirst = doc->m_iDefaultResponseRangeMinBin == -1 ? 0 : doc->m_iDefaultResponseRangeMinBin;
  m_iRespLast = doc->m_iDefaultResponseRangeMinBin == -1 ? n - 1 : doc->m_iDefaultResponseRangeMaxBin;
  m_iBkgFirst = doc->m_iBkgResponseRangeMinBin == -1 ? 0 : doc->m_iBkgResponseRangeMinBin;
  m_iBkgLast = doc->m_iBkgResponseRangeMaxBin == -1 ? n - 1 : doc->m_iBkgResponseRangeMaxBin;
  m_bChanged = false;
}

void CBinningOptionsView::RefillLists() {
  if (!m_respFrom.m_hWnd) return;
  CComboBox *respFrom = &m_respFrom, *respTo = &m_respTo, *bkgFrom = &m_bkgFrom, *bkgTo = &m_bkgTo;
  for (CComboBox* c : {respFrom, respTo, bkgFrom, bkgTo}) c->ResetContent();
  // A count that cannot be binned (0, or more bins than a histogram holds)
  // lists nothing; Apply refuses it.
  const int n = int(m_n);
  if (n < 1 || n > quilex::sorvane::kMaxHistoBins) return;
  // Width of one bin: -50 to 250 in 30 bins gives 10, so edge 2 is listed as -30 and edge 8 as 30.
  const double w = double(m_iPost - m_iPre) / n;
  // n bins have n + 1 edges. The "From" lists leave out the last edge, and each "To" list starts
  // just after its window's first bin, so a window cannot end before it begins.
  for (int i = 0; i <= n; ++i) {
    CString text;
    text.Format("%g", i * w + m_iPre);
    if (i < n) {
      respFrom->AddString(text);
      bkgFrom->AddString(text);
      if (i == m_iRespFirst) respFrom->SetCurSel(i);
      if (i == m_iBkgFirst) bkgFrom->SetCurSel(i);
    }
    if (i > m_iRespFirst) {
      const int line = respTo->AddString(text);
      if (i == m_iRespLast + 1) respTo->SetCurSel(line);
    }
    if (i > m_iBkgFirst) {
      const int line = bkgTo->AddString(text);
      if (i == m_iBkgLast + 1) bkgTo->SetCurSel(line);
    }
  }
}

void CBinningOptionsView::Relabel() {
  if (CWnd* apply = GetDlgItem(IDOK)) apply->EnableWindow(m_bChanged);
  const char* unit = quilex::sorvane::TimeUnitName(m_iTimeUnit);
  CString perBin;
  // With no bins the text stays empty, which also avoids dividing by zero.
  if (m_n >= 1) perBin.Format("%g %s/bin", double(m_iPost - m_iPre) / double(m_n), unit);
  SetDlgItemText(IDC_BIN_PERBIN, perBin);
  SetDlgItemText(IDC_BIN_UNIT1, unit);
  SetDlgItemText(IDC_BIN_UNIT2, unit);
  CSorvaneDoc* doc = GetSorvaneDoc();
  // The background lists can be used only while the document's m_TCBackgrounding is 2.
  const bool window = doc && doc->m_TCBackgrounding == 2;
  for (UINT id : {IDC_BIN_BKGFROM, IDC_BIN_BKGTO})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(window);
}

void CBinningOptionsView::StepTime(CString& text, int& value, const NMHDR* pNMHDR) {
  // Typed text is fetched first so that the step starts from it. If it does not parse, the step
  // starts from the last good number: -50 goes to -45 or -55.
  UpdateData(TRUE);
  ParseTime(text, value);
  value += reinterpret_cast<const NMUPDOWN*>(pNMHDR)->iDelta < 0 ? 5 : -5;
  text.Format("%d", value);
  m_bChanged = true;
  RefillLists();
  Relabel();
  WriteControls();
}

void CBinningOptionsView::OnDeltaPre(NMHDR* pNMHDR, LRESULT* pResult) {
  StepTime(m_strPre, m_iPre, pNMHDR);
  *pResult = 0;
}

void CBinningOptionsView::OnDeltaPost(NMHDR* pNMHDR, LRESULT* pResult) {
  StepTime(m_strPost, m_iPost, pNMHDR);
  *pResult = 0;
}

void CBinningOptionsView::OnDeltaBins(NMHDR* pNMHDR, LRESULT* pResult) {
  UpdateData(TRUE);
  if (reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta < 0) {
    if (m_n < UINT(quilex::sorvane::kMaxHistoBins)) ++m_n;
  } else if (m_n > 1) {
    --m_n;
  }
  const int n = int(m_n);
  // Window bounds must stay below the bin count. Going from 26 to 25 bins turns a last bin of 25
  // into 24.
  for (int* bound : {&m_iRespFirst, &m_iRespLast, &m_iBkgFirst, &m_iBkgLast})
    if (*bound >= n) *bound = n - 1;
  m_bChanged = true;
  Relabel();
  RefillLists();
  WriteControls();
  *pResult = 0;
}

void CBinningOptionsView::TimeTyped(CString& text, int& value) {
  if (m_bLoading || !m_bInitialized) return;
  UpdateData(TRUE);
  m_bChanged = true;
  // Text that does not parse leaves value alone, so the lists keep showing the last good times.
  ParseTime(text, value);
  RefillLists();
  Relabel();
}

void CBinningOptionsView::OnChangePre() { TimeTyped(m_strPre, m_iPre); }
void CBinningOptionsView::OnChangePost() { TimeTyped(m_strPost, m_iPost); }

void CBinningOptionsView::OnChangeBins() {
  if (m_bLoading || !m_bInitialized) return;
  // The count is not written back here: an edit emptied during typing would at once turn into "0".
  UpdateData(TRUE);
  m_bChanged = true;
  RefillLists();
  Relabel();
}

void CBinningOptionsView::OnUnit(UINT nID) {
  // Only the unit changes; the pre and post numbers are not converted, so 250 stays 250 in the new
  // unit.
  m_iTimeUnit = nID == IDC_BIN_USECS ? 0 : nID == IDC_BIN_MSECS ? 1 : 2;
  m_bChanged = true;
  Relabel();
}

// A "From" choice: a last bin before the new first moves to the last bin.
void CBinningOptionsView::PickFirst(CComboBox& box, int& first, int& last) {
  // Each bin has one line in a "From" list, so the line number is the bin number.
  first = box.GetCurSel();
  if (last < first) last = int(m_n) - 1;
  m_bChanged = true;
  Relabel();
  RefillLists();
}

// A "To" choice counts from the window's first bin.
void CBinningOptionsView::PickLast(CComboBox& box, int& first, int& last) {
  last = box.GetCurSel() + first;
  if (last < first) first = 0;
  m_bChanged = true;
  Relabel();
  RefillLists();
}

void CBinningOptionsView::OnRespFrom() { PickFirst(m_respFrom, m_iRespFirst, m_iRespLast); }
void CBinningOptionsView::OnRespTo() { PickLast(m_respTo, m_iRespFirst, m_iRespLast); }
void CBinningOptionsView::OnBkgFrom() { PickFirst(m_bkgFrom, m_iBkgFirst, m_iBkgLast); }
void CBinningOptionsView::OnBkgTo() { PickLast(m_bkgTo, m_iBkgFirst, m_iBkgLast); }

bool CBinningOptionsView::Apply() {
  UpdateData(TRUE);
  int pre = 0, post = 0;
  if (!ParseTime(m_strPre, pre)) {
    AfxMessageBox("Illegal input for Pre-Event Time - please try again", MB_OK);
    return false;
  }
  if (!ParseTime(m_strPost, post)) {
    AfxMessageBox("Illegal input for Post-Event Time - please try again", MB_OK);
    return false;
  }
  CSorvaneDoc* doc = GetSorvaneDoc();
  if (!doc) return false;
  // The document refuses a binning it cannot hold (no bins, too many, a
  // window of no length or out of range): the panel stays as typed.
  std::string why;
  // The binning goes first because the windows below are bin numbers within it, and a refusal
  // returns before they are touched.
  if (!doc->SetBinning(m_iTimeUnit, int(m_n), pre, post, &why)) {
    CString text = "The binning cannot be applied.";
    if (!why.empty()) text += CString("\n") + why.c_str();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_iPre = pre;
  m_iPost = post;
  doc->SetDefaultResponseRange(m_iRespFirst, m_iRespLast);
  doc->SetBkgResponseRange(m_iBkgFirst, m_iBkgLast);
  m_bChanged = false;
  Relabel();
  return true;
}

void CBinningOptionsView::OnApply() { Apply(); }

void CBinningOptionsView::OnCancelPanel() {
  // Posted, not sent, so the button's handler has returned before the frame starts to close and
  // takes this view with it.
  if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
}

void CBinningOptionsView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint == 14 || lHint == 3) {
    SetCaption();
    return;
  }
  // Hint 16 reloads everything from the document, so changes not yet applied are dropped and the
  // Apply button is disabled again.
  if (lHint == 16 && m_bInitialized) {
    LoadFromDocument();
    m_bLoading = true;
    UpdateData(FALSE);
    m_bLoading = false;
    RefillLists();
    Relabel();
  }
}
