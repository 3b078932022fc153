#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace sorvane {

// The small modal window of Help > About: the application title in bold, a version line and "&OK".
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* versionLabel() const { return version_; }
    QPushButton* okButton() const { return ok_; }

private:
    QLabel* title_;
    QLabel* version_;
    QPushButton* ok_;
};

// Creates the About box, shows it modally until it is closed, then discards it.
int showAboutBox(QWidget* parent);

} // namespace sorvane
