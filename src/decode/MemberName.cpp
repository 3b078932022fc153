#include "decode/MemberName.h"

#include <QStringDecoder>

namespace sorvane {

QString memberName(QByteArrayView stored)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(stored);
    if (utf8.hasError())
        name = QString::fromLatin1(stored);
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return name;
}

} // namespace sorvane
