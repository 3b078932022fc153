/*
 * Reads a help file as UTF-8 and parses it line by line into topics, then answers lookups by id or
 * context number, word search and a sorted keyword index over them. parse() keeps a small state:
 * lines before the first @topic may only be @title, comments or blank; after each @topic come
 * header lines up to a blank line, then body lines up to the next @topic. Every parse error goes
 * through fail(), which clears topics and title and records the line number with the reason.
 */
#include "mainwindow/HelpFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>

#include <algorithm>

namespace sorvane {

namespace {

QString plainText(const QString& html)
{
    // Used by search() so that tags and markup in a body do not match query words.
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

} // namespace

bool HelpFile::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        topics_.clear();
        error_ = QStringLiteral("The file could not be opened: %1").arg(file.errorString());
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(file.readAll());
    // A single undecodable byte fails the whole load.
    if (utf8.hasError()) {
        topics_.clear();
        error_ = QStringLiteral("The file is not UTF-8 text.");
        return false;
    }
    return parse(text);
}

bool HelpFile::fail(int lineNumber, const QString& why)
{
    topics_.clear();
    title_.clear();
    error_ = QStringLiteral("Line %1: %2").arg(lineNumber).arg(why);
    return false;
}

bool HelpFile::parse(const QString& text)
{
    // An id is letters, digits and hyphens; at most 9 digits keeps the context below 2^31, so
    // toInt() cannot overflow.
    static const QRegularExpression topicLine(QStringLiteral("^@topic\\s+([A-Za-z0-9-]+)\\s+(\\d{1,9})\\s*$"));
    topics_.clear();
    title_.clear();
    error_.clear();

    const QStringList lines = text.split(QLatin1Char('\n'));
    HelpTopic* topic = nullptr;
    bool inHeader = false;
    QStringList body;
    const auto finishTopic = [&] {
        if (topic != nullptr)
            topic->body = body.join(QLatin1Char('\n')).trimmed();
        body.clear();
    };

    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Drops the carriage return of CRLF line endings.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int number = i + 1;

        if (line.startsWith(QLatin1String("@topic"))) {
            const QRegularExpressionMatch match = topicLine.match(line);
            if (!match.hasMatch())
                return fail(number, QStringLiteral("expected \"@topic <id> <context number>\""));
            // Must run before the append below: the earlier topic pointer may no longer be valid
            // once topics_ grows.
            finishTopic();
            if (byId(match.captured(1)) != nullptr)
                return fail(number, QStringLiteral("the topic id \"%1\" is used twice").arg(match.captured(1)));
            const int context = match.captured(2).toInt();
            // Context 0 is exempt, so any number of topics may have it.
            if (context != 0 && byContext(context) != nullptr)
                return fail(number, QStringLiteral("the context number %1 is used twice").arg(context));
            topics_.append(HelpTopic{match.captured(1), context, {}, {}, {}, {}});
            topic = &topics_.last();
            inHeader = true;
            continue;
        }
        if (topic == nullptr) {
            if (line.startsWith(QLatin1String("@title ")))
                title_ = line.mid(7).trimmed();
            else if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
                return fail(number, QStringLiteral("text before the first topic"));
            continue;
        }
        if (inHeader) {
            if (line.trimmed().isEmpty()) {
                inHeader = false;
            } else if (line.startsWith(QLatin1String("title:"))) {
                topic->title = line.mid(6).trimmed();
            } else if (line.startsWith(QLatin1String("book:"))) {
                topic->book = line.mid(5).trimmed();
            } else if (line.startsWith(QLatin1String("keywords:"))) {
                // "keywords: mail; ; export" gives "mail" and "export": empty and blank pieces are
                // skipped.
                for (const QString& keyword : line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    if (!keyword.trimmed().isEmpty())
                        topic->keywords.append(keyword.trimmed());
                }
            } else {
                return fail(number, QStringLiteral("unknown header line in topic \"%1\"").arg(topic->id));
            }
            continue;
        }
        // Body lines keep inner blank lines and markup; finishTopic trims only the ends of the
        // joined text.
        body.append(line);
    }
    finishTopic();

    // These checks run after the last line, so they report the line count as their line.
    if (topics_.isEmpty())
        return fail(lines.size(), QStringLiteral("the file holds no topic"));
    for (const HelpTopic& t : std::as_const(topics_)) {
        if (t.title.isEmpty())
            return fail(lines.size(), QStringLiteral("the topic \"%1\" has no title").arg(t.id));
    }
    return true;
}

const HelpTopic* HelpFile::byId(const QString& id) const
{
    const auto found = std::find_if(topics_.begin(), topics_.end(), [&](const HelpTopic& t) { return t.id == id; });
    return found != topics_.end() ? &*found : nullptr;
}

const HelpTopic* HelpFile::byContext(int context) const
{
    const auto found =
        std::find_if(topics_.begin(), topics_.end(), [&](const HelpTopic& t) { return t.context == context; });
    return found != topics_.end() ? &*found : nullptr;
}

QStringList HelpFile::search(const QString& query) const
{
    static const QRegularExpression separators(QStringLiteral("\\s+"));
    // A blank or empty query returns no ids.
    const QStringList words = query.split(separators, Qt::SkipEmptyParts);
    QStringList ids;
    if (words.isEmpty())
        return ids;
    for (const HelpTopic& topic : topics_) {
        // Matching is by substring, so "mail" also matches "Mailbox".
        const QString text = topic.title + QLatin1Char(' ') + plainText(topic.body);
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const QString& word) { return text.contains(word, Qt::CaseInsensitive); });
        if (all)
            ids.append(topic.id);
    }
    return ids;
}

QList<QPair<QString, QString>> HelpFile::index() const
{
    QList<QPair<QString, QString>> entries;
    for (const HelpTopic& topic : topics_) {
        for (const QString& keyword : topic.keywords)
            entries.append({keyword, topic.id});
    }
    // stable_sort keeps pairs with equal keywords in file order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

} // namespace sorvane
