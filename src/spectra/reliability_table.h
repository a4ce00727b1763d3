// Matchvalue limits of a learn file (".lrn"), one per reliability from 50 to 99 percent.
#pragma once

#include <iosfwd>
#include <vector>

class ReliabilityTable {
 public:
  unsigned lowReliability = 50;
  unsigned highReliability = 99;
  std::vector<float> limits;  // the limit of reliability r at r - lowReliability
  unsigned limitCount = 50;

  ReliabilityTable() : limits(50, 0.0f) {}

  // The limit of reliability r. Outside 50..99 "unknown reliability" is logged and a scratch value of 0
  // is returned, which no table entry shares.
  float& Value(unsigned r);

 private:
  float scratch_ = 0.0f;
};

// Reads the 50 limits from the current position (the caller has read the leading word). Limits that
// cannot be read keep their values; "corrupted statisticfile(1)" / "(2)" go to the error log.
std::istream& operator>>(std::istream& in, ReliabilityTable& t);
