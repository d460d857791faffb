#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include "core/exception.h"
#include "core/md5.h"

namespace {

// The algorithm and hash handles, closed in any case.
struct THashHandles {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~THashHandles() {
    if (hash != nullptr)
      BCryptDestroyHash(hash);
    if (algorithm != nullptr)
      BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

std::string Md5Digest(std::string_view bytes) {
  THashHandles handles;
  unsigned char digest[16];
  // BCryptHashData takes a non-const pointer but only reads through it.
  auto* input =
      reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
  if (!Succeeded(BCryptOpenAlgorithmProvider(
          &handles.algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0)) ||
      !Succeeded(BCryptCreateHash(handles.algorithm, &handles.hash, nullptr,
                                  0, nullptr, 0, 0)) ||
      !Succeeded(BCryptHashData(handles.hash, input,
                                static_cast<ULONG>(bytes.size()), 0)) ||
      !Succeeded(BCryptFinishHash(handles.hash, digest, sizeof digest, 0))) {
    throw EOutOfResources("MD5 is not available");
  }
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}
