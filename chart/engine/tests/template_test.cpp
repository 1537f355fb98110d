#include <chart/wkgbackground.h>
#include <chart/wkgfactory.h>
#include <chart/wkglabel.h>
#include <chart/wkglegend.h>
#include <chart/wkgtextpanel.h>

#include <platform/msgbox.h>
#include <platform/resources.h>
#include <platform/tempdir.h>
#include <platform/testing/namedfiles.h>

#include <unistd.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "chart_test_util.h"

namespace {
class RecordingChart : public WKGraph {
 public:
  std::vector<std::string> unrecognised;
  int OnUnrecognisedTemplateLine(const char* line) override {
    unrecognised.emplace_back(line);
    return 0;
  }
};
void Load(WKGraph& c, const std::string& text) { c.LoadTemplateText(text.data(), text.size()); }

WKGraphComponent* Title(const std::string& face) {
  auto* t = new WKGraphTitle;
  t->SetFont(10, 0, face.c_str());
  return t;
}
std::string Face(WKGraphComponent* c) { return std::string(static_cast<WKGraphTitle*>(c)->GetFaceName()); }
WKGraphComponent* Image(unsigned fill, const std::string& name) {
  auto* b = new WKGraphBackground;
  b->m_style.m_nComponentStyle = fill;
  b->SetImageName(name.c_str());
  return b;
}
std::string ImageOf(WKGraphComponent* c) { return std::string(c->m_style.m_strImage); }
WKGraphComponent* Panel(const std::string& body, const std::string& title) {
  auto* p = new WKGTextPanel;
  p->SetBodyFace(body.c_str());
  p->SetTitleFace(title.c_str());
  return p;
}
}  // namespace

TEST(ChartTemplate, TitleExampleLineRoundTripsByteForByte) {
  const std::string line = "title 0 0 100 10 3 0 1 0 255 255 255 0 0 0 \"Arial\" 10 0 2 \r\n";
  WKGraph c;
  Load(c, line);
  auto* t = static_cast<WKGraphTitle*>(c.FindComponent(0, WKG_TYPE_TITLE));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetRect()->m_dRight, 100.0);
  EXPECT_EQ(t->GetRect()->m_nMeasurement, 3);
  EXPECT_EQ(t->m_style.m_nComponentStyle, 0x100u);
  EXPECT_EQ(t->m_style.m_crFill, RGB(255, 255, 255));
  EXPECT_EQ(t->GetFaceName(), "Arial");
  EXPECT_EQ(t->m_nJustification, 2);
  EXPECT_EQ(t->GetText(), " ");
  CString saved = c.SaveTemplateText();
  EXPECT_EQ(std::string((const char*)saved),
            "//WKGraph template output system V1.0\r\n\r\n" + line + "// End of template\r\n\r\n");
}

TEST(ChartTemplate, EveryWrittenComponentReadsBack) {
  WKGraph c;
  auto* bg = new WKGraphBackground;
  bg->m_style.m_nComponentStyle = 0x80000536u;  // resource image, stretched, shadow 3, border 6
  bg->SetImageName("SKY_1");
  c.AddComponent(bg);
  auto* angled = new WKGraphBackground;
  angled->m_style.m_nComponentStyle = 0x412;
  angled->SetFillColors(RGB(1, 2, 3), RGB(4, 5, 6));
  angled->SetShadeAngle(30);
  c.AddComponent(angled);
  auto* file = new WKGraphBackground;
  file->m_style.m_nComponentStyle = 0x600;
  file->SetImageName("/tmp/pictures/sky.bmp");
  c.AddComponent(file);
  auto* label = new WKGraphLabel;
  label->SetAnnotation(1, "first");
  label->SetAnnotation(2, "second text");
  label->SetAnchor(10, 20);
  label->m_nAnchorKind = 5;
  c.AddComponent(label);
  auto* block = new WKGraphLabelBlock;
  c.AddComponent(block);
  c.AddComponent(new WKGraphComponent);  // no keyword: not written, and nothing after it lost
  c.AddComponent(new WKGraphTitle);
  CString text = c.SaveTemplateText();

  RecordingChart back;
  Load(back, std::string((const char*)text));
  EXPECT_TRUE(back.unrecognised.empty());
  ASSERT_EQ(back.GetComponentList()->GetCount(), 6);
  EXPECT_EQ(static_cast<WKGraphComponent*>(back.FindComponent(0, -1))->m_style.m_nComponentStyle, 0x80000536u);
  auto* a = static_cast<WKGraphComponent*>(back.FindComponent(1, -1));
  EXPECT_EQ(a->m_style.m_dShadeAngle, 30.0);
  EXPECT_EQ(a->m_style.m_crFill2, RGB(4, 5, 6));
  EXPECT_EQ(static_cast<WKGraphComponent*>(back.FindComponent(2, -1))->m_style.m_strImage, "/tmp/pictures/sky.bmp");
  auto* l = static_cast<WKGraphLabel*>(back.FindComponent(0, WKG_TYPE_LABEL));
  EXPECT_EQ(l->GetAnnotationText(2), "second text");
  EXPECT_EQ(l->m_nAnchorKind, 5u);
  EXPECT_EQ(l->m_dAnchorY, 20.0);
  EXPECT_EQ(back.SaveTemplateText(), text);

  // LF-only line ends (a file written on Linux by hand) read the same.
  std::string lf((const char*)text);
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  RecordingChart again;
  Load(again, lf);
  EXPECT_EQ(again.GetComponentList()->GetCount(), 6);
}

TEST(ChartTemplate, BadLinesStopReadingAndKeepEarlierComponents) {
  quilex::dialogs::MessageBoxAnswerer answerer;
  const std::string good = "background 0 0 10 10 0 0 1 0 1 2 3 \r\n";
  struct Case {
    std::string bad;
    int unrecognised;  // lines handed to the hook
    size_t boxes;      // error box + "Syntax error in..>" box
  } cases[] = {
      {"rect 1 2 3\r\n", 1, 0},
      {"annotation 2 hello\r\n", 1, 0},
      {" //not a comment\r\n", 1, 0},
      {"0 0 10 10 0 0 0 0\r\n", 1, 0},
      {"averyveryveryveryveryverylongkeyword1 0\r\n", 1, 0},
      {"background 0 0 10\r\n", 0, 2},
      {"background 0 0 10 10 0 16 0 0\r\n", 0, 2},
      {"background 0 0 10 10 0 0 2 0 1 2 3\r\n", 0, 2},
      {"background 0 0 10 10 0 0 5 0 \"no end 1\r\n", 0, 2},
      {"background 0 0 10 10 0 0 6 0 sky.bmp 1\r\n", 0, 2},
      {"title 0 0 10 10 0 0 0 0 1 2 3 \"Arial\" 10\r\n", 0, 2},
      {"title 0 0 10 10 0 0 0 0 1 2 3 \"" + std::string(64, 'a') + " 10 0 1\r\n", 0, 2},
  };
  for (const Case& c : cases) {
    size_t before = answerer.Count();
    RecordingChart chart;
    Load(chart, "// comment\r\n\r\nsurface anything at all\r\n" + good + c.bad + good);
    EXPECT_EQ(chart.GetComponentList()->GetCount(), 1) << c.bad;
    EXPECT_EQ((int)chart.unrecognised.size(), c.unrecognised) << c.bad;
    EXPECT_EQ(answerer.Count() - before, c.boxes) << c.bad;
  }
  EXPECT_NE(answerer.Last().call.text.find("Syntax error in..>title"), std::string::npos);

  // A line of 300 characters (or 3000) is read whole.
  for (size_t length : {300, 3000}) {
    RecordingChart longLine;
    Load(longLine, good + "background 0 0 10 10 0 0 0 0" + std::string(length - 29, ' ') + "\r\n" + good);
    EXPECT_EQ(longLine.GetComponentList()->GetCount(), 3) << length;
    EXPECT_TRUE(longLine.unrecognised.empty()) << length;
  }
  // A template without a final line end reads its last line.
  RecordingChart noEnd;
  Load(noEnd, good + good.substr(0, good.size() - 2));
  EXPECT_EQ(noEnd.GetComponentList()->GetCount(), 2);
}

// A damaged line of a megabyte (texts of two-, three- and four-byte
// characters) shows its first few hundred characters in the "Syntax error"
// box, whole, not the megabyte.
TEST(ChartTemplate, TheErrorBoxShowsTheStartOfALongDamagedLine) {
  quilex::dialogs::MessageBoxAnswerer answerer;
  std::string garbage;
  while (garbage.size() < (1u << 20)) garbage += "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80x";  // a, euro, a face, x
  const std::string line = "title 0 0 10 10 0 0 0 0 1 2 3 \"" + garbage + " 10 0 1";
  RecordingChart chart;
  Load(chart, line + "\r\n");
  ASSERT_GE(answerer.Count(), 1u);
  const std::string shown = answerer.Last().call.text;
  const std::string head = "Syntax error in..>";
  ASSERT_EQ(shown.compare(0, head.size(), head), 0) << shown.substr(0, 100);
  const std::string part = shown.substr(head.size());
  EXPECT_LT(part.size(), 2000u);
  // the line's start, in whole characters: a few hundred of them
  size_t characters = 0;
  for (unsigned char c : part) characters += (c & 0xC0) != 0x80;
  EXPECT_GE(characters, 200u);
  EXPECT_LE(characters, 400u);
  size_t same = 0;
  while (same < part.size() && part[same] == line[same]) ++same;
  EXPECT_GT(same, 200u);
  // what follows the cut is no broken character
  const unsigned char next = (unsigned char)line[same];
  EXPECT_NE(next & 0xC0, 0x80) << "cut inside a character at " << same;
}

// A template is read from the program's resource of type "WKGRAPH_TEMPLATE"
// of that name, else from the file of that name; a file that cannot be read
// shows "WKGraph template not found" with the stop icon and leaves the chart
// as it was.
TEST(ChartTemplate, LoadsFromAResourceOrAFileAndReportsAMissingOne) {
  quilex::dialogs::MessageBoxAnswerer answerer;
  static const char kText[] = "title 0 0 100 10 3 0 1 0 255 255 255 0 0 0 \"Arial\" 10 0 2 \r\n";
  static const quilex::ResourceRecord record{0,
                                             "WKGRAPH_TEMPLATE",
                                             0,
                                             "CHART_TEST_TEMPLATE",
                                             0,
                                             reinterpret_cast<const unsigned char*>(kText),
                                             sizeof kText - 1};
  ASSERT_TRUE(quilex::RegisterResources(&record, 1, nullptr, 0, "template test"));
  WKGraph fromResource;
  fromResource.LoadChartTemplate("CHART_TEST_TEMPLATE");
  EXPECT_EQ(fromResource.GetComponentList()->GetCount(), 1);
  EXPECT_NE(fromResource.FindComponent(0, WKG_TYPE_TITLE), nullptr);

  std::string folder = quilex::MakeTempFolder("chart-template");
  ASSERT_FALSE(folder.empty());
  std::string path = folder + "/two.tpl";
  {
    std::ofstream out(path, std::ios::binary);
    out << "//WKGraph template output system V1.0\r\n\r\nbackground 0 0 10 10 0 0 1 0 1 2 3 \r\n" << kText;
  }
  WKGraph fromFile;
  fromFile.LoadChartTemplate(path.c_str());
  ASSERT_EQ(fromFile.GetComponentList()->GetCount(), 2);
  EXPECT_EQ(static_cast<WKGraphComponent*>(fromFile.GetComponentList()->GetHead())->GetTypeId(), WKG_TYPE_BACKGROUND);
  EXPECT_EQ(answerer.Count(), 0u);

  fromFile.LoadChartTemplate((folder + "/missing.tpl").c_str());
  ASSERT_EQ(answerer.Count(), 1u);
  EXPECT_EQ(answerer.Last().call.text, "WKGraph template not found");
  EXPECT_EQ(answerer.Last().call.type & MB_ICONMASK, (UINT)MB_ICONERROR);
  EXPECT_EQ(fromFile.GetComponentList()->GetCount(), 2);
  fromFile.LoadChartTemplate(folder.c_str());  // a folder is no template either
  EXPECT_EQ(answerer.Count(), 2u);
  EXPECT_EQ(fromFile.GetComponentList()->GetCount(), 2);
  std::remove(path.c_str());
  ::rmdir(folder.c_str());
}

// A template name that is not a regular file within the reader's bound (a
// FIFO nobody writes to, a device, a folder, a file past the bound) shows
// "WKGraph template not found" at once and builds nothing.
TEST(ChartTemplate, NamesThatAreNoRegularFilesShowTheBoxAtOnce) {
  using quilex::testing::NamedFileKind;
  const std::string folder = quilex::MakeTempFolder("chart-template");
  ASSERT_FALSE(folder.empty());
  const auto cases = quilex::testing::MakeNamedFileCases(folder, WKGraph::kMaxTemplateBytes,
                                                         "background 0 0 10 10 0 0 1 0 1 2 3 \r\n", ".wgt");
  quilex::testing::ExpectEachNamedFile(cases, [](const quilex::testing::NamedFileCase& c) {
    quilex::dialogs::MessageBoxAnswerer answerer;
    WKGraph chart;
    chart.LoadChartTemplate(c.path.c_str());
    const int built = chart.GetComponentList()->GetCount();
    if (c.regular()) return answerer.Count() == 0 && built == (c.kind == NamedFileKind::Good ? 1 : 0);
    return answerer.Count() == 1 && answerer.Last().call.text == "WKGraph template not found" && built == 0;
  });
  std::system(("rm -rf " + folder).c_str());
}

TEST(ChartTemplate, LabelsInsideABlockAndAnnotations) {
  RecordingChart c;
  Load(c,
       "labelblock 0 0 -1 -1 0 0 0 0 0 0 0 \"Arial\" 10 0 0  1 2 1 0 0 1 1\r\n"
       "label 0 0 -1 -1 0 0 0 0 0 0 0 \"Arial\" 10 0 0  5 6 1 0 0 1 1\r\n"
       "annotation 1 in the block\r\n"
       "endblock\r\n"
       "label 0 0 -1 -1 0 0 0 0 0 0 0 \"Arial\" 10 0 0  5 6 1 0 0 1 1\r\n"
       "annotation 1 first\r\n"
       "annotation 7 second\r\n");
  auto* block = static_cast<WKGraphLabelBlock*>(c.FindComponent(0, WKG_TYPE_LABELBLOCK));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetLabelCount(), 1);
  EXPECT_EQ(block->GetLabel(0)->GetAnnotationText(1), "in the block");
  auto* alone = static_cast<WKGraphLabel*>(c.FindComponent(0, WKG_TYPE_LABEL));
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->m_bMember, 0);  // no open block: stand-alone
  EXPECT_EQ(block->m_bMember, 0);  // a block is never a member, whatever its line says
  EXPECT_EQ(alone->GetAnnotationText(7), "second");

  // An annotation that fills a whole line without a blank after its code
  // keeps only what its written line can hold, so it saves and reads back
  // unchanged.
  RecordingChart longText;
  Load(longText, "label 0 0 -1 -1 0 0 0 0 0 0 0 \"Arial\" 10 0 0  5 6 1 0 0 1 1\r\nannotation 2" +
                     std::string(242, 'x') + "\r\n");
  auto* l = static_cast<WKGraphLabel*>(longText.FindComponent(0, WKG_TYPE_LABEL));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetAnnotationText(2), CString(std::string(241, 'x').c_str()));
  CString saved = longText.SaveTemplateText();
  WKGraph again;
  again.LoadTemplateText(saved, (size_t)saved.GetLength());
  EXPECT_EQ(again.SaveTemplateText(), saved);
}

// Label texts that no template line can carry as they are (a line break,
// more than a line holds) are written as the reader takes them back, and
// the components after them are kept.
TEST(ChartTemplate, LabelTextsAreWrittenAsTheyReadBack) {
  const std::string longText(300, 'x');
  std::string accents;
  while (accents.size() < 300) accents += "\xC3\xA9";  // two bytes a character
  std::string marks;
  while (marks.size() < 300) marks += "e\u0301";  // a letter and its accent, three bytes
  // (text, what reads back)
  const struct {
    std::string text, back;
  } cases[] = {
      {"Spikes\nper second", "Spikes per second"},
      {"two\r\nlines\rand\n\nmore", "two lines and  more"},
      {longText, longText.substr(0, 254 - std::strlen("annotation 1 "))},
      {accents, accents.substr(0, 240)},  // whole characters only
      {marks, marks.substr(0, 240)},      // no letter without its accent
      {"  two leading blanks", "  two leading blanks"},
      {"\tand a tab", "\tand a tab"},
  };
  for (const auto& c : cases) {
    WKGraph chart;
    auto* label = new WKGraphLabel;
    label->SetAnnotation(1, c.text.c_str());
    chart.AddComponent(label);
    auto* after = new WKGraphLabel;
    after->SetAnnotation(1, "after");
    chart.AddComponent(after);
    chart.AddComponent(new WKGraphTitle);
    const CString text = chart.SaveTemplateText();

    RecordingChart back;
    Load(back, std::string((const char*)text));
    EXPECT_TRUE(back.unrecognised.empty()) << c.text;
    ASSERT_EQ(back.GetComponentList()->GetCount(), 3) << c.text;
    EXPECT_EQ(std::string(static_cast<WKGraphLabel*>(back.FindComponent(0, WKG_TYPE_LABEL))->GetAnnotationText(1)),
              c.back);
    EXPECT_EQ(static_cast<WKGraphLabel*>(back.FindComponent(1, WKG_TYPE_LABEL))->GetAnnotationText(1), "after");
    EXPECT_NE(back.FindComponent(0, WKG_TYPE_TITLE), nullptr);
    EXPECT_EQ(back.SaveTemplateText(), text);
  }
}

// Every face name, resource image name and image path the writer writes
// reads back whole (UTF-8, parentheses, blanks, long names and paths), and
// the components after it stay.
TEST(ChartTemplate, NamesAndPathsOfEveryKindReadBack) {
  const std::string longPath = "pictures/" + std::string(280, 'p') + "/sky.jpg";
  const struct {
    const char* what;
    std::function<WKGraphComponent*()> make;
    std::function<std::string(WKGraphComponent*)> name;
  } cases[] = {
      {"face with an umlaut", [] { return Title("L\xC3\xBCxi Sans"); }, Face},
      {"face with parentheses", [] { return Title("Font (Bold)"); }, Face},
      {"face of 70 characters", [] { return Title(std::string(70, 'F')); }, Face},
      {"face of CJK characters",
       [] { return Title("\xE6\x96\x87\xE6\xB3\x89\xE9\xA9\xBF \xE5\xBE\xAE\xE7\xB1\xB3\xE9\xBB\x91"); }, Face},
      {"resource image with a slash", [] { return Image(0x500, "res/SHADE.bmp"); }, ImageOf},
      {"resource image of 40 characters", [] { return Image(0x500, std::string(40, 'r')); }, ImageOf},
      {"image file in an accented folder", [] { return Image(0x600, "pictures/Im\xC3\xA1genes/fondo.jpg"); }, ImageOf},
      {"image file with blanks and parentheses", [] { return Image(0x600, "pictures/my photo (1).jpg"); }, ImageOf},
      {"image file of a long path", [&] { return Image(0x600, longPath); }, ImageOf},
      {"text panel faces", [] { return Panel("L\xC3\xBCxi Sans", std::string(70, 'T')); },
       [](WKGraphComponent* c) {
         auto* p = static_cast<WKGTextPanel*>(c);
         return std::string(p->GetBodyFace()) + "|" + std::string(p->GetTitleFace());
       }},
  };
  for (const auto& c : cases) {
    WKGraph chart;
    WKGraphComponent* first = c.make();
    const std::string name = c.name(first);
    chart.AddComponent(first);
    chart.AddComponent(new WKGraphBackground);
    const CString text = chart.SaveTemplateText();
    RecordingChart back;
    Load(back, std::string((const char*)text));
    EXPECT_TRUE(back.unrecognised.empty()) << c.what;
    ASSERT_EQ(back.GetComponentList()->GetCount(), 2) << c.what << "\n" << (const char*)text;
    EXPECT_EQ(c.name(static_cast<WKGraphComponent*>(back.GetComponentList()->GetHead())), name) << c.what;
    EXPECT_EQ(back.SaveTemplateText(), text) << c.what;
  }
}

// A name with quotes, backslashes and the other marks of a line's syntax
// reads back as it was (a quote is written doubled), whatever stands
// around it on the line, and saving again gives the same text; files
// written before, with their names between plain quotes, read as they did.
TEST(ChartTemplate, NamesWithQuotesAndMarksReadBackUnchanged) {
  const std::string names[] = {
      "The \"Best\" Font",
      "\"",
      "\"\"",
      "ends with a quote\"",
      "\" 10 0 2 ",
      "it's",
      "C:\\pictures\\\"sky\".bmp",
      "\\\\server\\share\\",
      ")(;,&",
      "  blanks around  ",
      "\ttab\t",
      "\xF0\x9F\x8C\x8A wave \xE2\x82\xAC",
      "bad \xC3 utf \xFF\xFE",
      std::string(65536, 'x') + "\"",
  };
  for (const std::string& name : names) {
    for (unsigned fill : {0x500u, 0x600u}) {
      WKGraph chart;
      chart.AddComponent(Title(name));
      chart.AddComponent(Image(fill, name));
      chart.AddComponent(Panel(name, "\"" + name));
      chart.AddComponent(new WKGraphBackground);
      const CString text = chart.SaveTemplateText();
      RecordingChart back;
      Load(back, std::string((const char*)text));
      const std::string shown = name.substr(0, 40);
      EXPECT_TRUE(back.unrecognised.empty()) << shown;
      ASSERT_EQ(back.GetComponentList()->GetCount(), 4) << shown;
      CObList* list = back.GetComponentList();
      POSITION pos = list->GetHeadPosition();
      EXPECT_EQ(Face(static_cast<WKGraphComponent*>(list->GetNext(pos))), name) << shown;
      EXPECT_EQ(ImageOf(static_cast<WKGraphComponent*>(list->GetNext(pos))), name) << shown;
      auto* panel = static_cast<WKGTextPanel*>(list->GetNext(pos));
      EXPECT_EQ(std::string(panel->GetBodyFace()), name) << shown;
      EXPECT_EQ(std::string(panel->GetTitleFace()), "\"" + name) << shown;
      EXPECT_EQ(back.SaveTemplateText(), text) << shown;
    }
  }
  // as written before: plain quotes around the name, an apostrophe for a quote
  RecordingChart old;
  Load(old,
       "title 0 0 10 10 0 0 0 0 1 2 3 \"The 'Best' Font\" 10 0 1\r\n"
       "background 0 0 10 10 0 0 6 0 \"C:\\pictures\\sky.bmp\" 1\r\n"
       "title 0 0 10 10 0 0 0 0 1 2 3 \"\" 10 0 1\r\n");
  ASSERT_EQ(old.GetComponentList()->GetCount(), 3);
  CObList* list = old.GetComponentList();
  POSITION pos = list->GetHeadPosition();
  EXPECT_EQ(Face(static_cast<WKGraphComponent*>(list->GetNext(pos))), "The 'Best' Font");
  EXPECT_EQ(ImageOf(static_cast<WKGraphComponent*>(list->GetNext(pos))), "C:\\pictures\\sky.bmp");
  EXPECT_EQ(Face(static_cast<WKGraphComponent*>(list->GetNext(pos))), "");
}

// A legend's key size of any magnitude is written whole, so the legend
// line reads back and the components after it stay.
TEST(ChartTemplate, LegendKeySizesOfAnyMagnitudeReadBack) {
  for (double size : {1e300, -1e300, -0.0, 0.5, HUGE_VAL, std::nan("")}) {
    WKGraph chart;
    auto* legend = new WKGraphLegend;
    legend->SetKeySize(size);
    chart.AddComponent(legend);
    chart.AddComponent(new WKGraphBackground);
    const CString text = chart.SaveTemplateText();
    RecordingChart back;
    Load(back, std::string((const char*)text));
    EXPECT_TRUE(back.unrecognised.empty()) << size;
    ASSERT_EQ(back.GetComponentList()->GetCount(), 2) << size << "\n" << (const char*)text;
    EXPECT_EQ(back.SaveTemplateText(), text) << size;
  }
}

TEST(ChartFactory, BuildsKnownKindsOnly) {
  WKGraph c;
  RECT r{1, 2, 30, 40};
  EXPECT_EQ(c.CreateComponent(12345, 0, &r, 1, 0x10, 0x100, 0, 0), nullptr);
  EXPECT_EQ(c.GetComponentList()->GetCount(), 0);
  WKGraphComponent* t = c.CreateComponent(WKG_TYPE_TITLE, 3, &r, 1, 0x10, 0x300, 0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->IsKindOf(RUNTIME_CLASS(WKGraphTitle)));
  EXPECT_EQ(t->m_style.m_nComponentStyle & 0xFFF, 0x311u);
  EXPECT_EQ(t->GetRect()->m_nMeasurement, 3);
  EXPECT_EQ(t->GetGraph(), &c);
  WKGRegisterComponentBuilder(WKG_TYPE_COMPOUNDDISPLAY,
                              [](unsigned, unsigned) -> WKGraphComponent* { return new WKGraphLabelBlock; });
  EXPECT_NE(c.CreateComponent(WKG_TYPE_COMPOUNDDISPLAY, 0, &r, 0, 0, 0, 0, 0), nullptr);
  WKGRegisterComponentBuilder(WKG_TYPE_COMPOUNDDISPLAY, nullptr);
}
// Rectangles and shade angles of any magnitude, and those that are not
// numbers, are written so that they read back: the component and those
// after it stay, and the text saved again reads back to itself.
TEST(ChartTemplate, RectanglesAndShadeAnglesOfAnyMagnitudeReadBack) {
  for (double v : {1e308, -1e308, 1e39, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    WKGraph chart;
    auto* title = new WKGraphTitle;
    title->SetRect(v, -v, v, 1.0);
    chart.AddComponent(title);
    auto* shaded = new WKGraphBackground;
    shaded->m_style.m_nComponentStyle = 0x400;
    shaded->m_style.m_dShadeAngle = v;
    chart.AddComponent(shaded);
    chart.AddComponent(new WKGraphBackground);
    RecordingChart back;
    Load(back, std::string((const char*)chart.SaveTemplateText()));
    EXPECT_TRUE(back.unrecognised.empty()) << v;
    ASSERT_EQ(back.GetComponentList()->GetCount(), 3) << v << "\n" << (const char*)chart.SaveTemplateText();
    const CString again = back.SaveTemplateText();
    RecordingChart third;
    Load(third, std::string((const char*)again));
    EXPECT_EQ(third.SaveTemplateText(), again) << v;
  }
}
