#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace sorvane {

// Which names a folder walk takes. Patterns are matched against the name alone (never the path),
// as fnmatch(3) matches them: "*", "?", "[...]", letter case counts, a leading "." is an ordinary
// character.
struct WalkFilter {
    QStringList include; // when any are given, a file is taken only when its name matches one
    QStringList exclude; // a file or a folder whose name matches one is passed over, with all below it
};

// Opens the folders a walk reads. Tests put one in place that refuses some folders, since
// permission bits do not stop the super-user.
class FolderOpener {
public:
    virtual ~FolderOpener() = default;
    // A descriptor of the folder name, relative to the open folder parent (or to the current
    // directory for AT_FDCWD); -1 with errno set when it cannot be opened. A symbolic link as the
    // last part of name is followed only when followLink is true.
    virtual int openFolder(int parent, const char* name, bool followLink) = 0;
};
FolderOpener& defaultFolderOpener();

// Lists every regular file below a folder, for a scan list. Within each folder the names are
// taken in byte order and a subfolder is walked where its name falls, so that two walks of the
// same tree give the same list. Symbolic links to files are files; links to folders are not
// followed, so a walk cannot loop (a folder met again through a bind mount is passed over too).
// FIFOs, sockets, devices and links that lead nowhere are passed over.
//
// A folder that cannot be opened or read, and a name whose type cannot be found out, is handed
// on as Unreadable, under its own path, and the walk goes on with the next name. A scan of that
// path fails as any unreadable file does: the file opener refuses anything but a regular file.
// A file that cannot be read is handed on as a File like any other; the scan finds out.
//
// Paths are the root followed by the names below it, joined with "/"; names that are not valid
// UTF-8 are kept whole (decodeFileName). The walk holds at most maxOpenFolders folders open;
// below that depth it opens folders again by path when it comes back to them.
class FolderWalk {
public:
    enum class Found { File, Unreadable };
    using Visit = std::function<void(const QString& path, Found found)>;

    static constexpr int kMaxOpenFolders = 64;

    explicit FolderWalk(const WalkFilter& filter = {}, FolderOpener& opener = defaultFolderOpener(),
                        int maxOpenFolders = kMaxOpenFolders);

    // Calls visit for every file below root, in walk order. A root that is not a folder (a file,
    // a link to a file, a name that does not exist) is handed on itself, unfiltered, as a File;
    // a root folder that cannot be opened as Unreadable. A link named as the root is followed.
    void walk(const QString& root, const Visit& visit) const;
    // The paths walk() hands on, in order.
    QStringList paths(const QString& root) const;

private:
    WalkFilter m_filter;
    FolderOpener& m_opener;
    int m_maxOpenFolders;
};

} // namespace sorvane
