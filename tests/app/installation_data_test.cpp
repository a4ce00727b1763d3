// The installation data the workbench reads (data/ of the checkout): the default spectra file opened by
// the document, the mechanisms of the reaction folder on textbook EI spectra and on the shared structures,
// and the help pages.
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/fragment_rank_dialog.h"
#include "app/molecule_window.h"
#include "gui/screenshot.h"
#include "workbench/fragment_ranking.h"
#include "workbench/ranking_fixture.h"
#include "app/spectra_document.h"
#include "app_fixture.h"
#include "gui/user_messages.h"
#include "kernel/files/molfile.h"
#include "kernel/foundation/ms_paths.h"
#include "molgraph/atom_type.h"
#include "molgraph/drafo_substr.h"
#include "molgraph/reaction_applier.h"
#include "molgraph_convert/ms_molecule_convert.h"
#include "spectra/molecule_mm.h"

namespace installation_testing {

namespace fs = std::filesystem;
using app_testing::AppTest;

const std::string kData = KARVEN_SOURCE_DATA;
const std::string kRxn = kData + "/rxn/";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The rows of both shared index files: ident -> formula.
std::map<uint32_t, std::string> SharedFormulas() {
  std::map<uint32_t, std::string> out;
  for (const char* set : {"/ei-spectra/index.tsv", "/ei-spectra-b/index.tsv"}) {
    std::ifstream in(std::string(KARVEN_SHARED_DATA) + set);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string ident, accession, licence, formula;
      std::getline(fields, ident, '\t');
      std::getline(fields, accession, '\t');
      std::getline(fields, licence, '\t');
      std::getline(fields, formula, '\t');
      out[static_cast<uint32_t>(std::stoul(ident))] = formula;
    }
  }
  return out;
}

// A formula text (Hill order or any other) as element counts.
std::map<std::string, unsigned> Counts(const std::string& formula) {
  std::map<std::string, unsigned> out;
  static const std::regex entry("([A-Z][a-z]?)([0-9]*)");
  for (std::sregex_iterator it(formula.begin(), formula.end(), entry), end; it != end; ++it)
    out[(*it)[1]] += (*it)[2].length() > 0 ? static_cast<unsigned>(std::stoul((*it)[2])) : 1u;
  return out;
}

class InstallationDataTest : public AppTest {
 protected:
  // The structures of an SD file with the title of each record.
  static std::vector<std::pair<std::string, MOLECULE>> ReadSd(const std::string& path) { return ReadSdFile(path); }

 public:
  static std::vector<std::pair<std::string, MOLECULE>> ReadSdFile(const std::string& path) {
    VEK_1D<int32_t> positions;
    const int records = IndexSDFile(path.c_str(), positions);
    std::vector<std::pair<std::string, MOLECULE>> out;
    std::ifstream titles(path, std::ios::binary);
    for (int i = 1; i <= records; ++i) {
      MOLECULE m;
      EXPECT_TRUE(ReadMolfile(m, path.c_str(), positions(KPOS, i))) << path << " " << i;
      std::string title;
      titles.seekg(positions(KPOS, i));
      std::getline(titles, title);
      out.emplace_back(title, m);
    }
    return out;
  }

  // The reactions of the files named, each file read on its own.
  static std::vector<karven4::Reaction> Read(const std::vector<std::string>& files) {
    std::vector<karven4::Reaction> out;
    for (const std::string& f : files) {
      std::ifstream in(kRxn + f, std::ios::binary);
      karven4::Reaction r;
      EXPECT_TRUE(static_cast<bool>(in >> r)) << f;
      out.push_back(r);
    }
    return out;
  }

  // The distinct nominal masses of the fragments that the mechanisms give the molecule.
  static std::set<int32_t> Masses(const MOLECULE& m, const std::vector<karven4::Reaction>& mechanisms) {
    karven4::FragmentGener generator;
    for (const karven4::Reaction& r : mechanisms)
      (r.IsIonisation() ? generator.ionisationReactions : generator.fragmentationReactions).push_back(r);
    MOLECULE_MM structure;
    structure.SetMolecule(m);
    EXPECT_EQ(CollectFragments(generator, structure, program_atoms, true, {}), FragmentsEnd::kDone);
    std::set<int32_t> out;
    for (const ListElem<int32_t>* e = structure.integers.getHead(); e != nullptr; e = e->next) out.insert(e->value);
    return out;
  }

  static std::vector<std::string> RxnFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(kRxn)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  static std::vector<std::string> Ionisations() {
    std::vector<std::string> out;
    for (const std::string& f : RxnFiles())
      if (f.rfind("ionisation_", 0) == 0) out.push_back(f);
    return out;
  }
};

// The document opens the default spectra file: every shared spectrum, each with its formula, its peaks and
// a connection table whose atoms add up to the formula of the shared index; the reader logs nothing.
TEST_F(InstallationDataTest, DefaultSpectraFileOpensWithEveryStructure) {
  RecordingUserMessages messages;
  SpectraDocument doc(&messages);
  ASSERT_TRUE(doc.Open(kData + "/tra/default.tra"));
  const std::map<uint32_t, std::string> shared = SharedFormulas();
  ASSERT_EQ(doc.count(), 273u);
  std::set<uint32_t> idents;
  for (uint32_t i = 1; i <= doc.count(); ++i) {
    const TranSpec& t = doc.spectrum(i);
    SCOPED_TRACE(t.ident);
    idents.insert(t.ident);
    ASSERT_GT(t.PeakCount(), 0);
    // Intensities in percent of the base peak, as the spectrum window draws them.
    float base = 0;
    for (int k = 1; k <= t.PeakCount(); ++k) base = std::max(base, t.intensities(KPOS, k));
    EXPECT_FLOAT_EQ(base, 100.0f);
    ASSERT_GT(t.formulaSymbols.x1_used, 0);
    EXPECT_GT(t.molWeight, 0u);
    EXPECT_GT(t.name.Length(), 0u);
    std::map<std::string, unsigned> record;
    for (int k = 1; k <= t.formulaSymbols.x1_used; ++k)
      record[t.formulaSymbols(KPOS, k).Text()] += t.formulaCounts(KPOS, k);
    if (!shared.empty()) EXPECT_EQ(record, Counts(shared.at(t.ident)));

    const ConTab& c = t.conTab;
    ASSERT_TRUE(c.valid);
    ASSERT_GT(c.atomCount, 0u);
    std::map<std::string, unsigned> table;
    for (uint32_t a = 1; a <= c.atomCount; ++a) {
      std::string symbol;
      for (unsigned e = 1; e <= program_atoms.count; ++e)
        if (program_atoms.nominalMass[e] == c.atomMass(KPOS, a) && symbol.empty()) symbol = program_atoms.symbol[e];
      ASSERT_FALSE(symbol.empty()) << "atom " << a << " of mass " << c.atomMass(KPOS, a);
      ++table[symbol];
      if (c.column1(KPOS, a) > 0) table["H"] += c.column1(KPOS, a);
      // Every bond stands at both of its atoms with the same multiplicity.
      for (int j = 1; j <= c.neighbours.X2Used(KPOS, static_cast<int>(a)); ++j) {
        const uint32_t b = c.neighbours(KPOS, static_cast<int>(a), j);
        bool back = false;
        for (int k = 1; k <= c.neighbours.X2Used(KPOS, static_cast<int>(b)); ++k)
          back = back || (c.neighbours(KPOS, static_cast<int>(b), k) == a &&
                          c.multiplicities(KPOS, static_cast<int>(b), k) == c.multiplicities(KPOS, static_cast<int>(a), j));
        EXPECT_TRUE(back) << a << "-" << b;
      }
    }
    EXPECT_EQ(table, record);
  }
  if (!shared.empty()) {
    std::set<uint32_t> expected;
    for (const auto& [ident, formula] : shared) expected.insert(ident);
    EXPECT_EQ(idents, expected);
  }
  EXPECT_TRUE(messages.entries.empty());
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_FALSE(fs::exists("tra.err")) << ReadAll("tra.err");
}

// Written back by our own writer, the default spectra file is the same file byte for byte: the tool
// writes the program's own layout.
TEST_F(InstallationDataTest, DefaultSpectraFileIsInTheWritersLayout) {
  const std::string text = ReadAll(kData + "/tra/default.tra");
  std::istringstream in(text);
  std::ostringstream out;
  int records = 0;
  for (;;) {
    TranSpec t;
    in >> t;
    if (!t.valid) break;
    out << t;
    ++records;
  }
  EXPECT_EQ(records, 273);
  EXPECT_EQ(out.str(), text);
}

// Every reaction file holds one reaction, named on its fourth line, that the loaders sort as its comment
// (the second line) says: ionisations begin "Ionisation:".
TEST_F(InstallationDataTest, EveryMechanismIsClassifiedAsItsCommentSays) {
  const ReactionSet set = LoadReactions(kRxn, true);
  EXPECT_TRUE(set.warnings.empty()) << set.warnings.front();
  std::set<std::string> names;
  std::size_t ionisations = 0;
  for (const std::string& file : RxnFiles()) {
    SCOPED_TRACE(file);
    const std::vector<std::string> lines = Lines(kRxn + file);
    ASSERT_GE(lines.size(), 6u);
    const karven4::Reaction r = Read({file}).front();
    EXPECT_EQ(r.Name(), lines[3]);
    EXPECT_TRUE(names.insert(r.Name()).second) << "name twice";
    const bool ionisation = lines[1].rfind("Ionisation:", 0) == 0;
    EXPECT_EQ(r.IsIonisation(), ionisation);
    if (!ionisation) EXPECT_TRUE(r.IsFragmentation());
    ionisations += ionisation ? 1 : 0;
    // One reaction per file.
    std::ifstream in(kRxn + file, std::ios::binary);
    karven4::Reaction first, second;
    in >> first;
    EXPECT_FALSE(static_cast<bool>(in >> second));
  }
  EXPECT_EQ(set.ionisations.size(), ionisations);
  EXPECT_EQ(set.fragmentations.size(), RxnFiles().size() - ionisations);
  EXPECT_GE(set.fragmentations.size(), 15u);
}

// The main ions of textbook EI spectra are among the fragments of the mechanisms that explain them, and
// among those of all mechanisms together; the fragment count of a small molecule stays small.
TEST_F(InstallationDataTest, TextbookIonsComeFromTheirMechanisms) {
  struct Case {
    const char* molecule;
    int mass;
    std::vector<std::string> mechanisms;
  };
  const std::string o = "ionisation_oxygen_lone_pair.rxn", n = "ionisation_nitrogen_lone_pair.rxn",
                    pi = "ionisation_pi_bond.rxn";
  const std::vector<Case> cases = {
      {"2-hexanone", 43, {o, "alpha_cleavage_carbonyl.rxn"}},
      {"2-hexanone", 85, {o, "alpha_cleavage_carbonyl.rxn"}},
      {"2-hexanone", 58, {o, "mclafferty_rearrangement.rxn"}},
      {"2-hexanone", 100, {o}},
      {"1-butanol", 31, {o, "alpha_cleavage_oxygen.rxn"}},
      {"1-butanol", 56, {o, "loss_of_water_alcohol.rxn"}},
      {"ethyl acetate", 43, {o, "alpha_cleavage_carbonyl.rxn"}},
      {"ethyl acetate", 45, {o, "alpha_cleavage_carbonyl.rxn", "onium_alkene_loss_ester.rxn"}},
      {"ethyl acetate", 88, {o}},
      {"toluene", 91, {pi, "allylic_benzylic_hydrogen_loss.rxn"}},
      {"cyclohexene", 54, {pi, "retro_diels_alder.rxn"}},
      {"butylamine", 30, {n, "alpha_cleavage_nitrogen.rxn"}},
      {"phenol", 66, {o, "loss_of_co_phenol.rxn"}},
      {"acetophenone", 105, {o, "alpha_cleavage_carbonyl.rxn"}},
      {"acetophenone", 77, {o, "alpha_cleavage_carbonyl.rxn", "loss_of_co_aroyl.rxn"}},
      {"aniline", 66, {n, "loss_of_hcn_aromatic_amine.rxn"}},
      {"1-chlorobutane", 57, {"ionisation_halogen_lone_pair.rxn", "inductive_cleavage_halogen.rxn"}},
      {"diethyl ether", 59, {o, "alpha_cleavage_oxygen.rxn"}},
      {"diethyl ether", 31, {o, "alpha_cleavage_oxygen.rxn", "onium_alkene_loss_oxonium.rxn"}},
      {"diethyl ether", 29, {o, "inductive_cleavage_oxygen.rxn"}},
      {"butane", 43, {"ionisation_sigma_bond.rxn"}},
      {"butane", 29, {"ionisation_sigma_bond.rxn"}},
      {"1-butanethiol", 47, {"ionisation_sulfur_lone_pair.rxn", "alpha_cleavage_sulfur.rxn"}},
      {"1-butene", 41, {pi, "allylic_benzylic_cleavage.rxn"}},
      {"triethylamine", 58, {n, "alpha_cleavage_nitrogen.rxn", "onium_alkene_loss_iminium.rxn"}},
      {"butanal", 71, {o, "alpha_cleavage_carbonyl_hydrogen.rxn"}},
      {"butanal", 44, {o, "mclafferty_rearrangement.rxn"}},
      {"diethyl ether", 73, {o, "alpha_cleavage_oxygen_hydrogen.rxn"}},
      {"butylamine", 72, {n, "alpha_cleavage_nitrogen_hydrogen.rxn"}},
      {"neopentane", 57, {"ionisation_sigma_bond_quaternary.rxn"}},
  };
  std::map<std::string, MOLECULE> molecules;
  for (auto& [title, m] : ReadSd(KARVEN_TEST_DATA "/textbook_molecules.sdf")) molecules[title] = m;
  std::vector<std::string> all = RxnFiles();
  const std::vector<karven4::Reaction> every = Read(all);
  std::set<std::string> used;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.molecule) + " " + std::to_string(c.mass));
    ASSERT_EQ(molecules.count(c.molecule), 1u);
    const MOLECULE& m = molecules.at(c.molecule);
    EXPECT_EQ(Masses(m, Read(c.mechanisms)).count(c.mass), 1u) << "not from its mechanisms";
    const std::set<int32_t> full = Masses(m, every);
    EXPECT_EQ(full.count(c.mass), 1u) << "not among all fragments";
    EXPECT_LT(full.size(), 100u);
    used.insert(c.mechanisms.begin(), c.mechanisms.end());
  }
  // Every mechanism of the folder explains one of the cases.
  EXPECT_EQ(used, std::set<std::string>(all.begin(), all.end()));
}

// Applied to the shared structures, every mechanism gives a fragment in at least three of them: an
// ionisation from the molecule, a fragmentation from one of the ions that all mechanisms together give
// (smallest structures first).
TEST_F(InstallationDataTest, EveryMechanismFiresOnSharedStructures) {
  using Graph = karven4::MolecularGraph<karven4::Atom, karven4::Bond>;
  const std::string sdf = std::string(KARVEN_SOURCE_DATA) + "/../tests/handover/data/installation_structures.sdf";
  auto structures = ReadSd(sdf);
  ASSERT_EQ(structures.size(), 273u);
  std::stable_sort(structures.begin(), structures.end(), [](const auto& a, const auto& b) {
    return a.second.HeavyAtoms() < b.second.HeavyAtoms();
  });
  const std::vector<std::string> files = RxnFiles();
  const std::vector<karven4::Reaction> every = Read(files);
  // Each structure's molecule and ions, made when first needed.
  std::vector<std::pair<Graph, std::vector<Graph>>> sources(structures.size());
  std::vector<bool> made(structures.size(), false);
  auto Sources = [&](std::size_t k) -> const std::pair<Graph, std::vector<Graph>>& {
    if (!made[k]) {
      MsMoleculeConvert(structures[k].second, sources[k].first);
      karven4::FragmentGener generator;
      for (const karven4::Reaction& r : every)
        (r.IsIonisation() ? generator.ionisationReactions : generator.fragmentationReactions).push_back(r);
      generator.molecule = sources[k].first;
      for (generator.First(); !generator.IsDone(); generator.Next()) sources[k].second.push_back(generator.Current());
      made[k] = true;
    }
    return sources[k];
  };
  // Whether the reaction, applied to the graph, builds a product with a charged atom.
  auto Fires = [](const karven4::Reaction& r, const Graph& g) {
    karven4::ReactionApplier applier;
    applier.SetReaction(r);
    applier.SetMolecule(g);
    for (applier.Start(); !applier.IsDone(); applier.Next()) {
      Graph product;
      if (!applier.TryProduct(product)) return false;
      for (int a = 0; a < product.AtomCount(); ++a)
        if (product.GetAtom(a).Charge() != 0) return true;
    }
    return false;
  };
  // The educt with neutral atoms and bonds of any order: a fragmentation can only fire on a structure that
  // holds it, so the ions of the others are never made.
  auto Relaxed = [](const karven4::Reaction& r) {
    const karven4::DrafoSubstr& e = r.Educt();
    karven4::DrafoSubstr out;
    for (int i = 0; i < e.AtomCount(); ++i) {
      const karven4::AtomType& t = e.GetAtom(i);
      if (const auto* m = dynamic_cast<const karven4::AtomTypeMulti*>(&t)) {
        karven4::AtomTypeMulti neutral;
        for (const karven4::Atom& a : m->Members()) neutral.Append(karven4::Atom(a.Symbol(), 0, 0));
        out.AddAtom(neutral);
      } else if (const auto* c = dynamic_cast<const karven4::AtomTypeMs*>(&t)) {
        out.AddAtom(karven4::AtomTypeMs(c->Class(), 0, 0));
      } else {
        out.AddAtom(karven4::AtomTypeStd(t.Symbol(), 0, 0));
      }
    }
    for (int i = 0; i < e.AtomCount(); ++i)
      for (int j : e.Neighbours(i))
        if (j > i) out.AddBond(i, j, karven4::BondType(1 | 2 | 4));
    return karven4::Reaction(out, out);
  };
  auto Embeds = [](const karven4::Reaction& r, const Graph& g) {
    karven4::ReactionApplier applier;
    applier.SetReaction(r);
    applier.SetMolecule(g);
    applier.Start();
    return !applier.IsDone();
  };
  for (std::size_t r = 0; r < files.size(); ++r) {
    SCOPED_TRACE(files[r]);
    const karven4::Reaction relaxed = Relaxed(every[r]);
    int fired = 0;
    for (std::size_t k = 0; k < structures.size() && fired < 3; ++k) {
      bool any = false;
      if (every[r].IsIonisation()) {
        Graph molecule;
        MsMoleculeConvert(structures[k].second, molecule);
        any = Fires(every[r], molecule);
      } else {
        Graph molecule;
        MsMoleculeConvert(structures[k].second, molecule);
        if (!Embeds(relaxed, molecule)) continue;
        for (const Graph& ion : Sources(k).second) any = any || Fires(every[r], ion);
      }
      fired += any ? 1 : 0;
    }
    EXPECT_EQ(fired, 3);
  }
}

// Every help page loads as a document and each of its local links names a file (and an anchor) there.
TEST_F(InstallationDataTest, HelpPagesLoadAndTheirLinksResolve) {
  const fs::path folder = kData + "/html";
  std::set<std::string> pages;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().extension() == ".html") pages.insert(fs::relative(e.path(), folder).string());
  for (const char* required : {"content.html", "drafo/index.html", "drafo/help_on_help.html", "rotasco/index.html",
                               "rotasco/help_on_help.html"})
    EXPECT_EQ(pages.count(required), 1u) << required;
  static const std::regex link("href=\"([^\"]*)\"");
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    const fs::path here = (folder / page).parent_path();
    const std::string text = ReadAll((folder / page).string());
    QTextDocument doc;
    doc.setHtml(QString::fromStdString(text));
    EXPECT_FALSE(doc.toPlainText().trimmed().isEmpty());
    EXPECT_NE(text.find("<title>"), std::string::npos);
    int links = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      std::string target = (*it)[1];
      if (target.rfind("http:", 0) == 0 || target.rfind("https:", 0) == 0 || target.rfind("mailto:", 0) == 0)
        continue;
      const std::string anchor = target.find('#') == std::string::npos ? "" : target.substr(target.find('#') + 1);
      target = target.substr(0, target.find('#'));
      const fs::path file = target.empty() ? folder / page : here / target;
      EXPECT_TRUE(fs::is_regular_file(file)) << target;
      if (!anchor.empty())
        EXPECT_NE(ReadAll(file.string()).find("id=\"" + anchor + "\""), std::string::npos) << anchor;
      ++links;
    }
    if (page == "content.html") EXPECT_GE(links, 3);
  }
}

// Valdox with the installation's mechanisms, on the isomers of C5H10O and a spectrum of the textbook ions of
// 2-pentanone (acetyl 43, McLafferty ion 58, loss of methyl 71, molecular ion 86): 2-pentanone has the best
// rating, and the ratings tell more structures apart than the five simple rules of the workbench tests.
class InstallationRankingTest : public ranking_testing::RankingTest {
 protected:
  struct Result {
    std::vector<float> ratings;
    float truth = -1;
  };
  Result Rank(const std::string& folder) {
    const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
    FragmentRanking ranking(program_atoms);
    ranking.SetReactions(LoadReactions(folder, true));
    ranking.SetStructures(isomers, PatternSpectrum({{"C2H3O1", 100.0f}, {"C3H6O1", 40.0f}, {"C4H7O1", 10.0f},
                                                    {"C5H10O1", 15.0f}}));
    std::string message;
    EXPECT_TRUE(ranking.PrepareSpectrum(message)) << message;
    std::vector<std::string> ionisations, fragmentations;
    for (const karven4::Reaction& r : ranking.Reactions().ionisations) ionisations.push_back(r.Name());
    for (const karven4::Reaction& r : ranking.Reactions().fragmentations) fragmentations.push_back(r.Name());
    EXPECT_EQ(ranking.Run(ionisations, fragmentations, {}, {}), StructureRanking::End::kFinished);
    MOLECULE pentanone;
    for (auto& [title, m] : InstallationDataTest::ReadSdFile(KARVEN_TEST_DATA "/textbook_molecules.sdf"))
      if (title == "2-pentanone") pentanone = m;
    const std::string truth = ranking_testing::Canonical(pentanone);
    Result out;
    for (std::size_t i = 0; i < ranking.Count(); ++i) {
      out.ratings.push_back(ranking.Structure(i).value);
      if (ranking_testing::Canonical(*ranking.Structure(i).Molecule()) == truth) out.truth = ranking.Structure(i).value;
    }
    EXPECT_GE(out.truth, 0.0f) << "2-pentanone not among the isomers";
    return out;
  }
};

TEST_F(InstallationRankingTest, TextbookSpectrumPutsItsStructureFirst) {
  const Result after = Rank(kRxn);
  const Result before = Rank(KARVEN_WORKBENCH_TEST_DATA "/rxn/");
  ASSERT_EQ(after.ratings.size(), before.ratings.size());
  for (float r : after.ratings) EXPECT_GE(r, after.truth);
  const std::set<float> distinctAfter(after.ratings.begin(), after.ratings.end());
  const std::set<float> distinctBefore(before.ratings.begin(), before.ratings.end());
  EXPECT_GT(distinctAfter.size(), distinctBefore.size());
}

// Valdox lists every mechanism of the installation by its name, ticked, in the two boxes of its kind.
TEST_F(InstallationRankingTest, ValdoxListsTheMechanismsByName) {
  ms_paths.rxn_dir = kRxn;
  const std::vector<MOLECULE> isomers = Isomers("C4H8O1");
  std::vector<const MOLECULE*> results;
  for (const MOLECULE& m : isomers) results.push_back(&m);
  RecordingUserMessages messages;
  FragmentRankDialog dialog(results, PatternSpectrum({{"C2H3O1", 100.0f}, {"C4H8O1", 20.0f}}),
                            {&messages, nullptr, nullptr});
  dialog.show();
  while (dialog.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  std::set<std::string> expected[2];
  for (const std::string& file : InstallationDataTest::RxnFiles()) {
    const std::vector<std::string> lines = Lines(kRxn + file);
    expected[lines[1].rfind("Ionisation:", 0) == 0 ? 0 : 1].insert(lines[3]);
  }
  int box = 0;
  for (QListWidget* list : {dialog.ionisationList(), dialog.fragmentationList()}) {
    std::set<std::string> shown;
    for (int i = 0; i < list->count(); ++i) {
      shown.insert(list->item(i)->text().toStdString());
      EXPECT_EQ(list->item(i)->checkState(), Qt::Checked) << list->item(i)->text().toStdString();
    }
    EXPECT_EQ(shown, expected[box++]);
  }
  EXPECT_EQ(dialog.table()->topLevelItemCount(), static_cast<int>(isomers.size()));
  const char* folder = std::getenv("KARVEN_SHOT_DIR");
  if (folder != nullptr) Screenshot(&dialog, QString::fromStdString(std::string(folder) + "/valdox-installation.png"));
  // A double click shows the mechanism under its name, with the product's six atoms.
  std::vector<std::string> titles;
  int atoms = -1;
  dialog.SetPropertiesHook([&](ReactionPropertiesDialog& window) {
    titles.push_back(window.windowTitle().toStdString());
    atoms = window.reactionWnd()->picture().structure.AtomCount();
    QTimer::singleShot(0, &window, [&window, folder] {
      if (folder != nullptr)
        Screenshot(&window, QString::fromStdString(std::string(folder) + "/valdox-mclafferty.png"));
      window.accept();
    });
  });
  dialog.ShowMechanisms(false, "McLafferty rearrangement");
  EXPECT_EQ(titles, (std::vector<std::string>{"McLafferty rearrangement"}));
  EXPECT_EQ(atoms, 6);
  dialog.close();
}

}  // namespace installation_testing
