/*
 * Holds an INI text as a preamble plus a list of sections of Line records, each keeping its own
 * text and ending, and edits those records in place so that Serialize gives back every untouched
 * line byte for byte. Parse splits the text into lines and sends each line that is not a header
 * through MakeLine, which records the folded key and where the value begins. Get, Find and Set
 * look sections up by folded name through FindSection, and keys by key_folded; the first match
 * wins each time. Set rewrites the value part of a line, inserts after the section's last key, or
 * appends a section, using eol_ for every line it adds.
 */
#include "platform/profile/profile_document.h"

#include <algorithm>

namespace velmora::profile {

namespace {

// The UTF-8 byte-order mark: Parse strips it into bom_ only at the very start, and Serialize
// writes it back first.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";
constexpr std::string_view kCr = "\r";

// Only space and tab count, so any other whitespace at the ends of a name or value is kept.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A value written in double quotes reads without them, as the platform's
// profile functions read it: gain="-120" is -120.
std::string_view Unquoted(std::string_view value) {
  // Both ends must be quotes: a lone '"' stays as it is, and '""' reads as the empty string.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// The section name of a header line "[name]", or nothing.
std::optional<std::string_view> HeaderName(std::string_view text) {
  // Text after the first ']' is ignored, so "[ Audio ] x" names "Audio"; "[Audio" has no ']' and
  // is not a header.
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  const std::size_t close = trimmed.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(trimmed.substr(1, close - 1));
}

}  // namespace

// Only bytes A to Z change, so non-ASCII letters in UTF-8 names compare as written.
std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// Returns a view into the argument, which must outlive it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Example: "  Gain =  -120" gives key_folded "gain" and value_begin 10, the '-'; number stays 0
// until Parse sets it.
ProfileDocument::Line ProfileDocument::MakeLine(std::string text, std::string_view eol) {
  Line line{std::move(text), eol, {}, 0, 0};
  const std::string_view trimmed = TrimBlanks(line.text);
  // Only ';' starts a comment: "#name=1" is the key "#name", as other
  // consoles reading the same file see it.
  if (trimmed.empty() || trimmed.front() == ';') return line;
  // The first '=' splits the line, so "a=b=c" is the key "a" with the value "b=c".
  const std::size_t equals = line.text.find('=');
  if (equals == std::string::npos) return line;
  const std::string_view key = TrimBlanks(std::string_view(line.text).substr(0, equals));
  // "=5" carries no key and is kept only as text.
  if (key.empty()) return line;
  line.key_folded = FoldCase(key);
  // A rewrite replaces only the value: blanks after '=' stay as they were.
  line.value_begin = equals + 1;
  while (line.value_begin < line.text.size() && IsBlank(line.text[line.value_begin]))
    ++line.value_begin;
  return line;
}

ProfileDocument ProfileDocument::Parse(std::string_view text) {
  ProfileDocument doc;
  if (text.starts_with(kBom)) {
    doc.bom_ = kBom;
    text.remove_prefix(kBom.size());
  }
  // With no line break anywhere, eol_ keeps its CRLF default.
  bool eol_seen = false;
  int number = 0;
  // An empty remainder ends the loop, so "a\n" parses as the single line "a" ending in LF, with no
  // empty line after it; Serialize then rebuilds "a\n" exactly.
  while (!text.empty()) {
    ++number;
    // CRLF, LF and a lone CR each end a line: a file saved with old Mac line
    // endings must not read as one long line.
    const std::size_t brk = text.find_first_of("\r\n");
    const std::string_view body = text.substr(0, brk);
    std::string_view eol;
    // No break left: the rest is the last line, with an empty ending.
    if (brk == std::string_view::npos) {
      text = {};
    } else if (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') {
      eol = kCrLf;
    } else {
      eol = text[brk] == '\r' ? kCr : kLf;
    }
    if (brk != std::string_view::npos) {
      // Drops the body and its one- or two-byte ending together.
      text.remove_prefix(brk + eol.size());
      if (!eol_seen) {
        doc.eol_ = eol;
        eol_seen = true;
      }
    }
    // Headers are tested first, so "[x]=1" is a header line, not a key.
    if (const auto name = HeaderName(body)) {
      doc.sections_.push_back({FoldCase(*name), Line{std::string(body), eol, {}, 0, number}, {}});
    } else {
      Line line = MakeLine(std::string(body), eol);
      line.number = number;
      (doc.sections_.empty() ? doc.preamble_ : doc.sections_.back()).lines.push_back(std::move(line));
    }
  }
  return doc;
}

// Duplicate sections are all kept for Serialize, but only the first of a name is ever found, read
// or written.
const ProfileDocument::Section* ProfileDocument::FindSection(std::string_view folded) const {
  // The empty name is the keys before the first header.
  if (folded.empty()) return &preamble_;
  for (const Section& s : sections_)
    if (s.name_folded == folded) return &s;
  return nullptr;
}

ProfileDocument::Section* ProfileDocument::FindSection(std::string_view folded) {
  if (folded.empty()) return &preamble_;
  for (Section& s : sections_)
    if (s.name_folded == folded) return &s;
  return nullptr;
}

bool ProfileDocument::HasSection(std::string_view section) const {
  const Section* s = FindSection(FoldCase(TrimBlanks(section)));
  // The preamble always exists, so it counts as a section only when it holds a key line; any other
  // section counts from its header alone, even with no keys.
  if (s != &preamble_) return s != nullptr;
  return std::any_of(s->lines.begin(), s->lines.end(),
                     [](const Line& line) { return !line.key_folded.empty(); });
}

std::vector<std::string> ProfileDocument::SectionNames() const {
  std::vector<std::string> names;
  // The dereference relies on every stored header holding a name: Parse stored only lines
  // HeaderName accepted, and Set builds "[section]" from a section it checked for ']'. Names come
  // back in their written spelling, duplicates included.
  for (const Section& s : sections_) names.emplace_back(*HeaderName(s.header.text));
  return names;
}

std::vector<ProfileDocument::Header> ProfileDocument::SectionHeaders() const {
  std::vector<Header> headers;
  for (const Section& s : sections_) headers.push_back({std::string(*HeaderName(s.header.text)), s.header.number});
  return headers;
}

std::optional<std::string> ProfileDocument::Get(std::string_view section,
                                                std::string_view key) const {
  auto entry = Find(section, key);
  if (!entry) return std::nullopt;
  return std::move(entry->value);
}

std::optional<ProfileDocument::Entry> ProfileDocument::Find(std::string_view section,
                                                            std::string_view key) const {
  const Section* s = FindSection(FoldCase(TrimBlanks(section)));
  if (!s) return std::nullopt;
  // An empty key folds to "", which no key line holds, so it is never found.
  const std::string folded = FoldCase(TrimBlanks(key));
  for (const Line& line : s->lines)
    if (!line.key_folded.empty() && line.key_folded == folded)
      return Entry{std::string(Unquoted(TrimBlanks(std::string_view(line.text).substr(line.value_begin)))),
                   line.number};
  return std::nullopt;
}

// Only the final line of a parsed text can lack an ending. It is the last section's last line, or
// that section's header when the section has no lines, or else the preamble's last line.
void ProfileDocument::TerminateLastLine() {
  Line* last = nullptr;
  if (!sections_.empty()) {
    Section& s = sections_.back();
    last = s.lines.empty() ? &s.header : &s.lines.back();
  } else if (!preamble_.lines.empty()) {
    last = &preamble_.lines.back();
  }
  if (last && last->eol.empty()) last->eol = eol_;
}

bool ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  if (key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos)
    return false;

  const std::string section_folded = FoldCase(section);
  // An empty section name maps to the preamble, so no "[]" header is ever made.
  Section* s = FindSection(section_folded);
  if (!s) {
    // Run before appending, so that "[new]" does not join a last line that had no newline.
    TerminateLastLine();
    sections_.push_back({section_folded, Line{"[" + std::string(section) + "]", eol_, {}, 0, 0}, {}});
    sections_.back().lines.push_back(MakeLine(std::string(key) + "=" + std::string(value), eol_));
    return true;
  }

  const std::string key_folded = FoldCase(key);
  auto last_key = s->lines.end();
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
    if (it->key_folded.empty()) continue;
    if (it->key_folded == key_folded) {
      // Everything from value_begin to the end of the line is replaced: "Gain = 5 " set to "7"
      // becomes "Gain = 7", keeping the key's spelling and the blanks before the value.
      it->text.replace(it->value_begin, std::string::npos, value);
      return true;
    }
    last_key = it;
  }

  // After the section's last key, so that comments and blank lines leading into
  // the next section stay with it.
  const bool at_section_end =
      last_key == s->lines.end() ? s->lines.empty() : last_key + 1 == s->lines.end();
  const bool last_in_document = sections_.empty() ? s == &preamble_ : s == &sections_.back();
  // Only an insert after the document's final line needs that line terminated. Example: "[a]\nx=1"
  // with no newline at the end, then Set("a","y","2"), gives "[a]\nx=1\ny=2\n".
  if (at_section_end && last_in_document) TerminateLastLine();
  const auto position = last_key == s->lines.end() ? s->lines.begin() : last_key + 1;
  s->lines.insert(position, MakeLine(std::string(key) + "=" + std::string(value), eol_));
  return true;
}

// Writes the BOM, the preamble, then each header followed by its lines, each line with the ending
// it was stored with.
std::string ProfileDocument::Serialize() const {
  std::string out = bom_;
  auto append = [&out](const Line& line) {
    out += line.text;
    out += line.eol;
  };
  for (const Line& line : preamble_.lines) append(line);
  for (const Section& s : sections_) {
    append(s.header);
    for (const Line& line : s.lines) append(line);
  }
  return out;
}

}  // namespace velmora::profile
