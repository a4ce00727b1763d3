#!/usr/bin/env python3
"""An installation made by `cmake --install` starts and holds what the desktop needs.

    install_check.py BUILD_DIR SOURCE_DIR PROGRAM...

Installs BUILD_DIR into a fresh prefix, then checks:
- every PROGRAM is in PREFIX/bin, the tables beside it, the data folders of data/ under PREFIX;
- the desktop entries pass desktop-file-validate and their Exec lines name the installed programs;
- update-mime-database accepts the MIME file (in a folder of its own) and maps ".tra" and ".kbf";
- each program starts from the installation on the offscreen platform with a sample file and
  --screenshot, and writes a PNG that is not blank (karven-ms a Transpec file, rotasco an SD file placed
  in 3D by RDKit, drafo and kbfview the KBF list named by $KARVEN_SAMPLE_KBF);
- karven-ms copied to a folder that is not named "bin" refuses to start, with exit code 1.
Exit 0 when all hold, 1 otherwise, 77 when a tool it needs (desktop-file-validate, update-mime-database,
python3-rdkit) is missing.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def png_pixels(path):
    """(width, height, rows of pixel tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("unexpected PNG form %d/%d" % (depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def not_blank(path):
    width, height, rows = png_pixels(path)
    colours = set()
    for row in rows[::4]:
        colours.update(row[::4])
        if len(colours) > 3:
            return width >= 100 and height >= 100
    return False


def main():
    build, source = sys.argv[1:3]
    programs = sys.argv[3:]
    for tool in ("desktop-file-validate", "update-mime-database"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            return 77
    try:
        from rdkit import Chem
        from rdkit.Chem import AllChem
    except ImportError:
        print("skipped: python3-rdkit is not installed")
        return 77
    work = tempfile.mkdtemp(prefix="install_check.")
    failures = []
    try:
        prefix = os.path.join(work, "prefix")
        p = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if p.returncode != 0:
            print("cmake --install failed:\n" + p.stdout[-3000:] + p.stderr[-3000:])
            return 1
        for program in programs:
            if not os.access(os.path.join(prefix, "bin", program), os.X_OK):
                failures.append("bin/%s is missing" % program)
        # The element data, and the force-field tables the 3D placement reads from the program folder.
        for table in ("organic11.cei", "atoms2.tab", "bd.tab", "nb.tab", "an.tab", "to.tab"):
            if not os.path.isfile(os.path.join(prefix, "bin", table)):
                failures.append("bin/%s is missing" % table)
        for entry in sorted(os.listdir(os.path.join(source, "data"))):
            if entry != "share" and not os.path.exists(os.path.join(prefix, entry)):
                failures.append("%s of data/ is not installed" % entry)
        if not os.path.isdir(os.path.join(prefix, "tmp")):
            failures.append("tmp/ was not made")

        # Desktop entries.
        for app in ("karven-ms", "drafo", "rotasco", "kbfview"):
            desktop = os.path.join(prefix, "share", "applications", app + ".desktop")
            if not os.path.isfile(desktop):
                failures.append("%s.desktop is missing" % app)
                continue
            v = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
            if v.returncode != 0 or v.stdout.strip():
                failures.append("desktop-file-validate %s: %s%s" % (app, v.stdout, v.stderr))
            with open(desktop) as f:
                text = f.read()
            if "Exec=%s %%f" % os.path.join(os.path.realpath(prefix), "bin", app) not in text and \
               "Exec=%s %%f" % os.path.join(prefix, "bin", app) not in text:
                failures.append("%s.desktop: Exec does not name the installed program:\n%s" % (app, text))
            icon = [l[5:] for l in text.splitlines() if l.startswith("Icon=")]
            if not icon or not os.path.isfile(icon[0]):
                failures.append("%s.desktop: no icon file %s" % (app, icon))
            if app == "rotasco" and "chemical/x-mdl-sdfile" not in text:
                failures.append("rotasco.desktop does not take SD files")

        # MIME types, in a folder of their own.
        mime = os.path.join(work, "mime")
        shutil.copytree(os.path.join(prefix, "share", "mime"), mime)
        m = subprocess.run(["update-mime-database", mime], capture_output=True, text=True)
        globs = os.path.join(mime, "globs2")
        if m.returncode != 0 or not os.path.isfile(globs):
            failures.append("update-mime-database: %s%s" % (m.stdout, m.stderr))
        else:
            with open(globs) as f:
                text = f.read()
            for pattern, kind in (("*.tra", "application/x-karven-transpec"), ("*.kbf", "chemical/x-karven-kbf")):
                if "%s:%s" % (kind, pattern) not in text:
                    failures.append("globs2 lacks %s for %s" % (kind, pattern))

        # Sample files.
        tra = os.path.join(source, "data", "tra", "default.tra")
        if not os.path.isfile(tra):
            tra = os.path.join(source, "tests", "spectra", "data", "full_record.tra")
        sdf = os.path.join(work, "butan-2-ol.sdf")
        mol = Chem.AddHs(Chem.MolFromSmiles("CCC(C)O"))
        AllChem.EmbedMolecule(mol, randomSeed=7)
        AllChem.MMFFOptimizeMolecule(mol)
        w = Chem.SDWriter(sdf)
        w.write(mol)
        w.close()
        kbf = os.environ.get("KARVEN_SAMPLE_KBF", "")
        samples = {"karven-ms": tra, "rotasco": sdf, "drafo": kbf, "kbfview": kbf}

        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=os.path.join(work, "home"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                   KARVEN_INI=os.path.join(work, "karven.ini"), KARVEN_NO_SPLASH="1")
        os.makedirs(env["HOME"])
        for program in programs:
            sample = samples.get(program)
            shot = os.path.join(work, program + ".png")
            argv = [os.path.join(prefix, "bin", program), "--screenshot", shot]
            if sample and os.path.isfile(sample):
                argv.append(sample)
            try:
                r = subprocess.run(argv, env=env, cwd=work, capture_output=True, text=True, timeout=300,
                                   stdin=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                failures.append("%s did not end" % program)
                continue
            if r.returncode != 0:
                failures.append("%s exit %d:\n%s" % (program, r.returncode, r.stderr[-2000:]))
            elif not os.path.isfile(shot):
                failures.append("%s wrote no screenshot" % program)
            elif not not_blank(shot):
                failures.append("%s: the screenshot is blank" % program)
            for option, code in (("--version", 0), ("--help", 0), ("--no-such-option", 2)):
                o = subprocess.run([argv[0], option], env=env, cwd=work, capture_output=True, text=True,
                                   timeout=120, stdin=subprocess.DEVNULL)
                if o.returncode != code:
                    failures.append("%s %s: exit %d, expected %d" % (program, option, o.returncode, code))
                if code == 0 and not o.stdout.strip():
                    failures.append("%s %s printed nothing" % (program, option))

        # A copy outside a "bin" folder has no installation root.
        if "karven-ms" in programs:
            elsewhere = os.path.join(prefix, "elsewhere")
            os.mkdir(elsewhere)
            copy = os.path.join(elsewhere, "karven-ms")
            shutil.copy2(os.path.join(prefix, "bin", "karven-ms"), copy)
            r = subprocess.run([copy, "--screenshot", os.path.join(work, "never.png")], env=env, cwd=work,
                               capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
            if r.returncode != 1 or "Wrong directory for the executable !" not in r.stderr:
                failures.append("karven-ms outside bin: exit %d\n%s" % (r.returncode, r.stderr[-1000:]))
            if os.path.exists(os.path.join(work, "never.png")):
                failures.append("karven-ms outside bin took a screenshot")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
