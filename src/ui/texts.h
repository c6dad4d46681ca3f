#pragma once
// The console's texts, each in English and Chinese, kept together here: the
// rule that picks one, the messages and captions the window shows, and the
// table of control texts that ApplyLanguageTexts puts over the layout (whose
// own texts are the Chinese ones).
//
// The rule: English when the language is not 0, Chinese otherwise.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct TextPair {
  const char* english;
  const char* chinese;
};

inline std::string Text(std::int32_t language, const char* english, const char* chinese) {
  return language != 0 ? english : chinese;
}
inline std::string Text(std::int32_t language, const TextPair& text) {
  return Text(language, text.english, text.chinese);
}

namespace texts {

// Message-box captions.
inline constexpr TextPair kTips{"Tips", "提示"};
inline constexpr TextPair kWarning{"Warning", "警告"};
inline constexpr TextPair kQuestion{"Question", "询问"};
inline constexpr TextPair kComfirm{"Comfirm", "确认"};  // sic: the console's caption
inline constexpr TextPair kError{"Error", "错误"};

// Preconditions of the device commands.
inline constexpr TextPair kNoDevice{"No device", "无可用设备"};
inline constexpr TextPair kSelectADevice{"Select a device", "请选择一个设备"};
// After a device's name where its settings were not read: the pages show defaults.
inline constexpr TextPair kNotSynchronised{"  (not synchronised)", "（未同步）"};
inline constexpr TextPair kPleaseSelectADevice{"Please select a device !", "请先选择一个设备！"};

// Reading a device and restoring it.
inline constexpr TextPair kSynchronizing{"Synchronize from device...", "从设备读取数据中..."};
inline constexpr TextPair kRestoring{"Restoring...", "恢复中..."};
inline constexpr TextPair kSynchronizeFailed{"Synchronize from device fail", "从下位机同步数据失败"};
inline constexpr TextPair kDeviceStoppedAnswering{"The device stopped answering; its settings are unknown",
                                                  "设备已停止应答，其设置未知"};
inline constexpr TextPair kClickToSync{"click to syn", "点击同步参数"};

// The scan.
inline constexpr TextPair kRescanQuestion{"Rescran ?", "重新扫描？"};  // sic: the scan button's question
inline constexpr TextPair kNoUartDevice{"None uart device", "无可用串口"};
inline constexpr TextPair kScanning{"Scanning...", "扫描中..."};

// The serial port at start.
inline constexpr TextPair kNoSerialPort{
    "No serial port found. Connect a USB serial adapter: it is offered as soon as it appears.",
    "未找到串口。请连接USB串口适配器，插入后会提示使用。"};
inline constexpr TextPair kNoPortOpened{"No serial port could be opened:", "无法打开串口："};
inline constexpr TextPair kConnectOrFreeThePort{"Connect an adapter or free the port, then choose it with Set.",
                                                "请连接适配器或释放串口，然后在“设置”中选择。"};

// Settings and the language.
inline constexpr TextPair kLanguageNotStored{"The language could not be stored: ", "无法保存语言设置："};

// Page titles the pages compose with their channel.
inline constexpr TextPair kEnergyTitle{"Energy", "能量"};
inline constexpr TextPair kOn{"ON", "开"};
inline constexpr TextPair kOff{"OFF", "关"};

// Curve axes of the dynamics pages (the English y text ends with a blank).
inline constexpr TextPair kCurveOutput{"OUTPUT ", "输出"};
inline constexpr TextPair kCurveInput{"INPUT", "输入"};

}  // namespace texts

// One control's text (or tooltip) in both languages. A family row names a stem
// and applies to stem_0 .. stem_7 and stem_all; a row naming one control wins
// over a family row.
struct ControlText {
  const char* control;
  TextPair text;
  bool family = false;
  bool tooltip = false;
};

// Every text and tooltip the window sets over its layout by control name.
const std::vector<ControlText>& ControlTexts();
// The settings dialog's texts (its language flag picks them).
const std::vector<ControlText>& SettingDialogTexts();
// The same for each device node of the tree: stems that take "_" and the
// device's address minus one.
const std::vector<ControlText>& DeviceNodeTexts();
// The curves whose axes ApplyLanguageTexts names.
const std::vector<const char*>& CurveControls();

}  // namespace velmora
