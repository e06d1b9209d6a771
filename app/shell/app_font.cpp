// Choosing a fallback font for Japanese text.
#include "app_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

namespace shell {

void ensureJapaneseFont(QApplication &app)
{
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    if (japanese.isEmpty())
        return;
    QFont font = app.font();
    for (const QString &family : font.families())
        if (japanese.contains(family))
            return;
    if (japanese.contains(font.family()))
        return;

    // Prefer the fonts made for Japanese over any that merely covers it.
    QString chosen = japanese.front();
    for (const QString &preferred : {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                                     QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic")})
        if (japanese.contains(preferred)) {
            chosen = preferred;
            break;
        }
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    families << chosen;
    font.setFamilies(families);
    app.setFont(font);
}

} // namespace shell
