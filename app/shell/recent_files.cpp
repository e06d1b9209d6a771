// The recent-files list and its file: a magic word, a version and the list of names, in a Qt
// data stream written at once, as the desktop file is.
#include "recent_files.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>

namespace shell {

namespace {

constexpr quint32 MAGIC = 0x56524346; // "VRCF"
constexpr quint32 VERSION = 1;
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_0;

QString absoluteName(const QString &name) { return QFileInfo(name).absoluteFilePath(); }

// "&1 lights.ray  (/home/user/scenes)": the number is the item's key; a "&" of the name
// stays a character.
QString itemText(int number, const QString &name)
{
    const QFileInfo info(name);
    QString text = QStringLiteral("%1  (%2)").arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()));
    text.replace(u'&', QStringLiteral("&&"));
    return number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(text) : QStringLiteral("%1 %2").arg(number).arg(text);
}

} // namespace

QString recentFilesPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/recent-files");
}

bool readRecentFiles(const QString &path, QStringList &files)
{
    files.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(StreamVersion);
    quint32 magic = 0, version = 0;
    QStringList read;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != MAGIC || version != VERSION)
        return false;
    in >> read;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    files = read.mid(0, RecentFiles::Capacity);
    return true;
}

bool writeRecentFiles(const QString &path, const QStringList &files)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(StreamVersion);
    out << MAGIC << VERSION << files;
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

RecentFiles::RecentFiles(const QString &path, QWidget *parent)
    : QObject(parent), path_(path), menu_(new QMenu(QStringLiteral("最近使ったファイル(&R)"), parent))
{
    load();
    rebuildMenu();
}

void RecentFiles::add(const QString &name)
{
    const QString absolute = absoluteName(name);
    files_.removeAll(absolute);
    files_.prepend(absolute);
    while (files_.size() > Capacity)
        files_.removeLast();
    save();
    rebuildMenu();
}

void RecentFiles::remove(const QString &name)
{
    if (files_.removeAll(absoluteName(name)) == 0)
        return;
    save();
    rebuildMenu();
}

void RecentFiles::clear()
{
    files_.clear();
    save();
    rebuildMenu();
}

void RecentFiles::load()
{
    readRecentFiles(path_, files_); // none kept yet, or a file of something else: an empty list
}

// The list is a comfort: a failed write costs the next start its list, nothing more.
void RecentFiles::save() const { writeRecentFiles(path_, files_); }

void RecentFiles::rebuildMenu()
{
    menu_->clear();
    int number = 1;
    for (const QString &name : std::as_const(files_)) {
        QAction *item = menu_->addAction(itemText(number++, name));
        item->setToolTip(name);
        connect(item, &QAction::triggered, this, [this, name] { emit chosen(name); });
    }
    if (files_.isEmpty())
        menu_->addAction(QStringLiteral("(なし)"))->setEnabled(false);
    menu_->addSeparator();
    QAction *clearing = menu_->addAction(QStringLiteral("履歴を消去(&C)"), this, &RecentFiles::clear);
    clearing->setEnabled(!files_.isEmpty());
    menu_->setToolTipsVisible(true);
}

} // namespace shell
