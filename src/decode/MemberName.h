#pragma once

#include <QByteArrayView>
#include <QString>

namespace sorvane {

// The name of a nested member as a report shows it, from the bytes a container stores: UTF-8
// where they are valid UTF-8, else Latin-1, with control characters (a line break in a hostile
// name) shown as "?" so that a report stays one line.
QString memberName(QByteArrayView stored);

} // namespace sorvane
