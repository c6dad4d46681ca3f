#pragma once
// A second user of the machine, made for one test and removed with it, so
// that files, folders and links "another user planted" belong to someone who
// really is another user. Needs root; ok() is false with the reason otherwise.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace velmora::testing {

class ScratchUser {
 public:
  ScratchUser() {
    if (::geteuid() != 0) {
      why_ = "needs root to make a second user";
      return;
    }
    name_ = "velmora-t" + std::to_string(::getpid());
    // Another test making its user holds the password file's lock a moment.
    for (int attempt = 0; attempt < 20 && !made_; ++attempt) {
      made_ = std::system(("useradd --system --no-create-home --shell /usr/sbin/nologin " + name_ +
                           " >/dev/null 2>&1").c_str()) == 0;
      if (!made_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const passwd* entry = made_ ? ::getpwnam(name_.c_str()) : nullptr;
    if (!entry) {
      why_ = "useradd could not make the user " + name_;
      return;
    }
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
  }
  ~ScratchUser() {
    if (made_) std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
  }
  ScratchUser(const ScratchUser&) = delete;
  ScratchUser& operator=(const ScratchUser&) = delete;

  bool ok() const { return uid_ != 0; }
  const std::string& why() const { return why_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

 private:
  std::string name_, why_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// Where another user plants things: `shared`, world-writable and sticky like
// /tmp, and `root_only`, a folder only root may enter, that a planted link
// points into.
struct PlantingGround {
  std::filesystem::path shared, root_only;
};

inline PlantingGround MakePlantingGround(const std::filesystem::path& dir) {
  PlantingGround ground{dir / "shared", dir / "root-only"};
  std::filesystem::create_directory(ground.shared);
  ::chmod(ground.shared.c_str(), 01777);
  std::filesystem::create_directory(ground.root_only);
  ::chmod(ground.root_only.c_str(), 0700);
  return ground;
}

}  // namespace velmora::testing
