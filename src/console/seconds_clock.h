// The clock the program reads: seconds since midnight.
#pragma once

namespace slidaroo {

class SecondsClock {
 public:
  virtual ~SecondsClock() = default;
  virtual double ClockSeconds() = 0;
};

}  // namespace slidaroo
