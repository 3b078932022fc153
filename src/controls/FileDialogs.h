#pragma once

#include <QFileDialog>

#include "controls/Dialogs.h"

namespace sorvane {

// The program's two file dialogs on Qt's own (non-native) dialog. Both leave the process's
// current directory alone. The checks run when the user accepts: a refused choice is
// explained in a notice box and the dialog stays open.

// Read-only here means: no permission bit grants write to anyone, or this user cannot write it.
bool isReadOnlyFile(const QString& fileName);

// OpenDialog1: several files, each of which must exist, be writable and lie in a folder that
// can be written.
class OpenFileDialog : public QFileDialog {
    Q_OBJECT
public:
    OpenFileDialog(QWidget* parent, const Dialogs::FileRequest& request);

public slots:
    void accept() override;
};

// SaveDialog1: the folder must exist, a read-only file is refused, a new file is only
// created after the user agreed, an existing one only replaced after the user agreed
// (QFileDialog's own question), and the default extension is added to a bare name.
class SaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    SaveFileDialog(QWidget* parent, const Dialogs::FileRequest& request);

public slots:
    void accept() override;
};

} // namespace sorvane
