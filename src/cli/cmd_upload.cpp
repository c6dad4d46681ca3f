// velmora-cli upload: one image to one device through the upload thread.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/args.h"
#include "cli/cli_environment.h"
#include "cli/command.h"
#include "cli/link_session.h"
#include "cli/terminal_text.h"
#include "cli/upload_job.h"

namespace velmora::cli {

namespace {
// Turns an upload_result code into the text of the failure message. Any code not listed here reads
// "unknown result".
const char* DescribeUploadResult(int result) {
  switch (result) {
    case upload_result::kSent: return "sent";
    case upload_result::kModeCommandFailed: return "the mode command was not written";
    case upload_result::kFileNotOpened: return "the file did not open";
    case upload_result::kNoReadyByte: return "the device did not send 'C'";
    case upload_result::kBlockNotWritten: return "a block was not written, or the file could not be read";
    case upload_result::kNoAck:
      return "the device did not acknowledge (silent for 15 s, cancelled, or a block refused 11 times)";
    case upload_result::kEotNotWritten: return "the end of transfer was not written";
    case upload_result::kCancelled: return "cancelled";
    default: return "unknown result";
  }
}
}  // namespace

int RunUpload(int argc, char** argv) {
  const Command* self = FindCommand("upload");
  const ParseResult parsed = ParseArgs(argc, argv, 1, {{"port", "baud", "address", "kind"}, {}});
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  const Args& args = parsed.args;
  LineOptions line;
  std::string error;
  if (!ReadLineOptions(args, line, error)) return UsageError(self, error);

  const auto address_text = args.value("address");
  if (!address_text) return UsageError(self, "--address is required");
  // Only 1..255 is accepted; no scan runs, so the number is sent as given.
  const auto address = ParseNumber(*address_text, 1, 255);
  if (!address) return UsageError(self, "--address must be a device address from 1 to 255");

  UploadKind kind = UploadKind::kFirmware;
  // Without --kind the image is firmware; any word other than firmware or parameters is a usage
  // error.
  if (const auto kind_text = args.value("kind")) {
    if (*kind_text == "parameters") kind = UploadKind::kParameters;
    else if (*kind_text != "firmware") return UsageError(self, "--kind is firmware or parameters");
  }
  // Exactly one positional is allowed, the image file.
  if (args.positionals.size() != 1) return UsageError(self, "name exactly one FILE");
  const std::string& file = args.positionals[0];

  // This is set before the link opens. The help says Ctrl-C or SIGTERM then ends the transfer as
  // kCancelled, with exit status 130.
  CancelUploadOnInterrupt();
  auto uart = OpenLink(line);
  if (!uart) return kExitFailed;
  // errno is cleared so that the value read after a failed StartUpload belongs to that call and
  // not to an earlier one; ImageProblem turns it into the reason shown.
  errno = 0;
  if (!uart->StartUpload(file, static_cast<std::uint8_t>(*address), kind)) {
    const int load_errno = errno;
    std::fprintf(Err(), "velmora-cli: cannot read %s: %s\n", EscapeControls(file).c_str(),
                 ImageProblem(file, load_errno).c_str());
    // "result N" is printed even when the upload never started, so a script reading stdout always
    // gets that line.
    std::fprintf(Out(), "result %d\n", uart->upload_result());
    return kExitFailed;
  }

  // The percentage is redrawn in place only on a terminal; piped output gets just the final result
  // line.
  const bool terminal = ::isatty(fileno(Out()));
  int shown = -1;
  // The last percentage is recorded even when it is not shown, for the closing line.
  const int result = AwaitUpload(*uart, [&](int percent) {
    shown = percent;
    if (!terminal) return;
    std::fprintf(Out(), "\rupload %3d%%", percent);
    std::fflush(Out());
  });
  // The closing line shows 100 on success. Otherwise it shows the last percentage reported, or 0
  // if none came, since shown starts at -1.
  if (terminal) std::fprintf(Out(), "\rupload %3d%%\n", result == upload_result::kSent ? 100 : std::max(shown, 0));
  std::fprintf(Out(), "result %d\n", result);
  // Cancellation exits 130, not 1, and the message depends on whether parameters or firmware were
  // being sent.
  if (result == upload_result::kCancelled) {
    SayUploadCancelled(kind == UploadKind::kParameters);
    return kExitInterrupted;
  }
  if (result != upload_result::kSent)
    std::fprintf(Err(), "velmora-cli: upload failed: %s\n", DescribeUploadResult(result));
  return result == upload_result::kSent ? kExitOk : kExitFailed;
}

}  // namespace velmora::cli
