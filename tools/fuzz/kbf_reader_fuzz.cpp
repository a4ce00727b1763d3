// libFuzzer target: the KBF reader on any bytes. Opens the input in every
// position mode and reads its molecules, then appends a molecule to it and
// checks that the molecule reads back. Built by tools/fuzz/build.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kbf/kbf.h"

namespace {

std::string ScratchPath() {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/kbf_fuzz_" + std::to_string(getpid()) + ".kbf";
}

bool Store(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// Ethanol with 2D points: C, C, O and six hydrogens.
void Ethanol(Molecule& m) {
  m.allocate(3, 3, 6);
  m.setTypeC(3);
  m.setAtomC(3);
  m.setHC(6);
  m.atomType(0).set("C", 4, 0, 2);
  m.atomType(1).set("O", 2, 0, 1);
  m.atomType(2).set("H", 1, 0, 6);
  m.clearCtab();
  m.atom(0).set(0, 3, 0);
  m.atom(1).set(0, 2, 0);
  m.atom(2).set(1, 1, 0);
  m.Ctab(0, 1).order = 1;
  m.Ctab(1, 2).order = 1;
  m.setMolName("ethanol");
  m.init2D();
  for (int k = 0; k < 6; ++k) m.HFV2D(k).set(static_cast<int16_t>(100 * k), static_cast<int16_t>(-50 * k));
}

bool SameGraph(Molecule& a, Molecule& b) {
  if (a.atomC() != b.atomC() || a.typeC() != b.typeC() || a.hydrogenC() != b.hydrogenC()) return false;
  for (int i = 0; i < static_cast<int>(a.atomC()); ++i) {
    if (std::strcmp(a.TypeOfAtom(i).name(), b.TypeOfAtom(i).name()) != 0 || a.atom(i).h != b.atom(i).h) return false;
    for (int j = 0; j < i; ++j) {
      if (a.Ctab(i, j).order != b.Ctab(i, j).order) return false;
    }
  }
  return std::strcmp(a.molName(), b.molName()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ScratchPath();
  if (!Store(path, data, size)) return 0;
  Molecule m;
  for (int mode : {9, 17, 33}) {
    KBF store;
    store.open(path, mode);
    const unsigned long count = store.molC();
    for (unsigned long n = 0; n < count && n < 64 && store.fail() == 0; ++n) store.getMolecule(n, m);
    // Past the end: always refused.
    if (store.fail() == 0) {
      store.getMolecule(count, m);
      if (store.fail() != KBF::kFailMoleculeNumber) __builtin_trap();
    }
  }
  KBF store;
  store.open(path, 19);
  const unsigned long before = store.molC();
  Molecule added;
  Ethanol(added);
  store.addMolecule(added);
  if (store.fail() == 0) {
    if (store.molC() != before + 1) __builtin_trap();
    store.getMolecule(before, m);
    if (store.fail() != 0 || !SameGraph(m, added)) __builtin_trap();
  }
  return 0;
}
