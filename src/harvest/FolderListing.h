#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>

#include <vector>

namespace sorvane {

// Name patterns as fnmatch(3) reads them, in the bytes names are made of.
class NamePatterns {
public:
    explicit NamePatterns(const QStringList& patterns);
    bool isEmpty() const { return m_patterns.isEmpty(); }
    bool matches(const char* name) const;

private:
    QByteArrayList m_patterns;
};

// The names of one open folder that a walk takes, each with what it is, sorted by their bytes.
class FolderListing {
public:
    enum class Kind : unsigned char { File, Folder, Unreadable };
    struct Entry {
        const char* name; // NUL-terminated, valid while the listing lives
        Kind kind;
    };

    // Reads the folder open as fd to its end (the descriptor stays open). The names matching an
    // exclude pattern are dropped, and files not matching an include pattern when there are any.
    // False when reading failed part way: the names read before the failure are kept.
    bool read(int fd, const NamePatterns& include, const NamePatterns& exclude);

    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    Entry at(qsizetype i) const;

private:
    struct Name {
        qsizetype offset;
        Kind kind;
    };
    void add(const char* name, Kind kind);

    QByteArray m_names; // every name followed by a NUL
    std::vector<Name> m_entries;
};

} // namespace sorvane
