#pragma once
// A file's bytes as one string, for tests that compare what was written: an
// empty string when the file cannot be read.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmora::testing {

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace velmora::testing
