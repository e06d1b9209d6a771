// Script file encodings: what bytes read as, what text writes as, and that reading never fails.
#include "shell/editor/text_encoding.h"

#include <QRandomGenerator>
#include <QTest>

using shell::TextEncoding;

// Exercises decodeText and encodeText in both directions. A table of byte strings fixes the text,
// encoding and line-end flag that decoding reports, and rows marked as reversible are encoded
// again with the decoded format and compared with the original bytes. A second table gives the
// encoder text that CP932 cannot hold and checks the message and the output buffer. The last test
// feeds seeded random bytes and checks properties instead of fixed results.
Q_DECLARE_METATYPE(shell::TextEncoding)

namespace {

// Stops at the first NUL, as the text comes in without a length; the rows with a NUL build their
// text with fromUtf16 and an explicit length instead.
QString u8(const char *text) { return QString::fromUtf8(text); }

// Line ends of a file: LF, CR LF and lone CR each count once.
qsizetype lineEnds(const QByteArray &bytes) { return bytes.count('\n') + bytes.count('\r') - bytes.count("\r\n"); }

} // namespace

class TextEncodingTest : public QObject {
    Q_OBJECT

private slots:
    void decodesBytes_data();
    void decodesBytes();
    void refusesWhatShiftJisCannotHold_data();
    void refusesWhatShiftJisCannotHold();
    void writesAnyCharacterInUtf8();
    void readsRandomBytes();
};

void TextEncodingTest::decodesBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("crlf");
    // whether writing the text back in its format gives the same bytes
    QTest::addColumn<bool>("sameBytes");

    const auto utf8 = TextEncoding::Utf8;
    const auto cp932 = TextEncoding::Cp932;
    QTest::newRow("ascii") << QByteArray("Sphere 1\n") << u8("Sphere 1\n") << utf8 << false << true;
    QTest::newRow("empty") << QByteArray() << QString() << utf8 << false << true;
    QTest::newRow("utf-8 japanese") << QByteArray("// 球\n\"ウィンドウ\"\n") << u8("// 球\n\"ウィンドウ\"\n") << utf8
                                    << false << true;
    QTest::newRow("utf-8 crlf") << QByteArray("球\r\nx\r\n") << u8("球\nx\n") << utf8 << true << true;
    // The literal is split because a hex escape takes all hex digits that follow: `\xBFa` would
    // swallow the letter a. The mark is not part of the text, so encoding cannot bring it back.
    QTest::newRow("utf-8 byte order mark dropped") << QByteArray("\xEF\xBB\xBF"
                                                                 "a\r\nb")
                                                   << u8("a\nb") << utf8 << true << false;
    QTest::newRow("first line end decides") << QByteArray("a\nb\r\nc") << u8("a\nb\nc") << utf8 << false << false;
    // Three ends, CR, CR and CR LF, become three line feeds. Written back with CR LF they take six
    // bytes where the file had four, so the bytes differ.
    QTest::newRow("lone cr ends a line") << QByteArray("a\rb\r\r\n") << u8("a\nb\n\n") << utf8 << true << false;
    QTest::newRow("nul in utf-8") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3) << utf8 << false << true;

    // 0x8B is a continuation byte in UTF-8 and cannot start a character, so the bytes fail as
    // UTF-8 and are read as CP932.
    QTest::newRow("cp932 kanji") << QByteArray("\x8B\x85") << u8("球") << cp932 << false << true;
    QTest::newRow("cp932 half-width katakana")
        << QByteArray("\xB3\xB2\xDD\xC4\xDE\xB3") << u8("ｳｲﾝﾄﾞｳ") << cp932 << false << true;
    QTest::newRow("cp932 crlf, backslash and tilde")
        << QByteArray("\x8B\x85\\~\r\nA\r\n") << u8("球\\~\nA\n") << cp932 << true << true;
    QTest::newRow("cp932 nul") << QByteArray("\x8B\x85\0", 3) << QString::fromUtf16(u"球\0", 2) << cp932 << false
                               << true;

    // Not UTF-8: a sequence cut off at the end, an overlong form, an encoded surrogate.
    QTest::newRow("cut-off utf-8 reads as cp932") << QByteArray("a\xC3") << u8("aﾃ") << cp932 << false << true;
    QTest::newRow("overlong utf-8 reads as cp932") << QByteArray("\xC0\xAF") << u8("ﾀｯ") << cp932 << false << true;
    // ED A0 is one double-byte character and 80 is left over as U+FFFD, which has no way back to
    // its byte.
    QTest::newRow("utf-8 surrogate reads as cp932")
        << QByteArray("\xED\xA0\x80") << u8("恝\uFFFD") << cp932 << false << false;

    // Neither: one U+FFFD for each byte, and decoding goes on at the next byte.
    QTest::newRow("lone lead byte at the end") << QByteArray("abc\x82") << u8("abc\uFFFD") << cp932 << false << false;
    // A line feed is no valid trail byte. If the lead byte took it along, the line end would be
    // lost and later lines would be miscounted.
    QTest::newRow("lead byte before a line feed")
        << QByteArray("\x82\nx") << u8("\uFFFD\nx") << cp932 << false << false;
    QTest::newRow("lead byte before a space")
        << QByteArray("\x81 \x8B\x85") << u8("\uFFFD 球") << cp932 << false << false;
    QTest::newRow("undefined bytes") << QByteArray("\x80\xA0\xFD\xFF") << u8("\uFFFD\uFFFD\uFFFD\uFFFD") << cp932
                                     << false << false;
}

void TextEncodingTest::decodesBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, crlf);
    QFETCH(bool, sameBytes);

    const shell::DecodedText decoded = shell::decodeText(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.format.encoding, encoding);
    QCOMPARE(decoded.format.crlf, crlf);

    if (sameBytes) {
        QByteArray out;
        QString error;
        QVERIFY2(shell::encodeText(decoded.text, decoded.format, out, error), qPrintable(error));
        QCOMPARE(out, bytes);
    }
}

void TextEncodingTest::refusesWhatShiftJisCannotHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QString>("error");

    QTest::newRow("emoji on line 2") << u8("球\nA😀") << false << u8("2行目の文字「😀」はShift-JISで保存できません");
    QTest::newRow("crlf keeps the line number")
        << u8("a\nb\n\nc😀") << true << u8("4行目の文字「😀」はShift-JISで保存できません");
    QTest::newRow("first of several") << u8("한국\n") << false << u8("1行目の文字「한」はShift-JISで保存できません");
    // Decoding puts this character where a byte had no meaning; refusing it keeps such a loss from
    // being written silently.
    QTest::newRow("replacement character")
        << u8("ok\uFFFD") << false << u8("1行目の文字「\uFFFD」はShift-JISで保存できません");
}

void TextEncodingTest::refusesWhatShiftJisCannotHold()
{
    QFETCH(QString, text);
    QFETCH(bool, crlf);
    QFETCH(QString, error);

    // Filled beforehand, so the last check can tell an output left alone from one that was cleared
    // or partly written.
    QByteArray out("untouched");
    QString message;
    QVERIFY(!shell::encodeText(text, {TextEncoding::Cp932, crlf}, out, message));
    QCOMPARE(message, error);
    QCOMPARE(out, QByteArray("untouched"));
}

void TextEncodingTest::writesAnyCharacterInUtf8()
{
    QByteArray out;
    QString error;
    QVERIFY(shell::encodeText(u8("球\n😀"), {TextEncoding::Utf8, true}, out, error));
    QCOMPARE(out, QByteArray("球\r\n😀"));
}

// Random bytes, weighted to line ends, NULs and the bytes above 0x7F, always decode; every
// byte gives at most one UTF-16 unit, line ends are neither lost nor made up, and what CP932
// decoding produced (U+FFFD aside) can be written back.
void TextEncodingTest::readsRandomBytes()
{
    QRandomGenerator random(20240607);
    const char special[] = {'\n', '\r', '\0', '\\', 'a'};
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        const int size = random.bounded(48);
        for (int i = 0; i < size; ++i) {
            // Of eight picks, 0 and 1 take a special byte, 2 to 4 a byte from 0x80 to 0xFF, and 5
            // to 7 any byte.
            const int pick = random.bounded(8);
            bytes += pick < 2 ? special[random.bounded(int(sizeof special))]
                              : static_cast<char>(pick < 5 ? 0x80 + random.bounded(0x80) : random.bounded(0x100));
        }
        const shell::DecodedText decoded = shell::decodeText(bytes);
        QVERIFY2(decoded.text.size() <= bytes.size(), bytes.toHex().constData());
        QVERIFY2(decoded.text.count(u'\n') == lineEnds(bytes), bytes.toHex().constData());
        QVERIFY2(!decoded.text.contains(u'\r'), bytes.toHex().constData());
        if (decoded.format.encoding == TextEncoding::Cp932) {
            QString clean = decoded.text;
            clean.remove(QChar::ReplacementCharacter);
            QByteArray out;
            QString error;
            // Only success is asked for: lone CRs and mixed line ends would not come back as the
            // same bytes.
            QVERIFY2(shell::encodeText(clean, decoded.format, out, error), qPrintable(error));
        }
    }
}

QTEST_MAIN(TextEncodingTest)
#include "text_encoding_test.moc"
