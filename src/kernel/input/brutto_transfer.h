// The formula half of a generator run's transfer: what a run's BRUTTO_WEICH
// takes over from its INPUTFILE40, with the values used for switched-off
// items. The settings and restriction sections go elsewhere.
#pragma once

#include "kernel/input/brutto_weich.h"
#include "kernel/input/inputfile40.h"

// Copies the formula items of `in` into `bw` (before TesteInput). Values that
// exceed the 16-bit members of the formula are clamped to the largest 16-bit
// value, which keeps every bound on the safe side.
void TransferFormula(const INPUTFILE40& in, BRUTTO_WEICH& bw);
