// Colours a script as the lexer reads it: keywords, built-in names, numbers, string literals
// and comments.
#pragma once

#include <QHash>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace shell {

class ScriptHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    /// What a run of characters is, for its colour.
    enum class Token { Keyword, Builtin, Number, String, Comment };

    /// Highlights `document` (which owns the highlighter).
    explicit ScriptHighlighter(QTextDocument *document);

    /// The character format of a kind of token.
    const QTextCharFormat &tokenFormat(Token token) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    // The state a line ends in: inside a string literal that goes on in the next line.
    static constexpr int InString = 1;

    void highlightIdentifier(const QString &text, int start, int end);

    QHash<QString, Token> names_;                      ///< keywords and built-ins, by their lower-case name
    QTextCharFormat formats_[int(Token::Comment) + 1]; ///< by Token
};

} // namespace shell
