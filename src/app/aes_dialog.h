// The AES/MS window: the spectrum's AES element ratios as a list and a pie, the molecular masses the
// statistic allows at the chosen precision, and on Enter the candidate formulas fitting both, which can
// be saved or handed to Vedra or the structure generator.
#pragma once

#include <QDialog>
#include <QSpinBox>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "spectra/transpec.h"
#include "workbench/aes_model.h"

class Canvas;
class DialogFactory;
class FilePicker;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;
class UserMessages;

// Draws the pie of the sectors into a w x h area: a grey ground, the circle centred, black edges.
void DrawRatioPie(Canvas& canvas, const std::vector<AesModel::Sector>& sectors, int w, int h);

// The precision in percent from the spin's position in tenths (990 shows 99.0).
class PrecisionSpin : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  QString textFromValue(int value) const override;
  int valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& pos) const override;
};

class RatioPie : public QWidget {
 public:
  RatioPie(const AesModel& model, QWidget* parent);
  QSize sizeHint() const override { return {160, 160}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const AesModel& model_;
};

class AesDialog : public QDialog {
 public:
  struct Services {
    UserMessages* messages = nullptr;
    FilePicker* picker = nullptr;
    DialogFactory* dialogs = nullptr;
  };
  AesDialog(const TranSpec& spectrum, Services services, QWidget* parent = nullptr);

  void Enter();
  void Save();
  void Generator();
  // Vedra with every candidate.
  void Vedra();
  // The candidate list's context menu as a right click shows it (null when none is shown); each entry
  // runs its command.
  std::unique_ptr<QMenu> ContextMenu();
  // The precision spin moved to `position`.
  void SpinTo(int position);

  AesModel& model() { return model_; }
  QListWidget* ratioList() const { return ratios_; }
  QListWidget* massList() const { return masses_; }
  QSpinBox* precisionSpin() const { return precision_spin_; }
  QTreeWidget* candidates() const { return table_; }
  RatioPie* pie() const { return pie_; }
  QPushButton* vedraButton() const { return vedra_; }

 private:
  void FillMassList();
  void FillRows();
  void RunCommand(const std::string& entry);

  TranSpec spectrum_;
  Services services_;
  AesModel model_;
  QListWidget* ratios_;
  RatioPie* pie_;
  QSpinBox* precision_spin_;
  QListWidget* masses_;
  QSpinBox* match_;
  QSpinBox* cand_;
  QTreeWidget* table_;
  QPushButton* vedra_;
};
