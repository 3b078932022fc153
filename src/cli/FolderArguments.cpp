/*
 * Replaces each scan list entry with entries for the files the folder walk reports under its path,
 * each carrying the original entry's marker. Files whose names hold a status text are reported on
 * err and left out.
 */
#include "cli/FolderArguments.h"

#include "cli/CliHooks.h"
#include "cli/CliOptions.h"
#include "harvest/FileScanner.h"
#include "output/FileNames.h"

namespace sorvane::cli {

bool expandFolders(QStringList& fileList, const WalkFilter& filter, std::FILE* err)
{
    const FolderWalk walk(filter);
    QStringList expanded;
    bool allTaken = true;
    for (const QString& entry : std::as_const(fileList)) {
        // The entry's last kAddMarker.size() characters are taken as its marker and appended to
        // every path the walk reports.
        const QString marker = entry.right(kAddMarker.size());
        walk.walk(getfilenametoscan(entry), [&](const QString& path, FolderWalk::Found) {
            if (!isFinishedEntry(path)) {
                expanded.append(path + marker);
                return;
            }
            printLine(err, "sorvane-scan: " + statusTextInNameMessage(encodeFileName(path)));
            allTaken = false;
        });
    }
    fileList = std::move(expanded);
    return allTaken;
}

} // namespace sorvane::cli
