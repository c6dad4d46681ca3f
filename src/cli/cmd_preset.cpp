// velmora-cli preset: the presets of one device, as the presets dialog has
// them: list the 17 names, recall a slot (then read the device back), store
// the current set-up into a slot, rename a slot.
#include <cstdio>
#include <string>

#include "cli/cli_environment.h"
#include "cli/cli_settings.h"
#include "cli/command.h"
#include "cli/flow_command.h"
#include "cli/json_reports.h"
#include "cli/terminal_text.h"
#include "model/preset_names.h"
#include "model/wire_text.h"
#include "protocol/preset_commands.h"

namespace velmora::cli {

namespace {

std::optional<int> Slot(const std::vector<std::string>& words, std::string& error) {
  if (words.size() < 2) {
    error = words[0] + " needs a SLOT, 0..16";
    return std::nullopt;
  }
  const auto slot = ParseNumber(words[1], 0, static_cast<long>(kPresetSlots) - 1);
  if (!slot) error = "a preset SLOT is 0..16, not '" + words[1] + "'";
  return slot ? std::optional<int>(static_cast<int>(*slot)) : std::nullopt;
}

}  // namespace

int RunPreset(int argc, char** argv) {
  using namespace protocol;
  const Command* self = FindCommand("preset");
  const ParseResult parsed = ParseArgs(argc, argv, 1, PacedScanOptions({{"address"}, {"json"}}));
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  const std::vector<std::string>& words = parsed.args.positionals;
  if (words.empty()) return UsageError(self, "say list, recall, store or rename");
  const std::string& action = words[0];
  const std::size_t wanted = action == "list" ? 1 : action == "rename" ? 3 : 2;
  if (action != "list" && action != "recall" && action != "store" && action != "rename")
    return UsageError(self, "unknown preset action '" + action + "'");
  std::string error;
  std::optional<int> slot;
  if (action != "list" && !(slot = Slot(words, error))) return UsageError(self, error);
  if (action != "list" && parsed.args.has("json")) return UsageError(self, "--json is for preset list");
  if (words.size() != wanted)
    return UsageError(self, action == "rename" ? "rename takes a SLOT and one NAME (quote a name with blanks)"
                                               : action + " takes " + (wanted == 1 ? "no more words" : "one SLOT"));
  const auto address = ReadAddress(parsed.args, error);
  if (!address) return UsageError(self, error);
  if (action == "store" && !PresetSlotStorable(*slot)) {
    std::fprintf(Err(), "velmora-cli: %s\n", PresetFactorySlotText(kLanguageEnglish).c_str());
    return kExitRefused;
  }
  if (action == "rename") {
    // Refused before the line is opened; the length counts in the devices' code
    // page, so seven Chinese characters (14 GBK bytes) fit as in the window.
    const std::string code_page = CliProgramSettings().config_code_page;
    const PresetNameCheck check = PresetNameToWire(words[2], code_page).check;
    if (check != PresetNameCheck::kAccepted) {
      const std::string why = check == PresetNameCheck::kTooLong
                                  ? PresetNameTooLongText(kLanguageEnglish)
                                  : PresetNameNotInCodePageText(kLanguageEnglish, code_page);
      std::fprintf(Err(), "velmora-cli: %s\n", why.c_str());
      return kExitRefused;
    }
  }

  int exit = kExitOk;
  auto line = OpenAndScan(self, parsed.args, exit);
  if (!line) return exit;
  FlowSession& session = *line->session;
  DeviceRecord* device = session.DeviceAt(*address);
  if (!device) return kExitFailed;
  Flows& flows = session.flows();

  if (action == "list") {
    StartPresetNamesRead(flows, *device);
    if (!session.WaitForSequence("Reading preset names...")) {
      std::fprintf(Err(), "Synchronize from device fail\n");
      return kExitFailed;
    }
    if (parsed.args.has("json")) {
      session.ReadCurrentPreset(*device);
      std::fprintf(Out(), "%s\n", PresetListJson(*device, flows.context().settings.config_code_page).c_str());
      return kExitOk;
    }
    for (int s = 0; s < static_cast<int>(kPresetSlots); ++s)
      std::fprintf(Out(), "%d\t%s\n", s,
                   ShownWireText(device->PresetName(s), flows.context().settings.config_code_page).c_str());
    return kExitOk;
  }
  if (action == "recall") {
    StartPresetRecall(flows, *device, *slot);
    const bool ok = session.WaitForSequence(PresetRecallTip(kLanguageEnglish));
    FinishPresetRecall(*device, *slot);
    if (!ok) {
      // The device took the recall; only the read-back failed.
      std::fprintf(Err(), "Synchronize from device fail\n");
      return kExitFailed;
    }
    // The device confirms nothing: its status tells whether it runs the slot now.
    StartPresetStatusCheck(flows, *device);
    session.WaitForSequence("Checking...");
    const PresetOutcome outcome = PresetRecallOutcome(flows, *slot, kLanguageEnglish);
    std::fprintf(Err(), "%s%s (device %u, %s; read back)\n", outcome.ok() ? "" : "velmora-cli: ",
                 EscapeControls(outcome.text).c_str(), device->address, session.Shown(*device).c_str());
    return outcome.ok() ? kExitOk : kExitFailed;
  }
  if (action == "store") {
    StartPresetStore(flows, *device, *slot);
    // The device confirms nothing: the statuses around the store show whether it heard it.
    session.WaitForSequence(PresetStoreTip(kLanguageEnglish));
    const PresetOutcome outcome = PresetStoreOutcome(flows, *slot, kLanguageEnglish);
    std::fprintf(Err(), "%s%s (device %u, %s)\n", outcome.answered ? "" : "velmora-cli: ", EscapeControls(outcome.text).c_str(),
                 device->address, session.Shown(*device).c_str());
    return outcome.answered ? kExitOk : kExitFailed;
  }
  const RenameResult renamed = RenamePreset(flows, *device, *slot, words[2]);
  if (renamed == RenameResult::kNotInCodePage) {
    std::fprintf(Err(), "velmora-cli: %s\n",
                 PresetNameNotInCodePageText(kLanguageEnglish, flows.context().settings.config_code_page).c_str());
    return kExitRefused;
  }
  if (renamed != RenameResult::kSent) {  // the bytes did not fit the field
    std::fprintf(Err(), "velmora-cli: %s\n", PresetNameTooLongText(kLanguageEnglish).c_str());
    return kExitRefused;
  }
  // A write is not answered: done once the frame has left the send queue.
  while (!line->uart->IsSendQueueEmpty()) session.Pause(20, "the name may or may not have been sent");
  // A write is not answered either: the slot's name read back is the proof.
  const std::string sent = device->PresetName(*slot);
  StartPresetNameCheck(flows, *device, *slot);
  session.WaitForSequence("Checking...");
  const PresetOutcome outcome = PresetRenameOutcome(flows, *device, *slot, sent, kLanguageEnglish);
  std::fprintf(Err(), "%s%s (device %u, %s)\n", outcome.ok() ? "" : "velmora-cli: ", EscapeControls(outcome.text).c_str(),
               device->address, session.Shown(*device).c_str());
  return outcome.ok() ? kExitOk : kExitFailed;
}

}  // namespace velmora::cli
