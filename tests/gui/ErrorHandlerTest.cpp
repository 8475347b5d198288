// The top-level error handler: whatever a handler throws ends in one error box, and the
// program carries on.

#include <QCoreApplication>
#include <QEvent>
#include <QtTest/QtTest>
#include <stdexcept>

#include "GuiTestSupport.h"
#include "TApplication.h"

using namespace quarrow::testing;

namespace {

// Each call returns a new event type that Qt itself does not use, so the receiver can tell its two
// failing events apart from all others.
const auto kThrowStd = static_cast<QEvent::Type>(QEvent::registerEventType());
const auto kThrowOther = static_cast<QEvent::Type>(QEvent::registerEventType());

// A receiver whose handler fails the way a handler of the window can.
class FailingReceiver : public QObject {
public:
    // Counts QEvent::User events, to show the receiver still handles events after its earlier ones
    // threw.
    int handled = 0;

protected:
    // One type throws a std::exception with a message, another throws an int with no message, and
    // User is counted; everything else goes to QObject.
    bool event(QEvent* event) override {
        if (event->type() == kThrowStd) {
            throw std::runtime_error("Disk full");
        }
        if (event->type() == kThrowOther) {
            throw 42;
        }
        if (event->type() == QEvent::User) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

}  // namespace

class ErrorHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void fullStopRule_data();
    void fullStopRule();
    void titleIsTheProgramFileNameUpToItsFirstFullStop_data();
    void titleIsTheProgramFileNameUpToItsFirstFullStop();
    void errorFromAHandlerIsShownAndTheProgramCarriesOn();
    void errorCaughtByAHandlerIsShownTheSameWay();
};

// Going by the rows, a full stop is added after a letter (Latin-1 included), a digit or a slash,
// but not after a full stop, a space, an exclamation mark or a hyphen; an empty message stays
// empty.
void ErrorHandlerTest::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ordinary message") << "File not found" << "File not found.";
    QTest::newRow("ends in a full stop") << "Done." << "Done.";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("ends in a space") << "Trailing " << "Trailing ";
    QTest::newRow("ends in an exclamation mark") << "Stop!" << "Stop!";
    QTest::newRow("ends in a hyphen") << "Half-" << "Half-";
    QTest::newRow("ends in a slash") << "Cannot create file /tmp/" << "Cannot create file /tmp/.";
    QTest::newRow("ends in a digit") << "I/O error 5" << "I/O error 5.";
    QTest::newRow("ends in a Latin-1 letter") << QStringLiteral(u"Cannot create file caf\u00E9")
                                              << QStringLiteral(u"Cannot create file caf\u00E9.");
}

void ErrorHandlerTest::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(quarrow::withFullStop(message), shown);
}

// The title is the file name after the last slash, cut at its first full stop; full stops in
// folder names do not count, so "/opt/my.disk.lister" gives "my".
void ErrorHandlerTest::titleIsTheProgramFileNameUpToItsFirstFullStop_data() {
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("title");
    QTest::newRow("no full stop") << "/usr/bin/quarrow" << "quarrow";
    QTest::newRow("one full stop") << "/opt/quarrow/quarrow.bin" << "quarrow";
    QTest::newRow("several full stops") << "/opt/my.disk.lister" << "my";
    QTest::newRow("full stop in the folder only") << "/opt/v1.2/quarrow" << "quarrow";
}

void ErrorHandlerTest::titleIsTheProgramFileNameUpToItsFirstFullStop() {
    QFETCH(QString, programFile);
    QFETCH(QString, title);
    QCOMPARE(quarrow::titleOfProgram(programFile), title);
    // The running program's own title comes from the test executable's file name.
    QCOMPARE(quarrow::applicationTitle(), QStringLiteral("ErrorHandlerTest"));
}

void ErrorHandlerTest::errorFromAHandlerIsShownAndTheProgramCarriesOn() {
    // Records every box shown while it exists, so the boxes counted are only this test's.
    ApplicationPrompts boxes;
    FailingReceiver receiver;

    // The first error comes through sendEvent's direct delivery, the second through the
    // posted-event queue, so both paths pass through the handler; both calls return normally to
    // the test.
    QEvent failing(kThrowStd);
    QCoreApplication::sendEvent(&receiver, &failing);
    QCoreApplication::postEvent(&receiver, new QEvent(kThrowOther));
    QCoreApplication::sendPostedEvents();

    const auto shown = boxes.prompts().messageBoxes();
    QCOMPARE(shown.size(), std::size_t{2});
    QCOMPARE(shown[0].text, QStringLiteral("Disk full."));
    QCOMPARE(shown[0].title, QStringLiteral("ErrorHandlerTest"));
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // An int carries no message, so the generic text is shown.
    QCOMPARE(shown[1].text, QStringLiteral("Unexpected error."));

    // After two failures the same receiver still handles an ordinary event, once.
    QEvent ordinary(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &ordinary);
    QCOMPARE(receiver.handled, 1);
}

void ErrorHandlerTest::errorCaughtByAHandlerIsShownTheSameWay() {
    ApplicationPrompts boxes;
    // Calls the same box code directly with caught exceptions, one standard and one int.
    quarrow::showError(std::make_exception_ptr(std::runtime_error("Cannot create file /tmp/x.txt")));
    quarrow::showError(std::make_exception_ptr(42));

    const auto shown = boxes.prompts().messageBoxes();
    QCOMPARE(shown.size(), std::size_t{2});
    // The message ends in a letter, so a full stop is added after "x.txt".
    QCOMPARE(shown[0].text, QStringLiteral("Cannot create file /tmp/x.txt."));
    QCOMPARE(shown[0].title, QStringLiteral("ErrorHandlerTest"));
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(shown[1].text, QStringLiteral("Unexpected error."));
}

QUARROW_GUI_TEST_MAIN(ErrorHandlerTest)
#include "ErrorHandlerTest.moc"
