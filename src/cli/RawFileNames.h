#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace sorvane::cli {

// File names on Linux are bytes, and a name that is not valid UTF-8 does not survive the trip
// into a QString and back. Such a name is opened once as a path handle, and the scan uses the
// handle's /proc/self/fd/N name instead, which does survive; the original bytes are put back
// wherever a name is printed. Names that a folder walk finds keep their bytes as escapes
// (decodeFileName), which encode() turns back as well.
class RawFileNames {
public:
    RawFileNames() = default;
    ~RawFileNames();
    RawFileNames(const RawFileNames&) = delete;
    RawFileNames& operator=(const RawFileNames&) = delete;

    // The program's arguments as QStrings, with an alias for every argument that names an existing
    // file or directory by bytes that are not valid UTF-8.
    QStringList decodeArguments(int argc, char* argv[]);
    // The text's bytes, with every alias replaced by the name it stands for.
    QByteArray encode(const QString& text) const;

private:
    QString alias(const QByteArray& name);

    QList<std::pair<QByteArray, QByteArray>> m_aliases; // alias, original name; longest alias first
    QList<int> m_handles;
};

} // namespace sorvane::cli
