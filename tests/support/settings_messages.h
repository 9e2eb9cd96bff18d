// The lines the settings commands write, as plain lines, to compare to the byte.
#pragma once

namespace slidaroo::testing {

inline constexpr const char* kTitle = " Tovik Slidaroo v1.00  working . . . \n";
inline constexpr const char* kLocate =
    "Tovik Slidaroo was not able to locate DEMO.exe.  Please change\n"
    "to the correct directory and try your command again.\n";
inline constexpr const char* kReadOnly =
    "Tovik Slidaroo was not able to process DEMO.exe.  Please make \n"
    "sure that the file is not marked READ-ONLY.\n";
inline constexpr const char* kOutOfRange =
    "Tovik Slidaroo can store values from 1 to 999 only.  Nothing was changed.\n";

}  // namespace slidaroo::testing
