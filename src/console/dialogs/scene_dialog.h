#pragma once
// SceneDialog: the presets of one device, its 17 slots with their names and a
// "*" on the slot last recalled. Recall, store and rename go to the main window
// as private messages (wParam the slot, lParam the device's address); the
// window sends the commands, drives the read-back and the check that follows
// each, and the dialog waits behind a wait dialog meanwhile (its own modal
// loop, so the window never opens a second one under it). The dialog itself
// sends nothing on the line.
//
// User-interface thread only; one modal run.

#include <cstdint>
#include <functional>
#include <string>

#include "model/texts.h"
#include "platform/ui/window.h"

namespace velmora {
class DeviceRecord;
}  // namespace velmora

namespace velmora::console {


// The dialog's messages to the main window.
namespace preset_message {
inline constexpr ui::UINT kRecallStarts = ui::WM_USER + 1;
inline constexpr ui::UINT kRecallFinished = ui::WM_USER + 2;
inline constexpr ui::UINT kStoreStarts = ui::WM_USER + 3;
inline constexpr ui::UINT kStoreFinished = ui::WM_USER + 4;
inline constexpr ui::UINT kNameChanged = ui::WM_USER + 5;
// The check after each (the device confirms none of them) has ended: the
// window says what it proved.
inline constexpr ui::UINT kRecallChecked = ui::WM_USER + 6;
inline constexpr ui::UINT kStoreChecked = ui::WM_USER + 7;
inline constexpr ui::UINT kNameChecked = ui::WM_USER + 8;
}  // namespace preset_message

class SceneDialog : public ui::WindowImplBase {
 public:
  // `done` tells whether the main window's transfer sequence has ended (the
  // recall's read-back, each check). Names are shown and taken in UTF-8 and kept in the
  // record in `code_page`, as on the wire.
  // `cancel_read` stops the recall's read-back (its wait shows Cancel then); the
  // device has recalled the preset by then, and the record is not read.
  SceneDialog(DeviceRecord& device, std::int32_t language, std::string code_page, std::function<bool()> done,
              std::function<void()> cancel_read = {});

  std::string GetWindowClassName() const override { return "SceneDialog"; }
  std::string GetSkinFile() const override { return "view/SceneDialog.xml"; }

  void Notify(ui::TNotifyUI& msg) override;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wparam, ui::LPARAM lparam) override;

  // The window caption.
  static constexpr TextPair kCaption = texts::kPresetsCaption;
  static constexpr int kRecallWaitMinimumMs = 100;

  // The actions, as the buttons and name fields run them.
  void Recall();
  void Store();
  // `by_return`: Return was pressed (else the field lost the focus).
  void Rename(int slot, bool by_return);

 private:
  void OnWindowInit();
  // "1  Stage left": how the window names the device.
  std::string DeviceCaption() const;
  void ShowNames();
  // The store button is off, with a tooltip saying why, while slot 0 is selected.
  void ShowWhetherStorable();
  // The selected row's slot; -1 without a selection.
  int SelectedSlot();
  void SetMark(int slot, bool marked);
  bool Post(ui::UINT msg, int slot);
  // Waits for the check the window started on `finished`, then tells it to say
  // the outcome with `checked`.
  void WaitForCheck(ui::UINT checked, int slot);
  // Modal wait dialog; false when it could not be shown or the program quits.
  bool Wait(int minimum_ms, const std::string& text, std::function<bool()> done,
            std::function<void()> cancel = {});

  DeviceRecord& device_;
  std::int32_t language_;
  std::string code_page_;
  std::function<bool()> done_;
  std::function<void()> cancel_read_;
  bool waiting_ = false;  // a wait dialog runs over this one
};

}  // namespace velmora::console
