/*
 * Checks the toolbar icon set. initTestCase pins the list of ten names and their order and takes
 * away any system icon theme. Each name must give an icon whose normal and disabled pixmaps at 24
 * and 32 pixels are full size, differ, and draw enough opaque pixels, with a disabled form that is
 * grey. No two icons may match at 32 pixels, unknown names give nothing, and the application icon
 * must render.
 */
#include "mainwindow/Icons.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

using namespace sorvane;

class TestToolIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyButton_data();
    void everyButton();
    void iconsDifferFromEachOther();
    void unknownName();
    void applicationIconIsThere();
};

void TestToolIcons::initTestCase()
{
    // Clearing the theme name and search paths leaves no system icon theme to supply images, so
    // the checks below see only what toolIcon itself provides.
    QIcon::setThemeName(QString());
    QIcon::setThemeSearchPaths({});
    QCOMPARE(toolIconNames(),
             QStringList({"Add", "Remove", "Scan", "Clear", "Find", "All", "Invert", "Copy", "None", "Delete"}));
}

void TestToolIcons::everyButton_data()
{
    QTest::addColumn<QString>("name");
    // The rows come from toolIconNames itself, so a name added to that list is tested here without
    // editing this function.
    for (const QString& name : toolIconNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestToolIcons::everyButton()
{
    QFETCH(QString, name);
    const QIcon icon = toolIcon(name);
    QVERIFY(!icon.isNull());
    QVERIFY(!toolIconThemeName(name).isEmpty());
    for (const int size : {24, 32}) {
        const QImage normal = icon.pixmap(size, size, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(size, size, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(size, size));
        QCOMPARE(disabled.size(), QSize(size, size));
        QVERIFY(normal != disabled);
        // Something is drawn, and the disabled look has no colour left in it.
        int opaque = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb d = disabled.pixel(x, y);
                if (qAlpha(normal.pixel(x, y)) > 128)
                    ++opaque;
                // At each pixel the disabled image may be no more opaque than the normal one.
                QVERIFY(qAlpha(d) <= qAlpha(normal.pixel(x, y)));
                // Grey means red, green and blue within 2 of each other: (120,121,122) passes,
                // (120,125,120) fails.
                QVERIFY2(qAbs(qRed(d) - qGreen(d)) <= 2 && qAbs(qGreen(d) - qBlue(d)) <= 2, "coloured pixel");
            }
        }
        QVERIFY(opaque > size * size / 10);
    }
}

void TestToolIcons::iconsDifferFromEachOther()
{
    const QStringList names = toolIconNames();
    for (int i = 0; i < names.size(); ++i) {
        // Starting j after i compares each unordered pair once: 45 pairs for the ten names.
        for (int j = i + 1; j < names.size(); ++j) {
            const QImage a = toolIcon(names[i]).pixmap(32, 32).toImage();
            const QImage b = toolIcon(names[j]).pixmap(32, 32).toImage();
            QVERIFY2(a != b, qPrintable(names[i] + " looks like " + names[j]));
        }
    }
}

void TestToolIcons::unknownName()
{
    QVERIFY(toolIcon(QStringLiteral("Paste")).isNull());
    // Lookup is case sensitive: "add" gives a null icon although "Add" is a known name.
    QVERIFY(toolIcon(QStringLiteral("add")).isNull());
    QVERIFY(toolIconThemeName(QStringLiteral("Paste")).isEmpty());
}

void TestToolIcons::applicationIconIsThere()
{
    const QIcon icon = applicationIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
    QVERIFY(!icon.pixmap(16, 16).toImage().isNull());
}

QTEST_MAIN(TestToolIcons)
#include "tst_toolicons.moc"
