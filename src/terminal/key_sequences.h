// The key data of the decoder: the byte sequences that terminals send for the
// PC's extended keys.
// Pure data and lookups; the state machine that uses them is key_decoder.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/pc_keys.h"

namespace slidaroo {

// One sequence a terminal sends: the bytes, the key and the modifiers held.
struct BuiltInKeySequence {
  std::string_view bytes;
  PcKey key;
  std::uint8_t modifiers = kNoModifier;
};

// Every built-in sequence, each byte string once.
std::span<const BuiltInKeySequence> BuiltInKeySequences();

// The built-in sequence of exactly these bytes.
const BuiltInKeySequence* FindBuiltInKeySequence(std::string_view bytes);

}  // namespace slidaroo
