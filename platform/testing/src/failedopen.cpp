/*
 * Prepares names that a program must fail to open, then checks that such a failure leaves the
 * program as it was. The cases are laid out under the caller's folder, and each is opened through
 * the program's own callbacks with its state taken before and after. A save follows, which must
 * land in the program's own file and leave the failed name untouched.
 */
#include <platform/testing/failedopen.h>
#include <platform/testing/savefaults.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace quilex::testing {

namespace {

// The bytes of a file, or nothing when there is no regular file of that name.
bool Contents(const std::string& path, std::string* out) {
  struct stat st {};
  // Anything but a regular file is refused here, so a folder counts as absent, just like a missing
  // name.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

std::string Describe(const ProgramState& state) {
  std::string out;
  for (const auto& [what, value] : state) out += "\n  " + what + ": " + value;
  return out;
}

}  // namespace

std::vector<FailedOpenCase> MakeFailedOpenCases(const std::string& dir, const std::string& suffix,
                                                const std::string& otherKind) {
  std::vector<FailedOpenCase> cases = {
      {"a file of another kind", FailedOpenKind::OtherKind, dir + "/notes" + suffix},
      {"a name that does not exist", FailedOpenKind::Missing, dir + "/gone" + suffix},
      {"a file its owner may not read", FailedOpenKind::Unreadable, dir + "/private" + suffix},
      {"a folder", FailedOpenKind::Folder, dir + "/folder" + suffix},
  };
  // The lines below reach the cases by position, so their order above is fixed and the erase has
  // to come last.
  std::ofstream(cases[0].path, std::ios::binary) << otherKind;
  std::ofstream(cases[2].path, std::ios::binary) << "private\n";
  // Mode 0 is set after the contents are written, since a plain user could not open the file for
  // writing afterwards.
  EXPECT_EQ(::chmod(cases[2].path.c_str(), 0), 0);
  EXPECT_EQ(::mkdir(cases[3].path.c_str(), 0755), 0);
  if (otherKind.empty()) cases.erase(cases.begin());  // every readable file is the program's kind
  return cases;
}

void ExpectFailedOpensKeepTheProgram(const std::vector<FailedOpenCase>& cases, const OpenProgram& program) {
  for (const FailedOpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string picked;
    const bool existed = Contents(c.path, &picked);
    const ProgramState before = program.state();
    bool opened = false;
    // The lowered rights cover the open alone and end with this block.
    if (c.kind == FailedOpenKind::Unreadable) {
      AsPlainUser user;
      opened = program.open(c.path);
    } else {
      opened = program.open(c.path);
    }
    EXPECT_FALSE(opened);
    const ProgramState after = program.state();
    EXPECT_EQ(after, before) << "before:" << Describe(before) << "\nafter:" << Describe(after);

    // Save writes the program's own file, not the name that failed.
    const std::string marker = "not saved yet\n";
    // A save that does nothing leaves this marker behind, which the comparison below detects.
    std::ofstream(program.ownFile, std::ios::binary | std::ios::trunc) << marker;
    EXPECT_TRUE(program.save());
    std::string own, now;
    ASSERT_TRUE(Contents(program.ownFile, &own));
    EXPECT_NE(own, marker) << "Save did not write " << program.ownFile;
    // For a name that did not exist, this catches a save that created it.
    EXPECT_EQ(Contents(c.path, &now), existed);
    if (existed) {
      EXPECT_EQ(now, picked) << "Save wrote " << c.path;
    }
  }
}

}  // namespace quilex::testing
