#pragma once

#include <QDir>
#include <QString>

namespace sorvane {

// The two messages of a failed file write, as the save and overflow commands show them. The name
// is shown absolute: as it is when it is absolute, else against the current folder and clean.
// QFileInfo is not used, as it turns the escapes of names that are not UTF-8 (FileNames.h) into
// U+FFFD when it cleans a name.
inline QString cannotCreateMessage(const QString& fileName)
{
    const QString shown =
        QDir::isAbsolutePath(fileName) ? fileName : QDir::cleanPath(QDir::currentPath() + u'/' + fileName);
    return QStringLiteral("Cannot create file %1").arg(shown);
}

inline QString streamWriteErrorMessage()
{
    return QStringLiteral("Stream write error");
}

} // namespace sorvane
