/*
 * Runs the Sortavo window around a SortavoModel: the model holds the results, the counts and the
 * row order, and the widgets only show them. Precision goes from the spin box to the model before
 * a run, before a save and at destruction; rows and counts come back through FillRows. Sorting
 * also goes through the model, which reorders its rows before the list is filled anew. The picture
 * popup is closed before a new run, before Vedra opens and when the list takes the focus.
 */
#include "app/sortavo_dialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/vedra_dialog.h"
#include "gui/file_picker.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"

namespace {

// Sized in the field's own font: `chars` zeros plus 12 pixels, so ReadOnlyField(4) has room for
// four digits. Without focus the field is also skipped by the Tab key.
QLineEdit* ReadOnlyField(int chars) {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  edit->setAlignment(Qt::AlignRight);
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(chars, '0')) + 12);
  return edit;
}

// A file name without an extension gets ".txt".
std::string WithTextExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.b/out" has its dot at 2 and its slash at
  // 4 and becomes "/a.b/out.txt", while "out.csv" stays as it is. A name ending in a dot counts as
  // having an extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".txt";
  return path;
}

}  // namespace

// The widgets must exist before the model gets its callbacks, and the callbacks must be set before
// Open, because ShowCounts writes into the fields. FillRows comes last, when the results of Open
// are there.
SortavoDialog::SortavoDialog(const TranSpec& spectrum, const ModuleServices& services, MS_PATHS& settings,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      model_(spectrum, settings),
      services_(services),
      settings_(settings) {
  setWindowTitle("Sortavo");
  setObjectName("SortavoDialog");
  BuildWidgets();
  model_.status = [this](const std::string& text) {
    if (services_.status != nullptr) services_.status->showMessage(QString::fromStdString(text));
  };
  model_.progress = [this] {
    ShowCounts();
    // repaint draws at once, whereas update would wait for the event loop. During the
    // constructor's Open the window is not visible yet, so only the texts of the fields change.
    if (isVisible()) repaint();
  };
  SetBusy(true);
  model_.Open();
  // The spin box clips the value to its range, so a precision outside kMinPrecision to
  // kMaxPrecision is shown, and later handed back, as the nearer limit.
  precision_->setValue(model_.precision);
  file_name_->setText(QString::fromStdString(model_.file_name));
  FillRows();
  SetBusy(false);
}

// The spin box can still be read here, as Qt deletes child widgets only in the base destructor.
// The precision has to be in the model before Close; a value changed without pressing Enter is
// handed over too.
SortavoDialog::~SortavoDialog() {
  popup_.Close();
  model_.precision = precision_->value();
  model_.Close();
}

void SortavoDialog::BuildWidgets() {
  file_name_ = new QLineEdit;
  file_name_->setReadOnly(true);
  file_name_->setFocusPolicy(Qt::NoFocus);
  number_ = ReadOnlyField(4);
  precision_ = new QSpinBox;
  precision_->setRange(SortavoModel::kMinPrecision, SortavoModel::kMaxPrecision);
  precision_->setAlignment(Qt::AlignRight);
  precision_->setSuffix(" %");
  found_ = ReadOnlyField(4);
  yes_ = ReadOnlyField(4);
  no_ = ReadOnlyField(4);
  enter_ = new QPushButton("Enter");
  save_ = new QPushButton("Save...");
  vedra_ = new QPushButton("Vedra...");
  exit_ = new QPushButton("Exit");
  exit_->setDefault(true);
  // Push buttons in a dialog are auto-default, so one with the focus would take the Return key.
  // Switching that off leaves Return to Exit.
  for (QPushButton* b : {enter_, save_, vedra_}) b->setAutoDefault(false);

  auto* input = new QGroupBox("Input");
  auto* in_grid = new QGridLayout(input);
  in_grid->addWidget(new QLabel("Filename:"), 0, 0);
  in_grid->addWidget(file_name_, 0, 1, 1, 3);
  in_grid->addWidget(new QLabel("Number:"), 1, 0);
  in_grid->addWidget(number_, 1, 1);
  in_grid->addWidget(new QLabel("Precision:"), 1, 2);
  in_grid->addWidget(precision_, 1, 3);
  in_grid->setColumnStretch(1, 1);
  in_grid->setColumnStretch(3, 1);

  auto* output = new QGroupBox("Output");
  auto* out_row = new QHBoxLayout(output);
  for (auto [label, field] : {std::pair<const char*, QLineEdit*>{"Found:", found_}, {"Yes:", yes_}, {"No:", no_}}) {
    out_row->addWidget(new QLabel(label));
    out_row->addWidget(field);
    out_row->addSpacing(8);
  }
  out_row->addStretch(1);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {exit_, enter_, save_, vedra_}) buttons->addWidget(b);
  buttons->addStretch(1);

  auto* top = new QHBoxLayout;
  auto* boxes = new QVBoxLayout;
  boxes->addWidget(input);
  boxes->addWidget(output);
  top->addLayout(boxes, 1);
  top->addLayout(buttons);

  list_ = new QTreeWidget;
  list_->setColumnCount(SortavoModel::kColumns);
  list_->setHeaderLabels({"Classifier", "Y/N", "Precision", "Value", "Description", "Type"});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->setUniformRowHeights(true);
  // Hidden rather than left out, so the column numbers of header clicks, row texts and the model's
  // constants stay the same.
  list_->setColumnHidden(SortavoModel::kValue, true);
  list_->header()->setSectionsClickable(true);
  list_->header()->setStretchLastSection(false);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The focus event goes to the list, not to the dialog, so only a filter lets eventFilter see it.
  list_->installEventFilter(this);
  QFont fixed("Monospace");
  fixed.setStyleHint(QFont::TypeWriter);
  list_->setFont(fixed);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  resize(640, 520);

  connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
  connect(enter_, &QPushButton::clicked, this, [this] { Enter(); });
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  connect(vedra_, &QPushButton::clicked, this, [this] { OpenVedra(); });
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The position is in viewport coordinates, so both the lookup and the mapping to the screen go
    // through the viewport. A click below the last row gives an invalid index and shows nothing.
    const QModelIndex index = list_->indexAt(pos);
    if (index.isValid()) ShowPicture(index.row(), list_->viewport()->mapToGlobal(pos));
  });
}

// Calls do not nest: the first SetBusy(false) enables the buttons again, however many
// SetBusy(true) came before.
void SortavoDialog::SetBusy(bool busy) {
  for (QPushButton* b : {exit_, save_, enter_}) b->setEnabled(!busy);
}

void SortavoDialog::ShowCounts() {
  number_->setText(QString::number(model_.number));
  found_->setText(QString::number(model_.found));
  yes_->setText(QString::number(model_.yes));
  no_->setText(QString::number(model_.no));
}

// model_.rows() gives indices into results() in display order: with rows 4, 0 the first line shows
// results()[4]. Each item keeps that index under UserRole, as its position says nothing about it.
// Clearing the list also drops the selection.
void SortavoDialog::FillRows() {
  list_->clear();
  for (std::size_t index : model_.rows()) {
    const ClassErg& r = model_.results()[index];
    QStringList texts;
    for (const std::string& t : SortavoModel::RowTexts(r)) texts << QString::fromStdString(t);
    auto* item = new QTreeWidgetItem(texts);
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(index));
    item->setTextAlignment(SortavoModel::kPrecision, Qt::AlignRight | Qt::AlignVCenter);
    item->setForeground(SortavoModel::kAnswer, r.yes ? QColor(0, 110, 0) : QColor(170, 0, 0));
    list_->addTopLevelItem(item);
  }
  ShowCounts();
}

void SortavoDialog::Enter() {
  SetBusy(true);
  popup_.Close();
  model_.precision = precision_->value();
  model_.Enter();
  FillRows();
  SetBusy(false);
}

void SortavoDialog::SortBy(int column) {
  model_.SortRows(column);
  FillRows();
}

void SortavoDialog::Save() {
  if (services_.files == nullptr) return;
  model_.precision = precision_->value();
  // The proposed name is appended directly to tmp_dir, so tmp_dir has to end with a slash.
  const std::optional<std::string> chosen =
      services_.files->Save("Save", settings_.tmp_dir + "Sortavo.txt", "Text File (*.txt)");
  if (!chosen) return;
  std::string error, notice;
  const std::string path = WithTextExtension(*chosen);
  const bool saved = model_.Save(path, &error, &notice);
  if (services_.messages == nullptr) return;
  if (!saved) services_.messages->Message("Cannot write " + path + ": " + error);
  // A notice is shown whether or not the save succeeded, so two messages can follow each other.
  if (!notice.empty()) services_.messages->Message(notice);
}

void SortavoDialog::OpenVedra() {
  popup_.Close();
  // exec returns only when the window is closed, so the dialog can live on the stack. It gets all
  // results, not just the listed rows.
  VedraDialog vedra(services_, settings_, this);
  vedra.model().SetClassResults(model_.results());
  vedra.model().SetSpectrum(model_.spectrum());
  vedra.exec();
}

// `row` is the position in the list, not an index into results(); outside the list topLevelItem
// gives null.
void SortavoDialog::ShowPicture(int row, QPoint at) {
  const QTreeWidgetItem* item = list_->topLevelItem(row);
  if (item == nullptr) return;
  popup_.Show(this, item->text(SortavoModel::kName).toStdString(), at);
}

QStringList SortavoDialog::Fields() const {
  return {file_name_->text(), number_->text(), found_->text(), yes_->text(), no_->text()};
}

void SortavoDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SetColumnWidths();
}

// Runs at the first show, when the layout has given the viewport its real width; the flag keeps
// widths the user drags later. For w = 600 the columns get 108, 48, 78 and 288, and the type
// column the remaining 78 less 20, that is 58. In a narrow window it keeps at least 30.
void SortavoDialog::SetColumnWidths() {
  if (widths_set_) return;
  widths_set_ = true;
  const int w = list_->viewport()->width();
  const int name = w * 18 / 100, answer = w * 8 / 100, precision = w * 13 / 100, text = w * 48 / 100;
  list_->setColumnWidth(SortavoModel::kName, name);
  list_->setColumnWidth(SortavoModel::kAnswer, answer);
  list_->setColumnWidth(SortavoModel::kPrecision, precision);
  list_->setColumnWidth(SortavoModel::kDescription, text);
  list_->setColumnWidth(SortavoModel::kType, std::max(30, w - name - answer - precision - text - 20));
  // The hidden value column keeps the length it had before it was hidden until it is hidden again.
  list_->setColumnHidden(SortavoModel::kValue, false);
  list_->setColumnWidth(SortavoModel::kValue, 0);
  list_->setColumnHidden(SortavoModel::kValue, true);
}

bool SortavoDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::FocusIn) popup_.Close();
  // The event is passed on rather than swallowed, so the list still gets its focus.
  return QDialog::eventFilter(watched, event);
}
