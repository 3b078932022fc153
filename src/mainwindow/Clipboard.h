#pragma once

#include <QString>

namespace sorvane {

// The program's one way onto the system clipboard, as plain text.
class Clipboard {
public:
    // Replaces the clipboard's content with text and reads it back; false when the clipboard
    // could not be set (the caller then shows "Cannot open clipboard").
    static bool setText(const QString& text);

    // Makes the next setText() fail without touching the clipboard (for tests of the caller).
    static void setFailNext(bool fail);
};

} // namespace sorvane
