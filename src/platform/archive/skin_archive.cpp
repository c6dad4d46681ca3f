/*
 * Provides the skin's files from one of two sources behind SkinSource. ArchiveSkin is built by
 * OpenSkinArchive, which makes two passes over a libzip archive: first it checks every entry's
 * declared size against kMaxSkinFileBytes and a running total against kMaxSkinBytes, then it
 * decrypts every entry into an in-memory map. FolderSkin reads from disk on each call, under the
 * same per-file bound. PackSkinFolder goes the other way and builds an AES-256 archive from a
 * folder. Failures come back as SkinResult text, and libzip handles are held in ZipHandle, so
 * every early return discards them.
 */
#include "platform/archive/skin_archive.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Rounds down to whole mebibytes, so 16 << 20 bytes prints "16 MiB". The bounds it is used with
// are whole mebibytes, so nothing is lost.
std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Turns a zip_open error code into text. When opening fails there is no archive to ask, and the
// zip_error_t must be finalised after use.
std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Owns a libzip archive handle.
struct ZipCloser {
  // zip_discard frees the handle without writing anything. An early return while packing therefore
  // never writes the unfinished archive.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// The archive's entries, decrypted once at opening. A skin is small (well under a
// few megabytes), and reading everything up front means a wrong password or a
// damaged entry is found at start-up rather than when a dialog first opens.
class ArchiveSkin final : public SkinSource {
 public:
  ArchiveSkin(std::string path, std::map<std::string, std::vector<std::uint8_t>> files)
      : path_(std::move(path)), files_(std::move(files)) {}

  // Returns a copy of the stored bytes. The path must match the entry name exactly, '/' separators
  // included.
  SkinResult<std::vector<std::uint8_t>> Read(const std::string& path) const override {
    auto found = files_.find(path);
    if (found == files_.end()) return {{}, path + " is not in " + path_};
    return {found->second, {}};
  }
  std::string Describe() const override { return path_; }

 private:
  std::string path_;
  std::map<std::string, std::vector<std::uint8_t>> files_;
};

class FolderSkin final : public SkinSource {
 public:
  explicit FolderSkin(fs::path folder) : folder_(std::move(folder)) {}

  // Unlike the archive, this reads the disk on every call, so edits to the folder show on the next
  // read.
  SkinResult<std::vector<std::uint8_t>> Read(const std::string& path) const override {
    // Entries are relative; refuse anything that climbs out of the skin folder.
    fs::path relative(path);
    // A path such as "view/../image/a.png" is refused too, even though it would stay inside the
    // folder.
    if (relative.is_absolute() ||
        std::any_of(relative.begin(), relative.end(), [](const fs::path& p) { return p == ".."; }))
      return {{}, path + ": not a path inside the skin"};
    const fs::path file = folder_ / relative;
    std::error_code ec;
    // A folder and a missing file both read as "not in" the skin. Passing ec keeps a failed check
    // from throwing.
    if (!fs::is_regular_file(file, ec)) return {{}, path + " is not in " + folder_.string()};
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return {{}, path + " is not in " + folder_.string()};
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxSkinFileBytes)
      return {{}, path + " in " + folder_.string() + " is larger than the " + MiB(kMaxSkinFileBytes) +
                      " a skin file may have"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {{}, path + " is not in " + folder_.string()};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));  // it may have shrunk meanwhile
    return {std::move(bytes), {}};
  }
  std::string Describe() const override { return folder_.string(); }

 private:
  fs::path folder_;
};

}  // namespace

// Opens the archive and sets the password, checks all declared sizes, then reads. A bound is never
// tripped after memory has been spent on earlier entries.
SkinResult<std::unique_ptr<SkinSource>> OpenSkinArchive(const std::string& zip_path,
                                                        const std::string& password) {
  int code = 0;
  // ZIP_CHECKCONS has libzip run extra consistency checks at opening, so a damaged archive can
  // already fail here.
  ZipHandle archive(zip_open(zip_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) return {nullptr, "cannot open the skin archive " + zip_path + ": " + ZipErrorText(code)};
  // The default password applies to every entry opened later with zip_fopen_index.
  if (zip_set_default_password(archive.get(), password.c_str()) != 0)
    return {nullptr, "cannot set the skin archive's password"};

  // The sizes are what the archive declares; all are checked before any entry
  // is allocated, decrypted or inflated.
  struct Entry {
    zip_uint64_t index;
    std::string name;
    zip_uint64_t size;
  };
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    // An entry whose stat fails, or that lacks a name or size, is skipped rather than treated as
    // an error.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) continue;
    std::string name = stat.name;
    if (name.empty() || name.back() == '/') continue;  // a folder entry
    if (stat.size > kMaxSkinFileBytes)
      return {nullptr, "the skin archive " + zip_path + " is damaged or not a skin: " + name + " declares " +
                           std::to_string(stat.size) + " bytes, more than the " + MiB(kMaxSkinFileBytes) +
                           " a skin file may have"};
    // Only file entries count. Five entries of 15 MiB each pass the per-file check, but the total
    // reaches 75 MiB at the fifth and fails.
    total += stat.size;
    if (total > kMaxSkinBytes)
      return {nullptr, "the skin archive " + zip_path + " is damaged or not a skin: its files declare more than " +
                           MiB(kMaxSkinBytes) + " in all"};
    entries.push_back({static_cast<zip_uint64_t>(i), std::move(name), stat.size});
  }

  std::map<std::string, std::vector<std::uint8_t>> files;
  for (Entry& entry : entries) {
    const zip_uint64_t i = entry.index;
    std::string& name = entry.name;
    zip_file_t* file = zip_fopen_index(archive.get(), i, 0);
    if (!file) {
      // Telling apart a wrong password when opening an entry fails gives the user a clearer
      // message than the libzip text.
      const bool password = zip_error_code_zip(zip_get_error(archive.get())) == ZIP_ER_WRONGPASSWD;
      return {nullptr, "cannot read " + name + " from the skin archive " + zip_path + ": " +
                           (password ? std::string("wrong password") : zip_strerror(archive.get()))};
    }
    // The declared size is already bounded above. A read that returns fewer bytes fails below.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry.size));
    const zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    // A wrong password fails here: AES entries carry a password check and a MAC.
    if (got != static_cast<zip_int64_t>(bytes.size()))
      return {nullptr, "cannot read " + name + " from the skin archive " + zip_path +
                           " (wrong password or damaged archive)"};
    // With two entries of the same name, emplace keeps the first.
    files.emplace(std::move(name), std::move(bytes));
  }
  // An archive holding only folder entries, or whose every entry was skipped, is refused as empty.
  if (files.empty()) return {nullptr, "the skin archive " + zip_path + " is empty"};
  return {std::make_unique<ArchiveSkin>(zip_path, std::move(files)), {}};
}

// Only checks that the folder exists. Its files are checked when each one is read.
SkinResult<std::unique_ptr<SkinSource>> OpenSkinFolder(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {nullptr, "the skin folder " + folder + " does not exist"};
  return {std::make_unique<FolderSkin>(folder), {}};
}

SkinResult<std::size_t> PackSkinFolder(const std::string& folder, const std::string& zip_path,
                                       const std::string& password) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {0, folder + " is not a folder"};

  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file()) paths.push_back(entry.path());
  // The iterator reports its failure through ec, which is checked once the listing ends.
  if (ec) return {0, "cannot list " + folder + ": " + ec.message()};
  std::sort(paths.begin(), paths.end());  // the same archive from the same tree

  int code = 0;
  // ZIP_TRUNCATE starts from an empty archive even when zip_path exists.
  ZipHandle archive(zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) return {0, "cannot create " + zip_path + ": " + ZipErrorText(code)};

  for (const fs::path& path : paths) {
    // For example, folder/view/MainWindow.xml becomes "view/MainWindow.xml".
    const std::string name = fs::relative(path, folder).generic_string();
    zip_source_t* source = zip_source_file(archive.get(), path.c_str(), 0, -1);
    if (!source) return {0, "cannot read " + path.string() + ": " + zip_strerror(archive.get())};
    const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // The archive owns the source only when adding succeeds, so it is freed here on failure.
    if (index < 0) {
      zip_source_free(source);
      return {0, "cannot add " + name + ": " + zip_strerror(archive.get())};
    }
    // Every entry is encrypted separately, each with the same password.
    if (zip_file_set_encryption(archive.get(), index, ZIP_EM_AES_256, password.c_str()) != 0)
      return {0, "cannot encrypt " + name + ": " + zip_strerror(archive.get())};
  }
  // zip_close frees the handle when it succeeds. When it fails the handle stays valid, so its
  // error can be read before it is discarded.
  zip_t* raw = archive.release();
  if (zip_close(raw) != 0) {
    std::string error = zip_strerror(raw);
    zip_discard(raw);
    return {0, "cannot write " + zip_path + ": " + error};
  }
  // The number of files packed, which is every regular file found.
  return {paths.size(), {}};
}

}  // namespace velmora
