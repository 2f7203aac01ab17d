// The main window: its layout, start-up from the settings file, "Neu", and the settings written
// when the window goes.
#include "board_layout.h"
#include "board_view.h"
#include "game_fixture.h"
#include "gemino_application.h"
#include "modal_answer.h"
#include "unit_func.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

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
    void iconsDrawTheirFiles_data();
    void iconsDrawTheirFiles();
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
    void startSizeOnAScreen_data();
    void startSizeOnAScreen();
    void windowFitsItsScreenAndCanGrow();
    void boardScalesWithTheWindow_data();
    void boardScalesWithTheWindow();
    void captionsWholeAtEverySize_data();
    void captionsWholeAtEverySize();
    void cardsDrawnFromThePictureForTheirDensity();
    void toolBarIconsHaveTheirDoubleSize();
    void everyDialogBelongsToTheWindow_data();
    void everyDialogBelongsToTheWindow();
    void errorBoxBelongsToTheWindowWhenNoneIsActive();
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
    QCOMPARE(image->parentWidget(), w->BoardView());
    QCOMPARE(w->BoardView()->parentWidget(), w);
    QCOMPARE(QRect(image->mapTo(w, QPoint(0, 0)), image->size()), bounds);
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
        QCOMPARE(w->Board().MemRec(I).State, TMemState::Covered);
        QCOMPARE(w->MemImageAt(I)->Picture()->Graphic(), expected);
    }
    QCOMPARE(w->Settings().DeckPage, deckPage);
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
        before << w->Board().MemRec(I).Number;
    f.Turn(1);
    f.Turn(f.PartnerOf(1));
    f.Press(f.StrangerOf(1));
    w->Timer1Timer();
    QCOMPARE(LabelText(w, "Label_Counter"), QStringLiteral("1/10"));
    QCOMPARE(LabelText(w, "Label_Time"), QStringLiteral("00:01"));

    QTest::mouseClick(w->findChild<QToolButton *>("TB_New"), Qt::LeftButton);
    QList<int> after;
    for (int I = 1; I <= MemCount; ++I) {
        QCOMPARE(w->Board().MemRec(I).State, TMemState::Covered);
        after << w->Board().MemRec(I).Number;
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
    QCOMPARE(w->Settings(), TSettings());
    // The run's paths come from the configuration directory, whatever the settings file holds.
    QCOMPARE(TAppPaths::ForThisRun().StatistFile, f.StatistPath());
    QCOMPARE(TAppPaths::ForThisRun().IniFileName, f.IniPath());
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

void TestMainWindow::startSizeOnAScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("client");
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << QMargins(4, 30, 4, 4) << QSize(1012, 860);
    QTest::newRow("just holds it") << QRect(0, 0, 1012, 890) << QMargins(0, 30, 0, 0) << QSize(1012, 860);
    QTest::newRow("one pixel short") << QRect(0, 0, 1012, 889) << QMargins(0, 30, 0, 0) << QSize(1010, 859);
    QTest::newRow("1366 x 768 laptop") << QRect(0, 0, 1366, 740) << QMargins(4, 30, 4, 4) << QSize(830, 706);
    QTest::newRow("portrait") << QRect(0, 0, 800, 1250) << QMargins() << QSize(800, 679);
    QTest::newRow("offset second screen") << QRect(1920, 200, 1280, 700) << QMargins() << QSize(823, 700);
}

void TestMainWindow::startSizeOnAScreen()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QSize, client);
    const QSize size = StartClientSize(available, frame);
    QCOMPARE(size, client);
    QVERIFY(size.grownBy(frame).width() <= available.width());
    QVERIFY(size.grownBy(frame).height() <= available.height());
}

void TestMainWindow::windowFitsItsScreenAndCanGrow()
{
    // The offscreen screen (800 x 600, or 400 x 300 at scale factor 2) cannot hold 1012 x 860.
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    FitWindowToScreen(w);
    const QRect available = w->screen()->availableGeometry();
    QVERIFY2(available.contains(w->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
        .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())));
    QVERIFY(w->width() < 1012);
    QVERIFY(qAbs(w->width() * 860 - w->height() * 1012) <= 1012); // same proportions, to a pixel
    QVERIFY(w->width() == available.width() || w->height() >= available.height() - 40);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    w->resize(1400, 1000);
    QCOMPARE(w->size(), QSize(1400, 1000));
    QCOMPARE(w->MemImageAt(1)->width(), w->MemImageAt(1)->height());
    QVERIFY(w->MemImageAt(1)->width() > 200);
}

void TestMainWindow::boardScalesWithTheWindow_data()
{
    // Where the cards and the clock lie, worked out by hand from the start layout: the panel 50
    // high at scale 1, cards of 200 with 2 pixels around each on the board below, the clock 60
    // wide 10 pixels left of the board's right edge. An empty rectangle: only the rules below.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("panelHeight");
    QTest::addColumn<QRect>("card1");
    QTest::addColumn<QRect>("card20");
    QTest::addColumn<QRect>("time");
    QTest::newRow("start size") << QSize(1012, 860) << 50 << QRect(2, 52, 200, 200) << QRect(810, 658, 200, 200)
                                << QRect(942, 0, 60, 50);
    // Scale 1.5: a panel of 75, cards of 300 three pixels apart from 75 + 3 down.
    QTest::newRow("half as large again") << QSize(1518, 1290) << 75 << QRect(3, 78, 300, 300)
                                         << QRect(3 + 4 * 303, 78 + 3 * 303, 300, 300) << QRect(1503 - 60, 0, 60, 75);
    // Scale 2: a panel of 100, cards of 400 four pixels apart.
    QTest::newRow("twice") << QSize(2024, 1720) << 100 << QRect(4, 104, 400, 400)
                           << QRect(4 + 4 * 404, 104 + 3 * 404, 400, 400) << QRect(2004 - 60, 0, 60, 100);
    // Wide: scale 1, the board of 1012 centred with 506 on either side.
    QTest::newRow("wide") << QSize(2024, 860) << 50 << QRect(506 + 2, 52, 200, 200)
                          << QRect(506 + 810, 658, 200, 200) << QRect(506 + 942, 0, 60, 50);
    // Tall: scale 1, the board at the top with the room below it empty.
    QTest::newRow("tall") << QSize(1012, 1720) << 50 << QRect(2, 52, 200, 200) << QRect(810, 658, 200, 200)
                          << QRect(942, 0, 60, 50);
    // A little lower, from the start size: the panel stays 1012 x 50, but at the scale of 852/860
    // the clock moves 5 pixels left, with the board's right edge (the board of 1002 from 5 on,
    // cards of 198).
    QTest::newRow("a little lower") << QSize(1012, 852) << 50 << QRect(7, 52, 198, 198)
                                    << QRect(807, 652, 198, 198) << QRect(937, 0, 60, 50);
    // Half: the panel would be 25 but keeps 38 for its captions; the board of 405 below it is
    // half the start board: cards of 100 one pixel apart.
    QTest::newRow("smallest") << QSize(506, 443) << 38 << QRect(1, 39, 100, 100)
                              << QRect(1 + 4 * 101, 39 + 3 * 101, 100, 100) << QRect(501 - 60, 0, 60, 38);
    QTest::newRow("smaller") << QSize(831, 706) << -1 << QRect() << QRect() << QRect();
    QTest::newRow("maximised, wide") << QSize(1920, 1170) << -1 << QRect() << QRect() << QRect();
    QTest::newRow("smallest the window takes") << QSize(300, 200) << -1 << QRect() << QRect() << QRect();
    QTest::newRow("odd") << QSize(1013, 861) << -1 << QRect() << QRect() << QRect();
}

void TestMainWindow::boardScalesWithTheWindow()
{
    QFETCH(QSize, client);
    QFETCH(int, panelHeight);
    QFETCH(QRect, card1);
    QFETCH(QRect, card20);
    QFETCH(QRect, time);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->resize(client);
    client = client.expandedTo(w->minimumSize());
    QCOMPARE(w->size(), client);
    auto *panel = w->findChild<QWidget *>("Panel_Top");
    const auto inWindow = [w](QWidget *child) { return QRect(child->mapTo(w, QPoint(0, 0)), child->size()); };
    if (!card1.isEmpty()) {
        QCOMPARE(panel->geometry(), QRect(0, 0, client.width(), panelHeight));
        QCOMPARE(inWindow(w->MemImageAt(1)), card1);
        QCOMPARE(inWindow(w->MemImageAt(20)), card20);
        QCOMPARE(w->findChild<QLabel *>("Label_Time")->geometry(), time);
    }
    const int side = w->MemImageAt(1)->width();
    int boardLeft = client.width(), boardRight = 0;
    for (int I = 1; I <= MemCount; ++I) {
        const QRect card = inWindow(w->MemImageAt(I));
        QCOMPARE(card.size(), QSize(side, side));
        QVERIFY(w->rect().contains(card));
        QVERIFY(card.top() > panel->geometry().bottom());
        boardLeft = std::min(boardLeft, card.left());
        boardRight = std::max(boardRight, card.right());
        if (I % 5 != 1) { // right of its neighbour in the row, with a gap of a hundredth of a card
            const QRect left = inWindow(w->MemImageAt(I - 1));
            QCOMPARE(card.top(), left.top());
            QVERIFY(card.left() > left.right() + 1);
            QVERIFY(card.left() <= left.right() + 2 + side / 100);
        }
        if (I > 5) // below the card above it
            QVERIFY(card.top() > inWindow(w->MemImageAt(I - 5)).bottom() + 1);
    }
    // Letterboxed: the board is centred, its margins equal to a pixel.
    QVERIFY(qAbs(boardLeft - (client.width() - 1 - boardRight)) <= 2);
    // Captions keep their sizes; every tool button lies in the panel.
    QCOMPARE(w->findChild<QLabel *>("Label_Time")->font().pixelSize(), 16);
    QCOMPARE(w->findChild<QLabel *>("Label_Counter")->font().pixelSize(), 16);
    for (auto *button : w->findChildren<QToolButton *>()) {
        QCOMPARE(button->font().pixelSize(), 13);
        const QRect inPanel(button->mapTo(panel, QPoint(0, 0)), button->size());
        QVERIFY2(panel->rect().contains(inPanel), qPrintable(button->objectName()));
    }
    const QRect counter = w->findChild<QLabel *>("Label_Counter")->geometry();
    QVERIFY(w->findChild<QLabel *>("Label_Time")->geometry().left() >= counter.right());
}

void TestMainWindow::captionsWholeAtEverySize_data()
{
    QTest::addColumn<QSize>("client");
    QTest::newRow("start size") << QSize(1012, 860);
    QTest::newRow("below 600 high") << QSize(700, 560);
    QTest::newRow("1024 x 600 screen") << QSize(662, 562);
    QTest::newRow("smallest") << QSize(506, 443);
    QTest::newRow("wide and low") << QSize(1300, 430);
}

// Run by CTest also with only DejaVu Sans and only Liberation Sans for fonts (a private
// FONTCONFIG_FILE) and at scale factor 2.
void TestMainWindow::captionsWholeAtEverySize()
{
    QFETCH(QSize, client);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->resize(client);
    auto *panel = w->findChild<QWidget *>("Panel_Top");
    // A run with another font names it, so that it cannot pass on the designed one unnoticed.
    if (const QByteArray font = qgetenv("GEMINO_TEST_FONT"); !font.isEmpty())
        QCOMPARE(QFontInfo(Child<QToolButton>(w, "TB_New")->font()).family(), QString::fromUtf8(font));
    int right = 0;
    for (const char *name : {"TB_New", "TB_Setup", "ToolButton6", "TB_Info", "TB_Help", "TB_Close"}) {
        auto *button = Child<QToolButton>(w, name);
        const QFontMetrics metrics = button->fontMetrics();
        // Qt cuts a caption wider than the button less its one-pixel frame.
        QVERIFY2(button->width() - 2 >= metrics.horizontalAdvance(button->text()),
                 qPrintable(QStringLiteral("%1 in %2: %3 wide").arg(button->text(), QFontInfo(button->font()).family())
                                .arg(button->width())));
        // Under its icon a caption has at least the room it has at the start size.
        QVERIFY2(button->height() - button->iconSize().height() >= 22, name);
        QVERIFY(button->iconSize().height() >= 12);
        const QRect inPanel(button->mapTo(panel, QPoint(0, 0)), button->size());
        QVERIFY2(panel->rect().contains(inPanel), name);
        QVERIFY(inPanel.left() >= right);
        right = inPanel.right() + 1;
    }
    // The labels keep their place right of the tool bar, their numbers whole.
    auto *counter = w->findChild<QLabel *>("Label_Counter");
    QVERIFY(counter->mapTo(panel, QPoint(0, 0)).x() >= right);
    QVERIFY(counter->width() >= counter->fontMetrics().horizontalAdvance(QStringLiteral("10/10")));
    for (int I = 1; I <= MemCount; ++I)
        QVERIFY(w->rect().contains(w->MemImageAt(I)->geometry()));
}

void TestMainWindow::cardsDrawnFromThePictureForTheirDensity()
{
    // At 1 a card shows its catalogue picture pixel for pixel; run again by CTest with
    // QT_SCALE_FACTOR=2, every card shows the double-size picture pixel for pixel, the back
    // on all twenty cards (most of them loaded from the decoded pictures) and an opened face.
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const qreal ratio = w->devicePixelRatioF();
    const auto expected = [ratio](const QString &res) {
        return ratio > 1 ? DoubleSizeResPicture(res) : Expected(res);
    };
    auto shown = [](TCardButton *card) {
        QImage image = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        return image;
    };
    const QImage back = expected(QStringLiteral("DECK_1"));
    QCOMPARE(back.size(), (QSizeF(200, 200) * ratio).toSize());
    for (int I = 1; I <= MemCount; ++I)
        QVERIFY2(shown(w->MemImageAt(I)) == back, qPrintable(QStringLiteral("card %1").arg(I)));
    // PIC_7's double-size picture has the full 400 pixels.
    int card = 1;
    while (w->Board().MemRec(card).FileName != QStringLiteral("PIC_7"))
        ++card;
    w->MemImageMouseDown(card);
    QCOMPARE(shown(w->MemImageAt(card)), expected(QStringLiteral("PIC_7")));

    // Drawn larger than its pixels, even at 1, a card is brought down from the double-size
    // picture, not blown up from the catalogue's.
    w->resize(1518, 1290);
    const QImage large = shown(w->MemImageAt(card));
    QCOMPARE(large.size(), (QSizeF(300, 300) * ratio).toSize());
    const QImage fromDouble = DoubleSizeResPicture(QStringLiteral("PIC_7"))
                                  .scaled(large.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(large, fromDouble);
}

void TestMainWindow::toolBarIconsHaveTheirDoubleSize()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    for (auto *button : w->findChildren<QToolButton *>()) {
        const QIcon icon = button->icon();
        QCOMPARE(icon.pixmap(QSize(24, 24), 1.0).size(), QSize(24, 24));
        const QPixmap sharp = icon.pixmap(QSize(24, 24), 2.0);
        QCOMPARE(sharp.size(), QSize(48, 48));
        // The file drawn at 48 pixels, not the small one blown up.
        const int i = QStringList({"TB_New", "TB_Setup", "ToolButton6", "TB_Info", "TB_Help", "TB_Close"})
                          .indexOf(button->objectName());
        QCOMPARE(sharp.toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/gemino/toolbar_%1@2x.png").arg(i)).convertToFormat(QImage::Format_ARGB32));
    }
}

void TestMainWindow::everyDialogBelongsToTheWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Setup") << "TB_Setup";
    QTest::newRow("Statistik") << "ToolButton6";
    QTest::newRow("Info") << "TB_Info";
    QTest::newRow("Hilfe") << "TB_Help";
    QTest::newRow("result") << QString();
}

void TestMainWindow::everyDialogBelongsToTheWindow()
{
    // A dialog is transient for the main window, so that the window manager or compositor opens
    // it over the game, not in a corner of the screen.
    QFETCH(QString, command);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QWindow *owner = nullptr;
    TModalAnswer answer([&owner](QWidget *dlg) {
        owner = dlg->windowHandle() ? dlg->windowHandle()->transientParent() : nullptr;
        dlg->close();
    });
    if (command.isEmpty()) {
        f.FindAllPairs();
        w->Timer1Timer();
    } else {
        QTest::mouseClick(Child<QToolButton>(w, qPrintable(command)), Qt::LeftButton);
    }
    QVERIFY(answer.Answered());
    QCOMPARE(owner, w->windowHandle());
}

void TestMainWindow::errorBoxBelongsToTheWindowWhenNoneIsActive()
{
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(nullptr);
    QWidget *owner = nullptr;
    TModalAnswer answer([&owner](QWidget *box) {
        owner = box->parentWidget();
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    TApplication::ShowException(QStringLiteral("Stream read error"));
    QVERIFY(answer.Answered());
    QCOMPARE(owner, w);
}

// The application's icon and the tool bar's are made of their files only when drawn, and then give
// what QIcon makes of the same files: each size as its file, a size between them brought down from
// the next larger file, the double-size file on a dense screen, and the style's disabled look.
void TestMainWindow::iconsDrawTheirFiles_data()
{
    QTest::addColumn<QString>("action"); // empty: the application's icon
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("sizes");
    QStringList appFiles;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        appFiles << QStringLiteral(":/gemino/appicon_%1.png").arg(size);
    QTest::newRow("application") << QString() << appFiles << QList<int>{16, 24, 40, 48, 256, 300};
    const char *const buttons[] = {"TB_New", "TB_Setup", "ToolButton6", "TB_Info", "TB_Help", "TB_Close"};
    for (int i = 0; i < 6; ++i)
        QTest::newRow(buttons[i]) << QStringLiteral("Action_%1").arg(QLatin1String(buttons[i]))
                                  << QStringList{QStringLiteral(":/gemino/toolbar_%1.png").arg(i),
                                                 QStringLiteral(":/gemino/toolbar_%1@2x.png").arg(i)}
                                  << QList<int>{16, 24, 32, 48};
}

void TestMainWindow::iconsDrawTheirFiles()
{
    QFETCH(QString, action);
    QFETCH(QStringList, files);
    QFETCH(QList<int>, sizes);
    TGameFixture f;
    TForm_Gemino *w = f.Create();
    const QIcon icon = action.isEmpty() ? QApplication::windowIcon() : w->findChild<QAction *>(action)->icon();
    QVERIFY(!icon.isNull());
    QIcon made;
    for (const QString &file : files)
        made.addFile(file, QImage(file).size());
    QCOMPARE(icon.availableSizes(), made.availableSizes());
    for (int size : sizes)
        for (qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
            QCOMPARE(icon.actualSize(QSize(size, size)), made.actualSize(QSize(size, size)));
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                const QPixmap drawn = icon.pixmap(QSize(size, size), scale, mode);
                const QPixmap expected = made.pixmap(QSize(size, size), scale, mode);
                QCOMPARE(drawn.devicePixelRatio(), expected.devicePixelRatio());
                QCOMPARE(drawn.toImage(), expected.toImage());
            }
        }
    const QImage first(files.first());
    QCOMPARE(icon.pixmap(first.size(), 1.0).toImage(), first.convertToFormat(icon.pixmap(first.size(), 1.0).toImage().format()));
}

GEMINO_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
