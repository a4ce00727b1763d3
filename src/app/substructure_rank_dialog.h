// "Structure Ranking by Substructures": the fragment files of the fragments folder, ticked or not, and
// the structures rated by those found in them.
#pragma once

#include <memory>

#include "app/ranking_dialog.h"
#include "workbench/substructure_ranking.h"

class SubstructureRankDialog : public RankingDialog {
 public:
  // The structures of a result list (newest first) and the spectrum they are rated against.
  SubstructureRankDialog(const std::vector<const MOLECULE*>& results, const TranSpec& spectrum, Services services,
                         QWidget* parent = nullptr);
  // The same from the records of a result list (oldest first).
  SubstructureRankDialog(StructureRecords results, const TranSpec& spectrum, Services services,
                         QWidget* parent = nullptr);
  ~SubstructureRankDialog() override;

  SubstructureRanking& ranking() { return ranking_; }
  QListWidget* fragmentList() const { return list_; }
  // Fills the list from the fragments folder, every file ticked.
  void FillSubstructureList();
  // Asks for another fragments folder, which stays for the program run, and fills the list from it.
  void EditFolder();

 protected:
  StructureRanking::End RunRanking(const StructureRanking::Stop& stop,
                                   const std::function<void(std::size_t)>& row) override;
  void TakeTicks() override { checked_ = Ticked(list_); }
  std::string Description(std::size_t i) const override { return ranking_.Description(i); }
  const char* DetailsTitle() const override { return "Substructures"; }

 private:
  void ShowFragment(const std::string& name);

  SubstructureRanking ranking_;
  QListWidget* list_ = nullptr;
  std::vector<std::string> checked_;
};
