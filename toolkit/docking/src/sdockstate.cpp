// The toolkit's saved bar layout: records from the frame's bars, the
// profile form, and the layout rebuilt from a saved (untrusted) profile.
#include <toolkit/sdockstate.h>

#include <toolkit/sbarframe.h>
#include <toolkit/secframe.h>
#include <toolkit/secptree.h>
#include <toolkit/sfloatmdi.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {
constexpr int kMaxRecords = 4096;
constexpr UINT kPlaceholder = 0x10000;

bool IsFrameDockBarId(UINT id) { return id >= SEC_IDW_DOCKBAR_TOP && id <= SEC_IDW_DOCKBAR_BOTTOM; }

// The bars that a dock bar of the running restore named already: a bar goes
// to the first dock bar that names it.
std::set<UINT>* g_pNamedInPass = nullptr;

CString SummarySection(LPCTSTR p) {
  CString s;
  s.Format("%s-Summary", p);
  return s;
}
}  // namespace

// The dock bar's rows from the saved ids: 0 a row break, id a bar (moved
// here from where it is), id + 0x10000 a placeholder.  Ids of no bar, of a
// dock bar, repeated or already placed by another dock bar are dropped.
void SECDockBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) {
  std::set<UINT> placed, placeholders;
  std::vector<Entry> rows;
  rows.push_back(Entry{});
  for (size_t i = 1; i < pInfo->m_arrBarID.size(); ++i) {
    const UINT v = pInfo->m_arrBarID[i];
    if (v == 0) {
      rows.push_back(Entry{});
      continue;
    }
    if (v >= kPlaceholder) {
      const UINT id = v - kPlaceholder;
      if (id == 0 || id > 0xFFFF || !placeholders.insert(id).second) continue;
      rows.push_back(Entry{nullptr, id});
      continue;
    }
    CControlBar* b = pFrameWnd ? pFrameWnd->GetControlBar(v) : nullptr;
    if (!b || b->IsDockBar() || placed.count(v)) continue;
    if (g_pNamedInPass && !g_pNamedInPass->insert(v).second) continue;
    placed.insert(v);
    CDockBar* from = b->m_pDockBar;
    if (b->GetParent() != this) b->SetParent(this);
    b->m_pDockBar = this;
    // out of the dock bar it is in, leaving any placeholder there: one that
    // dock bar's own record restored is where the bar returns to
    if (from && from != this && ::IsWindow(from->m_hWnd)) {
      if (auto* s = dynamic_cast<SECDockBar*>(from)) s->RemoveControlBar(b, -1, -1);
      else from->CDockBar::RemoveControlBar(b, -1, -1);
    }
    b->m_pDockBar = this;
    const DWORD old = b->m_dwStyle;
    b->m_dwStyle = (b->m_dwStyle & ~(DWORD)(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY) |
                   (m_bFloating ? CBRS_FLOATING : 0);
    if (old != b->m_dwStyle) b->OnBarStyleChange(old, b->m_dwStyle);
    rows.push_back(Entry{b, 0});
  }
  // bars already here that the record does not name stay, in rows of their own
  for (const Entry& e : m_arrBars)
    if (e.pBar && !placed.count(UINT(e.pBar->GetDlgCtrlID()))) {
      rows.push_back(Entry{});
      rows.push_back(e);
    }
  m_arrBars.swap(rows);
  Compact();
  m_bRowsChanged = TRUE;
}

// The platform's dock-bar record; a floating dock bar's position is its own
// top-left (the floating frame's client origin), which the restore turns
// back into the frame's position.
void SECDockBar::GetBarInfo(CControlBarInfo* pInfo) {
  CControlBar::GetBarInfo(pInfo);
  if (m_bFloating && m_hWnd) {
    CRect r;
    GetWindowRect(&r);
    pInfo->m_pointPos = r.TopLeft();
  }
  auto* info = dynamic_cast<SECControlBarInfo*>(pInfo);
  if (!info) return;
  info->m_bMDIChild = m_bMDIHost;
  info->m_placement.clear();
  // a dock bar in an MDI child of the main window keeps the child's placement
  if (m_bMDIHost && m_hWnd)
    if (CWnd* child = GetParent()) {
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      if (::GetWindowPlacement(child->m_hWnd, &wp) && sizeof wp == 44) {
        const BYTE* p = reinterpret_cast<const BYTE*>(&wp);
        info->m_placement.assign(p, p + sizeof wp);
      }
    }
}

IMPLEMENT_SERIAL(SECDockState, CDockState, 0)

SECDockState::SECDockState(SECControlBarManager* pManager, CPtrList* pCreatedBars)
    : m_pManager(pManager), m_pCreatedBars(pCreatedBars) {
  m_rectDevice = CRect(0, 0, ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  m_size = m_rectDevice.Size();
  m_rectClip.left = ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXFRAME);
  m_rectClip.top =
      ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYSMCAPTION) + ::GetSystemMetrics(SM_CYFRAME);
  m_rectClip.right = m_rectClip.left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN) - ::GetSystemMetrics(SM_CXSMICON);
  m_rectClip.bottom = m_rectClip.top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN) - ::GetSystemMetrics(SM_CYSMICON) -
                      ::GetSystemMetrics(SM_CYFRAME);
}

SECDockState::~SECDockState() { Clear(); }

void SECDockState::Clear() { CDockState::Clear(); }

SECControlBarInfo* SECDockState::CreateBarInfo(SECControlBarManager*) { return new SECControlBarInfo; }

BOOL SECDockState::GetDockState(CFrameWnd* pFrame) {
  if (!pFrame) return FALSE;
  Clear();
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (!bar || !bar->m_hWnd) continue;
    const bool sec = bar->IsKindOf(RUNTIME_CLASS(SECControlBar)) || bar->IsKindOf(RUNTIME_CLASS(SECDockBar));
    if (!sec) continue;
    SECControlBarInfo* info = CreateBarInfo(m_pManager);
    bar->GetBarInfo(info);
    if (m_pManager) {
      info->m_nTypeID = UINT(m_pManager->GetBarTypeID(bar));
      if (!info->m_pExtension) info->m_pExtension = m_pManager->CreateBarInfoEx(info);
    }
    m_arrBarInfo.push_back(info);
  }
  return TRUE;
}

// The records and the summary are one group of the settings store: a save
// that fails part way (a full disk) leaves the layout saved before, and the
// user is told.  FALSE when the layout was not saved.
BOOL SECDockState::SaveState(LPCTSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  quilex::framework::SettingsGroup group("The bar layout");
  int k = 0;
  for (CControlBarInfo* info : m_arrBarInfo)
    if (info->SaveState(lpszProfileName, k)) ++k;
  const CString summary = SummarySection(lpszProfileName);
  app->WriteProfileInt(summary, "Bars", k);
  app->WriteProfileInt(summary, "ScreenCX", m_rectDevice.Width());
  app->WriteProfileInt(summary, "ScreenCY", m_rectDevice.Height());
  return group.Commit();
}

// The records and the summary are read as one save left them, whole.
BOOL SECDockState::LoadState(LPCTSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  Clear();
  if (!app) return FALSE;
  quilex::ProfileReadTransaction read;
  const CString summary = SummarySection(lpszProfileName);
  // A damaged count reads no further than a bounded number of sections.
  const int bars = std::clamp(int(app->GetProfileInt(summary, "Bars", 0)), 0, kMaxRecords);
  CSize saved(int(app->GetProfileInt(summary, "ScreenCX", 0)), int(app->GetProfileInt(summary, "ScreenCY", 0)));
  // No scaling from a saved screen without a size.
  if (saved.cx <= 0 || saved.cy <= 0) saved = m_rectDevice.Size();
  const CRect clip = m_rectClip;
  SetScreenSize(saved);
  m_rectClip = clip;
  for (int n = 0; n < bars; ++n) {
    SECControlBarInfo* info = CreateBarInfo(m_pManager);
    m_arrBarInfo.push_back(info);
    CString section;
    section.Format("%s-Bar%d", lpszProfileName, n);
    const int rawX = int(app->GetProfileInt(section, "XPos", UINT(-1)));
    info->LoadState(lpszProfileName, n, this);
    // the horizontal position is used as saved, within screen coordinates
    info->m_pointPos.x = std::clamp(rawX, -32768, 32767);
    if (m_pManager && (info->m_pExtension = m_pManager->CreateBarInfoEx(info)))
      info->m_pExtension->LoadState(section, this);
  }
  return TRUE;
}

CRuntimeClass* SECDockState::FindRuntimeClass(LPCTSTR lpszClassName) {
  if (!lpszClassName || !*lpszClassName) return nullptr;
  const CRuntimeClass* c = CRuntimeClass::FromName(lpszClassName);
  // the name must match exactly, letter case included
  if (!c || std::strcmp(c->m_lpszClassName, lpszClassName) != 0) return nullptr;
  return const_cast<CRuntimeClass*>(c);
}

CControlBar* SECDockState::CreateBarFromInfo(LPCTSTR lpszClassName, CFrameWnd* pFrame, SECControlBarInfo* pInfo) {
  CRuntimeClass* cls = FindRuntimeClass(lpszClassName);
  // Only toolkit control bars are made from a saved name; frame bars host
  // document frames that the program docks itself, so they are never made
  // empty from a record.
  if (!cls || !cls->m_pfnCreateObject || !cls->IsDerivedFrom(RUNTIME_CLASS(SECControlBar)) ||
      cls->IsDerivedFrom(RUNTIME_CLASS(SECFrameBar)))
    return nullptr;
  if (pInfo->m_nBarID == 0 || pInfo->m_nBarID > 0xFFFF || IsFrameDockBarId(pInfo->m_nBarID) ||
      pInfo->m_nBarID == SEC_IDW_DOCKBAR_FLOAT)
    return nullptr;
  auto* bar = static_cast<SECControlBar*>(cls->CreateObject());
  if (!bar) return nullptr;
  const DWORD style = (pInfo->m_dwStyle & CBRS_ALL) | WS_CHILD | WS_VISIBLE;
  BOOL created;
  if (cls->IsDerivedFrom(RUNTIME_CLASS(SECDialogBar)))
    created = static_cast<SECDialogBar*>(bar)->Create(pFrame, LOWORD(pInfo->m_nResourceID), style, pInfo->m_dwExStyle,
                                                      pInfo->m_nBarID);
  else created = bar->Create(pFrame, pInfo->m_strWindowName, style, pInfo->m_dwExStyle, pInfo->m_nBarID);
  // a bar whose window cannot be made is dropped with its record
  if (!created) {
    delete bar;
    return nullptr;
  }
  bar->m_bAutoDelete = TRUE;
  if (m_pCreatedBars) m_pCreatedBars->AddTail(bar);
  bar->SetWindowText(pInfo->m_strWindowName);
  bar->EnableDocking(CBRS_ALIGN_ANY);
  return bar;
}

void SECDockState::AttachBars(CFrameWnd* pFrame, BOOL) {
  for (size_t i = 0; i < m_arrBarInfo.size();) {
    SECControlBarInfo* info = GetInfo(i);
    CControlBar* bar = nullptr;
    auto* mdi = dynamic_cast<SECMDIFrameWnd*>(pFrame);
    if (info->m_bDockBar && info->m_bFloating && info->m_bMDIChild && mdi) {
      // a dock bar that floated in the main window: a new MDI child for it
      CFrameWnd* child = mdi->CreateFloatingMDIChild(info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT, nullptr);
      if (SECBarHost* host = SECGetBarHost(child)) bar = &host->m_wndDockBar;
      else if (child) child->DestroyWindow();
    } else if (info->m_bDockBar && info->m_bFloating) {
      // (the MDI-child flag means nothing to other frames)
      CMiniDockFrameWnd* frame = pFrame->CreateFloatingFrame(info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
      if (auto* mini = dynamic_cast<SECMiniDockFrameWnd*>(frame)) bar = &mini->m_wndSECDockBar;
      else if (frame) bar = &frame->m_wndDockBar;
      if (bar) bar->m_pDockBar = nullptr;
    } else if (info->m_nBarID != SEC_IDW_DOCKBAR_FLOAT && info->m_nBarID != 0) {
      bar = pFrame->GetControlBar(info->m_nBarID);
      if (!bar && !info->m_bDockBar && m_pManager) bar = m_pManager->CreateBar(info);
      if (!bar && !info->m_bDockBar) bar = CreateBarFromInfo(info->m_strClassName, pFrame, info);
    }
    // a record applies only to a bar of its own kind
    if (!bar || bar->IsDockBar() != info->m_bDockBar) {
      if (bar && info->m_bDockBar && info->m_bFloating) bar->GetParent()->DestroyWindow();
      delete info;
      m_arrBarInfo.erase(m_arrBarInfo.begin() + long(i));
      continue;
    }
    info->m_pBar = bar;
    ++i;
  }
}

void SECDockState::FinishBars() {
  for (size_t i = 0; i < m_arrBarInfo.size(); ++i) {
    SECControlBarInfo* info = GetInfo(i);
    CControlBar* bar = info->m_pBar;
    if (!bar || !bar->m_hWnd) continue;
    if (auto* sec = dynamic_cast<SECControlBar*>(bar)) sec->SetExBarStyle(info->m_dwExStyle, FALSE);
    if (!(info->m_bDockBar && info->m_bFloating)) continue;
    auto* dock = static_cast<CDockBar*>(bar);
    auto* frame = dynamic_cast<CFrameWnd*>(dock->GetParent());
    if (!frame) continue;
    if (SECBarHost* host = SECGetBarHost(frame)) {
      // an MDI child of the main window: empty it goes, else it fits its bars
      if (dock->GetDockedCount() == 0) {
        frame->DestroyWindow();
        info->m_pBar = nullptr;
        continue;
      }
      host->FitToBars(frame);
      if (dock->GetDockedVisibleCount() > 0) frame->ShowWindow(SW_SHOWNA);
      continue;
    }
    if (dock->GetDockedCount() == 0) {
      frame->DestroyWindow();  // nothing to hold
      info->m_pBar = nullptr;
      continue;
    }
    CRect r(info->m_pointPos, CSize(10, 10));
    frame->CalcWindowRect(&r);
    frame->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (dock->GetDockedVisibleCount() > 0) frame->RecalcLayout(TRUE);
    // shown now or later, the frame lands within reach in its final size (a
    // place on a monitor that has gone, a smaller screen).  It shows whenever
    // it holds a bar that shows, also from a layout saved with the frame
    // hidden and its bar shown.
    if (dock->GetDockedVisibleCount() > 0) frame->ShowWindow(SW_SHOWNA);
  }
}

BOOL SECDockState::SetDockState(CFrameWnd* pFrame) {
  if (!pFrame) return FALSE;
  m_pFrame = pFrame;
  std::set<UINT> named;
  std::set<UINT>* outer = g_pNamedInPass;
  g_pNamedInPass = &named;
  AttachBars(pFrame, FALSE);
  for (size_t i = 0; i < m_arrBarInfo.size(); ++i)
    if (GetInfo(i)->m_bDockBar) GetInfo(i)->m_pBar->SetBarInfo(GetInfo(i), pFrame);
  for (size_t i = 0; i < m_arrBarInfo.size(); ++i)
    if (!GetInfo(i)->m_bDockBar) GetInfo(i)->m_pBar->SetBarInfo(GetInfo(i), pFrame);
  g_pNamedInPass = outer;
  FinishBars();
  RestoreMDIChildPlacements(pFrame);
  pFrame->RecalcLayout(TRUE);
  return TRUE;
}

// Each MDI child that holds a floated bar gets its saved placement back.
void SECDockState::RestoreMDIChildPlacements(CFrameWnd* pFrame) {
  if (!dynamic_cast<SECMDIFrameWnd*>(pFrame)) return;
  for (size_t i = 0; i < m_arrBarInfo.size(); ++i) {
    SECControlBarInfo* info = GetInfo(i);
    CControlBar* bar = info->m_pBar;
    if (!info->m_bMDIChild || info->m_placement.size() != sizeof(WINDOWPLACEMENT) || !bar || !bar->m_hWnd) continue;
    CWnd* child = bar->GetParent();
    // only for a dock bar whose parent is the MDI child that hosts it
    if (!child || SECGetBarHost(child) == nullptr || &SECGetBarHost(child)->m_wndDockBar != bar) continue;
    WINDOWPLACEMENT wp;
    std::memcpy(&wp, info->m_placement.data(), sizeof wp);
    wp.length = sizeof wp;
    ::SetWindowPlacement(child->m_hWnd, &wp);
  }
}

void SECSaveBarState(CFrameWnd* pFrame, LPCTSTR lpszProfileName, SECControlBarManager* pManager) {
  SECDockState state(pManager);
  if (state.GetDockState(pFrame)) state.SaveState(lpszProfileName);
}

void SECLoadBarState(CFrameWnd* pFrame, LPCTSTR lpszProfileName, SECControlBarManager* pManager,
                     CPtrList* pCreatedBars) {
  SECDockState state(pManager, pCreatedBars);
  state.LoadState(lpszProfileName);
  state.SetDockState(pFrame);
}
