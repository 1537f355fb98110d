/*
 * Runs the main window: toolbars and saved layout, menu commands, messages sent to it, and an
 * orderly end. Commands pass to the application object or to its document, after a check that
 * there is one. OnCreate has to define the toolbars before it loads their saved state, and OnClose
 * saves that state under the same name. End signals only set a flag, which the timer turns into a
 * posted close. ShowView finds or opens a view, asks its frame to float and then activates
 * whichever frame holds the view.
 */
#include "MainFrm.h"

#include "AppDialogs.h"
#include <toolkit/tbarsdlg.h>
#include "DockRequest.h"
#include "SetupWizard.h"
#include "SorvaneApp.h"
#include "SorvaneDoc.h"
#include "resource.h"

#include <sorvane/data_source.h>
#include <sorvane/placement.h>

#include <platform/debug.h>
#include <platform/msgbox.h>
#include <platform/process.h>

#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CMainFrame, SECWorkbookWnd)

BEGIN_MESSAGE_MAP(CMainFrame, SECWorkbookWnd)
ON_WM_CREATE()
ON_WM_ACTIVATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_TIMER()
ON_MESSAGE(CMainFrame::WM_VIEW_UPDATE, OnViewUpdate)
ON_MESSAGE(CMainFrame::WM_RELAYOUT, OnRelayout)
ON_MESSAGE(CMainFrame::WM_SORVANE_MESSAGE, OnSorvaneMessage)
ON_COMMAND(ID_DATASOURCE_CONNECT, OnConnect)
ON_COMMAND(ID_DATASOURCE_REPLAY, OnReplay)
ON_COMMAND(ID_DATASOURCE_PLAY, OnPlay)
ON_COMMAND(ID_DATASOURCE_PAUSE, OnPause)
ON_COMMAND(ID_DATASOURCE_STOP, OnStop)
ON_UPDATE_COMMAND_UI(ID_DATASOURCE_CONNECT, OnUpdateConnect)
ON_UPDATE_COMMAND_UI(ID_DATASOURCE_REPLAY, OnUpdateConnect)
ON_UPDATE_COMMAND_UI(ID_DATASOURCE_PLAY, OnUpdatePlay)
ON_UPDATE_COMMAND_UI(ID_DATASOURCE_PAUSE, OnUpdatePause)
ON_UPDATE_COMMAND_UI(ID_DATASOURCE_STOP, OnUpdateStop)
ON_COMMAND(ID_EVENTS_ADD, OnAddEvents)
ON_COMMAND(ID_EVENTS_DELETEALL, OnDeleteAllEvents)
ON_UPDATE_COMMAND_UI(ID_EVENTS_DELETEALL, OnUpdateDeleteAllEvents)
ON_COMMAND(ID_EVENTS_AUTOADD, OnAutoAddEvents)
ON_UPDATE_COMMAND_UI(ID_EVENTS_AUTOADD, OnUpdateAutoAddEvents)
ON_COMMAND(ID_EVENTS_ALPHABETIZE, OnAlphabetizeEvents)
ON_COMMAND(ID_UNITS_ADD, OnAddUnits)
ON_COMMAND(ID_UNITS_DELETEALL, OnDeleteAllUnits)
ON_UPDATE_COMMAND_UI(ID_UNITS_DELETEALL, OnUpdateDeleteAllUnits)
ON_COMMAND(ID_UNITS_AUTOADD, OnAutoAddUnits)
ON_UPDATE_COMMAND_UI(ID_UNITS_AUTOADD, OnUpdateAutoAddUnits)
ON_COMMAND(ID_VIEW_CONTROL, OnViewControl)
ON_COMMAND(ID_FILE_SETUPWIZARD, OnSetupWizard)
ON_COMMAND(ID_TOOLS_OPTIONS, OnOptions)
ON_COMMAND(ID_TOOLS_RESET_TB, OnReset)
ON_COMMAND(ID_TOOLS_CUSTOMIZE, OnCustomize)
ON_COMMAND(ID_SV_HELP_FINDER, OnHelp)
ON_COMMAND(ID_SV_HELP, OnHelp)
ON_COMMAND(ID_SV_HELP_CONTEXT, OnHelp)
ON_COMMAND(ID_SV_DEFAULT_HELP, OnHelp)
// after every other command of the range, which keep their own handlers
ON_COMMAND_RANGE(ID_VIEW_DATASOURCE, ID_VIEW_PERINUMER, OnViewCommand)
END_MESSAGE_MAP()

CMainFrame* CMainFrame::s_pMainFrame = nullptr;

namespace {

// Loading and saving use the same name for the dock layout and the toolbar contents.
constexpr const char* kBarState = "SorvaneBarState";
constexpr UINT_PTR kEndSignalTimer = 0x5E17;  // every 200 ms
// Ten ticks of 200 ms make about two seconds.
constexpr int kEndWaitTicks = 10;             // how long an end signal's close waits for work
// This type may be written by a signal handler and read by the normal program flow without a lock.
volatile sig_atomic_t g_endSignal = 0;

// Nothing else is done here, since few calls are allowed inside a signal handler; OnTimer picks
// the flag up.
void OnEndSignal(int sig) { g_endSignal = sig; }

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// A 0 puts a separator between buttons.
const UINT kFileButtons[] = {ID_FILE_OPEN,     ID_FILE_SAVE,      ID_FILE_PRINT,       0,
                             ID_TOOLS_OPTIONS, ID_TOOLS_RESET_TB, ID_FILE_SETUPWIZARD, 0,
                             ID_APP_ABOUT};
const UINT kDataSourceButtons[] = {ID_DATASOURCE_CONNECT, ID_DATASOURCE_REPLAY, ID_DATASOURCE_PLAY, ID_DATASOURCE_PAUSE,
                                   ID_DATASOURCE_STOP};
const UINT kEventsUnitsButtons[] = {ID_EVENTS_ADD, ID_EVENTS_AUTOADD, ID_EVENTS_DELETEALL, 0,
                                    ID_UNITS_ADD,  ID_UNITS_AUTOADD,  ID_UNITS_DELETEALL};
const UINT kViewsButtons[] = {ID_VIEW_BINNINGOPTIONS,   ID_VIEW_DATASOURCE,   ID_VIEW_CONTROL,
                              ID_VIEW_EVENTS,           ID_VIEW_UNITS,        ID_VIEW_EVENTACTIVITY,
                              ID_VIEW_EVENTACTIVITYNUM, ID_VIEW_UNITACTIVITY, ID_VIEW_UNITACTIVITYNUM,
                              ID_VIEW_PEHGRID,          ID_VIEW_PEH,          ID_VIEW_PERINUMER,
                              ID_VIEW_TCGRID,           ID_VIEW_TC,           ID_VIEW_TC3D,
                              ID_VIEW_TCNUMER};

struct ToolBarDef {
  UINT nID;
  const char* title;
  const UINT* buttons;
  int count;
  // The toolbar this one is placed after; 0 for the first.
  UINT after;
};
// After the first, each toolbar names the one before it, so the lines are in the order of the
// bars.
const ToolBarDef kToolBars[4] = {
    {IDW_TB_FILE, "File", kFileButtons, int(std::size(kFileButtons)), 0},
    {IDW_TB_DATASOURCE, "Data Source", kDataSourceButtons, int(std::size(kDataSourceButtons)), IDW_TB_FILE},
    {IDW_TB_EVENTSUNITS, "Events & Units", kEventsUnitsButtons, int(std::size(kEventsUnitsButtons)), IDW_TB_DATASOURCE},
    {IDW_TB_VIEWS, "Views", kViewsButtons, int(std::size(kViewsButtons)), IDW_TB_EVENTSUNITS},
};
// The glyph strips, in the order the manager loads them.
const UINT kToolBarResources[] = {IDR_MAINFRAME, IDR_TB_DATASOURCE, IDR_TB_EVENTSUNITS, IDR_TB_VIEWS};

// Read in both directions, by ViewCommandOfKind and ViewKindOfCommand; a view with a menu command
// needs its line here.
const struct {
  int kind;
  UINT nID;
} kViewCommands[] = {
    {kViewControl, ID_VIEW_CONTROL},
    {kViewDataSource, ID_VIEW_DATASOURCE},
    {kViewEventSel, ID_VIEW_EVENTS},
    {kViewUnitSel, ID_VIEW_UNITS},
    {kViewBinningOptions, ID_VIEW_BINNINGOPTIONS},
    {kViewPEH, ID_VIEW_PEH},
    {kViewTuningCurve, ID_VIEW_TC},
    {kViewTuningCurves3D, ID_VIEW_TC3D},
    {kViewPEHGrid, ID_VIEW_PEHGRID},
    {kViewTCGrid, ID_VIEW_TCGRID},
    {kViewUnitBar, ID_VIEW_UNITACTIVITY},
    {kViewEventBar, ID_VIEW_EVENTACTIVITY},
    {kViewEventCountNumer, ID_VIEW_EVENTACTIVITYNUM},
    {kViewUnitCountNumer, ID_VIEW_UNITACTIVITYNUM},
    {kViewPeriNumer, ID_VIEW_PERINUMER},
    {kViewTCNumer, ID_VIEW_TCNUMER},
};

// The result can be null, and the handlers test for it.
CSorvaneDoc* Doc() { return SorvaneApp()->GetDocument(); }

}  // namespace

// 0 stands for a kind without a command; the reverse lookup uses -1 for a command without a view.
UINT ViewCommandOfKind(int kind) {
  for (const auto& v : kViewCommands)
    if (v.kind == kind) return v.nID;
  return 0;
}

int ViewKindOfCommand(UINT nID) {
  for (const auto& v : kViewCommands)
    if (v.nID == nID) return v.kind;
  return -1;
}

CMainFrame::CMainFrame() : m_pToolBarManager(new SECToolBarManager(this)) { s_pMainFrame = this; }

CMainFrame::~CMainFrame() {
  delete m_pToolBarManager;
  // Another frame may have taken the pointer since, and then it is left alone.
  if (s_pMainFrame == this) s_pMainFrame = nullptr;
}

void CMainFrame::InstallEndSignals() {
  // The zeroed structure leaves SA_RESTART off, so a blocking system call interrupted by the
  // signal can return with EINTR.
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

// ---------------------------------------------------------------------------
// Creation, bars and placement

void CMainFrame::DefineToolBars() {
  for (UINT id : kToolBarResources) m_pToolBarManager->LoadToolBarResource(id);
  m_pToolBarManager->EnableCoolLook(TRUE, 768);
  for (const ToolBarDef& def : kToolBars)
    m_pToolBarManager->DefineDefaultToolBar(def.nID, def.title, UINT(def.count), def.buttons, CBRS_ALIGN_ANY,
                                            SEC_IDW_DOCKBAR_TOP, def.after);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (SECWorkbookWnd::OnCreate(lpcs) == -1) return -1;
  // The definitions have to be in place before LoadState below, which falls back on them.
  DefineToolBars();
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, int(std::size(kIndicators))))
    return -1;
  EnableDocking(CBRS_ALIGN_ANY);
  // Dockable view frames go to the left dock bar.
  m_dockSequence = {SEC_IDW_DOCKBAR_LEFT};
  m_nDockSequenceIndex = 0;
  SetWorkbookMode(TRUE);
  m_pToolBarManager->EnableToolTips(TRUE);
  SetControlBarManager(m_pToolBarManager);
  // The saved layout and toolbars, as one save left them; the default
  // toolbars where none were saved.
  {
    quilex::ProfileReadTransaction read;
    LoadBarState(kBarState);
    m_pToolBarManager->LoadState(kBarState);
  }
  // From here on hints go to this window; the timer that watches for end signals runs until
  // OnDestroy.
  SorvaneApp()->SetHintWindow(m_hWnd);
  SetTimer(kEndSignalTimer, 200, nullptr);
  return 0;
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  if (m_bFirstActivation) {
    // Cleared before SetWindowPlacement, which can activate the window again and re-enter this
    // handler.
    m_bFirstActivation = FALSE;
    // read by its fields, so that any coordinate (a sign, five digits) comes back
    const CString text = AfxGetApp()->GetProfileString("Window Size", "Rect", "");
    const CRect rect = quilex::sorvane::SavedWindowRect((const char*)text);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = 0;
    wp.showCmd = SW_SHOWNORMAL;
    wp.ptMinPosition = CPoint(0, 0);
    wp.ptMaxPosition = CPoint(-::GetSystemMetrics(SM_CXBORDER), -::GetSystemMetrics(SM_CYBORDER));
    wp.rcNormalPosition = rect;
    SetWindowPlacement(&wp);
  }
  SECWorkbookWnd::OnActivate(nState, pWndOther, bMinimized);
}

void CMainFrame::SaveWindowPlacement() {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (GetWindowPlacement(&wp)) {
    CString text;
    // The normal rectangle is the restored size even while the window is maximized. The width of 4
    // is a minimum: -12 becomes "-012" and 12345 takes five places.
    const RECT& r = wp.rcNormalPosition;
    text.Format("%04d %04d %04d %04d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
    AfxGetApp()->WriteProfileString("Window Size", "Rect", text);
    AfxGetApp()->WriteProfileInt("Window Size", "max", wp.showCmd == SW_SHOWMAXIMIZED ? 1 : 0);
  }
}

void CMainFrame::OnDestroy() {
  KillTimer(kEndSignalTimer);
  // a close saved it with the layout
  if (!m_bClosing) SaveWindowPlacement();
  // Given up only if it is still this window's, so a later window's registration survives.
  if (SorvaneApp()->GetHintWindow() == m_hWnd) SorvaneApp()->SetHintWindow(nullptr);
  SECWorkbookWnd::OnDestroy();
}

// Closing asks to save the configuration first: the data road is stopped
// only once the close goes ahead, so a cancelled close leaves the data
// flowing and the views live.  Where nobody can answer the question (no
// display, or an end asked for by a signal) the changes go to the
// configuration's own file; an untitled configuration keeps an Exit without
// a display from closing (saying why), and only a signal ends without it.
void CMainFrame::OnClose() {
  CSorvaneApp* app = SorvaneApp();
  CSorvaneDoc* doc = app->GetDocument();
  if (doc && doc->IsModified()) {
    // A signal may have arrived without the timer having seen it yet, or the timer may already
    // have set m_bClosing; both count as an end in which nobody is asked.
    const bool signalled = g_endSignal != 0 || m_bClosing;
    if (!signalled && SorvaneDialogsCanRun()) {
      if (!doc->SaveModified()) return;
    } else if (!SaveUnasked(doc) && !signalled) {
      return;
    }
    // Clears the flag also when a save on a signal failed, so that nothing later in the close
    // finds changes to ask about.
    doc->SetModifiedFlag(FALSE);
  }
  // Tells OnDestroy that the placement is saved in the group below.
  m_bClosing = true;
  {
    // the window's place, the layout with the toolbars' contents and the
    // manager's settings: kept whole or not at all, and a failure told once
    quilex::framework::SettingsGroup group("The window layout");
    SaveWindowPlacement();
    SaveBarState(kBarState);
    m_pToolBarManager->SaveState(kBarState);
    group.Commit();
  }
  // Shutdown comes before the base class's close, which destroys the windows.
  app->Shutdown();
  SECWorkbookWnd::OnClose();
}

bool CMainFrame::SaveUnasked(CSorvaneDoc* doc) {
  const CString path = doc->GetPathName();
  // An untitled configuration has no path and is not tried. True means the file is written; every
  // other way out shows one message giving the reason.
  if (!path.IsEmpty() && doc->OnSaveDocument(path)) return true;
  CString text;
  if (g_endSignal != 0 || m_bClosing)
    text = "Sorvane: ending on a signal; the configuration's unsaved changes are lost";
  else if (path.IsEmpty())
    text =
        "Sorvane stays open: the configuration has unsaved changes and no file of its own, and nobody can "
        "answer Save As here.";
  else text.Format("Sorvane stays open: the configuration's changes could not be saved to %s.", (LPCTSTR)path);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kEndSignalTimer) {
    if (g_endSignal == 0) return;
    // The first tick after a signal posts the close rather than calling OnClose, so it runs from
    // the message loop. m_nEndTicks grows on the later ticks, and testing for equality posts the
    // quit message once only.
    if (!m_bClosing) {
      m_bClosing = true;
      PostMessage(WM_CLOSE);
    } else if (++m_nEndTicks == kEndWaitTicks) {
      // The close waits for work under way.  A print job ends by itself
      // meanwhile; a dialog, a menu or a message box waits for a user who
      // may be gone with the session: the quit message ends every loop
      // still running (a dialog as cancelled, a print job as stopped), and
      // the close then runs before the program's own loop takes the quit.
      ::PostQuitMessage(0);
    }
    return;
  }
  SECWorkbookWnd::OnTimer(nIDEvent);
}

void CMainFrame::OnPaint() {
  // Posted, so the relayout runs after this paint is finished.
  PostMessage(WM_RELAYOUT);
  SECWorkbookWnd::OnPaint();
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  // The dock rows are adjusted to the new width before the base class handles the size.
  RelayoutLeftDock(cx, cy);
  SECWorkbookWnd::OnSize(nType, cx, cy);
}

LRESULT CMainFrame::OnRelayout(WPARAM, LPARAM) {
  CRect rect;
  GetClientRect(&rect);
  RelayoutLeftDock(rect.Width(), rect.Height());
  return 0;
}

// Each row but the last takes its thickness plus 3, and 10 more is held back. Rows {100, 150, 80}
// in a width of 600 use 103 + 153 = 256, which leaves 334 for the last. With fewer than two rows,
// or nothing left, the result is -1 for no change.
int CMainFrame::LastRowThickness(const std::vector<int>& rowThickness, int width) {
  const int rows = int(rowThickness.size());
  if (rows < 2) return -1;
  int used = 0;
  for (int r = 0; r < rows - 1; ++r) used += rowThickness[r] + 3;
  const int left = width - used - 10;
  return left > 0 ? left : -1;
}

CMainFrame::DockRows CMainFrame::ReadDockRows(SECDockBar* dock) {
  DockRows rows;
  if (!dock) return rows;
  // Rows and positions 0 to 19 are followed; (row, position) -> list index.
  std::vector<std::vector<int>> index;
  for (size_t i = 0; i < dock->m_arrBars.size(); ++i) {
    auto* bar = dynamic_cast<SECControlBar*>(dock->m_arrBars[i].pBar);
    // Null entries and bars of other classes fail the cast and are skipped.
    if (!bar || !bar->m_bNormalized) continue;
    int row = 0, pos = 0, thick = 0;
    UINT id = 0;
    float pct = 0;
    if (!bar->GetDockPosition(row, pos, id, pct, thick) || row < 0 || row >= 20 || pos < 0 || pos >= 20) continue;
    // The arrays grow as bars turn up, in whatever order: a first bar at row 2, position 1 makes
    // three rows and leaves bars[2][0] null, so readers have to test for null.
    if (int(rows.thickness.size()) <= row) {
      rows.thickness.resize(row + 1, 0);
      rows.bars.resize(row + 1);
      index.resize(row + 1);
    }
    rows.thickness[row] = thick;
    if (int(rows.bars[row].size()) <= pos) {
      rows.bars[row].resize(pos + 1, nullptr);
      index[row].resize(pos + 1, -1);
    }
    rows.bars[row][pos] = bar;
    index[row][pos] = int(i);
  }
  // This is -1 when the last row has no bar at position 0, and RelayoutLeftDock then does nothing.
  if (!index.empty() && !index.back().empty()) rows.lastRowFirstIndex = index.back()[0];
  return rows;
}

void CMainFrame::RelayoutLeftDock(int width, int height) {
  (void)height;
  auto* dock = dynamic_cast<SECDockBar*>(GetControlBar(SEC_IDW_DOCKBAR_LEFT));
  if (!dock) return;
  const DockRows rows = ReadDockRows(dock);
  const int want = LastRowThickness(rows.thickness, width);
  if (want < 0 || rows.lastRowFirstIndex < 0) return;
  // The toolbars of the last row re-flow; the row takes the width the
  // others leave.
  dock->MarkRowToolBarsMoved(rows.lastRowFirstIndex);
  // Stopping when the thickness already fits ends the chain of paint, relayout and paint again.
  if (rows.thickness.back() == want) return;
  for (SECControlBar* bar : rows.bars.back())
    if (bar) bar->m_szVertDock.cx = want;
  // The layout is put off rather than done here, since this also runs from within OnSize.
  DelayRecalcLayout();
}

// ---------------------------------------------------------------------------
// Hints, messages, tab labels

LRESULT CMainFrame::OnViewUpdate(WPARAM wParam, LPARAM) {
  CSorvaneDoc* doc = Doc();
  if (!doc) return 1;
  // The hint code travels in wParam and goes on to the views as their hint.
  doc->UpdateAllViews(nullptr, (LPARAM)wParam, nullptr);
  const uint64_t passedOver = SorvaneApp()->RecordsPassedOver();
  if (passedOver != m_ullPassedOverShown) {
    m_ullPassedOverShown = passedOver;
    // The status bar is written again only when the count has changed and the idle message is
    // showing, so a command's help text is not overwritten.
    if (m_nIDLastMessage == AFX_IDS_IDLEMESSAGE) SetMessageText(AFX_IDS_IDLEMESSAGE);
  }
  return 0;
}

void CMainFrame::GetMessageString(UINT nID, CString& rMessage) const {
  SECWorkbookWnd::GetMessageString(nID, rMessage);
  // Only the idle message gets the count; the help text of commands stays plain.
  if (nID != AFX_IDS_IDLEMESSAGE) return;
  const uint64_t passedOver = SorvaneApp()->RecordsPassedOver();
  if (passedOver == 0) return;
  CString more;
  more.Format(" - %llu records passed over: Sorvane fell behind the data", static_cast<unsigned long long>(passedOver));
  rMessage += more;
}

LRESULT CMainFrame::OnSorvaneMessage(WPARAM, LPARAM lParam) {
  // The sender allocates the string with new and gives it up with the message; it is deleted here,
  // so the sender must not touch it afterwards.
  std::string* text = reinterpret_cast<std::string*>(lParam);
  if (text) {
    SorvaneApp()->SorvaneMessage(*text);
    delete text;
  }
  return 0;
}

CString CMainFrame::GetTabLabel(SECWorksheetWnd* pSheet) {
  m_strTabLabel.Empty();
  if (pSheet && pSheet->m_hWnd) pSheet->GetWindowText(m_strTabLabel);
  return m_strTabLabel;
}

// ---------------------------------------------------------------------------
// Data source commands

void CMainFrame::OnConnect() { SorvaneApp()->ConnectDataSource(2); }
void CMainFrame::OnReplay() { SorvaneApp()->ConnectDataSource(1); }
void CMainFrame::OnPlay() { SorvaneApp()->PauseSource(false); }
void CMainFrame::OnPause() { SorvaneApp()->PauseSource(true); }
void CMainFrame::OnStop() { SorvaneApp()->StopAllThreads(); }

// Serves Connect and Replay alike: either can start only while no source is open.
void CMainFrame::OnUpdateConnect(CCmdUI* pCmdUI) { pCmdUI->Enable(!SorvaneApp()->IsSourceOpen()); }
// With a source open, the paused state enables exactly one of Play and Pause; with none open both
// are off.
void CMainFrame::OnUpdatePlay(CCmdUI* pCmdUI) {
  pCmdUI->Enable(SorvaneApp()->IsSourceOpen() && SorvaneApp()->IsSourcePaused());
}
void CMainFrame::OnUpdatePause(CCmdUI* pCmdUI) {
  pCmdUI->Enable(SorvaneApp()->IsSourceOpen() && !SorvaneApp()->IsSourcePaused());
}
void CMainFrame::OnUpdateStop(CCmdUI* pCmdUI) { pCmdUI->Enable(SorvaneApp()->IsSourceOpen()); }

// ---------------------------------------------------------------------------
// Events and units

void CMainFrame::OnAddEvents() {
  if (CSorvaneDoc* doc = Doc()) doc->AddEventsWithDialog();
}

void CMainFrame::OnAddUnits() {
  if (CSorvaneDoc* doc = Doc()) doc->AddUnitsWithDialog();
}

// The deletions stop the histogram builder and the calculator while the
// list changes (the document's delete calls), so the list lock is not held
// across them: the builder may be waiting for it.
void CMainFrame::OnDeleteAllEvents() {
  CSorvaneDoc* doc = Doc();
  if (!doc) return;
  std::vector<std::pair<quilex::sorvane::EventDef*, quilex::sorvane::ResponseDef*>> pairs;
  {
    std::lock_guard<std::recursive_mutex> events(doc->m_csEvents);
    std::lock_guard<std::recursive_mutex> responses(doc->m_csResponses);
    // Event and response share an index at the time of gathering. Pointers are kept because the
    // indices would shift with the first deletion.
    for (int i = doc->GetEventCount() - 1; i >= 0; --i) pairs.emplace_back(doc->GetEventDef(i), doc->GetResponseDef(i));
  }
  for (auto& [event, response] : pairs) {
    if (response) doc->DeleteResponse(response);
    if (event) doc->DeleteEvent(event);
  }
  // With every event gone, the index of the background event must not stay behind.
  doc->m_iBkgVar = -1;
  doc->PostHint(4);
}

void CMainFrame::OnDeleteAllUnits() {
  CSorvaneDoc* doc = Doc();
  if (!doc) return;
  std::vector<quilex::sorvane::UnitDef*> units;
  {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    for (int i = doc->GetUnitCount() - 1; i >= 0; --i) units.push_back(doc->GetUnitDef(i));
  }
  for (auto* unit : units)
    if (unit) doc->DeleteUnit(unit);
  // Hint 5 follows the deletion of units, as 4 does for events.
  doc->PostHint(5);
}

void CMainFrame::OnUpdateDeleteAllEvents(CCmdUI* pCmdUI) {
  CSorvaneDoc* doc = Doc();
  pCmdUI->Enable(doc && doc->GetEventCount() > 0);
}

void CMainFrame::OnUpdateDeleteAllUnits(CCmdUI* pCmdUI) {
  CSorvaneDoc* doc = Doc();
  pCmdUI->Enable(doc && doc->GetUnitCount() > 0);
}

void CMainFrame::OnAutoAddEvents() {
  // Each use of the command flips the setting, and the update handler shows it as a check mark.
  if (CSorvaneDoc* doc = Doc()) doc->SetAutoAddEvents(!doc->m_bAutoAddEvents);
}

void CMainFrame::OnUpdateAutoAddEvents(CCmdUI* pCmdUI) {
  CSorvaneDoc* doc = Doc();
  pCmdUI->SetCheck(doc && doc->m_bAutoAddEvents ? 1 : 0);
}

void CMainFrame::OnAutoAddUnits() {
  if (CSorvaneDoc* doc = Doc()) doc->SetAutoAddUnits(!doc->m_bAutoAddUnits);
}

void CMainFrame::OnUpdateAutoAddUnits(CCmdUI* pCmdUI) {
  CSorvaneDoc* doc = Doc();
  pCmdUI->SetCheck(doc && doc->m_bAutoAddUnits ? 1 : 0);
}

void CMainFrame::OnAlphabetizeEvents() {
  CSorvaneDoc* doc = Doc();
  if (!doc) return;
  doc->AlphabetizeEvents();
  // Sorting moves events to other indices, so the background choice is dropped instead of pointing
  // at a different event.
  doc->m_iBkgVar = -1;
}

// ---------------------------------------------------------------------------
// Views

CView* CMainFrame::FindView(int kind) const {
  CSorvaneDoc* doc = Doc();
  CZylMultiDocTemplate* tmpl = SorvaneApp()->GetTemplate(kind);
  if (!doc || !tmpl || !tmpl->m_pViewClass) return nullptr;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
    CView* view = doc->GetNextView(pos);
    // The classes have to be identical; a view of a derived class is not a match.
    if (view && view->GetRuntimeClass() == tmpl->m_pViewClass) return view;
  }
  return nullptr;
}

CView* CMainFrame::ShowView(int kind, bool create) {
  CView* view = FindView(kind);
  // Without create, a view that is not open gives null and nothing is shown.
  if (!view && create) view = SorvaneApp()->OpenViewFrame(kind);
  if (!view) return nullptr;
  CFrameWnd* frame = view->GetParentFrame();
  if (!frame) return view;
  quilex::sorvane::CenterOnScreen(frame->m_hWnd);
  frame->ShowWindow(SW_SHOWNORMAL);
  // The request may replace the frame: the view's frame afterwards is the one shown.
  quilex::sorvane::SendDockRequestShort(frame);
  if (CFrameWnd* shown = view->GetParentFrame()) {
    if (auto* child = dynamic_cast<CMDIChildWnd*>(shown)) MDIActivate(child);
    else shown->BringWindowToTop();
    // centred for a screen of 1280 x 1024, a floating view on a smaller one
    // comes with its caption and the caption's buttons onto the screen
    const HWND top = ::GetAncestor(shown->m_hWnd, GA_ROOT);
    // A root other than this window means the view floats in a window of its own.
    if (top && top != m_hWnd) quilex::user::BringWithinReach(top);
  }
  return view;
}

void CMainFrame::OnViewCommand(UINT nID) {
  const int kind = ViewKindOfCommand(nID);
  // The Control view is left to OnViewControl, which brings it up only when it already exists.
  if (kind > kViewControl) ShowView(kind);
}

void CMainFrame::OnViewControl() { ShowView(kViewControl, false); }

// ---------------------------------------------------------------------------
// Tools, wizard, help

void CMainFrame::OnSetupWizard() { RunSetupWizard(); }

void CMainFrame::OnOptions() {
  if (CSorvaneDoc* doc = Doc()) doc->OnOptions();
}

void CMainFrame::OnReset() { SorvaneApp()->Reset(); }

void CMainFrame::OnCustomize() {
  CString title;
  title.LoadString(IDS_CUSTOMIZE);
  SECToolBarSheet sheet(title, this);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  // The pages are locals and have to outlive DoModal, as the sheet keeps pointers to them.
  SECToolBarsPage toolbars;
  toolbars.SetManager(m_pToolBarManager);
  SECToolBarCmdPage commands(IDD_SEC_TOOLBAR_CMD_PAGE, IDS_COMMAND_PAGE);
  commands.SetManager(m_pToolBarManager);
  // The command page offers the same button groups the default toolbars are made from.
  for (const ToolBarDef& def : kToolBars) commands.DefineBtnGroup(def.title, def.count, def.buttons);
  sheet.AddPage(&toolbars);
  sheet.AddPage(&commands);
  // Without a display no one could close the modal sheet, so a debug line takes its place.
  if (!SorvaneDialogsCanRun()) {
    OutputDebugString("Sorvane: toolbar customization not shown (no display)\n");
    return;
  }
  sheet.DoModal();
}

void CMainFrame::OnHelp() {
  CString path;
  path.Format("%s/%s", (LPCTSTR)SorvaneApp()->m_strProgramDir, "Manual/SorvaneGuide.pdf");
  const auto result = (intptr_t)::ShellExecute(m_hWnd, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecute reports success with a value above 32. Of the failures, 2 and 3 mean file or path
  // not found, and 31 that no program is registered for the file type.
  if (result > 32) return;
  CString text;
  if (result == 2 || result == 3) {
    text.Format("Cannot find the Sorvane manual at: %s", (LPCTSTR)path);
  } else if (result == 31) {
    text =
        "Apparently Adobe Acrobat Reader is not installed on this system.This is required to display the help "
        "file.\nPlease download the latest version of the reader from its maker's web site and install it.";
  } else {
    text.Format("Error code %d has occurred while trying to open %s", int(result), (LPCTSTR)path);
  }
  AfxMessageBox(text, MB_OK);
}
