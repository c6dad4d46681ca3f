#pragma once
// The --json forms of what the commands report, one JSON document each (the
// meters one line per round): device names decoded from the devices' code
// page, levels in dBv, every device with the same fields whatever its state.

#include <string>
#include <vector>

#include "model/device_list.h"
#include "model/program_settings.h"
#include "model/record_comparison.h"

namespace velmora::cli {

// {"address":1,"chip_id":"01 23 ...","name":"Stage left","inputs":8,"outputs":8}
std::string DeviceJson(const DeviceRecord& device, const std::string& code_page);

// {"devices":[DeviceJson...]}
std::string ScanJson(const DeviceList& devices, const std::string& code_page);

// {"device":...,"file":"stage.ini","seconds":3.2,"current_preset":2}
// (current_preset null when the device runs none)
std::string ReadSummaryJson(const DeviceRecord& device, const std::string& code_page, const std::string& file,
                            double seconds);

// {"round":1,"devices":[{...DeviceJson,"online":true,"inputs_dbv":[-96.0],"outputs_dbv":[-3.5]}]};
// an offline device's levels are null.
std::string MetersRoundJson(int round, const DeviceList& devices, const std::vector<bool>& online,
                            const ProgramSettings& settings);

// {"device":...,"current_preset":3,"presets":[{"slot":0,"name":"Factory"},...]}
std::string PresetListJson(const DeviceRecord& device, const std::string& code_page);

// {"device":...,"verified":false,"differences":[{"channel":"OUT 1","index":0,
//  "text":"OUT 1 limiter switch: console on, device off","console":1,"device":0}]}
// ("console" and "device" in the units the record keeps).
std::string VerifyJson(const DeviceRecord& device, const std::string& code_page,
                       const std::vector<ParameterDifference>& differences);

}  // namespace velmora::cli
