// The self-painting progress control.
#include <toolkit/secprog.h>

#include <algorithm>
#include <cmath>

// Draws a progress bar in its own colours with optional text, or leaves painting to the system
// control in native style. Position, range and step live in members, and PBM messages pass them to
// the system control where it needs them. A paint runs from GetPercent through ComputeRects to
// DrawToDC, which builds the picture in a memory bitmap and copies it out in one go. All drawing
// relies on the cached m_rectClient, so it has to be refreshed whenever the window is attached or
// resized. Timed stepping starts in StartAutoStep and ends in OnTimer at the upper bound.
IMPLEMENT_DYNCREATE(SECProgressCtrl, CProgressCtrl)

BEGIN_MESSAGE_MAP(SECProgressCtrl, CProgressCtrl)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL SECProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwProgStyle) {
  if (m_bCreated) return FALSE;
  // Stored before the window exists, so that messages arriving during creation already find the
  // style.
  m_dwStyle = dwProgStyle;
  m_bCreated = CProgressCtrl::Create(dwStyle, rect, pParentWnd, nID);
  return m_bCreated;
}

BOOL SECProgressCtrl::SubclassCtrl(UINT nID, CWnd* pParentWnd) {
  if (pParentWnd == nullptr || !SubclassDlgItem(nID, pParentWnd)) return FALSE;
  m_bCreated = TRUE;
  // An existing window sends no WM_CREATE after subclassing, so OnCreate cannot fill the rectangle
  // here.
  RecalcClientRect();
  return TRUE;
}

void SECProgressCtrl::RecalcClientRect() {
  if (m_hWnd != nullptr) GetClientRect(&m_rectClient);
}

// m_nPos is left as it is even if it now lies outside the range; GetPercent clamps it when
// drawing.
void SECProgressCtrl::SetRange(int nLower, int nUpper) {
  m_nLower = nLower;
  m_nUpper = nUpper;
  if (m_hWnd != nullptr) SendMessage(PBM_SETRANGE32, (WPARAM)nLower, (LPARAM)nUpper);
}

// Dispatches only WM_PAINT, for all windows of the thread, so that the display keeps up during
// long work without posted clicks or keys being handled in between.
void SECProgressCtrl::PumpPaint() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessage(&msg);
  if (m_hWnd != nullptr) UpdateWindow();
}

// Returns the previous position and stores the new one unclamped. The pump comes last, since it
// can only show what Invalidate has marked.
int SECProgressCtrl::SetPos(int nPos, BOOL bPump) {
  const int old = m_nPos;
  m_nPos = nPos;
  if (m_hWnd == nullptr) return old;
  if (IsNative()) SendMessage(PBM_SETPOS, (WPARAM)nPos);
  if (m_bCreated) Invalidate();
  if (bPump) PumpPaint();
  return old;
}

// In native style the system control moves itself by the delta and bPump has no effect. Otherwise
// SetPos does the work: from 40 with a delta of 5 it stores 45 and returns 40.
int SECProgressCtrl::OffsetPos(int nDelta, BOOL bPump) {
  if (IsNative() && m_hWnd != nullptr) {
    const int old = m_nPos;
    m_nPos += nDelta;
    SendMessage(PBM_DELTAPOS, (WPARAM)nDelta);
    return old;
  }
  return SetPos(m_nPos + nDelta, bPump);
}

int SECProgressCtrl::SetStep(int nStep) {
  const int old = m_nStep;
  m_nStep = nStep;
  if (m_hWnd != nullptr) SendMessage(PBM_SETSTEP, (WPARAM)nStep);
  return old;
}

int SECProgressCtrl::StepIt(BOOL bPump) {
  if (IsNative() && m_hWnd != nullptr) {
    const int old = m_nPos;
    m_nPos += m_nStep;
    SendMessage(PBM_STEPIT);
    return old;
  }
  return OffsetPos(m_nStep, bPump);
}

void SECProgressCtrl::ResetPos() {
  SetPos(m_nLower, TRUE);
  if (m_bCreated) {
    RecalcClientRect();
    Invalidate();
  }
}

// FALSE means no timer is running: there is no window, the position has reached the upper bound,
// or SetTimer failed. An interval of 0 stops the stepping and still returns TRUE. Calling again
// with another interval replaces the running timer, as the ID is the same.
BOOL SECProgressCtrl::StartAutoStep(UINT nInterval) {
  if (m_hWnd == nullptr) return FALSE;
  if (m_nPos >= m_nUpper) {
    KillTimer(m_nTimerID);
    return FALSE;
  }
  if (nInterval == 0) {
    KillTimer(m_nTimerID);
    return TRUE;
  }
  return SetTimer(m_nTimerID, nInterval, nullptr) != 0;
}

void SECProgressCtrl::SetColors(COLORREF crBar, COLORREF crBack) {
  m_crBar = crBar;
  m_crBack = crBack;
  if (m_bCreated && m_hWnd != nullptr) Invalidate();
}

// Only the pointer is kept, so the font must outlive its use here. Null goes back to the font that
// DrawToDC selects.
void SECProgressCtrl::SetFont(CFont* pFont, BOOL bRedraw) {
  m_pFont = pFont;
  if (bRedraw && m_bCreated && m_hWnd != nullptr) Invalidate();
}

void SECProgressCtrl::SetStyle(DWORD dwStyle) {
  // While the control paints itself, SetPos does not tell the system control the position, so it
  // is sent on the switch to native. The test needs the old style and must come before the
  // assignment.
  if ((dwStyle & SEC_PROG_NATIVE) && !IsNative() && m_hWnd != nullptr) SendMessage(PBM_SETPOS, (WPARAM)m_nPos);
  m_dwStyle = dwStyle;
  if (m_hWnd != nullptr) Invalidate();
}

float SECProgressCtrl::GetPercent() const {
  // bounds given the wrong way round count as the same range
  const int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
  // With bounds 100 and 0 and position 25, lo is 0 and hi is 100, which gives 25 percent. An empty
  // range divides by 1 instead of 0 and gives 0 percent.
  const int pos = std::clamp(m_nPos, lo, hi);
  // in 64 bits: the extreme bounds (INT_MIN..INT_MAX) do not overflow
  const long long range = (long long)hi - lo;
  return float(double((long long)pos - lo) / double(range == 0 ? 1 : range) * 100.0);
}

// Splits the client area into two parts that share one edge. At 25 percent of a width of 200, the
// bar covers 0 to 50 and the rest 50 to 200; with SEC_PROG_FROM_RIGHT the bar covers 150 to 200.
// Vertical bars grow from the bottom unless SEC_PROG_FROM_TOP is set.
void SECProgressCtrl::ComputeRects(float fPercent, CRect& rectBar, CRect& rectEmpty) const {
  const CRect& c = m_rectClient;
  const float f = fPercent / 100.0f;
  rectBar = rectEmpty = c;
  if (m_dwStyle & SEC_PROG_VERTICAL) {
    const int h = int(f * float(c.Height()));
    if (m_dwStyle & SEC_PROG_FROM_TOP) {
      rectBar.bottom = c.top + h;
      rectEmpty.top = rectBar.bottom;
    } else {
      rectBar.top = c.bottom - h;
      rectEmpty.bottom = rectBar.top;
    }
  } else {
    const int w = int(f * float(c.Width()));
    if (m_dwStyle & SEC_PROG_FROM_RIGHT) {
      rectBar.left = c.right - w;
      rectEmpty.right = rectBar.left;
    } else {
      rectBar.right = c.left + w;
      rectEmpty.left = rectBar.right;
    }
  }
}

void SECProgressCtrl::DrawBar(CDC* pDC, const CRect& rect) { pDC->FillSolidRect(&rect, m_crBar); }

void SECProgressCtrl::DrawBackground(CDC* pDC, const CRect& rect) { pDC->FillSolidRect(&rect, m_crBack); }

// The percentage wins when both text styles are set. It is rounded to the nearest whole number:
// 99.4 shows 99 and 99.5 shows 100.
CString SECProgressCtrl::BarText(float fPercent) {
  CString text;
  if (m_dwStyle & SEC_PROG_PERCENT) text.Format("%d %%", std::min(100, int(std::floor(fPercent + 0.5f))));
  else if (m_dwStyle & SEC_PROG_TEXT) text = m_strText;
  return text;
}

void SECProgressCtrl::DrawBarText(CDC* pDC, float fPercent, const CRect& rectEmpty, const CRect& rectBar) {
  if (!(m_dwStyle & (SEC_PROG_PERCENT | SEC_PROG_TEXT))) return;
  CString text = BarText(fPercent);
  // Called before any drawing, so a change it makes to the text appears in both passes below.
  OnPrepareText(text);
  CFont* oldFont = m_pFont != nullptr ? pDC->SelectObject(m_pFont) : nullptr;
  UINT format = DT_SINGLELINE | DT_VCENTER;
  format |= (m_dwStyle & SEC_PROG_TEXT_LEFT) ? DT_LEFT : (m_dwStyle & SEC_PROG_TEXT_RIGHT) ? DT_RIGHT : DT_CENTER;
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CRect all = m_rectClient;
  // the part over the bar in the background colour, the rest in the bar colour
  const struct {
    const CRect* clip;
    COLORREF colour;
  } parts[] = {{&rectBar, m_crBack}, {&rectEmpty, m_crBar}};
  for (const auto& part : parts) {
    if (part.clip->IsRectEmpty()) continue;
    pDC->SaveDC();
    // Both passes lay the text out in the whole client rectangle and differ only in clip and
    // colour, so a letter crossing the bar's edge changes colour in the middle. RestoreDC removes
    // the clip, which would otherwise also cut the second pass.
    pDC->IntersectClipRect(part.clip);
    pDC->SetTextColor(part.colour);
    pDC->DrawText(text, &all, format);
    pDC->RestoreDC(-1);
  }
  pDC->SetBkMode(oldMode);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
}

void SECProgressCtrl::DrawToDC(float fPercent, const CRect& rectBar, const CRect& rectEmpty, CDC* pDC) {
  CDC mem;
  CBitmap bitmap;
  // A bitmap needs at least one pixel each way, hence the lower limit of 1 for an empty client
  // area.
  if (!mem.CreateCompatibleDC(pDC) ||
      !bitmap.CreateCompatibleBitmap(pDC, std::max(1, m_rectClient.Width()), std::max(1, m_rectClient.Height())))
    return;
  CBitmap* old = mem.SelectObject(&bitmap);
  // The window's own font is the default, or the stock GUI font if it has none; DrawBarText
  // replaces it when m_pFont is set.
  mem.SelectObject(CFont::FromHandle((HFONT)SendMessage(WM_GETFONT) ? (HFONT)SendMessage(WM_GETFONT)
                                                                    : (HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  DrawBackground(&mem, rectEmpty);
  DrawBar(&mem, rectBar);
  DrawBarText(&mem, fPercent, rectEmpty, rectBar);
  pDC->BitBlt(m_rectClient.left, m_rectClient.top, m_rectClient.Width(), m_rectClient.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap is destroyed before mem, being declared after it, so it must be out of the DC by
  // then.
  mem.SelectObject(old);
}

void SECProgressCtrl::Paint(CDC* pDC) {
  if (!m_bVisible) return;
  const float p = GetPercent();
  CRect bar, empty;
  ComputeRects(p, bar, empty);
  DrawToDC(p, bar, empty, pDC);
}

int SECProgressCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CProgressCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  RecalcClientRect();
  return 0;
}

void SECProgressCtrl::OnSize(UINT nType, int cx, int cy) {
  // The system control handles the new size first; then the cached rectangle is renewed for the
  // next paint.
  Default();
  RecalcClientRect();
  (void)nType, (void)cx, (void)cy;
}

void SECProgressCtrl::OnShowWindow(BOOL bShow, UINT nStatus) {
  Default();
  m_bVisible = bShow;
  (void)nStatus;
}

BOOL SECProgressCtrl::OnEraseBkgnd(CDC* pDC) {
  if (IsNative()) return (BOOL)Default();
  (void)pDC;
  // Reports the background as erased without drawing, because the paint covers the whole client
  // area; erasing first would flicker.
  return TRUE;
}

void SECProgressCtrl::OnPaint() {
  if (IsNative()) {
    Default();
    return;
  }
  // Made even when Paint returns early for a hidden control: its constructor validates the window,
  // without which WM_PAINT would keep coming.
  CPaintDC dc(this);
  Paint(&dc);
}

void SECProgressCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != m_nTimerID) {
    Default();
    return;
  }
  StepIt(TRUE);
  // The last step may pass the bound: from 95 with step 10 and upper bound 100 the position
  // becomes 105, the timer stops, and GetPercent still gives 100.
  if (m_nPos >= m_nUpper) KillTimer(m_nTimerID);
}
