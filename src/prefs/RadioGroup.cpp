/*
 * Wraps a QButtonGroup in a group box and gives each radio button its list position as its id. So
 * ids run from 0 to count-1, and the checked id is the selected index, or -1 when none is checked.
 * Only user clicks reach itemClicked.
 */
#include "prefs/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sorvane {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An empty group ignores every index.
    if (count() == 0)
        return;
    if (index < 0) {
        // An exclusive group never lets its last checked item go.
        m_buttons->setExclusive(false);
        if (QAbstractButton* checked = m_buttons->checkedButton())
            checked->setChecked(false);
        m_buttons->setExclusive(true);
        return;
    }
    // Clamps high: with four items, index 9 checks item 3.
    m_buttons->button(qMin(index, count() - 1))->setChecked(true);
}

int RadioGroup::count() const
{
    return static_cast<int>(m_buttons->buttons().size());
}

} // namespace sorvane
