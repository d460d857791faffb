/*
 * Makes a private folder under /tmp when built, fills it by running the certificate script through
 * the shell, and removes it with its contents when destroyed; an empty dir_ means mkdtemp failed.
 */
#include "tests/support/test_certificates.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

TTestCertificates::TTestCertificates() {
  // mkdtemp rewrites the trailing XXXXXX in place, so this must be a writable array.
  char name[] = "/tmp/veldin-certs-XXXXXX";
  if (mkdtemp(name) != nullptr)
    dir_ = name;
}

TTestCertificates::~TTestCertificates() {
  if (dir_.empty())
    return;
  // The error code keeps remove_all from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

bool TTestCertificates::Make(const std::string& name,
                             const std::string& san) const {
  const std::string command = "bash '" VELDIN_SCRIPTS_DIR
                              "/make-test-certs.sh' '" +
                              dir_ + "' '" + name + "' '" + san + "'";
  // With no folder, the script is never run and Make returns false.
  return !dir_.empty() && std::system(command.c_str()) == 0;
}
