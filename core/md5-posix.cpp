/*
 * Hashes the bytes in one OpenSSL EVP call and raises EOutOfResources if it fails or yields
 * anything but 16 bytes.
 */
#include <openssl/evp.h>

#include "core/exception.h"
#include "core/md5.h"

std::string Md5Digest(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(),
                 nullptr) != 1 ||
      size != 16) {
    throw EOutOfResources("MD5 is not available");
  }
  return std::string(reinterpret_cast<const char*>(digest), size);
}
