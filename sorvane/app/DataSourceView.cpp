/*
 * Drives the application's data source from a panel and mirrors its state back. Button handlers
 * call the application or main frame and then UpdateControls, which reads the source afresh
 * instead of assuming that the request succeeded. OnUpdate does the same when a hint arrives from
 * elsewhere. The playback rate has two controls, slider and edit, and a change in either is copied
 * to the other and to the source.
 */
#include "DataSourceView.h"

#include <platform/cnumber.h>
#include "MainFrm.h"
#include "SorvaneApp.h"
#include "resource.h"

#include <sorvane/data_source.h>

#include <platform/smallctrls.h>

#include <cmath>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CDataSourceView, CPopupParamView)

BEGIN_MESSAGE_MAP(CDataSourceView, CPopupParamView)
ON_BN_CLICKED(IDC_DS_CONNECT, OnConnect)
ON_BN_CLICKED(IDC_DS_REPLAY, OnReplay)
ON_BN_CLICKED(IDC_DS_PLAY, OnPlay)
ON_BN_CLICKED(IDC_DS_PAUSE, OnPause)
ON_BN_CLICKED(IDC_DS_STOP, OnStop)
ON_BN_CLICKED(IDC_DS_LOOP, OnLoop)
ON_EN_CHANGE(IDC_DS_RATE, OnRateChange)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_DS_SLIDER, OnSliderReleased)
END_MESSAGE_MAP()

CDataSourceView::CDataSourceView() : CPopupParamView(IDD_DATASOURCE) {}

void CDataSourceView::DoDataExchange(CDataExchange* pDX) {
  CPopupParamView::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_DS_FILENAME, m_strFileName);
  DDX_Check(pDX, IDC_DS_LOOP, m_bLoop);
}

CString CDataSourceView::FileNameOf(const std::string& path) {
  // Cuts after the last slash of either kind; a path without one is returned whole.
  const size_t cut = path.find_last_of("\\/");
  return CString((cut == std::string::npos ? path : path.substr(cut + 1)).c_str());
}

void CDataSourceView::SetCaption() {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText("Data Source");
}

void CDataSourceView::OnInitialUpdate() {
  CPopupParamView::OnInitialUpdate();
  m_play.AttachButton(IDC_DS_PLAY, SECBitmapButton::Al_Center, IDB_PLAY, this);
  m_pause.AttachButton(IDC_DS_PAUSE, SECBitmapButton::Al_Center, IDB_PAUSE, this);
  m_stop.AttachButton(IDC_DS_STOP, SECBitmapButton::Al_Center, IDB_STOP, this);
  m_progress.SubclassDlgItem(IDC_DS_PROGRESS, this);
  SetCaption();
  UpdateControls();
  SizeParentFrame(this, 300, 250, true);
  m_slider.SubclassDlgItem(IDC_DS_SLIDER, this);
  CSliderCtrl* slider = &m_slider;
  // The range has to be set before the position, which the control would otherwise limit to its
  // default range. A rate of 1.5 is position 1500.
  slider->SetRange(0, 10000, TRUE);
  m_dRate = SorvaneApp()->m_pDataSource->GetPlaybackRate();
  slider->SetPos(int(m_dRate * 1000));
  CString rate;
  rate.Format("%g", m_dRate);
  // Setting the text sends EN_CHANGE, so OnRateChange runs and sets the rate once more from the
  // printed digits.
  SetDlgItemText(IDC_DS_RATE, rate);
}

void CDataSourceView::OnDraw(CDC* pDC) {
  SetCaption();
  CPopupParamView::OnDraw(pDC);
}

void CDataSourceView::UpdateControls() {
  quilex::sorvane::DataSource* source = SorvaneApp()->m_pDataSource;
  // An empty name in the source leaves the last one on show; hint 7 in OnUpdate is what can clear
  // it.
  if (!source->m_strFileName.empty()) m_strFileName = FileNameOf(source->m_strFileName);
  const bool open = source->m_bOpened.load();
  const bool paused = source->IsPaused();
  auto enable = [this](UINT id, bool on) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
  };
  // Connect and Replay need a closed source and Stop an open one; of Play and Pause, an open
  // source enables just the one that would change its state.
  enable(IDC_DS_CONNECT, !open);
  enable(IDC_DS_REPLAY, !open);
  enable(IDC_DS_STOP, open);
  enable(IDC_DS_PLAY, open && paused);
  enable(IDC_DS_PAUSE, open && !paused);
  // Progress, loop, file name and rate apply only to source kind 1, the replay.
  const bool replay = source->m_iSourceKind.load() == 1;
  for (UINT id :
       {IDC_DS_PROGRESS, IDC_DS_LOOP, IDC_DS_FILELABEL, IDC_DS_FILENAME, IDC_DS_RATELABEL, IDC_DS_SLIDER, IDC_DS_RATE})
    enable(id, replay);
  m_bLoop = source->m_bLoop.load() ? 1 : 0;
  UpdateData(FALSE);
}

// Progress is scaled by 100 for the bar, so 0.25 is shown as 25.
void CDataSourceView::UpdateProgress() { m_progress.SetPos(int(SorvaneApp()->m_pDataSource->GetProgress() * 100)); }

void CDataSourceView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint == 14 || lHint == 3) {
    SetCaption();
    // Hint 14 ends here, while hint 3 goes on to the default case below and moves the progress
    // bar.
    if (lHint == 14 || !m_bInitialized) return;
  }
  if (!m_bInitialized) return;
  switch (lHint) {
    case 7:
      m_strFileName = FileNameOf(SorvaneApp()->m_pDataSource->m_strFileName);
      UpdateControls();
      UpdateProgress();
      break;
    case 12:
      UpdateControls();
      UpdateProgress();
      break;
    case 16: Invalidate(FALSE); break;
    default: UpdateProgress(); break;
  }
}

void CDataSourceView::OnConnect() {
  SorvaneApp()->ConnectDataSource(2);
  UpdateControls();
}

void CDataSourceView::OnReplay() {
  // SendMessage returns only after the frame has handled the command, so UpdateControls then sees
  // its outcome.
  if (CMainFrame::s_pMainFrame) CMainFrame::s_pMainFrame->SendMessage(WM_COMMAND, ID_DATASOURCE_REPLAY);
  UpdateControls();
}

void CDataSourceView::OnPlay() {
  SorvaneApp()->PauseSource(false);
  UpdateControls();
}

void CDataSourceView::OnPause() {
  SorvaneApp()->PauseSource(true);
  UpdateControls();
}

void CDataSourceView::OnStop() {
  SorvaneApp()->StopAllThreads();
  UpdateControls();
}

void CDataSourceView::OnLoop() {
  // The check box must be read into m_bLoop first, or the previous setting would be passed on.
  UpdateData(TRUE);
  SorvaneApp()->m_pDataSource->SetLoop(m_bLoop == 1);
}

// A typed rate takes effect only when it is a number from 0 to 10 (the
// slider's range); other text changes nothing until it is corrected.
void CDataSourceView::OnRateChange() {
  CString text;
  GetDlgItemText(IDC_DS_RATE, text);
  char* end = nullptr;
  const double rate = quilex::CStrtod(text, &end);
  // The whole text must be a number: "2.5" passes, while "2x", "11" and an empty edit leave rate
  // and slider as they were.
  if (text.IsEmpty() || !end || *end != 0 || !std::isfinite(rate) || rate < 0 || rate > 10) return;
  m_dRate = rate;
  if (m_slider.m_hWnd) m_slider.SetPos(int(rate * 1000));
  SorvaneApp()->m_pDataSource->SetPlaybackRate(rate);
}

void CDataSourceView::OnSliderReleased(NMHDR*, LRESULT* pResult) {
  // Undoes the scale of 1000: position 2500 gives a rate of 2.5.
  m_dRate = m_slider.GetPos() * 10 / 10000.0;
  SorvaneApp()->m_pDataSource->SetPlaybackRate(m_dRate);
  CString rate;
  rate.Format("%g", m_dRate);
  SetDlgItemText(IDC_DS_RATE, rate);
  *pResult = 0;
}
