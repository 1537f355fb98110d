// The average grid: a page of averages (one row per continuous channel, one
// column per trigger), the single-average view with its voltage grid, or the
// global average; drawn into an off-screen bitmap and copied out at once.
#include <mox/MoxDlg.h>

#include <cmath>

using namespace quilex::mox;

namespace {

// Turns the engine's averages into pixels. OnPaint makes the pens, font and buffer on first use,
// reads the layout from the engine at each paint, and draws the cells from snapshots filled by
// CopyAverage; with the global flag set, DrawGlobal takes over. RenewBuffer must follow a change
// of window size, since the bitmap does not grow by itself. Mouse clicks go to the engine, whose
// state the next paint shows.
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

// The short name of an average's trigger, after its channel.
CString TriggerName(const AvgSnapshot& a) {
  CString s;
  // Kind 0 packs four letters to a number: trig 5 gives 5 / 4 + 1 = 2 and 'a' + 1, so DSP02b.
  // Otherwise the last queue has a name of its own and the rest count from 1.
  if (a.trigKind == 0) s.Format("DSP%02d%c", a.trig / 4 + 1, char('a' + a.trig % 4));
  else if (a.trig == kEventQueues - 1) s = "STRB";
  else s.Format("EVT%02d", a.trig + 1);
  return s;
}

CString ShortLabel(const AvgSnapshot& a) {
  CString s;
  s.Format("AD%02d-%s", a.chan + 1, (LPCTSTR)TriggerName(a));
  return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(Grid, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

Grid::Grid() = default;

Grid::~Grid() {
  if (m_hOldBitmap && m_dcMem.GetSafeHdc()) ::SelectObject(m_dcMem.GetSafeHdc(), m_hOldBitmap);
}

void Grid::MakeBuffer(int width, int height) {
  CClientDC dc(this);
  if (!m_dcMem.CreateCompatibleDC(&dc)) return;  // painting goes on with what exists
  if (m_bmpBuffer.CreateCompatibleBitmap(&dc, std::max(width, 1), std::max(height, 1)))
    m_hOldBitmap = ::SelectObject(m_dcMem.GetSafeHdc(), m_bmpBuffer.GetSafeHandle());
}

void Grid::RenewBuffer() {
  if (m_bFirstPaint) return;  // made at the first paint
  if (m_dcMem.GetSafeHdc()) {
    // The bitmap must be out of the DC before either is deleted, and m_dcMem must be empty before
    // MakeBuffer creates a DC in it again.
    if (m_hOldBitmap) ::SelectObject(m_dcMem.GetSafeHdc(), m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dcMem.DeleteDC();
  }
  m_bmpBuffer.DeleteObject();
  CRect rc;
  GetClientRect(&rc);
  MakeBuffer(rc.Width(), rc.Height());
}

void Grid::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  const int R = rc.Width(), B = rc.Height();
  if (m_bFirstPaint) {
    m_penMean.CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    m_penEnvelope.CreatePen(PS_DOT, 1, RGB(0, 127, 0));
    m_penSelected.CreatePen(PS_SOLID, 2, RGB(255, 0, 255));
    m_penTrigger.CreatePen(PS_DOT, 1, RGB(127, 127, 127));
    m_penVGrid.CreatePen(PS_DOT, 1, RGB(127, 127, 127));
    m_font.CreatePointFont(80, "Arial");
    MakeBuffer(R, B);
    m_bFirstPaint = 0;
  }
  MoxEngine* e = m_pDlg ? &m_pDlg->Engine() : nullptr;
  if (!e || e->Blocks() == 0) {
    dc.FillSolidRect(0, 0, R, B, kBlack);
    return;
  }
  // A memory DC alone is not enough: until a bitmap is selected it holds a single monochrome
  // pixel. Without both, drawing goes straight to the window.
  const bool buffered = m_dcMem.GetSafeHdc() && m_hOldBitmap;
  CDC& m = buffered ? m_dcMem : static_cast<CDC&>(dc);
  m.FillSolidRect(0, 0, R, B, kBlack);
  CFont* oldFont = m.SelectObject(&m_font);
  m.SetTextColor(kWhite);
  m.SetBkColor(kBlack);
  m.SetBkMode(OPAQUE);
  CPen* oldPen = m.GetCurrentPen();
  CGdiObject* oldBrush = m.SelectStockObject(HOLLOW_BRUSH);

  if (e->m_bGlobalAvg) {
    DrawGlobal(m, R, B);
  } else {
    const bool zoom = e->m_bZoom;
    int rows = zoom ? 1 : e->m_nRowsShown, cols = zoom ? 1 : e->m_nCols;
    // A negative count stands for all selected: with cols at -1 and 6 triggers selected, 6 columns
    // are drawn.
    if (!zoom && rows < 0) rows = e->m_nSelContCount;
    if (!zoom && cols < 0) cols = e->m_nSelTrigCount;
    const int first = zoom ? e->m_nZoomBlock : e->m_nFirstBlock;
    AvgSnapshot a0;
    // Average 0 sets the window length for the whole page; the tests also keep the divisions below
    // from meeting zero.
    if (rows > 0 && cols > 0 && e->CopyAverage(0, a0) && a0.window > 0) {
      const float ch = float(B) / float(rows), cw = float(R) / float(cols);
      if (!zoom) {
        m.SelectStockObject(WHITE_PEN);
        for (int i = 1; i < rows; ++i) {
          const int y = int(std::trunc(float(i) * ch + 0.5f));
          m.MoveTo(0, y);
          m.LineTo(R, y);
        }
        for (int j = 1; j < cols; ++j) {
          const int x = int(std::trunc(float(j) * cw + 0.5f));
          m.MoveTo(x, 0);
          m.LineTo(x, B);
        }
      }
      const int W = a0.window;
      // Dense means more than two samples per pixel column, as with 1000 samples in a cell 200
      // pixels wide; trace then drops points that add nothing.
      const bool dense = float(W) > 2.0f * cw;
      // 4096 sample steps span the cell's height, with zero in the middle. In a cell 200 pixels
      // high, a value of 1024 lands (2048 - 1024) * 200 / 4096 = 50 pixels below its top.
      const double xScale = double(cw) / W, yScale = double(ch) / 4096.0;
      const MoxSettings& set = e->Settings();
      // Where time zero falls in the cell: TPre 100 and TPost 300 put it a quarter of the way
      // across. If both are zero it is the left edge.
      const double fraction = set.TPre + set.TPost > 0 ? double(set.TPre) / double(set.TPre + set.TPost) : 0.0;
      const int stripChan = e->StripChan(), stripTrig = e->StripTrig();
      std::vector<POINT> pts;
      pts.reserve(size_t(std::min(W, kMaxWindow)));
      AvgSnapshot a;
      // Averages are taken row by row, so cell (i, j) shows number first + i * cols + j.
      int b = first;
      for (int i = 0; i < rows; ++i) {
        const double y0 = double(i) * ch;
        for (int j = 0; j < cols; ++j, ++b) {
          if (b < 0 || !e->CopyAverage(b, a)) goto copy;  // this cell and the rest stay empty
          const double x0 = double(j) * cw;
          // trigger line
          const int xt = int(std::trunc(x0 + fraction * cw + 0.5));
          m.SelectObject(&m_penTrigger);
          m.MoveTo(xt, int(std::trunc(y0 + 0.5)));
          m.LineTo(xt, int(std::trunc(y0 + ch + 0.5)));
          CString s;
          if (zoom) {
            const int gain = a.chan >= 0 && a.chan < kRings ? e->m_nChanGain[a.chan] : 0;
            if (set.ShowVGrid && gain > 0) {  // no voltage scale without a gain
              // One division is an eighth of the height, 512 sample steps. A gain of 1000 gives
              // 1.25 mV, so the lines run from 3.75 mV down to -3.75 mV; a gain of 5000 gives
              // 0.25, shown as 250 uV.
              float div = 1250.0f / float(gain);
              const bool micro = div < 1.0f;
              if (micro) div *= 1000.0f;
              const char* unit = micro ? "%.2f uV" : "%.2f mV";
              m.SelectObject(&m_penVGrid);
              m.SetTextAlign(TA_RIGHT | TA_BOTTOM);
              for (int k = 1; k <= 7; ++k) {
                const int y = int(std::trunc(k * ch / 8.0 + y0 + 0.5));
                m.MoveTo(int(x0), y);
                m.LineTo(int(x0 + cw), y);
                s.Format(unit, double(float(4 - k) * div));
                m.TextOut(int(x0 + cw), y, s);
              }
              m.SetTextAlign(TA_RIGHT | TA_TOP);
              s.Format(unit, double(4.0f * div));
              m.TextOut(int(x0 + cw), 2, s);
            }
            m.SetTextAlign(TA_LEFT | TA_TOP);
            s.Format("%s   [n = %d]", (LPCTSTR)ShortLabel(a), a.count);
            m.TextOut(2, 2, s);
            m.SetTextAlign(TA_LEFT | TA_BOTTOM);
            s.Format("-%d ms", set.TPre);
            m.TextOut(2, B - 2, s);
            m.SetTextAlign(TA_RIGHT | TA_BOTTOM);
            s.Format("+%d ms", set.TPost);
            m.TextOut(R - 2, B - 2, s);
            m.SetTextAlign(TA_CENTER | TA_BOTTOM);
            m.TextOut(xt, B, CString("0 ms"));
          } else {
            m.SetTextAlign(TA_LEFT | TA_TOP);
            m.TextOut(int(std::trunc(x0 + 2.5)), int(std::trunc(y0 + 2.5)), ShortLabel(a));
            m.SetTextAlign(TA_LEFT | TA_BOTTOM);
            s.Format("%d", a.count);
            m.TextOut(int(std::trunc(x0 + 2.5)), int(std::trunc(y0 + ch - 2.5)), s);
          }
          // traces
          const int top = int(std::trunc(y0)), bottom = int(std::trunc(y0 + ch + 0.5));
          auto trace = [&](const std::vector<double>& v, CPen& pen, bool solid) {
            const int n = std::min<int>(W, int(v.size()));
            pts.clear();
            for (int k = 0; k < n; ++k) {
              POINT p{int(std::trunc(x0 + k * xScale + 0.5)),
                      std::clamp(int(std::trunc((2048.0 - v[size_t(k)]) * yScale + y0 + 0.5)), top, bottom)};
              if (dense && !pts.empty() && pts.back().x == p.x && pts.back().y == p.y) continue;
              // A solid line draws the same pixels without the inner points
              // of a horizontal run.
              const size_t m = pts.size();
              // Moves the end of the run instead of adding to it: (10,50), (11,50), (12,50) become
              // (10,50), (12,50). The local m counts points and hides the CDC m inside this loop.
              if (solid && dense && m >= 2 && pts[m - 1].y == p.y && pts[m - 2].y == p.y) {
                pts[m - 1] = p;
                continue;
              }
              pts.push_back(p);
            }
            if (pts.size() < 2) return;
            m.SelectObject(&pen);
            m.Polyline(pts.data(), int(pts.size()));
          };
          if (set.ShowMinMax) {
            // The envelope goes first so that the mean is drawn over it.
            trace(a.min, m_penEnvelope, false);
            trace(a.max, m_penEnvelope, false);
          }
          trace(a.mean, m_penMean, true);
          if (!zoom && a.chan == stripChan && a.trig == stripTrig) {
            m.SelectObject(&m_penSelected);
            m.Rectangle(int(std::trunc(x0)) + 1, int(std::trunc(y0)) + 1, int(std::trunc(x0 + cw)) + 1,
                        int(std::trunc(y0 + ch)) + 1);
          }
        }
      }
    }
  }
copy:
  m.SetTextAlign(TA_LEFT | TA_TOP);
  // The buffer's DC outlives this paint, so the pens and font must not stay selected in it. The
  // early exit from the cell loop comes through here too.
  if (oldPen) m.SelectObject(oldPen);
  if (oldBrush) m.SelectObject(oldBrush);
  if (oldFont) m.SelectObject(oldFont);
  if (buffered) dc.BitBlt(0, 0, R + 1, B + 1, &m_dcMem, 0, 0, SRCCOPY);
}

// Averages the blocks' mean traces, each with the same weight whatever its count: means of 100 and
// 300 give 200. The sum stops at the first block that cannot be copied.
void Grid::DrawGlobal(CDC& m, int R, int B) {
  MoxEngine& e = m_pDlg->Engine();
  AvgSnapshot a0, a;
  if (!e.CopyAverage(0, a0) || a0.window <= 0) return;
  const int W = a0.window;
  std::vector<double> sum(size_t(W), 0.0);
  int used = 0;
  for (int b = 0; b < e.Blocks() && e.CopyAverage(b, a); ++b) {
    const int n = std::min<int>(W, int(a.mean.size()));
    for (int k = 0; k < n; ++k) sum[size_t(k)] += a.mean[size_t(k)];
    ++used;
  }
  std::vector<POINT> pts;
  pts.reserve(size_t(W));
  for (int k = 0; k < W; ++k) {
    const double v = used ? sum[size_t(k)] / used : 0.0;
    pts.push_back(POINT{int(std::trunc(double(k) * R / W + 0.5)),
                        std::clamp(int(std::trunc((2048.0 - v) * B / 4096.0 + 0.5)), 0, std::max(0, B - 1))});
  }
  m.SelectObject(&m_penMean);
  if (pts.size() >= 2) m.Polyline(pts.data(), int(pts.size()));
  CString s;
  s.Format("AllADChans-%s", (LPCTSTR)TriggerName(a0));
  m.SetTextAlign(TA_LEFT | TA_TOP);
  m.TextOut(2, 2, s);
}

void Grid::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pDlg) {
    CRect rc;
    GetClientRect(&rc);
    // The engine must know of the click before the base class runs, because the static's notice
    // makes MoxDlg::OnGridClicked repaint at once from the engine's state.
    m_pDlg->Engine().OnGridClick(point.x, point.y, rc.Width(), rc.Height());
  }
  CStatic::OnLButtonDown(nFlags, point);  // the static tells the dialog
}

void Grid::OnLButtonDblClk(UINT nFlags, CPoint point) {
  (void)nFlags;
  (void)point;
  if (m_pDlg) m_pDlg->Engine().OnGridDblClick();
}
