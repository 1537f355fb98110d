/*
 * Places, outlines and draws text labels, alone or as members of a block. Drawing a label turns
 * its anchor into pixels, fits a stock shape around the measured text and then paints fill, frame,
 * text and shadow from that outline, so the order matters. A member asks its block for the graph,
 * window, drawing state and text colour, and for font and style too unless it has its own. The
 * block owns its labels, draws them in list order and can hide or push away those that would
 * overlap ones already placed.
 */
#include <chart/wkglabel.h>

#include <chart/wkgexception.h>
#include <chart/wkgpolygon.h>
#include <chart/wkgraph.h>
#include <chart/wkgtemplate.h>

#include "wkgoccupied.h"

#include <cmath>
#include <cstdio>
#include <cstring>

IMPLEMENT_SERIAL(WKGraphLabel, WKGraphTitle, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGraphLabelBlock, WKGraphLabel, VERSIONABLE_SCHEMA | 1)

namespace {
constexpr double kPi = 3.1415926;
// Millimetres per inch, as the float value widened to double, so it is a hair below 25.4.
constexpr double kMm = (double)25.4f;

// Pens of the label border table: 0 white, 1 grey, 2 black.
const int kBorderPens[32] = {0, 2, 2, 0, 0, 1, 2, 1, 0, 0, 2, 2, 1, 0, 1, 2,
                             2, 0, 0, 2, 2, 1, 0, 1, 2, 2, 0, 0, 1, 2, 1, 0};
}  // namespace

WKGraphLabel::WKGraphLabel() {
  m_nTypeId = WKG_TYPE_LABEL;
  m_nJustification = 0;
  m_strFace = "Arial";
  m_nFontSize = 10;
  m_nFontStyle = 0;
  SetOrientation(0.0);
}

WKGraphLabel::~WKGraphLabel() { FreeShapePoints(); }

void WKGraphLabel::FreeShapePoints() {
  delete[] m_pShapePoints;
  m_pShapePoints = nullptr;
  m_nShapePoints = 0;
}

WKGraph* WKGraphLabel::GetLabelGraph() {
  if (m_bMember && m_pBlock) return m_pBlock->GetGraph();
  return m_pGraph;
}

CWnd* WKGraphLabel::GetWindow() { return (m_bMember && m_pBlock) ? m_pBlock->m_pWnd : m_pWnd; }

int WKGraphLabel::HasDrawContext() {
  if (m_bMember && m_pBlock) return m_pBlock->HasDrawContext();
  return m_bHasDC;
}

// The block's font serves members without their own style; the same test picks the style in
// GetEffectiveStyle.
CFont* WKGraphLabel::GetEffectiveFont() {
  if (m_bMember && m_pBlock && !m_bOwnStyle) return &m_pBlock->m_font;
  return &m_font;
}

WKGraphStyle* WKGraphLabel::GetEffectiveStyle() {
  if (m_bMember && m_pBlock && !m_bOwnStyle) return &m_pBlock->m_style;
  return &m_style;
}

// Unlike font and style, the text colour comes from the block even if the member has its own
// style.
COLORREF WKGraphLabel::GetTextColor() {
  if (m_bMember && m_pBlock) return m_pBlock->GetTextColor();
  return m_crText;
}

// The graph's device context takes precedence over the one passed to Draw.
CDC* WKGraphLabel::LabelDC() {
  WKGraph* g = GetLabelGraph();
  if (g && g->m_pDC) return g->m_pDC;
  return m_pDC;
}

double WKGraphLabel::OrientationRadians() { return GetOrientation() / 180.0 * kPi; }

// The graph's annotation code selects which of the stored texts is shown; without a graph code 1
// is used. SetText writes under the same code, so the two stay in step.
CString WKGraphLabel::GetLabelText() {
  WKGraph* g = GetLabelGraph();
  int code = g ? g->GetAnnotationCode() : 1;
  return m_annotations.GetAnnotationText(code);
}

void WKGraphLabel::SetText(const char* text) {
  WKGraph* g = GetLabelGraph();
  m_annotations.SetAnnotation(g ? g->GetAnnotationCode() : 1, text ? text : "");
}

// Measurement 0 works in pixels and keeps the size as an integer. Other measurements keep it as a
// double in the mark size, and SetFontSize makes the same distinction.
int WKGraphLabel::GetLabelFontSize() {
  if (m_rect.m_nMeasurement != 0) return WKGTruncCoord(GetMarkSize() + 0.5);
  return m_nFontSize;
}

void WKGraphLabel::SetFontSize(double size) {
  if (m_rect.m_nMeasurement != 0) m_dMarkSize = size;
  else m_nFontSize = WKGTruncCoord(size);
}

int WKGraphLabel::CalcAutoFontSize() {
  if (m_bMember && m_pBlock) return m_pBlock->CalcAutoFontSize();
  return (int)std::lround((double)m_nFontSize);
}

// In pixel measurement the pixel value follows at once. Otherwise it waits for
// UpdatePixelPosition, which needs the device resolution or the output size.
void WKGraphLabel::SetAnchorX(double x) {
  m_dAnchorX = x;
  if (m_rect.m_nMeasurement == 0) m_nPixelX = WKGTruncCoord(x);
}

void WKGraphLabel::SetAnchorY(double y) {
  m_dAnchorY = y;
  if (m_rect.m_nMeasurement == 0) m_nPixelY = WKGTruncCoord(y);
}

void WKGraphLabel::SetAnchor(double x, double y) {
  m_dAnchorX = x;
  m_dAnchorY = y;
  UpdatePixelPosition();
}

// Writes the same numbers to pixel position and anchor, so that in pixel measurement a later
// conversion starts from this place.
void WKGraphLabel::SetPosition(int x, int y) {
  m_nPixelX = x;
  m_nPixelY = y;
  m_dAnchorX = x;
  m_dAnchorY = y;
}

// The direction is the way DrawContents of the block pushes an overlapping label. Positive y is
// down in device pixels, so 90 degrees pushes downwards.
void WKGraphLabel::SetTextDirection(double degrees) {
  double a = degrees / 180.0 * kPi;
  m_dDirX = std::cos(a);
  m_dDirY = std::sin(a);
  m_bAxisAligned = (degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270) ? 1 : 0;
}

// 0 pushes up, 1 left, 2 right and 3 down. Another kind keeps the direction and just clears the
// axis-aligned flag.
void WKGraphLabel::SetDirectionKind(int kind) {
  switch (kind) {
    case 0: m_dDirX = 0, m_dDirY = -1; break;
    case 1: m_dDirX = -1, m_dDirY = 0; break;
    case 2: m_dDirX = 1, m_dDirY = 0; break;
    case 3: m_dDirX = 0, m_dDirY = 1; break;
    default: m_bAxisAligned = 0; return;
  }
  m_bAxisAligned = 1;
}

void WKGraphLabel::SetOrientation(double degrees) {
  // an angle of any number a template, an archive or a program gives is
  // taken within a turn, as the style's archive takes it (none that is no
  // number), so that fonts and positions made from it stay within an int
  degrees = std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
  // For a member without its own style this is the block's style, so the angle then changes for
  // the block and its other such members as well.
  GetEffectiveStyle()->m_dLabelAngle = degrees;
  if (m_pLogFont) {
    // LOGFONT counts angles in tenths of a degree: 45 becomes 450.
    m_logFont.lfEscapement = (LONG)(degrees * 10);
    m_logFont.lfOrientation = (LONG)(degrees * 10);
  }
}

// Kinds 0 to 3 are quarter turns, 2 being 180 degrees. Another kind clears the flag and leaves the
// angle alone, which SetAllOrientations uses after setting a free angle.
void WKGraphLabel::SetQuarterOrientation(int kind) {
  if (kind >= 0 && kind <= 3) {
    SetOrientation(kind * 90.0);
    m_bRightAngle = 1;
  } else {
    m_bRightAngle = 0;
  }
}

void WKGraphLabel::SetLogFont(const LOGFONT* lf) {
  WKGraphTitle::SetLogFont(lf);
  // The division is between integers, so an escapement of 455 gives 45 degrees.
  if (lf) SetOrientation(lf->lfEscapement / 10);
}

// Converts the anchor to device pixels by its unit, and does nothing outside a draw because the
// resolution is not known then. Without a device context but with the draw flag set, 96 dpi is
// assumed.
void WKGraphLabel::UpdatePixelPosition() {
  if (!HasDrawContext()) return;
  WKGraph* g = GetLabelGraph();
  CDC* dc = LabelDC();
  int dpiX = dc ? dc->GetDeviceCaps(LOGPIXELSX) : 96, dpiY = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
  auto clampInt = [](double v) {
    // A NaN is the one value unequal to itself; it becomes 0. The limits keep the conversion to
    // int defined and leave some room for adding offsets.
    if (!(v == v)) return 0;
    return (int)std::max(-1e9, std::min(1e9, v));
  };
  switch (m_rect.m_nMeasurement) {
    case 1:
      // At 96 dpi an anchor of 25.4 mm lands on pixel 96.
      m_nPixelX = clampInt(dpiX * m_dAnchorX / kMm + 0.5);
      m_nPixelY = clampInt(dpiY * m_dAnchorY / kMm + 0.5);
      break;
    case 2:
      m_nPixelX = clampInt(dpiX * m_dAnchorX + 0.5);
      m_nPixelY = clampInt(dpiY * m_dAnchorY + 0.5);
      break;
    case 3: {
      SIZE out{0, 0};
      if (g) g->GetOutputSize(&out);
      // Here the anchor is a percentage of the output size: 50 on a width of 800 gives 400.
      m_nPixelX = clampInt(out.cx / 100.0 * m_dAnchorX + 0.5);
      m_nPixelY = clampInt(out.cy / 100.0 * m_dAnchorY + 0.5);
      break;
    }
    case 0:
      m_nPixelX = clampInt(m_dAnchorX + 0.5);
      m_nPixelY = clampInt(m_dAnchorY + 0.5);
      break;
    default: break;
  }
  // A free-standing label is shifted into the graph's drawing rectangle. Members are left out of
  // this shift, and so are fixed labels.
  if (!m_bMember && g && g->m_bFixedRect && !m_bFixed) {
    m_nPixelX += g->m_rcDraw.left;
    m_nPixelY += g->m_rcDraw.top;
  }
}

POINT* WKGraphLabel::GetAnchorPixel(POINT* out) {
  UpdatePixelPosition();
  if (out) *out = POINT{m_nPixelX, m_nPixelY};
  return out;
}

// Gives the way from the anchor to the top left corner of the text block. Kind 1 has the anchor at
// that corner, the others go round the block, and 8 centres it. For a block of 80 by 20, kind 5
// gives (-80,-20), so the text ends at the anchor.
POINT WKGraphLabel::TextOffset(unsigned kind, int w, int h) {
  switch (kind) {
    case 0: return POINT{0, -h / 2};
    case 2: return POINT{-w / 2, 0};
    case 3: return POINT{-w, 0};
    case 4: return POINT{-w, -h / 2};
    case 5: return POINT{-w, -h};
    case 6: return POINT{-w / 2, -h};
    case 7: return POINT{0, -h};
    case 8: return POINT{-w / 2, -h / 2};
    default:  // 1, and kinds beyond the table are taken as 1
      return POINT{0, 0};
  }
}

// Gives the way from the anchor to the centre of the block, because CalcShape builds its box
// around zero. It has to agree with TextOffset: kind 5 with 80 by 20 gives (-40,-10), the middle
// of the text placed there.
POINT WKGraphLabel::ShapeOffset(unsigned kind, int w, int h) {
  int hw = w / 2, hh = h / 2;
  switch (kind) {
    case 0: return POINT{hw, 0};
    case 2: return POINT{0, hh};
    case 3: return POINT{-hw, hh};
    case 4: return POINT{-hw, 0};
    case 5: return POINT{-hw, -hh};
    case 6: return POINT{0, -hh};
    case 7: return POINT{hw, -hh};
    case 8: return POINT{0, 0};
    default: return POINT{hw, hh};
  }
}

// Fits a stock polygon around the text and stores the result, turned about the anchor, in
// m_pShapePoints. It reads the pixel position, so UpdatePixelPosition has to run first. The
// optional output array gets a copy of as many points as it can hold.
void WKGraphLabel::CalcShape(POINT* points, int count) {
  WKGraph* g = GetLabelGraph();
  if (!g) return;
  WKGraphStyle* style = GetEffectiveStyle();
  unsigned shape = (style->m_nObjectStyle >> 16) & 0xF;
  const char* name = shape == 3   ? "_HV_STOCK_SHAPE_CIRCLE"
                     : shape == 4 ? "_HV_STOCK_SHAPE_FLASH"
                                  : "_HV_STOCK_SHAPE_BOX";
  // An ellipse through the corners of a box is the square root of 2 times as wide and as high as
  // the box.
  double scale = (shape == 3 || shape == 4) ? 1.41421356237 : 1.0;
  WKGCompiledPolygon* polygon = nullptr;
  if (!g->GetPolygon(name, nullptr, &polygon, 0.0) || !polygon) return;
  int n = polygon->GetPointCount();
  // The array is replaced only when the number of points changes, so repeated draws reuse it.
  if (n != m_nShapePoints) {
    FreeShapePoints();
    m_pShapePoints = new POINT[n]();
    m_nShapePoints = n;
  }
  CDC* dc = LabelDC();
  CString text = GetLabelText();
  SIZE ext{0, 0}, block{0, 0};
  if (dc) {
    CFont* font = GetEffectiveFont();
    HGDIOBJ old = font->GetSafeHandle() ? WKGSelect(dc, font) : nullptr;
    if (!text.IsEmpty()) ext = dc->GetTextExtent(text);
    MeasureTextBlock(&block, text);
    if (old) WKGSelect(dc, old);
  }
  int m = (int)(block.cx * scale), t = (int)(block.cy * scale);
  // The box is centred on zero and then grows by a sixth of the line height on its four sides. A
  // block of 60 by 18 with a line height of 18 gives -30 to 30 by -9 to 9, which becomes -33 to 33
  // by -12 to 12.
  RECT r{-m / 2, -t / 2, m / 2, t / 2};
  ::InflateRect(&r, ext.cy / 6, ext.cy / 6);
  unsigned kind = m_nAnchorKind <= 8 ? m_nAnchorKind : 1;
  POINT so = ShapeOffset(kind, block.cx, block.cy);
  ::OffsetRect(&r, so.x, so.y);
  POINT* fitted = polygon->FitToRect(&r);
  double theta = OrientationRadians();
  for (int i = 0; i < n; ++i) {
    POINT p = fitted[i];
    if (theta == 0.0) {
      m_pShapePoints[i] = POINT{m_nPixelX + p.x, m_nPixelY + p.y};
    } else {
      // Device y points down, so these signs turn the outline counterclockwise for positive
      // angles, as GDI does with the text's escapement.
      m_pShapePoints[i] =
          POINT{WKGTruncCoord(m_nPixelX + std::trunc(std::cos(theta) * p.x + std::sin(theta) * p.y + 0.5)),
                WKGTruncCoord(m_nPixelY + std::trunc(std::cos(theta) * p.y - std::sin(theta) * p.x + 0.5))};
    }
  }
  if (points && points != m_pShapePoints)
    for (int i = 0; i < std::min(count, n); ++i) points[i] = m_pShapePoints[i];
}

SIZE WKGraphLabel::GetShapeSize() {
  RECT b;
  GetPointsBounds(&b, m_pShapePoints, std::min(5, m_nShapePoints));
  return SIZE{b.right - b.left, b.bottom - b.top};
}

// The caller receives a new region and has to delete it. Without an outline it is an empty
// rectangle, so the region still has a handle.
CRgn* WKGraphLabel::CreateShapeRegion() {
  auto* rgn = new CRgn;
  if (m_nShapePoints > 0) rgn->CreatePolygonRgn(m_pShapePoints, std::min(5, m_nShapePoints), ALTERNATE);
  else rgn->CreateRectRgn(0, 0, 0, 0);
  return rgn;
}

// Reports the outline of the last CalcShape, or zeros if there has been none.
RECT WKGraphLabel::GetLayoutDeviceRect() {
  RECT b{0, 0, 0, 0};
  if (m_nShapePoints > 0) GetPointsBounds(&b, m_pShapePoints, m_nShapePoints);
  return b;
}

// Finds where the first line starts: the anchor offset for the measured text, turned by the
// label's angle. The font has to be selected while measuring. Without a device context the size
// counts as zero and the origin is the anchor itself.
POINT* WKGraphLabel::GetTextOrigin(POINT* out) {
  if (!out) return out;
  SIZE block{0, 0};
  CDC* dc = LabelDC();
  if (dc) {
    CFont* font = GetEffectiveFont();
    HGDIOBJ old = font->GetSafeHandle() ? WKGSelect(dc, font) : nullptr;
    MeasureTextBlock(&block, GetLabelText());
    if (old) WKGSelect(dc, old);
  }
  POINT o = TextOffset(m_nAnchorKind <= 8 ? m_nAnchorKind : 1, block.cx, block.cy);
  double theta = OrientationRadians();
  *out = POINT{WKGTruncCoord(m_nPixelX + std::trunc(std::cos(theta) * o.x + std::sin(theta) * o.y)),
               WKGTruncCoord(m_nPixelY + std::trunc(std::cos(theta) * o.y - std::sin(theta) * o.x))};
  return out;
}

// Unpacks the label settings that a data style holds in its object style bits. Bits 24 to 27 give
// the angle in steps of 45 degrees, so 3 means 135, and 0 or a value above 7 means level text.
// Bits 20 to 23 give the anchor, bits 16 to 19 the shape and bits 30 and 31 the font size.
void WKGraphLabel::ApplyDataStyle(const WKGraphStyle* s) {
  if (!s) return;
  unsigned o = (s->m_nObjectStyle >> 24) & 0xF;
  SetOrientation(o >= 1 && o <= 7 ? 45.0 * o : 0.0);
  static const unsigned kAnchor[8] = {4, 5, 6, 7, 0, 1, 2, 3};
  unsigned a = (s->m_nObjectStyle >> 20) & 0xF;
  // The table turns the value by half a round, so 0 gives kind 4, with the text to the left of the
  // anchor. Values from 8 on centre the text.
  m_nAnchorKind = a < 8 ? kAnchor[a] : 8;
  m_style.m_crFill = s->m_crLabelFill;
  m_style.m_nComponentStyle = s->m_nComponentStyle;
  m_style.m_nObjectStyle = (m_style.m_nObjectStyle & ~0x000F0000u) | (s->m_nObjectStyle & 0x000F0000u);
  switch ((s->m_nObjectStyle >> 30) & 3) {
    case 0: SetFontSize(10); break;
    case 1: SetFontSize(8); break;
    case 2: SetFontSize(12); break;
    default: SetFontSize(GetDefaultFontSize());
  }
}

void WKGraphLabel::CreateFont() {
  WKGraph* g = GetLabelGraph();
  if (!g) return;
  // Detach lets go of the handle without deleting it, since fonts attached here come from the
  // graph's GetChartFont.
  m_font.Detach();
  int size = GetLabelFontSize();
  CDC* dc = LabelDC();
  // A negative size is in points. At 96 dpi, -10 gives a LOGFONT height of -13, and the positive
  // 10 is passed on as the size.
  if (size < 0 && m_pLogFont) {
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    m_logFont.lfHeight = -MulDiv(-size, dpi, 72);
    size = -size;
  }
  // Fonts are chosen by the attribute context where there is one, because in MFC that is the
  // context which answers queries about the device.
  HDC attr = dc ? (dc->m_hAttribDC ? dc->m_hAttribDC : dc->GetSafeHdc()) : nullptr;
  HFONT font = g->GetChartFont(m_strFace, size, m_nFontStyle, (int)GetOrientation(), attr, m_pLogFont);
  if (font) m_font.Attach(font);
}

void WKGraphLabel::Draw(CDC* dc, CWnd* wnd) {
  m_pDC = dc;
  m_pWnd = wnd;
  m_bHasDC = 1;
  // The flag is cleared on leaving by whatever path, including an exception from DrawContents such
  // as the block's can throw.
  struct Done {
    WKGraphLabel* l;
    ~Done() { l->m_bHasDC = 0; }
  } done{this};
  // Members are left out here: the block makes the shared font and calls CreateFont itself for
  // those with their own style.
  if (!m_bMember) {
    // Printing needs a new font because the printer's resolution differs from the screen's.
    if ((dc && dc->IsPrinting()) || m_bDirty || (m_nFontStyle & WKG_FONT_AUTOSIZE)) m_bFontDirty = 1;
    if (m_bFontDirty) {
      CreateFont();
      m_bFontDirty = 0;
    }
  }
  UpdatePixelPosition();
  // Fill, frame and shadow below work from the outline computed here, and this in turn needs the
  // pixel position from the line above.
  CalcShape(nullptr, 0);
  DrawFill();
  DrawFrame();
  DrawContents();
  DrawShadow();
}

void WKGraphLabel::DrawFill() {
  // A member without its own style has no fill, frame or shadow of its own; the two methods below
  // apply the same test.
  if (!m_bDrawEnabled || (m_bMember && !m_bOwnStyle) || m_nShapePoints == 0) return;
  WKGraphStyle* s = GetEffectiveStyle();
  if ((s->m_nComponentStyle & 0xF00) || (s->m_nObjectStyle & 0x000F0000u))
    FillPolygon(m_pShapePoints, m_nShapePoints, s, 0);
}

void WKGraphLabel::DrawFrame() {
  // Four edges need five points, the fifth closing the outline.
  if (!m_bDrawEnabled || (m_bMember && !m_bOwnStyle) || m_nShapePoints < 5) return;
  WKGraphStyle* s = GetEffectiveStyle();
  unsigned k = s->m_nComponentStyle & 0xF;
  if (k == 0) return;
  // Border kinds from 8 on are left to the user's hook.
  if (k >= 8) {
    DrawLabelUserBorder();
    return;
  }
  CDC* dc = LabelDC();
  if (!dc) return;
  int save = dc->SaveDC();
  if (k == 3 || k == 6 || k == 7) {
    WKGSelect(dc, GetPen(PS_SOLID, 1, s->m_crLine));
    dc->Polyline(m_pShapePoints, 5);
  } else {
    // Kinds 1 and 2 draw thin edges, 4 and 5 thick ones, with a pen looked up for the single edge.
    int width = k <= 3 ? 1 : 3;
    CPen* pens[3] = {GetPen(PS_SOLID, width, 0xFFFFFF), GetPen(PS_SOLID, width, 0xB3B3B3), GetPen(PS_SOLID, width, 0)};
    // The angle picks one of eight groups of four pens, so light and dark edges change as the
    // label turns. Level text gives 27.5 / 45, group 0; at 90 degrees 117.5 / 45 gives group 2,
    // which starts at entry 8. Kinds 2 and 5 start 16 entries further on.
    double a = std::fmod(GetOrientation() + 27.5, 360.0);
    if (a < 0) a += 360.0;
    int o = (int)(a / 45.0) & 7;
    for (int e = 0; e < 4; ++e) {
      int idx = (k == 1 || k == 4) ? (e + 4 * o) % 32 : (e + 4 * o + 16) % 32;
      if (pens[kBorderPens[idx]]) WKGSelect(dc, pens[kBorderPens[idx]]);
      dc->MoveTo(m_pShapePoints[e]);
      dc->LineTo(m_pShapePoints[e + 1]);
    }
  }
  dc->RestoreDC(save);
}

void WKGraphLabel::DrawShadow() {
  if (!m_bDrawEnabled || (m_bMember && !m_bOwnStyle) || m_nShapePoints < 3) return;
  WKGraphStyle* s = GetEffectiveStyle();
  unsigned kind = (s->m_nComponentStyle >> 4) & 0xF;
  if (kind == 0) return;
  if (kind > 3) {
    DrawLabelUserShadow();
    return;
  }
  CDC* dc = LabelDC();
  if (!dc) return;
  // Kinds 1, 2 and 3 shift the shadow by 3, 8 and 16 pixels, scaled below for a printer.
  int o = kind == 1 ? 3 : kind == 2 ? 8 : 16;
  int ox = o, oy = o;
  if (dc->IsPrinting()) {
    ox = (int)(o * GetPrintScaleX(dc));
    oy = (int)(o * GetPrintScaleY(dc));
  }
  // (the shape near what can be seen: a huge one costs that)
  const RECT seen = WKGSeenArea(m_pGraph, dc);
  CRgn shape, moved, area;
  shape.Attach(WKGShapeRegion(m_pShapePoints, std::min(5, m_nShapePoints), &seen));
  moved.Attach(WKGShapeRegion(m_pShapePoints, std::min(5, m_nShapePoints), &seen));
  moved.OffsetRgn(ox, oy);
  area.CreateRectRgn(0, 0, 0, 0);
  // Joining both shapes and then taking the label's own away by XOR leaves just the part of the
  // shadow that sticks out. That is why the shadow can be drawn after the text without covering
  // it.
  area.CombineRgn(&moved, &shape, RGN_OR);
  area.CombineRgn(&area, &shape, RGN_XOR);
  CBitmap pattern;
  if (!WKGMakeShadowPattern(pattern)) return;
  CBrush brush;
  brush.CreatePatternBrush(&pattern);
  // The pattern is combined with the background by AND, so it can darken pixels but not lighten
  // them.
  int mode = dc->SetROP2(R2_MASKPEN);
  dc->FillRgn(&area, &brush);
  dc->SetROP2(mode);
}

void WKGraphLabel::DrawContents() {
  if (!m_bDrawEnabled) return;
  CDC* dc = LabelDC();
  if (!dc) return;
  CString text = GetLabelText();
  if (text.IsEmpty()) return;
  CFont* font = GetEffectiveFont();
  HGDIOBJ oldFont = font->GetSafeHandle() ? WKGSelect(dc, font) : nullptr;
  int mode = dc->SetBkMode(TRANSPARENT);
  COLORREF oldColor = dc->GetTextColor();
  UINT oldAlign = dc->GetTextAlign();
  SIZE block;
  MeasureTextBlock(&block, text);
  // GDI measures the string as a single line even with line breaks in it, so the height is that of
  // one line.
  SIZE plain = dc->GetTextExtent(text);
  POINT origin;
  GetTextOrigin(&origin);
  double theta = OrientationRadians();
  int W = block.cx;
  // With right or centre alignment TextOut takes the end or the middle of a line as its reference
  // point. The origin therefore moves along the text direction by the block's width or half of it:
  // at angle 0 and a width of 80, by 80 or 40.
  if (m_nJustification == 1) {
    dc->SetTextAlign(TA_RIGHT | TA_TOP);
    origin.x = WKGTruncCoord(origin.x + std::trunc(std::cos(theta) * W));
    origin.y = WKGTruncCoord(origin.y - std::trunc(std::sin(theta) * W));
  } else if (m_nJustification == 2) {
    dc->SetTextAlign(TA_CENTER | TA_TOP);
    origin.x = WKGTruncCoord(origin.x + std::trunc(0.5 * W * std::cos(theta)));
    origin.y = WKGTruncCoord(origin.y - std::trunc(0.5 * W * std::sin(theta)));
  } else {
    dc->SetTextAlign(TA_LEFT | TA_TOP);
  }
  // Embossed and engraved text is drawn three times: a white copy to one side, a black one to the
  // other and the coloured text on top. The sign of f swaps the two sides.
  int f = (m_nFontStyle & WKG_FONT_EMBOSS) ? 1 : (m_nFontStyle & WKG_FONT_ENGRAVE) ? -1 : 0;
  int ex = 0, ey = 0;
  if (f) {
    ex = (int)((GetPrintScaleX(dc) + 0.5) * f);
    ey = (int)((GetPrintScaleY(dc) + 0.5) * f);
  }
  int L = plain.cy;
  // The step to the next line is at a right angle to the text, so lines stay stacked when the
  // label is turned.
  int stepX = (int)std::trunc(std::cos(theta - kPi / 2) * L), stepY = -(int)std::trunc(std::sin(theta - kPi / 2) * L);
  const char* s = text;
  int n = text.GetLength();
  int start = 0;
  POINT at = origin;
  // Splits the text at line feeds and drops carriage returns before them. An empty line draws
  // nothing but still moves the position on.
  while (start <= n) {
    int end = start;
    while (end < n && s[end] != '\n') ++end;
    int len = end - start;
    while (len > 0 && s[start + len - 1] == '\r') --len;
    if (len > 0) {
      if (f) {
        dc->SetTextColor(0xFFFFFF);
        dc->TextOut(at.x + ex, at.y + ey, s + start, len);
        dc->SetTextColor(0);
        dc->TextOut(at.x - ex, at.y - ey, s + start, len);
      }
      dc->SetTextColor(GetTextColor());
      dc->TextOut(at.x, at.y, s + start, len);
    }
    at.x += stepX;
    at.y += stepY;
    if (end >= n) break;
    start = end + 1;
  }
  dc->SetTextAlign(oldAlign);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(mode);
  if (oldFont) WKGSelect(dc, oldFont);
}

void WKGraphLabel::Serialize(CArchive& ar) {
  WKGraphTitle::Serialize(ar);
  m_annotations.Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_bMember << m_bRightAngle << m_nReserved << m_bOwnStyle << m_bAxisAligned;
    ar << m_dAnchorX << m_dAnchorY << m_dDirX << m_dDirY << m_nAnchorKind;
    ar << m_nPixelX << m_nPixelY;
    return;
  }
  // The member flag is stored but the block pointer is not, so the block has to set the pointer
  // again after loading.
  ar >> m_bMember >> m_bRightAngle >> m_nReserved >> m_bOwnStyle >> m_bAxisAligned;
  ar >> m_dAnchorX >> m_dAnchorY >> m_dDirX >> m_dDirY >> m_nAnchorKind;
  for (double* v : {&m_dAnchorX, &m_dAnchorY, &m_dDirX, &m_dDirY})  // none that is no number
    if (!std::isfinite(*v)) *v = 0.0;
  ar >> m_nPixelX >> m_nPixelY;
  // DrawContents and CalcShape treat kinds above 8 as 1 too; here the stored value itself is
  // corrected.
  if (m_nAnchorKind > 8) m_nAnchorKind = 1;
}

// ---- label block -----------------------------------------------------------------------

WKGraphLabelBlock::WKGraphLabelBlock() : m_labels(10) {
  m_nTypeId = WKG_TYPE_LABELBLOCK;
  // Sets bits 4 to 7 to 9. DrawContents pushes labels just for the value 10, so a new block that
  // avoids overlap hides the later label.
  m_style.m_nObjectStyle = (m_style.m_nObjectStyle & ~0xF0u) | 0x90u;
}

WKGraphLabelBlock::~WKGraphLabelBlock() {
  RemoveAllLabels();
  FreePositions();
  if (m_bOwnsPositions) delete m_pPositions;
  m_pPositions = nullptr;
  delete m_pReserved;
}

// Deletes the points but keeps the list object. The destructor and RecordPositions also call it
// for a list handed in through SetPositionList, so the points in such a list must come from new.
void WKGraphLabelBlock::FreePositions() {
  if (!m_pPositions) return;
  for (POSITION pos = m_pPositions->GetHeadPosition(); pos;) delete static_cast<POINT*>(m_pPositions->GetNext(pos));
  m_pPositions->RemoveAll();
}

// The block takes over the region and deletes it on replacement or destruction. DrawContents
// treats its area as occupied from the start.
void WKGraphLabelBlock::SetReservedArea(CRgn* region) {
  delete m_pReserved;
  m_pReserved = region;
}

// The list object stays with the caller, so the ownership flag is cleared. A list the block made
// itself is freed first, unless it is the same one.
void WKGraphLabelBlock::SetPositionList(CPtrList* list) {
  if (m_bOwnsPositions && m_pPositions != list) {
    FreePositions();
    delete m_pPositions;
  }
  m_pPositions = list;
  m_bOwnsPositions = 0;
}

void WKGraphLabelBlock::RecordPositions(int dx, int dy) {
  if (!m_bRecordPositions) return;
  if (!m_pPositions) {
    m_pPositions = new CPtrList(10);
    m_bOwnsPositions = 1;
  }
  FreePositions();
  for (POSITION pos = m_labels.GetHeadPosition(); pos;) {
    auto* l = static_cast<WKGraphLabel*>(m_labels.GetNext(pos));
    m_pPositions->AddTail(
        new POINT{WKGTruncCoord((double)l->m_nPixelX + dx), WKGTruncCoord((double)l->m_nPixelY + dy)});
  }
}

void WKGraphLabelBlock::RemoveLastLabel() {
  if (m_labels.IsEmpty()) return;
  delete static_cast<WKGraphLabel*>(m_labels.RemoveTail());
  // The cached position points into the list and might be the node just removed.
  m_posCached = nullptr;
  m_nCachedIndex = -1;
  EmptyBounds();
}

void WKGraphLabelBlock::RemoveAllLabels() {
  while (!m_labels.IsEmpty()) delete static_cast<WKGraphLabel*>(m_labels.RemoveHead());
  m_posCached = nullptr;
  m_nCachedIndex = -1;
  EmptyBounds();
}

// The block takes over the label and deletes it later. Appending leaves the cached position for
// GetLabel valid, so it is not reset.
WKGraphLabel* WKGraphLabelBlock::AddLabel(WKGraphLabel* label, int ownStyle) {
  if (!label) return nullptr;
  label->m_bMember = 1;
  label->m_bOwnStyle = ownStyle;
  label->m_pBlock = this;
  label->SetGraph(m_pGraph);
  m_labels.AddTail(label);
  EmptyBounds();
  return label;
}

WKGraphLabel* WKGraphLabelBlock::AddLabel(const char* text) {
  auto* l = new WKGraphLabel;
  // Adding comes before SetText, because the label finds the graph's annotation code through its
  // block.
  AddLabel(l, 0);
  l->SetText(text);
  return l;
}

void WKGraphLabelBlock::SetLabelText(const char* text, int index, int code) {
  int count = GetLabelCount();
  if (index >= 0 && index < count) {
    if (WKGraphLabel* l = GetLabel(index)) l->SetAnnotation(code, text);
    return;
  }
  if (index < 0) return;
  while (GetLabelCount() < index) AddLabel("");
  AddLabel(text);
}

// -1 gives the first label and -2 the last; other indexes outside the list give null. The last
// position found is remembered as a starting point for the next search.
WKGraphLabel* WKGraphLabelBlock::GetLabel(int index) {
  int count = GetLabelCount();
  if (count == 0) return nullptr;
  if (index == -1) return static_cast<WKGraphLabel*>(m_labels.GetHead());
  if (index == -2) return static_cast<WKGraphLabel*>(m_labels.GetTail());
  if (index < 0 || index >= count) return nullptr;
  int cursor = m_nCachedIndex;
  POSITION pos = m_posCached;
  pos = WKGFindPosition(m_labels, index, cursor, pos);
  m_posCached = pos;
  m_nCachedIndex = cursor;
  return pos ? static_cast<WKGraphLabel*>(m_labels.GetAt(pos)) : nullptr;
}

void WKGraphLabelBlock::SetAllAnchorKinds(unsigned kind) {
  for (POSITION pos = m_labels.GetHeadPosition(); pos;)
    static_cast<WKGraphLabel*>(m_labels.GetNext(pos))->m_nAnchorKind = kind;
}

void WKGraphLabelBlock::SetAllOrientations(double a) {
  if (!std::isfinite(a)) a = 0.0;
  a = std::fmod(a, 360.0);
  if (std::fabs(a - 360.0) < 0.2) a = 0.0;
  for (POSITION pos = m_labels.GetHeadPosition(); pos;) {
    auto* l = static_cast<WKGraphLabel*>(m_labels.GetNext(pos));
    // Angles up to 2 degrees past a quarter turn snap to it: 91 leaves a remainder of 1, and 93 /
    // 90 gives kind 1, which is 90 degrees. Kind 4 below is out of range on purpose and clears the
    // right-angle flag.
    if (std::fabs(std::fmod(a, 90.0)) < 2) {
      l->SetQuarterOrientation((int)((std::fabs(a) + 2) / 90));
    } else {
      l->SetOrientation(a);
      l->SetQuarterOrientation(4);
    }
  }
  EmptyBounds();
}

// Spaces the labels evenly with the first on the start and the last on the end: 5 labels from 0 to
// 100 are 25 apart. A single label starts with i = 1 and a divisor of 1, which puts it on the end
// point.
void WKGraphLabelBlock::SpreadLabels(int x1, int y1, int x2, int y2) {
  int n = GetLabelCount();
  if (n == 0) return;
  double d = n < 2 ? 1.0 : n - 1.0;
  double sx = (x2 - x1) / d, sy = (y2 - y1) / d;
  int i = n == 1 ? 1 : 0;
  for (POSITION pos = m_labels.GetHeadPosition(); pos; ++i) {
    auto* l = static_cast<WKGraphLabel*>(m_labels.GetNext(pos));
    l->SetPosition(x1 + (int)(i * sx), y1 + (int)(i * sy));
  }
  RecordPositions();
  EmptyBounds();
}

void WKGraphLabelBlock::SetAllDirections(double dx, double dy) {
  for (POSITION pos = m_labels.GetHeadPosition(); pos;) {
    auto* l = static_cast<WKGraphLabel*>(m_labels.GetNext(pos));
    l->m_dDirX = dx;
    l->m_dDirY = dy;
    l->m_bAxisAligned = 0;
  }
}

void WKGraphLabelBlock::SetGraph(WKGraph* graph) {
  WKGraphLabel::SetGraph(graph);
  for (POSITION pos = m_labels.GetHeadPosition(); pos;) {
    auto* l = static_cast<WKGraphLabel*>(m_labels.GetNext(pos));
    l->SetGraph(graph);
    l->m_pBlock = this;
  }
}

void WKGraphLabelBlock::DrawContents() {
  if (m_labels.IsEmpty()) return;
  CDC* dc = LabelDC();
  if ((dc && dc->IsPrinting()) || m_bDirty || (m_nFontStyle & WKG_FONT_AUTOSIZE)) m_bFontDirty = 1;
  if (m_bFontDirty) {
    CreateFont();
    m_bFontDirty = 0;
  }
  // (the labels' shapes count near what can be seen: a huge one costs that)
  const RECT seen = WKGSeenArea(m_pGraph, dc);
  WKGOccupiedArea occupied(m_pReserved && m_pReserved->GetSafeHandle() ? (HRGN)*m_pReserved : nullptr);
  EmptyBounds();
  // With the value 10 an overlapping label is pushed along its direction; otherwise it is left
  // out.
  bool push = ((m_style.m_nObjectStyle >> 4) & 0xF) == 10;
  RECT bounds{0, 0, 0, 0};
  bool haveBounds = false;
  for (POSITION pos = m_labels.GetHeadPosition(); pos;) {
    auto* l = static_cast<WKGraphLabel*>(m_labels.GetNext(pos));
    l->m_nFontStyle = m_nFontStyle;
    l->m_pDC = m_pDC;
    l->m_pWnd = m_pWnd;
    if (l->m_bOwnStyle) l->CreateFont();
    // A label without text takes up no space and does not count for the bounds.
    if (l->GetLabelText().IsEmpty()) continue;
    l->m_bHasDC = 1;
    l->UpdatePixelPosition();
    // Remembers where the label was before being pushed, for the leader line below.
    POINT start{l->m_nPixelX, l->m_nPixelY};
    l->CalcShape(nullptr, 0);
    if (m_bAvoidOverlap && l->m_nShapePoints >= 3) {
      bool skip = false;
      // Tests again after a push, as the new place may be taken too. The loop ends when the label
      // is free, is skipped or cannot move.
      for (;;) {
        CRgn shape;
        shape.Attach(WKGShapeRegion(l->m_pShapePoints, std::min(5, l->m_nShapePoints), &seen));
        RECT box;
        if (!occupied.Overlap(shape, &box)) {
          // Detach hands the region's handle to the occupied area, so the local object does not
          // delete it.
          occupied.Add((HRGN)shape.Detach());
          break;
        }
        if (!push) {
          skip = true;
          break;
        }
        int bw = box.right - box.left, bh = box.bottom - box.top;
        int mx = 0, my = 0;
        // Lengthens the push until it reaches a whole pixel: a direction of 0.3 and an overlap 2
        // wide give 0.6, which is no move, and then 1.2, which is one pixel.
        for (int k = 1; k <= 10; ++k) {
          // (a direction of any number a template or an archive gives)
          mx = WKGTruncCoord(l->m_dDirX * k * bw);
          my = WKGTruncCoord(l->m_dDirY * k * bh);
          if (mx || my) break;
        }
        // Without a direction the loop would not end, so this is raised as an error. The label's
        // flag has to be cleared by hand because the throw passes over the line that does it
        // below.
        if (!mx && !my) {
          l->m_bHasDC = 0;
          ThrowGraphException(17);
        }
        // Outline and anchor move by the same amount, so frame and text stay together without a
        // new CalcShape.
        OffsetPoints(l->m_pShapePoints, std::min(5, l->m_nShapePoints), mx, my);
        l->SetPosition(l->m_nPixelX + mx, l->m_nPixelY + my);
      }
      if (skip) {
        l->m_bHasDC = 0;
        continue;
      }
    }
    RECT lb;
    GetPointsBounds(&lb, l->m_pShapePoints, l->m_nShapePoints);
    if (haveBounds) ::UnionRect(&bounds, &bounds, &lb);
    else bounds = lb, haveBounds = true;
    l->m_bDrawEnabled = m_bDrawEnabled;
    // Every label's starting anchor is marked, with a leader to where it went.
    if ((m_style.m_nFlags & 0x04000000u) && m_bDrawEnabled && dc) {
      int save = dc->SaveDC();
      WKGSelect(dc, GetPen(PS_SOLID, 3, m_style.m_crLine));
      dc->SetROP2(R2_COPYPEN);
      dc->MoveTo(l->m_nPixelX, l->m_nPixelY);
      dc->LineTo(start.x, start.y);
      ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
      dc->Ellipse(start.x - 4, start.y - 4, start.x + 4, start.y + 4);
      dc->RestoreDC(save);
    }
    // Drawn without recomputing the pixel anchor (the overlap pass may have moved it).
    l->m_pDC = dc;
    l->m_bHasDC = 1;
    l->DrawFill();
    l->DrawFrame();
    l->DrawContents();
    l->DrawShadow();
    l->m_bHasDC = 0;
  }
  // Set at the end because the bounds were emptied above; labels hidden for overlap are not
  // included.
  m_rcBounds = bounds;
  m_bDirty = 0;
}

void WKGraphLabelBlock::Serialize(CArchive& ar) {
  WKGraphLabel::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD_PTR)m_labels.GetCount());
    for (POSITION pos = m_labels.GetHeadPosition(); pos;) {
      auto* l = static_cast<WKGraphLabel*>(m_labels.GetNext(pos));
      l->m_pBlock = this;
      ar.WriteObject(l);
    }
    ar << m_nTrailing << m_bAvoidOverlap << m_bRecordPositions;
    return;
  }
  RemoveAllLabels();
  CObList read(10);
  WKGSerializeOwnedList(ar, read, RUNTIME_CLASS(WKGraphLabel));
  while (!read.IsEmpty()) {
    auto* l = static_cast<WKGraphLabel*>(read.RemoveHead());
    l->m_pBlock = this;
    // Appended directly, as AddLabel would overwrite the own-style flag just read. The graph is
    // passed on later by SetGraph.
    m_labels.AddTail(l);
  }
  ar >> m_nTrailing >> m_bAvoidOverlap >> m_bRecordPositions;
  EmptyBounds();
}
