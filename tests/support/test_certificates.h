#pragma once

#include <string>

// Throw-away certificates made by scripts/make-test-certs.sh in a folder of
// their own under /tmp, removed with everything in it. One CA signs every
// certificate made here (ca.pem); NAME.pem and NAME.key are a server's.
class TTestCertificates {
 public:
  TTestCertificates();
  ~TTestCertificates();
  TTestCertificates(const TTestCertificates&) = delete;
  TTestCertificates& operator=(const TTestCertificates&) = delete;

  // Makes NAME.pem and NAME.key for `san` ("DNS:localhost",
  // "IP:127.0.0.1"); false when the script failed.
  bool Make(const std::string& name, const std::string& san) const;
  std::string Path(const std::string& file) const { return dir_ + "/" + file; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
};
