// One console operation as a record keeps it, so that a test can check what
// was written where, in what colours and in what order. Only the tests keep a
// record (the headless back end), and the tool where it reads back what the
// settings commands wrote: the console builds the events only then.
#pragma once

#include <cstdint>
#include <string>

namespace slidaroo {

enum class ConsoleOp {
  SetColor,           // a = foreground or -1 when omitted, b = background or -1
  MoveCursor,         // a = row, b = column
  WriteText,          // text, a = 1 with a line end; row/column = where it started
  WriteNumber,        // text = the form written, a = 1 with a line end
  ClearScreen,
  PollKey,            // text = the key returned, value = the wait's clock need
  ClockSeconds,       // value = the time returned
  ReadCellAttribute,  // a = row, b = column, c = the attribute returned
  WriteVideoByte,     // a = segment, b = offset, c = byte
  ReadVideoByte,      // a = segment, b = offset, c = byte returned
  EndProgram,
};

struct ConsoleEvent {
  ConsoleOp op = ConsoleOp::EndProgram;
  int a = 0;
  int b = 0;
  int c = 0;
  std::string text;
  double value = 0;
  int row = 0;     // the cursor when the operation began
  int column = 0;
  std::uint8_t attribute = 0;  // the current colours when the operation began
};

// Where the console hands every operation, in order, when a record is kept.
class ConsoleRecord {
 public:
  virtual ~ConsoleRecord() = default;
  virtual void Record(const ConsoleEvent& event) = 0;
};

}  // namespace slidaroo
