#pragma once
// Every text the console shows, each in English and Chinese, kept together
// here for every layer: the rule that picks one, the messages and captions of
// the model, the protocol's flows and the windows, and the tables of control
// texts that the windows put over their layouts (whose own texts are the
// Chinese ones). No other source holds a Chinese text; a test sees to it.
//
// The rule: English when the language is not 0, Chinese otherwise. A value
// inside a text is "%1", "%2" ..., for Fill to put where the language wants it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora {

struct TextPair {
  const char* english;
  const char* chinese;
};

inline std::string Text(std::int32_t language, const TextPair& text) {
  return language != 0 ? text.english : text.chinese;
}
inline std::string Text(bool english, const TextPair& text) { return english ? text.english : text.chinese; }

// The text with "%1", "%2" ... replaced by the values, in order; a text takes
// its values where its language puts them.
std::string Fill(std::string text, std::initializer_list<std::string> values);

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
// A device's sync state, on its banner and its tree node.
inline constexpr TextPair kSyncNotRead{"Settings not read", "参数未读取"};
inline constexpr TextPair kSyncInSync{"In sync", "已同步"};
inline constexpr TextPair kSyncChangesNotSent{"Changes not sent", "修改未发送"};
inline constexpr TextPair kSyncUnknown{"Unknown: the device was off the line", "状态未知：设备曾离线"};
inline constexpr TextPair kSyncAddressConflict{"Address conflict: scan the line again", "地址冲突：请重新扫描"};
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

// Dialog buttons and waits.
inline constexpr TextPair kCancel{"Cancel", "取消"};
inline constexpr TextPair kCancelling{"Cancelling...", "正在取消..."};
inline constexpr TextPair kFinish{"Finish", "完成"};
inline constexpr TextPair kSynchronizingTo{"Synchronize to device...", "将数据同步到设备..."};
inline constexpr TextPair kWriteCancelled{"The write was cancelled: the device now holds a mix of old and new values",
                                         "写入已取消：设备中的参数现在新旧混杂"};

// The device tree ("%1" the address, "%2" the name).
inline constexpr TextPair kRemoveDeviceQuestion{"Remove device %1 \"%2\" from the list ?", "从列表中删除设备 %1 \"%2\" ？"};
inline constexpr TextPair kDeviceNameTooLong{"Exceeding the maximum length(20)", "超出最大长度(20)"};

// Ports ("%1" the port, "%2" why it cannot be opened).
inline constexpr TextPair kUsePortQuestion{"Use %1 ?", "是否使用%1?"};
inline constexpr TextPair kCannotOpenPort{"Cannot open %1: %2", "无法打开串口%1：%2"};
inline constexpr TextPair kRescanAfterSettings{"Rescan ?", "是否重新扫描 ？"};
inline constexpr TextPair kNotANetworkLine{"\"%1\" is not a network line: use tcp://HOST:PORT or rfc2217://HOST:PORT",
                                           "\"%1\" 不是网络串口地址：请使用 tcp://主机:端口 或 rfc2217://主机:端口"};
inline constexpr TextPair kScanTimeInvalid{"The scan time must be a whole number of milliseconds above 0.",
                                           "扫描时间必须是大于0的整数（毫秒）。"};

// Files: the dialogs' titles and filters, and what a parameter file may hold
// ("%1" a count, "%2" the expected count).
inline constexpr TextPair kSaveToPc{"Save to PC", "保存到电脑"};
inline constexpr TextPair kLoadFromPc{"Load from PC", "从电脑加载"};
inline constexpr TextPair kSaveAllToPc{"Save All to PC", "全部保存到电脑"};
inline constexpr TextPair kLoadAllFromPc{"Load All from PC", "从电脑全部加载"};
inline constexpr TextPair kFirmwareUpdate{"Firmware Update", "固件升级"};
inline constexpr TextPair kImportParameter{"Import Parameter", "导入参数"};
// The Chinese filters are the console's own; an English console names them in English.
inline constexpr TextPair kIniFiles{"INI files (*.ini)", "ini文件(*.ini)"};
inline constexpr TextPair kBinFiles{"BIN files (*.bin)", "bin文件(*.bin)"};
inline constexpr TextPair kBinFilesSaved{"BIN files (*.bin)", "Bin文件(*.bin)"};
inline constexpr TextPair kAllFiles{"All files (*.*)", "所有文件(*.*)"};
inline constexpr TextPair kNotAParameterFile{"Not a parameter file, nothing was loaded: ", "不是参数文件，未加载任何内容："};
inline constexpr TextPair kParametersMissing{
    "%1 of %2 parameters are missing from the file and would be written as 0. Load it all the same?",
    "%1 / %2 个参数在文件中缺失，将以 0 写入。仍然加载吗？"};
inline constexpr TextPair kValuesClamped{"%1 values of the file were beyond their range and were written clamped",
                                         "%1 个数值超出范围，已按限值写入"};

// Verify after write ("%1" the address, "%2" the count).
inline constexpr TextPair kVerifyReadBackFailed{"Verify: the device could not be read back; what it holds is unknown",
                                                "校验：无法从设备读回数据，设备当前的设置未知"};
inline constexpr TextPair kVerified{"Verified", "校验通过"};
inline constexpr TextPair kVerifyDiffersOne{"Verify: device %1 differs from the console in %2 parameter:",
                                            "校验：设备 %1 有 %2 个参数与控制台不同："};
inline constexpr TextPair kVerifyDiffers{"Verify: device %1 differs from the console in %2 parameters:",
                                         "校验：设备 %1 有 %2 个参数与控制台不同："};
inline constexpr TextPair kVerifyMore{"... and %1 more", "……另有 %1 个"};

// Page titles with their channel ("%1"), and the dynamics pages' switches.
inline constexpr TextPair kInputTitle{"Input - IN %1", "输入 - IN %1"};
inline constexpr TextPair kOutputTitle{"OUTPUT - OUT %1", "输出 - OUT %1"};
inline constexpr TextPair kInputEqTitle{"Equalizer - IN %1", "均衡器 - IN %1"};
inline constexpr TextPair kOutputEqTitle{"Equalizer - OUT %1", "均衡器 - OUT %1"};
inline constexpr TextPair kNoiseGateTitle{"Noise Gate - IN %1", "噪声门 - IN %1"};
inline constexpr TextPair kCompressorTitle{"Compressor - OUT %1", "压缩器 - OUT %1"};
inline constexpr TextPair kLimiterTitle{"Limiter - OUT %1", "限幅器 - OUT %1"};
inline constexpr TextPair kNoiseGateOn{"Noise Gate:ON", "噪声门:开"};
inline constexpr TextPair kNoiseGateOff{"Noise Gate:OFF", "噪声门:关"};
inline constexpr TextPair kCompressorOn{"Compressor:ON", "压缩器:开"};
inline constexpr TextPair kCompressorOff{"Compressor:OFF", "压缩器:关"};
inline constexpr TextPair kLimiterOn{"Limiter:ON", "限幅器:开"};
inline constexpr TextPair kLimiterOff{"Limiter:OFF", "限幅器:关"};

// The monitor's and the presets dialog's window captions (the console's own
// Chinese ones, with English ones for an English console).
inline constexpr TextPair kDebugCaption{"Debug", "调试"};
inline constexpr TextPair kPresetsCaption{"Presets", "加载音效"};

// Presets and names on the wire ("%1" the code page).
inline constexpr TextPair kNameNotInCodePage{"The name has characters that %1 cannot carry", "名字中有%1无法表示的字符"};
inline constexpr TextPair kPresetNameTooLong{"Name length must less than 20 !", "名字长度必须小于20个字符！"};
inline constexpr TextPair kPresetNameTip{"Fewer than 20 characters", "名字少于20个字符"};  // each slot's tooltip
inline constexpr TextPair kLoadingEffect{"Loading effect...", "加载音效中..."};
inline constexpr TextPair kSaving{"Saving...", "保存中..."};

// Copying one device's parameters to others.
inline constexpr TextPair kInvalidSource{"Invalid Source", "无效的源设备"};
inline constexpr TextPair kNoValidTarget{"Have None valid Target", "无有效的目标设备"};
inline constexpr TextPair kSynchronizeSourceFirst{"Synchronize From Device First", "先同步源设备"};

// Firmware and parameter images.
inline constexpr TextPair kOnlyOneDeviceForUpgrade{"Only one device can be online when upgrade", "升级时只能连接一个设备"};
inline constexpr TextPair kAnotherDevice{"Is an other devie", "当前设备不是原来选中的设备"};  // sic
inline constexpr TextPair kImportSuccess{"Import Parameter Success", "导入参数成功"};
inline constexpr TextPair kUpdateSuccess{"Update Success", "升级成功"};
inline constexpr TextPair kUploadTimeOut{"Time out", "超时"};
inline constexpr TextPair kImportFail{"Import Parameter Fail", "导入参数失败"};
inline constexpr TextPair kUpdateFail{"Update Fail", "升级失败"};

// The effects dump ("%1" the share done, in per cent).
inline constexpr TextPair kEffectsDumpStart{"Reading Effects(0%)", "正在保存音效(0%)"};
inline constexpr TextPair kEffectsDumpPercent{"Saving Effects(%1%)", "正在保存音效(%1%)"};
inline constexpr TextPair kEffectsDumpWait{"Reading Effects...", "正在保存音效..."};
inline constexpr TextPair kEffectsSizeNotSet{"The effects image size (config_effects) is not set: nothing to read",
                                             "未设置音效数据块数 (config_effects)，无法读取"};
inline constexpr TextPair kCreateFileFail{"Create file fail", "生成文件失败"};

// Fast mode giving way to design timing ("%1" the device's name).
inline constexpr TextPair kFastModeFallbackWrite{
    "%1 missed replies in fast mode: the rest of this write runs at design timing. If this happens again, turn "
    "fast mode off in Set.",
    "设备 %1 在快速模式下未能及时应答：本次写入的其余部分改用标准时序。如再次出现，请在设置中关闭快速模式。"};
inline constexpr TextPair kFastModeFallbackRead{
    "%1 missed replies in fast mode: the rest of this read runs at design timing. If this happens again, turn "
    "fast mode off in Set.",
    "设备 %1 在快速模式下未能及时应答：本次读取的其余部分改用标准时序。如再次出现，请在设置中关闭快速模式。"};

// A verify report: the parameters' words, their values and places, and one line
// per difference ("%1" the parameter, "%2" the console's value, "%3" the device's).
inline constexpr TextPair kParameterGain{"gain", "增益"};
inline constexpr TextPair kParameterMute{"mute", "静音"};
inline constexpr TextPair kParameterPolarity{"polarity", "相位"};
inline constexpr TextPair kParameterDelay{"delay", "延时"};
inline constexpr TextPair kParameterDelayEnable{"delay switch", "延时开关"};
inline constexpr TextPair kParameterEqEnable{"switch", "开关"};
inline constexpr TextPair kParameterEqFrequency{"frequency", "频率"};
inline constexpr TextPair kParameterEqGain{"gain", "增益"};
inline constexpr TextPair kParameterEqQ{"Q", "Q值"};
inline constexpr TextPair kParameterEqType{"type", "类型"};
inline constexpr TextPair kParameterNoiseGateEnable{"noise gate switch", "噪声门开关"};
inline constexpr TextPair kParameterNoiseGateThreshold{"noise gate threshold", "噪声门阈值"};
inline constexpr TextPair kParameterNoiseGateReleaseLevel{"noise gate release level", "噪声门释放电平"};
inline constexpr TextPair kParameterFilterEnable{"switch", "开关"};
inline constexpr TextPair kParameterFilterFrequency{"frequency", "频率"};
inline constexpr TextPair kParameterFilterShape{"type", "类型"};
inline constexpr TextPair kParameterCompressorEnable{"compressor switch", "压缩器开关"};
inline constexpr TextPair kParameterCompressorThreshold{"compressor threshold", "压缩器阈值"};
inline constexpr TextPair kParameterCompressorAttack{"compressor attack", "压缩器启动时间"};
inline constexpr TextPair kParameterCompressorRelease{"compressor release", "压缩器释放时间"};
inline constexpr TextPair kParameterCompressorRatio{"compressor ratio", "压缩器压缩比"};
inline constexpr TextPair kParameterLimiterEnable{"limiter switch", "限幅器开关"};
inline constexpr TextPair kParameterLimiterThreshold{"limiter threshold", "限幅器阈值"};
inline constexpr TextPair kParameterLimiterRelease{"limiter release", "限幅器释放时间"};
inline constexpr TextPair kParameterRouteEnable{"matrix route", "矩阵路由"};
inline constexpr TextPair kParameterRouteLevel{"matrix level", "矩阵电平"};
inline constexpr TextPair kBandPeak{"Peak", "峰值"};
inline constexpr TextPair kBandLowShelf{"Low Shelf", "低架"};
inline constexpr TextPair kBandHighShelf{"High Shelf", "高架"};
inline constexpr TextPair kBandType{"type %1", "类型 %1"};
inline constexpr TextPair kValueOn{"on", "开"};
inline constexpr TextPair kValueOff{"off", "关"};
inline constexpr TextPair kValueInverted{"inverted", "反相"};
inline constexpr TextPair kValueNormal{"normal", "正常"};
inline constexpr TextPair kPlaceEqBand{" EQ band %1 ", " 均衡第%1段"};
inline constexpr TextPair kPlaceHighPass{" high-pass ", " 高通"};
inline constexpr TextPair kPlaceLowPass{" low-pass ", " 低通"};
inline constexpr TextPair kDifference{"%1: console %2, device %3", "%1：控制台 %2，设备 %3"};


// The sync state said plainly (console-sync): the banner over the pages for the
// current device (%1 its number), the edit guard's question, the offer when a
// device is back on the line, and controls whose value no frame carries.
inline constexpr TextPair kSyncBannerNotRead{
    "Device %1: settings not read. The pages show the console's values, not the device's; an edit asks to read it first.",
    "设备 %1：参数未读取。页面显示的是软件中的值，而不是设备中的值；修改前会先询问是否读取。"};
inline constexpr TextPair kSyncBannerChangesNotSent{
    "Device %1 is off the line: changes not sent. Edits are kept in the console until it is back.",
    "设备 %1 已离线：修改未发送。修改保存在软件中，直到设备重新上线。"};
inline constexpr TextPair kSyncBannerUnknown{
    "Device %1 was off the line: what it holds is unknown (it may have been restarted or changed). Read it, or write the console's values.",
    "设备 %1 曾离线：其中的参数未知（可能已重启或被更改）。请读取设备，或写入软件中的值。"};
inline constexpr TextPair kSyncBannerAddressConflict{
    "Device %1: address conflict. Two devices answer this address, so nothing is sent to it. Scan the line again.",
    "设备 %1：地址冲突。两台设备应答同一地址，因此不向其发送任何数据。请重新扫描线路。"};
inline constexpr TextPair kSyncOffline{"offline device", "离线设备"};
// The placeholder record's name as the pages show it (its own name is "offline").
inline constexpr TextPair kPlaceholderCaption{"offline", "离线"};
inline constexpr TextPair kSyncBannerOffline{
    "Offline device %1: edits stay in the console and its file; nothing is sent to a device.",
    "离线设备 %1：修改只保存在软件和其文件中，不发送到任何设备。"};
inline constexpr TextPair kEditNeedsRead{
    "The settings of device %1 have not been read; an edit now would overwrite its other channels with the console's values. Read it now?",
    "设备 %1 的参数尚未读取；现在修改会用软件中的值覆盖其其他通道。现在读取吗？"};
inline constexpr TextPair kOfferOnReturn{
    "Device %1 is back on the line. It may have been restarted or changed by another console meanwhile.\n\n"
    "Write: the console's values go to the device (every parameter, read back to verify).\n"
    "Read: the device's values replace the console's.\n"
    "Later: the device stays unknown; an edit asks first.",
    "设备 %1 已重新上线。在此期间它可能已重启，或被其他控制台更改。\n\n"
    "写入：将软件中的值写入设备（写入全部参数，并回读校验）。\n"
    "读取：用设备中的值替换软件中的值。\n"
    "稍后：设备状态保持未知；修改前会先询问。"};
inline constexpr TextPair kAnswerWrite{"Write", "写入"};
inline constexpr TextPair kAnswerRead{"Read", "读取"};
inline constexpr TextPair kAnswerLater{"Later", "稍后"};
inline constexpr TextPair kNoFrameForSetting{
    "The devices take no such setting: this value is kept in parameter files but never sent to a device.",
    "设备没有此项设置：该值保存在参数文件中，但不会发送到设备。"};
// Honest fields and proven write-alls.
inline constexpr TextPair kWrittenNotReadBack{"Written, not read back", "已写入，未回读校验"};
inline constexpr TextPair kVerifyStillDiffers{
    "Verify: device %1 still differs from the console in %2 parameters after one rewrite:",
    "校验：重写一次后，设备 %1 仍有 %2 个参数与控制台不同："};
inline constexpr TextPair kValueNotWritable{
    "The device holds %1, which its frame cannot carry: a write sets %2.",
    "设备保存的值为 %1，写入帧无法携带该值：写入后将变为 %2。"};
inline constexpr TextPair kValuesNotWritableNotice{
    "Device %1 holds values the console cannot write back unchanged (marked with *): this edit sends the nearest values the frame carries in their place (%2).",
    "设备 %1 保存有控制台无法原样写回的值（以 * 标记）：此次编辑将以写入帧可携带的最接近值代替（%2）。"};

// The desktop: questions before what cannot be undone, the window's own notices.
// What a click and a double click on a page's navigation button do.
inline constexpr TextPair kPageButtonTip{"Click: open this page and bring it into view. Double-click: open or close it.",
                                         "单击：打开此页并将其移入视野。双击：打开或关闭此页。"};
inline constexpr TextPair kPortLost{
    "%1 is gone: the console is off the line. Plug the adapter in again; the console offers it when it returns.",
    "串口%1已断开：控制台已离线。请重新插入适配器，插回后控制台会提示使用。"};
inline constexpr TextPair kChannelCounts{"%1 in / %2 out", "%1 入 / %2 出"};
inline constexpr TextPair kNoDevicesHint{
    "No devices yet. Press Scan to search the line; each device answers with its address.",
    "尚无设备。按“扫描”搜索线路，每台设备以其地址应答。"};
inline constexpr TextPair kDevicesHidden{"%1 devices hidden: untick Hide to show them.",
                                         "已隐藏 %1 台设备：取消勾选“隐藏”即可显示。"};
// Window titles (Qt's window list and task bar show them).
inline constexpr TextPair kCaptionSetting{"Setting", "设置"};
inline constexpr TextPair kCaptionSynchronize{"Synchronize", "同步"};
inline constexpr TextPair kCaptionScanning{"Scanning", "扫描"};
inline constexpr TextPair kCaptionParameterImport{"Parameter Improt", "导入参数"};  // sic: the console's caption
inline constexpr TextPair kShapeMismatchQuestion{
    "The file holds %1 inputs x %2 outputs, the device has %3 x %4. Load it all the same?",
    "文件中有 %1 个输入 x %2 个输出，设备为 %3 x %4。仍然加载吗？"};
inline constexpr TextPair kAskFactoryReset{
    "Restore the factory set-up (preset 0) on device %1? Every parameter of the device is replaced.",
    "要在设备 %1 上恢复出厂设置（预设 0）吗？设备的全部参数都将被替换。"};
inline constexpr TextPair kAskPresetStore{
    "Store the present settings of device %1 in preset %2 \"%3\"? What that preset holds is replaced.",
    "要将设备 %1 的当前设置存入预设 %2“%3”吗？该预设原有的内容将被替换。"};
inline constexpr TextPair kAskFirmwareUpdate{
    "Update the firmware of device %1 with %2? The line is scanned again first; keep the device powered until "
    "the update ends.",
    "要用 %2 升级设备 %1 的固件吗？升级前将重新扫描线路；升级结束前请勿断开设备电源。"};
inline constexpr TextPair kAskParameterImport{
    "Send the parameter image %2 to device %1? Every parameter of the device is replaced; keep the device powered "
    "until the import ends. Read the device afterwards: the console does not know what the image holds.",
    "要将参数映像 %2 发送到设备 %1 吗？设备的全部参数都将被替换；导入结束前请勿断开设备电源。导入后请读取设备："
    "软件并不知道映像中的内容。"};
// The effects dump has written its file (%1 the file, %2 its size in bytes).
inline constexpr TextPair kEffectsDumpSaved{"Effects image saved: %1 (%2 bytes)", "音效映像已保存：%1（%2 字节）"};

// Parameter files whose values are no numbers ("%1" the count, "%2" the values
// named by section, key and line, one a line).
inline constexpr TextPair kValuesNotNumbers{
    "%1 values of the file are not whole numbers and would be written as 0:\n%2\nLoad it all the same?",
    "文件中有 %1 个数值不是整数，将以 0 写入：\n%2\n仍然加载吗？"};

// Parameter files with sections the reader skips ("%1" the count, "%2" each
// section named with its line and why, one a line).
inline constexpr TextPair kStraySections{
    "%1 sections of the file are not read (beyond its channels, or given twice):\n%2\nLoad it all the same?",
    "文件中有 %1 个段不会被读取（超出其通道数，或重复出现）：\n%2\n仍然加载吗？"};

// The scan's wait (perf): devices found so far, then the time run and the time
// the scan is known to take, in seconds.
inline constexpr TextPair kScanProgress{"%1 found, %2 of %3 s", "已找到 %1 台，%2 / %3 秒"};

// Address conflicts and proven presets (the line's own block).
// %1 the device's name, %2 its address.
inline constexpr TextPair kAddressConflict{
    "Address conflict: two devices answer address %2 (%1), so their answers collide and nothing can be read from "
    "or written to it. Scan the line again; the scan gives every device an address of its own.",
    "地址冲突：有两台设备同时应答地址 %2（%1），应答相互冲突，无法读写。请重新扫描，扫描会为每台设备分配各自的地址。"};
// %1 slot, %2 name as read back.
inline constexpr TextPair kPresetRenameProven{"Renamed preset %1 to \"%2\" (read back from the device)",
                                              "预设 %1 已改名为“%2”（已从设备读回确认）"};
// %1 slot, %2 what was sent, %3 what the device holds.
inline constexpr TextPair kPresetRenameNotTaken{
    "The device did not take the new name of preset %1: it was sent \"%2\" and holds \"%3\"",
    "设备未接受预设 %1 的新名字：已发送“%2”，设备中为“%3”"};
inline constexpr TextPair kPresetRenameNotChecked{
    "The name of preset %1 was sent, but it could not be read back: not checked",
    "预设 %1 的名字已发送，但无法读回：未确认"};
// %1 slot.
inline constexpr TextPair kPresetRecallProven{"Recalled preset %1: the device reports it as its current preset",
                                              "已调用预设 %1：设备报告其为当前预设"};
// %1 slot, %2 what the device reports.
inline constexpr TextPair kPresetRecallNotTaken{"The device did not recall preset %1: it reports preset %2",
                                                "设备未调用预设 %1：设备报告当前预设为 %2"};
inline constexpr TextPair kPresetStatusNotRead{
    "The device did not answer the status request: preset %1 not checked",
    "设备未应答状态查询：预设 %1 未确认"};
inline constexpr TextPair kPresetStoreSent{
    "Sent the store into preset %1 and the device answered before, during and after it; that the slot holds the "
    "set-up is not checked (the devices do not report a slot's contents)",
    "已发送保存到预设 %1 的命令，设备在保存前、保存中和保存后均有应答；预设中是否已保存当前设置未确认（设备不报告预设内容）"};
// %1 slot, %2 status requests missed, %3 asked.
inline constexpr TextPair kPresetStoreNotProven{
    "The store into preset %1 is not proven: the device missed %2 of %3 status requests around it, so it may "
    "not have heard the store. Store it again once the device answers.",
    "保存到预设 %1 未能确认：保存前后的 %3 次状态查询中设备有 %2 次未应答，设备可能未收到保存命令。请在设备恢复应答后重新保存。"};
inline constexpr TextPair kPresetFactorySlot{
    "Preset 0 holds the factory set-up and cannot be stored into: choose preset 1 to 16",
    "预设 0 为出厂设置，不能保存到该预设：请选择预设 1 至 16"};


// The presets dialog's proof (its own block).
// The wait over a preset's check, after the recall, store or rename.
inline constexpr TextPair kPresetChecking{"Checking...", "正在确认..."};

// Cancelling an upload (firmware or a parameter image): its own block.
inline constexpr TextPair kAskCancelUpdate{
    "Cancel the firmware update? The device will not be updated and stays in its boot loader until firmware is "
    "sent to it whole.",
    "取消固件升级吗？设备将不会升级，并停留在引导程序中，直到固件被完整发送。"};
inline constexpr TextPair kAskCancelImport{"Cancel the parameter import? The device will not take the image.",
                                           "取消参数导入吗？设备将不会接收该参数文件。"};
inline constexpr TextPair kUpdateCancelled{
    "Update cancelled: the device was not updated and stays in its boot loader until firmware is sent to it whole",
    "升级已取消：设备未升级，将停留在引导程序中，直到固件被完整发送"};
inline constexpr TextPair kImportCancelled{"Import cancelled: the device did not take the parameter image",
                                           "导入已取消：设备未接收参数文件"};
// Offline devices from parameter files, and the recent files (their own block).
inline constexpr TextPair kOfflineMark{"File", "文件"};
inline constexpr TextPair kOfflineNewName{"New %1 x %2", "新建 %1 x %2"};
inline constexpr TextPair kOfflineUnsaved{"offline device, not saved", "离线设备，未保存"};
inline constexpr TextPair kOfflineCloseTip{"Close the offline device", "关闭离线设备"};
inline constexpr TextPair kOfflineOpenTitle{"Open a parameter file as an offline device", "将参数文件作为离线设备打开"};
inline constexpr TextPair kOfflineSaveTitle{"Save the offline device", "保存离线设备"};
inline constexpr TextPair kOfflineNewTitle{"New offline device", "新建离线设备"};
inline constexpr TextPair kOfflineSendTitle{"Send to device", "发送到设备"};
inline constexpr TextPair kOfflineInputs{"Inputs", "输入通道数"};
inline constexpr TextPair kOfflineOutputs{"Outputs", "输出通道数"};
inline constexpr TextPair kOfflineTarget{"Device", "设备"};
inline constexpr TextPair kOfflineAlreadyOpen{"%1 is already open as an offline device.", "%1 已作为离线设备打开。"};
inline constexpr TextPair kOfflineNotOnLine{
    "%1 is an offline device: it is not on the line. Send it to a device first (File, Send to device...).",
    "%1 是离线设备，不在线路上。请先将其发送到设备（文件，发送到设备...）。"};
inline constexpr TextPair kOfflineNoneSelected{"Select an offline device in the list first.", "请先在列表中选择一台离线设备。"};
inline constexpr TextPair kOfflineNoDeviceOnLine{
    "No device is on the line to send to. Scan the line first.", "线路上没有可发送的设备。请先扫描线路。"};
inline constexpr TextPair kOfflineCountsDiffer{
    "Not sent: %1 has %2 inputs x %3 outputs, the offline device %4 x %5. Only a device of the same channel counts takes it.",
    "未发送：%1 有 %2 个输入 x %3 个输出，离线设备为 %4 x %5。只能发送到通道数相同的设备。"};
inline constexpr TextPair kOfflineDeviceBlocked{
    "Not sent: nothing may be sent to %1 now (%2).", "未发送：现在不能向 %1 发送任何数据（%2）。"};
inline constexpr TextPair kOfflineSent{"Sent to %1.", "已发送到 %1。"};
inline constexpr TextPair kOfflineCloseUnsaved{
    "%1 has changes that are not saved. Save them before it is closed?", "%1 有未保存的修改。关闭前保存这些修改吗？"};
inline constexpr TextPair kOfflineSaveFailed{
    "Not saved, the file is as it was: %1 (%2)", "未保存，文件保持原样：%1（%2）"};
inline constexpr TextPair kOfflineValuesOutOfRange{
    "%1 values of the file were beyond their range and were set to the nearest allowed value.",
    "文件中有 %1 个值超出范围，已设为最接近的允许值。"};
inline constexpr TextPair kOfflineQuitUnsaved{
    "Offline devices with changes that are not saved: %1. Save them before the console closes?",
    "以下离线设备有未保存的修改：%1。关闭软件前保存这些修改吗？"};
inline constexpr TextPair kAnswerSave{"Save", "保存"};
inline constexpr TextPair kAnswerDiscard{"Discard", "放弃"};
inline constexpr TextPair kAnswerOpen{"Open", "打开"};
// Unsaved offline devices kept when the console was ended without asking.
inline constexpr TextPair kRecoveryOffer{
    "The console was ended before these offline devices were saved: %1. Their changes were kept.\n\n"
    "Open: open them again, with their changes (not saved yet).\n"
    "Discard: throw the kept changes away.\n"
    "Later: keep them for the next start.",
    "软件在以下离线设备保存前被结束：%1。它们的修改已被保留。\n\n"
    "打开：重新打开它们，带有这些修改（尚未保存）。\n"
    "放弃：丢弃保留的修改。\n"
    "稍后：保留到下次启动。"};
inline constexpr TextPair kRecoveryOpenFailed{"%1 could not be opened again: %2", "%1 无法重新打开：%2"};
inline constexpr TextPair kRecentFiles{"Recent files", "最近的文件"};
inline constexpr TextPair kRecentNone{"(none)", "（无）"};
inline constexpr TextPair kRecentMissing{"%1 no longer exists; it was taken off the recent files.",
                                         "%1 已不存在，已从最近的文件中删除。"};
inline constexpr TextPair kOk{"OK", "确定"};
// Undo and redo (their own block).
// An undo that meets a record changed by something other than an edit.
inline constexpr TextPair kUndoAfterOutsideChange{
    "The last change to this device came from a read, a file load, a copy or a preset recall: it cannot be "
    "undone on the device. Undo starts again from here.",
    "此设备的上一次更改来自读取、文件载入、复制或预设调用，无法在设备上撤销。撤销将从此处重新开始。"};

// The decoded line monitor (its own block).
inline constexpr TextPair kMonitorReply{"reply", "应答"};
inline constexpr TextPair kMonitorUnknownCommand{"unknown command", "未知命令"};
inline constexpr TextPair kMonitorMadeUp{"[made up: no valid answer]", "[控制台生成：无有效应答]"};
inline constexpr TextPair kMonitorGarbledNoFrame{"[garbled: no frame]", "[乱码：不成帧]"};
inline constexpr TextPair kMonitorGarbledChecksum{"[garbled: bad checksum]", "[乱码：校验和错误]"};
inline constexpr TextPair kMonitorGarbledClass{"[garbled: unknown class]", "[乱码：未知类别]"};
inline constexpr TextPair kMonitorGarbledIncomplete{"[garbled: frame cut short]", "[乱码：帧不完整]"};
inline constexpr TextPair kMonitorEveryDevice{"All devices", "全部设备"};
inline constexpr TextPair kMonitorDevice{"Device %1", "设备 %1"};
inline constexpr TextPair kMonitorEveryCommand{"All commands", "全部命令"};
inline constexpr TextPair kMonitorTextFiles{"Text files", "文本文件"};
inline constexpr TextPair kMonitorSaveTitle{"Save the decoded monitor", "保存解码监视"};
inline constexpr TextPair kMonitorSaveFailed{"The monitor could not be saved: %1", "无法保存监视记录：%1"};
// %1 the number of pieces.
inline constexpr TextPair kMonitorDropped{"%1 pieces of traffic were dropped while the monitor was not read",
                                          "监视未读取期间丢弃了 %1 段通信数据"};

// Compare: two parameter sets side by side (the Compare dialog, velmora-cli diff).
inline constexpr TextPair kCompareTitle{"Compare", "比较"};
inline constexpr TextPair kComparePageAll{"All pages", "全部页面"};
inline constexpr TextPair kComparePageChannel{"Input / Output", "输入/输出"};
inline constexpr TextPair kComparePageDelay{"Delay", "延时"};
inline constexpr TextPair kComparePageEqualizer{"Equalizer", "均衡器"};
inline constexpr TextPair kComparePageNoiseGate{"Noise Gate", "噪声门"};
inline constexpr TextPair kComparePagePassFilter{"Pass Filter", "高低通滤波"};
inline constexpr TextPair kComparePageCompressor{"Compressor", "压缩器"};
inline constexpr TextPair kComparePageLimiter{"Limiter", "限幅器"};
inline constexpr TextPair kComparePageMatrix{"Matrix", "矩阵"};
// "%1" the parameter's place and words, "%2"/"%4" the sides' names, "%3"/"%5" their values.
inline constexpr TextPair kDifferenceBetween{"%1: %2 %3, %4 %5", "%1：%2 %3，%4 %5"};
inline constexpr TextPair kCompareCount{"%1 differences", "%1 处不同"};
inline constexpr TextPair kCompareOneDifference{"1 difference", "1 处不同"};
inline constexpr TextPair kCompareNoDifference{"No difference", "没有不同"};
inline constexpr TextPair kCompareShownOf{"%1 of %2 differences shown", "显示 %2 处不同中的 %1 处"};
inline constexpr TextPair kCompareParameterFile{"Parameter file...", "参数文件..."};
inline constexpr TextPair kCompareOfflineMark{"[offline] %1", "[离线] %1"};
inline constexpr TextPair kCompareNewOffline{"new", "新建"};
inline constexpr TextPair kCompareSameSide{"Both sides are the same set.", "两边是同一组参数。"};
inline constexpr TextPair kCompareChooseSides{"Choose the two sides to compare.", "请选择要比较的两边。"};
inline constexpr TextPair kCompareShapesDiffer{
    "The sides have other channel counts (%1 and %2): only the channels both have are compared.",
    "两边的通道数不同（%1 与 %2）：只比较两边都有的通道。"};
inline constexpr TextPair kCompareNotRead{
    "Device %1 has not been read: the console does not know what it holds. Read it first.",
    "设备 %1 尚未读取：控制台不知道其中的参数。请先读取。"};
inline constexpr TextPair kCompareUnknown{
    "Device %1 was off the line: what it holds may differ from the console. Read it first.",
    "设备 %1 曾离线：其中的参数可能与控制台不同。请先读取。"};
inline constexpr TextPair kCompareNotSent{
    "Device %1 has changes the console has not sent: the comparison shows the console's values.",
    "设备 %1 有尚未发送的更改：比较的是控制台中的值。"};
inline constexpr TextPair kCompareConflict{
    "Device %1 shares its address with another device: its values cannot be trusted.",
    "设备 %1 与另一台设备地址相同：其参数不可信。"};
inline constexpr TextPair kCompareLeftOut{
    "Not compared: device and preset names, noise gate attack and release, the inputs' pass filters.",
    "不比较：设备名和预设名、噪声门启动与释放时间、输入的高低通滤波。"};
inline constexpr TextPair kCompareFileHeld{
    "%1 holds %2 values beyond what a write carries: every value is compared as a write leaves it.",
    "%1 中有 %2 个值超出写入可携带的范围：所有值均按写入后的值比较。"};
inline constexpr TextPair kCompareFileUnreadable{"Cannot read %1: %2", "无法读取 %1：%2"};
inline constexpr TextPair kCompareTakeFirst{"Take A", "取 A"};
inline constexpr TextPair kCompareTakeSecond{"Take B", "取 B"};
inline constexpr TextPair kCompareTakeTip{"Set the other side's parameter to this side's value (as an edit)",
                                          "把另一边的此参数设为这一边的值（如同编辑）"};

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
// The dialogs' texts (their language flag picks them).
const std::vector<ControlText>& SettingDialogTexts();
const std::vector<ControlText>& CopyDialogTexts();
const std::vector<ControlText>& SceneDialogTexts();
const std::vector<ControlText>& DebugDialogTexts();
const std::vector<ControlText>& CompareDialogTexts();
// The same for each device node of the tree: stems that take "_" and the
// device's address minus one.
const std::vector<ControlText>& DeviceNodeTexts();

}  // namespace velmora
