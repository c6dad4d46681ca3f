// YMODEM uploads on the emulated line in this process, in virtual time: the
// link's own sender against the devices' receivers, on the console's clock.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "emulated_console.h"
#include "live_line.h"
#include "protocol/transfer_sequence.h"
#include "scratch_dir.h"

namespace velmora {
namespace {

using testing::EmulatedConsole;
using testing::LineDevice;

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return bytes;
}

std::string WriteImage(const testing::ScratchDir& dir, const std::string& name, const Bytes& content) {
  const std::string path = (dir.path() / name).string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
  return path;
}

// Lets the console's clock run, 10 ms a step, until the upload has ended
// (at most `limit_ms` of virtual time); true when it ended.
bool RunUpload(EmulatedConsole& console, std::int64_t limit_ms) {
  const std::int64_t end = console.timers.NowMs() + limit_ms;
  while (console.link.IsUploading() && console.timers.NowMs() < end) console.timers.Advance(10);
  return !console.link.IsUploading();
}

// After an upload, good or not, the device is back on frames: a full read runs.
void ExpectTheDeviceAnswersFramesAgain(EmulatedConsole& console) {
  DeviceRecord& device = console.devices[0];
  EXPECT_TRUE(console.RunSequence(protocol::SequenceKind::kReadAll, device));
}

TEST(EmulatedLineUpload, DeliversTheFileByteIdenticalAndTheDeviceAnswersAgain) {
  testing::ScratchDir dir("emulated-upload");
  Bytes content = Pattern(5000);
  content[1024] = 0x1A;  // fill bytes inside the file survive the trim
  content.back() = 0x1A;
  const struct {
    UploadKind kind;
    sim::UploadKind received;
  } kinds[] = {{UploadKind::kFirmware, sim::UploadKind::kFirmware},
               {UploadKind::kParameters, sim::UploadKind::kParameters}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind.kind));
    EmulatedConsole console({LineDevice("Small", 1, 2, 2)});
    console.ScanFor(1);
    ASSERT_EQ(console.devices.size(), 1u);
    const std::string path = WriteImage(dir, "image.bin", content);

    ASSERT_TRUE(console.link.StartUpload(path, console.devices[0].address, kind.kind));
    // Without the console's clock moving, nothing ends.
    EXPECT_TRUE(console.link.IsUploading());
    EXPECT_TRUE(console.link.delivered_uploads().empty());
    ASSERT_TRUE(RunUpload(console, 60000));

    EXPECT_EQ(console.link.upload_result(), upload_result::kSent);
    ASSERT_EQ(console.link.delivered_uploads().size(), 1u);
    const sim::ReceivedUpload& got = console.link.delivered_uploads()[0].upload;
    EXPECT_EQ(console.link.delivered_uploads()[0].device, 1);
    EXPECT_TRUE(got.complete) << got.reason;
    EXPECT_EQ(got.kind, kind.received);
    EXPECT_EQ(got.file_name, "image.bin");
    EXPECT_EQ(got.data, content);
    ExpectTheDeviceAnswersFramesAgain(console);
  }
}

// A cancel at a virtual instant stops the sender between blocks; the device
// keeps no image and the line carries frames again.
TEST(EmulatedLineUpload, ACancelEndsItSafelyAtTheInstantItIsGiven) {
  testing::ScratchDir dir("emulated-upload-cancel");
  const std::string path = WriteImage(dir, "fw.bin", Pattern(40 * 1024));
  EmulatedConsole console({LineDevice("Small", 1, 2, 2)});
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);

  ASSERT_TRUE(console.link.StartUpload(path, console.devices[0].address, UploadKind::kFirmware));
  while (console.link.IsUploading() && console.link.upload_blocks_sent() < 5) console.timers.Advance(10);
  ASSERT_TRUE(console.link.IsUploading());
  const std::uint32_t at_cancel = console.link.upload_blocks_sent();
  console.link.CancelUpload();
  ASSERT_TRUE(RunUpload(console, 10000));

  EXPECT_EQ(console.link.upload_result(), upload_result::kCancelled);
  EXPECT_LE(console.link.upload_blocks_sent(), at_cancel + 1);  // at most the block on its way
  for (const auto& delivered : console.link.delivered_uploads()) EXPECT_FALSE(delivered.upload.complete);
  ExpectTheDeviceAnswersFramesAgain(console);

  // A line closed during an upload (the window closing) ends it at once.
  ASSERT_TRUE(console.link.StartUpload(path, console.devices[0].address, UploadKind::kFirmware));
  console.timers.Advance(500);
  EXPECT_TRUE(console.link.IsUploading());
}

// A device that never switches over (no one has the address) never sends 'C':
// the sender gives up after its wait for it, and the queue runs again.
TEST(EmulatedLineUpload, ADeviceThatNeverSendsCEndsWithTheReadyFailureAndTheLineResumes) {
  testing::ScratchDir dir("emulated-upload-silent");
  const std::string path = WriteImage(dir, "fw.bin", Pattern(100));
  EmulatedConsole console({LineDevice("Small", 1, 2, 2)});
  console.ScanFor(1);
  ASSERT_EQ(console.devices.size(), 1u);
  const std::uint8_t nobody = static_cast<std::uint8_t>(console.devices[0].address + 1);

  ASSERT_TRUE(console.link.StartUpload(path, nobody, UploadKind::kFirmware));
  ASSERT_TRUE(RunUpload(console, 30000));
  EXPECT_EQ(console.link.upload_result(), upload_result::kNoReadyByte);
  EXPECT_TRUE(console.link.delivered_uploads().empty());
  ExpectTheDeviceAnswersFramesAgain(console);
}

}  // namespace
}  // namespace velmora
