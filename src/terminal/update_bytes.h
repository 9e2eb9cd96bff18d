// The bytes of one terminal update as they are made: a buffer written through
// a pointer into room made beforehand, so that adding a glyph or a short
// sequence costs a copy of its bytes and no more.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace slidaroo {

class UpdateBytes {
 public:
  // Room for `room` bytes before the buffer first grows; it is not cleared,
  // so a large room costs nothing until it is written.
  explicit UpdateBytes(std::size_t room = 256) : buffer_(new char[room]), room_(room) {}

  std::size_t size() const { return used_; }
  std::string_view View() const { return {buffer_.get(), used_}; }
  std::string Take() const { return std::string(buffer_.get(), used_); }

  void Add(char c) {
    MakeRoom(1);
    buffer_[used_++] = c;
  }
  void Add(std::string_view s) {
    MakeRoom(s.size());
    std::memcpy(buffer_.get() + used_, s.data(), s.size());
    used_ += s.size();
  }
  // The first `size` (at most 4) of the four bytes of `code`, copied as one.
  void AddShort(const char (&code)[4], std::size_t size) {
    MakeRoom(4);
    std::memcpy(buffer_.get() + used_, code, 4);
    used_ += size;
  }
  // A number's decimal digits (0 <= n < 100000, as a row, column or count is).
  void AddNumber(int n) {
    MakeRoom(8);
    char digits[8];
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    for (int i = 0; i < k; ++i) buffer_[used_ + static_cast<std::size_t>(i)] = digits[k - 1 - i];
    used_ += static_cast<std::size_t>(k);
  }

 private:
  void MakeRoom(std::size_t n) {
    if (room_ - used_ >= n) return;
    const std::size_t room = 2 * room_ + n;
    std::unique_ptr<char[]> bigger(new char[room]);
    std::memcpy(bigger.get(), buffer_.get(), used_);
    buffer_ = std::move(bigger);
    room_ = room;
  }

  std::unique_ptr<char[]> buffer_;
  std::size_t room_;
  std::size_t used_ = 0;
};

}  // namespace slidaroo
