// The owning side of a system file; only closing it is the system's.
#include "app/durable_file.h"

TSystemFile::~TSystemFile() { Close(); }

TSystemFile& TSystemFile::operator=(TSystemFile&& other) noexcept {
  if (this != &other) {
    Close();
    id_ = other.id_;
    other.id_ = kNone;
  }
  return *this;
}
