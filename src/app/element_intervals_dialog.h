// The Element Intervals window: the element set's rows with their default limits, the selection's limits to
// edit, new, changed and deleted elements and "Save as..." over ElementIntervalsModel. OK and Apply put the
// working copy in force, Cancel drops what was not applied.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "gui/color_chooser.h"
#include "workbench/element_intervals.h"
#include "workbench/element_properties.h"

class FilePicker;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

class ElementIntervalsDialog : public QDialog {
 public:
  // Edits one element (the Element Properties window): the element to take, or nothing.
  using ElementEditor = std::function<std::optional<ChElemInfo>(ElementPropertiesModel::Mode, const ChElemInfo&,
                                                                const ChElemSet&, QWidget* parent)>;
  struct Services {
    UserMessages* messages = nullptr;
    FilePicker* files = nullptr;
    ColorChooser chooser;
    ElementEditor editor;  // empty: the Element Properties window
  };

  ElementIntervalsDialog(ChElemSet& elements, atomtab& atoms, sfrestrictions& restrictions, Services services,
                         bool workerRunning, QWidget* parent);

  ElementIntervalsModel& model() { return model_; }
  QTreeWidget* elementList() const { return list_; }
  QLineEdit* selectionText() const { return selection_; }
  QSpinBox* minEdit() const { return min_; }
  QSpinBox* maxEdit() const { return max_; }

  // What the buttons, the context menu and the leaving of the limit edits do.
  void LimitsEdited();
  void Disable();
  void Enable();
  void Delete(int row);
  void Edit(int row);
  void Add();
  void SaveAs();
  bool Apply();
  void Reset();

  // The Element Properties window, run modally.
  static std::optional<ChElemInfo> RunElementProperties(ElementPropertiesModel::Mode mode, const ChElemInfo& element,
                                                        const ChElemSet& set, UserMessages* messages,
                                                        const ColorChooser& chooser, QWidget* parent);

 private:
  void FillRows();
  void ShowSelection();
  void ShowLimits();
  void ContextMenu(const QPoint& at);

  ElementIntervalsModel model_;
  Services services_;
  QTreeWidget* list_ = nullptr;
  QLineEdit* selection_ = nullptr;
  QSpinBox* min_ = nullptr;
  QSpinBox* max_ = nullptr;
};
