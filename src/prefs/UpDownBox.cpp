/*
 * Builds a QSpinBox whose text field is read-only, and overrides its stepping, key and wheel
 * handling so that every change is a single step.
 */
#include "prefs/UpDownBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace sorvane {

UpDownBox::UpDownBox(int minimum, int maximum, int step, const QString& fieldName, QWidget* parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setSingleStep(step);
    setWrapping(false);
    setGroupSeparatorShown(true);
    setAccelerated(false);
    setAlignment(Qt::AlignRight);
    // A read-only field takes no typed value, while the arrow keys and buttons still go through
    // stepBy.
    lineEdit()->setReadOnly(true);
    lineEdit()->setObjectName(fieldName);
}

void UpDownBox::stepBy(int steps)
{
    // Ctrl with an arrow would step ten at once.
    QSpinBox::stepBy(steps > 0 ? 1 : (steps < 0 ? -1 : 0));
}

void UpDownBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void UpDownBox::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event passes to the parent widget, so scrolling over the box never changes
    // its value.
    event->ignore();
}

} // namespace sorvane
