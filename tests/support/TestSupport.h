#pragma once

// Shared helpers of the tests.
#include <QByteArray>
#include <QString>

namespace sorvane::test {

// Reads a whole file as bytes (empty when it cannot be read).
QByteArray readAll(const QString& fileName);
// Writes bytes to a file, creating its folder; false on failure.
bool writeAll(const QString& fileName, const QByteArray& bytes);

} // namespace sorvane::test
