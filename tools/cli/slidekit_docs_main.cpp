// Run by the build: makes what is made from the tool's command table, so that
// no page or completion can tell of a command or an option other than the
// tool takes.
//   slidekit_docs manual PAGE.scd OUT.scd   the hand-written page with the commands and options in it
//   slidekit_docs bash|zsh|fish OUT         the shell's completion script
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/manual_page.h"
#include "cli/shell_completions.h"

namespace {

int Usage() {
  std::cerr << "usage: slidekit_docs manual PAGE.scd OUT.scd | slidekit_docs bash|zsh|fish OUT\n";
  return 2;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::cerr << "slidekit_docs: could not write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto& commands = slidekit::Commands();
  try {
    if (arguments.size() == 3 && arguments[0] == "manual") {
      std::ifstream in(arguments[1], std::ios::binary);
      if (!in.is_open()) {
        std::cerr << "slidekit_docs: could not read " << arguments[1] << "\n";
        return 1;
      }
      const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      return WriteFile(arguments[2], slidekit::MergeManual(page, commands)) ? 0 : 1;
    }
    if (arguments.size() != 2) return Usage();
    if (arguments[0] == "bash") return WriteFile(arguments[1], slidekit::BashCompletion(commands)) ? 0 : 1;
    if (arguments[0] == "zsh") return WriteFile(arguments[1], slidekit::ZshCompletion(commands)) ? 0 : 1;
    if (arguments[0] == "fish") return WriteFile(arguments[1], slidekit::FishCompletion(commands)) ? 0 : 1;
  } catch (const slidekit::ManualError& e) {
    std::cerr << "slidekit_docs: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
