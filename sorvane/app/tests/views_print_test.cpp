// Printing the views to PDF: a chart view, an activity strip and a table
// print from the print command; the views that freeze while printing are
// free again afterwards.
#include "views_fixture.h"

#include "BarViews.h"
#include "ChartViews.h"
#include "ZylGridView.h"

#include <platform/commdlg.h>
#include <platform/printing.h>

#include <cstdio>
#include <sys/stat.h>

namespace quilex::sorvane::views::testing {
namespace {

namespace qd = quilex::dialogs;

class Printing : public ViewsTest {
 protected:
  // Prints the view through its frame's print command into a PDF file;
  // returns the file's size (0: nothing written).
  long Print(CView* view, const std::string& name) {
    const std::string pdf = temp_dir() + "/" + name + ".pdf";
    qd::CommonDialogHooks hooks;
    hooks.print = [](PRINTDLG&) { return TRUE; };
    hooks.file = [pdf](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
      qd::FileDialogChoice c;
      c.paths.push_back(pdf);
      return c;
    };
    qd::ScopedCommonDialogHooks user(hooks);
    view->GetParentFrame()->SetActiveView(view);
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    quilex::offscreen::Pump();
    struct stat st {};
    return ::stat(pdf.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
  }
  static int Pages(const std::string& pdf) {
    std::string out;
    if (FILE* p = ::popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r")) {
      char buf[256];
      while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      ::pclose(p);
    }
    size_t at = out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
  }
};

TEST_F(Printing, ChartGridAndTableViewsPrintToPdf) {
  Replay(4);
  m_engine.SetSelectedEvent(0);
  m_engine.SetSelectedUnit(1);
  auto* chart = Open<CPEHView>(RUNTIME_CLASS(CPEHView), 420, 400);
  Hint(9);
  Hint(8);
  Hint(2);
  EXPECT_GT(Print(chart, "peh"), 0);
  EXPECT_EQ(Pages(temp_dir() + "/peh.pdf"), 1);
  EXPECT_FALSE(chart->m_bFrozen);  // printing froze it only while it printed
  auto* bars = Open<CEventBarView>(RUNTIME_CLASS(CEventBarView), 500, 150);
  Hint(3);
  EXPECT_GT(Print(bars, "bars"), 0);
  EXPECT_FALSE(bars->m_bHeld);
  auto* table = Open<CTCNumerView>(RUNTIME_CLASS(CTCNumerView), 420, 200);
  Hint(3);
  EXPECT_GT(Print(table, "table"), 0);
  EXPECT_GE(Pages(temp_dir() + "/table.pdf"), 1);
}

}  // namespace
}  // namespace quilex::sorvane::views::testing
