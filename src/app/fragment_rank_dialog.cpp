/*
 * Ranks structures by reactions loaded from a folder and shows the product of a single reaction in
 * a small window. The reaction names fill two checkable lists; TakeTicks copies the ticked ones
 * into members, and RunRanking works from those copies without reading the widgets.
 * Double-clicking a line opens the reactions behind it, and choosing another folder loads both
 * lists again.
 */
#include "app/fragment_rank_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/molecule_window.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/program_tables.h"

// The product is arranged here, but scaling waits for showEvent, when the window has its real
// size.
ReactionPropertiesDialog::ReactionPropertiesDialog(const karven4::Reaction& reaction, UserMessages* messages,
                                                   QWidget* parent)
    : QDialog(parent), reaction_(reaction), window_(new MoleculeWindow(messages, this)) {
  setWindowTitle(QString::fromStdString(reaction_.Name()));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(11, 11, 10, 11);
  layout->addWidget(window_);
  window_->picture().structure = reaction_.Product();
  window_->picture().Rearrange();
  resize(320, 260);
}

void ReactionPropertiesDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  StructurePicture& picture = window_->picture();
  // Only an uninitialised picture is fitted, so showing the window again keeps its geometry.
  if (!picture.initialised()) {
    picture.InitGeometry(window_->width(), window_->height());
    // A product of a few atoms stretched over the whole window puts them into its corners: it is drawn in
    // the middle third instead.
    const QRect area = picture.drawRect();
    // For a 300 by 240 area this takes 100 off left and right and 80 off top and bottom, leaving
    // 100 by 80.
    picture.FitToRect(area.adjusted(area.width() / 3, area.height() / 3, -area.width() / 3, -area.height() / 3));
  }
}

FragmentRankDialog::FragmentRankDialog(const std::vector<const MOLECULE*>& results, const TranSpec& spectrum,
                                       Services services, QWidget* parent)
    : FragmentRankDialog(StructureRecords::FromNewestFirst(results), spectrum, services, parent) {}

// The base is constructed before ranking_, so the base constructor may only keep the reference and
// not call through it. The structures are set and the side panel is complete before Build receives
// it.
FragmentRankDialog::FragmentRankDialog(StructureRecords results, const TranSpec& spectrum, Services services,
                                       QWidget* parent)
    : RankingDialog(ranking_, services, "Valdox", parent), ranking_(program_atoms) {
  ranking_.SetStructures(std::move(results), spectrum);
  auto* side = new QWidget(this);
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 0, 0);
  auto list = [&](const char* title) {
    column->addWidget(new QLabel(QString::fromUtf8(title), side));
    auto* l = new QListWidget(side);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setMinimumWidth(200);
    column->addWidget(l, 1);
    return l;
  };
  ionisations_ = list("Ionisation Mechanisms:");
  fragmentations_ = list("Fragmentation Mechanisms:");
  auto* automatic = new QCheckBox(QStringLiteral("Automatic Selection"), side);
  automatic->setEnabled(false);
  column->addWidget(automatic);
  edit_ = new QPushButton(QStringLiteral("Edit..."), side);
  column->addWidget(edit_);
  connect(edit_, &QPushButton::clicked, this, [this] { EditFolder(); });
  connect(ionisations_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ShowMechanisms(true, item->text().toStdString()); });
  connect(fragmentations_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ShowMechanisms(false, item->text().toStdString()); });
  Build(side);
  LoadReactions();
}

// Stopped here and not left to the base, because ranking_ is destroyed before the base destructor
// runs.
FragmentRankDialog::~FragmentRankDialog() { StopWorker(); }

void FragmentRankDialog::LoadReactions() {
  ReactionSet set = ::LoadReactions(ms_paths.rxn_dir, true);
  for (const std::string& w : set.warnings) ms_paths.AppendWarning(w);
  // The names are collected first, since the set is moved into the ranking below.
  std::vector<std::string> ion, frag;
  for (const karven4::Reaction& r : set.ionisations) ion.push_back(r.Name());
  for (const karven4::Reaction& r : set.fragmentations) frag.push_back(r.Name());
  ranking_.SetReactions(std::move(set));
  FillChecked(ionisations_, ion);
  FillChecked(fragmentations_, frag);
}

void FragmentRankDialog::EditFolder() {
  const std::string folder = ChooseFolder("Browse for Reaction Folder", ms_paths.rxn_dir);
  if (folder.empty()) return;
  // This changes the program-wide path, so ranking windows opened later load from the new folder
  // too; a cancelled choice leaves it alone.
  ms_paths.rxn_dir = folder;
  LoadReactions();
}

// One line may stand for several reactions; their windows open one after another, each when the
// previous one is closed.
void FragmentRankDialog::ShowMechanisms(bool ionisation, const std::string& line) {
  for (const karven4::Reaction* r : ranking_.Mechanisms(ionisation, line)) {
    ReactionPropertiesDialog dialog(*r, services_.messages, this);
    if (propertiesHook_) propertiesHook_(dialog);
    dialog.exec();
  }
}

// Has to run before RunRanking, which would otherwise use the ticks of an earlier call, or none.
void FragmentRankDialog::TakeTicks() {
  tickedIonisations_ = Ticked(ionisations_);
  tickedFragmentations_ = Ticked(fragmentations_);
}

StructureRanking::End FragmentRankDialog::RunRanking(const StructureRanking::Stop& stop,
                                                     const std::function<void(std::size_t)>& row) {
  return ranking_.Run(tickedIonisations_, tickedFragmentations_, stop, row);
}
