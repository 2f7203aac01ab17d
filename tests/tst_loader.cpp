// The picture loader and the error box: embedded pictures by name, the three failures with the
// picture kept, and the error box text that a failing load produces at the event loop.
#include "card_button.h"
#include "gemino_application.h"
#include "gemino_error.h"
#include "modal_answer.h"
#include "test_support.h"
#include "unit_func.h"

#include <QMessageBox>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestLoader : public QObject
{
    Q_OBJECT

private slots:
    void loadsEmbeddedJpeg();
    void failureKeepsPicture_data();
    void failureKeepsPicture();
    void errorBoxText_data();
    void errorBoxText();
    void errorInHandlerShowsBoxAndGoesOn();
    void abortEndsTheProgram();
    void errorBoxReadsAsItsTextAndEscapeGoesOn_data();
    void errorBoxReadsAsItsTextAndEscapeGoesOn();
    void largerPictureOnlyWhereDrawnLarger_data();
    void largerPictureOnlyWhereDrawnLarger();
};

void TestLoader::loadsEmbeddedJpeg()
{
    TPicture pic;
    QSignalSpy changed(&pic, &TPicture::Changed);
    LoadResPicture(&pic, QStringLiteral("TEST_GOOD"));
    QCOMPARE(pic.Graphic().size(), QSize(16, 12));
    QCOMPARE(changed.count(), 1);
    const QColor centre = pic.Graphic().pixelColor(8, 6);
    QVERIFY2(qAbs(centre.red() - 200) < 12 && centre.green() < 50, qPrintable(centre.name()));
}

void TestLoader::failureKeepsPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing face") << "PIC_41" << "Resource \"PIC_41\" not found";
    QTest::newRow("missing back") << "DECK_3" << "Resource \"DECK_3\" not found";
    QTest::newRow("path-like name") << "../JPEG/TEST_GOOD" << "Resource \"../JPEG/TEST_GOOD\" not found";
    QTest::newRow("not a picture") << "TEST_NOTJPEG" << "Unknown picture format";
    QTest::newRow("broken jpeg") << "TEST_BROKEN" << "";
}

void TestLoader::failureKeepsPicture()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    TPicture pic;
    LoadResPicture(&pic, QStringLiteral("TEST_GOOD"));
    const QImage before = pic.Graphic();
    QSignalSpy changed(&pic, &TPicture::Changed);
    try {
        LoadResPicture(&pic, name);
        QFAIL("the load should have failed");
    } catch (const EGeminoError &e) {
        if (message.isEmpty())
            QVERIFY(!e.Message().isEmpty());
        else
            QCOMPARE(e.Message(), message);
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(pic.Graphic(), before);
}

void TestLoader::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("first");
    QTest::newRow("full stop added") << "Stream read error" << "Stream read error.";
    QTest::newRow("full stop kept") << "Done." << "Done.";
    QTest::newRow("quoted path") << "Unable to open file \"/x/y\"" << "Unable to open file \"/x/y\".";
}

void TestLoader::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, first);
    QCOMPARE(TApplication::ErrorBoxText(message),
             first + "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
}

void TestLoader::errorInHandlerShowsBoxAndGoesOn()
{
    // A card whose press handler fails as a missing face picture would: the error ends the
    // handler, the error box shows it, and after OK the program goes on.
    TCardButton card;
    card.resize(200, 200);
    bool stepAfterLoad = false;
    QObject::connect(&card, &TCardButton::pressed, &card, Handler(&card, [&] {
        LoadResPicture(card.Picture(), QStringLiteral("PIC_99"));
        stepAfterLoad = true;
    }));
    QString seenText, seenTitle;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons seenButtons;
    TModalAnswer answer([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenIcon = box->icon();
        seenButtons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(answer.Answered());
    QVERIFY(!answer.Dialog());
    QVERIFY(!stepAfterLoad);
    QCOMPARE(seenTitle, QStringLiteral("Gemino Game"));
    QCOMPARE(seenIcon, QMessageBox::Critical);
    QCOMPARE(seenButtons, QMessageBox::Ok | QMessageBox::Abort);
    QCOMPARE(seenText, QStringLiteral("Resource \"PIC_99\" not found.\n\nPress OK to ignore and risk data "
                                      "corruption.\nPress Abort to kill the program."));
    QVERIFY(card.Picture()->IsEmpty());
    // The program goes on: the next press runs the handler again.
    TModalAnswer again([](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click(); });
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(again.Answered());
}

void TestLoader::abortEndsTheProgram()
{
    // In a child process of this test: Abort must end it at once, with exit code 1, before the
    // step after the error box could print anything.
    if (qEnvironmentVariableIsSet("GEMINO_ABORT_CHILD")) {
        TModalAnswer answer([](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Abort)->click(); });
        TApplication::Guarded([] { throw EGeminoError(QStringLiteral("Stream write error")); });
        std::puts("still running");
        std::exit(0);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GEMINO_ABORT_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("abortEndsTheProgram")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    QVERIFY(!child.readAllStandardOutput().contains("still running"));
}

void TestLoader::errorBoxReadsAsItsTextAndEscapeGoesOn_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Escape") << false;
    QTest::newRow("close box") << true;
}

// The box says "Press Abort to kill the program": its buttons read "OK" and "Abort" (Qt's German
// "Abbrechen" reads as every other dialog's Cancel), and a player who dismisses it with Escape or
// the close box gets OK: the program goes on.
void TestLoader::errorBoxReadsAsItsTextAndEscapeGoesOn()
{
    QFETCH(bool, closeBox);
    QStringList captions;
    QString defaultCaption;
    TModalAnswer answer([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons())
            captions << button->text().remove(QLatin1Char('&'));
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        closeBox ? (void)box->close() : QTest::keyClick(box, Qt::Key_Escape);
    });
    // Abort would end this process here, with exit code 1.
    TApplication::Guarded([] { throw EGeminoError(QStringLiteral("Stream read error")); });
    QVERIFY(answer.Answered());
    QVERIFY(!answer.Dialog());
    captions.sort();
    QCOMPARE(captions, QStringList({"Abort", "OK"}));
    QCOMPARE(defaultCaption, QStringLiteral("OK"));
}

void TestLoader::largerPictureOnlyWhereDrawnLarger_data()
{
    QTest::addColumn<QString>("res");
    QTest::addColumn<QSize>("deviceSize");
    QTest::addColumn<QSize>("drawnFrom");
    QTest::newRow("card at its size") << "PIC_7" << QSize(200, 200) << QSize(200, 200);
    QTest::newRow("card smaller") << "DECK_2" << QSize(150, 150) << QSize(200, 200);
    QTest::newRow("card at twice") << "PIC_7" << QSize(400, 400) << QSize(400, 400);
    QTest::newRow("card a pixel larger") << "DECK_1" << QSize(201, 201) << QSize(400, 400);
    QTest::newRow("3-D figure, smaller source") << "PIC_25" << QSize(400, 400) << QSize(256, 256);
    QTest::newRow("preview at twice") << "SET_3" << QSize(300, 240) << QSize(300, 240);
    QTest::newRow("no larger picture") << "TEST_GOOD" << QSize(32, 24) << QSize(16, 12);
}

void TestLoader::largerPictureOnlyWhereDrawnLarger()
{
    QFETCH(QString, res);
    QFETCH(QSize, deviceSize);
    QFETCH(QSize, drawnFrom);
    TPicture pic;
    LoadResPicture(&pic, res);
    const QImage drawn = pic.GraphicFor(deviceSize);
    QCOMPARE(drawn.size(), drawnFrom);
    if (drawnFrom == pic.Graphic().size())
        QCOMPARE(drawn, pic.Graphic());
    else
        QCOMPARE(drawn, DoubleSizeResPicture(res));
    // Loaded a second time, from the decoded pictures, it still has its larger picture.
    TPicture again;
    LoadResPicture(&again, res);
    QCOMPARE(again.GraphicFor(deviceSize).size(), drawnFrom);
    // A cleared picture draws nothing, larger or not.
    again.Clear();
    QVERIFY(again.GraphicFor(deviceSize).isNull());
}

GEMINO_TEST_MAIN(TestLoader)

#include "tst_loader.moc"
