#include "core/spool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A spool file in memory that can be told to fail: writes past
// `room` bytes, or reads from `short_by` bytes before the end.
struct TFakeFileState {
  std::string bytes;
  std::size_t room = std::string::npos;
  std::size_t short_by = 0;
  int opened = 0;
  int open = 0;  // files made and not yet released
  std::intptr_t handle = -1;
};

class TFakeFile : public TSpoolFile {
 public:
  explicit TFakeFile(TFakeFileState& state) : state_(state) {
    ++state_.opened;
    ++state_.open;
    state_.bytes.clear();
  }
  ~TFakeFile() override { --state_.open; }
  void Write(const char* data, std::size_t size) override {
    if (state_.bytes.size() + size > state_.room)
      throw ESpoolError("no space");
    state_.bytes.append(data, size);
  }
  void Seek(std::uint64_t offset) override { read_ = offset; }
  std::intptr_t SystemHandle() const override { return state_.handle; }
  std::size_t Read(char* into, std::size_t size) override {
    const std::size_t end = state_.bytes.size() - state_.short_by;
    const std::size_t n = std::min(size, end - std::min(end, read_));
    state_.bytes.copy(into, n, read_);
    read_ += n;
    return n;
  }

 private:
  TFakeFileState& state_;
  std::size_t read_ = 0;
};

constexpr std::size_t kMemory = 16;

struct TSpoolFixture : ::testing::Test {
  TFakeFileState file;
  TSpool spool{[this] { return std::make_unique<TFakeFile>(file); }, kMemory};

  std::vector<std::string> Pieces() {
    std::vector<std::string> pieces;
    spool.CopyTo([&](std::string_view p) { pieces.emplace_back(p); });
    return pieces;
  }
};

std::string Joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const auto& p : pieces) all += p;
  return all;
}

// Texts written in the given pieces, around the memory's size.
struct TWriteCase {
  const char* name;
  std::vector<std::size_t> pieces;
  bool spilled;
};

class SpoolWrites : public TSpoolFixture,
                    public ::testing::WithParamInterface<TWriteCase> {};

TEST_P(SpoolWrites, GiveBackTheTextInOrderWhereverItWaited) {
  std::string text;
  char next = 'a';
  for (std::size_t size : GetParam().pieces) {
    std::string piece;
    for (std::size_t i = 0; i < size; ++i, next = next == 'z' ? 'a' : next + 1)
      piece += next;
    spool.Write(piece.data(), piece.size());
    text += piece;
  }
  EXPECT_EQ(spool.Size(), text.size());
  EXPECT_EQ(spool.Spilled(), GetParam().spilled);
  EXPECT_EQ(file.opened, GetParam().spilled ? 1 : 0);
  const std::vector<std::string> pieces = Pieces();
  EXPECT_EQ(Joined(pieces), text);
  for (const auto& p : pieces) EXPECT_LE(p.size(), kMemory);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SpoolWrites,
    ::testing::Values(TWriteCase{"Empty", {}, false},
                      TWriteCase{"EmptyPieces", {0, 0}, false},
                      TWriteCase{"FillsTheMemory", {16}, false},
                      TWriteCase{"FillsItInPieces", {5, 0, 11}, false},
                      TWriteCase{"OneByteMore", {16, 1}, true},
                      TWriteCase{"OnePieceTooLarge", {17}, true},
                      TWriteCase{"LargePiecesAfterSmall", {3, 40, 2, 16, 1}, true},
                      TWriteCase{"ManySmallPieces",
                                 {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TSpoolFixture, ClearReleasesTheFileAndStartsAgainInMemory) {
  spool.Write(std::string(40, 'x').data(), 40);
  EXPECT_EQ(file.open, 1);
  spool.Clear();
  EXPECT_EQ(file.open, 0);
  EXPECT_EQ(spool.Size(), 0u);
  spool.Write("short", 5);
  EXPECT_FALSE(spool.Spilled());
  EXPECT_EQ(Joined(Pieces()), "short");
}

// At its full size the memory moves to large pages partway through a text,
// and stays there for the next one: neither text may lose or move a byte.
TEST(SpoolAtFullSize, TextsAcrossTheMoveToLargePagesComeBackWhole) {
  TFakeFileState file;
  TSpool spool([&file] { return std::make_unique<TFakeFile>(file); });
  for (std::size_t total : {TSpool::kMemory + 300000, TSpool::kLargeAt + 5}) {
    std::string text;
    for (std::size_t n = 0; text.size() < total; ++n) {
      std::string piece(std::min<std::size_t>(70001, total - text.size()),
                        static_cast<char>('a' + n % 26));
      piece.front() = static_cast<char>('0' + n % 10);
      spool.Write(piece.data(), piece.size());
      text += piece;
    }
    std::string back;
    spool.CopyTo([&](std::string_view p) { back += p; });
    EXPECT_EQ(back.size(), text.size());
    EXPECT_TRUE(back == text) << "the text of " << total << " bytes came back changed";
    spool.Clear();
  }
}

TEST_F(TSpoolFixture, AFileThatCannotBeMadeFailsTheWriteThatNeedsIt) {
  TSpool refused([]() -> std::unique_ptr<TSpoolFile> {
    throw ESpoolError("no folder");
  }, kMemory);
  refused.Write(std::string(16, 'x').data(), 16);
  EXPECT_THROW(refused.Write("y", 1), ESpoolError);
}

TEST_F(TSpoolFixture, AFullFileFailsTheWriteThatReachesIt) {
  file.room = 20;
  spool.Write(std::string(16, 'x').data(), 16);
  spool.Write("y", 1);  // the first 16 bytes go to the file
  spool.Write(std::string(3, 'z').data(), 3);
  EXPECT_THROW(spool.Write(std::string(16, 'w').data(), 16), ESpoolError);
}

TEST_F(TSpoolFixture, AFileReadBackShortFailsTheCopy) {
  spool.Write(std::string(40, 'x').data(), 40);
  file.short_by = 1;
  EXPECT_THROW(Pieces(), ESpoolError);
}

// A spilled text is offered to the system's copy first; the sink gets only
// what the copy did not take, from where it stopped. A text in memory, or a
// file without a handle, never reaches the copy.
struct TSendCase {
  const char* name;
  std::size_t text;         // bytes written
  std::intptr_t handle;     // the file's system handle
  std::uint64_t sent;       // what the copy reports
  std::size_t asked;        // what the copy must be asked for; 0: not asked
  std::size_t from;         // where the sink's bytes begin
};

class SpoolSends : public TSpoolFixture,
                   public ::testing::WithParamInterface<TSendCase> {};

TEST_P(SpoolSends, TheSinkGetsWhatTheSystemsCopyLeft) {
  const TSendCase& c = GetParam();
  file.handle = c.handle;
  std::string text;
  for (std::size_t i = 0; i < c.text; ++i) text += static_cast<char>('a' + i % 26);
  spool.Write(text.data(), text.size());
  std::size_t asked = 0;
  std::string sunk;
  spool.CopyTo([&](std::string_view p) { sunk.append(p); },
               [&](std::intptr_t handle, std::uint64_t size) {
                 EXPECT_EQ(handle, c.handle);
                 asked = size;
                 return c.sent;
               });
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(sunk, text.substr(c.from));
}

INSTANTIATE_TEST_SUITE_P(
    Copies, SpoolSends,
    ::testing::Values(TSendCase{"AllSent", 40, 7, 40, 40, 40},
                      TSendCase{"PartSent", 40, 7, 13, 40, 13},
                      TSendCase{"NothingSent", 40, 7, 0, 40, 0},
                      TSendCase{"MoreReportedThanAsked", 40, 7, 99, 40, 40},
                      TSendCase{"NoHandle", 40, -1, 40, 0, 0},
                      TSendCase{"InMemory", 10, 7, 10, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy that stopped early and a file read back short still fail whole.
TEST_F(TSpoolFixture, AFileShortAfterThePartSentFailsTheCopy) {
  file.handle = 3;
  spool.Write(std::string(40, 'x').data(), 40);
  file.short_by = 1;
  EXPECT_THROW(spool.CopyTo([](std::string_view) {},
                            [](std::intptr_t, std::uint64_t) { return 20u; }),
               ESpoolError);
}

}  // namespace
