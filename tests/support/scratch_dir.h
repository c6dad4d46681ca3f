#pragma once
// A fresh folder of the test's own (settings, links, plain files, fake system
// trees), removed with everything in it when the object goes.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::testing {

class ScratchDir {
 public:
  // Made under the system's temporary folder, named velmora-<tag>-XXXXXX.
  explicit ScratchDir(const std::string& tag = "test") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("velmora-" + tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes `text` to the file at `relative`, creating its folders.
  void WriteFile(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace velmora::testing
