// The 3D view of the main window: paints the shown scene (and a second one over it) on the background,
// turns, moves and zooms them, picks atoms with the mouse for distances, angles and torsions, and opens the
// KBF lists dropped on it.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewer/molecule_picture.h"
#include "viewer/molecule_scene.h"

class Molecule;
class UserMessages;
class ViewerFileTarget;
class LogicalMapping;

class MoleculeView3D : public QWidget {
  Q_OBJECT

 public:
  // `messages` tells the measures and the errors; `target` (may be null) opens dropped files. Both must
  // outlive the view.
  MoleculeView3D(UserMessages& messages, ViewerFileTarget* target, QWidget* parent = nullptr);
  ~MoleculeView3D() override;

  // The scene shown from now on; null shows the background only. A new scene ends a second one.
  void SetScene(std::unique_ptr<MoleculeScene> scene);
  MoleculeScene* scene() const { return scene_.get(); }
  bool IsEmpty() const { return scene_ == nullptr; }
  // A second molecule drawn over the first and turned and moved with it; null removes it.
  void SetSecondScene(std::unique_ptr<MoleculeScene> scene);
  MoleculeScene* secondScene() const { return second_.get(); }
  bool HasSecondMolecule() const { return second_ != nullptr; }

  // Reads molecule 0 of a KBF list with its 3D points as the second molecule, drawn in one colour over the
  // first: the shown molecule is shown from its start again, and the molecule with fewer points takes the
  // other's frame. 0, or the code that was told.
  int LoadSecondMolecule(const std::string& path);
  // Ends the second molecule: colours on, the shown molecule from its start again. 0.
  int RemoveSecondMolecule();
  // Lays the second molecule over the shown one and tells the root mean square distance of the pairs.
  // 0, or -1 without a second molecule.
  int FitSecondMolecule();

  // The scale the coordinate files multiply their coordinates by (1 at first); the export options dialog
  // changes it. The writers of the three coordinate formats ask for it first, then write the shown
  // molecule as shown; 0 or the code they told.
  float exportScale() const { return export_scale_; }
  void AskExportScale();
  int WritePdbFile(const std::string& path);
  int WriteVantixFile(const std::string& path);
  int WriteMolfile3D(const std::string& path);
  // The shown molecule as shown into a one-record KBF list; 0 or the store's code (told).
  int SaveMoleculeKbf(const std::string& path);

  // One step of the buttons on both scenes (see MoleculeScene::Rotate and Move), then a repaint.
  void Rotate(int axis, int direction);
  void Move(int axis, int direction);
  // The rotation step of both scenes; the result of the shown scene's SetStep (0 when refused or no scene).
  int SetStep(int degrees);
  // The step of the shown scene (5 when there is none).
  int step() const;

  // The shown molecule with its points as they are shown, in angstrom (see MoleculeScene::WriteCoordinates).
  // False when no molecule is shown.
  bool CopyMolecule(Molecule& molecule) const;
  // The energy and the 3D points of a placed copy of the shown molecule become the shown molecule's (the
  // isomer's while its geometry is in use); 0 or the code that was told.
  int TransferIsomerEnergy(Molecule& molecule);
  // The stereoisomers of the shown molecule (each 0 or the code that was told): the engine takes the
  // molecule; generation (one isomer only is -5); the first isomer's coordinates and descriptors, marks on
  // (an inexact construction is told as -6 and gives 0); isomer i.
  int InitStereoIsomers();
  int GenerateStereoIsomers();
  int BuildIsomerCoordinates();
  int SelectStereoIsomer(int isomer);
  // The number of isomers generated (0 before).
  int IsomerCount() const;
  // The stereocentre marks and the descriptors, switched only while an isomer is shown; a repaint always.
  void CentersOn() { SetIsomerFlag(options_.showCenters, true); }
  void CentersOff() { SetIsomerFlag(options_.showCenters, false); }
  void DescriptorsOn() { SetIsomerFlag(options_.showDescriptors, true); }
  void DescriptorsOff() { SetIsomerFlag(options_.showDescriptors, false); }

  // "Energy: ..." with the stored energy of the shown molecule.
  void ShowEnergy();

  // The next `count` (2, 3 or 4) clicks on atoms pick them for a distance, an angle or a torsion; 0 ends
  // picking. Atoms picked before stay picked.
  void SetPickCount(int count);
  int pickCount() const { return pick_count_; }
  const std::vector<int>& picked() const { return picked_; }
  // The pick step for a click at a logical position: the first point of the shown scene, in point order,
  // whose projection lies within 200 units; once enough are picked, the measure is told and picking ends.
  void PickAt(QPointF logical);

  // Display flags, colour use and background of the picture; repaint after changing them.
  PictureOptions& options() { return options_; }
  const PictureOptions& options() const { return options_; }
  // The projected points of the shown scene at its last paint.
  const std::vector<QPointF>& projected() const { return projected_; }
  // The mapping of the view's logical space onto its pixels at its present size.
  LogicalMapping Mapping() const;

  // True when the file opens as a KBF list that holds at least one molecule.
  static bool IsKbfFile(const std::string& path);

 Q_SIGNALS:
  // A measure was told and picking ended.
  void measureEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::string MeasureText() const;
  // The shown molecule from its start again: the isomer's points while its geometry is in use.
  void ResetShownScene();
  void SetIsomerFlag(bool& flag, bool on);
  // Tells a non-zero code; the code back.
  int Told(int code);
  // Writes a copy of the shown molecule as shown, after asking for the export scale when `scaled`; 0 without
  // a molecule, else the writer's code (told).
  int WriteShown(bool scaled, const std::function<int(const Molecule&)>& write);

  UserMessages& messages_;
  ViewerFileTarget* target_;
  std::unique_ptr<MoleculeScene> scene_;
  std::unique_ptr<MoleculeScene> second_;
  PictureOptions options_;
  std::vector<QPointF> projected_;
  int pick_count_ = 0;
  std::vector<int> picked_;
  bool painting_ = false;
  float export_scale_ = 1.0f;
};

// The local file name of the first item of dropped data; empty when it is no local file.
std::string DroppedFileName(const class QMimeData& data);
