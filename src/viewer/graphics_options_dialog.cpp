/*
 * Changes the display flags, the rotation step and the button repeat interval of the main window
 * while the dialog is open. The dialog keeps no copy of these values: a click on a box or
 * projection button changes the window's flags and repaints the view, and the spin fields call
 * slots that set the value and update the text. Init must run before the user clicks, since the
 * constructor fills in the angle and speed but not the boxes.
 */
#include "viewer/graphics_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/mnemonics.h"
#include "gui/user_messages.h"
#include "gui/window_placement.h"
#include "viewer/molecule_view.h"
#include "viewer/spin_field.h"
#include "viewer/viewer_main_window.h"

namespace {

// The repeat interval of the buttons is kept within these; the speed shown is 520 - interval.
constexpr int kFastestInterval = 20;
// Speed rises as the interval falls: ShowSpeed turns 20 ms into 500 and 420 ms into 100.
constexpr int kSlowestInterval = 520;

QString FieldText(int value) { return QString::number(value) + "    "; }

}  // namespace

GraphicsOptionsDialog::GraphicsOptionsDialog(ViewerMainWindow& window, UserMessages& messages)
    : QDialog(&window), window_(window), messages_(messages) {
  setWindowTitle("Graphics options");
  names_ = new QCheckBox(MnemonicText("Atom ~names"));
  hydrogens_ = new QCheckBox(MnemonicText("~Hydrogens"));
  balls_ = new QCheckBox(MnemonicText("~Balls"));
  central_ = new QRadioButton(MnemonicText("~Central projection"));
  parallel_ = new QRadioButton(MnemonicText("~Parallel projection"));
  angle_ = new SpinField({[this] { AngleUp(); }, [this] { AngleDown(); }, [this] { AngleFirst(); },
                          [this] { AngleLast(); }});
  speed_ = new SpinField({[this] { SpeedUp(); }, [this] { SpeedDown(); }, [this] { SpeedFirst(); },
                          [this] { SpeedLast(); }});

  auto* representation = new QGroupBox("Representation");
  auto* rep_layout = new QVBoxLayout(representation);
  for (QWidget* w : {static_cast<QWidget*>(names_), static_cast<QWidget*>(hydrogens_), static_cast<QWidget*>(balls_)}) {
    rep_layout->addWidget(w);
  }
  auto* projection = new QGroupBox("Projection");
  auto* proj_layout = new QVBoxLayout(projection);
  proj_layout->addWidget(central_);
  proj_layout->addWidget(parallel_);
  proj_layout->addStretch();
  auto* angle_box = new QGroupBox("Rotation angle");
  (new QVBoxLayout(angle_box))->addWidget(angle_);
  auto* speed_box = new QGroupBox("Speed");
  (new QVBoxLayout(speed_box))->addWidget(speed_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
  auto* grid = new QGridLayout;
  grid->addWidget(representation, 0, 0);
  grid->addWidget(projection, 0, 1);
  grid->addWidget(angle_box, 1, 0);
  grid->addWidget(speed_box, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);

  // OK and Cancel both just close the dialog; changes have already taken effect, and neither
  // button takes them back.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The clicked signal is sent for the user's clicks but not for setChecked, so Init can set the
  // boxes without flipping flags. The handler inverts the flag rather than reading the box, so the
  // two must agree beforehand.
  connect(names_, &QCheckBox::clicked, this, [this] {
    window_.displayFlags().showAtomNames = !window_.displayFlags().showAtomNames;
    Repaint();
  });
  connect(hydrogens_, &QCheckBox::clicked, this, [this] {
    window_.displayFlags().hideHydrogens = !window_.displayFlags().hideHydrogens;
    Repaint();
  });
  connect(balls_, &QCheckBox::clicked, this, [this] {
    window_.displayFlags().showBalls = !window_.displayFlags().showBalls;
    Repaint();
  });
  // The projection buttons assign a fixed value instead of flipping, so clicking the one already
  // chosen leaves the flag as it is.
  connect(central_, &QRadioButton::clicked, this, [this] {
    window_.displayFlags().centralProjection = true;
    Repaint();
  });
  connect(parallel_, &QRadioButton::clicked, this, [this] {
    window_.displayFlags().centralProjection = false;
    Repaint();
  });
  ShowAngle();
  ShowSpeed();
  CenterOnScreen(this);
}

void GraphicsOptionsDialog::Init() {
  const ViewerDisplayFlags& flags = window_.displayFlags();
  names_->setChecked(flags.showAtomNames);
  // The box stands for shown, the flag for hidden, hence the negation.
  hydrogens_->setChecked(!flags.hideHydrogens);
  balls_->setChecked(flags.showBalls);
  (flags.centralProjection ? central_ : parallel_)->setChecked(true);
}

void GraphicsOptionsDialog::Repaint() { window_.view()->update(); }

void GraphicsOptionsDialog::SetAngle(int degrees) {
  window_.view()->SetStep(degrees);
  // The text is read back from the view, so the field shows the step the view holds after SetStep,
  // not the one requested.
  ShowAngle();
}

void GraphicsOptionsDialog::ShowAngle() { angle_->SetText(FieldText(window_.view()->step())); }

// No limit is checked here; the step plus or minus 1 goes to SetStep as it is.
void GraphicsOptionsDialog::AngleUp() { SetAngle(window_.view()->step() + 1); }
void GraphicsOptionsDialog::AngleDown() { SetAngle(window_.view()->step() - 1); }
void GraphicsOptionsDialog::AngleFirst() { SetAngle(1); }
void GraphicsOptionsDialog::AngleLast() { SetAngle(180); }

void GraphicsOptionsDialog::SetInterval(int milliseconds) {
  window_.SetButtonRepeatInterval(milliseconds);
  ShowSpeed();
}

void GraphicsOptionsDialog::ShowSpeed() {
  speed_->SetText(FieldText(kSlowestInterval - window_.ButtonRepeatInterval()));
}

// A shorter interval is a higher speed: 21 ms goes to 20 and the text from 499 to 500; at 20 there
// is only a beep.
void GraphicsOptionsDialog::SpeedUp() {
  const int interval = window_.ButtonRepeatInterval();
  if (interval <= kFastestInterval) {
    messages_.Beep();
    return;
  }
  SetInterval(interval - 1);
}

void GraphicsOptionsDialog::SpeedDown() {
  const int interval = window_.ButtonRepeatInterval();
  // The comparison also covers an interval already beyond the limit, which is left as it is.
  if (interval >= kSlowestInterval) {
    messages_.Beep();
    return;
  }
  SetInterval(interval + 1);
}

void GraphicsOptionsDialog::SpeedFirst() {
  window_.SetButtonRepeatInterval(kSlowestInterval);
  speed_->SetText("1    ");
}

// Jumps to the fastest interval without a beep, even when already there; the fixed text equals 520
// - 20, as ShowSpeed would give.
void GraphicsOptionsDialog::SpeedLast() {
  window_.SetButtonRepeatInterval(kFastestInterval);
  speed_->SetText("500    ");
}
