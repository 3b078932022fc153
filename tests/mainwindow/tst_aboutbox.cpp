/*
 * Checks the About box two ways. Built directly, its title, bold title font, version text, OK
 * caption and modality are read through its accessors. Shown through showAboutBox on a visible
 * owner, a zero-delay timer inspects the active modal widget and clicks OK while the dialog's own
 * event loop runs. A second timer closes any modal widget still open after five seconds, so a box
 * that never reacts fails the test instead of hanging it.
 */
#include "mainwindow/AboutBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace sorvane;

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void content();
    void modalUntilOk();
};

void TestAboutBox::content()
{
    TAboutBox box;
    QCOMPARE(box.titleLabel()->text(), QStringLiteral("Email Sorvane Pro"));
    QVERIFY(box.titleLabel()->font().bold());
    QCOMPARE(box.versionLabel()->text(), QStringLiteral("Version ") + QStringLiteral(SORVANE_VERSION));
    // SORVANE_VERSION comes from the build; this only requires it to contain a dot, as a dotted
    // version such as 1.2 does.
    QVERIFY(QStringLiteral(SORVANE_VERSION).contains(QLatin1Char('.')));
    QCOMPARE(box.okButton()->text(), QStringLiteral("&OK"));
    QVERIFY(box.isModal());
}

void TestAboutBox::modalUntilOk()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    bool sawBox = false;
    bool wasModal = false;
    QString title;
    // Fires only after showAboutBox has entered the dialog's event loop, when the box is the
    // active modal widget; the flags record what it saw, since a QVERIFY inside the lambda would
    // only leave the lambda.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        sawBox = true;
        wasModal = box->isVisible() && box->isModal();
        title = box->titleLabel()->text();
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
    });
    // Fails safe: closes anything still open so that a fault cannot hang the test.
    QTimer::singleShot(5000, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });

    const int result = showAboutBox(&owner);
    QVERIFY(sawBox);
    QVERIFY(wasModal);
    QCOMPARE(title, QStringLiteral("Email Sorvane Pro"));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(owner.findChildren<TAboutBox*>().size(), 0); // discarded after use
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
