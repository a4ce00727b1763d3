// A spin field whose steps are actions of its owner: up, down, the first and the last value (Home and End);
// the owner sets the text it shows after each.
#pragma once

#include <QAbstractSpinBox>

#include <functional>

class SpinField : public QAbstractSpinBox {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> up, down, first, last;
  };
  SpinField(Actions actions, QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString text() const;

  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Actions actions_;
};
