/*
 * Runs the File menu's Save to PC and Load from PC for the current device. When that device is
 * offline, saving goes to OfflineDeviceCommands::SaveTo and loading only fills its record and
 * marks it unsaved; otherwise the device from DeviceForCommand is written to a file, or a chosen
 * file is vetted, read into the record and written to the device by a write-all sequence behind
 * the wait dialog. AcceptParameterFile is the shared gate, also used by
 * OfflineDeviceCommands::OpenFile, asking about each doubt in a file before anything is read in.
 */
#include "console/commands/parameter_file_commands.h"

#include <cctype>

#include "model/file_names.h"
#include "model/parameter_file.h"
#include "model/parameter_file_shape.h"
#include "model/texts.h"
#include "model/wire_text.h"
#include "protocol/flows.h"
#include "console/services/control_names.h"
#include "console/commands/device_command_support.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/commands/sequence_wait.h"
#include "console/commands/offline_device_commands.h"
#include "console/services/sync_display.h"
#include "model/offline_devices.h"

namespace velmora::console {

using namespace ui;

namespace {

FileDialogRequest ParameterFileDialog(PageContext& ctx, bool save, const DeviceRecord& device) {
  FileDialogRequest request;
  request.save = save;
  request.title = ctx.Text(save ? texts::kSaveToPc : texts::kLoadFromPc);
  request.filters = {{ctx.Text(texts::kIniFiles), "*.ini"}};
  request.initial_folder = "./";
  request.remember_as = save ? "ParameterFileSave" : "ParameterFileOpen";
  // The device's name as the line carries it, readable: a file per device.
  if (save && !device.name.empty())
    request.default_name = DecodeWireText(device.name, ctx.Settings().config_code_page) + ".ini";
  return request;
}

}  // namespace

void ParameterFileCommands::Bind(NotifyTable& table) {
  table.Bind("itemclick", names::kMenuItemSaveToPc, [this](TNotifyUI&) { SaveToPc(); });
  table.Bind("itemclick", names::kMenuItemLoadFromPc, [this](TNotifyUI&) { LoadFromPc(); });
}

void ParameterFileCommands::SaveToPc() {
  // An offline device goes to its own handling before DeviceForCommand is asked.
  if (DeviceRecord* current = ctx_.CurrentDevice(); current && IsOffline(current->sync)) {
    SaveOfflineToPc(*current);
    return;
  }
  DeviceRecord* device = DeviceForCommand(ctx_);
  if (!device) return;
  const std::optional<std::string> chosen = AskForFile(ctx_, ParameterFileDialog(ctx_, true, *device));
  if (!chosen) return;
  // WithExtension gives the chosen name the parameter file's extension.
  const std::string path = WithExtension(*chosen, kParameterFileExtension);
  // Only a file that could not be written is told: a silent failure would
  // leave the user believing the set-up is safe.
  const profile::Status written = WriteParameterFile(device, path);
  if (!written.ok)
    ShowTip(ctx_, ctx_.Text(texts::kCreateFileFail) + ": " + path + " (" + written.reason + ")",
            MB_ICONWARNING);
}

// Asks in order about a shape that does not fit, values that are not numbers, stray sections and
// missing parameters; any Cancel stops with false, and the record is not touched here.
bool AcceptParameterFile(PageContext& ctx_, const DeviceRecord& device, const std::string& path) {
  std::string error;
  const std::optional<ParameterFileShape> shape = ReadParameterFileShape(path, error);
  if (!shape) {
    ShowTip(ctx_,
            ctx_.Text(texts::kNotAParameterFile) + path +
                " (" + error + ")",
            MB_ICONWARNING);
    return false;
  }
  auto ask = [&ctx_](const std::string& text) {
    // Each question is about writing a doubtful file over the device: Return does not.
    return ctx_.MessageBox(text, ctx_.Text(texts::kQuestion), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
  };
  // One sentence in one language.
  const std::string mismatch =
      Fill(ctx_.Text(texts::kShapeMismatchQuestion),
           {std::to_string(shape->inputs), std::to_string(shape->outputs),
            std::to_string(ChannelsInTables(device, kSideInput)), std::to_string(ChannelsInTables(device, kSideOutput))});
  // The question comes only when the file's counts do not fit the device's tables.
  if (!ShapeFitsDevice(*shape, device) && !ask(mismatch)) return false;
  const ParameterFileRead check = CheckParameterFile(device, path);
  if (!check.bad_values.empty()) {
    // At most ten are named and "..." marks more: 12 bad values give ten lines and "...".
    constexpr std::size_t kNamedAtMost = 10;
    std::string named;
    for (std::size_t i = 0; i < check.bad_values.size() && i < kNamedAtMost; ++i)
      named += DescribeBadValue(check.bad_values[i]) + "\n";
    if (check.bad_values.size() > kNamedAtMost) named += "...\n";
    // Drops the last line break; the list is not empty here.
    named.pop_back();
    if (!ask(Fill(ctx_.Text(texts::kValuesNotNumbers), {std::to_string(check.bad_values.size()), named})))
      return false;
  }
  if (!check.stray_sections.empty()) {
    constexpr std::size_t kNamedAtMost = 10;
    std::string named;
    for (std::size_t i = 0; i < check.stray_sections.size() && i < kNamedAtMost; ++i) {
      // The section and its line; the reason after them is the CLI's English,
      // and the question already says both reasons in the window's language.
      const std::string& stray = check.stray_sections[i];
      const std::size_t line = stray.rfind(", line ");
      const std::size_t end = line == std::string::npos ? std::string::npos : stray.find(':', line);
      named += stray.substr(0, end) + "\n";
    }
    if (check.stray_sections.size() > kNamedAtMost) named += "...\n";
    named.pop_back();
    if (!ask(Fill(ctx_.Text(texts::kStraySections), {std::to_string(check.stray_sections.size()), named})))
      return false;
  }
  // Asked with both counts, the missing and the expected.
  if (check.missing_values > 0 &&
      !ask(Fill(ctx_.Text(texts::kParametersMissing),
                {std::to_string(check.missing_values), std::to_string(check.expected_values)})))
    return false;
  return true;
}

void ParameterFileCommands::LoadFromPc() {
  if (DeviceRecord* current = ctx_.CurrentDevice(); current && IsOffline(current->sync)) {
    LoadIntoOffline(*current);
    return;
  }
  DeviceRecord* device = DeviceForCommand(ctx_);
  if (!device) return;
  const std::optional<std::string> path = AskForFile(ctx_, ParameterFileDialog(ctx_, false, *device));
  if (!path || !AcceptParameterFile(ctx_, *device, *path)) return;

  // The address is kept for the labels, which are keyed by it.
  const std::uint32_t address = device->address;
  const std::string text = ctx_.Text(texts::kSynchronizingTo);
  SetTipLabel(ctx_, address, text);
  // The reader changes nothing in a file it refuses (it may have changed since
  // the check).
  const ParameterFileRead read = ReadParameterFile(device, *path);
  if (!read.status.ok) {
    // No sequence ran, so the label is cleared by setting it empty.
    SetTipLabel(ctx_, address, "");
    ShowTip(ctx_,
            ctx_.Text(texts::kNotAParameterFile) + *path +
                " (" + read.status.reason + ")",
            MB_ICONWARNING);
    return;
  }
  // Pages show the file's values before the write starts.
  ctx_.RefreshAllPages();
  protocol::TransferSequence& sequence = flows_.sequence();
  // The whole set is written after kWriteAllPreDelayMs; when the console is quitting, the labels
  // and the clamped tip are left alone.
  const SequenceWait::Outcome outcome = transfer_wait_.Run(
      text, [&] { sequence.Start(protocol::kWriteAllPreDelayMs, protocol::SequenceKind::kWriteAll, *device); });
  if (outcome == SequenceWait::Outcome::kQuitting) return;
  ClearTipLabel(ctx_, address, text);
  // Told after the write, since the clamped values are what reached the device.
  if (read.clamped_values > 0)
    ShowTip(ctx_,
            Fill(ctx_.Text(texts::kValuesClamped), {std::to_string(read.clamped_values)}),
            MB_ICONINFORMATION);
}

bool ParameterFileCommands::SaveOfflineToPc(DeviceRecord& record) {
  const std::optional<std::string> chosen = AskForFile(ctx_, ParameterFileDialog(ctx_, true, record));
  // The dialog ran a loop of its own: the device may have been closed.
  OfflineDevice* device = FindOffline(ctx_.OfflineDevices(), &record);
  if (!chosen || !device) return false;
  // SaveTo also moves the device to the chosen file and renames it after its stem.
  return offline_.SaveTo(*device, WithExtension(*chosen, kParameterFileExtension));
}

bool ParameterFileCommands::LoadIntoOffline(DeviceRecord& record) {
  const std::optional<std::string> path = AskForFile(ctx_, ParameterFileDialog(ctx_, false, record));
  // Looked up after the dialog's loop; no sequence runs here, only the record changes.
  OfflineDevice* device = FindOffline(ctx_.OfflineDevices(), &record);
  if (!path || !device || !AcceptParameterFile(ctx_, record, *path)) return false;
  const ParameterFileRead read = ReadParameterFile(&record, *path);
  if (!read.status.ok) {
    ShowTip(ctx_, ctx_.Text(texts::kNotAParameterFile) + *path + " (" + read.status.reason + ")", MB_ICONWARNING);
    return false;
  }
  // The record now holds the file's values, its own file does not.
  device->unsaved = true;
  // The unsaved mark is shown at once, before the pages are redrawn.
  ShowSyncState(ctx_, record);
  ctx_.RefreshAllPages();
  if (read.clamped_values > 0)
    ShowTip(ctx_, Fill(ctx_.Text(texts::kValuesClamped), {std::to_string(read.clamped_values)}), MB_ICONINFORMATION);
  return true;
}

}  // namespace velmora::console
