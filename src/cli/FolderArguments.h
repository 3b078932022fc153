#pragma once

#include "harvest/FolderWalk.h"

#include <QStringList>

#include <cstdio>

namespace sorvane::cli {

// -r: every entry of fileList is replaced by the entries of the files below its path, in walk
// order, each with the entry's own marker; an entry whose path is not a folder stays as it is.
// A file whose name holds a status text would be dropped unseen by the scan run, so it is left
// out and reported on err. False when a file was left out.
bool expandFolders(QStringList& fileList, const WalkFilter& filter, std::FILE* err);

} // namespace sorvane::cli
