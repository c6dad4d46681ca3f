/*
 * Starts ser2net as a child process in front of a serial line. It picks a free loopback port,
 * writes a configuration into its own scratch folder, spawns the program with its output sent to a
 * log, and waits until the kernel's socket table shows it listening. Stop, also run by the
 * destructor, terminates and reaps the child.
 */
#include "ser2net_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

// The test's environment is passed on to ser2net unchanged.
extern char** environ;

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// An ephemeral port of 127.0.0.1 that nobody holds at this moment.
int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int port = 0;
  socklen_t length = sizeof address;
  // Binding port 0 lets the kernel choose an ephemeral port, which getsockname reads back. The
  // socket is closed again so ser2net can bind it, and 0 is returned if either call fails.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// Whether something listens on 127.0.0.1:port, asked of the kernel's table
// rather than by connecting (a connection would make ser2net open the line).
bool Listening(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A") return true;
  }
  return false;
}

}  // namespace

std::string Ser2netServer::Program() {
  for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/sbin/ser2net"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

Ser2netServer::Ser2netServer(const std::string& tty, Mode mode) : mode_(mode) {
  const std::string program = Program();
  if (program.empty()) {
    error_ = "ser2net is not installed (scripts/install-deps.sh installs it)";
    return;
  }
  if (!dir_.ok()) {
    error_ = "no scratch folder";
    return;
  }
  std::error_code ec;
  // canonical resolves a link to the real device; if that fails, the configuration uses tty as
  // given.
  const fs::path device = fs::canonical(tty, ec);
  port_ = FreeLoopbackPort();
  const std::string config = (dir_ / "ser2net.yaml").string(), pid_file = (dir_ / "ser2net.pid").string(),
                    log = (dir_ / "ser2net.log").string();
  std::ofstream(config) << "connection: &line\n"
                        << "  accepter: " << (mode == Mode::kTelnet ? "telnet(rfc2217),tcp," : "tcp,")
                        << "127.0.0.1," << port_ << "\n"
                        << "  connector: serialdev," << (ec ? tty : device.string()) << ",115200n81,local\n";

  // -n: stay in the foreground, -u: no UUCP lock files (not every user may write them).
  const char* argv[] = {program.c_str(), "-n", "-u", "-c", config.c_str(), "-P", pid_file.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin is /dev/null, and stdout and stderr both go to the log, so an early exit can report
  // ser2net's own message.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    error_ = "ser2net did not start";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Listening(port_)) {
    int status = 0;
    // WNOHANG reaps a child that has already ended; pid_ is cleared so Stop will not signal it.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      std::ifstream in(log);
      std::stringstream text;
      text << in.rdbuf();
      error_ = "ser2net ended at once: " + text.str();
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // On time-out pid_ stays set: ok() is false because of error_, and the destructor still
      // stops the child.
      error_ = "ser2net does not listen on port " + std::to_string(port_);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Ser2netServer::~Ser2netServer() { Stop(); }

std::string Ser2netServer::PortName() const {
  return std::string(mode_ == Mode::kTelnet ? "rfc2217" : "tcp") + "://127.0.0.1:" + std::to_string(port_);
}

void Ser2netServer::Stop() {
  // Does nothing if ser2net never started, already ended or was stopped.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace velmora::testing
