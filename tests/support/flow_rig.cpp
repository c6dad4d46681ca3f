/*
 * Backs the flow tests with a link that records every frame the flows queue and answers it at
 * once, through the responder or through replies pushed by the test. FlowRig builds the flows over
 * that link, a device list, the settings and a TickScheduler; time moves only when a test fires
 * timers. The reply builders make well-formed scan frames with CommandFrame.
 */
#include "flow_rig.h"

#include "protocol/catalogue_opcodes.h"

namespace velmora::testing {

using namespace protocol;

// The frame is stored in `sent` before the responder runs. Its replies join any already pushed, in
// order; with no responder, the frame is only recorded.
void FakeLink::Enqueue(ByteView frame) {
  Bytes copy(frame.begin(), frame.end());
  sent.push_back(copy);
  if (responder_)
    for (Bytes& reply : responder_(copy)) replies.push_back(std::move(reply));
}

std::optional<Bytes> FakeLink::PopReply() {
  if (replies.empty()) return std::nullopt;
  Bytes reply = std::move(replies.front());
  replies.pop_front();
  return reply;
}

// `at` throws on a frame too short to hold an opcode.
std::vector<std::uint8_t> Opcodes(const std::vector<Bytes>& frames) {
  std::vector<std::uint8_t> ops;
  for (const Bytes& f : frames) ops.push_back(f.at(kOffOpcode));
  return ops;
}

Bytes MakeReply(FrameClass cls, std::uint8_t address, std::uint8_t opcode,
                const std::vector<std::uint8_t>& payload) {
  CommandFrame f(cls, address, opcode);
  f.Raw(payload);
  return f.Finish();
}

Bytes ScanIdentityReply(const ChipId& chip) {
  return MakeReply(FrameClass::kScan, 0xFF, op::kScanIdentity, {chip.begin(), chip.end()});
}

// The payload is 23 bytes: address, name, inputs, outputs. The name is truncated or zero-padded to
// 20 bytes, so "DSP" becomes 3 letters and 17 zeros.
Bytes AddressAssignedReply(std::uint8_t address, const std::string& name, std::uint8_t inputs,
                           std::uint8_t outputs) {
  std::vector<std::uint8_t> p{address};
  for (std::size_t i = 0; i < 20; ++i) p.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  p.push_back(inputs);
  p.push_back(outputs);
  return MakeReply(FrameClass::kScan, 0xFF, op::kAddressAssigned, p);
}

// The callback counts fires of the watched id before handing them to the flows. `flows` is only
// set in the body, so timers must not fire during construction.
FlowRig::FlowRig()
    : timers([this](std::uint32_t id) {
        if (id == count_id_) ++fired_;
        flows->OnTimer(id);
      }) {
  flows = std::make_unique<Flows>(FlowContext{link, devices, placeholder, settings, bands, timers, owner});
}

// The chip's first byte follows the list size (1 for the first device, 2 for the second), so each
// added device gets a distinct chip.
DeviceRecord& FlowRig::AddDevice(std::uint32_t inputs, std::uint32_t outputs, const std::string& name) {
  ChipId chip{};
  chip[0] = static_cast<std::uint8_t>(devices.size() + 1);
  return AppendDiscoveredDevice(devices, chip, inputs, outputs, name, bands);
}

// `limit` bounds a timer that re-arms forever. If it runs out, the count is returned while `id` is
// still armed.
int FlowRig::RunUntilKilled(std::uint32_t id, int limit) {
  count_id_ = id;
  fired_ = 0;
  while (timers.IsArmed(id) && limit-- > 0) timers.FireNext();
  return fired_;
}

}  // namespace velmora::testing
