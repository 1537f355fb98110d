// The fields of the date-time control: literal text, numbers, name lists,
// the drop-down button and the spin.
#include <grid/datetime_ctrl.h>
#include <grid/gxctrl.h>
#include <platform/locale.h>

#include <cctype>
#include <map>

namespace {

// Thread timers by id, so the timer procedure finds its gadget.
std::map<UINT_PTR, CGXBDTGadget*>& TimerTable() {
  // An entry lives from StartGadgetTimer to KillGadgetTimer. The gadget's destructor calls the
  // latter, so no id here leads to a deleted gadget.
  static std::map<UINT_PTR, CGXBDTGadget*> table;
  return table;
}

void CALLBACK GadgetTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  // KillTimer does not withdraw a WM_TIMER already posted, so a tick can come for an id that has
  // left the table and is dropped. OnTimer may erase this entry, so the iterator must not be used
  // after the call.
  auto it = TimerTable().find(id);
  if (it != TimerTable().end()) it->second->OnTimer();
}

// Without a device context the size is 0 x 0. Empty text is measured as a space and its width then
// set to zero, so an empty field still has the height of a line.
CSize MeasureText(CDC* pDC, const CString& text) {
  CRect r(0, 0, 0, 0);
  if (pDC)
    pDC->DrawText(text.IsEmpty() ? CString(" ") : text, r, DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE);
  if (text.IsEmpty()) r.right = r.left;
  return CSize(r.Width(), r.Height());
}

// nAlign is DT_LEFT or DT_CENTER and merely selects the text alignment; DrawText is not used. For
// centred text TextOut takes the middle of the field as its reference point: with left 10 and
// width 20, x is 20.
void DrawField(CDC* pDC, const CGXBDTGadget& g, const CString& text, UINT nAlign) {
  const CRect& r = g.m_rect;
  if (g.m_bSelected) {
    pDC->FillSolidRect(r, ::GetSysColor(COLOR_HIGHLIGHT));
    pDC->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    pDC->SetTextColor(g.m_pCtrl ? g.m_pCtrl->m_crText : RGB(0, 0, 0));
  }
  pDC->SetBkMode(TRANSPARENT);
  // the rectangle is as high as the text: one aligned run draws it
  UINT old = pDC->SetTextAlign(TA_TOP | (nAlign == DT_CENTER ? TA_CENTER : TA_LEFT));
  int x = nAlign == DT_CENTER ? r.left + r.Width() / 2 : r.left;
  pDC->TextOut(x, r.top, text);
  pDC->SetTextAlign(old);
}

// Tests virtual key codes, not characters. The top-row digit keys have the same codes as '0' to
// '9', while the numeric keypad has a range of its own.
bool IsDigitKey(UINT nChar) { return (nChar >= '0' && nChar <= '9') || (nChar >= VK_NUMPAD0 && nChar <= VK_NUMPAD9); }

}  // namespace

// ---- base ------------------------------------------------------------------------------------

CGXBDTGadget::~CGXBDTGadget() { KillGadgetTimer(); }

// A gadget that does not override this takes up no space.
void CGXBDTGadget::CalcSize(CDC*) { m_rect.SetRect(0, 0, 0, 0); }

void CGXBDTGadget::Draw(CDC*) {}

void CGXBDTGadget::Select(BOOL bSelect) {
  // Gadgets without styleFocus, such as the button and the spin, are never marked selected.
  if (!(m_nStyle & styleFocus)) return;
  m_bSelected = bSelect;
  Invalidate();
}

void CGXBDTGadget::Invalidate() {
  if (!m_pCtrl || !m_pCtrl->GetSafeHwnd()) return;
  CRect r = m_rect;
  // Gadgets that are not fixed keep their rectangle in unscrolled coordinates. With a scroll
  // offset of 30, a field at 120 is invalidated at 90.
  if (!(m_nStyle & styleFixed)) r.OffsetRect(-m_pCtrl->m_nScrollOffset, 0);
  // A negative bottom, as the button's and the spin's CalcSize set it, stands for the full client
  // height.
  if (r.bottom < 0) {
    CRect rc;
    m_pCtrl->GetClientRect(rc);
    r.top = rc.top, r.bottom = rc.bottom;
  }
  m_pCtrl->InvalidateRect(r, FALSE);
}

void CGXBDTGadget::StartGadgetTimer(UINT nElapse) {
  // A gadget has at most one timer. Starting again replaces the old one, which is how the spin
  // changes its interval and the list extends its timeout.
  KillGadgetTimer();
  // With no window and id 0 the system picks a fresh id, which is the key in the table. If it
  // fails, m_nTimer is 0 and nothing is registered.
  m_nTimer = ::SetTimer(nullptr, 0, nElapse, GadgetTimerProc);
  if (m_nTimer) TimerTable()[m_nTimer] = this;
}

void CGXBDTGadget::KillGadgetTimer() {
  // Calling this with no timer running does nothing, so callers need not check first.
  if (!m_nTimer) return;
  ::KillTimer(nullptr, m_nTimer);
  TimerTable().erase(m_nTimer);
  m_nTimer = 0;
}

// ---- literal text -------------------------------------------------------------------------------

void CGXBDTStaticGadget::CalcSize(CDC* pDC) {
  CSize s = MeasureText(pDC, m_strText);
  m_rect.SetRect(0, 0, s.cx, s.cy);
}

void CGXBDTStaticGadget::Draw(CDC* pDC) { DrawField(pDC, *this, m_strText, DT_LEFT); }

// ---- numbers ------------------------------------------------------------------------------------

CGXBDTNumericGadget::CGXBDTNumericGadget(int nId, int nMin, int nMax, int nDigits, BOOL bPad)
    : m_nMin(nMin), m_nMax(nMax), m_nDigits(nDigits), m_bPad(bPad) {
  m_nFieldId = nId;
  m_nStyle = styleFocus;
}

// While digits are pending the typed number shows, padded like the value.
CString CGXBDTNumericGadget::GetText() const {
  // m_nPending counts the digits typed so far and m_nTyped holds their number; m_nValue stays as
  // it was until CommitTyping accepts the new one.
  int v = m_nPending ? m_nTyped : m_nValue;
  CString s;
  // With two digits, 7 shows as "07".
  if (m_bPad) s.Format("%0*d", m_nDigits, v);
  else s.Format("%d", v);
  return s;
}

void CGXBDTNumericGadget::CalcSize(CDC* pDC) {
  // The width comes from a row of zeros, at most five, and not from the value, so the layout stays
  // put while the number changes.
  CSize s = MeasureText(pDC, CString("00000").Left(std::min(m_nDigits, 5)));
  m_rect.SetRect(0, 0, s.cx, s.cy);
}

void CGXBDTNumericGadget::Draw(CDC* pDC) { DrawField(pDC, *this, GetText(), DT_CENTER); }

void CGXBDTNumericGadget::Select(BOOL bSelect) {
  // Leaving the field ends the typing. A rejected number does not hold the selection back: the old
  // value shows again and the field is deselected.
  if (!bSelect && m_nPending) CommitTyping();
  CGXBDTGadget::Select(bSelect);
}

void CGXBDTNumericGadget::OnCancelMode() {
  if (m_nPending) CommitTyping();
}

// Ends the typing: the control is asked through VALIDATE, and if it agrees the number becomes the
// value and is announced with SET. Otherwise m_nValue stays as it was. Returns TRUE when nothing
// was pending, so callers can go on.
BOOL CGXBDTNumericGadget::CommitTyping() {
  if (!m_nPending) return TRUE;
  int typed = m_nTyped;
  // Cleared before the control is called, so a Select or OnCancelMode that arrives during the
  // notifications finds nothing to commit a second time.
  m_nPending = 0;
  BOOL ok = m_pCtrl && m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_VALIDATE, m_nFieldId, typed);
  if (ok) {
    m_nValue = typed;
    m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_SET, m_nFieldId, typed);
  } else {
    if (m_pCtrl) m_pCtrl->Beep();
    Invalidate();
  }
  // Closes the TYPING 1 that OnChar sent with the first digit, whether the number was accepted or
  // not.
  if (m_pCtrl) m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_TYPING, m_nFieldId, 0);
  return ok;
}

void CGXBDTNumericGadget::OnKeyDown(UINT nChar) {
  // Other keys first commit what was typed, so Up after a typed 5 steps from 5; if the number is
  // rejected the key is dropped. Digit keys must pass, because their key-down comes before their
  // character and would end the number after one digit.
  if (!IsDigitKey(nChar) && m_nPending && !CommitTyping()) return;
  if (!m_pCtrl) return;
  switch (nChar) {
    case VK_END: m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_END, m_nFieldId, 0); break;
    case VK_HOME: m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_HOME, m_nFieldId, 0); break;
    case VK_UP:
    case VK_ADD: m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_UP, m_nFieldId, 1); break;
    case VK_DOWN:
    case VK_SUBTRACT: m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_DOWN, m_nFieldId, 1); break;
    default: break;
  }
}

void CGXBDTNumericGadget::OnChar(UINT nChar) {
  if (!m_pCtrl) return;
  if (nChar < '0' || nChar > '9') {
    // A character that is not a digit discards the pending digits without committing them, and
    // m_nValue shows again.
    if (m_nPending) {
      m_pCtrl->Beep();
      m_nPending = 0;
      Invalidate();
      m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_TYPING, m_nFieldId, 0);
    }
    return;
  }
  int digit = (int)(nChar - '0');
  if (!m_nPending) {
    m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_TYPING, m_nFieldId, 1);
    // The first digit starts a new number; it does not extend the value shown before.
    m_nTyped = 0;
  } else if (digit == 0 && m_nTyped == 0) {
    // The first zero counts as a digit but further zeros do not. In a two-digit field 0, 0, 5
    // gives 05, committed at the 5.
    return;  // leading zeros wait for a significant digit
  }
  m_nTyped = m_nTyped * 10 + digit;
  ++m_nPending;
  Invalidate();
  // A full field commits by itself: in a two-digit field, 1 leaves 1 pending and 2 makes 12 and
  // commits it. TYPED follows only when the number was accepted.
  if (m_nPending >= m_nDigits && CommitTyping()) m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_TYPED, m_nFieldId, m_nValue);
}

// ---- name lists ---------------------------------------------------------------------------------

CGXBDTListGadget::CGXBDTListGadget(int nId, std::vector<CString> names) : m_names(std::move(names)) {
  m_nFieldId = nId;
  m_nStyle = styleFocus;
}

CString CGXBDTListGadget::GetText() const {
  // An index outside the list shows as empty text.
  if (m_nValue < 0 || m_nValue >= (int)m_names.size()) return CString();
  return m_names[(size_t)m_nValue];
}

void CGXBDTListGadget::CalcSize(CDC* pDC) {
  // The field is as wide as the widest name, so choosing another name does not move its
  // neighbours. With no height from the names, a digit supplies it.
  CSize best(0, 0);
  for (const CString& n : m_names) {
    CSize s = MeasureText(pDC, n);
    best.cx = std::max(best.cx, s.cx);
    best.cy = std::max(best.cy, s.cy);
  }
  if (best.cy == 0) best.cy = MeasureText(pDC, "0").cy;
  m_rect.SetRect(0, 0, best.cx, best.cy);
}

void CGXBDTListGadget::Draw(CDC* pDC) { DrawField(pDC, *this, GetText(), DT_CENTER); }

void CGXBDTListGadget::Select(BOOL bSelect) {
  // Leaving the field forgets the search prefix and the bytes of an unfinished UTF-8 character, so
  // neither carries over to the next visit.
  if (!bSelect) {
    KillGadgetTimer();
    m_strPrefix.Empty();
    m_strPending.Empty();
  }
  CGXBDTGadget::Select(bSelect);
}

void CGXBDTListGadget::OnTimer() {
  // The user paused too long: the next character starts a new search. The timer would otherwise
  // keep ticking, as Windows timers repeat.
  KillGadgetTimer();
  m_strPrefix.Empty();
}

void CGXBDTListGadget::OnKeyDown(UINT nChar) {
  if (!m_pCtrl) return;
  int code = 0;
  switch (nChar) {
    case VK_END: code = GXDT_NOTIFY_END; break;
    case VK_HOME: code = GXDT_NOTIFY_HOME; break;
    case VK_UP:
    case VK_ADD: code = GXDT_NOTIFY_UP; break;
    case VK_DOWN:
    case VK_SUBTRACT: code = GXDT_NOTIFY_DOWN; break;
    // Keys not listed return before the prefix is cleared. The key-down of a letter passes here
    // ahead of its character and must not end the search in progress.
    default: return;
  }
  KillGadgetTimer();
  m_strPrefix.Empty();
  m_pCtrl->OnGadgetNotify(code, m_nFieldId, 1);
}

// Looks at each name once, starting at nFrom and wrapping round, and returns the first match that
// the control accepts through VALIDATE, or -1. An empty list gives -1.
int CGXBDTListGadget::FindItem(const CString& prefix, int nFrom) const {
  int n = (int)m_names.size();
  for (int k = 0; k < n; ++k) {
    // Brings the index into 0 to n - 1, also for a negative nFrom. With 7 names and the last one
    // current, nFrom is 7 and the search begins at 0.
    int i = ((nFrom + k) % n + n) % n;
    const CString& name = m_names[(size_t)i];
    // names are the user's words: their case folds as the language folds it
    if (quilex::MatchTextNoCase(name.view(), prefix.view()) == std::string_view::npos) continue;
    // A matching name that the control refuses is passed over, and the search goes on.
    if (m_pCtrl && !m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_VALIDATE, m_nFieldId, i)) continue;
    return i;
  }
  return -1;
}

void CGXBDTListGadget::OnChar(UINT nChar) {
  if (!m_pCtrl || m_names.empty() || nChar < 32) return;
  // a UTF-8 character arrives byte by byte: the names are searched with it whole
  CString typed((char)nChar);
  if (nChar >= 0x80 && nChar <= 0xFF && GXCollectUtf8(m_strPending, (BYTE)nChar, typed) <= 0) return;
  int found;
  CString prefix;
  // A new initial searches from the item after the current one, so typing it moves on even when
  // the current name has that initial. With English month names and January current, J finds June.
  if (m_strPrefix.IsEmpty()) {
    prefix = typed;
    found = FindItem(prefix, m_nValue + 1);
  } else if (quilex::EqualTextNoCase(m_strPrefix.view(), typed.view())) {
    prefix = typed;  // the same initial again: the next item with it
    // A second J goes from June to July and a third wraps to January. The prefix remains a single
    // character, so this can go on.
    found = FindItem(prefix, m_nValue + 1);
  } else {
    prefix = m_strPrefix + typed;
    // A longer prefix starts at the current item, which may still match: after J has found June, u
    // keeps June and a following l moves to July.
    found = FindItem(prefix, m_nValue);
  }
  // No match leaves the value alone and drops the prefix, so the next character begins a new
  // search.
  if (found < 0) {
    m_pCtrl->Beep();
    if (!m_strPrefix.IsEmpty()) m_strPrefix.Empty();
    KillGadgetTimer();
    return;
  }
  m_nValue = found;
  m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_SET, m_nFieldId, found);
  m_strPrefix = prefix;
  // Every hit restarts the timeout, so it measures the pause between characters.
  StartGadgetTimer(kPrefixTimeout);
}

// ---- drop-down button -------------------------------------------------------------------------

CGXBDTButtonGadget::CGXBDTButtonGadget() {
  m_nFieldId = GXDT_BUTTON;
  m_nStyle = styleMouse | styleFixed;
}

// As wide as a vertical scroll bar. The bottom of -1 is the mark for full client height that
// Invalidate looks for.
void CGXBDTButtonGadget::CalcSize(CDC*) { m_rect.SetRect(0, 0, ::GetSystemMetrics(SM_CXVSCROLL), -1); }

void CGXBDTButtonGadget::DrawFrame(CDC* pDC, const CRect& rect, BOOL bPressed) {
  CRect r = rect;
  pDC->FillSolidRect(r, ::GetSysColor(COLOR_BTNFACE));
  if (bPressed) pDC->Draw3dRect(r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  else {
    pDC->Draw3dRect(r, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWFRAME));
    r.DeflateRect(1, 1);
    pDC->Draw3dRect(r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
}

void CGXBDTButtonGadget::DrawButton(CDC* pDC, const CRect& rect, BOOL bPressed) {
  DrawFrame(pDC, rect, bPressed);
  // the picture: a small calendar page with a down arrow beneath, inside
  // the frame however low the button is
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(CRect(rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2));
  // The picture moves one pixel right and down while pressed.
  int cx = rect.left + rect.Width() / 2 + (bPressed ? 1 : 0);
  int cy = rect.top + rect.Height() / 2 + (bPressed ? 1 : 0);
  CRect page(cx - 5, cy - 5, cx + 5, cy + 2);
  pDC->FillSolidRect(page, RGB(255, 255, 255));
  pDC->FrameRect(page, CBrush::FromHandle((HBRUSH)::GetStockObject(BLACK_BRUSH)));
  pDC->FillSolidRect(CRect(page.left, page.top, page.right, page.top + 2), RGB(128, 0, 0));
  // Three rows, 6, 4 and 2 pixels wide, form the arrow.
  for (int i = 0; i < 3; ++i)
    pDC->FillSolidRect(CRect(cx - 2 + i - 1, cy + 3 + i, cx + 3 - i - 1 + 1, cy + 4 + i), RGB(0, 0, 0));
  pDC->RestoreDC(saved);
}

void CGXBDTButtonGadget::Draw(CDC* pDC) { DrawButton(pDC, m_rect, m_bPressed); }

void CGXBDTButtonGadget::OnLButtonDown(UINT, CPoint) {
  // m_bTracking lasts from press to release, while m_bPressed follows the pointer. The capture
  // brings moves and the release here even from outside the window.
  m_bPressed = m_bTracking = TRUE;
  if (m_pCtrl && m_pCtrl->GetSafeHwnd()) {
    m_pCtrl->SetCapture();
    m_pCtrl->m_pCaptureGadget = this;
  }
  Invalidate();
}

void CGXBDTButtonGadget::OnMouseMove(UINT, CPoint pt) {
  if (!m_bTracking) return;
  BOOL in = m_rect.PtInRect(pt);
  if (in != m_bPressed) {
    m_bPressed = in;
    Invalidate();
  }
}

void CGXBDTButtonGadget::OnLButtonUp(UINT, CPoint pt) {
  if (!m_bTracking) return;
  // The click counts only if the release is over the button. OnCancelMode runs first, so the
  // control is notified with the button up and the capture released.
  BOOL over = m_rect.PtInRect(pt);
  OnCancelMode();
  if (over && m_pCtrl) m_pCtrl->OnGadgetNotify(GXDT_NOTIFY_BUTTON, m_nFieldId, 0);
}

void CGXBDTButtonGadget::OnCancelMode() {
  m_bTracking = m_bPressed = FALSE;
  if (m_pCtrl && m_pCtrl->m_pCaptureGadget == this) {
    // Cleared before ReleaseCapture, whose message reaches the window at once, so the control no
    // longer names this gadget by then. A capture that another window has taken is left alone.
    m_pCtrl->m_pCaptureGadget = nullptr;
    if (::GetCapture() == m_pCtrl->GetSafeHwnd()) ::ReleaseCapture();
  }
  Invalidate();
}

// ---- spin -------------------------------------------------------------------------------------

CGXBDTSpinGadget::CGXBDTSpinGadget() {
  m_nFieldId = GXDT_SPIN;
  m_nStyle = styleMouse | styleFixed;
}

// Both delays are in milliseconds and come from the control, with 500 and 100 when there is none.
UINT CGXBDTSpinGadget::GetInitialDelay() const { return m_pCtrl ? (UINT)m_pCtrl->m_nSpinDelay : 500; }
UINT CGXBDTSpinGadget::GetRepeatDelay() const { return m_pCtrl ? (UINT)m_pCtrl->m_nSpinRepeat : 100; }

void CGXBDTSpinGadget::CalcSize(CDC*) { m_rect.SetRect(0, 0, ::GetSystemMetrics(SM_CXVSCROLL), -1); }

// nPressed is 1 for the upper half, 2 for the lower and 0 for neither. For an odd height the lower
// half gets the extra pixel: 21 splits into 10 and 11.
void CGXBDTSpinGadget::DrawSpin(CDC* pDC, const CRect& rect, int nPressed) {
  int mid = rect.top + rect.Height() / 2;
  for (int half = 1; half <= 2; ++half) {
    CRect r(rect.left, half == 1 ? rect.top : mid, rect.right, half == 1 ? mid : rect.bottom);
    BOOL pressed = nPressed == half;
    CGXBDTButtonGadget::DrawFrame(pDC, r, pressed);
    int inner = std::max(0, r.Height() - 4);
    // The arrow grows with the half, from 1 row to 4. A half 10 high has 6 inside and gets 2 rows,
    // 1 and 3 pixels wide.
    int h = std::min(inner / 4 + 1, 4);
    int cx = r.left + r.Width() / 2 + (pressed ? 1 : 0);
    int top = r.top + (r.Height() - h) / 2 + (pressed ? 1 : 0);
    for (int i = 0; i < h; ++i) {
      int w = half == 1 ? i : h - 1 - i;  // upper half points up
      pDC->FillSolidRect(CRect(cx - w, top + i, cx + w + 1, top + i + 1), RGB(0, 0, 0));
    }
  }
}

void CGXBDTSpinGadget::Draw(CDC* pDC) { DrawSpin(pDC, m_rect, m_nPressed); }

void CGXBDTSpinGadget::Report(int nStep) {
  // The direction comes from m_nTracked, the half first pressed, so it must be set before a step
  // is reported.
  if (m_pCtrl) m_pCtrl->OnGadgetNotify(m_nTracked == 1 ? GXDT_NOTIFY_UPBY : GXDT_NOTIFY_DOWNBY, m_nFieldId, nStep);
}

void CGXBDTSpinGadget::OnLButtonDown(UINT, CPoint pt) {
  int mid = m_rect.top + m_rect.Height() / 2;
  // While the rectangle still carries the full-height mark, the client area supplies the middle.
  if (m_rect.bottom < 0 && m_pCtrl && m_pCtrl->GetSafeHwnd()) {
    CRect rc;
    m_pCtrl->GetClientRect(rc);
    mid = rc.top + rc.Height() / 2;
  }
  // m_nTracked keeps the half until release; m_nPressed is the half drawn as pressed and drops to
  // 0 while the pointer is off it.
  m_nTracked = m_nPressed = pt.y < mid ? 1 : 2;
  m_nRepeat = 0;
  Invalidate();
  // The first step comes with the press itself, and the timer adds more only after the initial
  // delay.
  Report(1);
  if (m_pCtrl && m_pCtrl->GetSafeHwnd()) {
    m_pCtrl->SetCapture();
    m_pCtrl->m_pCaptureGadget = this;
  }
  m_bFirstDelay = TRUE;
  StartGadgetTimer(GetInitialDelay());
}

void CGXBDTSpinGadget::OnTimer() {
  if (!m_nTracked) {
    KillGadgetTimer();
    return;
  }
  // The first tick ends the initial delay and switches to the repeat interval, and it also goes on
  // to report a step.
  if (m_bFirstDelay) {
    m_bFirstDelay = FALSE;
    StartGadgetTimer(GetRepeatDelay());
  }
  // With the pointer off the half, a tick reports nothing.
  if (!m_nPressed) return;
  ++m_nRepeat;
  Report(StepForRepeat(m_nRepeat));
}

void CGXBDTSpinGadget::OnMouseMove(UINT, CPoint pt) {
  if (!m_nTracked) return;
  // Only the half where the press began reacts; moving to the other half counts as leaving.
  CRect half = m_rect;
  if (half.bottom < 0 && m_pCtrl && m_pCtrl->GetSafeHwnd()) {
    CRect rc;
    m_pCtrl->GetClientRect(rc);
    half.top = rc.top, half.bottom = rc.bottom;
  }
  int mid = half.top + half.Height() / 2;
  if (m_nTracked == 1) half.bottom = mid;
  else half.top = mid;
  BOOL in = half.PtInRect(pt);
  if (in && !m_nPressed) {
    m_nPressed = m_nTracked;
    // Coming back starts the repeat count anew, so StepForRepeat begins again from 1.
    m_nRepeat = 0;
    if (!m_bFirstDelay) StartGadgetTimer(GetRepeatDelay());
    Invalidate();
  } else if (!in && m_nPressed) {
    m_nPressed = 0;
    // Within the initial delay the timer runs on, so leaving and returning does not lengthen it.
    // Afterwards the timer stops here and is started again on return.
    if (!m_bFirstDelay) KillGadgetTimer();
    Invalidate();
  }
}

// Shared end of a press, for release and cancel. It reports nothing, since the steps were sent
// during the press.
void CGXBDTSpinGadget::Release() {
  KillGadgetTimer();
  m_nTracked = m_nPressed = 0;
  m_bFirstDelay = FALSE;
  if (m_pCtrl && m_pCtrl->m_pCaptureGadget == this) {
    m_pCtrl->m_pCaptureGadget = nullptr;
    if (::GetCapture() == m_pCtrl->GetSafeHwnd()) ::ReleaseCapture();
  }
  Invalidate();
}

void CGXBDTSpinGadget::OnLButtonUp(UINT, CPoint) { Release(); }

void CGXBDTSpinGadget::OnCancelMode() { Release(); }
