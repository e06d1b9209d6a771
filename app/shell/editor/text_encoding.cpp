// Script file encodings. UTF-8 goes through Qt; CP932 through the C library's iconv, whose
// CP932 table is the Windows one (0x5C is the backslash the language's line join uses).
#include "shell/editor/text_encoding.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace shell {

namespace {

constexpr char Cp932Codec[] = "CP932";
constexpr char Utf8Codec[] = "UTF-8";
constexpr char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// An open iconv conversion, closed when it goes out of scope.
class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in` from `offset` on, appending to `out`, up to the end or to the first
    // invalid or incomplete sequence; returns the offset where it stopped.
    qsizetype convert(const QByteArray &in, qsizetype offset, QByteArray &out) const
    {
        char *src = const_cast<char *>(in.constData()) + offset; // iconv does not write it
        size_t left = static_cast<size_t>(in.size() - offset);
        char buffer[4096];
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // initial shift state
        while (left > 0) {
            char *dst = buffer;
            size_t room = sizeof buffer;
            const bool stopped = iconv(cd_, &src, &left, &dst, &room) == static_cast<size_t>(-1);
            const int reason = errno;
            out.append(buffer, dst - buffer);
            if (stopped && reason != E2BIG)
                break; // EILSEQ or EINVAL: `src` is at the sequence
        }
        return in.size() - static_cast<qsizetype>(left);
    }

private:
    iconv_t cd_;
};

// The text of `bytes` when they are valid UTF-8 through to the end.
bool decodeUtf8(const QByteArray &bytes, QString &text)
{
    // Stateless: a sequence cut off at the end is an error, not state kept for a next call.
    // ConvertInitialBom: the caller has dropped the one byte order mark that is not text.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

// CP932 text; each byte that starts no valid character becomes U+FFFD and decoding goes on
// with the next byte, so a stray lead byte never swallows the line feed after it.
QString decodeCp932(const QByteArray &bytes)
{
    const Iconv cd(Utf8Codec, Cp932Codec);
    QByteArray utf8;
    utf8.reserve(bytes.size() * 3);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        if (cd.ok())
            pos = cd.convert(bytes, pos, utf8);
        if (pos == bytes.size())
            break;
        const char c = bytes[pos++];
        if (!cd.ok() && static_cast<unsigned char>(c) < 0x80)
            utf8 += c; // without the converter, ASCII still reads as itself
        else
            utf8 += Replacement;
    }
    return QString::fromUtf8(utf8);
}

// The message for the character that starts at `pos` of `utf8`, which CP932 cannot hold.
QString unsavableMessage(const QByteArray &utf8, qsizetype pos)
{
    const qsizetype line = utf8.left(pos).count('\n') + 1;
    const QString rest = QString::fromUtf8(utf8.mid(pos, 4));
    const QString ch = rest.size() > 1 && rest[0].isHighSurrogate() ? rest.left(2) : rest.left(1);
    return QString::fromUtf8("%1行目の文字「%2」はShift-JISで保存できません").arg(QString::number(line), ch);
}

} // namespace

DecodedText decodeText(const QByteArray &input)
{
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    DecodedText decoded;
    const qsizetype lineEnd = bytes.indexOf('\n');
    decoded.format.crlf = lineEnd > 0 && bytes[lineEnd - 1] == '\r';
    if (!decodeUtf8(bytes, decoded.text)) {
        decoded.text = decodeCp932(bytes);
        decoded.format.encoding = TextEncoding::Cp932;
    }
    // One line end in the text for each in the file; a lone CR ends a line as the editor
    // shows it.
    decoded.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    decoded.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return decoded;
}

bool encodeText(const QString &text, const TextFormat &format, QByteArray &out, QString &error)
{
    QString lines = text;
    if (format.crlf)
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray utf8 = lines.toUtf8();
    if (format.encoding == TextEncoding::Utf8) {
        out = utf8;
        return true;
    }

    const Iconv cd(Cp932Codec, Utf8Codec);
    if (!cd.ok()) {
        error = QString::fromUtf8("Shift-JISへの変換を開始できません");
        return false;
    }
    QByteArray bytes;
    bytes.reserve(utf8.size());
    const qsizetype done = cd.convert(utf8, 0, bytes);
    if (done < utf8.size()) {
        error = unsavableMessage(utf8, done);
        return false;
    }
    out = bytes;
    return true;
}

QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Cp932 ? QStringLiteral("Shift-JIS") : QStringLiteral("UTF-8");
}

} // namespace shell
