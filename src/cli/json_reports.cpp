/*
 * Builds the --json reports from DeviceRecord fields with the JsonObject and JsonArray builder.
 * DeviceObject produces the common device fields, and every report embeds them: as finished text
 * through DeviceJson, or extended in place for the meter rounds. Names are decoded from the code
 * page before JsonString escapes them, and presets outside the slot range are written as null.
 */
#include "cli/json_reports.h"

#include "cli/json_text.h"
#include "model/wire_text.h"
#include "protocol/meter_poll.h"

namespace velmora::cli {

namespace {

// Levels keep one decimal: -3.46 dB is written as -3.5.
constexpr int kLevelDecimals = 1;

JsonObject DeviceObject(const DeviceRecord& d, const std::string& code_page) {
  JsonObject object;
  object.Add("address", JsonInt(d.address))
      .Add("chip_id", JsonString(d.ChipIdText()))
      .Add("name", JsonString(DecodeWireText(d.name, code_page)))
      .Add("inputs", JsonInt(d.channel_count[0]))
      .Add("outputs", JsonInt(d.channel_count[1]));
  return object;
}

// Only values from 0 to kPresetSlots-1 are written; -1 or any other out-of-range value becomes
// null.
std::string CurrentPreset(const DeviceRecord& d) {
  return d.current_preset >= 0 && d.current_preset < static_cast<int>(kPresetSlots) ? JsonInt(d.current_preset)
                                                                                     : std::string(kJsonNull);
}

}  // namespace

std::string DeviceJson(const DeviceRecord& device, const std::string& code_page) {
  return DeviceObject(device, code_page).Text();
}

// An empty list gives {"devices":[]}.
std::string ScanJson(const DeviceList& devices, const std::string& code_page) {
  JsonArray list;
  for (const DeviceRecord& d : devices) list.Add(DeviceJson(d, code_page));
  return JsonObject().Add("devices", list.Text()).Text();
}

std::string ReadSummaryJson(const DeviceRecord& device, const std::string& code_page, const std::string& file,
                            double seconds) {
  return JsonObject()
      .Add("device", DeviceJson(device, code_page))
      .Add("file", JsonString(file))
      .Add("seconds", JsonFixed(seconds, 1))
      .Add("current_preset", CurrentPreset(device))
      .Text();
}

// Online state is looked up by list position. If the online vector is shorter than the list, the
// remaining devices count as offline.
std::string MetersRoundJson(int round, const DeviceList& devices, const std::vector<bool>& online,
                            const ProgramSettings& settings) {
  JsonArray list;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const DeviceRecord& d = devices[i];
    const bool on = i < online.size() && online[i];
    JsonObject device = DeviceObject(d, settings.config_code_page);
    device.Add("online", JsonBool(on));
    for (int side : {kSideInput, kSideOutput}) {
      std::string levels(kJsonNull);
      // An offline device gets null for both level arrays rather than its last stored energy
      // values.
      if (on) {
        JsonArray values;
        // Levels are read from energy, indexed by side and then channel, and converted through
        // MeterLevelDb with the settings.
        for (std::size_t c = 0; c < ChannelsInTables(d, side); ++c)
          values.Add(JsonFixed(protocol::MeterLevelDb(d.energy[static_cast<std::size_t>(side)][c], settings),
                               kLevelDecimals));
        levels = values.Text();
      }
      device.Add(side == kSideInput ? "inputs_dbv" : "outputs_dbv", levels);
    }
    list.Add(device.Text());
  }
  return JsonObject().Add("round", JsonInt(round)).Add("devices", list.Text()).Text();
}

std::string PresetListJson(const DeviceRecord& device, const std::string& code_page) {
  JsonArray presets;
  // Every slot from 0 to kPresetSlots-1 is listed, in order.
  for (int s = 0; s < static_cast<int>(kPresetSlots); ++s)
    presets.Add(JsonObject()
                    .Add("slot", JsonInt(s))
                    .Add("name", JsonString(DecodeWireText(device.PresetName(s), code_page)))
                    .Text());
  return JsonObject()
      .Add("device", DeviceJson(device, code_page))
      .Add("current_preset", CurrentPreset(device))
      .Add("presets", presets.Text())
      .Text();
}

std::string VerifyJson(const DeviceRecord& device, const std::string& code_page,
                       const std::vector<ParameterDifference>& differences) {
  JsonArray list;
  for (const ParameterDifference& d : differences)
    list.Add(JsonObject()
                 .Add("channel", JsonString(ChannelName(d.side, d.channel)))
                 .Add("index", JsonInt(d.index))
                 .Add("text", JsonString(DifferenceText(d, 1)))
                 .Add("console", JsonInt(d.first))
                 .Add("device", JsonInt(d.second))
                 .Text());
  // verified is true exactly when no differences were passed in; "console" and "device" are the
  // difference's first and second values.
  return JsonObject()
      .Add("device", DeviceJson(device, code_page))
      .Add("verified", JsonBool(differences.empty()))
      .Add("differences", list.Text())
      .Text();
}

}  // namespace velmora::cli
