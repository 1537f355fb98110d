// Rich text reading and writing without a window: formatted texts survive a
// round trip byte for byte, the subset of control words reads as it should,
// and bad input is refused or skipped without harm.
#include <gtest/gtest.h>

#include "richdoc.h"

using namespace quilex::richedit;

namespace {

// Only the fields named in mask are meant to count, so Cf(CFM_BOLD, CFE_BOLD) leaves twips at 0
// without asking for a zero height. A face too long for szFaceName is cut to fit.
CHARFORMAT Cf(DWORD mask, DWORD effects = 0, LONG twips = 0, COLORREF color = 0, const char* face = "") {
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = mask;
  cf.dwEffects = effects;
  cf.yHeight = twips;
  cf.crTextColor = color;
  std::snprintf(cf.szFaceName, sizeof cf.szFaceName, "%s", face);
  return cf;
}

// A document built from parts: text, then a format for [a, b), then alignments.
struct Case {
  const char* name;
  const char* text;
  std::vector<std::tuple<size_t, size_t, CHARFORMAT>> formats;
  // The first number is a paragraph index from 0, not a text offset: in the alignment case 1 is
  // the centre line and 3 the empty paragraph after the last break.
  std::vector<std::pair<size_t, WORD>> aligns;
};

// The text goes in first, because the format ranges and paragraph indexes refer to it.
Doc Build(const Case& c) {
  Doc d;
  d.Replace(0, 0, c.text, 0);
  for (auto& [a, b, cf] : c.formats) d.ApplyFormat(a, b, cf);
  for (auto& [p, al] : c.aligns) d.SetParaAlign(p, al);
  return d;
}

void ExpectSameFormats(const Doc& x, const Doc& y) {
  // Equal texts come first, so that every i below is a valid offset in both documents. A failed
  // ASSERT only leaves this helper; the calling test goes on.
  ASSERT_EQ(x.Text(), y.Text());
  for (size_t i = 0; i < x.Size(); ++i) {
    if (x.Text()[i] == '\r') continue;  // a break carries no format of its own in rich text
    // FmtAt gives a number within its own document, and two documents may number the same format
    // differently, so the formats are compared field by field.
    const CharFmt &fx = x.Format(x.FmtAt(i)), &fy = y.Format(y.FmtAt(i));
    EXPECT_EQ(fx.face, fy.face) << "at " << i;
    EXPECT_EQ(fx.twips, fy.twips) << "at " << i;
    EXPECT_EQ(fx.effects, fy.effects) << "at " << i;
    EXPECT_EQ(fx.color, fy.color) << "at " << i;
  }
  ASSERT_EQ(x.ParaCount(), y.ParaCount());
  for (size_t p = 0; p < x.ParaCount(); ++p) EXPECT_EQ(x.ParaAlign(p), y.ParaAlign(p)) << "paragraph " << p;
}

}  // namespace

TEST(RichEditRtf, FormattedTextsRoundTripByteForByte) {
  const Case cases[] = {
      {"empty", "", {}, {}},
      {"plain line", "Hello world", {}, {}},
      {"report lines",
       " 10:00:00 - KMB2 Utility    Start Time is  01/02/26 10:00:00\r\n 10:00:01 - next\r\n",
       {{0, 200, Cf(CFM_FACE | CFM_SIZE, 0, 240, 0, "Times New Roman")}},
       {}},
      {"effects",
       "bold italic under strike",
       {{0, 4, Cf(CFM_BOLD, CFE_BOLD)},
        {5, 11, Cf(CFM_ITALIC, CFE_ITALIC)},
        {12, 17, Cf(CFM_UNDERLINE, CFE_UNDERLINE)},
        {18, 24, Cf(CFM_STRIKEOUT | CFM_SIZE, CFE_STRIKEOUT, 360)}},
       {}},
      {"colours and faces",
       "red green auto",
       {{0, 3, Cf(CFM_COLOR, 0, 0, RGB(255, 0, 0))},
        {4, 9, Cf(CFM_COLOR | CFM_FACE, 0, 0, RGB(0, 128, 0), "Courier New")}},
       {}},
      {"alignment", "left\ncentre\nright\n", {}, {{1, PFA_CENTER}, {2, PFA_RIGHT}, {3, PFA_RIGHT}}},
      {"escapes", "back\\slash {braces}\ttab\vline", {}, {}},
      {"unicode", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD", {}, {}},
      {"empty paragraphs", "\n\nx\n\n", {{2, 3, Cf(CFM_BOLD, CFE_BOLD)}}, {{1, PFA_CENTER}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Doc doc = Build(c);
    const std::string once = WriteRtf(doc, 0, doc.Size());
    Doc back;
    ASSERT_TRUE(ReadRtf(once, CharFmt{}, &back));
    ExpectSameFormats(doc, back);
    // The source is not rich text, so the bytes are compared between two writes: doc writes once,
    // back is read from it, and back must write the same bytes again.
    EXPECT_EQ(WriteRtf(back, 0, back.Size()), once);
  }
}

TEST(RichEditRtf, ReadsTheControlWordsOfTheSubset) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss{\\*\\panose 0}Arial;}}"
      "{\\colortbl;\\red0\\green0\\blue255;}{\\*\\generator Writer 1.0;}{\\info{\\title Not text}}"
      "\\pard\\qc\\fs28 A\\b B\\b0 C\\i D\\i0\\ul E\\ulnone\\strike F\\strike0\\cf1 G\\cf0\\par"
      "\\pard\\f0 x\\tab y\\line z \\'e9\\u8364?\\uc0\\u8364 \\{\\}\\\\\\emdash\\unknownword99 end}"
      "trailing text after the document";
  Doc d;
  ASSERT_TRUE(ReadRtf(rtf, CharFmt{}, &d));
  EXPECT_EQ(d.Text(),
            "ABCDEFG\rx\ty\vz \xC3\xA9\xE2\x82\xAC\xE2\x82\xAC{}\\\xE2\x80\x94"
            "end");
  EXPECT_EQ(d.ParaAlign(0), PFA_CENTER);
  EXPECT_EQ(d.ParaAlign(1), PFA_LEFT);
  auto at = [&](size_t i) { return d.Format(d.FmtAt(i)); };
  EXPECT_EQ(at(0).face, "Arial");  // \deff1
  // \fs counts half points and a point is 20 twips, so \fs28 is 28 * 10 = 280.
  EXPECT_EQ(at(0).twips, 280);
  EXPECT_EQ(at(1).effects & CFE_BOLD, (DWORD)CFE_BOLD);
  EXPECT_EQ(at(2).effects & CFE_BOLD, 0u);
  EXPECT_EQ(at(3).effects & CFE_ITALIC, (DWORD)CFE_ITALIC);
  EXPECT_EQ(at(4).effects & CFE_UNDERLINE, (DWORD)CFE_UNDERLINE);
  EXPECT_EQ(at(5).effects & CFE_STRIKEOUT, (DWORD)CFE_STRIKEOUT);
  // The lone semicolon that opens the colour table is entry 0, the automatic colour, so \cf1 is
  // the blue one.
  EXPECT_EQ(at(6).color, RGB(0, 0, 255));
  EXPECT_EQ(at(6).effects & CFE_AUTOCOLOR, 0u);
  EXPECT_EQ(at(8).face, "Times New Roman");
}

TEST(RichEditRtf, BadInputIsRefusedOrSkipped) {
  Doc d;
  // Not rich text at all, or cut short (groups that never close): refused,
  // nothing read.
  for (const char* bad :
       {"", "plain text", "{\\rt", " {\\rtf1 x}", "\xEF\xBB\xBF{\\rtf1 x}", "{\\rtf1 {{{", "{\\rtf1 abc",
        "{\\rtf1 {\\b open {\\i more}", "{\\rtf1 a\\", "{\\rtf1 a\\'4", "{\\rtf1 {\\*\\skipped }"}) {
    EXPECT_FALSE(ReadRtf(bad, CharFmt{}, &d)) << bad;
    EXPECT_EQ(d.Size(), 0u);
  }
  const struct {
    std::string in;
    std::string text;
  } skipped[] = {
      {"{\\rtf1 }", ""},             // an empty document
      {"{\\rtf1 a}}}}b", "a"},       // extra closing braces
      {"{\\rtf1 a\\'zz b}", "a b"},  // a bad escape
      {"{\\rtf1 x\\u99999999999999999999?y}",
       "x\xEF\xBF\xBF"
       "y"},  // an overlong number saturates
      {"{\\rtf1 " + std::string(5000, '{') + "deep" + std::string(5000, '}') + " after}", " after"},
      {"{\\rtf1{\\*\\unknown {nested} \\} text}shown}", "shown"},
      {"{\\rtf1 a\\'0d\\'0a\\u10?\\u0?b}", "ab"},  // breaks only by \par
      {"{\\rtf1\\fs-5\\fs0 a\\fs99999 b}", "ab"},
  };
  for (const auto& c : skipped) {
    SCOPED_TRACE(c.in.substr(0, 40));
    // d still holds the text of the case before, so an exact match also shows that reading
    // replaces old contents.
    ASSERT_TRUE(ReadRtf(c.in, CharFmt{}, &d));
    EXPECT_EQ(d.Text(), c.text);
    // Sizes such as \fs-5 and \fs0 must not leave a character with a zero or negative height.
    for (size_t i = 0; i < d.Size(); ++i) EXPECT_GT(d.Format(d.FmtAt(i)).twips, 0);
  }
}

TEST(RichEditRtf, InsertingADocumentKeepsFormatsAndParagraphs) {
  Doc target;
  target.Replace(0, 0, "head tail", 0);
  Doc in;
  ASSERT_TRUE(ReadRtf("{\\rtf1\\pard\\qc\\b one\\par\\pard\\qr two}", CharFmt{}, &in));
  // Offset 5 lies between "head " and "tail". The inserted break splits the line: "one" ends the
  // first paragraph, which takes its centring, and "two" runs on into "tail", whose alignment wins
  // over \qr.
  target.Insert(5, in);
  EXPECT_EQ(target.Text(), "head one\rtwotail");
  ASSERT_EQ(target.ParaCount(), 2u);
  EXPECT_EQ(target.ParaAlign(0), PFA_CENTER);
  EXPECT_EQ(target.ParaAlign(1), PFA_LEFT);  // the paragraph it joins keeps its own
  EXPECT_TRUE(target.Format(target.FmtAt(5)).effects & CFE_BOLD);
  EXPECT_FALSE(target.Format(target.FmtAt(0)).effects & CFE_BOLD);
}
