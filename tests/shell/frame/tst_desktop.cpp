// The desktop file, the single-instance rule, and scripts saved back in their own encoding.
#include "shell_fixture.h"

#include "shell/desktop_file.h"
#include "shell/error_window.h"
#include "shell/script_window.h"
#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

using namespace shell_testing;

namespace {

// Checks what the frame leaves on the disk and reads back: a desktop saved and restored, broken or
// missing desktop files, and scripts written in the encoding they were opened with. One test
// instead passes file names between two SingleInstance objects within the process. The window
// tests each build a FrameFixture, so scratch directory, recorded boxes and windows start fresh.
// readAll gives an empty array when the file does not open, so a comparison with expected bytes
// then fails.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void theDesktopComesBackAsItWasSaved();
    void desktopFileProblemsAreReported();
    void aPlaceThatNoLongerFitsIsMovedIntoTheFrame();
    void aSecondStartHandsItsFilesToTheFirst();
    void aScriptIsSavedInTheEncodingItCameIn();
    void aCharacterShiftJisCannotHoldIsReportedAndNothingIsWritten();
};

void DesktopTest::theDesktopComesBackAsItWasSaved()
{
    FrameFixture f;
    // The unfinished assignment makes a.ray fail when run, which gives the desktop its third
    // window, the error list.
    shell::VanteloWindow *a = f.openScript(QStringLiteral("a.ray"), "x = (\n");
    shell::VanteloWindow *b = f.openScript(QStringLiteral("b.ray"), "Begin \"b\"\n");
    a->setGeometry(10, 20, 300, 200);
    b->setGeometry(50, 60, 250, 150);
    // Opening b.ray made it the active window, and the command runs the active script.
    f.frame().client()->setActiveSubWindow(a);
    f.frame().CMRayExec(); // a's error list joins the desktop
    QVERIFY(f.waitIdle());
    QVERIFY(f.frame().currentErrorWindow());
    const QString errorText = f.frame().currentErrorWindow()->text();

    struct Child {
        QString kind, title, file;
        QRect geometry;
        bool operator==(const Child &) const = default;
    };
    auto children = [&f] {
        QList<Child> list;
        for (shell::RayFileWindow *window : f.frame().fileWindows())
            list << Child{window->metaObject()->className(), window->windowTitle(), window->fileName(),
                          window->geometry()};
        // The order of fileWindows() is not under test, so both lists are sorted by class and file
        // name before they are compared.
        std::sort(list.begin(), list.end(),
                  [](const Child &x, const Child &y) { return std::tie(x.kind, x.file) < std::tie(y.kind, y.file); });
        return list;
    };
    const QList<Child> saved = children();
    QCOMPARE(saved.size(), 3);
    f.frame().SaveState();
    QVERIFY(f.boxes().texts().isEmpty());
    QVERIFY(QFile::exists(f.path(QStringLiteral("MFILEAPP.D$$"))));

    f.frame().RestoreState();
    QVERIFY(f.boxes().texts().isEmpty());
    QVERIFY(children() == saved);
    // The list still leads to its script.
    shell::RayErrorWindow *errors = nullptr;
    // Looked up afresh, since the restore may replace the windows and pointers taken before it
    // must not be used.
    for (shell::RayFileWindow *window : f.frame().fileWindows())
        if (auto *e = qobject_cast<shell::RayErrorWindow *>(window))
            errors = e;
    QVERIFY(errors);
    QCOMPARE(errors->text(), errorText);
    QVERIFY(errors->script());
    QCOMPARE(errors->script()->editor()->toPlainText(), QStringLiteral("x = (\n"));
}

// A desktop saved in a larger frame comes back inside this one: each window whole and in reach.
void DesktopTest::aPlaceThatNoLongerFitsIsMovedIntoTheFrame()
{
    FrameFixture f;
    shell::VanteloWindow *script = f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    // In the frame of 500 by 380 this place would reach to x 900 and y 600.
    script->setGeometry(300, 200, 600, 400);
    f.frame().SaveState();
    f.frame().resize(500, 380);
    QCoreApplication::processEvents();
    f.frame().RestoreState();
    QVERIFY(f.boxes().texts().isEmpty());
    const QList<shell::RayFileWindow *> windows = f.frame().fileWindows();
    QCOMPARE(windows.size(), 1);
    // The area starts at (0, 0) because window geometry is relative to the viewport; contains()
    // accepts only a window that lies wholly inside.
    const QRect area(QPoint(), f.frame().client()->viewport()->size());
    QVERIFY2(area.contains(windows[0]->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                                   .arg(windows[0]->x())
                                                                   .arg(windows[0]->y())
                                                                   .arg(windows[0]->width())
                                                                   .arg(windows[0]->height())
                                                                   .arg(area.width())
                                                                   .arg(area.height())));
}

void DesktopTest::desktopFileProblemsAreReported()
{
    FrameFixture f;
    f.openScript(QStringLiteral("a.ray"), "Begin \"a\"\n");
    f.frame().RestoreState(); // there is no desktop file yet
    QCOMPARE(f.boxes().boxes().size(), 1);
    QCOMPARE(f.boxes().boxes()[0].caption, QStringLiteral("ディスクエラー"));
    QCOMPARE(f.boxes().boxes()[0].text, QStringLiteral("デスクトップファイルを読込めない"));
    QCOMPARE(f.frame().fileWindows().size(), 1); // the desktop stays as it was

    const struct {
        const char *name;
        QByteArray bytes;
    } broken[] = {
        {"empty", QByteArray()},
        {"not ours", QByteArray("Begin \"a\"\n")},
        {"cut short", QByteArray::fromHex("5644535000000001000000020100")},
        {"absurd count", QByteArray::fromHex("56445350000000017fffffff")},
    };
    // A missing file left the windows alone, but a broken one leaves none: the first case takes
    // a.ray away, and the later ones start from an empty frame.
    for (const auto &file : broken) {
        f.boxes().clear();
        f.write(QStringLiteral("MFILEAPP.D$$"), file.bytes);
        f.frame().RestoreState();
        QCOMPARE(f.boxes().texts(), QStringList{QStringLiteral("デスクトップファイルに誤りがある")});
        QVERIFY2(f.frame().fileWindows().isEmpty(), file.name);
    }

    // A desktop file that cannot be written: a directory stands in its way.
    QFile::remove(f.path(QStringLiteral("MFILEAPP.D$$")));
    // mkdir() fails while the last broken file has this name, so that file was removed first.
    QVERIFY(QDir(f.path(QString())).mkdir(QStringLiteral("MFILEAPP.D$$")));
    f.boxes().clear();
    f.frame().SaveState();
    QCOMPARE(f.boxes().texts(), QStringList{QStringLiteral("デスクトップファイルの書込ができない")});
}

void DesktopTest::aSecondStartHandsItsFilesToTheFirst()
{
    // The process id keeps two test runs at the same time from meeting under one name.
    const QString name = QStringLiteral("vantelo-test-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(!shell::isListening(name));
    shell::SingleInstance first(name);
    QVERIFY(first.listen());
    QVERIFY(shell::isListening(name));
    // Attached before the hand-over so that the signal cannot be missed. The wait below runs the
    // event loop, in which the first instance gets the message.
    QSignalSpy activated(&first, &shell::SingleInstance::activated);

    shell::SingleInstance second(name);
    QVERIFY(second.handOver({QStringLiteral("/tmp/a.ray"), QStringLiteral("b ray.ray")}));
    QVERIFY(activated.wait(5000));
    const QStringList files = activated.front().front().toStringList();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files[0], QStringLiteral("/tmp/a.ray"));
    // A relative name goes over as an absolute path, since the first instance may have another
    // current directory; the space shows that a name is not split.
    QCOMPARE(files[1], QDir::current().absoluteFilePath(QStringLiteral("b ray.ray")));

    // Nobody listens under another name: the start goes on.
    QVERIFY(!shell::SingleInstance(name + QStringLiteral("-other")).handOver({}, 200));
}

void DesktopTest::aScriptIsSavedInTheEncodingItCameIn()
{
    FrameFixture f;
    // "# 球" in Shift-JIS, with CR LF line ends.
    const QByteArray sjis = QByteArray("# \x8B\x85\r\nBegin \"a\"\r\n");
    shell::VanteloWindow *window = f.openScript(QStringLiteral("sjis.ray"), sjis);
    QCOMPARE(window->editor()->toPlainText(), QStringLiteral("# 球\nBegin \"a\"\n"));
    QCOMPARE(window->format().encoding, shell::TextEncoding::Cp932);
    // Saved without an edit, the file must come out byte for byte, 8B 85 and CR LF included.
    QVERIFY(window->save());
    QCOMPARE(readAll(window->fileName()), sjis);

    const QByteArray utf8 = QStringLiteral("# 球\n").toUtf8();
    shell::VanteloWindow *other = f.openScript(QStringLiteral("utf8.ray"), utf8);
    QCOMPARE(other->format().encoding, shell::TextEncoding::Utf8);
    // The text ends in a line feed, so its last line is empty; the appended paragraph starts after
    // it, which gives the blank line in the expected bytes. The new characters exist in CP932 too,
    // yet the file stays UTF-8.
    other->editor()->appendPlainText(QStringLiteral("# ｳｲﾝﾄﾞｳ"));
    QVERIFY(other->isWindowModified());
    QVERIFY(other->save());
    QVERIFY(!other->isWindowModified());
    QCOMPARE(readAll(other->fileName()), QStringLiteral("# 球\n\n# ｳｲﾝﾄﾞｳ").toUtf8());
}

void DesktopTest::aCharacterShiftJisCannotHoldIsReportedAndNothingIsWritten()
{
    FrameFixture f;
    const QByteArray sjis = QByteArray("# \x8B\x85\n");
    shell::VanteloWindow *window = f.openScript(QStringLiteral("sjis.ray"), sjis);
    window->editor()->appendPlainText(QStringLiteral("# \U0001F600"));
    QVERIFY(!window->save());
    QCOMPARE(f.boxes().boxes().size(), 1);
    QVERIFY(f.boxes().boxes()[0].text.startsWith(QStringLiteral("3行目")));
    QCOMPARE(readAll(window->fileName()), sjis);
    // The failed save must not clear the flag, or the edit would pass for saved.
    QVERIFY(window->isWindowModified());
}

QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
