#include "prefs/UpDownBox.h"

#include <QLineEdit>

namespace sorvane {

UpDownBox::UpDownBox(int minimum, int maximum, int step, const QString& fieldName, QWidget* parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setSingleStep(step);
    setWrapping(false);
    setGroupSeparatorShown(true);
    setAccelerated(false);
    setAlignment(Qt::AlignRight);
    lineEdit()->setReadOnly(true);
    lineEdit()->setObjectName(fieldName);
}

} // namespace sorvane
