// Lines, shapes, brushes and frames: exact pixel rules, and reference images
// of each primitive family.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pixel_support.h"

using gditest::Canvas;
using gditest::MatchesReference;

namespace {
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

// Row of a canvas as a string: '#' black, 'r' red, '.' white, '?' other.
std::string Row(const Canvas& c, int y, int x0, int x1) {
  std::string s;
  for (int x = x0; x < x1; ++x) {
    COLORREF p = c.At(x, y);
    s += p == kBlack ? '#' : p == kRed ? 'r' : p == kWhite ? '.' : '?';
  }
  return s;
}
}  // namespace

TEST(GdiPixelRules, RectangleOutlineAndFillExcludeRightAndBottom) {
  Canvas c(12, 12);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ oldBrush = SelectObject(c.dc, red);
  Rectangle(c.dc, 2, 2, 7, 6);  // black 1-px stock pen
  EXPECT_EQ(Row(c, 1, 0, 9), ".........");
  EXPECT_EQ(Row(c, 2, 0, 9), "..#####..");
  EXPECT_EQ(Row(c, 3, 0, 9), "..#rrr#..");
  EXPECT_EQ(Row(c, 5, 0, 9), "..#####..");
  EXPECT_EQ(Row(c, 6, 0, 9), ".........");
  // without a pen the fill loses its right column and bottom row
  Canvas d(12, 12);
  SelectObject(d.dc, red);
  SelectObject(d.dc, GetStockObject(NULL_PEN));
  Rectangle(d.dc, 2, 2, 7, 6);
  EXPECT_EQ(Row(d, 2, 0, 9), "..rrrr...");
  EXPECT_EQ(Row(d, 4, 0, 9), "..rrrr...");
  EXPECT_EQ(Row(d, 5, 0, 9), ".........");
  SelectObject(c.dc, oldBrush);
  DeleteObject(red);
}

// The outline of a filled polygon is painted wherever it runs, also where two
// of its segments cover the same pixels (a spike that doubles back, a sharp
// vertex), under either fill rule of the figure.
TEST(GdiPixelRules, FilledPolygonOutlinesOverlappingThemselvesStayWhole) {
  for (int rule : {ALTERNATE, WINDING}) {
    Canvas c(16, 12);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ oldBrush = SelectObject(c.dc, red);
    SetPolyFillMode(c.dc, rule);
    // a box with a spike along its right edge that runs back to (12,4)
    POINT box[] = {{2, 2}, {12, 2}, {12, 9}, {12, 4}, {2, 9}};
    Polygon(c.dc, box, 5);
    for (int y = 2; y <= 9; ++y) EXPECT_EQ(c.At(12, y), kBlack) << "rule " << rule << " y " << y;
    EXPECT_EQ(Row(c, 2, 0, 14), "..###########.") << rule;
    // a needle: two edges meeting at a sharp vertex share their last pixels
    Canvas d(16, 6);
    SelectObject(d.dc, red);
    SetPolyFillMode(d.dc, rule);
    POINT needle[] = {{1, 2}, {14, 2}, {1, 3}};
    Polygon(d.dc, needle, 3);
    for (int x = 1; x < 14; ++x) EXPECT_EQ(d.At(x, 2), kBlack) << "rule " << rule << " x " << x;
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc, oldBrush);
    DeleteObject(red);
  }
}

TEST(GdiPixelRules, LinesLeaveOutTheirLastPixelAndFillRectIsExclusive) {
  Canvas c(12, 6);
  MoveToEx(c.dc, 1, 1, nullptr);
  LineTo(c.dc, 6, 1);
  EXPECT_EQ(Row(c, 1, 0, 8), ".#####..");
  POINT cur;
  GetCurrentPositionEx(c.dc, &cur);
  EXPECT_EQ(cur.x, 6);
  // a polyline joins without gaps and leaves out only its final pixel
  POINT pts[3] = {{1, 3}, {4, 3}, {4, 5}};
  Polyline(c.dc, pts, 3);
  EXPECT_EQ(Row(c, 3, 0, 6), ".####.");
  EXPECT_EQ(Row(c, 4, 0, 6), "....#.");
  EXPECT_EQ(Row(c, 5, 0, 6), "......");
  RECT r{8, 1, 10, 3};
  FillRect(c.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(Row(c, 1, 7, 11), ".##.");
  EXPECT_EQ(Row(c, 3, 7, 11), "....");
}

// Pens as wide as a damaged document makes them (up to 2^31 - 1 pixels, at
// any scale) stroke as the widest pen: over the whole surface, at once.
TEST(GdiPixelRules, APenOfAnyWidthStrokesAsOneWiderThanTheSurface) {
  for (int width : {70000, 1918986323, 2147483647}) {
    Canvas c(20, 10);
    HPEN pen = CreatePen(PS_SOLID, width, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, pen);
    SetMapMode(c.dc, MM_ANISOTROPIC);  // and scaled up three times
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 3, 3, nullptr);
    MoveToEx(c.dc, 2, 2, nullptr);
    LineTo(c.dc, 3, 2);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(Row(c, y, 0, 20), std::string(20, '#')) << width << " row " << y;
    SelectObject(c.dc, old);
    DeleteObject(pen);
  }
}

// Outlines and lines two billion pixels long (a damaged document's shapes)
// are drawn where the surface shows them, and a dotted line after them
// keeps its pattern: the style position goes on over any length.
TEST(GdiPixelRules, OutlinesOfAnyLengthAreDrawnAndDotsGoOnAfterThem) {
  Canvas c(20, 10);
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  for (int i = 0; i < 2; ++i) Rectangle(c.dc, -1000000000, 2, 1000000000, 8);
  MoveToEx(c.dc, -1000000000, 0, nullptr);
  LineTo(c.dc, 1000000000, 0);
  EXPECT_EQ(Row(c, 0, 0, 20), std::string(20, '#'));
  EXPECT_EQ(Row(c, 2, 0, 20), std::string(20, '#'));
  EXPECT_EQ(Row(c, 7, 0, 20), std::string(20, '#'));
  EXPECT_EQ(Row(c, 4, 0, 20), std::string(20, '.'));
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, dotted);
  MoveToEx(c.dc, 0, 5, nullptr);
  LineTo(c.dc, 20, 5);
  // three on, three off, from wherever the style position stands
  const std::string dots = Row(c, 5, 0, 20);
  bool dotted3 = false;
  for (int phase = 0; phase < 6; ++phase) {
    std::string want;
    for (int x = 0; x < 20; ++x) want += (x + phase) % 6 < 3 ? '#' : '.';
    dotted3 = dotted3 || dots == want;
  }
  EXPECT_TRUE(dotted3) << dots;
  SelectObject(c.dc, old);
  DeleteObject(dotted);
}

TEST(GdiPixelRules, DiagonalLinesStepOnePixelPerRow) {
  Canvas c(10, 10);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 8, 4);
  int count = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) count += c.At(x, y) == kBlack;
  EXPECT_EQ(count, 8);  // x-major: one pixel per column, the end left out
  EXPECT_EQ(c.At(0, 0), kBlack);
  EXPECT_EQ(c.At(8, 4), kWhite);
  // far-away end points (a renderer's huge values): only the visible part is stepped
  Canvas d(10, 10);
  MoveToEx(d.dc, -3000000, -3000000, nullptr);
  LineTo(d.dc, 3000000, 3000000);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d.At(i, i), kBlack) << i;
  EXPECT_EQ(d.At(1, 0), kWhite);
}

TEST(GdiPixelRules, MappingModesScaleCoordinatesAndPens) {
  Canvas c(40, 40);
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 100, 100, nullptr);
  SetViewportExtEx(c.dc, 20, 20, nullptr);
  SetViewportOrgEx(c.dc, 10, 10, nullptr);
  POINT p[2] = {{0, 0}, {50, 100}};
  LPtoDP(c.dc, p, 2);
  EXPECT_EQ(p[0].x, 10);
  EXPECT_EQ(p[1].x, 20);
  EXPECT_EQ(p[1].y, 30);
  DPtoLP(c.dc, p, 2);
  EXPECT_EQ(p[1].x, 50);
  EXPECT_EQ(p[1].y, 100);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(c.dc, red);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Rectangle(c.dc, 0, 0, 50, 50);  // device 10..20
  EXPECT_EQ(c.At(10, 10), kRed);
  EXPECT_EQ(c.At(18, 18), kRed);
  EXPECT_EQ(c.At(20, 10), kWhite);
  // isotropic keeps one scale for both axes
  SetMapMode(c.dc, MM_ISOTROPIC);
  SetWindowExtEx(c.dc, 100, 100, nullptr);
  SetViewportExtEx(c.dc, 40, 20, nullptr);
  SIZE vp;
  GetViewportExtEx(c.dc, &vp);
  EXPECT_EQ(vp.cx, 20);
  EXPECT_EQ(vp.cy, 20);
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

// ---- reference images --------------------------------------------------------------------------------
TEST(GdiReference, Lines) {
  Canvas c(320, 200);
  // a fan of one-pixel lines in every direction
  for (int i = 0; i < 16; ++i) {
    double a = i * 2 * M_PI / 16;
    MoveToEx(c.dc, 50, 50, nullptr);
    LineTo(c.dc, 50 + (int)std::lround(45 * std::cos(a)), 50 + (int)std::lround(45 * std::sin(a)));
  }
  // cosmetic styles, opaque background then transparent
  int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  SetBkColor(c.dc, RGB(255, 255, 0));
  for (int i = 0; i < 5; ++i) {
    HPEN p = CreatePen(styles[i], 1, RGB(0, 0, 200));
    HGDIOBJ old = SelectObject(c.dc, p);
    SetBkMode(c.dc, OPAQUE);
    MoveToEx(c.dc, 110, 8 + i * 8, nullptr);
    LineTo(c.dc, 200, 8 + i * 8);
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 210, 8 + i * 8, nullptr);
    LineTo(c.dc, 310, 16 + i * 8);
    SelectObject(c.dc, old);
    DeleteObject(p);
  }
  // a user style and PS_ALTERNATE through ExtCreatePen
  LOGBRUSH lb{BS_SOLID, RGB(0, 128, 0), 0};
  DWORD user[] = {4, 2, 1, 2};
  HPEN us = ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &lb, 4, user);
  HGDIOBJ old = SelectObject(c.dc, us);
  MoveToEx(c.dc, 110, 52, nullptr);
  LineTo(c.dc, 300, 52);
  SelectObject(c.dc, old);
  DeleteObject(us);
  HPEN alt = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
  old = SelectObject(c.dc, alt);
  MoveToEx(c.dc, 110, 58, nullptr);
  LineTo(c.dc, 300, 58);
  SelectObject(c.dc, old);
  DeleteObject(alt);
  // geometric pens: caps, joins and dashes
  int caps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT};
  int joins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
  for (int i = 0; i < 3; ++i) {
    LOGBRUSH g{BS_SOLID, RGB(200, 0, 0), 0};
    HPEN p = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | caps[i] | joins[i], 7, &g, 0, nullptr);
    old = SelectObject(c.dc, p);
    POINT pts[3] = {{20 + i * 100, 110}, {60 + i * 100, 110}, {40 + i * 100, 140}};
    Polyline(c.dc, pts, 3);
    SelectObject(c.dc, old);
    DeleteObject(p);
  }
  LOGBRUSH g{BS_SOLID, RGB(0, 0, 0), 0};
  DWORD dash[] = {6, 3};
  HPEN gp = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 3, &g, 2, dash);
  old = SelectObject(c.dc, gp);
  MoveToEx(c.dc, 10, 170, nullptr);
  LineTo(c.dc, 310, 170);
  SelectObject(c.dc, old);
  DeleteObject(gp);
  HPEN wide = CreatePen(PS_SOLID, 4, RGB(0, 0, 255));
  old = SelectObject(c.dc, wide);
  MoveToEx(c.dc, 10, 188, nullptr);
  LineTo(c.dc, 310, 180);
  SelectObject(c.dc, old);
  DeleteObject(wide);
  EXPECT_TRUE(MatchesReference(c.Surface(), "lines"));
}

TEST(GdiReference, ShapesAndBrushes) {
  Canvas c(360, 240);
  HBRUSH fill = CreateSolidBrush(RGB(120, 180, 255));
  HGDIOBJ oldBrush = SelectObject(c.dc, fill);
  Rectangle(c.dc, 10, 10, 60, 50);
  RoundRect(c.dc, 70, 10, 130, 50, 16, 16);
  Ellipse(c.dc, 140, 10, 200, 50);
  Pie(c.dc, 210, 10, 260, 60, 260, 35, 235, 10);
  Chord(c.dc, 270, 10, 320, 60, 320, 35, 270, 35);
  Arc(c.dc, 325, 10, 355, 40, 355, 25, 340, 40);
  // polygons: a star under both fill modes, and two squares in one PolyPolygon
  POINT star[5] = {{40, 70}, {60, 130}, {10, 90}, {70, 90}, {20, 130}};
  SetPolyFillMode(c.dc, ALTERNATE);
  Polygon(c.dc, star, 5);
  for (POINT& p : star) p.x += 80;
  SetPolyFillMode(c.dc, WINDING);
  Polygon(c.dc, star, 5);
  POINT squares[8] = {{170, 70}, {230, 70}, {230, 130}, {170, 130}, {185, 85}, {215, 85}, {215, 115}, {185, 115}};
  INT counts[2] = {4, 4};
  SetPolyFillMode(c.dc, ALTERNATE);
  PolyPolygon(c.dc, squares, counts, 2);
  // hatch brushes, opaque and transparent
  SetBkColor(c.dc, RGB(255, 255, 180));
  for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h) {
    HBRUSH hb = CreateHatchBrush(h, RGB(0, 100, 0));
    SelectObject(c.dc, hb);
    SetBkMode(c.dc, OPAQUE);
    Rectangle(c.dc, 10 + h * 55, 145, 60 + h * 55, 175);
    SetBkMode(c.dc, TRANSPARENT);
    Ellipse(c.dc, 10 + h * 55, 180, 60 + h * 55, 210);
    SelectObject(c.dc, fill);
    DeleteObject(hb);
  }
  // 8x8 monochrome pattern (checker), coloured by text and background colours, with a brush origin
  BYTE rows[16];
  for (int i = 0; i < 8; ++i) rows[2 * i] = (i & 1) ? 0xAA : 0x55, rows[2 * i + 1] = 0;
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH pb = CreatePatternBrush(pat);
  SetTextColor(c.dc, RGB(0, 0, 160));
  SetBkColor(c.dc, RGB(255, 200, 0));
  RECT r1{250, 70, 300, 100}, r2{250, 100, 300, 130};
  FillRect(c.dc, &r1, pb);
  SetBrushOrgEx(c.dc, 1, 0, nullptr);
  FillRect(c.dc, &r2, pb);
  SetBrushOrgEx(c.dc, 0, 0, nullptr);
  // PS_INSIDEFRAME keeps a wide outline inside the box
  HPEN inside = CreatePen(PS_INSIDEFRAME, 6, RGB(160, 0, 0));
  HGDIOBJ oldPen = SelectObject(c.dc, inside);
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 310, 70, 350, 130);
  SelectObject(c.dc, oldPen);
  DeleteObject(inside);
  SelectObject(c.dc, oldBrush);
  DeleteObject(fill);
  DeleteObject(pb);
  DeleteObject(pat);
  EXPECT_TRUE(MatchesReference(c.Surface(), "shapes"));
}

TEST(GdiReference, EdgesAndFrameControls) {
  Canvas c(300, 160, RGB(212, 208, 200));
  UINT edges[] = {EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED, EDGE_BUMP, BDR_SUNKENOUTER, BDR_RAISEDINNER};
  for (int i = 0; i < 6; ++i) {
    RECT r{10 + i * 48, 10, 50 + i * 48, 40};
    DrawEdge(c.dc, &r, edges[i], BF_RECT);
  }
  RECT adj{10, 50, 60, 80};
  DrawEdge(c.dc, &adj, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(c.dc, &adj, (HBRUSH)GetStockObject(WHITE_BRUSH));
  RECT flat{70, 50, 120, 80};
  DrawEdge(c.dc, &flat, EDGE_SUNKEN, BF_RECT | BF_FLAT);
  RECT mono{130, 50, 180, 80};
  DrawEdge(c.dc, &mono, EDGE_RAISED, BF_RECT | BF_MONO | BF_MIDDLE);
  UINT captions[] = {DFCS_CAPTIONCLOSE, DFCS_CAPTIONMIN, DFCS_CAPTIONMAX, DFCS_CAPTIONRESTORE, DFCS_CAPTIONHELP};
  for (int i = 0; i < 5; ++i) {
    RECT r{10 + i * 20, 90, 28 + i * 20, 106};
    DrawFrameControl(c.dc, &r, DFC_CAPTION, captions[i]);
    RECT p{10 + i * 20, 110, 28 + i * 20, 126};
    DrawFrameControl(c.dc, &p, DFC_CAPTION, captions[i] | (i % 2 ? DFCS_PUSHED : DFCS_INACTIVE));
  }
  UINT scrolls[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT, DFCS_SCROLLSIZEGRIP};
  for (int i = 0; i < 5; ++i) {
    RECT r{120 + i * 20, 90, 136 + i * 20, 106};
    DrawFrameControl(c.dc, &r, DFC_SCROLL, scrolls[i]);
    RECT p{120 + i * 20, 110, 136 + i * 20, 126};
    DrawFrameControl(c.dc, &p, DFC_SCROLL, scrolls[i] | DFCS_INACTIVE);
  }
  RECT b1{230, 90, 290, 110}, b2{230, 115, 290, 135}, ck{230, 140, 243, 153}, rd{250, 140, 263, 153};
  DrawFrameControl(c.dc, &b1, DFC_BUTTON, DFCS_BUTTONPUSH);
  DrawFrameControl(c.dc, &b2, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  DrawFrameControl(c.dc, &ck, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  DrawFrameControl(c.dc, &rd, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  CDC dc;
  dc.Attach(c.dc);
  dc.Draw3dRect(10, 135, 40, 20, RGB(255, 255, 255), RGB(128, 128, 128));
  dc.FillSolidRect(60, 135, 40, 20, RGB(10, 36, 106));
  RECT focus{110, 135, 170, 155};
  dc.DrawFocusRect(&focus);
  dc.Detach();
  EXPECT_TRUE(MatchesReference(c.Surface(), "frames"));
}

TEST(GdiReference, PathsMappingAndBlits) {
  Canvas c(320, 200);
  // a path stroked and filled with a wide pen
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 160));
  HBRUSH fill = CreateSolidBrush(RGB(255, 220, 120));
  HGDIOBJ oldPen = SelectObject(c.dc, wide), oldBrush = SelectObject(c.dc, fill);
  BeginPath(c.dc);
  MoveToEx(c.dc, 10, 60, nullptr);
  LineTo(c.dc, 40, 10);
  LineTo(c.dc, 70, 60);
  CloseFigure(c.dc);
  Ellipse(c.dc, 80, 10, 130, 60);
  EndPath(c.dc);
  StrokeAndFillPath(c.dc);
  // a clip path: a diamond through which stripes are drawn
  BeginPath(c.dc);
  POINT diamond[4] = {{175, 5}, {215, 35}, {175, 65}, {135, 35}};
  Polygon(c.dc, diamond, 4);
  EndPath(c.dc);
  SaveDC(c.dc);
  SelectClipPath(c.dc, RGN_COPY);
  for (int x = 130; x < 220; x += 6) {
    RECT r{x, 0, x + 3, 70};
    FillRect(c.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
  RestoreDC(c.dc, -1);
  // the same figure in an anisotropic mapping with y upwards
  SaveDC(c.dc);
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 1000, 1000, nullptr);
  SetViewportExtEx(c.dc, 80, -80, nullptr);
  SetViewportOrgEx(c.dc, 230, 150, nullptr);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  Rectangle(c.dc, 0, 0, 1000, 1000);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 1000, 1000);
  Pie(c.dc, 100, 100, 900, 900, 900, 500, 500, 900);  // a quarter, counter-clockwise as seen
  RestoreDC(c.dc, -1);
  // blits: a small picture stretched, mirrored, inverted, and a pattern PatBlt
  Canvas tile(8, 8, RGB(255, 255, 255));
  for (int i = 0; i < 8; ++i) SetPixel(tile.dc, i, i, RGB(200, 0, 0));
  RECT half{0, 0, 4, 8};
  FillRect(tile.dc, &half, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  StretchBlt(c.dc, 10, 80, 48, 48, tile.dc, 0, 0, 8, 8, SRCCOPY);
  StretchBlt(c.dc, 118, 80, -48, 48, tile.dc, 0, 0, 8, 8, SRCCOPY);
  StretchBlt(c.dc, 130, 80, 48, 48, tile.dc, 0, 0, 8, 8, NOTSRCCOPY);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 120, 0));
  SelectObject(c.dc, hatch);
  SetBkColor(c.dc, RGB(230, 230, 255));
  PatBlt(c.dc, 190, 80, 40, 48, PATCOPY);
  SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
  PatBlt(c.dc, 10, 140, 160, 30, PATINVERT);
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  DeleteObject(wide);
  DeleteObject(fill);
  DeleteObject(hatch);
  EXPECT_TRUE(MatchesReference(c.Surface(), "paths"));
}

namespace quilex {
void SetDirectDrawing(bool on);
}

namespace {
// Draws one scene of every primitive that has a direct pixel path: solid and
// styled lines, rectangles with and without pen or brush, degenerate ones,
// blits partly outside their source, under a clip of two pieces and a moved
// viewport.
std::string DirectScene(bool direct) {
  quilex::SetDirectDrawing(direct);
  gditest::Canvas c(120, 90, RGB(250, 250, 250));
  gditest::Canvas src(20, 16, RGB(10, 200, 30));
  for (int x = 0; x < 20; x += 3) SetPixel(src.dc, x, x % 16, RGB(200, 0, x * 10));
  HRGN clip = CreateRectRgn(5, 5, 70, 60);
  HRGN second = CreateRectRgn(60, 40, 115, 85);
  CombineRgn(clip, clip, second, RGN_OR);
  SelectClipRgn(c.dc, clip);
  SetViewportOrgEx(c.dc, 3, 2, nullptr);
  HPEN solid = CreatePen(PS_SOLID, 1, RGB(200, 30, 30));
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(30, 30, 200));
  HPEN none = CreatePen(PS_NULL, 1, 0);
  HBRUSH fill = CreateSolidBrush(RGB(240, 200, 40));
  HGDIOBJ oldPen = SelectObject(c.dc, solid);
  HGDIOBJ oldBrush = SelectObject(c.dc, fill);
  Rectangle(c.dc, 0, 0, 50, 30);
  Rectangle(c.dc, 40, 20, 110, 80);  // across both clip pieces
  Rectangle(c.dc, 10, 40, 11, 60);   // one pixel wide
  Rectangle(c.dc, 30, 50, 30, 70);   // empty
  Rectangle(c.dc, 70, 10, 20, 15);   // reversed corners
  SelectObject(c.dc, none);
  Rectangle(c.dc, 5, 33, 40, 45);
  SelectObject(c.dc, solid);
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 50, 5, 90, 35);
  POINT poly[] = {{2, 85}, {60, 3}, {118, 70}, {20, 40}, {100, 88}};
  Polyline(c.dc, poly, 5);
  SelectObject(c.dc, dotted);
  SetBkColor(c.dc, RGB(0, 0, 0));
  MoveToEx(c.dc, 0, 10, nullptr);
  LineTo(c.dc, 119, 80);
  SetBkMode(c.dc, TRANSPARENT);
  LineTo(c.dc, 10, 89);
  // Rectangles and regions filled with brushes, FillRect whatever the mix.
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(20, 120, 20));
  RECT across{45, 25, 100, 70}, sys{8, 8, 30, 20};
  SetROP2(c.dc, R2_XORPEN);
  FillRect(c.dc, &across, fill);
  SetROP2(c.dc, R2_COPYPEN);
  FillRect(c.dc, &sys, (HBRUSH)(13 + 1));  // a system colour index + 1
  SetBkMode(c.dc, OPAQUE);
  RECT hatched{10, 60, 40, 75};
  FillRect(c.dc, &hatched, hatch);
  SetBkMode(c.dc, TRANSPARENT);
  FrameRect(c.dc, &across, hatch);
  HRGN blob = CreateEllipticRgn(20, 20, 60, 50);
  FillRgn(c.dc, blob, fill);
  SetROP2(c.dc, R2_NOTXORPEN);
  FillRgn(c.dc, blob, hatch);  // the mix goes the general way
  SetROP2(c.dc, R2_COPYPEN);
  DeleteObject(blob);
  SetBkMode(c.dc, TRANSPARENT);
  BitBlt(c.dc, 55, 30, 20, 16, src.dc, 0, 0, SRCCOPY);
  BitBlt(c.dc, 90, 60, 30, 30, src.dc, 5, 4, SRCCOPY);  // past the source's edge
  BitBlt(c.dc, -5, 45, 20, 16, src.dc, 0, 0, SRCCOPY);
  // one clip rectangle: a solid polyline in and out of it and the canvas
  HRGN one = CreateRectRgn(8, 50, 100, 88);
  SelectClipRgn(c.dc, one);
  SelectObject(c.dc, solid);
  POINT zig[] = {{-4, 60}, {30, 95}, {50, 52}, {52, 80}, {125, 55}, {60, 60}, {61, 86}};
  Polyline(c.dc, zig, 7);
  // styled polylines wholly inside it and partly out: the pattern runs on
  // from segment to segment, through a repeated point too
  HPEN dashDot = CreatePen(PS_DASHDOT, 1, RGB(120, 0, 160));
  SelectObject(c.dc, dashDot);
  SetBkMode(c.dc, TRANSPARENT);
  POINT in[] = {{12, 55}, {40, 84}, {41, 60}, {90, 62}, {20, 70}, {20, 70}, {70, 80}};
  Polyline(c.dc, in, 7);
  POINT partly[] = {{0, 52}, {50, 58}, {105, 86}, {80, 40}, {30, 75}};
  Polyline(c.dc, partly, 5);
  SelectObject(c.dc, dotted);
  MoveToEx(c.dc, 15, 80, nullptr);
  LineTo(c.dc, 60, 53);
  LineTo(c.dc, 61, 84);
  // many short segments wholly inside it, touching its edges: vertical,
  // level, steep and repeated points, doubling back over drawn pixels
  std::vector<POINT> comb;
  for (int i = 0; i < 40; ++i) comb.push_back(POINT{5 + i * 91 / 39, i % 3 == 0 ? 48 : (i % 3 == 1 ? 85 : 60 + i % 7)});
  comb.push_back(comb.back());
  comb.push_back(POINT{5, 85});
  comb.push_back(POINT{96, 48});
  SelectObject(c.dc, solid);
  Polyline(c.dc, comb.data(), (int)comb.size());
  for (POINT& p : comb) p.y = 48 + (p.y - 48) / 2;
  SelectObject(c.dc, dashDot);
  Polyline(c.dc, comb.data(), (int)comb.size());
  // runs of points in one column going up, down, back and staying put, with
  // solid, dotted and dash-dot pens, the pattern running across segments
  std::vector<POINT> columns;
  for (int i = 0; i < 125; ++i) {
    int t = i % 24;
    columns.push_back(POINT{20 + i / 5, 53 + (t < 12 ? t * 2 : (24 - t) * 2) - 4 * (i % 9 == 4)});
    if (i % 7 == 3) columns.push_back(columns.back());
  }
  for (HPEN p : {solid, dotted, dashDot}) {
    SelectObject(c.dc, p);
    Polyline(c.dc, columns.data(), (int)columns.size());
    for (POINT& q : columns) q.x += 25;
  }
  // one pixel past its edge (the general way), then with no clip, touching
  // the image's edges and one past them
  POINT past[] = {{5, 60}, {40, 70}, {97, 62}};
  Polyline(c.dc, past, 3);
  POINT lastOut[] = {{20, 75}, {45, 80}, {60, 78}, {84, 84}, {110, 83}};  // only the last point is out
  Polyline(c.dc, lastOut, 5);
  SelectClipRgn(c.dc, nullptr);
  SelectObject(c.dc, solid);
  POINT edges[] = {{-3, -2}, {116, 87}, {116, -2}, {-3, 87}, {50, 40}, {50, 40}, {-3, 30}};
  Polyline(c.dc, edges, 7);
  POINT over[] = {{10, -3}, {60, 20}};
  Polyline(c.dc, over, 2);
  SelectObject(c.dc, solid);
  DeleteObject(dashDot);
  DeleteObject(one);
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  for (HGDIOBJ o :
       {(HGDIOBJ)solid, (HGDIOBJ)dotted, (HGDIOBJ)none, (HGDIOBJ)fill, (HGDIOBJ)hatch, (HGDIOBJ)clip, (HGDIOBJ)second})
    DeleteObject(o);
  quilex::SetDirectDrawing(true);
  return c.Snapshot();
}
}  // namespace

// Writing pixels straight into the image gives what the Cairo path gives.
TEST(GdiPixelRules, DirectPixelPathsDrawLikeTheGeneralPath) {
  std::string direct = DirectScene(true), general = DirectScene(false);
  ASSERT_EQ(direct.size(), general.size());
  size_t diff = 0;
  for (size_t i = 0; i < direct.size(); ++i) diff += direct[i] != general[i];
  EXPECT_EQ(diff, 0u);
  gditest::Canvas blank(120, 90, RGB(250, 250, 250));
  EXPECT_FALSE(direct == blank.Snapshot());  // the scene draws something
}

// One-pixel styled lines take the pixel of each step i along the major axis at
// the minor offset round(i * minor / major) (halves away from the start), on
// or off by the style position i in the pen's dash list, the end pixel left
// out; a freshly selected pen starts its style at 0.  Lines run partly
// outside the clip as well.
TEST(GdiPixelRules, StyledLinesFollowTheStepRule) {
  struct PenCase {
    int style;
    std::vector<int> dashes;  // empty: solid
  };
  const PenCase pens[] = {{PS_SOLID, {}}, {PS_DOT, {3, 3}}, {PS_DASHDOT, {9, 6, 3, 6}}, {PS_USERSTYLE, {4, 0, 2, 5}}};
  unsigned r = 12345;
  auto next = [&](int n) {
    r = r * 1103515245u + 12345u;
    return (int)((r >> 8) % (unsigned)n);
  };
  for (const PenCase& pc : pens) {
    for (int k = 0; k < 30; ++k) {
      gditest::Canvas c(80, 60, RGB(255, 255, 255));
      HRGN clip = CreateRectRgn(6, 4, 70, 55);
      SelectClipRgn(c.dc, clip);
      SetBkMode(c.dc, TRANSPARENT);
      HPEN pen;
      if (pc.style == PS_USERSTYLE) {
        LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
        DWORD user[4] = {4, 0, 2, 5};
        pen = ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &lb, 4, user);
      } else {
        pen = CreatePen(pc.style, 1, RGB(0, 0, 0));
      }
      HGDIOBJ old = SelectObject(c.dc, pen);
      int x0 = next(100) - 10, y0 = next(80) - 10, x1 = next(100) - 10, y1 = next(80) - 10;
      MoveToEx(c.dc, x0, y0, nullptr);
      LineTo(c.dc, x1, y1);
      SelectObject(c.dc, old);
      DeleteObject(pen);
      DeleteObject(clip);
      std::vector<bool> want(80 * 60, false);
      int dx = x1 - x0, dy = y1 - y0, n = std::max(std::abs(dx), std::abs(dy));
      int minor = std::min(std::abs(dx), std::abs(dy));
      int total = 0;
      for (int d : pc.dashes) total += d;
      for (int i = 0; i < n; ++i) {
        int m = (2 * i * minor + n) / (2 * n);
        bool xMajor = std::abs(dx) >= std::abs(dy);
        int x = x0 + (dx < 0 ? -1 : 1) * (xMajor ? i : m), y = y0 + (dy < 0 ? -1 : 1) * (xMajor ? m : i);
        bool on = true;
        if (total > 0) {
          int p = i % total;
          for (size_t e = 0; e < pc.dashes.size(); ++e) {
            if (p < pc.dashes[e]) {
              on = e % 2 == 0;
              break;
            }
            p -= pc.dashes[e];
          }
        }
        if (on && x >= 6 && x < 70 && y >= 4 && y < 55) want[y * 80 + x] = true;
      }
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
          ASSERT_EQ(c.At(x, y) == RGB(0, 0, 0), want[y * 80 + x])
              << "style " << pc.style << " line " << x0 << "," << y0 << " - " << x1 << "," << y1 << " at " << x << ","
              << y;
    }
  }
}

namespace {
// Hatched rectangles of every hatch, with and without an outline, on an
// opaque and a transparent background, from a moved brush origin, under a
// clip of two pieces and a moved viewport.
std::string HatchScene(bool direct) {
  quilex::SetDirectDrawing(direct);
  gditest::Canvas c(120, 90, RGB(250, 250, 250));
  HRGN clip = CreateRectRgn(5, 5, 70, 60);
  HRGN second = CreateRectRgn(60, 40, 115, 85);
  CombineRgn(clip, clip, second, RGN_OR);
  SelectClipRgn(c.dc, clip);
  SetViewportOrgEx(c.dc, 3, 2, nullptr);
  SetBrushOrgEx(c.dc, 5, 3, nullptr);
  SetBkColor(c.dc, RGB(200, 230, 255));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(c.dc, pen);
  for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h) {
    HBRUSH hatch = CreateHatchBrush(h, RGB(200, 30, 30));
    HGDIOBJ oldBrush = SelectObject(c.dc, hatch);
    SetBkMode(c.dc, h % 2 ? OPAQUE : TRANSPARENT);
    SelectObject(c.dc, h % 3 ? (HGDIOBJ)pen : GetStockObject(NULL_PEN));
    Rectangle(c.dc, h * 19 - 4, h * 13 - 2, h * 19 + 27, h * 13 + 24);
    SelectObject(c.dc, oldBrush);
    DeleteObject(hatch);
  }
  SelectObject(c.dc, oldPen);
  for (HGDIOBJ o : {(HGDIOBJ)pen, (HGDIOBJ)clip, (HGDIOBJ)second}) DeleteObject(o);
  quilex::SetDirectDrawing(true);
  return c.Snapshot();
}
}  // namespace

TEST(GdiPixelRules, DirectHatchedRectanglesDrawLikeTheGeneralPath) {
  std::string direct = HatchScene(true), general = HatchScene(false);
  ASSERT_EQ(direct.size(), general.size());
  size_t diff = 0;
  for (size_t i = 0; i < direct.size(); ++i) diff += direct[i] != general[i];
  EXPECT_EQ(diff, 0u);
  gditest::Canvas blank(120, 90, RGB(250, 250, 250));
  EXPECT_FALSE(direct == blank.Snapshot());
}
