#include "protocol/fast_mode.h"

namespace velmora::protocol {

LinkTiming LinkTimingFor(const ProgramSettings& settings) {
  LinkTiming timing = settings.fast_mode ? LinkTiming::Fast() : LinkTiming::Design();
  if (settings.cycle_gap_ms >= 0) timing.gap_ms = settings.cycle_gap_ms;
  return timing;
}

std::string FastModeFallbackText(std::int32_t language, SequenceKind kind, const std::string& device_name) {
  const bool write = kind == SequenceKind::kWriteAll;
  if (language == 0)
    return "设备 " + device_name + " 在快速模式下未能及时应答：本次" + (write ? "写入" : "读取") +
           "的其余部分改用标准时序。如再次出现，请在设置中关闭快速模式。";
  return device_name + " missed replies in fast mode: the rest of this " + (write ? "write" : "read") +
         " runs at design timing. If this happens again, turn fast mode off in Set.";
}

}  // namespace velmora::protocol
