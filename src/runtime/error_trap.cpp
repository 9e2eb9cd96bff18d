/*
 * Decides whether a failure becomes a flag or an exception; flag and trap state are separate, so
 * lifting the trap leaves a recorded -1 standing.
 */
#include "runtime/error_trap.h"

namespace slidaroo {

std::int16_t ErrorFlag = 0;

namespace {
bool trapInForce = false;
}

void PutErrorTrapInForce() { trapInForce = true; }
void LiftErrorTrap() { trapInForce = false; }
bool ErrorTrapInForce() { return trapInForce; }

void RecordFailure(std::string_view errorName, std::string_view detail) {
  if (trapInForce) {
    ErrorFlag = -1;
    return;
  }
  throw UnhandledError{std::string(errorName), std::string(detail)};
}

void ResetErrorTrap() {
  ErrorFlag = 0;
  trapInForce = false;
}

}  // namespace slidaroo
