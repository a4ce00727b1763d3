#!/usr/bin/env python3
"""The include-graph check on small trees with one known offence each, then on
this repository. Usage: check_layers_test.py <repository root>"""
import os
import subprocess
import sys
import tempfile

ROOT = sys.argv[1]
CHECK = os.path.join(ROOT, "tools", "check_layers.py")

CMAKE = """karven_library(low a/low)
karven_library(mid a/mid DEPS low)
karven_library(side a/side DEPS low)
karven_library(top a/top DEPS mid)
"""


def run(tree):
    """(exit code, output) of the check on a tree {path: text}."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            full = os.path.join(root, "src", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return r.returncode, r.stdout


def base():
    return {
        "CMakeLists.txt": CMAKE,
        "a/low/l.h": "#include <vector>\n",
        "a/mid/m.h": '#include "a/low/l.h"\n',
        "a/side/s.h": '#include "a/low/l.h"\n',
        # Reaches low only through mid: links are followed transitively.
        "a/top/t.cpp": '#include "a/top/t.h"\n#include "a/mid/m.h"\n#include "a/low/l.h"\n',
        "a/top/t.h": "",
    }


CASES = [
    ("clean", {}, 0, []),
    ("up", {"a/low/l.h": '#include "a/mid/m.h"\n'}, 1, ["src/a/low/l.h: a/mid/m.h (low does not link mid)"]),
    ("sideways", {"a/mid/m.h": '  #  include "a/side/s.h"\n'}, 1, ["src/a/mid/m.h: a/side/s.h (mid does not link side)"]),
    ("unowned folder", {"a/loose/x.h": "", "a/mid/m.h": '#include "a/loose/x.h"\n'}, 1,
     ["src/a/mid/m.h: a/loose/x.h (folder of no library)"]),
    ("nested", {"CMakeLists.txt": CMAKE + "karven_library(inner a/mid/inner DEPS low)\n", "a/mid/inner/i.h": ""}, 1,
     ["src/a/mid/inner: library folder inside the folder of mid"]),
    # System headers and headers outside src/ folders are no concern of the check.
    ("outside", {"a/low/l.h": '#include <map>\n#include "gtest/gtest.h"\n'}, 0, []),
    # Qt only in the window folders, in any of its include forms.
    ("qt in a library", {"a/low/l.h": "#include <QString>\n", "a/mid/m.h": "# include <QtCore/qstring.h>\n"}, 1,
     ["src/a/low/l.h: <QString> (Qt outside the window folders)",
      "src/a/mid/m.h: <QtCore/qstring.h> (Qt outside the window folders)"]),
    ("qt in window folders", {"CMakeLists.txt": CMAKE + "karven_library(gui gui DEPS low)\n"
                              "karven_library(viewer viewer/three_d DEPS gui)\n",
                              "gui/w.h": "#include <QWidget>\n", "viewer/three_d/v.h": "#include <QPainter>\n"}, 0, []),
    # The list viewer draws with Qt beside the kit and reaches no other program's windows.
    ("list viewer", {"CMakeLists.txt": CMAKE + "karven_library(gui gui DEPS low)\n"
                     "karven_library(app app DEPS gui)\n"
                     "karven_library(kbfview kbfview DEPS gui)\n",
                     "gui/g.h": "", "app/dialog.h": "",
                     "kbfview/k.cpp": '#include <QWidget>\n#include "gui/g.h"\n#include "app/dialog.h"\n'}, 1,
     ["src/kbfview/k.cpp: app/dialog.h (kbfview does not link app)"]),
    # The workbench's logic stays free of windows even where its links would let it reach them.
    ("qt in the workbench", {"CMakeLists.txt": CMAKE + "karven_library(wb workbench DEPS low)\n",
                             "workbench/w.h": "#include <QObject>\n"}, 1,
     ["src/workbench/w.h: <QObject> (Qt outside the window folders)"]),
    ("workbench includes a window", {"CMakeLists.txt": CMAKE + "karven_library(gui gui DEPS low)\n"
                                     "karven_library(app app DEPS gui)\n"
                                     "karven_library(wb workbench DEPS app)\n",
                                     "gui/g.h": "", "app/dialog.h": "", "workbench/w.cpp": '#include "app/dialog.h"\n'}, 1,
     ["src/workbench: links app (a library without windows links no Qt)",
      "src/workbench/w.cpp: app/dialog.h (a library without windows includes none)"]),
    # A unit of the generator includes nothing that includes its own header back, however far round.
    ("generator includes back", {"CMakeLists.txt": CMAKE + "karven_library(gen kernel/generator DEPS low)\n",
                                 "kernel/generator/driver.h": '#include "kernel/generator/middle.h"\n',
                                 "kernel/generator/middle.h": '#include "kernel/generator/workers.h"\n',
                                 "kernel/generator/workers.h": "",
                                 "kernel/generator/workers.cpp": '#include "kernel/generator/workers.h"\n'
                                                                 '#include "kernel/generator/driver.h"\n',
                                 "kernel/generator/driver.cpp": '#include "kernel/generator/driver.h"\n'
                                                                '#include "kernel/generator/workers.h"\n'}, 1,
     ["src/kernel/generator/workers.cpp: kernel/generator/driver.h (includes kernel/generator/workers.h back)"]),
    # Elsewhere, and in the generator without the loop, the same shape is no concern.
    ("back include elsewhere", {"a/mid/x.h": '#include "a/mid/y.h"\n', "a/mid/y.h": "",
                                "a/mid/y.cpp": '#include "a/mid/x.h"\n'}, 0, []),
    ("workbench links qt", {"CMakeLists.txt": CMAKE + "karven_library(wb workbench DEPS low Qt6::Core)\n",
                            "workbench/w.h": '#include "a/low/l.h"\n'}, 1,
     ["src/workbench: links Qt6::Core (a library without windows links no Qt)"]),
    # RDKit only in the sources of the 3D placement's folder, never in a header, in any of its include forms.
    ("rdkit in a library", {"a/low/l.cpp": "#include <GraphMol/RWMol.h>\n",
                            "a/mid/m.cpp": '#include "ForceField/ForceField.h"\n#include <rdkit/RDGeneral/types.h>\n'}, 1,
     ["src/a/low/l.cpp: <GraphMol/RWMol.h> (RDKit outside the sources of moldriver3d)",
      "src/a/mid/m.cpp: <ForceField/ForceField.h> (RDKit outside the sources of moldriver3d)",
      "src/a/mid/m.cpp: <rdkit/RDGeneral/types.h> (RDKit outside the sources of moldriver3d)"]),
    ("rdkit in the placement", {"CMakeLists.txt": CMAKE + "karven_library(placement moldriver3d DEPS low)\n",
                                "moldriver3d/p.cpp": "#include <GraphMol/RWMol.h>\n#include <DistGeom/BoundsMatrix.h>\n",
                                "moldriver3d/p.h": "#include <vector>\n"}, 0, []),
    ("rdkit in a header of the placement", {"CMakeLists.txt": CMAKE + "karven_library(placement moldriver3d DEPS low)\n",
                                            "moldriver3d/p.h": "#include <GraphMol/ROMol.h>\n"}, 1,
     ["src/moldriver3d/p.h: <GraphMol/ROMol.h> (RDKit outside the sources of moldriver3d)"]),
]

failures = 0
for name, change, code, lines in CASES:
    tree = base()
    tree.update(change)
    got_code, out = run(tree)
    if got_code != code or out.splitlines() != lines:
        failures += 1
        print(f"{name}: exit {got_code}, output {out.splitlines()!r}; expected exit {code}, {lines!r}")

r = subprocess.run([sys.executable, CHECK, ROOT], capture_output=True, text=True)
if r.returncode != 0:
    failures += 1
    print("this repository:\n" + r.stdout)

sys.exit(1 if failures else 0)
