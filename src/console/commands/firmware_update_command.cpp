#include "console/commands/firmware_update_command.h"

#include <filesystem>

#include "link/device_link.h"
#include "model/firmware_target.h"
#include "model/texts.h"
#include "platform/ui/input_pause.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/window.h"
#include "protocol/flows.h"
#include "console/services/control_names.h"
#include "console/commands/device_command_support.h"
#include "console/dialogs/firmware_update_dialog.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"

namespace velmora::console {

using namespace ui;

// The model names the cancel's result without seeing the link layer.
static_assert(kUploadCancelled == upload_result::kCancelled);

void FirmwareUpdateCommand::Bind(NotifyTable& table) {
  table.Bind("itemclick", names::kMenuItemFirmwareUpdate, [this](TNotifyUI&) { Run(); });
}

void FirmwareUpdateCommand::Run() {
  const DeviceRecord* device = DeviceForCommand(ctx_);
  if (!device) return;
  // The device must be alone on the line. With others known to be there the
  // rescan would only throw every read away, and renumber the devices, before
  // refusing.
  if (ctx_.Devices().size() > 1) {
    ShowTip(ctx_, FirmwareTargetText(FirmwareTarget::kNotExactlyOneDevice, ctx_.Settings().language),
            MB_ICONINFORMATION);
    return;
  }
  // The rescan replaces every record: the device is known by its chip from here on.
  const ChipId chosen = device->chip_id;
  const std::string caption = ctx_.DeviceCaption(*device);
  device = nullptr;
  FileDialogRequest request = ImageFileRequest(ctx_, texts::kFirmwareUpdate);
  request.remember_as = "FirmwareOpen";
  const std::optional<std::string> path = AskForFile(ctx_, request);
  if (!path) return;
  const std::string file = std::filesystem::path(*path).filename().string();
  if (!AskToGoOn(ctx_, Fill(ctx_.Text(texts::kAskFirmwareUpdate), {caption, file}))) return;

  rescan_();
  const FirmwareTarget target = CheckFirmwareTarget(ctx_.Devices(), chosen);
  if (target != FirmwareTarget::kOk) {
    ShowTip(ctx_, FirmwareTargetText(target, ctx_.Settings().language), MB_ICONINFORMATION);
    return;
  }
  RunUpload(ctx_, link_, flows_, *path, static_cast<std::uint8_t>(ctx_.Devices().front().address), UploadKind::kFirmware);
}

int RunUpload(PageContext& context, DeviceLink& link, protocol::Flows& flows, const std::string& path,
              std::uint8_t address, UploadKind kind) {
  flows.meters().Stop();  // nothing else on the line while the image goes out
  // An image that cannot be read leaves the result -3, which the dialog's
  // first tick reports as a failure.
  link.StartUpload(path, address, kind);
  {
    FirmwareUpdateDialog dialog(UploadWatch::Of(link, kind), context.Settings().language);
    const std::string title =
        context.Text(kind == UploadKind::kParameters ? texts::kCaptionParameterImport : texts::kFirmwareUpdate);
    if (!RunModal(dialog, context.Window().GetHWND(), title)) {
      // Without its dialog the upload still ends on its own thread; the user
      // hears how it went.
      while (link.IsUploading()) ui::RunWithoutUserInput(FirmwareUpdateDialog::kProgressMs);
      ShowTip(context, UploadResultText(kind == UploadKind::kParameters, link.upload_result(),
                                        context.Settings().language),
              link.upload_result() == 0 ? MB_ICONINFORMATION : MB_ICONWARNING);
    }
  }
  if (!context.Devices().empty()) flows.meters().Start();
  return link.upload_result();
}

}  // namespace velmora::console
