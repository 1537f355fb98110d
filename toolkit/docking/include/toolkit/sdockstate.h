// SECDockState: the toolkit's saved bar layout in the profile, which also
// re-creates bars the frame does not have yet from their saved class names.
#pragma once

#include <toolkit/sbarinfo.h>
#include <toolkit/sdockcnt.h>

class SECControlBarManager;

class SECDockState : public CDockState {
  DECLARE_SERIAL(SECDockState)
 public:
  explicit SECDockState(SECControlBarManager* pManager = nullptr, CPtrList* pCreatedBars = nullptr);
  ~SECDockState() override;

  virtual BOOL SaveState(LPCTSTR lpszProfileName);
  virtual BOOL LoadState(LPCTSTR lpszProfileName);
  // The archive form (frames use the profile form only).
  void Serialize(CArchive& ar) override;
  // The tree form: a child "DockState" of the parent.
  virtual BOOL SaveTreeState(SECPTNFactory& factory, SECPersistentTreeNode* pParent);
  virtual BOOL LoadTreeState(SECPersistentTreeNode* pParent);
  virtual BOOL GetDockState(CFrameWnd* pFrame);
  virtual BOOL SetDockState(CFrameWnd* pFrame);
  virtual SECControlBarInfo* CreateBarInfo(SECControlBarManager* pManager);
  virtual void AttachBars(CFrameWnd* pFrame, BOOL bMDI);
  virtual void FinishBars();
  virtual void RestoreMDIChildPlacements(CFrameWnd* pFrame);
  virtual CControlBar* CreateBarFromInfo(LPCTSTR lpszClassName, CFrameWnd* pFrame, SECControlBarInfo* pInfo);
  virtual CRuntimeClass* FindRuntimeClass(LPCTSTR lpszClassName);
  void Clear();

  SECControlBarInfo* GetInfo(size_t i) const { return static_cast<SECControlBarInfo*>(m_arrBarInfo[i]); }

  SECControlBarManager* m_pManager;
  CPtrList* m_pCreatedBars;
  CFrameWnd* m_pFrame = nullptr;
};

// The frame's entry points (both build a dock state on the stack).
void SECSaveBarState(CFrameWnd* pFrame, LPCTSTR lpszProfileName, SECControlBarManager* pManager = nullptr);
void SECLoadBarState(CFrameWnd* pFrame, LPCTSTR lpszProfileName, SECControlBarManager* pManager = nullptr,
                     CPtrList* pCreatedBars = nullptr);
