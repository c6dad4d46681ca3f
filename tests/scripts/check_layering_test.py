#!/usr/bin/env python3
"""The layering checker on small trees: what it must refuse, and what it must let pass."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "check-layering.py")

TABLE = """# Architecture

## Layers

| Layer | Folders | May include | Qt |
|---|---|---|---|
| base | src/base | - | - |
| reader | src/reader | - | Core |
| screen | src/screen | base, reader | Widgets |
| tests | tests | base, reader, screen | Widgets |
| tests of reader | tests/reader | reader, base | Core |

## Next section

| not | the | layer | table |
|---|---|---|---|
"""


def run_checker(files, table=TABLE):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "architecture.md"), "w") as doc:
            doc.write(table)
        qt = os.path.join(root, "qt")
        for module, header in (("QtCore", "QObject"), ("QtCore", "qstring.h"), ("QtCore", "QtGlobal"),
                               ("QtCore", "QtCore"), ("QtGui", "QPainter"), ("QtWidgets", "QWidget"),
                               ("QtNetwork", "QTcpSocket"), ("QtNetwork", "qtcpsocket.h"),
                               ("QtNetwork", "QtNetwork")):
            os.makedirs(os.path.join(qt, module), exist_ok=True)
            open(os.path.join(qt, module, header), "w").close()
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as source:
                source.write(text)
        done = subprocess.run([sys.executable, CHECKER, "--root", root, "--qt-include", os.path.join(qt, "QtCore")],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


BELOW = {
    "src/base/value.h": "#pragma once\n",
    "src/reader/read.h": "#pragma once\n#include <QObject>\n",
    "src/screen/page.h": "#pragma once\n",
}

# The shared test headers, found through the test include path as the build finds them.
SUPPORT = {
    "tests/support/reader_rig.h": '#pragma once\n#include "reader/read.h"\n#include "base/value.h"\n#include <QObject>\n',
    "tests/support/page_rig.h": '#pragma once\n#include "reader_rig.h"\n#include "screen/page.h"\n',
    "tests/support/outer_rig.h": '#pragma once\n#include "reader_rig.h"\n#include "page_rig.h"\n',
    "tests/support/widget_rig.h": '#pragma once\n#include <QWidget>\n',
}

WITH_NETWORK = TABLE.replace("| reader, base | Core |", "| reader, base | Core, Network |")

DOCUMENTED_COMPUTED = TABLE.replace("## Next section", """### Computed includes

- `src/screen/page.cpp`: the page picks its header by platform.

## Next section""")


class CheckLayering(unittest.TestCase):
    def test_allowed_includes_pass(self):
        cases = {
            "down the table": ('src/screen/page.cpp', '#include "base/value.h"\n#include "reader/read.h"\n'),
            "own layer, by root": ('src/base/value.cpp', '#include "base/value.h"\n'),
            "own layer, same folder": ('src/base/value.cpp', '#include "value.h"\n'),
            "Qt within the row's level": ('src/screen/page.cpp', '#include <QWidget>\n#include <QObject>\n'),
            "system and library headers": ('src/base/value.cpp', '#include <vector>\n#include <gtest/gtest.h>\n'),
            "tests below them": ('tests/page_test.cpp', '#include "screen/page.h"\n#include "helper.h"\n'),
            "every form of a Core header": ('src/reader/read.cpp', '#include <QObject>\n#include <QtCore/QObject>\n'
                                            '#include <qstring.h>\n#include <QtCore/qstring.h>\n'
                                            '#include <QtGlobal>\n#include <QtCore>\n'),
            "a lowercase header of another library": ('src/base/value.cpp', '#include <qrencode.h>\n'),
            "a module the row names": ('tests/reader/net_test.cpp', '#include <QTcpSocket>\n#include <QtNetwork>\n'
                                       '#include <QtNetwork/QTcpSocket>\n#include <qtcpsocket.h>\n', WITH_NETWORK),
            "a support header within the row": ('tests/reader/read_test.cpp', '#include "reader_rig.h"\n'),
            "a computed include documented as one": ('src/screen/page.cpp', '#include PAGE_HEADER\n',
                                                     DOCUMENTED_COMPUTED),
        }
        for name, (path, text, *table) in cases.items():
            with self.subTest(name):
                code, output = run_checker({**BELOW, **SUPPORT, path: text}, *table)
                self.assertEqual(code, 0, output)
                self.assertIn("all along the layer table", output)

    def test_wrong_includes_fail_naming_file_line_and_layers(self):
        cases = {
            "up the table": ('src/base/value.cpp', '#include <vector>\n#include "screen/page.h"\n',
                             "src/base/value.cpp:2: base may not include screen (screen/page.h)"),
            "sideways": ('src/reader/read.cpp', '#include "base/value.h"\n',
                         "src/reader/read.cpp:1: reader may not include base (base/value.h)"),
            "up, in angle brackets": ('src/base/value.cpp', '#include <screen/page.h>\n',
                                      "src/base/value.cpp:1: base may not include screen"),
            "up, by a relative path": ('src/base/value.cpp', '#include "../screen/page.h"\n',
                                       "src/base/value.cpp:1: base may not include screen"),
            "Widgets where Core is the limit": ('src/reader/read.cpp', '#include <QWidget>\n',
                                                "src/reader/read.cpp:1: reader may not use Qt Widgets (<QWidget>)"),
            "Widgets by module path": ('src/reader/read.cpp', '#include <QtWidgets/QWidget>\n',
                                       "reader may not use Qt Widgets"),
            "any Qt where none is allowed": ('src/base/value.cpp', '#include <QObject>\n',
                                             "src/base/value.cpp:1: base may not use Qt Core (<QObject>)"),
            "a file in no layer": ('src/stray/loose.cpp', '\n', "src/stray/loose.cpp: in no layer of the table"),
            "a lowercase Qt header": ('src/base/value.cpp', '#include <vector>\n#include <qstring.h>\n',
                                      "src/base/value.cpp:2: base may not use Qt Core (<qstring.h>)"),
            "a lowercase Qt header by module path": ('src/base/value.cpp', '#include <QtCore/qstring.h>\n',
                                                     "base may not use Qt Core (<QtCore/qstring.h>)"),
            "a Core module header": ('src/base/value.cpp', '#include <QtCore>\n', "base may not use Qt Core (<QtCore>)"),
            "Network by module path": ('src/reader/read.cpp', '#include <QtNetwork/QTcpSocket>\n',
                                       "src/reader/read.cpp:1: reader may not use Qt Network (<QtNetwork/QTcpSocket>)"),
            "Network by class header": ('src/screen/page.cpp', '#include <QTcpSocket>\n',
                                        "screen may not use Qt Network (<QTcpSocket>)"),
            "Network by lowercase header": ('src/screen/page.cpp', '#include <qtcpsocket.h>\n',
                                            "screen may not use Qt Network (<qtcpsocket.h>)"),
            "the Network module header": ('src/screen/page.cpp', '#include <QtNetwork>\n',
                                          "screen may not use Qt Network (<QtNetwork>)"),
            "a module no row knows, by path": ('src/screen/page.cpp', '#include <QtWebSockets/QWebSocket>\n',
                                               "screen may not use Qt WebSockets"),
            "a computed include": ('src/base/value.cpp', '#include <vector>\n#include VALUE_HEADER(base)\n',
                                   "src/base/value.cpp:2: a computed include (VALUE_HEADER(base))"),
            "a computed include, spaced": ('src/base/value.cpp', '  #  include   CONFIG // picked by the build\n',
                                           "src/base/value.cpp:1: a computed include (CONFIG)"),
            "screen through a support header": ('tests/reader/read_test.cpp', '#include <vector>\n#include "page_rig.h"\n',
                                                "tests/reader/read_test.cpp:2: tests of reader may not include screen "
                                                "(screen/page.h, through page_rig.h)"),
            "screen through two support headers": ('tests/reader/read_test.cpp', '#include <outer_rig.h>\n',
                                                   "tests/reader/read_test.cpp:1: tests of reader may not include "
                                                   "screen (screen/page.h, through page_rig.h)"),
            "a support header from a library": ('src/base/value.cpp', '#include "../../tests/support/reader_rig.h"\n',
                                                "src/base/value.cpp:1: base may not include tests"),
            "Widgets through a support header": ('tests/reader/read_test.cpp', '#include "widget_rig.h"\n',
                                                 "tests/reader/read_test.cpp:1: tests of reader may not use Qt "
                                                 "Widgets (<QWidget>, through widget_rig.h)"),
        }
        for name, (path, text, expected) in cases.items():
            with self.subTest(name):
                code, output = run_checker({**BELOW, **SUPPORT, path: text})
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)

    def test_links_follow_the_table(self):
        libraries = {
            "src/base/CMakeLists.txt": "add_library(lib_base value.cpp)\n",
            "src/reader/CMakeLists.txt": "add_library(lib_reader read.cpp)\n",
        }
        cases = {
            "down the table": ("src/screen/CMakeLists.txt",
                               "add_library(lib_screen page.cpp)\n"
                               "target_link_libraries(lib_screen PUBLIC lib_base PRIVATE lib_reader Qt6::Widgets)\n",
                               None),
            "sideways, on a later line": ("src/reader/CMakeLists.txt",
                                          "add_library(lib_reader read.cpp)\n"
                                          "target_link_libraries(lib_reader # the values\n  PRIVATE lib_base)\n",
                                          "src/reader/CMakeLists.txt:3: lib_reader (reader) may not link lib_base (base)"),
            "up the table": ("src/base/CMakeLists.txt",
                             "add_library(lib_base value.cpp)\ntarget_link_libraries(lib_base PUBLIC lib_reader)\n",
                             "src/base/CMakeLists.txt:2: lib_base (base) may not link lib_reader (reader)"),
        }
        for name, (path, text, expected) in cases.items():
            with self.subTest(name):
                code, output = run_checker({**BELOW, **libraries, path: text})
                if expected is None:
                    self.assertEqual(code, 0, output)
                else:
                    self.assertEqual(code, 1, output)
                    self.assertIn(expected, output)

    def test_a_broken_table_is_refused(self):
        cases = {
            "no section": (TABLE.replace("## Layers", "## Levels"), "no '## Layers' section"),
            "an unknown layer": (TABLE.replace("| base, reader |", "| base, printer |"),
                                 "screen may include 'printer', which is no layer"),
            "an unknown Qt level": (TABLE.replace("| Core |", "| Cores |"), "reader: Qt is 'Cores'"),
            "an unknown Qt module": (WITH_NETWORK.replace("| Core, Network |", "| Core, Netwrok |"),
                                     "tests of reader: Qt is 'Core, Netwrok'"),
            "columns moved": (TABLE.replace("| Layer | Folders |", "| Folders | Layer |"), "columns"),
        }
        for name, (table, expected) in cases.items():
            with self.subTest(name):
                code, output = run_checker(BELOW, table)
                self.assertNotEqual(code, 0, output)
                self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main()
