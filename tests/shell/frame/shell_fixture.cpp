// The shared fixture of the desktop program's tests.
#include "shell_fixture.h"

#include "fotrel/platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QTest>

namespace shell_testing {

namespace {

// Puts the program's frame into a scratch world for one test and takes it down again. Message
// boxes go to one list, shared by BoxRecorder objects and guarded by a lock, because the handler
// is a plain function without an object to store them in. The fixture sets the current directory
// and environment before it creates the frame, and undoes this only after the frame is gone.
QMutex recordLock;
QList<RecordedBox> recorded;

int recordBox(const char *caption, const char *text, unsigned style)
{
    QMutexLocker lock(&recordLock);
    recorded.append({QString::fromUtf8(caption), QString::fromUtf8(text), style});
    return IDOK;
}

} // namespace

BoxRecorder::BoxRecorder()
{
    // The list outlives the recorder, so boxes of an earlier test would otherwise still be in it.
    clear();
    SetMessageBoxHandler(recordBox);
}

BoxRecorder::~BoxRecorder() { SetMessageBoxHandler(nullptr); }

QList<RecordedBox> BoxRecorder::boxes() const
{
    QMutexLocker lock(&recordLock);
    return recorded;
}

QStringList BoxRecorder::texts() const
{
    QStringList texts;
    for (const RecordedBox &box : boxes())
        texts << box.text;
    return texts;
}

void BoxRecorder::clear()
{
    QMutexLocker lock(&recordLock);
    recorded.clear();
}

FrameFixture::FrameFixture(const char *rayreso) : previousDir_(QDir::currentPath())
{
    QDir::setCurrent(dir_.path());
    // What the program keeps for the user (its recent files) goes to the scratch directory.
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    if (rayreso)
        qputenv("RAYRESO", rayreso);
    else
        qunsetenv("RAYRESO");
    frame_ = std::make_unique<shell::RayMDIFileWindow>();
    frame_->setStepping({false, 2, 0.005});
    shell::Prompts &prompts = frame_->prompts();
    prompts.newFileName = [](QWidget *, const QString &proposal) { return proposal; };
    prompts.saveChanges = [](QWidget *, const QString &) { return shell::SaveAnswer::Discard; };
    frame_->resize(800, 600);
    frame_->show();
    QCoreApplication::processEvents();
}

FrameFixture::~FrameFixture()
{
    // Goes first, while the directory, the environment and the box recorder that the frame may use
    // still stand. The current directory moves back before dir_ is destroyed and removes the
    // scratch directory.
    frame_.reset();
    QDir::setCurrent(previousDir_);
    qunsetenv("RAYRESO");
    qunsetenv("XDG_CONFIG_HOME");
}

QString FrameFixture::write(const QString &name, const QByteArray &bytes) const
{
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the scratch file %s", qPrintable(name));
    // `file` closes as it goes out of scope, so the bytes are flushed before the caller opens the
    // path.
    return file.fileName();
}

shell::VanteloWindow *FrameFixture::openScript(const QString &name, const QByteArray &text)
{
    shell::VanteloWindow *window = frame_->openScript(write(name, text));
    if (window)
        frame_->client()->setActiveSubWindow(window);
    return window;
}

bool FrameFixture::waitIdle(int ms)
{
    QCoreApplication::processEvents();
    // Run state 0 is not enough: the hidden script windows must be back too, so that a test can
    // use them.
    return QTest::qWaitFor([this] { return frame_->runState() == 0 && !frame_->childrenHidden(); }, ms);
}

QByteArray sphereScene(int width, int height, const char *name)
{
    // The name is put in last, so a % in it is not taken for the place marker of a later arg().
    // Both %3 markers get it.
    return QStringLiteral("Begin \"%3\"\n"
                          "Format %1 %2 1\n"
                          "PixelStep 1 1\n"
                          "Display \"%3\" \"window\" \"rgb\"\n"
                          "BackColor [0.2, 0.4, 0.9]\n"
                          "World {\n"
                          "    lamp = LightSource \"pointlight\" \"from\" [-4, 4, 0] \"intensity\" 30\n"
                          "    Translate 0 0 5\n"
                          "    Color [0.9, 0.6, 0.1]\n"
                          "    Surface \"plastic\"\n"
                          "    ball = Primitive \"sphere\" \"Sr\" 1.5\n"
                          "    Prim ball {\n"
                          "        Lig lamp { }\n"
                          "    }\n"
                          "}\n")
        .arg(width)
        .arg(height)
        .arg(QString::fromUtf8(name))
        .toUtf8();
}

} // namespace shell_testing
