/*
 * Ties the referencing model to the window, the menus, the file commands and the stored settings.
 * StartUp runs from OnInitialUpdate, so it runs again after a framework open; it opens the client
 * link, reads the settings, starts the model and only then sets m_bStarted, which resizing, file
 * commands, notifications and settings writes check first. The model and the file commands call
 * back into the view for messages, questions, paths and the caption. Commands that change the
 * picture invalidate the window afterwards, and WriteSettings takes the model's values back before
 * it stores them.
 */
#include "JornView.h"

#include "AppSeams.h"
#include "JornDoc.h"
#include "MainFrm.h"
#include "OptionsDlg.h"
#include "RangeDlg.h"
#include "resource.h"

#include <jorn/JornStartUp.h>

#include <platform/clock.h>
#include <platform/commdlg.h>
#include <platform/msgbox.h>

#include <algorithm>

using namespace quilex::jorn;

IMPLEMENT_DYNCREATE(CJornView, CView)

BEGIN_MESSAGE_MAP(CJornView, CView)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_SETCURSOR()
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
ON_COMMAND(ID_DISCONNECT_ALL_REFS, OnDisconnectAllRefs)
ON_COMMAND(ID_DISCONNECT_ALL_OUTS, OnDisconnectAllOuts)
ON_COMMAND(ID_DISCONNECT_ALL_BNCS, OnDisconnectAllBncs)
ON_COMMAND(ID_DISCONNECT_ALL, OnDisconnectAll)
ON_COMMAND(ID_RESEND_ALL, OnResendAll)
ON_COMMAND(ID_FONT_LARGER, OnFontLarger)
ON_COMMAND(ID_FONT_SMALLER, OnFontSmaller)
ON_COMMAND(ID_MODE_SINGLE, OnModeSingle)
ON_COMMAND(ID_MODE_STEREOTRODE, OnModeStereotrode)
ON_COMMAND(ID_MODE_TETRODE, OnModeTetrode)
ON_UPDATE_COMMAND_UI(ID_MODE_SINGLE, OnUpdateModeSingle)
ON_UPDATE_COMMAND_UI(ID_MODE_STEREOTRODE, OnUpdateModeStereotrode)
ON_UPDATE_COMMAND_UI(ID_MODE_TETRODE, OnUpdateModeTetrode)
ON_UPDATE_COMMAND_UI(ID_FILE_NEW, OnUpdateAlwaysOn)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateAlwaysOn)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateAlwaysOn)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateAlwaysOn)
ON_UPDATE_COMMAND_UI(ID_RESEND_ALL, OnUpdateAlwaysOn)
ON_UPDATE_COMMAND_UI(ID_OPTIONS_DIALOG, OnUpdateAlwaysOn)
ON_UPDATE_COMMAND_UI(ID_FONT_LARGER, OnUpdateAlwaysOn)
ON_UPDATE_COMMAND_UI(ID_FONT_SMALLER, OnUpdateAlwaysOn)
ON_UPDATE_COMMAND_UI(ID_RANGE_DIALOG, OnUpdateAlwaysOn)
ON_COMMAND(ID_RANGE_DIALOG, OnRangeDialog)
ON_COMMAND(ID_OPTIONS_DIALOG, OnOptionsDialog)
ON_COMMAND(ID_DISCONNECT_REF, OnDisconnectRef)
ON_COMMAND(ID_DISCONNECT_BNC, OnDisconnectBnc)
ON_COMMAND(ID_DISCONNECT_OUT, OnDisconnectOut)
ON_COMMAND(ID_DISCONNECT_CHANNEL_ALL, OnDisconnectChannelAll)
END_MESSAGE_MAP()

CJornView::CJornView()
    : m_model(m_link, *this),
      m_profile(MakeRegistryProfile()),
      m_files(
          m_model, *this, m_settings, [this] { return ReloadConfig(); },
          [this] { return GetMainFrame() && GetMainFrame()->m_bModified; }) {}

CJornView::~CJornView() { DeleteFonts(); }

CJornDoc* CJornView::GetDocument() const { return static_cast<CJornDoc*>(m_pDocument); }

// Gives null while the view has no window, and also when the parent frame is of another class, so
// callers test the result before they use it.
CMainFrame* CJornView::GetMainFrame() const {
  CFrameWnd* f = m_hWnd ? GetParentFrame() : nullptr;
  return f && f->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(f) : nullptr;
}

BOOL CJornView::PreCreateWindow(CREATESTRUCT& cs) { return CView::PreCreateWindow(cs); }

// ---- start-up -----------------------------------------------------------------------

void CJornView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  StartUp();
}

void CJornView::OnDestroy() {
  // This has to run while the window still exists, because GetMainFrame needs m_hWnd. The frame's
  // pointer is cleared only if it still names this view.
  if (CMainFrame* f = GetMainFrame(); f && f->m_pJornView == this) f->m_pJornView = nullptr;
  CView::OnDestroy();
}

void CJornView::StartUp() {
  // Cleared first, so that a repeated start-up counts as not started until it is done. An early
  // return leaves it false, and WriteSettings then stores nothing.
  m_bStarted = false;
  if (CMainFrame* f = GetMainFrame()) f->m_pJornView = this;
  seam::WaitCursor wait;
  if (IsProgramRunning(FrontEndProgramName())) {
    ShowMessage(kFrontEndRunningMessage);
    // The close is posted, not sent, so that the frame and the view finish their creation before
    // the window goes away.
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
    return;
  }
  LoadCursors();
  CFrameWnd* frame = GetParentFrame();
  m_bClientOpen = m_link.Open(frame ? frame->m_hWnd : m_hWnd);
  // The settings as one save left them; what is wrong with them is told once
  // they are read, so that no message box waits while the store is held.
  std::vector<std::string> held;
  {
    // Messages go to the screen again however the reads end.
    struct Holding {
      // A reference to the member pointer itself, so the destructor resets m_pHeldMessages and not
      // a copy of it.
      std::vector<std::string>*& where;
      ~Holding() { where = nullptr; }
    } holding{m_pHeldMessages};
    m_pHeldMessages = &held;
    // Declared after the holder, so it is destroyed before it: the read ends first, and only then
    // do messages go to the screen again. ReloadConfig passes this view as the host, so its
    // messages land in the held list.
    quilex::ProfileReadTransaction read;
    ReadGrouping(*m_profile, m_model.settings);
    m_model.config = ReloadConfig();
    ReadDisplay(*m_profile, m_settings);
  }
  for (const std::string& text : held) ShowMessage(text);
  // The model works from its own settings, so the two monitor values are copied into it before its
  // start-up runs.
  m_model.settings.useBNC1monitor = m_settings.work.useBNC1monitor;
  m_model.settings.trodalBNC = m_settings.work.trodalBNC;
  m_model.StartUp(m_bClientOpen);
  m_press = m_rightSel = HitInfo{};
  m_bLeftDown = m_bRightDown = m_bPressValid = m_bRightSelValid = false;
  // Start-up can run more than once, and a font object must be free of its old handle before it is
  // created again. The settings are read by now, so the size is the stored one.
  DeleteFonts();
  CreateFonts();
  m_bStarted = true;
  CalcLayout();
  Invalidate(FALSE);
}

BoxConfig CJornView::ReloadConfig() { return ReadBoxConfig(*m_profile, *this); }

void CJornView::LoadCursors() {
  const HINSTANCE inst = AfxGetResourceHandle();
  // The reference cursors need consecutive resource numbers: r = 2 loads IDR_CURSOR_REF1 + 2.
  for (int r = 0; r < kReferences; ++r) m_hRefCursor[r] = ::LoadCursor(inst, MAKEINTRESOURCE(IDR_CURSOR_REF1 + r));
  m_hSpikeCursor = ::LoadCursor(inst, MAKEINTRESOURCE(IDR_CURSOR_SPIKE));
  m_hFpCursor = ::LoadCursor(inst, MAKEINTRESOURCE(IDR_CURSOR_FP));
  m_hBncCursor = ::LoadCursor(inst, MAKEINTRESOURCE(IDR_CURSOR_BNC));
  m_hOutCursor = ::LoadCursor(inst, MAKEINTRESOURCE(IDR_CURSOR_OUT));
  m_hArrow = ::LoadCursor(nullptr, IDC_ARROW);
}

void CJornView::CreateFonts() {
  const int size = m_settings.display.fontsize;
  // CreatePointFont counts in tenths of a point, so size 8 is passed as 80.
  m_font1.CreatePointFont(size * 10, "Arial");
  m_font2.CreatePointFont(size * 10, "Arial");
  m_font3.CreatePointFont(size * 10, "Arial");
  // CreateFont takes a height in logical units instead, here twice the size: 8 gives a cell height
  // of 16.
  m_fontBold.CreateFont(size * 2, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
}

void CJornView::DeleteFonts() {
  m_font1.DeleteObject();
  m_font2.DeleteObject();
  m_font3.DeleteObject();
  m_fontBold.DeleteObject();
}

void CJornView::CalcLayout() {
  RECT rc;
  GetClientRect(&rc);
  std::string bad;
  // The qualified name is needed, since the member of the same name would hide the layout
  // function. It fills m_layout from the client area and the model, and any text left in bad is
  // shown.
  quilex::jorn::CalcLayout(rc, m_model, m_layout, &bad);
  if (!bad.empty()) ShowMessage(bad);
}

void CJornView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // Windows sends sizes while the view is still being created, before there is a model to lay out.
  // A minimized or empty window keeps the last layout.
  if (!m_bStarted || nType == SIZE_MINIMIZED || cx == 0 || cy == 0) return;
  CalcLayout();
  Invalidate(FALSE);
}

// TRUE tells Windows that the background is done, which avoids flicker; the drawing has to cover
// the whole client area itself.
BOOL CJornView::OnEraseBkgnd(CDC*) { return TRUE; }

// All of the settings or none, and a failure is told.
void CJornView::WriteSettings() {
  // Without a finished start-up the members may still hold their defaults, which would replace the
  // stored settings.
  if (!m_bStarted) return;
  // The model's copies are the ones that commands change, so they are taken over before writing.
  m_settings.work = m_model.settings;
  m_settings.config = m_model.config;
  quilex::framework::SettingsGroup group("Jorn's settings");
  quilex::jorn::WriteSettings(*m_profile, m_settings);
  group.Commit();
}

void CJornView::CloseClient() {
  // The flag makes a second call do nothing, and nothing is closed if Open failed.
  if (m_bClientOpen) m_link.Close();
  m_bClientOpen = false;
}

void CJornView::ActiveChannelNotification(const void* data, size_t bytes) {
  if (!m_bStarted) return;
  m_model.OnActiveChannelNotification(data, bytes);
}

// ---- JornHost and JornFileUi ---------------------------------------------------------

void CJornView::ShowMessage(const std::string& text) {
  // While StartUp reads the settings the text is only collected; it shows the list after the read
  // has ended.
  if (m_pHeldMessages) m_pHeldMessages->push_back(text);
  else AfxMessageBox(text.c_str());
}

bool CJornView::AskYesNo(const std::string& text) {
  return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CJornView::Pause(int milliseconds) { ::Sleep(DWORD(milliseconds)); }

void CJornView::SetModified(bool modified) {
  if (CMainFrame* f = GetMainFrame()) f->m_bModified = modified ? TRUE : FALSE;
}

void CJornView::Repaint() {
  if (m_hWnd) Invalidate(FALSE);
}

SaveAnswer CJornView::AskSave(const std::string& text) {
  switch (AfxMessageBox(text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return SaveAnswer::Yes;
    case IDNO: return SaveAnswer::No;
    // Escape and a box that could not be shown also end here, so neither is taken for a No that
    // gives up the changes.
    default: return SaveAnswer::Cancel;
  }
}

namespace {
// Pairs of label and pattern parted by bars; the double bar ends the list.
constexpr const char* kJrnFilter = "JORN files (*.jrn)|*.jrn|All Files|*.*||";
}

bool CJornView::ChooseSavePath(const std::string& initialName, const std::string& directory, std::string& path) {
  CFileDialog dlg(FALSE, "jrn", initialName.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kJrnFilter, this);
  // The dialog keeps only the pointer, so the string must live until DoModal returns; the caller's
  // reference does.
  if (!directory.empty()) dlg.m_ofn.lpstrInitialDir = directory.c_str();
  if (dlg.DoModal() != IDOK) return false;
  path = static_cast<LPCTSTR>(dlg.GetPathName());
  return !path.empty();
}

// A cancelled dialog returns before the pick and the right-click selection are reset, so both stay
// as they were.
bool CJornView::ChooseOpenPath(const std::string& directory, std::string& path) {
  CFileDialog dlg(TRUE, "jrn", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kJrnFilter, this);
  if (!directory.empty()) dlg.m_ofn.lpstrInitialDir = directory.c_str();
  if (dlg.DoModal() != IDOK) return false;
  path = static_cast<LPCTSTR>(dlg.GetPathName());
  if (path.empty()) return false;
  // Open goes on with the file: any pick ends.
  m_model.pickMode = -1;
  m_model.picked = HitInfo{};
  EndRightSelection();
  ::SetCursor(m_hArrow);
  return true;
}

JrnRect CJornView::WindowRect() {
  WINDOWPLACEMENT wp{};
  // Windows requires the length to be set before the call.
  wp.length = sizeof wp;
  CMainFrame* f = GetMainFrame();
  if (!f || !f->GetWindowPlacement(&wp)) return JrnRect{};
  // The normal position is the restored one, so a maximized or minimized frame still gives its
  // ordinary size. Without a frame the result is an empty rectangle.
  const RECT& n = wp.rcNormalPosition;
  return JrnRect{int(n.left), int(n.top), int(n.right), int(n.bottom)};
}

void CJornView::SetWindowRect(const JrnRect& r) {
  if (CMainFrame* f = GetMainFrame()) f->ApplyPlacement(RECT{r.left, r.top, r.right, r.bottom});
}

void CJornView::SetCaption(const std::string& text) {
  if (CMainFrame* f = GetMainFrame()) f->SetWindowText(text.c_str());
}

// ---- commands -----------------------------------------------------------------------

void CJornView::OnFileNew() {
  if (!m_bStarted) return;
  seam::WaitCursor wait;
  // When New returns false, the selection and the layout stay untouched.
  if (!m_files.New()) return;
  EndRightSelection();
  CalcLayout();
  Invalidate(FALSE);
}

void CJornView::OnFileOpen() {
  if (!m_bStarted) return;
  // The result is not looked at: the layout is worked out again however Open ended.
  m_files.Open();
  // A file may bring another box configuration.
  CalcLayout();
  Invalidate(FALSE);
}

void CJornView::OnFileSave() {
  if (m_bStarted) m_files.Save();
}

void CJornView::OnFileSaveAs() {
  if (m_bStarted) m_files.SaveAs();
}

void CJornView::OnDisconnectAllRefs() {
  seam::WaitCursor wait;
  m_model.DisconnectAllRefs();
  Invalidate(FALSE);
}

void CJornView::OnDisconnectAllOuts() {
  m_model.DisconnectAllOuts();
  Invalidate(FALSE);
}

void CJornView::OnDisconnectAllBncs() {
  seam::WaitCursor wait;
  m_model.DisconnectAllBncs();
  Invalidate(FALSE);
}

void CJornView::OnDisconnectAll() {
  m_model.DisconnectAll();
  Invalidate(FALSE);
}

void CJornView::OnResendAll() {
  seam::WaitCursor wait;
  m_model.ReSendAll();
}

void CJornView::OnFontLarger() {
  // Larger stops at 12 and Smaller at 6: from 11 one step gives 12, and the next does nothing. The
  // fonts are built anew because a font's size is fixed when it is created.
  if (m_settings.display.fontsize >= 12) return;
  ++m_settings.display.fontsize;
  DeleteFonts();
  CreateFonts();
  Invalidate(FALSE);
}

void CJornView::OnFontSmaller() {
  if (m_settings.display.fontsize <= 6) return;
  --m_settings.display.fontsize;
  DeleteFonts();
  CreateFonts();
  Invalidate(FALSE);
}

namespace {
// A new trodality: the monitor's BNCs follow the new trode size at once, so
// that no BNC the monitor held is left looking like a hand assignment.
void SetTrodality(JornModel& m, int t) {
  if (m.settings.trodality == t) return;
  // The two other monitor values are passed back unchanged; only the trode size is new.
  m.SetMonitor(m.settings.useBNC1monitor, m.settings.trodalBNC, t);
  // The current spike channel counts if one is selected, otherwise the previous one. With kind 2
  // and spike 5, n is 5; with another kind and previousSpike 7, n is 7. Zero means there is none,
  // and only a channel in bank 0 is routed again.
  const int n = m.current.kind == 2 && m.current.spike > 0 ? m.current.spike : m.previousSpike;
  if (n > 0 && JornModel::BankOf(n) == 0) m.RouteMonitorClick(n);
}
}  // namespace

void CJornView::OnModeSingle() {
  SetTrodality(m_model, 1);
  Invalidate(FALSE);
}
void CJornView::OnModeStereotrode() {
  SetTrodality(m_model, 2);
  Invalidate(FALSE);
}
void CJornView::OnModeTetrode() {
  SetTrodality(m_model, 4);
  Invalidate(FALSE);
}
void CJornView::OnUpdateModeSingle(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  // The check mark is taken from the model each time, so it also follows a trodality changed by
  // something other than this menu.
  pCmdUI->SetCheck(m_model.settings.trodality == 1);
}
void CJornView::OnUpdateModeStereotrode(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_model.settings.trodality == 2);
}
void CJornView::OnUpdateModeTetrode(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_model.settings.trodality == 4);
}
void CJornView::OnUpdateAlwaysOn(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CJornView::OnRangeDialog() {
  if (!m_bStarted) return;
  CRangeDlg dlg(this);
  dlg.DoModal();
  Invalidate(FALSE);
}

void CJornView::OnOptionsDialog() {
  if (!m_bStarted) return;
  COptionsDlg dlg(this);
  dlg.DoModal();
  if (dlg.m_result == OptionsResult::Restart) {
    CalcLayout();
    // The close is posted, so this handler returns before the window is destroyed.
    Invalidate(FALSE);
    // Closing writes the new configuration for the next start.
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
  }
  Invalidate(FALSE);
}

// ---- printing -------------------------------------------------------------------------
// The picture is printed with the screen's coordinates.

BOOL CJornView::OnPreparePrinting(CPrintInfo* pInfo) {
  // The page limit is set before DoPreparePrinting, which shows the print dialog with that range
  // and returns FALSE when the user cancels.
  pInfo->SetMaxPage(1);
  return DoPreparePrinting(pInfo);
}
