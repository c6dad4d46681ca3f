// The decoded monitor on a real line: the link engine's feed of a full read
// of an emulated device, through a pseudo-terminal with the engine's threads,
// names every command the read sends and every reply it gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "live_line.h"
#include "protocol/frame_decoder.h"
#include "protocol/read_steps.h"

namespace velmora::protocol {
namespace {

using testing::EmulatedLine;
using testing::LineDevice;
using testing::LiveConsole;

std::vector<DecodedFrame> DecodeFeed(CUart& uart) {
  FrameDecoder decoder;
  std::vector<DecodedFrame> frames;
  for (const MonitorChunk& chunk : uart.frame_feed().Take()) decoder.Add(chunk, frames);
  decoder.Flush(frames);
  return frames;
}

TEST(FrameDecoderLive, TheDecodedMonitorNamesEveryCommandOfAFullRead) {
  EmulatedLine emulator({LineDevice("Stage left", 1, 2, 2)});
  emulator.Run();
  LiveConsole console(emulator.tty());
  console.settings.fast_mode = true;  // the program's default; the frames are the same
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);
  DeviceRecord& device = console.devices[0];
  const std::vector<DecodedFrame> scan = DecodeFeed(console.uart);
  ASSERT_FALSE(scan.empty());

  ASSERT_TRUE(console.RunSequence(SequenceKind::kReadAll, device));
  const std::vector<DecodedFrame> read = DecodeFeed(console.uart);
  emulator.Stop();

  // The requests the read's own steps build, each one on the line by its bytes.
  std::multiset<Bytes> requests;
  for (int step = 1; step <= kReadSteps; ++step)
    for (const ReadItem& item : ReadStepItems(step, device, console.settings)) requests.insert(item.request);

  std::set<std::string> sent_names;
  std::map<std::string, int> unanswered;  // requests less replies, by command
  std::multiset<Bytes> sent_bytes;
  for (const DecodedFrame& frame : read) {
    SCOPED_TRACE(FormatDecodedLine(frame, kLanguageEnglish));
    EXPECT_EQ(frame.garble, Garble::kNone);
    EXPECT_FALSE(frame.made_up);
    EXPECT_FALSE(frame.command.empty());
    EXPECT_EQ(frame.address, static_cast<int>(device.address));
    EXPECT_EQ(frame.sent, !frame.reply);
    if (frame.sent) {
      sent_names.insert(frame.command);
      sent_bytes.insert(frame.bytes);
      ++unanswered[frame.command];
    } else {
      --unanswered[frame.command];
    }
  }
  // Every command of the read, named as the catalogue names it (written out
  // here, not taken from the decoder's table).
  const std::set<std::string> expected = {
      "ReadInputGain",     "ReadOutputGains",    "ReadInputEq",    "ReadOutputEq",   "ReadNoiseGate",
      "ReadInputDelay",    "ReadOutputDelay",    "ReadInputPolarity", "ReadOutputPolarity", "ReadMatrixRow",
      "ReadOutputFilter",  "ReadLimiter",        "ReadCompressor", "ReadPresetName",
  };
  std::printf("decoded monitor: a full read of a 2 x 2 device, %zu frames (%zu sent), %zu commands named\n",
              read.size(), sent_bytes.size(), sent_names.size());
  EXPECT_EQ(sent_names, expected);
  for (const Bytes& request : requests) EXPECT_GE(sent_bytes.count(request), 1u) << "a request of the read not on the line";
  for (const auto& [command, count] : unanswered) EXPECT_EQ(count, 0) << command << ": requests without a reply";
}

}  // namespace
}  // namespace velmora::protocol
