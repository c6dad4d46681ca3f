/*
 * Fills numbered placeholders into interface texts and holds the tables that give each control
 * name its English and Chinese text, English first in every pair. Each table is a function-local
 * static, built once on its first call (thread-safe since C++11) and returned by reference, so
 * every caller reads the same vector for the rest of the run. Some rows reuse a pair declared in
 * the texts namespace, such as the page-button tip, instead of spelling it out again. A control
 * name can appear in several rows that set the two trailing fields differently, so the name alone
 * does not pick a row.
 */
#include "model/texts.h"

namespace velmora {

// Example: "%1 at %2" with {"Stage", "3"} gives "Stage at 3"; with {"Stage"} alone the "%2" stays
// as written, and so does a % that ends the text. An empty list returns the text unchanged.
std::string Fill(std::string text, std::initializer_list<std::string> values) {
  // One pass over the text, so that a value holding "%2" (a device's name) stays as it is.
  std::string filled;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // n is the next character's code minus '0', worked out at every position. A % at the very end
    // gets 0, and a character below '0' gives a negative int that wraps to a huge size_t, so
    // neither can match a value.
    const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '0') : 0;
    // A placeholder is one character long: "%12" puts in value 1 followed by a literal 2. With
    // fewer than ten values, only the digits from 1 up to the count qualify, so "%0", or "%3" with
    // two values, stays literal.
    if (text[i] == '%' && n >= 1 && n <= values.size()) {
      // initializer_list has no operator[], so its begin() pointer is indexed instead; n is at
      // least 1, so the index starts at 0.
      filled += values.begin()[n - 1];
      // Steps past the digit just used, so that the digit is not copied after the value.
      ++i;
    } else {
      // Any other character, including a % without a usable digit after it, is copied byte by
      // byte, so multi-byte UTF-8 text passes through unchanged.
      filled += text[i];
    }
  }
  return filled;
}

// Table for the main window. Rows under the Tooltips heading, and the page-button tips, set the
// fourth field. Rows under the home-view heading, and tooltips worded for one channel ("this
// input"), set the third. button_input_delay has four rows: the page label, the page tip, the home
// label and the channel tooltip.
const std::vector<ControlText>& ControlTexts() {
  // Built on first use; the order does not matter.
  static const std::vector<ControlText> table = {
      // The title bar and the device panel.
      {"button_file", {"File", "文件"}},
      {"button_option", {"Options", "选项"}},
      {"button_debug", {"Debug", "调试"}},
      {"button_set", {"Set", "设置"}},
      {"button_scan", {"Scan", "扫描"}},
      {"label_device_list", {"Device List", "设备列表"}},
      {"treenode_device", {"Device", "设备"}},
      {"checkbox_hide_device_list", {"Hide", "隐藏"}},
      {"label_device_hint", texts::kNoDevicesHint},

      // The page buttons.
      {"button_home", {"Home", "主页"}},
      {"button_input", {"Input", "输入"}},
      {"button_noise_gate", {"Gate", "噪声门"}},
      {"button_input_eq", {"In EQ", "输入均衡"}},
      {"button_input_delay", {"In Delay", "输入延时"}},
      {"button_matrix_mix", {"Matrix", "矩阵"}},
      {"button_output_eq", {"Out EQ", "输出均衡"}},
      {"button_output_delay", {"Out Delay", "输出延时"}},
      {"button_comp", {"Comp", "压缩"}},
      {"button_limit", {"Limit", "限幅"}},
      {"button_output", {"Output", "输出"}},
      {"button_energy", {"Meters", "电平"}},
      {"button_home",
       {"Click: the home view. Double-click: switch between the home view and every page.",
        "单击：显示主页。双击：在主页与全部页面之间切换。"},
       false, true},
      {"button_input", texts::kPageButtonTip, false, true},
      {"button_noise_gate", texts::kPageButtonTip, false, true},
      {"button_input_eq", texts::kPageButtonTip, false, true},
      {"button_input_delay", texts::kPageButtonTip, false, true},
      {"button_matrix_mix", texts::kPageButtonTip, false, true},
      {"button_output_eq", texts::kPageButtonTip, false, true},
      {"button_output_delay", texts::kPageButtonTip, false, true},
      {"button_comp", texts::kPageButtonTip, false, true},
      {"button_limit", texts::kPageButtonTip, false, true},
      {"button_output", texts::kPageButtonTip, false, true},
      {"button_energy", texts::kPageButtonTip, false, true},

      // The home view.
      {"label_home_overview", {"Overview", "总览"}},
      {"button_matrix_mix_in_home", {"Matrix", "矩阵"}},
      {"label_home_inputs", {"INPUTS", "输入"}},
      {"label_home_outputs", {"OUTPUTS", "输出"}},
      {"label_home_input_all", {"ALL", "全部"}},
      {"label_home_output_all", {"ALL", "全部"}},
      {"button_input_delay", {"DLY", "延时"}, true},
      {"button_output_delay", {"DLY", "延时"}, true},
      {"button_noise_gate", {"GATE", "门限"}, true},
      {"button_comp", {"COMP", "压缩"}, true},
      {"button_limit", {"LIM", "限幅"}, true},
      {"checkbox_eq_enable_input", {"ON", "开"}, true},
      {"checkbox_eq_enable_output", {"ON", "开"}, true},
      {"checkbox_delay_input", {"ON", "开"}, true},
      {"checkbox_delay_output", {"ON", "开"}, true},
      {"checkbox_noise_gate", {"ON", "开"}, true},
      {"checkbox_comp", {"ON", "开"}, true},
      {"checkbox_limit", {"ON", "开"}, true},
      {"checkbox_mute_input", {"MUTE", "静音"}, true},
      {"checkbox_mute_output", {"MUTE", "静音"}, true},

      // Input and output pages.
      {"label_input_polarity", {"Polarity", "极性"}},
      {"label_input_muted", {"Mute", "静音"}},
      {"checkbox_input_muted", {"MUTE", "静音"}},
      {"checkbox_input_polarity", {"\xC3\x98  INVERT", "\xC3\x98  反相"}},
      {"label_output_polarity", {"Polarity", "极性"}},
      {"label_output_muted", {"Mute", "静音"}},
      {"checkbox_output_muted", {"MUTE", "静音"}},
      {"checkbox_output_polarity", {"\xC3\x98  INVERT", "\xC3\x98  反相"}},

      // Noise gate, compressor, limiter.
      {"label_noise_gate_start_time", {"Start Time", "启控时间"}},
      {"label_noise_gate_release_time", {"Release Time", "释放时间"}},
      {"label_noise_gate_start_gate", {"Start Gate", "启控电平"}},
      {"label_noise_gate_release_gate", {"Release Gate", "释放电平"}},
      {"label_compresor_start_gate", {"Start Gate", "启控电平"}},
      {"label_compresor_start_time", {"Start Time", "启控时间"}},
      {"label_compresor_ratio", {"Ratio", "压缩比"}},
      {"label_compresor_release_time", {"Release Time", "释放时间"}},
      {"label_limit_start_gate", {"Start Gate", "启控电平"}},
      {"label_limit_release_time", {"Release Time", "释放时间"}},

      // Input EQ.
      {"checkbox_input_eq_show_control", {"Show Control Point", "显示控点"}},
      {"checkbox_input_eq_bypass", {"Bypass All", "全旁通"}},
      {"button_input_eq_copy", {"Copy", "复制"}},
      {"button_input_eq_paste", {"Paste", "粘贴"}},
      {"button_input_eq_reset", {"Reset", "重置"}},
      {"label_input_high_pass", {"High Pass", "高通"}},
      {"label_input_high_pass_freq", {"Freq(Hz)", "频率(Hz)"}},
      {"label_input_high_pass_t", {"Type", "类型"}},
      {"label_input_eq_type", {"Type", "类型"}},
      {"label_input_eq_frequence", {"Freq(Hz)", "频率(Hz)"}},
      {"label_input_eq_q", {"Q", "Q值"}},
      {"label_input_eq_gain", {"Gain(dB)", "增益(dB)"}},
      {"label_input_low_pass", {"Low Pass", "低通"}},
      {"label_input_low_pass_freq", {"Frequence(Hz)", "频率(Hz)"}},
      {"label_input_low_pass_t", {"Type", "类型"}},
      {"list_input_eq_type_0", {"Peak", "峰值"}},
      {"list_input_eq_type_1", {"Low Shelf", "低架"}},
      {"list_input_eq_type_2", {"High Shelf", "高架"}},

      // Delays.
      {"label_window_input_delay_title", {"Input Delay", "输入延时"}},
      {"label_window_output_delay_title", {"Output Delay", "输出延时"}},
      {"label_input_delay_unit", {"Unit", "单位"}},
      {"label_output_delay_unit", {"Unit", "单位"}},
      {"label_input_delay_samples", {"samples", "采样点"}},
      {"label_output_delay_samples", {"samples", "采样点"}},
      {"checkbox_input_delay", {"DELAY ON", "延时开"}},
      {"checkbox_output_delay", {"DELAY ON", "延时开"}},
      {"button_input_delay_reset", {"Reset all", "全部复位"}},
      {"button_output_delay_reset", {"Reset all", "全部复位"}},
      {"checkbox_input_delay", {"ON", "开"}, true},
      {"checkbox_output_delay", {"ON", "开"}, true},
      {"button_input_delay_reset", {"Reset", "复位"}, true},
      {"button_output_delay_reset", {"Reset", "复位"}, true},

      // Matrix.
      {"label_window_matrix_mix_title", {"Mixing Matrix", "矩阵混音"}},
      {"button_router_reset", {"Reset", "重置"}},
      {"button_router_clear", {"Clear", "清除"}},

      // Output EQ.
      {"checkbox_output_eq_show_control", {"Show Control Point", "显示控点"}},
      {"checkbox_output_eq_bypass", {"Bypass All", "全旁通"}},
      {"button_output_eq_copy", {"Copy", "复制"}},
      {"button_output_eq_paste", {"Paste", "粘贴"}},
      {"button_output_eq_reset", {"Reset", "重置"}},
      {"label_output_high_pass", {"High Pass", "高通"}},
      {"label_output_high_pass_freq", {"Freq(Hz)", "频率(Hz)"}},
      {"label_output_high_pass_t", {"Type", "类型"}},
      {"label_output_eq_type", {"Type", "类型"}},
      {"label_output_eq_frequence", {"Frequence(Hz)", "频率(Hz)"}},
      {"label_output_eq_q", {"Q", "Q值"}},
      {"label_output_eq_gain", {"Gain(dB)", "增益(dB)"}},
      {"label_output_low_pass", {"Low Pass", "低通"}},
      {"label_output_low_pass_freq", {"Freq(Hz)", "频率(Hz)"}},
      {"label_output_low_pass_t", {"Type", "类型"}},
      {"list_output_eq_type_0", {"Peak", "峰值"}},
      {"list_output_eq_type_1", {"Low Shelf", "低架"}},
      {"list_output_eq_type_2", {"High Shelf", "高架"}},

      // Meters and pink noise.
      {"label_energy_inputs", {"INPUTS", "输入"}},
      {"label_energy_outputs", {"OUTPUTS", "输出"}},
      {"label_pink_noise", {"Pink Noise", "粉红噪声"}},
      {"button_pink_noise_play", {"Play", "播放"}},
      {"button_pink_noise_stop", {"Stop", "停止"}},

      // Tooltips.
      {"checkbox_noise_gate_all", {"Every noise gate on or off", "全部噪声门开关"}, false, true},
      {"checkbox_eq_enable_input_all", {"Every input EQ on or off", "全部输入均衡开关"}, false, true},
      {"checkbox_delay_input_all", {"Every input delay on or off", "全部输入延时开关"}, false, true},
      {"checkbox_mute_input_all", {"Mute every input", "全部输入静音"}, false, true},
      {"checkbox_polarity_input_all", {"Invert every input", "全部输入反相"}, false, true},
      {"button_input_eq", {"Equaliser of this input", "本输入的均衡器"}, true, true},
      {"checkbox_eq_enable_input", {"Every EQ band on or off", "全部均衡频段开关"}, true, true},
      {"button_input_delay", {"Input delays", "输入延时"}, true, true},
      {"checkbox_delay_input", {"Delay on or off", "延时开关"}, true, true},
      {"slider_gain_input", {"Gain, -64.0 to +6.0 dB", "增益，-64.0 至 +6.0 dB"}, true, true},
      {"edit_gain_input", {"Gain in dB", "增益(dB)"}, true, true},
      {"checkbox_polarity_input", {"Polarity inverted", "极性反相"}, true, true},
      {"button_noise_gate", {"Noise gate of this input", "本输入的噪声门"}, true, true},
      {"button_noise_gate_start_gate", {"Open the noise gate of this input", "打开本输入的噪声门"}, true, true},
      {"checkbox_noise_gate", {"Noise gate on or off", "噪声门开关"}, true, true},
      {"checkbox_eq_enable_output_all", {"Every output EQ on or off", "全部输出均衡开关"}, false, true},
      {"checkbox_delay_output_all", {"Every output delay on or off", "全部输出延时开关"}, false, true},
      {"checkbox_comp_all", {"Every compressor on or off", "全部压缩器开关"}, false, true},
      {"checkbox_limit_all", {"Every limiter on or off", "全部限幅器开关"}, false, true},
      {"checkbox_mute_output_all", {"Mute every output", "全部输出静音"}, false, true},
      {"checkbox_polarity_output_all", {"Invert every output", "全部输出反相"}, false, true},
      {"button_comp", {"Compressor of this output", "本输出的压缩器"}, true, true},
      {"button_comp_start_gate", {"Open the compressor of this output", "打开本输出的压缩器"}, true, true},
      {"checkbox_comp", {"Compressor on or off", "压缩器开关"}, true, true},
      {"button_limit", {"Limiter of this output", "本输出的限幅器"}, true, true},
      {"button_limit_start_gate", {"Open the limiter of this output", "打开本输出的限幅器"}, true, true},
      {"checkbox_limit", {"Limiter on or off", "限幅器开关"}, true, true},
      {"button_output_eq", {"Equaliser of this output", "本输出的均衡器"}, true, true},
      {"checkbox_eq_enable_output", {"Every EQ band on or off", "全部均衡频段开关"}, true, true},
      {"button_output_delay", {"Output delays", "输出延时"}, true, true},
      {"checkbox_delay_output", {"Delay on or off", "延时开关"}, true, true},
      {"slider_gain_output", {"Gain, -64.0 to +6.0 dB", "增益，-64.0 至 +6.0 dB"}, true, true},
      {"edit_gain_output", {"Gain in dB", "增益(dB)"}, true, true},
      {"checkbox_polarity_output", {"Polarity inverted", "极性反相"}, true, true},
      {"button_matrix_mix_in_home", {"Open the matrix mixer", "打开矩阵混音"}, false, true},
      {"button_close_comp", {"Close", "关闭"}, false, true},
      {"button_close_energy", {"Close", "关闭"}, false, true},
      {"button_pink_noise_play", {"Play pink noise into the selected input", "向所选输入播放粉红噪声"}, false, true},
      {"button_pink_noise_stop", {"Stop the pink noise", "停止粉红噪声"}, false, true},
      {"checkbox_input_muted", {"Mute this channel", "本通道静音"}, false, true},
      {"checkbox_input_polarity", {"Invert the polarity", "极性反相"}, false, true},
      {"checkbox_input_delay", {"On while any channel's delay is on; sets every channel", "任一通道延时开启时为开；设置全部通道"}, false, true},
      {"button_input_delay_reset", {"Every delay to 0 and off", "全部延时归零并关闭"}, false, true},
      {"slider_input_delay", {"Delay in samples", "延时(采样点)"}, true, true},
      {"button_close_input_delay", {"Close", "关闭"}, false, true},
      {"button_close_input_eq", {"Close", "关闭"}, false, true},
      {"button_close_input", {"Close", "关闭"}, false, true},
      {"button_close_limit", {"Close", "关闭"}, false, true},
      {"slider_router_volume", {"Level of the selected crosspoint", "所选交叉点的电平"}, false, true},
      {"button_router_clear", {"Every route off at 0 %", "全部路由关闭，电平 0 %"}, false, true},
      {"button_router_reset", {"IN A to OUT 1, IN B to OUT 2 ... at 100 %, the rest off", "IN A 至 OUT 1、IN B 至 OUT 2 ... 为 100 %，其余关闭"}, false, true},
      {"button_close_matrix_mix", {"Close", "关闭"}, false, true},
      {"button_close_noise_gate", {"Close", "关闭"}, false, true},
      {"checkbox_output_muted", {"Mute this channel", "本通道静音"}, false, true},
      {"checkbox_output_polarity", {"Invert the polarity", "极性反相"}, false, true},
      {"checkbox_output_delay", {"On while any channel's delay is on; sets every channel", "任一通道延时开启时为开；设置全部通道"}, false, true},
      {"button_output_delay_reset", {"Every delay to 0 and off", "全部延时归零并关闭"}, false, true},
      {"slider_output_delay", {"Delay in samples", "延时(采样点)"}, true, true},
      {"button_close_output_delay", {"Close", "关闭"}, false, true},
      {"button_close_output_eq", {"Close", "关闭"}, false, true},
      {"button_close_output", {"Close", "关闭"}, false, true},
  };
  // The vector is const and lives until program exit, so a reference or pointer into it stays
  // valid.
  return table;
}

// Table for the setting dialog. checkbox_fast_mode and checkbox_verify_after_write each have a
// plain label row and a second row, with the fourth field set, that holds the longer explanation.
// edit_network_port has only the flagged row, whose text shows the two address forms.
const std::vector<ControlText>& SettingDialogTexts() {
  static const std::vector<ControlText> table = {
      {"title_label", {"Setting", "设置"}},
      {"button_ok", {"OK", "确认"}},
      {"button_cancel", {"Cancel", "取消"}},
      {"label_scan_time", {"Scan Time(ms):", "扫描时间(ms):"}},
      {"label_uart", {"Port:", "串口:"}},
      {"label_network_port", {"Network line:", "网络串口:"}},
      {"edit_network_port", {"tcp://HOST:PORT or rfc2217://HOST:PORT", "tcp://主机:端口 或 rfc2217://主机:端口"}, false, true},
      {"checkbox_verify_after_write", {"Verify after write", "写入后校验"}},
      {"label_fast_mode", {"Fast mode:", "快速模式:"}},
      {"checkbox_fast_mode", {"Follow each reply at once", "收到应答即继续"}},
      {"checkbox_fast_mode",
       {"The same frames without the fixed pauses. A device that misses replies falls back to design timing.",
        "帧与标准模式相同，但不插入固定间隔。设备漏答时自动改用标准时序。"},
       false,
       true},
      {"checkbox_verify_after_write",
       {"Read the device back after each write-all and list what differs", "每次全部写入后从设备读回，并列出不一致的参数"},
       false,
       true},
  };
  return table;
}

// Table for the copy dialog. Names such as title_label, button_ok and label_name recur in the
// other dialogs' tables with other texts, so each name's text depends on the table it is looked up
// in.
const std::vector<ControlText>& CopyDialogTexts() {
  static const std::vector<ControlText> table = {
      {"title_label", {"Copy", "拷贝"}},          {"label_source", {"Source", "源设备"}},
      {"label_name", {"Name:", "名字:"}},          {"label_dest", {"Destination", "目标设备"}},
      {"label_address", {"Address", "地址"}},      {"label_id", {"Chip ID", "芯片ID"}},
      {"label_alias", {"Alias", "别名"}},          {"button_ok", {"Confirm", "确定"}},
      {"button_close", {"Cancel", "取消"}},
  };
  return table;
}

// The title reuses the shared kDebugCaption pair, so editing that pair changes this title as well.
const std::vector<ControlText>& DebugDialogTexts() {
  static const std::vector<ControlText> table = {
      {"title_label", texts::kDebugCaption},
      {"hex_checkbox", {"Hex", "十六进制"}},      {"clear_button", {"Clear", "清除"}},
      {"label_decoded", {"Decoded", "解码"}},     {"pause_checkbox", {"Pause", "暂停"}},
      {"save_button", {"Save...", "保存..."}},    {"label_filter", {"Show:", "显示:"}},
  };
  return table;
}

// label_first and label_second read A and B in both languages, so switching language leaves them
// as they are.
const std::vector<ControlText>& CompareDialogTexts() {
  static const std::vector<ControlText> table = {
      {"title_label", {"Compare", "比较"}},       {"label_first", {"A", "A"}},
      {"label_second", {"B", "B"}},               {"label_page", {"Page", "页面"}},
      {"button_compare_read", {"Read first", "先读取"}},
      {"button_close", {"Close", "关闭"}},
  };
  return table;
}

const std::vector<ControlText>& SceneDialogTexts() {
  static const std::vector<ControlText> table = {
      {"title_label", {"Presets List", "调用/保存音效组"}},
      {"button_call", {"Recall", "调用"}},
      {"button_save", {"Save", "保存"}},
      {"label_index", {"No.", "序号"}},
      {"label_name", {"Name", "名字"}},
  };
  return table;
}

// Every row here sets the third field, and every row except label_circle also sets the fourth, the
// one that marks tooltips in the main window's table. label_circle reuses the shared kClickToSync
// pair.
const std::vector<ControlText>& DeviceNodeTexts() {
  static const std::vector<ControlText> table = {
      {"label_circle", texts::kClickToSync, true},
      {"checkbox_connect_status", {"Online", "在线"}, true, true},
      {"button_circle", {"Synchronize", "同步"}, true, true},
      {"button_delete", {"Remove from the list", "从列表中删除"}, true, true},
  };
  return table;
}
}  // namespace velmora
