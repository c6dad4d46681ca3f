// The recovery folder of the offline devices: what SIGTERM or the end of the
// session would otherwise lose, kept without a question and offered back at
// the next start.
//
// The folder holds one parameter file a device ("device-N.ini") and an index,
// one line a device: its file, the file it belongs to (empty for a new one)
// and its name, separated by tabs. Only names of that form are read or removed,
// so that nothing else in the folder (or planted there) is touched.
#include "console/commands/offline_device_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "model/device_list.h"
#include "model/offline_devices.h"
#include "model/parameter_file.h"
#include "model/parameter_file_shape.h"
#include "model/texts.h"
#include "model/wire_text.h"
#include "platform/profile/file_write.h"
#include "console/commands/device_command_support.h"
#include "console/pages/device_tree.h"
#include "console/services/page_context.h"
#include "console/services/sync_display.h"

namespace velmora::console {

namespace {

constexpr char kIndexName[] = "index.txt";

struct KeptDevice {
  std::string file;  // device-N.ini
  std::string path;  // the file it belongs to, or empty
  std::string name;  // as shown (Unicode)
};

// "device-N.ini" with N a number, nothing else.
bool IsKeptFileName(const std::string& name) {
  constexpr std::string_view kPrefix = "device-", kSuffix = ".ini";
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.rfind(kPrefix, 0) != 0 ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return false;
  const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A field of the index holds no tab and no line break.
std::string Field(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

std::vector<KeptDevice> ReadIndex(const std::filesystem::path& folder) {
  std::vector<KeptDevice> kept;
  std::ifstream in(folder / kIndexName, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    KeptDevice device;
    if (!std::getline(fields, device.file, '\t')) continue;
    std::getline(fields, device.path, '\t');
    std::getline(fields, device.name);
    std::error_code error;
    if (!IsKeptFileName(device.file) || !std::filesystem::is_regular_file(folder / device.file, error)) continue;
    // A path that is not absolute was not written here: the device is then a new one.
    if (!device.path.empty() && !std::filesystem::path(device.path).is_absolute()) device.path.clear();
    kept.push_back(std::move(device));
  }
  return kept;
}

profile::Status WriteIndex(const std::filesystem::path& folder, const std::vector<KeptDevice>& kept) {
  std::string text;
  for (const KeptDevice& device : kept) text += device.file + "\t" + Field(device.path) + "\t" + Field(device.name) + "\n";
  return profile::WriteWholeFile(folder / kIndexName, text);
}

void RemoveKept(const std::filesystem::path& folder, const std::vector<KeptDevice>& kept) {
  std::error_code error;
  for (const KeptDevice& device : kept) std::filesystem::remove(folder / device.file, error);
  std::filesystem::remove(folder / kIndexName, error);
  std::filesystem::remove(folder, error);  // only when empty
}

}  // namespace

void OfflineDeviceCommands::DropKeptThisRun() {
  if (kept_this_run_.empty()) return;
  const std::filesystem::path folder = RecoveryFolder();
  std::vector<KeptDevice> kept = ReadIndex(folder);
  std::vector<KeptDevice> ours;
  std::erase_if(kept, [&](const KeptDevice& device) {
    const bool mine = std::find(kept_this_run_.begin(), kept_this_run_.end(), device.file) != kept_this_run_.end();
    if (mine) ours.push_back(device);
    return mine;
  });
  kept_this_run_.clear();
  std::error_code error;
  for (const KeptDevice& device : ours) std::filesystem::remove(folder / device.file, error);
  if (kept.empty()) RemoveKept(folder, {});
  else WriteIndex(folder, kept);
}

int OfflineDeviceCommands::KeepForRecovery() {
  DropKeptThisRun();
  const std::filesystem::path folder = RecoveryFolder();
  std::vector<KeptDevice> kept = ReadIndex(folder);
  int added = 0;
  int next = 1;
  for (const KeptDevice& device : kept) next = std::max(next, std::atoi(device.file.c_str() + 7) + 1);
  for (OfflineDevice& device : ctx_.OfflineDevices()) {
    if (!device.unsaved) continue;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Another program's parameters may be in there: for this user only.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    KeptDevice entry{"device-" + std::to_string(next++) + ".ini", device.path,
                     DecodeWireText(device.record.name, ctx_.Settings().config_code_page)};
    if (!WriteParameterFile(&device.record, folder / entry.file).ok) continue;
    kept_this_run_.push_back(entry.file);
    kept.push_back(std::move(entry));
    ++added;
  }
  if (added > 0) WriteIndex(folder, kept);
  return added;
}

void OfflineDeviceCommands::OfferRecovered() {
  const std::filesystem::path folder = RecoveryFolder();
  const std::vector<KeptDevice> kept = ReadIndex(folder);
  if (kept.empty()) return;
  std::string names;
  for (const KeptDevice& device : kept) names += (names.empty() ? "" : ", ") + device.name;
  enum Answer { kOpen, kDiscard, kLater };
  ui::Question question;
  question.text = Fill(ctx_.Text(texts::kRecoveryOffer), {names});
  question.caption = ctx_.Text(texts::kQuestion);
  question.answers = {ctx_.Text(texts::kAnswerOpen), ctx_.Text(texts::kAnswerDiscard), ctx_.Text(texts::kAnswerLater)};
  question.default_answer = kOpen;
  question.cancel_answer = kLater;  // Escape throws nothing away
  const int answer = ctx_.Ask(question);
  if (answer == kLater) return;
  if (answer == kOpen) {
    for (const KeptDevice& device : kept) {
      const std::filesystem::path file = folder / device.file;
      std::string error;
      const std::optional<ParameterFileShape> shape = ReadParameterFileShape(file, error);
      if (!shape || shape->inputs < 1 || shape->inputs > kChannels || shape->outputs < 1 ||
          shape->outputs > kChannels) {
        ShowTip(ctx_, Fill(ctx_.Text(texts::kRecoveryOpenFailed), {device.name, error}), ui::MB_ICONWARNING);
        continue;
      }
      const std::string record_name = EncodeWireText(device.name, ctx_.Settings().config_code_page)
                                          .value_or(std::string(kPlaceholderName));
      OfflineDevice recovered{DeviceRecord(0, std::nullopt, shape->inputs, shape->outputs, record_name), device.path};
      const ParameterFileRead read = ReadParameterFile(&recovered.record, file);
      if (!read.status.ok) {
        ShowTip(ctx_, Fill(ctx_.Text(texts::kRecoveryOpenFailed), {device.name, read.status.reason}), ui::MB_ICONWARNING);
        continue;
      }
      recovered.record.SetName(record_name);
      // Its changes are still not in its own file.
      recovered.unsaved = true;
      OfflineDevice& added = Add(std::move(recovered));
      tree_.ShowOfflineNode(added);
    }
  }
  RemoveKept(folder, kept);
}

}  // namespace velmora::console
