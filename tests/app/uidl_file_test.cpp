// The UIDL file on the real file system of the platform (under Wine for the
// Windows build): creation, durable records, the repair of a torn line,
// the final replacement, the account check and the lock.
#include "app/uidl_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every file in these tests must begin with this account line, built from host, port and user.
const std::string kAccount = UidlAccountLine("pop.example.com", 110, "ann");

class UidlFileTest : public ::testing::Test {
 protected:
  // Each test gets its own directory under the temporary folder, named with two random numbers,
  // and the file "state" inside it.
  UidlFileTest() {
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("veldin-uidl-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(dir_);
    path_ = (dir_ / "state").string();
  }
  // The error_code form keeps a failed cleanup from throwing out of the destructor.
  ~UidlFileTest() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Reads the raw bytes in binary mode, so "\r\n" is compared as written on every platform.
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Replaces the whole file with exactly these bytes.
  void Put(const std::string& bytes) const {
    std::ofstream(path_, std::ios::binary) << bytes;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(UidlFileTest, NewFileHoldsTheAccountAndEveryRecordAtOnce) {
  TUidlFile file(path_, kAccount);
  // Open writes the account line to a new file at once, before any record.
  ASSERT_EQ(file.Open(1000), TUidlFile::TResult::kOk);
  EXPECT_EQ(Contents(), kAccount + "\r\n");
  // Record appends "id size\r\n" for the message.
  ASSERT_TRUE(file.Record("m1", 120));
  // On the disk before the next step, not at the end of the run.
  EXPECT_EQ(Contents(), kAccount + "\r\nm1 120\r\n");
  // Knows matches the id and the size together, so the same id with another size is unknown.
  EXPECT_TRUE(file.Knows("m1", 120));
  EXPECT_FALSE(file.Knows("m1", 121));
}

TEST_F(UidlFileTest, FinishKeepsOnlyIdsTheServerStillListsWithTheirSize) {
  Put(kAccount + "\r\ngone 5\r\nkept 7\r\nreused 9\r\n");
  TUidlFile file(path_, kAccount);
  ASSERT_EQ(file.Open(1000), TUidlFile::TResult::kOk);
  ASSERT_TRUE(file.Record("new", 3));
  // The server's list gives number, id and size. A record survives only when its id is listed with
  // the same size, so "gone" and "reused" are dropped, and the kept records come out in the list's
  // order.
  ASSERT_TRUE(file.Finish({{1, "new", 3}, {2, "kept", 7}, {3, "reused", 10}}));
  EXPECT_EQ(Contents(), kAccount + "\r\nnew 3\r\nkept 7\r\n");
  // The temporary file used for the replacement is gone afterwards.
  EXPECT_FALSE(fs::exists(path_ + ".new"));
}

TEST_F(UidlFileTest, FinishWritesNothingWhenTheFileIsAlreadyRight) {
  const std::string text = kAccount + "\r\nb 2\r\na 1\r\n";
  Put(text);
  TUidlFile file(path_, kAccount);
  ASSERT_EQ(file.Open(1000), TUidlFile::TResult::kOk);
  // Overwriting the file after Open shows whether Finish writes anything.
  Put("marker");  // a replacement would write over it
  // The list's order differs from the file's but the set of records is the same, so no replacement
  // is written.
  ASSERT_TRUE(file.Finish({{1, "a", 1}, {2, "b", 2}}));
  EXPECT_EQ(Contents(), "marker");
}

TEST_F(UidlFileTest, TornLastLineIsCutBeforeTheNextRecord) {
  // The last line has no line end, so it is treated as torn: it is not known, and it is cut off so
  // the next record starts on a line of its own.
  Put(kAccount + "\r\na 1\r\nb 2");
  TUidlFile file(path_, kAccount);
  ASSERT_EQ(file.Open(1000), TUidlFile::TResult::kOk);
  EXPECT_TRUE(file.Knows("a", 1));
  EXPECT_FALSE(file.Knows("b", 2));
  ASSERT_TRUE(file.Record("c", 3));
  EXPECT_EQ(Contents(), kAccount + "\r\na 1\r\nc 3\r\n");
}

struct TRefusedCase {
  const char* name;
  std::string text;
  TUidlFile::TResult result;
};

void PrintTo(const TRefusedCase& c, std::ostream* os) { *os << c.name; }

// Reuses the directory fixture for each refused file text.
class UidlFileRefusedTest : public UidlFileTest,
                            public ::testing::WithParamInterface<TRefusedCase> {
};

// The file is left as it was: it may be another account's, or no UIDL file
// at all (an INI file named by mistake).
TEST_P(UidlFileRefusedTest, RefusesAndLeavesTheFileAlone) {
  // After the refused Open the bytes must be exactly those that were put there.
  Put(GetParam().text);
  TUidlFile file(path_, kAccount);
  EXPECT_EQ(file.Open(1000), GetParam().result);
  EXPECT_EQ(Contents(), GetParam().text);
}

// A file of another account gives kOtherAccount, while a text that is not a UIDL file and a record
// without a size both give kReadFailed.
INSTANTIATE_TEST_SUITE_P(
    Files, UidlFileRefusedTest,
    ::testing::Values(
        TRefusedCase{"other_account",
                     UidlAccountLine("pop.example.com", 110, "bob") + "\r\n",
                     TUidlFile::TResult::kOtherAccount},
        TRefusedCase{"ini_file", "[VELDIN]\r\nSERVER=pop\r\n",
                     TUidlFile::TResult::kReadFailed},
        TRefusedCase{"damaged_record", kAccount + "\r\nx\r\ny 1\r\n",
                     TUidlFile::TResult::kReadFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UidlFileTest, FileInAMissingDirectoryIsRefused) {
  // The missing directory is not created; Open fails with kReadFailed.
  TUidlFile file((dir_ / "none" / "state").string(), kAccount);
  EXPECT_EQ(file.Open(1000), TUidlFile::TResult::kReadFailed);
}

TEST_F(UidlFileTest, SecondHolderWaitsForTheLockThenGivesUp) {
  // The lock is a separate file next to the state file, with the suffix ".lock", taken here by
  // hand.
  TSystemFile other = OpenLockFile(path_ + ".lock");
  ASSERT_EQ(TryLockFile(other), TLockResult::kLocked);
  TUidlFile second(path_, kAccount);
  // Open waits for the lock for the time it is given, then returns kBusy without creating the
  // state file.
  EXPECT_EQ(second.Open(300), TUidlFile::TResult::kBusy);
  EXPECT_FALSE(fs::exists(path_)) << "a run without the lock wrote the file";
  // Closing the other handle releases the lock, so a later Open succeeds.
  other.Close();
  TUidlFile third(path_, kAccount);
  EXPECT_EQ(third.Open(300), TUidlFile::TResult::kOk);
}

// The lock stays taken while the opened TUidlFile lives, not just during Open.
TEST_F(UidlFileTest, LockIsHeldWhileTheFileIsOpen) {
  TUidlFile first(path_, kAccount);
  ASSERT_EQ(first.Open(1000), TUidlFile::TResult::kOk);
  TSystemFile other = OpenLockFile(path_ + ".lock");
  EXPECT_EQ(TryLockFile(other), TLockResult::kBusy);
}

}  // namespace
