#!/usr/bin/env python3
"""Fails when an include runs against the layers (platform <- shell <- pages <- app), when Qt is
included outside the Qt front end and the program, or when headers include each other round."""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
PAGES = {"calculator", "catalogue", "summary", "fabrication", "regional", "units"}
# What each folder's files may include of the project; folders not named here (tests, bench) may
# include anything.
MAY_INCLUDE = {
    "platform": {"platform"},
    "platform/qt": {"platform", "platform/qt"},
    "resources": {"platform", "resources"},
    "shell": {"platform", "resources", "shell"},
    **{page: {"platform", "resources", "shell"} | PAGES for page in PAGES},
    "app": {"platform", "platform/qt", "resources", "shell", "app"} | PAGES,
}
QT_ALLOWED = ("platform/qt", "app", "tests", "bench")
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QT = re.compile(r"^\s*#\s*include\s+<(Q\w|qt\w*/|qpa/)", re.M)
SOURCES = (".h", ".cpp", ".c", ".inc")


def source_files():
    try:
        listed = subprocess.run(["git", "-C", ROOT, "ls-files"], capture_output=True, text=True, check=True).stdout
        files = listed.splitlines()
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, dirs, names in os.walk(ROOT):
            dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
            files += [os.path.relpath(os.path.join(folder, n), ROOT) for n in names]
    return sorted(f for f in files if f.endswith(SOURCES) and not f.startswith("resources/generated/"))


def layer(path):
    if path.startswith("platform/qt/"):
        return "platform/qt"
    return path.split("/", 1)[0]


def main():
    files = source_files()
    if not files:
        print(f"no source files under {ROOT}")
        return 1
    known = set(files)
    includes = {}
    faults = []
    for f in files:
        with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as src:
            text = src.read()
        targets = []
        for name in QUOTED.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(f), name))
            target = name if name in known else beside if beside in known else None
            if target:
                targets.append(target)
        includes[f] = targets
        allowed = MAY_INCLUDE.get(layer(f))
        for t in targets:
            if allowed is not None and layer(t) not in allowed:
                faults.append(f"{f} includes {t}, a layer above it")
        if QT.search(text) and not f.startswith(QT_ALLOWED):
            faults.append(f"{f} includes Qt")

    # Cycles: a depth-first walk that meets a file still on its path.
    state = {}
    path = []

    def walk(f):
        state[f] = "open"
        path.append(f)
        for t in includes.get(f, []):
            if state.get(t) == "open":
                faults.append("include cycle: " + " -> ".join(path[path.index(t):] + [t]))
            elif t not in state:
                walk(t)
        path.pop()
        state[f] = "done"

    sys.setrecursionlimit(10000)
    for f in files:
        if f not in state:
            walk(f)

    for fault in faults:
        print(fault)
    print(f"{len(files)} source files, {sum(map(len, includes.values()))} project includes, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
