// The default input record of a molecular formula given as text.
#pragma once

#include <string>

class INPUTFILE40;

// Parses `formula` ("C6H6", "C2H2Cl2", "CH4O": element symbols, each with an
// optional count and at most once) and gives `record` the defaults of a run
// with exactly that formula: every element with the standard valence of its
// first type in the default atom table. False, with `record` untouched, for
// text that is no such formula or names an element without a standard
// valence; `error` then says why.
bool DefaultRecord(const std::string& formula, INPUTFILE40& record, std::string& error);
