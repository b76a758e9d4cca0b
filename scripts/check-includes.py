#!/usr/bin/env python3
"""Checks that the include lines follow the layers of the tree.

The folders are layered in the order of QUILLON_FOLDERS in the top CMakeLists.txt: a folder
may include its own files and those of folders listed before it, never one listed after it,
so no folder includes one that includes it back. Inside a folder, the classes (a header and
its source, X.h and X.cpp) form no circle either: when X includes Y, Y includes nothing that
leads back to X.

The programs (and their tools) reach the window system through platform/ui only: no file
under a program folder includes a backend's header; ui::OpenBackend gives them theirs.

The command-line tools (quillon/ctl, brennic/ctl) include no window code: no program's
windows, pages, controls or skin, no drawing and no backend. quillonctl has no use for the
window layer at all; brennicctl keeps platform/ui, through which it finds the running
monitor's window by its title and posts it the configuration tool's message. The monitor's
settings rules and device side (brennic/settings, brennic/device), which both the monitor and
brennicctl link, include no window code and not the window layer either.

Tests, benchmarks and fuzz targets may include anything and are not checked. A folder not in
the list (a tool's own folder) counts as part of the nearest listed folder above it.

Usage: check-includes.py [SOURCE_ROOT]; prints one line per fault and exits 1 when there is one.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
FOLDER_LIST = re.compile(r"set\(QUILLON_FOLDERS\s+([^)]*)\)", re.MULTILINE)
UNCHECKED = ("tests/", "bench/", "fuzz/", "build")
# The window system's backends, and the folders of the programs that must not include them.
BACKENDS = ("platform/headless/", "platform/x11/")
PROGRAMS = ("quillon/", "brennic/", "tools/")
# Window code, and what each command-line tool's folder must not include of it. BRENNIC_PROGRAM
# stands for the files of brennic/ itself (the monitor program), not those of its folders.
BRENNIC_PROGRAM = "brennic/*"
WINDOW_CODE = ("platform/gdi/", "platform/headless/", "platform/x11/", "quillon/res/", "quillon/controls/",
               "quillon/pages/", "quillon/app/", "brennic/res/", "brennic/monitor/", BRENNIC_PROGRAM)
NO_WINDOW_CODE = {
    "quillon/ctl/": WINDOW_CODE + ("platform/ui/",),
    "brennic/ctl/": WINDOW_CODE,
    "brennic/settings/": WINDOW_CODE + ("platform/ui/", "platform/dbus/"),
    "brennic/device/": WINDOW_CODE + ("platform/ui/", "platform/dbus/"),
}


def layered_folders(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        match = FOLDER_LIST.search(f.read())
    if not match:
        sys.exit("check-includes: no QUILLON_FOLDERS list in CMakeLists.txt")
    return [w for w in match.group(1).split() if not w.startswith("#")]


def folder_of(path, folders):
    """The deepest listed folder that holds `path` (a path relative to the root), or None."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def sources(root, folders):
    for folder in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, name), root)


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def resolve(root, path, include):
    """The repository path an include names, or None for a file outside the tree."""
    for base in ("", os.path.dirname(path)):
        candidate = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def is_window_code(target, forbidden):
    for prefix in forbidden:
        if prefix == BRENNIC_PROGRAM:
            if os.path.dirname(target) == "brennic":
                return True
        elif target.startswith(prefix):
            return True
    return False


def circles(graph):
    """Every include circle of `graph` (file -> files it includes), each once."""
    found, state, stack = [], {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                found.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    folders = layered_folders(root)
    rank = {folder: i for i, folder in enumerate(folders)}
    faults = []
    same_folder = {}
    seen = set()
    for path in sources(root, folders):
        if path in seen or path.startswith(UNCHECKED):
            continue
        seen.add(path)
        own = folder_of(path, folders)
        for include in includes_of(root, path):
            target = resolve(root, path, include)
            if target is None or target.startswith(UNCHECKED):
                continue
            if path.startswith(PROGRAMS) and target.startswith(BACKENDS):
                faults.append(f"{path}: includes {include}, a backend's header; programs use platform/ui")
            for tool, forbidden in NO_WINDOW_CODE.items():
                if path.startswith(tool) and is_window_code(target, forbidden):
                    faults.append(f"{path}: includes {include}, window code; {tool} has none")
            other = folder_of(target, folders)
            if other is None:
                continue
            if other == own:
                unit, target_unit = os.path.splitext(path)[0], os.path.splitext(target)[0]
                if unit != target_unit:
                    same_folder.setdefault(unit, set()).add(target_unit)
            elif rank[other] > rank[own]:
                faults.append(f"{path}: includes {include}, but {own}/ lies below {other}/")
    for circle in circles(same_folder):
        faults.append("include circle: " + " -> ".join(circle))
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-includes: {len(faults)} fault(s); the layers are the QUILLON_FOLDERS list of CMakeLists.txt")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
