#pragma once

#include <QFileInfo>
#include <QString>

namespace sorvane {

// The two messages of a failed file write, as the save and overflow commands show them.
inline QString cannotCreateMessage(const QString& fileName)
{
    return QStringLiteral("Cannot create file %1").arg(QFileInfo(fileName).absoluteFilePath());
}

inline QString streamWriteErrorMessage()
{
    return QStringLiteral("Stream write error");
}

} // namespace sorvane
