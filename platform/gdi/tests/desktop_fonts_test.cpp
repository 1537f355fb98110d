// Text in scripts the built-in faces lack: drawn, measured and printed with
// the desktop's fonts, while every character the built-in files have stays
// theirs.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <glib.h>
#if defined(__SANITIZE_ADDRESS__)
#define LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAK_CHECKER 1
#endif
#endif
#ifdef LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <platform/gdisurface.h>
#include <platform/metafile.h>
#include <platform/testing/fonts.h>
#include <platform/testing/property.h>
#include <platform/testing/session.h>

#include "pixel_support.h"

namespace quilex {
std::vector<std::string> FacesOfCharacters(HDC dc, const char* text, int len);
void SetDirectDrawing(bool on);
}  // namespace quilex

using gditest::Canvas;
using quilex::testing::DesktopFontFor;

namespace {

HFONT Font(const char* face, int height, int weight = FW_NORMAL, bool italic = false) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// A face of each built-in family, upright and slanted, light and bold.
std::vector<HFONT> Faces() {
  return {Font("Arial", -12),
          Font("Times New Roman", -16, FW_BOLD),
          Font("Courier New", -13),
          Font("Tahoma", -11),
          Font("Verdana", -15),
          Font("Verdana", -14, FW_BOLD),
          Font("Georgia", -15, FW_NORMAL, true),
          Font("Lucida Console", -12, FW_BOLD),
          Font("Arial", -13, FW_NORMAL, true)};
}

const std::set<std::string> kBuiltInFamilies = {"Liberation Sans", "Liberation Serif", "Liberation Mono",
                                                "DejaVu Sans",     "DejaVu Serif",     "DejaVu Sans Mono"};

// Texts of scripts the built-in files lack: a Japanese desktop's date, a
// Thai word, Chinese and Korean words.
struct Script {
  const char* what;
  std::string text;
};
const Script kScripts[] = {
    {"a Japanese date",
     "1999\xE5\xB9\xB4"
     "11\xE6\x9C\x88"
     "28\xE6\x97\xA5"},
    {"a Thai word", "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"},
    {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87 12"},
    {"Korean", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
};
// An emoji the built-in files lack (a crab): a picture in colours of its own.
const std::string kEmoji = "\xF0\x9F\xA6\x80";

quilex::testing::Pixels Shot(HFONT f, const std::string& text) {
  Canvas c(240, 40);
  SelectObject(c.dc, f);
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 4, 8, text.data(), (int)text.size());
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  return quilex::testing::PixelsOf(c.Surface());
}

// Whether a picture has a pixel of a colour of its own (not a grey).
bool Coloured(const Canvas& c) {
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const COLORREF p = c.At(x, y);
      const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
      if (std::max({r, g, b}) - std::min({r, g, b}) > 60) return true;
    }
  return false;
}

// The box of the pixels of a canvas that are not white.
struct InkBox {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
};
InkBox Ink(const Canvas& c) {
  InkBox b;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.At(x, y) != RGB(255, 255, 255))
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x + 1), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y + 1);
  return b;
}

long PeakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The characters of the built-in font files (null when they are not installed).
const FcCharSet* BuiltInCharacters() {
  static const FcCharSet* const all = [] {
    static const char* const kFiles[] = {"liberation/LiberationSans-Regular.ttf",
                                         "liberation/LiberationSans-Bold.ttf",
                                         "liberation/LiberationSans-Italic.ttf",
                                         "liberation/LiberationSans-BoldItalic.ttf",
                                         "liberation/LiberationSerif-Regular.ttf",
                                         "liberation/LiberationSerif-Bold.ttf",
                                         "liberation/LiberationSerif-Italic.ttf",
                                         "liberation/LiberationSerif-BoldItalic.ttf",
                                         "liberation/LiberationMono-Regular.ttf",
                                         "liberation/LiberationMono-Bold.ttf",
                                         "liberation/LiberationMono-Italic.ttf",
                                         "liberation/LiberationMono-BoldItalic.ttf",
                                         "dejavu/DejaVuSans.ttf",
                                         "dejavu/DejaVuSans-Bold.ttf",
                                         "dejavu/DejaVuSerif.ttf",
                                         "dejavu/DejaVuSerif-Bold.ttf",
                                         "dejavu/DejaVuSansMono.ttf",
                                         "dejavu/DejaVuSansMono-Bold.ttf"};
    FcCharSet* chars = FcCharSetCreate();
    int files = 0;
    for (const char* f : kFiles) {
      const std::string path = std::string("/usr/share/fonts/truetype/") + f;
      int count = 0;
      FcBlanks* blanks = nullptr;
      if (FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, blanks, &count)) {
        FcCharSet* cs = nullptr;
        if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch) FcCharSetMerge(chars, cs, nullptr), ++files;
        FcPatternDestroy(p);
      }
    }
    if (files == 0) FcCharSetDestroy(chars), chars = nullptr;
    return chars;
  }();
  return all;
}

}  // namespace

// Characters the built-in faces lack are drawn with glyphs of the desktop's
// fonts, in every face, and measured as they are drawn: a run drawn whole is
// the run drawn in two pieces, the second where the first measures its end.
TEST(GdiDesktopFonts, ScriptsTheBuiltInFacesLackAreDrawnWithTheDesktopsFonts) {
  std::string missing;
  for (const Script& s : kScripts) {
    if (DesktopFontFor(s.text).empty()) {
      missing += std::string(missing.empty() ? "" : ", ") + s.what;
      continue;
    }
    SCOPED_TRACE(s.what);
    for (HFONT f : Faces()) {
      Canvas probe(4, 4);
      SelectObject(probe.dc, f);
      const std::vector<std::string> faces = quilex::FacesOfCharacters(probe.dc, s.text.data(), (int)s.text.size());
      size_t i = 0;
      for (const char* p = s.text.c_str(); *p; p = g_utf8_next_char(p), ++i) {
        ASSERT_LT(i, faces.size());
        if ((unsigned char)*p < 0x80) continue;
        EXPECT_FALSE(faces[i].empty()) << "character " << i << " drawn as a box";
        EXPECT_EQ(kBuiltInFamilies.count(faces[i]), 0u) << faces[i];
      }
      EXPECT_TRUE(quilex::testing::DrawnWithGlyphs([&](const std::string& t) { return Shot(f, t); }, s.text));
      // the run with a Latin letter after it, whole and in two pieces (upright
      // faces: slanted glyphs reach over the next one, and a run drawn whole
      // covers their common pixels once)
      LOGFONT lf{};
      GetObject(f, sizeof lf, &lf);
      SIZE first{};
      GetTextExtentPoint32(probe.dc, s.text.data(), (int)s.text.size(), &first);
      const std::string whole = s.text + "W";
      Canvas a(240, 40), b(240, 40);
      for (Canvas* c : {&a, &b}) SelectObject(c->dc, f), SetBkMode(c->dc, TRANSPARENT);
      TextOut(a.dc, 4, 8, whole.data(), (int)whole.size());
      TextOut(b.dc, 4, 8, s.text.data(), (int)s.text.size());
      TextOut(b.dc, 4 + first.cx, 8, "W", 1);
      if (!lf.lfItalic) EXPECT_TRUE(a.Snapshot() == b.Snapshot()) << lf.lfFaceName << " measured " << first.cx;
      std::vector<INT> dx(whole.size());
      SIZE all{};
      GetTextExtentExPoint(probe.dc, whole.data(), (int)whole.size(), 0, nullptr, dx.data(), &all);
      EXPECT_EQ(dx[s.text.size() - 1], first.cx);
      for (Canvas* c : {&a, &b, &probe}) SelectObject(c->dc, GetStockObject(SYSTEM_FONT));
      DeleteObject(f);
    }
  }
  if (!missing.empty()) GTEST_SKIP() << "the desktop has no font for " << missing << " (Debian: scripts/setup)";
}

// Every character that a built-in file has is drawn from a built-in file,
// whatever fonts the desktop has: all of them, in every face.
TEST(GdiDesktopFonts, CharactersOfTheBuiltInFilesStayTheirs) {
  const FcCharSet* all = BuiltInCharacters();
  if (!all) GTEST_SKIP() << "the built-in font files are not installed";
  // the printable characters, forty to a run
  std::vector<std::string> runs(1);
  FcChar32 map[FC_CHARSET_MAP_SIZE], next = 0;
  for (FcChar32 page = FcCharSetFirstPage(all, map, &next); page != FC_CHARSET_DONE;
       page = FcCharSetNextPage(all, map, &next))
    for (int w = 0; w < FC_CHARSET_MAP_SIZE; ++w)
      for (int bit = 0; bit < 32; ++bit) {
        const gunichar c = page + (FcChar32)w * 32 + (FcChar32)bit;
        if (!(map[w] & (1u << bit)) || !g_unichar_isgraph(c) || g_unichar_ismark(c) ||
            g_unichar_type(c) == G_UNICODE_LINE_SEPARATOR || g_unichar_type(c) == G_UNICODE_PARAGRAPH_SEPARATOR)
          continue;
        char buf[8];
        if (g_utf8_strlen(runs.back().c_str(), -1) >= 40) runs.emplace_back();
        runs.back().append(buf, (size_t)g_unichar_to_utf8(c, buf));
      }
  Canvas c(4, 4);
  for (HFONT f : Faces()) {
    SelectObject(c.dc, f);
    for (const std::string& run : runs) {
      const std::vector<std::string> faces = quilex::FacesOfCharacters(c.dc, run.data(), (int)run.size());
      for (size_t i = 0; i < faces.size(); ++i)
        if (kBuiltInFamilies.count(faces[i]) == 0) {
          const char* at = g_utf8_offset_to_pointer(run.c_str(), (glong)i);
          ADD_FAILURE() << "U+" << std::hex << g_utf8_get_char(at) << " drawn from \"" << faces[i] << "\"";
          break;
        }
    }
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
}

// An emoji of a colour font is drawn in its colours on a memory DC, the
// same through the direct glyph path and Pango, first and again (a kept
// run); a monochrome bitmap, a recording and a PDF page take it too.
// A PDF printer context with its document and first page started (null
// when any of them fails).
static HDC StartedPdf(const std::string& path, const char* title) {
  quilex::PrinterSettings s;
  s.output = path;
  HDC pdf = quilex::CreatePdfPrinterDC(s);
  DOCINFO di{sizeof(DOCINFO), title, nullptr, nullptr, 0};
  if (pdf && (StartDoc(pdf, &di) <= 0 || StartPage(pdf) <= 0)) {
    DeleteDC(pdf);
    return nullptr;
  }
  return pdf;
}

// A printed document in every script the desktop has fonts for leaves no
// memory behind once it is closed: the fonts the page embeds (CJK fonts of
// outlines in the compact format among them) are let go with the document.
TEST(GdiDesktopFonts, PrintedDocumentsLeaveNothingBehind) {
#ifndef LEAK_CHECKER
  GTEST_SKIP() << "the leak checker is in the sanitizer build only";
#else
  ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaks before the document";
  const std::string path =
      (std::filesystem::temp_directory_path() / ("quilex-scripts-" + std::to_string(getpid()) + ".pdf")).string();
  for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
    HDC pdf = StartedPdf(path, "scripts");
    ASSERT_TRUE(pdf);
    HFONT f = Font(face, -24);
    HGDIOBJ old = SelectObject(pdf, f);
    int y = 100;
    for (const auto& sample : kScripts) {
      TextOut(pdf, 100, y, sample.text.data(), (int)sample.text.size());
      y += 100;
    }
    SelectObject(pdf, old);
    DeleteObject(f);
    EXPECT_GT(EndPage(pdf), 0);
    EXPECT_GT(EndDoc(pdf), 0);
    DeleteDC(pdf);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << face;
  }
  std::filesystem::remove(path);
#endif
}

TEST(GdiDesktopFonts, ColourEmojiDrawOnEveryTarget) {
  if (DesktopFontFor(kEmoji).empty()) GTEST_SKIP() << "the desktop has no colour emoji font (Debian: scripts/setup)";
  HFONT f = Font("Arial", -16);
  const std::string text = "ok " + kEmoji + " 12";
  std::string pictures[2];
  for (bool direct : {true, false}) {
    quilex::SetDirectDrawing(direct);
    Canvas c(120, 30);
    SelectObject(c.dc, f);
    for (int again = 0; again < 2; ++again) {
      SetBkMode(c.dc, again ? OPAQUE : TRANSPARENT);
      TextOut(c.dc, 2, 4, text.data(), (int)text.size());
      EXPECT_TRUE(Coloured(c)) << (direct ? "direct " : "Pango ") << again;
    }
    pictures[direct] = c.Snapshot();
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  }
  quilex::SetDirectDrawing(true);
  EXPECT_EQ(pictures[0], pictures[1]);

  {  // a monochrome bitmap: black where the picture is dark
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(120, 30, 1, 1, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, mono);
    PatBlt(dc, 0, 0, 120, 30, WHITENESS);
    HGDIOBJ oldFont = SelectObject(dc, f);
    TextOut(dc, 2, 4, text.data(), (int)text.size());
    int black = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 120; ++x) black += GetPixel(dc, x, y) == RGB(0, 0, 0);
    EXPECT_GT(black, 0);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(mono);
    DeleteDC(dc);
  }
  {  // a recording played back
    HDC rec = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(rec);
    HGDIOBJ oldFont = SelectObject(rec, f);
    TextOut(rec, 2, 4, text.data(), (int)text.size());
    SelectObject(rec, oldFont);
    HENHMETAFILE drawing = CloseEnhMetaFile(rec);
    ASSERT_TRUE(drawing);
    Canvas c(120, 30);
    const RECT whole{0, 0, 120, 30};
    EXPECT_TRUE(PlayEnhMetaFile(c.dc, drawing, &whole));
    EXPECT_TRUE(Coloured(c));
    DeleteEnhMetaFile(drawing);
  }
  const std::string path =
      (std::filesystem::temp_directory_path() / ("quilex-emoji-" + std::to_string(getpid()) + ".pdf")).string();
  HDC pdf = StartedPdf(path, "emoji");
  ASSERT_TRUE(pdf);
  HFONT big = Font("Arial", -200);
  HGDIOBJ old = SelectObject(pdf, big);
  const std::string all = text + " " + kScripts[0].text + " " + kScripts[1].text;
  TextOut(pdf, 300, 300, all.data(), (int)all.size());
  TextOut(pdf, 300, 600, all.data(), (int)all.size());
  SelectObject(pdf, old);
  DeleteObject(big);
  EXPECT_GT(EndPage(pdf), 0);
  EXPECT_GT(EndDoc(pdf), 0);
  DeleteDC(pdf);
  // the page reads back; the emoji's picture is on it once, with the pixels
  // its font has (some 128 an em), not those of the page's units
  const std::string read = quilex::testing::CommandOutput("pdftotext '" + path + "' - 2>/dev/null");
  // (the Japanese date is text of the page where the desktop has a font for it)
  if (!read.empty() && !DesktopFontFor(kScripts[0].text).empty())
    EXPECT_NE(read.find(kScripts[0].text), std::string::npos) << read;
  const std::string images = quilex::testing::CommandOutput("pdfimages -list '" + path + "' 2>/dev/null");
  if (!images.empty()) {
    std::istringstream rows(images);
    std::string row;
    std::set<std::string> pictures;  // by object number
    while (std::getline(rows, row)) {
      std::istringstream cells(row);
      std::string page, number, type, colour, comp, bpc, enc, interp, object;
      int width = 0, height = 0;
      if (!(cells >> page >> number >> type >> width >> height >> colour >> comp >> bpc >> enc >> interp >> object) ||
          type != "image")
        continue;
      pictures.insert(object);
      EXPECT_GE(std::min(width, height), 100) << images;
    }
    EXPECT_EQ(pictures.size(), 1u) << images;
  }
  std::error_code ec;
  EXPECT_GT(std::filesystem::file_size(path, ec), 0u);
  std::filesystem::remove(path, ec);
  DeleteObject(f);
}

// A colour glyph larger than a page of text has is drawn as large and where
// it is asked for, in its colours, at the cost of what is shown: at the
// largest font height, upright and turned, the process grows by far less
// than a picture of the whole glyph (a gigabyte) would take.
TEST(GdiDesktopFonts, LargeColourGlyphsCostWhatIsShown) {
  if (DesktopFontFor(kEmoji).empty()) GTEST_SKIP() << "the desktop has no colour emoji font (Debian: scripts/setup)";
  // the ink's box from the point the text is drawn at
  auto inkAt = [](int height, int escapement) {
    const int at = -2 * height;
    Canvas c(2 * at, 2 * at);
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT f = CreateFontIndirect(&lf);
    SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, at, at, kEmoji.data(), (int)kEmoji.size());
    EXPECT_TRUE(Coloured(c)) << height;
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    InkBox b = Ink(c);
    return InkBox{b.x0 - at, b.y0 - at, b.x1 - at, b.y1 - at};
  };
  // three times the height, three times the ink's box (one glyph below the
  // size of a picture scaled, one above it), upright and turned
  for (int escapement : {0, 900, 450}) {
    SCOPED_TRACE(escapement);
    const InkBox small = inkAt(-100, escapement), large = inkAt(-300, escapement);
    EXPECT_NEAR(large.x0, 3 * small.x0, 6);
    EXPECT_NEAR(large.y0, 3 * small.y0, 6);
    EXPECT_NEAR(large.x1, 3 * small.x1, 6);
    EXPECT_NEAR(large.y1, 3 * small.y1, 6);
  }

  const long before = PeakKilobytes();
  for (int escapement : {0, 900}) {
    Canvas c(64, 64);
    LOGFONT lf{};
    lf.lfHeight = -16384;
    lf.lfEscapement = lf.lfOrientation = escapement;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT f = CreateFontIndirect(&lf);
    SelectObject(c.dc, f);
    // the canvas on the middle of the glyph (upright)
    TextOut(c.dc, 32 - 16384 * 60 / 100, 32 - 16384 * 58 / 100, kEmoji.data(), (int)kEmoji.size());
    if (escapement == 0) EXPECT_TRUE(Coloured(c));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
  EXPECT_LT(PeakKilobytes() - before, 256 * 1024) << "kilobytes more at the peak";
}

// A face name picks a built-in face, the name of a desktop font too (the
// desktop's fonts only fill in characters), and the families listed are the
// built-in ones.
TEST(GdiDesktopFonts, FaceNamesPickOnlyTheBuiltInFaces) {
  std::set<std::string> listed;
  EnumFontFamilies(
      nullptr, nullptr,
      [](const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM p) -> int {
        reinterpret_cast<std::set<std::string>*>(p)->insert(lf->lfFaceName);
        return 1;
      },
      reinterpret_cast<LPARAM>(&listed));
  EXPECT_EQ(listed, kBuiltInFamilies);
  const std::string desktop = DesktopFontFor(kScripts[0].text);
  if (desktop.empty()) GTEST_SKIP() << "the desktop has no font for " << kScripts[0].what;
  Canvas c(4, 4);
  HFONT f = Font(desktop.c_str(), -12);
  SelectObject(c.dc, f);
  EXPECT_EQ(quilex::FacesOfCharacters(c.dc, "Ab", 2), (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans"}));
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// Underlines and strike-outs of a line that holds characters of the
// desktop's fonts (Chinese, Thai, an emoji) run along the whole line at the
// place and thickness they have under the built-in face's own letters: no
// bar at another height under or through the other fonts' characters, and
// none missing there (an emoji's picture does not cover the strike-out).
TEST(GdiDesktopFonts, UnderlinesAndStrikeOutsRunAlongTheWholeLineAtOnePlace) {
  std::string mixed = "Hx";
  for (const Script& s : kScripts)
    if (!DesktopFontFor(s.text).empty() && s.text[0] != '1') mixed += s.text;
  if (!DesktopFontFor(kEmoji).empty()) mixed += kEmoji;
  mixed += "mo";
  if (mixed.size() < 8) GTEST_SKIP() << "the desktop has no font for another script (Debian: scripts/setup)";
  // the pixels a decoration adds to a text drawn at (4, 8), and where the text ends
  struct Bars {
    std::vector<std::vector<bool>> added;  // [y][x]
    std::vector<std::vector<bool>> dark;   // [y][x] of the decorated picture
    int right = 0;
  };
  auto bars = [](const char* face, int height, bool underline, const std::string& text) {
    Bars b;
    std::string pictures[2];
    Canvas plain(360, 50), decorated(360, 50);
    for (Canvas* c : {&plain, &decorated}) {
      LOGFONT lf{};
      lf.lfHeight = height;
      std::strcpy(lf.lfFaceName, face);
      if (c == &decorated) (underline ? lf.lfUnderline : lf.lfStrikeOut) = TRUE;
      HFONT f = CreateFontIndirect(&lf);
      SelectObject(c->dc, f);
      SetBkMode(c->dc, TRANSPARENT);
      TextOut(c->dc, 4, 8, text.data(), (int)text.size());
      SIZE sz{};
      GetTextExtentPoint32(c->dc, text.data(), (int)text.size(), &sz);
      b.right = 4 + sz.cx;
      SelectObject(c->dc, GetStockObject(SYSTEM_FONT));
      DeleteObject(f);
    }
    b.added.assign(50, std::vector<bool>(360, false));
    b.dark.assign(50, std::vector<bool>(360, false));
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 360; ++x) {
        const COLORREF p = decorated.At(x, y);
        b.added[y][x] = p != plain.At(x, y);
        b.dark[y][x] = GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100;
      }
    return b;
  };
  for (const char* face : {"Arial", "Times New Roman"})
    for (int height : {-16, -23})
      for (bool underline : {true, false}) {
        SCOPED_TRACE(std::string(face) + " " + std::to_string(height) + (underline ? " underline" : " strike-out"));
        // the rows of the bar under (or through) the face's own letters
        const Bars latin = bars(face, height, underline, "H  x  m  o");
        std::vector<bool> rows(50, false);
        for (int y = 0; y < 50; ++y)
          for (int x = 0; x < 360; ++x) rows[y] = rows[y] || latin.added[y][x];
        ASSERT_NE(std::count(rows.begin(), rows.end(), true), 0);
        const Bars line = bars(face, height, underline, mixed);
        for (int y = 0; y < 50; ++y)
          for (int x = 0; x < 360; ++x)
            if (line.added[y][x] && !rows[y]) {
              ADD_FAILURE() << "a bar at row " << y << ", column " << x;
              y = 50;
              break;
            }
        for (int x = 5; x < line.right - 1; ++x) {
          bool on = false;
          for (int y = 0; y < 50; ++y) on = on || (rows[y] && line.dark[y][x]);
          if (!on) {
            ADD_FAILURE() << "no bar at column " << x << " of " << line.right;
            break;
          }
        }
      }
}

namespace {

// The characters of a script that one family of the desktop draws in runs
// of the built-in faces (where those lack them).
struct FamilyScript {
  std::string family;  // as the text layer names it
  GUnicodeScript script;
  bool rightToLeft = false;
  std::vector<gunichar> bases, marks;
};

uint64_t Fnv(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Utf8Of(gunichar c) {
  char buf[8];
  return std::string(buf, (size_t)g_unichar_to_utf8(c, buf));
}

// Every family of the desktop (its own fontconfig configuration) with each
// script it has characters of that the built-in files lack, and of those the
// characters it draws itself in a run of `dc`'s face (others of the desktop
// may draw them before it: a family that draws none is left out).
std::vector<FamilyScript> DesktopScripts(HDC dc) {
  std::vector<FamilyScript> out;
  const FcCharSet* builtIn = BuiltInCharacters();
  FcConfig* desktop = FcInitLoadConfigAndFonts();
  FcFontSet* fonts = desktop ? FcConfigGetFonts(desktop, FcSetSystem) : nullptr;
  // the characters of each family, by its first name (with all its names)
  std::map<std::string, std::pair<std::set<std::string>, FcCharSet*>> families;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* name = nullptr;
    FcCharSet* cs = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch ||
        FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch)
      continue;
    auto& f = families[reinterpret_cast<const char*>(name)];
    if (!f.second) f.second = FcCharSetCreate();
    FcCharSetMerge(f.second, cs, nullptr);
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
      f.first.insert(reinterpret_cast<const char*>(name));
  }
  for (auto& [first, f] : families) {
    FcCharSet* theirs = builtIn ? FcCharSetSubtract(f.second, builtIn) : FcCharSetCopy(f.second);
    std::map<GUnicodeScript, FamilyScript> scripts;
    FcChar32 map[FC_CHARSET_MAP_SIZE], next = 0;
    for (FcChar32 page = FcCharSetFirstPage(theirs, map, &next); page != FC_CHARSET_DONE;
         page = FcCharSetNextPage(theirs, map, &next))
      for (int w = 0; w < FC_CHARSET_MAP_SIZE; ++w)
        for (int bit = 0; map[w] && bit < 32; ++bit) {
          const gunichar c = page + (FcChar32)w * 32 + (FcChar32)bit;
          const GUnicodeScript script = g_unichar_get_script(c);
          const GUnicodeType type = g_unichar_type(c);
          if (!(map[w] & (1u << bit)) || !g_unichar_isgraph(c) || script == G_UNICODE_SCRIPT_INHERITED ||
              script == G_UNICODE_SCRIPT_UNKNOWN || type == G_UNICODE_FORMAT || type == G_UNICODE_PRIVATE_USE ||
              type == G_UNICODE_LINE_SEPARATOR || type == G_UNICODE_PARAGRAPH_SEPARATOR ||
              type == G_UNICODE_SPACE_SEPARATOR || type == G_UNICODE_SURROGATE)
            continue;
          FamilyScript& s = scripts[script];
          s.script = script;
          (g_unichar_ismark(c) ? s.marks : s.bases).push_back(c);
        }
    FcCharSetDestroy(theirs);
    FcCharSetDestroy(f.second);
    for (auto& [script, s] : scripts) {
      if (s.bases.empty()) continue;
      // the characters this family draws, of a few dozen drawn at random
      std::mt19937 rng((uint32_t)Fnv(first + std::to_string((int)script)));
      std::shuffle(s.bases.begin(), s.bases.end(), rng);
      s.bases.resize(std::min<size_t>(s.bases.size(), 48));
      std::string probe;
      for (gunichar c : s.bases) probe += Utf8Of(c);
      const std::vector<std::string> faces = quilex::FacesOfCharacters(dc, probe.data(), (int)probe.size());
      std::vector<gunichar> drawn;
      for (size_t i = 0; i < s.bases.size() && i < faces.size(); ++i)
        if (f.first.count(faces[i])) {
          drawn.push_back(s.bases[i]);
          s.family = faces[i];
        }
      if (drawn.empty()) continue;
      s.bases = std::move(drawn);
      std::shuffle(s.marks.begin(), s.marks.end(), rng);
      s.marks.resize(std::min<size_t>(s.marks.size(), 8));
      static const GUnicodeScript kRightToLeft[] = {G_UNICODE_SCRIPT_HEBREW,
                                                    G_UNICODE_SCRIPT_ARABIC,
                                                    G_UNICODE_SCRIPT_SYRIAC,
                                                    G_UNICODE_SCRIPT_THAANA,
                                                    G_UNICODE_SCRIPT_NKO,
                                                    G_UNICODE_SCRIPT_SAMARITAN,
                                                    G_UNICODE_SCRIPT_MANDAIC,
                                                    G_UNICODE_SCRIPT_ADLAM,
                                                    G_UNICODE_SCRIPT_HANIFI_ROHINGYA,
                                                    G_UNICODE_SCRIPT_YEZIDI,
                                                    G_UNICODE_SCRIPT_OLD_SOUTH_ARABIAN,
                                                    G_UNICODE_SCRIPT_AVESTAN};
      s.rightToLeft = std::find(std::begin(kRightToLeft), std::end(kRightToLeft), script) != std::end(kRightToLeft);
      out.push_back(std::move(s));
    }
  }
  if (desktop) FcConfigDestroy(desktop);
  return out;
}

// A text of words of the script and Latin words, with the byte offsets where
// it may be cut into pieces that are drawn alike alone: between a word of the
// script and a Latin word (before or after the blank between them).  A
// right-to-left script's word is followed by a Latin word, and the text
// starts with one, so that every piece reads left to right as the whole does.
struct Sample {
  std::string text;
  std::vector<size_t> cuts;
};
Sample SampleOf(const FamilyScript& s, std::mt19937& rng) {
  auto in = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  static const char kLetters[] = "abcdeghkmnopqsuvwxz";
  Sample out;
  bool lastScript = false;
  const int words = in(2, 6);
  for (int w = 0; w < words; ++w) {
    const bool script = w > 0 && (s.rightToLeft ? !lastScript : in(0, 2) > 0);
    const bool kindChanges = w > 0 && script != lastScript;
    const size_t before = out.text.size();
    const std::string blank = in(0, 2) == 0 ? "" : in(0, 3) == 0 ? "  " : " ";
    if (w > 0) out.text += blank;
    const size_t after = out.text.size();
    if (script) {
      for (int n = in(1, 4); n > 0; --n) {
        out.text += Utf8Of(s.bases[(size_t)in(0, (int)s.bases.size() - 1)]);
        if (!s.marks.empty() && in(0, 3) == 0) out.text += Utf8Of(s.marks[(size_t)in(0, (int)s.marks.size() - 1)]);
      }
    } else if (!s.rightToLeft && in(0, 3) == 0) {
      for (int n = in(1, 4); n > 0; --n) out.text += (char)('0' + in(0, 9));
    } else {
      for (int n = in(1, 5); n > 0; --n) out.text += kLetters[in(0, (int)sizeof kLetters - 2)];
    }
    if (kindChanges && (!s.rightToLeft || !script)) out.cuts.push_back(in(0, 1) ? before : after);
    lastScript = script;
  }
  return out;
}

// The pixels of a canvas that differ from white.
std::vector<bool> InkOf(const Canvas& c) {
  std::vector<bool> ink((size_t)c.width * c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) ink[(size_t)y * c.width + x] = c.At(x, y) != RGB(255, 255, 255);
  return ink;
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c < 0x80) out += (char)c;
    else {
      char buf[16];
      snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

// Over every family of the desktop and every script it draws: a run of its
// characters and Latin words is drawn as its pieces drawn one after the
// other, each where the ones before measure their end (at every cut between
// a word of the script and a Latin word), and the characters the built-in
// files have are drawn from them inside such a run too.  Pixels that two
// pieces both cover are left out (a run drawn whole covers them once).
TEST(GdiDesktopFonts, RunsDrawnWholeAreTheirPiecesDrawnAtTheirMeasuredEnds) {
  if (!BuiltInCharacters()) GTEST_SKIP() << "the built-in font files are not installed";
  Canvas probe(4, 4);
  HFONT arial = Font("Arial", -12);
  SelectObject(probe.dc, arial);
  const std::vector<FamilyScript> scripts = DesktopScripts(probe.dc);
  SelectObject(probe.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(arial);
  if (scripts.empty()) GTEST_SKIP() << "the desktop has no font for a script the built-in files lack";
  static const char* const kFaces[] = {"Arial",   "Times New Roman", "Courier New",
                                       "Verdana", "Tahoma",          "Lucida Console"};
  for (const FamilyScript& s : scripts)
    for (unsigned seed : quilex::testing::PropertySeeds(3)) {
      std::mt19937 rng((uint32_t)(Fnv(s.family + std::to_string((int)s.script)) * 31 + seed));
      const Sample sample = SampleOf(s, rng);
      const char* face = kFaces[std::uniform_int_distribution<size_t>(0, std::size(kFaces) - 1)(rng)];
      const int height = -std::uniform_int_distribution<int>(9, 28)(rng);
      const int weight = std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? FW_BOLD : FW_NORMAL;
      SCOPED_TRACE(s.family + ", script " + std::to_string((int)s.script) + ", seed " + std::to_string(seed) + ", " +
                   face + " " + std::to_string(height) + (weight == FW_BOLD ? " bold" : "") + ": \"" +
                   Escaped(sample.text) + "\"");
      HFONT f = Font(face, height, weight);
      SelectObject(probe.dc, f);
      const std::string& text = sample.text;
      // the characters the built-in files have are theirs
      const std::vector<std::string> faces = quilex::FacesOfCharacters(probe.dc, text.data(), (int)text.size());
      size_t i = 0;
      for (const char* p = text.c_str(); *p && i < faces.size(); p = g_utf8_next_char(p), ++i)
        if (FcCharSetHasChar(BuiltInCharacters(), g_utf8_get_char(p)))
          EXPECT_EQ(kBuiltInFamilies.count(faces[i]), 1u)
              << "character " << i << " (U+" << std::hex << g_utf8_get_char(p) << ") drawn from " << faces[i];
      // the pieces where the ones before measure their end
      SIZE whole{};
      GetTextExtentPoint32(probe.dc, text.data(), (int)text.size(), &whole);
      std::vector<INT> dx(text.size());
      GetTextExtentExPoint(probe.dc, text.data(), (int)text.size(), 0, nullptr, dx.data(), nullptr);
      std::vector<size_t> ends = sample.cuts;
      ends.push_back(text.size());
      std::vector<std::pair<size_t, int>> pieces;  // start, x
      size_t start = 0;
      int x = 0;
      for (size_t end : ends) {
        if (end <= start) continue;
        pieces.emplace_back(start, x);
        SIZE piece{};
        GetTextExtentPoint32(probe.dc, text.data() + start, (int)(end - start), &piece);
        x += piece.cx;
        EXPECT_EQ(dx[end - 1], x) << "the end of the piece to byte " << end;
        start = end;
      }
      EXPECT_EQ(whole.cx, x);
      const int w = whole.cx + 64, h = 2 * whole.cy + 16, left = 16, top = whole.cy / 2 + 4;
      Canvas all(w, h), parts(w, h);
      std::vector<std::vector<bool>> inks;
      for (Canvas* c : {&all, &parts}) SelectObject(c->dc, f), SetBkMode(c->dc, TRANSPARENT);
      TextOut(all.dc, left, top, text.data(), (int)text.size());
      {  // the same through Pango as straight into the pixels
        quilex::SetDirectDrawing(false);
        Canvas pango(w, h);
        SelectObject(pango.dc, f);
        SetBkMode(pango.dc, TRANSPARENT);
        TextOut(pango.dc, left, top, text.data(), (int)text.size());
        EXPECT_TRUE(pango.Snapshot() == all.Snapshot()) << "drawn otherwise through Pango";
        SelectObject(pango.dc, GetStockObject(SYSTEM_FONT));
        quilex::SetDirectDrawing(true);
      }
      for (size_t k = 0; k < pieces.size(); ++k) {
        const size_t b = pieces[k].first, e = k + 1 < pieces.size() ? pieces[k + 1].first : text.size();
        TextOut(parts.dc, left + pieces[k].second, top, text.data() + b, (int)(e - b));
        Canvas alone(w, h);
        SelectObject(alone.dc, f);
        SetBkMode(alone.dc, TRANSPARENT);
        TextOut(alone.dc, left + pieces[k].second, top, text.data() + b, (int)(e - b));
        inks.push_back(InkOf(alone));
        SelectObject(alone.dc, GetStockObject(SYSTEM_FONT));
      }
      int differ = 0, firstX = -1, firstY = -1;
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
          int covering = 0;
          for (const std::vector<bool>& ink : inks) covering += ink[(size_t)yy * w + xx];
          if (covering < 2 && all.At(xx, yy) != parts.At(xx, yy) && differ++ == 0) firstX = xx, firstY = yy;
        }
      EXPECT_EQ(differ, 0) << "pixels differ, the first at (" << firstX << ", " << firstY << ")";
      for (Canvas* c : {&all, &parts, &probe}) SelectObject(c->dc, GetStockObject(SYSTEM_FONT));
      DeleteObject(f);
    }
}

// A prefixed character is underlined whatever font draws it: the underline
// lies under the character's own cell (as DrawText measures it) and nowhere
// else, in every script the desktop has a font for.
TEST(GdiDesktopFonts, PrefixedCharactersAreUnderlinedInEveryScript) {
  struct Case {
    std::string before, prefixed, after;
  };
  const Case cases[] = {
      {"", "\xE0\xB8\xA0", "\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"},  // Thai
      {"x ", "\xE0\xB8\x81\xE0\xB9\x88", "\xE0\xB8\xAD\xE0\xB8\x99"},  // a Thai letter with its tone mark
      {"Open ", kEmoji, " now"},
      {"", "\xE4\xB8\xAD", "\xE6\x96\x87"},  // Chinese
      {"", "O", "pen"},
      {"Sa", "v", "e"},
  };
  const std::vector<HFONT> fonts = {Font("Arial", -13), Font("Tahoma", -11), Font("Times New Roman", -16, FW_BOLD)};
  for (HFONT f : fonts)
    for (const Case& c : cases) {
      const std::string plain = c.before + c.prefixed + c.after, marked = c.before + "&" + c.prefixed + c.after;
      SCOPED_TRACE("\"" + marked + "\"");
      if (DesktopFontFor(c.prefixed).empty() && (unsigned char)c.prefixed[0] >= 0x80) continue;
      Canvas with(160, 40), without(160, 40);
      RECT r{10, 5, 150, 35};
      for (Canvas* cv : {&with, &without}) SelectObject(cv->dc, f);
      DrawText(with.dc, marked.data(), (int)marked.size(), &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
      DrawText(without.dc, plain.data(), (int)plain.size(), &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      // the prefixed character's cell
      SIZE start{}, end{};
      GetTextExtentPoint32(with.dc, c.before.data(), (int)c.before.size(), &start);
      const std::string through = c.before + c.prefixed;
      GetTextExtentPoint32(with.dc, through.data(), (int)through.size(), &end);
      int under = 0, elsewhere = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
          if (with.At(x, y) != without.At(x, y)) {
            if (x >= r.left + start.cx - 1 && x <= r.left + end.cx) ++under;
            else ++elsewhere;
          }
      EXPECT_GE(under, end.cx - start.cx - 2) << "the underline's pixels under the character";
      EXPECT_EQ(elsewhere, 0) << "pixels changed outside its cell";
      for (Canvas* cv : {&with, &without}) SelectObject(cv->dc, GetStockObject(SYSTEM_FONT));
    }
  for (HFONT f : fonts) DeleteObject(f);
}
