#!/usr/bin/env python3
"""Prints what a first visit downloads from SITE_DIR, gzip counted as a server sends it, against
the game's budget of 15 MiB."""
import gzip
import os
import sys

BUDGET = 15 * 1024 * 1024


def main():
    site = sys.argv[1]
    total = 0
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            sent = len(gzip.compress(f.read(), 6))
        total += sent
        print(f"web: {name}: {os.path.getsize(path) / 1048576:.2f} MiB, {sent / 1048576:.2f} MiB gzipped")
    verdict = "within" if total <= BUDGET else "OVER"
    print(f"web: a first visit downloads {total / 1048576:.2f} MiB gzipped ({verdict} the 15 MiB budget)")


if __name__ == "__main__":
    main()
