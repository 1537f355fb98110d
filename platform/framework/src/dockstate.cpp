// The saved bar layout: CDockState and CControlBarInfo in the profile
// ("<name>-Summary", "<name>-Bar<n>") and in archives, and the frame's
// GetDockState / SetDockState / SaveBarState / LoadBarState.
#include <platform/ctrlbar.h>

#include <algorithm>
#include <climits>
#include <set>

namespace {

constexpr int kMaxBars = 1024;  // records in one layout
constexpr int kMaxIds = 4096;   // ids in one dock bar's rows
constexpr UINT kPlaceholder = 0x10000;

bool IsDockBarId(UINT id) { return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM; }

// Saved positions are screen coordinates: a value beyond them is cut back, so
// that no arithmetic on a bar's rectangle can overflow.
int Coord(long v) { return (int)std::clamp<long>(v, -32768, 32767); }
// A bar's place; x = INT_MIN marks a bar that never floated and stays.
CPoint BarPlace(long x, long y) { return CPoint(x == INT_MIN ? INT_MIN : Coord(x), Coord(y)); }

CString Section(LPCTSTR profile, LPCTSTR suffix) {
  CString s;
  s.Format("%s-%s", profile, suffix);
  return s;
}

}  // namespace

// ---- CControlBarInfo -------------------------------------------------------------------------
CControlBarInfo::CControlBarInfo()
    : m_nBarID(0),
      m_bVisible(TRUE),
      m_bFloating(FALSE),
      m_bHorz(TRUE),
      m_bDockBar(FALSE),
      m_pointPos(-1, -1),
      m_nMRUWidth(32767),
      m_bDocking(FALSE),
      m_uMRUDockID(0),
      m_rectMRUDockPos(0, 0, 0, 0),
      m_dwMRUFloatStyle(0),
      m_ptMRUFloatPos(0, 0),
      m_pBar(nullptr) {}

BOOL CControlBarInfo::SaveState(LPCTSTR lpszProfileName, int nIndex) {
  // a docked dock bar that shows and holds nothing says nothing
  if (m_bDockBar && m_bVisible && !m_bFloating && m_pointPos.x == -1 && m_pointPos.y == -1 && m_arrBarID.size() <= 1)
    return FALSE;
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CString bar;
  bar.Format("Bar%d", nIndex);
  const CString section = Section(lpszProfileName, bar);
  app->WriteProfileString(section, nullptr, nullptr);
  app->WriteProfileInt(section, "BarID", (int)m_nBarID);
  if (!m_bVisible) app->WriteProfileInt(section, "Visible", 0);
  if (m_bFloating) {
    app->WriteProfileInt(section, "Horz", m_bHorz ? 1 : 0);
    app->WriteProfileInt(section, "Floating", 1);
  }
  if (m_pointPos.x != -1) app->WriteProfileInt(section, "XPos", m_pointPos.x);
  if (m_pointPos.y != -1) app->WriteProfileInt(section, "YPos", m_pointPos.y);
  if (m_nMRUWidth != 32767) app->WriteProfileInt(section, "MRUWidth", (int)m_nMRUWidth);
  if (m_bDocking) {
    app->WriteProfileInt(section, "Docking", 1);
    app->WriteProfileInt(section, "MRUDockID", (int)m_uMRUDockID);
    app->WriteProfileInt(section, "MRUDockLeftPos", m_rectMRUDockPos.left);
    app->WriteProfileInt(section, "MRUDockTopPos", m_rectMRUDockPos.top);
    app->WriteProfileInt(section, "MRUDockRightPos", m_rectMRUDockPos.right);
    app->WriteProfileInt(section, "MRUDockBottomPos", m_rectMRUDockPos.bottom);
    app->WriteProfileInt(section, "MRUFloatStyle", (int)m_dwMRUFloatStyle);
    app->WriteProfileInt(section, "MRUFloatXPos", m_ptMRUFloatPos.x);
    app->WriteProfileInt(section, "MRUFloatYPos", m_ptMRUFloatPos.y);
  }
  if (m_arrBarID.size() > 1) {
    app->WriteProfileInt(section, "Bars", (int)m_arrBarID.size());
    for (size_t i = 0; i < m_arrBarID.size(); ++i) {
      CString key;
      key.Format("Bar#%d", (int)i);
      app->WriteProfileInt(section, key, (int)m_arrBarID[i]);
    }
  }
  return TRUE;
}

BOOL CControlBarInfo::LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CString bar;
  bar.Format("Bar%d", nIndex);
  const CString section = Section(lpszProfileName, bar);
  m_nBarID = app->GetProfileInt(section, "BarID", 0);
  m_bVisible = app->GetProfileInt(section, "Visible", 1) != 0;
  m_bHorz = app->GetProfileInt(section, "Horz", 1) != 0;
  m_bFloating = app->GetProfileInt(section, "Floating", 0) != 0;
  // cut back also beside the mark of a bar at the start of its row (-1),
  // which is not scaled
  m_pointPos = BarPlace((int)app->GetProfileInt(section, "XPos", -1), (int)app->GetProfileInt(section, "YPos", -1));
  if (pDockState && m_pointPos.x != -1 && m_pointPos.y != -1) pDockState->ScalePoint(m_pointPos);
  m_nMRUWidth = app->GetProfileInt(section, "MRUWidth", 32767);
  m_bDocking = app->GetProfileInt(section, "Docking", 0) != 0;
  if (m_bDocking) {
    m_uMRUDockID = app->GetProfileInt(section, "MRUDockID", 0);
    if (!IsDockBarId(m_uMRUDockID)) m_uMRUDockID = 0;  // only a dock bar of the frame is remembered
    // Screen coordinates: a saved value beyond them is cut back, so that no
    // arithmetic on the rectangle can overflow.
    auto coord = [&](LPCTSTR name) { return Coord((int)app->GetProfileInt(section, name, 0)); };
    m_rectMRUDockPos =
        CRect(coord("MRUDockLeftPos"), coord("MRUDockTopPos"), coord("MRUDockRightPos"), coord("MRUDockBottomPos"));
    if (pDockState) pDockState->ScaleRectPos(m_rectMRUDockPos);
    m_dwMRUFloatStyle = app->GetProfileInt(section, "MRUFloatStyle", 0);
    m_ptMRUFloatPos = CPoint((int)app->GetProfileInt(section, "MRUFloatXPos", 0),
                             (int)app->GetProfileInt(section, "MRUFloatYPos", 0));
    if (pDockState) pDockState->ScalePoint(m_ptMRUFloatPos);
  }
  int ids = (int)app->GetProfileInt(section, "Bars", 0);
  ids = std::clamp(ids, 0, kMaxIds);
  m_arrBarID.clear();
  for (int i = 0; i < ids; ++i) {
    CString key;
    key.Format("Bar#%d", i);
    m_arrBarID.push_back(app->GetProfileInt(section, key, 0));
  }
  m_bDockBar = IsDockBarId(m_nBarID) || m_nBarID == AFX_IDW_DOCKBAR_FLOAT;
  return m_nBarID != 0;
}

// ---- CDockState ----------------------------------------------------------------------------
IMPLEMENT_SERIAL(CDockState, CObject, 0)

CDockState::CDockState()
    : m_dwVersion(2), m_size(0, 0), m_bScaling(FALSE), m_rectDevice(0, 0, 0, 0), m_rectClip(0, 0, 0, 0) {
  m_rectDevice = CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  m_size = CSize(m_rectDevice.Width(), m_rectDevice.Height());
  m_rectClip = m_rectDevice;
}

CDockState::~CDockState() { Clear(); }

void CDockState::Clear() {
  for (CControlBarInfo* p : m_arrBarInfo) delete p;
  m_arrBarInfo.clear();
}

// Loaded positions are scaled from a saved screen of another size; the clip
// rectangle's right and bottom edges are the furthest a loaded position lies,
// so that a bit of every floating window stays on the screen.
void CDockState::SetScreenSize(CSize& size) {
  m_size = size;
  m_bScaling = size.cx > 0 && size.cy > 0 && (size.cx != m_rectDevice.Width() || size.cy != m_rectDevice.Height());
  m_rectClip = m_rectDevice;
  m_rectClip.right -= ::GetSystemMetrics(SM_CXICON);
  m_rectClip.bottom -= ::GetSystemMetrics(SM_CYICON);
}

// Positions saved on a screen of another size are scaled to this one, and a
// position beyond the screen's right or bottom edge comes back onto it; left
// and top are kept, so that a bar at the start of a row (-1) or one that
// never floated (x = INT_MIN, which marks no floating place) stays itself.
// Anything beyond screen coordinates is cut back first, so that no later
// arithmetic on a bar's rectangle can overflow: y whatever x is.
void CDockState::ScalePoint(CPoint& pt) {
  pt.y = std::clamp<int>(pt.y, -32768, 32767);
  if (pt.x == INT_MIN) return;
  pt.x = std::clamp<int>(pt.x, -32768, 32767);
  if (m_bScaling) {
    pt.x = ::MulDiv(pt.x, m_rectDevice.Width(), m_size.cx);
    pt.y = ::MulDiv(pt.y, m_rectDevice.Height(), m_size.cy);
  }
  pt.x = std::min<int>(pt.x, std::max(m_rectClip.left, m_rectClip.right));
  pt.y = std::min<int>(pt.y, std::max(m_rectClip.top, m_rectClip.bottom));
}

// A remembered dock rectangle is moved, not resized: its top-left corner is
// scaled as a point is and lies no further right or down than a point may.
void CDockState::ScaleRectPos(CRect& rect) {
  CPoint tl = rect.TopLeft();
  if (m_bScaling) {
    tl.x = ::MulDiv(tl.x, m_rectDevice.Width(), m_size.cx);
    tl.y = ::MulDiv(tl.y, m_rectDevice.Height(), m_size.cy);
  }
  tl.x = std::min<int>(tl.x, std::max(m_rectClip.left, m_rectClip.right));
  tl.y = std::min<int>(tl.y, std::max(m_rectClip.top, m_rectClip.bottom));
  rect.OffsetRect(tl - rect.TopLeft());
}

// Every section is emptied and written again value by value: the whole
// layout is one group of the settings store, so that a save that fails part
// way (a full disk) leaves the layout saved before, and the user is told.
void CDockState::SaveState(LPCTSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  quilex::framework::SettingsGroup group("The bar layout");
  int n = 0;
  for (CControlBarInfo* p : m_arrBarInfo)
    if (p->SaveState(lpszProfileName, n)) ++n;
  const CString summary = Section(lpszProfileName, "Summary");
  app->WriteProfileInt(summary, "Bars", n);
  app->WriteProfileInt(summary, "ScreenCX", m_rectDevice.Width());
  app->WriteProfileInt(summary, "ScreenCY", m_rectDevice.Height());
  group.Commit();
}

// The layout is read as one save left it, whole.
void CDockState::LoadState(LPCTSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  Clear();
  if (!app) return;
  quilex::ProfileReadTransaction read;
  const CString summary = Section(lpszProfileName, "Summary");
  const int n = std::clamp((int)app->GetProfileInt(summary, "Bars", 0), 0, kMaxBars);
  CSize size((int)app->GetProfileInt(summary, "ScreenCX", m_rectDevice.Width()),
             (int)app->GetProfileInt(summary, "ScreenCY", m_rectDevice.Height()));
  SetScreenSize(size);
  for (int i = 0; i < n; ++i) {
    auto* info = new CControlBarInfo;
    if (info->LoadState(lpszProfileName, i, this)) m_arrBarInfo.push_back(info);
    else delete info;
  }
}

// Archive form: version, screen size, a 16-bit count, then per record its
// fields and its dock-bar ids.
void CDockState::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_dwVersion << (LONG)m_rectDevice.Width() << (LONG)m_rectDevice.Height();
    ar << (WORD)std::min<size_t>(m_arrBarInfo.size(), 0xFFFF);
    for (size_t k = 0; k < std::min<size_t>(m_arrBarInfo.size(), 0xFFFF); ++k) {
      const CControlBarInfo* p = m_arrBarInfo[k];
      ar << (DWORD)p->m_nBarID << (BYTE)p->m_bVisible << (BYTE)p->m_bFloating << (BYTE)p->m_bHorz
         << (LONG)p->m_pointPos.x << (LONG)p->m_pointPos.y << (DWORD)p->m_nMRUWidth << (BYTE)p->m_bDocking;
      if (p->m_bDocking)
        ar << (DWORD)p->m_uMRUDockID << (LONG)p->m_rectMRUDockPos.left << (LONG)p->m_rectMRUDockPos.top
           << (LONG)p->m_rectMRUDockPos.right << (LONG)p->m_rectMRUDockPos.bottom << p->m_dwMRUFloatStyle
           << (LONG)p->m_ptMRUFloatPos.x << (LONG)p->m_ptMRUFloatPos.y;
      ar << (DWORD)p->m_arrBarID.size();
      for (UINT id : p->m_arrBarID) ar << (DWORD)id;
    }
    return;
  }
  Clear();
  DWORD version = 0;
  LONG cx = 0, cy = 0;
  WORD count = 0;
  ar >> version >> cx >> cy >> count;
  if (version != 2) AfxThrowArchiveException(CArchiveException::badSchema);
  CSize size(cx, cy);
  SetScreenSize(size);
  for (WORD k = 0; k < count; ++k) {
    auto* p = new CControlBarInfo;
    m_arrBarInfo.push_back(p);
    DWORD id = 0, mru = 0, nIds = 0;
    BYTE visible = 0, floating = 0, horz = 0, docking = 0;
    LONG x = 0, y = 0;
    ar >> id >> visible >> floating >> horz >> x >> y >> mru >> docking;
    p->m_nBarID = id;
    p->m_bVisible = visible != 0;
    p->m_bFloating = floating != 0;
    p->m_bHorz = horz != 0;
    p->m_pointPos = BarPlace(x, y);
    p->m_nMRUWidth = mru;
    p->m_bDocking = docking != 0;
    if (p->m_bDocking) {
      DWORD dock = 0;
      LONG l = 0, t = 0, r = 0, b = 0, fx = 0, fy = 0;
      ar >> dock >> l >> t >> r >> b >> p->m_dwMRUFloatStyle >> fx >> fy;
      p->m_uMRUDockID = IsDockBarId(dock) ? dock : 0;
      p->m_rectMRUDockPos = CRect(Coord(l), Coord(t), Coord(r), Coord(b));
      p->m_ptMRUFloatPos = CPoint(Coord(fx), Coord(fy));
    }
    ar >> nIds;
    if (nIds > (DWORD)kMaxIds) AfxThrowArchiveException(CArchiveException::badIndex);
    for (DWORD i = 0; i < nIds; ++i) {
      DWORD v = 0;
      ar >> v;
      p->m_arrBarID.push_back(v);
    }
    p->m_bDockBar = IsDockBarId(p->m_nBarID) || p->m_nBarID == AFX_IDW_DOCKBAR_FLOAT;
  }
}

// ---- the bars' parts -------------------------------------------------------------------
namespace {
UINT g_restorePass = 0;        // SetDockState passes (UI thread)
std::set<UINT> g_namedInPass;  // the bars that a dock bar of this pass named already
}  // namespace

void CControlBar::GetBarInfo(CControlBarInfo* pInfo) {
  if (m_bIsDockBar) {
    static_cast<CDockBar*>(this)->GetDockBarInfo(pInfo);
    return;
  }
  pInfo->m_pBar = this;
  pInfo->m_nBarID = (UINT)GetDlgCtrlID();
  pInfo->m_bVisible = IsVisible();
  pInfo->m_nMRUWidth = m_nMRUWidth;
  if (m_pDockBar) {
    CRect r;
    GetWindowRect(&r);
    m_pDockBar->ScreenToClient(&r);
    pInfo->m_pointPos = r.TopLeft();
  }
  if (CDockContext* dc = m_pDockContext) {
    pInfo->m_bDocking = TRUE;
    pInfo->m_uMRUDockID = dc->m_uMRUDockID;
    pInfo->m_rectMRUDockPos = dc->m_rectMRUDockPos;
    pInfo->m_dwMRUFloatStyle = dc->m_dwMRUFloatStyle;
    pInfo->m_ptMRUFloatPos = dc->m_ptMRUFloatPos;
  }
}

void CControlBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) {
  if (m_bIsDockBar) {
    static_cast<CDockBar*>(this)->SetDockBarInfo(pInfo, pFrameWnd);
    return;
  }
  m_nMRUWidth = pInfo->m_nMRUWidth;
  if (pInfo->m_bDocking) {
    if (!m_pDockContext) EnableDocking(m_dwDockStyle);
    CDockContext* dc = m_pDockContext;
    dc->m_uMRUDockID = pInfo->m_uMRUDockID;
    dc->m_rectMRUDockPos = pInfo->m_rectMRUDockPos;
    dc->m_dwMRUFloatStyle = pInfo->m_dwMRUFloatStyle;
    dc->m_ptMRUFloatPos = pInfo->m_ptMRUFloatPos;
  }
  if (m_pDockBar && pInfo->m_pointPos.x != -1 && pInfo->m_pointPos.y != -1)
    SetWindowPos(nullptr, pInfo->m_pointPos.x, pInfo->m_pointPos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(pInfo->m_bVisible ? SW_SHOWNA : SW_HIDE);
  m_nStateFlags &= ~(delayHide | delayShow);
}

void CDockBar::GetDockBarInfo(CControlBarInfo* pInfo) {
  pInfo->m_pBar = this;
  pInfo->m_nBarID = (UINT)GetDlgCtrlID();
  pInfo->m_bDockBar = TRUE;
  pInfo->m_bVisible = IsVisible();
  pInfo->m_nMRUWidth = m_nMRUWidth;
  if (m_bFloating) {
    CWnd* frame = GetParent();
    CRect r;
    frame->GetWindowRect(&r);
    pInfo->m_bFloating = TRUE;
    pInfo->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    pInfo->m_pointPos = r.TopLeft();
    pInfo->m_bVisible = frame->IsWindowVisible();
  }
  pInfo->m_arrBarID.clear();
  for (const Entry& e : m_arrBars) {
    if (e.pBar) pInfo->m_arrBarID.push_back((UINT)e.pBar->GetDlgCtrlID());
    else if (e.IsPlaceholder()) pInfo->m_arrBarID.push_back(e.nPlaceholderID + kPlaceholder);
    else pInfo->m_arrBarID.push_back(0);
  }
  // the last row's closing break says nothing
  while (pInfo->m_arrBarID.size() > 1 && pInfo->m_arrBarID.back() == 0) pInfo->m_arrBarID.pop_back();
}

void CDockBar::SetDockBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) {
  m_nRestorePass = g_restorePass;
  std::set<UINT> placed, placeholders;
  std::vector<Entry> rows;
  rows.push_back(Entry{});
  for (size_t i = 1; i < pInfo->m_arrBarID.size(); ++i) {
    const UINT v = pInfo->m_arrBarID[i];
    Entry e;
    if (v == 0) {
      rows.push_back(e);
      continue;
    }
    if (v >= kPlaceholder) {
      const UINT id = v - kPlaceholder;
      if (id == 0 || id > 0xFFFF || !placeholders.insert(id).second) continue;
      e.nPlaceholderID = id;
      rows.push_back(e);
      continue;
    }
    CControlBar* b = pFrameWnd ? pFrameWnd->GetControlBar(v) : nullptr;
    if (!b || b->IsDockBar() || placed.count(v)) continue;
    if (!g_namedInPass.insert(v).second) continue;  // the first dock bar that names it wins
    CDockBar* from = b->m_pDockBar;
    placed.insert(v);
    // into this dock bar first, then out of the old one (a floating frame may go with it)
    if (b->GetParent() != this) b->SetParent(this);
    b->m_pDockBar = this;
    if (from && from != this && ::IsWindow(from->m_hWnd)) from->RemoveControlBar(b, -1, 0);
    b->m_pDockBar = this;
    const DWORD old = b->m_dwStyle;
    b->m_dwStyle = (b->m_dwStyle & ~(DWORD)(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY) |
                   (m_bFloating ? CBRS_FLOATING : 0);
    if (old != b->m_dwStyle) b->OnBarStyleChange(old, b->m_dwStyle);
    e.pBar = b;
    rows.push_back(e);
  }
  // bars already here that the record does not name stay, in rows of their own
  for (const Entry& e : m_arrBars)
    if (e.pBar && !placed.count((UINT)e.pBar->GetDlgCtrlID())) {
      rows.push_back(Entry{});
      rows.push_back(e);
    }
  m_arrBars.swap(rows);
  Normalize();
}

// ---- the frame's state ------------------------------------------------------------------
void CFrameWnd::GetDockState(CDockState& state) const {
  state.Clear();
  POSITION pos = m_listControlBars.GetHeadPosition();
  while (pos) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    if (!bar->m_hWnd) continue;
    auto* info = new CControlBarInfo;
    bar->GetBarInfo(info);
    state.m_arrBarInfo.push_back(info);
  }
}

// Floating frames are made for the floating dock bars of the state; each
// dock bar takes its rows from its id list (a bar goes to the first dock bar
// that names it; ids of no bar or of a dock bar are dropped); then every bar
// takes its visibility, width and remembered places.  A record whose kind
// (dock bar or not) differs from the bar of its id is dropped.
void CFrameWnd::SetDockState(const CDockState& state) {
  ++g_restorePass;
  g_namedInPass.clear();
  std::vector<std::pair<CControlBarInfo*, CControlBar*>> records;
  for (CControlBarInfo* info : state.m_arrBarInfo) {
    CControlBar* bar = nullptr;
    if (info->m_bDockBar && info->m_bFloating) {
      CMiniDockFrameWnd* frame = CreateFloatingFrame(info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
      if (!frame) continue;
      bar = &frame->m_wndDockBar;
    } else if (info->m_nBarID != AFX_IDW_DOCKBAR_FLOAT) {
      bar = GetControlBar(info->m_nBarID);
    }
    if (!bar || bar->IsDockBar() != info->m_bDockBar) {
      if (bar && info->m_bDockBar && info->m_bFloating) bar->GetParent()->DestroyWindow();
      continue;
    }
    records.emplace_back(info, bar);
  }
  for (auto& [info, bar] : records)
    if (info->m_bDockBar) bar->SetBarInfo(info, this);
  for (auto& [info, bar] : records)
    if (!info->m_bDockBar) bar->SetBarInfo(info, this);
  for (auto& [info, bar] : records) {
    if (!info->m_bDockBar || !info->m_bFloating) continue;
    auto* dock = static_cast<CDockBar*>(bar);
    CWnd* frame = dock->GetParent();
    if (dock->GetDockedCount() == 0) {
      frame->DestroyWindow();  // nothing to hold
      continue;
    }
    frame->SetWindowPos(nullptr, info->m_pointPos.x, info->m_pointPos.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    static_cast<CFrameWnd*>(frame)->RecalcLayout(TRUE);
    // shown now or later, the frame lands within reach in its final size (a
    // place on a monitor that has gone, its caption out of reach)
    frame->ShowWindow(info->m_bVisible && dock->GetDockedVisibleCount() > 0 ? SW_SHOWNA : SW_HIDE);
  }
  RecalcLayout();
}

void CFrameWnd::SaveBarState(LPCTSTR lpszProfileName) const {
  CDockState state;
  GetDockState(state);
  state.SaveState(lpszProfileName);
}

void CFrameWnd::LoadBarState(LPCTSTR lpszProfileName) {
  CDockState state;
  state.LoadState(lpszProfileName);
  SetDockState(state);
}
