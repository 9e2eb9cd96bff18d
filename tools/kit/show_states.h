// A show as the player steers it: the states the program's own demo can be
// in, found by running it on the headless console from its start with every
// sequence of keys that reaches a new state, and for each state what the
// display shows, where each key leads and when (by the clock) it moves on by
// itself. The web page plays these, so that it keys and times the show as the
// program does without knowing a rule of its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/video_memory.h"
#include "kit/show_timeline.h"

namespace slidekit {

// A demo to explore: run on a started headless console in the show's folder,
// with the timeout of the settings in place; it ends the run (ProgramEnd).
using ShowDemo = std::function<void(const ShowSettings&)>;

// The player's own demo, as start-up runs it.
void PlayersDemo(const ShowSettings& settings);

// A key that leads nowhere: the program takes it and stays as it was, its
// time running on.
inline constexpr std::size_t kStays = std::numeric_limits<std::size_t>::max();

// One state: the program waiting for a key (and perhaps the clock), or ended.
struct ShowState {
  std::array<std::uint8_t, 4000> video{};  // what the display shows
  // What the page calls it: the screen file shown ("Banner.scp", "s3.scp"),
  // "help" for a wait for a key alone, "report" for an end while acting on a
  // key, "end" for any other end.
  std::string frame;
  // "screen" (the screen's own wait), "freeze" (a wait after a key's action),
  // "help" (a wait for a key alone) or "end".
  std::string mode;
  // Where each key of the explored set leads: a state, or kStays.
  std::vector<std::pair<std::string, std::size_t>> keys;
  // How it moves on by itself when entered at each place of the clock's
  // cycle (index: the tick it was entered at, modulo kClockCycleTicks):
  // after how many ticks, to which state; nothing at a place the demo never
  // enters it. Empty for a wait for a key alone and for an end.
  struct Leaving {
    std::int64_t ticks = 0;
    std::size_t to = 0;
  };
  std::vector<std::optional<Leaving>> leaving;
};

struct ShowStates {
  std::vector<ShowState> states;
  std::size_t start = 0;           // the state of the first wait
  std::int64_t startTick = 0;      // when the run reaches it
};

// Explores the demo on the show in `folder` with every key of `keyCodes`
// (PC key codes as the program reads them) in every state it reaches. Each
// state is reached by running the demo from its start; the player's own demo
// is instead taken up between two screens where an earlier run from the same
// start stood, so that a state costs a screen or two however long the show.
// Throws ToolError when the folder cannot be entered or the demo stops with
// an error.
ShowStates ExploreShow(const std::string& folder, const ShowSettings& settings,
                       const std::vector<std::string>& keyCodes, const ShowDemo& demo = PlayersDemo);

// Where the exploration below hands its results: first the state of the first
// wait and when the run reaches it, then each state, in the order of its
// number, as soon as all of it is known. None is kept after it is handed on:
// what the exploration holds does not grow with the show, but for a few bytes
// a state by which it knows one again.
struct ShowStateSink {
  std::function<void(std::size_t start, std::int64_t startTick)> start;
  std::function<void(std::size_t number, const ShowState& state)> state;
};
void ExploreShow(const std::string& folder, const ShowSettings& settings, const std::vector<std::string>& keyCodes,
                 const ShowStateSink& sink, const ShowDemo& demo = PlayersDemo);

// The states the show passes through left alone, from the start, with the
// tick at which it enters each: in order, until it comes to one it has
// passed before, to an end, or to a wait for a key alone.
std::vector<std::pair<std::size_t, std::int64_t>> StatesLeftAlone(const ShowStates& show);

}  // namespace slidekit
