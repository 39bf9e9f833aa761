#!/usr/bin/env python3
"""The page's fonts: each font the game asks fontconfig for, cut down to the characters that the
game's texts and model names use, so that the first load stays small.

fonts.py OUT_DIR RESOURCES_DIR FONT...   where FONT is PATH or PATH:FACE_INDEX
Every text-like file under RESOURCES_DIR (tables, window templates, level data) is read for its
characters; printable ASCII is always kept (numbers, a typed name)."""
import os
import subprocess
import sys
import tempfile

TEXT_SUFFIXES = {".bytes", ".json", ".txt", ".prefab", ".csv", ".xml", ""}


def characters(resources):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update("\u00a0\u2026\u2014\u2013\u00d7\u00b7\u2019\u201c\u201d")
    for folder, _, files in os.walk(resources):
        for name in files:
            if os.path.splitext(name)[1].lower() not in TEXT_SUFFIXES:
                continue
            with open(os.path.join(folder, name), "rb") as f:
                chars.update(f.read().decode("utf-8", errors="ignore"))
    return "".join(sorted(c for c in chars if c.isprintable() or c == " "))


def main():
    out, resources, fonts = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as text:
        text.write(characters(resources))
    try:
        for spec in fonts:
            path, _, index = spec.partition(":")
            stem = os.path.splitext(os.path.basename(path))[0]
            target = os.path.join(out, f"{stem}-{index}.otf" if index else f"{stem}.otf")
            subprocess.run(["hb-subset", f"--font-file={path}", f"--face-index={index or 0}",
                            f"--text-file={text.name}", "--layout-features=*", "--no-hinting",
                            f"--output-file={target}"], check=True)
    finally:
        os.unlink(text.name)


if __name__ == "__main__":
    main()
