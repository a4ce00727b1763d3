#!/usr/bin/env python3
"""Checks that every include in src/ stays inside the library graph.

Each `karven_library(<name> <folder> DEPS ...)` line of src/CMakeLists.txt
makes a folder one library. A file may include from its own folder and from
the folders of the libraries its library links, directly or through others;
an include from any other folder of src/ runs up the graph (or sideways) and
is reported, as is a library folder nested inside another library's folder, and so is a Qt include in a
library outside the window folders (QT_FOLDERS), and an RDKit include outside the 3D placement's source files
(RDKIT_FOLDERS; never in a header, so that no RDKit type reaches another library). The plain-logic folders below
the windows (WINDOWLESS) include no window folder and link no Qt, whatever their links say. In the folders of
BACK_INCLUDE_FREE no file includes a header of its own folder that includes the file's own header back (directly
or through others): a unit that needs what stands above it gets it through an interface of its own. Prints each
offence as "file: include" and exits 1 when there is one. Usage: check_layers.py [repository root]
"""
import os
import re
import sys

# The only top folders of src/ whose code may include Qt: the platform kit and the programs' windows.
QT_FOLDERS = {"gui", "app", "editor", "viewer", "kbfview"}
# Folders of plain logic under the windows: no include of a window folder, no Qt target among their links.
WINDOWLESS = {"workbench", "platform"}
# Folders whose units include nothing that includes them back.
BACK_INCLUDE_FREE = {"kernel/generator"}
QT_INCLUDE = re.compile(r"\s*#\s*include\s*<(Qt\w*/[^>]+|Q[A-Za-z]\w*)>")
# The only folder of src/ whose sources may include RDKit; RDKit's headers sit in these top folders of its include
# folder (/usr/include/rdkit), or are named through it.
RDKIT_FOLDERS = {"moldriver3d"}
RDKIT_INCLUDE = re.compile(r"\s*#\s*include\s*[<\"]((?:rdkit|GraphMol|RDGeneral|ForceField|DistGeom|Geometry|Numerics|"
                           r"DataStructs|Query|RDBoost|ChemicalFeatures|Catalogs|CIPLabeler)/[^>\"]+)[>\"]")


def libraries(cmake_text):
    """{name: (folder, [deps])} from the karven_library calls."""
    libs = {}
    for m in re.finditer(r"^\s*karven_library\(\s*([^\s)]+)\s+([^\s)]+)([^)]*)\)", cmake_text, re.M):
        name, folder, rest = m.group(1), m.group(2), m.group(3)
        deps = rest.split()
        deps = deps[deps.index("DEPS") + 1:] if "DEPS" in deps else []
        libs[name] = (folder, deps)
    return libs


def closure(libs):
    """{name: every library it links, itself included}."""
    out = {}

    def visit(name, seen):
        if name in out:
            return out[name]
        if name in seen:
            raise SystemExit("dependency cycle through " + name)
        reach = {name}
        for d in libs.get(name, ("", []))[1]:
            if d in libs:
                reach |= visit(d, seen | {name})
        out[name] = reach
        return reach

    for name in libs:
        visit(name, set())
    return out


def quoted_includes(path):
    with open(path, encoding="utf-8") as f:
        return [m.group(1) for m in (re.match(r'\s*#\s*include\s+"([^"]+)"', line) for line in f) if m]


def back_includes(src, folder):
    """Offences of a folder of BACK_INCLUDE_FREE: a file including a header of the folder that reaches back to
    the file's own header."""
    reach = {}

    def headers_reached(header):
        if header in reach:
            return reach[header]
        reach[header] = set()
        path = os.path.join(src, header)
        found = set()
        if os.path.isfile(path):
            for inc in quoted_includes(path):
                found |= {inc} | headers_reached(inc)
        reach[header] = found
        return found

    out = []
    path = os.path.join(src, folder)
    for file in sorted(os.listdir(path)):
        if not file.endswith((".h", ".cpp")):
            continue
        own = folder + "/" + os.path.splitext(file)[0] + ".h"
        for inc in quoted_includes(os.path.join(path, file)):
            if inc != own and os.path.dirname(inc) == folder and own in headers_reached(inc):
                out.append(f"src/{folder}/{file}: {inc} (includes {own} back)")
    return out


def offences(root):
    src = os.path.join(root, "src")
    with open(os.path.join(src, "CMakeLists.txt")) as f:
        libs = libraries(f.read())
    reach = closure(libs)
    by_folder = {folder: name for name, (folder, _) in libs.items()}
    found = []
    # A library folder inside another's would put it at the other's level
    # whatever the links say.
    for folder in sorted(by_folder):
        for outer in sorted(by_folder):
            if folder.startswith(outer + "/"):
                found.append(f"src/{folder}: library folder inside the folder of {by_folder[outer]}")
    for name, (folder, deps) in sorted(libs.items()):
        path = os.path.join(src, folder)
        qt_allowed = folder.split("/")[0] in QT_FOLDERS
        windowless = folder.split("/")[0] in WINDOWLESS
        if windowless:
            for d in deps:
                if d.startswith("Qt") or (d in libs and libs[d][0].split("/")[0] in QT_FOLDERS):
                    found.append(f"src/{folder}: links {d} (a library without windows links no Qt)")
        for file in sorted(os.listdir(path)):
            if not file.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(path, file), encoding="utf-8") as f:
                for line in f:
                    r = RDKIT_INCLUDE.match(line)
                    if r and (folder.split("/")[0] not in RDKIT_FOLDERS or file.endswith(".h")):
                        found.append(f"src/{folder}/{file}: <{r.group(1)}> (RDKit outside the sources of "
                                     f"{', '.join(sorted(RDKIT_FOLDERS))})")
                        continue
                    q = QT_INCLUDE.match(line)
                    if q and not qt_allowed:
                        found.append(f"src/{folder}/{file}: <{q.group(1)}> (Qt outside the window folders)")
                    m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    if not m:
                        continue
                    target = os.path.dirname(m.group(1))
                    owner = by_folder.get(target)
                    if windowless and target.split("/")[0] in QT_FOLDERS:
                        found.append(f"src/{folder}/{file}: {m.group(1)} (a library without windows includes none)")
                        continue
                    if owner is None:
                        if os.path.isdir(os.path.join(src, target)):
                            found.append(f"src/{folder}/{file}: {m.group(1)} (folder of no library)")
                        continue
                    if owner not in reach[name]:
                        found.append(f"src/{folder}/{file}: {m.group(1)} ({name} does not link {owner})")
    for folder in sorted(BACK_INCLUDE_FREE & set(by_folder)):
        found += back_includes(src, folder)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = offences(root)
    for o in found:
        print(o)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
