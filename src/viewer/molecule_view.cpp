/*
 * Keeps up to two molecule scenes, paints them in one logical coordinate space and passes turns,
 * moves, isomer work, measures and file saving on to them. Most changes end in update(), and the
 * paint that follows stores the projected points that mouse picking later searches. The shown
 * scene leads: it decides the rotation step, owns the picked points and is the source of what is
 * saved, while the second scene follows it. Error codes of the engine and the writers mostly pass
 * through one helper that tells them and hands them back. Dropped files go to the file target, not
 * straight into a scene.
 */
#include "viewer/molecule_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <cmath>
#include <cstdio>

#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "moldriver/stereoclass.h"
#include "viewer/export_options_dialog.h"
#include "viewer/molecule_writers.h"
#include "viewer/superposition.h"
#include "viewer/viewer_messages.h"
#include "viewer/viewer_start.h"

namespace {

// The colour of the second molecule: the platform's light red.
const QColor kSecondColor(255, 0, 0);

// A click picks a point whose projection lies closer than this (2 % of the view's span).
constexpr double kPickTolerance = 200.0;

// A measure that does not exist comes back as a marker value and is told as a word; otherwise two
// decimals are kept, so 1.5402 behind "Distance : " gives "Distance : 1.54".
std::string Formatted(const char* label, double value) {
  if (value == MoleculeScene::kUndefined) return std::string(label) + "undefined";
  char text[64];
  std::snprintf(text, sizeof text, "%s%.2f", label, value);
  return text;
}

bool AllDifferent(const std::vector<int>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = i + 1; j < points.size(); ++j) {
      if (points[i] == points[j]) return false;
    }
  }
  return true;
}

}  // namespace

MoleculeView3D::MoleculeView3D(UserMessages& messages, ViewerFileTarget* target, QWidget* parent)
    : QWidget(parent), messages_(messages), target_(target) {
  setAcceptDrops(true);
  setMinimumSize(120, 90);
}

MoleculeView3D::~MoleculeView3D() = default;

// The pick count stays as it was, so a measure under way starts over on the new molecule. Emptying
// the projected points makes PickAt compute them afresh if a click comes before the next paint.
void MoleculeView3D::SetScene(std::unique_ptr<MoleculeScene> scene) {
  second_.reset();
  scene_ = std::move(scene);
  projected_.clear();
  // Picked points belong to the molecule they were picked on.
  picked_.clear();
  update();
}

void MoleculeView3D::SetSecondScene(std::unique_ptr<MoleculeScene> scene) {
  second_ = std::move(scene);
  // Both scenes must turn by the same angle per step, or they would drift apart under Rotate.
  if (second_ != nullptr && scene_ != nullptr) second_->SetStep(scene_->step());
  update();
}

// Handing the code back lets callers write "return Told(code)"; 0 passes through without a
// message.
int MoleculeView3D::Told(int code) {
  if (code != 0) messages_.Message(ViewErrorText(code));
  return code;
}

void MoleculeView3D::ResetShownScene() {
  if (scene_ == nullptr) return;
  // While isomer geometry is in use its points are shown again; the plain reload runs when it is
  // not in use or when showing it gives a non-zero code.
  if (!scene_->IsomerGeometryInUse() || scene_->ShowIsomerCoordinates() != 0) scene_->ReloadCoordinates();
}

int MoleculeView3D::LoadSecondMolecule(const std::string& path) {
  // The former second molecule goes before the reading, so a failed load leaves none. The new one
  // is built in a local and becomes the member once its frame is settled.
  second_.reset();
  if (scene_ == nullptr) return Told(1);
  auto second = std::make_unique<MoleculeScene>();
  const int code = second->ReadKbf(path, true);
  if (code != 0) return Told(code);
  second->SetLineColor(kSecondColor);
  second->SetStep(scene_->step());
  ResetShownScene();
  options_.showColors = false;
  // The molecule with more points keeps its frame, so that both fit the view.
  if (second->pointCount() <= scene_->pointCount()) {
    // With 20 points against 30 shown, the second takes the shown frame; with 40 against 30 the
    // shown molecule is reloaded into the second's frame. Equal counts keep the shown frame.
    second->ReloadWithTransform(scene_->scale(), scene_->centre());
  } else {
    scene_->ReloadWithTransform(second->scale(), second->centre());
  }
  second_ = std::move(second);
  update();
  return 0;
}

int MoleculeView3D::RemoveSecondMolecule() {
  second_.reset();
  options_.showColors = true;
  if (scene_ != nullptr) scene_->ReloadCoordinates();
  update();
  return 0;
}

int MoleculeView3D::FitSecondMolecule() {
  if (scene_ == nullptr || second_ == nullptr) return -1;
  // The superposition moves this copy, so when it fails both scenes stay as they were.
  Molecule moved = second_->molecule();
  double rms = 0;
  if (!SuperposeMolecules(scene_->molecule(), moved, rms)) return -1;
  second_->TakeCoordinates(moved);
  // The shown scene is reset before its scale and centre are read, so that the second molecule is
  // laid into the frame that is then on view. Unlike on loading, the point counts play no part
  // here.
  ResetShownScene();
  second_->ReloadWithTransform(scene_->scale(), scene_->centre());
  update();
  char text[64];
  std::snprintf(text, sizeof text, "Root mean square  : %8.3f\n", rms);
  messages_.Message(text);
  return 0;
}

void MoleculeView3D::AskExportScale() {
  ExportOptionsDialog dialog(this);
  // The dialog is given whole percent, so a scale of 1.0 is offered as 100. Cancelling keeps the
  // former scale, and an export that asked for it still goes on.
  dialog.SetScale(static_cast<int>(export_scale_ * 100));
  if (dialog.exec() == QDialog::Accepted) export_scale_ = dialog.GetScale();
}

int MoleculeView3D::WriteShown(bool scaled, const std::function<int(const Molecule&)>& write) {
  Molecule molecule;
  // The copy comes before the question, so that without a molecule no dialog appears.
  if (!CopyMolecule(molecule)) return 0;
  if (scaled) AskExportScale();
  const int code = Told(write(molecule));
  update();
  return code;
}

int MoleculeView3D::WritePdbFile(const std::string& path) {
  // The lambda reads export_scale_ when WriteShown calls it, thus after the dialog, and a scale
  // changed there applies to this very file. The leading :: reaches the free function that the
  // member of the same name hides.
  return WriteShown(true, [&](const Molecule& m) { return ::WritePdbFile(path, m, export_scale_); });
}

int MoleculeView3D::WriteVantixFile(const std::string& path) {
  return WriteShown(true, [&](const Molecule& m) { return ::WriteVantixFile(path, m, export_scale_, messages_); });
}

int MoleculeView3D::WriteMolfile3D(const std::string& path) {
  return WriteShown(true, [&](const Molecule& m) { return ::WriteMolfile3D(path, m, export_scale_); });
}

int MoleculeView3D::SaveMoleculeKbf(const std::string& path) {
  return WriteShown(false, [&](const Molecule& m) { return ::SaveMoleculeKbf(path, m); });
}
void MoleculeView3D::Rotate(int axis, int direction) {
  for (MoleculeScene* s : {scene_.get(), second_.get()}) {
    if (s != nullptr) s->Rotate(axis, direction);
  }
  update();
}

void MoleculeView3D::Move(int axis, int direction) {
  for (MoleculeScene* s : {scene_.get(), second_.get()}) {
    if (s != nullptr) s->Move(axis, direction);
  }
  update();
}

int MoleculeView3D::SetStep(int degrees) {
  if (second_ != nullptr) second_->SetStep(degrees);
  // The second scene's answer is dropped; the shown scene alone decides the result.
  return scene_ == nullptr ? 0 : scene_->SetStep(degrees);
}

int MoleculeView3D::step() const { return scene_ == nullptr ? 5 : scene_->step(); }

bool MoleculeView3D::CopyMolecule(Molecule& molecule) const {
  if (scene_ == nullptr) return false;
  molecule = scene_->molecule();
  // The argument is already overwritten when this fails, so callers must not use it after false.
  if (molecule.init3D() == 0) return false;
  scene_->WriteCoordinates(molecule);
  return true;
}

int MoleculeView3D::TransferIsomerEnergy(Molecule& molecule) {
  if (scene_ == nullptr) return 0;
  scene_->SetEnergy(molecule.getEnergy());
  // The isomer state is read before the coordinates are taken, so that the checks below judge by
  // the state the call began with.
  const bool isomer = scene_->IsomerGeometryInUse();
  const int code = scene_->TakeCoordinates(molecule);
  if (isomer && code != 0) return Told(code);
  // An inexact construction is told, yet the call still returns 0 because the coordinates were
  // taken.
  if (isomer && scene_->stereo()->construct_ok() == 0) Told(-6);
  update();
  return code;
}

int MoleculeView3D::InitStereoIsomers() {
  if (scene_ == nullptr || scene_->stereo() == nullptr) return Told(STEREOCLASS::kNotAvailable);
  // The engine gets a copy, which leaves the scene's own molecule out of its reach.
  Molecule molecule = scene_->molecule();
  return Told(scene_->stereo()->init(molecule));
}

int MoleculeView3D::GenerateStereoIsomers() {
  if (scene_ == nullptr || scene_->stereo() == nullptr) return Told(STEREOCLASS::kNotAvailable);
  STEREOCLASS& stereo = *scene_->stereo();
  int code = stereo.generate();
  // A lone isomer leaves nothing to choose from, so the success code is turned into one that is
  // told.
  if (code == 0 && stereo.no_of_isomers() == 1) code = -5;
  return Told(code);
}

int MoleculeView3D::BuildIsomerCoordinates() {
  if (scene_ == nullptr || scene_->stereo() == nullptr) return Told(STEREOCLASS::kNotAvailable);
  STEREOCLASS& stereo = *scene_->stereo();
  Molecule molecule = scene_->molecule();
  // Each step runs only when the one before gave 0, and the first failure is the code told. The
  // marks and the isomer mode are switched on after all three, so a failure leaves the display
  // options alone.
  int code = stereo.init_geometry(molecule);
  if (code == 0) code = stereo.cip(0, 1);
  if (code == 0) code = stereo.create_coords(0, 1);
  if (code != 0) return Told(code);
  options_.showCenters = true;
  stereo.isomerMode = 1;
  scene_->ShowIsomerCoordinates();
  if (stereo.construct_ok() == 0) Told(-6);
  update();
  return 0;
}

int MoleculeView3D::SelectStereoIsomer(int isomer) {
  if (scene_ == nullptr || scene_->stereo() == nullptr) return Told(STEREOCLASS::kNotAvailable);
  STEREOCLASS& stereo = *scene_->stereo();
  int code = stereo.create_coords(isomer, 0);
  if (code != 0) return Told(code);
  // The new points are shown before the descriptors are worked out, so an isomer whose descriptors
  // fail is still on view when the code is told.
  scene_->ShowIsomerCoordinates();
  code = stereo.cip(isomer, 0);
  update();
  return Told(code);
}

int MoleculeView3D::IsomerCount() const {
  return scene_ == nullptr || scene_->stereo() == nullptr ? 0 : scene_->stereo()->no_of_isomers();
}

void MoleculeView3D::SetIsomerFlag(bool& flag, bool on) {
  if (scene_ != nullptr && scene_->IsomerGeometryInUse()) flag = on;
  update();
}

void MoleculeView3D::ShowEnergy() {
  if (scene_ == nullptr) return;
  char text[64];
  std::snprintf(text, sizeof text, "Energy: %8.3f", static_cast<double>(scene_->molecule().getEnergy()));
  messages_.Message(text);
}

// Changing the count in the middle of a measure keeps the picks: after one pick for a distance, a
// change to 3 needs two more clicks for the angle.
void MoleculeView3D::SetPickCount(int count) {
  pick_count_ = count;
  update();
}

// Built from the present size at each call, so that painting and clicks agree after a resize.
LogicalMapping MoleculeView3D::Mapping() const {
  const QRectF box = ViewBox(size());
  return LogicalMapping(box.left(), box.top(), box.right(), box.bottom(), size());
}

void MoleculeView3D::paintEvent(QPaintEvent*) {
  // A paint asked for while one runs (a message box's event processing) is left out.
  if (painting_) return;
  painting_ = true;
  QPainter painter(this);
  painter.fillRect(rect(), options_.background);
  if (scene_ != nullptr) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const LogicalMapping mapping = Mapping();
    // The units per pixel and the picks go into a copy, so that the view's own options hold
    // nothing that belongs to a single paint.
    PictureOptions options = options_;
    options.unitsPerPixel = mapping.UnitsPerPixelX();
    options.picked = picked_;
    PainterCanvas canvas(&painter, mapping);
    projected_ = PaintMolecule(*scene_, options, canvas);
    if (second_ != nullptr) {
      // Picked indexes count points of the shown scene and would mark unrelated atoms here. The
      // second molecule's projected points are not kept either, so it cannot be picked.
      options.picked.clear();
      PaintMolecule(*second_, options, canvas);
    }
  }
  painting_ = false;
}

void MoleculeView3D::mousePressEvent(QMouseEvent* event) {
  PickAt(Mapping().ToLogical(event->position()));
}

void MoleculeView3D::PickAt(QPointF logical) {
  if (pick_count_ == 0 || static_cast<int>(picked_.size()) >= pick_count_ || scene_ == nullptr) return;
  if (projected_.size() != static_cast<size_t>(scene_->pointCount())) {
    // Not painted since the scene came: the points where the next paint puts them.
    projected_.clear();
    for (int i = 0; i < scene_->pointCount(); ++i) {
      const ScenePoint& p = scene_->point(i);
      projected_.push_back(ProjectPoint(p.x, p.y, p.z, options_.display.centralProjection));
    }
  }
  for (size_t i = 0; i < projected_.size(); ++i) {
    const QPointF d = projected_[i] - logical;
    // An offset of (120, 150) is about 192 units and picks the point, (150, 150) is about 212 and
    // does not. The first match wins, even if a later point lies nearer.
    if (std::sqrt(d.x() * d.x() + d.y() * d.y()) >= kPickTolerance) continue;
    picked_.push_back(static_cast<int>(i));
    update();
    if (static_cast<int>(picked_.size()) == pick_count_) {
      // The text needs the count and the picks, so both are cleared after it. While the message is
      // up the picks are still full, and further clicks are turned away at the top.
      messages_.Message(MeasureText());
      pick_count_ = 0;
      picked_.clear();
      update();
      Q_EMIT measureEnded();
    }
    return;
  }
}

std::string MoleculeView3D::MeasureText() const {
  const std::vector<int>& p = picked_;
  switch (pick_count_) {
    case 2:
      // The same atom may be clicked twice; that is a valid distance of zero, whereas angles and
      // torsions need distinct points.
      if (p[0] == p[1]) return "Distance : 0.0";
      return Formatted("Distance : ", scene_->MeasureDistance(p[0], p[1]));
    case 3:
      if (!AllDifferent(p)) return "Angles can only be computed between DIFFERENT atoms!";
      return Formatted("Angle : ", scene_->MeasureAngle(p[0], p[1], p[2]));
    case 4:
      if (!AllDifferent(p)) return "Torsion angles can only be computed between DIFFERENT atoms!";
      return Formatted("Torsion angle : ", scene_->MeasureTorsion(p[0], p[1], p[2], p[3]));
    default: return "Invalent grab mode";
  }
}

bool MoleculeView3D::IsKbfFile(const std::string& path) {
  KBF kbf;
  kbf.noLOG();
  kbf.open(path, KBF::kRead | KBF::kNoPositions);
  const bool list = kbf.fail() == 0 && kbf.molC() != 0;
  kbf.close();
  return list;
}

std::string DroppedFileName(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile().toStdString();
}

void MoleculeView3D::dragEnterEvent(QDragEnterEvent* event) {
  const bool action = (event->proposedAction() & (Qt::CopyAction | Qt::MoveAction)) != 0;
  // A drag not accepted here gets no drop, so links and data without a local file end at this
  // point. The file's content is looked at on the drop.
  if (action && !DroppedFileName(*event->mimeData()).empty()) event->acceptProposedAction();
}

void MoleculeView3D::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFileName(*event->mimeData()).empty()) event->acceptProposedAction();
}

void MoleculeView3D::dropEvent(QDropEvent* event) {
  const std::string path = DroppedFileName(*event->mimeData());
  if (path.empty()) {
    event->ignore();
    return;
  }
  // Accepted before the file is opened, so the drag source gets its answer even when the format is
  // then refused.
  event->acceptProposedAction();
  if (!IsKbfFile(path)) {
    messages_.Message("This structure has no KARVEN Format");
  } else if (target_ != nullptr) {
    // Without a stored placement (negative energy) it is placed and the placement shown, as a file of the
    // command line is; reading the list again would show the unplaced points of a list of several molecules.
    if (ReadStoredEnergy(path) < 0) {
      target_->OptimizeKbfFile(path);
    } else {
      target_->DisplayFile(path, 1);
    }
  }
  update();
}
