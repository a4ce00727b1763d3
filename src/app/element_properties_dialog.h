// The Element Properties window: one chemical element on the pages "Common", "Isotopes" and "States" over
// ElementPropertiesModel. Leaving a page checks it; Apply and OK check all three and write the element.
// The caller takes model().element() afterwards when it is valid, whichever button closed the window.
#pragma once

#include <QDialog>

#include "gui/color_chooser.h"
#include "workbench/element_properties.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

class ElementPropertiesDialog : public QDialog {
 public:
  ElementPropertiesDialog(ElementPropertiesModel::Mode mode, const ChElemInfo& element, const ChElemSet& set,
                          UserMessages* messages, ColorChooser chooser, QWidget* parent);

  ElementPropertiesModel& model() { return model_; }

  QTabWidget* tabs() const { return tabs_; }
  QLineEdit* symbolEdit() const { return symbol_; }
  QLineEdit* nameEdit() const { return name_; }
  QLineEdit* colourEdit() const { return colour_; }
  QSpinBox* numberEdit() const { return number_; }
  QSpinBox* groupEdit() const { return group_; }
  QSpinBox* valencyEdit() const { return valency_; }
  QDoubleSpinBox* weightEdit() const { return weight_; }
  QDoubleSpinBox* abundanceEdit() const { return abundance_; }
  QListWidget* isotopeList() const { return isotopes_; }
  QSpinBox* stateValenceEdit() const { return stateValence_; }
  QSpinBox* lonePairsEdit() const { return lonePairs_; }
  QSpinBox* radicalsEdit() const { return radicals_; }
  QSpinBox* chargeEdit() const { return charge_; }
  QListWidget* stateList() const { return states_; }

  // What the buttons and the leaving of edits do.
  bool Apply();
  void Reset();
  void ChooseColour();
  void SymbolEdited();
  void NameEdited();
  void AddIsotope();
  void DeleteIsotope();
  void Normalise(bool toMaximum);
  void AddState();
  void DeleteState();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* CommonPage();
  QWidget* IsotopePage();
  QWidget* StatePage();
  ElementPropertiesModel::Common ReadCommon() const;
  void ShowCommon();
  void ShowSwatch();  // the colour of the colour edit's text
  void ShowIsotopes(int selected);
  void ShowStates(int selected);
  void IsotopeSelected();
  void StateSelected();
  void PageChanged(int page);
  void ShowPage(int page);

  ElementPropertiesModel model_;
  ColorChooser chooser_;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* symbol_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* colour_ = nullptr;
  QLabel* swatch_ = nullptr;
  QSpinBox* number_ = nullptr;
  QSpinBox* group_ = nullptr;
  QSpinBox* valency_ = nullptr;
  QDoubleSpinBox* weight_ = nullptr;
  QDoubleSpinBox* abundance_ = nullptr;
  QListWidget* isotopes_ = nullptr;
  QSpinBox* stateValence_ = nullptr;
  QSpinBox* lonePairs_ = nullptr;
  QSpinBox* radicals_ = nullptr;
  QSpinBox* charge_ = nullptr;
  QListWidget* states_ = nullptr;
  int page_ = 0;
  bool turning_ = false;  // the tab is being put back: no check
};
