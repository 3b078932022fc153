#include "output/LineWriter.h"

#include "output/NewFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace sorvane {

namespace {

// Each line followed by CR LF, built in one allocation.
template <typename Text, typename Lines> Text joined(const Lines& lines, const Text& lineEnd)
{
    qsizetype total = 0;
    for (const Text& line : lines)
        total += line.size() + lineEnd.size();
    Text text;
    text.reserve(total);
    for (const Text& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

} // namespace

QByteArray joinLines(const QByteArrayList& lines)
{
    return joined(lines, QByteArray("\r\n"));
}

QString joinLines(const QStringList& lines)
{
    return joined(lines, QStringLiteral("\r\n"));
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

QString writeNewLines(const std::function<QString(int)>& candidate, const QByteArrayList& lines, QString* fileName)
{
    return writeNewFile(joinLines(lines), candidate, fileName);
}

} // namespace sorvane
