/*
 * Cuts PEM text into certificate blocks by searching for the begin and end markers, moving past
 * each end marker so that a later search never finds the same block twice.
 */
#include "net/tls/pem.h"

bool SplitCertificates(const std::string& text,
                       std::vector<std::string>& blocks) {
  static const std::string kBegin = "-----BEGIN CERTIFICATE-----";
  static const std::string kEnd = "-----END CERTIFICATE-----";
  blocks.clear();
  for (std::size_t at = text.find(kBegin); at != std::string::npos;
       at = text.find(kBegin, at)) {
    const std::size_t end = text.find(kEnd, at);
    if (end == std::string::npos || text.find(kBegin, at + 1) < end)
      return false;
    const std::size_t next = end + kEnd.size();
    blocks.push_back(text.substr(at, next - at));
    at = next;
  }
  return true;
}
