// Fonts and text: substitute faces, metrics, extents, DrawText and a reference image.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <random>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <platform/gdisurface.h>
#include <platform/testing/property.h>
#include <platform/testing/scripts.h>
#include <platform/testing/session.h>

#include "pixel_support.h"

using gditest::Canvas;
using gditest::MatchesReference;

namespace {
HFONT Font(const char* face, int height, int weight = FW_NORMAL, int escapement = 0, bool italic = false,
           bool underline = false, bool strike = false) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfEscapement = lf.lfOrientation = escapement;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
}  // namespace

TEST(GdiText, FaceNamesMapToTheBundledFaces) {
  struct Case {
    const char* face;
    BYTE family;
    const char* expect;
  };
  const Case cases[] = {
      {"Arial", 0, "Liberation Sans"},
      {"arial", 0, "Liberation Sans"},
      {"Times New Roman", 0, "Liberation Serif"},
      {"Courier New", 0, "Liberation Mono"},
      {"MS Sans Serif", 0, "Liberation Sans"},
      {"MS Shell Dlg", 0, "Liberation Sans"},
      {"Tahoma", 0, "DejaVu Sans"},
      {"verdana", 0, "DejaVu Sans"},
      {"System", 0, "DejaVu Sans"},
      {"Marlett", 0, "DejaVu Sans"},
      {"Unknown Face", FF_ROMAN, "DejaVu Serif"},
      {"", FIXED_PITCH | FF_DONTCARE, "DejaVu Sans Mono"},
      {"", FF_SWISS, "DejaVu Sans"},
  };
  for (const Case& c : cases) EXPECT_EQ(quilex::SubstituteFace(c.face, c.family), c.expect) << c.face;
}

TEST(GdiText, MetricsFollowTheHeightRules) {
  Canvas c(10, 10);
  // negative height: character (em) height in pixels
  HFONT arial = Font("Arial", -13);
  SelectObject(c.dc, arial);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
  EXPECT_EQ(tm.tmAscent, 12);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmHeight, 15);
  EXPECT_EQ(tm.tmInternalLeading, 2);
  EXPECT_GT(tm.tmAveCharWidth, 4);
  EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch
  // positive height: cell height
  HFONT cell = Font("Arial", 20);
  SelectObject(c.dc, cell);
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 20);
  HFONT mono = Font("Courier New", -12);
  SelectObject(c.dc, mono);
  GetTextMetrics(c.dc, &tm);
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  SIZE a, b;
  GetTextExtentPoint32(c.dc, "iiii", 4, &a);
  GetTextExtentPoint32(c.dc, "WWWW", 4, &b);
  EXPECT_EQ(a.cx, b.cx);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  for (HFONT f : {arial, cell, mono}) DeleteObject(f);
}

TEST(GdiText, ExtentsOfTheSubstituteFacesAreStable) {
  // Pinned values: a change here changes every layout decision of the programs.
  struct Case {
    const char* face;
    int height;
    int weight;
    const char* text;
    LONG cx;
  };
  const Case cases[] = {
      {"Arial", -13, FW_NORMAL, "The quick brown fox", 117},
      {"Arial", -11, FW_BOLD, "Channel 12", 59},
      {"Times New Roman", -16, FW_NORMAL, "Spike 0.25 ms", 90},
      {"Courier New", -12, FW_NORMAL, "0123456789", 70},
      {"Tahoma", -11, FW_NORMAL, "Unit A", 33},
  };
  for (const Case& k : cases) {
    SIZE first{}, again{};
    {
      Canvas c(10, 10);
      HFONT f = Font(k.face, k.height, k.weight);
      SelectObject(c.dc, f);
      GetTextExtentPoint32(c.dc, k.text, (int)std::strlen(k.text), &first);
      SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
      DeleteObject(f);
    }
    {
      Canvas c(10, 10);
      HFONT f = Font(k.face, k.height, k.weight);
      SelectObject(c.dc, f);
      GetTextExtentPoint32(c.dc, k.text, (int)std::strlen(k.text), &again);
      SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
      DeleteObject(f);
    }
    EXPECT_EQ(first.cx, again.cx) << k.face;
    EXPECT_EQ(first.cy, again.cy) << k.face;
    if (k.cx) {
      EXPECT_EQ(first.cx, k.cx) << k.face << " " << k.text;
    } else {
      ADD_FAILURE() << "pin " << k.face << " \"" << k.text << "\" = " << first.cx;
    }
  }
}

TEST(GdiText, PartialExtentsAndCharacterWidthsAgree) {
  Canvas c(10, 10);
  HFONT f = Font("Arial", -13);
  SelectObject(c.dc, f);
  const char* s = "Hello";
  int dx[5] = {}, fit = 0;
  SIZE total;
  ASSERT_TRUE(GetTextExtentExPoint(c.dc, s, 5, 20, &fit, dx, &total));
  EXPECT_EQ(dx[4], total.cx);
  for (int i = 1; i < 5; ++i) EXPECT_GE(dx[i], dx[i - 1]);
  EXPECT_GT(fit, 0);
  EXPECT_LE(dx[fit - 1], 20);
  if (fit < 5) {
    EXPECT_GT(dx[fit], 20);
  }
  int w[1];
  GetCharWidth32(c.dc, 'H', 'H', w);
  EXPECT_EQ(w[0], dx[0]);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// The partial extents of every character: Latin with kerning pairs,
// ligatures, accents, other scripts, right-to-left runs, marks and bytes that
// are no UTF-8, in faces with and without underlines.  The widths are those
// of the text laid out as one run (`kExpected`, one row per case).
TEST(GdiText, PartialExtentsOfEveryCharacterFollowTheLaidOutRun) {
  struct Case {
    const char* face;
    int height;
    bool underline;
    const char* text;
  };
  const Case cases[] = {
      {"Arial", -13, false, "AVA To, Wave! fi 42"},
      {"Verdana", -15, false, "office fifty affluent"},
      {"Times New Roman", 17, true,
       "na\xC3\xAFve caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC"
       "12"},
      // characters of three bytes from another built-in face (the desktop's fonts would
      // make the widths of CJK characters those of whichever font it has)
      {"Arial", -12, false, "\xE2\x98\x83\xE2\x9C\x93 ab \xCE\xB1\xCE\xB2"},
      {"Arial", -12, false, "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A x"},
      {"Verdana", -13, false, "e\xCC\x81 n\xCC\x83 ffi\xCC\x81 a\xCC\x8A\xCC\x81"},
      {"Courier New", -13, false, "\xFF bad \xC3 caf\xE9 x\x01y"},
      {"Arial", -13, false, "e\xCC\x81 n\xCC\x83 a\xCC\x8A\xCC\x81 x"},
  };
  static const std::vector<std::vector<int>> kExpected = {
      {8, 16, 24, 27, 34, 41, 45, 49, 61, 68, 75, 82, 86, 90, 94, 97, 101, 108, 115, 4, 115},
      {9, 14, 19, 24, 32, 41, 46, 51, 55, 60, 66, 75, 80, 89, 94, 99, 104, 114, 123, 133, 139, 4, 139},
      {8, 15, 19, 19, 27, 34, 38, 45, 52, 57, 64, 64, 68, 83, 83, 83, 87, 95, 95, 95, 103, 111, 5, 111},
      {11, 11, 11, 21, 21, 21, 24, 31, 38, 41, 48, 48, 55, 55, 7, 55},
      {7, 14, 20, 98, 89, 89, 82, 82, 79, 79, 71, 71, 53, 60, 53, 50, 43, 43, 36, 36, 33, 33, 98, 98, 101, 107, 3, 107},
      {0, 8, 8, 12, 12, 20, 20, 24, 29, 33, 33, 37, 37, 41, 41, 41, 41, 49, 49, 9, 49},
      // the replacement characters of bad bytes as the whole text lays them out
      {13, 21, 29, 37, 45, 53, 74, 74, 82, 90, 98, 127, 127, 127, 144, 152, 3, 152},
      {7, 7, 7, 11, 18, 18, 18, 22, 29, 29, 29, 29, 29, 33, 40, 13, 40},
  };
  Canvas c(10, 10);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& t = cases[k];
    HFONT f = Font(t.face, t.height, FW_NORMAL, 0, false, t.underline);
    SelectObject(c.dc, f);
    const int n = (int)std::strlen(t.text);
    std::vector<int> dx((size_t)n);
    int fit = -1;
    SIZE total{};
    ASSERT_TRUE(GetTextExtentExPoint(c.dc, t.text, n, 30, &fit, dx.data(), &total));
    std::vector<int> got = dx;
    got.push_back(fit);
    got.push_back(total.cx);
    ASSERT_LT(k, kExpected.size());
    EXPECT_EQ(got, kExpected[k]) << t.text;
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
}

// A long text measures its leading characters as the short text it starts
// with, and its last one as the whole text.
TEST(GdiText, PartialExtentsOfALongTextStartAsThoseOfItsBeginning) {
  Canvas c(10, 10);
  HFONT f = Font("Verdana", -13);
  SelectObject(c.dc, f);
  const std::string head = "Wave To AVA, office fifty caf\xC3\xA9 \xE2\x80\x94 ";
  std::string text;
  while (text.size() < 5000) text += head;
  std::vector<int> shortDx(head.size()), longDx(text.size());
  SIZE shortSize{}, longSize{};
  int fit = 0;
  ASSERT_TRUE(GetTextExtentExPoint(c.dc, head.data(), (int)head.size(), -1, nullptr, shortDx.data(), &shortSize));
  ASSERT_TRUE(GetTextExtentExPoint(c.dc, text.data(), (int)text.size(), 200, &fit, longDx.data(), &longSize));
  for (size_t i = 0; i + 1 < head.size(); ++i) EXPECT_EQ(longDx[i], shortDx[i]) << i;
  EXPECT_EQ(longDx.back(), longSize.cx);
  for (size_t i = 1; i < longDx.size(); ++i) ASSERT_GE(longDx[i], longDx[i - 1]) << i;
  ASSERT_GT(fit, 0);
  EXPECT_LE(longDx[(size_t)fit - 1], 200);
  EXPECT_GT(longDx[(size_t)fit], 200);
  SIZE plain{};
  GetTextExtentPoint32(c.dc, text.data(), (int)text.size(), &plain);
  EXPECT_EQ(longSize.cx, plain.cx);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, DrawTextBreaksWordsAndMeasures) {
  Canvas c(200, 100);
  HFONT f = Font("Arial", -13);
  SelectObject(c.dc, f);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  RECT r{0, 0, 80, 0};
  const char* text = "one two three four five six";
  int h = DrawText(c.dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(h, tm.tmHeight);
  EXPECT_EQ(h % tm.tmHeight, 0);
  EXPECT_LE(r.right, 80);
  EXPECT_EQ(r.bottom, h);
  RECT one{0, 0, 0, 0};
  DrawText(c.dc, "one", -1, &one, DT_CALCRECT | DT_SINGLELINE);
  SIZE sz;
  GetTextExtentPoint32(c.dc, "one", 3, &sz);
  EXPECT_EQ(one.right, sz.cx);
  EXPECT_EQ(one.bottom, tm.tmHeight);
  // prefix: "&&" is one ampersand, "&x" is x
  RECT p1{0, 0, 0, 0}, p2{0, 0, 0, 0};
  DrawText(c.dc, "a&&b", -1, &p1, DT_CALCRECT | DT_SINGLELINE);
  DrawText(c.dc, "a&b", -1, &p2, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(p1.right, p2.right);
  // an ellipsis keeps the line inside its rectangle
  RECT e{0, 0, 60, 20};
  RECT calc = e;
  DrawText(c.dc, "A rather long caption text", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(calc.right, 60);
  RECT empty{5, 5, 50, 50};
  EXPECT_EQ(DrawText(c.dc, "", -1, &empty, DT_CALCRECT), 0);
  EXPECT_EQ(empty.bottom, 5);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiReference, Text) {
  Canvas c(360, 260);
  HFONT fonts[] = {Font("Arial", -13), Font("Times New Roman", -16, FW_BOLD), Font("Courier New", -12),
                   Font("Tahoma", -11, FW_NORMAL, 0, true, true),
                   Font("MS Sans Serif", -11, FW_NORMAL, 0, false, false, true)};
  const char* lines[] = {"Arial 13 px: Spikes 0123", "Times bold: Quilex", "Courier: 0x00CC0020",
                         "Tahoma italic underlined", "Sans struck out"};
  SetBkMode(c.dc, TRANSPARENT);
  for (int i = 0; i < 5; ++i) {
    SelectObject(c.dc, fonts[i]);
    TextOut(c.dc, 5, 5 + i * 20, lines[i], (int)std::strlen(lines[i]));
  }
  // alignment about a reference point, opaque background
  SelectObject(c.dc, fonts[0]);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(255, 255, 160));
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(180, 180, 180));
  SelectObject(c.dc, grey);
  MoveToEx(c.dc, 270, 0, nullptr);
  LineTo(c.dc, 270, 110);
  MoveToEx(c.dc, 200, 90, nullptr);
  LineTo(c.dc, 360, 90);
  UINT aligns[] = {TA_LEFT | TA_TOP, TA_CENTER | TA_BASELINE, TA_RIGHT | TA_BOTTOM};
  for (int i = 0; i < 3; ++i) {
    SetTextAlign(c.dc, aligns[i]);
    TextOut(c.dc, 270, 20 + i * 35, "Align", 5);
  }
  SetTextAlign(c.dc, TA_LEFT | TA_TOP);
  // rotated text
  HFONT up = Font("Arial", -13, FW_NORMAL, 900), diag = Font("Arial", -13, FW_NORMAL, 450);
  SetBkMode(c.dc, TRANSPARENT);
  SelectObject(c.dc, up);
  TextOut(c.dc, 10, 250, "Vertical", 8);
  SelectObject(c.dc, diag);
  TextOut(c.dc, 40, 250, "Diagonal 45", 11);
  // DrawText with flags
  SelectObject(c.dc, fonts[0]);
  RECT boxes[3] = {{150, 120, 350, 150}, {150, 155, 350, 185}, {150, 190, 250, 255}};
  for (RECT& r : boxes) FrameRect(c.dc, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
  DrawText(c.dc, "&Centred both ways", -1, &boxes[0], DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  DrawText(c.dc, "Right aligned with an end ellipsis for sure", -1, &boxes[1],
           DT_RIGHT | DT_SINGLELINE | DT_END_ELLIPSIS);
  DrawText(c.dc, "Word breaking keeps whole words on lines", -1, &boxes[2], DT_WORDBREAK);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  for (HFONT f : fonts) DeleteObject(f);
  DeleteObject(up);
  DeleteObject(diag);
  DeleteObject(grey);
  EXPECT_TRUE(MatchesReference(c.Surface(), "text", 24, 40));
}

TEST(GdiText, TabbedTextFollowsTheTabStops) {
  Canvas c(300, 40);
  HFONT f = Font("Arial", -13);
  SelectObject(c.dc, f);
  SIZE a;
  GetTextExtentPoint32(c.dc, "a", 1, &a);
  // several stops: positions from the tab origin
  INT stops[2] = {50, 120};
  DWORD ext = GetTabbedTextExtent(c.dc, "a\tb\tc", 5, 2, stops);
  SIZE c3;
  GetTextExtentPoint32(c.dc, "c", 1, &c3);
  EXPECT_EQ((int)LOWORD(ext), 120 + c3.cx);
  // one stop: an interval
  INT every[1] = {40};
  ext = GetTabbedTextExtent(c.dc, "a\t\tb", 4, 1, every);
  SIZE b;
  GetTextExtentPoint32(c.dc, "b", 1, &b);
  EXPECT_EQ((int)LOWORD(ext), 80 + b.cx);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ((int)HIWORD(ext), tm.tmHeight);
  // drawing returns the same extent and draws from the origin
  LONG drawn = TabbedTextOut(c.dc, 10, 5, "a\tb\tc", 5, 2, stops, 10);
  EXPECT_EQ(LOWORD(drawn), 120 + c3.cx);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, ExtTextOutOptionsAndTheCurrentPosition) {
  Canvas c(200, 40);
  HFONT f = Font("Arial", -13);
  SelectObject(c.dc, f);
  SetBkMode(c.dc, TRANSPARENT);
  // ETO_OPAQUE without text is a solid fill in the background colour
  SetBkColor(c.dc, RGB(0, 0, 255));
  RECT r{10, 5, 30, 15};
  ExtTextOut(c.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  EXPECT_EQ(c.At(10, 5), RGB(0, 0, 255));
  EXPECT_EQ(c.At(29, 14), RGB(0, 0, 255));
  EXPECT_EQ(c.At(30, 14), RGB(255, 255, 255));
  // ETO_CLIPPED keeps glyphs inside the rectangle
  RECT clip{40, 0, 44, 40};
  ExtTextOut(c.dc, 40, 5, ETO_CLIPPED, &clip, "WWWW", 4, nullptr);
  bool inside = false, outside = false;
  for (int y = 0; y < 40; ++y)
    for (int x = 36; x < 80; ++x) {
      if (c.At(x, y) == RGB(255, 255, 255)) continue;
      (x >= 40 && x < 44 ? inside : outside) = true;
    }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
  // per-character advances place each character
  INT dx[3] = {30, 30, 30};
  Canvas d(120, 30);
  SelectObject(d.dc, f);
  ExtTextOut(d.dc, 0, 0, 0, nullptr, "lll", 3, dx);
  int columns = 0;
  for (int x = 0; x < 120; ++x) {
    bool ink = false;
    for (int y = 0; y < 30; ++y) ink = ink || d.At(x, y) != RGB(255, 255, 255);
    if (ink && (x == 0 || [&] {
          for (int y = 0; y < 30; ++y)
            if (d.At(x - 1, y) != RGB(255, 255, 255)) return false;
          return true;
        }()))
      ++columns;
  }
  EXPECT_EQ(columns, 3);
  // TA_UPDATECP draws at and advances the current position
  SetTextAlign(d.dc, TA_UPDATECP);
  MoveToEx(d.dc, 5, 0, nullptr);
  SIZE ab;
  GetTextExtentPoint32(d.dc, "ab", 2, &ab);
  TextOut(d.dc, 1000, 1000, "ab", 2);
  POINT cur;
  GetCurrentPositionEx(d.dc, &cur);
  EXPECT_EQ(cur.x, 5 + ab.cx);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, PointFontsFollowTheDeviceResolution) {
  Canvas c(10, 10);
  CDC dc;
  dc.Attach(c.dc);
  CFont f;
  ASSERT_TRUE(f.CreatePointFont(90, "Arial", &dc));  // 9 pt at 96 dpi = 12 px
  LOGFONT lf;
  f.GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -12);
  quilex::PrinterSettings s;
  s.output = "/nonexistent/never-written.pdf";
  CDC printer;
  ASSERT_TRUE(printer.Attach(quilex::CreatePdfPrinterDC(s)));
  CFont pf;
  pf.CreatePointFont(90, "Arial", &printer);  // 600 dpi
  pf.GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -75);
  CFont* old = printer.SelectObject(&pf);
  TEXTMETRIC tm;
  printer.GetTextMetrics(&tm);
  EXPECT_GT(tm.tmHeight, 80);
  printer.SelectObject(old);
  printer.DeleteDC();
  dc.Detach();
  EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(c.dc, TECHNOLOGY), DT_RASDISPLAY);
}

TEST(GdiText, ThreadsDrawAndMeasureOnTheirOwnDcs) {
  auto work = [](int seed, LONG* width) {
    Canvas c(200, 60);
    HFONT f = Font("Arial", -13 - seed % 2);
    SelectObject(c.dc, f);
    for (int i = 0; i < 40; ++i) {
      TextOut(c.dc, i % 50, i % 40, "Channel 12 / unit b", 19);
      Rectangle(c.dc, i, i % 30, i + 20, i % 30 + 10);
    }
    SIZE s;
    GetTextExtentPoint32(c.dc, "Channel 12 / unit b", 19, &s);
    *width = s.cx;
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  };
  LONG w[4] = {};
  std::thread t0(work, 0, &w[0]), t1(work, 1, &w[1]), t2(work, 2, &w[2]);
  work(3, &w[3]);
  t0.join();
  t1.join();
  t2.join();
  EXPECT_EQ(w[0], w[2]);
  EXPECT_EQ(w[1], w[3]);
  EXPECT_LT(w[0], w[1]);  // 13 px against 14 px
}

// Text in the caption-button font shows the frame controls' symbols, drawn as
// DrawFrameControl draws them, one square cell a character.
TEST(GdiText, MarlettCharactersAreTheFrameControlSymbols) {
  HFONT marlett = Font("Marlett", 15);
  struct Case {
    char ch;
    UINT type, state;
  } cases[] = {
      {'r', DFC_CAPTION, DFCS_CAPTIONCLOSE},   {'0', DFC_CAPTION, DFCS_CAPTIONMIN}, {'1', DFC_CAPTION, DFCS_CAPTIONMAX},
      {'2', DFC_CAPTION, DFCS_CAPTIONRESTORE}, {'6', DFC_SCROLL, DFCS_SCROLLDOWN},  {'3', DFC_SCROLL, DFCS_SCROLLLEFT},
  };
  for (const Case& c : cases) {
    Canvas text(40, 30), frame(40, 30);
    SelectObject(text.dc, marlett);
    TEXTMETRIC tm{};
    GetTextMetrics(text.dc, &tm);
    int cell = tm.tmHeight;
    SIZE ext{};
    GetTextExtentPoint32(text.dc, "rr", 2, &ext);
    EXPECT_EQ(ext.cx, 2 * cell);
    SetBkColor(text.dc, quilex::SysColorForDrawing(15));    // button face
    SetTextColor(text.dc, quilex::SysColorForDrawing(18));  // button text
    TextOut(text.dc, 5, 4, &c.ch, 1);
    RECT r{5, 4, 5 + cell, 4 + cell};
    DrawFrameControl(frame.dc, &r, c.type, c.state | DFCS_FLAT);
    EXPECT_TRUE(text.Snapshot() == frame.Snapshot()) << c.ch;
  }
  // a check mark drawn over what is there, like a menu's check
  Canvas text(30, 30), frame(30, 30);
  SelectObject(text.dc, marlett);
  SetBkMode(text.dc, TRANSPARENT);
  TextOut(text.dc, 3, 3, "a", 1);
  TEXTMETRIC tm{};
  GetTextMetrics(text.dc, &tm);
  RECT r{3, 3, 3 + tm.tmHeight, 3 + tm.tmHeight};
  DrawFrameControl(frame.dc, &r, DFC_MENU, DFCS_MENUCHECK);
  EXPECT_TRUE(text.Snapshot() == frame.Snapshot());
  Canvas blank(30, 30);
  EXPECT_FALSE(text.Snapshot() == blank.Snapshot());
  DeleteObject(marlett);
}

TEST(GdiText, RepeatedMeasurementsFollowFontAndSpacing) {
  // Widths are remembered per realized font and character spacing: measuring
  // the same run again after switching fonts or spacing gives that font's
  // width, and the first font's width again when it comes back.
  Canvas c(10, 10);
  HFONT small = Font("Arial", -13), large = Font("Arial", -20);
  const char* text = "Label 12";
  int n = (int)std::strlen(text);
  SIZE a{}, b{}, spaced{}, again{};
  SelectObject(c.dc, small);
  GetTextExtentPoint32(c.dc, text, n, &a);
  SelectObject(c.dc, large);
  GetTextExtentPoint32(c.dc, text, n, &b);
  SelectObject(c.dc, small);
  SetTextCharacterExtra(c.dc, 3);
  GetTextExtentPoint32(c.dc, text, n, &spaced);
  SetTextCharacterExtra(c.dc, 0);
  GetTextExtentPoint32(c.dc, text, n, &again);
  EXPECT_GT(b.cx, a.cx);
  EXPECT_GE(spaced.cx, a.cx + 3 * (n - 1));
  EXPECT_EQ(again.cx, a.cx);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(small);
  DeleteObject(large);
}

namespace {
// A picture of a few runs: plain, underlined, with a prefix underline, with
// character spacing, and the same text in two fonts; and their extents.
struct Runs {
  std::string pixels;
  std::vector<LONG> extents;
};
Runs DrawRuns(HFONT plain, HFONT underlined) {
  Canvas c(220, 90);
  SelectObject(c.dc, plain);
  Runs r;
  const char* texts[] = {"500001.12", "Grid cell", "Gr\xC3\xBC\xC3\x9F", "\xFF bad"};
  int y = 0;
  for (const char* t : texts) {
    SIZE s{};
    GetTextExtentPoint32(c.dc, t, (int)std::strlen(t), &s);
    r.extents.push_back(s.cx);
    TextOut(c.dc, 2, y, t, (int)std::strlen(t));
    y += 14;
  }
  SelectObject(c.dc, underlined);
  TextOut(c.dc, 2, y, "Grid cell", 9);
  RECT rc{120, 0, 220, 20};
  DrawText(c.dc, "&File", -1, &rc, DT_LEFT);
  SetTextCharacterExtra(c.dc, 2);
  SelectObject(c.dc, plain);
  TextOut(c.dc, 120, 30, "Grid cell", 9);
  SetTextCharacterExtra(c.dc, 0);
  TextOut(c.dc, 120, 50, "Grid cell", 9);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  r.pixels = c.Snapshot();
  return r;
}
}  // namespace

// A font may ask for any height and width (a damaged chart archive asks for
// millions of pixels, or for the ends of an int): it is realized at the
// bounded size, measured and drawn like any other, and its metrics and
// extents are those of what is drawn (no larger than the bound gives, never
// negative), so that callers adding them up stay within an int.
TEST(GdiText, FontsOfMillionsOfPixelsAreRealized) {
  Canvas c(40, 40);
  for (int height : {-22368269, 22368269, -40000, -13, INT_MIN, INT_MIN + 1, INT_MAX})
    for (int width : {0, 7, INT_MIN, INT_MAX}) {
      SCOPED_TRACE(testing::Message() << height << " x " << width);
      LOGFONT lf{};
      lf.lfHeight = height;
      lf.lfWidth = width;
      std::strcpy(lf.lfFaceName, "Arial");
      HFONT f = CreateFontIndirect(&lf);
      SelectObject(c.dc, f);
      TEXTMETRIC tm{};
      EXPECT_TRUE(GetTextMetrics(c.dc, &tm));
      EXPECT_GT(tm.tmHeight, 0);
      EXPECT_LE(tm.tmHeight, 2 * 16384);
      EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
      EXPECT_GT(tm.tmAveCharWidth, 0);
      EXPECT_LE(tm.tmAveCharWidth, 2 * 16384);
      EXPECT_GT(tm.tmMaxCharWidth, 0);
      EXPECT_LE(tm.tmMaxCharWidth, 4 * 16384);
      SIZE sz{};
      EXPECT_TRUE(GetTextExtentPoint32(c.dc, "Ab", 2, &sz));
      EXPECT_GT(sz.cx, 0);
      EXPECT_LE(sz.cx, 2 * tm.tmMaxCharWidth);
      EXPECT_EQ(sz.cy, tm.tmHeight);
      TextOut(c.dc, 0, 0, "Ab", 2);
      SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
      DeleteObject(f);
    }
}

// Every run measured or laid out to be drawn counts its bytes on the thread
// that did it, each time (remembered runs too), so that tests can bound the
// text a routine works through.
TEST(GdiText, TheTextLaidOutIsCountedPerThread) {
  Canvas c(200, 40);
  HFONT f = Font("Arial", -13);
  SelectObject(c.dc, f);
  const std::string plain = "Label 12", marked = "e\xCC\x81 caf\xC3\xA9";
  auto counted = [](auto&& call) {
    const unsigned long long before = quilex::TextBytesLaidOut();
    call();
    return quilex::TextBytesLaidOut() - before;
  };
  SIZE sz{};
  for (int pass = 0; pass < 2; ++pass)  // remembered the second time, counted alike
    for (const std::string& t : {plain, marked})
      EXPECT_EQ(counted([&] { GetTextExtentPoint32(c.dc, t.data(), (int)t.size(), &sz); }), t.size()) << t;
  std::vector<int> dx(marked.size());
  EXPECT_EQ(
      counted([&] { GetTextExtentExPoint(c.dc, marked.data(), (int)marked.size(), 50, nullptr, dx.data(), &sz); }),
      marked.size());
  EXPECT_EQ(counted([&] { TextOut(c.dc, 0, 0, plain.data(), (int)plain.size()); }), plain.size());
  RECT r{0, 0, 200, 40};
  EXPECT_GE(counted([&] { DrawText(c.dc, plain.data(), (int)plain.size(), &r, DT_SINGLELINE | DT_NOPREFIX); }),
            plain.size());
  // another thread's text is its own
  const unsigned long long before = quilex::TextBytesLaidOut();
  std::thread([&] {
    Canvas other(10, 10);
    SIZE s{};
    GetTextExtentPoint32(other.dc, plain.data(), (int)plain.size(), &s);
  }).join();
  EXPECT_EQ(quilex::TextBytesLaidOut(), before);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

namespace {
// The width of text t in the DC's font as one layout of the whole of it
// gives it: where the layout's edges reach (GetTextCaretEdges lays the
// text out whole).
int WholeWidth(HDC dc, const std::string& t) {
  std::vector<int> caret(t.size() + 1), other(t.size() + 1);
  quilex::GetTextCaretEdges(dc, t.data(), (int)t.size(), caret.data(), other.data());
  return std::max(*std::max_element(caret.begin(), caret.end()), *std::max_element(other.begin(), other.end()));
}
}  // namespace

// Where the text layer parts a character of thousands of code points (a
// letter with accents or enclosing circles, jamo, joined women, a Hebrew
// letter with points) at 2,000 and 20,000 of them in "x a...b y": every
// such place is told from a boundary between characters, the first is
// found in the text, and from each the character's end is where "b"
// starts, each answer laying out and searching no more at ten times the
// character; a text of ordinary words has no such place.
TEST(GdiText, ThePlacesThatPartALongCharacterAndItsEndAreFoundNearThem) {
  using quilex::testing::Utf8;
  const std::string units[] = {Utf8(0x301), Utf8(0x20DD), Utf8(0x1100), Utf8(0x200D) + Utf8(0x1F469), Utf8(0x5B8)};
  auto work = [] { return quilex::TextBytesLaidOut() + quilex::TextBytesSearched(); };
  for (const std::string& unit : units) {
    unsigned long long most[2] = {0, 0};
    for (int size = 0; size < 2; ++size) {
      std::string t = unit == Utf8(0x5B8) ? "x " + Utf8(0x5D0) : "x a";
      const size_t head = t.size();
      for (size_t k = size ? 20000 : 2000; k > 0; --k) t += unit;
      const size_t end = t.size();
      t += "b y";
      // (the character starts at the letter, or at the first jamo or woman)
      const size_t start = quilex::CaretPosAtOrBefore(t.data(), t.size(), head + 64);
      SCOPED_TRACE(std::to_string(end - start) + " bytes of " + unit);
      EXPECT_FALSE(quilex::IsLongCharacterPart(t.data(), t.size(), start));
      EXPECT_FALSE(quilex::IsLongCharacterPart(t.data(), t.size(), end));
      const size_t first = quilex::NextCaretPos(t.data(), t.size(), start);
      ASSERT_LT(first, end);
      EXPECT_EQ(quilex::FirstLongCharacterPart(t.data(), t.size(), 0, t.size()), first);
      size_t parts = 0;
      for (size_t p = first; p < end; p = quilex::NextCaretPos(t.data(), t.size(), p)) {
        EXPECT_TRUE(quilex::IsLongCharacterPart(t.data(), t.size(), p)) << p;
        const unsigned long long before = work();
        EXPECT_EQ(quilex::LongCharacterEnd(t.data(), t.size(), p), end) << p;
        most[size] = std::max(most[size], work() - before);
        ++parts;
      }
      EXPECT_GE(parts, (end - start) / 2048);
    }
    EXPECT_LE(most[1], most[0] + 1024) << unit << ": " << most[0] << ", " << most[1];
  }
  std::string words;
  while (words.size() < 20000) words += "spike rate " + Utf8(0xE9) + " " + Utf8(0x5E9) + Utf8(0x5B8) + " ";
  EXPECT_EQ(quilex::FirstLongCharacterPart(words.data(), words.size(), 0, words.size()), SIZE_MAX);
}

// A line holding a character of thousands of code points (a letter with
// 2,000 and 20,000 accents or enclosing circles, Hangul jamo, emoji joined
// to each other) is measured, stepped and drawn a piece of that character
// at a time: no layout holds more than a few kilobytes of it, the search for
// its pieces costs a few times its bytes, the width is that of one layout
// of the whole line, to the pixel, the caret edges and extents agree with
// it, and marks stacked on a letter draw the same at ten times their
// number.
TEST(GdiText, ALongCharacterIsMeasuredInPiecesThatAddUpToItsWidth) {
  Canvas c(200, 40);
  HFONT f = Font("Arial", -13);
  SelectObject(c.dc, f);
  const struct Kind {
    const char* name;
    std::string unit;
  } kinds[] = {{"combining accents", quilex::testing::Utf8(0x301)},
               {"enclosing circles", quilex::testing::Utf8(0x20DD)},
               {"Hangul leading jamo", quilex::testing::Utf8(0x1100)},
               {"joined women", quilex::testing::Utf8(0x200D) + quilex::testing::Utf8(0x1F469)}};
  for (const Kind& k : kinds) {
    std::string pictures[2];
    int widths[2] = {0, 0};
    for (int size = 0; size < 2; ++size) {
      const size_t n = size ? 20000 : 2000;
      SCOPED_TRACE(std::string(k.name) + " x " + std::to_string(n));
      std::string t = "x a";
      for (size_t i = 0; i < n; ++i) t += k.unit;
      t += "b y";
      SIZE sz{};
      quilex::TakeLongestTextLaidOut();
      const unsigned long long before = quilex::TextBytesSearched();
      ASSERT_TRUE(GetTextExtentPoint32(c.dc, t.data(), (int)t.size(), &sz));
      EXPECT_LE(quilex::TextBytesSearched() - before, 8 * t.size() + 64 * 1024);
      EXPECT_LE(quilex::TakeLongestTextLaidOut(), 4096u);
      // the extent after each byte too, and what fits
      std::vector<int> dx(t.size());
      SIZE ex{};
      int fit = 0;
      ASSERT_TRUE(GetTextExtentExPoint(c.dc, t.data(), (int)t.size(), ex.cx + 1000000, &fit, dx.data(), &ex));
      EXPECT_LE(quilex::TakeLongestTextLaidOut(), 4096u);
      EXPECT_EQ(ex.cx, sz.cx);
      EXPECT_EQ(dx.back(), sz.cx);
      EXPECT_EQ(fit, (int)t.size());
      EXPECT_TRUE(std::is_sorted(dx.begin(), dx.end()));
      // its caret edges as well: what follows the character stands where
      // its extents put it
      std::vector<int> caret(t.size() + 1), other(t.size() + 1);
      ASSERT_TRUE(quilex::GetTextCaretEdges(c.dc, t.data(), (int)t.size(), caret.data(), other.data()));
      EXPECT_LE(quilex::TakeLongestTextLaidOut(), 4096u);
      EXPECT_EQ(caret.back(), sz.cx);
      EXPECT_EQ(caret[t.size() - 1], dx[t.size() - 2]);
      EXPECT_TRUE(std::is_sorted(caret.begin(), caret.end()));
      // drawn, the same
      Canvas drawn(600, 40);
      SelectObject(drawn.dc, f);
      SetBkMode(drawn.dc, TRANSPARENT);
      ASSERT_TRUE(TextOut(drawn.dc, 4, 4, t.data(), (int)t.size()));
      pictures[size] = drawn.Snapshot();
      SelectObject(drawn.dc, GetStockObject(SYSTEM_FONT));
      widths[size] = sz.cx;
      if (size == 0) EXPECT_EQ(sz.cx, WholeWidth(c.dc, t));
    }
    // (a layout of the whole line at 20,000 costs seconds: there the width
    // grows as the character's code points add up)
    EXPECT_EQ(widths[1] - widths[0], 9 * (widths[0] - WholeWidth(c.dc, "x ab y"))) << k.name;
    // marks of no width stacked on a letter: the same picture at ten times their number
    if (k.unit == quilex::testing::Utf8(0x301) || k.unit == quilex::testing::Utf8(0x20DD))
      EXPECT_EQ(pictures[0], pictures[1]) << k.name;
  }
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// The width of a text is that of one layout of it, to the pixel, whatever
// script its words are of (in two faces and sizes); with now and then a
// character of hundreds to thousands of code points among them, within a
// few pixels.
TEST(GdiText, ExtentsOfTextsOfEveryScriptAreThoseOfOneLayout) {
  Canvas c(200, 40);
  HFONT fonts[] = {Font("Arial", -13), Font("Times New Roman", -20, FW_BOLD)};
  for (unsigned seed : quilex::testing::PropertySeeds(40)) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto in = [&](size_t a, size_t b) { return std::uniform_int_distribution<size_t>(a, b)(rng); };
    const size_t length = in(200, 6000);
    std::string t;
    bool holdsLong = false;
    while (t.size() < length) {
      if (in(0, 40) == 0) {  // a long character
        holdsLong = true;
        const uint32_t units[] = {0x301, 0x20DD, 0x1100, 0x200D};
        const uint32_t u = units[in(0, 3)];
        t += u == 0x1100 ? quilex::testing::Utf8(0x1100) : "e";
        for (size_t m = in(300, 1500); m > 0; --m)
          t += u == 0x200D ? quilex::testing::Utf8(0x200D) + quilex::testing::Utf8(0x1F469) : quilex::testing::Utf8(u);
      } else {
        t += quilex::testing::ScriptPieceOf(
            (quilex::testing::ScriptPiece)in(0, (size_t)quilex::testing::ScriptPiece::kCount - 1), rng);
      }
    }
    for (HFONT f : fonts) {
      SelectObject(c.dc, f);
      SIZE sz{};
      ASSERT_TRUE(GetTextExtentPoint32(c.dc, t.data(), (int)t.size(), &sz));
      const int whole = WholeWidth(c.dc, t);
      SIZE ex{};
      ASSERT_TRUE(GetTextExtentExPoint(c.dc, t.data(), (int)t.size(), -1, nullptr, nullptr, &ex));
      if (!holdsLong) {
        ASSERT_EQ(sz.cx, whole) << t.size() << " bytes";
        ASSERT_EQ(ex.cx, whole) << t.size() << " bytes";
      } else {  // (the shaper's lookups over a layout of one long character may reach less far)
        ASSERT_NEAR(sz.cx, whole, 8 + whole / 1000) << t.size() << " bytes";
        ASSERT_NEAR(ex.cx, whole, 8 + whole / 1000) << t.size() << " bytes";
      }
    }
  }
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  for (HFONT f : fonts) DeleteObject(f);
}

TEST(GdiText, KeptLayoutsDrawAndMeasureAsNewOnes) {
  HFONT plain = Font("Arial", -12), underlined = Font("Arial", -12, FW_NORMAL, 0, false, true);
  // first on a fresh thread (nothing kept), then here twice (the second from kept layouts)
  Runs fresh;
  std::thread([&] { fresh = DrawRuns(plain, underlined); }).join();
  Runs first = DrawRuns(plain, underlined), again = DrawRuns(plain, underlined);
  EXPECT_EQ(first.extents, fresh.extents);
  EXPECT_EQ(again.extents, fresh.extents);
  EXPECT_TRUE(first.pixels == fresh.pixels);
  EXPECT_TRUE(again.pixels == fresh.pixels);
  // more runs than are kept: the old ones are laid out again, alike
  {
    Canvas c(10, 10);
    SelectObject(c.dc, plain);
    for (int i = 0; i < 5000; ++i) {
      const std::string t = std::to_string(i) + ".7";
      SIZE s;
      GetTextExtentPoint32(c.dc, t.c_str(), (int)t.size(), &s);
    }
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  }
  Runs after = DrawRuns(plain, underlined);
  EXPECT_EQ(after.extents, fresh.extents);
  EXPECT_TRUE(after.pixels == fresh.pixels);
  DeleteObject(plain);
  DeleteObject(underlined);
}

namespace quilex {
void SetDirectDrawing(bool on);
}

namespace {
// Text in many faces, sizes, colours and clips over a many-coloured
// background, and in cells of one colour, drawn with the direct glyph path
// on or off.
std::string GlyphScene(bool direct) {
  quilex::SetDirectDrawing(direct);
  Canvas c(360, 420);
  for (int x = 0; x < 360; x += 4) {  // stripes, then bands across them: every text lands on mixed colours
    RECT r{x, 0, x + 4, 300};
    HBRUSH b = CreateSolidBrush(RGB((x * 7) & 255, 255 - (x * 3 & 255), (x * x) & 255));
    FillRect(c.dc, &r, b);
    DeleteObject(b);
  }
  for (int y = 0; y < 300; y += 23) {
    RECT r{0, y, 360, y + 9};
    HBRUSH b = CreateSolidBrush(RGB(255 - y / 2, y / 2, 128));
    FillRect(c.dc, &r, b);
    DeleteObject(b);
  }
  const HFONT fonts[] = {Font("Arial", -11),
                         Font("Arial", -12, FW_BOLD),
                         Font("Times New Roman", 17),
                         Font("Courier New", -13),
                         Font("Tahoma", -9),
                         Font("System", 16, FW_BOLD),
                         Font("Arial", -13, FW_NORMAL, 0, true),  // sheared: glyphs overlap
                         Font("Verdana", -30)};
  const char* texts[] = {"500001.125", "Tuning curve 128", "WAVE fi ffl Tj", "Gr\xC3\xBC\xC3\x9F \xC3\x80\xC3\x89",
                         "-0.000731"};
  const COLORREF colours[] = {RGB(0, 0, 0), RGB(200, 30, 90), RGB(255, 255, 255), RGB(20, 140, 250)};
  HRGN clip = CreateRectRgn(3, 3, 200, 290);
  HRGN second = CreateRectRgn(180, 40, 357, 250);
  CombineRgn(clip, clip, second, RGN_OR);
  SelectClipRgn(c.dc, clip);
  SetViewportOrgEx(c.dc, 2, 1, nullptr);
  int k = 0, y = 0;
  for (HFONT f : fonts) {
    SelectObject(c.dc, f);
    for (const char* t : texts) {
      const int n = (int)std::strlen(t), x = (k * 37) % 150;
      SetTextColor(c.dc, colours[k % 4]);
      SetBkColor(c.dc, colours[(k + 1) % 4]);
      SetBkMode(c.dc, k % 3 == 0 ? OPAQUE : TRANSPARENT);
      switch (k % 4) {
        case 0: TextOut(c.dc, x, y, t, n); break;
        case 1: {  // a cell narrower and lower than the text
          RECT r{x + 5, y + 2, x + 60, y + 9};
          DrawText(c.dc, t, n, &r, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT | DT_VCENTER);
          break;
        }
        case 2: {
          RECT r{x, y + 3, x + 70, y + 12};
          ExtTextOut(c.dc, x + 1, y, ETO_CLIPPED, &r, t, (UINT)n, nullptr);
          break;
        }
        default: {
          SetTextAlign(c.dc, TA_RIGHT | TA_BASELINE);
          TextOut(c.dc, x + 200, y + 12, t, n);
          SetTextAlign(c.dc, TA_LEFT | TA_TOP);
        }
      }
      ++k;
      y = (y + 7) % 280;
    }
  }
  // cells of one colour below: the same texts again on white and on grey,
  // cut short by their cells, across a line, and over themselves
  SelectClipRgn(c.dc, nullptr);
  const RECT white{0, 300, 180, 420}, grey{180, 300, 360, 420};
  FillRect(c.dc, &white, (HBRUSH)GetStockObject(WHITE_BRUSH));
  HBRUSH greyBrush = CreateSolidBrush(RGB(212, 208, 200));
  FillRect(c.dc, &grey, greyBrush);
  DeleteObject(greyBrush);
  MoveToEx(c.dc, 70, 300, nullptr);
  LineTo(c.dc, 70, 420);
  SetBkMode(c.dc, TRANSPARENT);
  y = 300;
  for (int i = 0; i < 4; ++i) {
    SelectObject(c.dc, fonts[i]);
    for (int j = 0; j < 2; ++j, y += 14) {
      const char* t = texts[(i + j) % 5];
      const int n = (int)std::strlen(t);
      SetTextColor(c.dc, colours[(i + j) % 2]);
      for (RECT r : {RECT{2, y, 66, y + 14}, RECT{182, y, 300, y + 14}, RECT{110, y, 175, y + 14},
                     RECT{50, y, 100, y + 14}, RECT{300, y + 3, 330, y + 9}, RECT{110, y, 175, y + 14}})
        DrawText(c.dc, t, n, &r, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
    }
  }
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  for (HFONT f : fonts) DeleteObject(f);
  DeleteObject(clip);
  DeleteObject(second);
  std::string pixels = c.Snapshot();
  quilex::SetDirectDrawing(true);
  return pixels;
}
}  // namespace

// Runs drawn straight from their glyph masks give Pango's pixels, whole
// words and cut by clips alike, copied over one colour or composited over
// many; runs whose glyphs overlap are left to Pango.
TEST(GdiText, DirectGlyphRunsDrawLikePango) {
  const std::string direct = GlyphScene(true), pango = GlyphScene(false);
  ASSERT_EQ(direct.size(), pango.size());
  size_t diff = 0;
  for (size_t i = 0; i < direct.size(); ++i) diff += direct[i] != pango[i];
  EXPECT_EQ(diff, 0u);
}

namespace quilex {
void SetSimpleShaping(bool on);
}

namespace {
// What a table of strings draws and measures through every text call, on a
// fresh thread (nothing laid out or shaped before), with simple runs shaped
// without Pango layouts or not.
struct Table {
  std::string pixels;
  std::vector<LONG> extents;
};

std::vector<std::string> TableStrings() {
  std::vector<std::string> t = {
      "500001.125", "-0.000731", "  12 345,67  ", "Tuning curve 128", "AVAWAY To Ty Wa 11", "fi ffl ffi office",
      "Gr\xC3\xBC\xC3\x9F \xC3\x80\xC3\x89\xC3\xB8\xC3\xA7 \xC5\x93\xC5\x81 \xC7\x84",  // precomposed Latin
      "AV\xC3\x89 T\xC3\xA8 V\xC3\xB6 W\xC3\xA1 Y\xC3\xB8 \xC3\x9D"
      "A L\xC5\xB8 \xC5\xA4"
      "e f\xC3\xAF",                                        // kerned accented
                                                            // pairs
      "e\xCC\x81 n\xCC\x83 a\xCC\x8A\xCC\x81",              // combining marks
      "\xE4\xB8\xAD\xE6\x96\x87 12",                        // CJK
      "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A 42",                // Arabic
      "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",               // Hebrew after Latin
      "\xCE\xB1\xCE\xB2\xCE\xB3 \xD0\x96\xD0\xB8\xD0\xB7",  // Greek, Cyrillic
      "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C 12,5 \xD0\xBC\xD1\x81 \xC2\xAB\xD0\x90\xD0\xA3\xC2\xBB",  // Cyrillic
                                                                                                          // words
      "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC 3 km \xCE\x91\xCE\xA5",  // Greek, then Latin
      "\xF0\x9F\x98\x80 ok \xE2\x9C\x85",                                                        // emoji
      "1\xEF\xB8\x8F\xE2\x83\xA3 #",                                                             // keycap
      "a\tb\tc", "soft\xC2\xADhyphen", "nb\xC2\xA0sp", "zw\xE2\x80\x8Bsp",
      "\xE2\x80\x8F"
      "rlm",
      "\xE2\x82\xAC 12 \xC2\xA3 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94 \xE2\x80\xA6 \xE2\x80\xB0 \xC2\xB5s \xC2\xB0"
      "C",
      "\xFF bad \xC3", "A", " ", "Wi", "x\x01y", "\xE2\x84\xA6 \xE2\x86\x92",
      "to\xE2\x80\xA7"
      "day \xE2\x80\xA7",
      "Ok\xE2\x80\xA7"};  // a paragraph ending in a hyphenation point shows a hyphen
  // every character a simple run may hold, six at a time
  std::vector<uint32_t> all;
  for (uint32_t c = 0x20; c < 0x7F; ++c) all.push_back(c);
  for (uint32_t c = 0xA0; c < 0x250; ++c) all.push_back(c);
  for (uint32_t c = 0x370; c < 0x530; ++c) all.push_back(c);
  for (uint32_t c = 0x2010; c < 0x20C0; ++c) all.push_back(c);
  for (size_t i = 0; i < all.size(); i += 6) {
    std::string s;
    for (size_t j = i; j < std::min(all.size(), i + 6); ++j) {
      char buf[8];
      const uint32_t c = all[j];
      if (c < 0x80) s += (char)c;
      else if (c < 0x800) buf[0] = (char)(0xC0 | (c >> 6)), buf[1] = (char)(0x80 | (c & 0x3F)), s.append(buf, 2);
      else
        buf[0] = (char)(0xE0 | (c >> 12)), buf[1] = (char)(0x80 | ((c >> 6) & 0x3F)),
        buf[2] = (char)(0x80 | (c & 0x3F)), s.append(buf, 3);
    }
    t.push_back(s);
  }
  return t;
}

Table DrawTable(bool simple) {
  Table out;
  std::thread([&] {
    quilex::SetSimpleShaping(simple);
    const std::vector<std::string> strings = TableStrings();
    const HFONT fonts[] = {Font("Arial", -11),
                           Font("Arial", -12, FW_BOLD),
                           Font("Times New Roman", 17),
                           Font("Courier New", -13),
                           Font("Tahoma", -9),
                           Font("System", 16, FW_BOLD),
                           Font("Arial", -13, FW_NORMAL, 0, true),
                           Font("Georgia", -15, FW_NORMAL, 0, true),
                           Font("Verdana", -20),
                           Font("Arial", -12, FW_NORMAL, 0, false, true),
                           Font("Arial", -12, FW_NORMAL, 300)};
    const int cols = 4, cellW = 150, cellH = 22;
    const int rows = (int)((strings.size() * 3 + cols - 1) / cols);
    Canvas c(cols * cellW, rows * cellH);
    for (size_t fi = 0; fi < std::size(fonts); ++fi) {
      HFONT f = fonts[fi];
      SelectObject(c.dc, f);
      RECT all{0, 0, c.width, c.height};
      FillRect(c.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
      SetTextColor(c.dc, fi % 2 ? RGB(30, 40, 200) : RGB(0, 0, 0));
      SetBkColor(c.dc, RGB(240, 230, 200));
      int cell = 0;
      for (const std::string& s : strings) {
        const int n = (int)s.size();
        SIZE sz{};
        GetTextExtentPoint32(c.dc, s.data(), n, &sz);
        out.extents.push_back(sz.cx);
        std::vector<INT> dx(s.size() + 1);
        INT fit = 0;
        GetTextExtentExPoint(c.dc, s.data(), n, 40, &fit, dx.data(), &sz);
        out.extents.insert(out.extents.end(), dx.begin(), dx.end());
        out.extents.push_back(fit);
        for (int way = 0; way < 3; ++way, ++cell) {
          const int x = (cell % cols) * cellW, y = (cell / cols) * cellH;
          RECT r{x + 2, y + 1, x + cellW - 2, y + cellH - 1};
          SetBkMode(c.dc, (cell % 5) == 0 ? OPAQUE : TRANSPARENT);
          if (way == 0) {
            TextOut(c.dc, x + 3, y + 2, s.data(), n);
          } else if (way == 1) {
            RECT narrow{x + 2, y + 1, x + 2 + 40 + (int)(cell % 7) * 9, y + cellH - 1};
            DrawText(c.dc, s.data(), n, &narrow, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER);
            DrawText(c.dc, s.data(), n, &r, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT | DT_BOTTOM | DT_EXPANDTABS);
            RECT calc = r;
            DrawText(c.dc, s.data(), n, &calc, DT_CALCRECT | DT_EXPANDTABS);
            out.extents.push_back(calc.right - calc.left);
          } else {
            ExtTextOut(c.dc, x + 5, y + 4, ETO_CLIPPED, &r, s.data(), (UINT)n, nullptr);
          }
        }
      }
      out.pixels += c.Snapshot();
    }
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    for (HFONT f : fonts) DeleteObject(f);
    quilex::SetSimpleShaping(true);
  }).join();
  return out;
}
}  // namespace

// Runs shaped without a Pango layout draw and measure exactly as laid-out
// ones: every character they may hold in many faces, and the texts Pango
// keeps (other scripts, right-to-left, fallback fonts, marks, emoji, tabs,
// controls, bad bytes) next to simple ones, cut by ellipses and clips.
TEST(GdiText, SimpleRunsDrawAndMeasureAsLaidOutOnes) {
  const Table simple = DrawTable(true), laidOut = DrawTable(false);
  EXPECT_EQ(simple.extents, laidOut.extents);
  ASSERT_EQ(simple.pixels.size(), laidOut.pixels.size());
  size_t diff = 0;
  for (size_t i = 0; i < simple.pixels.size(); ++i) diff += simple.pixels[i] != laidOut.pixels[i];
  EXPECT_EQ(diff, 0u);
}
// Where a click lands along laid-out text: on a glyph at the boundary on the
// side of the half clicked (a right-to-left character's start at its right),
// else at the boundary with the nearest edge, the first of equals; never
// inside a character nor inside a "\r\n".
TEST(GdiText, AClickLandsOnTheBoundaryOfTheHalfItHits) {
  // "a", Hebrew shin (bytes 1-2) and lamed (3-4) shown right to left, "b":
  // a [0,10) lamed [10,20) shin [20,30) b [30,40)
  const std::string mixed =
      "a\xD7\xA9\xD7\x9C"
      "b";
  const std::vector<int> caret{0, 10, 10, 20, 20, 30, 40}, other{0, 30, 30, 20, 20, 10, 40};
  const std::vector<int> lead{0, 30, 30, 20, 20, 30, 40}, trail{10, 20, 20, 10, 10, 40, 40};
  // "a\r\nb": the break's two bytes one character
  const std::string br = "a\r\nb";
  const std::vector<int> brEdges{0, 10, 15, 20, 30};
  struct Case {
    const std::string* text;
    bool glyphs;
    long x;
    int at;
    long dist;
  } cases[] = {
      {&mixed, true, 2, 0, 0},   {&mixed, true, 7, 1, 0},   {&mixed, true, 28, 1, 0},  // shin's right: its start
      {&mixed, true, 22, 3, 0},  {&mixed, true, 25, 1, 0},                             // a tie: the leading edge
      {&mixed, true, 12, 5, 0},  {&mixed, true, 18, 3, 0},  {&mixed, true, 45, 6, 5}, {&mixed, true, -3, 0, 3},
      {&mixed, false, 12, 1, 2}, {&mixed, false, 22, 3, 2}, {&br, false, 15, 1, 5},   {&br, false, 17, 3, 3},
  };
  for (const Case& k : cases) {
    const std::string& t = *k.text;
    const bool m = k.text == &mixed;
    SCOPED_TRACE(std::string(m ? "mixed" : "break") + " at x " + std::to_string(k.x));
    long dist = -1;
    const int* l = k.glyphs ? lead.data() : nullptr;
    const int* r = k.glyphs ? trail.data() : nullptr;
    EXPECT_EQ(quilex::TextPosAtX(t.data(), (int)t.size(), m ? caret.data() : brEdges.data(),
                                 m ? other.data() : brEdges.data(), l, r, k.x, &dist),
              k.at);
    EXPECT_EQ(dist, k.dist);
  }
  const int none[] = {0};
  EXPECT_EQ(quilex::TextPosAtX("", 0, none, none, none, none, 9, nullptr), 0);
}

// Where a caret stands at each boundary and where a stretch of bytes lies,
// along the run as one layout lays it out: left to right text as its
// extents say, right-to-left words reordered, a line that starts with one
// written from the right, and numbers inside right-to-left text (the caret
// and the boundary's other edge, as the layout's strong and weak cursors).
TEST(GdiText, CaretEdgesAndRangesFollowTheLaidOutLine) {
  Canvas c(10, 10);
  HFONT f = Font("Arial", -13);
  SelectObject(c.dc, f);
  auto edges = [&](const std::string& t) {
    std::vector<int> caret(t.size() + 1), other(t.size() + 1);
    EXPECT_TRUE(quilex::GetTextCaretEdges(c.dc, t.data(), (int)t.size(), caret.data(), other.data()));
    return std::pair{caret, other};
  };
  // one direction: the extents, mirrored for right-to-left text
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
  for (const std::string& t : {std::string("AVA To, Wave! fi 42"), std::string("office"), hebrew, arabic}) {
    SCOPED_TRACE(t);
    std::vector<int> dx(t.size());
    SIZE whole{};
    GetTextExtentExPoint(c.dc, t.data(), (int)t.size(), -1, nullptr, dx.data(), &whole);
    const bool rtl = t == hebrew || t == arabic;
    const auto [caret, other] = edges(t);
    EXPECT_EQ(caret, other);
    EXPECT_EQ(caret.front(), rtl ? whole.cx : 0);
    EXPECT_EQ(caret.back(), rtl ? 0 : whole.cx);
    for (size_t b = 1; b < t.size(); ++b)
      if (((unsigned char)t[b] & 0xC0) != 0x80) {
        EXPECT_EQ(caret[b], dx[b - 1]) << "at byte " << b;
      }
    const auto all = quilex::GetTextRanges(c.dc, t.data(), (int)t.size(), 0, (int)t.size());
    EXPECT_EQ(all, (std::vector<std::pair<int, int>>{{0, whole.cx}}));
  }
  // both directions (bytes: "abc " 0-3, the word 4-11, " 12 " 12-15, "def" 16-18)
  struct Case {
    std::string text;
    std::vector<int> caret, other;
    std::vector<std::pair<int, int>> word;  // where bytes 4 to 12 lie
  } cases[] = {
      {"abc " + hebrew + " 12 def",
       {0, 7, 14, 21, 25, 25, 63, 63, 56, 56, 52, 52, 43, 25, 32, 72, 76, 83, 90, 94},
       {0, 7, 14, 21, 72, 72, 63, 63, 56, 56, 52, 52, 43, 39, 32, 39, 76, 83, 90, 94},
       {{43, 72}}},
      {hebrew + " abc 12 \xD7\x96\xD7\x94",
       {89, 89, 80, 80, 73, 73, 69, 69, 60, 56, 24, 31, 38, 42, 49, 17, 13, 13, 8, 0, 0},
       {89, 89, 80, 80, 73, 73, 69, 69, 60, 17, 24, 31, 38, 42, 49, 56, 13, 13, 8, 0, 0},
       {{17, 38}, {56, 73}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const auto [caret, other] = edges(k.text);
    EXPECT_EQ(caret, k.caret);
    EXPECT_EQ(other, k.other);
    EXPECT_EQ(quilex::GetTextRanges(c.dc, k.text.data(), (int)k.text.size(), 4, 12), k.word);
  }
  // bytes that are no UTF-8 take the places of the replacement characters
  const std::string bad = "\xFF" + hebrew + "\xC3";
  const auto [caret, other] = edges(bad);
  EXPECT_EQ(caret.size(), bad.size() + 1);
  EXPECT_EQ(quilex::GetTextRanges(c.dc, bad.data(), (int)bad.size(), 1, 9).size(), 1u);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// TA_RTLREADING (DT_RTLREADING for DrawText) lays a line out as a paragraph
// read right to left, whatever its first letter: in "abc שלום!" the word and
// the "!" stand left of "abc", "abc!" shows as "!abc" does, and a text is as
// wide either way.
TEST(GdiText, RightToLeftReadingLaysTheLineOutFromTheRight) {
  Canvas c(120, 20);
  HFONT f = Font("Arial", -13);
  SelectObject(c.dc, f);
  const std::string t = "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D!";
  auto leads = [&] {
    std::vector<int> caret(t.size() + 1), other(t.size() + 1), lead(t.size() + 1), trail(t.size() + 1);
    EXPECT_TRUE(quilex::GetTextCaretEdges(c.dc, t.data(), (int)t.size(), caret.data(), other.data(), lead.data(),
                                          trail.data()));
    return std::pair{lead, trail};
  };
  SIZE ltr{}, rtl{};
  GetTextExtentPoint32(c.dc, t.data(), (int)t.size(), &ltr);
  const auto [lead, trail] = leads();
  EXPECT_EQ(lead[0], 0) << "read left to right: \"a\" first";
  SetTextAlign(c.dc, TA_LEFT | TA_TOP | TA_RTLREADING);
  GetTextExtentPoint32(c.dc, t.data(), (int)t.size(), &rtl);
  EXPECT_EQ(rtl.cx, ltr.cx);
  const auto [rlead, rtrail] = leads();
  for (size_t b : {4u, 6u, 8u, 10u, 12u}) {  // the word's letters and the "!"
    EXPECT_LT(std::max(rlead[b], rtrail[b]), rlead[0]) << "byte " << b;
  }
  EXPECT_LE(std::max(rlead[12], rtrail[12]), std::min(rlead[4], rtrail[10])) << "the \"!\" leftmost";
  // what is drawn
  auto drawn = [&](const char* s, UINT align, UINT fmt) {
    PatBlt(c.dc, 0, 0, c.width, c.height, WHITENESS);
    SetTextAlign(c.dc, align);
    RECT r{2, 2, c.width, c.height};
    DrawText(c.dc, s, -1, &r, fmt | DT_SINGLELINE | DT_NOPREFIX);
    return c.Snapshot();
  };
  const std::string shown = drawn("!abc", TA_LEFT | TA_TOP, 0);
  EXPECT_EQ(drawn("abc!", TA_LEFT | TA_TOP, DT_RTLREADING), shown);
  EXPECT_EQ(drawn("abc!", TA_LEFT | TA_TOP | TA_RTLREADING, 0), shown);
  EXPECT_NE(drawn("abc!", TA_LEFT | TA_TOP, 0), shown);
  PatBlt(c.dc, 0, 0, c.width, c.height, WHITENESS);
  SetTextAlign(c.dc, TA_LEFT | TA_TOP | TA_RTLREADING);
  TextOut(c.dc, 2, 2, "abc!", 4);
  EXPECT_EQ(c.Snapshot(), shown) << "TextOut";
  SetTextAlign(c.dc, TA_LEFT | TA_TOP);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// A line wider than two million pixels (a megabyte of wide glyphs, or a few
// thousand at a huge height) is measured to its end: its caret edges, its
// extents and its ranges go on growing along the whole line, whichever way
// it is read, and its end is where its width says.
TEST(GdiText, LinesWiderThanTwoMillionPixelsAreMeasuredToTheirEnd) {
  Canvas c(10, 10);
  const std::string hebrew = "\xD7\xA9";  // one right-to-left letter
  struct Case {
    const char* what;
    int height;
    std::string unit;  // repeated to fill the line
    size_t bytes;
    bool rtl;
  } cases[] = {
      {"a megabyte of W", -20, "W", 1 << 20, false},
      {"a megabyte of Hebrew letters", -20, hebrew, 1 << 20, true},
      {"a huge font", -16000, "W", 4000, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HFONT f = Font("Arial", k.height);
    SelectObject(c.dc, f);
    std::string t;
    t.reserve(k.bytes);
    while (t.size() + k.unit.size() <= k.bytes) t += k.unit;
    const int n = (int)t.size(), step = (int)k.unit.size();
    SIZE one{}, whole{};
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, k.unit.data(), step, &one));
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, t.data(), n, &whole));
    const long long units = n / step;
    ASSERT_GT(units * one.cx, 2200000);
    EXPECT_EQ(whole.cx, units * one.cx);
    std::vector<int> caret((size_t)n + 1), other((size_t)n + 1), dx((size_t)n);
    ASSERT_TRUE(quilex::GetTextCaretEdges(c.dc, t.data(), n, caret.data(), other.data()));
    // each character's glyph one unit's width on from the one before
    for (int b = 0; b <= n; b += step) {
      const long long from = k.rtl ? units - b / step : b / step;
      ASSERT_EQ(caret[(size_t)b], from * one.cx) << "at byte " << b;
    }
    EXPECT_EQ(caret, other);
    int fit = 0;
    ASSERT_TRUE(GetTextExtentExPoint(c.dc, t.data(), n, whole.cx - one.cx, &fit, dx.data(), nullptr));
    EXPECT_EQ(fit, n - step);
    EXPECT_EQ(dx[(size_t)n - 1], whole.cx);
    const size_t middle = (size_t)(n / 2 / step * step);  // (a character's bytes: the edge after it)
    EXPECT_EQ(dx[middle], caret[middle + (size_t)step]);
    const std::pair<int, int> last{(int)(whole.cx - one.cx), (int)whole.cx}, first{0, (int)one.cx};
    EXPECT_EQ(quilex::GetTextRanges(c.dc, t.data(), n, n - step, n), (std::vector{k.rtl ? first : last}));
    EXPECT_EQ(quilex::GetTextRanges(c.dc, t.data(), n, 0, step), (std::vector{k.rtl ? last : first}));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
}

// A child made by fork() draws text and looks fonts up, whatever the
// parent's threads were doing at the fork: another thread draws and measures
// text all the while, and the forking thread has just
// measured a text in a size of its own (Pango finishes that look-up on
// threads the child has not).  The child draws in the parent's font and in a
// new one, with characters of a desktop face; a child that waits for a lock
// or a look-up of the parent's is stopped at the bound and fails.
TEST(GdiForks, AChildDrawsTextWhateverTheParentsThreadsWereDoing) {
  constexpr int kRounds = 12;
  constexpr int kChildBoundMs = 30000;  // a child ends in well under a second when alone
  std::atomic<bool> stop{false};
  std::thread other([&] {
    const HFONT fonts[] = {Font("Arial", -11), Font("Times New Roman", -13, FW_BOLD), Font("Courier New", -12),
                           Font("Tahoma", -15)};
    Canvas c(160, 30);
    const char* label = "Channel 7 \xE2\x80\x94 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    for (int i = 0; !stop.load(); ++i) {
      SelectObject(c.dc, fonts[i % 4]);
      TextOut(c.dc, 0, 0, label, (int)std::strlen(label));
      SIZE size{};
      GetTextExtentPoint32(c.dc, label, (int)std::strlen(label), &size);
    }
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    for (HFONT f : fonts) DeleteObject(f);
  });
  // (the characters in the middle are in a desktop face only)
  const std::string text = "Hello \xE6\xBC\xA2\xE5\xAD\x97 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
  for (int round = 0; round < kRounds; ++round) {
    HFONT mine = Font("Times New Roman", -(9 + round), FW_NORMAL, 0, round % 2 == 1);
    Canvas c(400, 60);
    SelectObject(c.dc, mine);
    SIZE s{};
    GetTextExtentPoint32(c.dc, "Hello", 5, &s);
    const quilex::testing::ChildStatus status = quilex::testing::RunInChild(
        [&] {
          SIZE own{}, fresh{};
          TextOut(c.dc, 0, 0, text.data(), (int)text.size());
          if (!GetTextExtentPoint32(c.dc, text.data(), (int)text.size(), &own) || own.cx <= s.cx) return 1;
          HFONT other = Font("Courier New", -(31 + round));
          SelectObject(c.dc, other);
          RECT r{0, 0, 400, 60};
          DrawText(c.dc, text.data(), (int)text.size(), &r, DT_SINGLELINE | DT_NOPREFIX);
          if (!GetTextExtentPoint32(c.dc, text.data(), (int)text.size(), &fresh) || fresh.cx <= 0) return 2;
          return 0;
        },
        kChildBoundMs);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(mine);
    EXPECT_TRUE(status.ok()) << "round " << round << ": " << ::testing::PrintToString(status);
    if (!status.ok()) break;
  }
  stop = true;
  other.join();
}
