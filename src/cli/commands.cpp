// The command table: each command's usage, its options, an example and its
// exit statuses, for `velmora-cli --help` and `velmora-cli COMMAND --help`.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cli/cli_environment.h"
#include "cli/command.h"

namespace velmora::cli {

namespace {

// The options several commands share, in the order the help lists them.
const OptionHelp kPort{"--port P", "the line: a port name (ttyUSB0 means /dev/ttyUSB0), a path (/dev/serial/by-id/..., "
                                   "a pty) or tcp://HOST:PORT, rfc2217://HOST:PORT"};
// Like every OptionHelp here, this text is only printed by PrintUsage. Nothing in this file reads
// or checks an option's value, so a default or range stated in a meaning (115200, 201..600000,
// 0..1000) must be kept in step with the argument checks by hand. Editing a constant shared by
// several entries changes the help of each of them at once.
const OptionHelp kBaud{"--baud B", "the wire speed (default the skin's config_baud, 115200 as shipped)"};
// Every command that scans lists this: all entries except ports, send, monitor, upload and
// settings.
const OptionHelp kTime{"--time MS", "the scan time, 201..600000 ms (default the skin's config_scan_time, 5000)"};
// Lets a scan stop early: with --expect 3 the scan ends when the third device answers instead of
// after the full --time. With only two on the line it runs its whole time and the command goes on
// with those two. Restore, drift and update leave it out; restore's help says its scan stops at
// the backup's count, and drift's says each line is scanned its whole time.
const OptionHelp kExpect{"--expect N", "the devices on the line, 1..255: the scan ends as soon as N are found "
                                      "instead of running its whole time; a line with fewer says so and the "
                                      "command goes on with those found"};
// An address is a place in this run's scan, so the same number can name another device after a
// rescan; kDevice is the choice that names one device across runs. Read, write, dump, import,
// update and preset list both, while diff gives them its own repeatable texts.
const OptionHelp kAddress{"--address N", "the device by its place in this run's scan, 1..255"};
const OptionHelp kDevice{"--device D", "the device by its chip id (16 hex digits) or by its name as the console "
                                       "shows it, in any script (\"Stage left\"); the same device every run"};
// Fast mode has no switch of its own; --fast is named only as still accepted, so the help shows
// the one option that turns fast mode off.
const OptionHelp kDesignTiming{"--design-timing",
                       "every step on the design's ticks (fast mode is the default: each step as soon as its reply "
                       "is there, falling back for a device that misses replies; --fast is still accepted)"};
// Shared by write, copy and restore, the entries that run a write-all. Under this option restore's
// success detail ends in "not read back (--no-verify)", as this meaning says.
const OptionHelp kNoVerify{"--no-verify",
                           "no read-back after the write-all (by default the device is read back and what differs "
                           "rewritten once); the success then says \"not read back\""};
// The default depends on the mode: 1 ms between frames in fast mode, 50 ms under --design-timing,
// both within 0..1000.
const OptionHelp kGap{"--gap-ms MS", "the pause between frames, 0..1000 ms (fast 1, otherwise 50)"};

// Same option name as kPort, with a meaning for commands that take several lines. Only backup
// lists it; restore and drift give --port their own text because their lines default to the
// manifest's.
const OptionHelp kLines{"--port P", "a line (repeatable): every line is scanned once and worked in its own "
                                    "thread, with its own link engine and fast-mode fall-back"};
// Listed by backup, restore and drift, the three entries that work several lines.
const OptionHelp kSequential{"--sequential", "the lines one after another instead of in parallel"};

// Turns a braced list into the vector a Command holds, so one entry can mix the shared constants
// above with inline {option, meaning} pairs, in the order the help prints them. The strings the
// elements point to are literals and last for the whole program.
std::vector<OptionHelp> Options(std::initializer_list<OptionHelp> options) { return options; }

// The exit text of a command that scans and works one device; of the entries below only read uses
// it, and the others spell out their own. Each line is a status padded to five columns, then its
// meaning.
constexpr const char* kExitScanning =
    "0    done\n"
    "1    failed: the port did not open or went away, the device was not found or stopped answering\n"
    "2    bad arguments\n"
    "130  interrupted (Ctrl-C, SIGTERM)\n";

}  // namespace

// The table is a function-local static, built once on the first call and never changed afterwards.
// The Command pointers FindCommand hands out therefore stay valid until the program ends, and C++
// guarantees a single construction even when several threads make that first call at once. The
// order of entries is the order of the general usage listing.
const std::vector<Command>& Commands() {
  // Each entry gives, in order: name, usage after the name, one-line summary, the function to run,
  // its options, example lines and exit statuses. Example and exit texts are split at newlines. A
  // line that starts with spaces, such as the continuation of write's status 3 or restore's
  // "prints, tab-separated", keeps those spaces after the two-space indent PrintIndented adds, so
  // it stands deeper than its neighbours.
  static const std::vector<Command> commands = {
      {"ports", "[--port P]...", "list the serial ports present, in probe order (--port: only those named)",
       &RunPorts, Options({{"--port P", "look only at the ports named (repeatable)"}}),
       "velmora-cli ports",
       "0    listed (none found is said on stderr)\n2    bad arguments\n"},
      {"send", "--port P [--baud B] [--fill] HEX...",
       "send one frame and print the device's reply as hex, or \"no reply\"", &RunSend,
       Options({kPort, kBaud,
                {"--fill", "compute the length byte and the checksum (give a placeholder for the length)"},
                {"HEX...", "the frame's bytes as hexadecimal pairs, starting with A5"}}),
       "velmora-cli send --port ttyUSB0 --fill A5 00 F7 01 D0 00 00   # ReadStatus to device 1",
       "0    a reply came from the device and was printed\n"
       "1    no reply (nobody answered, twice), or the port did not open\n"
       "2    bad arguments\n"},
      {"monitor", "--port P [--baud B] [--hex | --decode [--device N] [--command NAME]]",
       "print what arrives on the line until interrupted", &RunMonitor,
       Options({kPort, kBaud, {"--hex", "bytes as hexadecimal pairs instead of text"},
                {"--decode", "a frame a line: time, direction, device, the command's name, made-up and garbled "
                             "replies marked, the bytes"},
                {"--device N", "with --decode: only the frames to and from address N (0: broadcasts)"},
                {"--command NAME", "with --decode: only this command's requests and replies (e.g. ReadInputGain)"}}),
       "velmora-cli monitor --port ttyUSB0 --decode --device 1",
       "0    interrupted after monitoring\n1    the port did not open\n2    bad arguments\n"},
      {"upload", "--port P [--baud B] --address N [--kind firmware|parameters] FILE",
       "send an image to one device with YMODEM and print its result code", &RunUpload,
       Options({kPort, kBaud, {"--address N", "the device's address, 1..255 (no scan is run)"},
                {"--kind K", "firmware (default) or parameters"},
                {"FILE", "the image, sent unchanged; a block the device refuses is sent again, up to 10 times"}}),
       "velmora-cli upload --port ttyUSB0 --address 1 --kind firmware image.bin",
       "0    sent, every block and the end acknowledged (\"result 0\")\n"
       "1    failed (\"result N\" says how), or the port or file did not open\n"
       "2    bad arguments\n"
       "130  cancelled by Ctrl-C or SIGTERM (\"result -8\"): stopped between two blocks, the device told with "
       "CAN CAN and the port left usable; the device holds no new image (firmware: it stays in its boot loader)\n"},
      {"scan", "--port P [--baud B] [--time MS] [--expect N] [--json]",
       "find the devices on the line: address, chip id, name, inputs x outputs", &RunScan,
       Options({kPort, kBaud, kTime, kExpect,
                {"--json", "one JSON document: {\"devices\":[{\"address\",\"chip_id\",\"name\",\"inputs\",\"outputs\"}]}"}}),
       "velmora-cli scan --port ttyUSB0 --time 3000\n"
       "velmora-cli scan --port ttyUSB0 --json | jq -r '.devices[].name'",
       "0    scanned (no device found is not a failure: the list is empty)\n"
       "1    the port did not open\n2    bad arguments\n130  interrupted\n"},
      {"read", "--port P [--baud B] [--time MS] [--expect N] [--design-timing] [--gap-ms MS] --address N|--device D --out FILE.ini [--json]",
       "scan, read one device's whole parameter set and save it as a parameter file", &RunRead,
       Options({kPort, kBaud, kTime, kExpect, kAddress, kDevice, kDesignTiming, kGap,
                {"--out FILE.ini", "the parameter file, written only once the whole device has been read"},
                {"--json", "a summary on stdout: {\"device\",\"file\",\"seconds\",\"current_preset\"}"}}),
       "velmora-cli read --port ttyUSB0 --device \"Stage left\" --out stage.ini",
       kExitScanning},
      {"write",
       "--port P [--baud B] [--time MS] [--expect N] [--design-timing] [--gap-ms MS] --address N|--device D [--force] [--no-verify] [--json] FILE.ini",
       "check a parameter file, scan, write it all to one device and read it back, rewriting what differs once",
       &RunWrite,
       Options({kPort, kBaud, kTime, kExpect, kAddress, kDevice, kDesignTiming, kGap,
                {"--force", "write even when the file's channels differ from the device's or it lacks parameters"},
                kNoVerify,
                {"--json", "the verify report as one JSON document: {\"device\",\"verified\",\"differences\"}"},
                {"FILE.ini", "the parameter file"}}),
       "velmora-cli write --port ttyUSB0 --device \"Stage left\" stage.ini",
       "0    written and read back: the device holds every parameter written (with --no-verify: written, not read back)\n"
       "1    failed: port, device, file, a write that did not finish, a difference still there after one rewrite\n"
       "2    bad arguments\n"
       "3    refused before anything was sent: the file does not fit the device, lacks parameters or holds values\n"
       "     that are no whole numbers or sections it should not (give --force)\n"
       "130  interrupted (the device holds a mix of old and new values)\n"},
      {"meters", "--port P [--baud B] [--time MS] [--expect N] [--design-timing] [--gap-ms MS] [--count K] [--json]",
       "scan, then print every device's online state and levels (dBv) each round", &RunMeters,
       Options({kPort, kBaud, kTime, kExpect, kDesignTiming, kGap,
                {"--count K", "stop after K rounds (default: until interrupted)"},
                {"--json", "one JSON document per round and line: {\"round\",\"devices\":[{...,\"online\","
                           "\"inputs_dbv\",\"outputs_dbv\"}]}, levels null when offline"}}),
       "velmora-cli meters --port ttyUSB0 --count 10\n"
       "  prints, tab-separated: ROUND ADDRESS NAME online|offline INPUTS OUTPUTS, then one level in dBv per\n"
       "  input and output; an offline device's level fields are empty",
       "0    polled the rounds asked for\n"
       "1    the port did not open, or no device was found\n2    bad arguments\n130  interrupted\n"},
      {"dump", "--port P [--time MS] [--expect N] --address N|--device D [--blocks K] --out FILE.bin",
       "scan, read one device's effects image and save it (\".bin\" is added when missing)", &RunDump,
       Options({kPort, kTime, kExpect, kAddress, kDevice, {"--blocks K", "blocks to read, 1..65536 (default the skin's config_effects)"},
                {"--out FILE.bin", "the image, written only once every block has arrived"}}),
       "velmora-cli dump --port ttyUSB0 --address 1 --out effects",
       "0    dumped\n1    failed: port, device, a block that did not arrive, the file\n2    bad arguments\n"
       "3    refused: config_effects below 1\n130  interrupted (no file written)\n"},
      {"import", "--port P [--time MS] [--expect N] --address N|--device D FILE",
       "scan, then send a parameter image to one device with YMODEM", &RunImport,
       Options({kPort, kTime, kExpect, kAddress, kDevice, {"FILE", "the parameter image, sent unchanged"}}),
       "velmora-cli import --port ttyUSB0 --address 1 effects.bin",
       "0    \"Import Parameter Success\"\n1    failed: port, device, file, the upload\n2    bad arguments\n"
       "130  interrupted: during the scan nothing was sent; during the upload it is cancelled safely (\"Import "
       "cancelled\", the device told with CAN CAN)\n"},
      {"update", "--port P [--time MS] --device D|--address N FILE",
       "scan, check that the chosen device is the only one on the line, send it firmware", &RunUpdate,
       Options({kPort, kTime, kAddress, kDevice, {"FILE", "the firmware image, sent unchanged"}}),
       "velmora-cli update --port ttyUSB0 --device 0123456789ABCDEF fw.bin",
       "0    \"Update Success\"\n1    failed: port, file, the upload (\"Update Fail\")\n2    bad arguments\n"
       "3    refused: more than one device online, or not the one named\n"
       "130  interrupted: during the scan nothing was sent; during the upload it is cancelled safely (\"Update "
       "cancelled\", the device told with CAN CAN; it stays in its boot loader until firmware is sent whole)\n"},
      {"preset",
       "list|recall SLOT|store SLOT|rename SLOT NAME --port P [--time MS] [--expect N] [--design-timing] [--gap-ms MS] "
       "--address N|--device D [--json]",
       "list the 17 presets, recall one (and read the device back), store or rename one", &RunPreset,
       Options({kPort, kTime, kExpect, kAddress, kDevice, kDesignTiming, kGap,
                {"SLOT", "0..16 (recalling 0 restores the factory set-up)"},
                {"NAME", "fewer than 20 characters (counted in the devices' code page)"},
                {"--json", "preset list as one JSON document: {\"device\",\"current_preset\",\"presets\":[{\"slot\",\"name\"}]}"}}),
       "velmora-cli preset list --port ttyUSB0 --device \"Stage left\"\n"
       "velmora-cli preset recall 3 --port ttyUSB0 --address 1",
       "0    done\n1    failed: port, device, the read-back\n2    bad arguments\n"
       "3    refused: a name too long or with characters the code page cannot carry\n130  interrupted\n"},
      {"copy", "--port P [--time MS] [--expect N] [--design-timing] [--gap-ms MS] [--no-verify] --from A --to B[,C...]",
       "scan, read the source and destinations, copy the processing parameters to each destination", &RunCopy,
       Options({kPort, kTime, kExpect, kDesignTiming, kGap, kNoVerify,
                {"--from A", "the source: an address, a chip id or a name"},
                {"--to B[,C...]", "the destinations, the same way, separated by commas"}}),
       "velmora-cli copy --port ttyUSB0 --from \"Stage left\" --to 2,\"Fill\"",
       "0    every destination named was copied to\n"
       "1    failed: port, a read or write, or a destination named that was not found or not written\n"
       "2    bad arguments\n"
       "3    refused: \"Invalid Source\", \"Have None valid Target\"\n"
       "130  interrupted\n"},
      {"backup",
       "--port P [--port P2...] [--baud B] [--time MS] [--expect N] [--design-timing] [--gap-ms MS] [--sequential] --out DIR [--json]",
       "scan each line once, read every device into DIR (a parameter file each) and write DIR/manifest.json",
       &RunBackup,
       Options({kLines, kBaud, kTime, kExpect, kDesignTiming, kGap, kSequential,
                {"--out DIR", "the backup folder (made if missing); one that holds a manifest already keeps its "
                              "backup and the new one goes into DIR/YYYYMMDDTHHMMSSZ"},
                {"--json", "a summary on stdout: {\"folder\",\"ok\",\"seconds\",\"manifest\"}"}}),
       "velmora-cli backup --port ttyUSB0 --port tcp://10.0.0.7:4001 --out /srv/venue/backup",
       "0    every device found was read and saved\n"
       "1    failed: a line that did not open or scan, found no device, or lost it; a device not read or "
       "saved (the others are saved and in the manifest)\n"
       "2    bad arguments\n"
       "130  interrupted (the files already saved stay; no manifest is written)\n"},
      {"restore",
       "DIR [--device D...] [--port P...] [--baud B] [--time MS] [--design-timing] [--gap-ms MS] [--sequential] "
       "[--no-verify] [--json]",
       "scan the backup's lines once each, write every device found the file of its chip id, read it back",
       &RunRestore,
       Options({{"DIR", "a backup folder (one with manifest.json); a line's scan ends once it has found as many "
                       "devices as the backup did there"},
                {"--device D", "only this device: a chip id or a name (repeatable; default every device)"},
                {"--port P", "the lines (repeatable; default the lines the manifest names)"}, kBaud, kTime,
                kDesignTiming, kGap, kSequential, kNoVerify,
                {"--json", "one JSON document: {\"folder\",\"ok\",\"failed_lines\",\"devices\":[{\"line\","
                           "\"address\",\"chip_id\",\"name\",\"status\",\"detail\"}]}"}}),
       "velmora-cli restore /srv/venue/backup\n"
       "velmora-cli restore /srv/venue/backup --device \"Stage left\" --port tcp://10.0.0.7:4001\n"
       "  prints, tab-separated: STATUS LINE ADDRESS CHIPID NAME DETAIL, STATUS one of restored, failed,\n"
       "  refused, not in the backup (listed only), not on the lines",
       "0    every device of the backup (or each named) was found, written and read back\n"
       "1    failed: the manifest, a line, a write, a read-back that differs, a device of the backup on no line, "
       "a file changed since the backup\n"
       "2    bad arguments\n"
       "3    refused: only files that do not fit their device (channels, missing parameters); nothing written to "
       "those\n"
       "130  interrupted (the device being written holds a mix of old and new values)\n"},
      {"drift",
       "DIR [--device D...] [--port P...] [--baud B] [--time MS] [--design-timing] [--gap-ms MS] [--sequential] "
       "[--json]",
       "read every device of a backup again and list what differs from its file, by device, page and channel",
       &RunDrift,
       Options({{"DIR", "a backup folder (one with manifest.json); each line is scanned its whole time, so that a "
                       "device added since the backup is found"},
                {"--device D", "only this device: a chip id or a name (repeatable; default every device)"},
                {"--port P", "the lines (repeatable; default the lines the manifest names)"}, kBaud, kTime,
                kDesignTiming, kGap, kSequential,
                {"--json", "as restore's, each device that differs with \"differences\":[{\"page\",\"channel\","
                           "\"index\",\"text\",\"file\",\"device\"}]"}}),
       "velmora-cli drift /srv/venue/backup || mail -s \"venue settings changed\" tech@example.org\n"
       "  prints STATUS LINE ADDRESS CHIPID NAME DETAIL (same, differs, failed, not in the backup, not on the\n"
       "  lines), each difference below its device: [PAGE] then what differs, the file's value and the device's",
       "0    every device of the backup was found and holds what its file says\n"
       "1    something differs: a parameter, a device missing or new on a line, or one that could not be read\n"
       "2    bad arguments\n"
       "130  interrupted\n"},
      {"batch", "--port P [--baud B] [--time MS] [--expect N] [--keep-going] [SCRIPT|-]",
       "scan the line once, then run the script's device commands on what it found, one command a line",
       &RunBatch,
       Options({kPort, kBaud, kTime, kExpect,
                {"--keep-going", "run every command even after one fails (the status is the first failure's)"},
                {"SCRIPT", "one command a line without \"velmora-cli\" and without --port, --baud, --time, "
                           "--expect (the batch's; without --expect the scan ends once the highest --address "
                           "the script names is found, unless a line names a device otherwise or needs the "
                           "whole line: scan, meters, update); words split as the shell splits them, '#' comments; - or none: "
                           "standard input. Commands: scan (lists the batch's scan), read, write, meters, dump, "
                           "import, update, preset, copy, each with its own options"}}),
       "printf '%s\\n' 'read --device \"Stage left\" --out stage.ini' 'preset recall 2 --device Fill' |\n"
       "  velmora-cli batch --port ttyUSB0",
       "0    every command succeeded\n"
       "1    the port did not open, the script could not be read, or the first command that failed did with 1\n"
       "2    bad arguments, or a script line that is no command that scans (nothing is sent)\n"
       "N    otherwise the status of the first command that failed (see its --help)\n"
       "130  interrupted\n"},
      {"diff", "[--port P [--time MS] [--expect N] [--design-timing] [--gap-ms MS] --device D|--address N]... [--json] [A.ini] [B.ini]",
       "compare two parameter sets (files, or devices read whole) and list what differs by page and channel",
       &RunDiff,
       Options({kPort, kTime, kExpect, kDesignTiming, kGap,
                {"--device D", "a device as a side (repeatable): its chip id or name; read whole before the comparison"},
                {"--address N", "a device as a side by its place in this run's scan, 1..255 (repeatable)"},
                {"A.ini B.ini", "parameter files as sides; the devices named come first, then the files, in order"},
                {"--json", "one JSON document: {\"a\",\"b\",\"same\",\"same_channels\",\"count\",\"differences\":"
                           "[{\"page\",\"parameter\",\"channel\",\"index\",\"text\",\"a\",\"b\"}]}"}}),
       "velmora-cli diff stage.ini stage-edited.ini\n"
       "velmora-cli diff --port ttyUSB0 --device \"Stage left\" stage.ini\n"
       "velmora-cli diff --port ttyUSB0 --address 1 --address 2 --json | jq .count",
       "0    the same: no difference and the same channel counts\n"
       "1    they differ (each difference on stdout, one line each), or their channel counts do\n"
       "2    bad arguments, or trouble: a file that cannot be read, the port, a device not found or not read\n"
       "130  interrupted\n"},
      {"settings", "[--skin DIR|ZIP] [--settings-folder DIR]",
       "print the program settings the console reads from its skin and Setting.ini", &RunSettings,
       Options({{"--skin DIR|ZIP", "the skin to read (default the skin.zip beside the program)"},
                {"--settings-folder DIR", "the folder of Setting.ini"}}),
       "velmora-cli settings",
       "0    printed\n1    the skin or its layout could not be read\n2    bad arguments\n"},
  };
  // A reference into the static table, which callers may keep for as long as the program runs.
  return commands;
}

// Exact, case-sensitive match by a linear search of the table; returns null for an unknown name.
// Each command looks itself up by its own literal name. Renaming an entry without changing that
// literal would give the command a null self, and its usage errors would then print the whole
// command list instead of its own line.
const Command* FindCommand(const std::string& name) {
  for (const Command& c : Commands())
    if (name == c.name) return &c;
  // No match; UsageError and PrintUsage both treat null as "all commands".
  return nullptr;
}

namespace {

// Each line of `text` after `indent`.
void PrintIndented(std::FILE* out, const char* indent, const char* text) {
  // Walks the text one line at a time until its terminating zero. "0 done\n1 failed\n" prints two
  // indented lines, and the final newline adds no empty third one. Text without a final newline
  // still has its last line printed, and an empty text prints nothing.
  while (*text) {
    const char* end = std::strchr(text, '\n');
    // With no further newline, the line runs to the end of the text.
    const std::size_t length = end ? static_cast<std::size_t>(end - text) : std::strlen(text);
    // %.*s prints exactly length characters of text without copying the line out; the precision
    // must be an int, hence the cast.
    std::fprintf(out, "%s%.*s\n", indent, static_cast<int>(length), text);
    // Steps past the newline as well, or onto the terminating zero after the last line, which ends
    // the loop.
    text += length + (end ? 1 : 0);
  }
}

}  // namespace

namespace {
// The short form printed after a usage error: the usage line, the summary and where the full help
// is. An error is followed by three lines instead of the whole option list.
void PrintShortUsage(std::FILE* out, const Command* command) {
  std::fprintf(out, "usage: velmora-cli %s %s\n  %s\n(velmora-cli %s --help: its options, an example, its exit "
               "status)\n", command->name, command->usage, command->summary, command->name);
}
}  // namespace

// Full help. For one command it prints the usage and summary, then the option, example and exit
// sections, each after an empty line. For a null command it prints every command and the notes
// they all share.
void PrintUsage(std::FILE* out, const Command* command) {
  if (command) {
    std::fprintf(out, "usage: velmora-cli %s %s\n  %s\n", command->name, command->usage, command->summary);
    // Every entry in the table has at least one option, so this section only drops out for an
    // entry added without any.
    if (!command->options.empty()) {
      std::fprintf(out, "\noptions:\n");
      // %-26s pads the option on the right to 26 characters so the meanings start in one column. A
      // longer option is not cut; it pushes its meaning further right. "--design-timing" (15
      // characters) gets 11 spaces, and "--port P" gets 18.
      for (const OptionHelp& o : command->options) std::fprintf(out, "  %-26s %s\n", o.option, o.meaning);
    }
    std::fprintf(out, "\nexample:\n");
    PrintIndented(out, "  ", command->example);
    std::fprintf(out, "\nexit status:\n");
    PrintIndented(out, "  ", command->exits);
    return;
  }
  // The general form: each command's name and usage, with its summary on the next line indented
  // six spaces, in table order.
  std::fprintf(out, "usage: velmora-cli COMMAND [OPTIONS]\n       velmora-cli COMMAND --help\n\ncommands:\n");
  for (const Command& c : Commands()) std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
  // Notes that hold across commands: port names, the two ways to pick a device, the shared exit
  // statuses, fast mode and the read-back after a write-all. Each command's own --help lists its
  // exact exit statuses.
  std::fprintf(out,
               "\nP is a port name (ttyUSB0) or a path (/dev/serial/by-id/..., a pty); "
               "B defaults to 115200.\n"
               "Devices: --address N as the scan numbered them, or --device CHIPID|NAME "
               "(\"0123456789ABCDEF\" or \"Stage left\"), which names the same device every run.\n"
               "Exit status: 0 done, 1 failed (port, device, file; a named device not done), 2 bad arguments, "
               "3 refused by a check (nothing sent), 130 interrupted. Each command's --help lists its own.\n"
               "Fast mode is the default: the same frames, each step as soon as its reply is there "
               "(a device that misses replies falls back to design timing); --design-timing: every "
               "step on the design's ticks; --gap-ms: the pause between frames (fast 1, otherwise 50).\n"
               "A write-all (write, copy) is read back and what differs rewritten once; --no-verify "
               "skips that and the success says \"not read back\".\n");
}

// The error, when there is one, is printed first as "velmora-cli: ...", then the short usage of
// the command, or the full list for a null command. Both go to stderr, leaving stdout to a
// command's results. Always returns kExitUsage (2), so callers can write return UsageError(...).
int UsageError(const Command* command, const std::string& error) {
  if (!error.empty()) std::fprintf(Err(), "velmora-cli: %s\n", error.c_str());
  if (command) PrintShortUsage(Err(), command);
  else PrintUsage(Err(), nullptr);
  return kExitUsage;
}

}  // namespace velmora::cli
