#include "cli/StartList.h"

#include "harvest/Recognizer.h"

#include <QFile>
#include <QFileInfo>

namespace sorvane::cli {

qsizetype StartList::addLines(QByteArrayView text, AddressSet& set, const Reject& reject)
{
    qsizetype added = 0;
    qsizetype lineNumber = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (!Recognizer::checkstring(line)) {
            if (reject)
                reject(lineNumber, line);
            continue;
        }
        if (set.insert(line))
            ++added;
    }
    return added;
}

bool StartList::readFile(const QString& fileName, QByteArray* text, QString* error)
{
    QFile file(fileName);
    if (QFileInfo(fileName).isDir()) {
        *error = QStringLiteral("cannot read the address list \"%1\": it is a directory").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the address list \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    *text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read the address list \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace sorvane::cli
