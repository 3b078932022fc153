#pragma once

#include <QObject>

#include <functional>

namespace sorvane {
class TForm4;
}

namespace sorvane::test {

// Acts on the Preferences dialog once it runs modally. If the dialog never comes up within the
// polling time, ran() stays false; a dialog left open by a failed check is cancelled, so that a
// test never waits for a user.
class OnPreferencesDialog : public QObject {
public:
    explicit OnPreferencesDialog(std::function<void(TForm4&)> action);
    bool ran() const { return m_ran; }

private:
    void poll();

    std::function<void(TForm4&)> m_action;
    bool m_ran = false;
    int m_tries = 0;
};

} // namespace sorvane::test
