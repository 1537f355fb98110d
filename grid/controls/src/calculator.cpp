// The calculator window: buttons and display laid out from the parent's
// font, drawing in the classic look, mouse and keyboard, and the drop-down
// form that places itself next to its owner and hands over its result.
#include <grid/gxcalc.h>
#include <grid/gxdropedit.h>
#include <grid/gxstate.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/user.h>

#include <algorithm>

namespace {

// Caption colours for the table in CreateButtons: operators and clearing keys take the blue,
// digits and the decimal separator the red.
constexpr COLORREF kBlue = RGB(0, 0, 128);
constexpr COLORREF kRed = RGB(128, 0, 0);

// Text from the string resources; a missing or empty resource gives the fallback, so a caption is
// not left blank.
CString GridString(UINT id, LPCTSTR fallback) {
  CString s;
  if (!s.LoadString(id) || s.IsEmpty()) s = fallback;
  return s;
}

// The parent's font (the default one without) in the given weight.
BOOL MakeParentFont(CWnd* pParent, LONG weight, CFont& out) {
  CFont* f = pParent ? pParent->GetFont() : nullptr;
  HGDIOBJ h = f ? f->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT);
  LOGFONT lf{};
  ::GetObject(h, sizeof(LOGFONT), &lf);
  lf.lfWeight = weight;
  return out.CreateFontIndirect(&lf);
}

}  // namespace

// ---- buttons ----

void CGXBCalcBtn::Draw(CDC* pDC) {
  // Frames are drawn from the outside in, r shrinking by one pixel after each. Both branches end 4
  // pixels inside the button, but the pressed one then shifts r by 2 to make image and caption
  // sink: a button of 0,0,40,24 leaves 4,4,36,20 for its content, or 6,6,38,22 while pressed.
  CRect r = m_rect;
  const bool pressed = (m_nState & 0x1) != 0;
  pDC->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  r.DeflateRect(1, 1);
  pDC->Draw3dRect(&r, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_WINDOWFRAME));
  r.DeflateRect(1, 1);
  if (pressed) {
    pDC->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    r.DeflateRect(1, 1);
    pDC->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    r.DeflateRect(1, 1);
    r.OffsetRect(2, 2);
  } else {
    pDC->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    r.DeflateRect(1, 1);
    pDC->Draw3dRect(&r, ::GetSysColor(COLOR_3DLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    r.DeflateRect(1, 1);
    pDC->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  }
  BITMAP bm{};
  if (m_phBitmap && *m_phBitmap && ::GetObject(*m_phBitmap, sizeof bm, &bm)) {
    // the image 5 pixels in (centred without a caption), clipped to the
    // button; the caption goes right of it
    CDC mem;
    if (mem.CreateCompatibleDC(pDC)) {
      HGDIOBJ oldBmp = mem.SelectObject((HGDIOBJ)*m_phBitmap);
      int x = m_strText.IsEmpty() ? r.left + (r.Width() - bm.bmWidth) / 2 : r.left + 5;
      int y = r.top + (r.Height() - bm.bmHeight) / 2;
      // sx and sy are the image parts cut off at the left and top when it is larger than r. With r
      // from 4 to 24 and an image 30 wide, x is -1, sx is 5 and w is min(25, 20) = 20.
      int sx = std::max(0, r.left - x), sy = std::max(0, r.top - y);
      int w = std::min<int>(bm.bmWidth - sx, r.right - std::max<int>(x, r.left));
      int h = std::min<int>(bm.bmHeight - sy, r.bottom - std::max<int>(y, r.top));
      if (w > 0 && h > 0) pDC->BitBlt(x + sx, y + sy, w, h, &mem, sx, sy, SRCCOPY);
      // The bitmap must leave the memory DC before that DC goes away: it is shared through
      // m_phBitmap and LoadEqualsImage may delete it later.
      mem.SelectObject(oldBmp);
      // The caption is centred in what remains right of the image; the limit at r.right keeps the
      // rectangle from turning inside out.
      if (!m_strText.IsEmpty()) r.left = std::min<int>(r.right, x + bm.bmWidth);
    }
  }
  HGDIOBJ old = m_hFont ? pDC->SelectObject((HGDIOBJ)m_hFont) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_crText);
  pDC->DrawText(m_strText, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) pDC->SelectObject(old);
}

// ---- the calculator ----

CGXBCalculator::CGXBCalculator() = default;

// Virtual calls no longer reach a derived class here, so messages sent by DestroyWindow run this
// class's WindowProc and PostNcDestroy, and the drop-down form's "delete this" cannot run a second
// time.
CGXBCalculator::~CGXBCalculator() {
  if (m_hWnd) DestroyWindow();
  if (m_hBmpEquals) ::DeleteObject(m_hBmpEquals);
}

// Replaces the image and keeps ownership of the handle, which Detach takes from the local bitmap.
// If loading fails the handle stays null and the button shows its caption alone.
void CGXBCalculator::LoadEqualsImage() {
  if (m_hBmpEquals) ::DeleteObject(m_hBmpEquals);
  m_hBmpEquals = nullptr;
  CBitmap bmp;
  if (GXLoadButtonBitmap(GX_IDB_CALCEQUALS, bmp)) m_hBmpEquals = (HBITMAP)bmp.Detach();
}

// Makes the display font and fixes the display's height: one text line plus 4 pixels, which are
// the two one-pixel frames that Paint draws at top and bottom. The width stays 0 until Layout
// knows how wide the buttons are.
BOOL CGXBCalculator::CreateDisplayFont(CWnd* pParent) {
  if (!MakeParentFont(pParent, FW_NORMAL, m_fontDisplay)) return FALSE;
  CWindowDC dc(nullptr);
  CFont* old = dc.SelectObject(&m_fontDisplay);
  CRect r(0, 0, 0, 0);
  dc.DrawText("T", 1, &r, DT_CALCRECT | DT_EXTERNALLEADING | DT_SINGLELINE | DT_RIGHT);
  dc.SelectObject(old);
  m_rectDisplay = CRect(0, 0, 0, r.Height() + 4);
  return TRUE;
}

BOOL CGXBCalculator::CreateButtons(CWnd* pParent) {
  if (!MakeParentFont(pParent, FW_BOLD, m_fontBtn)) return FALSE;
  CWindowDC dc(nullptr);
  CFont* old = dc.SelectObject(&m_fontBtn);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  CSize abc = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52);
  dc.SelectObject(old);
  // The average character width, rounded to the nearest pixel, and the line height serve as dialog
  // base units, making a button 16 by 14 dialog units. If the 52 letters measure 338 pixels, cx is
  // 364 / 52 = 7 and the unit width 16 * 7 / 4 = 28.
  int cx = (abc.cx + 26) / 52, cy = tm.tmHeight + tm.tmExternalLeading;
  m_nUnitWidth = MulDiv(16, cx, 4);
  m_nBtnHeight = MulDiv(14, cy, 8);
  // Must be known before the table below, where it is both the caption and the key of the decimal
  // button.
  if (m_strDecimalSep.IsEmpty()) GetDecimalSeparator(m_strDecimalSep);
  struct Def {
    CString text;
    int op;
    CString keys;
    int vk, units;
    bool row;
    COLORREF color;
  };
  // Each entry gives caption, operation, characters, virtual key, width in units, row start and
  // colour. The order matters twice: Layout places the buttons in this order, and the key searches
  // take the first match. Enter is taken as a virtual key; the carriage return that follows as
  // WM_CHAR is in no character list, so it does not count again.
  const Def defs[] = {
      {"C", GXCALC_CLEAR, "c", 0, 1, true, kBlue},
      {"CE", GXCALC_CLEARENTRY, "e", 0, 1, false, kBlue},
      {"<-", GXCALC_BACKSPACE, "\b", VK_DELETE, 1, false, kBlue},
      {"%", GXCALC_PERCENT, "%", 0, 1, false, kBlue},
      {"7", GXCALC_DIGIT0 + 7, "7", 0, 1, true, kRed},
      {"8", GXCALC_DIGIT0 + 8, "8", 0, 1, false, kRed},
      {"9", GXCALC_DIGIT0 + 9, "9", 0, 1, false, kRed},
      {"/", GXCALC_DIVIDE, "/", 0, 1, false, kBlue},
      {"4", GXCALC_DIGIT0 + 4, "4", 0, 1, true, kRed},
      {"5", GXCALC_DIGIT0 + 5, "5", 0, 1, false, kRed},
      {"6", GXCALC_DIGIT0 + 6, "6", 0, 1, false, kRed},
      {"*", GXCALC_MULTIPLY, "*", 0, 1, false, kBlue},
      {"1", GXCALC_DIGIT0 + 1, "1", 0, 1, true, kRed},
      {"2", GXCALC_DIGIT0 + 2, "2", 0, 1, false, kRed},
      {"3", GXCALC_DIGIT0 + 3, "3", 0, 1, false, kRed},
      {"-", GXCALC_SUBTRACT, "-", 0, 1, false, kBlue},
      {"0", GXCALC_DIGIT0, "0", 0, 2, true, kRed},
      {m_strDecimalSep, GXCALC_DECIMAL, m_strDecimalSep, 0, 1, false, kRed},
      {"+", GXCALC_ADD, "+", 0, 1, false, kBlue},
      {GridString(20124, "="), GXCALC_EQUALS, "=", VK_RETURN, 4, true, RGB(0, 0, 0)},
  };
  m_btns.clear();
  for (const Def& d : defs) {
    auto b = std::make_unique<CGXBCalcBtn>();
    // The button borrows the font handle, so m_fontBtn has to outlive the buttons.
    b->m_hFont = (HFONT)m_fontBtn.GetSafeHandle();
    // The address of the handle, not its value, so that the button sees the new image after
    // LoadEqualsImage has replaced it.
    b->m_phBitmap = d.op == GXCALC_EQUALS ? &m_hBmpEquals : nullptr;
    b->m_crText = d.color;
    b->m_strText = d.text;
    b->m_strKeys = d.keys;
    // OnCharKey lowers the typed text before it searches, so the stored keys have to be lower case
    // too.
    b->m_strKeys.MakeLower();
    b->m_nVirtKey = d.vk;
    b->m_nUnits = d.units;
    // Bit 0x2 marks a button that starts a new row in Layout.
    b->m_nState = d.row ? 0x2 : 0;
    b->m_nOp = d.op;
    m_btns.push_back(std::move(b));
  }
  LoadEqualsImage();
  return TRUE;
}

// Counts the digits that fit beside the separator and a 4-pixel margin, less one in reserve. A
// width of 124 with a separator of 4 and a zero of 7 gives 116 / 7 - 1 = 15. The lower limits of 1
// avoid a division by zero and a capacity below one digit. The display's width must be set first.
void CGXBCalculator::UpdateDisplayCapacity() {
  CWindowDC dc(nullptr);
  CFont* old = m_fontDisplay.GetSafeHandle() ? dc.SelectObject(&m_fontDisplay) : nullptr;
  int sep = dc.GetTextExtent(m_strDecimalSep.Left((int)_mbclen((const unsigned char*)(LPCTSTR)m_strDecimalSep))).cx;
  int zero = std::max(1, (int)dc.GetTextExtent("0").cx);
  if (old) dc.SelectObject(old);
  m_nCapacity = std::max(1, (m_rectDisplay.Width() - sep - 4) / zero - 1);
  if (m_nDecimals > m_nCapacity) m_nDecimals = m_nCapacity;
}

// Places display and buttons and returns the client size they need. It sets absolute positions, so
// it can run repeatedly; CreatePopup relies on this, as Create lays out again.
CSize CGXBCalculator::Layout(DWORD dwStyle) {
  int x = m_nLeftMargin;
  // The etched style needs room above the display for the two groove lines of Paint: with a top
  // margin of 5 they lie at 7 and 8, and the display starts at 16.
  int dy = (dwStyle & GXCALC_ETCHED) ? 2 * m_nTopMargin + 6 : m_nTopMargin;
  m_rectDisplay.OffsetRect(x - m_rectDisplay.left, dy - m_rectDisplay.top);
  int top = m_rectDisplay.bottom + m_nVGap, right = 0, bottom = top;
  for (size_t i = 0; i < m_btns.size(); ++i) {
    CGXBCalcBtn& b = *m_btns[i];
    // The first button also carries the row mark, but its row is already set up, so the mark is
    // ignored there.
    if ((b.m_nState & 0x2) && i > 0) {
      top += m_nBtnHeight + m_nVGap;
      x = m_nLeftMargin;
    } else if (i > 0) {
      x += m_nHGap;
    }
    b.m_rect = CRect(x, top, x + b.m_nUnits * m_nUnitWidth, top + m_nBtnHeight);
    x = b.m_rect.right;
    right = std::max(right, (int)b.m_rect.right);
    bottom = std::max(bottom, (int)b.m_rect.bottom);
  }
  // The display spans the widest row, known only now; the digit capacity depends on this width and
  // is worked out after it.
  m_rectDisplay.right = right;
  UpdateDisplayCapacity();
  return CSize(right + m_nLeftMargin, bottom + m_nTopMargin);
}

BOOL CGXBCalculator::Create(DWORD dwExStyle, DWORD dwStyle, int x, int y, CWnd* pParent, UINT nID, void*) {
  if (m_strDecimalSep.IsEmpty()) GetDecimalSeparator(m_strDecimalSep);
  Reset();
  // The flat look draws its own frame in WM_NCPAINT, so the system borders are taken off before
  // the window size is computed.
  if (dwStyle & GXCALC_FLAT) {
    dwExStyle &= ~(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE);
    dwStyle &= ~WS_BORDER;
  }
  // Buttons and fonts that already exist are kept, so a second creation does not take up another
  // parent's font.
  if (m_btns.empty() && !CreateButtons(pParent)) return FALSE;
  if (!m_fontDisplay.GetSafeHandle() && !CreateDisplayFont(pParent)) return FALSE;
  CSize client = Layout(dwStyle);
  CRect r(0, 0, client.cx, client.cy);
  ::AdjustWindowRectEx(&r, dwStyle, FALSE, dwExStyle);
  // AdjustWindowRectEx knows nothing of the own frame: 2 pixels on each side, which WM_NCCALCSIZE
  // takes off again.
  if (dwStyle & GXCALC_FLAT) r.InflateRect(0, 0, 4, 4);
  // Must be set before CreateEx, since WM_NCCALCSIZE arrives during creation and reads it.
  m_dwCalcStyle = dwStyle;
  LPCTSTR cls = AfxRegisterWndClass(GetClassStyle(), ::LoadCursor(nullptr, IDC_ARROW));
  if (!CreateEx(dwExStyle, cls, "", dwStyle, x, y, r.Width(), r.Height(), pParent ? pParent->m_hWnd : nullptr,
                (HMENU)(UINT_PTR)nID))
    return FALSE;
  m_nState &= ~0x4;
  if (!m_strEntry.IsEmpty() || m_dValue != 0) ShowValue();
  return TRUE;
}

// Works out the size first, because the position depends on it. Create then finds the buttons and
// fonts in place and computes the same layout.
BOOL CGXBCalculator::CreatePopup(DWORD dwStyle, const RECT& rectOwner, CWnd* pParent, void* pContext) {
  if (m_strDecimalSep.IsEmpty()) GetDecimalSeparator(m_strDecimalSep);
  if (m_btns.empty() && !CreateButtons(pParent)) return FALSE;
  if (!m_fontDisplay.GetSafeHandle() && !CreateDisplayFont(pParent)) return FALSE;
  CSize client = Layout(dwStyle);
  CRect size(0, 0, client.cx, client.cy);
  ::AdjustWindowRectEx(&size, dwStyle | WS_POPUP, FALSE, 0);
  if (dwStyle & GXCALC_FLAT) size.InflateRect(0, 0, 4, 4);
  // below the owner, whole on the work area of the monitor that holds it:
  // above it, or right edges lined up, where there is no room
  const RECT work = quilex::user::WorkAreaOf(rectOwner);
  int x = rectOwner.left, y = rectOwner.bottom;
  // Example: the owner spans 100 to 120, the pop-up is 200 high and the work area ends at 300. 120
  // + 200 passes the end, so y becomes 100 - 200 = -100, and the limits below bring it to the work
  // area's top.
  if (y + size.Height() >= work.bottom) y = rectOwner.top - size.Height();
  if (x + size.Width() >= work.right) x = rectOwner.right - size.Width();
  // The outer maximum wins, so a pop-up larger than the work area keeps its left and top edges
  // visible.
  x = std::max<int>(work.left, std::min<int>(x, work.right - size.Width()));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - size.Height()));
  if (!Create(0, dwStyle | WS_POPUP, x, y, pParent, 0, pContext)) return FALSE;
  // Besides giving it the keyboard, this is what lets the drop-down form notice a click elsewhere:
  // it closes when it loses the focus.
  SetFocus();
  return TRUE;
}

void CGXBCalculator::Paint(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  // Has to cover the whole client area, since WM_ERASEBKGND erases nothing.
  pDC->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  if (m_dwCalcStyle & GXCALC_ETCHED) {
    int y = client.top + m_nTopMargin + 2;
    pDC->FillSolidRect(client.left + 1, y, client.Width() - 2, 1, ::GetSysColor(COLOR_BTNSHADOW));
    pDC->FillSolidRect(client.left + 1, y + 1, client.Width() - 2, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  CRect d = m_rectDisplay;
  pDC->Draw3dRect(&d, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  d.DeflateRect(1, 1);
  pDC->Draw3dRect(&d, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_BTNFACE));
  d.DeflateRect(1, 1);
  pDC->FillSolidRect(&d, ::GetSysColor(COLOR_WINDOW));
  CFont* old = pDC->SelectObject(&m_fontDisplay);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  CRect t = d;
  t.DeflateRect(2, 0);
  pDC->DrawText(IsError() ? GridString(20125, "Error") : GetDisplayText(), &t,
                DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_EXTERNALLEADING | DT_NOPREFIX);
  pDC->SelectObject(old);
  for (auto& b : m_btns) b->Draw(pDC);
}

// Index of the button under the point, or -1 in the gaps, on the display and outside.
int CGXBCalculator::ButtonFromPoint(CPoint pt) const {
  for (size_t i = 0; i < m_btns.size(); ++i)
    if (m_btns[i]->m_rect.PtInRect(pt)) return (int)i;
  return -1;
}

void CGXBCalculator::RedrawButton(int index) {
  // Callers may pass -1 or come without a window; both do nothing.
  if (index < 0 || index >= (int)m_btns.size() || !m_hWnd) return;
  InvalidateRect(&m_btns[(size_t)index]->m_rect, FALSE);
  // Paints at once, so the pressed look shows while PressButton carries out the operation.
  UpdateWindow();
}

// Keyboard counterpart of a mouse click: shows the button down, runs its operation and releases
// it. The index must be valid.
void CGXBCalculator::PressButton(int index) {
  CGXBCalcBtn& b = *m_btns[(size_t)index];
  b.m_nState |= 0x1;
  RedrawButton(index);
  int op = b.m_nOp;
  BOOL alive = TRUE;
  {
    // the pop-up may close itself in DoOperation
    HWND self = m_hWnd;
    DoOperation(op);
    alive = ::IsWindow(self);
  }
  // When the window is gone the object may have deleted itself, and b with it; hence the handle in
  // a local variable and no member access from here on.
  if (!alive) return;
  b.m_nState &= ~0x1;
  RedrawButton(index);
}

BOOL CGXBCalculator::OnKey(UINT vk) {
  // As a child window the calculator claims all keys through WM_GETDLGCODE, so the dialog does not
  // move the focus itself; it is asked to here, with 1 for the previous control and 0 for the
  // next.
  if (vk == VK_TAB && !(GetStyle() & WS_POPUP)) {
    if (CWnd* p = GetParent()) p->PostMessage(WM_NEXTDLGCTL, (::GetKeyState(VK_SHIFT) < 0) ? 1 : 0, 0);
    return TRUE;
  }
  for (size_t i = 0; i < m_btns.size(); ++i)
    if (m_btns[i]->m_nVirtKey && (UINT)m_btns[i]->m_nVirtKey == vk) {
      PressButton((int)i);
      return TRUE;
    }
  return FALSE;
}

void CGXBCalculator::OnCharKey(UINT ch) {
  CString text;
  // A double-byte character comes as two WM_CHAR messages. The first byte is kept and bit 0x2 set;
  // the next call joins both, so a trail byte is not mistaken for a key of its own.
  if (m_nState & 0x2) {
    char two[2] = {m_cLeadByte, (char)ch};
    text = CString(two, 2);
    m_nState &= ~0x2;
  } else if (::IsDBCSLeadByte((BYTE)ch)) {
    m_cLeadByte = (char)ch;
    m_nState |= 0x2;
    return;
  } else {
    text = CString((char)ch);
  }
  text.MakeLower();
  for (size_t i = 0; i < m_btns.size(); ++i)
    if (!m_btns[i]->m_strKeys.IsEmpty() && m_btns[i]->m_strKeys.Find(text) >= 0) {
      PressButton((int)i);
      return;
    }
}

// Starts a press: the button goes down and the mouse is captured, but the operation waits for
// MouseUp. Bit 0x1 of m_nState and m_nCapturedBtn belong together; the index is valid while the
// bit is set.
void CGXBCalculator::MouseDown(CPoint pt) {
  if (GetFocus() != this) {
    CRect c;
    GetClientRect(&c);
    if (!c.PtInRect(pt)) return;
    SetFocus();
  }
  int i = ButtonFromPoint(pt);
  if (i < 0) return;
  m_nState |= 0x1;
  m_nCapturedBtn = i;
  SetCapture();
  m_btns[(size_t)i]->m_nState |= 0x1;
  RedrawButton(i);
}

void CGXBCalculator::MouseMove(CPoint pt) {
  // During a press just the captured button reacts: it looks down while the pointer is over it and
  // up outside, which shows whether a release would count.
  if (m_nState & 0x1) {
    CGXBCalcBtn& b = *m_btns[(size_t)m_nCapturedBtn];
    int want = b.m_rect.PtInRect(pt) ? 0x1 : 0;
    if ((b.m_nState & 0x1) != want) {
      b.m_nState ^= 0x1;
      RedrawButton(m_nCapturedBtn);
    }
    return;
  }
  // Without a press, bit 0x4 follows the button under the pointer. Comparing first keeps
  // repainting to buttons whose state changes.
  int hot = ButtonFromPoint(pt);
  for (size_t i = 0; i < m_btns.size(); ++i) {
    int want = (int)i == hot ? 0x4 : 0;
    if ((m_btns[i]->m_nState & 0x4) != want) {
      m_btns[i]->m_nState ^= 0x4;
      RedrawButton((int)i);
    }
  }
  // The system cancels the request once it has sent WM_MOUSELEAVE, so each such move asks anew.
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, HOVER_DEFAULT};
  ::TrackMouseEvent(&tme);
}

void CGXBCalculator::MouseUp(CPoint pt) {
  if (!(m_nState & 0x1)) return;
  // The press is fully undone before the operation runs, since that may close the window.
  m_nState &= ~0x1;
  ::ReleaseCapture();
  int i = m_nCapturedBtn;
  m_nCapturedBtn = -1;
  CGXBCalcBtn& b = *m_btns[(size_t)i];
  b.m_nState &= ~0x1;
  RedrawButton(i);
  // Releasing outside the button cancels the click. This stays the last statement, because the
  // object may not survive the operation.
  if (b.m_rect.PtInRect(pt)) DoOperation(b.m_nOp);
}

LRESULT CGXBCalculator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      Paint(&dc);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    // Without this a dialog would keep Enter, Tab and the arrow keys for itself.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (OnKey((UINT)wParam)) return 0;
      break;
    case WM_CHAR: OnCharKey((UINT)wParam); return 0;
    case WM_LBUTTONDOWN: MouseDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_MOUSEMOVE: MouseMove(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_LBUTTONUP: MouseUp(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_SYSCOLORCHANGE:
      // the image in the new button colours
      if (m_hBmpEquals) {
        LoadEqualsImage();
        Invalidate(FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      for (size_t i = 0; i < m_btns.size(); ++i)
        if (m_btns[i]->m_nState & 0x4) {
          m_btns[i]->m_nState &= ~0x4;
          RedrawButton((int)i);
        }
      return 0;
    case WM_CANCELMODE:
      // The system breaks off the press, for instance when a dialog opens: capture and pressed
      // look go, and no operation runs.
      if (m_nState & 0x1) {
        ::ReleaseCapture();
        m_nState &= ~0x1;
        if (m_nCapturedBtn >= 0) m_btns[(size_t)m_nCapturedBtn]->m_nState &= ~0x5;
        RedrawButton(m_nCapturedBtn);
        m_nCapturedBtn = -1;
      }
      break;
    case WM_NCCALCSIZE:
      if (m_dwCalcStyle & GXCALC_FLAT) {
        // Depending on wParam, lParam points to a RECT or to NCCALCSIZE_PARAMS, which begins with
        // one, so the cast holds for both.
        RECT* r = (RECT*)lParam;
        ::InflateRect(r, -2, -2);
        return 0;
      }
      break;
    case WM_NCPAINT:
      if (m_dwCalcStyle & GXCALC_FLAT) {
        CWindowDC dc(this);
        CRect r;
        GetWindowRect(&r);
        // A window DC has its origin at the window's corner, so the screen rectangle is moved to
        // 0,0. The two frames below fill the 2 pixels kept by WM_NCCALCSIZE.
        r.OffsetRect(-r.left, -r.top);
        dc.Draw3dRect(&r, ::GetSysColor(COLOR_3DLIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
        r.DeflateRect(1, 1);
        dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
        return 0;
      }
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the drop-down form ----

BOOL CGXBPopupCalculator::DoOperation(int nCode) {
  BOOL r = CGXBCalculator::DoOperation(nCode);
  if (r && nCode == GXCALC_EQUALS && (m_dwCalcStyle & GXCALC_CLOSEONEQUAL) && m_hWnd) {
    HandOver();
    // Posted rather than destroyed directly, so that PressButton further up the call stack can
    // finish with its button first.
    PostMessage(WM_CLOSE);
  }
  return r;
}

// Gives the owner the entry as text, "0" when it is empty, and nothing after an error. The message
// is sent synchronously and the text is a local, so the receiver must copy it if it wants to keep
// it.
void CGXBPopupCalculator::HandOver() {
  CWnd* owner = GetOwner();
  if (!owner || !::IsWindow(owner->m_hWnd) || IsError()) return;
  CString text = m_strEntry.IsEmpty() ? CString("0") : m_strEntry;
  owner->SendMessage(GXM_CALCRESULT, 0, (LPARAM)(LPCTSTR)text);
}

LRESULT CGXBPopupCalculator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        // Escape closes without handing over a result.
        DestroyWindow();
        return 0;
      }
      if (wParam == VK_RETURN) {
        // The base version is called by name: the override would hand over and post a close
        // itself, and the owner would get the result twice.
        CGXBCalculator::DoOperation(GXCALC_EQUALS);
        HandOver();
        // The object may be deleted within this call, so the method returns without touching a
        // member.
        DestroyWindow();
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      // Alt+Down finishes like Enter; other keys pressed with Alt are treated as ordinary key
      // presses.
      if (wParam == VK_DOWN) {
        CGXBCalculator::DoOperation(GXCALC_EQUALS);
        HandOver();
        DestroyWindow();
        return 0;
      }
      return CGXBCalculator::WindowProc(WM_KEYDOWN, wParam, lParam);
    case WM_KILLFOCUS: {
      HWND to = (HWND)wParam;
      // Losing the focus to another window, or to none, closes the pop-up; a child of its own does
      // not count. The close is posted so that the focus change can complete first.
      if (to != m_hWnd && !(to && ::IsChild(m_hWnd, to))) {
        PostMessage(WM_CLOSE);
      }
      break;
    }
    default: break;
  }
  return CGXBCalculator::WindowProc(message, wParam, lParam);
}

void CGXBPopupCalculator::PostNcDestroy() {
  CGXBCalculator::PostNcDestroy();
  // With m_bAutoDelete set the object must come from new, and nothing may use it after its window
  // is destroyed.
  if (m_bAutoDelete) delete this;
}
