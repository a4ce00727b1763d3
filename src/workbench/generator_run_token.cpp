/*
 * One process-wide atomic flag is claimed by compare-and-swap, so of several simultaneous
 * constructors at most one wins the token.
 */
#include "workbench/generator_run_token.h"

std::atomic<bool> GeneratorRunToken::taken_{false};

GeneratorRunToken::GeneratorRunToken() {
  bool expected = false;
  held_ = taken_.compare_exchange_strong(expected, true);
}

GeneratorRunToken::~GeneratorRunToken() { Release(); }

void GeneratorRunToken::Release() {
  if (!held_) return;
  held_ = false;
  taken_.store(false);
}

bool GeneratorRunToken::Busy() { return taken_.load(); }
