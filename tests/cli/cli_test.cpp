// velmora-cli as a user runs it: a separate process, its exit code and output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>

#include "child_process.h"
#include "link/frame.h"
#include "scripted_peer.h"
#include "whole_file.h"
#include "scratch_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Both streams are kept, so tests can check that usage text goes to standard error and nothing to
// standard output.
struct CliRun {
  int exit_code = -1;
  std::string out, err;
};

// Runs velmora-cli with no standard input, as in CI.
CliRun RunCli(const std::vector<std::string>& args) {
  // The scratch folder lives until the return statement has read both files, and only then is it
  // removed.
  const velmora::testing::ScratchDir dir("cli");
  const fs::path out = dir / "out", err = dir / "err";
  const pid_t pid = ::fork();
  // In the child, standard input, output and error are replaced by /dev/null and the two files
  // before execv. Exit 127 shows that execv itself failed.
  if (pid == 0) {
    const int in_fd = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    // argv[0] is the binary's path; the const_cast only fits execv's signature and the strings are
    // not written.
    std::vector<char*> argv{const_cast<char*>(VELMORA_CLI_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VELMORA_CLI_PATH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal reports -1, which fails every exit-code expectation.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, velmora::testing::ReadWholeFile(out),
          velmora::testing::ReadWholeFile(err)};
}

TEST(VelmoraCli, BadArgumentsPrintUsageAndExit2) {
  // Each case has one missing or malformed argument. A full frame's second byte is its total
  // length, so A5 07 with six bytes is refused, and --fill needs more than three bytes.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"send", "A5", "06", "F2", "00", "E1", "D9"},                       // no --port
      {"send", "--port", "/dev/null"},                                     // no bytes
      {"send", "--port", "/dev/null", "A5", "zz"},                          // not hex
      {"send", "--port", "/dev/null", "A5", "07", "F2", "00", "E1", "D9"},  // length byte wrong
      {"send", "--port", "/dev/null", "--fill", "A5", "00", "F7"},          // too short to fill
      {"send", "--port", "/dev/null", "--baud", "fast", "--fill", "A5", "00", "F7", "01", "D0"},
      {"send", "--port"},                                                   // option without value
      {"monitor", "--port", "/dev/null", "--colour"},
      {"monitor", "--port", "/dev/null", "--hex", "--decode"},
      {"monitor", "--port", "/dev/null", "--device", "1"},                  // a filter without --decode
      {"monitor", "--port", "/dev/null", "--decode", "--device", "300"},
      {"monitor", "--port", "/dev/null", "--decode", "--command", "ReadEverything"},
      {"upload", "--port", "/dev/null", "fw.bin"},                          // no --address
      {"upload", "--port", "/dev/null", "--address", "0", "fw.bin"},
      {"upload", "--port", "/dev/null", "--address", "1", "--kind", "boot", "fw.bin"},
      {"upload", "--port", "/dev/null", "--address", "1"},                  // no file
      {"ports", "extra"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const CliRun run = RunCli(args);
    // Every refusal exits 2, names the usage on standard error and prints nothing on standard
    // output.
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("usage: velmora-cli"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Each command's --help: its usage, every option of its usage line
// explained, an example that runs that command, its exit statuses.
TEST(VelmoraCli, EachCommandsHelpGivesItsOptionsAnExampleAndItsExitStatus) {
  // Declared as std::string so the + concatenations below build strings.
  for (const std::string command : {"ports", "send", "monitor", "upload", "scan", "read", "write", "meters", "dump",
                                    "import", "update", "preset", "copy", "settings"}) {
    SCOPED_TRACE(command);
    const CliRun run = RunCli({command, "--help"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    const std::string& help = run.out;
    // rfind at position 0 checks a prefix: the help must start with this command's usage line.
    ASSERT_EQ(help.rfind("usage: velmora-cli " + command + " ", 0), 0u) << help;
    const auto options = help.find("\noptions:\n"), example = help.find("\nexample:\n"),
               exits = help.find("\nexit status:\n");
    ASSERT_NE(options, std::string::npos) << help;
    ASSERT_NE(example, std::string::npos) << help;
    ASSERT_NE(exits, std::string::npos) << help;
    EXPECT_TRUE(options < example && example < exits) << help;
    const std::string usage = help.substr(0, help.find('\n'));
    const std::string option_text = help.substr(options, example - options);
    // Each option in the usage line is cut at a space, ']', '|' or '=', so "[--baud=N]" gives
    // "--baud". That name must appear indented by two spaces inside the options section.
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
      const std::string option = usage.substr(at, usage.find_first_of(" ]|=", at) - at);
      EXPECT_NE(option_text.find("  " + option), std::string::npos) << option << " is not explained";
    }
    // The search starts at the example heading, so the usage line itself does not count as an
    // example.
    EXPECT_NE(help.find("velmora-cli " + command, example), std::string::npos) << "no example";
    // Exit statuses are listed as indented lines starting with the code; 0 and 2 must both be
    // there.
    EXPECT_NE(help.find("\n  0 ", exits), std::string::npos) << help;
    EXPECT_NE(help.find("\n  2 ", exits), std::string::npos) << help;
  }
  // Bad arguments: the usage line and where the rest is, on stderr.
  const CliRun run = RunCli({"scan", "--colour"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("velmora-cli scan --help"), std::string::npos) << run.err;
}

TEST(VelmoraCli, APortThatCannotBeOpenedIsExplainedWithExit1) {
  const CliRun run = RunCli({"send", "--port", "/dev/velmora-no-such-port", "--fill", "A5", "00", "F7", "01", "D0"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("cannot open /dev/velmora-no-such-port: no such port"), std::string::npos) << run.err;
}

TEST(VelmoraCli, SendFillsTheFrameAndPrintsTheReply) {
  // A pseudo-terminal peer answers only the exact filled status frame. --fill turns the seven
  // given bytes into eight, writing the length 08 and appending a final byte.
  auto peer = testing::MakePtyPeer();
  const Bytes status = {0xA5, 0x08, 0xF7, 0x01, 0xD0, 0x00, 0x00, 0xD0};
  peer->OnFrame([&](const Bytes& frame) -> Bytes {
    if (frame != status) return {};
    return {0xA5, 0x0D, 0xF8, 0x01, 0xD0, 1, 2, 3, 4, 5, 6, 7, 0xF2};
  });
  const CliRun run = RunCli({"send", "--port", peer->port_name(), "--fill", "A5", "00", "F7", "01", "D0", "00", "00"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The reply is printed as uppercase hex pairs separated by single spaces, one frame per line.
  EXPECT_EQ(run.out, "A5 0D F8 01 D0 01 02 03 04 05 06 07 F2\n");
  // Only one frame reached the line: a reply to the first request means no retry.
  EXPECT_EQ(peer->frames(), std::vector<Bytes>{status});
}

// Nobody answers: the link engine's own stand-ins (an offline status for
// ReadStatus, a collision for ScanQuery) are no reply from a device.
TEST(VelmoraCli, SendToASilentAddressSaysNoReplyAndFails) {
  struct Case {
    const char* request;
    std::vector<std::string> bytes;
    Bytes answer;  // what the line carries back each time: nothing, or a garbled scrap
  };
  // The last case answers with three bytes that start like a frame but stop short; this must count
  // as no reply too.
  const Case cases[] = {
      {"ReadPresetName-like request", {"A5", "06", "F7", "02", "81", "80"}, {}},
      {"ReadStatus", {"--fill", "A5", "00", "F7", "07", "D0", "00", "00"}, {}},
      {"ScanQuery", {"--fill", "A5", "00", "F2", "00", "E1"}, {}},
      {"ScanQuery answered by two devices at once", {"--fill", "A5", "00", "F2", "00", "E1"}, {0xA5, 0x0E, 0xF2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    auto peer = testing::MakePtyPeer();
    peer->OnFrame([&](const Bytes&) { return c.answer; });
    std::vector<std::string> args{"send", "--port", peer->port_name()};
    args.insert(args.end(), c.bytes.begin(), c.bytes.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.out, "no reply\n");
    // Exactly two frames, the request and one retry, after which the CLI gives up with exit 1.
    EXPECT_TRUE(peer->WaitForFrames(2));
    EXPECT_EQ(peer->frame_count(), 2u);  // the request and its one retry
  }
}

// Same format as the CLI prints, so the output can be searched for a frame: {0xA5, 0x0D} becomes
// "A5 0D". The 4-byte buffer holds a space, two digits and the terminator.
std::string Hex(const Bytes& bytes) {
  std::string text;
  char pair[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", b);
    text += pair;
  }
  return text;
}

// `monitor --decode` on a line where a console and two devices talk: what it
// prints, given the filter arguments. A marker reply from device 2 is said
// until the monitor shows it (the port is open by then), then the traffic, then
// an end marker.
std::string MonitorDecoded(const std::vector<std::string>& filter, const std::vector<Bytes>& traffic) {
  auto peer = testing::MakePtyPeer();
  const velmora::testing::ScratchDir dir("monitor");
  std::vector<std::string> args{"monitor", "--port", peer->port_name(), "--decode"};
  args.insert(args.end(), filter.begin(), filter.end());
  const pid_t pid = velmora::testing::SpawnChild(VELMORA_CLI_PATH, args, dir / "out", dir / "err");
  EXPECT_GT(pid, 0);
  if (pid <= 0) return {};
  // Marker and end marker differ in one payload byte only, so their hex text tells them apart in
  // the output.
  const Bytes marker = CommandFrame(FrameClass::kReply, 2, 0x80).Raw(Bytes{0, 0, 1, 0x78, 0x05}).Finish();
  const Bytes end = CommandFrame(FrameClass::kReply, 2, 0x80).Raw(Bytes{0, 0, 1, 0xEE, 0x05}).Finish();
  int polls = 0;
  const bool open = testing::ScriptedPeer::WaitUntil(
      [&] {
        // The marker is sent again and again, on the first poll and then every 40th, because bytes
        // sent before the monitor opens the port are lost.
        if (polls++ % 40 == 0) peer->Send(marker);  // every 200 ms or so
        return velmora::testing::ReadWholeFile(dir / "out").find(Hex(marker)) != std::string::npos;
      },
      std::chrono::seconds(20));
  EXPECT_TRUE(open) << velmora::testing::ReadWholeFile(dir / "err");
  // Traffic goes out only after the monitor has shown a marker, so none of it is lost. The end
  // marker follows, and waiting for it shows everything before it was read.
  for (const Bytes& bytes : traffic) peer->Send(bytes);
  peer->Send(end);
  EXPECT_TRUE(testing::ScriptedPeer::WaitUntil(
      [&] { return velmora::testing::ReadWholeFile(dir / "out").find(Hex(end)) != std::string::npos; },
      std::chrono::seconds(20)));
  ::kill(pid, SIGINT);
  EXPECT_EQ(velmora::testing::WaitForChild(pid, std::chrono::seconds(10)), 0);
  std::string out = velmora::testing::ReadWholeFile(dir / "out");
  // From the first line after the markers that opened it.
  const std::size_t last_marker = out.rfind(Hex(marker));
  const std::size_t from = out.find('\n', last_marker);
  return from == std::string::npos ? out : out.substr(from + 1);
}

TEST(VelmoraCli, MonitorDecodePrintsEachFrameByNameWithGarbledBytesMarkedAndFilters) {
  // Five inputs: a status request from 1, its reply, two stray bytes, a write to device 2, and a
  // gain request to device 2.
  const Bytes request = CommandFrame(FrameClass::kRequest, 1, 0xD0).Byte(0).Finish();
  const Bytes reply = CommandFrame(FrameClass::kReply, 1, 0xD0).Raw(Bytes{1, 2, 3, 4, 5, 6, 7}).Finish();
  const Bytes noise = {0x13, 0x37};
  const Bytes write = CommandFrame(FrameClass::kWrite, 2, 0x10).Raw(Bytes{0, 1, 0x10, 0x00}).Finish();
  const Bytes gain_request = CommandFrame(FrameClass::kRequest, 2, 0x80).Byte(0).Byte(0).Finish();
  const std::vector<Bytes> traffic = {request, reply, noise, write, gain_request};
  struct Case {
    std::vector<std::string> filter;
    std::vector<std::string> lines;  // what each line printed holds, in order
  };
  // The last expected line of each case is the end marker, which is a reply from device 2 to
  // command 0x80. Filtering by device 2 or by command name drops the device-1 frames and the stray
  // bytes.
  const Case cases[] = {
      {{},
       {"<  1    ReadStatus  ", "<  1    ReadStatus reply", "<  1    ReadStatus reply", "<  2    WriteDelay ",
        "<  2    ReadInputGain  ", "<  2    ReadInputGain reply"}},
      {{"--device", "2"}, {"<  2    WriteDelay ", "<  2    ReadInputGain  ", "<  2    ReadInputGain reply"}},
      {{"--command", "ReadInputGain"}, {"<  2    ReadInputGain  ", "<  2    ReadInputGain reply"}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.filter) name += a + " ";
    SCOPED_TRACE(name);
    const std::string out = MonitorDecoded(c.filter, traffic);
    std::vector<std::string> lines;
    // Splits at each newline; an unterminated tail is left out.
    for (std::size_t at = 0, next; (next = out.find('\n', at)) != std::string::npos; at = next + 1)
      lines.push_back(out.substr(at, next - at));
    ASSERT_EQ(lines.size(), c.lines.size()) << out;  // the end marker is the last line
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_NE(lines[i].find(c.lines[i]), std::string::npos) << i << ": " << lines[i];
    if (c.filter.empty()) {
      EXPECT_NE(lines[0].find(Hex(request)), std::string::npos) << lines[0];
      // With no filter the stray bytes show up on the third line, marked as garbled and followed
      // by their hex.
      EXPECT_NE(lines[2].find("[garbled: no frame]  13 37"), std::string::npos) << lines[2];
    }
  }
}

}  // namespace
}  // namespace velmora
