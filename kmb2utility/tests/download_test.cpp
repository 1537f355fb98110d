// The firmware download: the settings file and the hand-over to the batch file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kmb2_fixture.h"
#include <kmb2utility/loader.h>
#include <kmb2utility/swutilitysettings.h>
#include <platform/namedfile.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/savefaults.h>

using namespace kmb2test;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// Runs each test in its own folder, the current directory of the program.
class Kmb2Download : public Kmb2Test {
 protected:
  void SetUp() override {
    Kmb2Test::SetUp();
    old_ = fs::current_path();
    dir_ = temp_dir() + "/work";
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    Kmb2Test::TearDown();
  }
  void InstallBatchFile() { fs::copy_file(KMB2_BATCH_STANDIN, "flash_over_jtag.bat"); }
  fs::path old_;
  std::string dir_;
};

const std::string kDefaultIni = std::string("\x09KMB1.01.s\x0bKMB1.01.cfg", 22);

TEST_F(Kmb2Download, FirstRunCreatesTheSettingsFileWithTheDefaults) {
  CSwUtilitySettings s;
  s.LoadSettings();
  EXPECT_EQ(s.m_strSFile.str(), "KMB1.01.s");
  EXPECT_EQ(s.m_strCfgFile.str(), "KMB1.01.cfg");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Couldn't open the KMB2Utility.ini file. Will create KMB2Utility.ini file.");
  s.SaveSettings();
  EXPECT_EQ(ReadFile("KMB2Utility.ini"), kDefaultIni);

  CSwUtilitySettings again;  // the next start reads it without a word
  again.LoadSettings();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(again.m_strCfgFile.str(), "KMB1.01.cfg");
}

TEST_F(Kmb2Download, SavedNamesReadBackAndShorterOnesLeaveNoTail) {
  std::string longName(300, 'x');
  {
    CSwUtilitySettings s;
    s.LoadSettings();
    s.m_strSFile = CString(("/firmware/" + longName + ".S").c_str());
    s.m_strCfgFile = "board.cfg";
    s.SaveSettings();
  }
  {
    CSwUtilitySettings s;
    s.LoadSettings();
    EXPECT_EQ(s.m_strSFile.str(), "/firmware/" + longName + ".S");
    EXPECT_EQ(s.m_strCfgFile.str(), "board.cfg");
    s.m_strSFile = "a.S";
    s.SaveSettings();
    EXPECT_EQ(ReadFile("KMB2Utility.ini"), std::string("\x03"
                                                       "a.S"
                                                       "\x09"
                                                       "board.cfg"));
    s.m_strSFile = "b.S";  // a second Exit of the same dialog keeps its names too
    s.SaveSettings();
  }
  EXPECT_EQ(ReadFile("KMB2Utility.ini"), std::string("\x03"
                                                     "b.S"
                                                     "\x09"
                                                     "board.cfg"));
}

// A damaged settings file never stops the program: the defaults stand, one
// box says so, and Exit writes a sound file.
TEST_F(Kmb2Download, DamagedSettingsFileFallsBackToTheDefaults) {
  const std::string damaged[] = {
      std::string(),                                   // empty
      std::string("\x09", 1),                          // a length and nothing more
      std::string("\x09KMB1.01.s", 10),                // one name only
      std::string("\x40short", 6),                     // a length beyond the end
      std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x00", 7),  // a huge length
      std::string("\xFF\xFE\xFF\x05h\0i\0", 9),        // a marker of another encoding
  };
  for (auto& bytes : damaged) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    WriteFile("KMB2Utility.ini", bytes);
    boxes_.clear();
    CSwUtilitySettings s;
    s.LoadSettings();
    EXPECT_EQ(s.m_strSFile.str(), "KMB1.01.s");
    EXPECT_EQ(s.m_strCfgFile.str(), "KMB1.01.cfg");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].error);
    s.SaveSettings();
    EXPECT_EQ(ReadFile("KMB2Utility.ini"), kDefaultIni);
  }
}

TEST_F(Kmb2Download, UnopenableSettingsFileLeavesTheDefaults) {
  fs::create_directory("KMB2Utility.ini");
  CSwUtilitySettings s;
  s.LoadSettings();
  EXPECT_FALSE(s.IsSettingsFileOpen());
  EXPECT_EQ(s.m_strSFile.str(), "KMB1.01.s");
  s.SaveSettings();  // writes nothing
  EXPECT_TRUE(fs::is_directory("KMB2Utility.ini"));
}

// KMB2Utility.ini that is no regular file within the bound (a FIFO nobody
// writes to, a device, a folder; here through a link of that name) is neither
// read nor written, and Tools > KMB2 SW goes on at once with the defaults; one
// past the bound is replaced as a file that cannot be opened.
TEST_F(Kmb2Download, SettingsNamesThatAreNoRegularFilesAreNeverWaitedOn) {
  using quilex::testing::NamedFileKind;
  const std::string good = std::string(
      "\x07"
      "image.S"
      "\x09"
      "board.cfg");
  const auto cases = quilex::testing::MakeNamedFileCases(temp_dir(), quilex::kMaxNamedFileBytes, good);
  quilex::testing::ExpectEachNamedFile(cases, [&](const quilex::testing::NamedFileCase& c) {
    ::unlink("KMB2Utility.ini");
    if (::symlink(c.path.c_str(), "KMB2Utility.ini") != 0) return false;
    CSwUtilitySettings s;
    s.LoadSettings();
    const std::string name = s.m_strSFile.str();
    const bool open = s.IsSettingsFileOpen();
    s.SaveSettings();
    switch (c.kind) {
      case NamedFileKind::Good: return open && name == "image.S" && ReadFile(c.path) == good;
      case NamedFileKind::Empty:
      case NamedFileKind::PastBound: return name == "KMB1.01.s" && ReadFile(c.path) == kDefaultIni;
      default: return !open && name == "KMB1.01.s" && boxes_.empty();
    }
  });
}

// Exit writes the settings file whole: a full disk, a read-only folder or a
// read-only file keep it as it was and say so; the longest name is saved.
TEST_F(Kmb2Download, SavedSettingsKeepTheFileOrReplaceItWhole) {
  using quilex::testing::SaveFault;
  const std::string old = std::string("\x05old.s\x07old.cfg");
  for (const auto& c : quilex::testing::MakeSaveCases(temp_dir(), ".ini", old)) {
    boxes_.clear();
    CSwUtilitySettings s;
    s.m_strSettingsFile = c.path.c_str();
    quilex::testing::RunSaveCase(c, [&] {
      s.LoadSettings();
      s.m_strSFile = "a chosen image.S";
      s.SaveSettings();
      return true;
    });
    if (c.saves()) {
      EXPECT_TRUE(boxes_.empty()) << c.what;
      EXPECT_EQ(ReadFile(c.path), std::string("\x10"
                                              "a chosen image.S"
                                              "\x07"
                                              "old.cfg"));
      continue;
    }
    // run as a user who may not open a read-only file at all, nothing is said
    if (c.fault == SaveFault::ReadOnlyFile && ::geteuid() != 0 && boxes_.empty()) continue;
    ASSERT_EQ(boxes_.size(), 1u) << c.what;
    EXPECT_EQ(boxes_[0].text, "Couldn't write the KMB2Utility.ini file.") << c.what;
  }
}

TEST_F(Kmb2Download, NamesWithBlanksOrCommandCharactersAreRefused) {
  struct Case {
    const char* s;
    const char* cfg;
    size_t boxes;
  } cases[] = {
      {"image.S", "board.cfg", 0},
      {"C:\\KMB2\\PROGRA~1\\image.S", "board.cfg", 0},
      {"my image.S", "board.cfg", 1},
      {"my image.S", "my board.cfg", 2},
      {"image.S&del", "board.cfg", 1},
      {"image.S", "a|b", 1},
      {"x;rm", "$(reboot)", 2},
      {"`id`", "a>b", 2},
      {"\"q\"", "'q'", 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.s);
    boxes_.clear();
    EXPECT_EQ(CheckDownloadNames(c.s, c.cfg) != FALSE, c.boxes == 0);
    EXPECT_EQ(boxes_.size(), c.boxes);
  }
  boxes_.clear();
  CheckDownloadNames("my image.S", "board.cfg");
  EXPECT_EQ(boxes_[0].text, "Error: Spaces not allowed in DOS path or filename for my image.S\n");
}

TEST_F(Kmb2Download, BatchFileGetsTheNamesAsItsThreeArguments) {
  InstallBatchFile();
  WriteFile("image.S", "S0\n");
  WriteFile("board.cfg", "#\n");
  CLoader loader;
  ASSERT_TRUE(loader.LoadKmb2("image.S", "board.cfg", 888));
  EXPECT_EQ(ReadFile("flash_over_jtag.log"),
            "cwd=" + fs::current_path().string() + "\nargc=3\narg=board.cfg\narg=image.S\narg=-p0x378\n");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(boxes_[0].error);
  EXPECT_EQ(boxes_[0].text, "Will now create Command Window and then run the Motorola Download Program");
}

TEST_F(Kmb2Download, ExecuteChecksTheNamesAndStartsOnlyTheSelectedDownload) {
  InstallBatchFile();
  WriteFile("image.S", "S0\n");
  WriteFile("board.cfg", "#\n");
  CLoader loader;
  EXPECT_FALSE(ExecuteDownload(loader, "image.S", "board.cfg", FALSE));
  EXPECT_FALSE(fs::exists("flash_over_jtag.log"));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(ExecuteDownload(loader, "my image.S", "board;x.cfg", TRUE));
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_FALSE(fs::exists("flash_over_jtag.log"));
  EXPECT_TRUE(ExecuteDownload(loader, "image.S", "board.cfg", TRUE));
  EXPECT_TRUE(fs::exists("flash_over_jtag.log"));
}

TEST_F(Kmb2Download, NamesWithShellCharactersNeverReachAShell) {
  InstallBatchFile();
  const std::string sFile = "img;touch>injected;.S", cfgFile = "$(touch${IFS}injected2)`id>injected3`&|^%";
  WriteFile(sFile, "S0\n");
  WriteFile(cfgFile, "#\n");
  CLoader loader;
  ASSERT_TRUE(loader.LoadKmb2(sFile.c_str(), cfgFile.c_str(), 0x278));
  EXPECT_EQ(ReadFile("flash_over_jtag.log"),
            "cwd=" + fs::current_path().string() + "\nargc=3\narg=" + cfgFile + "\narg=" + sFile + "\narg=-p0x278\n");
  EXPECT_FALSE(fs::exists("injected"));
  EXPECT_FALSE(fs::exists("injected2"));
  EXPECT_FALSE(fs::exists("injected3"));

  // A name that would not reach the batch file as one argument is refused.
  WriteFile("a\"b.S", "S0\n");
  fs::remove("flash_over_jtag.log");
  EXPECT_FALSE(loader.LoadKmb2("a\"b.S", cfgFile.c_str(), 0x278));
  EXPECT_FALSE(fs::exists("flash_over_jtag.log"));
  EXPECT_TRUE(boxes_.back().error);
}

TEST_F(Kmb2Download, MissingFilesStopBeforeAnythingStarts) {
  struct Case {
    bool s, cfg, bat;
    const char* missing;
  } cases[] = {
      {false, false, false, "image.S"},
      {true, false, true, "board.cfg"},
      {true, true, false, "flash_over_jtag.bat "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.missing);
    fs::remove("image.S");
    fs::remove("board.cfg");
    fs::remove("flash_over_jtag.bat");
    fs::remove("flash_over_jtag.log");
    if (c.s) WriteFile("image.S", "S0\n");
    if (c.cfg) WriteFile("board.cfg", "#\n");
    if (c.bat) InstallBatchFile();
    boxes_.clear();
    CLoader loader;
    EXPECT_FALSE(loader.LoadKmb2("image.S", "board.cfg", 888));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, std::string("FAILURE: File does not exist: ") + c.missing);
    EXPECT_FALSE(fs::exists("flash_over_jtag.log"));
  }
}

TEST_F(Kmb2Download, HelpViewer) {
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", dir_.c_str(), 1);  // no viewer anywhere: nothing visible happens
  EXPECT_FALSE(StartHelpViewer());
  EXPECT_TRUE(boxes_.empty());
  // A viewer named hh: started with the help file, not waited for.
  WriteFile("hh", "#!/bin/sh\necho \"$@\" > hh.log\n");
  fs::permissions("hh", fs::perms::owner_all);
  EXPECT_TRUE(StartHelpViewer());
  setenv("PATH", oldPath.c_str(), 1);
  // Another process: the bound only ends a hang.
  for (int i = 0; i < 6000 && ReadFile("hh.log").empty(); ++i) usleep(10000);
  EXPECT_EQ(ReadFile("hh.log"), "Kmb2Utility.chm\n");
}

TEST_F(Kmb2Download, BatchFileThatCannotRunIsReported) {
  fs::create_directory("flash_over_jtag.bat");  // exists, but is no script
  WriteFile("image.S", "S0\n");
  WriteFile("board.cfg", "#\n");
  CLoader loader;
  EXPECT_FALSE(loader.LoadKmb2("image.S", "board.cfg", 888));
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().text, "FAILURE: File does not exist: flash_over_jtag.bat ");
}

}  // namespace
