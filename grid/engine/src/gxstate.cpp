// Library state, start-up, the control factory and the drawing routines.
#include <grid/gxcalcsize.h>
#include <grid/gxres.h>
#include <grid/gxcheck.h>
#include <grid/gxnumfmt.h>
#include <grid/gxdatetime.h>
#include <grid/gxradio.h>
#include <grid/gxcombo.h>
#include <grid/gxbitmap.h>
#include <grid/gxeditvar.h>
#include <grid/gxlistbox.h>
#include <grid/gxcombownd.h>
#include <grid/gxtabcombo.h>
#include <grid/gxcurcell.h>
#include <grid/gxmask.h>
#include <grid/datetime_cell.h>
#include <grid/richtext_cell.h>
#include <grid/gxtabwnd.h>
#include <platform/locale.h>
#include <grid/gxcore.h>
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>
#include <grid/gxpools.h>
#include <grid/gxprintdev.h>
#include <grid/gxstate.h>
#include <platform/mbstring.h>
#include <string>
#include <unistd.h>
#include <grid/gxwnd.h>

#include <algorithm>
#include <cstring>

namespace {
// The state is built on the first call, so code that runs before start-up can already reach it.
// GXGetAppData hands out the same object, so what is set through either one is seen by both.
CGXLibraryState& State() {
  static CGXLibraryState state;
  return state;
}
// The position in this table is the index into m_sOperationTexts: id 20162 stands at position 8,
// so its text is m_sOperationTexts[8]. The ids are not in ascending order, so they can't be
// searched by halving.
const UINT kOperationTextIds[30] = {20139, 20140, 20141, 20142, 20143, 20144, 20145, 20146, 20162, 20163,
                                    20164, 20165, 20147, 20148, 20150, 20180, 20151, 20152, 20154, 20155,
                                    20156, 20157, 20172, 20173, 20169, 20168, 20174, 20175, 20178, 20179};
}  // namespace

CGXLibraryState* GXGetAppData() { return &State(); }

// Returns null for an id that is not in the table. Otherwise the pointer leads into the state's
// own array, so a later InitGridLibrary changes the text behind it.
const CString* CGXLibraryState::FindOperationText(UINT nID) const {
  const UINT* end = kOperationTextIds + 30;
  const UINT* at = std::find(kOperationTextIds, end, nID);
  return at == end ? nullptr : &m_sOperationTexts[at - kOperationTextIds];
}

// A null key is ignored, and a grid registered twice under one key is listed once. The list keeps
// the order of registration, so FindFirstGrid returns the grid that has been there longest. The
// map holds plain pointers: a grid has to be unregistered before it is destroyed.
void CGXLibraryState::RegisterGrid(const void* pKey, CGXGridCore* pGrid) {
  if (!pKey) return;
  auto& list = m_mapGrids[pKey];
  if (std::find(list.begin(), list.end(), pGrid) == list.end()) list.push_back(pGrid);
}

CGXGridCore* CGXLibraryState::FindFirstGrid(const void* pKey) const {
  auto it = m_mapGrids.find(pKey);
  return it == m_mapGrids.end() || it->second.empty() ? nullptr : it->second.front();
}

// One grid may stand under several keys, so the whole map is walked. A key whose list becomes
// empty is erased. In that case erase gives the next position, and the loop header must not
// advance as well.
void CGXLibraryState::UnregisterGrid(CGXGridCore* pGrid) {
  for (auto it = m_mapGrids.begin(); it != m_mapGrids.end();) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), pGrid), list.end());
    it = list.empty() ? m_mapGrids.erase(it) : std::next(it);
  }
}

// A class name that is already registered is left as it is, including its old style, so
// InitGridLibrary can run more than once.
static void RegisterClassOnce(LPCTSTR name, UINT style) {
  WNDCLASS wc{};
  if (::GetClassInfo(AfxGetInstanceHandle(), name, &wc)) return;
  wc.style = style;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  ::RegisterClass(&wc);  // a failure is ignored
}

DWORD GXImageToken() {
  // The program's file name, not its load address: every process of one
  // program gets the same token (addresses differ from process to process).
  std::string name;
  char path[4096];
  // readlink writes no terminating zero. It is given one byte less than the buffer, so n is at
  // most 4095 and path[n] stays inside.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    path[n] = 0;
    const char* slash = std::strrchr(path, '/');
    name = slash ? slash + 1 : path;
  }
  // When the link can't be read, name stays empty and the token is this start value, which is
  // still the same in every process.
  DWORD h = 2166136261u;  // FNV-1a
  // The characters are taken as unsigned: a signed byte of 0x80 or more would spread its sign over
  // the upper bits of the hash.
  for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
  return h;
}

// Brings the state to its working condition, with resources registered ahead of the first
// LoadString and m_bInitDone set after all other steps. A repeated call replaces the control
// factory and reads the texts, separators, colours and date settings again.
void InitGridLibrary(UINT nClassStyle, int, int) {
  CGXLibraryState& s = State();
  GXRegisterGridResources();
  auto* pFactory = new CGXControlFactory;
  CString fmt;
  // Windows gives equal format names the same number, so two processes of one program can exchange
  // grid styles through the clipboard. A program with another file name normally gets another
  // token and thus its own format.
  fmt.Format("Grid Styles %08x", (unsigned)GXImageToken());
  s.m_nClipboardFormat = ::RegisterClipboardFormat(fmt);
  // The state owns the factory from here on, and a factory from an earlier call is deleted.
  // pFactory remains usable below because the state keeps the object alive.
  s.m_pControlFactory.reset(pFactory);
  s.m_pTabWndInt.reset();
  s.m_bNewShell = TRUE;
  s.m_bWin32s = FALSE;
  pFactory->EnableAppFeatures();
  // Must fill the array in the order of kOperationTextIds, because FindOperationText turns an id
  // into an index by that order.
  for (int i = 0; i < 30; ++i) s.m_sOperationTexts[i].LoadString(kOperationTextIds[i]);
  GXLoadLongOperationTexts();
  s.m_sWndClass = AfxRegisterWndClass(nClassStyle);
  pFactory->RegisterWindowClasses(AfxGetInstanceHandle());
  RegisterClassOnce("GXWND", CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  // Without CS_DBLCLKS, windows of this class receive a second quick click as an ordinary button
  // press.
  RegisterClassOnce("GXNDBLCLKSWND", CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW);
  RegisterClassOnce("GxMdiFrame", CS_GLOBALCLASS | CS_DBLCLKS);
  // Read here whatever m_bUseLocaleSeparators says; that flag only decides whether
  // UpdateLocaleSeparators reads them again.
  GXReadNumberSeparators();
  GXInstallPatternBitmaps();
  // The constructor of the settings reads the colours too, but it runs only once. This call is
  // what refreshes them when the settings object already existed.
  GXGetSysData()->UpdateSysColors();
  // the date/time implementation reads the locale's settings
  GXGetSysData()->UpdateDateTimeSettings();
  s.m_bInitDone = TRUE;
}

// ---- system settings ----

CGXSystemSettings::CGXSystemSettings() { UpdateSysColors(); }

// Takes a snapshot of the system's colours. After the user changes them the cached values stay old
// until this is called again.
void CGXSystemSettings::UpdateSysColors() {
  m_sysColors.SetSize(m_nSysColors);
  for (int i = 0; i < m_nSysColors; ++i) m_sysColors[i] = ::GetSysColor(i);
  m_clrBtnFace = ::GetSysColor(COLOR_BTNFACE);
  m_clrBtnShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_clrBtnHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrWindowFrame = ::GetSysColor(COLOR_WINDOWFRAME);
  m_clr3dLight = ::GetSysColor(COLOR_3DLIGHT);
  m_clr3dDkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
  m_clrWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
  m_clrWindow = ::GetSysColor(COLOR_WINDOW);
  m_clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
  m_clrHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  // The cursor does not depend on the colours, so it is loaded once and kept over later updates.
  if (!m_hcurArrow) m_hcurArrow = ::LoadCursor(nullptr, IDC_ARROW);
  // the pattern bitmaps of the program's resources, when it has them
  m_bmpPattern1.DeleteObject();
  m_bmpPattern2.DeleteObject();
  // These bitmaps are drawn in system colours, so they are made anew with each update of the
  // colours.
  CGXDrawingAndFormatting::LoadSysColorBitmap(m_bmpPattern1, MAKEINTRESOURCE(20028));
  CGXDrawingAndFormatting::LoadSysColorBitmap(m_bmpPattern2, MAKEINTRESOURCE(20211));
}

// Answers from the snapshot when the index lies in it. A negative index, one past the cached
// count, or an array that is not yet filled goes to the system itself.
COLORREF CGXSystemSettings::GetSysColor(int nIndex) const {
  if (nIndex >= 0 && nIndex < m_nSysColors && nIndex < (int)m_sysColors.GetSize()) return m_sysColors[nIndex];
  return ::GetSysColor(nIndex);
}

void CGXSystemSettings::UpdateDateTimeSettings() {
  if (CGXAbstractDateTimeImp* dt = GXGetDateTimeImp()) dt->UpdateSettings();
}

CGXSystemSettings* GXGetSysData() {
  // kept to the end of the process: its bitmaps outlive every grid
  static CGXSystemSettings* settings = new CGXSystemSettings;
  return settings;
}

namespace {
// The first character of a locale item, whole (a separator of the C
// library may take up to four bytes of UTF-8), or def when it has none.
void FirstCharacter(LCTYPE item, const char* def, char (&out)[5]) {
  char text[64] = "";
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  // GetLocaleInfo counts the terminating zero: "," gives 2, an empty item 1 and a failure 0. Only
  // a result above 1 therefore has a first character to measure.
  const size_t len = ::GetLocaleInfo(LOCALE_USER_DEFAULT, item, text, sizeof text) > 1 ? _mbclen(u) : 0;
  // out holds four bytes and the zero, so a length of 5 or more does not fit. A single byte of
  // 0x80 or more can't be a whole UTF-8 character. A no-break space, C2 A0, has length 2 and
  // passes.
  if (len == 0 || len >= sizeof out || (len == 1 && u[0] >= 0x80)) {  // none, or a broken sequence
    std::strcpy(out, def);
    return;
  }
  std::memcpy(out, text, len);
  out[len] = 0;
}
}  // namespace

void GXReadNumberSeparators() {
  GX_NUMBER_SEPARATORS& sep = GXNumberSeparators();
  FirstCharacter(LOCALE_SDECIMAL, ".", sep.decimal);
  FirstCharacter(LOCALE_STHOUSAND, ",", sep.thousands);
  // Equal separators would make a number ambiguous, so the thousands separator gives way. With a
  // decimal "," and no thousands item in the locale, the default "," collides and becomes ".";
  // with "." for both, it becomes ",".
  if (std::strcmp(sep.thousands, sep.decimal) == 0)
    std::strcpy(sep.thousands, std::strcmp(sep.decimal, ",") == 0 ? "." : ",");
  // The state keeps copies of both separators. Its fields need room for four bytes and the zero,
  // the longest text FirstCharacter returns.
  std::strcpy(State().m_cDecimal, sep.decimal);
  std::strcpy(State().m_cThousand, sep.thousands);
}

void UpdateLocaleSeparators() {
  if (State().m_bUseLocaleSeparators) GXReadNumberSeparators();
}

// The flags are kept in two places, the library state and GXGlobalFlags, and both have to be
// written together. GXResetLibraryState clears both as well.
void SetGridGlobalFlags(int nFlag1, int nFlag2, int nFlag3) {
  State().m_nGlobalFlag1 = nFlag1;
  State().m_nGlobalFlag2 = nFlag2;
  State().m_nGlobalFlag3 = nFlag3;
  GXGlobalFlags().flag1 = nFlag1;
  GXGlobalFlags().flag2 = nFlag2;
  GXGlobalFlags().flag3 = nFlag3;
}

BOOL GetPopupActiveFlag() { return State().m_bPopupActive; }

// Takes ownership of pFactory and deletes the factory set before. Null leaves the library without
// one.
void GXSetControlFactory(CGXAbstractControlFactory* pFactory) { State().m_pControlFactory.reset(pFactory); }

void CGXLibraryState::AddImplementation(CGXImplementation* p) {
  // The implementation is handed over as an untyped pointer, so the function that deletes it goes
  // along and restores the type first.
  GXOwnAppImp(p, [](void* q) { delete static_cast<CGXImplementation*>(q); });
}

// Drops the factory, the registered grids' entries, the drawing object and the data
// implementations, and puts flags back to their defaults. The grids themselves are not deleted.
// The operation texts, number separators, registered window classes and system settings stay as
// they are.
void GXResetLibraryState() {
  CGXLibraryState& s = State();
  s.m_pControlFactory.reset();
  s.m_mapGrids.clear();
  s.m_pDrawing.reset();
  GXRemoveDataImps();
  s.m_pTabWndInt.reset();
  s.m_parentWndClasses.clear();
  s.m_bInitDone = FALSE;
  s.m_bPopupActive = FALSE;
  s.m_pGridHooks[0] = s.m_pGridHooks[1] = nullptr;
  s.m_nGlobalFlag1 = s.m_nGlobalFlag2 = s.m_nGlobalFlag3 = 0;
  // The default style type starts at 1, not at 0 like the flags above.
  s.m_nDefaultStyleType = 1;
  s.m_bUseLocaleSeparators = FALSE;
  GXGlobalFlags() = GX_GLOBAL_FLAGS();
}

// ---- control factory ----

CGXControl* CGXControlFactory::MakeCellControl(WORD nID, CGXGridCore* pGrid) {
  CGXControl* p = nullptr;
  // Controls get a cell tip unless their case turns it off, so a new case has to decide about
  // this.
  BOOL tip = TRUE;
  switch (nID) {
    // This id has a name in RegisterControlIds but no control here, so callers must be ready for
    // null.
    case GX_IDS_CTRL_BROWSEARROWHEADER: return nullptr;
    case GX_IDS_CTRL_STATIC: p = new CGXStatic(pGrid); break;
    case GX_IDS_CTRL_HEADER: p = new CGXHeader(pGrid); break;
    case GX_IDS_CTRL_CHECKBOX:
    case GX_IDS_CTRL_CHECKBOX3D:
      // One class serves both looks, and the id decides which: GX_IDS_CTRL_CHECKBOX3D passes true,
      // GX_IDS_CTRL_CHECKBOX false. The extended check boxes and the radio buttons work the same
      // way.
      p = new CGXCheckBox(pGrid, nID == GX_IDS_CTRL_CHECKBOX3D);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_CHECKBOX_EX:
    case GX_IDS_CTRL_CHECKBOX3D_EX:
      p = new CGXCheckBoxEx(pGrid, nID == GX_IDS_CTRL_CHECKBOX3D_EX);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_PROGRESS:
      p = new CGXProgressCtrl(pGrid);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_PUSHBTN: p = new CGXPushbutton(pGrid); break;
    case GX_IDS_CTRL_PASSWORD: p = new CGXPasswordControl(pGrid, nID); break;
    case GX_IDS_CTRL_SCROLLEDIT:
      p = new CGXVScrollEdit(pGrid, nID);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_HOTSPOT: p = new CGXHotSpotEdit(pGrid, nID); break;
    case GX_IDS_CTRL_SPINEDIT: p = new CGXSpinEdit(pGrid, nID); break;
    case GX_IDS_CTRL_LISTBOX: p = new CGXListBox(pGrid, nID); break;
    case GX_IDS_CTRL_CBS_DROPDOWN:
      p = new CGXComboBoxWnd(pGrid, nID, WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_CBS_DROPDOWNLIST:
      p = new CGXComboBoxWnd(pGrid, nID, WS_VSCROLL | CBS_DROPDOWNLIST);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_CHECKLIST_COMBOBOX: p = new CGXCheckListComboBox(pGrid); break;
    case GX_IDS_CTRL_TABBED_COMBOBOX: p = new CGXTabbedComboBox(pGrid, nID, nID); break;
    case GX_IDS_CTRL_CBS_TABBED_DROPDOWN:
      p = new CGXTabbedComboBoxWnd(pGrid, nID, CBS_DROPDOWN);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST:
      p = new CGXTabbedComboBoxWnd(pGrid, nID, CBS_DROPDOWNLIST);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_BITMAP:
      p = new CGXDaoBitmap(pGrid);
      tip = FALSE;
      break;
    // The ids from here to GX_IDS_CTRL_ONEBASED_EX all make the same class and differ only in the
    // flags. The two extended ones add GXCOMBO_DISPLAYCHOICE to the zero-based or one-based flag.
    case GX_IDS_CTRL_COMBOBOX: p = new CGXComboBox(pGrid, nID, nID, GXCOMBO_NOTEXTFIT); break;
    case GX_IDS_CTRL_TEXTFIT: p = new CGXComboBox(pGrid, nID, nID, GXCOMBO_TEXTFIT); break;
    case GX_IDS_CTRL_ZEROBASED: p = new CGXComboBox(pGrid, nID, nID, GXCOMBO_ZEROBASED); break;
    case GX_IDS_CTRL_ONEBASED: p = new CGXComboBox(pGrid, nID, nID, GXCOMBO_ONEBASED); break;
    case GX_IDS_CTRL_CBS_DROPDOWNLIST_EX:
      p = new CGXComboBox(pGrid, nID, nID, GXCOMBO_ZEROBASED | GXCOMBO_DISPLAYCHOICE);
      break;
    case GX_IDS_CTRL_ONEBASED_EX: p = new CGXComboBox(pGrid, nID, nID, GXCOMBO_ONEBASED | GXCOMBO_DISPLAYCHOICE); break;
    case GX_IDS_CTRL_RADIOBTN:
    case GX_IDS_CTRL_RADIOBTN3D:
      p = new CGXRadioButton(pGrid, nID == GX_IDS_CTRL_RADIOBTN3D);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_RADIOBTN3DEX:
    case GX_IDS_CTRL_RADIOBTNEX:
      p = new CGXRadioButtonEx(pGrid, nID == GX_IDS_CTRL_RADIOBTN3DEX);
      tip = FALSE;
      break;
    case GX_IDS_CTRL_CURRENCY: p = new CGXCurrencyEdit(pGrid, nID); break;
    case GX_IDS_CTRL_MASKEDIT: p = new CGXMaskControl(pGrid, nID); break;
    case GX_IDS_CTRL_DATETIME:
    // Both ids make the same class; the id is passed on, so the control can tell them apart.
    case GX_IDS_CTRL_DATETIMENOCAL: p = new CGXDateTimeCtrl(pGrid, nID); break;
    case GX_IDS_CTRL_RICHEDIT: {
      auto* rich = new CGXRichEditCtrl(pGrid, nID);
      rich->CreateControlWindows(ES_MULTILINE, nID);  // made again by Init when this fails
      p = rich;
      tip = FALSE;
      break;
    }
    case GX_IDS_CTRL_EDIT: p = new CGXEditControl(pGrid, nID); break;
    default:
      // an id the factory does not know is the edit control, under the
      // edit control's own id (its window's child id)
      p = new CGXEditControl(pGrid, GX_IDS_CTRL_EDIT);
      break;
  }
  // Each case that gets this far has made a control, so p is not null here.
  if (tip) p->CreateCellTip();
  // Every successful call makes a new object, and the factory keeps no pointer to it.
  return p;
}

void CGXControlFactory::RegisterControlIds(CGXStylesMap* pStyles) {
  // The ids below match the cases of MakeCellControl, so a control added there needs its id here
  // too.
  if (!pStyles) return;
  // a control without its name string throws: the resources are incomplete
  for (WORD id : {GX_IDS_CTRL_EDIT,
                  GX_IDS_CTRL_HEADER,
                  GX_IDS_CTRL_TEXTFIT,
                  GX_IDS_CTRL_COMBOBOX,
                  GX_IDS_CTRL_ONEBASED,
                  GX_IDS_CTRL_ZEROBASED,
                  GX_IDS_CTRL_ONEBASED_EX,
                  GX_IDS_CTRL_CBS_DROPDOWNLIST_EX,
                  GX_IDS_CTRL_CBS_DROPDOWN,
                  GX_IDS_CTRL_CBS_DROPDOWNLIST,
                  GX_IDS_CTRL_LISTBOX,
                  GX_IDS_CTRL_STATIC,
                  GX_IDS_CTRL_PUSHBTN,
                  GX_IDS_CTRL_RADIOBTN,
                  GX_IDS_CTRL_RADIOBTN3D,
                  GX_IDS_CTRL_CHECKBOX,
                  GX_IDS_CTRL_CHECKBOX3D,
                  GX_IDS_CTRL_CHECKBOX_EX,
                  GX_IDS_CTRL_CHECKBOX3D_EX,
                  GX_IDS_CTRL_RADIOBTNEX,
                  GX_IDS_CTRL_RADIOBTN3DEX,
                  GX_IDS_CTRL_MASKEDIT,
                  GX_IDS_CTRL_PROGRESS,
                  GX_IDS_CTRL_PASSWORD,
                  GX_IDS_CTRL_CBS_TABBED_DROPDOWN,
                  GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST,
                  GX_IDS_CTRL_TABBED_COMBOBOX,
                  GX_IDS_CTRL_RICHEDIT,
                  GX_IDS_CTRL_CHECKLIST_COMBOBOX,
                  GX_IDS_CTRL_SPINEDIT,
                  GX_IDS_CTRL_HOTSPOT,
                  GX_IDS_CTRL_SCROLLEDIT,
                  GX_IDS_CTRL_DATETIME,
                  GX_IDS_CTRL_DATETIMENOCAL,
                  GX_IDS_CTRL_CURRENCY,
                  GX_IDS_CTRL_BITMAP,
                  GX_IDS_CTRL_BROWSEARROWHEADER})
    pStyles->AddControl(id);
}

// Turns features on for one grid, which must not be null; EnableAppFeatures does it for the whole
// library.
void CGXControlFactory::EnableGridFeatures(CGXGridCore* pGrid) {
  pGrid->EnableFindReplace();
  pGrid->EnableHideCells();
  pGrid->EnableAutoScroll();
  pGrid->EnableResizeToFit();
  pGrid->EnableUpdateHints();
  pGrid->EnableUndoRedo();
  pGrid->EnableSorting();
  pGrid->EnableOldDrawing();
  pGrid->EnableCoveredCells();
  pGrid->EnableMergeCells();
  pGrid->EnableFloatCells();
  pGrid->EnablePrinting();
  pGrid->EnableUserSelectRange();
  pGrid->EnableExcelLikeFrame();
  pGrid->EnableUserDragSelectRange();
  pGrid->EnableUserResizeCells();
  pGrid->EnableOptimizedUpdate();
  pGrid->EnableMarkEditHeader();
  pGrid->EnableFreezeMenuHelper();
  pGrid->EnableDirectCopyMoveCells();
  pGrid->EnableTextDataExchange();
  pGrid->EnableStyleDataExchange();
  pGrid->EnableCutPaste();
  pGrid->EnableClearCells();
  pGrid->EnableExcelLikeFill();
}
void CGXControlFactory::EnableAppFeatures() {
  EnablePrintDevice();
  EnableStyleCompareSubset();
  EnableStyleSerialize();
  EnableSerializeTQ5Compatible();
  EnableGridProfile();
  EnableGridDocSerialize();
  EnableGridParamCopyOperator();
  EnableDrawRotatedText();
  EnableNumberFormatting();
  // both date/time variants share one slot: the first one stays
  EnableOleDateTime();
  EnableNoOleDateTime();
  EnableSortMoveData();
  EnableDataCopyMoveCells();
  EnableLongOperation();
  // the pools the spanned-cell features share
  EnableCoveredCellPool();
  EnableSpanCellPool();
  EnableDelayedRangePool();
}

void CGXControlFactory::RegisterWindowClasses(HINSTANCE) {
  CGXGridWnd::RegisterClass();
  CGXTabBeam::RegisterWindowClass();
  CGXTabWnd::RegisterWindowClass();
}
// Covers only the classes registered by RegisterWindowClasses. Those that InitGridLibrary
// registers by name are not touched.
void CGXControlFactory::UnregisterWindowClasses(HINSTANCE hInst) {
  CGXGridWnd::UnregisterClass(hInst);
  CGXTabWnd::UnregisterWindowClass(hInst);
  CGXTabBeam::UnregisterWindowClass(hInst);
}

// ---- drawing and formatting ----

CGXDrawingAndFormatting* GXGetDrawingAndFormatting() {
  auto& p = State().m_pDrawing;
  // Made on first use, and again after GXResetLibraryState or after GXSetDrawingAndFormatting was
  // given null, so callers always get an object.
  if (!p) p.reset(new CGXDrawingAndFormatting);
  return p.get();
}

// Takes ownership of p and deletes the object set before, so a pointer fetched earlier from
// GXGetDrawingAndFormatting must not be used any more.
void GXSetDrawingAndFormatting(CGXDrawingAndFormatting* p) { State().m_pDrawing.reset(p); }

CString& CGXDrawingAndFormatting::FormatValue(CString& strRet, const CGXStyle& style, LPCTSTR pszValue,
                                              unsigned nValueType) {
  if (CGXAbstractNumberFormattingImp* imp = GXGetNumberFormattingImp())
    return imp->FormatValue(strRet, style, pszValue, nValueType);
  // Without number formatting the text is shown as it is. A given pszValue wins even when it is an
  // empty string; only null falls back to the style's value, and a style without one gives an
  // empty text.
  strRet = pszValue ? CString(pszValue) : style.Has(CGXStyle::incValue) ? style.GetValue() : CString();
  return strRet;
}

CString& CGXDrawingAndFormatting::GetFormattedText(CString& strRet, LPCTSTR pszValue, const CGXStyle& style) {
  return FormatValue(strRet, style, pszValue, style.GetValueType());
}

BOOL CGXDrawingAndFormatting::ParseNumber(LPCTSTR pszValue, double& d, unsigned* pnFormat, unsigned* pnPlaces) {
  CGXAbstractNumberFormattingImp* imp = GXGetNumberFormattingImp();
  // Without an implementation or a text the result is FALSE, and d and the optional outputs are
  // not written.
  return imp && pszValue ? imp->ParseNumber(pszValue, d, pnFormat, pnPlaces) : FALSE;
}

int CGXDrawingAndFormatting::DrawRotatedText(CDC* pDC, LPCTSTR pszText, int nCount, const RECT& rect, UINT nFormat,
                                             LONG lfOrientation, const RECT* pClip) {
  CGXAbstractDrawRotatedTextImp* imp = GXGetDrawRotatedTextImp();
  // Returns 0 and draws nothing when the implementation, the device context or the text is
  // missing.
  return imp && pDC && pszText ? imp->DrawRotatedText(pDC, pszText, nCount, rect, nFormat, lfOrientation, pClip) : 0;
}

// The top and left lines stop one pixel short, so the top right and bottom left corners belong to
// bottomRight. For a rectangle from 0,0 to 10,5, the top line covers x 0 to 8, the left line y 0
// to 3, the right line all of x 9 and the bottom line all of y 4.
void CGXDrawingAndFormatting::Draw3dRect(CDC* pDC, const CRect& rect, COLORREF topLeft, COLORREF bottomRight) {
  pDC->FillSolidRect(rect.left, rect.top, rect.Width() - 1, 1, topLeft);
  pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height() - 1, topLeft);
  pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), bottomRight);
  pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, bottomRight);
}
