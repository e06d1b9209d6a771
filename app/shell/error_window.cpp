// Error windows.
#include "error_window.h"

#include "icons.h"
#include "script_window.h"
#include "shell/editor/text_encoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace shell {

namespace {

constexpr int ErrorLineMax = 80;

} // namespace

RayErrorWindow::RayErrorWindow(const QString &errorFile, const QString &scriptName, QWidget *parent)
    : RayFileWindow(EditorKind::ErrorList, parent)
{
    setObjectName(QStringLiteral("RayErrorWindow"));
    setWindowIcon(errorIcon());
    setWindowTitle(QStringLiteral("エラーメッセージ"));
    QFile file(errorFile);
    if (!errorFile.isEmpty() && file.open(QIODevice::ReadOnly))
        setText(errorLines(decodeText(file.readAll()).text));
    setFileName(scriptName);
    // A title of its own: the window list must tell the list from its script.
    setWindowTitle(errorWindowTitle(scriptName));
    connect(editor(), &RayEdit::clicked, this, [this] { emit errorLineChosen(this, 0); });
    connect(editor(), &RayEdit::doubleClicked, this, [this] { emit errorLineChosen(this, 1); });
}

QString errorWindowTitle(const QString &scriptName)
{
    const QString name = QFileInfo(scriptName).fileName();
    return name.isEmpty() ? QStringLiteral("エラーメッセージ") : QStringLiteral("エラーメッセージ - %1").arg(name);
}

QString errorLines(const QString &text)
{
    QStringList lines;
    QSet<QString> seen;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The parser goes on after a syntax error and may report the same place again.
        if (!line.trimmed().isEmpty() && !seen.contains(line)) {
            seen.insert(line);
            lines << line;
        }
    }
    return lines.join(u'\n');
}

int errorLineNumber(const QString &errorLine)
{
    const QString line = errorLine.left(ErrorLineMax);
    // As strtok does: the file part ends at the first "(", the number part runs to the next.
    const qsizetype open = line.indexOf(u'(');
    if (open <= 0)
        return 0;
    qsizetype start = open;
    while (start < line.size() && line[start] == u'(')
        ++start;
    if (start >= line.size())
        return 0;
    const qsizetype next = line.indexOf(u'(', start);
    const QString numberPart = line.mid(start, next < 0 ? -1 : next - start).trimmed();
    qsizetype digits = 0;
    if (digits < numberPart.size() && (numberPart[digits] == u'-' || numberPart[digits] == u'+'))
        ++digits;
    while (digits < numberPart.size() && numberPart[digits].isDigit())
        ++digits;
    bool ok = false;
    const int number = numberPart.left(digits).toInt(&ok);
    return ok ? number : 0;
}

} // namespace shell
