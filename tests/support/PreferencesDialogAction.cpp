/*
 * Polls for the Preferences dialog as the active modal widget: first once the event loop runs,
 * then every 10 ms for up to 500 tries.
 */
#include "PreferencesDialogAction.h"

#include "prefs/PreferencesForm.h"

#include <QApplication>
#include <QTimer>

namespace sorvane::test {

OnPreferencesDialog::OnPreferencesDialog(std::function<void(TForm4&)> action) : m_action(std::move(action))
{
    QTimer::singleShot(0, this, [this] { poll(); });
}

void OnPreferencesDialog::poll()
{
    if (auto* form = qobject_cast<TForm4*>(QApplication::activeModalWidget())) {
        m_ran = true;
        m_action(*form);
        // Cancels a dialog the action left open.
        if (form->isVisible())
            form->reject();
        return;
    }
    if (++m_tries < 500)
        QTimer::singleShot(10, this, [this] { poll(); });
}

} // namespace sorvane::test
