/*
 * Makes a path of each kind that a reader of named files may meet, from a FIFO to a good file, and
 * runs a check on each in a child process with a time limit. MakeNamedFileCases creates the
 * entries in the given folder and returns them as the list that ExpectEachNamedFile walks. The
 * folder must exist, and the FIFO and folder names must still be free in it, as mkfifo and mkdir
 * fail on a name already taken.
 */
#include <platform/testing/namedfiles.h>
#include <platform/testing/session.h>

#include <platform/namedfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quilex::testing {

std::vector<NamedFileCase> MakeNamedFileCases(const std::string& dir, unsigned long long bound, const std::string& good,
                                              const std::string& suffix) {
  const std::string fifo = dir + "/fifo" + suffix, folder = dir + "/folder" + suffix, past = dir + "/past" + suffix,
                    empty = dir + "/empty" + suffix, ok = dir + "/good" + suffix;
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // One byte over the limit: a bound of 4096 gives 4097. For kAnyFileSize the general limit takes
  // the bound's place.
  const unsigned long long pastSize = (bound == kAnyFileSize ? kMaxNamedFileBytes : bound) + 1;
  for (const auto& [name, size] : {std::pair{past, pastSize}, std::pair{empty, 0ull}}) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, (off_t)size), 0);  // sparse: no disk taken
    ::close(fd);
  }
  const int fd = ::open(ok.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(::write(fd, good.data(), good.size()), (ssize_t)good.size());
  ::close(fd);
  return {{"a FIFO without a writer", NamedFileKind::Fifo, fifo},
          {"/dev/zero", NamedFileKind::DevZero, "/dev/zero"},
          {"/dev/null", NamedFileKind::DevNull, "/dev/null"},
          {"a folder", NamedFileKind::Folder, folder},
          {"a sparse file past the bound", NamedFileKind::PastBound, past},
          {"an empty file", NamedFileKind::Empty, empty},
          {"a good file", NamedFileKind::Good, ok}};
}

void ExpectEachNamedFile(const std::vector<NamedFileCase>& cases,
                         const std::function<bool(const NamedFileCase&)>& check) {
  for (const NamedFileCase& c : cases) {
    // Exit code 0 stands for a check that held. The expectation below does not end the loop, so
    // the later cases run after a failed one.
    const ChildStatus s = RunInChild([&] { return check(c) ? 0 : 1; }, kNamedFileTimeLimitMs);
    EXPECT_TRUE(s.ok()) << c.what << " (" << c.path << "): " << ::testing::PrintToString(s);
  }
}

}  // namespace quilex::testing
