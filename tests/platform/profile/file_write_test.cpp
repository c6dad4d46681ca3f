// Writing whole files where the name may be anything: a special file, a link
// someone else planted, a pipe with or without a reader. Each kind is either
// written in place or refused; none is replaced by a regular file, none is
// read, none makes the writer wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <string>
#include <thread>

#include "platform/profile/file_write.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/writable_probe.h"
#include "scratch_dir.h"
#include "scratch_user.h"
#include "whole_file.h"

namespace velmora::profile {
namespace {

namespace fs = std::filesystem;
using velmora::testing::ReadWholeFile;

constexpr uid_t kOtherUser = 65534;  // nobody
const bool kRoot = ::geteuid() == 0;

mode_t TypeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Reads a FIFO on a thread of its own while the writer runs, until `size`
// bytes came or five seconds passed. Held open for reading and writing, the
// pipe has a reader from the start and never ends when a probe closes it.
class FifoReader {
 public:
  FifoReader(const fs::path& fifo, std::size_t size) : fd_(::open(fifo.c_str(), O_RDWR)) {
    thread_ = std::thread([this, size] {
      char buffer[256];
      for (int i = 0; i < 500 && got_.size() < size; ++i) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10) == 1) {
          const ssize_t n = ::read(fd_, buffer, sizeof buffer);
          if (n > 0) got_.append(buffer, static_cast<std::size_t>(n));
        }
      }
    });
  }
  std::string Join() {
    thread_.join();
    ::close(fd_);
    return got_;
  }

 private:
  int fd_;
  std::thread thread_;
  std::string got_;
};

struct Case {
  const char* what;
  // Makes the name in `dir` and returns it; `reader` is set for a FIFO with a reader.
  std::function<fs::path(const fs::path& dir)> make;
  bool written;       // true: WriteWholeFile succeeds
  mode_t type_after;  // what the name is afterwards (the node is never replaced)
  const char* reason = "";  // a piece of the refusal
  bool needs_root = false;
  bool fifo_reader = false;
};

TEST(WholeFileTargets, SpecialFilesAreWrittenInPlaceOrRefusedNeverReplacedOrRead) {
  const Case cases[] = {
      {"a new file", [](const fs::path& d) { return d / "new.ini"; }, true, S_IFREG},
      {"a regular file", [](const fs::path& d) {
         std::ofstream(d / "old.ini") << "old";
         return d / "old.ini";
       }, true, S_IFREG},
      {"a link to a file of ours: the file is rewritten, the link stays", [](const fs::path& d) {
         std::ofstream(d / "real.ini") << "old";
         fs::create_symlink(d / "real.ini", d / "link.ini");
         return d / "link.ini";
       }, true, S_IFLNK},
      {"a dangling link is not followed to make a file", [](const fs::path& d) {
         fs::create_symlink(d / "nowhere.ini", d / "dangling.ini");
         return d / "dangling.ini";
       }, false, S_IFLNK, "No such file"},
      {"a folder", [](const fs::path& d) {
         fs::create_directory(d / "folder.ini");
         return d / "folder.ini";
       }, false, S_IFDIR, "folder"},
      {"a pipe someone reads: written in place", [](const fs::path& d) {
         ::mkfifo((d / "read.fifo").c_str(), 0600);
         return d / "read.fifo";
       }, true, S_IFIFO, "", false, true},
      {"a pipe nobody reads: refused at once", [](const fs::path& d) {
         ::mkfifo((d / "lonely.fifo").c_str(), 0600);
         return d / "lonely.fifo";
       }, false, S_IFIFO, "nobody reads"},
      {"a copy of /dev/null: written in place, the node stays", [](const fs::path& d) {
         ::mknod((d / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3));
         return d / "null";
       }, true, S_IFCHR, "", true},
      {"a block device: refused before it is opened", [](const fs::path& d) {
         // Major 60 is reserved for local use: nothing answers it here.
         ::mknod((d / "disk").c_str(), S_IFBLK | 0600, ::makedev(60, 0));
         return d / "disk";
       }, false, S_IFBLK, "block device", true},
  };
  for (const Case& c : cases) {
    if (c.needs_root && !kRoot) continue;
    velmora::testing::ScratchDir dir("file-write");
    const fs::path path = c.make(dir.path());
    const std::string text = "[a]\r\nx=1\r\n";
    std::optional<FifoReader> reader;
    if (c.fifo_reader) reader.emplace(path, text.size());
    const Status probed = ProbeWritableFile(path);
    EXPECT_EQ(probed.ok, c.written) << c.what << ": " << probed.reason;
    const Status written = WriteWholeFile(path, text);
    EXPECT_EQ(written.ok, c.written) << c.what << ": " << written.reason;
    if (!c.written) {
      EXPECT_NE(written.reason.find(c.reason), std::string::npos) << c.what << ": " << written.reason;
    }
    EXPECT_EQ(TypeOf(path), c.type_after) << c.what;
    if (reader) {
      EXPECT_EQ(reader->Join(), "[a]\r\nx=1\r\n") << c.what;
    }
    if (c.written && (c.type_after == S_IFREG || c.type_after == S_IFLNK)) {
      EXPECT_EQ(ReadWholeFile(path), "[a]\r\nx=1\r\n") << c.what;
    }
  }
}

TEST(WholeFileTargets, ALinkAnotherUserPlantedInASharedStickyFolderIsNotFollowed) {
  if (!kRoot) GTEST_SKIP() << "needs root to plant a link as another user";
  velmora::testing::ScratchDir dir("file-write");
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  const fs::path secret = dir / "secret";
  std::ofstream(secret) << "root only";
  ::chmod(secret.c_str(), 0600);
  const fs::path planted = shared / "out.ini";
  fs::create_symlink(secret, planted);
  ASSERT_EQ(::lchown(planted.c_str(), kOtherUser, kOtherUser), 0);

  const Status probed = ProbeWritableFile(planted);
  const Status written = WriteWholeFile(planted, "[a]\r\nx=1\r\n");
  EXPECT_FALSE(probed.ok);
  EXPECT_FALSE(written.ok);
  EXPECT_NE(written.reason.find("another user"), std::string::npos) << written.reason;
  EXPECT_EQ(ReadWholeFile(secret), "root only");
  EXPECT_EQ(TypeOf(planted), static_cast<mode_t>(S_IFLNK));

  // The folder's own links, and links of ours, are followed as before.
  ASSERT_EQ(::lchown(planted.c_str(), 0, 0), 0);
  EXPECT_TRUE(WriteWholeFile(planted, "[a]\r\nx=2\r\n").ok);
  EXPECT_EQ(ReadWholeFile(secret), "[a]\r\nx=2\r\n");
}

TEST(WholeFileTargets, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
  velmora::testing::ScratchDir dir("file-write");
  const mode_t saved = ::umask(077);
  const Status fresh = WriteWholeFile(dir / "new.ini", "x");
  ::umask(022);
  const Status other = WriteWholeFile(dir / "new022.ini", "x");
  ::umask(saved);
  ASSERT_TRUE(fresh.ok && other.ok);
  EXPECT_EQ(fs::status(dir / "new.ini").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(dir / "new022.ini").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  ::chmod((dir / "new022.ini").c_str(), 0640);
  ASSERT_TRUE(WriteWholeFile(dir / "new022.ini", "y").ok);
  EXPECT_EQ(fs::status(dir / "new022.ini").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(WholeFileTargets, AReplacedFileNeverKeepsASetIdBitOrMoreThanTheUmaskAllows) {
  velmora::testing::ScratchDir dir("file-write");
  const struct {
    const char* what;
    mode_t before;
    mode_t umask;
    mode_t after;
    bool hard_link = false;  // the name is a second link to the file
  } cases[] = {
      {"setuid, world-writable", 04777, 077, 0600},
      {"setuid and setgid", 06777, 022, 0644},
      {"sticky and group-writable", 01664, 002, 0664},
      {"a hard link to a setuid file", 04777, 077, 0600, true},
      {"a private file stays private", 0600, 022, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path original = dir / "original";
    const fs::path path = c.hard_link ? dir / "linked.bin" : original;
    fs::remove(original);
    fs::remove(dir / "linked.bin");
    std::ofstream(original) << "old";
    ASSERT_EQ(::chmod(original.c_str(), c.before), 0);
    if (c.hard_link) fs::create_hard_link(original, path);
    const mode_t saved = ::umask(c.umask);
    const Status written = WriteWholeFile(path, "new");
    ::umask(saved);
    ASSERT_TRUE(written.ok) << written.reason;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after);
    EXPECT_EQ(ReadWholeFile(path), "new");
    if (c.hard_link) {
      EXPECT_EQ(ReadWholeFile(original), "old") << "the other name keeps its file";
    }
  }
}

TEST(WholeFileTargets, AFileOrPipeAnotherUserPlantedInASharedStickyFolderIsRefused) {
  velmora::testing::ScratchUser other;
  if (!other.ok()) GTEST_SKIP() << other.why();
  velmora::testing::ScratchDir dir("file-write");
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  std::ofstream(shared / "out.ini") << "bait";
  ::chmod((shared / "out.ini").c_str(), 04777);
  ::mkfifo((shared / "out.fifo").c_str(), 0666);
  for (const char* name : {"out.ini", "out.fifo"}) {
    SCOPED_TRACE(name);
    const fs::path planted = shared / name;
    ASSERT_EQ(::chown(planted.c_str(), other.uid(), other.gid()), 0);
    const mode_t type = TypeOf(planted);
    EXPECT_FALSE(ProbeWritableFile(planted).ok);
    const Status written = WriteWholeFile(planted, "[a]\r\nx=1\r\n");
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.reason.find("belongs to another user"), std::string::npos) << written.reason;
    struct stat st {};
    ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, other.uid());
    EXPECT_EQ(st.st_mode & S_IFMT, type);
  }
  EXPECT_EQ(ReadWholeFile(shared / "out.ini"), "bait");
  // Our own file there is still replaced.
  std::ofstream(shared / "ours.ini") << "old";
  EXPECT_TRUE(WriteWholeFile(shared / "ours.ini", "new").ok);
}

TEST(WholeFileTargets, OurOwnDeadTemporariesInTheFolderGoOthersStay) {
  velmora::testing::ScratchDir dir("file-write");
  struct {
    const char* name;
    bool removed;
    bool locked = false;
    bool other_user = false;
  } files[] = {
      {".q.ini.velmora-a1B2c3", true},                      // a dead save of another name
      {".p.ini.a1B2c3", true},                              // an older build's, of this name
      {".q.ini.a1B2c3", false},                             // an older build's, of another name
      {".p.ini.velmora-Zz9Yy8", false, true},               // a save still at work
      {".r.ini.velmora-a1B2c3", false, false, true},        // another user's
      {".bashrc.backup", false},                            // not ours at all
      {".q.ini.velmora-a1B2", false},                       // not our pattern
  };
  std::vector<int> held;
  for (const auto& f : files) {
    std::ofstream(dir / f.name) << "half a fi";
    if (f.locked) {
      held.push_back(::open((dir / f.name).c_str(), O_RDONLY));
      ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }
    if (f.other_user && kRoot) {
      ASSERT_EQ(::chown((dir / f.name).c_str(), kOtherUser, kOtherUser), 0);
    }
  }
  ASSERT_TRUE(WriteWholeFile(dir / "p.ini", "x").ok);
  for (const auto& f : files) {
    if (!f.other_user || kRoot) {
      EXPECT_EQ(fs::exists(dir / f.name), !f.removed) << f.name;
    }
  }
  for (int fd : held) ::close(fd);
  // Nothing else is left beside the file.
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    count += entry.path().filename().string().find("velmora-") != std::string::npos;
  // The locked one, another user's (when there can be one), the look-alike of a wrong pattern.
  EXPECT_EQ(count, kRoot ? 3u : 2u);
}

TEST(WholeFileTargets, TheTemporaryIsNeverAPlantedFile) {
  // Whatever sits in the folder under names like ours, the write makes a new
  // file (O_EXCL) and leaves what it did not make alone.
  velmora::testing::ScratchDir dir("file-write");
  const fs::path victim = dir / "victim";
  std::ofstream(victim) << "keep";
  for (const char* name : {".p.ini.XXXXXX", ".p.ini.velmora-XXXXXX"}) fs::create_symlink(victim, dir / name);
  ASSERT_TRUE(WriteWholeFile(dir / "p.ini", "x").ok);
  EXPECT_EQ(ReadWholeFile(victim), "keep");
  EXPECT_EQ(ReadWholeFile(dir / "p.ini"), "x");
}

}  // namespace
}  // namespace velmora::profile
