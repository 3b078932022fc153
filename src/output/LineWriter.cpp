/*
 * Joins lines with CR LF after each one and hands the text to the chosen-target save or to the
 * new-file writer.
 */
#include "output/LineWriter.h"

#include "output/NewFile.h"
#include "output/TargetWriter.h"

namespace sorvane {

namespace {

// Each line followed by CR LF, built in one allocation.
template <typename Text, typename Lines> Text joined(const Lines& lines, const Text& lineEnd)
{
    // The size is summed first so the text is allocated once. Example: ["ab", "c"] gives 2+2+1+2 =
    // 7 bytes, "ab\r\nc\r\n". An empty list gives an empty text.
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
    return saveToTarget(fileName, text);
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
