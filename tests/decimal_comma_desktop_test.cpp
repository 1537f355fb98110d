// The programs on a desktop whose language writes a decimal comma: the GTK
// backend, started under a virtual X server in German (a locale built here
// with localedef into a folder of the test's own, found through LOCPATH),
// leaves the C library's numbers in C notation, so every number that a file,
// a store, a formula or a fixed text holds comes out as it does in the C
// locale; GTK itself keeps the user's language for its dialogs' texts and its
// input method.
#include "kmb2_fixture.h"

#include <chart/wkgpolygon.h>
#include <chart/wkgraph.h>
#include <chart/wkgtitle.h>
#include <grid/gxctrl.h>
#include <grid/gxformula.h>
#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstate.h>
#include <grid/gxwnd.h>
#include <jorn/JornFile.h>
#include <platform/backend.h>
#include <platform/core.h>
#include <platform/locale.h>
#include <platform/offscreen.h>
#include <platform/tempdir.h>
#include <platform/testing/session.h>
#include <platform/testing/xvfb.h>
#include <sorvane/sorvane_doc.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// German (Germany) built with localedef, a virtual X server, and the GTK
// backend started there with LC_ALL=de_DE.UTF-8.  Any missing piece fails.
class GermanDesktop {
 public:
  // Empty when the backend runs; else what is missing.
  std::string Start() {
    folder_ = quilex::MakeTempFolder("decimal-comma");
    if (folder_.empty()) return "no temporary folder";
    const std::string locale = folder_ + "/de_DE.UTF-8";
    const std::string cmd = "localedef -c -i de_DE -f UTF-8 " + locale + " >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    if (!std::ifstream(locale + "/LC_NUMERIC"))
      return "localedef could not build de_DE.UTF-8 (" + std::to_string(rc) + "; scripts/setup installs it)";
    setenv("LOCPATH", folder_.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    if (!display_.Start()) return "no virtual X server (Xvfb) could start";
    setenv("DISPLAY", display_.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QUILEX_BACKEND");
    const std::string name = quilex::backend::Start().Name();
    if (name != "gtk") return "the backend started is " + name;
    return "";
  }
  ~GermanDesktop() {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  quilex::testing::VirtualDisplay display_;
};

class DecimalCommaDesktop : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    const std::string missing = desktop_.Start();
    ASSERT_EQ(missing, "");
  }
  GermanDesktop desktop_;
};

TEST_F(DecimalCommaDesktop, TheCLibraryKeepsCNotationAndGtkTheUsersLanguage) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g %.2f", 12.5, 2.5);
  EXPECT_STREQ(buf, "12.5 2.50");
  EXPECT_EQ(std::strtod("12.5", nullptr), 12.5);
  EXPECT_EQ(std::atof("-0.25"), -0.25);
  CString s;
  s.Format("%.3f", 1.005);
  EXPECT_EQ(s.str(), "1.005");
  // GTK's own texts and characters stay German
  EXPECT_EQ(std::string(setlocale(LC_MESSAGES, nullptr)), "de_DE.UTF-8");
  EXPECT_EQ(std::string(setlocale(LC_CTYPE, nullptr)), "de_DE.UTF-8");
  EXPECT_STRNE(g_dgettext("gtk30", "_Cancel"), "_Cancel");
  // the user's notation where the locale calls show it
  char decimal[8] = "";
  GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal);
  EXPECT_STREQ(decimal, ",");
}

TEST_F(DecimalCommaDesktop, ASorvaneConfigurationKeepsItsFractionsByteForByte) {
  quilex::sorvane::SorvaneDocCore doc;
  doc.m_dStatRecalculationInterval = 12.5;
  const std::string first = desktop_.folder() + "/first.sva", second = desktop_.folder() + "/second.sva";
  std::string error;
  ASSERT_TRUE(doc.SaveConfiguration(first, error)) << error;
  EXPECT_NE(ReadAll(first).find("12.50"), std::string::npos);
  quilex::sorvane::SorvaneDocCore loaded;
  ASSERT_TRUE(loaded.LoadConfiguration(first, error)) << error;
  EXPECT_EQ(loaded.m_dStatRecalculationInterval, 12.5);
  ASSERT_TRUE(loaded.SaveConfiguration(second, error)) << error;
  EXPECT_EQ(ReadAll(second), ReadAll(first));
}

TEST_F(DecimalCommaDesktop, FormulasComputeAndArchiveTheirFractions) {
  const int a = GXCreateSheet(), b = GXCreateSheet();
  GXSetNumber(a, 1, 0, 2);
  ASSERT_TRUE(GXSetFormula(a, 1, 1, "=1.5*2"));
  ASSERT_TRUE(GXSetFormula(a, 1, 2, "=A1*4+0.5"));
  ASSERT_TRUE(GXSetFormula(a, 1, 3, "=A1+0.25"));
  GXForceRecalc(a);
  EXPECT_EQ(GXCellValueText(a, GXFindCell(a, 1, 1)), "3");
  EXPECT_EQ(GXCellValueText(a, GXFindCell(a, 1, 2)), "8.5");
  EXPECT_EQ(GXCellValueText(a, GXFindCell(a, 1, 3)), "2.25");
  EXPECT_EQ(GXUnparse(a, GXFindCell(a, 1, 2)->formula), "=A1*4+0.5");
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    GXSerializeEngine(ar, a);
  }
  f.SeekToBegin();
  {
    CArchive ar(&f, CArchive::load);
    GXSerializeEngine(ar, b);
  }
  EXPECT_EQ(GXUnparse(b, GXFindCell(b, 1, 2)->formula), "=A1*4+0.5");
  GXForceRecalc(b);
  EXPECT_EQ(GXCellValueText(b, GXFindCell(b, 1, 2)), "8.5");
  GXDeleteSheet(a);
  GXDeleteSheet(b);
}

TEST_F(DecimalCommaDesktop, ChartTemplatesAndPolygonsKeepTheirFractions) {
  const std::string line = "title 0 0 100 12.5 3 0 1 0 255 255 255 0 0 0 \"Arial\" 10 0 2 \r\n";
  WKGraph c;
  c.LoadTemplateText(line.data(), line.size());
  auto* t = static_cast<WKGraphTitle*>(c.FindComponent(0, WKG_TYPE_TITLE));
  ASSERT_NE(t, nullptr) << "the template was refused";
  EXPECT_EQ(t->GetRect()->m_dBottom, 12.5);
  EXPECT_EQ(std::string((const char*)c.SaveTemplateText()),
            "//WKGraph template output system V1.0\r\n\r\n" + line + "// End of template\r\n\r\n");

  const std::string polygon = "2 0.5 1.5 -2.25 3.75";
  WKGCompiledPolygon p;
  ASSERT_TRUE(WKGParsePolygonText(polygon.data(), polygon.size(), p));
  ASSERT_EQ(p.GetPointCount(), 2);
  auto* first = static_cast<WKGCoordinate*>(p.m_coordinates.GetHead());
  auto* last = static_cast<WKGCoordinate*>(p.m_coordinates.GetTail());
  EXPECT_EQ(first->GetX(), 0.5f);
  EXPECT_EQ(first->GetY(), 1.5f);
  EXPECT_EQ(last->GetX(), -2.25f);
  EXPECT_EQ(last->GetY(), 3.75f);
}

// Typed in the user's notation into a formula sheet's edit cell, a number is
// stored as that number; a number given to edit (F2) and entered again stays
// the same number (1.234 is no 1234 where "." groups thousands).
TEST_F(DecimalCommaDesktop, ANumberTypedOrEditedInAnEditCellIsStoredAsTheNumber) {
  GXResetLibraryState();
  InitGridLibrary();
  {
    CWnd frame;
    frame.CreateEx(0, AfxRegisterWndClass(0), "grid", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr);
    CGXGridWnd grid;
    grid.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &frame, 1);
    grid.Initialize();
    auto* sheet = new CGXFormulaSheet;
    grid.GetParam()->SetData(sheet, TRUE);
    grid.SetRowCount(4, 0);
    grid.SetColCount(3, 0);
    sheet->SetExpressionRowCol(1, 2, "=A1*2");
    grid.SetFocus();
    ASSERT_TRUE(grid.SetCurrentCell(1, 1));
    quilex::offscreen::Type("12,5");
    quilex::offscreen::Press(VK_RETURN);
    EXPECT_EQ(grid.GetValueRowCol(1, 1).str(), "12.5");
    EXPECT_EQ(GXCellValueText(sheet->GetSheetHandle(), GXFindCell(sheet->GetSheetHandle(), 1, 1)), "25");
    for (double value : {12.5, 1.234}) {
      ASSERT_TRUE(sheet->SetNumberRowCol(1, 1, value));
      ASSERT_TRUE(grid.SetCurrentCell(1, 1));
      quilex::offscreen::Press(VK_F2);
      quilex::offscreen::Press(VK_END);
      quilex::offscreen::Type("0");
      quilex::offscreen::Press(VK_BACK);
      quilex::offscreen::Press(VK_RETURN);
      double back = 0;
      sheet->GetNumberRowCol(1, 1, &back);
      EXPECT_EQ(back, value);
      CString expression;  // to edit in the desktop's notation, as the sheet reads it
      sheet->GetExpressionRowCol(1, 1, expression);
      EXPECT_EQ(expression, GXUserNotation(GXNumberText(value).c_str())) << value;
    }
    grid.DestroyWindow();
    frame.DestroyWindow();
  }
  GXResetLibraryState();
}

TEST_F(DecimalCommaDesktop, JornsSaveTimeIsInTheFixedEnglishForm) {
  const std::string text = quilex::jorn::JrnTimeText();
  EXPECT_EQ(text.size(), 24u) << text;
  EXPECT_TRUE(std::regex_match(text, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                                "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
      << text;
}

class DecimalCommaKmb2 : public kmb2test::Kmb2Test {
 protected:
  void SetUp() override {
    Kmb2Test::SetUp();
    const std::string missing = desktop_.Start();
    ASSERT_EQ(missing, "");
  }
  GermanDesktop desktop_;
};

TEST_F(DecimalCommaKmb2, TheFirmwareVersionKeepsItsPoint) {
  auto port = ReadyPort();
  cfg().firmware = quilex::nisim::Firmware::Older;
  cfg().version[0] = 1;
  cfg().version[1] = 5;
  ASSERT_TRUE(port->RunSimpleCommand(3));
  EXPECT_EQ(port->GetVersionString(3).str(), "1.005");
}

}  // namespace
