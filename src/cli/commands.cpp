#include <cstdio>

#include "cli/command.h"

namespace velmora::cli {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"ports", "[--port P]...", "list the serial ports present, in probe order (--port: only those named)",
       &RunPorts},
      {"send", "--port P [--baud B] [--fill] HEX...",
       "send one frame and print the reply (--fill computes length and checksum)", &RunSend},
      {"monitor", "--port P [--baud B] [--hex]", "print what arrives on the line until interrupted",
       &RunMonitor},
      {"upload", "--port P [--baud B] --address N [--kind firmware|parameters] FILE",
       "send an image to one device with YMODEM and print its result code", &RunUpload},
      {"scan", "--port P [--baud B] [--time MS]",
       "find the devices on the line: address, chip id, name, inputs x outputs", &RunScan},
      {"read", "--port P [--baud B] [--time MS] [--design-timing] [--gap-ms MS] --address N|--device D --out FILE.ini",
       "scan, read one device's whole parameter set and save it as a parameter file", &RunRead},
      {"write", "--port P [--baud B] [--time MS] [--design-timing] [--gap-ms MS] --address N|--device D [--force] [--no-verify] FILE.ini",
       "check a parameter file, scan, write it all to one device and read it back, rewriting what "
       "differs once (--force: even when its channels differ from the device's or it lacks parameters "
       "the device has; --no-verify: no read-back, and the success says so)", &RunWrite},
      {"meters", "--port P [--baud B] [--time MS] [--design-timing] [--gap-ms MS] [--count K]",
       "scan, then print every device's online state and levels (dBv) each round", &RunMeters},
      {"dump", "--port P [--time MS] --address N|--device D [--blocks K] --out FILE.bin",
       "scan, read one device's effects image and save it (\".bin\" is added when missing)", &RunDump},
      {"import", "--port P [--time MS] --address N|--device D FILE",
       "scan, then send a parameter image to one device with YMODEM", &RunImport},
      {"update", "--port P [--time MS] --device D|--address N FILE",
       "scan, check that the chosen device is the only one on the line, send it firmware", &RunUpdate},
      {"preset", "list|recall SLOT|store SLOT|rename SLOT NAME --port P [--time MS] [--design-timing] [--gap-ms MS] --address N|--device D",
       "list the 17 presets, recall one (and read the device back), store or rename one", &RunPreset},
      {"copy", "--port P [--time MS] [--design-timing] [--gap-ms MS] [--no-verify] --from A --to B[,C...]",
       "scan, read the source and destinations, copy the processing parameters to each destination",
       &RunCopy},
      {"settings", "[--skin DIR|ZIP] [--settings-folder DIR]",
       "print the program settings the console reads from its skin and Setting.ini", &RunSettings},
  };
  return commands;
}

const Command* FindCommand(const std::string& name) {
  for (const Command& c : Commands())
    if (name == c.name) return &c;
  return nullptr;
}

void PrintUsage(std::FILE* out, const Command* command) {
  if (command) {
    std::fprintf(out, "usage: velmora-cli %s %s\n  %s\n", command->name, command->usage, command->summary);
    return;
  }
  std::fprintf(out, "usage: velmora-cli COMMAND [OPTIONS]\n       velmora-cli COMMAND --help\n\ncommands:\n");
  for (const Command& c : Commands()) std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
  std::fprintf(out,
               "\nP is a port name (ttyUSB0) or a path (/dev/serial/by-id/..., a pty); "
               "B defaults to 115200.\n"
               "Devices: --address N as the scan numbered them, or --device CHIPID|NAME "
               "(\"0123456789ABCDEF\" or \"Stage left\"), which names the same device every run.\n"
               "Exit status: 0 done, 1 failed (port, device, file), 2 bad arguments, "
               "3 refused by a check (nothing sent), 130 interrupted.\n"
               "Fast mode is the default: the same frames, each step as soon as its reply is there "
               "(a device that misses replies falls back to design timing); --design-timing: every "
               "step on the design's ticks; --gap-ms: the pause between frames (fast 3, otherwise 50).\n"
               "A write-all (write, copy) is read back and what differs rewritten once; --no-verify "
               "skips that and the success says \"not read back\".\n");
}

int UsageError(const Command* command, const std::string& error) {
  if (!error.empty()) std::fprintf(stderr, "velmora-cli: %s\n", error.c_str());
  PrintUsage(stderr, command);
  return kExitUsage;
}

}  // namespace velmora::cli
