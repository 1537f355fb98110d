// The toolkit's part of a bar's saved record in the profile.
#include <toolkit/sbarinfo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Holds the toolkit's additions to a control bar's saved record and moves them to and from the
// application's profile, on top of what the CControlBarInfo base stores. Saving and loading share
// one section per bar and the same key names, so a key renamed on one side must be renamed on the
// other. Loading limits the sizes and the relative width before they reach the fields, while
// styles, ids and names are taken as stored. The relative width travels as text in whole
// millionths, and its conversion back to float is built to survive repeated saves.
SECControlBarInfo::SECControlBarInfo()
    : m_dwStyle(0),
      m_dwExStyle(0),
      m_bPrevFloating(FALSE),
      m_bMDIChild(FALSE),
      m_fPctWidth(0.0f),
      m_szFloat(0, 0),
      m_szHorzDock(0, 0),
      m_szVertDock(0, 0),
      m_dwMRUDockingState(0),
      m_dwDockStyle(0),
      m_nTypeID(0),
      m_nResourceID(0),
      m_pExtension(nullptr) {}

// The record owns its extension, so a pointer stored there must come from new and must not be
// shared.
SECControlBarInfo::~SECControlBarInfo() { delete m_pExtension; }

namespace {
// The profile name "Main" with index 3 gives the section "Main-Bar3".
CString BarSection(LPCTSTR lpszProfileName, int nIndex) {
  CString s;
  s.Format("%s-Bar%d", lpszProfileName, nIndex);
  return s;
}
}  // namespace

// Negative sizes become 0 and large ones stop at the system's largest window size. That limit is
// itself held within 1 to 32767, so the upper bound can't fall below the lower one, which
// std::clamp requires. With a limit of 1940, a stored 40000 becomes 1940.
CSize SECClampSavedBarSize(long cx, long cy) {
  const long most = 32767;
  return CSize(int(std::clamp<long>(cx, 0, std::clamp<long>(GetSystemMetrics(SM_CXMAXTRACK), 1, most))),
               int(std::clamp<long>(cy, 0, std::clamp<long>(GetSystemMetrics(SM_CYMAXTRACK), 1, most))));
}

// Input is limited to 0 to 1000000, so the result runs from 0 to about 1. The loop repeats the
// exact division and truncation of SaveState and steps f upwards until v comes back; changing one
// expression without the other would let widths shrink with each save.
float SECPctWidthFromMillionths(long nMillionths) {
  const long v = std::clamp(nMillionths, 0L, 1000000L);
  // the nearest float may lie just below the value, which a save truncates
  float f = float(v * double(1e-6f));
  while (int(double(f) / double(1e-6f)) < v) f = std::nextafter(f, 2.0f);
  return f;
}

BOOL SECControlBarInfo::SaveState(LPCTSTR lpszProfileName, int nIndex) {
  if (!CControlBarInfo::SaveState(lpszProfileName, nIndex)) return FALSE;
  CWinApp* app = AfxGetApp();
  const CString section = BarSection(lpszProfileName, nIndex);
  app->WriteProfileInt(section, "Style", int(m_dwStyle));
  app->WriteProfileInt(section, "ExStyle", int(m_dwExStyle));
  app->WriteProfileInt(section, "PrevFloating", m_bPrevFloating ? 1 : 0);
  app->WriteProfileInt(section, "MDIChild", m_bMDIChild ? 1 : 0);
  // A placement of another length is not written at all.
  if (m_bMDIChild && m_placement.size() == 44)
    app->WriteProfileBinary(section, "MDIChildWindowPlacement", m_placement.data(), 44);
  CString pct;
  // Truncated to whole millionths: a width of 0.25 is stored as "250000".
  pct.Format("%d", int(double(m_fPctWidth) / double(1e-6f)));
  app->WriteProfileString(section, "PctWidth", pct);
  app->WriteProfileInt(section, "MRUFloatCX", m_szFloat.cx);
  app->WriteProfileInt(section, "MRUFloatCY", m_szFloat.cy);
  app->WriteProfileInt(section, "MRUHorzDockCX", m_szHorzDock.cx);
  app->WriteProfileInt(section, "MRUHorzDockCY", m_szHorzDock.cy);
  app->WriteProfileInt(section, "MRUVertDockCX", m_szVertDock.cx);
  app->WriteProfileInt(section, "MRUVertDockCY", m_szVertDock.cy);
  app->WriteProfileInt(section, "MRUDockingState", int(m_dwMRUDockingState));
  app->WriteProfileInt(section, "DockingStyle", int(m_dwDockStyle));
  app->WriteProfileInt(section, "TypeID", int(m_nTypeID));
  app->WriteProfileString(section, "ClassName", m_strClassName);
  app->WriteProfileString(section, "WindowName", m_strWindowName);
  app->WriteProfileInt(section, "ResourceID", int(m_nResourceID));
  if (m_pExtension) m_pExtension->SaveState(section);
  return TRUE;
}

// The toolkit's values are read even when the base part fails; the base's result is what the
// caller gets back.
BOOL SECControlBarInfo::LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState) {
  const BOOL ok = CControlBarInfo::LoadState(lpszProfileName, nIndex, pDockState);
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  const CString section = BarSection(lpszProfileName, nIndex);
  m_dwStyle = app->GetProfileInt(section, "Style", 0);
  m_dwExStyle = app->GetProfileInt(section, "ExStyle", 0);
  m_bPrevFloating = app->GetProfileInt(section, "PrevFloating", 0) != 0;
  m_bMDIChild = app->GetProfileInt(section, "MDIChild", 0) != 0;
  // Cleared first, so that a reused record can't keep the placement of an earlier load.
  m_placement.clear();
  if (m_bMDIChild) {
    LPBYTE data = nullptr;
    UINT n = 0;
    if (app->GetProfileBinary(section, "MDIChildWindowPlacement", &data, &n) && data) {
      // At most 44 bytes are kept. A shorter block is kept as it is, and SaveState will then not
      // write it back.
      m_placement.assign(data, data + std::min<UINT>(n, 44));
      // The profile call allocates this buffer and leaves its release to the caller.
      delete[] data;
    }
  }
  // Relative widths are stored in millionths; anything else counts as none.
  const CString pct = app->GetProfileString(section, "PctWidth", "");
  char* end = nullptr;
  const long v = std::strtol(pct, &end, 10);
  // The whole text must be a positive number: "250000" gives about 0.25, while "12x", "-5", "0"
  // and an empty string give 0.
  m_fPctWidth = (end && *end == 0 && !pct.IsEmpty() && v > 0) ? SECPctWidthFromMillionths(v) : 0.0f;
  auto size = [&](LPCTSTR cx, LPCTSTR cy) {
    // The cast to int brings back the sign of a stored negative number, which the clamp then turns
    // into 0 rather than into the maximum.
    return SECClampSavedBarSize(int(app->GetProfileInt(section, cx, 0)), int(app->GetProfileInt(section, cy, 0)));
  };
  m_szFloat = size("MRUFloatCX", "MRUFloatCY");
  m_szHorzDock = size("MRUHorzDockCX", "MRUHorzDockCY");
  m_szVertDock = size("MRUVertDockCX", "MRUVertDockCY");
  m_dwMRUDockingState = app->GetProfileInt(section, "MRUDockingState", 0);
  m_dwDockStyle = app->GetProfileInt(section, "DockingStyle", 0);
  m_nTypeID = app->GetProfileInt(section, "TypeID", 0);
  m_strClassName = app->GetProfileString(section, "ClassName", "");
  m_strWindowName = app->GetProfileString(section, "WindowName", "");
  m_nResourceID = app->GetProfileInt(section, "ResourceID", 0);
  return ok;
}
