// Sorvane's application object: the sixteen document templates, the
// program's settings, the view frames, the shared selection (through the
// engine it derives from) and the start and end of the program.
#pragma once

#include <platform/framework.h>
#include <toolkit/secdockfrm.h>

#include <sorvane/sorvane_engine.h>

#include <string>

class CSorvaneDoc;
class CZylMultiDocTemplate;

// The sixteen kinds of view, in the order of their templates; the first is
// the control view's template, the one registered with the document manager.
enum SorvaneViewKind {
  kViewControl = 0,
  kViewDataSource,
  kViewEventSel,
  kViewUnitSel,
  kViewBinningOptions,
  kViewPEH,
  kViewTuningCurve,
  kViewTuningCurves3D,
  kViewPEHGrid,
  kViewTCGrid,
  kViewUnitBar,
  kViewEventBar,
  kViewEventCountNumer,
  kViewUnitCountNumer,
  kViewPeriNumer,
  kViewTCNumer,
  kViewKindCount
};

// The command line: a configuration file to open, and "/Connect" to connect
// to the acquisition server as the Data Source menu does, once the main
// window shows (scripts/run starts the program so).
class CSorvaneCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) override;
  bool m_bConnect = false;
};

// The template class of all sixteen templates: a toggle between MDI child
// and docked returns a frame to the rectangle it had in that form before,
// and the caption buttons are on without the state button and its list.
class CZylMultiDocTemplate : public SECMultiDocTemplate {
  DECLARE_DYNAMIC(CZylMultiDocTemplate)
 public:
  CZylMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass)
      : SECMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass, 0, DockedFrameClass()) {}
  CFrameWnd* ToggleDocking(CFrameWnd* pFrame) override;
  void SetCaptionButtonStyle(CFrameWnd* pFrame, int nStyle) override;
  // The caption the view gave its frame goes with it into the new frame.
  CFrameWnd* ConvertToDockableEx(CFrameWnd* pFrame, UINT nDockBarID, const SECDockPos* pPos,
                                 const SECDockSize* pSize) override;
  CFrameWnd* ConvertToMDIChild(CFrameWnd* pFrame) override;

 private:
  static CRuntimeClass* DockedFrameClass();
};

class CSorvaneApp : public CWinApp, public quilex::sorvane::SorvaneEngine {
 public:
  CSorvaneApp();
  ~CSorvaneApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  // A file that cannot be read or checked is refused before the open
  // configuration (which the new document's construction closes) goes: its
  // views and the data road stay as they were.
  CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
  // The text of the file OpenDocumentFile checked, for the new document to
  // take instead of reading the file again; false for another file.
  bool TakeCheckedConfiguration(LPCTSTR lpszPathName, std::string& text);

  CSorvaneDoc* GetDocument() const;
  void CloseAllDocuments();
  // A new frame with a view of that kind on the application's document; the
  // frame's active view, or none without a document or template.
  CView* OpenViewFrame(int kind);
  CZylMultiDocTemplate* GetTemplate(int kind) const;

  void LoadSettings();
  void SaveSettings();
  bool IsFirstRun() const { return !m_bHasRunBefore; }
  CString GetDataDir() const { return CString(m_strDataDir.c_str()); }
  CString GetAutoLoadFileName() const { return m_strAutoLoadFileName; }

  // "Sorvane %s (built %s)." with the version, as the About box shows it.
  static CString VersionText();

  // The data road's messages (worker threads post theirs to the frame) and
  // the replay command's file dialog.
  void SorvaneMessage(const std::string& text);
  bool ChooseReplayFile(std::string& file);

  bool m_bAutoLoad = false;
  CString m_strAutoLoadFileName;
  CString m_strProgramDir;
  bool m_bHasRunBefore = false;

  afx_msg void OnAppAbout();
  DECLARE_MESSAGE_MAP()

 private:
  // Builds the sixteen templates in the order of SorvaneViewKind
  // (templates.cpp); a kind whose view class is not part of the program
  // has none.
  void CreateTemplates();
  CZylMultiDocTemplate* m_pTemplates[kViewKindCount] = {};
  bool m_bSettingsSaved = false;
  CString m_strCheckedPath;
  std::string m_checkedText;
};

inline CSorvaneApp* SorvaneApp() { return static_cast<CSorvaneApp*>(AfxGetApp()); }
