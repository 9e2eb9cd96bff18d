#!/usr/bin/env python3
"""Keeps the includes of src/, tools/ and bench/ running one way.

Every folder of src/ has a layer; a file may include headers of its own layer
or of a layer below it, and the two back ends (terminal, window) never include
each other. tools/ and bench/ stand above layers 1 to 4; bench/ may also run
the whole program through its entry and use the tests' pseudo-terminal support.
Prints one line per wrong include ("file:line: ...") and exits 1 when any is
found.
"""
import pathlib
import re
import sys

LAYERS = {
    "runtime": 1,
    "console": 2,
    "terminal": 3,
    "window": 3,
    "playback": 4,
    "settings": 4,
    "info": 4,
    "app": 5,
}
BACK_ENDS = {"terminal", "window"}
# What the folders above src/ may include besides layers 1 to 4 and their own files.
EXTRA = {
    "tools": set(),
    "bench": {"app/program.h", "support/"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def check_file(root, path, owner, problems):
    """owner is a src/ folder name, or 'tools' or 'bench'."""
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        target = match.group(1)
        where = f"{path.relative_to(root)}:{number}"
        folder = target.split("/", 1)[0] if "/" in target else None
        if folder is None:
            # A file of the same folder, included by its bare name.
            if not (path.parent / target).exists():
                problems.append(f"{where}: \"{target}\" is not a file of {path.parent.relative_to(root)}/")
            continue
        if owner in EXTRA:
            if folder in LAYERS and LAYERS[folder] <= 4:
                continue
            if any(target == e or (e.endswith("/") and target.startswith(e)) for e in EXTRA[owner]):
                continue
            problems.append(f"{where}: {owner}/ includes \"{target}\"; it may use layers 1 to 4 only")
            continue
        if folder not in LAYERS:
            problems.append(f"{where}: \"{target}\" is in no layer of src/")
            continue
        mine, theirs = LAYERS[owner], LAYERS[folder]
        if owner in BACK_ENDS and folder in BACK_ENDS and owner != folder:
            problems.append(f"{where}: the {owner} back end includes \"{target}\" of the {folder} back end")
        elif theirs > mine:
            problems.append(f"{where}: {owner}/ (layer {mine}) includes \"{target}\" of {folder}/ (layer {theirs}), above it")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = []
    for folder in sorted((root / "src").iterdir()):
        if not folder.is_dir():
            continue
        if folder.name not in LAYERS:
            problems.append(f"src/{folder.name}/: a folder with no layer; give it one in scripts/check-layers.py")
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix in (".h", ".cpp"):
                check_file(root, path, folder.name, problems)
    for owner in EXTRA:
        for path in sorted((root / owner).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                check_file(root, path, owner, problems)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} include(s) run against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
