/*
 * Holds the table of control texts in both languages and the names of the dynamics curve controls.
 * Both are function-local statics, built on first use and returned by reference. A row names a
 * control and its pair of texts; a row marked true names a family stem whose numbered and _all
 * members all take that text. A name may appear once plain and once as a family. The plain row
 * then sets the control of that exact name, and the family row sets only its numbered and _all
 * members. For example, "button_input_delay" reads "In Delay" on its own but "DLY" on each member.
 */
#include "ui/texts.h"

#include "ui/control_names.h"

namespace velmora {

// The pairs hold the English and the Chinese text of each control. Numbered controls such as
// list_input_eq_type_0 are plain rows naming one exact control, each with its own text, not
// families. A control that appears in two plain rows, or as the same member through two rows,
// would have the order decide its text. Names must match the layout's controls exactly as written
// there. A row whose control is missing from the layout simply sets nothing, so a misspelt name
// fails silently. Texts given as byte escapes are passed through unchanged.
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
      {"label_device_hint",
       {"No devices yet. Press Scan to search the line; each device answers with its address.",
        "尚无设备。按“扫描”搜索线路，每台设备以其地址应答。"}},

      // The page buttons.
      {"button_home", {"Home", "主页"}},
      {"button_input", {"Input", "输入"}},
      {"button_noise_gate", {"Gate", "噪声门"}},
      {"button_input_eq", {"Input EQ", "输入均衡"}},
      {"button_input_delay", {"In Delay", "输入延时"}},
      {"button_matrix_mix", {"Matrix", "矩阵"}},
      {"button_output_eq", {"Output EQ", "输出均衡"}},
      {"button_output_delay", {"Out Delay", "输出延时"}},
      {"button_comp", {"Comp", "压缩"}},
      {"button_limit", {"Limit", "限幅"}},
      {"button_output", {"Output", "输出"}},
      {"button_energy", {"Meters", "电平"}},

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
  };
  // The static lives until the program ends, so callers may keep the returned reference.
  return table;
}

// These are the curve controls whose axis titles ApplyLanguageTexts sets. A curve control not
// listed here keeps whatever titles its layout gives it.
const std::vector<const char*>& CurveControls() {
  // The names come from control_names, so renaming a curve in the layout also means changing the
  // constant used here.
  static const std::vector<const char*> curves = {names::kLinerNoiseGate, names::kLinerComp, names::kLinerLimit};
  return curves;
}

}  // namespace velmora
