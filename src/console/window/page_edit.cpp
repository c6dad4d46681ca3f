/*
 * Runs one parameter edit on the selected device: store, refresh, then send each write the edit
 * names, at once or after a delay. StepGate thins out repeated step notifications by their time
 * stamps.
 */
#include "console/window/page_edit.h"

#include "console/window/page_context.h"

namespace velmora::console {

DeviceRecord* DeviceToEdit(PageContext& ctx) {
  DeviceRecord* device = ctx.CurrentDevice();
  // An empty device list shows no message; the caller gets whatever CurrentDevice returned.
  if (!device && !ctx.Devices().empty())
    ctx.MessageBox(ctx.Text(texts::kPleaseSelectADevice), ctx.Text(texts::kComfirm),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
  return device;
}

DeviceRecord* EditCurrentDevice(PageContext& ctx, const ParameterEdit& edit) {
  DeviceRecord* device = DeviceToEdit(ctx);
  if (device) EditDevice(ctx, *device, edit);
  return device;
}

void EditDevice(PageContext& ctx, DeviceRecord& device, const ParameterEdit& edit) {
  // An edit without a store counts as changed, so its write still goes out.
  const bool changed = edit.store ? edit.store(device) : true;
  if (edit.refresh) edit.refresh(device);
  if (!changed || !edit.write) return;
  for (const protocol::TimerRequestId& id : edit.write(device).ids) {
    if (edit.write_ms == kWriteAtOnce)
      ctx.WriteNow(id);
    else
      ctx.ArmWrite(id, edit.write_ms);
  }
}

bool StepGate::Accept(const ui::TNotifyUI& msg) {
  // The unsigned difference survives the tick counter wrapping, and a rejected notification leaves
  // last_ alone, so the quiet time never stretches.
  if (accepted_any_ && static_cast<std::uint32_t>(msg.dwTimestamp - last_) <= kQuietMs) return false;
  accepted_any_ = true;
  last_ = msg.dwTimestamp;
  return true;
}

int StepGate::Direction(ui::WPARAM wparam) {
  return wparam == 0 || wparam == ui::VK_UP || wparam == ui::VK_RIGHT ? 1 : -1;
}

}  // namespace velmora::console
