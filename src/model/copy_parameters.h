#pragma once
// The copy between devices: the processing parameters of one record handed to
// others, and the checks that come before any of it is sent.

#include <cstdint>
#include <string>
#include <vector>

#include "model/device_list.h"
#include "model/device_record.h"

namespace velmora {

// Copies from `source` into `destination`, for every channel below the larger
// of the two records' channel counts of its side (at most 8):
//   both sides:  gain, mute, delay, delay_enable, polarity and every band's
//                enable, frequency, gain, Q and type;
//   outputs:     compressor, limiter and both filters;
//   inputs:      noise gate.
// Everything else stays: the matrix, the input-side filters, the identity
// (address, chip id, name, channel and band counts), the preset names and
// current preset, the levels and the sync state. A record copied onto
// itself is left alone.
void CopyParameters(DeviceRecord& destination, const DeviceRecord& source);

enum class CopyRefusal {
  kNone,
  kNoDevice,             // the device list is empty
  kInvalidSource,        // no record has the source's address
  kNoValidTarget,        // no destination left once the source is taken out
  kSourceNotSynchronized,
};

struct CopyPlan {
  CopyRefusal refusal = CopyRefusal::kNone;
  // Addresses to write, ascending, each once, each with a record in the list.
  std::vector<std::uint32_t> destinations;
  // Destinations whose record was never read from the device. A write-all
  // sends the whole record, the members a copy leaves alone included, so such
  // a destination must be read first or its matrix would be overwritten with
  // the record's defaults.
  std::vector<std::uint32_t> unread_destinations;
};

// The refusals in the order the command checks them; addresses without a
// record are left out silently.
CopyPlan PlanCopy(const DeviceList& devices, std::uint32_t source,
                  const std::vector<std::uint32_t>& destinations);

// The message of a refusal ("Invalid Source"...), empty for kNone.
// `language` 1 English, 0 Chinese.
std::string CopyRefusalText(CopyRefusal refusal, std::int32_t language);

}  // namespace velmora
