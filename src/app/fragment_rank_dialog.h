// "Valdox": the ionisation and fragmentation mechanisms of the reaction folder, ticked or not, and the
// structures rated by the fragments those mechanisms give them.
#pragma once

#include "workbench/fragment_ranking.h"
#include "app/ranking_dialog.h"

class QListWidgetItem;
class MoleculeWindow;

// One mechanism: its product drawn in a resizable window titled by the mechanism's name.
class ReactionPropertiesDialog : public QDialog {
 public:
  ReactionPropertiesDialog(const karven4::Reaction& reaction, UserMessages* messages, QWidget* parent = nullptr);
  MoleculeWindow* reactionWnd() const { return window_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  karven4::Reaction reaction_;
  MoleculeWindow* window_;
};

class FragmentRankDialog : public RankingDialog {
 public:
  // The structures of a result list (newest first) and the spectrum they are rated against.
  FragmentRankDialog(const std::vector<const MOLECULE*>& results, const TranSpec& spectrum, Services services,
                     QWidget* parent = nullptr);
  // The same from the records of a result list (oldest first).
  FragmentRankDialog(StructureRecords results, const TranSpec& spectrum, Services services,
                     QWidget* parent = nullptr);
  ~FragmentRankDialog() override;

  FragmentRanking& ranking() { return ranking_; }
  QListWidget* ionisationList() const { return ionisations_; }
  QListWidget* fragmentationList() const { return fragmentations_; }
  // Reads the reaction folder (warnings to the program's warning log) and fills both lists, all ticked.
  void LoadReactions();
  // Asks for another reaction folder, which stays for the program run, and reads it.
  void EditFolder();
  // Opens, one after another, a properties window for every mechanism of that line.
  void ShowMechanisms(bool ionisation, const std::string& line);
  // Called with each properties window before it runs (tests close it).
  void SetPropertiesHook(std::function<void(ReactionPropertiesDialog&)> hook) { propertiesHook_ = std::move(hook); }

 protected:
  StructureRanking::End RunRanking(const StructureRanking::Stop& stop,
                                   const std::function<void(std::size_t)>& row) override;
  void TakeTicks() override;
  std::string Description(std::size_t i) const override { return ranking_.Description(i); }
  const char* DetailsTitle() const override { return "Fragments"; }

 private:
  FragmentRanking ranking_;
  QListWidget* ionisations_ = nullptr;
  QListWidget* fragmentations_ = nullptr;
  std::vector<std::string> tickedIonisations_;
  std::vector<std::string> tickedFragmentations_;
  std::function<void(ReactionPropertiesDialog&)> propertiesHook_;
};
