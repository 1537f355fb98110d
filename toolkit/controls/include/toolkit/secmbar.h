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

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  SECMenuBar* m_pMenuBar = nullptr;
  BOOL m_bTracking = FALSE;
};
