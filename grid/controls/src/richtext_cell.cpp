// The rich-text cell.
#include "click_text.h"
#include <grid/gxcore.h>
#include <grid/gxcellclip.h>
#include <grid/richtext_cell.h>
#include "cell_find.h"
#include <platform/clipboard.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cstring>
#include <string>

// Shows, edits and stores formatted text as RTF with the help of five rich edit windows: one for
// editing and hidden ones for drawing, measuring, converting and reading formats.
// CreateControlWindows makes them on demand, and Load fills a hidden one and remembers the value
// in its cache string. SetActive brings the cell's value into the edit window, and StoreEdit
// streams it back to the grid. Keys pass from the window through OnEditKey, which keeps editing
// keys there and hands the others to the grid. The flag m_bIgnoreResize is shared by all cells.
IMPLEMENT_DYNAMIC(CGXRichEditCtrl, CGXStatic)

BOOL CGXRichEditCtrl::m_bIgnoreResize = FALSE;

namespace {

DWORD ReadString(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  // The cookie points to the text still to be read and its remaining length, both moved on with
  // each call. With a buffer of 4096 bytes a text of 10000 arrives as 4096, 4096 and 1808, and the
  // next call delivers 0, which ends the stream.
  auto* src = reinterpret_cast<std::pair<const char*, size_t>*>(cookie);
  LONG n = (LONG)std::min<size_t>((size_t)cb, src->second);
  std::memcpy(buf, src->first, (size_t)n);
  src->first += n;
  src->second -= (size_t)n;
  *pcb = n;
  return 0;
}

DWORD WriteString(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
  reinterpret_cast<std::string*>(cookie)->append((const char*)buf, (size_t)cb);
  *pcb = cb;
  // Zero lets the stream go on; together with the full count in pcb it reports that the whole
  // chunk was taken.
  return 0;
}

// Pixels per inch of the screen.
CSize ScreenPixelsPerInch() {
  // Asked once per process. The lower bound of 1 protects the divisions by these values, and 96
  // stays when no screen context can be had.
  static CSize ppi = [] {
    CSize r(96, 96);
    if (HDC ic = ::CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
      r.cx = std::max(1, ::GetDeviceCaps(ic, LOGPIXELSX));
      r.cy = std::max(1, ::GetDeviceCaps(ic, LOGPIXELSY));
      ::DeleteDC(ic);
    }
    return r;
  }();
  return ppi;
}

// The next code point of UTF-8 text; -1 for a byte that starts none.
int NextCodePoint(const unsigned char* s, int n, int& i) {
  unsigned c = s[i];
  // The leading bits give the length in bytes, and 0 marks a continuation byte or an invalid lead.
  // C3 A9 is a pair: 3 from the first byte, shifted by six, plus 0x29 makes 233.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > n) return -1;
  unsigned cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  // Moved just on success, so after -1 the caller still stands at the bad byte and decides how far
  // to skip.
  i += len;
  return (int)cp;
}

// The background a rich edit shows a cell's text on: the interior's
// colour (a pattern's background colour), white without an interior and
// while printing in black and white.
COLORREF CellBackColor(const CGXStyle& style, BOOL bBlackWhite) {
  if (bBlackWhite || !style.Has(CGXStyle::incInterior)) return RGB(255, 255, 255);
  const CGXBrush& b = style.GetInterior();
  if (b.GetStyle() == BS_NULL) return RGB(255, 255, 255);
  // The mask leaves the three colour bytes and drops the top byte, so the comparison with
  // m_rgbEditBack is between plain colours.
  return (b.GetStyle() == BS_SOLID ? b.GetColor() : b.GetBkColor()) & 0xFFFFFF;
}

}  // namespace

CString GXEscapeRtfText(const CString& text) {
  CString out;
  const auto* s = reinterpret_cast<const unsigned char*>((const char*)text);
  int n = text.GetLength();
  for (int i = 0; i < n;) {
    unsigned char c = s[i];
    // These three characters have a meaning in RTF and would be read as commands or groups if they
    // stood bare.
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += (char)c;
      ++i;
    } else if (c == '\r' || c == '\n') {
      out += "\\par ";
      // A carriage return and line feed together make one paragraph break, while either of them
      // alone makes one too.
      i += (c == '\r' && i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
    } else if (c == '\t') {
      out += "\\tab ";
      ++i;
    } else if (c < 0x80) {
      if (c >= 0x20) out += (char)c;  // other control bytes are dropped
      ++i;
    } else {
      int at = i;
      int cp = NextCodePoint(s, n, i);
      CString w;
      if (cp < 0) {
        // A byte that is no valid UTF-8 is written as a hexadecimal escape, E9 as \'e9, and the
        // reading goes on at the very next byte.
        w.Format("\\'%02x", (unsigned)s[at]);
        i = at + 1;
      } else if (cp > 0xFFFF) {
        // RTF takes 16-bit units, so a code point above 0xFFFF is split into two surrogates. For
        // 0x1F600, v is 0xF600, the halves are 0xD83D and 0xDE00, and as signed numbers they are
        // written -10179 and -8704.
        int v = cp - 0x10000;
        w.Format("\\u%d?\\u%d?", (int)(short)(0xD800 + (v >> 10)), (int)(short)(0xDC00 + (v & 0x3FF)));
      } else {
        w.Format("\\u%d?", (int)(short)cp);
      }
      out += w;
    }
  }
  return out;
}

// Accepts three forms of value: full RTF, the short form in braces that ConvertControlTextToValue
// makes, and plain text.
CString GXValueToRtf(const CString& value) {
  if (value.Left(5) == "{\\rtf") return value;
  // The opening brace is replaced and the closing one is taken from the value itself, so "{abc}"
  // becomes "{\rtf1 abc}".
  if (!value.IsEmpty() && value[0] == '{') return "{\\rtf1 " + value.Mid(1);
  return "{\\rtf1 " + GXEscapeRtfText(value) + "}";
}

// ---- edit window --------------------------------------------------------------------------------

LRESULT CGXRichEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: {
      // The first key after a mouse press ends the pause in row resizing that WM_LBUTTONDOWN
      // starts below.
      CGXRichEditCtrl::m_bIgnoreResize = FALSE;
      // A key that went to the grid must not reach the rich edit as well, or it would act twice.
      if (m_pCell->OnEditKey((UINT)wParam)) return 0;
      LRESULT r = CRichEditCtrl::WindowProc(message, wParam, lParam);
      m_pCell->OnRequestResize();
      return r;
    }
    case WM_CHAR: {
      UINT c = (UINT)wParam;
      // Tab and Escape are dealt with as key presses in OnEditKey; their characters would
      // otherwise still arrive here.
      if (c == '\t' || c == 27) return 0;
      // Ctrl+C, Ctrl+V and Ctrl+X went to the cell's clipboard with their key
      if (c == 3 || c == 22 || c == 24) return 0;
      if (c == '\r' && !(GetStyle() & ES_WANTRETURN)) return 0;
      if (m_pCell->IsReadOnly()) return 0;
      // Just printable ASCII is checked ahead of time. Bytes from 0x80 up go straight to the
      // window, since one of them alone may be no whole character.
      if (c >= 32 && c < 0x80 && c != 127 && !(::GetKeyState(VK_CONTROL) & 0x8000)) {
        // the text the character would make must pass the cell's check
        CString text;
        GetWindowText(text);
        long start = 0, end = 0;
        GetSel(start, end);
        // The window's positions may lie beyond the length of the text read from it, so both are
        // brought into range, and end is kept from falling below start.
        start = std::clamp<long>(start, 0, text.GetLength());
        end = std::clamp<long>(end, start, text.GetLength());
        // With "1234" in the window, 1 to 3 selected and 9 typed, the text put to the check is
        // "194".
        const CString typed((char)c, 1);
        if (!m_pCell->ValidateString(text.Left((int)start) + typed + text.Mid((int)end))) {
          m_pCell->OnRejectedText(typed);
          return 0;
        }
      }
      LRESULT r = CRichEditCtrl::WindowProc(message, wParam, lParam);
      m_pCell->OnRequestResize();
      return r;
    }
    case WM_LBUTTONDOWN: CGXRichEditCtrl::m_bIgnoreResize = TRUE; break;
    default: break;
  }
  return CRichEditCtrl::WindowProc(message, wParam, lParam);
}

BOOL CGXRichMeasureWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* n = reinterpret_cast<NMHDR*>(lParam);
  // The message is tested first, because lParam points to a notification header just for
  // WM_NOTIFY.
  if (message != WM_NOTIFY || !n || n->code != EN_REQUESTRESIZE)
    return CRichEditCtrl::OnChildNotify(message, wParam, lParam, pResult);
  m_pCell->OnMeasureResize(n, pResult);
  return TRUE;
}

// ---- cell ---------------------------------------------------------------------------------------

CGXRichEditCtrl::CGXRichEditCtrl(CGXGridCore* pGrid, UINT nID)
    : CGXStatic(pGrid), m_nID(nID), m_pEdit(std::make_unique<CGXRichEditWnd>(this)) {
  // formats given to any of the grid's cells reach their text
  if (pGrid) pGrid->m_bStoreStylesThroughControls = TRUE;
}

CGXRichEditCtrl::~CGXRichEditCtrl() {
  // the measuring window before the edit window it belongs to
  for (CWnd* w :
       {(CWnd*)&m_wndMeasure, (CWnd*)m_pEdit.get(), (CWnd*)&m_wndDraw, (CWnd*)&m_wndConvert, (CWnd*)&m_wndFormat})
    if (w->GetSafeHwnd()) w->DestroyWindow();
}

// Style and id take effect when a window is created; windows that exist already keep theirs.
BOOL CGXRichEditCtrl::CreateControlWindows(DWORD dwStyle, UINT nID) {
  m_dwWndStyle = dwStyle;
  m_nID = nID;
  return CreateControlWindows();
}

// Can be called before each use, as existing windows are skipped. TRUE does not promise an edit
// window: a grid without a window of its own gets none, so callers still test its handle.
BOOL CGXRichEditCtrl::CreateControlWindows() {
  // the hidden windows are never shown: pop-ups that need no grid window
  CRect off(30000, 30000, 30500, 30100);
  if (!m_wndDraw.GetSafeHwnd() || !m_pEdit->GetSafeHwnd()) quilex::controls::RegisterClasses();
  for (CRichEditCtrl* w : {&m_wndDraw, &m_wndConvert, &m_wndFormat})
    if (!w->GetSafeHwnd() && !w->CreateEx(0, RICHEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, off, nullptr, 0))
      return FALSE;
  CWnd* grid = m_pGrid->GridWnd();
  // Without the visible bit the edit window stays hidden until Activate or Draw has put it in its
  // place.
  const DWORD style = WS_CHILD | (m_dwWndStyle & ~(WS_VISIBLE | WS_BORDER));
  if (!m_pEdit->GetSafeHwnd() && grid && grid->GetSafeHwnd())
    if (!m_pEdit->Create(style, CRect(0, 0, 10, 10), grid, m_nID)) return FALSE;
  // the measuring window reports the size its text asks for to the edit
  // window (as its child id 0), or, in a grid without a window, to the
  // drawing window that owns it
  if (!m_wndMeasure.GetSafeHwnd()) {
    const BOOL made = m_pEdit->GetSafeHwnd()
                          ? m_wndMeasure.Create(style, CRect(30000, 30000, 30100, 30100), m_pEdit.get(), 0)
                          : m_wndMeasure.CreateEx(0, RICHEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, off, &m_wndDraw, 0);
    if (!made) return FALSE;
  }
  return TRUE;
}

void CGXRichEditCtrl::ShowValue(CRichEditCtrl& wnd, const CString& value) {
  wnd.SetWindowText("");
  // a value that reads as no rich text (cut short, say) is shown as stored
  if (!value.IsEmpty() && !StreamInRtf(wnd, GXValueToRtf(value))) wnd.SetWindowText(value);
}

// Skips the costly streaming when the window already holds the value. An empty cache never counts
// as a match, so code that changes the window's text by other means must empty the cache to force
// a reload.
void CGXRichEditCtrl::Load(CRichEditCtrl& wnd, CString& cache, const CString& value) {
  if (wnd.GetSafeHwnd() && cache == value && !cache.IsEmpty()) return;
  // If the window cannot be made, the cache stays as it was, and callers find out by testing the
  // handle.
  if (!wnd.GetSafeHwnd() && (!CreateControlWindows() || !wnd.GetSafeHwnd())) return;
  ShowValue(wnd, value);
  cache = value;
}

// Lets the rich edit do the parsing of RTF. This replaces the contents of the converting window,
// so no caller may expect its own text to survive there.
CString CGXRichEditCtrl::PlainText(const CString& value) {
  Load(m_wndConvert, m_sConvertCache, value);
  CString s;
  if (m_wndConvert.GetSafeHwnd()) m_wndConvert.GetWindowText(s);
  return s;
}

BOOL CGXRichEditCtrl::StreamInRtf(CRichEditCtrl& wnd, const CString& rtf, int nFlags) {
  // A local is enough for the cookie, because StreamIn returns after the last callback.
  std::pair<const char*, size_t> src((const char*)rtf, (size_t)rtf.GetLength());
  EDITSTREAM es = {};
  es.dwCookie = (DWORD_PTR)&src;
  es.pfnCallback = ReadString;
  wnd.StreamIn(SF_RTF | nFlags, es);
  return es.dwError == 0;
}

CString CGXRichEditCtrl::StreamOutRtf(const CRichEditCtrl& wnd) {
  std::string out;
  if (!wnd.GetSafeHwnd()) return CString();
  EDITSTREAM es = {};
  es.dwCookie = (DWORD_PTR)&out;
  es.pfnCallback = WriteString;
  // The cast is needed as StreamOut is not declared const; it reads the window without changing
  // the text.
  const_cast<CRichEditCtrl&>(wnd).StreamOut(SF_RTF, es);
  return CString(out.c_str(), (int)out.size());
}

CString CGXRichEditCtrl::GetEditRtf() const { return StreamOutRtf(*m_pEdit); }

CString CGXRichEditCtrl::EditedState() {
  // the formatting too: a word made bold and plain again is no change
  return m_bActive && m_pEdit->GetSafeHwnd() ? GetEditRtf() : CGXStatic::EditedState();
}

void CGXRichEditCtrl::Init(DWORD nRow, DWORD nCol) {
  CGXStatic::Init(nRow, nCol);
  // Must come before ActivateAtBinding, since SetActive refuses to make the cell active without an
  // edit window.
  CreateControlWindows();
  // The floor below which OnRequestResize does not shrink the row again.
  m_nInitialRowHeight = m_pGrid->GetRowHeight(nRow);
  m_bModified = FALSE;
  if (m_pEdit->GetSafeHwnd()) m_pEdit->SetModify(FALSE);
  ActivateAtBinding(FALSE);
}

BOOL CGXRichEditCtrl::GetModify() const {
  // The window's own flag counts just while the cell is active, because afterwards the window may
  // still hold text left over from that editing.
  return m_bModified || (m_pEdit->GetSafeHwnd() && m_bActive && m_pEdit->GetModify());
}

void CGXRichEditCtrl::SetModify(BOOL b) {
  // Both flags are set together; GetModify reports a change if either of them is on.
  m_bModified = b;
  if (m_pEdit->GetSafeHwnd()) m_pEdit->SetModify(b);
}

// Fills the edit window at the change from inactive to active. Later calls with TRUE leave the
// text alone, so what the user typed is not overwritten.
void CGXRichEditCtrl::SetActive(BOOL bActive) {
  const BOOL was = m_bActive;
  CGXStatic::SetActive(bActive && m_pEdit->GetSafeHwnd());
  if (!m_bActive || was || !IsInit()) return;
  // however the cell becomes active (a key, a click, the grid's own
  // activation), the window takes the cell's text and settings
  const CGXStyle style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  // text without formats of its own (typed into an empty cell, a plain
  // value) takes the cell's font and alignment
  PARAFORMAT pf;
  CHARFORMAT cf;
  StyleToFormat(pf, cf, &style);
  SetEditColors(style, FALSE);
  // The window is reused when value, cell format and its present contents are those of the last
  // showing. The byte comparison works because StyleToFormat clears the whole structure first,
  // unused bytes included.
  if (m_bEditShown && m_sEditValue == style.GetValue() && std::memcmp(&cf, &m_cfEdit, sizeof cf) == 0 &&
      GetEditRtf() == m_sEditRtf) {
    // the window holds the value as it showed it last: it starts again at
    // the top of the text, as a value streamed in does
    m_pEdit->SetSel(0, 0);
    m_pEdit->LineScroll(-m_pEdit->GetFirstVisibleLine());
    m_pEdit->EmptyUndoBuffer();
  } else {
    // Given before the text is streamed in, so that runs without formats of their own start from
    // the cell's font.
    m_pEdit->SetDefaultCharFormat(cf);
    m_pEdit->SetParaFormat(pf);
    ShowValue(*m_pEdit, style.GetValue());
    // Full RTF brings its own formats. The short form in braces and plain text do not, and take
    // the cell's.
    if (style.GetValue().Left(5) != "{\\rtf") TakeCellFormat(style);
    m_sEditValue = style.GetValue();
    m_cfEdit = cf;
    // Read back from the window, because the rich edit writes RTF in its own form, which need not
    // match the stored value.
    m_sEditRtf = GetEditRtf();
    m_bEditShown = TRUE;
  }
  NoteOpened(m_sEditRtf);
  // Filling the window is no edit by the user, so the flag is cleared once the text is in.
  m_pEdit->SetModify(FALSE);
  m_pEdit->SetOptions(ECOOP_SET, ECO_AUTOWORDSELECTION | ECO_AUTOVSCROLL | ECO_NOHIDESEL |
                                     (style.GetAllowEnter() ? ECO_WANTRETURN : 0));
  m_pEdit->SetReadOnly(IsReadOnly());
  // without a maximum length any text goes (the window's own default of 64K
  // characters would refuse every key in a longer text the cell holds)
  const long maxLength = style.Has(CGXStyle::incMaxLength) ? (long)style.GetMaxLength() : 0;
  m_pEdit->LimitText(maxLength > 0 ? maxLength : 0x7FFFFFFE);
  m_bAutoGrowRow = style.Has(CGXStyle::incAutoSize) && style.GetAutoSize();
}

void CGXRichEditCtrl::TakeCellFormat(const CGXStyle& style) {
  PARAFORMAT pf;
  CHARFORMAT cf;
  StyleToFormat(pf, cf, &style);
  // Goes to the whole text whatever is selected; a style that sets no character format sends
  // nothing.
  if (cf.dwMask) m_pEdit->SendMessage(EM_SETCHARFORMAT, SCF_ALL, (LPARAM)&cf);
}

void CGXRichEditCtrl::SetEditColors(const CGXStyle& style, BOOL bBlackWhite) {
  const COLORREF back = CellBackColor(style, bBlackWhite);
  // The last colour is remembered so that drawing the active cell does not set the same background
  // over and over.
  if (m_pEdit->GetSafeHwnd() && back != m_rgbEditBack) {
    m_pEdit->SetBackgroundColor(FALSE, back);
    m_rgbEditBack = back;
  }
}

void CGXRichEditCtrl::Hide() {
  if (!m_pEdit->GetSafeHwnd() || !m_pEdit->IsWindowVisible()) return;
  // Asked before the window is hidden, as hiding it can change the focus. The focus then goes to
  // the grid, so that the keyboard keeps working.
  BOOL hadFocus = ::GetFocus() == m_pEdit->GetSafeHwnd();
  m_pEdit->ShowWindow(SW_HIDE);
  if (hadFocus && m_pGrid->GridWnd()) m_pGrid->GridWnd()->SetFocus();
}

// The order matters: text and settings first, then the position without a repaint, then showing
// and the focus. The window thus does not appear at its old place or with the text of another
// cell.
void CGXRichEditCtrl::Activate(BOOL bSelectAll) {
  if (!IsInit() || !CreateControlWindows() || !m_pEdit->GetSafeHwnd()) return;
  SetActive(TRUE);
  if (bSelectAll) m_pEdit->SetSel(0, -1);
  CRect r = GetCellRect(m_nRow, m_nCol);
  m_pEdit->MoveWindow(r, FALSE);
  m_pEdit->ShowWindow(SW_SHOW);
  m_pEdit->SetFocus();
}

BOOL CGXRichEditCtrl::StoreEdit() {
  if (!GetModify() || !IsInit()) return TRUE;
  // Taken while the cell is still active. The deactivation that follows makes methods such as
  // UpdateStyleValue use the stored style instead of the window.
  const CString rtf = GetEditRtf();
  SetActive(FALSE);
  if (!m_pGrid->SetValueRange(CGXCellRange(m_nRow, m_nCol), rtf, 0, 0, GX_INVALIDATE)) return FALSE;
  // Reached after the grid has accepted the value; a refusal returns FALSE before the cell's own
  // flag is cleared.
  SetModify(FALSE);
  return TRUE;
}

// Gives text without formatting: from the window during editing, otherwise from the computed value
// by way of PlainText.
BOOL CGXRichEditCtrl::GetCurrentText(CString& str) {
  if (m_bActive && m_pEdit->GetSafeHwnd()) m_pEdit->GetWindowText(str);
  else str = PlainText(m_pGrid->GetComputedValueRowCol(m_nRow, m_nCol));
  return TRUE;
}

void CGXRichEditCtrl::SetCurrentText(const CString& str) {
  Activate(FALSE);
  if (!m_pEdit->GetSafeHwnd()) return;
  m_pEdit->SetWindowText("");
  // Escaped first, so braces and backslashes in the text show as such, and then given the cell's
  // font, since the new RTF carries none.
  StreamInRtf(*m_pEdit, "{\\rtf1 " + GXEscapeRtfText(str) + "}");
  TakeCellFormat(m_pGrid->LookupStyleRowCol(m_nRow, m_nCol));
  // Puts the caret at the end, so that typing goes on behind the text just set.
  m_pEdit->SetSel(-1, -1);
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
}

BOOL CGXRichEditCtrl::GetControlText(CString& str, DWORD, DWORD, LPCTSTR pszValue, const CGXStyle& style) {
  // A value handed in goes before the style's. When the result is empty, str is left untouched and
  // FALSE is returned.
  CString raw = pszValue ? CString(pszValue) : style.GetValue();
  if (raw.IsEmpty()) return FALSE;
  str = PlainText(raw);
  return TRUE;
}

BOOL CGXRichEditCtrl::ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
  if (str.Left(5) == "{\\rtf") return TRUE;
  const CGXStyle style = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  // Cut before it is escaped, since escaping adds characters that the user did not type. The text
  // a{b is stored as {a\{b}, and GXValueToRtf adds the missing header when it is shown.
  str = "{" + GXEscapeRtfText(CutToMaxLength(str, style)) + "}";
  return TRUE;
}

BOOL CGXRichEditCtrl::SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags,
                                     const CGXStyle* pOldStyle) {
  const CGXStyle cell = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  CString value = str;
  // The text is converted in a copy, so the caller's string stays as it was, and a read-only cell
  // is refused before anything is converted.
  if (CellIsReadOnly(cell) || !ConvertControlTextToValue(value, nRow, nCol, &cell)) return FALSE;
  return m_pGrid->SetStyleRange(CGXCellRange(nRow, nCol), &CGXStyle().SetValue(value), 0, 0, nullptr, nFlags, 0);
}

// Lays the text out at the given width without drawing it and returns the height it takes, in
// pixels.
int CGXRichEditCtrl::NeededHeight(CRichEditCtrl& wnd, int nWidth) {
  if (!wnd.GetSafeHwnd()) return 0;
  CClientDC dc(&wnd);
  FORMATRANGE fr = {};
  fr.hdc = fr.hdcTarget = dc.GetSafeHdc();
  // An inch has 1440 twips, so 96 pixels per inch make 15 twips per pixel.
  const int kTwipsPerPixel = 1440 / ScreenPixelsPerInch().cy;
  // The height is far larger than a text needs, so the layout is not cut off; FormatRange then
  // sets the bottom to where the text ends.
  fr.rc = CRect(0, 0, std::max(1, nWidth) * kTwipsPerPixel, 1000000 * kTwipsPerPixel);
  fr.rcPage = fr.rc;
  fr.chrg.cpMin = 0;
  fr.chrg.cpMax = -1;
  wnd.FormatRange(&fr, FALSE);
  // The call without a range frees what the control cached for the device.
  wnd.FormatRange(nullptr, FALSE);
  // Rounds up, so no part of the last line is lost: at 15 twips per pixel, 301 twips give 21
  // pixels.
  return (fr.rc.bottom + kTwipsPerPixel - 1) / kTwipsPerPixel;
}

CSize CGXRichEditCtrl::CalcSize(CDC*, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle*, BOOL) {
  if (style.GetValue().IsEmpty()) return CSize(0, 0);
  // the text area of the cell, or of the covered block it heads, at its
  // present size
  CGXCellRange block(nRow, nCol), covered;
  if (m_pGrid->GetCoveredCellsRowCol(nRow, nCol, covered)) block = covered;
  // The sums are 64-bit, and the cap keeps them within an int before they go into a rectangle.
  CRect area(0, 0, (int)std::min<LONGLONG>(m_pGrid->CalcSumOfColWidths(block.left, block.right), 0x7FFFFFF),
             (int)std::min<LONGLONG>(m_pGrid->CalcSumOfRowHeights(block.top, block.bottom), 0x7FFFFFF));
  const CRect r = GetCellRect(nRow, nCol, &area, &style);
  // OnMeasureResize ignores answers while this flag is set, and a mouse press may have left it on.
  m_bIgnoreResize = FALSE;
  Load(m_wndMeasure, m_sMeasureCache, style.GetValue());
  if (!m_wndMeasure.GetSafeHwnd()) return CSize(0, 0);
  // laid out at the text area's width, the window asks for the height its
  // text needs
  m_wndMeasure.MoveWindow(CRect(r.left + 30000, r.top + 30000, r.right + 30000, r.bottom + 30000), FALSE);
  // The line width is given in twips: 200 pixels at 96 per inch are 3000.
  m_wndMeasure.SetTargetDevice(nullptr, ::MulDiv(std::max(1, r.Width()), 1440, ScreenPixelsPerInch().cx));
  m_wndMeasure.SetEventMask(ENM_REQUESTRESIZE);
  // The starting value is the present text area, so if no answer comes, the cell's present size is
  // returned.
  m_rcRequested = r;
  // Limits OnMeasureResize to the answer asked for here; the window can send the same notification
  // at other times.
  m_bMeasuring = TRUE;
  // shown (inside the hidden edit window, out of its sight) while it asks;
  // the window of a grid without a window stays hidden
  const BOOL child = (m_wndMeasure.GetStyle() & WS_CHILD) != 0;
  if (child) m_wndMeasure.ShowWindow(SW_SHOWNA);
  m_wndMeasure.RequestResize();
  if (child) m_wndMeasure.ShowWindow(SW_HIDE);
  m_bMeasuring = FALSE;
  return AddBorderSize(CSize(m_rcRequested.Width(), m_rcRequested.Height() + 1), style);
}

void CGXRichEditCtrl::OnMeasureResize(NMHDR* pNotifyStruct, LRESULT* pResult) {
  if (m_bMeasuring && !m_bIgnoreResize) m_rcRequested = reinterpret_cast<REQRESIZE*>(pNotifyStruct)->rc;
  if (pResult) *pResult = 0;
}

// Has two ways: an active cell in view is shown by placing the edit window over it, and otherwise
// the text is painted through the drawing window.
void CGXRichEditCtrl::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                           const CGXStyle* pStandardStyle) {
  (void)pStandardStyle;
  DrawBackground(pDC, rect, style);
  CRect r = GetCellRect(nRow, nCol, &rect, &style);
  CString value = style.GetValue();
  // Printing takes the painted way even for the active cell, as a window cannot appear on paper.
  if (m_bActive && IsInitAt(nRow, nCol) && !pDC->IsPrinting() && m_pEdit->GetSafeHwnd()) {
    SetEditColors(style, FALSE);
    if (!IsUnderFrozenPanes(nRow, nCol, r)) {
      CRect now;
      m_pEdit->GetWindowRect(now);
      m_pGrid->GridWnd()->ScreenToClient(now);
      // Moved when its place has changed and not at each drawing, which would repaint it
      // needlessly.
      if (now != r) m_pEdit->MoveWindow(r, TRUE);
      if (!m_pEdit->IsWindowVisible()) {
        m_pEdit->ShowWindow(SW_SHOW);
        // made active by the grid rather than through Activate: the
        // window takes the focus the grid has
        CWnd* grid = m_pGrid->GridWnd();
        if (grid && ::GetFocus() == grid->GetSafeHwnd()) m_pEdit->SetFocus();
      }
      return;
    }
    // the cell lies partly under the frozen rows or columns: the window
    // would cover them, so the text being edited is drawn, clipped to the
    // grid's own picture, until the cell is in view again
    Hide();
    // The edited text is not stored yet, so the style's value would show an older state.
    value = GetEditRtf();
  }
  if (r.Width() <= 1 || r.Height() <= 1 || value.IsEmpty()) return;
  Load(m_wndDraw, m_sDrawCache, value);
  if (!m_wndDraw.GetSafeHwnd()) return;
  int saved = pDC->SaveDC();
  // Set before the text rectangle is made two units taller below, so the extra height takes part
  // in the layout but nothing is painted outside the cell.
  pDC->IntersectClipRect(r);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(style.Has(CGXStyle::incTextColor) ? style.GetTextColor() : RGB(0, 0, 0));
  // the cell in device pixels and the device's pixels per inch: a printer
  // whose units the grid made screen pixels lays the text out at its own
  // resolution, so a printed cell holds what the screen shows
  CRect dr(r.left, r.top, r.right, r.bottom + 2);
  pDC->LPtoDP(&dr);
  CSize ppi(std::max(1, pDC->GetDeviceCaps(LOGPIXELSX)), std::max(1, pDC->GetDeviceCaps(LOGPIXELSY)));
  // The rectangle is in device pixels by now, so the mapping and both origins must be reset, or
  // the text would be shifted or scaled twice.
  pDC->SetMapMode(MM_TEXT);
  pDC->SetViewportOrg(0, 0);
  pDC->SetWindowOrg(0, 0);
  FORMATRANGE fr = {};
  fr.hdc = fr.hdcTarget = pDC->GetSafeHdc();
  // Converted to twips at the device's own resolution: 192 pixels at 96 per inch and 1200 at 600
  // per inch both become 2880.
  fr.rc = CRect(::MulDiv(dr.left, 1440, ppi.cx), ::MulDiv(dr.top, 1440, ppi.cy), ::MulDiv(dr.right, 1440, ppi.cx),
                ::MulDiv(dr.bottom, 1440, ppi.cy));
  fr.rcPage = fr.rc;
  fr.chrg.cpMin = 0;
  fr.chrg.cpMax = -1;
  m_wndDraw.FormatRange(&fr, TRUE);
  m_wndDraw.FormatRange(nullptr, FALSE);
  // Undoes the clipping, the mapping and the text colour in one step.
  pDC->RestoreDC(saved);
}

// ---- keys ---------------------------------------------------------------------------------------

BOOL CGXRichEditCtrl::OnRequestResize() {
  // Works just for an active current cell whose style asked for automatic size, and not while a
  // resize is under way or paused.
  if (!m_bActive || m_bIgnoreResize || !m_bAutoGrowRow || !IsInit()) return FALSE;
  if (!m_pGrid->IsCurrentCell(m_nRow, m_nCol)) return FALSE;
  // Changing the row height and moving the window below can lead back here; the flag ends such a
  // nested call at once.
  m_bIgnoreResize = TRUE;
  CRect r = GetCellRect(m_nRow, m_nCol);
  const CGXStyle style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  int needed = AddBorderSize(CSize(r.Width(), NeededHeight(*m_pEdit, r.Width())), style).cy + 1;
  int current = m_pGrid->GetRowHeight(m_nRow);
  CRect grid = m_pGrid->GetGridRect();
  // the row may fill the grid below the rows that never scroll away: the
  // headers and frozen rows (those above it, for a frozen row)
  const DWORD frozen = m_pGrid->GetFrozenRows();
  // With two frozen rows, row 5 has rows 0 to 2 fixed above it, while row 2 has just rows 0 and 1.
  const DWORD lastFixed = m_nRow == 0 ? 0 : m_nRow <= frozen ? m_nRow - 1 : frozen;
  // (measured no further than the grid's height: frozen rows may fill many windows)
  const int fixed =
      m_nRow == 0 ? 0
                  : (int)std::min<LONGLONG>(m_pGrid->CalcSumOfRowHeights(0, lastFixed, grid.Height()), grid.Height());
  // In a grid 400 pixels high with 40 fixed, the row may grow to 359; a text that needs 500 gets
  // those 359.
  int limit = std::max(0, grid.Height() - fixed - 1);
  int target = current;
  // Growing is cut at the limit. Shrinking needs m_bShrinkRow and stops at the height the row had
  // at Init: from 60 with a start of 20, a need of 30 gives 30 and a need of 12 gives 20.
  if (needed > current) target = std::min(needed, limit);
  else if (m_bShrinkRow && std::max(needed, m_nInitialRowHeight) < current)
    target = std::max(needed, m_nInitialRowHeight);
  if (target != current && target > 0) {
    m_pGrid->SetRowHeight(m_nRow, m_nRow, target);
    m_pGrid->ScrollCellInView(m_nRow, m_nCol);
    // Read again, because the new height and the scrolling may both have moved the cell.
    CRect nr = GetCellRect(m_nRow, m_nCol);
    m_pEdit->MoveWindow(nr, TRUE);
  }
  m_bIgnoreResize = FALSE;
  return TRUE;
}

// Decides whether a key belongs to the text or to the grid. TRUE means the grid has had it and the
// window must leave it alone.
BOOL CGXRichEditCtrl::OnEditKey(UINT nChar) {
  bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  long start = 0, end = 0;
  m_pEdit->GetSel(start, end);
  bool toGrid = false;
  switch (nChar) {
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE: toGrid = true; break;
    // Enter stays in the window when it can start a new line there or when Ctrl is held.
    case VK_RETURN: toGrid = !ctrl && !(m_pEdit->GetStyle() & ES_WANTRETURN); break;
    case VK_LEFT: toGrid = !ctrl && start == 0 && end == 0; break;
    case VK_UP: toGrid = !ctrl && m_pEdit->LineFromChar(start) == 0; break;
    case VK_RIGHT: toGrid = !ctrl && end >= m_pEdit->GetTextLength(); break;
    case VK_DOWN: toGrid = !ctrl && m_pEdit->LineFromChar(end) + 1 >= m_pEdit->GetLineCount(); break;
    case 'C':
    case 'V':
    case 'X': toGrid = ctrl; break;  // the cell's clipboard
    case VK_INSERT: toGrid = ctrl || ::GetKeyState(VK_SHIFT) < 0; break;
    // Shift+Delete cuts a selection through the cell's clipboard; without a selection the window
    // gets the key.
    case VK_DELETE: toGrid = ::GetKeyState(VK_SHIFT) < 0 && start != end; break;
    // The range covers the 24 function keys.
    default: toGrid = nChar >= VK_F1 && nChar <= VK_F1 + 23; break;
  }
  if (!toGrid) return FALSE;
  m_pGrid->ProcessKeys(m_pEdit.get(), WM_KEYDOWN, nChar, 1, 0);
  return TRUE;
}

BOOL CGXRichEditCtrl::ProcessKeys(CWnd*, UINT nMessage, UINT nChar, UINT, UINT) {
  if (!IsInit()) return FALSE;
  bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  if (nMessage == WM_KEYDOWN && ((ctrl && (nChar == 'V' || nChar == 'C' || nChar == 'X' || nChar == VK_INSERT)) ||
                                 (shift && (nChar == VK_INSERT || nChar == VK_DELETE)))) {
    // An inactive cell takes a paste just when the clipboard offers rich text. Plain text then
    // falls through to the FALSE below, so the key is left to the caller.
    const BOOL paste = nChar == 'V' || (shift && nChar == VK_INSERT);
    // the active cell's own clipboard, and rich text into the current cell
    if (paste && (m_bActive || ::IsClipboardFormatAvailable(GetRtfFormat()))) return Paste() || m_bActive;
    if (!m_bActive) return FALSE;
    // What remains after pasting is cutting with X or Shift+Delete and copying with C or
    // Ctrl+Insert.
    if (nChar == 'X' || nChar == VK_DELETE) Cut();
    else Copy();
    return TRUE;
  }
  if (nMessage == WM_KEYDOWN) {
    if (m_bActive) {
      if (nChar != VK_ESCAPE || !OnCancelEditing()) return FALSE;
      // Cleared before the cell becomes inactive, so the abandoned text does not count as a change
      // and StoreEdit would skip it.
      SetModify(FALSE);
      SetActive(FALSE);
      Hide();
      OnCanceledEditing();
      Refresh();
      return TRUE;
    }
    if (ctrl) return FALSE;
    if (nChar == VK_HOME || nChar == VK_END) {
      // A refused start still returns TRUE, so the key counts as handled and has no second effect.
      if (!OnStartEditing()) return TRUE;
      Activate(FALSE);
      // Home puts the caret at the start and End behind the last character.
      if (m_pEdit->GetSafeHwnd()) m_pEdit->SetSel(nChar == VK_HOME ? 0 : -1, nChar == VK_HOME ? 0 : -1);
      return TRUE;
    }
    if (nChar == VK_DELETE && !shift) {
      if (IsReadOnly() || !OnDeleteCell() || !OnStartEditing()) return TRUE;
      Activate(FALSE);
      SetCurrentText("");
      return TRUE;
    }
    return FALSE;
  }
  if (nMessage == WM_CHAR && !m_bActive) {
    if (nChar < 32 || nChar == 127 || ctrl) return FALSE;
    // a UTF-8 character arrives byte by byte: it starts editing whole
    CString typed((char)nChar, 1);
    // Zero or less means that the character is not complete yet; the byte is taken and editing
    // waits for the rest.
    if (nChar >= 0x80 && nChar <= 0xFF && ExtractDbcsChar((BYTE)nChar, typed) <= 0) return TRUE;
    if (IsReadOnly()) {
      ::MessageBeep((UINT)-1);
      return TRUE;
    }
    if (!OnStartEditing()) return TRUE;
    // The typed character replaces the old value as a whole, as the window's text is cleared
    // before it goes in.
    SetCurrentText(typed);
    OnRequestResize();
    return TRUE;
  }
  if (nMessage == WM_CHAR && nChar >= 32 && nChar != 127 && !ctrl && m_pEdit->GetSafeHwnd()) {
    // typed while the grid had the keys (the rest of a text queued before
    // the cell started editing): the editing window takes it
    m_pEdit->SendMessage(WM_CHAR, nChar, 1);
    return TRUE;
  }
  return FALSE;
}

BOOL CGXRichEditCtrl::OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) {
  CGXGridParam* p = m_pGrid->GetParam();
  // Clicks activate the cell when the grid's flags say so, and not at the end of a drag that
  // selected cells.
  if (!IsInit() || !p || !(p->GetActivateCellFlags() & GX_ACTIVATE_CLICKS) || (nHitState & GX_HITSTATE_SELECTING))
    return CGXStatic::OnLButtonUp(nFlags, pt, nHitState);
  if (!m_bActive && !OnStartEditing()) return FALSE;
  Activate(FALSE);
  Refresh();
  if (CGXStatic::OnLButtonUp(nFlags, pt, nHitState) || !m_bActive || !m_pEdit->GetSafeHwnd()) return TRUE;
  // Any old selection is dropped first, so that the repeated click sets a caret instead of
  // starting a drag of selected text.
  m_pEdit->SetSel(0, 0);
  m_pGrid->UpdateWindow();
  const CRect r = GetCellRect(m_nRow, m_nCol);
  // The window fills the cell's text area, so taking off its corner gives window coordinates: a
  // click at 110, 45 with the corner at 100, 40 lands at 10, 5.
  const LPARAM at = MAKELPARAM(pt.x - r.left, pt.y - r.top);
  m_pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  m_pEdit->SendMessage(WM_LBUTTONUP, 0, at);
  return TRUE;
}

BOOL CGXRichEditCtrl::OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) {
  // Decided before the base class runs, because its handler may change the active state.
  BOOL taken = !m_bActive && GXDblClickActivates(m_pGrid) && OnStartEditing();
  if (taken) Activate(FALSE);
  return CGXStatic::OnLButtonDblClk(nFlags, pt, nHitState) || taken;
}

// ---- find and replace ----------------------------------------------------------------------

namespace {
// The next occurrence of find in a window from a position: its range, or
// cpMin -1.
CHARRANGE FindIn(const CRichEditCtrl& wnd, const CString& find, BOOL bCase, long from) {
  FINDTEXTEX ft = {};
  ft.chrg.cpMin = from;
  ft.chrg.cpMax = -1;
  ft.lpstrText = find;
  // A miss is reported through cpMin alone, so callers test that field and nothing else.
  if (wnd.FindText(FR_DOWN | (bCase ? FR_MATCHCASE : 0), &ft) < 0) ft.chrgText.cpMin = -1;
  return ft.chrgText;
}
}  // namespace

BOOL CGXRichEditCtrl::FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos,
                               BOOL bSelect) {
  const CString find = state.m_strFind;
  if (find.IsEmpty()) return FALSE;
  if (IsInitAt(nRow, nCol) && m_bActive && m_pEdit->GetSafeHwnd()) {
    long s = 0, e = 0;
    m_pEdit->GetSel(s, e);
    // going on from a hit: one character further
    CHARRANGE hit = FindIn(*m_pEdit, find, state.m_bCase, s + (!bCurrentPos && e != s ? 1 : 0));
    if (hit.cpMin < 0) return FALSE;
    if (bSelect) {
      m_pGrid->ScrollCellInView(nRow, nCol, GX_UPDATENOW);
      m_pEdit->SetSel(hit);
    }
    return TRUE;
  }
  if (!CreateControlWindows()) return FALSE;
  // A cell that is not being edited is searched in the converting window, so looking through many
  // cells does not start editing in them.
  Load(m_wndConvert, m_sConvertCache, m_pGrid->LookupStyleRowCol(nRow, nCol).GetValue());
  CHARRANGE hit = FindIn(m_wndConvert, find, state.m_bCase, 0);
  if (hit.cpMin < 0) return FALSE;
  // Going to the cell comes first, since it can bind the control to it, and IsInitAt is tested
  // afterwards. The hit found in the converting window fits the edit window, as both show the same
  // value.
  if (bSelect && GXGoToFoundCell(m_pGrid, nRow, nCol) && IsInitAt(nRow, nCol) && !IsReadOnly() &&
      (m_bActive || OnStartEditing())) {
    Activate(FALSE);
    if (m_bActive) m_pEdit->SetSel(hit);
  }
  return TRUE;
}

BOOL CGXRichEditCtrl::ReplaceSel(LPCTSTR pszText) {
  if (!IsInit() || !m_bActive || !m_pEdit->GetSafeHwnd()) return CGXStatic::ReplaceSel(pszText);
  if (IsReadOnly()) return FALSE;
  m_pEdit->ReplaceSel(pszText ? pszText : "", TRUE);
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  return TRUE;
}

// Returns TRUE when the text was found, even if replacing changed nothing. During editing it
// starts at the selection, and otherwise at the beginning.
BOOL CGXRichEditCtrl::ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) {
  const CString find = state.m_strFind, repl = state.m_strReplace;
  if (find.IsEmpty()) return FALSE;
  const CGXStyle style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  if (CellIsReadOnly(style) || !CreateControlWindows()) return FALSE;
  const BOOL editing = IsInitAt(nRow, nCol) && m_bActive && m_pEdit->GetSafeHwnd();
  // Both cases share the loop below; they differ in which window is searched and in how the result
  // is stored.
  CRichEditCtrl& wnd = editing ? static_cast<CRichEditCtrl&>(*m_pEdit) : m_wndConvert;
  long from = 0, end = 0;
  if (editing) m_pEdit->GetSel(from, end);
  else Load(m_wndConvert, m_sConvertCache, style.GetValue());
  const CString before = StreamOutRtf(wnd);
  // each occurrence replaced where it stands, the search going on behind
  // the replacement as the window holds it (a line break in it may take
  // another number of characters there), so the formatting around it stays
  int count = 0;
  for (CHARRANGE hit = FindIn(wnd, find, state.m_bCase, from); hit.cpMin >= 0;
       hit = FindIn(wnd, find, state.m_bCase, hit.cpMax), ++count) {
    wnd.SetSel(hit);
    wnd.ReplaceSel(repl, FALSE);
    // After the replacement the caret stands behind the new text, and the search goes on from
    // there. Replacing a with aa therefore ends, as the new letters are not searched again.
    wnd.GetSel(hit);
  }
  if (!count) return FALSE;
  // found, and the text and its formatting as they were: nothing stored
  if (StreamOutRtf(wnd) == before) return TRUE;
  if (editing) {
    SetModify(TRUE);
    return Store();
  }
  CString value = StreamOutRtf(m_wndConvert);
  // The window no longer holds the value named in the cache, so the next Load must stream in
  // afresh.
  m_sConvertCache.Empty();
  return m_pGrid->SetValueRange(CGXCellRange(nRow, nCol), value, 0, GX_UPDATENOW);
}

// ---- formats from styles ----------------------------------------------------------------------

void CGXRichEditCtrl::StyleToFormat(PARAFORMAT& pf, CHARFORMAT& cf, const CGXStyle* pStyle) {
  // Cleared in full and not field by field, which SetActive needs for its byte comparison. The
  // masks start at 0, so a null style gives two formats that change nothing.
  std::memset(&pf, 0, sizeof pf);
  std::memset(&cf, 0, sizeof cf);
  pf.cbSize = sizeof pf;
  cf.cbSize = sizeof cf;
  if (!pStyle) return;
  if (pStyle->Has(CGXStyle::incHorzAlign)) {
    UINT a = pStyle->GetHorizontalAlignment();
    pf.dwMask |= PFM_ALIGNMENT;
    // Left is what remains, since DT_LEFT is 0 and cannot be tested as a bit.
    pf.wAlignment = (a & DT_RIGHT) ? PFA_RIGHT : (a & DT_CENTER) ? PFA_CENTER : PFA_LEFT;
  }
  if (pStyle->Has(CGXStyle::incFont)) {
    const CGXFont& f = pStyle->GetFont();
    if (f.GetIncludeWeight()) {
      // The mask says that the style has an opinion and the effect says which: the mask without
      // the effect turns bold off, and neither leaves the text's own weight.
      cf.dwMask |= CFM_BOLD;
      if (f.GetBold()) cf.dwEffects |= CFE_BOLD;
    }
    if (f.GetIncludeItalic()) {
      cf.dwMask |= CFM_ITALIC;
      if (f.GetItalic()) cf.dwEffects |= CFE_ITALIC;
    }
    if (f.GetIncludeStrikeOut()) {
      cf.dwMask |= CFM_STRIKEOUT;
      if (f.GetStrikeOut()) cf.dwEffects |= CFE_STRIKEOUT;
    }
    if (f.GetIncludeUnderline()) {
      cf.dwMask |= CFM_UNDERLINE;
      if (f.GetUnderline()) cf.dwEffects |= CFE_UNDERLINE;
    }
    if (f.GetIncludeFaceName()) {
      cf.dwMask |= CFM_FACE;
      lstrcpyn(cf.szFaceName, f.GetFaceName(), (int)sizeof cf.szFaceName);
    }
    if (f.GetIncludeSize()) {
      cf.dwMask |= CFM_SIZE;
      // Points become twips, 20 to the point: size 10 gives 200.
      cf.yHeight = (LONG)(f.GetSize() * 20);
    }
    LOGFONT lf{};
    f.GetLogFontInto(lf);
    // These two fields set no mask bit, so a font with nothing else included still counts as no
    // format in StoreStyle.
    cf.bCharSet = lf.lfCharSet;
    cf.bPitchAndFamily = lf.lfPitchAndFamily;
  }
  if (pStyle->Has(CGXStyle::incTextColor)) {
    cf.dwMask |= CFM_COLOR;
    cf.crTextColor = pStyle->GetTextColor();
  }
}

// The way back from StyleToFormat. It takes over just what the masks name; in a selection of mixed
// formatting the rich edit leaves out the bits that differ, and those attributes stay as they are
// in the style.
void CGXRichEditCtrl::FormatToStyle(const PARAFORMAT& pf, const CHARFORMAT& cf, CGXStyle& style) {
  if (pf.dwMask & PFM_ALIGNMENT)
    style.SetHorizontalAlignment(pf.wAlignment == PFA_RIGHT    ? DT_RIGHT
                                 : pf.wAlignment == PFA_CENTER ? DT_CENTER
                                                               : DT_LEFT);
  CGXFont font;
  BOOL anyFont = FALSE;
  if (cf.dwMask & CFM_BOLD) font.SetBold((cf.dwEffects & CFE_BOLD) != 0), anyFont = TRUE;
  if (cf.dwMask & CFM_ITALIC) font.SetItalic((cf.dwEffects & CFE_ITALIC) != 0), anyFont = TRUE;
  if (cf.dwMask & CFM_STRIKEOUT) font.SetStrikeOut((cf.dwEffects & CFE_STRIKEOUT) != 0), anyFont = TRUE;
  if (cf.dwMask & CFM_UNDERLINE) font.SetUnderline((cf.dwEffects & CFE_UNDERLINE) != 0), anyFont = TRUE;
  if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0]) {
    // One byte longer than the source and filled with zeros, so a name that fills the whole field
    // is still terminated.
    char face[sizeof cf.szFaceName + 1] = {};
    std::memcpy(face, cf.szFaceName, sizeof cf.szFaceName);
    font.SetFaceName(face);
    anyFont = TRUE;
  }
  // Whole points are kept: 210 twips give size 10, and anything below 20 is ignored, as it would
  // give size 0.
  if ((cf.dwMask & CFM_SIZE) && cf.yHeight / 20 > 0) font.SetSize(cf.yHeight / 20), anyFont = TRUE;
  // An empty font is not set, so a format without font information does not mark the style as
  // having one.
  if (anyFont) style.SetFont(font);
  if (cf.dwMask & CFM_COLOR) style.SetTextColor(cf.crTextColor);
}

BOOL CGXRichEditCtrl::GetValue(CString& str) {
  if (!IsInit()) return FALSE;
  if (m_bActive && m_pEdit->GetSafeHwnd()) {
    str = GetEditRtf();
    return TRUE;
  }
  return CGXStatic::GetValue(str);
}

// Adds the formats of the text to the style: those of the selection while the cell is edited,
// otherwise those shared by the whole text. An inactive cell without a value leaves the style
// untouched.
BOOL CGXRichEditCtrl::UpdateStyleValue(DWORD nRow, DWORD nCol, CGXStyle& style) {
  PARAFORMAT pf;
  CHARFORMAT cf;
  std::memset(&pf, 0, sizeof pf);
  std::memset(&cf, 0, sizeof cf);
  pf.cbSize = sizeof pf;
  cf.cbSize = sizeof cf;
  if (IsInitAt(nRow, nCol) && m_bActive && m_pGrid->IsCurrentCell(nRow, nCol) && m_pEdit->GetSafeHwnd()) {
    style.SetValue(GetEditRtf());
    m_pEdit->GetSelectionCharFormat(cf);
    m_pEdit->GetParaFormat(pf);
  } else {
    const CString value = style.Has(CGXStyle::incValue) ? style.GetValue() : CString();
    if (value.IsEmpty()) return FALSE;
    Load(m_wndFormat, m_sFormatCache, value);
    if (!m_wndFormat.GetSafeHwnd()) return FALSE;
    // The formats are read from the selection, so the whole text must be selected first.
    m_wndFormat.SetSel(0, -1);
    m_wndFormat.GetSelectionCharFormat(cf);
    m_wndFormat.GetParaFormat(pf);
  }
  FormatToStyle(pf, cf, style);
  return pf.dwMask != 0 || cf.dwMask != 0;
}

BOOL CGXRichEditCtrl::StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                                 const CGXStyle* pOldStyle) {
  PARAFORMAT pf;
  CHARFORMAT cf;
  StyleToFormat(pf, cf, pStyle);
  // Nothing has to go into the text here: there is no style, it carries no alignment, font or
  // colour, or the mode is 2 or 4. The style is stored as it came.
  if (!pStyle || mt == 2 || mt == 4 || (!pf.dwMask && !cf.dwMask))
    return CGXStatic::StoreStyle(nRow, nCol, pStyle, mt, nType, pOldStyle);
  CGXStyle clone(*pStyle);
  // These three go into the text itself, so they are taken out of the copy and not stored a second
  // time in the cell.
  clone.SetIncludeBit(CGXStyle::incHorzAlign, FALSE);
  clone.SetIncludeBit(CGXStyle::incTextColor, FALSE);
  clone.SetIncludeBit(CGXStyle::incFont, FALSE);
  // During editing the formats go to the selection and count as a change of the text. They reach
  // the grid's value when the edit is stored.
  if (m_bActive && IsInitAt(nRow, nCol) && !pStyle->Has(CGXStyle::incValue) && m_pEdit->GetSafeHwnd()) {
    if (cf.dwMask) m_pEdit->SetSelectionCharFormat(cf);
    if (pf.dwMask) m_pEdit->SetParaFormat(pf);
    SetModify(TRUE);
    m_pGrid->OnModifyCell(nRow, nCol);
  } else {
    // The new value comes first, then that of the old style, and the grid is asked last.
    CString value = pStyle->Has(CGXStyle::incValue) ? pStyle->GetValue()
                    : pOldStyle                     ? pOldStyle->GetValue()
                                                    : m_pGrid->GetComputedValueRowCol(nRow, nCol);
    Load(m_wndConvert, m_sConvertCache, value);
    if (m_wndConvert.GetSafeHwnd()) {
      m_wndConvert.SetSel(0, -1);
      if (cf.dwMask) m_wndConvert.SetSelectionCharFormat(cf);
      if (pf.dwMask) m_wndConvert.SetParaFormat(pf);
      m_sConvertCache.Empty();  // the window holds the formatted text now
      clone.SetValue(StreamOutRtf(m_wndConvert));
    }
  }
  return CGXStatic::StoreStyle(nRow, nCol, &clone, mt, nType, pOldStyle);
}

// ---- clipboard ----------------------------------------------------------------------------------

UINT CGXRichEditCtrl::GetRtfFormat() {
  // The system gives the same number for the same name to every program, so registering it once
  // per process is enough.
  static UINT format = ::RegisterClipboardFormat("Rich Text Format");
  return format;
}

BOOL CGXRichEditCtrl::CanPaste() {
  if (!IsInit() || IsReadOnly()) return FALSE;
  if (::IsClipboardFormatAvailable(GetRtfFormat())) return TRUE;
  // Plain text is accepted just into an active cell; CF_OEMTEXT is a second chance when there is
  // no CF_TEXT.
  return m_bActive && (::IsClipboardFormatAvailable(CF_TEXT) || ::IsClipboardFormatAvailable(CF_OEMTEXT));
}

BOOL CGXRichEditCtrl::Paste() {
  if (!CanPaste()) return FALSE;
  CString rtf, text;
  // Rich text goes before plain text, which is read just when this fails.
  BOOL haveRtf = GXGetClipboardText(nullptr, GetRtfFormat(), rtf);
  if (!haveRtf &&
      !(m_bActive && (GXGetClipboardText(nullptr, CF_TEXT, text) || GXGetClipboardText(nullptr, CF_OEMTEXT, text))))
    return FALSE;
  // Remembered so that a failed paste can put back the state it found.
  const BOOL wasActive = m_bActive;
  if (!m_bActive) {
    if (!OnStartEditing()) return FALSE;
    Activate(TRUE);  // the whole text is replaced
  }
  if (!m_pEdit->GetSafeHwnd()) return FALSE;
  // Holds back resizing while the text goes in; the one call to OnRequestResize below then
  // measures the finished text.
  m_bIgnoreResize = TRUE;
  BOOL ok = TRUE;
  // With the selection flag the incoming text replaces what is selected instead of the whole
  // contents.
  if (haveRtf) ok = StreamInRtf(*m_pEdit, rtf, SFF_SELECTION);
  else m_pEdit->ReplaceSel(GXPastedText(text), TRUE);
  m_bIgnoreResize = FALSE;
  if (!ok) {
    // no rich text after all: nothing changed
    if (!wasActive) {
      SetActive(FALSE);
      Hide();
    }
    return FALSE;
  }
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  OnRequestResize();
  Refresh();
  return TRUE;
}

BOOL CGXRichEditCtrl::Copy() {
  if (!IsInit() || !m_pGrid->IsCurrentCell(m_nRow, m_nCol)) return FALSE;
  // An inactive cell is copied as a cell by the grid, not as text from the window.
  if (!m_bActive || !m_pEdit->GetSafeHwnd()) return m_pGrid->CopyRange(CGXCellRange(m_nRow, m_nCol));
  long a = 0, b = 0;
  m_pEdit->GetSel(a, b);
  if (a == b) return FALSE;  // nothing selected: the clipboard stays
  // the selection as text and as rich text, so it pastes with its formatting
  std::string out;
  EDITSTREAM es = {};
  es.dwCookie = (DWORD_PTR)&out;
  es.pfnCallback = WriteString;
  // Limited to the selection by the flag, which StreamOutRtf does not pass; hence the separate
  // stream here.
  m_pEdit->StreamOut(SF_RTF | SFF_SELECTION, es);
  CString rtf(out.c_str(), (int)out.size());
  return GXSetClipboardText(nullptr, m_pEdit->GetSelText(), CF_TEXT, &rtf, GetRtfFormat());
}

BOOL CGXRichEditCtrl::Cut() {
  if (!IsInit() || IsReadOnly() || !m_pGrid->IsCurrentCell(m_nRow, m_nCol)) return FALSE;
  if (!m_bActive || !m_pEdit->GetSafeHwnd()) return m_pGrid->CutRange(CGXCellRange(m_nRow, m_nCol));
  // The text is removed after a successful copy, so with nothing selected or a clipboard that
  // refuses, nothing is lost.
  if (!Copy()) return FALSE;
  // Can be undone in the window, as the second argument asks.
  m_pEdit->ReplaceSel("", TRUE);
  SetModify(TRUE);
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  // The text has become shorter, so the row may shrink if the cell allows it.
  OnRequestResize();
  return TRUE;
}
