/*
 * Shows a label and a running count, and turns the Abort button into a store in a status word
 * owned elsewhere. SetAbortFlag must supply that word before an abort has any effect, and it must
 * stay alive while it is set here.
 */
#include "viewer/stereo_progress_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

StereoProgressDialog::StereoProgressDialog(QWidget* parent)
    : QDialog(parent), label_(new QLabel), count_(new QLabel("0")), abort_(new QPushButton("Abort")) {
  setModal(false);
  auto* grid = new QGridLayout(this);
  grid->addWidget(label_, 0, 0);
  count_->setMinimumWidth(60);
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(count_, 0, 1);
  grid->addWidget(abort_, 1, 0, 1, 2, Qt::AlignCenter);
  connect(abort_, &QPushButton::clicked, this, &StereoProgressDialog::OnAbort);
}

void StereoProgressDialog::SetLabel(const QString& text) { label_->setText(text); }

void StereoProgressDialog::SetCount(int isomers) { count_->setText(QString::number(isomers)); }

void StereoProgressDialog::OnAbort() {
  // Replaces the whole word with 1 instead of adding a bit; being atomic, it may be read from
  // another thread. The window stays open.
  if (flag_ != nullptr) flag_->store(1);
}

QString StereoProgressDialog::labelText() const { return label_->text(); }

QString StereoProgressDialog::countText() const { return count_->text(); }
