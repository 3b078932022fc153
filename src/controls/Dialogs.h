#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace sorvane {

// Every message box, input box and file dialog of the program goes through here, so that tests
// can answer them: a test queues the next answers, and a queued answer is taken instead of
// showing a window. With nothing queued the real, modal window is shown.
class Dialogs {
public:
    enum class Answer { Yes, No };

    // Confirmation box: title "Confirm", question icon, "&Yes" (default) and "&No" (Escape).
    static Answer confirm(QWidget* parent, const QString& question);
    // Notice box: title "Email Sorvane Pro", no icon, one "OK" button.
    static void notice(QWidget* parent, const QString& text);
    // Input box: title, prompt, one empty field of at most 255 characters, OK and Cancel.
    // Cancel gives a null string; OK on an empty field gives an empty, non-null string.
    static QString input(QWidget* parent, const QString& title, const QString& prompt);

    struct FileRequest {
        QString title;
        QString directory;        // initial folder
        QString filter;           // "Text files (*.TXT)|*.TXT|" style, as the program states it
        int filterIndex = 1;      // 1-based, the selected filter
        QString defaultExtension; // ".txt": added to a name typed without one (save only)
    };
    // OpenDialog1: several existing files, read-only files refused. Empty when cancelled.
    static QStringList openFiles(QWidget* parent, const FileRequest& request);
    // SaveDialog1: asks before replacing and before creating, folder must exist, read-only
    // refused, default extension added. Empty when cancelled.
    static QString saveFile(QWidget* parent, const FileRequest& request);

    // The program's "description|pattern|description|pattern|" filter as Qt name filters,
    // one "description (patterns)" per pair. "*.*" becomes "*" so that it also matches names
    // without a dot; ";"-separated patterns become blank-separated.
    static QStringList nameFilters(const QString& filter);

    // Test seams: the next answers, taken in order, one queue per kind of window. Every call
    // that takes a queued answer records what it was asked (question, notice text, input
    // prompt, file dialog title) in asked().
    static void setNextAnswer(Answer answer);
    static void setNextInput(const QString& text);          // a null QString means Cancel
    static void setNextOpenFiles(const QStringList& files); // empty means Cancel
    static void setNextSaveFile(const QString& file);       // empty means Cancel
    // Acknowledges the next notice box without showing it.
    static void setNextNotice();
    static QStringList asked();
    static void clearTestState();
    // True while answers are queued of any kind (tests check it is empty at the end).
    static bool hasPendingAnswers();
};

} // namespace sorvane
