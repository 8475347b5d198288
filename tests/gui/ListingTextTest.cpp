// The listing's text layer: how report lines show, and the bytes a saved listing holds.

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest/QtTest>

#include "GuiTestSupport.h"
#include "ListingText.h"

using quarrow::ReportLines;
using quarrow::listing::appendLines;
using quarrow::listing::savedListing;

namespace {

// Copies by explicit size rather than up to the first zero byte, so lines such as the 23-byte
// "Disk Label: A\0B" keep every byte after an embedded NUL.
std::string bytes(const QByteArray& data) { return std::string(data.constData(), static_cast<std::size_t>(data.size())); }

// Inserts with a blank character format, so the text carries none of the format of the listing
// text before it and stands in for plain text the user typed.
void typeAtEnd(QTextDocument& document, const QString& text) {
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, QTextCharFormat());
}

}  // namespace

class ListingTextTest : public QObject {
    Q_OBJECT

private slots:
    void showsEachLineOnOneLineAndSavesItsBytes_data();
    void showsEachLineOnOneLineAndSavesItsBytes();
    void showsBytesInAColourOfTheirOwn();
    void appendStartsOnANewLine_data();
    void appendStartsOnANewLine();
    void appendIsOneUndoStep();
    void noLinesMakeNoEdit();
    void typedLatin1TextKeepsTheFileLatin1();
    void typedTextOutsideLatin1MakesTheFileUtf8();
    void typedEscapeTextSavesAsTyped();
    void editedEscapeSavesWhatIsShown();
    void softLineBreakSavesAsALineBreak();
    void madeTypedInOneUndoStepWithItsInsertion();
};

// Each row gives a report line's bytes, whether it is passed as the path (appendLines' third
// argument), and the text expected on screen. For non-path lines, control bytes, DEL, C1 bytes and
// the soft hyphen show as \xHH, and other high bytes show as Latin-1 letters. Path lines decode as
// UTF-8, and any byte that is not valid UTF-8, or that decodes to a control or separator, shows as
// \xHH. For example, C2 85 decodes to U+0085, a C1 control, so it shows as \xC2\x85.
void ListingTextTest::showsEachLineOnOneLineAndSavesItsBytes_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isPath");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain label") << QByteArray("        Disk Label: Work") << false
                                 << QStringLiteral("        Disk Label: Work");
    QTest::newRow("zero byte in a label") << QByteArray("        Disk Label: A\0B", 23) << false
                                          << QStringLiteral("        Disk Label: A\\x00B");
    QTest::newRow("line breaks in a name") << QByteArray("       /a\nb\rc") << false
                                           << QStringLiteral("       /a\\x0Ab\\x0Dc");
    QTest::newRow("tab in a name") << QByteArray("x\ty") << false << QStringLiteral("x\\x09y");
    QTest::newRow("DEL and C1 controls") << QByteArray("\x7F\x85\x9F") << false << QStringLiteral("\\x7F\\x85\\x9F");
    QTest::newRow("soft hyphen") << QByteArray("a\xAD") << false << QStringLiteral("a\\xAD");
    QTest::newRow("Latin-1 letters and no-break space")
        << QByteArray("caf\xE9\xA0\xFF") << false << QStringLiteral(u"caf\u00E9\u00A0\u00FF");
    QTest::newRow("backslash x in a name is itself") << QByteArray("\\x41") << false << QStringLiteral("\\x41");
    QTest::newRow("UTF-8 path") << QByteArray("/tmp/caf\xC3\xA9 \xE6\x97\xA5.adf") << true
                                << QStringLiteral(u"/tmp/caf\u00E9 \u65E5.adf");
    QTest::newRow("path outside the BMP") << QByteArray("/tmp/\xF0\x9F\x98\x80") << true
                                          << QString::fromUtf8("/tmp/\xF0\x9F\x98\x80");
    QTest::newRow("path byte that is not UTF-8") << QByteArray("/tmp/\xE9.adf") << true
                                                 << QStringLiteral("/tmp/\\xE9.adf");
    QTest::newRow("newline in a path") << QByteArray("/tmp/a\nb.adf") << true << QStringLiteral("/tmp/a\\x0Ab.adf");
    QTest::newRow("line separator in a path") << QByteArray("/tmp/\xE2\x80\xA8.adf") << true
                                              << QStringLiteral("/tmp/\\xE2\\x80\\xA8.adf");
    QTest::newRow("C1 control in a path") << QByteArray("/tmp/\xC2\x85") << true << QStringLiteral("/tmp/\\xC2\\x85");
    QTest::newRow("overlong UTF-8 in a path") << QByteArray("/tmp/\xC0\xAF") << true << QStringLiteral("/tmp/\\xC0\\xAF");
    QTest::newRow("surrogate in a path") << QByteArray("/tmp/\xED\xA0\x80") << true
                                         << QStringLiteral("/tmp/\\xED\\xA0\\x80");
    QTest::newRow("cut-off sequence ending a path") << QByteArray("/tmp/\xE6\x97") << true
                                                    << QStringLiteral("/tmp/\\xE6\\x97");
}

// Whatever is shown, saving must give back exactly the listed bytes, so each escape saves as the
// one byte it stands for, not as its four characters.
void ListingTextTest::showsEachLineOnOneLineAndSavesItsBytes() {
    QFETCH(QByteArray, line);
    QFETCH(bool, isPath);
    QFETCH(QString, shown);

    QTextDocument document;
    // A line that is not the path gets a different path string, so it takes the disk-byte rules
    // even when it would decode as UTF-8.
    appendLines(document, ReportLines{bytes(line)}, isPath ? bytes(line) : std::string("/some/other/path"));

    QCOMPARE(document.blockCount(), 2);  // the line, then the empty line after its break
    QCOMPARE(document.firstBlock().text(), shown);
    const auto saved = savedListing(document);
    // Each listed line ends in CRLF. No row needs UTF-8 output, because path characters save as
    // their own file-name bytes.
    QCOMPARE(saved.bytes, line + "\r\n");
    QVERIFY(!saved.utf8);
}

// The shown text is "A\x01B": index 0 is A, indexes 1 to 4 are the escape, and index 5 is B.
// charFormat() reports the character before the cursor, so offsets 1, 3 and 6 sample A, the
// escape's x, and B.
void ListingTextTest::showsBytesInAColourOfTheirOwn() {
    QTextDocument document;
    appendLines(document, ReportLines{"A\x01" "B"}, "/p");
    const QTextBlock block = document.firstBlock();
    QCOMPARE(block.text(), QStringLiteral("A\\x01B"));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + 1);
    const QBrush plain = cursor.charFormat().foreground();
    cursor.setPosition(block.position() + 3);
    const QBrush escape = cursor.charFormat().foreground();
    cursor.setPosition(block.position() + 6);
    QCOMPARE(cursor.charFormat().foreground(), plain);
    QVERIFY(escape != plain);
}

// The report starts on a line of its own. A missing break is added after typed text, but "typed\n"
// gets no second one.
void ListingTextTest::appendStartsOnANewLine_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty listing") << QString() << QStringLiteral("/p\n");
    QTest::newRow("typed text without a line break") << QStringLiteral("typed") << QStringLiteral("typed\n/p\n");
    QTest::newRow("typed text with a line break") << QStringLiteral("typed\n") << QStringLiteral("typed\n/p\n");
}

void ListingTextTest::appendStartsOnANewLine() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QTextDocument document;
    typeAtEnd(document, before);
    appendLines(document, ReportLines{"/p"}, "/p");
    QCOMPARE(document.toPlainText(), after);
}

void ListingTextTest::appendIsOneUndoStep() {
    QTextDocument document;
    typeAtEnd(document, QStringLiteral("typed"));
    // Several runs: path characters, shown bytes and plain text.
    appendLines(document, ReportLines{"", "/tmp/caf\xC3\xA9\x01.adf", "", "        Disk Label: \x02x"},
                "/tmp/caf\xC3\xA9\x01.adf");
    // typed, then the report as one block of four lines, then the empty block after its break
    QCOMPARE(document.blockCount(), 3);
    // The four report lines share one block, joined by three line separators, which is why the
    // document has three blocks and not six.
    QCOMPARE(document.findBlockByNumber(1).text().count(QChar::LineSeparator), 3);
    // One undo takes the whole report away, and only the report.
    document.undo();
    QCOMPARE(document.toPlainText(), QStringLiteral("typed"));
}

// With no lines, appendLines makes no edit, not even an empty one that would add an undo step.
void ListingTextTest::noLinesMakeNoEdit() {
    QTextDocument document;
    typeAtEnd(document, QStringLiteral("typed"));
    const int stepsBefore = document.availableUndoSteps();
    appendLines(document, ReportLines{}, "/p");
    QCOMPARE(document.toPlainText(), QStringLiteral("typed"));
    QCOMPARE(document.availableUndoSteps(), stepsBefore);
}

// Text typed within Latin-1 keeps the file Latin-1: ï saves as the single byte EF. The typed text
// gets no CRLF because it ends without a break.
void ListingTextTest::typedLatin1TextKeepsTheFileLatin1() {
    QTextDocument document;
    appendLines(document, ReportLines{"caf\xE9 \x01"}, "/p");
    typeAtEnd(document, QStringLiteral(u"na\u00EFve"));
    const auto saved = savedListing(document);
    QVERIFY(!saved.utf8);
    QCOMPARE(saved.bytes, QByteArray("caf\xE9 \x01\r\nna\xEFve"));
}

// Once Ω and € force UTF-8, the disk line's E9 and 85 are saved as the characters they show (C3 A9
// and C2 85), and 01 stays 01. The path's raw E9 byte stays as-is beside its UTF-8 é.
void ListingTextTest::typedTextOutsideLatin1MakesTheFileUtf8() {
    QTextDocument document;
    const std::string path = "/tmp/caf\xC3\xA9\xE9";  // a UTF-8 character, then a byte that is not UTF-8
    appendLines(document, ReportLines{path, "caf\xE9\x85\x01"}, path);
    typeAtEnd(document, QStringLiteral(u"\u03A9 \u20AC"));
    const auto saved = savedListing(document);
    QVERIFY(saved.utf8);
    // Disk bytes become the Latin-1 characters they show; the path keeps its file-name bytes.
    QCOMPARE(saved.bytes, QByteArray("/tmp/caf\xC3\xA9\xE9\r\n"
                                     "caf\xC3\xA9\xC2\x85\x01\r\n"
                                     "\xCE\xA9 \xE2\x82\xAC"));
}

// Text the user types that merely looks like an escape has no byte behind it, so it saves as its
// four characters.
void ListingTextTest::typedEscapeTextSavesAsTyped() {
    QTextDocument document;
    typeAtEnd(document, QStringLiteral("\\x00"));
    QCOMPARE(savedListing(document).bytes, QByteArray("\\x00"));
}

// "a\x01" sits at positions a=0, \=1, x=2, 0=3 and 1=4. Deleting the 1 leaves "a\x0", which no
// longer stands for a byte and saves as the text shown.
void ListingTextTest::editedEscapeSavesWhatIsShown() {
    QTextDocument document;
    appendLines(document, ReportLines{"a\x01"}, "/p");
    QTextCursor cursor(&document);
    cursor.setPosition(4);  // a \ x 0 | 1
    cursor.deleteChar();
    QCOMPARE(document.firstBlock().text(), QStringLiteral("a\\x0"));
    QCOMPARE(savedListing(document).bytes, QByteArray("a\\x0\r\n"));
}

// A line separator typed inside a block saves as CRLF, the same as a block break.
void ListingTextTest::softLineBreakSavesAsALineBreak() {
    QTextDocument document;
    typeAtEnd(document, QStringLiteral("one") + QChar(QChar::LineSeparator) + QStringLiteral("two"));
    QCOMPARE(savedListing(document).bytes, QByteArray("one\r\ntwo"));
}

// The shown text is "a\x01\x02", so positions 5 to 9 select the second escape.
void ListingTextTest::madeTypedInOneUndoStepWithItsInsertion() {
    QTextDocument document;
    appendLines(document, ReportLines{"a\x01\x02"}, "/p");  // shown as a\x01\x02
    // Typing over the second escape as Qt does it: the text takes the format before it.
    QTextCursor cursor(&document);
    cursor.setPosition(5);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    // Passing the format before the cursor copies the first escape's byte mark onto the new text.
    // Until makeTyped runs, that text saves as a zero byte.
    cursor.insertText(QStringLiteral("\\x00"), cursor.charFormat());
    cursor.endEditBlock();
    QCOMPARE(savedListing(document).bytes, QByteArray("a\x01\0\r\n", 5));  // the inherited mark
    // makeTyped clears the byte mark from the 4 characters starting at 5, so they save as the
    // literal text "\x00".
    quarrow::listing::makeTyped(document, 5, 4);
    QCOMPARE(savedListing(document).bytes, QByteArray("a\x01\\x00\r\n"));
    // One undo brings back the escape with what it stands for.
    document.undo();
    // The undo that follows removes both the insertion and makeTyped's change, so the two form a
    // single undo step.
    QCOMPARE(savedListing(document).bytes, QByteArray("a\x01\x02\r\n"));
}

QUARROW_GUI_TEST_MAIN(ListingTextTest)
#include "ListingTextTest.moc"
