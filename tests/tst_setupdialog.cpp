// The setup dialog: filled from the globals, live preview, card-back swatches, OK and Cancel,
// and the main window's "Setup" command that deals anew after OK.
#include "gemino_error.h"
#include "card_button.h"
#include "modal_answer.h"
#include "test_support.h"
#include "unit_func.h"
#include "unit_geminogame.h"
#include "unit_setup.h"
#include "settings_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {
// Loads the named resource into a TPicture and returns its image, so a test can compare what a
// control shows with the expected resource pixel for pixel.
QImage ResPicture(const QString &res)
{
    TPicture pic;
    LoadResPicture(&pic, res);
    return pic.Graphic();
}


// The image held by the dialog's "Image_PicSet" control; a null image means no preview is shown.
QImage Preview(QWidget *form)
{
    return Child<TImage>(form, "Image_PicSet")->Picture()->Graphic();
}
} // namespace

class TestSetupDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithTheStoredChoicesAndOkWritesThemBack_data();
    void opensWithTheStoredChoicesAndOkWritesThemBack();
    void pickingAnEntryShowsItsPreviewAndCancelKeepsTheGlobals();
    void noEntryClearsAShownPreview();
    void swatchClicksCheckTheirRadioButton();
    void captionsShowTheirWholeText();
    void enterAndEscapeEndTheDialog_data();
    void enterAndEscapeEndTheDialog();
    void setupCommand_data();
    void setupCommand();

private:
    // Made anew in init() and released in cleanup(), so each test starts with an empty
    // configuration folder; QTemporaryDir removes the folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> FConfigHome;
};

void TestSetupDialog::init()
{
    // The main window reads and writes its settings here, never in the real configuration.
    FConfigHome = std::make_unique<QTemporaryDir>();
    QVERIFY(FConfigHome->isValid());
    // Only set after the check above: a failed QVERIFY returns from init() before the variable
    // points at a folder that does not exist.
    qputenv("XDG_CONFIG_HOME", FConfigHome->path().toUtf8());
}

void TestSetupDialog::cleanup()
{
    // Deletes the folder with everything written into it; XDG_CONFIG_HOME keeps the old path until
    // the next init() replaces it.
    FConfigHome.reset();
}

void TestSetupDialog::opensWithTheStoredChoicesAndOkWritesThemBack_data()
{
    QTest::addColumn<int>("picSet");
    QTest::addColumn<int>("deckPage");
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<QString>("shownSet");   // empty: no entry selected
    QTest::addColumn<QString>("preview");    // empty: no preview
    QTest::addColumn<int>("storedPicSet");

    // storedPicSet is what OK hands back: the index of the entry shown, or -1 when none is shown.
    QTest::newRow("Animation, Verlauf, silent") << 2 << 2 << false << "Animation" << "SET_3" << 2;
    QTest::newRow("Fotos, Standard, sound") << 0 << 1 << true << "Fotos" << "SET_1" << 0;
    QTest::newRow("Formen") << 3 << 1 << true << "Formen" << "SET_4" << 3;
    // -1 shows no entry and no preview, and OK keeps -1.
    QTest::newRow("no entry") << -1 << 1 << true << "" << "" << -1;
    // Indices outside the entries are shown as "Fotos", with the SET_1 preview, and OK stores 0
    // rather than the value given.
    QTest::newRow("7 falls back to Fotos") << 7 << 2 << false << "Fotos" << "SET_1" << 0;
    QTest::newRow("4 falls back to Fotos") << 4 << 1 << true << "Fotos" << "SET_1" << 0;
    QTest::newRow("-2 falls back to Fotos") << -2 << 1 << true << "Fotos" << "SET_1" << 0;
}

void TestSetupDialog::opensWithTheStoredChoicesAndOkWritesThemBack()
{
    QFETCH(int, picSet);
    QFETCH(int, deckPage);
    QFETCH(bool, soundOn);
    QFETCH(QString, shownSet);
    QFETCH(QString, preview);
    QFETCH(int, storedPicSet);
    // The name is passed in only to check on the way out that the dialog keeps a field it does not
    // show.
    const TSettings given{picSet, deckPage, soundOn, QStringLiteral("Anna")};
    TForm_Setup dlg(nullptr, given);

    auto *combo = Child<QComboBox>(&dlg, "ComboBox_PicSet");
    // findText keeps the check independent of where an entry sits in the list; an empty shownSet
    // expects index -1.
    QCOMPARE(combo->currentIndex(), shownSet.isEmpty() ? -1 : combo->findText(shownSet));
    QCOMPARE(combo->currentText(), shownSet);
    if (preview.isEmpty())
        QVERIFY(Preview(&dlg).isNull());
    else
        QCOMPARE(Preview(&dlg), ResPicture(preview));
    QCOMPARE(Child<QRadioButton>(&dlg, "RadioButton_DeckPage1")->isChecked(), deckPage == 1);
    QCOMPARE(Child<QRadioButton>(&dlg, "RadioButton_DeckPage2")->isChecked(), deckPage == 2);
    QCOMPARE(Child<QCheckBox>(&dlg, "CheckBox_SoundOn")->isChecked(), soundOn);

    QTest::mouseClick(Child<QPushButton>(&dlg, "Button_OK"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The choices as shown, and the name the dialog does not edit as it was.
    QCOMPARE(dlg.Settings(), (TSettings{storedPicSet, deckPage, soundOn, QStringLiteral("Anna")}));
}

void TestSetupDialog::pickingAnEntryShowsItsPreviewAndCancelKeepsTheGlobals()
{
    const TSettings given{2, 2, false, QString()};
    TForm_Setup dlg(nullptr, given);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    auto *combo = Child<QComboBox>(&dlg, "ComboBox_PicSet");

    // The player steps from "Animation" to the next entry with the keyboard.
    QTest::keyClick(combo, Qt::Key_Down);
    // Animation is index 2, so Down lands on index 3, "Formen", and its preview replaces the old
    // one before any button is pressed.
    QCOMPARE(combo->currentText(), QStringLiteral("Formen"));
    QCOMPARE(Preview(&dlg), ResPicture("SET_4"));
    // Deck page 1, while the given settings hold page 2, so Cancel has a second edit to discard.
    QTest::mouseClick(Child<TPictureButton>(&dlg, "Image_DeckPage1"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(&dlg, "CheckBox_SoundOn"), Qt::LeftButton);
    QVERIFY(Child<QCheckBox>(&dlg, "CheckBox_SoundOn")->isChecked());

    QTest::mouseClick(Child<QPushButton>(&dlg, "Button_Cancel"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(rejected.count(), 1);
    // All three edits (picture set, deck page, sound) are gone: Settings() still equals what the
    // dialog was given.
    QCOMPARE(dlg.Settings(), given);
}

void TestSetupDialog::noEntryClearsAShownPreview()
{
    // Picture set 2 shows a preview, so clearing the entry has something to remove.
    TForm_Setup dlg(nullptr, TSettings{2, 1, true, QString()});
    QVERIFY(!Preview(&dlg).isNull());

    Child<QComboBox>(&dlg, "ComboBox_PicSet")->setCurrentIndex(-1);
    // The change handler is called directly, so the check rests on the handler alone.
    dlg.ComboBox_PicSetChange();
    QVERIFY(Preview(&dlg).isNull());
}

void TestSetupDialog::swatchClicksCheckTheirRadioButton()
{
    // Picture set -1 loads no preview.
    TForm_Setup dlg(nullptr, TSettings{-1, 1, true, QString()}); // no preview needed
    auto *radio1 = Child<QRadioButton>(&dlg, "RadioButton_DeckPage1");
    auto *radio2 = Child<QRadioButton>(&dlg, "RadioButton_DeckPage2");
    auto *swatch1 = Child<TPictureButton>(&dlg, "Image_DeckPage1");
    auto *swatch2 = Child<TPictureButton>(&dlg, "Image_DeckPage2");
    QCOMPARE(swatch1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(swatch2->cursor().shape(), Qt::PointingHandCursor);
    {
        // Each swatch holds a 50 by 50 image.
        QCOMPARE(swatch1->Picture()->Graphic().size(), QSize(50, 50));
        QCOMPARE(swatch2->Picture()->Graphic().size(), QSize(50, 50));
    }

    // Page 2 first and then page 1 checks both directions, and that the radio buttons exclude each
    // other.
    QTest::mouseClick(swatch2, Qt::LeftButton);
    QVERIFY(radio2->isChecked());
    QVERIFY(!radio1->isChecked());
    QTest::mouseClick(swatch1, Qt::LeftButton);
    QVERIFY(radio1->isChecked());
    QVERIFY(!radio2->isChecked());
}

void TestSetupDialog::captionsShowTheirWholeText()
{
    TForm_Setup dlg(nullptr, TSettings{-1, 1, true, QString()});
    for (const char *name : {"Label1", "Label2", "RadioButton_DeckPage1", "RadioButton_DeckPage2",
                             "CheckBox_SoundOn", "Button_OK", "Button_Cancel"}) {
        auto *control = Child<QWidget>(&dlg, name);
        // A control narrower than its size hint would cut off its caption; the next check keeps it
        // inside the dialog.
        QVERIFY2(control->width() >= control->sizeHint().width(), name);
        QVERIFY2(dlg.rect().contains(control->geometry()), name);
    }
}

void TestSetupDialog::enterAndEscapeEndTheDialog_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter is OK") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Esc is Abbrechen") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestSetupDialog::enterAndEscapeEndTheDialog()
{
    QFETCH(int, key);
    QFETCH(int, result);
    // The owner gives the dialog a parent, as the main window does.
    QWidget owner;
    TForm_Setup dlg(&owner, TSettings{-1, 2, true, QString()});
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    // The title bar has no buttons: only the dialog's own keys and buttons end it.
    QVERIFY(!(dlg.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));

    QWidget *focus = nullptr;
    // While exec() runs, this receives the modal dialog and sends it the row's key.
    TModalAnswer answer([&](QWidget *modal) {
        // Keys go where a player's would: to the focused control of the active dialog.
        if (QTest::qWaitForWindowActive(modal))
            focus = modal->focusWidget();
        // If the dialog never becomes active, focus stays null and the key goes to the dialog
        // itself; the focus check below then fails, so it also proves the dialog became active.
        QTest::keyClick(focus ? focus : modal, Qt::Key(key));
    });
    QCOMPARE(dlg.exec(), result);
    QVERIFY(answer.Answered());
    // Exactly one signal, the one that matches the result, is emitted.
    QCOMPARE(accepted.count(), result == QDialog::Accepted ? 1 : 0);
    QCOMPARE(rejected.count(), result == QDialog::Rejected ? 1 : 0);
    QCOMPARE(focus, Child<QWidget>(&dlg, "ComboBox_PicSet")); // first in the tab order
    // Neither key changes a choice, so deck page 2 comes back either way.
    QCOMPARE(dlg.Settings().DeckPage, 2);
}

void TestSetupDialog::setupCommand_data()
{
    QTest::addColumn<bool>("pickVerlauf");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("newGame");
    QTest::addColumn<int>("deckPage");

    QTest::newRow("OK with Verlauf") << true << "Button_OK" << true << 2;
    QTest::newRow("OK unchanged") << false << "Button_OK" << true << 1;
    // Cancel after picking deck page 2 and the next picture set: deck page stays 1, with no new
    // deal.
    QTest::newRow("Abbrechen after changes") << true << "Button_Cancel" << false << 1;
}

void TestSetupDialog::setupCommand()
{
    QFETCH(bool, pickVerlauf);
    QFETCH(QString, button);
    QFETCH(bool, newGame);
    QFETCH(int, deckPage);
    // The window's ini and statistic files go into the fresh configuration folder of init().
    const QString config = FConfigHome->path() + QStringLiteral("/Gemino Game/");
    // No cue files where this window looks for them: quiet presses.
    TForm_Gemino window(TAppPaths{config, config + QStringLiteral("geminogame.ini"),
                                  config + QStringLiteral("statistic.dat")},
                        std::make_unique<TRandomGenerator>(1234));
    // With an empty folder the window starts with the default settings.
    QCOMPARE(window.Settings(), TSettings());
    // A game in progress: card 1 open, one second on the clock.
    QTest::mousePress(window.MemImageAt(1), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(window.MemImageAt(1), Qt::LeftButton, {}, QPoint(100, 100));
    window.Timer1Timer();
    QCOMPARE(window.Board().MemRec(1).State, TMemState::Open);

    QWidget *owner = nullptr;
    TModalAnswer answer([&](QWidget *dlg) {
        // Recorded so the test can check that the command parents the dialog to the window.
        owner = dlg->parentWidget();
        if (pickVerlauf) {
            // The swatch picks deck page 2; Down moves the picture set from 0 to 1.
            QTest::mouseClick(dlg->findChild<TPictureButton *>("Image_DeckPage2"), Qt::LeftButton);
            QTest::keyClick(dlg->findChild<QComboBox *>("ComboBox_PicSet"), Qt::Key_Down);
        }
        QTest::mouseClick(dlg->findChild<QPushButton *>(button), Qt::LeftButton);
    });
    QTest::mouseClick(window.findChild<QToolButton *>("TB_Setup"), Qt::LeftButton);
    QVERIFY(answer.Answered());
    // A null Dialog() afterwards shows the command freed the dialog once it returned.
    QVERIFY(!answer.Dialog()); // freed by the command
    QCOMPARE(owner, &window);

    QCOMPARE(window.Settings().DeckPage, deckPage);
    // Example: "OK with Verlauf" gives picture set 1; "OK unchanged" and the cancelled row keep 0.
    QCOMPARE(window.Settings().PicSet, newGame && pickVerlauf ? 1 : 0);
    // The clock runs after the command whether or not the game was dealt anew.
    QVERIFY(window.ClockTimer()->isActive());
    auto *time = window.findChild<QLabel *>("Label_Time");
    // After Cancel the game in progress is untouched: card 1 still open, time still "00:01".
    if (!newGame) {
        QCOMPARE(window.Board().MemRec(1).State, TMemState::Open);
        QCOMPARE(time->text(), QStringLiteral("00:01"));
        return;
    }
    QCOMPARE(time->text(), QStringLiteral("00:00"));
    // A new deal resets the time to "00:00" and the counter to "0/10".
    QCOMPARE(window.findChild<QLabel *>("Label_Counter")->text(), QStringLiteral("0/10"));
    // The back image follows the deck page: DECK_2 for the Verlauf row, DECK_1 for the unchanged
    // one; every card must be covered and show it.
    const QImage back = ResPicture(QStringLiteral("DECK_%1").arg(deckPage));
    for (int I = 1; I <= MemCount; ++I) {
        QCOMPARE(window.Board().MemRec(I).State, TMemState::Covered);
        QCOMPARE(window.MemImageAt(I)->Picture()->Graphic(), back);
    }
}

// QTEST_MAIN supplies main(), creating the application object and running every private slot, with
// init() and cleanup() around each test.
QTEST_MAIN(TestSetupDialog)
#include "tst_setupdialog.moc"
