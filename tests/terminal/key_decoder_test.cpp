#include "terminal/key_decoder.h"
#include "terminal/key_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

// Last: terminfo's header defines every capability name as a macro.
#include <term.h>

namespace slidaroo {
namespace {

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
std::string F(int n) { return Ext(n <= 10 ? 58 + n : 122 + n); }

const std::string kEsc = "\x1b";
const std::string kHome = Ext(71), kUp = Ext(72), kPgUp = Ext(73), kLeft = Ext(75), kRight = Ext(77),
                  kEnd = Ext(79), kDown = Ext(80), kPgDn = Ext(81), kIns = Ext(82), kDel = Ext(83);
const std::string kOrdinary = Ext(0xFF);
// The keys the program acts on; no modified or unknown key may be one of them.
const std::vector<std::string> kActionKeys = {kEsc, " ", F(1), kHome, kPgUp};

constexpr double kQuiet = KeyDecoder::kQuietSeconds;

std::vector<std::string> Drain(KeyDecoder& decoder, double now) {
  std::vector<std::string> keys;
  while (auto key = decoder.Next(now)) keys.push_back(*key);
  return keys;
}

// Every key of bytes that arrive in one read, including what only silence
// decides.
std::vector<std::string> Decode(std::string_view bytes, std::vector<KeySequence> terminalKeys = {}) {
  KeyDecoder decoder(std::move(terminalKeys));
  decoder.Feed(bytes, 0);
  auto keys = Drain(decoder, 0);
  for (auto& key : Drain(decoder, 1)) keys.push_back(key);
  EXPECT_FALSE(decoder.DecisionTime());
  return keys;
}

struct Case {
  const char* what;
  std::string bytes;
  std::string key;
};

// A sequence is one key: read whole it is decided at once, between other keys
// it keeps its bounds, and split at any byte over two reads it is the same
// one key, never Esc and something else.
void ExpectKeys(const std::vector<Case>& cases, const std::vector<KeySequence>& terminalKeys = {}) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      KeyDecoder decoder(terminalKeys);
      decoder.Feed(c.bytes, 5);
      EXPECT_EQ(Drain(decoder, 5), std::vector<std::string>{c.key});
      EXPECT_FALSE(decoder.DecisionTime());
    }
    {
      KeyDecoder decoder(terminalKeys);
      decoder.Feed("a" + c.bytes + "b", 5);
      EXPECT_EQ(Drain(decoder, 5), (std::vector<std::string>{"a", c.key, "b"}));
    }
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      SCOPED_TRACE("split after byte " + std::to_string(split));
      KeyDecoder decoder(terminalKeys);
      decoder.Feed(c.bytes.substr(0, split), 5);
      EXPECT_FALSE(decoder.Next(5));
      EXPECT_FALSE(decoder.Next(5 + kQuiet * 0.8));
      decoder.Feed(c.bytes.substr(split), 5 + kQuiet * 0.8);
      EXPECT_EQ(Drain(decoder, 5 + kQuiet * 0.8), std::vector<std::string>{c.key});
      EXPECT_FALSE(decoder.DecisionTime());
    }
  }
}

TEST(KeyDecoderTerminals, Xterm) {
  ExpectKeys({
      {"Up", "\x1b[A", kUp},
      {"Down", "\x1b[B", kDown},
      {"Right", "\x1b[C", kRight},
      {"Left", "\x1b[D", kLeft},
      {"Home", "\x1b[H", kHome},
      {"End", "\x1b[F", kEnd},
      {"Up, application mode", "\x1bOA", kUp},
      {"Down, application mode", "\x1bOB", kDown},
      {"Right, application mode", "\x1bOC", kRight},
      {"Left, application mode", "\x1bOD", kLeft},
      {"Home, application mode", "\x1bOH", kHome},
      {"End, application mode", "\x1bOF", kEnd},
      {"F1", "\x1bOP", F(1)},
      {"F2", "\x1bOQ", F(2)},
      {"F3", "\x1bOR", F(3)},
      {"F4", "\x1bOS", F(4)},
      {"F5", "\x1b[15~", F(5)},
      {"F6", "\x1b[17~", F(6)},
      {"F7", "\x1b[18~", F(7)},
      {"F8", "\x1b[19~", F(8)},
      {"F9", "\x1b[20~", F(9)},
      {"F10", "\x1b[21~", F(10)},
      {"F11", "\x1b[23~", F(11)},
      {"F12", "\x1b[24~", F(12)},
      {"Ins", "\x1b[2~", kIns},
      {"Del", "\x1b[3~", kDel},
      {"PgUp", "\x1b[5~", kPgUp},
      {"PgDn", "\x1b[6~", kPgDn},
      {"Shift-Tab", "\x1b[Z", Ext(15)},
      {"keypad Enter", "\x1bOM", "\r"},
      {"keypad 7", "\x1bOw", "7"},
      {"Shift-F1", "\x1b[1;2P", Ext(84)},
      {"Ctrl-F1", "\x1b[1;5P", Ext(94)},
      {"Alt-F1", "\x1b[1;3P", Ext(104)},
      {"Ctrl-F3", "\x1b[1;5R", Ext(96)},
      {"Shift-F4", "\x1b[1;2S", Ext(87)},
      {"Shift-F5", "\x1b[15;2~", Ext(88)},
      {"Ctrl-F10", "\x1b[21;5~", Ext(103)},
      {"Alt-F10", "\x1b[21;3~", Ext(113)},
      {"Shift-F11", "\x1b[23;2~", Ext(135)},
      {"Shift-F12", "\x1b[24;2~", Ext(136)},
      {"Ctrl-F11", "\x1b[23;5~", Ext(137)},
      {"Ctrl-F12", "\x1b[24;5~", Ext(138)},
      {"Alt-F11", "\x1b[23;3~", Ext(139)},
      {"Alt-F12", "\x1b[24;3~", Ext(140)},
      {"Ctrl-Home", "\x1b[1;5H", Ext(119)},
      {"Ctrl-End", "\x1b[1;5F", Ext(117)},
      {"Ctrl-PgUp", "\x1b[5;5~", Ext(132)},
      {"Ctrl-PgDn", "\x1b[6;5~", Ext(118)},
      {"Ctrl-Left", "\x1b[1;5D", Ext(115)},
      {"Ctrl-Right", "\x1b[1;5C", Ext(116)},
      {"Ctrl-Up", "\x1b[1;5A", Ext(141)},
      {"Ctrl-Down", "\x1b[1;5B", Ext(145)},
      {"Alt-Up", "\x1b[1;3A", Ext(152)},
      {"Alt-Home", "\x1b[1;3H", Ext(151)},
      {"Ctrl-Ins", "\x1b[2;5~", Ext(146)},
      {"Alt-Del", "\x1b[3;3~", Ext(163)},
      {"Shift-Home", "\x1b[1;2H", kOrdinary},
      {"Shift-PgUp", "\x1b[5;2~", kOrdinary},
      {"Shift-Up", "\x1b[1;2A", kOrdinary},
      {"Ctrl-Shift-F1", "\x1b[1;6P", kOrdinary},
      {"Meta-F1", "\x1b[1;9P", kOrdinary},
  });
}

TEST(KeyDecoderTerminals, Vt220) {
  ExpectKeys({
      {"Find (Home)", "\x1b[1~", kHome},
      {"Select (End)", "\x1b[4~", kEnd},
      {"Insert Here", "\x1b[2~", kIns},
      {"Remove", "\x1b[3~", kDel},
      {"Prev Screen", "\x1b[5~", kPgUp},
      {"Next Screen", "\x1b[6~", kPgDn},
      {"PF1", "\x1bOP", F(1)},
      {"PF4", "\x1bOS", F(4)},
      {"F1, vt220 keyboard", "\x1b[11~", F(1)},
      {"F2, vt220 keyboard", "\x1b[12~", F(2)},
      {"F3, vt220 keyboard", "\x1b[13~", F(3)},
      {"F4, vt220 keyboard", "\x1b[14~", F(4)},
      {"F6", "\x1b[17~", F(6)},
      {"F10", "\x1b[21~", F(10)},
      {"F11", "\x1b[23~", F(11)},
      {"F12", "\x1b[24~", F(12)},
      {"Up", "\x1b[A", kUp},
      {"Up, application mode", "\x1bOA", kUp},
  });
}

TEST(KeyDecoderTerminals, Rxvt) {
  ExpectKeys({
      {"F1", "\x1b[11~", F(1)},
      {"F5", "\x1b[15~", F(5)},
      {"F10", "\x1b[21~", F(10)},
      {"F11", "\x1b[23~", F(11)},
      {"F12", "\x1b[24~", F(12)},
      {"Home", "\x1b[7~", kHome},
      {"End", "\x1b[8~", kEnd},
      {"Ins", "\x1b[2~", kIns},
      {"Del", "\x1b[3~", kDel},
      {"PgUp", "\x1b[5~", kPgUp},
      {"PgDn", "\x1b[6~", kPgDn},
      {"Up", "\x1b[A", kUp},
      {"Up, application mode", "\x1bOA", kUp},
      {"Shift-Tab", "\x1b[Z", Ext(15)},
      {"Shift-F3", "\x1b[25~", Ext(86)},
      {"Shift-F10", "\x1b[34~", Ext(93)},
      {"Shift-F11", "\x1b[23$", Ext(135)},
      {"Shift-F12", "\x1b[24$", Ext(136)},
      {"Ctrl-F1", "\x1b[11^", Ext(94)},
      {"Ctrl-F10", "\x1b[21^", Ext(103)},
      {"Ctrl-F12", "\x1b[24^", Ext(138)},
      {"Ctrl-Home", "\x1b[7^", Ext(119)},
      {"Ctrl-End", "\x1b[8^", Ext(117)},
      {"Ctrl-PgUp", "\x1b[5^", Ext(132)},
      {"Ctrl-PgDn", "\x1b[6^", Ext(118)},
      {"Ctrl-Up", "\x1bOa", Ext(141)},
      {"Ctrl-Down", "\x1bOb", Ext(145)},
      {"Ctrl-Right", "\x1bOc", Ext(116)},
      {"Ctrl-Left", "\x1bOd", Ext(115)},
      {"Alt-Up", "\x1b\x1b[A", Ext(152)},
      {"Alt-F1", "\x1b\x1b[11~", Ext(104)},
      {"Alt-Home", "\x1b\x1b[7~", Ext(151)},
      {"Alt-PgUp", "\x1b\x1b[5~", Ext(153)},
      {"Shift-Up", "\x1b[a", kOrdinary},
      {"Shift-Home", "\x1b[7$", kOrdinary},
      {"Shift-PgUp", "\x1b[5$", kOrdinary},
      {"Ctrl-Shift-F3", "\x1b[25^", kOrdinary},
      {"Ctrl-Shift-F11", "\x1b[23@", kOrdinary},
      {"Alt-Ctrl-Up", "\x1b\x1bOa", kOrdinary},
      {"Alt-Shift-F11", "\x1b\x1b[23$", kOrdinary},
  });
}

TEST(KeyDecoderTerminals, LinuxConsole) {
  ExpectKeys({
      {"F1", "\x1b[[A", F(1)},
      {"F2", "\x1b[[B", F(2)},
      {"F3", "\x1b[[C", F(3)},
      {"F4", "\x1b[[D", F(4)},
      {"F5", "\x1b[[E", F(5)},
      {"F6", "\x1b[17~", F(6)},
      {"F12", "\x1b[24~", F(12)},
      {"Home", "\x1b[1~", kHome},
      {"End", "\x1b[4~", kEnd},
      {"Ins", "\x1b[2~", kIns},
      {"Del", "\x1b[3~", kDel},
      {"PgUp", "\x1b[5~", kPgUp},
      {"PgDn", "\x1b[6~", kPgDn},
      {"Up", "\x1b[A", kUp},
      {"Down", "\x1b[B", kDown},
      {"Right", "\x1b[C", kRight},
      {"Left", "\x1b[D", kLeft},
      {"Shift-F3", "\x1b[25~", Ext(86)},
      {"Shift-F8", "\x1b[32~", Ext(91)},
      {"Alt-x", "\x1bx", Ext(45)},
      {"keypad 5", "\x1b[G", kOrdinary},
  });
}

TEST(KeyDecoderTerminals, Screen) {
  ExpectKeys({
      {"F1", "\x1bOP", F(1)},
      {"F4", "\x1bOS", F(4)},
      {"F5", "\x1b[15~", F(5)},
      {"F12", "\x1b[24~", F(12)},
      {"Home", "\x1b[1~", kHome},
      {"End", "\x1b[4~", kEnd},
      {"Ins", "\x1b[2~", kIns},
      {"Del", "\x1b[3~", kDel},
      {"PgUp", "\x1b[5~", kPgUp},
      {"PgDn", "\x1b[6~", kPgDn},
      {"Up", "\x1bOA", kUp},
      {"Left, normal mode", "\x1b[D", kLeft},
      {"Shift-Tab", "\x1b[Z", Ext(15)},
  });
}

TEST(KeyDecoderTerminals, Tmux) {
  ExpectKeys({
      {"F1", "\x1bOP", F(1)},
      {"F10", "\x1b[21~", F(10)},
      {"Home", "\x1b[1~", kHome},
      {"End", "\x1b[4~", kEnd},
      {"PgUp", "\x1b[5~", kPgUp},
      {"Up", "\x1bOA", kUp},
      {"Shift-F1", "\x1b[1;2P", Ext(84)},
      {"Ctrl-F5", "\x1b[15;5~", Ext(98)},
      {"Alt-F12", "\x1b[24;3~", Ext(140)},
      {"Ctrl-Home", "\x1b[1;5H", Ext(119)},
      {"Ctrl-End", "\x1b[1;5F", Ext(117)},
      {"Ctrl-PgUp", "\x1b[5;5~", Ext(132)},
      {"Ctrl-PgDn", "\x1b[6;5~", Ext(118)},
      {"Ctrl-Left", "\x1b[1;5D", Ext(115)},
      {"Ctrl-Right", "\x1b[1;5C", Ext(116)},
      {"Shift-Home", "\x1b[1;2H", kOrdinary},
  });
}

// Whatever modifiers a terminal reports, a modified key is never its
// unmodified key, never a key with an action, and always one extended key.
TEST(KeyDecoderModifiers, NeverTheUnmodifiedKeyOrAnAction) {
  struct Form {
    std::string before, after, unmodified;
  };
  const std::vector<Form> forms = {
      {"\x1b[1;", "P", F(1)},   {"\x1b[1;", "H", kHome}, {"\x1b[5;", "~", kPgUp},
      {"\x1b[1;", "F", kEnd},   {"\x1b[1;", "A", kUp},   {"\x1b[15;", "~", F(5)},
      {"\x1b[1;", "~", kHome},  {"\x1bO", "P", F(1)},    {"\x1bO1;", "H", kHome},
  };
  for (const auto& form : forms) {
    for (int m = 2; m <= 16; ++m) {
      const std::string bytes = form.before + std::to_string(m) + form.after;
      SCOPED_TRACE(bytes.substr(1));
      const auto keys = Decode(bytes);
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_NE(keys[0], form.unmodified);
      EXPECT_EQ(keys[0].size(), 2u);
      EXPECT_EQ(keys[0][0], '\0');
      for (const auto& action : kActionKeys) EXPECT_NE(keys[0], action);
    }
  }
  for (const std::string suffixed : {"\x1b[1$", "\x1b[1^", "\x1b[1@", "\x1b[11$", "\x1b[5@", "\x1b[7$"}) {
    SCOPED_TRACE(suffixed.substr(1));
    const auto keys = Decode(suffixed);
    ASSERT_EQ(keys.size(), 1u);
    for (const auto& action : kActionKeys) EXPECT_NE(keys[0], action);
  }
  // A modifier parameter of 1 means none held.
  EXPECT_EQ(Decode("\x1b[1;1A"), std::vector<std::string>{kUp});
}

// Alt sends Esc before the key: that is one key, never Esc and then the key.
TEST(KeyDecoderAlt, EscapeBeforeAKeyIsAltWithIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\x1bx", Ext(45)},       {"\x1bX", Ext(45)},  {"\x1bq", Ext(16)},   {"\x1b" "a", Ext(30)},
      {"\x1bm", Ext(50)},       {"\x1b" "1", Ext(120)}, {"\x1b" "0", Ext(129)}, {"\x1b=", Ext(131)},
      {"\x1b;", Ext(39)},       {"\x1b\x7f", Ext(14)}, {"\x1b\r", Ext(28)},  {"\x1b\t", Ext(165)},
      {"\x1b ", kOrdinary},     {"\x1b!", kOrdinary},  {"\x1b\xc3\xa9", kOrdinary},
      {"\x1b[", Ext(26)},       {"\x1bO", Ext(24)},    {"\x1b\x1b", Ext(1)},
  };
  for (const auto& [bytes, key] : cases) {
    SCOPED_TRACE(bytes.substr(1));
    EXPECT_EQ(Decode(bytes), std::vector<std::string>{key});
  }
}

TEST(KeyDecoderEscape, LoneEscapeOnlyAfterTheQuietTime) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.DecisionTime());
  decoder.Feed("\x1b", 10);
  EXPECT_FALSE(decoder.Next(10));
  ASSERT_TRUE(decoder.DecisionTime());
  EXPECT_EQ(*decoder.DecisionTime(), 10 + kQuiet);
  EXPECT_FALSE(decoder.Next(10 + kQuiet * 0.9));
  EXPECT_EQ(decoder.Next(*decoder.DecisionTime()), kEsc);
  EXPECT_FALSE(decoder.DecisionTime());
  EXPECT_FALSE(decoder.Next(20));
}

TEST(KeyDecoderEscape, SilenceSeparatesEscapeFromWhatFollows) {
  {
    // The next byte comes after the quiet time, though no one asked for keys
    // meanwhile: Esc and then x, not Alt-x.
    KeyDecoder decoder;
    decoder.Feed("\x1b", 0);
    decoder.Feed("x", 0.5);
    EXPECT_EQ(Drain(decoder, 0.5), (std::vector<std::string>{kEsc, "x"}));
  }
  {
    // Esc pressed twice is two Escs.
    KeyDecoder decoder;
    decoder.Feed("\x1b", 0);
    decoder.Feed("\x1b", 0.3);
    EXPECT_EQ(Drain(decoder, 0.3), std::vector<std::string>{kEsc});
    EXPECT_EQ(Drain(decoder, 0.3 + kQuiet), std::vector<std::string>{kEsc});
  }
  {
    // A sequence whose bytes keep coming within the quiet time stays one key,
    // however long it takes in all.
    KeyDecoder decoder;
    double now = 0;
    for (const char byte : std::string("\x1b[24;5~")) {
      decoder.Feed(std::string(1, byte), now);
      now += kQuiet * 0.9;
    }
    EXPECT_EQ(Drain(decoder, now), std::vector<std::string>{Ext(138)});
  }
}

TEST(KeyDecoderUnknown, AnUnknownSequenceIsOneOrdinaryKey) {
  const std::vector<std::string> unknown = {
      "\x1b[99~",       "\x1b[200~",   "\x1b[27;5;13~", "\x1b[I",
      "\x1bOZ",         "\x1b[[Z",     "\x1b[1;2;3A",   "\x1b[5;0~",
      "\x1b[ 5~",       "\x1b[E",      "\x1bOE",        "\x1b[1;5E",  "\x1b[224z",
      "\x1b[" + std::string(5000, '1') + "~",
      "\x1b[" + std::string(5000, '1'),  // never completes
      "\x1b[1;5",                         // never completes
      "\x1b\x1b[",                        // never completes
  };
  for (const auto& bytes : unknown) {
    SCOPED_TRACE(bytes.substr(1, 20));
    EXPECT_EQ(Decode(bytes), std::vector<std::string>{kOrdinary});
  }
  for (const auto& action : kActionKeys) EXPECT_NE(kOrdinary, action);
}

// What a terminal answers to a question is never a key: whole, among keys,
// or split at any byte over reads that come close together, it is taken as
// one answer and the keys around it stay as they were.
TEST(KeyDecoderAnswers, AnswersAreTakenApartFromTheKeys) {
  struct AnswerCase {
    const char* what;
    std::string bytes;
    AnswerKind kind;
  };
  const AnswerCase cases[] = {
      {"device attributes", "\x1b[?64;1;2;6;22c", AnswerKind::kDeviceAttributes},
      {"secondary attributes", "\x1b[>41;390;0c", AnswerKind::kOtherReport},
      {"mode report", "\x1b[?2026;2$y", AnswerKind::kOtherReport},
      {"cursor position", "\x1b[24;80R", AnswerKind::kCursorPosition},
      {"rendition, colons", "\x1bP1$r0;48:2::1:2:3m\x1b\\", AnswerKind::kControlString},
      {"rendition refused", "\x1bP0$r\x1b\\", AnswerKind::kControlString},
      {"palette colour, BEL", "\x1b]4;255;rgb:eeee/eeee/eeee\x07", AnswerKind::kControlString},
      {"palette colour, ST", "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\", AnswerKind::kControlString},
      {"long string", "\x1bP" + std::string(1000, 'x') + "\x1b\\", AnswerKind::kControlString},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    {
      KeyDecoder decoder;
      decoder.Feed("a" + k.bytes + "b", 5);
      EXPECT_EQ(Drain(decoder, 6), (std::vector<std::string>{"a", "b"}));
      const auto answer = decoder.NextAnswer();
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->kind, k.kind);
      EXPECT_EQ(answer->bytes, k.bytes.substr(0, KeyDecoder::kMaxAnswerBytes));
      EXPECT_FALSE(decoder.NextAnswer());
    }
    for (std::size_t split = 1; split < std::min<std::size_t>(k.bytes.size(), 40); ++split) {
      SCOPED_TRACE("split after byte " + std::to_string(split));
      KeyDecoder decoder;
      decoder.Feed("a" + k.bytes.substr(0, split), 5);
      decoder.Feed(k.bytes.substr(split) + "b", 5 + kQuiet * 0.8);
      EXPECT_EQ(Drain(decoder, 7), (std::vector<std::string>{"a", "b"}));
      const auto answer = decoder.NextAnswer();
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->kind, k.kind);
      EXPECT_FALSE(decoder.DecisionTime());
    }
  }
}

TEST(KeyDecoderAnswers, AStartedAnswerWaitsLongerAndIsDroppedWhenItBreaksOff) {
  {  // a pause that would decide a key keeps an answer together
    KeyDecoder decoder;
    decoder.Feed("\x1bP1$r0;48:2", 1);
    ASSERT_TRUE(decoder.DecisionTime());
    EXPECT_EQ(*decoder.DecisionTime(), 1 + KeyDecoder::kAnswerQuietSeconds);
    EXPECT_FALSE(decoder.Next(1.3));
    decoder.Feed("::1:2:3m\x1b\\", 1.3);
    EXPECT_FALSE(decoder.Next(5));
    ASSERT_TRUE(decoder.NextAnswer());
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> broken = {
      {"\x1bP1$r0;48:2", {}},               // never ends: dropped after the pause
      {"\x1b]4;255;rgb:ee", {}},
      {"\x1b[?64;1", {}},
      {"\x1bP1$r0;4\r", {"\r"}},           // a byte no answer holds ends it, and is a key
      {"\x1b]4;25\x1b[A", {kUp}},          // an Esc that is not ST starts anew
      {"\x1b[?6\x1b[A", {kUp}},
      {"\x1bP1$r\x1b", {kEsc}},             // and alone, it is Esc
  };
  for (const auto& [bytes, keys] : broken) {
    SCOPED_TRACE(bytes.substr(1));
    KeyDecoder decoder;
    decoder.Feed(bytes, 0);
    EXPECT_EQ(Drain(decoder, 2), keys);
    EXPECT_FALSE(decoder.DecisionTime());
    EXPECT_FALSE(decoder.NextAnswer());
  }
  // The introducers alone are Alt with their key, as before.
  EXPECT_EQ(Decode("\x1bP"), std::vector<std::string>{AltKey('P')->Text()});
  EXPECT_EQ(Decode("\x1b]"), std::vector<std::string>{AltKey(']').value_or(kOrdinaryKey).Text()});
  EXPECT_EQ(Decode("\x1bPx"), std::vector<std::string>{}) << "content that never ends is dropped";
}

// An Esc typed just before an answer (typed ahead of the colour question, or
// while a terminal answers) runs into the answer's own Esc: no key is Alt
// with an answer, so it is the Esc key, in its place among the keys, whole
// or split over reads; the answer is still taken, never a key.
TEST(KeyDecoderAnswers, AnEscJustBeforeAnAnswerIsTheEscKey) {
  const std::string da1 = "\x1b[?62;22c", rendition = "\x1bP1$r0;48:2::1:2:3m\x1b\\",
                    palette = "\x1b]4;255;rgb:eeee/eeee/eeee\x07", position = "\x1b[24;80R";
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> keys;
    int answers;
  } cases[] = {
      {"device attributes", kEsc + da1, {kEsc}, 1},
      {"among keys", "x" + kEsc + da1 + "y", {"x", kEsc, "y"}, 1},
      {"rendition", kEsc + rendition, {kEsc}, 1},
      {"palette colour", kEsc + palette + "q", {kEsc, "q"}, 1},
      {"cursor position", kEsc + position, {kEsc}, 1},
      {"every answer of the colour question", kEsc + rendition + palette + da1, {kEsc}, 3},
      {"two Escs", kEsc + da1 + kEsc + da1, {kEsc, kEsc}, 2},
      {"an answer broken off", kEsc + "\x1b[?64;1\r", {kEsc, "\r"}, 0},
      // The Esc that broke off a control string came with it: no key.
      {"after a string broken off", "\x1b]4;25" + kEsc + da1, {}, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (std::size_t split = 0; split < k.bytes.size(); ++split) {
      SCOPED_TRACE("split after byte " + std::to_string(split));
      KeyDecoder decoder;
      decoder.Feed(k.bytes.substr(0, split), 5);
      decoder.Feed(k.bytes.substr(split), 5 + kQuiet * 0.8);
      EXPECT_EQ(Drain(decoder, 7), k.keys);
      int answers = 0;
      while (decoder.NextAnswer()) ++answers;
      EXPECT_EQ(answers, k.answers);
      EXPECT_FALSE(decoder.DecisionTime());
    }
  }
}

TEST(KeyDecoderAnswers, ARowOneCursorReportIsAnAnswerOnlyWhileOneIsAwaited) {
  const std::string ctrlF3 = Ext(96);
  {
    KeyDecoder decoder;
    decoder.Feed("\x1b[1;5R", 1);
    EXPECT_EQ(Drain(decoder, 2), std::vector<std::string>{ctrlF3});
  }
  {
    KeyDecoder decoder;
    decoder.Expect(AnswerKind::kCursorPosition, 1.5);
    EXPECT_EQ(decoder.Awaited(AnswerKind::kCursorPosition, 1), 1);
    // Split with a pause longer than a key's: still the one answer.
    decoder.Feed("\x1b[1;", 1);
    decoder.Feed("5R\x1b[1;5R", 1.2);
    EXPECT_EQ(Drain(decoder, 2), std::vector<std::string>{ctrlF3}) << "the second one is a key again";
    const auto answer = decoder.NextAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->bytes, "\x1b[1;5R");
    EXPECT_EQ(decoder.Awaited(AnswerKind::kCursorPosition, 1.3), 0);
  }
  {  // an expectation ends at its time
    KeyDecoder decoder;
    decoder.Expect(AnswerKind::kDeviceAttributes, 1.5);
    EXPECT_EQ(decoder.Awaited(AnswerKind::kDeviceAttributes, 1.4), 1);
    EXPECT_EQ(decoder.Awaited(AnswerKind::kDeviceAttributes, 1.5), 0);
  }
}

TEST(KeyDecoderUnknown, APartialSequenceIsDecidedAtItsDecisionTime) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[1;5", 3);
  EXPECT_FALSE(decoder.Next(3));
  ASSERT_TRUE(decoder.DecisionTime());
  EXPECT_FALSE(decoder.Next(*decoder.DecisionTime() - kQuiet / 2));
  EXPECT_EQ(decoder.Next(*decoder.DecisionTime()), kOrdinary);
  EXPECT_FALSE(decoder.Next(10));
  EXPECT_FALSE(decoder.DecisionTime());
}

// A byte that cannot continue a sequence ends it as one ordinary key and is
// itself the next key.
TEST(KeyDecoderUnknown, ABrokenSequenceEndsBeforeTheByteThatBreaksIt) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"\x1b[12\r", {kOrdinary, "\r"}},
      {"\x1b[1;5\x1b[A", {kOrdinary, kUp}},
      {"\x1b[[\x1b", {kOrdinary, kEsc}},
      {"\x1bO\x01", {Ext(24), "\x01"}},
      {"\x1b[\xc3\xa9", {Ext(26), "\x82"}},
      {"\x1b\x1bx", {Ext(1), "x"}},
      {"\x1b\x1b\x1b", {Ext(1), kEsc}},
  };
  for (const auto& [bytes, keys] : cases) {
    SCOPED_TRACE(bytes.substr(1));
    EXPECT_EQ(Decode(bytes), keys);
  }
}

TEST(KeyDecoderCharacters, ControlAndPrintableBytes) {
  ExpectKeys({
      {"Enter", "\r", "\r"},
      {"Enter as line feed", "\n", "\r"},
      {"Backspace as DEL", "\x7f", "\b"},
      {"Backspace", "\b", "\b"},
      {"Tab", "\t", "\t"},
      {"Ctrl-C", "\x03", "\x03"},
      {"Ctrl-Space", std::string(1, '\0'), Ext(3)},
      {"Space", " ", " "},
      {"letter", "q", "q"},
      {"tilde", "~", "~"},
  });
}

TEST(KeyDecoderCharacters, Utf8BecomesCodePage437) {
  ExpectKeys({
      {"e acute", "\xc3\xa9", "\x82"},
      {"sharp s", "\xc3\x9f", "\xe1"},
      {"full block", "\xe2\x96\x88", "\xdb"},
      {"pound", "\xc2\xa3", "\x9c"},
      {"no-break space", "\xc2\xa0", "\xff"},
      {"euro, not in the set", "\xe2\x82\xac", "?"},
      {"emoji", "\xf0\x9f\x98\x80", "?"},
      {"left arrow, the glyph of byte 27", "\xe2\x86\x90", "?"},
      {"eighth note, the glyph of byte 13", "\xe2\x99\xaa", "?"},
      {"surrogate", "\xed\xa0\x80", "?"},
      {"overlong", "\xe0\x80\xaf", "?"},
  });
  const std::vector<std::pair<std::string, std::vector<std::string>>> broken = {
      {"\xff", {"?"}},
      {"\x80", {"?"}},
      {"\xc3" "a", {"?", "a"}},
      {"\xe2\x96", {"?"}},
      {"\xe2\x96\x1b[A", {"?", kUp}},
  };
  for (const auto& [bytes, keys] : broken) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(Decode(bytes), keys);
  }
}

TEST(KeyDecoderBursts, ManyKeysInOneReadComeOutOneByOneInOrder) {
  const std::vector<std::pair<std::string, std::string>> vocabulary = {
      {"a", "a"},          {"\x1b[A", kUp},          {"\xc3\xa9", "\x82"},    {"\x1b[1;5P", Ext(94)},
      {"\r", "\r"},        {"\x1bOP", F(1)},         {"\x1b[11^", Ext(94)},   {"\x1bx", Ext(45)},
      {" ", " "},          {"\x1b[[A", F(1)},        {"\x1b[99~", kOrdinary}, {"\x1b\x1b[5~", Ext(153)},
      {"\x7f", "\b"},      {"\x1b[5~", kPgUp},       {"7", "7"},
  };
  for (const int count : {100, 20000}) {
    SCOPED_TRACE(count);
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
      const auto& [in, key] = vocabulary[static_cast<std::size_t>(i * 7 + i / 15) % vocabulary.size()];
      bytes += in;
      expected.push_back(key);
    }
    bytes += "\x1b";  // a lone Esc at the end, decided by the silence after it
    expected.push_back(kEsc);

    KeyDecoder whole;
    whole.Feed(bytes, 0);
    std::vector<std::string> keys = Drain(whole, 0);
    EXPECT_EQ(keys.size(), expected.size() - 1);
    for (auto& key : Drain(whole, kQuiet)) keys.push_back(key);
    EXPECT_EQ(keys, expected);

    // The same bytes in reads of 7, which cut sequences and characters.
    KeyDecoder pieces;
    std::vector<std::string> pieceKeys;
    double now = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
      pieces.Feed(std::string_view(bytes).substr(at, 7), now);
      if (auto key = pieces.Next(now)) pieceKeys.push_back(*key);  // one key per read, as a slow poll takes them
      now += kQuiet / 10;
    }
    for (auto& key : Drain(pieces, now + kQuiet)) pieceKeys.push_back(key);
    EXPECT_EQ(pieceKeys, expected);
  }
}

// Loads the terminfo entry of a terminal for the length of a test.
class TerminfoEntry {
 public:
  explicit TerminfoEntry(const char* name) : previous_(cur_term) {
    int status = 0;
    loaded_ = setupterm(name, STDERR_FILENO, &status) == 0;  // OK
  }
  ~TerminfoEntry() {
    // setupterm may have reused the entry that was current before.
    if (!loaded_) return;
    if (TERMINAL* mine = set_curterm(previous_); mine != previous_) del_curterm(mine);
  }
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;
  bool loaded() const { return loaded_; }

 private:
  TERMINAL* previous_;
  bool loaded_ = false;
};

std::string KeyOf(const std::vector<KeySequence>& sequences, std::string_view bytes) {
  for (const auto& sequence : sequences) {
    if (sequence.bytes == bytes) return sequence.key;
  }
  return "(none)";
}

// The built-in tables already know every key string of these terminals, so
// the keys work when the terminfo entry is missing or TERM names another.
TEST(KeyDecoderTerminfo, BuiltInTablesAgreeWithCommonEntries) {
  const std::vector<std::pair<const char*, std::pair<std::string, std::string>>> terminals = {
      {"xterm", {"\x1bOP", F(1)}},          {"xterm-vt220", {"\x1b[1~", kHome}},
      {"xterm-r6", {"\x1b[11~", F(1)}},     {"linux", {"\x1b[[A", F(1)}},
      {"screen", {"\x1b[4~", kEnd}},        {"tmux", {"\x1b[1~", kHome}},
      {"rxvt", {"\x1b[7~", kHome}},         {"rxvt-unicode", {"\x1b[8~", kEnd}},
      {"vt220", {"\x1b[5~", kPgUp}},
  };
  int loaded = 0;
  for (const auto& [name, sample] : terminals) {
    SCOPED_TRACE(name);
    TerminfoEntry entry(name);
    if (!entry.loaded()) continue;
    ++loaded;
    const auto sequences = TerminfoKeySequences();
    EXPECT_EQ(KeyOf(sequences, sample.first), sample.second);
    for (const auto& sequence : sequences) {
      SCOPED_TRACE(sequence.bytes.substr(1));
      // The Linux console's back tab is Esc Tab, elsewhere Alt-Tab: its
      // terminfo entry decides (see the next test).
      if (sequence.bytes != "\x1b\t") {
        EXPECT_EQ(Decode(sequence.bytes), std::vector<std::string>{sequence.key});
      }
      EXPECT_EQ(Decode(sequence.bytes, sequences), std::vector<std::string>{sequence.key});
    }
  }
  if (loaded == 0) GTEST_SKIP() << "no terminfo entries on this machine";
}

// Where a terminal's own key string means something else than the built-in
// one, the terminal's meaning holds.
TEST(KeyDecoderTerminfo, TheTerminalsOwnStringsWin) {
  struct Expectation {
    const char* terminal;
    std::string bytes, withEntry, builtIn;
  };
  // A terminal's strings also carry its modified forms; an entry whose key
  // could not come out of a keyboard poll is left out.
  const std::vector<KeySequence> own = {{"\x1b[15~", F(1)}, {"\x1b[P", "three"}};
  EXPECT_EQ(Decode("\x1b[15~", own), std::vector<std::string>{F(1)});
  EXPECT_EQ(Decode("\x1b[15;5~", own), std::vector<std::string>{Ext(94)});
  EXPECT_EQ(Decode("\x1b[P", own), std::vector<std::string>{F(1)});

  const std::vector<Expectation> cases = {
      {"cons25", "\x1b[P", F(4), F(1)},
      {"cons25", "\x1b[M", F(1), kOrdinary},
      {"cons25", "\x1b[G", kPgDn, kOrdinary},
      {"cons25", "\x1b[I", kPgUp, kOrdinary},
      {"cons25", "\x7f", "\b", "\b"},  // its kdch1 is DEL: Backspace stays
      {"linux", "\x1b\t", Ext(15), Ext(165)},
      {"vt52", "\x1b" "A", kUp, Ext(30)},
      {"sun", "\x1b[224z", F(1), kOrdinary},
      {"sun", "\x1b[214z", kHome, kOrdinary},
  };
  int loaded = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.terminal) + " " + c.bytes.substr(1));
    TerminfoEntry entry(c.terminal);
    if (!entry.loaded()) continue;
    ++loaded;
    const auto sequences = TerminfoKeySequences();
    EXPECT_EQ(Decode(c.bytes, sequences), std::vector<std::string>{c.withEntry});
    EXPECT_EQ(Decode(c.bytes), std::vector<std::string>{c.builtIn});
  }
  if (loaded == 0) GTEST_SKIP() << "no terminfo entries on this machine";
}

}  // namespace
}  // namespace slidaroo
