// The files the user opened or saved last, newest first, for the file menu's submenu. The
// list lives in a small file of its own, written whenever it changes, so that it outlasts the
// program.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace shell {

class RecentFiles : public QObject {
    Q_OBJECT
public:
    /// How many files the list keeps.
    static constexpr int Capacity = 10;

    /// Reads the list kept in `path` (none when it is missing or unreadable) and builds the
    /// submenu, owned by `parent`.
    RecentFiles(const QString &path, QWidget *parent);

    QMenu *menu() const { return menu_; }
    QStringList files() const { return files_; }

    /// Puts `name` (made absolute) at the top of the list, and keeps the list.
    void add(const QString &name);
    /// Takes `name` off the list (a file that could not be opened), and keeps the list.
    void remove(const QString &name);
    void clear();

signals:
    /// The user chose `name` from the submenu.
    void chosen(const QString &name);

private:
    void load();
    void save() const;
    void rebuildMenu();

    QString path_;
    QStringList files_;
    QMenu *menu_;
};

/// The file the list is kept in: "recent-files" in the user's configuration folder of the
/// program (~/.config/vantelo/ as a rule).
QString recentFilesPath();

/// Reads a recent-files list from `path`; false (and `files` empty) when it cannot be read or
/// is not one.
bool readRecentFiles(const QString &path, QStringList &files);
/// Writes `files` to `path` at once: a write that fails leaves the file as it was.
bool writeRecentFiles(const QString &path, const QStringList &files);

} // namespace shell
