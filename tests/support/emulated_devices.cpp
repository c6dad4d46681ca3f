/*
 * Answers requests from an emulated line in virtual time: the constructor sends a scan-begin frame
 * and assigns addresses 1..N from each device's chip id. Transact delivers a request, steps the
 * line's clock from deadline to deadline within the opcode's reply window, collects the bytes and
 * returns the first matching reply. It then rests the line for the pause after a frame. The line
 * and its clock are kept in a shared State, so copies of the responder drive the same devices.
 */
#include "emulated_devices.h"

#include <algorithm>
#include <optional>
#include <string>

#include "link/uart.h"
#include "live_line.h"

namespace velmora::testing {

namespace {

// Frames of the scan that gives the devices their addresses, built from the wire tables.
constexpr std::uint8_t kOpcodeScanBegin = 0xEF;
constexpr std::uint8_t kOpcodeAssignAddress = 0xE4;

// Opcodes 0x81 and 0xA1 get the long reply window, 0xD6 the short one, and every other opcode the
// standard one.
sim::Micros ReplyWait(std::uint8_t opcode) {
  if (opcode == 0x81 || opcode == 0xA1) return CUart::kReplyWaitLongMs * sim::kMillis;
  if (opcode == 0xD6) return CUart::kReplyWaitShortMs * sim::kMillis;
  return CUart::kReplyWaitMs * sim::kMillis;
}

}  // namespace

EmulatedDevices::State::State(std::vector<sim::DeviceSetup> devices)
    : line(std::move(devices), sim::LineOptions{}) {}

EmulatedDevices::EmulatedDevices(std::vector<sim::DeviceSetup> devices)
    : state_(std::make_shared<State>(std::move(devices))) {
  Transact(CommandFrame(FrameClass::kScan, 0, kOpcodeScanBegin).Finish());
  for (int n = 1; n <= state_->line.device_count(); ++n) {
    CommandFrame assign(FrameClass::kScan, 0, kOpcodeAssignAddress);
    assign.Byte(static_cast<std::uint8_t>(n)).Raw(state_->line.device(n)->chip_id());
    Transact(assign.Finish());
  }
}

EmulatedDevices EmulatedDevices::Sized(int count, int inputs, int outputs) {
  std::vector<sim::DeviceSetup> devices;
  for (int n = 1; n <= count; ++n)
    devices.push_back(LineDevice("DSP " + std::to_string(n), static_cast<std::uint8_t>(n), inputs, outputs));
  return EmulatedDevices(std::move(devices));
}

std::vector<Bytes> EmulatedDevices::operator()(const Bytes& request) const {
  std::optional<Bytes> reply = Transact(request);
  if (!reply) return {};
  return {std::move(*reply)};
}

std::optional<Bytes> EmulatedDevices::Transact(const Bytes& request) const {
  State& s = *state_;
  // Bytes still due from earlier requests are sent now and dropped before this request arrives.
  s.line.Transmit(s.now);  // whatever was still due is not an answer to this
  s.line.Receive(request, s.now);
  // A request too short to hold an opcode gets no reply window, only what is due at once.
  const sim::Micros end = s.now + (request.size() > kOffOpcode ? ReplyWait(request[kOffOpcode]) : 0);
  Bytes arrived;
  std::optional<Bytes> reply;
  while (!reply) {
    const std::optional<sim::Micros> next = s.line.NextDeadline();
    // Jumps to the line's next deadline while it falls within the window, otherwise to the
    // window's end; max keeps the clock from going back.
    s.now = next && *next <= end ? std::max(s.now, *next) : end;
    const Bytes out = s.line.Transmit(s.now);
    arrived.insert(arrived.end(), out.begin(), out.end());
    // Matching is tried only once a minimal frame's worth of bytes has arrived.
    if (arrived.size() >= kMinFrameLength) reply = ExtractMatchingReply(request, arrived);
    if (s.now >= end) break;
  }
  // The line rests before the next request, as the link engine's pause lets it.
  s.now += CUart::kPauseAfterFrameMs * sim::kMillis;
  s.line.Transmit(s.now);
  return reply;
}

}  // namespace velmora::testing
