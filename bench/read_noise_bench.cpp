// velmora-bench-read-noise: reads and effects dumps on a noisy line, counted
// over many runs. The emulator's default line of three (8 x 8, 4 x 4, 2 x 6,
// 3 ms latency) in this process and in virtual time, behind the link
// engine's transaction; DSP-1 is read in fast mode after a clean scan, then a
// fault is set on every device and DSP-1 is read again. Each run has its own
// seed, so the lost and garbled replies fall elsewhere each time.
//
// A run ends in one of three ways: exact (the same parameters as a clean
// read), a clean failure (the read said it failed), or wrong data (it said it
// succeeded with other values: never acceptable).
//
//   velmora-bench-read-noise [RUNS]   (default 20)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "emulated_console.h"
#include "live_line.h"
#include "model/parameter_file.h"
#include "protocol/effects_dump_job.h"
#include "protocol/transfer_sequence.h"
#include "scratch_dir.h"
#include "whole_file.h"

namespace {

using namespace velmora;

sim::DeviceSetup Device(const std::string& name, std::uint8_t tag, int inputs, int outputs) {
  sim::DeviceSetup device = testing::LineDevice(name, tag, inputs, outputs);
  device.latency = 3 * sim::kMillis;
  return device;
}

// Values that differ from channel to channel and band to band, so that a
// reply put in the wrong place would show.
void Distinguish(sim::ParameterSet& set) {
  for (int c = 0; c < 8; ++c) {
    auto& in = set.inputs[static_cast<std::size_t>(c)];
    auto& out = set.outputs[static_cast<std::size_t>(c)];
    in.gain = -100 * (c + 1);
    out.gain = -150 * (c + 1);
    in.delay = 10 * (c + 1);
    out.delay = 20 * (c + 1);
    out.limiter_threshold = -c;
    out.compressor_attack = 7 * (c + 1);
    for (int b = 0; b < sim::kEqBands; ++b) {
      in.eq[static_cast<std::size_t>(b)].gain = (c * 31 + b) % 1200 - 600;
      out.eq[static_cast<std::size_t>(b)].gain = 600 - (c * 31 + b) % 1200;
    }
    for (std::size_t j = 0; j < 8; ++j) {
      in.route_enable[j] = (c + j) % 2 == 0;
      in.route_level[j] = in.route_enable[j] ? static_cast<int>(10 * c + j) : 0;
    }
  }
}

std::string ParameterText(const DeviceRecord& record) {
  const testing::ScratchDir folder("noise");
  const auto path = folder / "record.ini";
  if (!WriteParameterFile(&record, path).ok) return "";
  return testing::ReadWholeFile(path);
}

struct Tally {
  int exact = 0, failed = 0, wrong = 0;
  double seconds = 0;
};

struct Line {
  explicit Line(std::uint64_t seed)
      : console({Device("DSP-1", 1, 8, 8), Device("DSP-2", 2, 4, 4), Device("DSP-3", 3, 2, 6)},
                sim::LineOptions{115200, {}, seed}) {
    Distinguish(console.link.device(1).store().current());
    console.ScanFor(3);
    for (DeviceRecord& r : console.devices)
      if (r.name == "DSP-1") dsp1 = &r;
    console.settings.fast_mode = true;
    console.link.SetTiming(LinkTiming::Fast());
  }
  testing::EmulatedConsole console;
  DeviceRecord* dsp1 = nullptr;
};

void Read(const std::string& fault, int runs) {
  Tally t;
  for (int run = 0; run < runs; ++run) {
    Line line(static_cast<std::uint64_t>(run + 1));
    if (!line.dsp1) {
      std::printf("  run %d: the scan missed DSP-1\n", run + 1);
      continue;
    }
    const DeviceRecord fresh = *line.dsp1;
    const bool clean = line.console.RunSequence(protocol::SequenceKind::kReadAll, *line.dsp1);
    const std::string want = ParameterText(*line.dsp1);
    *line.dsp1 = fresh;
    line.console.link.Control(fault);
    const std::int64_t start = line.console.timers.NowMs();
    const bool ok = line.console.RunSequence(protocol::SequenceKind::kReadAll, *line.dsp1);
    t.seconds += static_cast<double>(line.console.timers.NowMs() - start) / 1000.0;
    if (!clean) std::printf("  run %d: the clean read failed\n", run + 1);
    if (!ok)
      ++t.failed;
    else if (ParameterText(*line.dsp1) == want)
      ++t.exact;
    else
      ++t.wrong;
  }
  std::printf("read of DSP-1 (8 x 8), fast, '%s': exact %d/%d, clean failures %d, wrong data %d; %.1f s a read\n",
              fault.c_str(), t.exact, runs, t.failed, t.wrong, runs ? t.seconds / runs : 0.0);
}

void Dump(const std::string& fault, int runs, int blocks) {
  Tally t;
  for (int run = 0; run < runs; ++run) {
    Line line(static_cast<std::uint64_t>(run + 1));
    if (!line.dsp1) continue;
    auto dump = [&](Bytes& data) {
      auto job = std::make_unique<protocol::EffectsDumpJob>(blocks);
      protocol::EffectsDumpJob& running = *job;
      protocol::TransferSequence& sequence = line.console.flows.sequence();
      sequence.Start(protocol::kEffectsDumpPreDelayMs, *line.dsp1, std::move(job));
      line.console.RunUntil([&] { return sequence.done(); }, 600000);
      line.console.flows.meters().Stop();
      data = running.TakeData();
      return sequence.done() && !sequence.failed();
    };
    Bytes want, got;
    dump(want);
    line.console.link.Control(fault);
    const std::int64_t start = line.console.timers.NowMs();
    const bool ok = dump(got);
    t.seconds += static_cast<double>(line.console.timers.NowMs() - start) / 1000.0;
    if (!ok)
      ++t.failed;
    else if (got == want)
      ++t.exact;
    else
      ++t.wrong;
  }
  std::printf("effects dump of DSP-1 (%d blocks), '%s': exact %d/%d, clean failures %d, wrong data %d; %.1f s a dump\n",
              blocks, fault.c_str(), t.exact, runs, t.failed, t.wrong, runs ? t.seconds / runs : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::printf("goal: exact data in at least 19 of 20 reads under 10 %% drop and under 10 %% corrupt;\n"
              "      under 30 %% clean failures only, never wrong data\n");
  for (const char* fault : {"drop all 0.1", "corrupt all 0.1", "drop all 0.3", "corrupt all 0.3"})
    Read(fault, runs);
  for (const char* fault : {"drop all 0.1", "corrupt all 0.1"}) Dump(fault, runs, 64);
  return 0;
}
