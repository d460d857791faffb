/*
 * Checks the spool file given by OpenTempFile in a folder of its own. Data written in pieces reads
 * back whole after seeking to the start, twice in a row. Nothing is left in the folder once the
 * file is destroyed, and a folder that does not exist raises ESpoolError.
 */
#include "core/temp_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed after.
class TempFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed goes into the folder name, so runs with different seeds use different
    // folders.
    folder_ = fs::path(TempFolder()) /
              ("veldin-temp-file-test-" + std::to_string(::testing::UnitTest::
                                                              GetInstance()
                                                                  ->random_seed()));
    // Removing first clears out leftovers from an earlier run, so the folder starts out empty.
    fs::remove_all(folder_);
    fs::create_directory(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  bool FolderEmpty() const { return fs::is_empty(folder_); }

  fs::path folder_;
};

TEST_F(TempFileTest, GivesBackWhatWasWrittenAndLeavesNothingBehind) {
  std::string text;
  // Builds at least 3 MiB of numbered CR LF lines.
  for (int i = 0; text.size() < (3u << 20); ++i)
    text += "line " + std::to_string(i) + "\r\n";
  {
    std::unique_ptr<TSpoolFile> file = OpenTempFile(folder_.string());
    // Writes in 100000-byte pieces; the last piece takes only what remains.
    for (std::size_t at = 0; at < text.size(); at += 100000)
      file->Write(text.data() + at, std::min<std::size_t>(100000, text.size() - at));
    // A second round proves that a read after Seek(0) starts again from the beginning.
    for (int round = 0; round < 2; ++round) {
      file->Seek(0);
      std::string back;
      char piece[65536];
      while (std::size_t n = file->Read(piece, sizeof piece)) back.append(piece, n);
      EXPECT_EQ(back, text);
    }
  }
  // The file was destroyed when its unique_ptr left the block above, so no spool file may remain.
  EXPECT_TRUE(FolderEmpty());
}

TEST_F(TempFileTest, AMissingFolderRaises) {
  EXPECT_THROW(OpenTempFile((folder_ / "missing").string()), ESpoolError);
  EXPECT_FALSE(TempFolder().empty());
}

}  // namespace
