/*
 * Turns the link engine's monitor chunks into decoded frames and formats each one as a monitor
 * line. Add feeds received bytes into a held buffer, which Parse splits at header bytes into whole
 * frames or garbled runs. A sent or made-up chunk first forces the held bytes out and is then
 * emitted itself. Emit names each frame through the catalogue table and remembers the last
 * request, so garbled received bytes take its address and command. MonitorFilter and
 * FormatDecodedLine work only on the DecodedFrame fields that Emit filled.
 */
#include "protocol/frame_decoder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "model/texts.h"
#include "protocol/catalogue_opcodes.h"

namespace velmora::protocol {

namespace {

// The class bytes as plain values, so they compare directly with bytes read from a frame.
constexpr std::uint8_t kClassRequest = static_cast<std::uint8_t>(FrameClass::kRequest);
constexpr std::uint8_t kClassScan = static_cast<std::uint8_t>(FrameClass::kScan);
constexpr std::uint8_t kClassWrite = static_cast<std::uint8_t>(FrameClass::kWrite);
constexpr std::uint8_t kClassPinkNoise = static_cast<std::uint8_t>(FrameClass::kPinkNoise);
constexpr std::uint8_t kClassReply = static_cast<std::uint8_t>(FrameClass::kReply);
// A scan reply's address byte is a complemented address; devices sit at 1..N,
// well below this, so a request's address byte never reaches it.
constexpr std::uint8_t kComplementedAddressFloor = 0x80;
// WriteGains and WriteMatrixRow share their opcode; byte 7 tells them apart.
constexpr std::size_t kOffGainsOrMatrix = 7;
constexpr std::uint8_t kMatrixMarker = 0x80;

// One catalogue entry: a frame class and opcode, and the name CommandName returns for that pair.
struct Name {
  std::uint8_t cls;
  std::uint8_t opcode;
  const char* name;
};

// The catalogue's commands by class and opcode (catalogue_opcodes.h). A reply
// of class 0xF8 takes the name of the 0xF7 request with its opcode.
constexpr Name kNames[] = {
    {kClassScan, op::kScanBegin, "ScanBegin"},
    {kClassScan, op::kScanQuery, "ScanQuery"},
    {kClassScan, op::kScanIdentity, "ScanIdentity"},
    {kClassScan, op::kScanCollision, "ScanCollision"},
    {kClassScan, op::kAssignAddress, "AssignAddress"},
    {kClassScan, op::kAddressAssigned, "AddressAssigned"},
    {kClassScan, op::kWriteDeviceName, "WriteDeviceName"},
    {kClassRequest, op::kReadInputGain, "ReadInputGain"},
    {kClassRequest, op::kReadOutputGains, "ReadOutputGains"},
    {kClassRequest, op::kReadInputEq, "ReadInputEq"},
    {kClassRequest, op::kReadOutputEq, "ReadOutputEq"},
    {kClassRequest, op::kReadNoiseGate, "ReadNoiseGate"},
    {kClassRequest, op::kReadInputDelay, "ReadInputDelay"},
    {kClassRequest, op::kReadOutputDelay, "ReadOutputDelay"},
    {kClassRequest, op::kReadInputPolarity, "ReadInputPolarity"},
    {kClassRequest, op::kReadOutputPolarity, "ReadOutputPolarity"},
    {kClassRequest, op::kReadMatrixRow, "ReadMatrixRow"},
    {kClassRequest, op::kReadOutputFilter, "ReadOutputFilter"},
    {kClassRequest, op::kReadLimiter, "ReadLimiter"},
    {kClassRequest, op::kReadCompressor, "ReadCompressor"},
    {kClassRequest, op::kReadPresetName, "ReadPresetName"},
    {kClassRequest, op::kReadStatus, "ReadStatus"},
    {kClassRequest, op::kReadEffectsBlock, "ReadEffectsBlock"},
    {kClassRequest, op::kStorePreset, "StorePreset"},
    {kClassRequest, op::kRecallPreset, "RecallPreset"},
    {kClassWrite, op::kWritePresetName, "WritePresetName"},
    {kClassWrite, op::kBeginFirmwareUpload, "BeginFirmwareUpload"},
    {kClassWrite, op::kBeginParameterUpload, "BeginParameterUpload"},
    {kClassWrite, op::kWriteGains, "WriteGains"},
    {kClassWrite, op::kWriteDelay, "WriteDelay"},
    {kClassWrite, op::kWriteEqBand, "WriteEqBand"},
    {kClassWrite, op::kWriteNoiseGate, "WriteNoiseGate"},
    {kClassWrite, op::kWritePolarity, "WritePolarity"},
    {kClassWrite, op::kWriteHighPass, "WriteHighPass"},
    {kClassWrite, op::kWriteLowPass, "WriteLowPass"},
    {kClassWrite, op::kWriteLimiter, "WriteLimiter"},
    {kClassWrite, op::kWriteCompressor, "WriteCompressor"},
    {kClassPinkNoise, op::kPinkNoise, "PinkNoise"},
};
// Not in kNames: CommandName picks it by byte 7, and CommandNames lists it right after WriteGains.
constexpr const char* kWriteMatrixRowName = "WriteMatrixRow";

// The reply class counts as known, so CheckWhole accepts answers as well as the four request
// classes.
bool KnownClass(std::uint8_t cls) {
  return cls == kClassRequest || cls == kClassScan || cls == kClassWrite || cls == kClassPinkNoise ||
         cls == kClassReply;
}

// A whole frame: header, a length that covers it exactly, a checksum that adds up.
Garble CheckWhole(ByteView bytes) {
  // A short frame, a wrong header or a length byte that differs from the size makes no frame. It
  // is reported incomplete only when the header and length byte are present and the length
  // promises more than is there, e.g. a length of 8 with 5 bytes; otherwise it is kNoHeader.
  if (bytes.size() < kMinFrameLength || bytes[0] != kFrameHeader || bytes[kOffLength] != bytes.size())
    return bytes.size() >= 2 && bytes[0] == kFrameHeader && bytes[kOffLength] > bytes.size() ? Garble::kIncomplete
                                                                                            : Garble::kNoHeader;
  // The checksum is tested before the class, so a damaged frame reports a bad checksum rather than
  // a bad class.
  if (FrameChecksum(bytes) != bytes.back()) return Garble::kBadChecksum;
  if (!KnownClass(bytes[kOffClass])) return Garble::kBadClass;
  return Garble::kNone;
}

// Requests and non-scan frames use the address byte as it stands. A scan reply with address byte
// 0xFE gives 1, and 0xFF gives 0, the broadcast shown as "all".
int FrameAddress(ByteView frame, bool reply) {
  const std::uint8_t cls = frame[kOffClass];
  const std::uint8_t address = frame[kOffAddress];
  if (cls != kClassScan || !reply) return address;
  // AddressAssigned names the address it was given; other scan replies carry
  // the complement of the address they answer (0xFF for a broadcast).
  if (frame[kOffOpcode] == op::kAddressAssigned && frame.size() > kOffPayload) return frame[kOffPayload];
  return address >= kComplementedAddressFloor ? static_cast<std::uint8_t>(~address) : address;
}

// Two uppercase hex digits per byte with single spaces between them; reserving three characters
// per byte covers the digits and the separators.
std::string Hex(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text.push_back(' ');
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

// Local wall-clock time with milliseconds. For a time before the epoch the remainder is negative,
// so 1000 is added to keep the field in 0..999.
std::string LocalTime(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms < 0 ? ms + 1000 : ms));
  return text;
}

// Columns a UTF-8 text takes in a monospaced font: a Chinese character (three
// bytes) takes two, so that the bytes line up after a Chinese word as after "reply".
std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    // A lead byte of 0xE0 or above starts a sequence of three or more bytes and counts 2; ASCII
    // and two-byte sequences count 1. A two-character Chinese word of six bytes therefore takes 4
    // columns.
    width += c >= 0xE0 ? 2 : 1;
  }
  return width;
}

// kNoHeader shares the no-frame text. kNone falls to it too, though FormatDecodedLine asks only
// for real garbles.
const TextPair& GarbleText(Garble garble) {
  switch (garble) {
    case Garble::kBadChecksum: return texts::kMonitorGarbledChecksum;
    case Garble::kBadClass: return texts::kMonitorGarbledClass;
    case Garble::kIncomplete: return texts::kMonitorGarbledIncomplete;
    case Garble::kNoHeader:
    case Garble::kNone: break;
  }
  return texts::kMonitorGarbledNoFrame;
}

}  // namespace

// The frame must reach the minimum length. Scan requests and replies share one class, so a scan
// frame counts as a reply by its complemented address byte.
bool IsReplyFrame(ByteView frame) {
  if (frame.size() < kMinFrameLength) return false;
  const std::uint8_t cls = frame[kOffClass];
  return cls == kClassReply || (cls == kClassScan && frame[kOffAddress] >= kComplementedAddressFloor);
}

std::string CommandName(ByteView frame) {
  if (frame.size() < kMinFrameLength) return {};
  std::uint8_t cls = frame[kOffClass];
  const std::uint8_t opcode = frame[kOffOpcode];
  // A reply is looked up under the request class, so it takes the name of the request it answers.
  if (cls == kClassReply) cls = kClassRequest;
  // Checked before the table, whose entry for this shared opcode is WriteGains. A frame too short
  // to have byte 7 stays WriteGains.
  if (cls == kClassWrite && opcode == op::kWriteMatrixRow && frame.size() > kOffGainsOrMatrix &&
      frame[kOffGainsOrMatrix] == kMatrixMarker)
    return kWriteMatrixRowName;
  for (const Name& n : kNames)
    if (n.cls == cls && n.opcode == opcode) return n.name;
  return {};
}

const std::vector<std::string>& CommandNames() {
  // Built once, on the first call; WriteMatrixRow goes right after WriteGains, the entry whose
  // opcode it shares.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const Name& n : kNames) {
      all.emplace_back(n.name);
      if (n.opcode == op::kWriteGains && n.cls == kClassWrite) all.emplace_back(kWriteMatrixRowName);
    }
    return all;
  }();
  return names;
}

void FrameDecoder::Emit(ByteView bytes, bool sent, bool made_up, Garble garble,
                        std::chrono::system_clock::time_point time, std::vector<DecodedFrame>& out) {
  DecodedFrame frame;
  frame.time = time;
  frame.sent = sent;
  frame.made_up = made_up;
  frame.garble = garble;
  frame.bytes.assign(bytes.begin(), bytes.end());
  // Only frames that pass CheckWhole get a reply flag, address and command. A sent frame is never
  // a reply and a made-up one always is.
  if (garble == Garble::kNone) {
    frame.reply = made_up || (!sent && IsReplyFrame(bytes));
    frame.address = FrameAddress(bytes, frame.reply);
    frame.command = CommandName(bytes);
    // Every whole frame that is not a reply, sent or received, becomes the request that later
    // garbled bytes are credited to.
    if (!frame.reply) {
      request_address_ = frame.address;
      request_command_ = frame.command;
    }
  } else if (!sent) {
    // Received bytes that make no frame: most likely the answer, garbled, to the
    // request they followed.
    frame.reply = true;
    frame.address = request_address_;
    frame.command = request_command_;
  }
  // A sent frame that fails CheckWhole matches neither branch, so it keeps address -1, no command
  // and reply false.
  out.push_back(std::move(frame));
}

void FrameDecoder::Add(const MonitorChunk& chunk, std::vector<DecodedFrame>& out) {
  if (chunk.direction == MonitorDirection::kReceived) {
    // The time is stamped only when the buffer goes from empty to non-empty, so each frame parsed
    // from held bytes carries the arrival time of the oldest byte still held.
    if (held_.empty()) held_time_ = chunk.time;
    held_.insert(held_.end(), chunk.bytes.begin(), chunk.bytes.end());
    // Parsed without giving up: a trailing partial frame stays held for the next piece.
    Parse(false, out);
    return;
  }
  // A request going out (or the engine giving up on an answer) ends whatever
  // answer was still arriving.
  Parse(true, out);
  // The held answer is parsed before the new request is emitted, so its garbled bytes take the
  // previous request's address, not this one's. A made-up reply is marked not sent and is still
  // checked as a whole frame.
  const bool made_up = chunk.direction == MonitorDirection::kMadeUp;
  Emit(chunk.bytes, !made_up, made_up, CheckWhole(chunk.bytes), chunk.time, out);
}

void FrameDecoder::FlushHeldBefore(std::chrono::system_clock::time_point cutoff, std::vector<DecodedFrame>& out) {
  // Bytes held since before the cutoff are parsed with give_up, which empties the buffer; newer
  // held bytes keep waiting for the rest of their frame.
  if (!held_.empty() && held_time_ < cutoff) Parse(true, out);
}

void FrameDecoder::Flush(std::vector<DecodedFrame>& out) { Parse(true, out); }

// Walks held_ from the front. Each step emits a whole frame, emits a garbled run up to the next
// header byte, or, when not giving up, stops at a frame still arriving. Every step that does not
// stop moves at forward, so give_up always empties the buffer.
void FrameDecoder::Parse(bool give_up, std::vector<DecodedFrame>& out) {
  const auto time = held_time_;
  std::size_t at = 0;
  // Bytes up to the next header after `from` (or all), given up as garbled.
  auto drop_to_next_header = [&](std::size_t from, Garble why) {
    // The search starts at at itself when that byte is no header, and at at + 1 when it is one.
    // The bad header then falls inside the run and the search cannot stop on it, so at always
    // advances.
    const auto next = std::find(held_.begin() + static_cast<std::ptrdiff_t>(from), held_.end(), kFrameHeader);
    const std::size_t end = static_cast<std::size_t>(next - held_.begin());
    Emit(ByteView(held_).subspan(at, end - at), false, false, why, time, out);
    at = end;
  };
  while (at < held_.size()) {
    if (held_[at] != kFrameHeader) {
      drop_to_next_header(at, Garble::kNoHeader);
      continue;
    }
    const std::size_t left = held_.size() - at;
    // Only the header byte has arrived, so the frame's length is still unknown.
    if (left < 2) {
      if (!give_up) break;
      drop_to_next_header(at + 1, Garble::kIncomplete);
      continue;
    }
    const std::size_t length = held_[at + kOffLength];
    // A length below the minimum cannot be a frame, so this header is treated as noise.
    if (length < kMinFrameLength) {
      drop_to_next_header(at + 1, Garble::kNoHeader);
      continue;
    }
    // The frame claims more bytes than are held: wait for them, or give it up as incomplete.
    if (length > left) {
      if (!give_up) break;
      drop_to_next_header(at + 1, Garble::kIncomplete);
      continue;
    }
    const ByteView candidate = ByteView(held_).subspan(at, length);
    // The length now equals the candidate's size, so CheckWhole can fail only on the checksum or
    // the class.
    const Garble garble = CheckWhole(candidate);
    if (garble != Garble::kNone) {
      // The length byte may be the damaged one: resume at the next header.
      drop_to_next_header(at + 1, garble);
      continue;
    }
    Emit(candidate, false, false, Garble::kNone, time, out);
    at += length;
  }
  // Only consumed bytes are erased; a partial frame left behind keeps its held_time_.
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(at));
}

// A frame of unknown address (-1) passes only the every-device filter. A reply matches its
// request's command because the "reply" word is added only when formatting.
bool MonitorFilter::Matches(const DecodedFrame& frame) const {
  if (address >= 0 && frame.address != address) return false;
  if (!command.empty() && frame.command != command) return false;
  return true;
}

std::string FormatDecodedLine(const DecodedFrame& frame, std::int32_t language) {
  // Address -1 shows "-", and the broadcast address 0 shows "all".
  std::string address = frame.address < 0 ? "-" : frame.address == 0 ? "all" : std::to_string(frame.address);
  // Bytes that make no frame and follow no request have no command: the mark says it all.
  std::string command = frame.command;
  // An unnamed whole frame reads as an unknown command. The reply word is added only to a named
  // command, so garbled bytes with no request keep an empty command.
  if (command.empty() && frame.garble == Garble::kNone) command = Text(language, texts::kMonitorUnknownCommand);
  else if (!command.empty() && frame.reply) command += " " + Text(language, texts::kMonitorReply);
  std::string mark;
  // A made-up reply's mark takes precedence over any garble mark.
  if (frame.made_up) mark = Text(language, texts::kMonitorMadeUp);
  else if (frame.garble != Garble::kNone) mark = Text(language, GarbleText(frame.garble));

  char head[64];
  // Time, direction, and the address left-aligned in four columns.
  std::snprintf(head, sizeof head, "%s  %s  %-4s ", LocalTime(frame.time).c_str(), frame.sent ? ">" : "<",
                address.c_str());
  std::string line = head;
  line += command;
  constexpr std::size_t kCommandColumn = 28;
  const std::size_t width = DisplayWidth(command);
  // Pads by display width to column 28, e.g. a 13-column name gets 15 spaces; a name at or past
  // the column gets a single space.
  line.append(width < kCommandColumn ? kCommandColumn - width : 1, ' ');
  if (!mark.empty()) line += mark + "  ";
  line += Hex(frame.bytes);
  return line;
}

}  // namespace velmora::protocol
