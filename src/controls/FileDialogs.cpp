/*
 * Builds the open and save dialogs on Qt's non-native QFileDialog, with checks in accept() that
 * run before the dialog closes. A refused choice shows a notice through Dialogs and returns
 * without calling QFileDialog::accept, so the dialog stays open. Those notices and the save
 * dialog's create question can be answered from the Dialogs test queues. applyRequest sets the
 * title, start folder and filters from the FileRequest shared by both dialogs.
 */
#include "controls/FileDialogs.h"

#include <QFileInfo>

namespace sorvane {

namespace {

void applyRequest(QFileDialog& dialog, const Dialogs::FileRequest& request)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(request.title);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    const QStringList filters = Dialogs::nameFilters(request.filter);
    // With no usable filter, Qt's default filtering is kept and nothing is selected.
    if (filters.isEmpty())
        return;
    dialog.setNameFilters(filters);
    // An out-of-range filterIndex falls back to the first filter; index 3 with two filters selects
    // the first.
    const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
    dialog.selectNameFilter(filters.at(index - 1));
}

QString withoutLeadingDot(const QString& extension)
{
    return extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
}

bool refuseReadOnly(QWidget* parent, const QFileInfo& info)
{
    if (!isReadOnlyFile(info.absoluteFilePath()))
        return false;
    Dialogs::notice(
        parent, QStringLiteral("%1\nThis file is read-only.\nUse a different file name.").arg(info.absoluteFilePath()));
    return true;
}

} // namespace

bool isReadOnlyFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return false;
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // A file with mode 0444 counts as read-only even for a user whom isWritable would allow.
    return !(info.permissions() & writeBits) || !info.isWritable();
}

OpenFileDialog::OpenFileDialog(QWidget* parent, const Dialogs::FileRequest& request) : QFileDialog(parent)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    applyRequest(*this, request);
}

void OpenFileDialog::accept()
{
    // The checks stop at the first refused file, so one bad file keeps the whole selection from
    // being accepted.
    for (const QString& file : selectedFiles()) {
        const QFileInfo info(file);
        if (info.isDir())
            break; // QFileDialog opens the folder
        if (!info.exists()) {
            Dialogs::notice(
                this,
                QStringLiteral("%1\nFile not found.\nCheck the file name and try again.").arg(info.absoluteFilePath()));
            return;
        }
        if (refuseReadOnly(this, info))
            return;
        // The file's own folder must be writable too, not just the file.
        if (!QFileInfo(info.absolutePath()).isWritable()) {
            Dialogs::notice(this,
                            QStringLiteral("%1\nThis folder is write-protected.\nChoose a file in another folder.")
                                .arg(info.absoluteFilePath()));
            return;
        }
    }
    QFileDialog::accept();
}

SaveFileDialog::SaveFileDialog(QWidget* parent, const Dialogs::FileRequest& request) : QFileDialog(parent)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    applyRequest(*this, request);
    // Qt wants the suffix without its dot, so ".txt" is passed as "txt".
    setDefaultSuffix(withoutLeadingDot(request.defaultExtension));
}

void SaveFileDialog::accept()
{
    const QStringList files = selectedFiles();
    // An empty selection or a folder goes to Qt unchecked, and Qt handles it by itself.
    if (files.isEmpty() || QFileInfo(files.first()).isDir()) {
        QFileDialog::accept();
        return;
    }
    const QFileInfo info(files.first());
    if (!QFileInfo(info.absolutePath()).isDir()) {
        Dialogs::notice(this, QStringLiteral("%1\nThe folder does not exist.\nCheck the folder name and try again.")
                                  .arg(info.absoluteFilePath()));
        return;
    }
    if (info.exists()) {
        if (!refuseReadOnly(this, info))
            QFileDialog::accept(); // asks before replacing
        return;
    }
    const QString question =
        QStringLiteral("%1\nThis file does not exist.\nCreate the file?").arg(info.absoluteFilePath());
    // A name that does not exist yet is accepted only on Yes; a queued answer counts the same as a
    // click.
    if (Dialogs::confirm(this, question) == Dialogs::Answer::Yes)
        QFileDialog::accept();
}

} // namespace sorvane
