// Every box a value is typed into, end to end: the text typed into the native
// edit and committed with Return (the focus then moves on), the record, what the
// wire carries to the emulated device and a read brings back, what the box then
// shows, and that box committed again as it stands: one commit for Return and the
// focus loss after it, and none for the text the box already shows. The window
// edits the offline placeholder; the wire is the emulator's line in this process,
// in virtual time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <string>

#include "console/services/control_names.h"
#include "console/window/main_window.h"
#include "emulated_console.h"
#include "live_line.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/text_controls.h"
#include "protocol/transfer_sequence.h"
#include "window_fixture.h"

namespace velmora::console {
namespace {

using namespace ui;

// Counts the commits ("return", "killfocus") each edit box sends.
class CommitCounter : public INotifyUI {
 public:
  void Notify(TNotifyUI& msg) override {
    if ((msg.sType == "return" || msg.sType == "killfocus") && dynamic_cast<CEditUI*>(msg.pSender)) ++commits;
  }
  int commits = 0;
};

class TypedValues : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override {
    OpenWindow();
    if (HasFatalFailure()) return;
    window_->settings().language = kLanguageEnglish;
    Forget();  // the box about the missing port
    device_ = window_->context().CurrentDevice();
    ASSERT_NE(device_, nullptr);
    window_->GetPaintManager().AddNotifier(&counter_);
  }
  void TearDown() override {
    if (window_) window_->GetPaintManager().RemoveNotifier(&counter_);
    WindowFixture::TearDown();
  }

  CEditUI* Edit(const std::string& name) {
    auto* edit = dynamic_cast<CEditUI*>(Find(name));
    EXPECT_NE(edit, nullptr) << name;
    return edit;
  }
  void Notify(const std::string& name, const std::string& type) {
    CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << name;
    window_->GetPaintManager().SendNotify(control, type);
  }
  void Tick(const std::string& box) {
    auto* check = dynamic_cast<CCheckBoxUI*>(Find(box));
    ASSERT_NE(check, nullptr) << box;
    check->SetCheck(true);
    Notify(box, "selectchanged");
  }
  // The user clicks into the box, types `text` (nothing when empty) and presses
  // Return; the commit moves the focus on.
  void TypeAndReturn(CEditUI& edit, const std::string& text) {
    window_->GetPaintManager().SetFocus(&edit);
    if (!text.empty()) edit.NativeEdit()->setText(QString::fromStdString(text));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit.NativeEdit(), &key);
    window_->GetPaintManager().SetFocus(nullptr);  // and away, if the commit did not move it
  }

  DeviceRecord* device_ = nullptr;
  CommitCounter counter_;
};

struct Field {
  const char* what;
  const char* edit;
  std::function<void()> show;                    // brings the field into the box
  std::function<std::int32_t&(DeviceRecord&)> field;
  const char* typed;
  std::int32_t stored;     // the record after the commit: the typed decimals under the field's rule
  std::int32_t read_back;  // what the device holds after the write, read back
  const char* shown;       // the box after the read
};

TEST_F(TypedValues, ReachTheDeviceExactlyAndTheShownTextCommitsNothing) {
  const auto none = [] {};
  const auto unit = [this](const char* box) { return [this, box] { Tick(box); }; };
  const auto crosspoint = [this](int input, int output) {
    return [this, input, output] { Notify(names::CrosspointName(input, output), "click"); };
  };
  // A gain box selects its channel: the last of each side leaves channel 0
  // selected for the pages that follow (EQ, gate, compressor, limiter).
  const Field fields[] = {
      {"gain between the wire's steps", "edit_gain_input_1", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.gain[0][1]; }, "-0.29", -29, -20, "-0.2"},
      {"gain 4.1 dB", "edit_gain_output_1", none, [](DeviceRecord& d) -> std::int32_t& { return d.gain[1][1]; },
       "4.1", 410, 410, "4.1"},
      {"gain 2.3 dB", "edit_gain_input_0", none, [](DeviceRecord& d) -> std::int32_t& { return d.gain[0][0]; },
       "2.3", 230, 230, "2.3"},
      {"gain 0.29 dB", "edit_gain_output_0", none, [](DeviceRecord& d) -> std::int32_t& { return d.gain[1][0]; },
       "0.29", 29, 20, "0.2"},
      {"delay 1 ms", "edit_input_delay_0", unit("checkbox_input_delay_unit_2"),
       [](DeviceRecord& d) -> std::int32_t& { return d.delay[0][0]; }, "1", 45, 45, "1.021"},
      {"delay between samples, ms", "edit_input_delay_1", unit("checkbox_input_delay_unit_2"),
       [](DeviceRecord& d) -> std::int32_t& { return d.delay[0][1]; }, "1.0205", 46, 46, "1.044"},
      {"delay 34 cm", "edit_output_delay_0", unit("checkbox_output_delay_unit_1"),
       [](DeviceRecord& d) -> std::int32_t& { return d.delay[1][0]; }, "34", 45, 45, "34.70"},
      {"delay 1.1154856 ft", "edit_output_delay_1", unit("checkbox_output_delay_unit_0"),
       [](DeviceRecord& d) -> std::int32_t& { return d.delay[1][1]; }, "1.1154856", 45, 45, "1.139"},
      {"EQ frequency", "edit_input_eq_frequence", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.equalizer_frequence[0][0][0]; }, "1000.7", 1000, 1000,
       "1000"},
      {"EQ gain 2.3 dB", "edit_input_eq_gain", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.equalizer_gain[0][0][0]; }, "2.3", 230, 230, "2.3"},
      {"EQ gain between steps", "edit_output_eq_gain", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.equalizer_gain[1][0][0]; }, "-4.15", -415, -415, "-4.2"},
      {"EQ Q 4.1", "edit_input_eq_q", none, [](DeviceRecord& d) -> std::int32_t& { return d.equalizer_q[0][0][0]; },
       "4.1", 410, 410, "4.1"},
      {"EQ Q between steps", "edit_output_eq_q", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.equalizer_q[1][0][0]; }, "0.755", 75, 75, "0.8"},
      {"high-pass frequency", "edit_output_high_pass_frequence", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.filter_frequence[1][0][0]; }, "80", 80, 80, "80"},
      {"gate threshold", "edit_noise_gate_start_gate", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.noise_gate_start_gate[0]; }, "-40", -40, -40, "-40"},
      {"gate release threshold", "edit_noise_gate_release_gate", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.noise_gate_release_gate[0]; }, "-50.9", -50, -50, "-50"},
      {"compressor threshold", "edit_comp_start_gate", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.compressor_start_gate[0]; }, "-20.55", -205, -205, "-20.5"},
      {"compressor threshold 2.3", "edit_comp_start_gate", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.compressor_start_gate[0]; }, "-2.3", -23, -23, "-2.3"},
      {"compressor ratio", "edit_comp_ratio", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.compressor_ratio[0]; }, "4", 4, 4, "4"},
      {"compressor attack", "edit_comp_start_time", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.compressor_start_time[0]; }, "30", 30, 30, "30"},
      {"limiter threshold", "edit_limit_start_gate", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.limit_start_gate[0]; }, "-20.55", -20, -20, "-20"},
      {"limiter release", "edit_limit_release_time", none,
       [](DeviceRecord& d) -> std::int32_t& { return d.limit_release_time[0]; }, "100", 100, 100, "100"},
      {"matrix level", names::kRouterEdit, crosspoint(1, 0),
       [](DeviceRecord& d) -> std::int32_t& { return d.router[1][0]; }, "55%", 55, 55, "55%"},
  };

  ASSERT_EQ(device_->address, 0u);  // the offline placeholder: its edits need no read
  velmora::testing::EmulatedConsole line({velmora::testing::LineDevice("Two", 1, 2, 2)});
  line.ScanFor(1);
  ASSERT_EQ(line.devices.size(), 1u);
  DeviceRecord& on_line = line.devices[0];

  for (const Field& f : fields) {
    SCOPED_TRACE(f.what);
    f.show();
    CEditUI* edit = Edit(f.edit);
    ASSERT_NE(edit, nullptr);

    // Typed: one commit for Return and the focus loss after it.
    counter_.commits = 0;
    TypeAndReturn(*edit, f.typed);
    EXPECT_EQ(counter_.commits, 1);
    EXPECT_EQ(f.field(*device_), f.stored);

    // The wire, and back: the record written to the device and read again.
    f.field(on_line) = f.field(*device_);
    on_line.router_enable[1][0] = true;  // a level of a route that is off is not kept
    ASSERT_TRUE(line.RunSequence(protocol::SequenceKind::kWriteAll, on_line));
    f.field(on_line) = 0;
    ASSERT_TRUE(line.RunSequence(protocol::SequenceKind::kReadAll, on_line));
    EXPECT_EQ(f.field(on_line), f.read_back);

    // Shown as read, then committed again as it stands: nothing changes.
    f.field(*device_) = f.field(on_line);
    window_->context().RefreshAllPages();
    EXPECT_EQ(edit->GetText(), f.shown);
    counter_.commits = 0;
    TypeAndReturn(*edit, "");
    EXPECT_EQ(counter_.commits, 0);
    EXPECT_EQ(f.field(*device_), f.read_back);
    EXPECT_EQ(edit->GetText(), f.shown);
  }
}

// Return, then the focus leaving: the value committed once, not the rounded
// display read back and rounded up again.
TEST_F(TypedValues, ReturnThenFocusLossCommitsOnce) {
  Tick("checkbox_input_delay_unit_2");
  CEditUI* edit = Edit("edit_input_delay_0");
  ASSERT_NE(edit, nullptr);
  for (int i = 0; i < 3; ++i) {
    TypeAndReturn(*edit, i == 0 ? "1" : "");
    EXPECT_EQ(device_->delay[0][0], 45) << "after Return " << i + 1;
  }
  EXPECT_EQ(edit->GetText(), "1.021");
}

}  // namespace
}  // namespace velmora::console
