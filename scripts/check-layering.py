#!/usr/bin/env python3
"""Checks every include in the tree against the layer table in docs/architecture.md.

The table is the only place the allowed edges are written, so the notes and the
check cannot drift apart. Each row names a layer, the folders it owns, the layers
it may include and how much of Qt it may use (-, Core, Gui or Widgets). A file
belongs to the row with the longest folder that holds it; a layer may always
include itself. An include of ours is recognised by the file it resolves to, so
a same-folder include and one through the source root are judged alike.

usage: check-layering.py [--root DIR] [--qt-include DIR ...]
"""

import argparse
import os
import re
import sys

TABLE_SECTION = "## Layers"
QT_LEVELS = {"-": 0, "core": 1, "gui": 2, "widgets": 3}
QT_MODULE_LEVEL = {"QtCore": 1, "QtGui": 2, "QtWidgets": 3}
QT_LEVEL_NAMES = {1: "Core", 2: "Gui", 3: "Widgets"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
SCANNED_FOLDERS = ("src", "tests", "bench", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


class Layer:
    def __init__(self, name, folders, may_include, qt_level):
        self.name = name
        self.folders = folders
        self.may_include = may_include
        self.qt_level = qt_level


def cells(row):
    return [cell.strip() for cell in row.strip().strip("|").split("|")]


def names_in(cell):
    cell = cell.replace("`", "").strip()
    if cell in ("", "-", "—"):
        return []
    return [name.strip().rstrip("/") for name in cell.split(",") if name.strip()]


def read_table(doc_path):
    """Returns the layers of the first table under the Layers heading."""
    with open(doc_path, encoding="utf-8") as doc:
        lines = doc.read().splitlines()
    try:
        start = lines.index(TABLE_SECTION)
    except ValueError:
        sys.exit(f"{doc_path}: no '{TABLE_SECTION}' section")
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if line.lstrip().startswith("|"):
            rows.append(cells(line))
        elif rows:
            break
    if len(rows) < 3:
        sys.exit(f"{doc_path}: no layer table under '{TABLE_SECTION}'")
    header = [title.lower() for title in rows[0]]
    expected = ["layer", "folders", "may include", "qt"]
    if header != expected:
        sys.exit(f"{doc_path}: the layer table's columns are {rows[0]}, expected {expected}")
    layers = {}
    for row in rows[2:]:
        name = row[0].replace("`", "").strip()
        qt = row[3].replace("`", "").strip().lower()
        qt = "-" if qt in ("", "—") else qt
        if qt not in QT_LEVELS:
            sys.exit(f"{doc_path}: layer {name}: Qt is '{row[3]}', expected -, Core, Gui or Widgets")
        layers[name] = Layer(name, names_in(row[1]), names_in(row[2]), QT_LEVELS[qt])
    for layer in layers.values():
        for other in layer.may_include:
            if other not in layers:
                sys.exit(f"{doc_path}: layer {layer.name} may include '{other}', which is no layer")
    return layers


class Tree:
    def __init__(self, root, layers, qt_roots):
        self.root = root
        self.layers = layers
        self.qt_roots = qt_roots
        self.by_folder = sorted(((os.path.normpath(folder), layer)
                                 for layer in layers.values() for folder in layer.folders),
                                key=lambda entry: -len(entry[0]))

    def layer_of(self, relative_path):
        for folder, layer in self.by_folder:
            if relative_path == folder or relative_path.startswith(folder + os.sep):
                return layer
        return None

    def resolve_ours(self, including_file, quote, target):
        """The repository-relative path of an include of ours, or None."""
        candidates = []
        if quote == '"':
            candidates.append(os.path.join(os.path.dirname(including_file), target))
        candidates.append(os.path.join("src", target))
        for candidate in candidates:
            candidate = os.path.normpath(candidate)
            if os.path.isfile(os.path.join(self.root, candidate)):
                return candidate
        return None

    def qt_level_of(self, target):
        """How much of Qt a <Q...> header needs; None when it is no Qt header."""
        module, _, name = target.rpartition("/")
        if module in QT_MODULE_LEVEL:
            return QT_MODULE_LEVEL[module]
        if module or not re.match(r"Q[A-Z]|Qt[A-Z]", target):
            return None
        for qt_root in self.qt_roots:
            for module_name, level in QT_MODULE_LEVEL.items():
                if os.path.isfile(os.path.join(qt_root, module_name, name)):
                    return level
        # Not found (no Qt headers to hand, or another module): any Qt at all.
        return 1


def source_files(root):
    for top in SCANNED_FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def check(tree):
    faults = []
    edges = 0
    for path in source_files(tree.root):
        layer = tree.layer_of(path)
        if layer is None:
            faults.append(f"{path}: in no layer of the table")
            continue
        with open(os.path.join(tree.root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, target = match.groups()
                ours = tree.resolve_ours(path, quote, target)
                if ours is not None:
                    edges += 1
                    other = tree.layer_of(ours)
                    if other is None:
                        faults.append(f"{path}:{number}: includes {target}, which is in no layer of the table")
                    elif other is not layer and other.name not in layer.may_include:
                        faults.append(f"{path}:{number}: {layer.name} may not include {other.name} ({target})")
                    continue
                if quote == "<":
                    level = tree.qt_level_of(target)
                    if level is not None and level > layer.qt_level:
                        faults.append(f"{path}:{number}: {layer.name} may not use Qt "
                                      f"{QT_LEVEL_NAMES[level]} (<{target}>)")
    return faults, edges


def link_faults(tree):
    """Libraries of ours linked against the table, read from src/**/CMakeLists.txt."""
    owners = {}
    links = []
    for folder, _, files in sorted(os.walk(os.path.join(tree.root, "src"))):
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.relpath(os.path.join(folder, "CMakeLists.txt"), tree.root)
        layer = tree.layer_of(path)
        with open(os.path.join(tree.root, path), encoding="utf-8") as cmake:
            text = re.sub(r"#[^\n]*", "", cmake.read())
        for match in re.finditer(r"add_(?:library|executable)\(\s*([\w-]+)", text):
            owners[match.group(1)] = layer
        for match in re.finditer(r"target_link_libraries\(\s*([\w-]+)([^)]*)\)", text):
            for dependency in re.finditer(r"[\w:-]+", match.group(2)):
                line = text.count("\n", 0, match.start(2) + dependency.start()) + 1
                links.append((path, line, match.group(1), dependency.group(0)))
    faults = []
    for path, line, target, dependency in links:
        layer, other = owners.get(target), owners.get(dependency)
        if layer is None or other is None:
            continue
        if other is not layer and other.name not in layer.may_include:
            faults.append(f"{path}:{line}: {target} ({layer.name}) may not link {dependency} ({other.name})")
    return faults


def qt_header_roots(given):
    roots = []
    for folder in given:
        for candidate in (folder, os.path.dirname(folder)):
            if os.path.isdir(os.path.join(candidate, "QtCore")) and candidate not in roots:
                roots.append(candidate)
    return roots


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--qt-include", action="append", default=[],
                        help="a Qt include folder, to tell Core, Gui and Widgets headers apart")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    layers = read_table(os.path.join(root, "docs", "architecture.md"))
    tree = Tree(root, layers, qt_header_roots(args.qt_include))
    faults, edges = check(tree)
    faults += link_faults(tree)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) or link(s) against the layer table in docs/architecture.md")
        return 1
    print(f"{edges} includes of ours and the libraries' links, all along the layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
