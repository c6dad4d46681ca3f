// velmora-cli monitor: the line's traffic as it arrives, until interrupted; as
// text, hexadecimal, or decoded a frame a line (--decode) as the window's
// decoded monitor shows it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "cli/args.h"
#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/link_session.h"
#include "model/program_settings.h"
#include "protocol/frame_decoder.h"

namespace velmora::cli {

namespace {
// Set only by the signal handler and polled once per pass of the loop in RunMonitor; atomic, so
// the handler's write is seen by the loop.
std::atomic<bool> g_interrupted{false};
void OnSignal(int) { g_interrupted = true; }

// Each pass sleeps this long, then takes everything gathered meanwhile, so output comes in bursts
// at most this far apart.
constexpr int kRefreshMs = 200;  // as the monitor dialog
// Received bytes that stay an unfinished frame this long are printed as garbled.
constexpr auto kQuietLine = std::chrono::milliseconds(500);

// The filter acts only here, on output: the decoder still sees every chunk, so frame boundaries
// stay right when most frames are hidden.
void PrintFrames(const std::vector<protocol::DecodedFrame>& frames, const protocol::MonitorFilter& filter) {
  for (const protocol::DecodedFrame& frame : frames)
    if (filter.Matches(frame))
      std::fprintf(Out(), "%s\n", protocol::FormatDecodedLine(frame, kLanguageEnglish).c_str());
  std::fflush(Out());
}

// What --device and --command ask for; false with the reason when they make no sense.
bool ReadFilter(const Args& args, protocol::MonitorFilter& filter, std::string& error) {
  // 0 is a valid filter here and means broadcasts, so a filter counts as asked for when the
  // address is 0 or more.
  if (const auto device = args.value("device")) {
    const std::optional<long> address = ParseNumber(*device, 0, 255);
    if (!address) {
      error = "--device takes an address, 0..255 (0: broadcasts)";
      return false;
    }
    filter.address = static_cast<int>(*address);
  }
  if (const auto command = args.value("command")) {
    const auto& names = protocol::CommandNames();
    // Exact, case-sensitive match against the decoder's own names.
    if (std::find(names.begin(), names.end(), *command) == names.end()) {
      error = "unknown command '" + *command + "' (names as the monitor prints them, e.g. ReadInputGain)";
      return false;
    }
    filter.command = *command;
  }
  return true;
}
}  // namespace

int RunMonitor(int argc, char** argv) {
  const Command* self = FindCommand("monitor");
  const ParseResult parsed = ParseArgs(argc, argv, 1, {{"port", "baud", "device", "command"}, {"hex", "decode"}});
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  LineOptions line;
  std::string error;
  if (!ReadLineOptions(parsed.args, line, error)) return UsageError(self, error);
  if (!parsed.args.positionals.empty()) return UsageError(self, "unexpected '" + parsed.args.positionals[0] + "'");
  const bool decode = parsed.args.has("decode");
  if (decode && parsed.args.has("hex")) return UsageError(self, "--hex and --decode: choose one");
  protocol::MonitorFilter filter;
  if (!ReadFilter(parsed.args, filter, error)) return UsageError(self, error);
  // Raw text and hex are not split into frames, so filters only make sense with --decode.
  if (!decode && (filter.address >= 0 || !filter.command.empty()))
    return UsageError(self, "--device and --command filter the decoded lines: add --decode");

  auto uart = OpenLink(line);
  if (!uart) return kExitFailed;
  uart->SetHexMonitor(parsed.args.has("hex"));

  // The handler only sets the flag, so SIGINT and SIGTERM end the loop and still let the last
  // decode flush and the return status run.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  protocol::FrameDecoder decoder;
  std::uint64_t dropped_said = 0;
  int status = kExitOk;
  while (!g_interrupted) {
    Clock().Sleep(kRefreshMs);
    const std::string text = uart->TakeMonitorText();
    if (decode) {
      std::vector<protocol::DecodedFrame> frames;
      for (const MonitorChunk& chunk : uart->frame_feed().Take()) decoder.Add(chunk, frames);
      // Bytes still held as an unfinished frame and older than kQuietLine come out as garbled now,
      // rather than waiting for the next frame or the end.
      decoder.FlushHeldBefore(std::chrono::system_clock::now() - kQuietLine, frames);
      PrintFrames(frames, filter);
      // dropped() is a running total, so only the growth since the last report is printed: totals
      // of 7 and then 12 print 7 and then 5.
      if (const std::uint64_t dropped = uart->frame_feed().dropped(); dropped > dropped_said) {
        std::fprintf(Err(), "velmora-cli: %llu pieces of traffic dropped (output too slow)\n",
                     static_cast<unsigned long long>(dropped - dropped_said));
        dropped_said = dropped;
      }
    } else if (!text.empty()) {
      std::fwrite(text.data(), 1, text.size(), Out());
      std::fflush(Out());
    }
    // A removed port stops the loop with kExitFailed; the final decode flush below still runs.
    if (uart->TakePortRemoved()) {
      std::fprintf(Err(), "velmora-cli: %s was removed\n", line.port.c_str());
      status = kExitFailed;
      break;
    }
  }
  if (decode) {
    // What was still arriving when the monitor stopped.
    std::vector<protocol::DecodedFrame> frames;
    for (const MonitorChunk& chunk : uart->frame_feed().Take()) decoder.Add(chunk, frames);
    // Flush emits everything still held, without the age limit used inside the loop.
    decoder.Flush(frames);
    PrintFrames(frames, filter);
  }
  return status;
}

}  // namespace velmora::cli
