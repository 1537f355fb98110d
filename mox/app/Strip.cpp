// The strip chart: the raw signal of one continuous channel as a sweeping
// trace with a tick at each occurrence of one trigger.  The worker draws into
// the chart's own image under m_csDraw and posts the chart a request to show
// it; the UI thread paints the background and the label.
#include <mox/MoxDlg.h>

#include <platform/msgbox.h>

#include <cmath>
#include <new>

using namespace quilex::mox;

namespace {
// Turns time stamps and samples into pixels of an off-screen image that is then copied to the
// window. DrawBlock and DrawTick place their marks from the same time origin and speed, so ticks
// line up with the trace, and x wraps at the image width. The last point carries over between
// blocks to join the trace; a new speed or size sets m_nLastX to -1 to break it. Both draw nothing
// until the first paint has made the pens and the image.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr float kMinSpeed = 200.0f / 64.0f, kMaxSpeed = 200.0f * 64.0f;
}  // namespace

BEGIN_MESSAGE_MAP(Strip, CStatic)
ON_WM_PAINT()
ON_WM_TIMER()
ON_MESSAGE(WM_MOX_STRIPSHOW, OnStripShow)
END_MESSAGE_MAP()

Strip::Strip() { InitializeCriticalSection(&m_csDraw); }

Strip::~Strip() {
  // A bitmap cannot be deleted while it is selected into a context, so the original goes back
  // before the members are destroyed.
  if (m_hOldBitmap && m_dcMem.GetSafeHdc()) ::SelectObject(m_dcMem.GetSafeHdc(), m_hOldBitmap);
  DeleteCriticalSection(&m_csDraw);
}

bool Strip::MakeObjects() {
  // Allocated before the pens, font and timer, so a failed attempt leaves nothing that the retry
  // would create twice.
  m_pPoints.reset(new (std::nothrow) POINT[size_t(m_nMaxPoints)]);
  if (!m_pPoints) {
    AfxMessageBox("Fatal error - polypts alloc failed!");
    return false;  // the next paint tries again
  }
  m_penTrace.CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  static const COLORREF kUnits[4] = {RGB(255, 255, 0), RGB(0, 255, 0), RGB(0, 255, 255), RGB(255, 0, 0)};
  for (int i = 0; i < 4; ++i) m_penUnit[i].CreatePen(PS_SOLID, 1, kUnits[i]);
  m_penWhite.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  m_font.CreatePointFont(80, "Arial");
  m_nTimer = SetTimer(1, 250, nullptr);
  return true;
}

// Under the lock.
void Strip::MakeImage(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (m_dcMem.GetSafeHdc() && m_imageSize.cx == width && m_imageSize.cy == height) return;
  if (m_dcMem.GetSafeHdc()) {
    if (m_hOldBitmap) ::SelectObject(m_dcMem.GetSafeHdc(), m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dcMem.DeleteDC();
  }
  m_bmpImage.DeleteObject();
  // Size zero and a null m_hOldBitmap mark the image as missing if a step below fails; the drawing
  // methods test for this, and the next call starts afresh.
  m_imageSize = SIZE{0, 0};
  CClientDC dc(this);
  if (!m_dcMem.CreateCompatibleDC(&dc)) return;
  // Made from the window's context, since a new memory context holds a monochrome bitmap and would
  // yield another.
  if (!m_bmpImage.CreateCompatibleBitmap(&dc, width, height)) return;
  m_hOldBitmap = ::SelectObject(m_dcMem.GetSafeHdc(), m_bmpImage.GetSafeHandle());
  m_imageSize = SIZE{width, height};
  m_dcMem.FillSolidRect(0, 0, width, height, kBlack);
}

// Under the lock, on the UI thread (text is laid out there only).
void Strip::DrawLabel() {
  if (!m_pDlg || !m_hOldBitmap) return;
  MoxEngine& e = m_pDlg->Engine();
  const int chan = e.StripChan(), trig = e.StripTrig();
  CString s;
  // Four units share a DSP number: trig 5 gives 5 / 4 + 1 = 2 and the letter b, so channel 0 reads
  // AD01-DSP02b.
  if (e.Settings().TrigType == 0) s.Format("AD%02d-DSP%02d%c", chan + 1, trig / 4 + 1, char('a' + trig % 4));
  else if (trig == kEventQueues - 1) s.Format("AD%02d-STRB", chan + 1);
  else s.Format("AD%02d-EVT%02d", chan + 1, trig + 1);
  CFont* old = m_dcMem.SelectObject(&m_font);
  m_dcMem.SetTextColor(RGB(0, 255, 0));
  m_dcMem.SetBkColor(kBlack);
  m_dcMem.SetBkMode(OPAQUE);
  m_dcMem.SetTextAlign(TA_LEFT | TA_BOTTOM);
  m_dcMem.TextOut(2, m_rcClient.Height() - 2, s);
  if (old) m_dcMem.SelectObject(old);
}

void Strip::OnPaint() {
  CPaintDC dc(this);
  GetClientRect(&m_rcClient);
  if (m_bFirstPaint) {
    if (!MakeObjects()) {
      dc.FillSolidRect(&m_rcClient, kBlack);
      return;
    }
    EnterCriticalSection(&m_csDraw);
    // Cleared only once the objects exist, and under the lock, because the worker tests it before
    // using them.
    m_bFirstPaint = 0;
    LeaveCriticalSection(&m_csDraw);
  }
  const int rate = m_pDlg ? m_pDlg->Engine().m_nRate : 0;
  EnterCriticalSection(&m_csDraw);
  MakeImage(m_rcClient.Width(), m_rcClient.Height());
  if (m_hOldBitmap) {
    m_dcMem.FillSolidRect(0, 0, m_imageSize.cx, m_imageSize.cy, kBlack);
    if (rate > 0) {
      m_fPixPerSample = m_fSpeed / float(rate);
      // Spreads 4096 sample steps over the height: at 400 pixels, sample 0 lands on y 200.
      m_fYScale = float(m_rcClient.Height()) / 4096.0f;
      DrawLabel();
    }
    dc.BitBlt(0, 0, m_imageSize.cx, m_imageSize.cy, &m_dcMem, 0, 0, SRCCOPY);
  } else {
    dc.FillSolidRect(&m_rcClient, kBlack);
  }
  LeaveCriticalSection(&m_csDraw);
}

void Strip::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != 1 || m_bFirstPaint) return;
  GetClientRect(&m_rcClient);
  EnterCriticalSection(&m_csDraw);
  // The sweep blanks full-height columns and the label with them, so the 250 ms timer keeps
  // putting it back.
  DrawLabel();
  LeaveCriticalSection(&m_csDraw);
  ShowImage();
}

void Strip::ShowImage() {
  CClientDC dc(this);
  EnterCriticalSection(&m_csDraw);
  if (m_hOldBitmap) dc.BitBlt(0, 0, m_imageSize.cx, m_imageSize.cy, &m_dcMem, 0, 0, SRCCOPY);
  LeaveCriticalSection(&m_csDraw);
}

LRESULT Strip::OnStripShow(WPARAM, LPARAM) {
  // Cleared before the copy: if it were cleared afterwards, anything drawn in between would post
  // no request of its own.
  m_bShowPosted = false;
  ShowImage();
  return 0;
}

void Strip::SetSpeed(float speed) {
  const int rate = m_pDlg ? m_pDlg->Engine().m_nRate : 0;
  EnterCriticalSection(&m_csDraw);
  m_fSpeed = std::clamp(speed, kMinSpeed, kMaxSpeed);
  if (rate > 0) m_fPixPerSample = m_fSpeed / float(rate);
  // The old point was placed at the old speed, so the next block must not be joined to it.
  m_nLastX = -1;
  LeaveCriticalSection(&m_csDraw);
  Invalidate();
  UpdateWindow();
}

void Strip::Restart() {
  EnterCriticalSection(&m_csDraw);
  m_nLastX = -1;
  LeaveCriticalSection(&m_csDraw);
  Invalidate();
  UpdateWindow();
}

void Strip::Resized() {
  GetClientRect(&m_rcClient);
  const int rate = m_pDlg ? m_pDlg->Engine().m_nRate : 0;
  EnterCriticalSection(&m_csDraw);
  if (!m_bFirstPaint) MakeImage(m_rcClient.Width(), m_rcClient.Height());
  if (rate > 0) m_fPixPerSample = m_fSpeed / float(rate);
  m_fYScale = float(m_rcClient.Height()) / 4096.0f;
  m_nLastX = -1;
  LeaveCriticalSection(&m_csDraw);
}

POINT Strip::LastPoint() {
  EnterCriticalSection(&m_csDraw);
  POINT p{m_nLastX, m_nLastY};
  LeaveCriticalSection(&m_csDraw);
  return p;
}

// Pixels from the run's first stamp, not yet wrapped.  Stamps are 32-bit
// counts: the signed difference keeps a stamp just before the first one (or
// across the wrap of the count) near the origin.
double Strip::XOf(uint32_t stamp) const {
  const uint32_t first = m_pDlg ? m_pDlg->Engine().FirstStamp() : 0;
  // At 200 pixels per second, 40000 ticks give 200, and a stamp 400 ticks before the first gives
  // -2.
  const double ticks = double(int32_t(stamp - first));
  return ticks / double(kTicksPerSecond) * double(m_fSpeed);
}

namespace {
int Wrap(double x, int R) {
  // fmod keeps the sign of x, so at width 300 an x of -2 comes out as 298.
  double w = std::fmod(x, double(R));
  if (w < 0) w += R;
  return std::clamp(int(w), 0, R - 1);
}
}  // namespace

void Strip::DrawTick(uint32_t stamp, int pen) {
  EnterCriticalSection(&m_csDraw);
  const int R = m_imageSize.cx;
  if (!m_bFirstPaint && m_hOldBitmap && R > 0) {
    const int x = Wrap(std::trunc(XOf(stamp) + 0.5), R);
    // Handles, not wrapper objects: this runs on the worker.
    const HGDIOBJ old =
        ::SelectObject(m_dcMem.GetSafeHdc(), (pen >= 0 && pen < 4 ? m_penUnit[pen] : m_penWhite).GetSafeHandle());
    m_dcMem.MoveTo(x, 2);
    m_dcMem.LineTo(x, 12);
    ::SelectObject(m_dcMem.GetSafeHdc(), old);
  }
  LeaveCriticalSection(&m_csDraw);
  // One waiting request is enough, as its copy will also show whatever is drawn before it is
  // handled.
  if (!m_bShowPosted.exchange(true)) ::PostMessage(m_hWnd, WM_MOX_STRIPSHOW, 0, 0);
}

void Strip::DrawBlock(uint32_t stamp, const int16_t* samples, int count) {
  if (count <= 0 || !samples) return;
  count = std::min(count, 120);
  EnterCriticalSection(&m_csDraw);
  const int R = m_imageSize.cx, B = m_imageSize.cy;
  if (m_bFirstPaint || !m_hOldBitmap || R <= 0 || !m_pPoints) {
    LeaveCriticalSection(&m_csDraw);
    return;
  }
  POINT* pts = m_pPoints.get();
  const double x0 = XOf(stamp);
  int n = 0, wrapAt = -1;  // wrapAt: the first point after the wrap
  for (int i = 0; i < count; ++i) {
    const POINT p{Wrap(std::trunc(x0 + i * double(m_fPixPerSample) + 0.5), R),
                  int(std::trunc((2048.0f - float(samples[i])) * m_fYScale + 0.5f))};
    // At 0.2 pixels per sample about five samples share a column; a repeat of the previous pixel
    // adds nothing to the line.
    if (n > 0 && pts[n - 1].x == p.x && pts[n - 1].y == p.y) continue;
    if (n > 0 && p.x < pts[n - 1].x) wrapAt = n;
    pts[n++] = p;
  }
  // Polyline needs two points, so a lone one is doubled.
  if (n == 1) pts[n++] = pts[0];
  const POINT last = pts[n - 1];
  const HDC hdc = m_dcMem.GetSafeHdc();
  const HGDIOBJ old = ::SelectObject(hdc, m_penTrace.GetSafeHandle());
  if (wrapAt > 0) {
    // The block ran past the right edge. The old trace is blanked up to that edge and again from
    // the left, and the points are drawn as two pieces, since a single polyline would run back
    // across the chart.
    if (m_nLastX + 1 < R) m_dcMem.FillSolidRect(m_nLastX + 1, 0, R - (m_nLastX + 1), B, kBlack);
    m_dcMem.FillSolidRect(0, 0, last.x + 1, B, kBlack);
    if (wrapAt >= 2) m_dcMem.Polyline(pts, wrapAt);
    if (n - wrapAt >= 2) m_dcMem.Polyline(pts + wrapAt, n - wrapAt);
    ::SelectObject(hdc, m_penWhite.GetSafeHandle());
    m_dcMem.MoveTo(last.x + 1, 0);
    m_dcMem.LineTo(last.x + 1, B);
  } else if (last.x >= m_nLastX + 1) {
    // Going from 100 to 103, this blanks columns 101 to 103, including the white line the previous
    // block left at 101; the new one goes to 104.
    m_dcMem.FillSolidRect(m_nLastX + 1, 0, last.x - m_nLastX, B, kBlack);
    if (m_nLastX != -1) {
      m_dcMem.MoveTo(m_nLastX, m_nLastY);
      m_dcMem.LineTo(pts[0].x, pts[0].y);
    }
    m_dcMem.Polyline(pts, n);
    ::SelectObject(hdc, m_penWhite.GetSafeHandle());
    m_dcMem.MoveTo(last.x + 1, 0);
    m_dcMem.LineTo(last.x + 1, B);
  }
  // else: a new sweep starts after the previous block ended near the right edge
  ::SelectObject(hdc, old);
  // Stored even when neither branch drew, so that the next block continues from here.
  m_nLastX = last.x;
  m_nLastY = last.y;
  LeaveCriticalSection(&m_csDraw);
  if (!m_bShowPosted.exchange(true)) ::PostMessage(m_hWnd, WM_MOX_STRIPSHOW, 0, 0);
}
