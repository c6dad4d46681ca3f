#!/usr/bin/env python3
"""Checks every include in the tree against the layer table in docs/architecture.md.

The table is the only place the allowed edges are written, so the notes and the
check cannot drift apart. Each row names a layer, the folders it owns, the layers
it may include and how much of Qt it may use: -, or Core, Gui or Widgets (each
taking in the ones before it) and any further Qt modules by name ("Core,
Network"). A file belongs to the row with the longest folder that holds it; a
layer may always include itself. An include of ours is recognised by the file it
resolves to, so a same-folder include and one through the source root are judged
alike. Every form of Qt header (<QString>, <QtCore/QString>, <qstring.h>,
<QtNetwork>) is judged by the module that holds it. A computed include
(#include MACRO) cannot be followed, so it is refused unless the file is listed
under the section's "Computed includes" heading. The test support headers
(tests/support) are a medium, not a layer: a test is held to everything they
pull in, followed from header to header.

usage: check-layering.py [--root DIR] [--qt-include DIR ...]
"""

import argparse
import os
import re
import sys

TABLE_SECTION = "## Layers"
COMPUTED_SECTION = "### Computed includes"
# Core, Gui and Widgets are a ladder: each row word takes in the modules before it.
QT_LADDER = {"core": ["QtCore"], "gui": ["QtCore", "QtGui"], "widgets": ["QtCore", "QtGui", "QtWidgets"]}
# Qt 6's modules, so that a row may name one and a module header is known
# without Qt's headers to hand; any module folder found beside QtCore joins them.
QT_MODULES = {
    "QtCore", "QtGui", "QtWidgets", "QtNetwork", "QtSql", "QtTest", "QtXml", "QtConcurrent",
    "QtDBus", "QtOpenGL", "QtOpenGLWidgets", "QtPrintSupport", "QtSvg", "QtSvgWidgets",
    "QtWebSockets", "QtHttpServer", "QtSerialPort", "QtSerialBus", "QtQml", "QtQuick",
    "QtQuickWidgets", "QtMultimedia", "QtMultimediaWidgets", "QtBluetooth", "QtNfc",
    "QtPositioning", "QtCharts", "QtNetworkAuth", "QtWebChannel", "QtWebEngineCore",
    "QtWebEngineWidgets", "QtCore5Compat", "QtStateMachine", "QtRemoteObjects", "QtSensors",
    "QtTextToSpeech", "QtPdf", "QtUiTools", "QtHelp", "QtScxml", "QtProtobuf", "QtGrpc",
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
SCANNED_FOLDERS = ("src", "tests", "bench", "fuzz")
SUPPORT_FOLDER = os.path.join("tests", "support")
SUPPORT_USERS = ("tests", "bench", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
COMPUTED_INCLUDE = re.compile(r'^\s*#\s*include\b\s*(?![<"])(.*?)\s*(?://.*|/\*.*)?$')


class Layer:
    def __init__(self, name, folders, may_include, qt_modules):
        self.name = name
        self.folders = folders
        self.may_include = may_include
        self.qt_modules = qt_modules


def module_name(module):
    return module[2:] if module.startswith("Qt") else module


def qt_modules_of(cell):
    """The Qt modules a row's Qt cell allows, or None when a word in it is no module."""
    modules = set()
    for word in names_in(cell):
        if word.lower() in QT_LADDER:
            modules.update(QT_LADDER[word.lower()])
        elif "Qt" + word in QT_MODULES:
            modules.add("Qt" + word)
        else:
            return None
    return modules


def cells(row):
    return [cell.strip() for cell in row.strip().strip("|").split("|")]


def names_in(cell):
    cell = cell.replace("`", "").strip()
    if cell in ("", "-", "—"):
        return []
    return [name.strip().rstrip("/") for name in cell.split(",") if name.strip()]


def read_table(doc_path):
    """Returns the layers of the first table under the Layers heading, and the
    files the section allows a computed include."""
    with open(doc_path, encoding="utf-8") as doc:
        lines = doc.read().splitlines()
    try:
        start = lines.index(TABLE_SECTION)
    except ValueError:
        sys.exit(f"{doc_path}: no '{TABLE_SECTION}' section")
    section = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        section.append(line)
    rows = []
    for line in section:
        if line.lstrip().startswith("|"):
            rows.append(cells(line))
        elif rows:
            break
    computed_allowed = set()
    if COMPUTED_SECTION in section:
        for line in section[section.index(COMPUTED_SECTION) + 1:]:
            if line.startswith("#"):
                break
            listed = re.match(r"\s*[-*]\s*`([^`]+)`", line)
            if listed:
                computed_allowed.add(os.path.normpath(listed.group(1)))
    if len(rows) < 3:
        sys.exit(f"{doc_path}: no layer table under '{TABLE_SECTION}'")
    header = [title.lower() for title in rows[0]]
    expected = ["layer", "folders", "may include", "qt"]
    if header != expected:
        sys.exit(f"{doc_path}: the layer table's columns are {rows[0]}, expected {expected}")
    layers = {}
    for row in rows[2:]:
        name = row[0].replace("`", "").strip()
        qt_modules = qt_modules_of(row[3])
        if qt_modules is None:
            sys.exit(f"{doc_path}: layer {name}: Qt is '{row[3]}', expected -, Core, Gui or Widgets "
                     f"and any further Qt modules by name")
        layers[name] = Layer(name, names_in(row[1]), names_in(row[2]), qt_modules)
    for layer in layers.values():
        for other in layer.may_include:
            if other not in layers:
                sys.exit(f"{doc_path}: layer {layer.name} may include '{other}', which is no layer")
    return layers, computed_allowed


class Tree:
    def __init__(self, root, layers, qt_roots, computed_allowed=()):
        self.root = root
        self.layers = layers
        self.qt_roots = qt_roots
        self.computed_allowed = set(computed_allowed)
        self.qt_modules, self.qt_header_module = qt_header_index(qt_roots)
        self.includes = {}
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
        if including_file.split(os.sep)[0] in SUPPORT_USERS:
            candidates.append(os.path.join(SUPPORT_FOLDER, target))
        for candidate in candidates:
            candidate = os.path.normpath(candidate)
            if os.path.isfile(os.path.join(self.root, candidate)):
                return candidate
        return None

    def qt_module_of(self, target):
        """The Qt module a <...> header belongs to; None when it is no Qt header."""
        first, _, rest = target.partition("/")
        if rest:
            # <QtNetwork/QTcpSocket>, <QtCore/qstring.h>, <QtCore/private/...>
            return first if re.fullmatch(r"Qt[A-Z0-9]\w*", first) else None
        if target in self.qt_header_module:
            return self.qt_header_module[target]
        if target in self.qt_modules:
            return target  # a module header such as <QtNetwork>
        if re.match(r"Q[A-Z]|Qt[A-Z]", target):
            # Not found (no Qt headers to hand, or a module not installed): any Qt at all.
            return "QtCore"
        if re.fullmatch(r"q\w+\.h", target) and not self.qt_header_module:
            # Without Qt's headers, a lowercase q*.h can only be taken for Qt.
            return "QtCore"
        return None

    def includes_of(self, path):
        """The includes of a file: (line, quote, target), quote None for a computed one."""
        if path not in self.includes:
            found = []
            with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match:
                        found.append((number,) + match.groups())
                        continue
                    computed = COMPUTED_INCLUDE.match(line)
                    if computed:
                        found.append((number, None, computed.group(1)))
            self.includes[path] = found
        return self.includes[path]


def qt_header_index(qt_roots):
    """Every Qt module folder beside QtCore, and the module of each header in them."""
    modules = set(QT_MODULES)
    header_module = {}
    for qt_root in qt_roots:
        found = sorted(name for name in os.listdir(qt_root)
                       if name.startswith("Qt") and os.path.isdir(os.path.join(qt_root, name)))
        modules.update(found)
        # The ladder's modules first, so a name in more than one module is taken as the least.
        ladder = QT_LADDER["widgets"]
        for module in [m for m in ladder if m in found] + [m for m in found if m not in ladder]:
            for name in os.listdir(os.path.join(qt_root, module)):
                header_module.setdefault(name, module)
    return modules, header_module


def source_files(root):
    for top in SCANNED_FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def in_support(path):
    return path.startswith(SUPPORT_FOLDER + os.sep)


def judge(tree, layer, path, quote, target, through=""):
    """The fault of one include against a layer's row, or None; and the file of ours it reaches."""
    ours = tree.resolve_ours(path, quote, target)
    if ours is not None:
        other = tree.layer_of(ours)
        if other is None:
            return f"includes {target}, which is in no layer of the table", ours
        if in_support(ours) and path.split(os.sep)[0] in SUPPORT_USERS:
            return None, ours  # to a test, a support header counts for what it pulls in
        if other is not layer and other.name not in layer.may_include:
            return f"{layer.name} may not include {other.name} ({target}{through})", ours
        return None, ours
    if quote == "<":
        module = tree.qt_module_of(target)
        if module is not None and module not in layer.qt_modules:
            return f"{layer.name} may not use Qt {module_name(module)} (<{target}>{through})", None
    return None, None


def support_faults(tree, layer, path, number, header):
    """What a tests/support header pulls in, header to header, held to the including file's row."""
    faults = []
    seen = {header}
    waiting = [header]
    while waiting:
        current = waiting.pop(0)
        through = f", through {os.path.relpath(current, SUPPORT_FOLDER)}"
        for _, quote, target in tree.includes_of(current):
            if quote is None:
                continue  # refused in the support header itself
            fault, ours = judge(tree, layer, current, quote, target, through)
            if fault is not None:
                faults.append(f"{path}:{number}: {fault}")
            if ours is not None and in_support(ours) and ours not in seen:
                seen.add(ours)
                waiting.append(ours)
    return faults


def check(tree):
    faults = []
    edges = 0
    for path in source_files(tree.root):
        layer = tree.layer_of(path)
        if layer is None:
            faults.append(f"{path}: in no layer of the table")
            continue
        for number, quote, target in tree.includes_of(path):
            if quote is None:
                if path not in tree.computed_allowed:
                    faults.append(f"{path}:{number}: a computed include ({target}) the check cannot follow; "
                                  f"name the header, or list the file under '{COMPUTED_SECTION}'")
                continue
            fault, ours = judge(tree, layer, path, quote, target)
            if fault is not None:
                faults.append(f"{path}:{number}: {fault}")
            if ours is not None:
                edges += 1
                if in_support(ours) and not in_support(path) and fault is None:
                    faults += support_faults(tree, layer, path, number, ours)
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
                        help="a Qt include folder, to tell the modules' headers apart")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    layers, computed_allowed = read_table(os.path.join(root, "docs", "architecture.md"))
    tree = Tree(root, layers, qt_header_roots(args.qt_include), computed_allowed)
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
