// Common dialogs: file open and save, colour, font, print and page setup, as
// the functions and the class wrappers.  Who answers (see
// platform/dialogs/RULES.md): a test hook, else the backend's provider (native
// dialogs on a desktop), else nobody: the dialog is cancelled and the fact
// written to the debug sink.  The rules of each dialog (file must exist,
// overwrite prompt, default extension, result layout, cancel leaves the
// structure as it was) are applied here, whoever answers.
#pragma once

#include <platform/cstring.h>
#include <platform/collections.h>
#include <platform/cwnd.h>
#include <platform/gdidefs.h>
#include <platform/msgbox.h>
#include <platform/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef UINT_PTR (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LPCCHOOKPROC LPOFNHOOKPROC;
typedef LPCCHOOKPROC LPCFHOOKPROC;
typedef LPCCHOOKPROC LPPRINTHOOKPROC;
typedef LPCCHOOKPROC LPSETUPHOOKPROC;
typedef LPCCHOOKPROC LPPAGESETUPHOOK;

// ---- file dialogs -----------------------------------------------------------------------
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCTSTR lpstrFilter;  // pairs "description\0pattern;pattern\0", ended by "\0"
  LPTSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPTSTR lpstrFile;    // in: initial name; out: the chosen path(s)
  DWORD nMaxFile;
  LPTSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCTSTR lpstrInitialDir;
  LPCTSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCTSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCTSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;
typedef OPENFILENAME OPENFILENAMEA;

BOOL GetOpenFileName(LPOPENFILENAME lpofn);
BOOL GetSaveFileName(LPOPENFILENAME lpofn);
#define GetOpenFileNameA GetOpenFileName
#define GetSaveFileNameA GetSaveFileName

// ---- colour ---------------------------------------------------------------------------------
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

struct CHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 entries
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCTSTR lpTemplateName;
};
typedef CHOOSECOLOR* LPCHOOSECOLOR;
BOOL ChooseColor(LPCHOOSECOLOR lpcc);
#define ChooseColorA ChooseColor

// ---- font ------------------------------------------------------------------------------------
#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_TTONLY 0x00040000
#define CF_FIXEDPITCHONLY 0x00004000
#define CF_LIMITSIZE 0x00002000
#define CF_NOVECTORFONTS 0x00000800
#define CF_FORCEFONTEXIST 0x00010000
#define CF_SCALABLEONLY 0x00020000
#define CF_NOSCRIPTSEL 0x00800000

#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400
#define SCREEN_FONTTYPE 0x2000

struct CHOOSEFONT {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LPLOGFONT lpLogFont;
  INT iPointSize;  // tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCTSTR lpTemplateName;
  HINSTANCE hInstance;
  LPTSTR lpszStyle;
  WORD nFontType;
  INT nSizeMin;
  INT nSizeMax;
};
typedef CHOOSEFONT* LPCHOOSEFONT;
BOOL ChooseFont(LPCHOOSEFONT lpcf);
#define ChooseFontA ChooseFont

// ---- print and page setup --------------------------------------------------------------------
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_HIDEPRINTTOFILE 0x00100000

struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCTSTR lpPrintTemplateName;
  LPCTSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
typedef PRINTDLG* LPPRINTDLG;
BOOL PrintDlg(LPPRINTDLG lppd);
#define PrintDlgA PrintDlg

#define PSD_MARGINS 0x00000002
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_MINMARGINS 0x00000001

struct PAGESETUPDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  DWORD Flags;
  POINT ptPaperSize;
  RECT rtMinMargin;
  RECT rtMargin;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPAGESETUPHOOK lpfnPageSetupHook;
  LPPAGESETUPHOOK lpfnPagePaintHook;
  LPCTSTR lpPageSetupTemplateName;
  HGLOBAL hPageSetupTemplate;
};
typedef PAGESETUPDLG* LPPAGESETUPDLG;
BOOL PageSetupDlg(LPPAGESETUPDLG lppsd);
#define PageSetupDlgA PageSetupDlg

// ---- errors ------------------------------------------------------------------------------------
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002
// The error of the calling thread's last common dialog (0: none or cancelled).
DWORD CommDlgExtendedError();

namespace quilex::dialogs {

// One entry of a file dialog's filter.
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.txt", "*.*", split at ';'
};
// The pairs of a "\0"-separated list ended by an empty string.  A description
// without its pattern is dropped.
std::vector<FileFilter> ParseFilterList(LPCTSTR list);
// The "|"-separated form of CFileDialog ("Text (*.txt)|*.txt|All|*.*||").
std::vector<FileFilter> ParseFilterBars(LPCTSTR bars);
// Whether a file name matches a pattern (*, ? and case-insensitive letters).
bool MatchesPattern(const std::string& name, const std::string& pattern);

// What the user of a file dialog sees...
struct FileDialogRequest {
  bool save = false;
  HWND owner = nullptr;
  std::string title;
  std::string initialDir;
  std::string initialName;
  std::vector<FileFilter> filters;
  int filterIndex = 1;
  std::string defaultExt;
  DWORD flags = 0;
};
// ... and what they chose: full paths (several only with
// OFN_ALLOWMULTISELECT, all in one folder), the filter (1-based) and the
// read-only box.  nullopt: cancelled.
struct FileDialogChoice {
  std::vector<std::string> paths;
  int filterIndex = 0;  // 0: unchanged
  bool readOnly = false;
  // The answerer asked the user about replacing an existing file itself (the
  // desktop's chooser does): the question is not asked again.
  bool replaceAsked = false;
};

// The answerers of the dialogs.  A file dialog whose answer breaks its rules
// (missing file with OFN_FILEMUSTEXIST, ...) shows the system's message box
// and asks again, as the dialog stays open; after 16 refusals it is cancelled.
struct CommonDialogHooks {
  std::function<std::optional<FileDialogChoice>(const FileDialogRequest&)> file;
  // The colour and font answerers change the structure as a user would
  // (rgbResult and lpCustColors; *lpLogFont and rgbColors) and return TRUE,
  // or return FALSE to cancel.
  std::function<BOOL(CHOOSECOLOR&)> color;
  std::function<BOOL(CHOOSEFONT&)> font;
  std::function<BOOL(PRINTDLG&)> print;
  std::function<BOOL(PAGESETUPDLG&)> pageSetup;
};
// The test hooks (a missing member: that dialog is cancelled with a line on
// the debug sink); returns the previous ones.
CommonDialogHooks SetCommonDialogHooks(CommonDialogHooks hooks);
// The backend's native dialogs, used for the members the test hooks lack.
CommonDialogHooks SetCommonDialogProvider(CommonDialogHooks provider);

// Installs hooks for a test's life.
class ScopedCommonDialogHooks {
 public:
  explicit ScopedCommonDialogHooks(CommonDialogHooks hooks) : previous_(SetCommonDialogHooks(std::move(hooks))) {}
  ~ScopedCommonDialogHooks() { SetCommonDialogHooks(std::move(previous_)); }
  ScopedCommonDialogHooks(const ScopedCommonDialogHooks&) = delete;
  ScopedCommonDialogHooks& operator=(const ScopedCommonDialogHooks&) = delete;

 private:
  CommonDialogHooks previous_;
};

// The size in tenths of a point of a LOGFONT height at 96 pixels per inch.
int PointSizeOfHeight(LONG lfHeight);

}  // namespace quilex::dialogs

// ---- class wrappers -------------------------------------------------------------------------
class CCommonDialog : public CWnd {
  DECLARE_DYNAMIC(CCommonDialog)
 public:
  explicit CCommonDialog(CWnd* pParentWnd = nullptr) : m_pParentWnd(pParentWnd) {}
  // IDOK or IDCANCEL.
  virtual INT_PTR DoModal() = 0;

 protected:
  HWND OwnerHandle() const;
  CWnd* m_pParentWnd;
};

class CFileDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
  INT_PTR DoModal() override;

  // The chosen file (with several chosen: their folder).
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;    // without the dot
  CString GetFileTitle() const;  // the name without its extension
  CString GetFolderPath() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }
  // The walk over the chosen files of a multiple selection.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  OPENFILENAME m_ofn;
  BOOL m_bOpenFileDialog;

 protected:
  std::string m_strFilter;  // the "\0"-separated form m_ofn points at
  std::string m_strDefExt;
  // any path the system takes, and any file name a folder takes
  TCHAR m_szFileName[4096];
  TCHAR m_szFileTitle[256];
};

class CColorDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF clr) {
    m_cc.rgbResult = clr;
    m_cc.Flags |= CC_RGBINIT;
  }
  // The process's 16 custom colours, kept from one dialog to the next.
  static COLORREF* PASCAL GetSavedCustomColors();
  CHOOSECOLOR m_cc;
};

class CFontDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFontDialog)
 public:
  explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
  CString GetFaceName() const { return CString(m_lf.lfFaceName); }
  CString GetStyleName() const { return CString(m_szStyleName); }
  int GetSize() const { return m_cf.iPointSize; }
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return (int)m_lf.lfWeight; }
  BOOL IsStrikeOut() const { return m_lf.lfStrikeOut ? TRUE : FALSE; }
  BOOL IsUnderline() const { return m_lf.lfUnderline ? TRUE : FALSE; }
  BOOL IsBold() const { return m_lf.lfWeight >= 700 ? TRUE : FALSE; }
  BOOL IsItalic() const { return m_lf.lfItalic ? TRUE : FALSE; }
  CHOOSEFONT m_cf;
  LOGFONT m_lf;

 protected:
  TCHAR m_szStyleName[64];
};

class CPrintDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CPrintDialog)
 public:
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  int GetCopies() const { return m_pd.nCopies; }
  BOOL GetDefaults();  // the default printer's settings, no dialog
  int GetFromPage() const { return m_pd.nFromPage; }
  int GetToPage() const { return m_pd.nToPage; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) ? TRUE : FALSE; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) ? TRUE : FALSE; }
  BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) ? TRUE : FALSE; }
  BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) ? TRUE : FALSE; }
  PRINTDLG m_pd;
};

class CPageSetupDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CPageSetupDialog)
 public:
  explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  CSize GetPaperSize() const;
  void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;
  PAGESETUPDLG m_psd;
};

// ---- find and replace (modeless) ---------------------------------------------------------
// The owner receives the registered message RegisterWindowMessage(FINDMSGSTRING)
// with the dialog's FINDREPLACE as lParam for every button pressed.
#define FINDMSGSTRING "commdlg_FindReplace"
#define FR_DOWN 0x00000001
#define FR_WHOLEWORD 0x00000002
#define FR_MATCHCASE 0x00000004
#define FR_FINDNEXT 0x00000008
#define FR_REPLACE 0x00000010
#define FR_REPLACEALL 0x00000020
#define FR_DIALOGTERM 0x00000040
#define FR_SHOWHELP 0x00000080
#define FR_NOUPDOWN 0x00000400
#define FR_NOMATCHCASE 0x00000800
#define FR_NOWHOLEWORD 0x00001000
#define FR_HIDEUPDOWN 0x00004000
#define FR_HIDEMATCHCASE 0x00008000
#define FR_HIDEWHOLEWORD 0x00010000

struct FINDREPLACE {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  DWORD Flags;
  LPTSTR lpstrFindWhat;
  LPTSTR lpstrReplaceWith;
  WORD wFindWhatLen;
  WORD wReplaceWithLen;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCTSTR lpTemplateName;
};
typedef FINDREPLACE* LPFINDREPLACE;

// Create it with new: it deletes itself when its window is destroyed.
class CFindReplaceDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFindReplaceDialog)
 public:
  CFindReplaceDialog();
  ~CFindReplaceDialog() override;
  INT_PTR DoModal() override { return IDCANCEL; }  // modeless only
  // Creates the (visible) dialog owned by pParentWnd (else the active window).
 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(BOOL bFindDialogOnly, LPCTSTR lpszFindWhat, LPCTSTR lpszReplaceWith = nullptr, DWORD dwFlags = FR_DOWN,
              CWnd* pParentWnd = nullptr);
  // The dialog that sent the registered message with this lParam.
  static CFindReplaceDialog* PASCAL GetNotifier(LPARAM lParam);

  CString GetFindString() const { return CString(m_fr.lpstrFindWhat); }
  CString GetReplaceString() const { return CString(m_fr.lpstrReplaceWith); }
  BOOL SearchDown() const { return (m_fr.Flags & FR_DOWN) ? TRUE : FALSE; }
  BOOL FindNext() const { return (m_fr.Flags & FR_FINDNEXT) ? TRUE : FALSE; }
  BOOL MatchCase() const { return (m_fr.Flags & FR_MATCHCASE) ? TRUE : FALSE; }
  BOOL MatchWholeWord() const { return (m_fr.Flags & FR_WHOLEWORD) ? TRUE : FALSE; }
  BOOL ReplaceCurrent() const { return (m_fr.Flags & FR_REPLACE) ? TRUE : FALSE; }
  BOOL ReplaceAll() const { return (m_fr.Flags & FR_REPLACEALL) ? TRUE : FALSE; }
  BOOL IsTerminating() const { return (m_fr.Flags & FR_DIALOGTERM) ? TRUE : FALSE; }
  BOOL IsFindDialogOnly() const { return m_bFindOnly; }

  FINDREPLACE m_fr;

 protected:
  void PostNcDestroy() override;
  TCHAR m_szFindWhat[128];
  TCHAR m_szReplaceWith[128];
  BOOL m_bFindOnly = TRUE;
};

namespace quilex::dialogs {
// The find and replace dialogs now open in this process, oldest first.
std::vector<CFindReplaceDialog*> OpenFindReplaceDialogs();
// A user pressing a button of an open dialog: the texts (cut to the dialog's
// buffers) and the options (FR_DOWN, FR_MATCHCASE, FR_WHOLEWORD; options the
// dialog hides or disables keep their value) are set, the owner is sent the
// registered message; Close then destroys the dialog.  Returns the owner's
// answer.  The native dialog of a desktop backend presses through here too.
enum class FindReplaceButton { FindNext, Replace, ReplaceAll, Close };
LRESULT PressFindReplace(CFindReplaceDialog* dialog, FindReplaceButton button, const std::string& findWhat,
                         const std::string& replaceWith = {}, DWORD options = FR_DOWN);
}  // namespace quilex::dialogs
