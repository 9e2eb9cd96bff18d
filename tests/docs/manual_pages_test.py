#!/usr/bin/env python3
"""The manual pages as man shows them: no warning from man or groff, and what
they say checked against the programs themselves: slidekit(1) has every
command of the tool's help and every option of each command's usage line;
Demo.exe(1) has the settings commands, the keys, the exit statuses and every
environment variable that the player's code reads.
Usage: manual_pages_test.py BUILD_DIR SOURCE_DIR"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import unittest

SOURCE = pathlib.Path(sys.argv.pop(2) if len(sys.argv) > 2 else ".").resolve()
BUILD = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build").resolve()
PAGES = BUILD / "man" / "man1"


def show(page):
    """The page as man formats it for an 80-column terminal, and its warnings."""
    env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8")
    env.pop("MANOPT", None)
    result = subprocess.run(["man", "--warnings", "-l", str(page)], env=env, capture_output=True, text=True)
    return result


def sections(text):
    """The page's sections by their headings (lines that start in column 1)."""
    found, name = {}, None
    for line in text.splitlines():
        if line and not line[0].isspace():
            name = line.strip()
            found.setdefault(name, "")
        elif name is not None:
            found[name] += line + "\n"
    return found


def tool(*arguments):
    return subprocess.run([str(BUILD / "slidekit"), *arguments], capture_output=True, text=True, check=True).stdout


# The sections each page has, in this order, and none other.
SECTIONS = {
    "slidekit.1": ["NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                   "EXAMPLES", "SEE ALSO"],
    "Demo.exe.1": ["NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "KEYS", "FILES", "ENVIRONMENT", "EXIT STATUS",
                   "EXAMPLES", "SEE ALSO"],
}


class ManualPages(unittest.TestCase):
    def test_man_shows_each_page_without_a_warning(self):
        for name in ("slidekit.1", "Demo.exe.1"):
            with self.subTest(page=name):
                result = show(PAGES / name)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                self.assertIn("NAME", result.stdout)
                # No word is split at the line's end: an option or a name
                # would be copied with a hyphen that is not its own.
                self.assertNotIn("\u2010", result.stdout, "a word hyphenated at the line's end")
                # The first and the last line are the page's header and footer.
                headings = list(sections("\n".join(result.stdout.splitlines()[1:-1])))
                self.assertEqual(headings, SECTIONS[name])


class SlidekitPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.text = show(PAGES / "slidekit.1").stdout
        cls.sections = sections(cls.text)

    def command_parts(self):
        """Each command's sub-section of COMMANDS, by the command's name."""
        parts, name = {}, None
        for line in self.sections["COMMANDS"].splitlines():
            heading = re.fullmatch(r"   slidekit (\S+)", line)
            if heading:
                name = heading.group(1)
                parts[name] = ""
            elif name is not None:
                parts[name] += line + "\n"
        return parts

    def test_every_command_of_the_tool_and_every_option_of_its_usage_is_described(self):
        help_text = tool("--help")
        listed = re.findall(r"^  ([a-z][a-z-]*) ", help_text.split("Commands:")[1], re.M)
        self.assertGreater(len(listed), 5)
        parts = self.command_parts()
        self.assertEqual(list(parts), listed)
        for command in listed:
            with self.subTest(command=command):
                usage = tool(command, "--help").splitlines()[0]
                options = {w.strip("[]") for w in usage.replace("|", " ").split() if w.strip("[]").startswith("-")}
                options -= {"-", "--"}
                for option in options:
                    self.assertRegex(parts[command], r"(?m)^       (.*, )?%s\b" % re.escape(option), option)
                    self.assertRegex(self.sections["OPTIONS"], r"(?m)^       (.*, )?%s\b" % re.escape(option))

    def test_the_exit_statuses_are_the_tools(self):
        statuses = re.findall(r"(?m)^       (\d+)$", self.sections["EXIT STATUS"])
        self.assertEqual(statuses, ["0", "1", "2"])


class DemoPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.text = show(PAGES / "Demo.exe.1").stdout
        cls.sections = sections(cls.text)

    def test_the_settings_commands_and_the_keys_are_described(self):
        for command in ("TIMEOUT", "SCREENS", "HELP"):
            self.assertRegex(self.sections["COMMANDS"], r"(?m)^       %s\b" % command)
        for key in ("PgUp", "Home", "Space", "F1", "Esc", "any other key"):
            self.assertRegex(self.sections["KEYS"], r"(?m)^       %s$" % key)
        for status in ("0", "129", "130", "255"):
            self.assertRegex(self.sections["EXIT STATUS"], r"(?m)^       %s$" % status)

    def test_every_variable_the_player_reads_is_described(self):
        read = set()
        for source in (SOURCE / "src").rglob("*.cpp"):
            read.update(re.findall(r'(?:getenv|Variable)\("([A-Z_]+)"\)', source.read_text()))
        self.assertTrue({"TERM", "COLORTERM", "NO_COLOR", "DISPLAY", "WAYLAND_DISPLAY", "SLIDAROO_WINDOW"} <= read)
        described = set(re.findall(r"(?m)^       ([A-Z_]+(?:, [A-Z_]+)*)$", self.sections["ENVIRONMENT"]))
        described = {name for entry in described for name in entry.split(", ")}
        self.assertEqual(described, read)


if __name__ == "__main__":
    # man (Debian's man-db) shows the pages: without it the test is skipped
    # (status 77, which ctest counts as skipped), or with CI=true it fails.
    if shutil.which("man") is None:
        print("man not in PATH; install Debian's man-db (scripts/install-deps.sh --test)")
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    unittest.main()
