#pragma once
// The decoded line monitor's reading of the traffic: each frame with its time,
// direction, device address and the command's name from the catalogue's own
// opcode tables, with the replies the link engine made up and the bytes that
// make no valid frame marked. Widget-free: the window's monitor and
// `velmora-cli monitor --decode` read the line the same way.

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/monitor_text.h"

namespace velmora::protocol {

// Why received bytes made no frame.
enum class Garble : std::uint8_t {
  kNone,
  kNoHeader,     // bytes before any header, or a header with an impossible length
  kBadChecksum,  // a whole frame whose checksum does not add up
  kBadClass,     // a frame of a class no device sends
  kIncomplete,   // a frame cut short: the line went quiet, or the next request went out
};

struct DecodedFrame {
  std::chrono::system_clock::time_point time;
  bool sent = false;     // by this console; else received
  bool made_up = false;  // a reply the link engine made up (no valid answer came)
  Garble garble = Garble::kNone;
  bool reply = false;    // an answer to a request, real or made up
  // The device the frame is to or from, 0 a broadcast, -1 unknown. Bytes that
  // make no frame take the address and command of the request they followed.
  int address = -1;
  std::string command;   // the catalogue's name; empty when unknown
  Bytes bytes;
};

// The command's name for a frame whose class and opcode are known to the
// catalogue (a reply of class 0xF8 takes its request's); empty otherwise.
std::string CommandName(ByteView frame);
// Whether a whole frame answers a request (class 0xF8, or a scan reply, whose
// address byte is a complemented address).
bool IsReplyFrame(ByteView frame);
// Every name CommandName gives, in catalogue order (the monitor's command filter).
const std::vector<std::string>& CommandNames();

// Turns the engine's pieces of traffic into frames. Received bytes may come in
// pieces; a piece that ends inside a frame is held until the rest arrives, the
// next request is sent (the line has moved on) or Flush says the line went quiet.
class FrameDecoder {
 public:
  void Add(const MonitorChunk& chunk, std::vector<DecodedFrame>& out);
  // Received bytes held since before `cutoff` are given up as they stand.
  void FlushHeldBefore(std::chrono::system_clock::time_point cutoff, std::vector<DecodedFrame>& out);
  void Flush(std::vector<DecodedFrame>& out);
  bool holding() const { return !held_.empty(); }

 private:
  void Parse(bool give_up, std::vector<DecodedFrame>& out);
  void Emit(ByteView bytes, bool sent, bool made_up, Garble garble, std::chrono::system_clock::time_point time,
            std::vector<DecodedFrame>& out);

  Bytes held_;
  std::chrono::system_clock::time_point held_time_;
  // The last request seen: what received bytes that make no frame answered.
  int request_address_ = -1;
  std::string request_command_;
};

// What the monitor shows: all frames, or those of one device and/or one command
// (its requests and replies alike).
struct MonitorFilter {
  int address = -1;     // -1: every device
  std::string command;  // empty: every command
  bool Matches(const DecodedFrame& frame) const;
};

// One line of the decoded monitor, in the console's language:
//   17:31:02.125  >  1    ReadInputGain              A5 08 F7 01 80 00 00 80
// time (local), ">" sent or "<" received, the address ("all" a broadcast, "-"
// unknown), the command ("reply" after a reply's), a mark, the bytes in hex.
std::string FormatDecodedLine(const DecodedFrame& frame, std::int32_t language);

}  // namespace velmora::protocol
