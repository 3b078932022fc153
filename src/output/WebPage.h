#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

namespace sorvane {

// The eight lines that open every exported web page, up to and including "<body>".
QByteArrayList webPageHead();

// The two lines that close it: "</body>" and "</html>".
QByteArrayList webPageTail();

// The mail link line of one address: <a href="mailto:A">A</a><br>. The address stands twice;
// the characters & < > and " are written as HTML entities so that a token can never break out of
// the attribute or the element. Harvested addresses hold none of them and stay byte for byte.
QByteArray webPageLink(QByteArrayView address);

// The whole page for a list of addresses: head, one link line each, tail.
QByteArrayList webPageLines(const QByteArrayList& addresses);

} // namespace sorvane
