#!/usr/bin/env python3
"""The README's picture of the sample show, docs/sample-show.png, is what the
built tool draws of the built sample show: its contact sheet, made again here
and compared byte for byte, so that the picture cannot drift from the show.
Usage: sample_picture_test.py BUILD_DIR SOURCE_DIR"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv.pop(2) if len(sys.argv) > 2 else ".").resolve()
BUILD = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build").resolve()
PICTURE = SOURCE / "docs" / "sample-show.png"


class SamplePicture(unittest.TestCase):
    def test_the_committed_picture_is_the_contact_sheet_of_the_sample_show(self):
        sample = BUILD / "sample"
        screens = sorted(path.name for path in sample.glob("s*.scp"))
        self.assertEqual(len(screens), 10, "the sample show's screens s0.scp to s9.scp")
        with tempfile.TemporaryDirectory() as folder:
            made = pathlib.Path(folder) / "sample-show.png"
            result = subprocess.run([str(BUILD / "slidekit"), "png", "Banner.scp", *screens, "-o", str(made)],
                                    cwd=sample, capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(made.read_bytes() == PICTURE.read_bytes(),
                            "docs/sample-show.png is not the sample show's picture; to make it again:\n"
                            f"  cd {sample} && ../slidekit png Banner.scp s*.scp --force -o {PICTURE}")


if __name__ == "__main__":
    unittest.main()
