// The chart's draw loop, banded printing, clipping stack and its caches of
// fonts, pens and polygons.
#include <chart/wkgcomponent.h>
#include <chart/wkgexception.h>
#include <chart/wkgpolygon.h>
#include <chart/wkgraph.h>
#include <platform/cwnd.h>
#include <platform/file.h>
#include <platform/paint.h>
#include <platform/resources.h>

#include <algorithm>
#include <cstring>
#include <limits>

// Draw sets this on entry and returns at once when it finds it set, so a draw started while
// another is running, from whatever chart, does nothing. DrawGuard clears it again.
int g_bChartDrawing = 0;

namespace {

// A null window gives an empty rectangle at the origin instead of a failed call.
RECT ClientRectOf(CWnd* wnd) {
  RECT r{0, 0, 0, 0};
  if (wnd) wnd->GetClientRect(&r);
  return r;
}

// Restores the process-wide flag, the DC state and the chart's context
// members on every way out of a draw.
struct DrawGuard {
  WKGraph* graph;
  CDC* dc;
  // Draw forces buffering on or off for a single pass, so the setting found on entry is kept here
  // and put back.
  int savedBuffered;
  // Stays 0 until SaveDC has run, so that the destructor restores only a state that was pushed.
  int saved = 0;
  ~DrawGuard() {
    graph->m_pDC = nullptr;
    graph->m_pWnd = nullptr;
    graph->m_bDrawing = 0;
    graph->m_bBuffered = savedBuffered;
    if (saved) dc->RestoreDC(-1);
    g_bChartDrawing = 0;
  }
};

}  // namespace

int WKGraph::ReleaseDrawContext() {
  m_pDC = nullptr;
  m_pWnd = nullptr;
  m_bDrawing = 0;
  return 0;
}

// Sets up the members that measuring code reads when no draw is running. A fixed rectangle wins
// over the printer page, the page over the window's client area, and 250 by 150 serves when there
// is neither. m_bDrawing stays 0, which keeps GetOutputSize from measuring a bitmap.
void WKGraph::PrepareDrawContext(CDC* dc, CWnd* wnd) {
  RECT area;
  if (m_bFixedRect) area = m_rcFixed;
  else if (dc && dc->IsPrinting()) area = RECT{0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES)};
  else if (wnd) area = ClientRectOf(wnd);
  else area = RECT{0, 0, 250, 150};
  // Has to be set before AlignFixedRect, which reads the printer margins through m_pDC.
  m_pDC = dc;
  m_pWnd = wnd;
  m_bDrawing = 0;
  m_rcDraw = area;
  if (m_bFixedRect) {
    RECT r = m_rcFixed;
    AlignFixedRect(&r, area);
    m_rcDraw = r;
  }
}

// The answer depends on the context that Draw or PrepareDrawContext left in the members: the fixed
// rectangle first, then the printer page, the bitmap of a buffered draw, the window, and at last
// 200 by 150. A null out is handed straight back.
SIZE* WKGraph::GetOutputSize(SIZE* out) {
  if (!out) return out;
  if (m_bFixedRect) {
    *out = SIZE{m_rcFixed.right - m_rcFixed.left, m_rcFixed.bottom - m_rcFixed.top};
  } else if (m_pDC && m_pDC->IsPrinting()) {
    *out = SIZE{m_pDC->GetDeviceCaps(HORZRES), m_pDC->GetDeviceCaps(VERTRES)};
  } else if (m_bDrawing && m_bBuffered && m_pDC && m_pDC->GetCurrentBitmap()) {
    BITMAP bm{};
    m_pDC->GetCurrentBitmap()->GetBitmap(&bm);
    *out = SIZE{bm.bmWidth, bm.bmHeight};
  } else if (m_pWnd) {
    RECT r = ClientRectOf(m_pWnd);
    *out = SIZE{r.right - r.left, r.bottom - r.top};
  } else {
    *out = SIZE{200, 150};
  }
  return out;
}

// Moves r inside area as m_nAlign asks, keeping its width and height. The low four bits choose the
// vertical place and the next four the horizontal one. Without a fixed rectangle, r is left as it
// was and 0 is returned.
int WKGraph::AlignFixedRect(RECT* r, RECT area) {
  if (!m_bFixedRect || !r) return 0;
  int w = r->right - r->left, h = r->bottom - r->top;
  int aw = area.right - area.left, ah = area.bottom - area.top;
  // Grow the area by whole steps until it reaches the rectangle's far edge.
  auto reach = [](LONG& edge, LONG target, int step) {
    if (step <= 0 || edge >= target) return;
    // Division rounded up: an edge at 100 with a target of 250 and a step of 100 takes (150 + 99)
    // / 100 = 2 steps and ends at 300. The test above keeps a zero step out of the division, and
    // the sum is done in 64 bits and capped so that it cannot overflow LONG.
    long long steps = ((long long)target - edge + step - 1) / step;
    edge = (LONG)std::min<long long>((long long)edge + steps * step, std::numeric_limits<LONG>::max());
  };
  reach(area.right, r->right, aw);
  reach(area.bottom, r->bottom, ah);
  int mx = 0, my = 0;
  if (m_pDC && m_pDC->IsPrinting()) {
    // A quarter of an inch on paper, for example 150 pixels at 600 dpi. On the screen the margins
    // stay 0.
    mx = m_pDC->GetDeviceCaps(LOGPIXELSX) / 4;
    my = m_pDC->GetDeviceCaps(LOGPIXELSY) / 4;
  }
  int top, left;
  // 0 and 4 keep the rectangle's own top, 1 is the top margin, 3 the bottom margin, and the rest
  // centre it. The horizontal switch below follows the same pattern one hex digit higher, so 0x31
  // means right and top.
  switch (m_nAlign & 0xF) {
    case 0:
    case 4: top = m_rcFixed.top; break;
    case 1: top = my; break;
    case 3: top = area.bottom - h - my; break;
    default: top = (area.bottom - area.top - h) / 2;
  }
  int width = area.right - area.left;
  switch (m_nAlign & 0xF0) {
    case 0x00:
    case 0x40: left = m_rcFixed.left; break;
    case 0x10: left = mx; break;
    case 0x30: left = width - w - mx; break;
    default: left = (width - w) / 2;
  }
  *r = RECT{left, top, left + w, top + h};
  return 1;
}

// Works out the area, picks the screen or a bitmap as target, lets each component draw itself in
// list order and then copies the bitmap out. An empty component list, a null DC or a draw already
// in progress ends it before anything is changed.
void WKGraph::Draw(CDC* dc, CWnd* wnd) {
  if (m_components.IsEmpty() || g_bChartDrawing || !dc) return;
  // Unless this two-bit field is 1, the tags left by an earlier draw are removed first, so that
  // they do not pile up from one pass to the next.
  if (((m_style.m_nObjectStyle >> 28) & 3) != 1) {
    RemoveNamedComponents(WKG_TEMPORARY_TAG_OBJECT);
    RemoveNamedComponents(WKG_TAG_BLOCK);
  }
  g_bChartDrawing = 1;
  DrawGuard guard{this, dc, m_bBuffered};
  dc->SaveDC();
  guard.saved = 1;

  if (dc->IsPrinting() && m_bPrintInBands) {
    // PrintInBands calls Draw again for each strip, and those calls would return at once if the
    // flag were still set.
    g_bChartDrawing = 0;
    PrintInBands(dc, wnd);
    return;
  }
  // Repainting from the buffer needs buffering on. The printer test comes second and so has the
  // last word.
  if (m_bRepaintFromBuffer) m_bBuffered = 1;
  if (dc->IsPrinting()) m_bBuffered = 0;

  m_bPaletteDevice = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) ? 1 : 0;
  if (m_bPaletteDevice) {
    m_pDC = dc;
    CreateDefaultPalette(&m_palette);
  }

  RECT area;
  CDC* target = dc;
  CDC memDC;
  HGDIOBJ oldBitmap = nullptr;
  bool buffered = false;
  if (dc->IsPrinting()) {
    area = RECT{0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES)};
  } else if (m_bPrintInBands) {
    area = m_rcPage;
  } else {
    if (m_bFixedRect) {
      area = m_rcFixed;
    } else if (wnd) {
      area = ClientRectOf(wnd);
    } else {
      // GetOutputSize reads these members: with buffering on it can then take the size of the
      // bitmap selected in dc.
      m_bDrawing = 1;
      m_pDC = dc;
      SIZE s;
      GetOutputSize(&s);
      area = RECT{0, 0, s.cx, s.cy};
    }
    if (m_bBuffered) {
      int aw = area.right - area.left, ah = area.bottom - area.top;
      // The bitmap outlives the draw and is reused as long as the area stays exactly the same.
      if (!::EqualRect(&area, &m_rcBuffer) || !m_bmBuffer.GetSafeHandle()) {
        m_bmBuffer.DeleteObject();
        // The bitmap reaches from the origin to the far edge of the area, not just across its
        // width, because drawing keeps its own coordinates: a fixed left of 50 and a width of 300
        // need 350 columns.
        int bw = m_bFixedRect ? m_rcFixed.left + aw : aw;
        int bh = m_bFixedRect ? m_rcFixed.top + ah : ah;
        if (area.left > 0 && !m_bFixedRect) bw = area.right;
        if (area.top > 0 && !m_bFixedRect) bh = area.bottom;
        m_bmBuffer.CreateCompatibleBitmap(dc, std::max(1, bw), std::max(1, bh));
        // A new bitmap holds no picture to repaint from, so the components have to draw this time.
        if (m_bRepaintFromBuffer) m_bRepaintFromBuffer = 0;
      }
      // If no memory DC can be made, target stays dc and there is no copy at the end.
      if (memDC.CreateCompatibleDC(dc)) {
        memDC.SetMapMode(MM_TEXT);
        POINT vo = dc->GetViewportOrg();
        // With the same origin as dc, one set of coordinates fits both the buffer and the final
        // copy.
        memDC.SetViewportOrg(vo.x, vo.y);
        memDC.SetViewportExt(1, 1);
        memDC.SetWindowExt(1, 1);
        oldBitmap = WKGSelect(&memDC, &m_bmBuffer);
        m_rcBuffer = area;
        target = &memDC;
        buffered = true;
      }
    }
  }

  m_pWnd = wnd;
  m_pDC = target;
  m_bDrawing = 1;
  // Components may move the origin while they draw. It is put back before the copy, whose source
  // coordinates pass through it.
  POINT savedOrigin = target->GetViewportOrg();
  m_rcDraw = area;
  if (m_bFixedRect) {
    RECT r = m_rcFixed;
    AlignFixedRect(&r, area);
    m_rcDraw = r;
  }

  // When repainting from the buffer, the components are skipped and the hit areas of the earlier
  // pass remain valid for the picture.
  if (!m_bRepaintFromBuffer) {
    DeleteHitAreas();
    try {
      for (POSITION pos = m_components.GetHeadPosition(); pos;) {
        // The position is kept in a member and read back after the component has drawn, so a
        // change made to m_posCurrent meanwhile decides where the loop goes on. A null ends the
        // pass.
        m_posCurrent = pos;
        auto* c = static_cast<WKGraphComponent*>(m_components.GetAt(pos));
        INT_PTR before = m_components.GetCount();
        c->m_bDrawEnabled = 1;
        c->Draw(target, wnd);
        (void)before;
        // Components appended meanwhile (tag labels) follow in this pass.
        pos = m_posCurrent;
        if (pos) m_components.GetNext(pos);
      }
    } catch (WKGraphException* e) {
      // The message box can let paint messages through, and g_bChartDrawing is still set, so they
      // cannot start a second draw. The failed component ends the pass, but what was drawn before
      // it is still copied to the screen.
      ReportGraphException(e);
      e->Delete();
    }
  }

  m_pDC = nullptr;
  m_pWnd = nullptr;
  m_bDrawing = 0;
  m_bAreaInvalidated = 0;
  m_bRecalc = 0;
  target->SetViewportOrg(savedOrigin.x, savedOrigin.y);

  if (dc->IsPrinting()) InvalidateComponents();
  if (buffered) {
    dc->BitBlt(m_rcDraw.left, m_rcDraw.top, m_rcDraw.right - m_rcDraw.left, m_rcDraw.bottom - m_rcDraw.top, &memDC,
               m_rcDraw.left, m_rcDraw.top, SRCCOPY);
    // A bitmap cannot be deleted or selected elsewhere while a DC holds it, so m_bmBuffer is
    // released here for the next draw.
    WKGSelect(&memDC, oldBitmap);
    memDC.DeleteDC();
  }
}

// Draws the whole chart once for each strip of 128 rows into a small bitmap and copies that to the
// printer, so no bitmap of full page size is needed. A page 300 rows high gives strips of 128, 128
// and 44 rows, copied to rows 0, 128 and 256.
void WKGraph::PrintInBands(CDC* printer, CWnd* wnd) {
  if (!printer) return;
  // Makes the nested Draw calls take m_rcPage as their area when the strip's DC is not a printer.
  m_bPrintInBands = 1;
  m_rcPage = RECT{0, 0, printer->GetDeviceCaps(HORZRES), printer->GetDeviceCaps(VERTRES)};
  int pageW = m_rcPage.right, pageH = m_rcPage.bottom;
  RECT band{0, 0, pageW, std::min(128, pageH)};
  int remaining = pageH;
  CDC memDC;
  CBitmap bitmap;
  memDC.CreateCompatibleDC(printer);
  bitmap.CreateCompatibleBitmap(printer, std::max(1, pageW), std::max(1, (int)band.bottom));
  int savedBuffered = m_bBuffered, savedRecord = m_bRecordHitAreas;
  m_bBuffered = 0;
  m_bRecordHitAreas = 0;
  int setFixed = !m_bFixedRect;
  // R becomes the chart's place on the page and serves below to skip strips that it does not
  // touch.
  RECT R = m_bFixedRect ? m_rcFixed : m_rcPage;
  CDC* savedDC = m_pDC;
  // AlignFixedRect takes its margins from m_pDC, so the printer stands in for that one call.
  m_pDC = printer;
  AlignFixedRect(&R, m_rcPage);
  m_pDC = savedDC;
  HGDIOBJ old = WKGSelect(&memDC, &bitmap);
  InvalidateComponents();
  if (setFixed) {
    // Turning the page into a fixed rectangle makes GetOutputSize report the full page while
    // drawing goes to a bitmap of at most 128 rows. It is undone after the last strip.
    m_rcFixed = m_rcPage;
    m_bFixedRect = 1;
  }
  int offset = 0, row = 0;
  while (remaining > 0) {
    RECT hit;
    // The strip in page coordinates: with offset at -256, a band from 0 to 44 becomes 256 to 300.
    RECT shifted{band.left, band.top - offset, band.right, band.bottom - offset};
    if (::IntersectRect(&hit, &shifted, &R)) {
      // Shifts the page up so that the first row of this strip lands on row 0 of the bitmap.
      memDC.SetViewportOrg(0, offset);
      ::SelectObject(memDC.GetSafeHdc(), ::GetStockObject(WHITE_BRUSH));
      ::SelectObject(memDC.GetSafeHdc(), ::GetStockObject(NULL_PEN));
      // The bitmap is shared by all strips, so the previous one is painted over first.
      memDC.Rectangle(&m_rcPage);
      Draw(&memDC, wnd);
      // Back to 0, so that the copy reads from the top of the bitmap and not from the shifted
      // page.
      memDC.SetViewportOrg(0, 0);
      printer->BitBlt(0, row, band.right - band.left, band.bottom - band.top, &memDC, 0, 0, SRCCOPY);
    }
    int h = band.bottom - band.top;
    remaining -= h;
    row += 128;
    offset -= 128;
    if (remaining <= 0) break;
    if (remaining < 128) band.bottom = band.top + remaining;
  }
  m_bBuffered = savedBuffered;
  m_bRecordHitAreas = savedRecord;
  WKGSelect(&memDC, old);
  bitmap.DeleteObject();
  memDC.DeleteDC();
  if (setFixed) {
    m_bFixedRect = 0;
    m_rcFixed = RECT{0, 0, 0, 0};
  }
  InvalidateComponents();
  // A later print goes through strips only if this has been set again beforehand.
  m_bPrintInBands = 0;
}

// ---- clipping --------------------------------------------------------------------------

void WKGraph::PushClip() {
  if (!m_pDC) return;
  auto* rgn = new CRgn;
  // GetClipRgn copies into an existing region and does not create one, so an empty one is made
  // first.
  rgn->CreateRectRgn(0, 0, 0, 0);
  if (::GetClipRgn(m_pDC->GetSafeHdc(), (HRGN)*rgn) == 1) {
    m_clipStack.Push(rgn);
  } else {
    delete rgn;
    // A null entry records that there was no clipping. It keeps each push matched by one pop, and
    // PopClip answers it by removing the clip region.
    m_clipStack.Push(nullptr);
  }
}

void WKGraph::PopClip() {
  if (!m_pDC) return;
  CObject* top = m_clipStack.Pop();
  if (top) {
    auto* rgn = static_cast<CRgn*>(top);
    m_pDC->SelectClipRgn(rgn, RGN_COPY);
    // SelectClipRgn works on a copy, so the saved region can be deleted straight after the call.
    delete rgn;
  } else {
    m_pDC->SelectClipRgn(nullptr);
  }
}

void WKGraph::ClipToRect(int left, int top, int right, int bottom, int mode) {
  if (!m_pDC) return;
  CPen* pen = GetCachedPen(PS_NULL, 1, 0);
  HGDIOBJ old = WKGSelect(m_pDC, pen);
  // Up to EndPath the line calls are recorded as a path and paint nothing. SelectClipPath then
  // combines that outline with the current clipping as mode says, and uses up the path.
  m_pDC->BeginPath();
  POINT pts[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  m_pDC->MoveTo(pts[0].x, pts[0].y);
  for (int i = 1; i < 4; ++i) m_pDC->LineTo(pts[i].x, pts[i].y);
  m_pDC->CloseFigure();
  m_pDC->EndPath();
  m_pDC->SelectClipPath(mode);
  // The pen belongs to the pen cache, so it is only deselected and not deleted.
  if (old) WKGSelect(m_pDC, old);
}

void WKGraph::ClipToPolygon(const POINT* points, int count, int mode) {
  if (!m_pDC || !points || count <= 0) return;
  CPen* pen = GetCachedPen(PS_NULL, 1, 0);
  HGDIOBJ old = WKGSelect(m_pDC, pen);
  m_pDC->BeginPath();
  m_pDC->Polyline(points, count);
  // Joins the last point to the first, so callers need not repeat the starting point.
  m_pDC->CloseFigure();
  m_pDC->EndPath();
  m_pDC->SelectClipPath(mode);
  if (old) WKGSelect(m_pDC, old);
}

// ---- caches ----------------------------------------------------------------------------

HFONT WKGraph::GetChartFont(const char* face, int size, unsigned styleBits, int angle, HDC hdc, const LOGFONT* lf) {
  // A size of 0 or more is in points and becomes a negative height in pixels: 12 points at 96 dpi
  // give -16. A negative size is taken as pixels already and skips the conversion.
  if (size >= 0) {
    HDC dc = hdc;
    bool release = false;
    if (!dc) {
      dc = ::GetDC(nullptr);
      release = true;
    }
    int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (release && dc) ::ReleaseDC(nullptr, dc);
    size = -MulDiv(size, dpi, 72);
  }
  CString key;
  // The key holds the converted size, so the same point size on a screen and on a printer of
  // another resolution gives two fonts. The cache keeps each handle and hands it out again, so
  // callers must not delete it.
  key.Format("%s,%x,%x,%d", face ? face : "", size, styleBits, angle);
  HFONT font = nullptr;
  if (m_fontCache.Lookup(key, font)) return font;
  LOGFONT made{};
  if (lf) {
    made = *lf;
  } else {
    made.lfHeight = size;
    made.lfWidth = 0;
    // Windows counts these angles in tenths of a degree, so 90 becomes 900.
    made.lfEscapement = angle * 10;
    made.lfOrientation = angle * 10;
    made.lfWeight = (styleBits & 1) ? FW_BOLD : FW_NORMAL;
    made.lfItalic = (styleBits & 2) ? 1 : 0;
    made.lfUnderline = (styleBits & 4) ? 1 : 0;
    made.lfStrikeOut = (styleBits & 8) ? 1 : 0;
    made.lfCharSet = ANSI_CHARSET;
    made.lfOutPrecision = OUT_STROKE_PRECIS;
    made.lfClipPrecision = CLIP_STROKE_PRECIS;
    made.lfQuality = DRAFT_QUALITY;
    made.lfPitchAndFamily = DEFAULT_PITCH;
    // strncpy adds no terminator when the name fills the limit, so one is written by hand. Longer
    // names are cut to 30 characters.
    std::strncpy(made.lfFaceName, face ? face : "", 30);
    made.lfFaceName[30] = '\0';
  }
  font = ::CreateFontIndirect(&made);
  m_fontCache.SetAt(key, font);
  return font;
}

CPen* WKGraph::GetCachedPen(int penStyle, int width, COLORREF color) {
  // 'A' + style, 'A' + width, then the colour's nibbles from the lowest.  A
  // width that one character cannot hold ('A' + 191 would end the key, and
  // larger ones would wrap onto smaller widths) is written as '@' and its
  // eight nibbles, so every pen keeps a key of its own.
  char key[19];
  int k = 0;
  key[k++] = (char)('A' + penStyle);
  if (width >= 0 && width <= 190) {
    key[k++] = (char)('A' + width);
  } else {
    key[k++] = '@';
    for (int i = 0; i < 8; ++i) key[k++] = (char)('A' + (((unsigned)width >> (4 * i)) & 0xF));
  }
  // A solid pen of width 2 in RGB(255, 0, 0), which is 0x000000FF, gets the key "ACPPAAAAAA".
  for (int i = 0; i < 8; ++i) key[k++] = (char)('A' + ((color >> (4 * i)) & 0xF));
  key[k] = '\0';
  void* found = nullptr;
  if (m_penCache.Lookup(key, found)) return static_cast<CPen*>(found);
  auto* pen = new CPen;
  // A plain pen wider than one pixel loses its dashes and comes out solid, so these styles are
  // built as geometric pens. The pattern grows with the width: style 1 at width 3 has dashes of 6
  // and gaps of 12.
  if (penStyle >= 1 && penStyle <= 4 && width > 1) {
    DWORD w = (DWORD)width;
    DWORD dashes[6];
    int n = 0;
    switch (penStyle) {
      case 1: dashes[0] = 2 * w, dashes[1] = 4 * w, n = 2; break;
      case 2: dashes[0] = 1, dashes[1] = 3 * w, n = 2; break;
      case 3: dashes[0] = 2 * w, dashes[1] = 4 * w, dashes[2] = 1, dashes[3] = 4 * w, n = 4; break;
      default:
        dashes[0] = 2 * w, dashes[1] = 3 * w, dashes[2] = 1, dashes[3] = 3 * w, dashes[4] = 1, dashes[5] = 3 * w, n = 6;
    }
    LOGBRUSH lb{BS_SOLID, color, 0};
    pen->CreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_USERSTYLE, width, &lb, n, dashes);
  } else {
    pen->CreatePen(penStyle, width, color);
  }
  // The cache keeps the pen and returns the same object to later callers, who must not delete it.
  m_penCache.SetAt(key, pen);
  return pen;
}

void WKGraph::CreateDefaultPalette(CPalette* palette) {
  // A palette that already exists is kept, so calling this on every draw costs nothing.
  if (!palette || palette->GetSafeHandle()) return;
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    // The index is split into three bits of red, three of green and two of blue, each stretched to
    // 0 to 255. Index 215 has red 7, green 2 and blue 3, which gives 255, 72 and 255.
    lp->palPalEntry[i].peRed = (BYTE)((i & 7) * 255 / 7);
    lp->palPalEntry[i].peGreen = (BYTE)(((i >> 3) & 7) * 255 / 7);
    lp->palPalEntry[i].peBlue = (BYTE)(((i >> 6) & 3) * 255 / 3);
    lp->palPalEntry[i].peFlags = 0;
  }
  palette->CreatePalette(lp);
}

// ---- polygons --------------------------------------------------------------------------

WKGCompiledPolygon* WKGraph::LoadChartPolygon(const char* name, const char* resourceType) {
  // Looks for the text as a resource, then among the built-in shapes, and last as a file called
  // name. Whatever goes wrong is thrown as code 19, so callers have one kind of failure to handle.
  if (!name || !*name) ThrowGraphException(19);
  std::string text;
  HRSRC res = resourceType ? ::FindResource(nullptr, name, resourceType) : nullptr;
  if (res) {
    HGLOBAL h = ::LoadResource(nullptr, res);
    const char* bytes = h ? static_cast<const char*>(::LockResource(h)) : nullptr;
    DWORD size = ::SizeofResource(nullptr, res);
    if (!bytes) ThrowGraphException(19);
    // Resource data has no terminator, so its size is passed along.
    text.assign(bytes, size);
  } else if (const char* builtIn = WKGBuiltInPolygonText(name, resourceType)) {
    text = builtIn;
  } else {
    CFile file;
    CFileException fe;
    if (!file.Open(name, CFile::modeRead | CFile::shareDenyNone, &fe)) ThrowGraphException(19);
    try {
      ULONGLONG len = file.GetLength();
      // Files above 16 MB are refused before memory is set aside. The exception thrown here is not
      // a CFileException and so passes the handler below.
      if (len > (1u << 24)) ThrowGraphException(19);
      text.resize((size_t)len);
      if (len && file.Read(text.data(), (UINT)len) != (UINT)len) ThrowGraphException(19);
    } catch (CFileException* e) {
      e->Delete();
      ThrowGraphException(19);
    }
  }
  auto* polygon = new WKGCompiledPolygon;
  // The polygon joins the list only after it has parsed, so GetPolygon never finds a half-read
  // one.
  if (!WKGParsePolygonText(text.data(), text.size(), *polygon)) {
    delete polygon;
    ThrowGraphException(19);
  }
  polygon->SetName(name);
  m_polygons.AddTail(polygon);
  return polygon;
}

int WKGraph::GetPolygon(const char* name, const char* resourceType, WKGCompiledPolygon** out, double angle) {
  // Cleared first, so every path that returns 0 leaves the caller with null.
  if (out) *out = nullptr;
  if (!name) return 0;
  // Symbols are looked up at every point drawn: the name is compared as it
  // is given.
  for (POSITION pos = m_polygons.GetHeadPosition(); pos;) {
    auto* p = static_cast<WKGCompiledPolygon*>(m_polygons.GetNext(pos));
    if (p->m_strName == name) {
      // The polygon is shared, so this also turns it for anyone still holding the pointer from an
      // earlier call.
      p->SetRotation(angle, 0);
      if (out) *out = p;
      return 1;
    }
  }
  CString wanted(name);
  const size_t prefix = std::strlen(WKG_STOCK_SHAPE_PREFIX);
  if (std::strncmp(name, WKG_STOCK_SHAPE_PREFIX, prefix) != 0) {
    // A polygon that could not be read draws nothing; its name is not read again.
    if (m_missingPolygons.Find(wanted)) return 0;
    WKGCompiledPolygon* p = nullptr;
    try {
      p = LoadChartPolygon(name, resourceType);
    } catch (WKGraphException* e) {
      e->Delete();
      // From here on the name gives 0 without another try, even if a file of that name appears
      // later.
      m_missingPolygons.AddTail(wanted);
      return 0;
    }
    if (p) p->SetRotation(angle, 0);
    if (out) *out = p;
    return p ? 1 : 0;
  }
  // Stock shapes need no text: the part of the name after the prefix is turned into a shape
  // number, and the new polygon is listed so that the next lookup finds it.
  auto* p = new WKGCompiledPolygon(WKGStockShapeNumber(name + prefix));
  p->SetName(name);
  m_polygons.AddTail(p);
  p->SetRotation(angle, 0);
  if (out) *out = p;
  return 1;
}
