/*
 * Edits a molecular formula as text with a drawn picture of it below. Keystrokes go to the
 * FormulaEditor, which accepts or refuses them; its text is the valid state, and the line edit is
 * set back to it after a refusal. Show passes the editor's formula to the picture, red while it
 * isn't valid, and OK closes only when the editor accepts.
 */
#include "app/edit_formula_dialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/user_messages.h"
#include "spectra/atomtab.h"

// The extra half line and 8 pixels leave room for the lowered counts: a font height of 20 gives 38
// pixels.
FormulaPicture::FormulaPicture(QWidget* parent) : QWidget(parent) {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 1.5);
  setFont(f);
  setMinimumHeight(QFontMetrics(f).height() * 3 / 2 + 8);
}

QSize FormulaPicture::sizeHint() const { return {320, minimumHeight()}; }

void FormulaPicture::SetFormula(const EmpForm& formula, bool valid) {
  formula_ = formula;
  valid_ = valid;
  update();
}

// Draws symbols in the large font and counts as subscripts, with x advancing by the width of each
// piece. Without elements or an atom table only the grey field is painted.
void FormulaPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect().adjusted(2, 2, -2, -2), QColor(192, 192, 192));
  if (formula_.NumElements() == 0 || formula_.table == nullptr) return;
  painter.setPen(valid_ ? Qt::black : QColor(255, 0, 0));
  QFont small = font();
  small.setPointSizeF(font().pointSizeF() * 0.7);
  const QFontMetrics big_metrics(font());
  const QFontMetrics small_metrics(small);
  const int base = 4 + big_metrics.ascent();
  int x = 10;
  for (unsigned i = 0; i < formula_.Elements(); ++i) {
    const unsigned count = formula_.counts[i];
    if (count == 0) continue;
    // Symbols are stored from index 1 and counts from 0, so counts[0] belongs to symbol[1].
    const QString symbol = QString::fromStdString(formula_.table->symbol[i + 1]);
    painter.setFont(font());
    painter.drawText(x, base, symbol);
    x += big_metrics.horizontalAdvance(symbol);
    // A count of 1 draws the symbol alone. Larger counts sit a third of the ascent lower, so 8
    // pixels for an ascent of 24.
    if (count > 1) {
      const QString digits = QString::number(count);
      painter.setFont(small);
      painter.drawText(x, base + big_metrics.ascent() / 3, digits);
      x += small_metrics.horizontalAdvance(digits);
    }
  }
}

EditFormulaDialog::EditFormulaDialog(atomtab& table, UserMessages* messages, QWidget* parent)
    : QDialog(parent), editor_(table), messages_(messages) {
  setWindowTitle(QStringLiteral("Edit Molecular Formula"));
  auto* layout = new QVBoxLayout(this);
  line_ = new QLineEdit(this);
  line_->setMaxLength(static_cast<int>(FormulaEditor::kMaxText));
  picture_ = new FormulaPicture(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  layout->addWidget(line_);
  layout->addWidget(picture_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &EditFormulaDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &EditFormulaDialog::reject);
  connect(line_, &QLineEdit::textEdited, this, &EditFormulaDialog::Edited);
  resize(380, sizeHint().height());
  Show();
}

// The line shows the text as the editor holds it, not the argument. setText doesn't emit
// textEdited, so Edited isn't called.
void EditFormulaDialog::SetFormulaText(const std::string& text) {
  editor_.SetText(text);
  line_->setText(QString::fromStdString(editor_.text()));
  Show();
}

void EditFormulaDialog::Edited(const QString& text) {
  if (editor_.Edit(text.toStdString())) {
    Show();
    return;
  }
  // The keystroke is refused: the text as it was, the cursor where the refused character would have gone.
  const int cursor = line_->cursorPosition();
  // If "x" typed after "C6" in "C6H12" is refused, the cursor is at 3 and one character goes,
  // which puts it back at 2. For a refused deletion the difference is negative and the cursor
  // stays.
  const int removed = text.size() - static_cast<int>(editor_.text().size());
  line_->setText(QString::fromStdString(editor_.text()));
  line_->setCursorPosition(std::max(0, cursor - std::max(0, removed)));
}

void EditFormulaDialog::Show() { picture_->SetFormula(editor_.formula(), editor_.Valid()); }

// A refused formula leaves the dialog open for correction. After acceptance the line takes the
// editor's text again, in case Accept has changed it.
void EditFormulaDialog::accept() {
  if (!editor_.Accept()) {
    if (messages_ != nullptr) messages_->Message(FormulaEditor::kInvalid);
    return;
  }
  line_->setText(QString::fromStdString(editor_.text()));
  QDialog::accept();
}
