/*
 * Implements the Dialogs seams. Each call first tries a process-wide queue of test answers for its
 * kind of window, and shows a real modal window only when that queue is empty. Each answer taken
 * from a queue appends what was asked to one shared asked() list, in call order across all kinds.
 * The whole state lives in one function-local static and is reset by clearTestState. The file also
 * turns the program's bar-separated filter strings into Qt name filters.
 */
#include "controls/Dialogs.h"

#include "controls/FileDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <deque>

namespace sorvane {

namespace {

// One queue per kind of window. Notices carry no answer, so they are only counted.
struct QueuedAnswers {
    std::deque<Dialogs::Answer> answers;
    std::deque<QString> inputs;
    std::deque<QStringList> openFiles;
    std::deque<QString> saveFiles;
    int notices = 0;
    QStringList asked;
};

QueuedAnswers& queued()
{
    static QueuedAnswers state;
    return state;
}

// On an empty queue it leaves answer untouched and returns false. Otherwise it pops the front
// answer and records the question.
template <typename T> bool takeQueued(std::deque<T>& queue, T& answer, const QString& question)
{
    if (queue.empty())
        return false;
    answer = queue.front();
    queue.pop_front();
    queued().asked.append(question);
    return true;
}

Dialogs::Answer showConfirmBox(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // Anything but a click on Yes, Escape included, counts as No.
    return box.clickedButton() == yes ? Dialogs::Answer::Yes : Dialogs::Answer::No;
}

void showNoticeBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Email Sorvane Pro"), text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

QString showInputBox(QWidget* parent, const QString& title, const QString& prompt)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(prompt, &dialog));
    auto* field = new QLineEdit(&dialog);
    field->setMaxLength(255);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel, or closing the dialog, returns a default-constructed and so null QString.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString text = field->text();
    return text.isNull() ? QStringLiteral("") : text; // OK on an empty field is not Cancel
}

QString filterPatterns(const QString& pattern)
{
    QStringList patterns;
    // Pieces are trimmed, and "*.*" widens to "*". "*.TXT; *.*;" becomes "*.TXT *", because the
    // empty piece after the last semicolon is skipped.
    for (QString one : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        one = one.trimmed();
        if (one == QLatin1String("*.*"))
            one = QStringLiteral("*");
        if (!one.isEmpty())
            patterns.append(one);
    }
    return patterns.join(QLatin1Char(' '));
}

QString filterDescription(QString description)
{
    // "Text files (*.TXT)" already names its patterns; Qt reads them from the last brackets.
    description = description.trimmed();
    // Only brackets that close the text are cut: "Text files (*.TXT)" becomes "Text files", and a
    // bare "(*.TXT)" becomes empty.
    if (description.endsWith(QLatin1Char(')'))) {
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            description = description.left(open).trimmed();
    }
    return description;
}

} // namespace

Dialogs::Answer Dialogs::confirm(QWidget* parent, const QString& question)
{
    Answer answer = Answer::No;
    if (takeQueued(queued().answers, answer, question))
        return answer;
    return showConfirmBox(parent, question);
}

void Dialogs::notice(QWidget* parent, const QString& text)
{
    // A pending notice count swallows this notice and still records its text in asked().
    if (queued().notices > 0) {
        --queued().notices;
        queued().asked.append(text);
        return;
    }
    showNoticeBox(parent, text);
}

QString Dialogs::input(QWidget* parent, const QString& title, const QString& prompt)
{
    QString answer;
    if (takeQueued(queued().inputs, answer, prompt))
        return answer;
    return showInputBox(parent, title, prompt);
}

QStringList Dialogs::openFiles(QWidget* parent, const FileRequest& request)
{
    QStringList answer;
    // A queued empty list is taken like any other answer and so acts as Cancel.
    if (takeQueued(queued().openFiles, answer, request.title))
        return answer;
    OpenFileDialog dialog(parent, request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString Dialogs::saveFile(QWidget* parent, const FileRequest& request)
{
    QString answer;
    if (takeQueued(queued().saveFiles, answer, request.title))
        return answer;
    SaveFileDialog dialog(parent, request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    // Only the first selected name is returned; an empty selection gives a null string.
    return files.isEmpty() ? QString() : files.first();
}

QStringList Dialogs::nameFilters(const QString& filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    // "Text files (*.TXT)|*.TXT|" splits into the description, the pattern and an empty tail;
    // dropping the tail leaves one pair, which becomes "Text files (*.TXT)".
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // the trailing bar
    QStringList filters;
    // A description left without a pattern is dropped, and a pair whose patterns are all empty is
    // skipped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = filterPatterns(parts.at(i + 1));
        if (patterns.isEmpty())
            continue;
        QString description = filterDescription(parts.at(i));
        // With no description the patterns name themselves: "|*.log|" becomes "*.log (*.log)".
        if (description.isEmpty())
            description = patterns;
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return filters;
}

void Dialogs::setNextAnswer(Answer answer)
{
    queued().answers.push_back(answer);
}

void Dialogs::setNextInput(const QString& text)
{
    queued().inputs.push_back(text);
}

void Dialogs::setNextOpenFiles(const QStringList& files)
{
    queued().openFiles.push_back(files);
}

void Dialogs::setNextSaveFile(const QString& file)
{
    queued().saveFiles.push_back(file);
}

void Dialogs::setNextNotice()
{
    ++queued().notices;
}

QStringList Dialogs::asked()
{
    return queued().asked;
}

void Dialogs::clearTestState()
{
    // Replaces every queue, the notice count and the asked list at once.
    queued() = QueuedAnswers();
}

bool Dialogs::hasPendingAnswers()
{
    const QueuedAnswers& q = queued();
    // Notices count as pending as well, so a queued notice that nothing took also fails this
    // check.
    return !q.answers.empty() || !q.inputs.empty() || !q.openFiles.empty() || !q.saveFiles.empty() || q.notices > 0;
}

} // namespace sorvane
