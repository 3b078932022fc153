#pragma once

// Sources and openers that the scanner tests put in place of real files.
#include "harvest/FileScanner.h"

#include <QByteArray>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace sorvane::test {

// Hands out bytes in reads of a fixed size (or of random sizes up to it, or of given sizes in
// turn), and fails with a read error once failAfter bytes have been handed out.
class MemorySource : public FileSource {
public:
    explicit MemorySource(QByteArray bytes, qint64 readSize = 4096, qint64 failAfter = -1, quint32 seed = 0)
        : m_bytes(std::move(bytes)), m_readSize(readSize), m_failAfter(failAfter), m_random(seed)
    {
    }

    qint64 size() const override { return m_bytes.size(); }

    qint64 read(char* data, qint64 maxSize) override
    {
        if (m_failAfter >= 0 && m_position >= m_failAfter)
            return -1;
        qint64 count = std::min({maxSize, m_readSize, qint64(m_bytes.size()) - m_position});
        if (m_randomSizes && count > 1)
            count = 1 + m_random.bounded(count);
        if (!m_readSizes.isEmpty() && count > 0)
            count = std::min(count, m_readSizes[m_reads++ % m_readSizes.size()]);
        if (m_failAfter >= 0)
            count = std::min(count, m_failAfter - m_position);
        std::copy_n(m_bytes.constData() + m_position, count, data);
        m_position += count;
        return count;
    }

    void useRandomSizes() { m_randomSizes = true; }
    // Each read takes the next size of the list (each at least 1), starting again after the last.
    void useReadSizes(const QList<qint64>& sizes) { m_readSizes = sizes; }

private:
    QByteArray m_bytes;
    qint64 m_readSize;
    qint64 m_failAfter;
    qint64 m_position = 0;
    bool m_randomSizes = false;
    QList<qint64> m_readSizes;
    qsizetype m_reads = 0;
    QRandomGenerator m_random;
};

// Opens in-memory files by path; unknown paths fail to open.
class MemoryOpener : public FileOpener {
public:
    struct File {
        QByteArray bytes;
        qint64 failAfter = -1;
    };

    void add(const QString& path, const QByteArray& bytes, qint64 failAfter = -1)
    {
        m_files[path] = {bytes, failAfter};
    }

    std::unique_ptr<FileSource> open(const QString& path) override
    {
        const auto it = m_files.constFind(path);
        if (it == m_files.constEnd())
            return nullptr;
        return std::make_unique<MemorySource>(it->bytes, 4096, it->failAfter);
    }

private:
    QHash<QString, File> m_files;
};

} // namespace sorvane::test
