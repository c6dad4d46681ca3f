#pragma once
// The names of the main window's controls, each kept once. The notification
// table, the page tables and every look-up use these. Families are a stem plus
// "_" and a number: a channel 0..7 (inputs IN A..H, outputs OUT 1..8), or, for
// the device tree, the device's address minus one; a family's "_all" member acts
// on every channel of its side.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::names {

// --- Forming and reading family members --------------------------------------------
inline constexpr int kFamilySize = 8;  // members _0.._7

// `stem` + "_" + n, e.g. Member(kSliderGainInput, 3) is "slider_gain_input_3".
std::string Member(std::string_view stem, int n);
// `stem` + "_all".
std::string AllMember(std::string_view stem);
// The number after the last "_" of a family member; nothing when no digits follow
// it or the "_" is the name's first character.
std::optional<int> MemberNumber(std::string_view name);
// The stem of a family member ("slider_gain_input" of "slider_gain_input_3");
// nothing when the name is not stem + "_" + number.
std::optional<std::string> MemberStem(std::string_view name);

// --- The window -----------------------------------------------------------------------
inline constexpr char kMainWindow[] = "main_window";
inline constexpr char kWindowTitle[] = "label_window_name";
inline constexpr char kButtonClose[] = "button_close";
inline constexpr char kButtonMinimize[] = "button_minimize";
inline constexpr char kButtonMaximize[] = "button_maximize";
inline constexpr char kButtonNormal[] = "button_normal";
inline constexpr char kButtonFile[] = "button_file";
inline constexpr char kButtonOption[] = "button_option";
inline constexpr char kButtonDebug[] = "button_debug";
inline constexpr char kButtonSet[] = "button_set";
inline constexpr char kButtonScan[] = "button_scan";

// --- The File and Option menus (their layouts live in the skin's menu folder) ------------
inline constexpr char kFileMenuLayout[] = "menu/FileMenu.xml";        // Chinese
inline constexpr char kFileMenuLayoutEn[] = "menu/FileMenu_en.xml";
inline constexpr char kOptionMenuLayout[] = "menu/OptionMenu.xml";    // Chinese
inline constexpr char kOptionMenuLayoutEn[] = "menu/OptionMenu_en.xml";
inline constexpr char kMenuItemLoadFromDevice[] = "menu_item_file_load_from_device";
inline constexpr char kMenuItemLoadFromPc[] = "menu_item_file_load_from_pc";
inline constexpr char kMenuItemSaveToPc[] = "menu_item_file_save_to_pc";
inline constexpr char kMenuItemLoadAllFromPc[] = "menu_item_file_load_all_from_pc";
inline constexpr char kMenuItemSaveAllToPc[] = "menu_item_file_save_all_to_pc";
inline constexpr char kMenuItemEffect[] = "menu_item_file_effect";
inline constexpr char kMenuItemDeviceCopy[] = "menu_item_option_device_copy";
inline constexpr char kMenuItemFirmwareUpdate[] = "menu_item_option_firmware_update";
inline constexpr char kMenuItemReset[] = "menu_item_option_reset";
inline constexpr char kMenuItemCompare[] = "menu_item_option_compare";
inline constexpr char kMenuItemLanguage[] = "menu_item_option_language";
// Offline devices (parameter files opened or made new) and the recent files.
inline constexpr char kMenuItemOpenOffline[] = "menu_item_file_open";
inline constexpr char kMenuItemNewOffline[] = "menu_item_file_new";
inline constexpr char kMenuItemSaveOffline[] = "menu_item_file_save";
inline constexpr char kMenuItemSendToDevice[] = "menu_item_file_send_to_device";
inline constexpr char kMenuItemRecentTitle[] = "menu_item_file_recent";   // a heading, not a choice
inline constexpr char kMenuItemRecent[] = "menu_item_file_recent_file";  // + "_" + 0..9
inline constexpr int kRecentMenuItems = 10;
inline constexpr char kMenuItemUndo[] = "menu_item_option_undo";
inline constexpr char kMenuItemRedo[] = "menu_item_option_redo";

// --- Device tree (families: + "_" + address - 1) -------------------------------------
// Offline devices' nodes and their controls: + "_" + the offline device's id.
// Their stems share no part with the line devices' controls, which the
// notification table routes by what their names contain.
inline constexpr char kOfflineNode[] = "treenode_offline";
inline constexpr char kOfflineMark[] = "label_offline_mark";
inline constexpr char kOfflineName[] = "label_offline_name";
inline constexpr char kOfflineTips[] = "label_offline_tips";
inline constexpr char kOfflineClose[] = "button_offline_close";
inline constexpr char kDevicePanel[] = "device";
inline constexpr char kTreeView[] = "treeview_device_list";
inline constexpr char kTreeRoot[] = "treenode_device";  // also the nodes' stem
inline constexpr char kHideDeviceList[] = "checkbox_hide_device_list";
inline constexpr char kDeviceCount[] = "label_device_count";
inline constexpr char kDeviceHint[] = "label_device_hint";
inline constexpr char kEditDeviceName[] = "edit_device_name";
inline constexpr char kButtonCircle[] = "button_circle";
inline constexpr char kLabelTips[] = "label_tips";
inline constexpr char kSyncBanner[] = "label_sync_banner";  // over every page: the current device's sync state
inline constexpr char kLabelAddress[] = "label_address";
inline constexpr char kLabelCircle[] = "label_circle";
inline constexpr char kConnectStatus[] = "checkbox_connect_status";
inline constexpr char kButtonDelete[] = "button_delete";

// --- Views and pages -----------------------------------------------------------------------
inline constexpr char kWindowHome[] = "window_home";
inline constexpr char kWindowDetail[] = "window_detail";
inline constexpr char kChannelLists[] = "layout_channel_lists";  // shown with the detail view
inline constexpr char kWindowInput[] = "window_input";
inline constexpr char kWindowNoiseGate[] = "window_noise_gate";
inline constexpr char kWindowInputEq[] = "window_input_eq";
inline constexpr char kWindowInputDelay[] = "window_input_delay";
inline constexpr char kWindowMatrixMix[] = "window_matrix_mix";
inline constexpr char kWindowOutputEq[] = "window_output_eq";
inline constexpr char kWindowOutputDelay[] = "window_output_delay";
inline constexpr char kWindowComp[] = "window_comp";
inline constexpr char kWindowLimit[] = "window_limit";
inline constexpr char kWindowOutput[] = "window_output";
inline constexpr char kWindowEnergy[] = "window_energy";

// Navigation buttons.
inline constexpr char kButtonHome[] = "button_home";
inline constexpr char kButtonInput[] = "button_input";
inline constexpr char kButtonNoiseGate[] = "button_noise_gate";
inline constexpr char kButtonInputEq[] = "button_input_eq";
inline constexpr char kButtonInputDelay[] = "button_input_delay";
inline constexpr char kButtonMatrixMix[] = "button_matrix_mix";
inline constexpr char kButtonOutputEq[] = "button_output_eq";
inline constexpr char kButtonOutputDelay[] = "button_output_delay";
inline constexpr char kButtonComp[] = "button_comp";
inline constexpr char kButtonLimit[] = "button_limit";
inline constexpr char kButtonOutput[] = "button_output";
inline constexpr char kButtonEnergy[] = "button_energy";
// A page's close button: this prefix + the navigation button's stem after "button_".
inline constexpr char kCloseButtonPrefix[] = "button_close_";

// Home shortcuts (families 0..7 unless noted).
inline constexpr char kButtonCompStartGate[] = "button_comp_start_gate";
inline constexpr char kButtonInputDelayValue[] = "button_input_delay_value";
inline constexpr char kButtonLimitStartGate[] = "button_limit_start_gate";
inline constexpr char kButtonMatrixMixInHome[] = "button_matrix_mix_in_home";  // single
inline constexpr char kButtonNoiseGateStartGate[] = "button_noise_gate_start_gate";
inline constexpr char kButtonOutputDelayValue[] = "button_output_delay_value";
inline constexpr char kLinerLimit[] = "liner_limit";
inline constexpr char kLinerNoiseGate[] = "liner_noise_gate";

// Channel lists and the controls that select a channel.
inline constexpr char kListInput[] = "list_input";
inline constexpr char kListOutput[] = "list_output";
inline constexpr char kListItemInput[] = "list_item_input";
inline constexpr char kListItemOutput[] = "list_item_output";
inline constexpr char kListHeaderItemInput[] = "list_header_item_input";
inline constexpr char kListHeaderItemOutput[] = "list_header_item_output";
inline constexpr char kEditGainInput[] = "edit_gain_input";
inline constexpr char kEditGainOutput[] = "edit_gain_output";
inline constexpr char kSliderGainInput[] = "slider_gain_input";
inline constexpr char kSliderGainOutput[] = "slider_gain_output";
inline constexpr char kCheckboxComp[] = "checkbox_comp";
inline constexpr char kCheckboxLimit[] = "checkbox_limit";
inline constexpr char kCheckboxNoiseGate[] = "checkbox_noise_gate";
inline constexpr char kCheckboxDelayInput[] = "checkbox_delay_input";
inline constexpr char kCheckboxDelayOutput[] = "checkbox_delay_output";
inline constexpr char kCheckboxEqEnableInput[] = "checkbox_eq_enable_input";
inline constexpr char kCheckboxEqEnableOutput[] = "checkbox_eq_enable_output";
inline constexpr char kCheckboxMuteInput[] = "checkbox_mute_input";
inline constexpr char kCheckboxMuteOutput[] = "checkbox_mute_output";
inline constexpr char kCheckboxPolarityInput[] = "checkbox_polarity_input";
inline constexpr char kCheckboxPolarityOutput[] = "checkbox_polarity_output";

// Channel-list backgrounds.
inline constexpr char kChannelInputImage[] = "image/channel_input.png";
inline constexpr char kChannelInputSelectedImage[] = "image/channel_input_selected.png";
inline constexpr char kChannelOutputImage[] = "image/channel_output.png";
inline constexpr char kChannelOutputSelectedImage[] = "image/channel_output_selected.png";

// --- Energy page ---------------------------------------------------------------------------
inline constexpr char kEnergyTitle[] = "label_window_energy_title";
inline constexpr char kEnergyDevice[] = "label_energy_device";
inline constexpr char kHomeDevice[] = "label_home_device";  // the home view's device, as the energy page names it
inline constexpr char kPinkNoiseChannel[] = "label_pink_noise_channel";
inline constexpr char kPinkNoisePlay[] = "button_pink_noise_play";
inline constexpr char kPinkNoiseStop[] = "button_pink_noise_stop";
inline constexpr char kLabelEnergyInput[] = "label_energy_input";
inline constexpr char kLabelEnergyOutput[] = "label_energy_output";
inline constexpr char kSliderEnergyInput[] = "slider_energy_input";
inline constexpr char kSliderEnergyOutput[] = "slider_energy_output";

// --- Channel rows shown per device (families 0..7) -------------------------------------
inline constexpr char kLayoutHome[] = "layout_home";
inline constexpr char kLayoutHomeHide[] = "layout_home_hide";
inline constexpr char kLayoutMixInput[] = "layout_mix_input";  // also layout_mix_input_<i>_output_<j>
inline constexpr char kLayoutMixInputHide[] = "layout_mix_input_hide";
// Every family stem of one side that is shown per channel the device has (the
// channel lists' elements too, so that only channels the device has can be
// picked). The delay pages' eight (kFirstDelayStem..kEndDelayStems) keep their
// page's width with one filler each, the stem + "_hide".
inline constexpr const char* kInputChannelStems[] = {
    "layout_energy_input",        "layout_input",             "layout_input_delay_control",
    "layout_input_delay_image",   "layout_input_delay_label", "layout_input_delay_unit_cm",
    "layout_input_delay_unit_ft", "layout_input_delay_unit_ms", "layout_input_delay_on",
    "layout_input_delay_reset",   "layout_home_input",        kLayoutMixInput,
    kListItemInput};
inline constexpr const char* kOutputChannelStems[] = {
    "layout_energy_output",        "layout_output",             "layout_output_delay_control",
    "layout_output_delay_image",   "layout_output_delay_label", "layout_output_delay_unit_cm",
    "layout_output_delay_unit_ft", "layout_output_delay_unit_ms", "layout_output_delay_on",
    "layout_output_delay_reset",   "layout_home_output",        "layout_mix_output",
    kListItemOutput};
inline constexpr int kFirstDelayStem = 2, kEndDelayStems = 10;

// --- Dynamics pages: noise gate (inputs), compressor and limiter (outputs) -------------
inline constexpr char kNoiseGateTitle[] = "label_window_noise_gate_title";
inline constexpr char kCompTitle[] = "label_window_comp_title";
inline constexpr char kLimitTitle[] = "label_window_linit_title";  // sic: the layout's name
inline constexpr char kCheckboxNoiseGateEnable[] = "checkbox_noise_gate_enable";
inline constexpr char kCheckboxCompEnable[] = "checkbox_comp_enable";
inline constexpr char kCheckboxLimitEnable[] = "checkbox_limit_enable";
inline constexpr char kLinerComp[] = "liner_comp";  // the page's curve, and the home family's stem
// (liner_noise_gate and liner_limit, above, are likewise the page's curve and the home stem.)
inline constexpr char kSliderNoiseGateStartGate[] = "slider_noise_gate_start_gate";
inline constexpr char kEditNoiseGateStartGate[] = "edit_noise_gate_start_gate";
inline constexpr char kSliderNoiseGateReleaseGate[] = "slider_noise_gate_release_gate";
inline constexpr char kEditNoiseGateReleaseGate[] = "edit_noise_gate_release_gate";
inline constexpr char kSliderNoiseGateStartTime[] = "slider_noise_gate_start_time";
inline constexpr char kEditNoiseGateStartTime[] = "edit_noise_gate_start_time";
inline constexpr char kSliderNoiseGateReleaseTime[] = "slider_noise_gate_release_time";
inline constexpr char kEditNoiseGateReleaseTime[] = "edit_noise_gate_release_time";
inline constexpr char kSliderCompStartGate[] = "slider_comp_start_gate";
inline constexpr char kEditCompStartGate[] = "edit_comp_start_gate";
inline constexpr char kSliderCompStartTime[] = "slider_comp_start_time";
inline constexpr char kEditCompStartTime[] = "edit_comp_start_time";
inline constexpr char kSliderCompReleaseTime[] = "slider_comp_release_time";
inline constexpr char kEditCompReleaseTime[] = "edit_comp_release_time";
inline constexpr char kSliderCompRatio[] = "slider_comp_ratio";
inline constexpr char kEditCompRatio[] = "edit_comp_ratio";
inline constexpr char kSliderLimitStartGate[] = "slider_limit_start_gate";
inline constexpr char kEditLimitStartGate[] = "edit_limit_start_gate";
inline constexpr char kSliderLimitReleaseTime[] = "slider_limit_release_time";
inline constexpr char kEditLimitReleaseTime[] = "edit_limit_release_time";

// --- Channel pages (families 0..7 unless noted) -----------------------------------------
// The overview row's status buttons are the navigation buttons' names as family
// stems (button_input_eq_3); liner_comp joins liner_limit and liner_noise_gate.
// Input and output pages (single).
inline constexpr char kInputTitle[] = "label_window_input_title";
inline constexpr char kOutputTitle[] = "label_window_output_title";
inline constexpr char kInputMuted[] = "checkbox_input_muted";
inline constexpr char kOutputMuted[] = "checkbox_output_muted";
inline constexpr char kInputPolarity[] = "checkbox_input_polarity";
inline constexpr char kOutputPolarity[] = "checkbox_output_polarity";
// Delay pages: families, and the page's own boxes (single: the stem alone).
inline constexpr char kEditInputDelay[] = "edit_input_delay";
inline constexpr char kEditOutputDelay[] = "edit_output_delay";
inline constexpr char kSliderInputDelay[] = "slider_input_delay";
inline constexpr char kSliderOutputDelay[] = "slider_output_delay";
inline constexpr char kCheckboxInputDelay[] = "checkbox_input_delay";    // also the page's master box
inline constexpr char kCheckboxOutputDelay[] = "checkbox_output_delay";  // also the page's master box
inline constexpr char kInputDelayReset[] = "button_input_delay_reset";   // also the page's reset-all
inline constexpr char kOutputDelayReset[] = "button_output_delay_reset";
inline constexpr char kInputDelayUnit[] = "checkbox_input_delay_unit";   // _0.._2: ft, cm, ms
inline constexpr char kOutputDelayUnit[] = "checkbox_output_delay_unit";
// The unit labels, one shown at a time (index = unit).
inline constexpr const char* kInputDelayUnitLabels[] = {"input_delay_unit_ft", "input_delay_unit_cm",
                                                         "input_delay_unit_ms"};
inline constexpr const char* kOutputDelayUnitLabels[] = {"output_delay_unit_ft", "output_delay_unit_cm",
                                                          "output_delay_unit_ms"};

// --- Matrix page ----------------------------------------------------------------------------
// Crosspoints: "button_in_" + 'a'..'h' + "_out_" + '1'..'8'.
std::string CrosspointName(int input, int output);
inline constexpr char kRouterSelected[] = "label_router_volume_selected";
inline constexpr char kRouterEdit[] = "edit_router_volume";
inline constexpr char kRouterSlider[] = "slider_router_volume";
inline constexpr char kRouterClear[] = "button_router_clear";
inline constexpr char kRouterReset[] = "button_router_reset";
// --- The EQ pages (one table per side: "input" or "output" in every name) -----------
inline constexpr int kEqStripButtons = 11;  // checkbox_<side>_eq_0 .. _10
struct EqPageNames {
  std::string title, graph, bypass, enable, type, frequency, gain, q, left, right, show_control, copy, paste,
      reset, label_band;
  // [0] high-pass, [1] low-pass
  std::string pass_enable[2], pass_edit[2], pass_label[2], pass_type[2], pass_type_label[2];
  std::array<std::string, kEqStripButtons> strip, strip_number;
};
// Side 0 inputs, 1 outputs.
const EqPageNames& EqPageNamesOf(int side);

}  // namespace velmora::names
