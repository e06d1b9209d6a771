// The desktop file: the frame's MDI children (kind, title, file name and placement, and an
// error list's lines) written as one stream, and read back.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace shell {

struct DesktopChild {
    enum Kind : quint8 { Script = 1, ErrorList = 2 };
    Kind kind = Script;
    QString title;
    QString fileName;
    QRect geometry;    ///< inside the MDI area
    quint8 state = 0;  ///< 0 normal, 1 minimized, 2 maximized
    QString errorText; ///< the lines of an error list (its error file is gone)
};

/// The name of the desktop file, in the current directory.
inline constexpr const char *DesktopFileName = "MFILEAPP.D$$";

/// Writes `children` to `path` at once: a write that fails leaves the file as it was.
bool writeDesktop(const QString &path, const QList<DesktopChild> &children);

enum class DesktopRead { Ok, CannotOpen, Malformed, OutOfMemory };

/// Reads the children of a desktop file.
DesktopRead readDesktop(const QString &path, QList<DesktopChild> &children);

} // namespace shell
