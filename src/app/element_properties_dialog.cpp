/*
 * Puts one element on three tab pages and passes every edit through an ElementPropertiesModel. The
 * common fields stay in their widgets until ReadCommon collects them for a page check or for
 * Apply, whereas isotopes and states enter the model as soon as Add is pressed, and their lists
 * are refilled from the model's text lines. Selecting a line parses it back into the edits beside
 * the list. page_ remembers the page whose check is due when the tab turns, and turning_ marks
 * turns made by the code itself.
 */
#include "app/element_properties_dialog.h"

#include "app/apply_buttons.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A spin step starts from the whole part of the value and gives a whole number.
class WholeStepSpinBox : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;
  // From 12.011 one step up gives 13 and one step down gives 11, because the fraction is dropped
  // before the step is added. setValue then clamps to the range, so a step past an end stops at
  // that end.
  void stepBy(int steps) override { setValue(std::trunc(value()) + steps); }
};

QDoubleSpinBox* DecimalSpin(QWidget* parent, int decimals, double min, double max) {
  auto* edit = new WholeStepSpinBox(parent);
  // The same digits as the list lines, whatever the user's locale.
  edit->setLocale(QLocale::c());
  // Must come before setRange, which rounds the bounds to the decimals in force: with Qt's default
  // of 2, a lower bound of 0.001 would become 0.
  edit->setDecimals(decimals);
  edit->setRange(min, max);
  edit->setAlignment(Qt::AlignRight);
  edit->setKeyboardTracking(false);
  edit->setMinimumWidth(120);
  return edit;
}

// setValue clamps to this range, so a 0 from the model appears as 1 in a box that starts at 1, and
// is also read back as 1.
QSpinBox* WholeSpin(QWidget* parent, int min, int max) {
  auto* edit = new QSpinBox(parent);
  edit->setRange(min, max);
  edit->setAlignment(Qt::AlignRight);
  edit->setFixedWidth(80);
  return edit;
}

// One row at most can be selected, which suits the edits beside the list and the single row index
// that the model's add and delete calls return.
QListWidget* LineListBox(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

QString QText(const std::string& s) { return QString::fromStdString(s); }

// Blocks currentRowChanged while the list is emptied and refilled, so the handlers never see a
// half-built list; the caller runs the matching handler once afterwards. A selected value of -1 or
// one past the end leaves no row current.
void FillLines(QListWidget* list, const std::vector<std::string>& lines, int selected) {
  const QSignalBlocker block(list);
  list->clear();
  for (const std::string& line : lines) list->addItem(QText(line));
  if (selected >= 0 && selected < list->count()) list->setCurrentRow(selected);
}

}  // namespace

ElementPropertiesDialog::ElementPropertiesDialog(ElementPropertiesModel::Mode mode, const ChElemInfo& element,
                                                 const ChElemSet& set, UserMessages* messages, ColorChooser chooser,
                                                 QWidget* parent)
    : QDialog(parent), model_(mode, element, set, messages), chooser_(std::move(chooser)) {
  setWindowTitle(QStringLiteral("Element Properties"));
  tabs_ = new QTabWidget(this);
  // The tab index doubles as the model's page number: PageChanged compares it with kCommon and
  // passes it to CheckPage, and failedPage() is used as an index. The order of the tabs must
  // therefore match the model's numbering.
  tabs_->addTab(CommonPage(), QStringLiteral("Common"));
  tabs_->addTab(IsotopePage(), QStringLiteral("Isotopes"));
  tabs_->addTab(StatePage(), QStringLiteral("States"));

  auto* all = new QVBoxLayout(this);
  all->addWidget(tabs_, 1);
  all->addLayout(ApplyButtonRow(this, [this] { return Apply(); }, [this] { Reset(); }, false));

  // Connected after the tabs are added, because the first addTab already changes the current index
  // from -1 to 0 and would count as leaving a page.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) { PageChanged(page); });

  symbol_->setReadOnly(mode == ElementPropertiesModel::Mode::kEdit);
  // Fills all three pages from the model, so the page functions above only have to create the
  // widgets.
  Reset();
  resize(420, 330);
}

QWidget* ElementPropertiesDialog::CommonPage() {
  auto* page = new QWidget(this);
  symbol_ = new QLineEdit(page);
  symbol_->setMaxLength(2);
  symbol_->setFixedWidth(80);
  name_ = new QLineEdit(page);
  colour_ = new QLineEdit(page);
  colour_->setReadOnly(true);
  // The colour is chosen and not typed: eventFilter watches this read-only edit for the focus and
  // opens the chooser.
  colour_->installEventFilter(this);
  colour_->setToolTip(QStringLiteral("Choose the colour of the element's atoms"));
  swatch_ = new QLabel(page);
  swatch_->setFixedSize(22, 22);
  swatch_->setFrameShape(QFrame::Box);
  // Without this the label would not paint the palette's Window colour, which is what ShowSwatch
  // sets.
  swatch_->setAutoFillBackground(true);
  number_ = WholeSpin(page, 1, static_cast<int>(ElementPropertiesModel::kMaxNumber));
  group_ = WholeSpin(page, 1, static_cast<int>(ElementPropertiesModel::kMaxGroup));
  valency_ = WholeSpin(page, 1, static_cast<int>(ElementPropertiesModel::kMaxValency));
  auto* grid = new QGridLayout(page);
  // The position of a label is its grid row, and the edits below are placed by the same row
  // numbers, so both have to change together.
  const char* const labels[] = {"Symbol:", "Name:", "Color:", "Number:", "Group:", "Valency:"};
  for (int r = 0; r < 6; ++r) grid->addWidget(new QLabel(QString::fromLatin1(labels[r]), page), r, 0);
  grid->addWidget(symbol_, 0, 1);
  grid->addWidget(name_, 1, 1, 1, 3);
  grid->addWidget(colour_, 2, 1, 1, 2);
  grid->addWidget(swatch_, 2, 3);
  grid->addWidget(number_, 3, 1);
  grid->addWidget(group_, 4, 1);
  grid->addWidget(valency_, 5, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(6, 1);
  connect(symbol_, &QLineEdit::editingFinished, this, [this] { SymbolEdited(); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { NameEdited(); });
  return page;
}

// The weight and abundance edits are only an input line: their values reach the model through Add,
// and selecting a list row overwrites them with that row's numbers.
QWidget* ElementPropertiesDialog::IsotopePage() {
  auto* page = new QWidget(this);
  weight_ = DecimalSpin(page, 6, ElementPropertiesModel::kMinWeight, ElementPropertiesModel::kMaxWeight);
  abundance_ = DecimalSpin(page, 3, ElementPropertiesModel::kMinAbund, ElementPropertiesModel::kMaxAbund);
  isotopes_ = LineListBox(page);
  auto* add = new QPushButton(QStringLiteral("Add"), page);
  auto* remove = new QPushButton(QStringLiteral("Delete"), page);
  auto* max = new QPushButton(QStringLiteral("max 100"), page);
  auto* sum = new QPushButton(QStringLiteral("sum 100"), page);
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel(QStringLiteral("Weight:"), page), 0, 0);
  grid->addWidget(weight_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Abundance:"), page), 1, 0);
  grid->addWidget(abundance_, 1, 1);
  grid->addWidget(add, 2, 0);
  grid->addWidget(remove, 2, 1);
  grid->addWidget(max, 3, 0);
  grid->addWidget(sum, 3, 1);
  grid->setRowStretch(4, 1);
  grid->addWidget(isotopes_, 0, 2, 5, 1);
  grid->setColumnStretch(2, 1);
  connect(add, &QPushButton::clicked, this, [this] { AddIsotope(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteIsotope(); });
  connect(max, &QPushButton::clicked, this, [this] { Normalise(true); });
  connect(sum, &QPushButton::clicked, this, [this] { Normalise(false); });
  connect(isotopes_, &QListWidget::currentRowChanged, this, [this] { IsotopeSelected(); });
  return page;
}

// Works like the isotope page, with four whole numbers per line. Only the charge may be negative;
// its range is symmetric around 0.
QWidget* ElementPropertiesDialog::StatePage() {
  auto* page = new QWidget(this);
  const int most = static_cast<int>(ElementPropertiesModel::kMaxStateValue);
  stateValence_ = WholeSpin(page, 0, most);
  lonePairs_ = WholeSpin(page, 0, most);
  radicals_ = WholeSpin(page, 0, most);
  charge_ = WholeSpin(page, -ElementPropertiesModel::kMaxCharge, ElementPropertiesModel::kMaxCharge);
  states_ = LineListBox(page);
  auto* add = new QPushButton(QStringLiteral("Add"), page);
  auto* remove = new QPushButton(QStringLiteral("Delete"), page);
  auto* grid = new QGridLayout(page);
  const char* const labels[] = {"Valency:", "Lonely Pairs:", "Radicals:", "Charge:"};
  QSpinBox* edits[] = {stateValence_, lonePairs_, radicals_, charge_};
  for (int r = 0; r < 4; ++r) {
    grid->addWidget(new QLabel(QString::fromLatin1(labels[r]), page), r, 0);
    grid->addWidget(edits[r], r, 1);
  }
  grid->addWidget(add, 4, 0);
  grid->addWidget(remove, 4, 1);
  grid->setRowStretch(5, 1);
  grid->addWidget(states_, 0, 2, 6, 1);
  grid->setColumnStretch(2, 1);
  connect(add, &QPushButton::clicked, this, [this] { AddState(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteState(); });
  connect(states_, &QListWidget::currentRowChanged, this, [this] { StateSelected(); });
  return page;
}

// The event is passed on to the base class in either case, so the edit still handles its own focus
// change.
bool ElementPropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == colour_ && event->type() == QEvent::FocusIn) {
    // The focus moves on, then the chooser opens once the focus change is over.
    focusNextChild();
    // Moving the focus on first matters when the chooser closes: the window gives the focus back
    // to its last focus widget, and if that were the colour edit, the chooser would open again.
    // With this as context, the call is dropped if the dialog is destroyed before it runs.
    QTimer::singleShot(0, this, [this] { ChooseColour(); });
  }
  return QDialog::eventFilter(watched, event);
}

// Without a chooser, or when it returns nothing or an invalid colour, the starting colour is
// written back, so the text always ends up in the form ColourText gives. Components that
// ParseColour leaves unset stay 0. The model learns of the new colour with the next ReadCommon.
void ElementPropertiesDialog::ChooseColour() {
  unsigned r = 0, g = 0, b = 0;
  ElementPropertiesModel::ParseColour(colour_->text().toStdString(), &r, &g, &b);
  const QColor start(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
  const std::optional<QColor> chosen = chooser_ ? chooser_(start, this) : std::nullopt;
  const QColor c = chosen && chosen->isValid() ? *chosen : start;
  const auto byte = [](int v) { return static_cast<unsigned>(v); };
  colour_->setText(QText(ElementPropertiesModel::ColourText(byte(c.red()), byte(c.green()), byte(c.blue()))));
  ShowSwatch();
}

// Setting the edit's text does not repaint the swatch by itself, so each function that changes the
// colour text calls this afterwards. It reads the edit and not the model, and so also shows a
// colour that has not been applied.
void ElementPropertiesDialog::ShowSwatch() {
  unsigned r = 0, g = 0, b = 0;
  ElementPropertiesModel::ParseColour(colour_->text().toStdString(), &r, &g, &b);
  QPalette palette = swatch_->palette();
  palette.setColor(QPalette::Window, QColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)));
  swatch_->setPalette(palette);
}

// Only gathers the widgets' values; checking and storing them is left to the model call that
// receives the result. The casts lose nothing, as the three boxes start at 1.
ElementPropertiesModel::Common ElementPropertiesDialog::ReadCommon() const {
  ElementPropertiesModel::Common c;
  c.symbol = symbol_->text().toStdString();
  c.name = name_->text().toStdString();
  c.colour = colour_->text().toStdString();
  c.number = static_cast<unsigned>(number_->value());
  c.group = static_cast<unsigned>(group_->value());
  c.valency = static_cast<unsigned>(valency_->value());
  return c;
}

// Filling the edits from code does not emit editingFinished, so SymbolEdited and NameEdited are
// not triggered from here.
void ElementPropertiesDialog::ShowCommon() {
  const ElementPropertiesModel::Common& c = model_.common();
  symbol_->setText(QText(c.symbol));
  name_->setText(QText(c.name));
  colour_->setText(QText(c.colour));
  ShowSwatch();
  number_->setValue(static_cast<int>(c.number));
  group_->setValue(static_cast<int>(c.group));
  valency_->setValue(static_cast<int>(c.valency));
}

// A refused symbol is replaced by the one the model still holds, so a rejected entry does not
// linger in the edit.
void ElementPropertiesDialog::SymbolEdited() {
  if (!model_.EditSymbol(symbol_->text().toStdString())) symbol_->setText(QText(model_.common().symbol));
}

void ElementPropertiesDialog::NameEdited() {
  if (!model_.EditName(name_->text().toStdString())) name_->setText(QText(model_.common().name));
}

// FillLines keeps the list silent, so the edits are brought in line by hand. With no row selected,
// IsotopeSelected returns early and they keep their numbers.
void ElementPropertiesDialog::ShowIsotopes(int selected) {
  FillLines(isotopes_, model_.isotopeLines(), selected);
  IsotopeSelected();
}

void ElementPropertiesDialog::ShowStates(int selected) {
  FillLines(states_, model_.stateLines(), selected);
  StateSelected();
}

// The list row indexes isotopeLines() directly, which holds because FillLines adds the lines in
// order. currentRow() is -1 when nothing is selected, and a line that does not parse leaves the
// edits unchanged.
void ElementPropertiesDialog::IsotopeSelected() {
  const int row = isotopes_->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= model_.isotopeLines().size()) return;
  const auto iso = ElementPropertiesModel::ParseIsotopeLine(model_.isotopeLines()[static_cast<std::size_t>(row)]);
  if (!iso) return;
  weight_->setValue(iso->mass);
  abundance_->setValue(iso->abundance);
}

void ElementPropertiesDialog::StateSelected() {
  const int row = states_->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= model_.stateLines().size()) return;
  const auto s = ElementPropertiesModel::ParseStateLine(model_.stateLines()[static_cast<std::size_t>(row)]);
  if (!s) return;
  stateValence_->setValue(static_cast<int>(s->valence));
  lonePairs_->setValue(static_cast<int>(s->lonePairs));
  radicals_->setValue(static_cast<int>(s->radicals));
  charge_->setValue(s->charge);
}

// A negative row means the model did not take the isotope; the list and the typed numbers then
// stay for correction. Otherwise the returned row is selected.
void ElementPropertiesDialog::AddIsotope() {
  const int row = model_.AddIsotope(weight_->value(), abundance_->value());
  if (row >= 0) ShowIsotopes(row);
}

void ElementPropertiesDialog::DeleteIsotope() {
  ShowIsotopes(model_.DeleteIsotope(isotopes_->currentRow()));
}

// The current row goes in and the row to select comes out, so the model decides where the
// selection lands after the abundances are rescaled.
void ElementPropertiesDialog::Normalise(bool toMaximum) {
  ShowIsotopes(model_.NormaliseAbundances(toMaximum, isotopes_->currentRow()));
}

void ElementPropertiesDialog::AddState() {
  // The values are matched by position, so their order must follow the members of State: valence,
  // lone pairs, radicals, charge.
  const ElementPropertiesModel::State s{static_cast<unsigned>(stateValence_->value()),
                                        static_cast<unsigned>(lonePairs_->value()),
                                        static_cast<unsigned>(radicals_->value()), charge_->value()};
  const int row = model_.AddState(s);
  if (row >= 0) ShowStates(row);
}

void ElementPropertiesDialog::DeleteState() { ShowStates(model_.DeleteState(states_->currentRow())); }

// setCurrentIndex emits currentChanged before it returns. Without the flag, PageChanged would
// treat this turn as the user's and check a page again.
void ElementPropertiesDialog::ShowPage(int page) {
  turning_ = true;
  tabs_->setCurrentIndex(page);
  turning_ = false;
  page_ = page;
}

// The tab has already turned when this runs, while page_ still names the page being left. Going
// from page 0 to 2 checks page 0; if the check fails, ShowPage(0) turns back and page_ stays 0,
// otherwise page_ becomes 2. The common edits are refilled in both cases, so they show what the
// model holds after its check.
void ElementPropertiesDialog::PageChanged(int page) {
  if (turning_) return;
  const bool left = page_ == ElementPropertiesModel::kCommon ? model_.CheckCommon(ReadCommon())
                                                             : model_.CheckPage(page_);
  if (page_ == ElementPropertiesModel::kCommon) ShowCommon();
  if (!left) {
    ShowPage(page_);
    return;
  }
  page_ = page;
}

// Only the common fields are handed over, as the model already has the isotope and state lines. On
// failure the page named by failedPage() is brought to the front; a negative number means there is
// no page to show.
bool ElementPropertiesDialog::Apply() {
  const bool ok = model_.Apply(ReadCommon());
  ShowCommon();
  if (!ok && model_.failedPage() >= 0) ShowPage(model_.failedPage());
  return ok;
}

// Each list starts with its first line selected, which also fills the edits beside it; an empty
// list passes -1 and leaves them alone.
void ElementPropertiesDialog::Reset() {
  model_.Load();
  ShowCommon();
  ShowIsotopes(model_.isotopeLines().empty() ? -1 : 0);
  ShowStates(model_.stateLines().empty() ? -1 : 0);
}
