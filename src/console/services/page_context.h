#pragma once
// What a page of the main window may reach of the rest of it. Pages (the device
// tree, the navigation, the channel pages, the matrix, the EQ and dynamics
// pages, the energy page) get this at construction, so that a page can be read,
// changed and tested on its own. The commands get it too, for the same reasons;
// what a command starts (the flows, the transfer wait, a rescan, the link
// engine's upload) it gets by its constructor instead, never through here.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "model/device_list.h"
#include "model/edit_history.h"
#include "model/offline_devices.h"
#include "model/program_settings.h"
#include "model/texts.h"
#include "model/wire_text.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/ui_types.h"
#include "protocol/timer_request_id.h"
#include "console/services/device_state.h"

namespace velmora::ui {
class CControlUI;
class CWindowWnd;
}  // namespace velmora::ui

namespace velmora::console {

class PageContext {
 public:
  virtual ~PageContext() = default;

  // The device the pages show and edit: the tree's selection, the offline
  // placeholder while the list is empty, nullptr when devices exist but none is
  // selected.
  virtual DeviceRecord* CurrentDevice() = 0;
  virtual DeviceList& Devices() = 0;
  // The offline devices (opened from files or made new), after the devices on
  // the line in the tree.
  virtual OfflineDeviceList& OfflineDevices() = 0;
  virtual const ProgramSettings& Settings() const = 0;
  // What the console keeps per device besides its record.
  virtual DeviceStates& States() = 0;
  // Every device's edit history (undo and redo); nullptr where there is none
  // (a page tested on its own).
  virtual EditHistories* Histories() { return nullptr; }
  DeviceState& StateOf(std::uint32_t address) { return States().At(address); }
  // What the console keeps of the device the record is: an offline device's
  // own entry (they all have address 0), else its address's.
  DeviceKey KeyOf(const DeviceRecord& device) {
    if (const OfflineDevice* offline = FindOffline(OfflineDevices(), &device)) return OfflineDeviceKey(offline->id);
    return device.address;
  }
  DeviceState& StateOf(const DeviceRecord& device) { return States().At(KeyOf(device)); }

  // A control of the main window by name; nullptr when the layout lacks it.
  virtual ui::CControlUI* Find(const std::string& name) = 0;
  template <class T>
  T* FindAs(const std::string& name) {
    return dynamic_cast<T*>(Find(name));
  }
  // The main window (the parent of dialogs, the keyboard focus).
  virtual ui::CWindowWnd& Window() = 0;

  virtual int MessageBox(const std::string& text, const std::string& caption, ui::UINT type) = 0;
  // A question with answers of its own; the index of the answer chosen.
  virtual int Ask(const ui::Question& question) = 0;
  // The device's writes. Pages and commands do not call these: an edit goes
  // through EditCurrentDevice (page_edit.h), which calls them.
  // Arms the deferred write; arming the same identifier again restarts the delay.
  virtual void ArmWrite(const protocol::TimerRequestId& id, int ms = protocol::kDeferredWriteMs) = 0;
  // Runs the write at once (an armed write of the same identifier is dropped).
  virtual void WriteNow(const protocol::TimerRequestId& id) = 0;

  // Reads the device behind the wait dialog (its end refreshes every page);
  // false when nothing was read. The edit helper asks for it when an edit
  // finds the device's settings unread.
  virtual bool ReadDevice(std::uint32_t address) {
    (void)address;
    return false;
  }

  // The channel named by the sender becomes its side's selected channel.
  virtual void SelectChannel(ui::TNotifyUI& msg) = 0;

  // Every page from the current device.
  virtual void RefreshAllPages() = 0;

  // The text of the table of texts in the console's language.
  std::string Text(const TextPair& text) const { return velmora::Text(Settings().language, text); }

  // How a page names a device: "1  Stage left", or the placeholder's "offline"
  // (in the console's language: its record keeps its own name).
  std::string DeviceCaption(const DeviceRecord& device) const {
    if (device.address == 0 && device.name == kPlaceholderName) return Text(texts::kPlaceholderCaption);
    const std::string name = DecodeWireText(device.name, Settings().config_code_page);
    return device.address == 0 ? name : std::to_string(device.address) + "  " + name;
  }
};

}  // namespace velmora::console
