// The desktop file's layout: a magic word, a version, the number of children, then each child
// as (kind, title, file name, geometry, state, error lines), in a Qt data stream.
#include "desktop_file.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <new>

namespace shell {

namespace {

// QDataStream writes big-endian by default, so a file begins with the bytes 56 44 53 50.
constexpr quint32 MAGIC = 0x56445350; // "VDSP"
constexpr quint32 VERSION = 1;
constexpr quint32 CHILDREN_MAX = 4096;
// Pinned on both the writing and the reading side, so the encoding of strings and rectangles does
// not change with the Qt release in use.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_0;

} // namespace

bool writeDesktop(const QString &path, const QList<DesktopChild> &children)
{
    // QSaveFile collects the output in a temporary file; the target is replaced only by a
    // successful commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(StreamVersion);
    out << MAGIC << VERSION << static_cast<quint32>(children.size());
    // The field order and widths here must match the reads in readDesktop; changing either calls
    // for a new VERSION.
    for (const DesktopChild &child : children)
        out << static_cast<quint8>(child.kind) << child.title << child.fileName << child.geometry << child.state
            << child.errorText;
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

DesktopRead readDesktop(const QString &path, QList<DesktopChild> &children)
{
    // Cleared before opening, so every failure result leaves the list empty.
    children.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DesktopRead::CannotOpen;
    QDataStream in(&file);
    in.setVersion(StreamVersion);
    quint32 magic = 0, version = 0, count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != MAGIC || version != VERSION || count > CHILDREN_MAX)
        return DesktopRead::Malformed;
    try {
        for (quint32 i = 0; i < count; ++i) {
            DesktopChild child;
            quint8 kind = 0;
            in >> kind >> child.title >> child.fileName >> child.geometry >> child.state >> child.errorText;
            // The raw number is tested before the cast to Kind below; a kind of 3 or a state of 3
            // rejects the whole file, including children already read.
            if (in.status() != QDataStream::Ok || (kind != DesktopChild::Script && kind != DesktopChild::ErrorList) ||
                child.state > 2) {
                children.clear();
                return DesktopRead::Malformed;
            }
            child.kind = static_cast<DesktopChild::Kind>(kind);
            children << child;
        }
    } catch (const std::bad_alloc &) {
        children.clear();
        return DesktopRead::OutOfMemory;
    }
    // Bytes left after the last counted child also make the file malformed.
    if (!in.atEnd()) {
        children.clear();
        return DesktopRead::Malformed;
    }
    return DesktopRead::Ok;
}

} // namespace shell
