#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace sorvane {

// A framed group of radio items chosen by index: index -1 means no item is selected.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    // An index above the last item selects the last item; a negative index selects none.
    void setItemIndex(int index);
    int count() const;

signals:
    // The user clicked an item.
    void itemClicked(int index);

private:
    QButtonGroup* m_buttons;
};

} // namespace sorvane
