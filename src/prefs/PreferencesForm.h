#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace sorvane {

class DirectoryPicker;
class RadioGroup;
class UpDownBox;

// The Preferences dialog: three pages ("Open Directory", "Save Directory", "Other Options")
// and the Help, Cancel and Close buttons. It holds no logic beyond the live preview of the
// delimited text setting and its Help button; filling it and taking its state back is the
// command's business. Neither Enter nor Escape closes it.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // What the Help button needs: the folder the help file lies in and how to open its topic.
    void setHelp(const QString& startupDir, std::function<void()> openHelpContext1);

    // Recomputes the preview: quote + "Text" + quote + delimiter, from the two radio groups.
    void RadioGroup1Click();
    // Back to the start-up directory, then the help topic with context number 1.
    void Button2Click();

    QTabWidget* notebook;
    DirectoryPicker* dir1;
    DirectoryPicker* dir2;
    UpDownBox* UpDown1;
    UpDownBox* UpDown2;
    QLabel* Label1;
    QLabel* Label2;
    RadioGroup* RadioGroup1;
    RadioGroup* RadioGroup2;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildOtherOptions();
    QWidget* buildButtons();

    QString m_startupDir;
    std::function<void()> m_openHelp;
};

} // namespace sorvane
