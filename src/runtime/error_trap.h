// The error trap: while it is in force, an operation that fails is abandoned,
// ErrorFlag becomes -1 and the caller goes on with its next step. Outside the
// trap a failure is an unhandled error that ends the program with status 255.
//
// Every failing operation reports through RecordFailure; this is the one way a
// failure is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace slidaroo {

// 0 (no failure recorded) or -1 (a failure recorded). Code sets it to 0 before
// the operations it wants to test and tests it afterwards.
extern std::int16_t ErrorFlag;

// An error that no trap caught. The program's entry writes a line end and
// "<name><detail>" and ends with status 255.
struct UnhandledError {
  std::string name;    // "Overflow", "Illegal function call", ...
  std::string detail;  // the rest of the error line
};

// Puts the trap in force; it stays until LiftErrorTrap or the end of the run.
void PutErrorTrapInForce();
void LiftErrorTrap();
bool ErrorTrapInForce();

// Puts the trap in force for one routine's run, and lifts it when the routine
// returns, unless it was already in force.
class ScopedErrorTrap {
 public:
  ScopedErrorTrap() : wasInForce_(ErrorTrapInForce()) { PutErrorTrapInForce(); }
  ~ScopedErrorTrap() {
    if (!wasInForce_) LiftErrorTrap();
  }
  ScopedErrorTrap(const ScopedErrorTrap&) = delete;
  ScopedErrorTrap& operator=(const ScopedErrorTrap&) = delete;

 private:
  bool wasInForce_;
};

// Reports an operation that failed. Under the trap: sets ErrorFlag to -1 and
// returns, and the caller abandons the operation. Otherwise throws
// UnhandledError.
void RecordFailure(std::string_view errorName, std::string_view detail = {});

// Back to the state at start: flag 0, no trap.
void ResetErrorTrap();

}  // namespace slidaroo
