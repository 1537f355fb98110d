// The date-time cell.
#include <platform/cnumber.h>
#include <grid/datetime_cell.h>
#include <grid/gxcore.h>
#include <grid/gxcellclip.h>
#include <grid/gxstate.h>
#include <platform/clipboard.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include "cell_find.h"
#include "cell_keys.h"
#include "sheet_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CGXDateTimeCtrl, CGXStatic)

namespace {

constexpr double kMinDate = -657434.0;  // 1 January 100
constexpr double kMaxDate = 2958465.0;  // 31 December 9999

CString Attr(const CGXStyle& style, WORD id) {
  if (!style.GetIncludeUserAttribute(id)) return CString();
  return style.GetUserAttribute(id).GetValue();
}

// A whole text that is one finite number.
bool ParseNumber(const CString& text, double& out) {
  CString t = text;
  t.Trim();
  if (t.IsEmpty()) return false;
  char* end = nullptr;
  out = quilex::CStrtod(t, &end);
  return end && *end == 0 && std::isfinite(out);
}

int AttrInt(const CGXStyle& style, WORD id, int def) {
  CString v = Attr(style, id);
  double d;
  if (!ParseNumber(v, d) || d < INT_MIN || d > INT_MAX) return def;
  return (int)d;
}

}  // namespace

// ---- editor -------------------------------------------------------------------------------------

BOOL CGXDateTimeCellEditor::OnChanging(const COleDateTime&) {
  if (m_pCell->IsReadOnly()) return FALSE;
  m_pCell->OnEditorChanging();
  return TRUE;
}

void CGXDateTimeCellEditor::OnChanged() { m_pCell->OnEditorChanged(); }

LRESULT CGXDateTimeCellEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      m_pCell->PaintEditor(&dc);
      return 0;
    }
    case WM_KEYUP: {
      // a key released after a change tells the grid again that the cell
      // is being edited
      if (GXCellWindowKey(m_pCell->Grid(), this, message, wParam, lParam)) return 0;
      LRESULT r = CGXBDateTimeCtrl::WindowProc(message, wParam, lParam);
      m_pCell->NotifyModified();
      return r;
    }
    case WM_LBUTTONUP: {
      // the spin or calendar button under the mouse ends its press; the
      // grid keeps the cell while the focus moves
      CGXGridCore* g = m_pCell->Grid();
      const BOOL lock = g->m_bIgnoreFocus;
      g->m_bIgnoreFocus = TRUE;
      LRESULT r = CGXBDateTimeCtrl::WindowProc(message, wParam, lParam);
      g->m_bIgnoreFocus = lock;
      m_pCell->NotifyModified();
      return r;
    }
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
    case WM_SYSKEYUP:
      if (GXCellWindowKey(m_pCell->Grid(), this, message, wParam, lParam)) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      CRect wr;
      GetWindowRect(&wr);
      pt.Offset(wr.TopLeft());
      m_pCell->Grid()->GridWnd()->ScreenToClient(&pt);
      m_pCell->PressAt((UINT)wParam, pt);
      return 0;
    }
    case WM_KILLFOCUS: {
      LRESULT r = CGXBDateTimeCtrl::WindowProc(message, wParam, lParam);
      m_pCell->NotifyGridKillFocus(CWnd::FromHandle((HWND)wParam));
      return r;
    }
    default: break;
  }
  return CGXBDateTimeCtrl::WindowProc(message, wParam, lParam);
}

void CGXDateTimeCellEditor::OnCalendarClosed() {
  // the keys go back to the shown editor, else to the grid
  CGXGridCore* g = m_pCell->Grid();
  if (GetSafeHwnd() && IsWindowVisible()) SetFocus();
  else if (g && g->GridWnd() && g->GridWnd()->GetSafeHwnd()) g->GridWnd()->SetFocus();
  GXGetAppData()->m_bPopupActive = FALSE;
}

// ---- cell ---------------------------------------------------------------------------------------

CGXDateTimeCtrl::CGXDateTimeCtrl(CGXGridCore* pGrid, UINT nID)
    : CGXStatic(pGrid), m_nID(nID), m_pEditor(std::make_unique<CGXDateTimeCellEditor>(this)) {
  m_dwButtons = nID == GX_IDS_CTRL_DATETIMENOCAL ? GXDT_DTS_UPDOWN : (GXDT_DTS_CALENDAR | GXDT_DTS_UPDOWN);
  m_pEditor->BuildGadgets(m_dwButtons);
  m_wndConvert.BuildGadgets(0);
  m_bRedrawWhenCurrent = TRUE;
}

CGXDateTimeCtrl::~CGXDateTimeCtrl() = default;

BOOL CGXDateTimeCtrl::ApplyFormat(CGXBDateTimeCtrl& wnd, const CGXStyle& style) {
  CString type = Attr(style, GX_IDS_UA_DATEFORMATTYPE), custom = Attr(style, GX_IDS_UA_CUSTOMFORMAT);
  double t = 0;
  bool hasType = ParseNumber(type, t) && t >= 0;
  int n = hasType ? (int)std::min(t, 4.0) : -1;
  if (n == 3 || (!hasType && !custom.IsEmpty())) wnd.SetCustomFormat(custom);
  else wnd.SetFormatType(hasType ? n : 1);
  int shown = wnd.GetFormatType();
  return (shown > 0 && shown != 3) || wnd.HasDateFields();
}

BOOL CGXDateTimeCtrl::ReadValueText(const CString& text, const CGXStyle& style, COleDateTime& value) const {
  BOOL numbersOnly = AttrInt(style, GX_IDS_UA_DATENUMBERSONLY, 0) != 0;
  // a plain number is never a date text: the stored form is read at once
  double d = 0;
  bool number = ParseNumber(text, d);
  if (!numbersOnly && !number) {
    COleDateTime parsed;
    CString t = text;
    t.Trim();
    if (!t.IsEmpty() && parsed.ParseDateTime(t) && parsed.GetStatus() == COleDateTime::valid) {
      value = parsed;
      return TRUE;
    }
  }
  // numbers only: a text counts by its leading number ("3/1/2024" is 3)
  if (!number && numbersOnly) {
    char* end = nullptr;
    const char* p = text;
    d = quilex::CStrtod(p, &end);
    number = end != p && std::isfinite(d);
  }
  if (number && d != 0 && d >= kMinDate && d <= kMaxDate + 1 - 1e-9) {
    COleDateTime v(d);
    if (v.GetStatus() == COleDateTime::valid) {
      value = v;
      return TRUE;
    }
  }
  return FALSE;
}

CString CGXDateTimeCtrl::GetValueText(const COleDateTime& value) const {
  if (!m_bValueTextMode) return value.Format();
  CString s;
  s.Format("%.*g", std::clamp(m_nPrecision, 13, 15), (double)value.m_dt);
  return s;
}

BOOL CGXDateTimeCtrl::LoadInto(CGXCaptiveDateTimeCtrl& wnd, const CString& value, const CGXStyle& style) const {
  ApplyFormat(wnd, style);
  COleDateTime v;
  if (value.IsEmpty() || !ReadValueText(value, style, v)) return FALSE;
  wnd.SetDateTimeValue(v);
  return TRUE;
}

void CGXDateTimeCtrl::Init(DWORD nRow, DWORD nCol) {
  CGXStatic::Init(nRow, nCol);
  const CGXStyle style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  CGXDateTimeCellEditor& ed = *m_pEditor;
  ed.m_nNoEditMask = AttrInt(style, GX_IDS_UA_DATENOEDIT, 0);
  m_bDateFormat = ApplyFormat(ed, style);
  m_strFormatKey = FormatKey(style);
  m_bNumbersOnly = AttrInt(style, GX_IDS_UA_DATENUMBERSONLY, 0) != 0;
  COleDateTime v;
  if (!ReadValueText(style.GetValue(), style, v)) {
    COleDateTime today = COleDateTime::GetCurrentTime();
    v = m_bDateFormat ? COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), 0, 0, 0) : COleDateTime();
  }
  ed.m_nRangeMode = 0;
  ed.SetDateTimeValue(v);
  m_nPrecision = std::clamp(AttrInt(style, GX_IDS_UA_DATEPRECISION, 13), 13, 15);
  // a bound that is empty, zero or unreadable is the calendar's own end
  COleDateTime lo(kMinDate), hi(kMaxDate);
  ReadValueText(Attr(style, GX_IDS_UA_DATEMIN), style, lo);
  ReadValueText(Attr(style, GX_IDS_UA_DATEMAX), style, hi);
  int mode = std::clamp(AttrInt(style, GX_IDS_UA_DATEVALIDMODE, 0), 0, 3);
  if (mode) ed.SetDateTimeRange(lo, hi, mode);
  ed.SetAutoAdvance(AttrInt(style, GX_IDS_UA_DATEAUTOADVANCE, 1) != 0);
  ed.m_nStateFlags = 0;
  NoteOpened();
  // the grid may ask for the bound cell to be active at once
  ActivateAtBinding(TRUE);
  SetModify(FALSE);
}

void CGXDateTimeCtrl::SetActive(BOOL bActive) {
  if (!bActive && m_bActive) {
    int cur = m_pEditor->GetCurrentGadget();
    if (cur >= 0 && cur < m_pEditor->GetGadgetCount()) m_pEditor->GetGadget(cur)->Select(FALSE);
  }
  CGXStatic::SetActive(bActive);
  if (!bActive) Hide();
}

void CGXDateTimeCtrl::Refresh() {
  // the shown editor repaints its fields itself and keeps the focus
  if (IsInit() && m_bActive && m_pEditor->GetSafeHwnd() && m_pEditor->IsWindowVisible()) {
    m_pEditor->Invalidate(FALSE);
    return;
  }
  CGXStatic::Refresh();
}

CWnd* CGXDateTimeCtrl::GetWndPtr() { return m_pEditor->GetSafeHwnd() ? m_pEditor.get() : nullptr; }

void CGXDateTimeCtrl::Hide() {
  CGXDateTimeCellEditor& ed = *m_pEditor;
  if (!ed.GetSafeHwnd() || !ed.IsWindowVisible()) return;
  CWnd* grid = m_pGrid->GridWnd();
  const BOOL hadFocus = ::GetFocus() == ed.m_hWnd, lock = m_pGrid->m_bIgnoreFocus;
  m_pGrid->m_bIgnoreFocus = TRUE;
  ed.ShowWindow(SW_HIDE);
  ed.MoveWindow(10000, 10000, 0, 0, FALSE);
  if (hadFocus && grid && grid->GetSafeHwnd()) grid->SetFocus();
  m_pGrid->m_bIgnoreFocus = lock;
}

BOOL CGXDateTimeCtrl::CreateControlWindows(DWORD dwStyle, const CRect& r) {
  CGXDateTimeCellEditor& ed = *m_pEditor;
  if (ed.GetSafeHwnd()) return TRUE;
  CWnd* grid = m_pGrid->GridWnd();
  if (!grid || !grid->GetSafeHwnd()) return FALSE;
  int cur = ed.GetCurrentGadget();
  COleDateTime v = ed.GetDateTimeValue();
  // the key that activated the cell may have begun typing into a field
  // before the window was there: the window's new fields take it over
  CGXBDTGadget* was = cur >= 0 && cur < ed.GetGadgetCount() ? ed.GetGadget(cur) : nullptr;
  auto* wasNumber = dynamic_cast<CGXBDTNumericGadget*>(was);
  auto* wasList = dynamic_cast<CGXBDTListGadget*>(was);
  const int typed = wasNumber ? wasNumber->m_nTyped : 0, pending = wasNumber ? wasNumber->m_nPending : 0;
  const CString prefix = wasList ? wasList->m_strPrefix : CString();
  if (!ed.Create(WS_EX_NOPARENTNOTIFY, m_dwButtons | dwStyle, r, grid, m_nID)) return FALSE;
  ed.SetDateTimeValue(v);
  ed.SetCurrentGadget(cur);
  CGXBDTGadget* now = cur >= 0 && cur < ed.GetGadgetCount() ? ed.GetGadget(cur) : nullptr;
  if (auto* n = dynamic_cast<CGXBDTNumericGadget*>(now); n && wasNumber) n->m_nTyped = typed, n->m_nPending = pending;
  if (auto* l = dynamic_cast<CGXBDTListGadget*>(now); l && wasList) l->m_strPrefix = prefix;
  return TRUE;
}

BOOL CGXDateTimeCtrl::ShowEditor(const CRect& r) {
  if (!CreateControlWindows(0, r)) return FALSE;
  CGXDateTimeCellEditor& ed = *m_pEditor;
  CWnd* grid = m_pGrid->GridWnd();
  CRect now;
  ed.GetWindowRect(&now);
  grid->ScreenToClient(&now);
  if (now != r) ed.MoveWindow(r, FALSE);
  ed.Invalidate(FALSE);
  if (!ed.IsWindowVisible()) ed.ShowWindow(SW_SHOWNA);
  if (::GetFocus() == grid->GetSafeHwnd()) {
    const BOOL lock = m_pGrid->m_bIgnoreFocus;
    m_pGrid->m_bIgnoreFocus = TRUE;
    ed.SetFocus();
    m_pGrid->m_bIgnoreFocus = lock;
  }
  return TRUE;
}

void CGXDateTimeCtrl::PaintEditor(CDC* pDC) {
  CRect client;
  m_pEditor->GetClientRect(&client);
  if (!IsInit() || !m_bActive) {
    pDC->FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
    return;
  }
  const CGXStyle style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  m_pGrid->DrawBrushRect(pDC, client, style.GetInterior());
  DrawFields(pDC, *m_pEditor, client, style, TRUE, TRUE);
}

void CGXDateTimeCtrl::Activate(int nField) {
  if (!m_bActive) SetActive(TRUE);
  if (nField < 0) nField = m_pEditor->FirstField();
  if (nField >= 0) m_pEditor->SetCurrentGadget(nField);
  Refresh();
}

void CGXDateTimeCtrl::OnEditorChanged() {
  if (!IsInit()) return;
  Refresh();
  NotifyModified();
}

void CGXDateTimeCtrl::NotifyModified() {
  if (IsInit() && m_bModified) m_pGrid->OnModifyCell(m_nRow, m_nCol);
}

BOOL CGXDateTimeCtrl::OnValidate() {
  int cur = m_pEditor->GetCurrentGadget();
  if (cur >= 0 && cur < m_pEditor->GetGadgetCount()) {
    auto* num = dynamic_cast<CGXBDTNumericGadget*>(m_pEditor->GetGadget(cur));
    if (num && num->IsTyping()) num->CommitTyping();
  }
  return CGXStatic::OnValidate();
}

BOOL CGXDateTimeCtrl::StoreEdit() {
  if (!m_bModified || !IsInit()) return TRUE;
  const CString value = GetValueText(m_pEditor->GetDateTimeValue());
  SetActive(FALSE);
  if (!StoreTextValue(m_nRow, m_nCol, value, GX_INVALIDATE)) return FALSE;
  m_bModified = FALSE;
  return TRUE;
}

BOOL CGXDateTimeCtrl::StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) {
  // a date's number is a number
  return GXStoreCellValue(m_pGrid, nRow, nCol, value, nFlags, m_bValueTextMode);
}

CString CGXDateTimeCtrl::EditedState() {
  // the fields as the editor shows them: a field changed and changed back
  // is no change (the editor's value then stands at a whole second)
  return m_pEditor->GetDisplayText();
}

BOOL CGXDateTimeCtrl::GetCurrentText(CString& str) {
  if (!m_bModified) return CGXStatic::GetCurrentText(str);
  str = m_pEditor->GetDisplayText();
  return TRUE;
}

void CGXDateTimeCtrl::SetCurrentText(const CString& str) {
  if (!m_bActive) SetActive(TRUE);
  COleDateTime v;
  if (str.IsEmpty()) v = COleDateTime();
  else if (!ReadValueText(str, m_pGrid->LookupStyleRowCol(m_nRow, m_nCol), v)) return;
  m_pEditor->SetDateTimeValue(v);
  m_bModified = TRUE;
  m_pGrid->OnModifyCell(m_nRow, m_nCol);
  Refresh();
}

BOOL CGXDateTimeCtrl::GetControlText(CString& str, DWORD, DWORD, LPCTSTR pszValue, const CGXStyle& style) {
  CString raw = pszValue ? CString(pszValue) : style.GetValue();
  if (!LoadInto(m_wndConvert, raw, style)) return FALSE;
  str = m_wndConvert.GetDisplayText();
  return TRUE;
}

// The shown text read as what the cell holds: a text as a program gave it
// ("45366.75" of plain data) would otherwise be stored again as the date's
// number, one more step of Undo and a document changed by nothing.
BOOL CGXDateTimeCtrl::SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags,
                                     const CGXStyle* pOldStyle) {
  const CGXStyle style = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  CString t = str, shown;
  t.Trim();
  if (!t.IsEmpty() && !style.GetValue().IsEmpty() && GetControlText(shown, nRow, nCol, nullptr, style) &&
      shown.Trim() == t)
    return TRUE;
  return CGXControl::SetControlText(nRow, nCol, str, nFlags, &style);
}

BOOL CGXDateTimeCtrl::ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) {
  const CGXStyle style = pOldStyle ? *pOldStyle : m_pGrid->LookupStyleRowCol(nRow, nCol);
  // a text just as the cell shows it (a copied cell) reads in the cell's
  // format first: "03.02.2025" pasted into a dd.MM.yyyy cell is 3 February
  // under every locale
  CString t = str;
  t.Trim();
  // no text empties the cell: clearing a block clears its date cells too
  if (str.IsEmpty()) {
    str.Empty();
    return TRUE;
  }
  // the text the cell shows for its value (a paste of the copied cell)
  // leaves the value as it is, its part of a second too
  CString shown;
  if (!style.GetValue().IsEmpty() && GetControlText(shown, nRow, nCol, nullptr, style) && shown.Trim() == t) {
    str = GXEditedValue(m_pGrid, nRow, nCol, style);
    return TRUE;
  }
  double d;
  if (!ParseNumber(t, d) && ReadShownText(t, style)) {
    str = GetValueText(m_wndConvert.GetDateTimeValue());
    return TRUE;
  }
  COleDateTime v;
  if (ReadValueText(str, style, v)) {
    str = GetValueText(v);
    return TRUE;
  }
  // parts of a text in the cell's own format ("31.12.2024" for dd.MM.yyyy)
  if (!ReadParts(str, style)) return FALSE;
  str = GetValueText(m_wndConvert.GetDateTimeValue());
  return TRUE;
}

namespace {

int BlankAt(const CString& text, int i) { return (int)quilex::BlankAt(text.view(), (size_t)i); }

int SkipBlanks(const CString& text, int i) {
  while (i < text.GetLength())
    if (const int n = BlankAt(text, i)) i += n;
    else break;
  return i;
}

CString WithoutBlanksAround(const CString& text) {
  int a = SkipBlanks(text, 0), b = text.GetLength();
  while (b > a) {
    int k = b - 1;
    while (k > a && ((unsigned char)text[k] & 0xC0) == 0x80) --k;
    if (!BlankAt(text, k)) break;
    b = k;
  }
  return text.Mid(a, b - a);
}

}  // namespace

void CGXDateTimeCtrl::SplitValueText(const CString& text, const CGXStyle&, std::vector<CString>& parts) {
  // a part is a run of ASCII letters and digits and of the letters of every
  // alphabet; blanks, the separators and every other character end it, and
  // digits and a letter of another alphabet part ("1552年03月03日")
  CString cur;
  CString seps = " \r\n" + m_strSeparators;
  enum { None, Digit, Latin, Other } last = None;
  for (int i = 0; i <= text.GetLength();) {
    int n = 1;
    auto kind = None;
    if (i < text.GetLength()) {
      const unsigned char c = (unsigned char)text[i];
      if (c < 0x80) {
        kind = seps.Find((char)c) >= 0   ? None
               : quilex::IsAsciiDigit(c) ? Digit
               : quilex::IsAsciiAlpha(c) ? Latin
                                         : None;
      } else {
        n = std::min(std::max(1, (int)_mbclen((const unsigned char*)(LPCTSTR)text + i)), text.GetLength() - i);
        const std::wstring wide = quilex::Utf8ToWide(std::string(text.Mid(i, n)));
        // a letter, or a mark that belongs to the letter before it
        const bool letter =
            !BlankAt(text, i) && !wide.empty() &&
            (quilex::IsLetter((unsigned)wide[0]) || (last != None && quilex::IsCombiningMark((uint32_t)wide[0])));
        kind = letter ? Other : None;
      }
    }
    if (kind == None || (last == Digit && kind == Other) || (last == Other && kind == Digit)) {
      if (!cur.IsEmpty()) parts.push_back(cur);
      cur.Empty();
    }
    if (kind != None) cur += text.Mid(i, n);
    last = kind;
    i += n;
  }
}

void CGXDateTimeCtrl::StartConversion(const CGXStyle& style) {
  ApplyFormat(m_wndConvert, style);
  COleDateTime start;
  if (!ReadValueText(style.GetValue(), style, start)) {
    // an empty cell starts from today at midnight: fields the text does
    // not give take no time of day from the clock
    COleDateTime now = COleDateTime::GetCurrentTime();
    start = COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
  }
  m_wndConvert.m_nRangeMode = 0;
  m_wndConvert.SetDateTimeValue(start);
}

BOOL CGXDateTimeCtrl::ReadShownText(const CString& str, const CGXStyle& style) {
  StartConversion(style);
  const CString text = WithoutBlanksAround(str);
  // each field's value where the format shows it
  std::vector<std::pair<int, int>> fields;
  int at = 0;
  for (int i = 0; i < m_wndConvert.GetGadgetCount(); ++i) {
    CGXBDTGadget* g = m_wndConvert.GetGadget(i);
    at = SkipBlanks(text, at);
    if (auto* literal = dynamic_cast<CGXBDTStaticGadget*>(g)) {
      const CString piece = WithoutBlanksAround(literal->m_strText);
      if (piece.IsEmpty()) continue;
      const size_t n = quilex::MatchTextNoCase(text.view().substr((size_t)at), piece.view());
      if (n == std::string_view::npos) return FALSE;
      at += (int)n;
    } else if (auto* list = dynamic_cast<CGXBDTListGadget*>(g)) {
      // the longest name the text goes on with ("de maig", "Tháng 5")
      int best = -1;
      size_t bestLength = 0;
      for (size_t k = 0; k < list->m_names.size(); ++k) {
        const CString name = WithoutBlanksAround(list->m_names[k]);
        if (name.IsEmpty()) continue;
        const size_t n = quilex::MatchTextNoCase(text.view().substr((size_t)at), name.view());
        if (n != std::string_view::npos && n > bestLength) best = (int)k, bestLength = n;
      }
      if (best < 0) return FALSE;
      at += (int)bestLength;
      // the day of the week follows from the date
      if (g->m_nFieldId != GXDT_DAYNAME) fields.emplace_back(g->m_nFieldId, best);
    } else if (auto* number = dynamic_cast<CGXBDTNumericGadget*>(g)) {
      int value = 0, digits = 0;
      while (at < text.GetLength() && digits < number->m_nDigits && quilex::IsAsciiDigit((unsigned char)text[at]))
        value = value * 10 + (text[at++] - '0'), ++digits;
      if (!digits) return FALSE;
      // a year of two digits keeps the value's century
      if (g->m_nFieldId == GXDT_YEAR2)
        fields.emplace_back(GXDT_YEAR4, m_wndConvert.GetDateTimeValue().GetYear() / 100 * 100 + value);
      else fields.emplace_back(g->m_nFieldId, value);
    }
  }
  if (SkipBlanks(text, at) != text.GetLength()) return FALSE;
  // twice: a day the month of the value before could not hold (31 before
  // March follows) is taken once the month is there
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& [id, value] : fields) m_wndConvert.OnGadgetNotify(GXDT_NOTIFY_SET, id, value);
  return m_wndConvert.GetDisplayText() == text;
}

BOOL CGXDateTimeCtrl::ReadParts(const CString& str, const CGXStyle& style) {
  StartConversion(style);
  std::vector<CString> parts, literals;
  SplitValueText(str, style, parts);
  // the format's own text is no part ("年" of "1552年03月03日", "kl." of "kl. 13.27")
  for (int i = 0; i < m_wndConvert.GetGadgetCount(); ++i)
    if (auto* literal = dynamic_cast<CGXBDTStaticGadget*>(m_wndConvert.GetGadget(i)))
      SplitValueText(literal->m_strText, style, literals);
  parts.erase(std::remove_if(parts.begin(), parts.end(),
                             [&](const CString& part) {
                               return std::any_of(literals.begin(), literals.end(), [&](const CString& l) {
                                 return quilex::EqualTextNoCase(l.view(), part.view());
                               });
                             }),
              parts.end());
  size_t p = 0;
  bool any = false;
  for (int i = 0; i < m_wndConvert.GetGadgetCount() && p < parts.size(); ++i) {
    CGXBDTGadget* g = m_wndConvert.GetGadget(i);
    if (g->m_nFieldId < 0 || g->m_nFieldId >= GXDT_BUTTON) continue;
    const CString& part = parts[p++];
    double d;
    if (auto* list = dynamic_cast<CGXBDTListGadget*>(g)) {
      int found = list->FindItem(part, list->m_nValue + 1);
      if (found >= 0 && m_wndConvert.OnGadgetNotify(GXDT_NOTIFY_SET, g->m_nFieldId, found)) any = true;
    } else if (ParseNumber(part, d) && d >= 0 && d <= 9999 &&
               m_wndConvert.OnGadgetNotify(GXDT_NOTIFY_SET, g->m_nFieldId, (int)d)) {
      any = true;
    }
  }
  return any;
}

// ---- drawing ------------------------------------------------------------------------------------

CGXCaptiveDateTimeCtrl& CGXDateTimeCtrl::DrawControlFor(const CGXStyle& style) {
  CString key = Attr(style, GX_IDS_UA_DATEFORMATTYPE) + "\n" + Attr(style, GX_IDS_UA_CUSTOMFORMAT);
  auto it = m_drawByFormat.find(key);
  if (it != m_drawByFormat.end()) return *it->second;
  if (m_drawByFormat.size() >= 16) m_drawByFormat.clear();
  auto wnd = std::make_unique<CGXCaptiveDateTimeCtrl>();
  wnd->BuildGadgets(m_dwButtons);
  return *(m_drawByFormat[key] = std::move(wnd));
}

CSize CGXDateTimeCtrl::AddBorderSize(CSize size, const CGXStyle& style) {
  size.cx += 5;
  return CGXStatic::AddBorderSize(size, style);
}

CSize CGXDateTimeCtrl::CalcSize(CDC* pDC, DWORD, DWORD, const CGXStyle& style, const CGXStyle*, BOOL bVert) {
  if (!LoadInto(m_wndConvert, style.GetValue(), style)) return CSize(0, 0);
  CFont* old = SelectStyleFont(pDC, style);
  m_wndConvert.m_hFont = nullptr;
  m_wndConvert.LayoutWith(pDC, 30000, 0);
  TEXTMETRIC tm = {};
  pDC->GetTextMetrics(&tm);
  if (old) pDC->SelectObject(old);
  int w = 0, h = tm.tmHeight + tm.tmExternalLeading + 1;
  for (int i = 0; i < m_wndConvert.GetGadgetCount(); ++i) {
    const CRect& r = m_wndConvert.GetGadget(i)->m_rect;
    w += r.Width();
    h = std::max(h, (int)r.Height());
  }
  CSize s = AddBorderSize(CSize(w, h), style);
  return bVert ? CSize(0, s.cy) : CSize(s.cx, 0);
}

void CGXDateTimeCtrl::DrawFields(CDC* pDC, CGXBDateTimeCtrl& wnd, const CRect& r, const CGXStyle& style, BOOL bCurrent,
                                 BOOL bHasValue) {
  CFont* old = SelectStyleFont(pDC, style);
  wnd.m_hFont = nullptr;
  wnd.LayoutWith(pDC, r.Width(), r.Height());
  wnd.m_crText = style.Has(CGXStyle::incTextColor) ? style.GetTextColor() : RGB(0, 0, 0);
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(r);
  // the fields are laid out from the cell's corner in the DC's logical
  // units: the origin moves there in those units (a printer's DC scales
  // them), not in the device's
  pDC->OffsetWindowOrg(-r.left, -r.top);
  pDC->SetBkMode(TRANSPARENT);
  const CRect clip(0, 0, r.Width(), r.Height());
  if (bHasValue && &wnd != m_pEditor.get()) {
    wnd.DrawFieldsInline(pDC, [&](CGXBDTGadget* g) {
      if (dynamic_cast<CGXBDTNumericGadget*>(g)) DrawNumber(pDC, g, clip);
      else if (dynamic_cast<CGXBDTListGadget*>(g)) DrawName(pDC, g, clip);
      else DrawLiteral(pDC, g, clip);
    });
  } else if (bHasValue) {
    // the editor's fields scroll within the room its buttons leave, so the
    // current field is in view in a narrow cell
    wnd.KeepInView(wnd.GetCurrentGadget(), 0, r.Width());
    int inner = pDC->SaveDC();
    pDC->IntersectClipRect(CRect(0, 0, std::max(0, r.Width() - wnd.m_nFixedWidth), r.Height()));
    pDC->OffsetWindowOrg(wnd.m_nScrollOffset, 0);
    for (int i = wnd.m_nFixedCount; i < wnd.GetGadgetCount(); ++i) wnd.GetGadget(i)->Draw(pDC);
    pDC->RestoreDC(inner);
  }
  if (!pDC->IsPrinting()) {
    BOOL readOnly = CellIsReadOnly(style);
    for (int i = 0; i < wnd.m_nFixedCount; ++i) {
      CGXBDTGadget* g = wnd.GetGadget(i);
      // the editor's buttons show whether they are pressed
      if (g->m_nFieldId == GXDT_BUTTON && (bCurrent || m_bShowButtonAlways)) {
        if (&wnd == m_pEditor.get()) g->Draw(pDC);
        else DrawDropButton(pDC, g, clip);
      }
      if (g->m_nFieldId == GXDT_SPIN && ((bCurrent && !readOnly) || m_bShowSpinAlways)) {
        if (&wnd == m_pEditor.get()) g->Draw(pDC);
        else DrawSpin(pDC, g, clip);
      }
    }
  }
  pDC->RestoreDC(saved);
  if (old) pDC->SelectObject(old);
}

namespace {
bool Meets(const CGXBDTGadget* g, const CRect& clip) { return g && CRect().IntersectRect(g->m_rect, clip); }
}  // namespace

void CGXDateTimeCtrl::DrawSpin(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip) {
  if (Meets(pGadget, clip)) CGXBDTSpinGadget::DrawSpin(pDC, pGadget->m_rect, 0);
}
void CGXDateTimeCtrl::DrawDropButton(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip) {
  if (Meets(pGadget, clip)) CGXBDTButtonGadget::DrawButton(pDC, pGadget->m_rect, FALSE);
}
void CGXDateTimeCtrl::DrawNumber(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip) {
  if (Meets(pGadget, clip)) pGadget->Draw(pDC);
}
void CGXDateTimeCtrl::DrawName(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip) {
  if (Meets(pGadget, clip)) pGadget->Draw(pDC);
}
void CGXDateTimeCtrl::DrawLiteral(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip) {
  if (Meets(pGadget, clip)) pGadget->Draw(pDC);
}

void CGXDateTimeCtrl::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                           const CGXStyle* pStandardStyle) {
  (void)pStandardStyle;
  DrawBackground(pDC, rect, style);
  CRect r = GetCellRect(nRow, nCol, &rect, &style);
  if (r.Width() <= 1 || r.Height() <= 1) return;
  BOOL current = m_pGrid->IsCurrentCell(nRow, nCol) && !pDC->IsPrinting();
  if (current && m_bActive && IsInitAt(nRow, nCol)) {
    SyncFormat(style);
    if (IsUnderFrozenPanes(nRow, nCol, r)) {
      // the cell lies partly under the frozen rows or columns: the window
      // would cover them, so the fields being edited are drawn, clipped to
      // the grid's own picture, until the cell is in view again
      Hide();
      DrawFields(pDC, *m_pEditor, r, style, TRUE, TRUE);
      return;
    }
    // the editor window over the cell paints the fields
    if (!ShowEditor(r)) DrawFields(pDC, *m_pEditor, r, style, TRUE, TRUE);
    return;
  }
  CGXCaptiveDateTimeCtrl& wnd = DrawControlFor(style);
  BOOL has = LoadInto(wnd, style.GetValue(), style);
  DrawFields(pDC, wnd, r, style, current, has);
}

// ---- keys and clicks ----------------------------------------------------------------------------

void CGXDateTimeCtrl::ClearCell() {
  SetActive(FALSE);
  m_bModified = FALSE;
  // an empty cell stays as it is: no step to undo
  if (!m_pGrid->GetValueRowCol(m_nRow, m_nCol).IsEmpty()) {
    CGXStyle s;
    s.SetValue("");
    m_pGrid->SetStyleRange(CGXCellRange(m_nRow, m_nCol), &s, 0, 0, nullptr, GX_INVALIDATE, 0);
  }
  Init(m_nRow, m_nCol);
}

void CGXDateTimeCtrl::OpenCalendar() {
  if (!(m_dwButtons & GXDT_DTS_CALENDAR) || !IsInit()) return;
  CWnd* gridWnd = m_pGrid->GridWnd();
  if (!gridWnd || !gridWnd->GetSafeHwnd()) return;
  if (!m_bActive) {
    if (IsReadOnly() || !OnStartEditing()) return;
    Activate(-1);
  }
  CRect r = GetCellRect(m_nRow, m_nCol);
  CGXDateTimeCellEditor& ed = *m_pEditor;
  // the editor's window owns the calendar and hears its answer
  if (!CreateControlWindows(0, r)) return;
  ed.MoveWindow(r, FALSE);
  GXGetAppData()->m_bPopupActive = TRUE;
  ed.PopupCalendar();
  if (!ed.m_pPopupCalendar) GXGetAppData()->m_bPopupActive = FALSE;
}

BOOL CGXDateTimeCtrl::ProcessKeys(CWnd*, UINT nMessage, UINT nChar, UINT nRepCnt, UINT) {
  if (!IsInit()) return FALSE;
  bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  CGXDateTimeCellEditor& ed = *m_pEditor;
  if (nMessage == WM_SYSKEYDOWN) {
    if (nChar != VK_DOWN) return FALSE;
    OpenCalendar();
    return TRUE;
  }
  if (nMessage == WM_KEYDOWN && m_bActive &&
      ((ctrl && (nChar == 'C' || nChar == 'V' || nChar == 'X' || nChar == VK_INSERT)) ||
       (shift && nChar == VK_INSERT))) {
    // the active cell's own clipboard
    if (nChar == 'C' || (ctrl && nChar == VK_INSERT)) Copy();
    else if (nChar == 'X') Cut();
    else Paste();
    return TRUE;
  }
  if (nMessage == WM_KEYDOWN) {
    if (ctrl) return FALSE;
    if (nChar == VK_DELETE && !shift) {
      if (IsReadOnly() || !OnDeleteCell() || !OnStartEditing()) return TRUE;
      ClearCell();
      return TRUE;
    }
    if (nChar == VK_F4) {
      OpenCalendar();
      return TRUE;
    }
    if (!m_bActive) {
      if (nChar != VK_HOME && nChar != VK_END) return FALSE;
      if (!OnStartEditing()) return TRUE;
      Activate(nChar == VK_HOME ? ed.FirstField() : ed.LastField());
      return TRUE;
    }
    switch (nChar) {
      case VK_ESCAPE:
        if (!OnCancelEditing()) return TRUE;
        SetActive(FALSE);
        m_bModified = FALSE;
        Init(m_nRow, m_nCol);
        OnCanceledEditing();
        Refresh();
        return TRUE;
      case VK_TAB: {
        if (!m_bTabBetweenFields) return FALSE;
        int cur = ed.GetCurrentGadget();
        if (shift ? cur == ed.FirstField() : cur == ed.LastField()) return FALSE;
        ed.OnKeyDownControl(VK_TAB);
        Refresh();
        return TRUE;
      }
      case VK_RETURN:
      case VK_PRIOR:
      case VK_NEXT: return FALSE;
      default:
        if (nChar >= VK_F1 && nChar <= VK_F1 + 23) return FALSE;
        for (UINT i = 0; i < std::max(1u, nRepCnt); ++i) ed.OnKeyDownControl(nChar);
        Refresh();
        return TRUE;
    }
  }
  if (nMessage == WM_CHAR) {
    if (m_bActive && (nChar == 3 || nChar == 22 || nChar == 24)) return TRUE;  // the keys did it
    if (nChar == '\t' || nChar == '\r' || nChar == '\n' || nChar == 27 || nChar == 8 || nChar < 32 || ctrl)
      return nChar == '\r' || nChar == '\n' || nChar == 8 ? m_bActive : FALSE;
    if (IsReadOnly()) {
      ::MessageBeep((UINT)-1);
      return TRUE;
    }
    if (!m_bActive) {
      if (!OnStartEditing()) return TRUE;
      Activate(ed.FirstField());
    }
    ed.OnCharControl(nChar);
    Refresh();
    return TRUE;
  }
  return FALSE;
}

// The field of the editor laid out over the cell under a point (grid
// coordinates): its index, -1 for none; r gets the cell rectangle.
int CGXDateTimeCtrl::FieldAt(CPoint pt, CRect& r) {
  r = GetCellRect(m_nRow, m_nCol);
  if (!r.PtInRect(pt) || r.Width() <= 1) return -2;
  CGXDateTimeCellEditor& ed = *m_pEditor;
  {
    CClientDC dc(m_pGrid->GridWnd());
    const CGXStyle style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
    CFont* old = SelectStyleFont(&dc, style);
    ed.m_hFont = nullptr;
    ed.LayoutWith(&dc, r.Width(), r.Height());
    if (old) dc.SelectObject(old);
  }
  // an inactive cell shows its fields unscrolled
  if (!m_bActive) ed.m_nScrollOffset = 0;
  return ed.HitTest(CPoint(pt.x - r.left, pt.y - r.top));
}

BOOL CGXDateTimeCtrl::PressAt(UINT nFlags, CPoint pt) {
  if (!IsInit()) return FALSE;
  CRect r;
  int i = FieldAt(pt, r);
  CGXDateTimeCellEditor& ed = *m_pEditor;
  CPoint p(pt.x - r.left, pt.y - r.top);
  if (i < 0) return FALSE;
  CGXBDTGadget* g = ed.GetGadget(i);
  if (g->m_nFieldId == GXDT_BUTTON) {
    OpenCalendar();
    return TRUE;
  }
  if (!m_bActive && !OnStartEditing()) return FALSE;
  if (g->m_nFieldId == GXDT_SPIN) {
    if (m_bActive && ed.GetSafeHwnd() && ed.IsWindowVisible()) {
      // the shown editor holds the press: the field steps again while the
      // button stays down, until it is released or the capture goes
      ed.PressGadget(nFlags, p);
      return TRUE;
    }
    Activate(ed.GetCurrentGadget() >= ed.m_nFixedCount ? ed.GetCurrentGadget() : -1);
    int mid = r.Height() / 2;
    ed.OnGadgetNotify(p.y < mid ? GXDT_NOTIFY_UPBY : GXDT_NOTIFY_DOWNBY, GXDT_SPIN, 1);
    Refresh();
    return TRUE;
  }
  if (g->m_nStyle & CGXBDTGadget::styleFocus) Activate(i);
  else Activate(-1);
  return TRUE;
}

// A press on the shown editor goes to it; on an inactive cell the grid
// tracks the press and the release decides.
BOOL CGXDateTimeCtrl::OnLButtonDown(UINT nFlags, CPoint pt, UINT nHitState) { return m_bActive && PressAt(nFlags, pt); }

BOOL CGXDateTimeCtrl::ClickAt(UINT nFlags, CPoint pt, BOOL bForce) {
  if (!IsInit()) return FALSE;
  CRect r;
  int i = FieldAt(pt, r);
  if (i == -2) return FALSE;
  // an empty cell shows no fields to click on: only a double click starts it
  const BOOL hasValue = m_bModified || !m_pGrid->LookupStyleRowCol(m_nRow, m_nCol).GetValue().IsEmpty();
  if (!bForce && !hasValue) return FALSE;
  if (!m_bActive && !OnStartEditing()) return FALSE;
  CGXDateTimeCellEditor& ed = *m_pEditor;
  const BOOL focusable = i >= 0 && (ed.GetGadget(i)->m_nStyle & CGXBDTGadget::styleFocus);
  Activate(focusable ? i : -1);
  // the press and release reach a button under the point; a read-only
  // cell's value stays as it is
  if (IsReadOnly() || i < 0 || focusable) return TRUE;
  PressAt(nFlags, pt);
  if (ed.GetSafeHwnd()) {
    CPoint p(pt);
    m_pGrid->GridWnd()->ClientToScreen(&p);
    ed.ScreenToClient(&p);
    ed.SendMessage(WM_LBUTTONUP, nFlags & ~MK_LBUTTON, MAKELPARAM(p.x, p.y));
  }
  return TRUE;
}

BOOL CGXDateTimeCtrl::OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) {
  if (!IsInit()) return FALSE;
  CGXGridParam* param = m_pGrid->GetParam();
  const DWORD flags = param ? param->GetActivateCellFlags() : 0;
  const BOOL lock = m_pGrid->m_bIgnoreFocus;
  m_pGrid->m_bIgnoreFocus = TRUE;
  if (m_pEditor->GetGadgetCount() > 0 && (flags & GX_ACTIVATE_CLICKS)) ClickAt(nFlags, pt, FALSE);
  CGXStatic::OnLButtonUp(nFlags, pt, nHitState);
  m_pGrid->m_bIgnoreFocus = lock;
  return TRUE;
}

BOOL CGXDateTimeCtrl::OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) {
  if (m_bActive) return CGXStatic::OnLButtonDblClk(nFlags, pt, nHitState);
  const BOOL lock = m_pGrid->m_bIgnoreFocus;
  m_pGrid->m_bIgnoreFocus = TRUE;
  ClickAt(nFlags, pt, TRUE);
  m_pGrid->m_bIgnoreFocus = lock;
  CGXStatic::OnLButtonDblClk(nFlags, pt, nHitState);
  return TRUE;
}

// ---- style changes ------------------------------------------------------------------------------

CString CGXDateTimeCtrl::FormatKey(const CGXStyle& style) {
  return Attr(style, GX_IDS_UA_DATEFORMATTYPE) + "\n" + Attr(style, GX_IDS_UA_CUSTOMFORMAT) + "\n" +
         Attr(style, GX_IDS_UA_DATENOEDIT);
}

void CGXDateTimeCtrl::SyncFormat(const CGXStyle& style) {
  CString key = FormatKey(style);
  if (key == m_strFormatKey) return;
  m_strFormatKey = key;
  CGXDateTimeCellEditor& ed = *m_pEditor;
  int cur = ed.GetCurrentGadget();
  int field = cur >= 0 && cur < ed.GetGadgetCount() ? ed.GetGadget(cur)->m_nFieldId : -1;
  ed.m_nNoEditMask = AttrInt(style, GX_IDS_UA_DATENOEDIT, 0);
  m_bDateFormat = ApplyFormat(ed, style);
  int next = -1;
  for (int i = 0; i < ed.GetGadgetCount() && field >= 0; ++i)
    if (ed.GetGadget(i)->m_nFieldId == field && (ed.GetGadget(i)->m_nStyle & CGXBDTGadget::styleFocus)) next = i;
  if (next < 0) next = ed.FirstField();
  if (next >= 0) ed.SetCurrentGadget(next);
}

BOOL CGXDateTimeCtrl::StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                                 const CGXStyle* pOldStyle) {
  if (!CGXStatic::StoreStyle(nRow, nCol, pStyle, mt, nType, pOldStyle)) return FALSE;
  if (!pStyle || (mt != 0 && mt != 1) || !IsInitAt(nRow, nCol) || !m_pGrid->IsCurrentCell(nRow, nCol)) return TRUE;
  // a new value or control id starts the cell afresh, unless the user is
  // typing into it: what was typed stays (and is stored when the cell is
  // left), only the format follows
  if ((pStyle->Has(CGXStyle::incValue) || pStyle->Has(CGXStyle::incControl)) && !m_bModified) {
    Reset();
    return TRUE;
  }
  SyncFormat(m_pGrid->LookupStyleRowCol(nRow, nCol));
  Refresh();
  return TRUE;
}

BOOL CGXDateTimeCtrl::GetSortKey(DWORD, DWORD, const CGXSortInfo*, const CGXStyle& style, CString& key) {
  key = style.GetValue();
  COleDateTime v;
  // the day number, in the user's notation as the sort reads keys
  if (!key.IsEmpty() && ReadValueText(key, style, v))
    key = GXUserNotation(quilex::CFormat("%f", (double)v.m_dt).c_str());
  return TRUE;
}

// ---- clipboard ----------------------------------------------------------------------------------

CString CGXDateTimeCtrl::ShownText() {
  CString s;
  if (m_bActive) s = m_pEditor->GetDisplayText();
  else GetControlText(s, m_nRow, m_nCol, nullptr, m_pGrid->LookupStyleRowCol(m_nRow, m_nCol));
  return s;
}

BOOL CGXDateTimeCtrl::Copy() {
  if (!IsInit() || !m_pGrid->IsCurrentCell(m_nRow, m_nCol)) return FALSE;
  // an edited value not yet stored goes as the text it shows
  if (m_bActive && m_bModified) return GXSetClipboardText(nullptr, ShownText(), CF_TEXT);
  return m_pGrid->CopyRange(CGXCellRange(m_nRow, m_nCol));
}

BOOL CGXDateTimeCtrl::Cut() {
  if (!IsInit() || !m_pGrid->IsCurrentCell(m_nRow, m_nCol) || IsReadOnly()) return FALSE;
  if (!m_bActive) return m_pGrid->CutRange(CGXCellRange(m_nRow, m_nCol));
  if (!Copy()) return FALSE;
  ClearCell();
  return TRUE;
}

BOOL CGXDateTimeCtrl::CanPaste() {
  if (!IsInit() || !m_bActive || IsReadOnly()) return FALSE;
  return ::IsClipboardFormatAvailable(CF_TEXT) || ::IsClipboardFormatAvailable(CF_OEMTEXT);
}

BOOL CGXDateTimeCtrl::Paste() {
  if (!CanPaste()) return FALSE;
  CString text;
  if (!GXGetClipboardText(nullptr, CF_TEXT, text) && !GXGetClipboardText(nullptr, CF_OEMTEXT, text)) return FALSE;
  ReplaceSel(text);
  return TRUE;
}

namespace {
BOOL SetField(CGXBDateTimeCtrl& wnd, int i, const CString& repl);
}  // namespace

BOOL CGXDateTimeCtrl::ReplaceSel(LPCTSTR pszText) {
  if (!IsInit() || IsReadOnly()) return FALSE;
  CString text = pszText ? pszText : "";
  text.Trim();
  DWORD r = m_nRow, c = m_nCol;
  BOOL active = m_bActive;
  // the active cell's selection is its current field: a number or a name
  // the field takes replaces it (a found month name by another), anything
  // else is read as a whole date-time
  const int field = active ? m_pEditor->GetCurrentGadget() : -1;
  if (field >= 0 && SetField(*m_pEditor, field, text)) {
    SetModify(TRUE);
    m_pGrid->OnModifyCell(r, c);
    Refresh();
    return TRUE;
  }
  // a text that reads as no date-time changes nothing
  if (!m_pGrid->SetControlTextRowCol(r, c, text, GX_UPDATENOW, nullptr)) return FALSE;
  // the cell that was being edited goes on being edited, with the pasted value
  RebindAfterStore(r, c, active, -1);
  return TRUE;
}

BOOL CGXDateTimeCtrl::RebindAfterStore(DWORD nRow, DWORD nCol, BOOL bActive, int nField) {
  const bool current = m_pGrid->IsCurrentCell(nRow, nCol) && m_pGrid->GetCurrentCellControl() == this;
  if (!IsInitAt(nRow, nCol) && !current) return FALSE;
  Init(nRow, nCol);
  if (bActive) Activate(nField);
  return TRUE;
}

BOOL CGXDateTimeCtrl::GetSelectedText(CString& str) {
  str.Empty();
  if (!IsInit()) return FALSE;
  if (!m_bActive) {
    str = ShownText();
    return FALSE;
  }
  int cur = m_pEditor->GetCurrentGadget();
  if (cur < 0 || cur >= m_pEditor->GetGadgetCount()) return FALSE;
  CGXBDTGadget* g = m_pEditor->GetGadget(cur);
  if (g->m_nFieldId < 0 || g->m_nFieldId >= GXDT_BUTTON) return FALSE;
  if (dynamic_cast<CGXBDTNumericGadget*>(g)) str.Format("%d", g->m_nValue);
  else str = g->GetText();
  return !str.IsEmpty();
}

// ---- find and replace ---------------------------------------------------------------------------

namespace {

// The first field from nFrom that the search text matches: a number field
// by its number (bExact: the whole "%d" text), a name field by the start
// of its name (bExact: the whole name in either case).
int MatchField(const CGXBDateTimeCtrl& wnd, const CString& find, BOOL bCase, int nFrom, BOOL bExact) {
  const bool digit = !find.IsEmpty() && find[0] >= '0' && find[0] <= '9';
  for (int i = std::max(nFrom, 0); i < wnd.GetGadgetCount(); ++i) {
    CGXBDTGadget* g = wnd.GetGadget(i);
    if (g->m_nFieldId < 0 || g->m_nFieldId >= GXDT_BUTTON) continue;
    if (dynamic_cast<CGXBDTNumericGadget*>(g)) {
      if (!digit) continue;
      CString t;
      t.Format("%d", g->m_nValue);
      if (bExact ? t == find : std::atoi(find) == g->m_nValue) return i;
    } else if (dynamic_cast<CGXBDTListGadget*>(g)) {
      // names fold as the user's language folds them
      const CString name = g->GetText();
      if (bExact  ? quilex::EqualTextNoCase(name.view(), find.view())
          : bCase ? name.Left(find.GetLength()) == find
                  : quilex::MatchTextNoCase(name.view(), find.view()) != std::string_view::npos)
        return i;
    }
  }
  return -1;
}

int GadgetOfField(const CGXBDateTimeCtrl& wnd, int nFieldId) {
  for (int i = 0; i < wnd.GetGadgetCount(); ++i)
    if (wnd.GetGadget(i)->m_nFieldId == nFieldId) return i;
  return -1;
}

// Sets a field from a replacement text: a number for a number field, the
// first name beginning with it for a name field; FALSE when refused.
BOOL SetField(CGXBDateTimeCtrl& wnd, int i, const CString& repl) {
  CGXBDTGadget* g = wnd.GetGadget(i);
  if (auto* list = dynamic_cast<CGXBDTListGadget*>(g)) {
    int at = repl.IsEmpty() ? -1 : list->FindItem(repl, 0);
    return at >= 0 && wnd.OnGadgetNotify(GXDT_NOTIFY_SET, g->m_nFieldId, at);
  }
  CString t = repl;
  t.Trim();
  if (t.IsEmpty() || t.GetLength() > 6 || t.SpanIncluding("0123456789") != t) return FALSE;
  return wnd.OnGadgetNotify(GXDT_NOTIFY_SET, g->m_nFieldId, std::atoi(t));
}

}  // namespace

BOOL CGXDateTimeCtrl::FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos,
                               BOOL bSelect) {
  CString find = state.m_strFind;
  if (find.IsEmpty()) return FALSE;
  if (IsInitAt(nRow, nCol) && m_bActive) {
    const BOOL again = !bCurrentPos && m_nFindRow == nRow && m_nFindCol == nCol && m_strFindText == find;
    int i = MatchField(*m_pEditor, find, state.m_bCase, again ? m_nFindNextGadget : 0, FALSE);
    if (i < 0) {
      m_nFindRow = m_nFindCol = 0x7FFFFFFF;
      return FALSE;
    }
    m_nFindRow = nRow, m_nFindCol = nCol, m_strFindText = find, m_nFindNextGadget = i + 1;
    if (bSelect) {
      m_pGrid->ScrollCellInView(nRow, nCol, GX_UPDATENOW);
      m_pEditor->SetCurrentGadget(i);
      Refresh();
    }
    return TRUE;
  }
  const CGXStyle style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  if (!LoadInto(m_wndConvert, style.GetValue(), style)) return FALSE;
  int i = MatchField(m_wndConvert, find, state.m_bCase, 0, FALSE);
  if (i < 0) return FALSE;
  if (bSelect) {
    int field = m_wndConvert.GetGadget(i)->m_nFieldId;
    if (!GXGoToFoundCell(m_pGrid, nRow, nCol)) return TRUE;
    if (IsInitAt(nRow, nCol) && !IsReadOnly() && OnStartEditing()) {
      int at = GadgetOfField(*m_pEditor, field);
      Activate(at);
      m_nFindRow = nRow, m_nFindCol = nCol, m_strFindText = find, m_nFindNextGadget = at + 1;
    }
  }
  return TRUE;
}

BOOL CGXDateTimeCtrl::ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) {
  CString find = state.m_strFind, repl = state.m_strReplace;
  if (find.IsEmpty()) return FALSE;
  const CGXStyle style = m_pGrid->LookupStyleRowCol(nRow, nCol);
  if (CellIsReadOnly(style)) return FALSE;
  const BOOL editing = IsInitAt(nRow, nCol) && m_bActive;
  // the fields of the value the cell shows, in the cell's format
  ApplyFormat(m_wndConvert, style);
  m_wndConvert.m_nRangeMode = 0;
  if (editing) {
    m_wndConvert.SetDateTimeValue(m_pEditor->GetDateTimeValue());
  } else if (!LoadInto(m_wndConvert, style.GetValue(), style)) {
    return FALSE;
  }
  const CString before = m_wndConvert.GetDisplayText();
  const COleDateTime beforeValue = m_wndConvert.GetDateTimeValue();
  int replaced = 0;
  for (int i = MatchField(m_wndConvert, find, state.m_bCase, 0, !editing); i >= 0;
       i = MatchField(m_wndConvert, find, state.m_bCase, i + 1, !editing))
    if (SetField(m_wndConvert, i, repl)) ++replaced;
  if (!replaced) return FALSE;
  // found, but shown as it was ("11" by "11") or every field as it was:
  // nothing changed, nothing stored (the cell keeps what no field shows)
  if (m_wndConvert.GetDisplayText() == before || m_wndConvert.GetDateTimeValue() == beforeValue) return TRUE;
  CString value = GetValueText(m_wndConvert.GetDateTimeValue());
  const int cur = m_pEditor->GetCurrentGadget();
  if (!GXStoreCellValue(m_pGrid, nRow, nCol, value, GX_UPDATENOW, m_bValueTextMode)) return FALSE;
  if (RebindAfterStore(nRow, nCol, editing, cur)) {
    m_pEditor->SetDateTimeValue(m_wndConvert.GetDateTimeValue());
    m_pEditor->SetCurrentGadget(cur);
    m_bModified = FALSE;
    NoteOpened();
    Refresh();
  }
  return TRUE;
}
