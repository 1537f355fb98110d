// Jorn's view: it holds the referencing model, draws it, and edits it with
// the mouse, the keyboard, the menus and the dialogs.
#pragma once

#include <jorn/JornFileCommands.h>
#include <jorn/JornLayout.h>
#include <jorn/JornModel.h>
#include <jorn/JornSettings.h>
#include <jorn/QuilClientLink.h>

#include <platform/cdc.h>
#include <platform/framework.h>
#include <platform/printing.h>

#include <memory>
#include <string>
#include <vector>

class CJornDoc;
class CMainFrame;

class CJornView : public CView, public quilex::jorn::JornHost, public quilex::jorn::JornFileUi {
  DECLARE_DYNCREATE(CJornView)
 public:
  CJornView();
  ~CJornView() override;

  CJornDoc* GetDocument() const;
  CMainFrame* GetMainFrame() const;

  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnInitialUpdate() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // ---- what the rest of the program and the tests reach ----
  quilex::jorn::JornModel& Model() { return m_model; }
  const quilex::jorn::JornLayout& Layout() const { return m_layout; }
  quilex::jorn::JornSettings& Settings() { return m_settings; }
  quilex::jorn::JornFileCommands& Files() { return m_files; }
  bool IsStarted() const { return m_bStarted; }
  int FontSize() const { return m_settings.display.fontsize; }
  HCURSOR PickCursor() const;
  // Lays the view out again from its client area.
  void CalcLayout();
  // The close-time part of the main frame: settings written (only once the
  // view has started), then the client closed.
  void WriteSettings();
  void CloseClient();
  // The server's active-channel notification (eight int32 words).
  void ActiveChannelNotification(const void* data, size_t bytes);

  // ---- JornHost ----
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void Pause(int milliseconds) override;
  void SetModified(bool modified) override;
  void Repaint() override;
  // ---- JornFileUi ----
  quilex::jorn::SaveAnswer AskSave(const std::string& text) override;
  bool ChooseSavePath(const std::string& initialName, const std::string& directory, std::string& path) override;
  bool ChooseOpenPath(const std::string& directory, std::string& path) override;
  quilex::jorn::JrnRect WindowRect() override;
  void SetWindowRect(const quilex::jorn::JrnRect& r) override;
  void SetCaption(const std::string& text) override;

 protected:
  // ---- start-up ----
  void StartUp();
  void LoadCursors();
  void CreateFonts();
  void DeleteFonts();
  quilex::jorn::BoxConfig ReloadConfig();

  // ---- drawing ----
  void DrawBoards(CDC* pDC);
  void DrawBox(CDC* pDC, int box);
  void DrawChannel(CDC* pDC, int box, int c);
  void Outline(CDC* pDC, const RECT& r);
  void TextAt(CDC* pDC, int x, int y, const std::string& text, UINT align);

  // ---- editing ----
  void ClickReference(const quilex::jorn::HitInfo& hit);
  void ClickChannel(const quilex::jorn::HitInfo& hit);
  void ClickOut(const quilex::jorn::HitInfo& hit);
  void ClickBnc(const quilex::jorn::HitInfo& hit);
  void EndPick();
  void Pick(int mode, const quilex::jorn::HitInfo& hit);
  void RightRelease(const quilex::jorn::HitInfo& hit);
  void EndRightSelection();

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, POINT point);
  afx_msg void OnLButtonUp(UINT nFlags, POINT point);
  // A quick second click arrives as a double click: it counts as a press.
  afx_msg void OnLButtonDblClk(UINT nFlags, POINT point) { OnLButtonDown(nFlags, point); }
  afx_msg void OnRButtonDblClk(UINT nFlags, POINT point) { OnRButtonDown(nFlags, point); }
  afx_msg void OnRButtonDown(UINT nFlags, POINT point);
  afx_msg void OnRButtonUp(UINT nFlags, POINT point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();
  afx_msg void OnDisconnectAllRefs();
  afx_msg void OnDisconnectAllOuts();
  afx_msg void OnDisconnectAllBncs();
  afx_msg void OnDisconnectAll();
  afx_msg void OnResendAll();
  afx_msg void OnFontLarger();
  afx_msg void OnFontSmaller();
  afx_msg void OnModeSingle();
  afx_msg void OnModeStereotrode();
  afx_msg void OnModeTetrode();
  afx_msg void OnUpdateModeSingle(CCmdUI* pCmdUI);
  afx_msg void OnUpdateModeStereotrode(CCmdUI* pCmdUI);
  afx_msg void OnUpdateModeTetrode(CCmdUI* pCmdUI);
  afx_msg void OnRangeDialog();
  afx_msg void OnOptionsDialog();
  afx_msg void OnDisconnectRef();
  afx_msg void OnDisconnectBnc();
  afx_msg void OnDisconnectOut();
  afx_msg void OnDisconnectChannelAll();
  afx_msg void OnUpdateAlwaysOn(CCmdUI* pCmdUI);

  quilex::jorn::QuilClientLink m_link;
  quilex::jorn::JornModel m_model;
  quilex::jorn::JornSettings m_settings;
  std::unique_ptr<quilex::jorn::JornProfile> m_profile;
  quilex::jorn::JornFileCommands m_files;
  quilex::jorn::JornLayout m_layout;
  bool m_bStarted = false;
  bool m_bClientOpen = false;
  // Messages held while the settings are read (ShowMessage adds to it).
  std::vector<std::string>* m_pHeldMessages = nullptr;

  CFont m_font1, m_font2, m_font3, m_fontBold;
  HCURSOR m_hRefCursor[quilex::jorn::kReferences] = {};
  HCURSOR m_hSpikeCursor = nullptr, m_hFpCursor = nullptr, m_hBncCursor = nullptr, m_hOutCursor = nullptr;
  HCURSOR m_hArrow = nullptr;

  // the left press, the right-click selection and the button flags
  quilex::jorn::HitInfo m_press, m_rightSel;
  bool m_bLeftDown = false, m_bRightDown = false, m_bPressValid = false, m_bRightSelValid = false;

  DECLARE_MESSAGE_MAP()
};
