/*
 * Builds and parses control names for families made of a stem, an underscore and a number.
 * MemberStem accepts only what MemberNumber accepts. CrosspointName patches a fixed template.
 * EqPageNamesOf builds both sides' EQ name tables once and returns the one for the requested side.
 */
#include "console/services/control_names.h"

#include <cctype>

namespace velmora::names {

std::string Member(std::string_view stem, int n) {
  std::string name(stem);
  name += '_';
  name += std::to_string(n);
  return name;
}

std::string AllMember(std::string_view stem) {
  std::string name(stem);
  name += "_all";
  return name;
}

std::optional<int> MemberNumber(std::string_view name) {
  const std::size_t last = name.rfind('_');
  // Rejects names with no underscore, a leading underscore, or an underscore with nothing after
  // it.
  if (last == std::string_view::npos || last == 0 || last + 1 >= name.size()) return std::nullopt;
  // More than nine digits is no number a family carries.
  if (name.size() - last - 1 > 9) return std::nullopt;
  // With at most nine digits the value stays below 10^9, so it fits an int. "a_3x" fails on its
  // non-digit.
  int n = 0;
  for (std::size_t i = last + 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::optional<std::string> MemberStem(std::string_view name) {
  if (!MemberNumber(name)) return std::nullopt;
  // For example, "slider_gain_input_3" gives "slider_gain_input".
  return std::string(name.substr(0, name.rfind('_')));
}

std::string CrosspointName(int input, int output) {
  std::string name = "button_in_x_out_y";
  // Positions 10 and 16 are the two placeholders: (2, 3) gives "button_in_c_out_4".
  name[10] = static_cast<char>('a' + input);
  name[16] = static_cast<char>('1' + output);
  return name;
}

const EqPageNames& EqPageNamesOf(int side) {
  static const std::array<EqPageNames, 2> names = [] {
    std::array<EqPageNames, 2> table;
    for (int s = 0; s < 2; ++s) {
      const std::string io = s == 0 ? "input" : "output";
      EqPageNames& n = table[static_cast<std::size_t>(s)];
      n.title = "label_window_" + io + "_eq_title";
      n.graph = "graph_" + io + "_eq";
      n.bypass = "checkbox_" + io + "_eq_bypass";
      n.enable = "checkbox_" + io + "_eq_enable";
      n.type = "combo_" + io + "_eq_type";
      n.frequency = "edit_" + io + "_eq_frequence";
      n.gain = "edit_" + io + "_eq_gain";
      n.q = "edit_" + io + "_eq_q";
      n.left = "button_" + io + "_eq_left";
      n.right = "button_" + io + "_eq_right";
      n.show_control = "checkbox_" + io + "_eq_show_control";
      n.copy = "button_" + io + "_eq_copy";
      n.paste = "button_" + io + "_eq_paste";
      n.reset = "button_" + io + "_eq_reset";
      n.label_band = "label_" + io + "_eq";
      const char* pass[2] = {"high_pass", "low_pass"};
      for (int f = 0; f < 2; ++f) {
        // For example, side 0 with the high-pass filter gives "checkbox_input_high_pass_enable".
        const std::string stem = io + "_" + pass[f];
        n.pass_enable[f] = "checkbox_" + stem + "_enable";
        n.pass_edit[f] = "edit_" + stem + "_frequence";
        n.pass_label[f] = "label_" + stem + "_frequence";
        n.pass_type[f] = "combo_" + stem + "_type";
        n.pass_type_label[f] = "label_" + stem + "_type";
      }
      for (int k = 0; k < kEqStripButtons; ++k) {
        n.strip[static_cast<std::size_t>(k)] = "checkbox_" + io + "_eq_" + std::to_string(k);
        n.strip_number[static_cast<std::size_t>(k)] = "Label_" + io + "_eq_show_" + std::to_string(k);
      }
    }
    return table;
  }();
  // Side must be 0 or 1; the index is not checked.
  return names[static_cast<std::size_t>(side)];
}

}  // namespace velmora::names
