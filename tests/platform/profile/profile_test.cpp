/*
 * Exercises GetPrivateProfileString, WritePrivateProfileString and ProfileSession, each against a
 * file in a scratch folder of its own. The fixture cases write a `before` text byte for byte, make
 * all reads on it, apply the writes one at a time, then compare the whole file with `after`.
 * Layout, line endings, comments, byte-order mark and unknown lines must therefore survive
 * exactly. The remaining tests cover a missing file, results cut to the buffer size, names and
 * values that are refused, unwritable targets, links, temporaries left by dead writers, and a
 * session that holds its writes until Commit.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/profile/profile_file.h"
#include "whole_file.h"
#include "scratch_dir.h"

namespace velmora::profile {
namespace {

// Binary mode keeps CR and LF bytes exactly as given, so the CRLF, LF and lone-CR fixtures reach
// the disk unchanged.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Read {
  std::string section, key, expected;
};
struct Write {
  std::string section, key, value;
};
// All reads run before any write, and `after` is the exact byte content once every write has been
// applied in order.
struct FixtureCase {
  const char* what;
  std::string before;
  std::vector<Read> reads;    // made on `before`, default "dflt"
  std::vector<Write> writes;  // one WritePrivateProfileString each
  std::string after;
};

TEST(PrivateProfile, FixtureFilesReadAndRewriteAsExpected) {
  // For example, in the CRLF case z=3 lands after x=1 but before the blank line that precedes [b].
  // In the duplicate-section case a/y reads "dflt" even though [A] holds y=3, because only the
  // first matching section counts.
  const FixtureCase cases[] = {
      {"names compare without case, values are trimmed, blanks around '=' are kept",
       "[Option]\r\nlanguage = 1 \r\n",
       {{"OPTION", "LANGUAGE", "1"}, {"option", "Language", "1"}},
       {{"Option", "Language", "0"}},
       "[Option]\r\nlanguage = 0\r\n"},
      {"CRLF file: a missing key joins the end of its section in CRLF",
       "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n",
       {{"a", "x", "1"}, {"b", "y", "2"}, {"a", "y", "dflt"}},
       {{"a", "z", "3"}},
       "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
      {"LF file: a missing section goes at the end in LF",
       "[a]\nx=1\n",
       {{"c", "x", "dflt"}},
       {{"c", "k", "v"}},
       "[a]\nx=1\n[c]\nk=v\n"},
      {"comments are kept and never read as keys",
       "; top comment\n[a]\n; x=9\nx=1\n; about b\n[b]\n",
       {{"a", "x", "1"}, {"a", "; x", "dflt"}},
       {{"a", "y", "2"}, {"a", "x", "5"}},
       "; top comment\n[a]\n; x=9\nx=5\ny=2\n; about b\n[b]\n"},
      {"the first of duplicate sections is read and written",
       "[a]\nx=1\n[A]\nx=2\ny=3\n",
       {{"a", "x", "1"}, {"a", "y", "dflt"}},
       {{"a", "x", "7"}, {"a", "y", "8"}},
       "[a]\nx=7\ny=8\n[A]\nx=2\ny=3\n"},
      {"keys before any section form the section named \"\", where their new keys go too",
       "x=1\n[a]\ny=2\n",
       {{"", "x", "1"}, {"a", "x", "dflt"}},
       {{"a", "x", "3"}, {"", "w", "4"}},
       "x=1\nw=4\n[a]\ny=2\nx=3\n"},
      {"a lone CR ends a line, and new lines follow the file's CR",
       "[a]\rx=1\ry=2\r[b]\rz=3",
       {{"a", "x", "1"}, {"a", "y", "2"}, {"b", "z", "3"}},
       {{"a", "w", "4"}},
       "[a]\rx=1\ry=2\rw=4\r[b]\rz=3"},
      {"a value in double quotes reads without them; a lone quote stays",
       "[a]\ngain=\"-120\"\nq = \" spaced \" \nopen=\"x\nempty=\"\"\n",
       {{"a", "gain", "-120"}, {"a", "q", " spaced "}, {"a", "open", "\"x"}, {"a", "empty", ""}},
       {},
       "[a]\ngain=\"-120\"\nq = \" spaced \" \nopen=\"x\nempty=\"\"\n"},
      {"'#' starts a key, ';' a comment",
       "[a]\n#x=1\n;y=2\n",
       {{"a", "#x", "1"}, {"a", ";y", "dflt"}, {"a", "y", "dflt"}},
       {{"a", "z", "3"}},
       "[a]\n#x=1\nz=3\n;y=2\n"},
      {"a file without a final newline keeps it until something follows its last line",
       "[a]\nx=1\n[b]\ny=2",
       {{"b", "y", "2"}},
       {{"b", "y", "4"}, {"a", "z", "5"}},
       "[a]\nx=1\nz=5\n[b]\ny=4"},
      {"appending after a last line without a newline ends that line first",
       "[a]\r\nx=1",
       {},
       {{"a", "y", "2"}, {"new", "k", "v"}},
       "[a]\r\nx=1\r\ny=2\r\n[new]\r\nk=v\r\n"},
      {"unknown lines and odd layouts survive",
       "garbage line\n  [ spaced ]  \n\tkey\t=\tvalue with spaces\t\nnot a key\n",
       {{"spaced", "KEY", "value with spaces"}},
       {{"spaced", "other", "1"}},
       "garbage line\n  [ spaced ]  \n\tkey\t=\tvalue with spaces\t\nother=1\nnot a key\n"},
      {"an empty value reads as empty, not as the default",
       "[a]\nx=\n",
       {{"a", "x", ""}},
       {{"a", "x", "1"}},
       "[a]\nx=1\n"},
      {"a byte-order mark is kept",
       "\xEF\xBB\xBF[a]\r\nx=1\r\n",
       {{"a", "x", "1"}},
       {{"a", "x", "2"}},
       "\xEF\xBB\xBF[a]\r\nx=2\r\n"},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh scratch folder per case keeps one case's file and temporaries out of the next case's
    // checks.
    velmora::testing::ScratchDir folder("profile");
    const auto path = folder.path() / "fixture.ini";
    WriteFile(path, c.before);
    // A buffer of 260 is larger than any value here, so no read in these cases is cut.
    for (const Read& r : c.reads)
      EXPECT_EQ(GetPrivateProfileString(r.section, r.key, "dflt", 260, path), r.expected)
          << r.section << "/" << r.key;
    for (const Write& w : c.writes)
      EXPECT_TRUE(WritePrivateProfileString(w.section, w.key, w.value, path).ok);
    // The whole file is compared, so a stray line ending or a reordered line fails the case just
    // as a wrong value would.
    EXPECT_EQ(velmora::testing::ReadWholeFile(path), c.after);
  }
}

TEST(PrivateProfile, MissingFileReadsDefaultAndFirstWriteCreatesCrlfFile) {
  velmora::testing::ScratchDir folder("profile");
  const auto path = folder.path() / "Setting.ini";
  // Reading a missing file gives the default and must not create the file.
  EXPECT_EQ(GetPrivateProfileString("Option", "Language", "0", 8, path), "0");
  EXPECT_FALSE(std::filesystem::exists(path));

  // The first write creates the file with CRLF endings and keeps the section and key spelled as
  // given. The later read finds them without regard to case.
  ASSERT_TRUE(WritePrivateProfileString("Option", "Language", "1", path).ok);
  EXPECT_EQ(velmora::testing::ReadWholeFile(path), "[Option]\r\nLanguage=1\r\n");
  EXPECT_EQ(GetPrivateProfileString("option", "language", "0", 8, path), "1");
  // Only the file itself is left in the folder: the temporary file was renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(PrivateProfile, ResultIsCutToTheBufferAndDefaultLosesTrailingBlanks) {
  velmora::testing::ScratchDir folder("profile");
  const auto path = folder.path() / "p.ini";
  WriteFile(path, "[a]\nlong=123456789\n");
  // The size counts a terminating byte, so 8 yields 7 characters ("1234567") and 1 yields an empty
  // string.
  EXPECT_EQ(GetPrivateProfileString("a", "long", "", 8, path), "1234567");
  EXPECT_EQ(GetPrivateProfileString("a", "long", "", 1, path), "");
  // The default loses its trailing blanks ("dflt  " becomes "dflt") and is cut like a value: size
  // 4 gives "012".
  EXPECT_EQ(GetPrivateProfileString("a", "none", "dflt  ", 260, path), "dflt");
  EXPECT_EQ(GetPrivateProfileString("a", "none", "0123456789", 4, path), "012");
}

TEST(PrivateProfile, NamesOrValuesThatWouldBreakTheFileAreRefused) {
  velmora::testing::ScratchDir folder("profile");
  const auto path = folder.path() / "p.ini";
  WriteFile(path, "[a]\nx=1\n");
  // A newline in the value would start a new section line, '=' in a key would split it, ']' ends a
  // section name, and a blank key has no name. Each is refused, and the check after the calls
  // shows the file untouched.
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "1\n[evil]", path).ok);
  EXPECT_FALSE(WritePrivateProfileString("a", "k=v", "1", path).ok);
  EXPECT_FALSE(WritePrivateProfileString("a]", "x", "1", path).ok);
  EXPECT_FALSE(WritePrivateProfileString("a", "  ", "1", path).ok);
  EXPECT_EQ(velmora::testing::ReadWholeFile(path), "[a]\nx=1\n");
}

TEST(PrivateProfile, UnwritableTargetsReportAReasonAndLoseNothing) {
  velmora::testing::ScratchDir folder("profile");
  // A folder where the file should be: cannot be read, must not be replaced.
  const auto dir = folder.path() / "taken.ini";
  std::filesystem::create_directory(dir);
  // A folder at the file's name is neither read nor replaced by a regular file. A missing parent
  // folder also fails, and both failures carry a reason.
  const Status onto_folder = WritePrivateProfileString("a", "x", "1", dir);
  EXPECT_FALSE(onto_folder.ok);
  EXPECT_FALSE(onto_folder.reason.empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir));

  const Status no_folder =
      WritePrivateProfileString("a", "x", "1", folder.path() / "none" / "p.ini");
  EXPECT_FALSE(no_folder.ok);
  EXPECT_FALSE(no_folder.reason.empty());
}

TEST(PrivateProfile, WritingThroughALinkRewritesItsTarget) {
  velmora::testing::ScratchDir folder("profile");
  const auto target = folder.path() / "real.ini";
  const auto link = folder.path() / "link.ini";
  WriteFile(target, "[a]\nx=1\n");
  std::filesystem::create_symlink(target, link);
  // The link stays a link while the file it points to receives the new content.
  ASSERT_TRUE(WritePrivateProfileString("a", "x", "2", link).ok);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(velmora::testing::ReadWholeFile(target), "[a]\nx=2\n");
}

TEST(PrivateProfile, TemporariesLeftByADeadWriterAreRemovedByTheNextWrite) {
  velmora::testing::ScratchDir folder("profile");
  const auto path = folder.path() / "p.ini";
  // Temporaries are named like ".p.ini.<six characters>". Only those of this target whose lock can
  // be taken count as dead.
  const auto dead = folder.path() / ".p.ini.a1B2c3";    // its writer was killed
  const auto alive = folder.path() / ".p.ini.Zz9Yy8";   // a writer still at work
  const auto other = folder.path() / ".q.ini.a1B2c3";   // another target's
  for (const auto& p : {dead, alive, other}) WriteFile(p, "half a fi");
  const int held = ::open(alive.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // An exclusive flock marks this temporary as still in use. It is released only after the checks,
  // so the write must have left it in place.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  ASSERT_TRUE(WritePrivateProfileString("a", "x", "1", path).ok);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(alive));
  EXPECT_TRUE(std::filesystem::exists(other));
  ::close(held);
  EXPECT_EQ(velmora::testing::ReadWholeFile(path), "[a]\r\nx=1\r\n");
}

TEST(ProfileSession, KeepsPerKeySemanticsAndWritesOnceOnCommit) {
  velmora::testing::ScratchDir folder("profile");
  const auto path = folder.path() / "p.ini";
  WriteFile(path, "; kept\n[s]\nA=1\n");
  ProfileSession session(path);
  ASSERT_TRUE(session.open_status().ok);
  // Names match without case: "S"/"a" updates the existing A=1 to A=2 and keeps the spelling "A".
  // "b" joins the end of [s], and [t] goes after the last section.
  ASSERT_TRUE(session.WriteString("S", "a", "2").ok);
  ASSERT_TRUE(session.WriteString("s", "b", "3").ok);
  ASSERT_TRUE(session.WriteString("t", "c", "4").ok);
  EXPECT_EQ(session.GetString("s", "A", "x", 260), "2");  // reads see the session's writes
  EXPECT_EQ(velmora::testing::ReadWholeFile(path), "; kept\n[s]\nA=1\n");        // nothing on disk yet
  // The whole batch reaches disk in one Commit, keeping the leading comment.
  ASSERT_TRUE(session.Commit().ok);
  EXPECT_EQ(velmora::testing::ReadWholeFile(path), "; kept\n[s]\nA=2\nb=3\n[t]\nc=4\n");
}

TEST(ProfileSession, CommitWithoutWritesLeavesNoFile) {
  velmora::testing::ScratchDir folder("profile");
  const auto path = folder.path() / "p.ini";
  ProfileSession session(path);
  // With nothing written, Commit succeeds without creating a file.
  EXPECT_TRUE(session.Commit().ok);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace velmora::profile
