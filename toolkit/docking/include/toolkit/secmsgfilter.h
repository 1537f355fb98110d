// Message filters: a tree of objects that see chosen window messages of a
// frame before (or after) its default handling, may consume them and may
// draw into its non-client area; built from descriptor tables so that a
// frame switches single filters on and off.  The caption-button filters (one
// button, and the list that lays the buttons out right to left) and
// SECDocTemplateUtils (the template and resource id of a frame) live here too.
#pragma once

#include <platform/framework.h>

#include <functional>
#include <initializer_list>
#include <vector>

// Answer bits of FilterMessage.
#define SEC_FILTER_HANDLED 0x01
#define SEC_FILTER_STOP 0x08

class SECMsgFilter : public CObject {
  DECLARE_DYNCREATE(SECMsgFilter)
 public:
  struct Descriptor {
    UINT m_nID = UINT(-1);
    int m_nParentID = -1;
    CRuntimeClass* m_pFilterClass = nullptr;
    int m_nFlags = 0;  // bit 0: never switched off, only on
    Descriptor* Clone() const { return new Descriptor(*this); }
  };
  // An array of owned descriptors.
  class DescriptorTable {
   public:
    DescriptorTable() = default;
    DescriptorTable(const DescriptorTable& other) { CopyFrom(other); }
    DescriptorTable& operator=(const DescriptorTable& other) {
      if (this != &other) CopyFrom(other);
      return *this;
    }
    ~DescriptorTable() { RemoveAll(); }
    void Add(UINT nID, int nParentID, CRuntimeClass* pClass, int nFlags) {
      m_arr.push_back(new Descriptor{nID, nParentID, pClass, nFlags});
    }
    int GetSize() const { return int(m_arr.size()); }
    const Descriptor& operator[](int i) const { return *m_arr[size_t(i)]; }
    const Descriptor* Find(UINT nID) const {
      for (auto* d : m_arr)
        if (d->m_nID == nID) return d;
      return nullptr;
    }
    void RemoveAll() {
      for (auto* d : m_arr) delete d;
      m_arr.clear();
    }

   private:
    void CopyFrom(const DescriptorTable& other) {
      RemoveAll();
      for (auto* d : other.m_arr) m_arr.push_back(d->Clone());
    }
    std::vector<Descriptor*> m_arr;
  };

  explicit SECMsgFilter(CWnd* pWnd = nullptr, UINT nID = UINT(-1));
  ~SECMsgFilter() override;

  virtual SECMsgFilter* Clone() const;
  CWnd* GetWnd() const { return m_pWnd; }
  virtual void SetWnd(CWnd* pWnd, BOOL bRecurse = TRUE);
  virtual int FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual int DispatchToChildren(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The first direct child with the id; else, with depth not 0, a search of
  // each child's subtree (negative depth: the whole tree); else a new child
  // of the class when one is given.
  virtual SECMsgFilter* FindFilter(UINT nID, CRuntimeClass* pClass = nullptr, int nDepth = 0);
  virtual void ApplyDescriptor(const Descriptor& desc, BOOL bOn);
  virtual void ApplyDescriptors(const DescriptorTable& table, const BOOL* pOnFlags);
  virtual void ApplyAllDescriptors(const DescriptorTable& table, BOOL bOn);

  BOOL IsEnabled() const { return m_bEnabled; }
  void Enable(BOOL bOn) { m_bEnabled = bOn; }
  void AddChild(SECMsgFilter* pChild) { m_arrChildren.push_back(pChild); }

  UINT m_nID;
  BOOL m_bEnabled;
  BOOL m_bOwnChildren;
  std::vector<SECMsgFilter*> m_arrChildren;
  CWnd* m_pWnd;

 protected:
  // What a clone takes over besides id, enabled flag, frame and children.
  virtual void CopyStateTo(SECMsgFilter* pClone) const { (void)pClone; }
};

// How a toolkit frame's window procedure involves its filter tree: the
// messages of `first` go to the filters before the default handling (which
// runs only when they leave the message), those of `after` once the default
// handling has run (they paint over the caption).  Nothing of the frame is
// touched after the filters handled a message: a state change may have
// ended it.
LRESULT SECFilteredWindowProc(SECMsgFilter* pRoot, UINT message, WPARAM wParam, LPARAM lParam,
                              std::initializer_list<UINT> first, std::initializer_list<UINT> after,
                              const std::function<LRESULT(UINT, WPARAM, LPARAM)>& base);
// Gives a message to the tree with a result that starts at 0; returns the result.
LRESULT SECFilterResult(SECMsgFilter* pRoot, UINT message, WPARAM wParam, LPARAM lParam);

class SECNcMsgFilter : public SECMsgFilter {
  DECLARE_DYNCREATE(SECNcMsgFilter)
};

class SECCaptionMsgFilter : public SECNcMsgFilter {
  DECLARE_DYNCREATE(SECCaptionMsgFilter)
 public:
  // The caption bar in window coordinates.
  virtual CRect GetCaptionRect() const;
  virtual CSize GetMetricSize(int nCxIndex, int nCyIndex) const;
  virtual CSize GetButtonSize() const;
  virtual CPoint GetFirstButtonPos(const CRect& rectCaption, CSize sizeButton) const;
};

// Button states beyond the DFCS_CAPTION* index.
#define SEC_CAPBTN_GREYED 0x100
#define SEC_CAPBTN_PUSHED 0x200

class SECCaptionControlMsgFilter;

// The hidden child window whose first timer tick is a held button.
class SECCaptionControlMsgFilterTimer : public CWnd {
 public:
  SECCaptionControlMsgFilterTimer(SECCaptionControlMsgFilter* pButton, int nDelay, int x, int y)
      : m_pButton(pButton), m_nDelay(nDelay), m_bRunning(FALSE), m_bFired(FALSE), m_x(x), m_y(y) {}
  SECCaptionControlMsgFilter* m_pButton;
  int m_nDelay;
  BOOL m_bRunning;
  BOOL m_bFired;
  int m_x, m_y;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// One caption button: press, hold and release.
class SECCaptionControlMsgFilter : public SECCaptionMsgFilter {
  DECLARE_DYNCREATE(SECCaptionControlMsgFilter)
 public:
  SECCaptionControlMsgFilter();
  SECCaptionControlMsgFilter(CWnd* pWnd, UINT nID, UINT nState, UINT nType);
  ~SECCaptionControlMsgFilter() override;

  int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void Draw();
  virtual BOOL HitTest(CPoint ptScreen) const;
  virtual void OnButtonDown(int x, int y);
  virtual void OnButtonUp(int x, int y);
  virtual void OnHold(int x, int y);
  virtual void OnMouseMove(int x, int y);
  virtual void SendCommand(int nMode, int x, int y);
  virtual BOOL GetCommand(int nMode, int x, int y, CWnd*& pWnd, UINT& message, WPARAM& wParam, LPARAM& lParam);
  virtual void BeginTracking(BOOL bPush, BOOL bRedraw);
  virtual void EndTracking(BOOL bRelease, BOOL bRedraw);
  virtual void KillHoldTimer();
  virtual void StartHoldTimer(int x, int y);
  virtual BOOL IsAvailable(BOOL& bGreyed) const;

  // The standard button (0 close .. 4 help) the id stands for, -1 for none.
  int GetIndex() const { return (m_nID != UINT(-1) && m_nID <= 4095) ? int(m_nID) : -1; }
  BOOL IsPushed() const { return (m_nState & SEC_CAPBTN_PUSHED) != 0; }
  BOOL IsGreyed() const { return (m_nState & SEC_CAPBTN_GREYED) != 0; }

  CRect m_rect;  // window coordinates
  UINT m_nType;
  UINT m_nState;
  BOOL m_bTracking;
  int m_nHoldDelay;  // milliseconds, -1 none
  SECCaptionControlMsgFilterTimer* m_pHoldTimer;

 protected:
  void CopyStateTo(SECMsgFilter* pClone) const override;
};

// The caption-button list: lays its buttons out right to left before every
// message it passes on.
class SECCaptionControlListMsgFilter : public SECCaptionMsgFilter {
  DECLARE_DYNCREATE(SECCaptionControlListMsgFilter)
 public:
  SECCaptionControlListMsgFilter();
  int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void SetWnd(CWnd* pWnd, BOOL bRecurse = TRUE) override;
  virtual void RecalcLayout();
  DescriptorTable m_descriptors;  // the standard buttons

 protected:
  void CopyStateTo(SECMsgFilter* pClone) const override;
};

// The list for the buttons of a maximized MDI child, in the main frame's menu row.
class SECCapConLstMDIMaxChildMsgFilter : public SECCaptionControlListMsgFilter {
  DECLARE_DYNCREATE(SECCapConLstMDIMaxChildMsgFilter)
 public:
  CSize GetButtonSize() const override { return GetMetricSize(SM_CXMENUSIZE, SM_CYMENUSIZE); }
  CPoint GetFirstButtonPos(const CRect& rectCaption, CSize sizeButton) const override;
};

// Finds the document template of a frame and an MDI child's resource id.
class SECDocTemplateUtils {
 public:
  explicit SECDocTemplateUtils(BOOL bUseFileTypeId = TRUE) : m_bUseFileTypeId(bUseFileTypeId) {}
  virtual ~SECDocTemplateUtils() = default;
  virtual int GetTemplateIndex(CDocTemplate* pTemplate, LPCTSTR lpszName);
  virtual CDocTemplate* GetTemplateByIndex(LPCTSTR lpszName, int nIndex);
  virtual CDocTemplate* FindTemplate(CDocument* pDoc, CView* pView, CFrameWnd* pFrame);
  virtual UINT GetFrameResourceID(CFrameWnd* pFrame);
  virtual void CollectTemplates(std::vector<CDocTemplate*>& list);
  virtual void FilterByViewAndFrame(std::vector<CDocTemplate*>& list, CView* pView, CFrameWnd* pFrame);
  virtual void FilterByResourceID(std::vector<CDocTemplate*>& list, CFrameWnd* pFrame);
  virtual void FilterByDocument(std::vector<CDocTemplate*>& list, CDocument* pDoc);
  // TRUE when at most one is left (pTemplate the one, or none).
  virtual BOOL PickSingle(const std::vector<CDocTemplate*>& list, CDocTemplate*& pTemplate);
  virtual BOOL IsDockableFrameClass(CRuntimeClass* pClass);
  virtual CRuntimeClass* GetFrameClass(CDocTemplate* pTemplate, BOOL bDockable);

  BOOL m_bUseFileTypeId;

 private:
  CString TemplateString(CDocTemplate* pTemplate) const;
};
