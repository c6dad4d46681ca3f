/*
 * Serves configuration attributes from a parsed layout document, and loads the program settings
 * from a skin's main window layout. LoadSkinSettings reads the layout and its includes through the
 * skin, wraps the document in a LayoutConfigSource, and hands it to LoadProgramSettings, which
 * adds its warnings to the result.
 */
#include "settings/layout_config_source.h"

namespace velmora {

std::optional<std::string> LayoutConfigSource::Attribute(std::string_view control,
                                                         std::string_view attribute) const {
  // A missing control and a missing attribute both give nullopt, so a caller cannot tell the two
  // apart.
  const layout::Element* element = layout::FindByName(document_, std::string(control));
  if (!element) return std::nullopt;
  const std::string* value = element->Attribute(std::string(attribute));
  if (!value) return std::nullopt;
  return *value;
}

SkinSettings LoadSkinSettings(const SkinSource& skin, const std::filesystem::path& settings_folder) {
  SkinSettings out;
  // Each file the layout reader asks for is read from the skin as bytes and copied into text. A
  // failed read passes the skin's error on and returns false.
  const auto load = [&skin](const std::string& path, std::string& text, std::string& error) {
    auto read = skin.Read(path);
    if (!read) {
      error = read.error;
      return false;
    }
    text.assign(read.value.begin(), read.value.end());
    return true;
  };
  const layout::ReadResult read = layout::ReadLayout(kMainWindowLayout, load);
  // On failure `settings` stays default-constructed and only `error` is set, so the result
  // converts to false.
  if (!read) {
    out.error = read.error;
    return out;
  }
  // The LayoutConfigSource keeps a reference to read.document, so it must not outlive `read`. Here
  // it is a temporary used only during this call.
  out.settings = LoadProgramSettings(LayoutConfigSource(read.document), settings_folder, &out.warnings);
  return out;
}

}  // namespace velmora
