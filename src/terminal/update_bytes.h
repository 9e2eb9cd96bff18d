// The bytes of one terminal update as they are made: a buffer written through
// a pointer into room made beforehand, so that adding a glyph or a short
// sequence costs a copy of its bytes and no more.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace slidaroo {

class UpdateBytes {
 public:
  explicit UpdateBytes(std::size_t room = 256) { buffer_.resize(room); }

  std::size_t size() const { return used_; }
  std::string_view View() const { return {buffer_.data(), used_}; }
  // The bytes made, handed over; the buffer is empty afterwards.
  std::string Take() {
    buffer_.resize(used_);
    used_ = 0;
    return std::move(buffer_);
  }

  void Add(char c) {
    MakeRoom(1);
    buffer_[used_++] = c;
  }
  void Add(std::string_view s) {
    MakeRoom(s.size());
    std::memcpy(&buffer_[used_], s.data(), s.size());
    used_ += s.size();
  }
  // The first `size` (at most 4) of the four bytes of `code`, copied as one.
  void AddShort(const char (&code)[4], std::size_t size) {
    MakeRoom(4);
    std::memcpy(&buffer_[used_], code, 4);
    used_ += size;
  }
  // A number's decimal digits (0 <= n < 100000, as a row, column or count is).
  void AddNumber(int n) {
    MakeRoom(8);
    char* at = &buffer_[used_];
    char digits[8];
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    for (int i = 0; i < k; ++i) at[i] = digits[k - 1 - i];
    used_ += static_cast<std::size_t>(k);
  }

 private:
  void MakeRoom(std::size_t n) {
    if (buffer_.size() - used_ < n) buffer_.resize(2 * buffer_.size() + n);
  }

  std::string buffer_;
  std::size_t used_ = 0;
};

}  // namespace slidaroo
