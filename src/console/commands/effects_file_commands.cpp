#include "console/commands/effects_file_commands.h"

#include <filesystem>
#include <string_view>

#include "link/ymodem.h"
#include "model/device_list.h"
#include "model/file_names.h"
#include "model/sync_state.h"
#include "model/texts.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/writable_probe.h"
#include "protocol/effects_dump_job.h"
#include "protocol/flows.h"
#include "console/services/control_names.h"
#include "console/commands/device_command_support.h"
#include "console/commands/firmware_update_command.h"
#include "console/commands/sequence_wait.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/sync_display.h"

namespace velmora::console {

using namespace ui;

void EffectsFileCommands::Bind(NotifyTable& table) {
  table.Bind("itemclick", names::kMenuItemSaveAllToPc, [this](TNotifyUI&) { SaveAllToPc(); });
  table.Bind("itemclick", names::kMenuItemLoadAllFromPc, [this](TNotifyUI&) { LoadAllFromPc(); });
}

void EffectsFileCommands::SaveAllToPc() {
  DeviceRecord* device = DeviceForCommand(ctx_);
  if (!device) return;
  const std::int32_t language = ctx_.Settings().language;
  const std::int32_t blocks = ctx_.Settings().config_effects;
  // Without a block count there is nothing to read and no percentage to show.
  if (protocol::EffectsDumpRefused(blocks)) {
    ShowTip(ctx_, protocol::EffectsDumpRefusedText(language), MB_ICONWARNING);
    return;
  }
  FileDialogRequest request;
  request.save = true;
  request.title = ctx_.Text(texts::kSaveAllToPc);
  request.filters = {{ctx_.Text(texts::kBinFilesSaved), "*.bin"}};
  request.initial_folder = "./";
  request.remember_as = "EffectsImageSave";
  const std::optional<std::string> chosen = AskForFile(ctx_, request);
  if (!chosen) return;
  const std::string path = WithExtension(*chosen, kEffectsDumpExtension);
  if (!profile::ProbeWritableFile(path).ok) {
    ShowTip(ctx_, protocol::CreateFileFailText(language) + ": " + path, MB_ICONWARNING);
    return;
  }

  const std::uint32_t address = device->address;
  SetTipLabel(ctx_, address, protocol::EffectsDumpStartTip(language));
  protocol::TransferSequence& sequence = flows_.sequence();
  protocol::EffectsDumpJob* dump = nullptr;
  // The bar and the device's tip label show one percentage: the blocks received.
  const SequenceWait::Outcome outcome = wait_.Run(
      protocol::EffectsDumpWaitText(language),
      [&] {
        auto job = std::make_unique<protocol::EffectsDumpJob>(blocks);
        dump = job.get();
        sequence.Start(protocol::kEffectsDumpPreDelayMs, *device, std::move(job));
      },
      [this, address](int percent) {
        SetTipLabel(ctx_, address, protocol::EffectsDumpPercentTip(percent, ctx_.Settings().language));
      });
  SetTipLabel(ctx_, address, "");
  // A failed dump has been told by the sequence's end ("Synchronize from
  // device fail"), a cancelled one was the user's: no file is written.
  if (outcome != SequenceWait::Outcome::kSucceeded || !dump || sequence.job() != dump) return;
  const Bytes data = dump->TakeData();
  const profile::Status written = profile::ReplaceFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  if (!written.ok) {
    ShowTip(ctx_, protocol::CreateFileFailText(language) + ": " + path + " (" + written.reason + ")",
            MB_ICONWARNING);
    return;
  }
  ShowTip(ctx_, Fill(ctx_.Text(texts::kEffectsDumpSaved), {path, std::to_string(data.size())}), MB_ICONINFORMATION);
}

void EffectsFileCommands::LoadAllFromPc() {
  DeviceRecord* device = DeviceForCommand(ctx_);
  if (!device) return;
  const std::uint32_t address = device->address;
  const std::string caption = ctx_.DeviceCaption(*device);
  FileDialogRequest request = ImageFileRequest(ctx_, texts::kLoadAllFromPc);
  request.remember_as = "ParameterImageOpen";
  const std::optional<std::string> path = AskForFile(ctx_, request);
  if (!path) return;
  // Every parameter of the device is replaced: asked first, naming both.
  const std::string file = std::filesystem::path(*path).filename().string();
  if (!AskToGoOn(ctx_, Fill(ctx_.Text(texts::kAskParameterImport), {caption, file}))) return;
  // The dialogs ran loops of their own: the record is looked up again.
  if (!FindDevice(ctx_.Devices(), address)) return;
  const int result = RunUpload(ctx_, link_, flows_, *path, static_cast<std::uint8_t>(address), UploadKind::kParameters);
  // Whatever reached the device (all of the image, or part of it), the record
  // no longer tells what it holds: not in sync until it is read again.
  if (result == upload_result::kFileNotOpened) return;
  if (DeviceRecord* sent = FindDevice(ctx_.Devices(), address); sent && sent->sync != SyncState::kAddressConflict) {
    sent->sync = SyncState::kNotRead;
    ShowSyncState(ctx_, *sent);
    if (ctx_.CurrentDevice() == sent) ctx_.RefreshAllPages();
  }
}

}  // namespace velmora::console
