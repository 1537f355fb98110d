// The saved state of a toolkit bar (the record of the bar layout) and the
// toolkit's dock state.
#pragma once

#include <platform/ctrlbar.h>

class SECControlBar;
class SECDockState;
class SECPersistentTreeNode;
class SECPTNFactory;

// What a bar manager adds to a bar's record (toolbar contents), in each of
// the layout's forms; the base stores nothing.
// A size read from a saved layout: none below 0, and none beyond what a
// window may be on this screen (a floating frame is made at that size).
CSize SECClampSavedBarSize(long cx, long cy);
// A relative width from its saved millionths (0 to 1000000): the float that a
// save writes back as the same millionths.
float SECPctWidthFromMillionths(long nMillionths);

class SECControlBarInfoEx : public CObject {
 public:
  ~SECControlBarInfoEx() override = default;
  virtual void SaveState(LPCTSTR lpszSection) {}
  // Reads the record's values from the bar's section of the dock state being
  // loaded; FALSE when nothing was read.
  virtual BOOL LoadState(LPCTSTR lpszSection, SECDockState* pDockState) { return FALSE; }

 protected:
  using CObject::Serialize;  // the base's general form stays hidden from callers
 public:
  virtual void Serialize(CArchive& ar, SECDockState* pDockState) {}
  virtual BOOL LoadTreeState(SECPersistentTreeNode* pNode) { return pNode != nullptr; }
  virtual BOOL SaveTreeState(SECPTNFactory& factory, SECPersistentTreeNode* pNode) { return pNode != nullptr; }
};

class SECControlBarInfo : public CControlBarInfo {
 public:
  SECControlBarInfo();
  ~SECControlBarInfo() override;
  BOOL SaveState(LPCTSTR lpszProfileName, int nIndex) override;
  BOOL LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState) override;
  // The archive form (the dock state's version decides the MRU fields) and
  // the tree form (a child node "Bar-<index>").
  void Serialize(CArchive& ar, SECDockState* pDockState);
  virtual BOOL LoadTreeState(SECPersistentTreeNode* pNode, SECDockState* pDockState);
  virtual BOOL SaveTreeState(SECPTNFactory& factory, SECPersistentTreeNode* pParent, int nIndex);
  virtual void LoadBaseTreeValues(SECPersistentTreeNode* pNode, SECDockState* pDockState);
  virtual void LoadTreeValues(SECPersistentTreeNode* pNode);
  virtual void SaveBaseTreeValues(SECPTNFactory& factory, SECPersistentTreeNode* pNode);
  virtual void SaveTreeValues(SECPTNFactory& factory, SECPersistentTreeNode* pNode);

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
