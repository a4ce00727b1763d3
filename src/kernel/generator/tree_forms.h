// TREE_FORMS: a store of acyclic structures up to isomorphism.
//
// Canonical labelling meets most structures several times and asks a store
// of canonical forms each time. For a tree a canonical code costs a few
// sorts of short byte strings instead of a search over numberings: the tree
// is rooted at its centre (or at its central bond), and every subtree is
// written as its atom's label, the multiplicity of the bond to its parent,
// its child count and its children's codes in increasing byte order. Two
// trees get equal codes exactly when an isomorphism maps each atom onto one
// of equal label with equal multiplicities.
//
// The codes are kept one after the other in one byte arena and found by an
// open-addressing table of their offsets, so the store allocates only as it
// grows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TREE_FORMS {
 public:
  // Empties the store (keeps its storage).
  void Clear();

  // The tree on atoms 1..n with labels[a] (0..239) and the n - 1 bonds
  // (first[k], second[k], multiplicity[k] in 0..15), k = 1..n - 1: true when
  // no tree of the store is isomorphic to it, and then it is stored. The
  // bonds must form a tree (connected, n - 1 bonds) with degrees below 16;
  // n >= 1.
  bool InsertIfNew(int n, const int16_t* labels, const int16_t* first, const int16_t* second,
                   const uint8_t* multiplicity);

  int Count() const { return count_; }

  // The canonical code of the last tree given to InsertIfNew.
  const std::string& LastCode() const { return code_; }

 private:
  void Code(int n, const int16_t* labels);
  bool Less(int a, int b) const;
  bool Find(uint64_t hash, bool insert);
  void Grow();

  // Adjacency of the tree being coded: per atom its neighbours and the
  // multiplicities of those bonds.
  std::vector<int> degree_;
  std::vector<int> neighbourStart_;
  std::vector<int> neighbours_;
  std::vector<int> bondMultiplicity_;
  std::vector<int> peel_;
  std::vector<int> layer_;
  std::vector<int> next_;
  std::vector<int> parent_;      // per atom: its parent from the centre, -1 for a root
  std::vector<int> parentBond_;  // per atom: multiplicity of the bond to its parent
  std::vector<int> order_;       // atoms breadth-first from the centre
  std::vector<int> children_;
  std::vector<uint8_t> scratch_;  // the subtree codes, each written once
  std::vector<int> spanStart_;    // per atom: where its subtree's code stands in the scratch
  std::vector<int> spanLength_;
  std::string code_;

  std::vector<uint8_t> arena_;  // stored codes, each as a 2-byte length and its bytes
  std::vector<uint32_t> slots_;  // offset + 1 into the arena, 0 for an empty slot
  int count_ = 0;
};
