#pragma once

// Hooks that write down every call of a scan run, and the answers of the overflow dialog.
#include "harvest/ScanRun.h"

#include <QRegularExpression>
#include <QStringList>

namespace sorvane::test {

// The markers of file scan list entries.
inline const QString kPlus{kAddMarker};
inline const QString kMinus{kRemoveMarker};

class RecordingHooks : public ScanRunHooks {
public:
    QStringList calls;
    QStringList dialogAnswers; // taken from the front by askOverflowFile; empty text = cancel
    bool recordProgress = false;

    void updateform(bool gaugeShown, qint64 maximum, qint64 position, const QString& message) override
    {
        calls << QStringLiteral("updateform %1 %2 %3 %4").arg(int(gaugeShown)).arg(maximum).arg(position).arg(message);
    }
    void scanningFile(const QString& path) override { calls << QStringLiteral("scanningFile ") + path; }
    void progress(qint64 position) override
    {
        if (recordProgress)
            calls << QStringLiteral("progress %1").arg(position);
    }
    void entryScanned(int index, const QString& entry) override
    {
        calls << QStringLiteral("entryScanned %1 %2").arg(index).arg(entry);
    }
    void overflowCountChanged(int count) override { calls << QStringLiteral("count %1").arg(count); }
    QString askOverflowFile() override
    {
        calls << QStringLiteral("ask");
        return dialogAnswers.isEmpty() ? QString() : dialogAnswers.takeFirst();
    }
    void overflowDialogClosed(bool confirmed) override { calls << QStringLiteral("closed %1").arg(int(confirmed)); }
    void error(const QString& message) override { calls << QStringLiteral("error ") + message; }
    void deepProblem(const QString& path, const QString& member, const QString& what) override
    {
        calls << QStringLiteral("deepProblem %1 | %2 | %3").arg(path, member, what);
    }

    QStringList callsStartingWith(const QString& prefix) const
    {
        return calls.filter(QRegularExpression('^' + QRegularExpression::escape(prefix)));
    }
};

inline QByteArrayList contents(const AddressSet& set)
{
    QByteArrayList list;
    for (qsizetype i = 0; i < set.size(); ++i)
        list.append(set.at(i).toByteArray());
    return list;
}

// The most memory a set may hold: an allowance for the first storage chunk and the smallest
// arrays, and a few times what its entries take themselves (16 bytes each and the string).
inline std::size_t memoryAllowance(const AddressSet& set)
{
    std::size_t bytes = 0;
    for (qsizetype i = 0; i < set.size(); ++i)
        bytes += 16 + static_cast<std::size_t>(set.at(i).size());
    return 256 * 1024 + 8 * bytes;
}

// A distinct address for every (series, n), numbers written in letters (digits are no address
// characters unless the numbers switch is on).
inline QByteArray numberedAddress(int series, int n)
{
    const auto letters = [](int value) {
        QByteArray text;
        do {
            text += static_cast<char>('a' + value % 26);
            value /= 26;
        } while (value > 0);
        return text;
    };
    return "user" + letters(n) + ".s" + letters(series) + "@example.org";
}

} // namespace sorvane::test
