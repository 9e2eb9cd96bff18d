#!/usr/bin/env python3
"""The layering check: the project's own tree passes, and each kind of wrong
include planted in a small tree of the same shape is found, by file and line."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
SCRIPT = ROOT / "scripts" / "check-layers.py"

# A small tree whose includes all run the right way.
CLEAN = {
    "src/runtime/file_access.h": "",
    "src/console/console.h": '#include "runtime/file_access.h"\n',
    "src/terminal/renderer.h": '#include "console/console.h"\n',
    "src/window/frame.h": '#include "console/console.h"\n',
    "src/playback/demo.h": '#include "console/console.h"\n',
    "src/app/program.h": '#include "playback/demo.h"\n#include "terminal/renderer.h"\n',
    "tools/kit/tool_files.h": '#include "runtime/file_access.h"\n',
    "tools/import/ansi_import.h": '#include "kit/tool_files.h"\n',
    "tools/export/export_html.h": '#include "kit/tool_files.h"\n#include "playback/demo.h"\n',
    "tools/capture/recorder.h": '#include "kit/tool_files.h"\n',
    "tools/cli/commands.cpp": '#include "capture/recorder.h"\n#include "export/export_html.h"\n',
    "bench/bench_main.cpp": '#include "app/program.h"\n#include "capture/recorder.h"\n#include "frames.h"\n',
    "bench/frames.h": "",
}

# A planted include, and the start of the line the check must print for it.
PLANTED = [
    ("src/console/console.h", '#include "playback/demo.h"\n', "src/console/console.h:2: console/ (layer 2) includes"),
    ("src/terminal/renderer.h", '#include "window/frame.h"\n', "src/terminal/renderer.h:2: the terminal back end includes"),
    ("src/playback/demo.h", '#include "app/program.h"\n', "src/playback/demo.h:2: playback/ (layer 4)"),
    ("src/console/console.h", '#include "kit/tool_files.h"\n', "src/console/console.h:2: \"kit/tool_files.h\" is in no layer"),
    ("tools/kit/tool_files.h", '#include "cli/commands.h"\n', "tools/kit/tool_files.h:2: tools/kit/ includes \"cli/commands.h\""),
    ("tools/export/export_html.h", '#include "capture/recorder.h"\n', "tools/export/export_html.h:3: tools/export/ includes"),
    ("tools/import/ansi_import.h", '#include "app/program.h"\n', "tools/import/ansi_import.h:2: tools/import/ includes \"app/program.h\""),
    ("bench/bench_main.cpp", '#include "cli/commands.h"\n', "bench/bench_main.cpp:4: bench/ includes \"cli/commands.h\""),
    ("tools/kit/tool_files.h", '#include "missing.h"\n', "tools/kit/tool_files.h:2: \"missing.h\" is not a file"),
    ("tools/stray.cpp", "", "tools/stray.cpp: a source outside the wings"),
    ("src/extra/thing.h", "", "src/extra/: a folder with no layer"),
]


def make_tree(folder, files):
    for name, text in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def run_check(root):
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_the_project_itself_passes(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            make_tree(pathlib.Path(folder), CLEAN)
            result = run_check(folder)
            self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_each_planted_include_is_found(self):
        for name, added, expected in PLANTED:
            with self.subTest(name=name, added=added), tempfile.TemporaryDirectory() as folder:
                files = dict(CLEAN)
                files[name] = files.get(name, "") + added
                make_tree(pathlib.Path(folder), files)
                result = run_check(folder)
                self.assertEqual(result.returncode, 1, result.stdout)
                lines = result.stdout.splitlines()
                self.assertEqual(len(lines), 1, result.stdout)
                self.assertTrue(lines[0].startswith(expected), lines[0])


if __name__ == "__main__":
    unittest.main()
