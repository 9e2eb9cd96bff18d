#!/usr/bin/env python3
"""The install: `cmake --install` of the build into a temporary prefix puts
every file where a distribution expects it, the built files unchanged, and
nothing else; staged through DESTDIR it puts the same files under the stage.
Usage: install_test.py BUILD_DIR"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build").resolve()
CMAKE = os.environ.get("CMAKE_COMMAND", shutil.which("cmake") or "cmake")
READELF = shutil.which("readelf")


def install(prefix, destdir=None, component=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir is not None:
        env["DESTDIR"] = str(destdir)
    command = [CMAKE, "--install", str(BUILD), "--prefix", str(prefix)]
    if component is not None:
        command += ["--component", component]
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)


def files_under(root):
    return sorted(str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir())


def build_id(program):
    """The program's build id from its note, or None."""
    if READELF is None:
        return None
    notes = subprocess.run([READELF, "--notes", str(program)], capture_output=True, text=True).stdout
    match = re.search(r"Build ID: ([0-9a-f]+)", notes)
    return match.group(1) if match else None


def expected_files():
    """Every file the install must hold, by its path under the prefix, with the
    built file whose copy it is."""
    expected = {
        "bin/slidekit": BUILD / "slidekit",
        "lib/slidaroo/slidekit-video": BUILD / "slidekit-video",
        "share/slidaroo/Demo.exe": BUILD / "Demo.exe",
    }
    for screen in sorted((BUILD / "sample").glob("*.scp")):
        expected["share/slidaroo/sample/" + screen.name] = screen
    identity = build_id(BUILD / "Demo.exe")
    if identity is not None:
        expected["lib/debug/.build-id/%s/%s.debug" % (identity[:2], identity[2:])] = BUILD / "Demo.exe.debug"
    for page in ("slidekit.1", "Demo.exe.1"):
        expected["share/man/man1/" + page + ".gz"] = BUILD / "man/man1" / (page + ".gz")
    expected["share/bash-completion/completions/slidekit"] = BUILD / "completions/bash/slidekit"
    expected["share/zsh/vendor-completions/_slidekit"] = BUILD / "completions/zsh/_slidekit"
    expected["share/fish/vendor_completions.d/slidekit.fish"] = BUILD / "completions/fish/slidekit.fish"
    return expected


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.prefix = pathlib.Path(cls.scratch.name) / "prefix"
        install(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_every_expected_file_is_installed_as_built_and_nothing_else(self):
        expected = expected_files()
        self.assertEqual(files_under(self.prefix), sorted(expected))
        for path, built in expected.items():
            with self.subTest(path=path):
                installed = self.prefix / path
                self.assertGreater(installed.stat().st_size, 0)
                self.assertEqual(installed.read_bytes(), built.read_bytes())

    def test_the_sample_show_is_every_screen_built(self):
        screens = sorted(p.name for p in (self.prefix / "share/slidaroo/sample").iterdir())
        self.assertIn("Banner.scp", screens)
        self.assertIn("s0.scp", screens)
        self.assertEqual(screens, sorted(p.name for p in (BUILD / "sample").glob("*.scp")))

    def test_the_player_is_a_template_off_the_path_with_its_debug_file_apart(self):
        self.assertEqual(sorted(p.name for p in (self.prefix / "bin").iterdir()), ["slidekit"])
        self.assertTrue(os.access(self.prefix / "share/slidaroo/Demo.exe", os.X_OK))
        self.assertTrue(os.access(self.prefix / "bin/slidekit", os.X_OK))
        self.assertEqual([str(p) for p in (self.prefix / "share").rglob("*.debug")], [])
        identity = build_id(self.prefix / "share/slidaroo/Demo.exe")
        if identity is None:
            self.assertFalse((self.prefix / "lib/debug").exists())
            return
        debug = self.prefix / "lib/debug/.build-id" / identity[:2] / (identity[2:] + ".debug")
        # The debug file is the one of this very program: the same build id.
        self.assertEqual(build_id(debug), identity)

    def test_the_installed_tool_runs(self):
        result = subprocess.run([str(self.prefix / "bin/slidekit"), "--version"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("slidekit", result.stdout)

    def test_the_installed_tool_makes_a_video_through_its_encoder_off_the_path(self):
        self.assertTrue(os.access(self.prefix / "lib/slidaroo/slidekit-video", os.X_OK))
        with tempfile.TemporaryDirectory() as folder:
            # A show without its own Demo.exe: the encoder takes the installed template's settings.
            show = pathlib.Path(folder) / "show"
            show.mkdir()
            shutil.copy(self.prefix / "share/slidaroo/sample/Banner.scp", show)
            video = pathlib.Path(folder) / "show.webm"
            result = subprocess.run([str(self.prefix / "bin/slidekit"), "video", str(show), "-o", str(video),
                                     "--timeout", "1"], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(video.read_bytes()[:4], b"\x1a\x45\xdf\xa3")

    def test_man_finds_the_installed_pages_and_they_are_the_built_ones(self):
        # Without man (Debian's man-db) this one is skipped, or with CI=true it fails.
        if shutil.which("man") is None:
            missing = "man not in PATH; install Debian's man-db (scripts/install-deps.sh --test)"
            if os.environ.get("CI") == "true":
                self.fail(missing)
            self.skipTest(missing)
        for name in ("slidekit", "Demo.exe"):
            with self.subTest(page=name):
                result = subprocess.run(["man", "-M", str(self.prefix / "share/man"), "-w", name],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), str(self.prefix / "share/man/man1" / (name + ".1.gz")))

    def test_a_staged_install_puts_the_same_files_under_the_stage_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            stage = pathlib.Path(folder) / "stage"
            install("/usr", destdir=stage)
            self.assertEqual(sorted(p.name for p in stage.iterdir()), ["usr"])
            self.assertEqual(files_under(stage / "usr"), files_under(self.prefix))

    def test_the_debug_file_is_a_component_apart(self):
        everything = files_under(self.prefix)
        with tempfile.TemporaryDirectory() as folder:
            debug, rest = pathlib.Path(folder) / "debug", pathlib.Path(folder) / "rest"
            install(debug, component="debug")
            install(rest, component="Unspecified")
            debug_files = files_under(debug) if debug.exists() else []
            self.assertTrue(all(path.startswith("lib/debug/") for path in debug_files), debug_files)
            self.assertEqual(sorted(debug_files + files_under(rest)), everything)


if __name__ == "__main__":
    unittest.main()
