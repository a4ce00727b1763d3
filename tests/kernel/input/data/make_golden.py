#!/usr/bin/env python3
"""Writes golden_all_on.inp: a generator input file with every section switched
on, laid out by hand from the file format (keyword padding, indentation,
separators), independently of the C++ writer. Run from this folder."""

def key(word):
    """A keyword padded with blanks so that values start in column 51."""
    return word + " " * (50 - len(word))

CHARGE = {0: "no\t ", 1: "+\t", 2: "2+\t ", 3: "3+\t ", -1: "-\t", -2: "2-\t ", -3: "3-\t "}

def atomtyp(name, charge, radical, valence):
    return name + "  " + CHARGE[charge] + ("YES  " if radical else "NO\t ") + str(valence) + " "

C4 = atomtyp("C", 0, False, 4)
CP = atomtyp("C", 1, False, 4)
N3 = atomtyp("N", 0, False, 3)
NR = atomtyp("N", 0, True, 2)
H1 = atomtyp("H", 0, False, 1)

lines = []
add = lines.append

add(key("ISOPOINTS") + "2")
add("6 12 ")
add(key("GEN_METHOD") + "CANONICAL_LABELLING")
add(key("HASH_TO_DISK") + "YES")
add(key("COMP_MAX") + "5000")
add(key("SAVE_MAX") + "200")
add(key("CHARGE") + "+")
add(key("WITH_CHARGE_SPLITTING") + "YES")
add(key("MAX_CHARGE_ATOMS") + "2")
add("RADIKAL" + " " * 39 + "1")
add(key("MAX_BOND") + "2")
add(key("WITH_ATOM_ANZ") + "YES")
add(key("ATOM_ANZ") + "10" + "\t   " + "20")
add(key("WITH_EDGE_ANZ") + "YES")
add("EDGE_ANZ" + " " * 32 + "5" + "\t  " + "9")

names = [("C", 4, 6), ("H", 6, 14), ("N", 1, 2)]
add(key("ATOMNAMES") + "3")
for n, lo, hi in names:
    add(" " * 10 + n + "  " + str(lo) + "  " + str(hi))

add(key("WITH_NAME_LOGIC") + "YES")
add("   NAME_LOGIC" + " " * 40 + "1")
add("\t  " + "2" + "  " + "1\t" + "3\t" + "\t " + "5" + "  " + "8")

types = [[(C4, 0, 6), (CP, 0, 1)], [(H1, 6, 14)], [(N3, 0, 2), (NR, 0, 1)]]
add(key("ATOMTYPES"))
for row in types:
    add(" " * 10 + str(len(row)))
    for t, lo, hi in row:
        add(" " * 10 + t + str(lo) + "  " + str(hi))

add(key("WITH_TYPE_LOGIC") + "YES")
add(key("TYPE_LOGIC") + "1")
add(" " * 5 + "2" + "  " + "1 1  " + "3 1  " + "  " + "2" + "   " + "7")

add(key("WITH_H_PRO_NAME") + "YES")
add("H_PRO_NAME")
add("\t  " + "0 0 0 ")
add("\t  " + "12 0 4 ")

add(key("WITH_H_DISTRIBUTION_NAMES") + "YES")
add("H_DISTRIBUTION_NAMES")
add(" " * 5 + "2" + "\t" + "3 0 2\t " + "2 1 4\t ")
add(" " * 5 + "0" + "\t")
add(" " * 5 + "1" + "\t" + "1 0 1\t ")

add(key("WITH_H_PRO_TYPE") + "YES")
add("H_PRO_TYPE")
add(" " * 5 + "0 10\t" + "0 3\t")
add(" " * 5 + "0 0\t")
add(" " * 5 + "0 2\t" + "0 1\t")

add(key("WITH_H_DISTRIBUTION_TYPES") + "YES")
add("H_DISTRIBUTION_TYPES")
add("1" + "   " + "3 1 2" + "   " + "0" + "   ")
add("0" + "   ")
add("2" + "   " + "1 0 1" + "   " + "2 0 1" + "   " + "0" + "   ")

add(key("WITH_HYBRID") + "YES")
add(key("HYBRID") + "2")
add(" " * 5 + "C" + "  " + "4" + " " + "1\t1\t1\t1\t" + "3" + " " + "0" + " " + "2")
add(" " * 5 + "N" + "  " + "2" + " " + "2\t1\t" + "-1" + " " + "0" + " " + "1")

add(key("WITH_RING_ANZ") + "YES")
add(key("RING_ANZ") + "2")
add(" " * 5 + "3" + " " + "6" + "    " + "0" + " " + "9999999")
add(" " * 5 + "5" + " " + "7" + "    " + "1" + " " + "10000000")

add(key("WITH_CYCLE_ANZ") + "YES")
add(key("CYCLE_ANZ") + "1")
add(" " * 5 + "3" + "\t" + "8" + "   " + "0" + " " + "4")

add(key("WITH_BOND_ANZ") + "YES")
add(key("BONDTEST_ABST") + "2")
add(key("BONDTEST_FAKTOR") + "0.5")
for keyword, sets in (("BOND_SETS_X", [[C4], [N3, CP], [H1]]), ("BOND_SETS_Y", [[H1], [C4], [N3]])):
    add(key(keyword) + str(len(sets)))
    for s in sets:
        add("\t" + "  " + str(len(s)))
        for t in s:
            add("\t" + "    " + t)
add("   " + "0" + "  " + "3" + "  " + "1" + "  " + "cyclic")
add("   " + "1" + "  " + "2" + "  " + "4" + "  " + "0")
add("   " + "0" + "  " + "1" + "  " + "2" + "  " + "acyclic")

add(key("WITH_SUBFORMEL_NAMES") + "YES")
add(key("SUBFORMEL_NAMES") + "2")
add(" " * 5 + "2" + "    " + "C 2   " + "N 1   " + "   " + "0" + " " + "3")
add(" " * 5 + "1" + "    " + "H 3   " + "   " + "1" + " " + "1")

add(key("WITH_SUBFORMEL_TYPES") + "YES")
add(key("SUBFORMEL_TYPES") + "1")
add(" " * 5 + "2" + "    " + "0" + " " + "2" + "   " + C4 + " 1   " + N3 + " 0   ")

add(key("WITH_SPRUNE_NAMES") + "YES")
add(key("SPRUNE_NAMES") + "2")
add(" " * 5 + "C" + "\t" + "1" + "  " + "3" + "  " + "2")
add(" " * 5 + "N" + "\t" + "0" + "  " + "1" + "  " + "1")

add(key("WITH_SPRUNE_TYPES") + "YES")
add(key("SPRUNE_TYPES") + "1")
add(" " * 5 + C4 + "\t" + " " + "1" + "  " + "2" + "  " + "1")

add(key("WITH_AUT_ORDER") + "YES")
add(key("AUT_ORDER") + "2")
add("  " + "123456789012345678901234567890")
add("")

add(key("FILTER_AROMATIC_DOUBLETTES") + "YES")
add(key("WITH_AROM_BOND_ANZ") + "YES")
add("AROM_BOND_ANZ" + "\t" + " " + "0" + "  " + "6")

add(key("WITH_SUBSTR_LIST") + "YES")
add(key("CLOSED_SUBSTRUCTURES") + "YES")
add(key("SUBSTR_LIST") + "2")
member = lambda path, letter, lo, hi, step: '"' + path + '"' + "  " + letter + "  " + str(lo) + "  " + str(hi) + "  " + str(step) + "\t" + "  "
add(" " * 5 + "1" + "\t" + member("sub dir/ring a.mol", "M", 1, 1, 1) + "1" + "  " + "1")
add(" " * 5 + "2" + "\t" + member("b.sdf", "S", 0, 10000000, 3) + member("sub dir/ring a.mol", "S", 0, 2, 1) + "1" + "  " + "2")
add("")

with open("golden_all_on.inp", "w", newline="\n") as f:
    f.write("\n".join(lines) + "\n")
