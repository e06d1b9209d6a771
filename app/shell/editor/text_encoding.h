// Script files are bytes: UTF-8 when they are valid UTF-8, else CP932 (Shift-JIS). A script is
// saved back in the encoding and with the line ends it was read with.
#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

enum class TextEncoding { Utf8, Cp932 };

/// How a script file is written: its encoding, and whether its lines end in CR LF.
struct TextFormat {
    TextEncoding encoding = TextEncoding::Utf8;
    bool crlf = false;
};

/// A script's text (lines end in LF) and the format it was read in.
struct DecodedText {
    QString text;
    TextFormat format;
};

/// Reads a script file's bytes. A leading UTF-8 byte order mark is dropped. Every line end
/// (CR LF, LF or a lone CR) becomes LF; the format's lines end in CR LF when the first line
/// end is CR LF. Bytes that are neither UTF-8 nor CP932 become U+FFFD, one for each byte.
/// Never fails.
DecodedText decodeText(const QByteArray &bytes);

/// Writes `text` (lines end in LF) in `format` to `out`. False, with `out` untouched and
/// `error` naming the line and the character, when a character has no CP932 form.
bool encodeText(const QString &text, const TextFormat &format, QByteArray &out, QString &error);

/// The encoding's name for the status bar: "UTF-8" or "Shift-JIS".
QString encodingName(TextEncoding encoding);

} // namespace shell
