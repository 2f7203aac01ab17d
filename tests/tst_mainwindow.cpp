// The main window: its layout, start-up from the settings file, "Neu", and the settings written
// when the window goes.
#include "game_fixture.h"
#include "gemino_application.h"
#include "modal_answer.h"
#include "unit_func.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

namespace {
QImage Expected(const QString &res)
{
    TPicture pic;
    LoadResPicture(&pic, res);
    return pic.Graphic();
}

QString LabelText(QWidget *w, const char *name)
{
    auto *label = w->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void cardGeometryAndTags_data();
    void cardGeometryAndTags();
    void panelAndToolButtons();
    void startShowsStoredBackWithClockStopped_data();
    void startShowsStoredBackWithClockStopped();
    void newDealsAnewAndStartsClock();
    void closeWritesSettings_data();
    void closeWritesSettings();
    void unreadableSettingsReportedThenDefaults();
    void unwritableConfigDirReportedAtExit();
    void cardPictureFillsItsCard();
};

void TestMainWindow::cardGeometryAndTags_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("1") << 1 << QRect(2, 52, 200, 200);
    QTest::newRow("5") << 5 << QRect(810, 52, 200, 200);
    QTest::newRow("6") << 6 << QRect(2, 254, 200, 200);
    QTest::newRow("13") << 13 << QRect(406, 456, 200, 200);
    QTest::newRow("20") << 20 << QRect(810, 658, 200, 200);
}

void TestMainWindow::cardGeometryAndTags()
{
    QFETCH(int, card);
    QFETCH(QRect, bounds);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QCOMPARE(w->size(), QSize(1012, 860));
    TCardButton *image = w->MemImageAt(card);
    QCOMPARE(image->parentWidget(), w);
    QCOMPARE(image->geometry(), bounds);
    QCOMPARE(image->Tag, card);
}

void TestMainWindow::panelAndToolButtons()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QCOMPARE(w->windowTitle(), QStringLiteral("Gemino Game"));
    QCOMPARE(w->findChild<QWidget *>("Panel_Top")->geometry(), QRect(0, 0, 1012, 50));
    QCOMPARE(w->findChild<QLabel *>("Label_Counter")->geometry(), QRect(872, 0, 60, 50));
    QCOMPARE(w->findChild<QLabel *>("Label_Time")->geometry(), QRect(942, 0, 60, 50));
    QCOMPARE(w->findChild<QLabel *>("Label_Time")->font().pixelSize(), 16);
    const QList<std::tuple<const char *, int, QString, QString>> buttons = {
        {"TB_New", 1, "Neu", "Neues Spiel beginnen (Strg+N)"},
        {"TB_Setup", 51, "Setup", "Einstellungen (Strg+,)"},
        {"ToolButton6", 101, "Statistik", "Letzte Spielstände (Strg+H)"},
        {"TB_Info", 151, "Info", "Information (Strg+I)"},
        {"TB_Help", 201, "Hilfe", "Spielanleitung (F1)"},
        {"TB_Close", 251, "Ende", "Programm beenden (Strg+Q)"},
    };
    for (const auto &[name, left, caption, hint] : buttons) {
        auto *b = w->findChild<QToolButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QCOMPARE(b->x(), left);
        QCOMPARE(b->size(), QSize(50, 46));
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolTip(), hint);
        QVERIFY2(!b->icon().isNull(), name);
    }
}

void TestMainWindow::startShowsStoredBackWithClockStopped_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("back");
    QTest::addColumn<int>("deckPage");
    QTest::newRow("no file") << QByteArray() << "DECK_1" << 1;
    QTest::newRow("Verlauf") << QByteArray("[SETUP]\r\nDeckPage=2\r\n") << "DECK_2" << 2;
    QTest::newRow("out of range") << QByteArray("[SETUP]\r\nDeckPage=5\r\n") << "DECK_1" << 1;
}

void TestMainWindow::startShowsStoredBackWithClockStopped()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, back);
    QFETCH(int, deckPage);
    TGameFixture f;
    if (!ini.isEmpty())
        f.WriteIni(ini);
    TForm_Gemino *w = f.Create();
    const QImage expected = Expected(back);
    for (int I = 1; I <= MemCount; ++I) {
        QCOMPARE(w->Board().MemRec[I].State, TMemState::Covered);
        QCOMPARE(w->MemImageAt(I)->Picture()->Graphic(), expected);
    }
    QCOMPARE(DeckPage, deckPage);
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("0/10"));
    QCOMPARE(LabelText(w, "Label_Time"), QStringLiteral("00:00"));
    QVERIFY(!w->ClockTimer()->isActive());
    QVERIFY2(!QFileInfo::exists(f.ConfigDir()) || !ini.isEmpty(), "start-up creates nothing");
}

void TestMainWindow::newDealsAnewAndStartsClock()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    QList<int> before;
    for (int I = 1; I <= MemCount; ++I)
        before << w->Board().MemRec[I].Number;
    f.Turn(1);
    f.Turn(f.PartnerOf(1));
    f.Press(f.StrangerOf(1));
    w->Timer1Timer();
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("1/10"));
    QCOMPARE(LabelText(w, "Label_Time"), QStringLiteral("00:01"));

    QTest::mouseClick(w->findChild<QToolButton *>("TB_New"), Qt::LeftButton);
    QList<int> after;
    for (int I = 1; I <= MemCount; ++I) {
        QCOMPARE(w->Board().MemRec[I].State, TMemState::Covered);
        after << w->Board().MemRec[I].Number;
    }
    QVERIFY2(after != before, "a new layout was dealt");
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("0/10"));
    QCOMPARE(LabelText(w, "Label_Time"), QStringLiteral("00:00"));
    QVERIFY(w->ClockTimer()->isActive());
    QCOMPARE(w->ClockTimer()->interval(), 1000);
}

void TestMainWindow::closeWritesSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("fresh file")
        << QByteArray() << QByteArray("[SETUP]\r\nPicSet=0\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=\r\n");
    QTest::newRow("values kept, deck corrected")
        << QByteArray("[setup]\nPicSet=-1\nDeckPage=5\nSoundOn=0\n[STATE]\nPlayer=  Anna Lena  \n")
        << QByteArray("[setup]\r\nPicSet=-1\r\nDeckPage=1\r\nSoundOn=0\r\n\r\n[STATE]\r\nPlayer=Anna Lena\r\n");
}

void TestMainWindow::closeWritesSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, written);
    TGameFixture f;
    if (!ini.isEmpty())
        f.WriteIni(ini);
    TForm_Gemino *w = f.Create();
    w->show();
    QTest::mouseClick(w->findChild<QToolButton *>("TB_Close"), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    f.Window.reset();
    QFile file(f.IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
}

void TestMainWindow::unreadableSettingsReportedThenDefaults()
{
    TGameFixture f;
    // A directory in the settings file's place cannot be opened as a file, even by root.
    QVERIFY(QDir().mkpath(f.IniPath()));
    QString seen;
    TModalAnswer answer([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        seen = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    TForm_Gemino *w = f.Create();
    QVERIFY(answer.Answered());
    QVERIFY(seen.startsWith(QStringLiteral("Unable to open file \"%1\".").arg(f.IniPath())));
    QCOMPARE(PicSet, 0);
    QCOMPARE(DeckPage, 1);
    QVERIFY(SoundOn);
    QCOMPARE(StatistFile, f.ConfigDir() + QStringLiteral("statistic.dat"));
    for (int I = 1; I <= MemCount; ++I)
        QVERIFY(!w->MemImageAt(I)->Picture()->IsEmpty());
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("0/10"));

    // What could not be read is not overwritten at exit either: reported again, left alone.
    TModalAnswer atExit([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        seen = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    f.Window.reset();
    QVERIFY(atExit.Answered());
    QVERIFY(seen.startsWith(QStringLiteral("Unable to open file \"%1\".").arg(f.IniPath())));
    QVERIFY(QFileInfo(f.IniPath()).isDir());
}

void TestMainWindow::unwritableConfigDirReportedAtExit()
{
    TGameFixture f;
    // The configuration directory's place is taken by a file.
    QFile blocker(f.ConfigDir().chopped(1));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.Create();
    QString seen;
    TModalAnswer answer([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        seen = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    f.Window.reset();
    QVERIFY(answer.Answered());
    QVERIFY2(seen.startsWith(QStringLiteral("Could not create directory \"%1\".").arg(f.ConfigDir().chopped(1))),
             qPrintable(seen));
    QCOMPARE(blocker.size(), 0);
}

void TestMainWindow::cardPictureFillsItsCard()
{
    // Run again by CTest with QT_SCALE_FACTOR=2: the card grows with the screen's density and its
    // picture still fills it, edge to edge.
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    const QPixmap shot = w->MemImageAt(7)->grab();
    const qreal ratio = shot.devicePixelRatio();
    QCOMPARE(shot.size(), (QSizeF(200, 200) * ratio).toSize());
    const QImage image = shot.toImage();
    const QColor background(240, 240, 240);
    for (const QPointF &at : {QPointF(100, 100), QPointF(195, 100), QPointF(100, 195), QPointF(190, 190)}) {
        const QColor seen = image.pixelColor((at * ratio).toPoint());
        const int distance = qAbs(seen.red() - background.red()) + qAbs(seen.green() - background.green())
                             + qAbs(seen.blue() - background.blue());
        QVERIFY2(distance > 60, qPrintable(QStringLiteral("card picture missing at %1,%2 (ratio %3): %4")
                                               .arg(at.x()).arg(at.y()).arg(ratio).arg(seen.name())));
    }
}

GEMINO_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
