/*
 * Parses and runs the text commands of the emulator's control channel against a Line of devices.
 * ExecuteControl cuts off a # comment and splits the rest into words. It answers status, quit and
 * help itself. For any other verb it resolves a device number or "all", then applies the verb to
 * each target, using ApplyFaultSetting for verbs that take a value. Status writes one line per
 * device with its faults, quoting the name through QuotedName. Each reply carries an ok flag, its
 * text and whether the channel should close.
 */
#include "sim/control_commands.h"

#include <charconv>
#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

namespace velmora::sim {

namespace {
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  // Splits on whitespace, so runs of spaces or tabs never give empty words.
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool ParseDouble(const std::string& text, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(text, &used);
    // Trailing text is rejected: "0.5x" reads 0.5, but only 3 of its 4 characters are used, so the
    // result is false. The exceptions stod throws for non-numbers and out-of-range values also
    // become false.
    return used == text.size();
  } catch (...) {
    return false;
  }
}

bool ParseInt(std::string_view text, long long& out) {
  int base = 10;
  // Only "0x" followed by at least one more character switches to base 16, so "0x1F" gives 31.
  // "0x" alone stays base 10 and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  // Both checks are needed, because from_chars stops at the first non-digit without an error;
  // "12ab" would otherwise read as 12.
  return ec == std::errc{} && end == text.data() + text.size();
}

// A name as the status line shows it: between quotes, on that one line, with
// every byte that is no printable ASCII (a line break, an escape sequence, a
// byte of the device's code page), a quote or a backslash written as \xHH.
std::string QuotedName(const std::string& name) {
  std::string text = "\"";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // For example, a line break becomes the four characters \x0A and a quote becomes \x22, so a
    // name can neither end the line nor close the quotes.
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      char hex[8];
      // `hex` has eight bytes, and "\x" plus two digits plus the terminator needs five.
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    } else {
      text.push_back(c);
    }
  }
  return text + "\"";
}

std::string Status(Line& line) {
  std::string text;
  char row[256];
  for (auto& d : line.devices()) {
    const Faults& f = d->faults();
    auto list = [](const std::set<std::uint8_t>& opcodes) {
      std::string text;
      for (std::uint8_t op : opcodes) {
        char hex[8];
        // Opcodes come out of the set in ascending order, separated by commas without spaces: {1,
        // 0x2A} gives "0x01,0x2A".
        std::snprintf(hex, sizeof hex, "%s0x%02X", text.empty() ? "" : ",", op);
        text += hex;
      }
      return text;
    };
    const std::string muted = list(f.muted_opcodes);
    const std::string ignored = f.ignored_opcodes.empty() ? "" : " ignored=" + list(f.ignored_opcodes);
    // The name and the opcode lists may be long: only the fixed fields go
    // through the buffer, so that no line is cut.
    std::snprintf(row, sizeof row, "%d address=%d name=", d->number(), d->address());
    text += row;
    text += QuotedName(d->name());
    // Latency and jitter are kept in microseconds and shown in milliseconds with one decimal, so
    // 3000 shows as 3.0ms.
    std::snprintf(row, sizeof row, " io=%dx%d latency=%.1fms%s drop=%.2f corrupt=%.2f jitter=%.1fms muted=",
                  d->inputs(), d->outputs(), static_cast<double>(d->latency()) / kMillis,
                  f.unplugged ? " unplugged" : "", f.drop, f.corrupt, static_cast<double>(f.jitter) / kMillis);
    text += row;
    // An empty muted list shows as "-", while an empty ignored list leaves out its whole field.
    text += muted.empty() ? "-" : muted;
    text += ignored;
    std::snprintf(row, sizeof row, " preset=%d%s\n", d->store().current_preset(),
                  d->receiving_upload() ? " receiving-upload" : "");
    text += row;
  }
  return text;
}
}  // namespace

std::string ApplyFaultSetting(Device& device, std::string_view name, std::string_view value_text) {
  Faults& f = device.faults();
  const std::string value(value_text);
  double number = 0;
  long long integer = 0;
  // Every branch validates before it writes, so a bad value leaves the faults unchanged and
  // returns a message. An empty return means the setting was applied.
  if (name == "drop" || name == "corrupt") {
    if (!ParseDouble(value, number) || number < 0 || number > 1)
      return std::string(name) + " takes a share between 0 and 1, not \"" + value + "\"";
    (name == "drop" ? f.drop : f.corrupt) = number;
  } else if (name == "jitter" || name == "latency") {
    if (!ParseDouble(value, number) || number < 0 || number > 10000)
      return std::string(name) + " takes milliseconds (0..10000), not \"" + value + "\"";
    // Converts milliseconds to microseconds with truncation: 2.5 becomes 2500 and 0.0004 becomes
    // 0. The 10000 ms cap keeps the product well within Micros.
    const auto micros = static_cast<Micros>(number * kMillis);
    if (name == "jitter") f.jitter = micros; else device.set_latency(micros);
  } else if (name == "mute-opcode" || name == "unmute-opcode") {
    if (!ParseInt(value, integer) || integer < 0 || integer > 255)
      return std::string(name) + " takes an opcode 0..0xFF, not \"" + value + "\"";
    // Because these are sets, muting an opcode twice changes nothing, and unmuting one that is not
    // muted does nothing.
    if (name == "mute-opcode") f.muted_opcodes.insert(static_cast<std::uint8_t>(integer));
    else f.muted_opcodes.erase(static_cast<std::uint8_t>(integer));
  } else if (name == "ignore-opcode" || name == "unignore-opcode") {
    if (!ParseInt(value, integer) || integer < 0 || integer > 255)
      return std::string(name) + " takes an opcode 0..0xFF, not \"" + value + "\"";
    if (name == "ignore-opcode") f.ignored_opcodes.insert(static_cast<std::uint8_t>(integer));
    else f.ignored_opcodes.erase(static_cast<std::uint8_t>(integer));
  } else if (name == "unplugged") {
    // Any other value, including "0" or a typo, plugs the device back in rather than being
    // rejected.
    f.unplugged = value == "1" || value == "true" || value == "yes";
  } else {
    return "unknown fault \"" + std::string(name) + "\"";
  }
  return {};
}

ControlReply ExecuteControl(Line& line, std::string_view command) {
  const auto hash = command.find('#');
  // Everything from the first # on is dropped. A line that holds only a comment gives no words and
  // an empty successful reply.
  if (hash != std::string_view::npos) command = command.substr(0, hash);
  const std::vector<std::string> w = Words(command);
  if (w.empty()) return {true, "", false};
  const std::string& verb = w[0];
  if (verb == "status") return {true, Status(line), false};
  if (verb == "quit") return {true, "bye", true};
  if (verb == "help")
    return {true,
            "unplug N | plug N | drop N SHARE | corrupt N SHARE | jitter N MS | latency N MS | "
            "mute-opcode N OP | unmute-opcode N OP | ignore-opcode N OP | unignore-opcode N OP | "
            "clear N | status | quit",
            false};

  // unplug, plug and clear take only a device; every other verb needs a device and a value. An
  // unknown verb with three words therefore reaches ApplyFaultSetting and comes back as an unknown
  // fault.
  const bool takes_value = verb != "unplug" && verb != "plug" && verb != "clear";
  if (w.size() != (takes_value ? 3u : 2u))
    return {false, "\"" + verb + "\" needs " + (takes_value ? "a device and a value" : "a device"), false};

  std::vector<Device*> targets;
  long long n = 0;
  if (w[1] == "all") {
    for (auto& d : line.devices()) targets.push_back(d.get());
  } else if (ParseInt(w[1], n) && line.device(static_cast<int>(n))) {
    targets.push_back(line.device(static_cast<int>(n)));
  } else {
    return {false, "no device \"" + w[1] + "\" (1.." + std::to_string(line.device_count()) + " or all)", false};
  }

  // With "all", a bad value fails on the first device before anything is written, and returns at
  // once, so no device changes. clear resets every fault, including the muted and ignored sets, to
  // its default.
  for (Device* d : targets) {
    if (verb == "unplug") d->faults().unplugged = true;
    else if (verb == "plug") d->faults().unplugged = false;
    else if (verb == "clear") d->faults() = Faults{};
    else if (std::string why = ApplyFaultSetting(*d, verb, w[2]); !why.empty()) return {false, why, false};
  }
  return {true, "ok", false};
}

}  // namespace velmora::sim
