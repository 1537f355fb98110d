// Cell text whatever it holds: a line of a megabyte drawn and measured only
// as far as its cell shows it, line breaking and hit testing that go over
// characters of no width once, ordinary text broken and hit where measuring
// it character by character puts it, and "&" shown as typed.
#include "fixture.h"

#include <grid/gxstate.h>

#include <platform/gdisurface.h>

#include <gtest/gtest.h>
#include <platform/linebreaks.h>
#include <platform/testing/scripts.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A memory DC that counts the bytes handed to DrawText and TextOut.
class CountingDC : public CDC {
 public:
  using CDC::DrawText;
  using CDC::TextOut;
  size_t drawn = 0;
  int DrawText(LPCTSTR text, int count, LPRECT r, UINT format) override {
    drawn += count < 0 ? std::strlen(text) : (size_t)count;
    return CDC::DrawText(text, count, r, format);
  }
  BOOL TextOut(int x, int y, LPCTSTR text, int count) override {
    drawn += (size_t)count;
    return CDC::TextOut(x, y, text, count);
  }
};

// The bytes of text laid out or measured while `call` runs.
template <class F>
unsigned long long LaidOut(F&& call) {
  const unsigned long long before = quilex::TextBytesLaidOut();
  call();
  return quilex::TextBytesLaidOut() - before;
}

// One paragraph of words, no line break, of at least n bytes.
std::string Paragraph(size_t n) {
  std::string s;
  s.reserve(n + 16);
  for (int i = 0; s.size() < n; ++i) s += (i % 7 == 3) ? "fifty " : "spike counts ";
  return s;
}

class TextCostTest : public GridTest {
 protected:
  CountingDC dc;
  CBitmap bmp;
  CFont font;
  int h = 0;
  CGXDrawingAndFormatting* d = nullptr;
  void SetUp() override {
    GridTest::SetUp();
    d = GXGetDrawingAndFormatting();
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bmp.CreateBitmap(400, 120, 1, 32, nullptr));
    dc.SelectObject(&bmp);
    UseFont("Sans");
    Clear();
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
  }
  void UseFont(const char* face, LONG angle = 0) {
    dc.SelectStockObject(SYSTEM_FONT);
    font.DeleteObject();
    LOGFONT lf{};
    lf.lfHeight = -10;
    lf.lfEscapement = lf.lfOrientation = angle;
    std::strcpy(lf.lfFaceName, face);
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    h = tm.tmHeight + tm.tmExternalLeading;
  }
  void Clear() { dc.FillSolidRect(0, 0, 400, 120, RGB(255, 255, 255)); }
  std::vector<COLORREF> Pixels(const CRect& r) {
    std::vector<COLORREF> v;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) v.push_back(dc.GetPixel(x, y) & 0xFFFFFF);
    return v;
  }
  // The lines BreakTextLines makes of the text in a rectangle (start, length).
  std::vector<std::pair<int, int>> Lines(const std::string& text, const CRect& rect) {
    int starts[32], lengths[32];
    CRect r = rect;
    const int n = d->BreakTextLines(&dc, text.data(), (int)text.size(), r, DT_WORDBREAK, starts, lengths, 32);
    std::vector<std::pair<int, int>> lines;
    for (int i = 0; i < n; ++i) lines.emplace_back(starts[i], lengths[i]);
    return lines;
  }
  int Width(const std::string& s, int start, int length) { return dc.GetTextExtent(s.data() + start, length).cx; }
};

// The lines of a text found by measuring every longer prefix of a line
// until one is wider than the width: how the lines of ordinary text have
// always been broken.
std::vector<std::pair<int, int>> LinesPrefixByPrefix(CDC& dc, const std::string& text, int width, int height) {
  const char* s = text.data();
  const int n = (int)text.size();
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  const int h = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
  const int extra = h >= height - h / 3 ? 0 : height / h;
  const int maxLines = std::min(32, 1 + extra);
  auto w = [&](int a, int b) { return (int)dc.GetTextExtent(s + a, b - a).cx; };
  std::vector<std::pair<int, int>> lines;
  int start = 0;
  while (start < n && (int)lines.size() < maxLines) {
    int end = start;
    while (end < n && s[end] != '\n') ++end;
    int pos = start;
    do {
      if (w(pos, end) <= width) {
        lines.emplace_back(pos, end - pos);
        pos = end;
        break;
      }
      int lastBreak = -1, i = pos;
      while (i < end) {
        // (the next character as the user sees it: a Thai letter with its marks)
        const int next = start + (int)quilex::NextCaretPos(s + start, (size_t)(end - start), (size_t)(i - start));
        // at a space, or where a script without them lets a line break
        if (s[i] == ' ' || (i > pos && s[i - 1] != ' ' &&
                            quilex::IsLineBreakPos(s + start, (size_t)(end - start), (size_t)(i - start))))
          lastBreak = i;
        if (w(pos, next) > width && i > pos) break;
        i = next;
      }
      int cut = i;
      if (i < end && lastBreak > pos && (int)lines.size() < extra) cut = lastBreak;
      lines.emplace_back(pos, cut - pos);
      pos = cut;
      while (pos < end && s[pos] == ' ') ++pos;
    } while (pos < end && (int)lines.size() < maxLines);
    start = end + 1;
  }
  return lines;
}

// The character under x on a left-aligned line found by measuring every
// longer prefix of it.
int HitPrefixByPrefix(CDC& dc, const std::string& line, int left, int x) {
  const char* s = line.data();
  const int n = (int)line.size();
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (x < left - tm.tmMaxCharWidth / 3) return -1;
  int prev = 0;
  for (int i = 0; i < n;) {
    int next = i + 1;
    while (next < n && ((unsigned char)s[next] & 0xC0) == 0x80) ++next;
    const int w = dc.GetTextExtent(s, next).cx;
    if (left + w > x) return next >= n && x - (left + prev) > (w - prev) / 2 ? n : i;
    prev = w;
    i = next;
  }
  return x > left + prev + tm.tmMaxCharWidth / 3 ? -1 : n;
}

// A cell that shows a line of a megabyte on one line, left, centred or
// right: only the part of the line around the cell is drawn, and only as
// much of it is measured as finding that part takes (a centred line's middle
// is found from its width, taken once).
TEST_F(TextCostTest, AnUnwrappedLongLineIsDrawnAndMeasuredAsFarAsItsCellShows) {
  const std::string text = Paragraph(1 << 20);
  const size_t n = text.size();
  const CRect cell(10, 10, 190, 10 + h);
  const struct {
    UINT align;
    unsigned long long measured;
  } cases[] = {{DT_LEFT, 64 * 1024}, {DT_CENTER, n + n / 4}, {DT_RIGHT, 64 * 1024}};
  for (const auto& c : cases) {
    Clear();
    dc.drawn = 0;
    const auto laid =
        LaidOut([&] { d->DrawTextLines(&dc, text.data(), (int)n, cell, c.align | DT_SINGLELINE, &cell); });
    EXPECT_LE(dc.drawn, 8192u) << c.align;
    EXPECT_LE(laid, c.measured + dc.drawn) << c.align;
    const auto shown = Pixels(cell);
    EXPECT_LT(std::count(shown.begin(), shown.end(), RGB(255, 255, 255)), (long)shown.size()) << "ink: " << c.align;
  }
  // three such cells in a grid repaint with as little text
  CGXGridWnd* g = MakeGrid(3, 3, 400, 120);
  g->SetColWidth(1, 3, 120, nullptr, 0);
  const UINT aligns[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (DWORD col = 1; col <= 3; ++col)
    g->SetStyleRange(CGXCellRange(1, col),
                     CGXStyle().SetValue(text.c_str()).SetWrapText(FALSE).SetHorizontalAlignment(aligns[col - 1]));
  dc.drawn = 0;
  const auto laid = LaidOut([&] { g->OnGridDraw(&dc); });
  EXPECT_LE(dc.drawn, 3 * 8192u + 4096);
  EXPECT_LE(laid, n + n / 4 + dc.drawn + 64 * 1024);
}

// Drawn in part, a long line looks as the whole line does: a left- or
// right-aligned one pixel for pixel, a centred one with its middle in the
// middle of the cell.
TEST_F(TextCostTest, AnUnwrappedLongLineDrawnInPartLooksAsTheWholeLine) {
  const std::string text = Paragraph(64 * 1024);
  const CRect cell(10, 10, 190, 10 + h);
  for (UINT align : {(UINT)DT_LEFT, (UINT)DT_RIGHT}) {
    Clear();
    CRect r = cell;
    dc.DrawText(text.data(), (int)text.size(), &r, align | DT_SINGLELINE | DT_NOPREFIX);
    const auto whole = Pixels(cell);
    Clear();
    d->DrawTextLines(&dc, text.data(), (int)text.size(), cell, align | DT_SINGLELINE, &cell);
    EXPECT_TRUE(Pixels(cell) == whole) << align;
  }
  // a mark halfway along a line of characters of one width: its ink lies
  // in the middle of the cell
  UseFont("Courier New");
  const std::string half = Paragraph(32 * 1024);
  const CRect wide(10, 10, 390, 10 + h);
  auto drawn = [&](const char* mark) {
    Clear();
    const std::string line = half + mark + half;
    d->DrawTextLines(&dc, line.data(), (int)line.size(), wide, DT_CENTER | DT_SINGLELINE, &wide);
    return Pixels(wide);
  };
  const auto w = drawn("W"), i = drawn("i");
  int first = wide.Width(), last = -1;
  for (size_t k = 0; k < w.size(); ++k)
    if (w[k] != i[k]) first = std::min(first, int(k % wide.Width())), last = std::max(last, int(k % wide.Width()));
  ASSERT_GE(last, first) << "the marks differ";
  EXPECT_NEAR((first + last) / 2.0, wide.Width() / 2.0, 4.0);
}

// A long text at an angle: only the part along its baseline that reaches
// into its cell is drawn, where the whole text puts it (within the pixel
// its width was rounded to), and the text is measured once, piece by piece,
// to place it.
TEST_F(TextCostTest, ALongTextAtAnAngleIsDrawnAsFarAsItsCellShows) {
  const CRect cell(10, 10, 110, 110);
  const struct {
    LONG angle;  // tenths of a degree
    UINT format;
  } cases[] = {{900, DT_LEFT | DT_TOP},    {2700, DT_LEFT | DT_TOP}, {1800, DT_LEFT | DT_BOTTOM},
               {450, DT_LEFT | DT_BOTTOM}, {3599, DT_LEFT | DT_TOP}, {900, DT_RIGHT | DT_BOTTOM}};
  auto useAngle = [&](LONG angle) {
    dc.SelectStockObject(SYSTEM_FONT);
    font.DeleteObject();
    LOGFONT lf{};
    lf.lfHeight = -10;
    lf.lfEscapement = lf.lfOrientation = angle;
    std::strcpy(lf.lfFaceName, "Sans");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
  };
  const std::string text = Paragraph(64 * 1024), huge = Paragraph(1 << 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.format);
    useAngle(c.angle);
    // the whole text, placed by its whole width
    Clear();
    const SIZE extent = dc.GetTextExtent(text.data(), (int)text.size());
    const POINT at = GXRotatedTextOrigin(extent.cx, extent.cy, cell, c.format, c.angle);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&cell);
    dc.TextOut(at.x, at.y, text.data(), (int)text.size());
    dc.RestoreDC(saved);
    const auto whole = Pixels(cell);
    Clear();
    d->DrawRotatedText(&dc, text.data(), (int)text.size(), cell, c.format, c.angle, &cell);
    // the same ink in the same place
    const auto part = Pixels(cell);
    struct Ink {
      long count = 0;
      int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    };
    auto inkOf = [&](const std::vector<COLORREF>& px) {
      Ink ink;
      for (size_t k = 0; k < px.size(); ++k)
        if (GetRValue(px[k]) < 128) {
          const int x = int(k % cell.Width()), y = int(k / cell.Width());
          ++ink.count, ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
          ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
        }
      return ink;
    };
    const Ink a = inkOf(whole), b = inkOf(part);
    ASSERT_GT(a.count, 50) << "ink";
    EXPECT_NEAR(b.count, a.count, a.count / 10);
    for (auto [u, v] : {std::pair{a.x0, b.x0}, {a.y0, b.y0}, {a.x1, b.x1}, {a.y1, b.y1}}) EXPECT_NEAR(u, v, 1);
    // a megabyte: a few kilobytes drawn, the text measured once
    dc.drawn = 0;
    const auto laid =
        LaidOut([&] { d->DrawRotatedText(&dc, huge.data(), (int)huge.size(), cell, c.format, c.angle, &cell); });
    EXPECT_LE(dc.drawn, 8192u);
    EXPECT_LE(laid, huge.size() + huge.size() / 4 + dc.drawn);
  }
}

// A letter carrying a run of marks of no width as long as a paste makes it
// (one character as the user sees it): each way of drawing, breaking and
// hitting its cell measures and draws what the cell's box can show of it,
// so that ten times the run costs about what the run does, and the cell
// shows the same.
TEST_F(TextCostTest, ARunOfMarksOfNoWidthCostsWhatItsCellShowsWhateverItsLength) {
  auto letterWithMarks = [](size_t size, const char* mark) {
    std::string s = "e";
    while (s.size() < size) s += mark;
    return s;
  };
  const CRect cell(10, 10, 110, 110);
  const struct {
    const char* what;
    LONG angle;
    bool draws;
    std::function<void(const std::string&)> call;
  } cases[] = {
      {"left", 0, true,
       [&](const std::string& t) { d->DrawTextLines(&dc, t.data(), (int)t.size(), cell, DT_LEFT, &cell); }},
      {"centred", 0, true,
       [&](const std::string& t) { d->DrawTextLines(&dc, t.data(), (int)t.size(), cell, DT_CENTER, &cell); }},
      {"right", 0, true,
       [&](const std::string& t) { d->DrawTextLines(&dc, t.data(), (int)t.size(), cell, DT_RIGHT, &cell); }},
      {"wrapped", 0, true,
       [&](const std::string& t) {
         d->DrawTextLines(&dc, t.data(), (int)t.size(), cell, DT_WORDBREAK | DT_CENTER, &cell);
       }},
      {"hit", 0, false,
       [&](const std::string& t) {
         d->HitTestText(&dc, t.data(), (int)t.size(), cell, DT_WORDBREAK, cell.left + 2, cell.top + 2);
         d->CaretPosAtPoint(&dc, t.data(), (int)t.size(), cell, DT_CENTER, cell.CenterPoint());
       }},
      {"at 0", 0, true,
       [&](const std::string& t) { d->DrawRotatedText(&dc, t.data(), (int)t.size(), cell, DT_CENTER, 0, &cell); }},
      {"at 45", 450, true,
       [&](const std::string& t) {
         d->DrawRotatedText(&dc, t.data(), (int)t.size(), cell, DT_LEFT | DT_BOTTOM, 450, &cell);
       }},
  };
  for (const char* mark : {"\xCC\x81", "\xE2\x80\x8B"})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", marks " << (int)(unsigned char)mark[1]);
      UseFont("Sans", c.angle);
      unsigned long long cost[2];
      std::vector<COLORREF> shown[2];
      for (int k = 0; k < 2; ++k) {
        const std::string text = letterWithMarks(k ? 640 * 1024 : 64 * 1024, mark);
        Clear();
        dc.drawn = 0;
        cost[k] = LaidOut([&] { c.call(text); }) + dc.drawn;
        shown[k] = Pixels(cell);
      }
      EXPECT_LE(cost[1], cost[0] + cost[0] / 4 + 4096) << "64 KB cost " << cost[0];
      EXPECT_TRUE(shown[0] == shown[1]);
      if (c.draws) EXPECT_LT(std::count(shown[0].begin(), shown[0].end(), RGB(255, 255, 255)), (long)shown[0].size());
    }
  UseFont("Sans");
}

// A click on a cell that shows a line of a megabyte on one line, left,
// centred or right, lays out as little of it as drawing it does, and lands
// where the line is drawn: on a left- or right-aligned line of 64 KB where
// a layout of the whole line puts it, on a centred one about its middle.
TEST_F(TextCostTest, AClickOnAnUnwrappedLongLineLaysItOutAsFarAsItsCellShows) {
  const CRect cell(10, 10, 190, 10 + h);
  const std::string text = Paragraph(1 << 20);
  const size_t n = text.size();
  const struct {
    UINT align;
    unsigned long long measured;
    size_t about;  // where a click in the middle of the cell lands, about
  } cases[] = {{DT_LEFT, 64 * 1024, 0}, {DT_CENTER, n + n / 4, n / 2}, {DT_RIGHT, 64 * 1024, n}};
  for (const auto& c : cases) {
    int at = -1;
    const auto laid = LaidOut(
        [&] { at = d->CaretPosAtPoint(&dc, text.data(), (int)n, cell, c.align | DT_SINGLELINE, cell.CenterPoint()); });
    EXPECT_LE(laid, c.measured + 3 * 8192u) << c.align;
    EXPECT_NEAR((double)at, (double)c.about, 100.0) << c.align;
  }
  const std::string line = Paragraph(64 * 1024);
  const int len = (int)line.size();
  std::vector<int> caret((size_t)len + 1), other((size_t)len + 1), lead((size_t)len + 1), trail((size_t)len + 1);
  quilex::GetTextCaretEdges(dc.m_hDC, line.data(), len, caret.data(), other.data(), lead.data(), trail.data());
  const int width = dc.GetTextExtent(line.data(), len).cx;
  for (UINT align : {(UINT)DT_LEFT, (UINT)DT_RIGHT}) {
    const int x0 = align == DT_RIGHT ? cell.right - width : cell.left;
    for (int x = cell.left; x < cell.right; x += 7) {
      const int want =
          quilex::TextPosAtX(line.data(), len, caret.data(), other.data(), lead.data(), trail.data(), x - x0);
      EXPECT_EQ(d->CaretPosAtPoint(&dc, line.data(), len, cell, align | DT_SINGLELINE, CPoint(x, cell.top + 1)), want)
          << align << ", x " << x;
    }
  }
}

// A word after thousands of characters of no width (zero-width spaces,
// joiners, accents stacked on one letter): the line breaking goes over them
// once, ends the first line at the space and breaks the long word where it
// reaches the cell's edge; hit testing the lines goes over them once too.
TEST_F(TextCostTest, LinesOverCharactersOfNoWidthAreBrokenAndHitInOneWalk) {
  const CRect cell(0, 0, 200, 100);
  const std::string word(80, 'x');
  for (const char* mark : {"\xE2\x80\x8B", "\xE2\x80\x8D", "\xCC\x81"})
    for (size_t size : {1024u, 4096u}) {
      std::string text = "e";
      while (text.size() < size) text += mark;
      const int head = (int)text.size();
      text += " " + word;
      const std::string what = std::to_string(size) + " bytes of " + mark;
      std::vector<std::pair<int, int>> lines;
      const auto laid = LaidOut([&] { lines = Lines(text, cell); });
      EXPECT_LE(laid, 16 * text.size()) << what;
      ASSERT_GE(lines.size(), 3u) << what;
      EXPECT_EQ(lines[0], std::make_pair(0, head)) << what;
      EXPECT_EQ(lines[1].first, head + 1) << what;
      int covered = 0;
      for (size_t k = 1; k < lines.size(); ++k) {
        EXPECT_LE(Width(text, lines[k].first, lines[k].second), cell.Width()) << what << " line " << k;
        EXPECT_EQ(lines[k].first, head + 1 + covered) << what << " line " << k;
        covered += lines[k].second;
      }
      EXPECT_EQ(covered, (int)word.size()) << what;
      // the letter, the end of the first line and the long word's start
      const struct { int x, y, index; } hits[] = {{1, 1, 0}, {150, 1, -1}, {1, h + 1, head + 1}};
      for (const auto& hit : hits) {
        int got = 0;
        const auto hitLaid = LaidOut(
            [&] { got = d->HitTestText(&dc, text.data(), (int)text.size(), cell, DT_WORDBREAK, hit.x, hit.y); });
        EXPECT_EQ(got, hit.index) << what << " at " << hit.x << "," << hit.y;
        EXPECT_LE(hitLaid, 32 * text.size()) << what << " at " << hit.x << "," << hit.y;
      }
    }
}

// Ordinary text (kerning pairs, ligatures, accents, other scripts, runs of
// spaces, a word longer than the cell, a paragraph longer than 2 KB, Thai
// and Japanese written without spaces) is broken into the lines and hit at
// the characters that measuring each longer prefix finds, at the spaces and
// where a script without them lets a line break, in cells of every width and
// of one, three and many lines.
TEST_F(TextCostTest, OrdinaryTextBreaksAndHitsWhereItsPrefixesPutIt) {
  const std::string texts[] = {
      "alpha beta gamma",
      "AVA To, Wave! office fifty affluent 42",
      "na\xC3\xAFve caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC"
      "12 d\xC3\xA9j\xC3\xA0 vu",
      "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12 \xE4\xB8\xAD\xE6\x96\x87 \xCE\xB1\xCE\xB2",
      "Spike   count  per trial",
      "Interspikeintervalhistogramofunitseventeen ok",
      // Thai and Japanese: between words and ideographs, not before "。" or "」"
      quilex::testing::SentencesWithoutBlanks()[2].text + " " + quilex::testing::SentencesWithoutBlanks()[0].text,
      Paragraph(3000),
  };
  for (UINT face = 0; face < 2; ++face) {
    UseFont(face ? "Times New Roman" : "Arial");
    for (const std::string& text : texts)
      for (int width = 3; width <= 240; width += 9)
        for (int lines : {1, 3, 40}) {
          const CRect cell(0, 0, width, lines * h);
          EXPECT_EQ(Lines(text, cell), LinesPrefixByPrefix(dc, text, width, lines * h))
              << text.substr(0, 40) << " in " << width << " x " << lines;
        }
    for (const std::string& text : texts) {
      const std::string line = text.substr(0, std::min<size_t>(text.size(), 60));
      const CRect cell(20, 0, 400, h);
      for (int x = 0; x < 400; x += 2)
        ASSERT_EQ(d->HitTestText(&dc, line.data(), (int)line.size(), cell, DT_SINGLELINE, x, 1),
                  HitPrefixByPrefix(dc, line, 20, x))
            << line << " at " << x;
    }
  }
}

// "&" in a cell is a character like any other: wrapped cells show and print
// "R&D", "AT&&T" and "Tom & Jerry" as cells that do not wrap show them.
TEST_F(TextCostTest, AmpersandsInCellsAreShownAndPrintedAsTyped) {
  CGXGridWnd* g = MakeGrid(3, 2, 400, 120);
  g->SetColWidth(1, 2, 150, nullptr, 0);
  const char* texts[] = {"R&D", "AT&&T", "Tom & Jerry"};
  for (DWORD row = 1; row <= 3; ++row) {
    g->SetStyleRange(CGXCellRange(row, 1), CGXStyle().SetValue(texts[row - 1]).SetWrapText(TRUE));
    g->SetStyleRange(CGXCellRange(row, 2), CGXStyle().SetValue(texts[row - 1]).SetWrapText(FALSE));
  }
  const CRect cell(10, 10, 160, 40);
  for (DWORD row = 1; row <= 3; ++row) {
    std::vector<COLORREF> shown[2];
    for (DWORD col = 1; col <= 2; ++col) {
      Clear();
      g->DrawCellWithControl(&dc, row, col, cell, g->LookupStyleRowCol(row, col));
      shown[col - 1] = Pixels(cell);
    }
    EXPECT_TRUE(shown[0] == shown[1]) << texts[row - 1];
  }
  const std::string pdf = OutPath("ampersands.pdf");
  ASSERT_GE(PrintToPdf(g, pdf, 150), 1u);
  const std::string printed = RunTool("pdftotext '" + pdf + "' -");
  for (const char* text : texts) {
    size_t count = 0;
    for (size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << text << " in " << printed;
  }
}

}  // namespace
