// The extended system command ("Velmora::WM_SYSCOMMANDEX"): moves a document
// frame between MDI child, docked and floating, builds and shows the menu of
// those states; and the filters that send it (the caption state button, the
// right double-click on the caption, the caption's context menu).
#pragma once

#include <toolkit/sbardock.h>
#include <toolkit/secmsgfilter.h>

class SECMultiDocTemplate;

namespace nsSysCommandEx {

// The registered message (the same number for the life of the process).
UINT GetSysCommandExMessage();

enum {
  SCX_SETSTATE = 0xC000,
  SCX_GETMENU = 0xC010,
  SCX_CONTEXTMENU = 0xC020,
};

enum {
  SCXS_NONE = 0,
  SCXS_MDICHILD = 1,
  SCXS_MINIMIZED = 2,
  SCXS_MAXIMIZED = 3,
  SCXS_RESTORED = 4,
  SCXS_DOCKED = 5,
  SCXS_DOCKEDLEFT = 6,
  SCXS_DOCKEDTOP = 7,
  SCXS_DOCKEDRIGHT = 8,
  SCXS_DOCKEDBOTTOM = 9,
  SCXS_FLOATING = 10,
};

// Record flags.
#define SCX_POSITION 0x01  // x, y given (to the command filter also: repaint the caption afterwards)
#define SCX_SIZE 0x02      // cx, cy given

// The request, owned by its sender for the duration of the call.
struct ScxCommandRecord {
  HWND hWnd = nullptr;
  DWORD dwFlags = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  RECT rcButton{0, 0, 0, 0};
  HMENU hMenu = nullptr;
  int nState = 0;
  SECDockPos* pDockPos = nullptr;
  SECDockSize* pDockSize = nullptr;
  DWORD dwReserved[13] = {};
};

// Sends the extended command to a frame; returns the message's result.
LRESULT SendSysCommandEx(HWND hWnd, UINT nCommand, ScxCommandRecord& record);

class ScxMsgFilter : public SECMsgFilter {
  DECLARE_DYNCREATE(ScxMsgFilter)
 public:
  ScxMsgFilter() : m_bClone(0) {}
  int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  virtual int OnContextMenuCommand(ScxCommandRecord* pRecord, LRESULT* pResult);
  virtual int OnGetMenuCommand(ScxCommandRecord* pRecord, LRESULT* pResult);
  virtual int OnSetStateCommand(ScxCommandRecord* pRecord, LRESULT* pResult);
  virtual HMENU GetStateMenu(ScxCommandRecord* pRecord);
  virtual int TrackStateMenu(HMENU hMenu, ScxCommandRecord* pRecord);
  virtual void ExecuteStateCommand(int nCommand, ScxCommandRecord* pRecord);
  virtual HMENU CreateStateMenu(CFrameWnd* pFrame, int nState, ScxCommandRecord* pRecord);
  virtual HMENU BuildStateMenu(ScxCommandRecord* pRecord);
  virtual CFrameWnd* ToMDIChild(CFrameWnd* pFrame, int nCurrent, int nTarget, SECMultiDocTemplate* pTemplate,
                                ScxCommandRecord* pRecord);
  virtual CFrameWnd* ToDocked(CFrameWnd* pFrame, int nCurrent, int nTarget, SECMultiDocTemplate* pTemplate,
                              ScxCommandRecord* pRecord);
  virtual CFrameWnd* ToFloating(CFrameWnd* pFrame, int nCurrent, int nTarget, SECMultiDocTemplate* pTemplate,
                                ScxCommandRecord* pRecord);
  virtual CFrameWnd* ToggleDocking(CFrameWnd* pFrame, SECMultiDocTemplate* pTemplate);
  virtual void ToggleFloating(CFrameWnd* pFrame, SECMultiDocTemplate* pTemplate, ScxCommandRecord* pRecord);
  virtual CFrameWnd* DockMDIChild(CFrameWnd* pFrame, SECMultiDocTemplate* pTemplate, UINT nDockBarID,
                                  const SECDockPos* pPos, const SECDockSize* pSize);
  virtual int GetStateClass(int nState) const;
  virtual int GetToggledState(int nCurrent) const;
  virtual int GetFrameState(CFrameWnd* pFrame, SECMultiDocTemplate* pTemplate, ScxCommandRecord* pRecord) const;
  virtual SECMultiDocTemplate* FindDocTemplate(ScxCommandRecord* pRecord, CRuntimeClass* pClass) const;
  virtual BOOL IsClonedCommand(UINT nCommand) const { return nCommand == SCX_SETSTATE || nCommand == SCX_CONTEXTMENU; }

  int m_bClone;

 protected:
  void CopyStateTo(SECMsgFilter* pClone) const override { static_cast<ScxMsgFilter*>(pClone)->m_bClone = m_bClone; }
};

// The caption's state button: a click toggles, a right click or a held
// press drops the state menu.
class ScxButtonMsgFilter : public SECCaptionControlMsgFilter {
  DECLARE_DYNCREATE(ScxButtonMsgFilter)
 public:
  ScxButtonMsgFilter();
  int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void Draw() override;
  void SendCommand(int nMode, int x, int y) override;
  BOOL IsAvailable(BOOL& bGreyed) const override {
    bGreyed = FALSE;
    return TRUE;
  }
  // The frame that gets the command (the active maximized child for the menu-row form).
  virtual CWnd* GetTargetFrame() const { return m_pWnd; }
  // Draws the diamond button into the DC at rectangle r.
  void DrawButton(CDC* pDC, const CRect& r, BOOL bPushed, BOOL bDockable) const;
};

class ScxButtonMDIChildMsgFilter : public ScxButtonMsgFilter {
  DECLARE_DYNCREATE(ScxButtonMDIChildMsgFilter)
 public:
  int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL IsAvailable(BOOL& bGreyed) const override;
};

class ScxButtonMDIMaxChildMsgFilter : public ScxButtonMsgFilter {
  DECLARE_DYNCREATE(ScxButtonMDIMaxChildMsgFilter)
 public:
  int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL IsAvailable(BOOL& bGreyed) const override;
  CWnd* GetTargetFrame() const override;
  virtual CFrameWnd* GetMaximizedChild() const;
};

class ScxCaptionNCRDBLClkFilter : public SECCaptionMsgFilter {
  DECLARE_DYNCREATE(ScxCaptionNCRDBLClkFilter)
 public:
  int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class ScxNCRDBLClkMDIMaxChildMsgFilter : public SECNcMsgFilter {
  DECLARE_DYNCREATE(ScxNCRDBLClkMDIMaxChildMsgFilter)
 public:
  int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class ScxContextMenuFilter : public SECMsgFilter {
  DECLARE_DYNCREATE(ScxContextMenuFilter)
 public:
  int ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

}  // namespace nsSysCommandEx

// Filter ids the frames install.
#define SEC_FILTER_CAPTIONLIST 256
#define SEC_FILTER_SYSCOMMANDEX 257
#define SEC_FILTER_STATEBUTTON 258
#define SEC_FILTER_NCRDBLCLK 259
#define SEC_FILTER_MAXCHILDBUTTON 260
#define SEC_FILTER_MAXCHILDNCRDBLCLK 261
#define SEC_FILTER_CONTEXTMENU 262
