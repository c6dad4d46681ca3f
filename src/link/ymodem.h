#pragma once
// The YMODEM sender: switches a device into receive mode with a command frame,
// then sends one file as block 0 (name and size), 1024-byte data blocks with
// CRC-16 and one EOT. A block (or the EOT) the receiver refuses with NAK is
// sent again, up to kMaxResends times, as YMODEM senders do: one damaged byte
// on a noisy line costs one block, not the upload. Silence for about 15 s, a
// receiver that cancels (CAN CAN) or a block refused every time ends the
// upload: the image arrives whole, proven by the receiver's ACKs, or the
// upload fails.
//
// The user may cancel an upload (RequestCancel, from any thread). The sender
// stops between blocks, never inside one: a block on its way is given a short
// while for its answer, then the receiver is told with CAN CAN, again while it
// keeps asking for blocks, and whatever it sends back is drained so that the
// line carries frames again. The device then holds no new image (a firmware
// receiver stays in its boot loader). Once the EOT is on the wire the cancel
// comes too late: the receiver's answer to it decides.
//
// Threads: Load and Reset run on the user-interface thread while no upload runs;
// Upload runs on the link engine's upload thread. The progress fields
// (block counter and file size) are atomics so that the user-interface thread can
// read them during an upload without a lock.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "link/frame.h"

namespace velmora {

// Result codes of one upload.
namespace upload_result {
inline constexpr int kSent = 0;               // file sent, EOT acknowledged
inline constexpr int kModeCommandFailed = -1; // mode command not written (or no port)
inline constexpr int kTimeOut = -2;           // reserved for the result dialog; never produced
inline constexpr int kFileNotOpened = -3;     // the image file did not open
inline constexpr int kNoReadyByte = -4;       // no 'C' from the device
inline constexpr int kBlockNotWritten = -5;   // a block not written (or no port, or file unreadable)
inline constexpr int kNoAck = -6;             // no ACK after block 0, a data block or EOT (silence,
                                              // a cancel, or a NAK after every resend)
inline constexpr int kEotNotWritten = -7;     // EOT not written
inline constexpr int kCancelled = -8;         // cancelled on request before the EOT: the receiver
                                              // was told (CAN CAN) if it had been switched over
}  // namespace upload_result

enum class UploadKind : int { kFirmware = 0, kParameters = 1 };

// What the sender needs of the line. The link engine implements it over its port
// (with its lock and its stop flag); tests implement it with a scripted receiver.
class YmodemLine {
 public:
  virtual ~YmodemLine() = default;
  virtual std::size_t Write(ByteView bytes) = 0;
  // Returns at once with whatever has arrived.
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
  // Sleeps; false when the upload should give up at once (the engine is stopping).
  virtual bool Sleep(int milliseconds) = 0;
};

class Ymodem {
 public:
  static constexpr std::size_t kBlock0Data = 128;
  static constexpr std::size_t kDataBlock = 1024;
  static constexpr int kWaitPolls = 1500;      // WaitForByte: about 15 s
  static constexpr int kWaitPollMs = 10;
  static constexpr int kModeSettleMs = 200;
  static constexpr int kMaxResends = 10;       // per block, after its first sending
  // A receiver that took block 0 or the first data block as damaged may ask
  // for it again with 'C' rather than NAK (lrzsz's rb does). A 'C' that no
  // ACK follows within this many polls (1 s) asks for the block again; one
  // the receiver sent before the block reached it (it repeats 'C' while it
  // waits) is followed by the ACK within milliseconds.
  static constexpr int kReadyAsNakPolls = 100;
  // A cancel requested while a block is on its way waits this many polls
  // (500 ms) for the receiver's answer to it, so the CANs reach a receiver
  // that reads a block's first byte, not one that is still taking a block in
  // (lrzsz's rb purges its input after each answer).
  static constexpr int kCancelGracePolls = 50;
  // After CAN CAN the line is drained for this many polls (1 s); a receiver
  // that asks for a block meanwhile ('C' or NAK) did not take the cancel and
  // is told again, up to kCancelSendings times in all.
  static constexpr int kCancelQuietPolls = 100;
  static constexpr int kCancelSendings = 3;

  Ymodem() = default;
  virtual ~Ymodem();
  Ymodem(const Ymodem&) = delete;
  Ymodem& operator=(const Ymodem&) = delete;

  // Reads the whole image into memory (opened read-only) and notes its name
  // (without the directory) and size. What is sent is this copy: a file that
  // changes while the upload runs can never go out as a mix of two versions,
  // and a read-only file uploads. False when the file cannot be opened or read
  // completely, is not a regular file (errno EINVAL; a pipe is never waited
  // on), is larger than kMaxImageBytes (errno EFBIG, checked before anything is
  // allocated), or changed while it was being read.
  bool Load(const std::string& path);
  // Firmware and parameter images are a few hundred kilobytes to a few
  // megabytes; a larger file is not one (and would tie the line up for minutes).
  static constexpr std::uint64_t kMaxImageBytes = std::uint64_t{16} << 20;
  // Drops the image and clears name, size and block counter.
  void Reset();

  // Asks the running (or next) upload to stop as the class comment says; any
  // thread. Load clears the request.
  void RequestCancel() { cancel_requested_ = true; }
  bool cancel_requested() const { return cancel_requested_.load(); }

  // One complete upload to `address`; returns a code from upload_result. The file
  // is closed afterwards, whatever the outcome.
  int Upload(YmodemLine& line, std::uint8_t address, UploadKind kind);

  const std::string& file_name() const { return file_name_; }
  std::uint32_t file_size() const { return file_size_.load(); }
  std::uint32_t blocks_sent() const { return block_counter_.load(); }
  // How much of the file has gone out, 0..100 (0 before a file is loaded).
  int Percent() const;

  // Blocks on the wire, exposed for the tests and the engine.
  static Bytes MakeBlock0(const std::string& name, std::uint32_t size);
  static Bytes MakeDataBlock(std::uint32_t number, ByteView data);

 private:
  enum class Answer { kAck, kNak, kCancelled, kSilent };
  enum class Stage { kBeforeEot, kEot };

  int Transfer(YmodemLine& line, std::uint8_t address, UploadKind kind);
  // Writes `block` and waits for its ACK, writing it again after each NAK, at
  // most kMaxResends times. kSent, `not_written` or kNoAck.
  // Before the EOT a cancel request ends it with kCancelled.
  int SendUntilAcknowledged(YmodemLine& line, ByteView block, int not_written, bool ready_asks_again,
                            Stage stage);
  // The receiver's answer to what was just written; bytes after it are kept.
  // Before the EOT a cancel request cuts the wait to kCancelGracePolls.
  Answer AwaitAnswer(YmodemLine& line, bool ready_asks_again, Stage stage);
  // CAN CAN, again while the receiver asks for blocks; its answers are dropped.
  void TellReceiverCancelled(YmodemLine& line);
  // Before the EOT, a wait or a block that ended while a cancel was requested
  // ended because of it.
  int StoppedBy(int failure) const;
  // line.Sleep, noting when the engine stops.
  bool Pause(YmodemLine& line, int milliseconds);
  // Answers to earlier blocks that arrived late belong to no block to come.
  void DiscardStaleAnswers(YmodemLine& line);
  // Polls the line until `key` arrives. Bytes up to and including the key are
  // consumed; whatever arrived after it is kept for the next wait, so an ACK and
  // the 'C' that follows it in the same read are both seen. False also on a
  // cancel request.
  bool WaitForByte(YmodemLine& line, std::uint8_t key);
  static bool WriteAll(YmodemLine& line, ByteView bytes);

  Bytes image_;
  bool loaded_ = false;
  std::string file_name_;
  std::atomic<std::uint32_t> file_size_{0};
  std::atomic<std::uint32_t> block_counter_{0};
  Bytes pending_;  // received after the last awaited byte
  std::atomic<bool> cancel_requested_{false};
  bool receiver_switched_ = false;  // the mode command went out: the receiver may be waiting
  bool stopping_ = false;           // the engine is stopping: no more waits
};

}  // namespace velmora
