#pragma once
// JSON read from outside the program (a backup's manifest, a request on a
// socket) goes through here and nowhere else. A document's nesting is bounded
// before it is parsed: the library builds, copies and prints values by
// recursion, so a few hundred kilobytes of brackets would otherwise run the
// stack out. Errors are said without the document's own bytes, which may be
// anything (escape sequences, text that is no UTF-8).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora {

// Far deeper than any document of ours (a manifest nests four levels).
inline constexpr int kMaxJsonDepth = 64;

// Nothing when `text` nests no deeper than `max_depth` arrays and objects;
// otherwise where it goes deeper ("it nests deeper than 64 levels (byte 65)").
// Brackets inside strings do not count.
std::optional<std::string> JsonNestingFault(std::string_view text, int max_depth = kMaxJsonDepth);

// The document in `text`, object keys in the order written; nothing, with
// `error` set, when it nests too deep or is no JSON.
std::optional<nlohmann::ordered_json> ParseJsonInput(std::string_view text, std::string& error,
                                                     int max_depth = kMaxJsonDepth);

// A library error's text (parse, type or range error) fit to show: the
// library's "[json.exception...]" tag removed, and every byte that is a
// control character or not ASCII written as \xHH, since the library quotes
// what it read.
std::string JsonErrorText(const std::exception& error);

}  // namespace velmora
