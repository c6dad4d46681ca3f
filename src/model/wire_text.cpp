#include "model/wire_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace velmora {

namespace {

// One conversion descriptor for the length of a call.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can; returns the errno that stopped it (0 at the end).
  int Convert(const char*& in, std::size_t& in_left, std::string& out) {
    while (in_left > 0) {
      char buffer[256];
      char* out_ptr = buffer;
      std::size_t out_left = sizeof buffer;
      char* in_ptr = const_cast<char*>(in);
      const std::size_t result = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
      out.append(buffer, sizeof buffer - out_left);
      in = in_ptr;
      if (error && error != E2BIG) return error;
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The length of the UTF-8 character starting with `lead`; 0 when it is no lead byte.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

bool IsKnownCodePage(const std::string& code_page) { return Converter("UTF-8", code_page.c_str()).ok(); }

std::string DecodeWireText(std::string_view bytes, const std::string& code_page) {
  Converter converter("UTF-8", code_page.c_str());
  if (!converter.ok()) return Latin1ToUtf8(bytes);
  std::string out;
  const char* in = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const int error = converter.Convert(in, left, out);
    if (error == EILSEQ) {
      out += "\xEF\xBF\xBD";  // U+FFFD, and on with the next byte
      ++in;
      --left;
    } else {
      break;  // done, or an incomplete character at the end
    }
  }
  return out;
}

std::optional<std::string> EncodeWireText(std::string_view utf8, const std::string& code_page) {
  Converter converter(code_page.c_str(), "UTF-8");
  if (!converter.ok()) return std::nullopt;
  std::string out;
  const char* in = utf8.data();
  std::size_t left = utf8.size();
  if (converter.Convert(in, left, out) != 0) return std::nullopt;
  return out;
}

std::string CutWireText(std::string_view bytes, std::size_t max_bytes, const std::string& code_page) {
  if (bytes.size() <= max_bytes) return std::string(bytes);
  // Decode, then encode character by character while the bytes fit.
  const std::string text = DecodeWireText(bytes, code_page);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = std::max<std::size_t>(1, Utf8Length(static_cast<unsigned char>(text[i])));
    const std::optional<std::string> encoded = EncodeWireText(text.substr(i, length), code_page);
    if (!encoded || out.size() + encoded->size() > max_bytes) break;
    out += *encoded;
    i += length;
  }
  return out;
}

}  // namespace velmora
