// The single-instance rule over local sockets. A request is the UTF-8 lines "open" followed by
// one absolute file name per line, ended by an empty line.
#include "single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <memory>
#include <unistd.h>

namespace shell {

namespace {

// Passes file names between starts of a program over a local socket whose name carries program,
// user id and display. handOver is the sending end: it connects, writes one request and
// disconnects. listen is the receiving end: it takes the name, and readRequest then gathers each
// connection's bytes until the closing empty line and emits activated. The limit below, 1048576
// bytes, bounds what one connection can make the receiver hold.
constexpr qint64 REQUEST_MAX = 1 << 20;

// Wayland's display wins over X11's where both are set. ":0" becomes "_0" and "wayland-0" becomes
// "wayland_0".
QString displayName()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = QStringLiteral("none");
    // Socket names may not hold slashes or colons.
    for (QChar &c : display)
        if (!c.isLetterOrNumber())
            c = u'_';
    return display;
}

} // namespace

QString instanceName(const QString &program)
{
    return QStringLiteral("%1-%2-%3").arg(program).arg(::getuid()).arg(displayName());
}

// Blocks for up to 500 ms. The probe sends nothing, so a SingleInstance at the other end drops it
// without emitting activated.
bool isListening(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    const bool connected = socket.waitForConnected(500);
    socket.abort();
    return connected;
}

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

// The timeout applies to each wait separately, so a slow receiver can hold the caller for about
// three times timeoutMs.
bool SingleInstance::handOver(const QStringList &files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray request = "open\n";
    // Names are made absolute here because the receiver may have another working directory.
    for (const QString &file : files)
        request += QFileInfo(file).absoluteFilePath().toUtf8() + '\n';
    // With no files the request is "open\n\n", which still reaches the receiver as activated with
    // an empty list.
    request += '\n';
    socket.write(request);
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket left by a program that ended without closing it: no one answers there.
        if (isListening(name_))
            return false;
        // Removal must come after the probe: done first, it would take the name from an instance
        // that is still running.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::readRequest);
    return true;
}

void SingleInstance::readRequest()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        QPointer<QLocalSocket> guard(socket);
        // Shared by the handlers below, since a request may arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        auto finish = [this, guard, buffer] {
            if (!guard)
                return;
            QStringList lines = QString::fromUtf8(*buffer).split(u'\n');
            if (lines.value(0) == QStringLiteral("open")) {
                QStringList files;
                for (qsizetype i = 1; i < lines.size() && !lines[i].isEmpty(); ++i)
                    files << lines[i];
                emit activated(files);
            }
            // An emptied buffer no longer ends in an empty line, so the disconnect that follows
            // does not emit the same request again.
            buffer->clear();
            guard->deleteLater();
        };
        connect(socket, &QLocalSocket::readyRead, this, [guard, buffer, finish] {
            if (!guard)
                return;
            *buffer += guard->readAll();
            if (buffer->size() > REQUEST_MAX)
                guard->abort(); // not a request of ours
            else if (buffer->endsWith("\n\n"))
                finish();
        });
        // Frees connections that close without a complete request, such as the probe of
        // isListening.
        connect(socket, &QLocalSocket::disconnected, this, [guard, buffer, finish] {
            if (guard && buffer->endsWith("\n\n"))
                finish();
            else if (guard)
                guard->deleteLater();
        });
    }
}

} // namespace shell
