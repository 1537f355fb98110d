// The menu bar: a customizable toolbar whose text buttons are a frame's
// top-level menu items (SECTBMenuBtn), and SECMenuBarFeature, the frame-side
// plug-in that drops the pop-ups under the buttons and sends their commands
// to the frame.
#pragma once

#include <toolkit/secbmenu.h>
#include <toolkit/tbarcust.h>

// Notifications of the menu bar to its owner (WM_NOTIFY).
#define SECMBN_DROPDOWN (-2120)
#define SECMBN_CLOSEUP (-2121)
#define SECMBN_ENTERKEYMODE (-2122)
#define SECMBN_EXITKEYMODE (-2123)

// A drop-down request: the button under which the pop-up opens (-1: the
// system menu) and the pop-up itself.
struct SECMenuBarRequest {
  NMHDR hdr;
  int nButton;
  HMENU hMenu;
  int nMenuIndex;
};

// A text button of a menu bar: its text with the mnemonic after "&".
class SECTBMenuBtn : public SECStdBtn {
 public:
  SECTBMenuBtn() { m_nType = 3; }
  void SetText(LPCTSTR lpszText, HMENU hPopup);
  void Init(SECCustomToolBar* pOwner, const UINT* pData) override;
  BOOL Press(int x, int y) override;
  void RecalcSize() override;
  void DrawFace(SECBtnDrawContext& ctx, BOOL bNoState, int x, int y, int cx, int cy, int nImageWidth = -1) override;
  BOOL SelectGlyph(SECBtnDrawContext&) override { return FALSE; }
  virtual void OpenMenu();
  virtual void UpdateMnemonic();
  // Table data: two values for the open-menu request, the text, a third value.
  void SetMapData(const ULONG_PTR* pData) override;
  const SECButtonClass* GetButtonClass() const override { return &classSECTBMenuBtn; }
  static const SECButtonClass classSECTBMenuBtn;
  ULONG_PTR m_nValue1 = 0, m_nValue2 = 0, m_nValue3 = 0;

  CString m_strText;
  HMENU m_hPopup = nullptr;
  char m_cMnemonic = 0;
};

class SECMenuBar : public SECCustomToolBar {
  DECLARE_DYNCREATE(SECMenuBar)
 public:
  // One text button for each top-level item of the menu (not owned).
  BOOL SetMenu(HMENU hMenu);
  HMENU GetMenu() const { return m_hMenu; }
  // The button whose mnemonic is the character, or -1.
  int FindMnemonic(char c) const;
  // Sends the owner the drop-down request of a button.
  void OpenButtonMenu(SECTBMenuBtn* pBtn);
  void SetEmptyBorderSpace(BOOL bEmpty) { m_bEmptyBorderSpace = bEmpty; }
  // Keyboard mode (Alt, F10): a hot button moved by the keys; the owner
  // hears of entering and leaving it.
  void EnterKeyMode(int nHot);
  void ExitKeyMode();
  BOOL IsInKeyMode() const { return m_bMenuMode; }
  // The next enabled text button from nFrom in a direction (+1, -1), round.
  int NextButton(int nFrom, int nDir) const;
  // In keyboard mode: leaves it and drops the hot button's pop-up.
  void DropHotItem();
  // The hot button (keyboard mode) or the open pop-up moves to the next
  // button.
  void MoveHotItem(int nDir);
  void SendBarNotify(int nCode);
  // Drops the frame's system menu (a request for button -1 without a menu).
  void DropSystemMenu();

  int m_nLastMenuBtn = -1;
  HFONT GetMenuFont() const override { return GetFont(); }

  HMENU m_hMenu = nullptr;
  BOOL m_bEmptyBorderSpace = FALSE;
};

class SECMenuBarFeature : public SECBmpMenuPlugIn {
  DECLARE_DYNAMIC(SECMenuBarFeature)
 public:
  SECMenuBarFeature() : SECBmpMenuPlugIn(TRUE) {}
  void SetMenuBar(SECMenuBar* pBar) { m_pMenuBar = pBar; }
  SECMenuBar* GetMenuBar() const { return m_pMenuBar; }
  // Tracks the request's pop-up under its button; commands go to the frame.
  virtual void TrackButtonMenu(const SECMenuBarRequest& request);
  // Tracks the frame's system menu at its icon; the choice is posted to the
  // frame as WM_SYSCOMMAND.
  virtual void TrackSystemMenu();
  BOOL IsTrackingSysMenu() const { return m_bTrackingSysMenu; }

  ~SECMenuBarFeature() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // Asks the frame to move to the neighbouring pop-up ("WM_SEC_MENUPROD").
  virtual void MoveSelection(int nDir);
  virtual void CancelMenuMode();
  virtual void SetKeyboardHooks(BOOL bOn);
  BOOL HasKeyboardHooks() const { return s_hKeyboard != nullptr; }

  SECMenuBar* m_pMenuBar = nullptr;
  BOOL m_bTracking = FALSE;
  BOOL m_bTrackingSysMenu = FALSE;
  BOOL m_bSelectFirst = FALSE;
  BOOL m_bMenuSelect = FALSE;
  int m_nMoveDir = 1;
  // a drop-down asked for while a pop-up runs: taken when that one closes
  SECMenuBarRequest m_pending{};
  BOOL m_bPending = FALSE;

  static SECMenuBarFeature* s_pActive;
  static HHOOK s_hKeyboard, s_hMouse;

 protected:
  static LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuProd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuSelectMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysCommandMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
