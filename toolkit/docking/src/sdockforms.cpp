// The saved bar layout's two other forms: an archive (`Serialize`) and a
// persistent tree ("DockState" with a "Bar-n" child per record).  Both are
// read as untrusted: counts are bounded, sizes and ids checked as in the
// profile form.
#include <toolkit/sdockstate.h>

#include <toolkit/secptree.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
// Both loaders share this limit but treat an excess differently: the archive reader throws,
// because the bytes that follow could not be placed, while the tree reader cuts the count and goes
// on.
constexpr int kMaxRecords = 4096;
constexpr DWORD kMaxIds = 4096;

// The test relies on the side dock bars having consecutive ids from top to bottom. The floating
// dock bar's id lies outside the range, so callers that accept it test for it separately.
bool IsSideDockBar(UINT id) { return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM; }

// Saved positions are screen coordinates: anything beyond them is cut back,
// so that no later arithmetic on a bar's rectangle can overflow.
LONG ClampCoord(long v) { return LONG(std::clamp<long>(v, -32768, 32767)); }
CPoint ClampPoint(long x, long y) { return CPoint(ClampCoord(x), ClampCoord(y)); }
// Each edge is cut on its own and the edges are not put in order: (-40000, 10, 40000, 50) becomes
// (-32768, 10, 32767, 50).
CRect ClampRect(long l, long t, long r, long b) {
  return CRect(ClampCoord(l), ClampCoord(t), ClampCoord(r), ClampCoord(b));
}
// A floating place of x = INT_MIN is the mark of a bar that never floated.
CPoint ClampFloatPoint(long x, long y) { return x == INT_MIN ? CPoint(INT_MIN, ClampCoord(y)) : ClampPoint(x, y); }

// Relative widths travel as millionths in text; anything else counts as none.
float PctFromText(const CString& text, bool bCheckNegative) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The whole text must be a number, so "12abc" gives 0. Empty text needs its own test, because
  // strtol then leaves end on the terminating zero, just as it does after a good number.
  if (!end || *end != 0 || text.IsEmpty() || (bCheckNegative && v <= 0)) return 0.0f;
  return SECPctWidthFromMillionths(v);
}

CString PctText(float pct) {
  CString s;
  // The quotient is truncated to a whole number of millionths: 0.25f becomes "250000".
  s.Format("%d", int(double(pct) / double(1e-6f)));
  return s;
}
}  // namespace

// ---- archive ----------------------------------------------------------------------------------------

void SECControlBarInfo::Serialize(CArchive& ar, SECDockState* pDockState) {
  // Without a state the newer layout is assumed, both for storing and for loading. With one, its
  // m_dwVersion decides, so that must be set before any record is read or written.
  const bool v2 = !pDockState || pDockState->m_dwVersion > 1;
  if (ar.IsStoring()) {
    // The order and width of the values are the format itself, as nothing in the stream names
    // them. Any change here needs the same change in the loading half below.
    ar << DWORD(m_nBarID) << DWORD(m_bVisible) << DWORD(m_bFloating) << DWORD(m_bHorz) << LONG(m_pointPos.x)
       << LONG(m_pointPos.y);
    if (v2) {
      // The docking flag goes first because it tells the reader whether the eight values of the
      // last docked and floating place follow.
      ar << DWORD(m_nMRUWidth) << DWORD(m_bDocking);
      if (m_bDocking)
        ar << DWORD(m_uMRUDockID) << LONG(m_rectMRUDockPos.left) << LONG(m_rectMRUDockPos.top)
           << LONG(m_rectMRUDockPos.right) << LONG(m_rectMRUDockPos.bottom) << DWORD(m_dwMRUFloatStyle)
           << LONG(m_ptMRUFloatPos.x) << LONG(m_ptMRUFloatPos.y);
    }
    // The MDI-child flag is stored, but m_placement, the class name, the window name and the
    // resource id are not; of the two forms here only the tree keeps those.
    ar << DWORD(m_dwStyle) << DWORD(m_dwExStyle) << DWORD(m_bPrevFloating) << DWORD(m_bMDIChild);
    ar << PctText(m_fPctWidth);
    ar << LONG(m_szFloat.cx) << LONG(m_szFloat.cy) << LONG(m_szHorzDock.cx) << LONG(m_szHorzDock.cy)
       << LONG(m_szVertDock.cx) << LONG(m_szVertDock.cy);
    ar << DWORD(m_dwMRUDockingState) << DWORD(m_dwDockStyle) << DWORD(m_nTypeID);
    // No mark or length is written for the extension. The loading side must therefore create a
    // matching extension for the same record, or the id count after it is read from the wrong
    // bytes.
    if (m_pExtension) m_pExtension->Serialize(ar, pDockState);
    ar << DWORD(m_arrBarID.size());
    for (UINT id : m_arrBarID) ar << DWORD(id);
    return;
  }
  DWORD id = 0, visible = 0, floating = 0, horz = 0;
  LONG x = 0, y = 0;
  ar >> id >> visible >> floating >> horz >> x >> y;
  m_nBarID = id;
  m_bVisible = visible != 0;
  m_bFloating = floating != 0;
  m_bHorz = horz != 0;
  m_pointPos = ClampPoint(x, y);
  // A coordinate of -1 stands for no position and must not be scaled into a real one, so (-1, 40)
  // stays as it is. Version 1 has no saved screen size to scale from.
  if (v2 && pDockState && m_pointPos.x != -1 && m_pointPos.y != -1) pDockState->ScalePoint(m_pointPos);
  if (v2) {
    DWORD mru = 0, docking = 0;
    ar >> mru >> docking;
    // The comparison is unsigned, so a saved 0xFFFFFFFF also ends as 32767, the value the tree
    // form treats as the default.
    m_nMRUWidth = std::min<DWORD>(mru, 32767);
    m_bDocking = docking != 0;
    if (m_bDocking) {
      DWORD dock = 0, floatStyle = 0;
      LONG l = 0, t = 0, r = 0, b = 0, fx = 0, fy = 0;
      ar >> dock >> l >> t >> r >> b >> floatStyle >> fx >> fy;
      // only a dock bar of the frame is remembered
      m_uMRUDockID = IsSideDockBar(dock) ? dock : 0;
      m_rectMRUDockPos = ClampRect(l, t, r, b);
      m_dwMRUFloatStyle = floatStyle;
      // The mark survives the cut: (INT_MIN, 50000) becomes (INT_MIN, 32767), whereas (50000,
      // -40000) becomes (32767, -32768).
      m_ptMRUFloatPos = ClampFloatPoint(fx, fy);
      if (pDockState) {
        pDockState->ScaleRectPos(m_rectMRUDockPos);
        pDockState->ScalePoint(m_ptMRUFloatPos);
      }
    }
  }
  DWORD style = 0, ex = 0, prev = 0, mdi = 0;
  ar >> style >> ex >> prev >> mdi;
  m_dwStyle = style;
  m_dwExStyle = ex;
  m_bPrevFloating = prev != 0;
  m_bMDIChild = mdi != 0;
  CString pct;
  ar >> pct;
  // Negative numbers are passed on to the conversion here, unlike in the tree form, which turns
  // zero and below into no width.
  m_fPctWidth = PctFromText(pct, false);
  LONG s[6] = {};
  // The six values come in the order they were stored: floating, horizontal and vertical size,
  // each with cx before cy.
  for (LONG& v : s) ar >> v;
  m_szFloat = SECClampSavedBarSize(s[0], s[1]);
  m_szHorzDock = SECClampSavedBarSize(s[2], s[3]);
  m_szVertDock = SECClampSavedBarSize(s[4], s[5]);
  DWORD mruState = 0, dockStyle = 0, type = 0;
  ar >> mruState >> dockStyle >> type;
  m_dwMRUDockingState = mruState;
  m_dwDockStyle = dockStyle;
  m_nTypeID = type;
  // The old extension is dropped and its pointer cleared first, so that the record never points to
  // a deleted object when there is no manager to make another.
  delete m_pExtension;
  m_pExtension = nullptr;
  // The manager sees a record whose bar id, styles and type id are loaded, but whose m_arrBarID
  // and m_bDockBar still hold their earlier values. Those two follow the extension in this form.
  if (pDockState && pDockState->m_pManager) m_pExtension = pDockState->m_pManager->CreateBarInfoEx(this);
  if (m_pExtension) m_pExtension->Serialize(ar, pDockState);
  DWORD n = 0;
  ar >> n;
  // The check comes before the first id is stored. Cutting the count instead would leave unread
  // ids in the stream, to be taken for the start of the next record.
  if (n > kMaxIds) AfxThrowArchiveException(CArchiveException::badIndex);
  m_arrBarID.clear();
  for (DWORD i = 0; i < n; ++i) {
    DWORD v = 0;
    ar >> v;
    m_arrBarID.push_back(v);
  }
  // This flag is not saved but worked out from the id. AttachBars later drops a record whose flag
  // disagrees with the kind of bar it finds.
  m_bDockBar = IsSideDockBar(m_nBarID) || m_nBarID == AFX_IDW_DOCKBAR_FLOAT;
}

void SECDockState::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << DWORD(m_dwVersion);
    if (m_dwVersion > 1) ar << LONG(m_rectDevice.Width()) << LONG(m_rectDevice.Height());
    // The count is cut to what a WORD holds before the loop uses it, so the number written matches
    // the number of records after it.
    const WORD count = WORD(std::min<size_t>(m_arrBarInfo.size(), 0xFFFF));
    ar << count;
    for (WORD k = 0; k < count; ++k) GetInfo(k)->Serialize(ar, this);
    return;
  }
  Clear();
  DWORD version = 0;
  ar >> version;
  // The version is set before the records are read, because each record looks at it to decide
  // which fields to expect.
  m_dwVersion = version;
  if (version > 1) {
    LONG cx = 0, cy = 0;
    ar >> cx >> cy;
    // no scaling from a saved screen without a size
    CSize saved = cx > 0 && cy > 0 ? CSize(cx, cy) : m_rectDevice.Size();
    // SetScreenSize replaces the clip rectangle as well, so the one the constructor worked out
    // from the virtual screen is kept and put back. The saved size must be set before the first
    // record is read, since records scale their positions as they load.
    const CRect clip = m_rectClip;
    SetScreenSize(saved);
    m_rectClip = clip;
  }
  WORD count = 0;
  ar >> count;
  for (WORD k = 0; k < std::min<WORD>(count, kMaxRecords); ++k) {
    SECControlBarInfo* info = CreateBarInfo(m_pManager);
    // The record joins the array before it is read, so the state already holds it if a read
    // throws.
    m_arrBarInfo.push_back(info);
    info->Serialize(ar, this);
  }
  // With a count of 5000, the first 4096 records are read before this throws, and they stay in the
  // array.
  if (count > kMaxRecords) AfxThrowArchiveException(CArchiveException::badIndex);
  // After a complete load the state counts as version 2, so storing one that was read as version 1
  // writes the newer layout.
  m_dwVersion = 2;
}

// ---- persistent tree ----------------------------------------------------------------------------------

BOOL SECControlBarInfo::SaveTreeState(SECPTNFactory& factory, SECPersistentTreeNode* pParent, int nIndex) {
  // the profile form's rule: an empty, visible, docked dock bar says nothing
  if (!pParent ||
      (m_bDockBar && m_bVisible && !m_bFloating && m_pointPos.x == -1 && m_pointPos.y == -1 && m_arrBarID.size() <= 1))
    return FALSE;
  CString name;
  name.Format("Bar-%d", nIndex);
  SECPersistentTreeNode* node = factory.CreateNode(name, pParent);
  // On FALSE the caller does not advance its number, so the next record takes this name and the
  // children stay numbered without gaps.
  if (!node) return FALSE;
  SaveBaseTreeValues(factory, node);
  SaveTreeValues(factory, node);
  if (m_pExtension) m_pExtension->SaveTreeState(factory, node);
  return TRUE;
}

// Values equal to the defaults in LoadBaseTreeValues are mostly left out. A default changed there
// must be changed here too, or nodes already saved will read back differently.
void SECControlBarInfo::SaveBaseTreeValues(SECPTNFactory&, SECPersistentTreeNode* pNode) {
  pNode->SetLongValue("BarID", long(m_nBarID));
  if (!m_bVisible) pNode->SetBoolValue("Visible", FALSE);
  // Horz is written just for floating bars; others read back as TRUE. AttachBars uses it to choose
  // the alignment of a new floating frame or MDI child.
  if (m_bFloating) {
    pNode->SetBoolValue("Horz", m_bHorz);
    pNode->SetBoolValue("Floating", TRUE);
  }
  if (m_pointPos.x != -1) pNode->SetLongValue("XPos", m_pointPos.x);
  if (m_pointPos.y != -1) pNode->SetLongValue("YPos", m_pointPos.y);
  if (m_nMRUWidth != 32767) pNode->SetLongValue("MRUWidth", long(m_nMRUWidth));
  if (m_bDocking) {
    pNode->SetBoolValue("Docking", TRUE);
    pNode->SetLongValue("MRUDockID", long(m_uMRUDockID));
    pNode->SetLongValue("MRUDockLeftPos", m_rectMRUDockPos.left);
    pNode->SetLongValue("MRUDockTopPos", m_rectMRUDockPos.top);
    pNode->SetLongValue("MRUDockRightPos", m_rectMRUDockPos.right);
    pNode->SetLongValue("MRUDockBottomPos", m_rectMRUDockPos.bottom);
    pNode->SetLongValue("MRUFloatStyle", long(m_dwMRUFloatStyle));
    pNode->SetLongValue("MRUFloatXPos", m_ptMRUFloatPos.x);
    pNode->SetLongValue("MRUFloatYPos", m_ptMRUFloatPos.y);
  }
  // SetBarInfo starts at index 1, so a list of one entry names no bar and is left out. The list
  // {0, 120, 0} is saved as Bars = 3 with Bar#0 = 0, Bar#1 = 120 and Bar#2 = 0.
  if (m_arrBarID.size() > 1) {
    pNode->SetLongValue("Bars", long(m_arrBarID.size()));
    for (size_t i = 0; i < m_arrBarID.size(); ++i) {
      CString key;
      key.Format("Bar#%d", int(i));
      pNode->SetLongValue(key, long(m_arrBarID[i]));
    }
  }
}

void SECControlBarInfo::SaveTreeValues(SECPTNFactory&, SECPersistentTreeNode* pNode) {
  pNode->SetLongValue("Style", long(m_dwStyle));
  pNode->SetLongValue("ExStyle", long(m_dwExStyle));
  pNode->SetBoolValue("PrevFloating", m_bPrevFloating);
  pNode->SetBoolValue("MDIChild", m_bMDIChild);
  // GetBarInfo fills the placement only when WINDOWPLACEMENT is 44 bytes long, so a block of
  // another size is not written.
  if (m_bMDIChild && m_placement.size() == 44) pNode->SetBinaryValue("MDIChildWindowPlacement", m_placement.data(), 44);
  pNode->SetStringValue("PctWidth", PctText(m_fPctWidth));
  pNode->SetLongValue("MRUFloatCX", m_szFloat.cx);
  pNode->SetLongValue("MRUFloatCY", m_szFloat.cy);
  pNode->SetLongValue("MRUHorzDockCX", m_szHorzDock.cx);
  pNode->SetLongValue("MRUHorzDockCY", m_szHorzDock.cy);
  pNode->SetLongValue("MRUVertDockCX", m_szVertDock.cx);
  pNode->SetLongValue("MRUVertDockCY", m_szVertDock.cy);
  pNode->SetLongValue("MRUDockingState", long(m_dwMRUDockingState));
  pNode->SetLongValue("DockingStyle", long(m_dwDockStyle));
  pNode->SetLongValue("TypeID", long(m_nTypeID));
  pNode->SetStringValue("ClassName", m_strClassName);
  pNode->SetStringValue("WindowName", m_strWindowName);
  pNode->SetLongValue("ResourceID", long(m_nResourceID));
}

BOOL SECControlBarInfo::LoadTreeState(SECPersistentTreeNode* pNode, SECDockState* pDockState) {
  if (!pNode) return FALSE;
  LoadBaseTreeValues(pNode, pDockState);
  LoadTreeValues(pNode);
  delete m_pExtension;
  m_pExtension = nullptr;
  // All fields of the record, the bar ids included, are loaded by now, which is not so at the same
  // step of the archive form.
  if (pDockState && pDockState->m_pManager) m_pExtension = pDockState->m_pManager->CreateBarInfoEx(this);
  if (m_pExtension) m_pExtension->LoadTreeState(pNode);
  // SECDockState::LoadTreeState ignores this result and keeps a record with id 0. AttachBars finds
  // no bar for such a record and deletes it.
  return m_nBarID != 0;
}

void SECControlBarInfo::LoadBaseTreeValues(SECPersistentTreeNode* pNode, SECDockState* pDockState) {
  pNode->GetUIntValue("BarID", m_nBarID, 0);
  pNode->GetBoolValue("Visible", m_bVisible, TRUE);
  pNode->GetBoolValue("Horz", m_bHorz, TRUE);
  pNode->GetBoolValue("Floating", m_bFloating, FALSE);
  long x = -1, y = -1;
  pNode->GetLongValue("XPos", x, -1);
  pNode->GetLongValue("YPos", y, -1);
  m_pointPos = ClampPoint(x, y);
  if (pDockState && m_pointPos.x != -1 && m_pointPos.y != -1) pDockState->ScalePoint(m_pointPos);
  pNode->GetUIntValue("MRUWidth", m_nMRUWidth, 32767);
  pNode->GetBoolValue("Docking", m_bDocking, FALSE);
  if (m_bDocking) {
    UINT dock = 0;
    pNode->GetUIntValue("MRUDockID", dock, 0);
    m_uMRUDockID = IsSideDockBar(dock) ? dock : 0;
    int l = 0, t = 0, r = 0, b = 0, fx = 0, fy = 0;
    pNode->GetIntValue("MRUDockLeftPos", l);
    pNode->GetIntValue("MRUDockTopPos", t);
    pNode->GetIntValue("MRUDockRightPos", r);
    pNode->GetIntValue("MRUDockBottomPos", b);
    m_rectMRUDockPos = ClampRect(l, t, r, b);
    pNode->GetDWordValue("MRUFloatStyle", m_dwMRUFloatStyle, 0);
    pNode->GetIntValue("MRUFloatXPos", fx);
    pNode->GetIntValue("MRUFloatYPos", fy);
    m_ptMRUFloatPos = ClampFloatPoint(fx, fy);
    if (pDockState) {
      pDockState->ScaleRectPos(m_rectMRUDockPos);
      pDockState->ScalePoint(m_ptMRUFloatPos);
    }
  }
  int ids = 0;
  pNode->GetIntValue("Bars", ids, 0);
  // Cutting the count is enough here, because each id has its own key and nothing after it can
  // fall out of step: -5 becomes 0 and 10000 becomes 4096.
  ids = std::clamp(ids, 0, int(kMaxIds));
  m_arrBarID.clear();
  for (int i = 0; i < ids; ++i) {
    CString key;
    key.Format("Bar#%d", i);
    UINT v = 0;
    // A missing key gives 0, which SetBarInfo takes as a row break, so the ids after it keep their
    // places.
    pNode->GetUIntValue(key, v, 0);
    m_arrBarID.push_back(v);
  }
  m_bDockBar = IsSideDockBar(m_nBarID) || m_nBarID == AFX_IDW_DOCKBAR_FLOAT;
}

void SECControlBarInfo::LoadTreeValues(SECPersistentTreeNode* pNode) {
  pNode->GetDWordValue("Style", m_dwStyle, 0);
  pNode->GetDWordValue("ExStyle", m_dwExStyle, 0);
  pNode->GetBoolValue("PrevFloating", m_bPrevFloating, FALSE);
  pNode->GetBoolValue("MDIChild", m_bMDIChild, FALSE);
  m_placement.clear();
  if (m_bMDIChild) {
    BYTE* data = nullptr;
    UINT n = 0;
    // Longer data is cut to 44 bytes, while shorter data is kept short. RestoreMDIChildPlacements
    // then skips it, as it wants exactly the size of a WINDOWPLACEMENT.
    if (pNode->GetBinaryValue("MDIChildWindowPlacement", &data, &n) == 0 && data)
      m_placement.assign(data, data + std::min<UINT>(n, 44));
    // The buffer is freed here whether or not the read succeeded; deleting a null pointer does
    // nothing.
    delete[] data;
  }
  CString pct;
  pNode->GetStringValue("PctWidth", pct, "");
  m_fPctWidth = PctFromText(pct, true);
  int v[6] = {};
  const char* keys[6] = {"MRUFloatCX",    "MRUFloatCY",    "MRUHorzDockCX",
                         "MRUHorzDockCY", "MRUVertDockCX", "MRUVertDockCY"};
  // The keys stand in the order the three size calls below index the values, so the two must be
  // changed together.
  for (int i = 0; i < 6; ++i) pNode->GetIntValue(keys[i], v[i], 0);
  m_szFloat = SECClampSavedBarSize(v[0], v[1]);
  m_szHorzDock = SECClampSavedBarSize(v[2], v[3]);
  m_szVertDock = SECClampSavedBarSize(v[4], v[5]);
  pNode->GetDWordValue("MRUDockingState", m_dwMRUDockingState, 0);
  pNode->GetDWordValue("DockingStyle", m_dwDockStyle, 0);
  pNode->GetUIntValue("TypeID", m_nTypeID, 0);
  // CreateBarFromInfo uses the class name, window name and resource id when neither the frame nor
  // the manager supplies the bar.
  pNode->GetStringValue("ClassName", m_strClassName, "");
  pNode->GetStringValue("WindowName", m_strWindowName, "");
  pNode->GetUIntValue("ResourceID", m_nResourceID, 0);
}

BOOL SECDockState::SaveTreeState(SECPTNFactory& factory, SECPersistentTreeNode* pParent) {
  // An existing DockState child is refused rather than overwritten, so a caller saving again must
  // remove the old one first.
  if (!pParent || pParent->FindChildNode("DockState")) return FALSE;
  SECPersistentTreeNode* node = factory.CreateNode("DockState", pParent);
  if (!node) return FALSE;
  // k counts the records actually saved, not those looked at: of three records with the second
  // left out, the children are Bar-0 and Bar-1 and Bars is 2.
  int k = 0;
  for (size_t i = 0; i < m_arrBarInfo.size(); ++i)
    if (GetInfo(i)->SaveTreeState(factory, node, k)) ++k;
  node->SetLongValue("Bars", k);
  node->SetLongValue("ScreenCX", m_rectDevice.Width());
  node->SetLongValue("ScreenCY", m_rectDevice.Height());
  return TRUE;
}

BOOL SECDockState::LoadTreeState(SECPersistentTreeNode* pParent) {
  // The records are cleared before the node is looked for, so a FALSE return leaves the state
  // empty.
  Clear();
  SECPersistentTreeNode* node = pParent ? pParent->FindChildNode("DockState") : nullptr;
  if (!node) return FALSE;
  int bars = 0;
  long cx = 0, cy = 0;
  node->GetIntValue("Bars", bars, 0);
  node->GetLongValue("ScreenCX", cx, 0);
  node->GetLongValue("ScreenCY", cy, 0);
  CSize saved = cx > 0 && cy > 0 ? CSize(int(cx), int(cy)) : m_rectDevice.Size();
  const CRect clip = m_rectClip;
  SetScreenSize(saved);
  m_rectClip = clip;
  bars = std::clamp(bars, 0, kMaxRecords);
  for (int n = 0; n < bars; ++n) {
    CString name;
    name.Format("Bar-%d", n);
    SECPersistentTreeNode* child = node->FindChildNode(name);
    // A gap in the numbering skips just that record; children with higher numbers are still read.
    if (!child) continue;
    SECControlBarInfo* info = CreateBarInfo(m_pManager);
    m_arrBarInfo.push_back(info);
    info->LoadTreeState(child, this);
  }
  return TRUE;
}
