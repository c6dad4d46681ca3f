#pragma once
// The emulator's devices answering the fake link's requests: each frame the
// flows queue is handed to an emulated line in virtual time, and the reply that
// matches it (if the device gives one within the link engine's reply window)
// comes back at once, so that tests keep FakeLink's recording and its
// one-reply-per-request pacing while the device model is the emulator's own.
// Writes change the devices' stores as they would on the line.

#include <memory>
#include <optional>
#include <vector>

#include "link/frame.h"
#include "sim/line.h"

namespace velmora::testing {

class EmulatedDevices {
 public:
  // Devices 1..N of the line answer at addresses 1..N, as after a scan.
  explicit EmulatedDevices(std::vector<sim::DeviceSetup> devices);
  // N devices of `inputs` x `outputs`, named "DSP 1".."DSP N".
  static EmulatedDevices Sized(int count, int inputs, int outputs);

  // The fake link's responder: the matching reply, or none.
  std::vector<Bytes> operator()(const Bytes& request) const;

  sim::Device& device(int number = 1) const { return *state_->line.device(number); }
  sim::ParameterSet& store(int number = 1) const { return device(number).store().current(); }

 private:
  struct State {
    explicit State(std::vector<sim::DeviceSetup> devices);
    sim::Line line;
    sim::Micros now = 0;
  };
  std::optional<Bytes> Transact(const Bytes& request) const;

  std::shared_ptr<State> state_;
};

}  // namespace velmora::testing
