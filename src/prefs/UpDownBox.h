#pragma once

#include <QSpinBox>

class QLineEdit;

namespace sorvane {

// A spinner with its read-only value field: the value changes only through the arrow buttons
// and the arrow keys, one step at a time, within its range and without wrapping. Page Up,
// Page Down and the wheel leave it alone, and no modifier key makes a step larger.
class UpDownBox : public QSpinBox {
    Q_OBJECT
public:
    // fieldName names the value field, so that it can be found like any other control.
    UpDownBox(int minimum, int maximum, int step, const QString& fieldName, QWidget* parent = nullptr);

    QLineEdit* field() const { return lineEdit(); }

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace sorvane
