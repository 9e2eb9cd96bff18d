#!/usr/bin/env python3
"""Every relative link of the project's Markdown files leads somewhere: the
file or folder it names exists, and an #anchor names a heading of the file
it points into (as GitHub makes anchors of headings). Links to web addresses
are not followed. The checker itself is tested on planted pages.
Usage: links_test.py SOURCE_DIR"""
import pathlib
import re
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".").resolve()

FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"`+[^`]*`+")
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")


def prose_lines(text):
    """The lines of a page outside fenced code blocks, with their numbers."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchor_of(heading):
    """The anchor GitHub gives a heading: lower case, punctuation and symbols
    dropped (letters, digits, '-' and '_' kept), each space a '-'."""
    text = re.sub(r"`([^`]*)`", r"\1", heading)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text).strip().lower()
    return "".join(c if c.isalnum() or c in "-_" else "-" if c == " " else "" for c in text)


def anchors(text):
    """Every anchor of a page's headings, a repeated one as name-1, name-2 ..."""
    found, seen = set(), {}
    for _, line in prose_lines(text):
        match = HEADING.match(line)
        if not match:
            continue
        name = anchor_of(match.group(2))
        count = seen.get(name, 0)
        seen[name] = count + 1
        found.add(name if count == 0 else f"{name}-{count}")
    return found


def broken_links(page, root):
    """The links of one page that lead nowhere, as 'page:line: target (why)'."""
    text = page.read_text(encoding="utf-8")
    problems = []
    for number, line in prose_lines(text):
        for match in LINK.finditer(CODE_SPAN.sub("", line)):
            target = match.group(1)
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue
            path, _, anchor = target.partition("#")
            where = f"{page.relative_to(root)}:{number}: {target}"
            into = (page.parent / path).resolve() if path else page
            if path and not into.exists():
                problems.append(f"{where} (no such file)")
                continue
            if anchor:
                if into.is_dir() or into.suffix != ".md":
                    problems.append(f"{where} (an anchor into a file that is not Markdown)")
                elif anchor not in anchors(into.read_text(encoding="utf-8")):
                    problems.append(f"{where} (no heading with that anchor)")
    return problems


def pages(root):
    """The project's Markdown files: the tree's, without build folders or hidden ones."""
    for page in sorted(root.rglob("*.md")):
        parts = page.relative_to(root).parts[:-1]
        if any(part.startswith((".", "build")) for part in parts):
            continue
        yield page


class Checker(unittest.TestCase):
    def test_anchors_are_made_as_github_makes_them(self):
        cases = [
            ("# Playing a show", "playing-a-show"),
            ("## The sample show and the terminal's size", "the-sample-show-and-the-terminals-size"),
            ("### Without a terminal: a window of its own", "without-a-terminal-a-window-of-its-own"),
            ("## `slidekit new` and [links](x.md)", "slidekit-new-and-links"),
            ("## Keys, 80×25 and so on", "keys-8025-and-so-on"),
            ("## snake_case stays -kept-", "snake_case-stays--kept-"),
        ]
        for heading, anchor in cases:
            self.assertEqual(anchors(heading + "\n"), {anchor}, heading)
        self.assertEqual(anchors("# A\n## A\n### A\n"), {"a", "a-1", "a-2"})
        self.assertEqual(anchors("```\n# not a heading\n```\n# real\n"), {"real"})

    def test_finds_each_kind_of_broken_link_and_passes_good_ones(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "docs").mkdir()
            (root / "docs" / "other.md").write_text("# Other page\n\n## Its part\n", encoding="utf-8")
            (root / "picture.png").write_bytes(b"")
            (root / "page.md").write_text(
                "# Page\n"
                "[good](docs/other.md) [good anchor](docs/other.md#its-part) [here](#page)\n"
                "![picture](picture.png) [web](https://example.org/x.md#nowhere) [folder](docs/)\n"
                "[gone](docs/missing.md) [bad anchor](docs/other.md#no-part) [bad here](#nowhere)\n"
                "[anchor into a picture](picture.png#top)\n"
                "`[in code](missing.md)`\n"
                "```\n[in a block](missing.md)\n```\n",
                encoding="utf-8")
            problems = broken_links(root / "page.md", root)
            self.assertEqual(problems, [
                "page.md:4: docs/missing.md (no such file)",
                "page.md:4: docs/other.md#no-part (no heading with that anchor)",
                "page.md:4: #nowhere (no heading with that anchor)",
                "page.md:5: picture.png#top (an anchor into a file that is not Markdown)",
            ])


class ProjectPages(unittest.TestCase):
    def test_every_link_of_the_readme_and_the_docs_leads_somewhere(self):
        checked = list(pages(SOURCE))
        names = {str(page.relative_to(SOURCE)) for page in checked}
        self.assertIn("README.md", names)
        self.assertIn("docs/playing.md", names)
        problems = [problem for page in checked for problem in broken_links(page, SOURCE)]
        self.assertEqual(problems, [], "\n" + "\n".join(problems))

    def test_the_readme_links_every_page_of_docs(self):
        readme = (SOURCE / "README.md").read_text(encoding="utf-8")
        linked = {match.group(1).partition("#")[0] for _, line in prose_lines(readme) for match in LINK.finditer(line)}
        for page in sorted((SOURCE / "docs").glob("*.md")):
            self.assertIn(f"docs/{page.name}", linked, f"README.md does not link docs/{page.name}")


if __name__ == "__main__":
    unittest.main()
