// YMODEM reception: unit cases on the receiver, and a whole upload over the
// emulator's terminal stored byte-identical.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "link/crc16.h"
#include "scan_host.h"
#include "sim/ymodem_receiver.h"
#include "sim_process.h"
#include "scratch_dir.h"

namespace velmora::sim {
namespace {

// SOH and STX select 128- and 1024-byte blocks in Block below; EOT ends the file, and a pair of
// CAN bytes is the cancellation these tests expect.
constexpr std::uint8_t kStx = 0x02, kSoh = 0x01, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18;

// Pads the data to 128 bytes of zeros for SOH or to 1024 bytes of 0x1A otherwise, then sends
// header, number, 255 minus the number modulo 256 (block 1 gives 0x01, 0xFE), the data and its
// CRC16 high byte first; data longer than the block is cut by the resize.
Bytes Block(std::uint8_t header, unsigned number, Bytes data) {
  data.resize(header == kSoh ? 128 : 1024, header == kSoh ? 0 : 0x1A);
  Bytes block = {header, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(255 - number % 256)};
  block.insert(block.end(), data.begin(), data.end());
  const std::uint16_t crc = Crc16(data);
  block.push_back(static_cast<std::uint8_t>(crc >> 8));
  block.push_back(static_cast<std::uint8_t>(crc));
  return block;
}

// Block 0 carries the name, a NUL and the decimal size: "fw.bin" with 1500 gives six name bytes,
// 0, '1','5','0','0', zero-padded to 128.
Bytes Header(const std::string& name, std::size_t size) {
  Bytes data(name.begin(), name.end());
  data.push_back(0);
  const std::string text = std::to_string(size);
  data.insert(data.end(), text.begin(), text.end());
  return Block(kSoh, 0, data);
}

// Joins the bytes of every output in order, so one call's answer compares as a single byte string.
Bytes Flatten(const std::vector<YmodemReceiver::Output>& outputs) {
  Bytes all;
  for (const auto& o : outputs) all.insert(all.end(), o.bytes.begin(), o.bytes.end());
  return all;
}

// The header says 1500 bytes while the blocks carry 2048 (the 476-byte tail is padded with 0x1A),
// so only the header size can cut the 548 fill bytes off.
TEST(YmodemReceiver, NaksADamagedBlockAcceptsItsResendAndTrimsToTheHeaderSize) {
  YmodemReceiver rx(UploadKind::kFirmware, 0);
  EXPECT_EQ(Flatten(rx.Begin()), Bytes{'C'});
  // After block 0 the receiver ACKs it and sends 'C' again to ask for the data blocks.
  EXPECT_EQ(Flatten(rx.Feed(Header("fw.bin", 1500), 1000)), (Bytes{kAck, 'C'}));

  Bytes first(1024, 0x11), second(476, 0x22);
  Bytes damaged = Block(kStx, 1, first);
  // Offset 500 lies inside the data (it starts at offset 3), so the CRC no longer matches and the
  // block is refused.
  damaged[500] ^= 0xFF;
  EXPECT_EQ(Flatten(rx.Feed(damaged, 2000)), Bytes{kNak});
  EXPECT_EQ(Flatten(rx.Feed(Block(kStx, 1, first), 3000)), Bytes{kAck});
  // The expected data holds block 1 once, so a repeat must be ACKed without being stored again.
  EXPECT_EQ(Flatten(rx.Feed(Block(kStx, 1, first), 4000)), Bytes{kAck});  // a repeat after a lost ACK
  EXPECT_EQ(Flatten(rx.Feed(Block(kStx, 2, second), 5000)), Bytes{kAck});
  EXPECT_EQ(Flatten(rx.Feed(Bytes{kEot}, 6000)), Bytes{kAck});

  ASSERT_TRUE(rx.finished());
  const ReceivedUpload& upload = *rx.result();
  EXPECT_TRUE(upload.complete);
  EXPECT_EQ(upload.file_name, "fw.bin");
  Bytes expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(upload.data, expected);
}

TEST(YmodemReceiver, CancelsAfterTooManyErrorsOrALongSilence) {
  YmodemReceiver noisy(UploadKind::kParameters, 0);
  noisy.Feed(Header("p.bin", 10), 0);
  Bytes garbage = Block(kStx, 1, Bytes(1024, 1));
  // Flipping the first data byte makes every one of these blocks fail its CRC; the loop stops at
  // ten feeds or as soon as the receiver gives up.
  garbage[3] ^= 1;
  Bytes last;
  for (int i = 0; i < 10 && !noisy.finished(); ++i) last = Flatten(noisy.Feed(garbage, i * 1000));
  ASSERT_TRUE(noisy.finished());
  EXPECT_FALSE(noisy.result()->complete);
  EXPECT_EQ(last, (Bytes{kCan, kCan}));

  YmodemReceiver silent(UploadKind::kFirmware, 0);
  silent.Begin();
  Micros now = 0;
  // Starts at 1 for the 'C' that Begin sent, whose output is not counted below.
  int c_count = 1;
  while (!silent.finished() && now < 60'000 * kMillis) {
    // Virtual time jumps straight to each deadline the receiver names, so the loop takes no real
    // time.
    now = silent.NextDeadline();
    for (std::uint8_t b : Flatten(silent.Tick(now))) c_count += b == 'C';
  }
  ASSERT_TRUE(silent.finished());
  EXPECT_FALSE(silent.result()->complete);
  EXPECT_GE(c_count, 5);  // kept asking before it gave up
  // Giving up must come within 11 s of virtual time, even though the loop would allow 60 s.
  EXPECT_LE(now, 11'000 * kMillis);

  // A host that gave up and went back to polling must not keep the device deaf.
  YmodemReceiver abandoned(UploadKind::kFirmware, 0);
  abandoned.Begin();
  // A framed status request, not YMODEM: fed every 200 ms, it must not count as activity that
  // keeps the receiver waiting.
  const Bytes status_request = CommandFrame(FrameClass::kRequest, 1, 0xD0).Byte(0).Finish();
  for (now = 0; !abandoned.finished() && now < 60'000 * kMillis; now += 200 * kMillis) {
    abandoned.Feed(status_request, now);
    abandoned.Tick(now);
  }
  ASSERT_TRUE(abandoned.finished());
  EXPECT_LE(now, 11'000 * kMillis);
}

// The console's sender, step by step: mode command, 200 ms, 'C', block 0,
// ACK, 'C', data blocks each ACKed, EOT once, ACK.
class ConsoleLikeSender {
 public:
  // The wire is held by reference and must outlive the sender.
  explicit ConsoleLikeSender(testing::PtyWire& wire) : wire_(wire) {}

  // Up to 1500 reads of at most 128 bytes with 10 ms sleeps, so at least 15 s; bytes read before
  // the key, and after it in the same read, are discarded.
  bool WaitFor(std::uint8_t key) {
    for (int i = 0; i < 1500; ++i) {
      const Bytes got = wire_.Read(128);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (std::find(got.begin(), got.end(), key) != got.end()) return true;
    }
    return false;
  }

  // False as soon as any expected 'C' or ACK fails to arrive; the file's name and size go only in
  // block 0.
  bool Send(std::uint8_t address, std::uint8_t mode_opcode, const std::string& name, const Bytes& file) {
    wire_.Write(CommandFrame(FrameClass::kWrite, address, mode_opcode).Finish());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!WaitFor('C')) return false;
    wire_.Write(Header(name, file.size()));
    if (!WaitFor(kAck) || !WaitFor('C')) return false;
    // Blocks are numbered from 1; 3000 bytes go as 1024, 1024 and 952, the last padded with 0x1A
    // by Block.
    for (std::size_t at = 0, n = 1; at < file.size(); at += 1024, ++n) {
      const Bytes part(file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), at + 1024)));
      wire_.Write(Block(kStx, static_cast<unsigned>(n), part));
      if (!WaitFor(kAck)) return false;
    }
    wire_.Write(Bytes{kEot});
    return WaitFor(kAck);
  }

 private:
  testing::PtyWire& wire_;
};

TEST(YmodemUpload, AThreeThousandByteFileIsStoredByteIdenticalAndTheDeviceAnswersAgain) {
  const velmora::testing::ScratchDir store("sim-store");
  const std::filesystem::path& dir = store.path();
  // Two emulated devices, with uploads written into the scratch folder.
  testing::SimProcess sim({VELMORA_SIM_BINARY, "--devices", "2", "--store", dir.string(), "--stdin-control"});
  ASSERT_TRUE(sim.ok());
  testing::PtyWire wire(sim.slave_path());
  ASSERT_TRUE(wire.ok());

  // Address both devices, then upload to device 2.
  testing::Transact(wire, CommandFrame(FrameClass::kScan, 0, 0xEF).Finish());
  Bytes file(3000);
  // The byte is i*7 + i/256 cut to 8 bits: i = 300 gives 2101, stored as 53.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  file[1024] = 0x1A;  // fill bytes inside the file must survive the trim
  // The last byte equals the padding that follows it; only the size 3000 in the header keeps it.
  file[2999] = 0x1A;

  // Chip ids come from the seed; AssignAddress takes them from a ScanQuery answer.
  int assigned = 0;
  // Each round asks for one identity with 0xE1, or with 0xE3 when that gives no 14-byte answer;
  // bytes 5 to 12 of the answer are the chip id passed to AssignAddress.
  for (int round = 0; round < 20 && assigned < 2; ++round) {
    auto identity = testing::Transact(wire, CommandFrame(FrameClass::kScan, 0, 0xE1).Finish());
    if (!identity || identity->size() != 14)
      identity = testing::Transact(wire, CommandFrame(FrameClass::kScan, 0, 0xE3).Finish());
    if (!identity || identity->size() != 14) continue;
    CommandFrame assign(FrameClass::kScan, 0, 0xE4);
    assign.Byte(static_cast<std::uint8_t>(assigned + 1)).Raw(ByteView(identity->data() + 5, 8));
    if (testing::Transact(wire, assign.Finish())) ++assigned;
  }
  ASSERT_EQ(assigned, 2);

  ConsoleLikeSender sender(wire);
  // Device 2, entered into upload mode by opcode 0xD0 before the YMODEM exchange.
  ASSERT_TRUE(sender.Send(2, 0xD0, "velmora-fw.bin", file));

  const auto stored = dir / "velmora-fw.bin";
  // The stored file may appear after the last ACK, so this waits up to 200 × 10 ms for it.
  for (int i = 0; i < 200 && !std::filesystem::exists(stored); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(stored, std::ios::binary);
  const Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, file);

  // Back to frames: the device answers a read again.
  EXPECT_TRUE(testing::Transact(wire, CommandFrame(FrameClass::kRequest, 2, 0x84).Byte(0).Byte(0).Finish()));
}

}  // namespace
}  // namespace velmora::sim
