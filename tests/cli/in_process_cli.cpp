/*
 * Run builds a CliEnvironment for one call of cli::RunCli. Its output and error go to memory
 * streams, its open_link finds the named port among the lines AddLine registered, and its clock is
 * the one picked at construction. For each run, the virtual clock gets a fresh limit and a step
 * hook that hands the text printed so far to the test; the hook is removed afterwards.
 * InterruptCli sets FlowSession's shared interrupted flag.
 */
#include "in_process_cli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/flow_session.h"

namespace velmora::testing {

namespace {

// Output kept in memory; the text is what was flushed so far.
class MemoryStream {
 public:
  // open_memstream updates data_ and size_ at each flush, so text() flushes before taking its
  // view; a later write may move the buffer.
  MemoryStream() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryStream() {
    // Closed before free: data_ is final only after fclose, and the caller owns it.
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* file() const { return file_; }
  std::string_view text() {
    std::fflush(file_);
    return {data_, size_};
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

// A run that never ends on its own is interrupted after an hour of virtual time.
constexpr std::int64_t kRunLimitMs = 3600 * 1000;

}  // namespace

InProcessCli::InProcessCli(bool wall_clock)
    : clock_(wall_clock ? static_cast<cli::CliClock*>(&wall_clock_) : &virtual_clock_) {}

EmulatedLink& InProcessCli::AddLine(const std::string& port, std::vector<sim::DeviceSetup> devices,
                                    sim::LineOptions options) {
  // The lambda reads clock_ on every call, so the line keeps the fixture's time.
  auto link = std::make_shared<EmulatedLink>(std::move(devices), [this] { return clock_->NowMs(); }, options);
  lines_[port] = link;
  return *link;
}

CliResult InProcessCli::Run(std::vector<std::string> args, const Step& at_step) {
  MemoryStream out, err;
  cli::CliEnvironment environment;
  environment.out = out.file();
  environment.err = err.file();
  environment.clock = clock_;
  environment.exit_on_interrupt = false;
  environment.open_link = [this](const std::string& port, int baud) {
    cli::LinkOpening opening;
    const auto it = lines_.find(port);
    if (it == lines_.end()) {
      // An unregistered name fails the way a missing device file does.
      opening.result = OpenResult(PortError::kNoSuchPort, ENOENT);
      return opening;
    }
    opening.result = it->second->Open(port, baud);
    opening.link = it->second;
    return opening;
  };
  // Measured from the current time, so each run gets a full hour even after earlier runs have
  // moved the clock.
  virtual_clock_.limit_ms = virtual_clock_.NowMs() + kRunLimitMs;
  virtual_clock_.on_step = [&](std::int64_t now) {
    if (at_step) at_step(now, out.text(), err.text());
  };
  CliResult result;
  result.status = cli::RunCli(args, environment);
  // Cleared before out and err, which the hook captures by reference, go out of scope.
  virtual_clock_.on_step = nullptr;
  // Copied, because the memory streams free their buffers on return.
  result.out = std::string(out.text());
  result.err = std::string(err.text());
  return result;
}

void InterruptCli() { cli::FlowSession::Interrupted() = true; }

}  // namespace velmora::testing
