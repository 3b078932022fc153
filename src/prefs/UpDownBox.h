#pragma once

#include <QSpinBox>

class QLineEdit;

namespace sorvane {

// A spinner with its read-only value field: the value changes only through the arrow buttons,
// the arrow keys or the wheel, one step at a time, within its range and without wrapping.
class UpDownBox : public QSpinBox {
    Q_OBJECT
public:
    // fieldName names the value field, so that it can be found like any other control.
    UpDownBox(int minimum, int maximum, int step, const QString& fieldName, QWidget* parent = nullptr);

    QLineEdit* field() const { return lineEdit(); }
};

} // namespace sorvane
