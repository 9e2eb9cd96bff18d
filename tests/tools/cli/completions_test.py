#!/usr/bin/env python3
"""The generated shell completions, loaded by the real shells: each completes
"slidekit re" to the command record, an option of one command from its first
letters (record --ev to --every), an option's listed values and the tool's own
options. bash's completion function is called as bash calls it (COMP_WORDS,
COMP_CWORD); fish is asked with its own `complete -C`; zsh completes the line
typed into an interactive zsh on a pseudo-terminal, and the line then runs.
A shell that is not installed is skipped, but with CI=true it fails.
Usage: completions_test.py BUILD_DIR"""
import os
import pathlib
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build").resolve()
SCRIPTS = BUILD / "completions"
IN_CI = os.environ.get("CI") == "true"


def shell_or_skip(test, name):
    path = shutil.which(name)
    if path is None:
        if IN_CI:
            test.fail(name + " is not installed (scripts/install-deps.sh installs it)")
        test.skipTest(name + " is not installed")
    return path


def quiet_env():
    env = {k: v for k, v in os.environ.items() if not k.startswith(("BASH", "ZDOTDIR", "FISH", "XDG_"))}
    env["TERM"] = "dumb"
    return env


class BashCompletion(unittest.TestCase):
    def complete(self, *words):
        """The replies of the completion function for the last word."""
        bash = shell_or_skip(self, "bash")
        words_list = " ".join("'%s'" % w for w in words)
        script = (
            'source "$1" || exit 3\n'
            'complete -p slidekit || exit 4\n'
            "COMP_WORDS=(%s)\n"
            "COMP_CWORD=%d\n"
            'COMP_LINE="${COMP_WORDS[*]}"\n'
            "COMP_POINT=${#COMP_LINE}\n"
            '_slidekit slidekit "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"\n'
            'printf "%%s\\n" "${COMPREPLY[@]}"\n' % (words_list, len(words) - 1))
        result = subprocess.run([bash, "--norc", "--noprofile", "-c", script, "bash", str(SCRIPTS / "bash/slidekit")],
                                capture_output=True, text=True, env=quiet_env())
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], "complete -o default -F _slidekit slidekit")
        return [line for line in lines[1:] if line]

    def test_commands_options_and_values_complete(self):
        cases = [
            (("slidekit", "re"), ["record"]),
            (("slidekit", "from-"), ["from-ansi", "from-bin"]),
            (("slidekit", "--v"), ["--version"]),
            (("slidekit", "record", "--ev"), ["--every"]),
            (("slidekit", "grab", "-"), ["-t", "-L", "-S", "--output", "-o", "--crop", "--force", "--help"]),
            (("slidekit", "show", "--colour", "a"), ["always", "auto"]),
            (("slidekit", "cast", "--term", ""), ["xterm-256color", "truecolor"]),
            # An option of another command is not offered.
            (("slidekit", "info", "--ev"), []),
            # After "--" the words are the command that record runs.
            (("slidekit", "record", "--", "--ev"), []),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(self.complete(*words), expected)


class FishCompletion(unittest.TestCase):
    def complete(self, line):
        fish = shell_or_skip(self, "fish")
        script = "source $argv[1]; or exit 3; complete -C '%s'" % line
        result = subprocess.run([fish, "--no-config", "-c", script, str(SCRIPTS / "fish/slidekit.fish")],
                                capture_output=True, text=True, env=quiet_env())
        self.assertEqual(result.returncode, 0, result.stderr)
        return [entry.split("\t")[0] for entry in result.stdout.splitlines()]

    def test_commands_options_and_values_complete(self):
        self.assertEqual(self.complete("slidekit re"), ["record"])
        self.assertEqual(self.complete("slidekit record --ev"), ["--every"])
        self.assertEqual(sorted(self.complete("slidekit show --colour ")), ["always", "auto", "never"])
        self.assertIn("--version", self.complete("slidekit --"))
        self.assertNotIn("--every", self.complete("slidekit info --"))


class ZshCompletion(unittest.TestCase):
    """Types the line and a tab into zsh, then Enter: slidekit is a function
    there that prints its arguments, so what runs is what the tab made."""

    def run_completed(self, line):
        zsh = shell_or_skip(self, "zsh")
        with tempfile.TemporaryDirectory() as home:
            env = quiet_env()
            env["HOME"] = home
            pid, fd = pty.fork()
            if pid == 0:
                os.execve(zsh, [zsh, "-f", "-i"], env)
            try:
                setup = ("fpath=(%s $fpath); autoload -Uz compinit; compinit -u -d %s/dump; "
                         "slidekit() { print -r -- \"RAN<$*>\" }; PS1='RE''ADY> '\n" % (SCRIPTS / "zsh", home))
                os.write(fd, setup.encode())
                self.read_until(fd, b"READY> ")
                os.write(fd, line.encode() + b"\t")
                time.sleep(0.3)
                os.write(fd, b"\r")
                output = self.read_until(fd, b">\r\n", after=b"RAN<")
                os.write(fd, b"exit\n")
            finally:
                os.close(fd)
                os.waitpid(pid, 0)
        start = output.index(b"RAN<") + 4
        return output[start:output.index(b">", start)].decode()

    def read_until(self, fd, marker, after=b""):
        output, deadline = b"", time.monotonic() + 20
        while time.monotonic() < deadline:
            at = output.find(after)
            if at >= 0 and marker in output[at:]:
                return output
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                try:
                    output += os.read(fd, 4096)
                except OSError:
                    break
        self.fail("zsh did not show %r; it wrote %r" % (marker, output[-400:]))

    def test_a_command_and_an_option_complete(self):
        self.assertEqual(self.run_completed("slidekit re"), "record")
        self.assertEqual(self.run_completed("slidekit record --ev"), "record --every")
        self.assertEqual(self.run_completed("slidekit show --colour al"), "show --colour always")


if __name__ == "__main__":
    unittest.main()
