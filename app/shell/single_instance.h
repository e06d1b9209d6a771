// One program per desktop: the first start listens under a name of its user and display; a
// later start hands it the files of its command line and ends. A running sibling program is
// found the same way.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace shell {

/// The local socket name of `program` for this user and display.
QString instanceName(const QString &program);

/// Whether a program listens under `name` now.
bool isListening(const QString &name);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Hands `files` to a running instance; true when one took them (this start then ends).
    bool handOver(const QStringList &files, int timeoutMs = 2000);
    /// Starts listening for later starts; false when the name cannot be taken.
    bool listen();

signals:
    /// A later start asked to come to the front and open `files` (absolute names).
    void activated(const QStringList &files);

private:
    void readRequest();

    QString name_;
    QLocalServer *server_ = nullptr;
};

} // namespace shell
