// The saved state of a toolkit bar (the record of the bar layout) and the
// toolkit's dock state.
#pragma once

#include <platform/ctrlbar.h>

class SECControlBar;

// What a bar manager adds to a bar's record (toolbar contents).
class SECControlBarInfoEx : public CObject {
 public:
  ~SECControlBarInfoEx() override = default;
  virtual void SaveState(LPCTSTR lpszSection) {}
  virtual void LoadState(LPCTSTR lpszSection) {}
};

class SECControlBarInfo : public CControlBarInfo {
 public:
  SECControlBarInfo();
  ~SECControlBarInfo() override;
  BOOL SaveState(LPCTSTR lpszProfileName, int nIndex) override;
  BOOL LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState) override;

  DWORD m_dwStyle;
  DWORD m_dwExStyle;
  BOOL m_bPrevFloating;
  BOOL m_bMDIChild;
  std::vector<BYTE> m_placement;  // WINDOWPLACEMENT, 44 bytes
  float m_fPctWidth;
  CSize m_szFloat, m_szHorzDock, m_szVertDock;
  DWORD m_dwMRUDockingState;
  DWORD m_dwDockStyle;
  UINT m_nTypeID;
  CString m_strClassName;
  CString m_strWindowName;
  UINT m_nResourceID;
  SECControlBarInfoEx* m_pExtension;
};
