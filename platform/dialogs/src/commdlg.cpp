// Common dialogs: the rules of each dialog around whoever answers it.
#include <platform/cdc.h>
#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/globalmem.h>
#include <platform/mbstring.h>
#include <platform/winthread.h>
#include <platform/winuser.h>

#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <mutex>

namespace quilex::dialogs {
namespace {

// Guards both sets of answerers. It is held only while they are copied or swapped, never while one
// runs, so an answerer may itself open a dialog or install hooks without a deadlock.
std::mutex g_mutex;
CommonDialogHooks g_hooks;
CommonDialogHooks g_provider;
// Kept per thread and reset at the start of each dialog function, so a plain cancel reads as 0 and
// not as an older failure.
thread_local DWORD t_error = 0;

// Bounds the ask-again loops: a scripted answerer that repeats the same bad answer would otherwise
// never let the call return.
constexpr int kMaxRefusals = 16;

// The test hook if set, else the provider's.
template <typename F>
F Pick(F CommonDialogHooks::*member) {
  // The choice is made per member: hooks that set only the file answerer still leave colour to the
  // provider. The function is returned by value, so replacing the hooks meanwhile does not destroy
  // the one in use.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_hooks.*member) return g_hooks.*member;
  return g_provider.*member;
}

void Log(const char* dialog, const char* what) {
  CString line;
  line.Format("%s: %s\n", dialog, what);
  OutputDebugString(line);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Walks back to just after the last separator: 3 for "/a/b.txt", 0 for a bare name, and the full
// length when the path ends in a separator, which leaves an empty name.
size_t NameOffset(const std::string& path) {
  size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) --i;
  return i;
}

// The offset of the extension (after the dot) within the name part, or npos.
size_t ExtensionOffset(const std::string& path) {
  size_t name = NameOffset(path);
  size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder, as in "/a.b/c", and a dot at the very end has
  // nothing after it; both count as no extension. "/a/b.txt" gives 5.
  if (dot == std::string::npos || dot < name || dot + 1 == path.size()) return std::string::npos;
  return dot + 1;
}

bool Exists(const std::string& path, bool wantDirectory) {
  struct stat st;
  // A failed stat counts as missing whatever the cause, for instance a folder that may not be
  // searched.
  if (stat(path.c_str(), &st) != 0) return false;
  return wantDirectory ? S_ISDIR(st.st_mode) : true;
}

// The extension a typed name without one gets: the chosen filter's own
// ("*.txt"), else the default extension.  Empty: none.
std::string ExtensionToAdd(const FileDialogRequest& req, int filterIndex) {
  // The default extension is also the switch: without one nothing is appended, even if the chosen
  // filter names an extension.
  if (req.defaultExt.empty()) return {};
  if (filterIndex >= 1 && (size_t)filterIndex <= req.filters.size()) {
    const FileFilter& f = req.filters[filterIndex - 1];
    if (!f.patterns.empty()) {
      const std::string& p = f.patterns[0];
      // Only the first pattern counts, and only if its tail is literal: "*.txt" gives "txt", while
      // "*.*" falls through to the default extension.
      if (p.size() > 2 && p[0] == '*' && p[1] == '.' && p.find_first_of("*?", 2) == std::string::npos)
        return p.substr(2);
    }
  }
  return req.defaultExt;
}

// The dialog's questions and refusals carry its own title ("Save As" ...).
int Ask(const FileDialogRequest& req, const std::string& text, UINT type) {
  return ::MessageBox(req.owner, text.c_str(), req.title.c_str(), type);
}

// Turns the structure into a request, then repeats asking, completing names and checking them
// until an answer passes. The structure is filled in only after that; the one write on a failure
// path is the needed size when the buffer is too small.
BOOL RunFileDialog(LPOPENFILENAME ofn, bool save) {
  const char* name = save ? "GetSaveFileName" : "GetOpenFileName";
  t_error = 0;
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  FileDialogRequest req;
  req.save = save;
  req.owner = ofn->hwndOwner;
  req.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  req.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  // The length is bounded by the buffer size, so a buffer without a terminator is not read past
  // its end.
  req.initialName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  req.filters = ParseFilterList(ofn->lpstrFilter);
  req.filterIndex = ofn->nFilterIndex ? (int)ofn->nFilterIndex : 1;
  req.defaultExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
  req.flags = ofn->Flags;
  const DWORD flags = ofn->Flags;

  // Looked up before the modal hold is taken, so a dialog nobody can answer returns without
  // touching the program's windows.
  auto hook = Pick(&CommonDialogHooks::file);
  if (!hook) {
    Log(name, "no one to answer; cancelled");
    return FALSE;
  }
  // owned by the window that holds the program now, it holds every other
  // window of the program while it is up
  quilex::user::ModalHold hold(req.owner);
  // Stored in the request so that both the answerer and the message boxes shown by Ask get the
  // same owner.
  req.owner = hold.OwnerNamed(req.owner);
  for (int attempt = 0; attempt < kMaxRefusals; ++attempt) {
    std::optional<FileDialogChoice> choice = hook(req);
    // A cancel and an empty list are treated alike: the error stays 0 and the structure is
    // untouched.
    if (!choice || choice->paths.empty()) return FALSE;
    std::vector<std::string> paths = choice->paths;
    if (paths.size() > 1 && (save || !(flags & OFN_ALLOWMULTISELECT))) {
      Log(name, "several files chosen without OFN_ALLOWMULTISELECT; the first one taken");
      paths.resize(1);
    }
    int filterIndex = choice->filterIndex > 0 ? choice->filterIndex : req.filterIndex;
    // Uses the filter picked in this answer, not the one asked for. Names are completed before the
    // checks below, so with "*.txt" the answer "report" is tested for existence as "report.txt".
    std::string ext = ExtensionToAdd(req, filterIndex);
    bool replaceAsked = choice->replaceAsked;
    for (std::string& p : paths)
      if (!ext.empty() && ExtensionOffset(p) == std::string::npos) {
        p += "." + ext;
        replaceAsked = false;  // the answerer saw another name
      }

    bool refused = false;
    // Stops at the first bad path, so one attempt shows at most one box even with many files
    // chosen.
    for (const std::string& p : paths) {
      // Keeps its trailing separator. It is empty for a bare name, which skips the folder check
      // because such a name is relative to the current directory.
      std::string dir = p.substr(0, NameOffset(p));
      std::string file = p.substr(NameOffset(p));
      if (file.empty()) {
        Ask(req, p + "\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
        refused = true;
      } else if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !dir.empty() && !Exists(dir, true)) {
        Ask(req, file + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
        refused = true;
      } else if (!save && (flags & OFN_FILEMUSTEXIST) && !Exists(p, false)) {
        Ask(req, file + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
        refused = true;
      } else if (!save && (flags & OFN_CREATEPROMPT) && !Exists(p, false)) {
        // OFN_FILEMUSTEXIST is tested first, so this question comes up only without that flag. Yes
        // merely accepts the name; no file is created here.
        refused = Ask(req, file + "\nThis file does not exist.\nDo you want to create it?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES;
      } else if (save && (flags & OFN_OVERWRITEPROMPT) && !replaceAsked && Exists(p, false)) {
        // The second button, No, is the default, and any result other than Yes sends the user back
        // to the dialog.
        refused = Ask(req, file + " already exists.\nDo you want to replace it?",
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES;
      }
      if (refused) break;
    }
    if (refused) continue;

    // The result in lpstrFile: one path, or the folder and the names.
    std::string result;
    // Offsets into lpstrFile. With several files the extension offset stays 0, which GetFileExt
    // reads as no extension.
    WORD fileOffset = 0, extOffset = 0;
    if (paths.size() == 1) {
      result = paths[0];
      fileOffset = (WORD)NameOffset(result);
      size_t e = ExtensionOffset(result);
      // Without an extension the offset points at the terminator, so reading from there gives an
      // empty string.
      extOffset = (WORD)(e == std::string::npos ? result.size() : e);
      result.push_back('\0');
      // The second terminator is an empty string after the path; GetNextPathName relies on it to
      // tell a single file from a folder followed by names.
      if (flags & OFN_ALLOWMULTISELECT) result.push_back('\0');
    } else {
      // The first path's folder stands for all of them, since the others are reduced to their
      // names. Trailing separators are trimmed, but a root "/" is kept.
      std::string dir = paths[0].substr(0, NameOffset(paths[0]));
      while (dir.size() > 1 && IsSeparator(dir.back())) dir.pop_back();
      const bool explorer = (flags & OFN_EXPLORER) != 0;
      result = dir;
      result.push_back(explorer ? '\0' : ' ');
      // For "/d/a.txt" and "/d/b.txt" the explorer form is "/d", "a.txt", "b.txt" and an empty
      // string, each null-terminated, and this offset is 3. The old form is "/d a.txt b.txt" with
      // the same offset.
      fileOffset = (WORD)result.size();
      for (size_t i = 0; i < paths.size(); ++i) {
        result += paths[i].substr(NameOffset(paths[i]));
        result.push_back(explorer || i + 1 == paths.size() ? '\0' : ' ');
      }
      if (explorer) result.push_back('\0');
    }
    // The size already includes the terminators, so a result that exactly fills the buffer is
    // accepted.
    if (result.size() > ofn->nMaxFile) {
      t_error = FNERR_BUFFERTOOSMALL;
      // The size needed, in the first two bytes.
      if (ofn->nMaxFile >= 2) {
        // Capped at 65535, the most a WORD can hold. It is copied bytewise because a character
        // buffer need not be aligned for a WORD.
        WORD needed = (WORD)std::min<size_t>(result.size(), 0xFFFF);
        memcpy(ofn->lpstrFile, &needed, sizeof needed);
      }
      return FALSE;
    }
    memcpy(ofn->lpstrFile, result.data(), result.size());
    ofn->nFileOffset = fileOffset;
    ofn->nFileExtension = extOffset;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
      std::string title = paths[0].substr(NameOffset(paths[0]));
      // The limit passed is one below the buffer size, keeping room for the terminator. Unlike
      // CFileDialog::GetFileTitle, this title keeps its extension.
      size_t n = quilex::WholeCharsIn(title.data(), title.size(), ofn->nMaxFileTitle - 1);
      memcpy(ofn->lpstrFileTitle, title.data(), n);
      ofn->lpstrFileTitle[n] = '\0';
    }
    ofn->nFilterIndex = (DWORD)filterIndex;
    // Both bits report results, so values left from the request or an earlier call are cleared
    // before being set anew.
    ofn->Flags &= ~(DWORD)(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (choice->readOnly && !(flags & OFN_HIDEREADONLY)) ofn->Flags |= OFN_READONLY;
    if (paths.size() == 1 && !req.defaultExt.empty()) {
      size_t e = ExtensionOffset(paths[0]);
      std::string got = e == std::string::npos ? "" : paths[0].substr(e);
      // Case is ignored: with default "txt", "A.TXT" leaves the flag clear and "a.doc" sets it. An
      // extension taken from the chosen filter can set it too.
      if (_stricmp(got.c_str(), req.defaultExt.c_str()) != 0) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    }
    return TRUE;
  }
  Log(name, "the answers were refused too often; cancelled");
  return FALSE;
}

}  // namespace

// Walks the list string by string, two per filter. "Text", "*.txt; *.log" and a closing empty
// string give one filter with two patterns, trimmed of spaces.
std::vector<FileFilter> ParseFilterList(LPCTSTR list) {
  std::vector<FileFilter> out;
  if (!list) return out;
  const char* p = list;
  while (*p) {
    std::string description = p;
    // The copy above stopped at the null, so one more step lands on the next string.
    p += description.size() + 1;
    if (!*p) break;  // a description without its pattern
    std::string patterns = p;
    p += patterns.size() + 1;
    FileFilter f;
    f.description = description;
    size_t start = 0;
    while (start <= patterns.size()) {
      size_t end = patterns.find(';', start);
      if (end == std::string::npos) end = patterns.size();
      std::string one = patterns.substr(start, end - start);
      while (!one.empty() && one.front() == ' ') one.erase(0, 1);
      while (!one.empty() && one.back() == ' ') one.pop_back();
      if (!one.empty()) f.patterns.push_back(one);
      // Moves past the semicolon; after the last pattern this exceeds the length and ends the
      // loop.
      start = end + 1;
    }
    // A pattern string such as ";" yields a filter with no patterns, which is why ExtensionToAdd
    // checks for an empty list.
    out.push_back(std::move(f));
  }
  return out;
}

std::vector<FileFilter> ParseFilterBars(LPCTSTR bars) {
  if (!bars) return {};
  std::string list = bars;
  for (char& c : list)
    if (c == '|') c = '\0';
  // Closes the list even if the text lacks its final bars. Extra nulls do no harm, as parsing
  // stops at the first empty string.
  list.append(2, '\0');
  return ParseFilterList(list.data());
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  // Iterative wildcard match with one backtrack point.
  size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  // Folds only ASCII letters, so matching does not change with the locale; other bytes must be
  // equal.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and where it began, at first letting it match nothing. A later star
      // replaces an earlier one.
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // On a mismatch the last star takes one more character and matching resumes after it. For
      // "a.b.c" against "*.c", the first dot fits but b does not match c, so the star grows until
      // it covers "a.b".
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "*.*" matches names without a dot too.
  if (p < pattern.size() && pattern.compare(p, std::string::npos, ".*") == 0) return true;
  // Any other pattern text left over means the name ended too early.
  return p == pattern.size();
}

CommonDialogHooks SetCommonDialogHooks(CommonDialogHooks hooks) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The swap leaves the previous set in the parameter, which is then returned so the caller can
  // put it back.
  std::swap(g_hooks, hooks);
  return hooks;
}

CommonDialogHooks SetCommonDialogProvider(CommonDialogHooks provider) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::swap(g_provider, provider);
  return provider;
}

int PointSizeOfHeight(LONG lfHeight) {
  // The sign is dropped, so cell heights and character heights are treated alike. Points are
  // pixels times 72/96; the factor 720 gives tenths and adding 48 rounds to nearest, so -16 gives
  // 120 and -13 gives 98.
  long h = lfHeight < 0 ? -(long)lfHeight : (long)lfHeight;
  return (int)((h * 720 + 48) / 96);
}

}  // namespace quilex::dialogs

using namespace quilex::dialogs;

DWORD CommDlgExtendedError() { return t_error; }

BOOL GetOpenFileName(LPOPENFILENAME lpofn) { return RunFileDialog(lpofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME lpofn) { return RunFileDialog(lpofn, true); }

BOOL ChooseColor(LPCHOOSECOLOR lpcc) {
  t_error = 0;
  // The custom colours are required because 16 entries are read and written back below.
  if (!lpcc || !lpcc->lpCustColors) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  auto hook = Pick(&CommonDialogHooks::color);
  if (!hook) {
    Log("ChooseColor", "no one to answer; cancelled");
    return FALSE;
  }
  // The user works on copies: a cancelled dialog changes nothing.
  COLORREF custom[16];
  memcpy(custom, lpcc->lpCustColors, sizeof custom);
  CHOOSECOLOR work = *lpcc;
  work.lpCustColors = custom;
  // Without CC_RGBINIT the caller's rgbResult is not a starting value, so the dialog opens on
  // black.
  if (!(work.Flags & CC_RGBINIT)) work.rgbResult = RGB(0, 0, 0);
  {
    quilex::user::ModalHold hold(lpcc->hwndOwner);
    work.hwndOwner = hold.OwnerNamed(lpcc->hwndOwner);
    if (!hook(work)) return FALSE;
  }
  // Only the colours are copied back, with the top byte cleared. Copying the whole structure would
  // hand the caller a pointer to the local array.
  lpcc->rgbResult = work.rgbResult & 0x00FFFFFF;
  for (int i = 0; i < 16; ++i) lpcc->lpCustColors[i] = custom[i] & 0x00FFFFFF;
  return TRUE;
}

BOOL ChooseFont(LPCHOOSEFONT lpcf) {
  t_error = 0;
  if (!lpcf || !lpcf->lpLogFont) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  auto hook = Pick(&CommonDialogHooks::font);
  if (!hook) {
    Log("ChooseFont", "no one to answer; cancelled");
    return FALSE;
  }
  quilex::user::ModalHold hold(lpcf->hwndOwner);
  const HWND owner = hold.OwnerNamed(lpcf->hwndOwner);
  for (int attempt = 0; attempt < kMaxRefusals; ++attempt) {
    // Rebuilt for each attempt, so a refused font is forgotten and the dialog reopens on the
    // caller's values, unlike PrintDlg.
    LOGFONT lf;
    if (lpcf->Flags & CF_INITTOLOGFONTSTRUCT) lf = *lpcf->lpLogFont;
    else memset(&lf, 0, sizeof lf);
    CHOOSEFONT work = *lpcf;
    work.hwndOwner = owner;
    work.lpLogFont = &lf;
    if (!hook(work)) return FALSE;
    // An answerer may fill the whole array, and later readers need a terminated name.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    int size = PointSizeOfHeight(lf.lfHeight);
    // The limits are whole points while size is in tenths: a maximum of 12 accepts 120 and refuses
    // 121.
    if ((lpcf->Flags & CF_LIMITSIZE) && (size < lpcf->nSizeMin * 10 || size > lpcf->nSizeMax * 10)) {
      CString text;
      text.Format("Size must be between %d and %d points.", lpcf->nSizeMin, lpcf->nSizeMax);
      ::MessageBox(owner, text, "Font", MB_OK | MB_ICONWARNING);
      continue;
    }
    if (!(lpcf->Flags & CF_EFFECTS)) {
      // Without the effects group there is no way to choose them.
      lf.lfUnderline = 0;
      lf.lfStrikeOut = 0;
    } else {
      lpcf->rgbColors = work.rgbColors & 0x00FFFFFF;
    }
    *lpcf->lpLogFont = lf;
    lpcf->iPointSize = size;
    // Weight 700 is the bold threshold here, in the style name below and in CFontDialog::IsBold;
    // keep them equal.
    lpcf->nFontType = (WORD)((lf.lfWeight >= 700 ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                             (lf.lfItalic ? ITALIC_FONTTYPE : 0) | SCREEN_FONTTYPE);
    if (lpcf->lpszStyle) {
      const char* style =
          lf.lfWeight >= 700 ? (lf.lfItalic ? "Bold Italic" : "Bold") : (lf.lfItalic ? "Italic" : "Regular");
      // The caller's buffer must hold at least 12 bytes, the length of "Bold Italic" with its
      // terminator.
      strcpy(lpcf->lpszStyle, style);
    }
    return TRUE;
  }
  Log("ChooseFont", "the answers were refused too often; cancelled");
  return FALSE;
}

BOOL PrintDlg(LPPRINTDLG lppd) {
  t_error = 0;
  if (!lppd) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  auto hook = Pick(&CommonDialogHooks::print);
  if (!hook) {
    Log("PrintDlg", "no printer dialog here; cancelled");
    return FALSE;
  }
  quilex::user::ModalHold hold(lppd->hwndOwner);
  const HWND owner = hold.OwnerNamed(lppd->hwndOwner);
  // A refused answer opens the dialog again on what the user chose (printer,
  // copies, range); device blocks the dialog made are the caller's only once
  // it answers OK, and freed otherwise.
  PRINTDLG carried = *lppd;
  // Frees a block only if it is neither the caller's nor the one passed as keep, then clears the
  // field. The keep argument covers a block that the new answer has moved to the other field.
  auto dropMade = [lppd](HGLOBAL& block, HGLOBAL keep) {
    if (block && block != lppd->hDevNames && block != lppd->hDevMode && block != keep) ::GlobalFree(block);
    block = nullptr;
  };
  for (int attempt = 0; attempt < kMaxRefusals; ++attempt) {
    PRINTDLG work = carried;
    work.hwndOwner = owner;
    const BOOL answered = hook(work);
    if (!answered) {
      // Blocks kept from earlier refused answers have no other owner, so a cancel must free them
      // here.
      dropMade(carried.hDevNames, nullptr);
      dropMade(carried.hDevMode, nullptr);
      return FALSE;
    }
    // A block the new answer replaced is freed before carried is overwritten, since its handle
    // would then be lost. An unchanged handle lives on in work.
    if (carried.hDevNames != work.hDevNames) dropMade(carried.hDevNames, work.hDevMode);
    if (carried.hDevMode != work.hDevMode) dropMade(carried.hDevMode, work.hDevNames);
    // The substituted owner was only for the answerer; the caller gets its own handle back.
    work.hwndOwner = lppd->hwndOwner;
    carried = work;
    // Compared with the caller's limits, so an answerer cannot widen them by editing its copy.
    // With limits 1 to 10, pages 5 to 3 are refused because the range runs backwards.
    if ((work.Flags & PD_PAGENUMS) &&
        (work.nFromPage < lppd->nMinPage || work.nToPage > lppd->nMaxPage || work.nFromPage > work.nToPage)) {
      CString text;
      text.Format("This value is not in the page range.\nEnter a number between %u and %u.", lppd->nMinPage,
                  lppd->nMaxPage);
      ::MessageBox(owner, text, "Print", MB_OK | MB_ICONWARNING);
      continue;
    }
    if (work.nCopies == 0) work.nCopies = 1;
    *lppd = work;
    return TRUE;
  }
  dropMade(carried.hDevNames, nullptr);
  dropMade(carried.hDevMode, nullptr);
  Log("PrintDlg", "the answers were refused too often; cancelled");
  return FALSE;
}

BOOL PageSetupDlg(LPPAGESETUPDLG lppsd) {
  t_error = 0;
  if (!lppsd) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  auto hook = Pick(&CommonDialogHooks::pageSetup);
  if (!hook) {
    Log("PageSetupDlg", "no page setup dialog here; cancelled");
    return FALSE;
  }
  // The answerer edits a copy, so a cancel leaves the caller's structure unchanged.
  PAGESETUPDLG work = *lppsd;
  {
    quilex::user::ModalHold hold(lppsd->hwndOwner);
    work.hwndOwner = hold.OwnerNamed(lppsd->hwndOwner);
    if (!hook(work)) return FALSE;
  }
  work.hwndOwner = lppsd->hwndOwner;
  *lppsd = work;
  return TRUE;
}

// ---- class wrappers -------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CCommonDialog, CWnd)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPageSetupDialog, CCommonDialog)

// Asked for the parent, else the active window, else the main window (the
// dialog itself belongs to the window that holds the program now).
HWND CCommonDialog::OwnerHandle() const {
  if (m_pParentWnd) return m_pParentWnd->GetSafeHwnd();
  if (HWND active = ::GetActiveWindow()) return active;
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
  memset(&m_ofn, 0, sizeof m_ofn);
  memset(m_szFileName, 0, sizeof m_szFileName);
  memset(m_szFileTitle, 0, sizeof m_szFileTitle);
  m_ofn.lStructSize = sizeof m_ofn;
  // The structure points into this object's own buffers and strings, so it is usable only while
  // the object lives, and replacing one of those strings means setting its pointer again.
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  // Added whatever the caller passes, so several files come back separated by nulls unless the
  // flag is cleared in m_ofn before DoModal.
  m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
  m_ofn.nFilterIndex = 1;
  if (lpszDefExt) {
    m_strDefExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_strDefExt.c_str();
  }
  if (lpszFileName) {
    lstrcpyn(m_szFileName, lpszFileName, (int)sizeof m_szFileName);
  }
  if (lpszFilter) {
    m_strFilter = lpszFilter;
    for (char& c : m_strFilter)
      if (c == '|') c = '\0';
    m_strFilter.append(2, '\0');
    m_ofn.lpstrFilter = m_strFilter.data();
  }
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = OwnerHandle();
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
  // Several chosen in the old form ("folder name name"): the folder.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && !(m_ofn.Flags & OFN_EXPLORER) && m_ofn.nFileOffset > 0 &&
      m_ofn.nFileOffset < m_ofn.nMaxFile && m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == ' ')
    return CString(std::string(m_ofn.lpstrFile, m_ofn.nFileOffset - 1).c_str());
  // In the explorer form reading stops at the first null, which gives the full path for one file
  // and the folder for several.
  return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
  // An offset of 0 means a bare name or a dialog not yet run, so the whole buffer is the name.
  // With several files the offset leads to the first name.
  if (m_ofn.nFileOffset == 0 || m_ofn.nFileOffset >= m_ofn.nMaxFile) return CString(m_ofn.lpstrFile);
  return CString(m_ofn.lpstrFile + m_ofn.nFileOffset);
}

CString CFileDialog::GetFileExt() const {
  if (m_ofn.nFileExtension == 0 || m_ofn.nFileExtension >= m_ofn.nMaxFile) return CString();
  return CString(m_ofn.lpstrFile + m_ofn.nFileExtension);
}

CString CFileDialog::GetFileTitle() const {
  std::string name = (LPCTSTR)GetFileName();
  size_t dot = name.rfind('.');
  // Cuts at the last dot only, so "a.tar.gz" gives "a.tar"; a name whose only dot comes first,
  // such as ".profile", stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return CString(name.c_str());
}

CString CFileDialog::GetFolderPath() const {
  std::string path(m_ofn.lpstrFile);
  size_t off = m_ofn.nFileOffset;
  // In the explorer form path holds just the folder, so "/d" has length 2 while the offset is 3.
  if (off == 0 || off > path.size()) return CString(path.c_str());  // several chosen: the folder itself
  path.resize(off);
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return CString(path.c_str());
}

POSITION CFileDialog::GetStartPosition() const {
  // The position is a pointer into the result buffer, so running the dialog again during a walk
  // invalidates it.
  return (m_ofn.lpstrFile && m_ofn.lpstrFile[0]) ? (POSITION)m_ofn.lpstrFile : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const char* file = m_ofn.lpstrFile;
  const char* at = (const char*)pos;
  if (!at) return CString();
  if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
    pos = nullptr;
    return CString(file);
  }
  auto join = [](const std::string& dir, const std::string& name) {
    // A backslash joins only if the folder has backslashes and no slash. A folder already ending
    // in a separator, such as "/", gets none added.
    std::string sep = (dir.find('/') == std::string::npos && dir.find('\\') != std::string::npos) ? "\\" : "/";
    if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) sep.clear();
    return CString((dir + sep + name).c_str());
  };
  if (m_ofn.Flags & OFN_EXPLORER) {
    const char* second = file + strlen(file) + 1;
    if (!*second) {  // one file: its full path
      pos = nullptr;
      return CString(file);
    }
    // On the first call the position is still at the folder, so step to the first name.
    if (at == file) at = second;
    std::string name = at;
    const char* next = at + name.size() + 1;
    // The empty string after the last name ends the walk.
    pos = *next ? (POSITION)next : nullptr;
    return join(file, name);
  }
  // The old form: "folder name name", separated by spaces.
  const char* space = strchr(file, ' ');
  if (!space) {
    pos = nullptr;
    return CString(file);
  }
  std::string dir(file, space);
  if (at == file) at = space + 1;
  const char* end = strchr(at, ' ');
  std::string name = end ? std::string(at, end) : std::string(at);
  pos = end ? (POSITION)(end + 1) : nullptr;
  return join(dir, name);
}

COLORREF* PASCAL CColorDialog::GetSavedCustomColors() {
  // One array shared by all colour dialogs. ChooseColor writes to it only after an accepted
  // answer, so a cancel keeps the old colours.
  static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  memset(&m_cc, 0, sizeof m_cc);
  m_cc.lStructSize = sizeof m_cc;
  m_cc.lpCustColors = GetSavedCustomColors();
  m_cc.Flags = dwFlags;
  m_cc.rgbResult = clrInit;
  // Black needs no flag, because ChooseColor starts from black when the flag is absent.
  if (clrInit != 0) m_cc.Flags |= CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal() {
  m_cc.hwndOwner = OwnerHandle();
  return ::ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
  memset(&m_cf, 0, sizeof m_cf);
  memset(&m_lf, 0, sizeof m_lf);
  memset(m_szStyleName, 0, sizeof m_szStyleName);
  m_cf.lStructSize = sizeof m_cf;
  m_cf.lpLogFont = &m_lf;
  m_cf.lpszStyle = m_szStyleName;
  m_cf.Flags = dwFlags;
  if (lplfInitial) {
    m_lf = *lplfInitial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    // Lets GetSize answer for the initial font before the dialog has run.
    m_cf.iPointSize = PointSizeOfHeight(m_lf.lfHeight);
  }
  if (pdcPrinter) {
    m_cf.hDC = pdcPrinter->GetSafeHdc();
    m_cf.Flags |= CF_PRINTERFONTS;
  }
}

INT_PTR CFontDialog::DoModal() {
  m_cf.hwndOwner = OwnerHandle();
  return ::ChooseFont(&m_cf) ? IDOK : IDCANCEL;
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  memset(&m_pd, 0, sizeof m_pd);
  m_pd.lStructSize = sizeof m_pd;
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
  m_pd.nFromPage = m_pd.nToPage = m_pd.nMinPage = 1;
  // The widest range a WORD allows; narrow nMinPage and nMaxPage before DoModal to have PrintDlg
  // refuse pages outside the document.
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nCopies = 1;
}

INT_PTR CPrintDialog::DoModal() {
  m_pd.hwndOwner = OwnerHandle();
  return ::PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
  DWORD flags = m_pd.Flags;
  // The request goes through the same answerer as a real dialog, which must see this flag to reply
  // without showing anything.
  m_pd.Flags |= PD_RETURNDEFAULT;
  BOOL ok = ::PrintDlg(&m_pd);
  // Puts back only this bit as it was before, keeping other flags the answer changed, so a later
  // DoModal is not taken for a request for defaults.
  m_pd.Flags = (m_pd.Flags & ~(DWORD)PD_RETURNDEFAULT) | (flags & PD_RETURNDEFAULT);
  return ok;
}

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  memset(&m_psd, 0, sizeof m_psd);
  m_psd.lStructSize = sizeof m_psd;
  m_psd.Flags = dwFlags;
}

INT_PTR CPageSetupDialog::DoModal() {
  m_psd.hwndOwner = OwnerHandle();
  return ::PageSetupDlg(&m_psd) ? IDOK : IDCANCEL;
}

CSize CPageSetupDialog::GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }

void CPageSetupDialog::GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const {
  // Either pointer may be null when the caller wants only one rectangle.
  if (lpRectMargins) *lpRectMargins = m_psd.rtMargin;
  if (lpRectMinMargins) *lpRectMinMargins = m_psd.rtMinMargin;
}
