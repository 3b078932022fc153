#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sorvane {

// The lines joined into one text, each followed by CR LF, the last one too.
QByteArray joinLines(const QByteArrayList& lines);
QString joinLines(const QStringList& lines);

// Writes the lines, each followed by CR LF, to a file the user chose: created, or emptied first if
// it exists (see saveToTarget for how each kind of file is written; an earlier regular file of ours
// stays whole when the write fails). Returns an empty string on success, else the message to show:
// "Cannot create file <full name>" when the file cannot be created, "Stream write error" when
// writing fails.
QString writeLines(const QString& fileName, const QByteArrayList& lines);
QString writeText(const QString& fileName, const QByteArray& text);

// Writes the lines to a new file under the first of candidate(0), candidate(1), ... that is free
// when it is claimed; an existing file is never replaced (see writeNewFile). Same messages.
QString writeNewLines(const std::function<QString(int)>& candidate, const QByteArrayList& lines,
                      QString* fileName = nullptr);

} // namespace sorvane
