#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace sorvane {

// One topic of a help file.
struct HelpTopic {
    QString id;
    int context = 0;
    QString title;
    QString book;
    QStringList keywords;
    QString body; // HTML
};

// A help file in the program's own text format, described at the top of share/help/Sorvane.hlp:
// "@title" names the file, each "@topic <id> <context>" line opens a topic, followed by its
// "title:", "book:" and "keywords:" header lines, a blank line and an HTML body.
class HelpFile {
public:
    // Reads and parses a file; on failure error() tells why and the file holds no topics.
    bool load(const QString& path);
    bool parse(const QString& text);

    QString error() const { return error_; }
    QString title() const { return title_; }
    const QList<HelpTopic>& topics() const { return topics_; }
    const HelpTopic* byId(const QString& id) const;
    const HelpTopic* byContext(int context) const;

    // Ids of the topics whose title or text holds every word of the query, ignoring case.
    QStringList search(const QString& query) const;
    // Every (keyword, topic id) pair, sorted by keyword ignoring case.
    QList<QPair<QString, QString>> index() const;

private:
    bool fail(int lineNumber, const QString& why);

    QString title_;
    QList<HelpTopic> topics_;
    QString error_;
};

} // namespace sorvane
