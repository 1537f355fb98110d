// Component painting: border, shadow and every fill kind (solid, index brush,
// colour shades, resource and file images).
#include <chart/wkgcomponent.h>
#include <chart/wkglabel.h>
#include <chart/wkgraph.h>
#include <platform/resources.h>

#include <cmath>

namespace {
constexpr double kPi = 3.1415926;

struct SavedObjects {
  CDC* dc;
  int saved;
  explicit SavedObjects(CDC* d) : dc(d), saved(d ? d->SaveDC() : 0) {}
  ~SavedObjects() {
    if (dc && saved) dc->RestoreDC(saved);
  }
};

// Picks the channel change of largest magnitude: first dG against dB (dB on a
// tie), then dR when larger than that.
double LargestChange(double dR, double dG, double dB) {
  double m = std::fabs(dG) > std::fabs(dB) ? dG : dB;
  if (std::fabs(dR) > std::fabs(m)) m = dR;
  return std::fabs(m);
}
}  // namespace

// The 8x8 checkerboard of shadows: bitmap resource 21561 when the program
// carries one, else the library's own.
bool WKGMakeShadowPattern(CBitmap& bm) {
  WORD rows[8];
  for (int y = 0; y < 8; ++y) rows[y] = (WORD)((y & 1) ? 0x55 : 0xAA);
  if (bm.LoadBitmap(21561)) return true;
  return bm.CreateBitmap(8, 8, 1, 1, rows) != FALSE;
}

// ---- component fill, shadow and frame -------------------------------------------------

static CDC* PaintDC(WKGraphComponent* c) {
  WKGraph* g = c->GetGraph();
  if (g && g->m_pDC) return g->m_pDC;
  return c->m_pDC;
}

void WKGraphComponent::DrawFill() {
  RECT r = m_rect.CalcDeviceRect(m_pDC, m_pWnd);
  POINT pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
  FillPolygon(pts, 5, &m_style, 0);
}

void WKGraphComponent::DrawShadow() {
  unsigned kind = (m_style.m_nComponentStyle >> 4) & 0xF;
  if (kind == 0) return;
  if (kind >= 4) {
    DrawUserShadow();
    return;
  }
  CDC* dc = PaintDC(this);
  if (!dc) return;
  int o = kind == 1 ? 3 : kind == 2 ? 8 : 16;
  int ox = o, oy = o;
  if (dc->IsPrinting()) {
    ox = (int)(o * GetPrintScaleX(dc));
    oy = (int)(o * GetPrintScaleY(dc));
  }
  RECT r = m_rect.GetDeviceRect();
  CBitmap pattern;
  if (!WKGMakeShadowPattern(pattern)) return;
  CBrush brush;
  brush.CreatePatternBrush(&pattern);
  SavedObjects keep(dc);
  dc->SelectObject(&brush);
  dc->SelectStockObject(NULL_PEN);
  dc->SetROP2(R2_MASKPEN);
  dc->Rectangle(r.right, r.top + ox, r.right + ox + 1, r.bottom + oy + 1);
  dc->Rectangle(r.left + ox, r.bottom, r.right + 1, r.bottom + oy + 1);
}

void WKGraphComponent::DrawFrame() {
  unsigned kind = m_style.m_nComponentStyle & 0xF;
  if (kind == 0) return;
  if (kind >= 8) {
    DrawUserBorder();
    return;
  }
  CDC* dc = PaintDC(this);
  if (!dc) return;
  RECT rc = m_rect.GetDeviceRect();
  int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  SavedObjects keep(dc);
  dc->SelectStockObject(NULL_BRUSH);
  CPen* white = GetPen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* black = GetPen(PS_SOLID, 1, RGB(0, 0, 0));
  if (!white || !black) return;
  auto bevel = [&](int i, CPen* p1, CPen* p2) {
    dc->SelectObject(p1);
    dc->MoveTo(l + i, b - i);
    dc->LineTo(l + i, t + i);
    dc->LineTo(r - i, t + i);
    dc->SelectObject(p2);
    dc->MoveTo(r - i, t + i);
    dc->LineTo(r - i, b - i);
    dc->LineTo(l + i, b - i);
  };
  switch (kind) {
    case 1:
      bevel(0, white, black);
      break;
    case 2:
      bevel(0, black, white);
      break;
    case 4:
    case 5:
      for (int i = 0; i < 3; ++i) bevel(i, kind == 4 ? white : black, kind == 4 ? black : white);
      break;
    case 3:
    case 6: {
      int d = kind == 3 ? 1 : 3;
      CPen* grey = GetPen(PS_SOLID, 1, 0xC0C0C0);
      for (int i = 0; i < d; ++i) {
        bevel(i, white, black);
        int k = d + i;
        dc->SelectObject(grey);
        dc->MoveTo(l + k, b - k);
        dc->LineTo(l + k, t + k);
        dc->LineTo(r - k, t + k);
        dc->LineTo(r - k, b - k);
        dc->LineTo(l + k, b - k);
      }
      break;
    }
    default:  // 7: line border
      dc->SelectObject(GetPen(PS_SOLID, 1, m_style.m_crLine));
      dc->Rectangle(l, t, r, b);
      break;
  }
}

// ---- fill kinds ------------------------------------------------------------------------

namespace {
// Normalises a fill kind to the component numbering (0x000 .. 0xC00); data
// item kinds 0x10..0xC0 map to 0x000 (index brush as 1) .. 0xC00.
int FillKindOf(const WKGraphStyle* s, int kind) {
  if (kind != 0) {
    if (kind == 1 || kind == 0x10) return 1;
    if (kind >= 0x100) return kind & 0xF00;
    return ((kind >> 4) - 1) << 8;
  }
  if (!s) return 0;
  if ((s->m_nObjectStyle & 0xF) == 1) return (int)(s->m_nComponentStyle & 0xF00);
  int k = (int)((s->m_nDataStyle >> 4) & 0xF);
  if (k == 0) return 0;
  if (k == 1) return 1;
  return (k - 1) << 8;
}

int PenKindOf(const WKGraphStyle* s, int kind) {
  if (kind != 0) return kind & 0xF;
  if (!s) return 0;
  if ((s->m_nObjectStyle & 0xF) == 1) return (int)(s->m_nComponentStyle & 0xF);
  return (int)(s->m_nDataStyle & 0xF);
}
}  // namespace

void WKGraphComponent::FillPolygon(POINT* points, int count, WKGraphStyle* style, int kind) {
  CDC* dc = PaintDC(this);
  if (!dc || !points || count <= 0) return;
  int k = FillKindOf(style, kind);
  if (k == 0) return;
  if (k == 1 || k == 0x100) {
    SavedObjects keep(dc);
    CBrush solid;
    if (k == 1) {
      SelectIndexBrush(m_nColorIndex, m_pGraph ? m_pGraph->GetColorCount() : 16);
      dc->SelectObject(&m_brush);
    } else {
      solid.CreateSolidBrush(style->m_crFill);
      dc->SelectObject(&solid);
    }
    dc->SelectStockObject(NULL_PEN);
    dc->SetPolyFillMode(ALTERNATE);
    dc->Polygon(points, count);
    return;
  }
  if (!m_pGraph) return;
  m_pGraph->PushClip();
  m_pGraph->ClipToPolygon(points, count, RGN_AND);
  if (k == 0xC00) {
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    ::GetClipRgn(dc->GetSafeHdc(), (HRGN)region);
    FillUserArea(&region, style, 0, 0);
  } else {
    RECT bounds;
    GetPointsBounds(&bounds, points, count);
    FillArea(nullptr, style, 0, k, bounds);
  }
  m_pGraph->PopClip();
}

void WKGraphComponent::FramePolyline(POINT* points, int count, WKGraphStyle* style, int kind) {
  CDC* dc = PaintDC(this);
  if (!dc || !points || count <= 0 || !style) return;
  int k = PenKindOf(style, kind);
  if (k == 0) return;
  if (k == 1 || k == 2 || k == 4) {
    CPen* pen;
    if (k == 1) {
      SelectIndexPen(m_nColorIndex, style->m_nLineWidth, 0);
      pen = m_pIndexPen;
    } else {
      pen = GetPen(PS_SOLID, style->m_nLineWidth, k == 2 ? 0 : style->m_crLine);
    }
    if (!pen) return;
    SavedObjects keep(dc);
    dc->SelectObject(pen);
    dc->Polyline(points, count);
    return;
  }
  if (!m_pGraph) return;
  m_pGraph->PushClip();
  m_pGraph->ClipToPolygon(points, count, RGN_AND);
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  ::GetClipRgn(dc->GetSafeHdc(), (HRGN)region);
  FrameRegion(&region, style, 0, 0);
  m_pGraph->PopClip();
}

void WKGraphComponent::FrameRegion(CRgn* region, WKGraphStyle* style, int, int kind) {
  CDC* dc = PaintDC(this);
  if (!dc || !region || !region->GetSafeHandle() || !style) return;
  RECT box;
  if (region->GetRgnBox(&box) == NULLREGION) return;
  int k = PenKindOf(style, kind);
  if (k == 0) return;
  CBrush brush;
  CBitmap pattern;
  int w = 1, h = 1;
  if (k == 3) {
    if (!pattern.LoadBitmap(style->m_strPattern) || !brush.CreatePatternBrush(&pattern)) return;
    w = h = std::max(1, style->m_nLineWidth);
  } else if (k == 4) {
    brush.CreateSolidBrush(style->m_crLine);
    w = h = std::max(1, style->m_nLineWidth);
  } else {
    brush.CreateSolidBrush(0);
  }
  dc->FrameRgn(region, &brush, w, h);
}

void WKGraphComponent::FillRegion(CRgn* region, WKGraphStyle* style, int extra, int kind) {
  FillArea(region, style, extra, kind, RECT{0, 0, 0, 0});
}

void WKGraphComponent::FillArea(CRgn* region, WKGraphStyle* style, int extra, int kind, RECT area) {
  CDC* dc = PaintDC(this);
  if (!dc || !style) return;
  bool clipped = false;
  if (region && region->GetSafeHandle() && m_pGraph) {
    m_pGraph->PushClip();
    dc->SelectClipRgn(region, RGN_AND);
    clipped = true;
    if (::IsRectEmpty(&area)) region->GetRgnBox(&area);
  }
  struct Unclip {
    WKGraph* g;
    bool on;
    ~Unclip() {
      if (on) g->PopClip();
    }
  } unclip{m_pGraph, clipped};
  if (area.right <= area.left || area.bottom <= area.top) return;
  int k = FillKindOf(style, kind);
  switch (k) {
    case 0:
      return;
    case 1:
    case 0x100: {
      SavedObjects keep(dc);
      CBrush solid;
      if (k == 1) {
        SelectIndexBrush(m_nColorIndex, m_pGraph ? m_pGraph->GetColorCount() : 16);
        dc->SelectObject(&m_brush);
      } else {
        solid.CreateSolidBrush(style->m_crFill);
        dc->SelectObject(&solid);
      }
      dc->SelectStockObject(NULL_PEN);
      dc->Rectangle(area.left, area.top, area.right + 1, area.bottom + 1);
      return;
    }
    case 0x200:
      ShadeVertical(area, style->m_crFill, style->m_crFill2);
      return;
    case 0x300:
      ShadeHorizontal(area, style->m_crFill, style->m_crFill2);
      return;
    case 0x400:
      ShadeAngled(area, style);
      return;
    case 0x500:
      DrawResourceImage(area, style);
      return;
    case 0x600:
      DrawFileImage(area, style);
      return;
    default: {
      if (region) {
        FillUserArea(region, style, extra, kind);
      } else {
        CRgn temp;
        temp.CreateRectRgnIndirect(&area);
        FillUserArea(&temp, style, extra, kind);
      }
      return;
    }
  }
}

void WKGraphComponent::ShadeVertical(RECT a, COLORREF c1, COLORREF c2) { ShadeBands(a, c1, c2, true); }

void WKGraphComponent::ShadeHorizontal(RECT a, COLORREF c1, COLORREF c2) { ShadeBands(a, c1, c2, false); }

// Bands of one colour each, top to bottom (vertical) or left to right.
void WKGraphComponent::ShadeBands(RECT a, COLORREF c1, COLORREF c2, bool vertical) {
  CDC* dc = PaintDC(this);
  int size = vertical ? a.bottom - a.top : a.right - a.left;
  if (!dc || size <= 0) return;
  double R = GetRValue(c1), G = GetGValue(c1), B = GetBValue(c1);
  double dR = ((double)GetRValue(c2) - R) / size, dG = ((double)GetGValue(c2) - G) / size,
         dB = ((double)GetBValue(c2) - B) / size;
  double m = LargestChange(dR, dG, dB);
  double n = (1.0 / size > m) ? size : std::max(1.0, std::floor(1.0 / m));
  int step = std::max(3, (int)(3 * n));
  int from = vertical ? a.top : a.left, to = vertical ? a.bottom : a.right;
  for (int p = from; p <= to; p += step) {
    CBrush brush;
    brush.CreateSolidBrush(RGB((int)R, (int)G, (int)B));
    RECT band = vertical ? RECT{a.left, p, a.right, p + step} : RECT{p, a.top, p + step, a.bottom};
    dc->FillRect(&band, &brush);
    R += dR * step, G += dG * step, B += dB * step;
  }
}

void WKGraphComponent::ShadeAngled(RECT a, WKGraphStyle* s) {
  CDC* dc = PaintDC(this);
  if (!dc) return;
  double angle = std::isfinite(s->m_dShadeAngle) ? std::fabs(std::fmod(s->m_dShadeAngle, 90.0)) : 0.0;
  if (angle < 5) return ShadeHorizontal(a, s->m_crFill, s->m_crFill2);
  if (angle > 85) return ShadeVertical(a, s->m_crFill, s->m_crFill2);
  double theta = angle / 180.0 * kPi;
  int H = a.bottom - a.top, W = a.right - a.left;
  long long sq = (long long)H * H + (long long)W * W;
  double D = std::sqrt((double)sq);
  if (D <= 0) return;
  double L = std::cos(theta - std::asin(H / D)) * D * 1.2;
  COLORREF c1 = s->m_crFill, c2 = s->m_crFill2;
  double dR = ((double)GetRValue(c2) - GetRValue(c1)) / L, dG = ((double)GetGValue(c2) - GetGValue(c1)) / L,
         dB = ((double)GetBValue(c2) - GetBValue(c1)) / L;
  double m = LargestChange(dR, dG, dB);
  if (std::cos(theta) * W < 1.1) return ShadeVertical(a, c1, c2);
  if (std::sin(theta) * H < 1.1) return ShadeHorizontal(a, c1, c2);
  if (!(L > 0) || 2.0 / L > m) {
    CBrush brush;
    brush.CreateSolidBrush(c1);
    dc->FillRect(&a, &brush);
    return;
  }
  double S = 2.0 * std::max(1.0, 1.0 / m);
  int dx = std::max(1, (int)(S / std::cos(theta) + 0.5));
  int dy = std::max(1, (int)(S / std::sin(theta) + 0.5));
  for (int j = 0;; ++j) {
    double R = GetRValue(c1) + j * S * dR, G = GetGValue(c1) + j * S * dG, B = GetBValue(c1) + j * S * dB;
    CBrush brush;
    brush.CreateSolidBrush(RGB((BYTE)std::clamp((int)R, 0, 255), (BYTE)std::clamp((int)G, 0, 255),
                               (BYTE)std::clamp((int)B, 0, 255)));
    int x = a.left;
    long long y = a.top + (long long)j * dy;
    for (;;) {
      if (x <= a.right && y <= a.bottom) {
        RECT block{x, (LONG)y, x + dx, (LONG)(y + dy)};
        dc->FillRect(&block, &brush);
      }
      if (y + dy < a.top || x > a.right) break;
      x += dx;
      y -= dy;
    }
    if (j * S >= L) break;
  }
}

void WKGraphComponent::DrawResourceImage(RECT area, WKGraphStyle* s) {
  if (!m_pResourceImage || m_strResourceImage != s->m_strImage) {
    if (!m_pResourceImage) m_pResourceImage = new CBitmap;
    m_pResourceImage->DeleteObject();
    m_strResourceImage = s->m_strImage;
    m_pResourceImage->LoadBitmap(s->m_strImage);
  }
  if (m_pResourceImage->GetSafeHandle()) DrawImage(m_pResourceImage, area);
}

void WKGraphComponent::DrawFileImage(RECT area, WKGraphStyle* s) {
  if (!((s->m_nFlags & 0x01000000u) && m_bImageLoaded && m_pImage)) {
    if (m_pImage) m_pImage->DeleteObject();
    m_bImageLoaded = 0;
    HBITMAP loaded = nullptr;
    if (!s->m_strImage.IsEmpty())
      loaded = (HBITMAP)::LoadImage(nullptr, s->m_strImage, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (loaded) {
      if (!m_pImage) m_pImage = new CBitmap;
      m_pImage->Attach(loaded);
    } else if (!LoadImageWithImageClasses(s->m_strImage)) {
      GetPlaceholderBitmap();
    }
    if (m_pImage && m_pImage->GetSafeHandle()) {
      m_bImageLoaded = 1;
      s->m_nFlags |= 0x01000000u;
    } else if (!OnImageLoadFailed(m_pImage)) {
      return;
    }
  }
  if (m_pImage && m_pImage->GetSafeHandle()) DrawImage(m_pImage, area);
}

void WKGraphComponent::DrawImage(CBitmap* bitmap, RECT area) {
  CDC* dc = PaintDC(this);
  if (!dc || !bitmap) return;
  int aw = area.right - area.left, ah = area.bottom - area.top;
  if (aw <= 0 || ah <= 0) return;
  BITMAP bm{};
  if (!bitmap->GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  CDC mem;
  if (!mem.CreateCompatibleDC(nullptr)) return;
  CBitmap* old = mem.SelectObject(bitmap);
  SavedObjects keep(dc);
  dc->SetStretchBltMode(COLORONCOLOR);
  if (m_style.m_nComponentStyle & 0x80000000u) {
    dc->StretchBlt(area.left, area.top, aw, ah, &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  } else {
    // A tile shrunk below one pixel still steps by one.
    int tw = std::max(1, (int)(GetPrintScaleX(dc) * bm.bmWidth));
    int th = std::max(1, (int)(GetPrintScaleY(dc) * bm.bmHeight));
    for (int y = 0; y < ah; y += th)
      for (int x = 0; x < aw; x += tw)
        dc->StretchBlt(area.left + x, area.top + y, tw, th, &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  }
  mem.SelectObject(old);
}

CBitmap* WKGraphComponent::GetPlaceholderBitmap() {
  if (!m_pImage) m_pImage = new CBitmap;
  m_pImage->DeleteObject();
  if (!m_pImage->LoadBitmap(21609) && !MakePlaceholderPicture(*m_pImage)) {
    delete m_pImage;
    m_pImage = nullptr;
    m_bImageLoaded = 0;
    return nullptr;
  }
  return m_pImage;
}

// The library's own 64 x 64 placeholder: a grey frame crossed by two
// diagonals, used when the program carries no picture of its own.
bool WKGraphComponent::MakePlaceholderPicture(CBitmap& out) {
  HDC screen = ::CreateCompatibleDC(nullptr);
  if (!screen) return false;
  CDC mem;
  mem.Attach(screen);
  bool ok = false;
  if (out.Attach(::CreateBitmap(64, 64, 1, 32, nullptr))) {
    CBitmap* old = mem.SelectObject(&out);
    RECT all{0, 0, 64, 64};
    CBrush white(RGB(255, 255, 255));
    mem.FillRect(&all, &white);
    CPen grey(PS_SOLID, 1, RGB(128, 128, 128));
    CPen* oldPen = mem.SelectObject(&grey);
    mem.SelectStockObject(NULL_BRUSH);
    mem.Rectangle(0, 0, 64, 64);
    mem.MoveTo(0, 0);
    mem.LineTo(64, 64);
    mem.MoveTo(63, 0);
    mem.LineTo(-1, 64);
    mem.SelectObject(oldPen);
    mem.SelectObject(old);
    ok = true;
  }
  mem.DeleteDC();
  return ok;
}

// ---- data item services (filled in with the item drawing) ------------------------------

void WKGraphComponent::DrawLine(int, int, int, int, WKGraphStyle*, int, int, WKGraphData*) {}
void WKGraphComponent::DrawDataLine(int, int, int, int, WKGraphStyle*, int, WKGraphData*) {}
void WKGraphComponent::DrawDataShape(int, int, int, int, int, int, WKGraphStyle*, int, WKGraphData*) {}
void WKGraphComponent::DrawWiget(int, int, WKGraphStyle*, WKGraphData*) {}
void WKGraphComponent::DrawLineEnd(int, int, WKGraphStyle*, int, double) {}
void WKGraphComponent::DrawMarker(int, int, WKGraphStyle*, WKGraphData*) {}
void WKGraphComponent::DrawDataLabel(int, int, WKGraphData*) {}
void WKGraphComponent::ApplyLabelPlacement(WKGraphStyle*, WKGraphLabel*) {}
WKGraphLabel* WKGraphComponent::CreateDataLabel() { return new WKGraphLabel; }
