// A grid file with stored numbers of any value: sizes, counts, modes, fonts
// and ranges over the whole range of their type read, or are refused, and
// the grid then opens, paints and answers keys at the cost of what its
// window shows.
#include "fixture.h"

#include "../fuzz/grid_file.h"

#include <grid/gxpools.h>

#include <platform/gdisurface.h>
#include <platform/msgbox.h>
#include <platform/testing/failedopen.h>
#include <platform/testing/storedvalues.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using StoredValuesTest = FeatureTest;

using gridfile::FillAsAUsersGrid;
using gridfile::kStoredNumbers;
using gridfile::Read;
using gridfile::Store;

}  // namespace

// A grid file (the parameter object with its cells, styles and properties)
// holding numbers over the whole range of their type (none, negative, the
// ends of every integer, 1e+-308, NaN), set as members or written over
// fields of its archive in generated places: each reads or is refused, and a
// grid that took it opens, paints, moves to its ends and back and paints
// again, measuring no more rows and columns than a window shows and laying
// out no more text than it shows (fixed seeds; a seed names its case).
TEST_F(StoredValuesTest, AGridFileOfAnyStoredNumbersCostsWhatIsShown) {
  EnableGridDocSerialize();
  std::vector<uint8_t> stored;
  {
    CGXGridCore* g = MakeGrid(300, 8);
    FillAsAUsersGrid(g);
    stored = Store(g->GetParam());
    DropGrid();
  }
  // seeds 1..80, and those that once found a fault
  std::vector<unsigned> seeds{319};
  for (unsigned seed = 1; seed <= 80; ++seed) seeds.push_back(seed);
  for (unsigned seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const int count = 1 + (int)quilex::testing::Pick(rng, 4);
    std::vector<uint8_t> bytes;
    if (seed % 4) {
      CGXGridParam* p = Read(stored);
      ASSERT_NE(p, nullptr);
      for (int k = 0; k < count; ++k) {
        const uint32_t v =
            quilex::testing::ExtremeDWords()[quilex::testing::Pick(rng, quilex::testing::ExtremeDWords().size())];
        kStoredNumbers[quilex::testing::Pick(rng, std::size(kStoredNumbers))](*p, v);
      }
      bytes = Store(p);
      delete p;
    } else {
      bytes = quilex::testing::WithExtremeFields(stored, rng, count);
    }
    CGXGridParam* param = Read(bytes);
    if (!param) continue;  // refused
    auto* g = static_cast<MeasuringGridWnd*>(GridTest::MakeGrid(1, 1, 640, 480, new MeasuringGridWnd));
    const unsigned long long laid = quilex::TextBytesLaidOut();
    g->measured = 0;
    g->SetParam(param, TRUE);
    g->Initialize();
    g->Redraw(GX_UPDATENOW);
    g->SetFocus();
    PressKeys("Down Right Next Ctrl+End Up Left Prior Ctrl+Home");
    g->Redraw(GX_UPDATENOW);
    EXPECT_LT(g->measured, 200000);
    EXPECT_LT(quilex::TextBytesLaidOut() - laid, 4u << 20);
    DropGrid();
  }
}

namespace {

// A grid file whose pool of delayed ranges holds, where a range belongs, an
// object the file holds elsewhere (it is written as a reference to that
// object) or an object of another class.
std::vector<uint8_t> WithForeignRange(CGXGridParam* p, CObject* foreign) {
  auto* pool = static_cast<CGXDelayedRangePool*>(p->m_pDelayedMergePool);
  pool->m_ranges.Add(foreign);
  std::vector<uint8_t> bytes = Store(p);
  pool->m_ranges.RemoveAt(pool->m_ranges.GetUpperBound());
  return bytes;
}

}  // namespace

// A damaged grid file may name, where a pool's range belongs, any object
// read before it (a style of the cells, a range of another pool, the
// parameter object itself) or an object of another class: the file is
// refused, and nothing the rest of the file made is deleted by the reader
// that refuses it (the sanitizers see every object deleted once).
TEST_F(StoredValuesTest, AnObjectWhereAPoolsRangeBelongsIsRefused) {
  EnableGridDocSerialize();
  CGXGridCore* g = MakeGrid(300, 8);
  FillAsAUsersGrid(g);
  CGXGridParam* p = g->GetParam();
  ASSERT_NE(p->m_pDelayedMergePool, nullptr);
  auto* floats = static_cast<CGXDelayedRangePool*>(p->m_pDelayedFloatPool);
  ASSERT_TRUE(floats && floats->GetCount() > 0);
  const CGXStylePtrArray* row = p->GetData()->CellStyles().GetRow(3);
  ASSERT_TRUE(row && row->GetStyle(2));
  CGXStyle own;
  const struct {
    const char* what;
    CObject* foreign;
  } cases[] = {
      {"a style of the cells", row->GetStyle(2)}, {"a range of the floating cells' pool", floats->GetAt(0)},
      {"the floating cells' pool", floats},       {"the parameter object", p},
      {"the styles table", p->GetStylesMap()},    {"an object of another class", &own},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGXGridParam* read = Read(WithForeignRange(p, c.foreign));
    EXPECT_EQ(read, nullptr);
    delete read;
  }
  // the same file without the foreign object reads whole
  CGXGridParam* read = Read(Store(p));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(static_cast<CGXDelayedRangePool*>(read->m_pDelayedFloatPool)->GetCount(), floats->GetCount());
  delete read;
}

namespace {

// A program's document that keeps its grid in its file: its views show the
// document's parameter object, and a file read replaces what that object
// holds (a file refused changes nothing).
class CGridFileDoc : public CDocument {
  DECLARE_DYNCREATE(CGridFileDoc)
 public:
  ~CGridFileDoc() override { delete m_pParam; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteObject(m_pParam);
      return;
    }
    std::unique_ptr<CObject> read(ar.ReadObject(RUNTIME_CLASS(CGXGridParam)));
    *m_pParam = *static_cast<CGXGridParam*>(read.get());
  }
  CGXGridParam* m_pParam = new CGXGridParam;
};
IMPLEMENT_DYNCREATE(CGridFileDoc, CDocument)

class CGridFileView : public CGXGridView {
  DECLARE_DYNCREATE(CGridFileView)
 public:
  void OnInitialUpdate() override {
    SetParam(static_cast<CGridFileDoc*>(GetDocument())->m_pParam, FALSE);
    CGXGridView::OnInitialUpdate();
  }
  void OnUpdate(CView*, LPARAM, CObject*) override { Redraw(GX_INVALIDATE); }
};
IMPLEMENT_DYNCREATE(CGridFileView, CGXGridView)

}  // namespace

// File > Open of a damaged grid file in a program that keeps its grid in a
// document: the user is told the file's name, the program goes on with the
// grid it had open (its cells, its file name, its unsaved changes), paints
// it, and Save writes the grid's own file.
TEST_F(StoredValuesTest, ADamagedGridFileIsNamedAndTheOpenGridStays) {
  EnableGridDocSerialize();
  std::vector<uint8_t> stored, foreign;
  {
    CGXGridCore* g = MakeGrid(300, 8);
    FillAsAUsersGrid(g);
    stored = Store(g->GetParam());
    CGXGridParam* p = g->GetParam();
    foreign = WithForeignRange(p, p->GetData()->CellStyles().GetRow(3)->GetStyle(2));
    DropGrid();
  }
  const std::string dir = temp_dir();
  const std::string own = dir + "/own.grid";
  std::ofstream(own, std::ios::binary).write((const char*)stored.data(), std::streamsize(stored.size()));
  std::vector<quilex::testing::FailedOpenCase> cases = quilex::testing::MakeFailedOpenCases(dir, ".grid", "cells\n");
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } damaged[] = {
      {"a pool of ranges holding a style of the cells", foreign},
      {"a file cut short", std::vector<uint8_t>(stored.begin(), stored.begin() + std::ptrdiff_t(stored.size() / 2))},
  };
  for (const auto& d : damaged) {
    cases.push_back(
        {d.what, quilex::testing::FailedOpenKind::OtherKind, dir + "/" + std::to_string(cases.size()) + ".grid"});
    std::ofstream(cases.back().path, std::ios::binary)
        .write((const char*)d.bytes.data(), std::streamsize(d.bytes.size()));
  }
  auto* app = new CWinApp("GridFiles");
  auto* tmpl = new CSingleDocTemplate(0xE4F0, RUNTIME_CLASS(CGridFileDoc), RUNTIME_CLASS(CFrameWnd),
                                      RUNTIME_CLASS(CGridFileView));
  app->AddDocTemplate(tmpl);
  auto* doc = static_cast<CGridFileDoc*>(tmpl->OpenDocumentFile(own.c_str()));
  ASSERT_NE(doc, nullptr);
  POSITION pos = doc->GetFirstViewPosition();
  auto* view = static_cast<CGridFileView*>(doc->GetNextView(pos));
  ASSERT_NE(view, nullptr);
  view->SetValueRange(CGXCellRange(2, 2), "edited, not saved", 0, 0);
  doc->SetModifiedFlag();
  // (the program's boxes, as its own are)
  quilex::framework::SetMessageBoxHandler([](LPCTSTR text, UINT type) { return AfxMessageBox(text, type); });
  quilex::dialogs::MessageBoxAnswerer user;
  quilex::testing::OpenProgram program;
  program.ownFile = own;
  program.state = [&] {
    quilex::offscreen::Pump();
    return quilex::testing::ProgramState{
        {"file", (LPCTSTR)doc->GetPathName()},
        {"modified", doc->IsModified() ? "yes" : "no"},
        {"cells", Values(view, CGXCellRange(1, 1, 3, 3)) + " of " + std::to_string(view->GetRowCount())},
        {"hidden", std::to_string(view->IsRowHidden(20)) + std::to_string(view->IsColHidden(6))},
    };
  };
  program.open = [&](const std::string& path) {
    if (doc->IsModified()) user.Queue(IDNO);  // the changes are not saved first
    const bool opened = tmpl->OpenDocumentFile(path.c_str()) != nullptr;
    if (!opened) EXPECT_NE(user.Last().call.text.find(path), std::string::npos) << "the message names the file";
    return opened;
  };
  program.save = [&] {
    doc->OnFileSave();
    return !doc->IsModified();
  };
  quilex::testing::ExpectFailedOpensKeepTheProgram(cases, program);
  quilex::framework::SetMessageBoxHandler(nullptr);
  app->m_pMainWnd = nullptr;
  app->CloseAllDocuments(TRUE);
  delete app;
}
