#!/usr/bin/env python3
"""Keeps the includes of src/, tools/ and bench/ running one way.

Every folder of src/ has a layer; a file may include headers of its own layer
or of a layer below it, and the two back ends (terminal, window) never include
each other. tools/ stands above layers 1 to 4 in wings of its own: cli/ on top,
then capture/, import/ and export/ side by side (none includes another), then
kit/ under them. bench/ uses layers 1 to 4, the whole program through its
entry, the tool's kit and capture wings, and the tests' support.
Prints one line per wrong include ("file:line: ...") and exits 1 when any is
found. The tree checked is the one above this script, or the folder given.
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
# The wings of tools/, each with the wings it may include besides its own.
WINGS = {
    "kit": set(),
    "import": {"kit"},
    "export": {"kit"},
    "capture": {"kit"},
    "cli": {"kit", "import", "export", "capture"},
}
# What bench/ may include besides layers 1 to 4 and its own files.
BENCH_EXTRA = ("app/program.h", "support/", "kit/", "capture/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def includes(path):
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def check_file(root, path, owner, problems):
    """owner is ('src', layer folder), ('tools', wing) or ('bench', None)."""
    kind, name = owner
    for number, target in includes(path):
        where = f"{path.relative_to(root)}:{number}"
        folder = target.split("/", 1)[0] if "/" in target else None
        if folder is None:
            # A file of the same folder, included by its bare name.
            if not (path.parent / target).exists():
                problems.append(f"{where}: \"{target}\" is not a file of {path.parent.relative_to(root)}/")
            continue
        if kind == "src":
            if folder not in LAYERS:
                problems.append(f"{where}: \"{target}\" is in no layer of src/")
                continue
            mine, theirs = LAYERS[name], LAYERS[folder]
            if name in BACK_ENDS and folder in BACK_ENDS and name != folder:
                problems.append(f"{where}: the {name} back end includes \"{target}\" of the {folder} back end")
            elif theirs > mine:
                problems.append(f"{where}: {name}/ (layer {mine}) includes \"{target}\" of {folder}/ (layer {theirs}), above it")
            continue
        if folder in LAYERS and LAYERS[folder] <= 4:
            continue
        if kind == "tools":
            if folder == name or folder in WINGS[name]:
                continue
            if folder in WINGS:
                problems.append(f"{where}: tools/{name}/ includes \"{target}\" of tools/{folder}/, which is not below it")
            else:
                problems.append(f"{where}: tools/{name}/ includes \"{target}\"; it may use layers 1 to 4 and the wings below it")
            continue
        if any(target == e or (e.endswith("/") and target.startswith(e)) for e in BENCH_EXTRA):
            continue
        problems.append(f"{where}: bench/ includes \"{target}\"; it may use layers 1 to 4, "
                        "app/program.h, the tool's kit/ and capture/, and the tests' support/")


def sources(folder):
    return (p for p in sorted(folder.rglob("*")) if p.suffix in (".h", ".cpp"))


def check_tree(root):
    problems = []
    for folder in sorted((root / "src").iterdir()):
        if not folder.is_dir():
            continue
        if folder.name not in LAYERS:
            problems.append(f"src/{folder.name}/: a folder with no layer; give it one in scripts/check-layers.py")
            continue
        for path in sources(folder):
            check_file(root, path, ("src", folder.name), problems)
    tools = root / "tools"
    if tools.is_dir():
        for entry in sorted(tools.iterdir()):
            if entry.is_dir() and entry.name in WINGS:
                for path in sources(entry):
                    check_file(root, path, ("tools", entry.name), problems)
            elif entry.is_dir():
                problems.append(f"tools/{entry.name}/: a folder that is no wing; give it one in scripts/check-layers.py")
            elif entry.suffix in (".h", ".cpp"):
                problems.append(f"tools/{entry.name}: a source outside the wings of tools/")
    if (root / "bench").is_dir():
        for path in sources(root / "bench"):
            check_file(root, path, ("bench", None), problems)
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check_tree(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} include(s) run against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
