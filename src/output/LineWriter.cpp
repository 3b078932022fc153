#include "output/LineWriter.h"

#include <QFileInfo>
#include <QSaveFile>

namespace sorvane {

QByteArray joinLines(const QByteArrayList& lines)
{
    qsizetype total = 0;
    for (const QByteArray& line : lines)
        total += line.size() + 2;
    QByteArray text;
    text.reserve(total);
    for (const QByteArray& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

QString joinLines(const QStringList& lines)
{
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    QString text;
    text.reserve(total);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1StringView("\r\n");
    }
    return text;
}

QString writeText(const QString& fileName, const QByteArray& text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot create file %1").arg(QFileInfo(fileName).absoluteFilePath());
    // QSaveFile buffers: a short write (disk full, file size limit) only shows at the flush, and
    // commit() alone would still put the truncated file in place of the earlier one.
    if (file.write(text) != text.size() || !file.flush() || !file.commit()) {
        file.cancelWriting();
        return QStringLiteral("Stream write error");
    }
    return {};
}

QString writeLines(const QString& fileName, const QByteArrayList& lines)
{
    return writeText(fileName, joinLines(lines));
}

} // namespace sorvane
