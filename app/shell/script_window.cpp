// Script windows: loading, saving, the save prompt and the error list they own.
#include "script_window.h"

#include "error_window.h"
#include "fotrel/platform.h"
#include "icons.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <memory>

namespace shell {

// Text comes in as bytes, is decoded into the editor and goes back out through writeTo, in the
// format remembered from loading. The document's modified flag ties the parts together: it marks
// the window title, a load or a successful save clears it, and maybeSave asks only while it is
// set. The byte source at the end stands apart and deals out a byte array piece by piece.
VanteloWindow::VanteloWindow(const Prompts &prompts, QWidget *parent)
    : RayFileWindow(EditorKind::Script, parent), prompts_(prompts)
{
    setObjectName(QStringLiteral("VanteloWindow"));
    setWindowIcon(editIcon());
    connect(editor()->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
}

bool VanteloWindow::load(const QString &name, QString &why)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        why = file.errorString();
        return false;
    }
    // The editor and format_ change only from here on, so a failed read leaves the window as it
    // was.
    DecodedText decoded = decodeText(bytes);
    format_ = decoded.format;
    editor()->setPlainText(decoded.text);
    editor()->document()->setModified(false);
    setFileName(name);
    setWindowModified(false);
    return true;
}

bool VanteloWindow::encodedText(QByteArray &bytes, QString &why) const
{
    return encodeText(editor()->toPlainText(), format_, bytes, why);
}

// Writes the whole file at once: a failed save leaves the file as it was.
bool VanteloWindow::writeTo(const QString &name)
{
    QByteArray bytes;
    QString why;
    // Encoding comes before the file is opened: text that cannot be encoded never reaches the
    // disk.
    if (!encodedText(bytes, why)) {
        ShowMessageBox("Vantelo", why.toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    QSaveFile file(name);
    // The order matters: commit runs only after every byte was accepted, and it alone replaces the
    // old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString text = QStringLiteral("\"%1\"ファイルの書込みに失敗した").arg(name);
        ShowMessageBox("Vantelo", text.toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The name and the flag change only after the commit, so a failed save under a new name keeps
    // the old name and the unsaved mark.
    setFileName(name);
    editor()->document()->setModified(false);
    emit statusMessage(QStringLiteral("%1 を保存しました (%2)").arg(name, encodingName(format_.encoding)));
    emit saved(name);
    return true;
}

bool VanteloWindow::save()
{
    if (fileName().isEmpty())
        return saveAs();
    return writeTo(fileName());
}

bool VanteloWindow::saveAs()
{
    const QString name = prompts_.saveFileName ? prompts_.saveFileName(this, fileName()) : QString();
    if (name.isEmpty())
        return false;
    return writeTo(name);
}

bool VanteloWindow::maybeSave()
{
    if (!editor()->document()->isModified())
        return true;
    const SaveAnswer answer =
        prompts_.saveChanges ? prompts_.saveChanges(this, QFileInfo(fileName()).fileName()) : SaveAnswer::Cancel;
    // A save that fails or is cancelled gives false, which keeps the window from closing over
    // unsaved text.
    if (answer == SaveAnswer::Save)
        return save();
    return answer == SaveAnswer::Discard;
}

void VanteloWindow::closeErrorWindow()
{
    if (errorWindow_)
        errorWindow_->close();
    errorWindow_ = nullptr;
}

void VanteloWindow::closeAnswered()
{
    // While the flag is set, mayClose agrees without asking again; it is reset so that a later
    // close asks as usual.
    answered_ = true;
    close();
    answered_ = false;
}

bool VanteloWindow::mayClose() { return answered_ || maybeSave(); }

script::RunControl::TextSource byteSource(const QByteArray &bytes)
{
    // The position is shared, so copies of the returned function continue one reading instead of
    // each starting over.
    auto offset = std::make_shared<qsizetype>(0);
    return [bytes, offset](char *buffer, std::size_t size) -> long {
        // With 10 bytes and a buffer of 4, the calls give 4, 4, 2 and then 0, which marks the end.
        const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size), bytes.size() - *offset);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, bytes.constData() + *offset, static_cast<std::size_t>(n));
        *offset += n;
        return static_cast<long>(n);
    };
}

} // namespace shell
