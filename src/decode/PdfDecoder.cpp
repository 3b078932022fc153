#include "decode/PdfDecoder.h"

#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"
#include "decode/PlainTextDecoder.h"
#include "decode/Spool.h"
#include "decode/TextPiece.h"

#include <poppler-qt6.h>

#include <QIODevice>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <mutex>

namespace sorvane {

namespace {

// Where the header may start: viewers accept it anywhere in the first kilobyte.
constexpr qsizetype kHeaderReach = 1024;

bool isPdf(QByteArrayView head)
{
    return head.first(std::min(head.size(), kHeaderReach)).indexOf("%PDF-") >= 0;
}

// Poppler's messages about the document being read, gathered by the thread that reads it.
thread_local QStringList* t_messages = nullptr;

void gatherMessage(const QString& message, const QVariant&)
{
    if (t_messages && t_messages->size() < 1000)
        t_messages->append(message);
}

class GatheredMessages {
public:
    GatheredMessages()
    {
        static std::once_flag installed;
        std::call_once(installed, [] { Poppler::setDebugErrorFunction(gatherMessage, QVariant()); });
        t_messages = &m_messages;
    }
    ~GatheredMessages() { t_messages = nullptr; }
    GatheredMessages(const GatheredMessages&) = delete;
    GatheredMessages& operator=(const GatheredMessages&) = delete;

    // Whether a message tells of damage to the document's structure.
    bool structuralDamage() const
    {
        return std::any_of(m_messages.begin(), m_messages.end(), [](const QString& message) {
            return message.contains(QLatin1String("xref"), Qt::CaseInsensitive) ||
                   message.contains(QLatin1String("damaged"), Qt::CaseInsensitive) ||
                   message.contains(QLatin1String("trailer"), Qt::CaseInsensitive);
        });
    }

private:
    QStringList m_messages;
};

// Where the document's last line "startxref" says its cross-reference table starts must be a
// table ("xref") or a cross-reference stream ("12 0 obj"). Poppler quietly rebuilds a table it
// does not find there; this tells of it.
bool crossReferenceFound(const Spool& spool)
{
    constexpr qint64 kTailSize = 1024;
    const qint64 size = spool.end() - spool.start();
    QByteArray tail(std::min(size, kTailSize), Qt::Uninitialized);
    if (spool.readAt(spool.end() - tail.size(), tail.data(), tail.size()) != tail.size())
        return false;
    const qsizetype keyword = tail.lastIndexOf("startxref");
    if (keyword < 0)
        return false;
    bool isNumber = false;
    const qint64 offset = tail.mid(keyword + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&isNumber);
    if (!isNumber || offset < 0 || offset >= size)
        return false;
    QByteArray start(32, Qt::Uninitialized);
    start.truncate(std::max<qint64>(0, spool.readAt(spool.start() + offset, start.data(), start.size())));
    static const QRegularExpression table(QStringLiteral("^\\s*(xref|\\d+\\s+\\d+\\s+obj)"));
    return table.match(QString::fromLatin1(start)).hasMatch();
}

// A spool as a random-access device, for Poppler to read without a copy.
class SpoolDevice final : public QIODevice {
public:
    explicit SpoolDevice(const Spool& spool) : m_spool(spool) {}
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_spool.end() - m_spool.start(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        return m_spool.readAt(m_spool.start() + pos(), data, maxSize);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const Spool& m_spool;
};

void readPage(const Poppler::Page& page, DecodeContext& context)
{
    emitPiece(context, page.text(QRectF()));
    for (const std::unique_ptr<Poppler::Link>& link : page.links()) {
        if (link->linkType() == Poppler::Link::Browse)
            emitPiece(context, static_cast<const Poppler::LinkBrowse&>(*link).url());
    }
    for (const std::unique_ptr<Poppler::Annotation>& annotation : page.annotations())
        emitPiece(context, annotation->contents());
}

void readDocument(const Poppler::Document& document, DecodeContext& context)
{
    const int pages = document.numPages();
    for (int i = 0; i < pages && !context.exhausted(); ++i) {
        if (const std::unique_ptr<Poppler::Page> page = document.page(i))
            readPage(*page, context);
        else
            context.report(QStringLiteral("damaged PDF: page %1 is unreadable").arg(i + 1));
    }
    for (const QString& key : document.infoKeys())
        emitPiece(context, document.info(key));
}

void decodePdf(ByteStream& stream, DecodeContext& context)
{
    Spool spool;
    // A document cut short (a damaged archive member) is still read as far as Poppler can.
    const SpoolEnd end = spoolStream(stream, spool);
    if (end == SpoolEnd::NoRoom)
        context.report(QStringLiteral("PDF not read: no room for a temporary copy"));
    if (end == SpoolEnd::NoRoom || context.exhausted())
        return;
    GatheredMessages messages;
    SpoolDevice device(spool);
    device.open(QIODevice::ReadOnly);
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&device);
    if (!document || document->isLocked()) {
        context.report(document ? QStringLiteral("encrypted PDF: not read") : QStringLiteral("unreadable PDF"));
        SpoolStream whole(spool);
        decodePlainText(whole, context);
        return;
    }
    readDocument(*document, context);
    if (messages.structuralDamage() || !crossReferenceFound(spool))
        context.report(QStringLiteral("damaged PDF: broken cross-reference table, read as Poppler rebuilt it"));
}

} // namespace

Decoder pdfDecoder()
{
    return {QLatin1StringView("pdf"), isPdf, decodePdf};
}

} // namespace sorvane
