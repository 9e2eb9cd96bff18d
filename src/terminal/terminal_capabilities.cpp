/*
 * Works out what a terminal can do from environment variables, isatty and terminfo.
 * ClassifyTerminal decides from the values it is given and asks the system nothing; ProbeTerminal
 * and DescribeTerminal gather those values, call it, and then let ReadEntryCapabilities query the
 * current terminfo entry. That entry is process-wide state: ProbeTerminal leaves the one it loads
 * in place, while DescribeTerminal swaps one in and puts the former one back.
 */
#include "terminal/terminal_capabilities.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

// term.h defines macros with plain names (lines, columns, ...): it stays in
// this file, included last.
#include <term.h>

// From the curses part of the same library, which is not included here.
extern "C" void use_env(bool);

namespace slidaroo {

namespace {

// Keeps unset (nothing) apart from set but empty, which the NO_COLOR and TERM tests rely on.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// Set by ProbeTerminal alone; DescribeTerminal tracks its temporary entry in a local, so
// TerminfoLoaded does not report it.
bool terminfoLoaded = false;

// tigetstr has two failure values: null for an absent string and -1 for a name that is not a
// string capability.
bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

std::optional<std::string> StringOf(const char* name) {
  if (!HasString(name)) return std::nullopt;
  return std::string(tigetstr(name));
}

}  // namespace

TerminalCapabilities ClassifyTerminal(const TerminalEnvironment& environment, const TerminalFacts& facts) {
  TerminalCapabilities caps;
  const bool dumb = environment.term && *environment.term == "dumb";
  caps.drawing = facts.outputIsTerminal && !dumb;
  caps.dumb = facts.outputIsTerminal && dumb;
  caps.interactive = caps.drawing && facts.inputIsTerminal;

  const bool noColour = environment.noColor && !environment.noColor->empty();
  // A negative count also lands here, so an entry without a colour number is monochrome even when
  // COLORTERM is truecolor.
  const bool fewColours = facts.terminfoColours && *facts.terminfoColours < 8;
  const bool trueColour =
      environment.colorTerm && (*environment.colorTerm == "truecolor" || *environment.colorTerm == "24bit");
  if (noColour || fewColours)
    caps.depth = ColourDepth::Monochrome;
  else if (trueColour)
    caps.depth = ColourDepth::TrueColour;
  else if (facts.terminfoColours && *facts.terminfoColours >= 256)
    caps.depth = ColourDepth::Palette256;
  else
    caps.depth = ColourDepth::Ansi16;
  // A prefix match, so that variants such as "linux-16color" count too.
  const bool linuxConsole = environment.term && environment.term->rfind("linux", 0) == 0;
  // Any COLORTERM value suppresses the question, not just the two recognised above. With 8 colours
  // and no COLORTERM it is asked; with an unknown TERM the depth is also Ansi16, but there is no
  // count and it is not.
  caps.askColours = caps.drawing && caps.depth == ColourDepth::Ansi16 && !environment.colorTerm &&
                    facts.terminfoColours && *facts.terminfoColours >= 8 && !linuxConsole;
  return caps;
}

namespace {

// What the loaded entry (when there is one) offers: the renderer's repeat and
// erase, and the cursor shapes.
void ReadEntryCapabilities(const TerminalEnvironment& environment, bool loaded, TerminalCapabilities& caps) {
  std::optional<std::string> underline, reset;
  if (loaded) {
    caps.repeatGlyph = HasString("rep");
    // tigetflag gives -1 for a name that is not a boolean capability, hence the comparison with 0.
    caps.eraseInColour = HasString("ech") && tigetflag("bce") > 0;
    if (HasString("Ss")) {
      // Ss takes the DECSCUSR number: 3 is a blinking underline.
      if (const char* set = tiparm(tigetstr("Ss"), 3)) underline = std::string(set);
    }
    reset = StringOf("Se");
  }
  caps.cursor = ChooseCursorShapes(environment.term, underline, reset);
}

}  // namespace

TerminalEnvironment ReadTerminalEnvironment() {
  return {Variable("TERM"), Variable("COLORTERM"), Variable("NO_COLOR")};
}

TerminalCapabilities ProbeTerminal(const TerminalEnvironment& environment, int inputFd, int outputFd) {
  TerminalFacts facts;
  facts.inputIsTerminal = isatty(inputFd) == 1;
  facts.outputIsTerminal = isatty(outputFd) == 1;
  if (facts.outputIsTerminal && environment.term && !environment.term->empty() && *environment.term != "dumb") {
    // LINES and COLUMNS are not the terminal's description: the kernel's
    // window size is asked instead.
    use_env(false);
    int error = 0;
    // With an error pointer, setupterm returns on failure instead of printing a message and
    // exiting.
    if (!terminfoLoaded && setupterm(environment.term->c_str(), outputFd, &error) == 0) terminfoLoaded = true;
    if (terminfoLoaded) facts.terminfoColours = tigetnum("colors");
  }
  TerminalCapabilities caps = ClassifyTerminal(environment, facts);
  if (caps.drawing) ReadEntryCapabilities(environment, terminfoLoaded, caps);
  return caps;
}

TerminalCapabilities DescribeTerminal(const TerminalEnvironment& environment) {
  TerminalFacts facts;
  facts.inputIsTerminal = facts.outputIsTerminal = true;
  // setupterm replaces cur_term, so the running entry must be remembered before the call.
  TERMINAL* const running = cur_term;
  bool loaded = false;
  if (environment.term && !environment.term->empty() && *environment.term != "dumb") {
    int error = 0;
    loaded = setupterm(environment.term->c_str(), -1, &error) == 0;
    if (loaded) facts.terminfoColours = tigetnum("colors");
  }
  TerminalCapabilities caps = ClassifyTerminal(environment, facts);
  ReadEntryCapabilities(environment, loaded, caps);
  if (loaded) {
    // Only now may the entry go, since the queries above read from it. set_curterm returns the
    // entry it displaces, which is freed unless it is the running one.
    TERMINAL* const asked = set_curterm(running);
    if (asked != running) del_curterm(asked);
  }
  return caps;
}

bool TerminfoLoaded() { return terminfoLoaded; }

std::optional<TerminalSize> QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    return TerminalSize{size.ws_row, size.ws_col};
  return std::nullopt;
}

}  // namespace slidaroo
