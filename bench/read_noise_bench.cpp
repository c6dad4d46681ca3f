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
// Then fast timing on a noisy line: the median fast read under 10 % dropped
// replies, 10 % corrupted replies and 0..100 ms of jitter against the clean
// fast read of the same line, and a verified write-all with DSP-1 unplugged
// for 0.3 s against a clean one; how many of them fell back to design timing.
//
//   velmora-bench-read-noise [RUNS] [--quick]   (default 20 runs; --quick: 1)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Timed {
  std::vector<double> seconds;
  int exact = 0, failed = 0, wrong = 0, fell_back = 0;
  std::uint64_t missed_attempts = 0;
  std::uint64_t requests = 0;
};

double Seconds(testing::EmulatedConsole& console, std::int64_t since) {
  return static_cast<double>(console.timers.NowMs() - since) / 1000.0;
}

void Report(const char* what, const Timed& t, double clean, int runs) {
  const double median = Median(t.seconds);
  std::printf("  %-22s %5.2f s (%.1fx clean), exact %d/%d, clean failures %d, wrong data %d, fell back %d, "
              "%.1f missed attempts\n",
              what, median, clean > 0 ? median / clean : 0.0, t.exact, runs, t.failed, t.wrong, t.fell_back,
              runs ? static_cast<double>(t.missed_attempts) / runs : 0.0);
}

// The fast read of DSP-1 under each fault against the clean fast read, each
// run on a line of its own seed.
void FastReadsOnNoise(int runs) {
  const char* faults[] = {"drop all 0.1", "corrupt all 0.1", "jitter all 100"};
  Timed clean;
  std::vector<Timed> noisy(std::size(faults));
  for (int run = 0; run < runs; ++run) {
    for (std::size_t f = 0; f <= std::size(faults); ++f) {
      Line line(static_cast<std::uint64_t>(run + 1));
      if (!line.dsp1) continue;
      const DeviceRecord fresh = *line.dsp1;
      const bool first_ok = line.console.RunSequence(protocol::SequenceKind::kReadAll, *line.dsp1);
      const std::string want = ParameterText(*line.dsp1);
      *line.dsp1 = fresh;
      Timed& t = f == 0 ? clean : noisy[f - 1];
      if (f > 0) line.console.link.Control(faults[f - 1]);
      const std::int64_t start = line.console.timers.NowMs();
      const std::uint64_t missed = line.console.link.failed_attempts();
      const std::uint64_t carried = line.console.link.requests_carried();
      const bool ok = line.console.RunSequence(protocol::SequenceKind::kReadAll, *line.dsp1);
      t.seconds.push_back(Seconds(line.console, start));
      t.missed_attempts += line.console.link.failed_attempts() - missed;
      t.requests += line.console.link.requests_carried() - carried;
      t.fell_back += line.console.flows.sequence().fell_back() ? 1 : 0;
      if (!first_ok || !ok)
        ++t.failed;
      else if (ParameterText(*line.dsp1) == want)
        ++t.exact;
      else
        ++t.wrong;
    }
  }
  const double reference = Median(clean.seconds);
  std::printf("fast read of DSP-1 (8 x 8) on a noisy line, median of %d (goal: within 2x of clean, never wrong data)\n",
              runs);
  Report("clean", clean, reference, runs);
  for (std::size_t f = 0; f < std::size(faults); ++f) Report(faults[f], noisy[f], reference, runs);
  // Jitter delays every reply by 50 ms on average, and a half-duplex line carries
  // one request at a time, so no retry rule can beat clean + requests x 50 ms.
  const Timed& jittered = noisy[std::size(faults) - 1];
  const double floor = reference + 0.05 * static_cast<double>(jittered.requests) / std::max(runs, 1);
  std::printf("  %-22s %5.2f s: clean plus 50 ms on average for each of %.0f replies (jitter's own floor; "
              "the median above is %.2fx it)\n",
              "jitter's floor", floor, static_cast<double>(jittered.requests) / std::max(runs, 1),
              floor > 0 ? Median(jittered.seconds) / floor : 0.0);
}

// A verified write-all of DSP-1 in fast mode, clean and with the device off
// the line for 0.3 s half a second in.
void WriteAllsWithAnUnplug(int runs) {
  Timed clean, unplugged;
  for (int run = 0; run < runs; ++run) {
    for (const bool unplug : {false, true}) {
      Line line(static_cast<std::uint64_t>(run + 1));
      if (!line.dsp1) continue;
      const bool read = line.console.RunSequence(protocol::SequenceKind::kReadAll, *line.dsp1);
      for (int c = 0; c < 8; ++c) line.dsp1->gain[kSideInput][static_cast<std::size_t>(c)] = -200 - 10 * c;
      Timed& t = unplug ? unplugged : clean;
      protocol::TransferSequence& sequence = line.console.flows.sequence();
      const std::int64_t start = line.console.timers.NowMs();
      const std::uint64_t missed = line.console.link.failed_attempts();
      sequence.Start(protocol::kWriteAllPreDelayMs, protocol::SequenceKind::kWriteAll, *line.dsp1);
      if (unplug) {
        line.console.RunUntil([&] { return sequence.done(); }, 500);
        line.console.link.Control("unplug 1");
        line.console.RunUntil([&] { return sequence.done(); }, 300);
        line.console.link.Control("plug 1");
      }
      const bool ended = line.console.RunUntil([&] { return sequence.done(); }, 600000);
      line.console.flows.meters().Stop();
      t.seconds.push_back(Seconds(line.console, start));
      t.missed_attempts += line.console.link.failed_attempts() - missed;
      t.fell_back += sequence.fell_back() ? 1 : 0;
      const bool held = line.console.link.device(1).store().current().inputs[7].gain == -270;
      if (!read || !ended || sequence.failed())
        ++t.failed;
      else if (held)
        ++t.exact;
      else
        ++t.wrong;
    }
  }
  const double reference = Median(clean.seconds);
  std::printf("verified write-all of DSP-1 (8 x 8), fast, median of %d (goal: a 0.3 s unplug within 2x of clean)\n",
              runs);
  Report("clean", clean, reference, runs);
  Report("unplugged for 0.3 s", unplugged, reference, runs);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool quick = false;
  int runs = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else
      runs = std::max(1, std::atoi(argv[i]));
  }
  if (quick) runs = 1;
  std::printf("goal: exact data in at least 19 of 20 reads under 10 %% drop and under 10 %% corrupt;\n"
              "      under 30 %% clean failures only, never wrong data\n");
  for (const char* fault : {"drop all 0.1", "corrupt all 0.1", "drop all 0.3", "corrupt all 0.3"})
    Read(fault, runs);
  for (const char* fault : {"drop all 0.1", "corrupt all 0.1"}) Dump(fault, runs, 64);
  FastReadsOnNoise(runs);
  WriteAllsWithAnUnplug(runs);
  return 0;
}
