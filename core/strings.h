#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Root of the objects that can be handed around by kind (a capture's
// destination is told apart by its class).
class TObject {
 public:
  virtual ~TObject() = default;
};

// An ordered list of texts that allows duplicates. Its text form is every
// line followed by CR LF, the last included; an empty list gives "".
class TStrings : public TObject {
 public:
  virtual int Count() const = 0;
  // The line at `index` (0-based). The view stays valid until Clear().
  virtual std::string_view Get(int index) const = 0;
  virtual void Add(std::string_view line) = 0;
  virtual void Clear() = 0;

  std::string operator[](int index) const { return std::string(Get(index)); }
  std::string Text() const;
  // Hands the text form to `sink` piece by piece (line, "\r\n", line, ...),
  // so a caller can write it out without building a copy of the whole text.
  template <class Sink>
  void WriteText(Sink&& sink) const {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
      sink(Get(i));
      sink(std::string_view("\r\n", 2));
    }
  }
};

// The concrete list. Lines are packed into large chunks with a small index
// entry each, so a message of many short lines costs little more than its
// bytes; views handed out stay put while lines are added.
class TStringList : public TStrings {
 public:
  TStringList() = default;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  int Count() const override { return static_cast<int>(index_.size()); }
  std::string_view Get(int index) const override;
  void Add(std::string_view line) override;
  void Clear() override;

  // Bytes held for lines and index, for memory measurements.
  std::size_t AllocatedBytes() const;

 private:
  struct Entry {
    const char* data;
    std::uint32_t size;
  };
  static constexpr std::size_t kFirstChunkSize = 4 << 10;
  static constexpr std::size_t kChunkSize = 1 << 20;

  char* Reserve(std::size_t size);

  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunk_bytes_ = 0;
  char* cursor_ = nullptr;
  std::size_t chunk_left_ = 0;
  std::size_t next_chunk_ = kFirstChunkSize;
  std::vector<Entry> index_;
};

// A byte stream that is written at its position.
class TStream : public TObject {
 public:
  virtual void Write(const char* data, std::size_t size) = 0;
};

// A stream in memory: writes go to `Position`, overwriting or extending.
class TMemoryStream : public TStream {
 public:
  void Write(const char* data, std::size_t size) override;
  const std::string& Data() const { return data_; }
  std::size_t Position() const { return position_; }
  void SetPosition(std::size_t position) { position_ = position; }

 private:
  std::string data_;
  std::size_t position_ = 0;
};
