/*
 * Builds a form body by percent-encoding each name and value straight into one string.
 */
#include "net/http/form.h"

namespace {

bool KeptAsIs(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' ||
         byte == '.' || byte == '_';
}

void AppendEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptAsIs(byte)) {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      // High nibble then low, in upper case: "a b&c" becomes "a+b%26c".
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
}

}  // namespace

std::string FormEncode(const std::vector<TFormField>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // The "&" goes only between fields; no fields give an empty body, and an empty name and value
    // still give "=".
    if (!body.empty())
      body += '&';
    AppendEncoded(body, name);
    body += '=';
    AppendEncoded(body, value);
  }
  return body;
}
