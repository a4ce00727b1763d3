// Reading classifiers from text (".mcl") and binary (".mcb") classifier files. Every count is bounded
// before anything is sized by it, so a damaged file costs a message, never a large allocation.
#include <cstring>
#include <istream>
#include <limits>

#include "classify/classif.h"
#include "classify/sortavo_log.h"
#include "classify/spectral_features.h"

namespace {

// A white-space separated word of at most `max` characters; a longer one fails.
bool ReadBoundedToken(std::istream& in, std::string& tok, std::size_t max) {
  tok.clear();
  in >> std::ws;
  while (true) {
    // Peeking leaves the delimiter in the stream. SkipLineRest and the blank search in m_nam1
    // depend on finding it there.
    const int c = in.peek();
    if (c == std::char_traits<char>::eof() || std::isspace(static_cast<unsigned char>(c))) break;
    // A word of exactly `max` characters still passes. One character more returns false without
    // setting failbit, so callers must test the return value and not the stream alone.
    if (tok.size() == max) return false;
    tok.push_back(static_cast<char>(in.get()));
  }
  if (tok.empty()) in.setstate(std::ios::failbit);
  return !tok.empty();
}

// Bounding both ends before a count is used matters because a negative value passed to assign
// would convert to a huge size. With lo = 1, the counts 1 to 100 pass, while 0 and 101 fail.
bool CountInRange(int32_t n, int32_t lo) { return n >= lo && n <= Classif::kMaxCount; }

// The rest of a term's line, as far as 99 characters.
void SkipLineRest(std::istream& in) {
  if (in) in.ignore(99, '\n');
  // When a term's last word ends exactly at the end of the file, eofbit is already set and ignore
  // adds failbit. Dropping failbit keeps a term that was read completely from looking like a
  // failure, and eofbit stays for later reads.
  if (in.eof()) in.clear(in.rdstate() & ~std::ios::failbit);
}

}  // namespace

bool Classif::m_id(std::istream& in) {
  int a, b;
  std::string tok;
  // The two integers behind the mark must be present but their values are dropped; only the word
  // after them is kept.
  if (!(in >> a >> b) || !ReadBoundedToken(in, tok, 1000)) {
    SORTAVO_ERROR("Lesefehler in m_id");
    return false;
  }
  ident = tok;
  return true;
}

bool Classif::m_nam1(std::istream& in, std::string& dest) {
  // The same reader fills name and text, so the address of the destination decides which message
  // is logged.
  const bool isName = &dest == &name;
  int a, b;
  if (!(in >> a >> b)) {
    SORTAVO_ERROR(isName ? "Lesefehler in m_id(1)" : "Lesefehler in m_id");
    return false;
  }
  // The text starts after the next blank.
  for (int c = in.get(); c != ' '; c = in.get())
    if (c == std::char_traits<char>::eof()) break;
  std::string line;
  // The limit is 1001 here because a line of 1000 characters may still carry a carriage return.
  // Once that is removed, the second check applies the real limit of 1000.
  if (!std::getline(in, line) || line.size() > 1001) {
    SORTAVO_ERROR(isName ? "Lesefehler in m_id(2)" : "Lesefehler in m_id");
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 1000) {
    SORTAVO_ERROR(isName ? "Lesefehler in m_id(2)" : "Lesefehler in m_id");
    return false;
  }
  dest = line;
  return true;
}

bool Classif::m_lim(std::istream& in, int table) {
  int32_t r, ignored;
  if (!(in >> r >> ignored) || !CountInRange(r, 1)) return false;
  auto& prec = table == 1 ? lim1_prec : lim2_prec;
  auto& aux = table == 1 ? lim1_aux : lim2_aux;
  auto& low = table == 1 ? lim1_low : lim2_low;
  auto& high = table == 1 ? lim1_high : lim2_high;
  // All four columns get the same length, so one row index is valid in each of them. A table that
  // breaks off returns false half filled, and ReadText then marks the classifier invalid.
  prec.assign(r, 0.0f);
  aux.assign(r, 0.0f);
  low.assign(r, 0.0f);
  high.assign(r, 0.0f);
  for (int32_t j = 0; j < r; ++j)
    if (!(in >> prec[j] >> aux[j] >> low[j] >> high[j])) return false;
  return true;
}

bool Classif::m_lda(std::istream& in) {
  int32_t n, k;
  // k is the largest number of arguments a term of this section may have, from 0 to 2. It only
  // limits the terms; the number actually read comes from the feature table.
  if (!(in >> n >> k) || !CountInRange(n, 1) || k < 0 || k > 2) return false;
  type = kLda;
  // n_inputs stays 0 until the last term has been read, so a section that breaks off never reports
  // inputs that are only partly filled.
  n_inputs = 0;
  weight.assign(n, 0.0f);
  feat_name.assign(n, std::string());
  feat_index.assign(n, 0);
  feat_args.assign(n, std::vector<int32_t>());
  for (int32_t i = 0; i < n; ++i) {
    if (!(in >> weight[i]) || !ReadBoundedToken(in, feat_name[i], kMaxCode)) return false;
    if (!Lookup(feat_name[i], feat_index[i])) return false;
    // The index found by Lookup must be set first, since it selects the feature whose argument
    // count is asked for. With k = 1, a feature that takes two arguments rejects the classifier.
    const int argc = features->ArgCount(feat_index[i]);
    if (argc > k) return false;
    feat_args[i].assign(argc, 0);
    for (int a = 0; a < argc; ++a)
      if (!(in >> feat_args[i][a])) return false;
    SkipLineRest(in);
  }
  n_inputs = static_cast<uint32_t>(n);
  return true;
}

bool Classif::m_rbf(std::istream& in) {
  int32_t ignored, k, n, h, outputs;
  float c;
  if (!(in >> ignored >> k)) return false;
  if (k > 2) {
    SORTAVO_ERROR("Too many parameters");
    return false;
  }
  if (k < 0 || !(in >> n >> h >> outputs)) return false;
  if (outputs != 1) {
    SORTAVO_ERROR("Too many output neurons");
    return false;
  }
  // Both counts are checked before any vector is sized. As each is at most 100, the centre matrix
  // below holds at most 100 * 100 = 10000 floats.
  if (!CountInRange(n, 1) || !CountInRange(h, 1) || !(in >> c)) return false;
  type = kRbf;
  n_inputs = 0;
  n_units = static_cast<uint32_t>(h);
  n_outputs = 1;
  rbf_const = c;
  mean.assign(n, 0.0f);
  variance.assign(n, 0.0f);
  scaled.assign(n, 0.0f);
  feat_name.assign(n, std::string());
  feat_index.assign(n, 0);
  feat_args.assign(n, std::vector<int32_t>());
  for (int32_t i = 0; i < n; ++i) {
    if (!(in >> mean[i] >> variance[i]) || !ReadBoundedToken(in, feat_name[i], kMaxCode)) return false;
    if (!Lookup(feat_name[i], feat_index[i])) return false;
    const int argc = features->ArgCount(feat_index[i]);
    if (argc > k) return false;
    feat_args[i].assign(argc, 0);
    for (int a = 0; a < argc; ++a)
      if (!(in >> feat_args[i][a])) return false;
    SkipLineRest(in);
  }
  rbf_beta.assign(h, 0.0f);
  rbf_gamma.assign(h, 0.0f);
  centre.assign(h, std::vector<float>(n, 0.0f));
  out_weight.assign(h, 0.0f);
  std::string label;
  for (int32_t u = 0; u < h; ++u) {
    // The label in front of each unit has to be there to keep the fields in step, but it is not
    // stored.
    if (!ReadBoundedToken(in, label, kMaxCode) || !(in >> rbf_beta[u] >> rbf_gamma[u])) return false;
    for (int32_t i = 0; i < n; ++i)
      if (!(in >> centre[u][i])) return false;
  }
  // The keyword also checks the layout: if n or h does not match the rows in the file, the word
  // found here is normally something else, and the numbers behind it are not taken for output
  // weights.
  if (!ReadBoundedToken(in, label, kMaxCode) || label != "OWGT") {
    SORTAVO_ERROR("keyword should be >>OWGT<<");
    return false;
  }
  for (int32_t u = 0; u < h; ++u)
    if (!(in >> out_weight[u])) return false;
  if (!(in >> bias)) return false;
  n_inputs = static_cast<uint32_t>(n);
  return true;
}

bool Classif::m_end(std::istream& in) {
  int a, b;
  if (!(in >> a >> b)) {
    SORTAVO_ERROR("Lesefehler in m_end");
    return false;
  }
  return true;
}

namespace {

// Reads words until a complete /M_END and hands each known mark to its section reader, which
// continues from the same stream position. Words that are no known mark leave ok true and are
// skipped. Sections may come in any order, and a repeated one replaces the earlier values. Success
// leaves valid as the caller set it; failure clears it.
std::istream& ReadText(std::istream& in, Classif& c, bool atEnd) {
  if (atEnd) {
    c.valid = false;
    return in;
  }
  std::string tok;
  while (true) {
    if (!ReadBoundedToken(in, tok, 1000)) {
      // Running out of input between sections is not logged, though the classifier becomes
      // invalid. The message is for the other failures, such as a word longer than 1000
      // characters.
      if (!in.eof()) SORTAVO_ERROR("in classfile: read-error");
      c.valid = false;
      return in;
    }
    bool ok = true;
    if (tok == "/M_ID") {
      ok = c.m_id(in);
    } else if (tok == "/M_NAM1") {
      ok = c.m_nam1(in, c.name);
    } else if (tok == "/M_TXT1") {
      ok = c.m_nam1(in, c.text);
    } else if (tok == "/M_LIM1") {
      ok = c.m_lim(in, 1);
    } else if (tok == "/M_LIM2") {
      ok = c.m_lim(in, 2);
    } else if (tok == "/M_LDA") {
      ok = c.m_lda(in);
    } else if (tok == "/M_RBF") {
      ok = c.m_rbf(in);
    } else if (tok == "/M_END") {
      ok = c.m_end(in);
      if (ok) break;
    }
    if (!ok) {
      c.valid = false;
      return in;
    }
  }
  return in;
}

}  // namespace

std::istream& operator>>(std::istream& in, Classif& c) {
  // The end of the stream is tested before anything is consumed, so an exhausted file gives an
  // invalid classifier without a log entry.
  const bool atEnd = !in || in.peek() == std::char_traits<char>::eof();
  if (c.features == nullptr) {
    SORTAVO_ERROR("internal error in classifier.cpp");
    c.valid = false;
    return in;
  }
  // valid starts out true because the readers below only ever clear it; the final check decides.
  // The fields reset here are those that check and the descriptive texts rely on, so nothing from
  // a previous record can complete a new one.
  c.valid = true;
  c.type = Classif::kUnknown;
  c.ident.clear();
  c.name.clear();
  c.text.clear();
  c.lim1_prec.clear();
  c.lim1_aux.clear();
  c.lim1_low.clear();
  c.lim1_high.clear();
  c.lim2_prec.clear();
  c.lim2_aux.clear();
  c.lim2_low.clear();
  c.lim2_high.clear();
  c.n_inputs = 0;
  if (c.mode == Classif::kBinary) {
    uint8_t t = 0;
    if (atEnd) {
      c.valid = false;
      return in;
    }
    if (!ReadBinByte(in, t)) {
      if (!in.eof()) SORTAVO_ERROR("in classfile: read-error");
      c.valid = false;
      return in;
    }
    // A binary file has no marks to find the next record by: the first one that cannot be read ends the
    // file (the stream fails), so garbage behind the last record is logged once, not once per byte.
    if (t != Classif::kLda && t != Classif::kRbf) {
      SORTAVO_ERROR("binay read error");
      c.valid = false;
      in.setstate(std::ios::failbit);
      return in;
    }
    // The type has to be stored before ReadBinary runs, because the layout of the record depends
    // on it.
    c.type = t;
    if (!c.ReadBinary(in)) {
      c.valid = false;
      in.setstate(std::ios::failbit);
      return in;
    }
  } else {
    ReadText(in, c, atEnd);
    if (!c.valid) return in;
  }
  // Reading without an error is not enough: a text record may reach /M_END with sections left out.
  // It needs a discriminant with inputs and both precision tables to be usable.
  c.valid = c.type != Classif::kUnknown && c.n_inputs != 0 && !c.lim1_prec.empty() && !c.lim2_prec.empty();
  return in;
}

bool ReadBinByte(std::istream& in, uint8_t& dest) {
  char c;
  if (!in.get(c)) return false;
  dest = static_cast<uint8_t>(c);
  return !in.fail() && !in.bad();
}

bool ReadBinInt(std::istream& in, int32_t& dest) {
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  // The lowest byte comes first whatever the byte order of the host: the bytes 1, 2, 0, 0 give 1 +
  // 2 * 256 = 513. The casts to unsigned keep the shift by 24 out of the sign bit of an int.
  dest = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool ReadBinInt(std::istream& in, float& dest) {
  int32_t bits;
  if (!ReadBinInt(in, bits)) return false;
  // The four bytes are the bit pattern of the float, not an integer to convert: 00 00 80 3F gives
  // 1.0. Copying them with memcpy avoids reading an int through a float pointer.
  std::memcpy(&dest, &bits, sizeof dest);
  return true;
}

bool ReadBinString(std::istream& in, std::string& dest) {
  int32_t len;
  // A negative length must be refused before the cast to size_t, which would turn it into an
  // enormous count.
  if (!ReadBinInt(in, len) || len < 0 || len > Classif::kMaxString) {
    in.setstate(std::ios::failbit);
    return false;
  }
  // Grown as the bytes arrive, so a length the stream cannot back up costs no large allocation.
  dest.clear();
  char buf[4096];
  std::size_t left = static_cast<std::size_t>(len);
  while (left > 0) {
    // A string of 10000 bytes arrives in pieces of 4096, 4096 and 1808 bytes.
    const std::size_t n = left < sizeof buf ? left : sizeof buf;
    if (!in.read(buf, static_cast<std::streamsize>(n))) return false;
    dest.append(buf, n);
    left -= n;
  }
  return !in.fail() && !in.bad();
}

// The fields have no marks or separators, so they must be read in exactly the order they were
// written. Any failure goes through bad(), and operator>> then also fails the stream, since the
// start of the next record is unknown.
bool Classif::ReadBinary(std::istream& in) {
  auto bad = [this]() {
    SORTAVO_ERROR("binay read error");
    valid = false;
    return false;
  };
  auto count = [&](int32_t& n) { return ReadBinInt(in, n) && CountInRange(n, 1); };
  if (!ReadBinString(in, ident) || !ReadBinString(in, name) || !ReadBinString(in, text)) return bad();
  for (int table = 1; table <= 2; ++table) {
    int32_t r;
    if (!count(r)) return bad();
    auto& prec = table == 1 ? lim1_prec : lim2_prec;
    auto& aux = table == 1 ? lim1_aux : lim2_aux;
    auto& low = table == 1 ? lim1_low : lim2_low;
    auto& high = table == 1 ? lim1_high : lim2_high;
    prec.assign(r, 0.0f);
    aux.assign(r, 0.0f);
    low.assign(r, 0.0f);
    high.assign(r, 0.0f);
    for (int32_t j = 0; j < r; ++j)
      if (!ReadBinInt(in, prec[j]) || !ReadBinInt(in, aux[j]) || !ReadBinInt(in, low[j]) || !ReadBinInt(in, high[j]))
        return bad();
  }
  int32_t n, h = 0, outputs = 1;
  if (!count(n)) return bad();
  if (type == kRbf) {
    if (!count(h) || !ReadBinInt(in, outputs) || outputs != 1 || !ReadBinInt(in, rbf_const)) return bad();
    mean.assign(n, 0.0f);
    variance.assign(n, 0.0f);
    scaled.assign(n, 0.0f);
  } else {
    weight.assign(n, 0.0f);
  }
  feat_name.assign(n, std::string());
  feat_index.assign(n, 0);
  feat_args.assign(n, std::vector<int32_t>());
  for (int32_t i = 0; i < n; ++i) {
    if (type == kRbf) {
      if (!ReadBinInt(in, mean[i]) || !ReadBinInt(in, variance[i])) return bad();
    } else if (!ReadBinInt(in, weight[i])) {
      return bad();
    }
    if (!ReadBinString(in, feat_name[i]) || !Lookup(feat_name[i], feat_index[i])) return bad();
    // Here the feature table alone decides how many arguments follow. If its count differed from
    // the one the file was written with, every later field would be read from the wrong position.
    feat_args[i].assign(features->ArgCount(feat_index[i]), 0);
    for (auto& a : feat_args[i])
      if (!ReadBinInt(in, a)) return bad();
  }
  if (type == kRbf) {
    n_units = static_cast<uint32_t>(h);
    n_outputs = 1;
    rbf_beta.assign(h, 0.0f);
    rbf_gamma.assign(h, 0.0f);
    centre.assign(h, std::vector<float>(n, 0.0f));
    out_weight.assign(h, 0.0f);
    // Unlike the text form, the units have no labels and no keyword precedes the output weights.
    for (int32_t u = 0; u < h; ++u) {
      if (!ReadBinInt(in, rbf_beta[u]) || !ReadBinInt(in, rbf_gamma[u])) return bad();
      for (auto& x : centre[u])
        if (!ReadBinInt(in, x)) return bad();
    }
    for (auto& w : out_weight)
      if (!ReadBinInt(in, w)) return bad();
    if (!ReadBinInt(in, bias)) return bad();
  }
  n_inputs = static_cast<uint32_t>(n);
  return true;
}
