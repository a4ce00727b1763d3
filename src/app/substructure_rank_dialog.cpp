/*
 * Puts a list of fragment files and a folder button beside the common ranking dialog and supplies
 * the ranking step with the ticked names. TakeTicks copies the ticks to checked_ and RunRanking
 * reads that copy, so the run itself does not touch the list widget. A double click on a fragment
 * shows its structure in a modal dialog.
 */
#include "app/substructure_rank_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/molecule_window.h"
#include "handover/substructure_ops.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/substructure/substr_inp.h"
#include "spectra/program_tables.h"

SubstructureRankDialog::SubstructureRankDialog(const std::vector<const MOLECULE*>& results, const TranSpec& spectrum,
                                               Services services, QWidget* parent)
    : SubstructureRankDialog(StructureRecords::FromNewestFirst(results), spectrum, services, parent) {}

SubstructureRankDialog::SubstructureRankDialog(StructureRecords results, const TranSpec& spectrum, Services services,
                                               QWidget* parent)
    : RankingDialog(ranking_, services, "Structure Ranking by Substructures", parent), ranking_(program_atoms) {
  ranking_.SetStructures(std::move(results), spectrum);
  auto* side = new QWidget(this);
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(QStringLiteral("Fragments:"), side));
  list_ = new QListWidget(side);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setMinimumWidth(180);
  column->addWidget(list_, 1);
  edit_ = new QPushButton(QStringLiteral("Edit..."), side);
  column->addWidget(edit_);
  connect(edit_, &QPushButton::clicked, this, [this] { EditFolder(); });
  connect(list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ShowFragment(item->text().toStdString()); });
  Build(side);
  FillSubstructureList();
}

// RunRanking uses ranking_ and checked_, which are destroyed before the base class, so the worker
// has to end here.
SubstructureRankDialog::~SubstructureRankDialog() { StopWorker(); }

void SubstructureRankDialog::FillSubstructureList() { FillChecked(list_, SubstructureRanking::ListFragments()); }

void SubstructureRankDialog::EditFolder() {
  const std::string folder = ChooseFolder("Browse for Fragment Folder", ms_paths.fragments_dir);
  // An empty result leaves folder and ticks as they are; a new folder loses the ticks, since the
  // list is filled anew.
  if (folder.empty()) return;
  ms_paths.fragments_dir = folder;
  FillSubstructureList();
}

StructureRanking::End SubstructureRankDialog::RunRanking(const StructureRanking::Stop& stop,
                                                         const std::function<void(std::size_t)>& row) {
  return ranking_.Run(checked_, stop, row);
}

void SubstructureRankDialog::ShowFragment(const std::string& name) {
  // The name is appended without a separator, so fragments_dir has to end with one.
  const std::string path = ms_paths.fragments_dir + name;
  if (!read_substructure(STRING_TG(path.c_str()), true, false)) return;
  SUBSTR_INP sub;
  int8_t kind = kSubstrFileAny;
  if (!Lese_SUBSTR(sub, STRING_TG(path.c_str()), kind, 1, -1)) return;
  MolPropDialog dialog(services_.messages, this);
  dialog.SetText(name);
  dialog.molWnd()->SetSubstructure(sub);
  dialog.exec();
}
