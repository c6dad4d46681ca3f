#include "console/commands/effects_file_commands.h"

#include <string_view>

#include "model/file_names.h"
#include "model/texts.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/writable_probe.h"
#include "protocol/effects_dump_job.h"
#include "protocol/flows.h"
#include "console/window/control_names.h"
#include "console/commands/device_command_support.h"
#include "console/commands/firmware_update_command.h"
#include "console/window/notify_table.h"
#include "console/window/page_context.h"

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
  const bool shown = RunBehindWaitDialog(
      ctx_, protocol::EffectsDumpWaitText(language),
      [&] {
        // The device's tip label follows the dump's percentage.
        auto job = std::make_unique<protocol::EffectsDumpJob>(blocks, [this](const DeviceRecord& record, int percent) {
          SetTipLabel(ctx_, record.address, protocol::EffectsDumpPercentTip(percent, ctx_.Settings().language));
        });
        dump = job.get();
        sequence.Start(protocol::kEffectsDumpPreDelayMs, *device, std::move(job));
      },
      [&sequence] { return sequence.done(); });
  SetTipLabel(ctx_, address, "");
  // A failed dump has been told by the sequence's end ("Synchronize from
  // device fail"); its file is not written.
  if (!shown || !dump || sequence.job() != dump || sequence.failed()) return;
  const Bytes data = dump->TakeData();
  const profile::Status written = profile::ReplaceFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  if (!written.ok) {
    ShowTip(ctx_, protocol::CreateFileFailText(language) + ": " + path + " (" + written.reason + ")",
            MB_ICONWARNING);
  }
}

void EffectsFileCommands::LoadAllFromPc() {
  const DeviceRecord* device = DeviceForCommand(ctx_);
  if (!device) return;
  FileDialogRequest request = ImageFileRequest(ctx_, texts::kLoadAllFromPc);
  request.remember_as = "ParameterImageOpen";
  const std::optional<std::string> path = AskForFile(ctx_, request);
  if (!path) return;
  RunUpload(ctx_, link_, flows_, *path, static_cast<std::uint8_t>(device->address), UploadKind::kParameters);
}

}  // namespace velmora::console
