// New, Open, Save and Save As with their questions: a set is never lost to a
// cancelled or failed save.
#include "OracleLink.h"

#include <jorn/JornFileCommands.h>
#include <platform/testing/failedopen.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/savefaults.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <fstream>

namespace quilex::jorn::testing {
namespace {

class FakeUi : public JornFileUi {
 public:
  std::deque<SaveAnswer> answers;
  std::deque<std::string> savePaths, openPaths;  // "" = Cancel
  std::vector<std::string> asked;
  std::string caption;
  JrnRect rect{10, 20, 810, 620};
  SaveAnswer AskSave(const std::string& text) override {
    asked.push_back(text);
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  bool ChooseSavePath(const std::string&, const std::string&, std::string& path) override {
    path = savePaths.front();
    savePaths.pop_front();
    return !path.empty();
  }
  bool ChooseOpenPath(const std::string&, std::string& path) override {
    path = openPaths.front();
    openPaths.pop_front();
    return !path.empty();
  }
  JrnRect WindowRect() override { return rect; }
  void SetWindowRect(const JrnRect& r) override { rect = r; }
  void SetCaption(const std::string& t) override { caption = t; }
};

class JornFileCommandsTest : public ::testing::Test {
 protected:
  OracleLink link;
  ScriptHost host;
  JornModel m{link, host};
  FakeUi ui;
  JornSettings settings;
  JornFileCommands cmd{m, ui, settings, [] { return BoxConfig{}; }, [this] { return host.modified; }};
  std::string dir;

  void SetUp() override {
    dir = MakeTempFolder("jorn-cmd");
    ASSERT_FALSE(dir.empty());
    m.StartUp();
    m.SetReferenceSource(0, 0, 0);
    m.ApplyReferenceToChannel(0, 0, 1);
    m.ConnectOut(0, 0, 3, 0, 2);
    ASSERT_TRUE(host.modified);
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
};

TEST_F(JornFileCommandsTest, SaveAsThenOpenGivesTheSetBack) {
  ASSERT_EQ(mkdir((dir + "/x").c_str(), 0700), 0);
  const std::string path = dir + "/x/x";  // a file named like its folder
  ui.savePaths = {path};
  ASSERT_TRUE(cmd.Save());
  EXPECT_FALSE(host.modified);
  EXPECT_EQ(settings.defaultdirectory, dir + "/x");
  EXPECT_EQ(ui.caption, "x");
  // Saved again without a dialog.
  m.ReferenceChannel(0, 3, 0);
  ASSERT_TRUE(cmd.Save());
  EXPECT_TRUE(ui.savePaths.empty());

  ASSERT_TRUE(cmd.New());
  EXPECT_EQ(m.reference(0, 0).source, -1);
  EXPECT_TRUE(Agrees(m, link.hw.state()));
  ui.openPaths = {path};
  ui.rect = {};
  ASSERT_TRUE(cmd.Open());
  EXPECT_EQ(ui.caption, "x - Jorn");
  EXPECT_EQ(ui.rect, (JrnRect{10, 20, 810, 620}));
  EXPECT_EQ(m.reference(0, 0).count, 2);
  EXPECT_EQ(m.boards.outTable[0][0][3], 3);
  EXPECT_FALSE(host.modified);
  EXPECT_TRUE(Agrees(m, link.hw.state()));
}

// A Yes whose save is cancelled or fails stops the New or Open; Cancel stops
// it as well; the set stays as it was.
TEST_F(JornFileCommandsTest, ASaveThatDoesNotHappenStopsNewAndOpen) {
  ui.answers = {SaveAnswer::Cancel, SaveAnswer::Yes, SaveAnswer::Yes};
  EXPECT_FALSE(cmd.New());
  ui.savePaths = {""};
  EXPECT_FALSE(cmd.Open());
  ui.savePaths = {dir + "/missing/set.jrn"};
  EXPECT_FALSE(cmd.New());
  EXPECT_FALSE(host.messages.empty());
  EXPECT_EQ(ui.asked.front(), "Save changes?");
  EXPECT_EQ(m.reference(0, 0).count, 1);
  EXPECT_TRUE(host.modified);
  // No: the set goes without saving.
  ui.answers = {SaveAnswer::No};
  EXPECT_TRUE(cmd.New());
  EXPECT_EQ(m.reference(0, 0).source, -1);
}

TEST_F(JornFileCommandsTest, AFailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  const std::string path = dir + "/set.jrn";
  ui.savePaths = {path};
  ASSERT_TRUE(cmd.Save());
  std::ifstream in(path, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  m.ReferenceChannel(0, 5, 0);
  // its owner made it read-only: kept, whoever saves
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(cmd.Save());
  EXPECT_TRUE(host.modified);
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back(), "Access denied");
  std::ifstream again(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
  // The close question: Yes with a failing save keeps the program open.
  ui.answers = {SaveAnswer::Yes};
  ui.savePaths = {path};
  EXPECT_FALSE(cmd.QuerySave());
  EXPECT_EQ(ui.asked.back(), "Save changes to " + path + "?");
}

// Save As onto a full disk, into a read-only folder or over a read-only file
// shows the cause and keeps the file and the modified flag; the longest name
// is saved and read back.
TEST_F(JornFileCommandsTest, SaveAsKeepsTheFileAndShowsTheCause) {
  using quilex::testing::SaveFault;
  for (const auto& c : quilex::testing::MakeSaveCases(dir, ".jrn", "old\r\n")) {
    host.messages.clear();
    host.modified = true;
    ui.savePaths = {c.path};
    EXPECT_EQ(quilex::testing::RunSaveCase(c, [&] { return cmd.SaveAs(); }), c.saves()) << c.what;
    EXPECT_EQ(host.modified, !c.saves()) << c.what;
    if (c.saves()) {
      EXPECT_TRUE(host.messages.empty()) << c.what;
      ui.answers = {SaveAnswer::No};
      ui.openPaths = {c.path};
      EXPECT_TRUE(cmd.Open()) << c.what;
      EXPECT_EQ(m.reference(0, 0).count, 1);
    } else {
      ASSERT_EQ(host.messages.size(), 1u) << c.what;
      EXPECT_EQ(host.messages[0], c.fault == SaveFault::FullDisk ? "Disk full" : "Access denied") << c.what;
    }
  }
}

TEST_F(JornFileCommandsTest, AnUnreadableFileShowsItsCause) {
  ui.answers = {SaveAnswer::No};
  ui.openPaths = {dir + "/none.jrn"};
  EXPECT_FALSE(cmd.Open());
  EXPECT_EQ(host.messages.back(), "File not found");
  EXPECT_EQ(m.reference(0, 0).count, 1);  // nothing was reset
}

// File > Open of a name that is not a regular file (a FIFO nobody writes to, a
// device, a folder) shows its cause at once and leaves the set as it was; an
// empty file or one past the reader's bound is a bad file; a good file opens.
TEST_F(JornFileCommandsTest, NamesThatAreNoRegularFilesShowAMessageAtOnce) {
  using quilex::testing::NamedFileKind;
  const std::string saved = dir + "/saved.jrn";
  ui.savePaths = {saved};
  ASSERT_TRUE(cmd.Save());
  std::ifstream in(saved, std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), {});
  m.ReferenceChannel(0, 5, 0);
  const int count = m.reference(0, 0).count;
  const auto cases = quilex::testing::MakeNamedFileCases(dir, kJrnMaxBytes, good, ".jrn");
  quilex::testing::ExpectEachNamedFile(cases, [&](const quilex::testing::NamedFileCase& c) {
    ui.answers = {SaveAnswer::No};
    ui.openPaths = {c.path};
    const size_t before = host.messages.size();
    const bool opened = cmd.Open();
    if (c.kind == NamedFileKind::Good) return opened && m.reference(0, 0).count != count;
    // an empty or oversized file is read and is a bad file; the rest is never read
    const bool read = c.regular() || c.kind == NamedFileKind::PastBound;
    if (opened || host.messages.size() <= before) return false;
    if (read) return true;
    const char* cause = c.kind == NamedFileKind::Folder ? "Access denied" : "Invalid file";
    return host.messages.back() == cause && m.reference(0, 0).count == count;
  });
}

// A failed Open (a file of another kind, a name that cannot be read, a
// folder) leaves the set, the hardware, the set's file and the caption as
// they were; the next Save writes the set's own file, never the picked one.
TEST_F(JornFileCommandsTest, AFailedOpenLeavesTheSetAndItsFile) {
  const std::string own = dir + "/lab.jrn";
  ui.savePaths = {own};
  ASSERT_TRUE(cmd.Save());
  m.ReferenceChannel(0, 5, 0);  // a change not saved yet
  quilex::testing::OpenProgram program;
  program.ownFile = own;
  program.state = [&] {
    return quilex::testing::ProgramState{
        {"file", cmd.path()},
        {"caption", ui.caption},
        {"set", WriteJrn(m, ui.rect, "Thu Dec 10 04:15:16 2026")},
        {"modified", host.modified ? "yes" : "no"},
        {"hardware",
         std::to_string(link.serial.size()) + " commands, " + (Agrees(m, link.hw.state()) ? "agrees" : "differs")},
    };
  };
  program.open = [&](const std::string& path) {
    ui.answers = {SaveAnswer::No};
    ui.openPaths = {path};
    return cmd.Open();
  };
  program.save = [&] { return cmd.Save(); };
  quilex::testing::ExpectFailedOpensKeepTheProgram(
      quilex::testing::MakeFailedOpenCases(dir, ".jrn", "These are notes, not a referencing set.\r\n"), program);
  // the set saved is the one shown, and the pick's folder is where the next dialog starts
  EXPECT_EQ(settings.defaultdirectory, dir);
  JornModel again{link, host};
  again.StartUp();
  JrnRect rect;
  std::ifstream in(own, std::ios::binary);
  ASSERT_NE(LoadJrn(
                again, std::string((std::istreambuf_iterator<char>(in)), {}), [] { return BoxConfig{}; }, rect),
            JrnLoad::Bad);
  EXPECT_EQ(again.reference(0, 0).count, m.reference(0, 0).count);
}

}  // namespace
}  // namespace quilex::jorn::testing
