// The result entry dialog and the statistics list, driven as a player would: the name box,
// "Speichern" and "Abbrechen", the listing of the file and "Statistik löschen".
#include "game_fixture.h"
#include "gemino_application.h"
#include "modal_answer.h"
#include "statist_file.h"
#include "statist_list.h"
#include "statist_model.h"
#include "statist_rec.h"
#include "unit_statist.h"
#include "unit_statistdlg.h"
#include "widget_support.h"

#include <QAccessible>
#include <QClipboard>
#include <QCollator>
#include <QDateTime>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTableView>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>
#include <unistd.h>

namespace {

using Field = TStatistField;

// What the case at hand hands to the dialogs: the statistics file in the case's temporary
// directory, the finished game's record and the last player's name.
QString StatistFile;
// The finished game's record handed to the result dialog. init() resets it to an all-empty record
// for each case, so a time or name stored by one case never reaches the next.
TStatistRec StatistData{};
// The name the result dialog's box opens with. init() clears it for each case; the dialog reports
// the name it took through its own LastPlayerName().
QString LastPlayerName;

// A small ranking: three-digit minutes, equal times in one set, dates across years and one text
// that is no date, names with umlauts and in lower case, a row without a picture set.
void WriteRankingFixture()
{
    // Each row is name, date, time and picture set, in the order the file gets them. The sort
    // cases expect this order as the unsorted listing, and the ranks they expect are traced from
    // these values: "100:05" must sort after "99:59", and "gestern" after every real date.
    const char *const rows[][4] = {
        {"Zacharias", "31.12.2023", "09:59", "Fotos"},   {"Özkan", "01.01.2024", "100:05", "Cartoons"},
        {"Anna", "15.06.2023", "03:41", "Fotos"},        {"otto", "gestern", "99:59", "Cartoons"},
        {"Äneas", "02.01.2025", "03:41", "Fotos"},       {"Bernd", "28.02.2024", "10:00", "Animation"},
        {"Ulf", "01.01.2023", "00:30", ""},
    };
    // Rows are appended one after another, so the records' order in the file is the array's order.
    for (const auto &row : rows)
        AppendStatistRec(StatistFile, Record(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]),
                                             QString::fromUtf8(row[2]), QString::fromUtf8(row[3])));
}

// The names in the list, top to bottom.
QStringList Names(QWidget *dialog)
{
    // Rows() gives each listed row as its four texts joined by '|', as the compared strings such
    // as "Eva|01.02.2024|12:05|" show. The name is the text before the first '|'.
    QStringList names;
    for (const QString &row : Rows(dialog))
        names << row.section(QLatin1Char('|'), 0, 0);
    return names;
}

// A click on a column's title, as the player makes it.
void ClickColumn(QTableView *list, int column)
{
    // The click point is the section's left edge in viewport coordinates plus 10 pixels, at half
    // the header's height. Every column is at least 60 pixels wide, so the point lies inside the
    // wanted section and clear of the border between sections.
    QHeaderView *header = list->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

// Types text key by key, as a keyboard with umlaut keys would (QTest's key clicks know ASCII only).
void TypeText(QWidget *w, const QString &text)
{
    // Each character goes out as a press and a release whose event text is that one character and
    // whose key code is 0. QLineEdit inserts the event text, so "ö" or "ë" arrive as typed. The
    // events go straight to w, so this works even when the window is not active.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// The control that Tab moves to from w.
QWidget *NextTabStop(QWidget *w)
{
    // Walks the focus chain until it meets a widget whose focus policy includes TabFocus. If there
    // is none, the loop comes back round to w and returns w itself.
    QWidget *next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// What a message box showed, and the button that answered it.
struct TSeenBox
{
    // The object name tells a plain "MessageBox" apart from an "ErrorBox" or a window that is no
    // message box at all. Title and text are compared word for word in the cases.
    QString ObjectName, Title, Text;
    // Stays NoIcon when the answered window is not a message box.
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    // The box's standard buttons as a flag set, so the cases can compare a combination such as Ok
    // | Cancel in one step.
    QMessageBox::StandardButtons Buttons;
    QStringList Captions; // of its buttons, sorted
};

// Answers the next message box with `button` (or Escape when button is NoButton) and records it.
std::unique_ptr<TModalAnswer> AnswerBox(TSeenBox &seen, QMessageBox::StandardButton button, int timeoutMs = 5000)
{
    // seen is captured by reference, so it must outlive the returned answer. The timeout is handed
    // to TModalAnswer. The cases that expect no box at all pass 200 ms and then wait 300 ms before
    // they check that nothing was answered.
    return std::make_unique<TModalAnswer>(
        [&seen, button](QWidget *w) {
            // Any modal window reaches this callback, so the cast can fail.
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box) {
                // A window of another kind is marked in ObjectName and closed. The case then fails
                // on its ObjectName comparison instead of hanging on a modal window nobody
                // answers.
                seen.ObjectName = QStringLiteral("<not a message box: %1>").arg(w->objectName());
                w->close();
                return;
            }
            // Assigning the whole struct also empties Captions, so captions from an earlier box
            // never mix with this one's.
            seen = {box->objectName(), box->windowTitle(), box->text(), box->icon(), box->standardButtons(), {}};
            for (const QAbstractButton *b : box->buttons())
                seen.Captions << b->text().remove(QLatin1Char('&'));
            // The button order in a message box depends on the platform style. Sorting makes the
            // caption list the same everywhere, for example {"Abbrechen", "OK"}.
            seen.Captions.sort();
            // NoButton stands for pressing Escape. The box then closes through its escape button,
            // as the player's Escape would.
            if (button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(button)->click();
        },
        timeoutMs);
}

} // namespace

namespace {
// A table cell's column title and its role, as a screen reader gets them. Qt 6.4 makes the title's
// interface anew for each question and leaves it to whoever asked: the cache takes it and frees it.
std::pair<QString, QAccessible::Role> ColumnTitleOf(QAccessibleInterface *cell)
{
    // The cell's first column header cell, or nullptr when the list of header cells is empty.
    QAccessibleInterface *title = cell->tableCellInterface()->columnHeaderCells().value(0);
    // With no title there is nothing to read and nothing to free, so an empty name and a default
    // role are returned.
    if (!title)
        return {};
    // Name and role are copied out before the next line frees the interface they come from.
    const std::pair<QString, QAccessible::Role> said{title->text(QAccessible::Name), title->role()};
    QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(title));
    return said;
}
} // namespace

// QtTest runs each private slot as one case. A slot ending in _data fills the table of rows for
// the slot of the same name, which then runs once per row. init() and cleanup() run around every
// case, and initTestCase() runs once before all of them.
class TestStatistDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first case.
    void initTestCase();
    // Gives each case a fresh record, an empty last name and a new statistics path.
    void init();
    // Checks that no modal window is left over, then removes the case's directory.
    void cleanup();

    void resultDialogLayout();
    void timeLabelShowsStoredTime_data();
    void timeLabelShowsStoredTime();
    void nameBoxOpensWithLastName_data();
    void nameBoxOpensWithLastName();
    void blankNameIsRefusedAndNothingWritten_data();
    void blankNameIsRefusedAndNothingWritten();
    void saveStoresTrimmedName_data();
    void saveStoresTrimmedName();
    void enterSavesPrefilledName();
    void cancelEscapeAndCloseBoxChangeNothing_data();
    void cancelEscapeAndCloseBoxChangeNothing();
    void nameBoxTakesWhatTheRecordHolds_data();
    void nameBoxTakesWhatTheRecordHolds();
    void pastedLineBreaksNeverReachTheName_data();
    void pastedLineBreaksNeverReachTheName();
    void failedAppendReportedAndDialogStaysOpen();

    void listLayout();
    void listClosesWithOkEscapeAndCloseBox_data();
    void listClosesWithOkEscapeAndCloseBox();
    void listShowsRecordsInFileOrder();
    void listOpensWithItsNewestRowInView();
    void emptyListSaysNoResultsAreSaved_data();
    void emptyListSaysNoResultsAreSaved();
    void columnClickSortsAndSecondClickReverses_data();
    void columnClickSortsAndSecondClickReverses();
    void keysSortAndSayTheOrder_data();
    void keysSortAndSayTheOrder();
    void millionResultsListedAndSortedByEveryColumn();
    void bestTimeOfEachSetIsMarked();
    void shortTailListsWholeRowsAndReportsError_data();
    void shortTailListsWholeRowsAndReportsError();
    void readOnlyFileIsListed();
    void clearAnswered_data();
    void clearAnswered();
    void clearWithoutFileShowsNoMessage();
    void clearFailingShowsErrorAndKeepsRows();

    void gameEndSavesAndListShowsTheNewResult_data();
    void gameEndSavesAndListShowsTheNewResult();

private:
    // One temporary directory per case. Resetting the pointer deletes the directory and with it
    // any statistics file the case wrote.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestStatistDialogs::initTestCase()
{
    // Qt's standard buttons in German, as the game loads them at start.
    QVERIFY(LoadQtGerman());
}

void TestStatistDialogs::init()
{
    // Resets the record to the same all-empty state it starts with.
    StatistData = TStatistRec{};
    LastPlayerName.clear();
    // A new directory for each case, so a file written by one case never shows in the next.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // The "Gemino Game" subdirectory is not created here. The cases that check that no file
    // appeared rely on that, and the failed-append case expects a "Could not create directory"
    // error when it cannot be made.
    StatistFile = FDir->path() + QStringLiteral("/Gemino Game/statistic.dat");
}

void TestStatistDialogs::cleanup()
{
    // A message box or dialog left open by a case would make this check fail. It runs before the
    // directory goes.
    QVERIFY(!QApplication::activeModalWidget());
    FDir.reset();
}

void TestStatistDialogs::resultDialogLayout()
{
    // Built without being shown: the layout checks read geometry that is set at construction.
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Statistik"));
    // Equal minimum and maximum sizes make the dialog fixed at 249 by 209 pixels, so the player
    // cannot resize it.
    QCOMPARE(dlg.size(), QSize(249, 209));
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    // Neither minimize nor maximize is offered; only the close box is.
    QVERIFY(!(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(dlg.palette().color(QPalette::Window), QColor(240, 240, 240));
    QCOMPARE(dlg.font().family(), QStringLiteral("Noto Sans"));
    QCOMPARE(dlg.font().pixelSize(), 13);

    auto *time = Child<QLabel>(&dlg, "Label_Time");
    QCOMPARE(time->pos(), QPoint(32, 24));
    QCOMPARE(time->font().pixelSize(), 16);
    auto *label = Child<QLabel>(&dlg, "Label_Name");
    QCOMPARE(label->pos(), QPoint(32, 70));
    QCOMPARE(label->text(), QStringLiteral("Name:"));
    // The label is at least as wide as its size hint, so "Name:" is never cut off.
    QVERIFY(label->width() >= label->sizeHint().width());
    auto *edit = Child<QLineEdit>(&dlg, "Edit_Name");
    QCOMPARE(RectIn(&dlg, edit), QRect(32, 88, 187, 24));
    // The character limit of the box. The byte limit of the record is tested separately, with
    // umlauts.
    QCOMPARE(edit->maxLength(), 20);
    auto *save = Child<QPushButton>(&dlg, "Button_Save");
    QCOMPARE(RectIn(&dlg, save), QRect(32, 152, 91, 25));
    QCOMPARE(save->text(), QStringLiteral("Speichern"));
    // Being the default button is what makes Enter in the name box save, as
    // enterSavesPrefilledName drives it.
    QVERIFY(save->isDefault());
    auto *cancel = Child<QPushButton>(&dlg, "Button_Cancel");
    QCOMPARE(RectIn(&dlg, cancel), QRect(128, 152, 91, 25));
    QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
    QVERIFY(!cancel->isDefault());
    // From the dialog itself, Tab reaches the name box first, then Save, then Cancel.
    QCOMPARE(NextTabStop(&dlg), edit);
    QCOMPARE(NextTabStop(edit), save);
    QCOMPARE(NextTabStop(save), cancel);
}

void TestStatistDialogs::timeLabelShowsStoredTime_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shown");
    // Each row is the stored time and the label text expected for it.
    QTest::newRow("minutes and seconds") << "03:41" << "Deine Zeit: 03:41";
    QTest::newRow("hundred minutes") << "100:00" << "Deine Zeit: 100:00";
    // "1000:00" has seven characters, and only the first six reach the label: "1000:0".
    QTest::newRow("cut to six bytes") << "1000:00" << "Deine Zeit: 1000:0";
}

void TestStatistDialogs::timeLabelShowsStoredTime()
{
    QFETCH(QString, time);
    QFETCH(QString, shown);
    // The time is written into the record before the dialog is built, because the dialog reads it
    // at construction.
    StoreStatistText(StatistData, Field::Time, time);
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    auto *label = Child<QLabel>(&dlg, "Label_Time");
    QCOMPARE(label->text(), shown);
    // The whole text stays readable: the label is never narrower than its text.
    QVERIFY(label->width() >= label->sizeHint().width());
}

void TestStatistDialogs::nameBoxOpensWithLastName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("with blanks around") << " Anna ";
    QTest::newRow("twenty characters") << "Katharina Mustermann";
    // This row is 31 characters long, beyond the box's 20-character limit, and the case still
    // expects the box to open with it whole.
    QTest::newRow("longer name from the settings") << "Maximiliane Musterfrau-Beispiel";
}

void TestStatistDialogs::nameBoxOpensWithLastName()
{
    QFETCH(QString, name);
    LastPlayerName = name;
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    auto *edit = Child<QLineEdit>(&dlg, "Edit_Name");
    // The box opens with exactly the last name, blanks included, so " Anna " is not trimmed on the
    // way in.
    QCOMPARE(edit->text(), name);
    // The name stands selected: what the player types replaces it rather than being added to it.
    dlg.show();
    // The focus check needs a real, exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Activating the window is what sends the focus to the dialog's first tab stop.
    QApplication::setActiveWindow(&dlg);
    // Focus arrives through events after activation, so the comparison is retried for up to 2000
    // ms.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), edit, 2000);
    // For the empty row both sides are empty, so nothing is selected and the typed text simply
    // fills the box.
    QCOMPARE(edit->selectedText(), name);
    // The typed "Zoë" replaces the selection, which proves the name was selected and also that a
    // non-ASCII letter gets through.
    TypeText(edit, QStringLiteral("Zoë"));
    QCOMPARE(edit->text(), QStringLiteral("Zoë"));
}

void TestStatistDialogs::blankNameIsRefusedAndNothingWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << "     ";
}

void TestStatistDialogs::blankNameIsRefusedAndNothingWritten()
{
    QFETCH(QString, typed);
    // A name that is already set, so the case can check that refusing the blank does not overwrite
    // it.
    LastPlayerName = QStringLiteral("Vorher");
    StoreStatistText(StatistData, Field::Time, QStringLiteral("03:41"));
    // A byte copy of the record before the dialog, so any change the refusal made would show.
    const QByteArray before = Bytes(StatistData);
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    dlg.show();
    // setText puts the blank or empty text in directly, with no key events.
    Child<QLineEdit>(&dlg, "Edit_Name")->setText(typed);

    TSeenBox seen;
    // The answer is armed before the click, because the click opens the box modally and returns
    // only after the box is answered.
    auto answer = AnswerBox(seen, QMessageBox::Ok);
    QTest::mouseClick(Child<QPushButton>(&dlg, "Button_Save"), Qt::LeftButton);
    QVERIFY(answer->Answered());
    // "MessageBox" is the object name of the refusal, as against "ErrorBox" for a failed file
    // write.
    QCOMPARE(seen.ObjectName, QStringLiteral("MessageBox"));
    QCOMPARE(seen.Title, QStringLiteral("Gemino Game"));
    QCOMPARE(seen.Text, QStringLiteral("Bitte den Namen angeben!"));
    QCOMPARE(seen.Icon, QMessageBox::NoIcon);
    QCOMPARE(seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // After the refusal the dialog stays open, so the player can still enter a name.
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.LastPlayerName(), QStringLiteral("Vorher"));
    QCOMPARE(Bytes(dlg.Record()), before);
    // A refused save creates no file, and no directory for it either.
    QVERIFY(!QFile::exists(StatistFile));
}

void TestStatistDialogs::saveStoresTrimmedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("stored");
    // Each row gives what is typed, the name the dialog keeps as the last player's, and the name
    // stored in the record.
    QTest::newRow("plain") << "Anna" << "Anna" << "Anna";
    QTest::newRow("blanks around, inner blank kept") << "  Anna Berg  " << "Anna Berg" << "Anna Berg";
    // Twenty characters are 26 bytes: the box keeps them all, the record the whole characters of 20 bytes.
    QTest::newRow("umlauts beyond 20 bytes") << "Jürgen Müller-Lüdens" << "Jürgen Müller-Lüdens" << "Jürgen Müller-Lüd";
}

void TestStatistDialogs::saveStoresTrimmedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, stored);
    // A full record whose name "Alt" the save must replace, while date, time and picture set stay
    // as they are.
    StatistData = Record(QStringLiteral("Alt"), QStringLiteral("05.03.2024"), QStringLiteral("03:41"),
                         QStringLiteral("Fotos"));
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    Child<QLineEdit>(&dlg, "Edit_Name")->setText(typed);
    QTest::mouseClick(Child<QPushButton>(&dlg, "Button_Save"), Qt::LeftButton);

    // A successful save accepts the dialog.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The kept name is trimmed but not cut to 20 bytes, so it can differ from the stored one.
    QCOMPARE(dlg.LastPlayerName(), kept);
    // The file holds this one record and nothing else: its bytes are exactly the dialog's record.
    QCOMPARE(ReadAll(StatistFile), Bytes(dlg.Record()));
    QCOMPARE(StatistText(dlg.Record(), Field::Name), stored);
    QCOMPARE(StatistText(dlg.Record(), Field::Date), QStringLiteral("05.03.2024"));
    QCOMPARE(StatistText(dlg.Record(), Field::Time), QStringLiteral("03:41"));
    QCOMPARE(StatistText(dlg.Record(), Field::Motive), QStringLiteral("Fotos"));
}

void TestStatistDialogs::enterSavesPrefilledName()
{
    LastPlayerName = QStringLiteral("Berta");
    StatistData = Record(QStringLiteral("Berta"), QStringLiteral("05.03.2024"), QStringLiteral("00:59"),
                         QStringLiteral("Formen"));
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    QWidget *focused = nullptr;
    // Runs once the dialog is open modally inside exec(). It waits for the window to become active
    // before reading the focus, so that it sees the focus the dialog gives itself.
    TModalAnswer answer([&](QWidget *w) {
        if (QTest::qWaitForWindowActive(w))
            focused = QApplication::focusWidget();
        // Return in the name box triggers the default Save button, with the prefilled "Berta"
        // untouched.
        QTest::keyClick(w->findChild<QLineEdit *>(QStringLiteral("Edit_Name")), Qt::Key_Return);
    });
    // Blocks until the callback has closed the dialog.
    dlg.exec();
    QVERIFY(answer.Answered());
    QCOMPARE(focused, Child<QLineEdit>(&dlg, "Edit_Name"));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const QByteArray file = ReadAll(StatistFile);
    // One saved result takes 50 bytes in the file.
    QCOMPARE(file.size(), 50);
    QCOMPARE(file, Bytes(dlg.Record()));
    QCOMPARE(StatistText(dlg.Record(), Field::Name), QStringLiteral("Berta"));
}

void TestStatistDialogs::cancelEscapeAndCloseBoxChangeNothing_data()
{
    // 0 clicks Abbrechen, 1 presses Escape, 2 closes the window as its close box would.
    QTest::addColumn<int>("way");
    QTest::newRow("Abbrechen") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
}

void TestStatistDialogs::cancelEscapeAndCloseBoxChangeNothing()
{
    QFETCH(int, way);
    LastPlayerName = QStringLiteral("Vorher");
    StoreStatistText(StatistData, Field::Time, QStringLiteral("03:41"));
    // The record's bytes before the dialog, to show that leaving by any of the three ways changes
    // none of them.
    const QByteArray before = Bytes(StatistData);
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    // Counts rejected signals, to check that each of the three ways rejects exactly once.
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    TModalAnswer answer([way](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit_Name"));
        // A new name is typed over the old one first, so the case shows that a typed but unsaved
        // name is not taken.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Zoe"));
        if (way == 0)
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button_Cancel")), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            w->close();
    });
    dlg.exec();
    QVERIFY(answer.Answered());
    // Every way ends as Rejected, and the last name, the record and the file all stay as they
    // were.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(dlg.LastPlayerName(), QStringLiteral("Vorher"));
    QCOMPARE(Bytes(dlg.Record()), before);
    QVERIFY(!QFile::exists(StatistFile));
}

void TestStatistDialogs::nameBoxTakesWhatTheRecordHolds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("saved");
    // Each row gives what is typed key by key, what the box holds afterwards, and what is saved.
    // Plain ASCII stops at 20 characters, 20 bytes.
    QTest::newRow("ASCII stops at 20 characters") << "Katharina Mustermann-Beispiel" << "Katharina Mustermann"
                                                  << "Katharina Mustermann";
    // Byte count: "Jürgen" 7, blank 8, "Größe" (ö and ß two bytes each) brings 15, "-" 16, "Mül"
    // 20. The next "l" would make 21, so it and all that follows are refused.
    QTest::newRow("an umlaut counts two bytes") << "Jürgen Größe-Müllers" << "Jürgen Größe-Mül" << "Jürgen Größe-Mül";
    // "Maximilian Musterma" is 19 bytes. "ä" would make 21 and is refused, but the "x" after it
    // makes exactly 20 and is taken. A key that does not fit does not block later keys that do.
    QTest::newRow("an umlaut that would pass 20 bytes") << "Maximilian Musterma\u00e4x" << "Maximilian Mustermax"
                                                        << "Maximilian Mustermax";
    // 21 bytes typed, 20 of them saved.
    QTest::newRow("a leading blank is not saved, so not counted") << " Müller Schmidt Hän" << " Müller Schmidt Hän"
                                                                  << "Müller Schmidt Hän";
}

void TestStatistDialogs::nameBoxTakesWhatTheRecordHolds()
{
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    QFETCH(QString, saved);
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    auto *edit = Child<QLineEdit>(&dlg, "Edit_Name");
    // Typing key by key puts the byte limit to the test at each keystroke, unlike setText.
    TypeText(edit, typed);
    QCOMPARE(edit->text(), taken);

    // What the player sees is what is saved, blanks around it aside, and what the next game offers.
    QTest::mouseClick(Child<QPushButton>(&dlg, "Button_Save"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(StatistText(dlg.Record(), Field::Name), saved);
    // The saved name also becomes the last player's name, the one the next game's dialog opens
    // with.
    QCOMPARE(dlg.LastPlayerName(), saved);
    QCOMPARE(ReadAll(StatistFile), Bytes(dlg.Record()));
}

void TestStatistDialogs::pastedLineBreaksNeverReachTheName_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("saved");
    // Each row is the pasted text and the name then saved.
    QTest::newRow("LF") << "Anna\nBerg" << "Anna Berg";
    // CR and LF each become one blank, hence the two blanks in "Anna  Berg".
    QTest::newRow("CR LF") << "Anna\r\nBerg" << "Anna  Berg";
    // The line break becomes a trailing blank, and the trim at saving removes it.
    QTest::newRow("trailing line break") << "Anna\n" << "Anna";
    // Tab, DEL and the Unicode line separator each turn into a single blank.
    QTest::newRow("tab, DEL, line separator") << QStringLiteral("A\tB\x7f" "C\u2028D") << "A B C D";
}

void TestStatistDialogs::pastedLineBreaksNeverReachTheName()
{
    QFETCH(QString, pasted);
    QFETCH(QString, saved);
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    auto *edit = Child<QLineEdit>(&dlg, "Edit_Name");
    // Puts the text on the system clipboard, which Ctrl+V then pastes into the box.
    QGuiApplication::clipboard()->setText(pasted);
    // Some platforms, such as a headless one, do not keep clipboard text. The case is then
    // skipped, not failed.
    if (QGuiApplication::clipboard()->text() != pasted)
        QSKIP("this platform has no clipboard");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // The box holds as many characters as were pasted: each control character is replaced one for
    // one, none is dropped.
    QCOMPARE(edit->text().size(), pasted.size());
    QTest::mouseClick(Child<QPushButton>(&dlg, "Button_Save"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.LastPlayerName(), saved);
    QCOMPARE(StatistText(dlg.Record(), Field::Name), saved);
}

void TestStatistDialogs::failedAppendReportedAndDialogStaysOpen()
{
    // A plain file where the configuration directory belongs: the directory cannot be made, even by root.
    const QString blocker = FDir->path() + QStringLiteral("/blocker");
    // An empty regular file at the directory's place. The temporary QFile closes it at the end of
    // the statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    // The statistics path now runs through a regular file, so making its directory has to fail.
    StatistFile = blocker + QStringLiteral("/statistic.dat");
    TForm_StatistDLG dlg(nullptr, StatistData, LastPlayerName, StatistFile);
    dlg.show();
    // The blanks around the name show that trimming happens before the failed write.
    Child<QLineEdit>(&dlg, "Edit_Name")->setText(QStringLiteral(" Carla "));

    TSeenBox seen;
    // The error box appears while the Save click is being handled, so the answer is armed first.
    auto answer = AnswerBox(seen, QMessageBox::Ok);
    QTest::mouseClick(Child<QPushButton>(&dlg, "Button_Save"), Qt::LeftButton);
    QVERIFY(answer->Answered());
    // "ErrorBox" is the object name for file errors, as against the plain "MessageBox".
    QCOMPARE(seen.ObjectName, QStringLiteral("ErrorBox"));
    // The message starts with the directory that could not be made, and on failure the whole text
    // is printed.
    QVERIFY2(seen.Text.startsWith(QStringLiteral("Could not create directory \"%1\".").arg(blocker)),
             qPrintable(seen.Text));
    // The dialog stays open after the failure, and the record is not written anywhere.
    QVERIFY(dlg.isVisible());
    // The name was taken before the append failed.
    QCOMPARE(dlg.LastPlayerName(), QStringLiteral("Carla"));
    QCOMPARE(StatistText(dlg.Record(), Field::Name), QStringLiteral("Carla"));
}

void TestStatistDialogs::listLayout()
{
    TForm_Statist dlg(nullptr, StatistFile);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Statistik"));
    // Fixed at 465 by 361 pixels: minimum and maximum size are equal.
    QCOMPARE(dlg.size(), QSize(465, 361));
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    QVERIFY(!(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(dlg.palette().color(QPalette::Window), QColor(240, 240, 240));
    QCOMPARE(dlg.font().pixelSize(), 13);

    auto *list = Child<QTableView>(&dlg, "ListView_Statist");
    QCOMPARE(RectIn(&dlg, list), QRect(16, 16, 432, 288));
    // Four columns: name, date, time and picture set.
    QCOMPARE(list->model()->columnCount(), 4);
    const QStringList titles = {"Name", "Datum", "Zeit", "Motive"};
    // The widths of the first three columns are fixed. The fourth only has a lower bound, because
    // it stretches.
    const int widths[] = {150, 90, 60, 100};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(list->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        // "Motive" at least as wide, and to the list's right edge: the header spans the table.
        if (c < 3)
            QCOMPARE(list->columnWidth(c), widths[c]);
        else
            QVERIFY(list->columnWidth(c) >= widths[c]);
    }
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QHeaderView *header = list->horizontalHeader();
    // The last column ends exactly at the viewport's right edge, so no blank strip is left beside
    // the header.
    QCOMPARE(header->sectionViewportPosition(3) + list->columnWidth(3), list->viewport()->width());
    QVERIFY(header->sectionsClickable());
    // No sort indicator when the list opens, so the rows stand in file order.
    QCOMPARE(header->sortIndicatorSection(), -1);
    // The cells cannot be edited, so the list cannot change the file.
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A click selects the whole row.
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    // A list of rows: no row titles, no corner button.
    QVERIFY(list->verticalHeader()->isHidden());

    auto *clear = Child<QPushButton>(&dlg, "Button_Clear");
    QCOMPARE(RectIn(&dlg, clear), QRect(16, 316, 123, 25));
    QCOMPARE(clear->text(), QStringLiteral("Statistik löschen"));
    auto *ok = Child<QPushButton>(&dlg, "Button_OK");
    QCOMPARE(RectIn(&dlg, ok), QRect(373, 316, 75, 25));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // Tab goes from the dialog to the list, then to "Statistik löschen", then to OK.
    QCOMPARE(NextTabStop(&dlg), list);
    QCOMPARE(NextTabStop(list), clear);
    QCOMPARE(NextTabStop(clear), ok);
}

void TestStatistDialogs::listClosesWithOkEscapeAndCloseBox_data()
{
    // 0 clicks OK, 1 presses Escape in the list, 2 closes the window.
    QTest::addColumn<int>("way");
    QTest::newRow("OK") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
}

void TestStatistDialogs::listClosesWithOkEscapeAndCloseBox()
{
    QFETCH(int, way);
    TForm_Statist dlg(nullptr, StatistFile);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    TModalAnswer answer([way](QWidget *w) {
        if (way == 0)
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button_OK")), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(w->findChild<QTableView *>(QStringLiteral("ListView_Statist")), Qt::Key_Escape);
        else
            w->close();
    });
    // Even OK ends the list with Rejected: all three ways close it the same way, with one rejected
    // signal.
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QVERIFY(answer.Answered());
    QCOMPARE(rejected.count(), 1);
}

void TestStatistDialogs::listShowsRecordsInFileOrder()
{
    TStatistRec rec = Record(QStringLiteral("Katharina Mustermann"), QStringLiteral("01.02.2024"),
                             QStringLiteral("12:05"), QStringLiteral("Cartoons"));
    // Writes the first record with a 20-character name.
    AppendStatistRec(StatistFile, rec);
    // A shorter name over the longer one: the remnant bytes stay in the file but are not shown.
    StoreStatistText(rec, Field::Name, QStringLiteral("Eva"));
    // An empty picture set, which shows as an empty last field after the final '|'.
    StoreStatistText(rec, Field::Motive, QString());
    // The second record reuses the first one's date and time, and only name and picture set
    // differ.
    AppendStatistRec(StatistFile, rec);
    AppendStatistRec(StatistFile, Record(QStringLiteral("Jürgen"), QStringLiteral("03.02.2024"),
                                         QStringLiteral("100:00"), QStringLiteral("Animation")));

    TForm_Statist dlg(nullptr, StatistFile);
    QCOMPARE(Rows(&dlg), QStringList({"Katharina Mustermann|01.02.2024|12:05|Cartoons",
                                      "Eva|01.02.2024|12:05|", "Jürgen|03.02.2024|100:00|Animation"}));
}

void TestStatistDialogs::listOpensWithItsNewestRowInView()
{
    QStringList names;
    // Forty rows, more than the list can show at once, so it has to scroll to show the newest.
    for (int i = 1; i <= 40; ++i) {
        names << QStringLiteral("Spieler %1").arg(i);
        AppendStatistRec(StatistFile, Record(names.last(), QStringLiteral("01.02.2024"), QStringLiteral("03:41"),
                                             QStringLiteral("Fotos")));
    }
    TForm_Statist dlg(nullptr, StatistFile);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *list = Child<QAbstractItemView>(&dlg, "ListView_Statist");
    const QAbstractItemModel *rows = list->model();
    const QRect shown = list->viewport()->rect();
    // The last row, the newest result, is wholly in view; the first is scrolled away.
    QVERIFY(shown.contains(list->visualRect(rows->index(rows->rowCount() - 1, 0))));
    // The first row lies entirely outside the viewport, so the list really did scroll.
    QVERIFY(!shown.intersects(list->visualRect(rows->index(0, 0))));
    // Rows and their order are the file's.
    QCOMPARE(Names(&dlg), names);
    // With rows present, the "no results" note stays hidden and the list has no accessible
    // description.
    QVERIFY(!Child<QLabel>(&dlg, "Label_NoResults")->isVisible());
    QVERIFY(list->accessibleDescription().isEmpty());
}

void TestStatistDialogs::emptyListSaysNoResultsAreSaved_data()
{
    // A null QByteArray stands for no file at all, while QByteArray("") is not null but empty, so
    // that row writes a file of zero bytes.
    QTest::addColumn<QByteArray>("file"); // null: no file at all
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("empty file") << QByteArray("");
}

void TestStatistDialogs::emptyListSaysNoResultsAreSaved()
{
    QFETCH(QByteArray, file);
    // Only the empty-file row writes a file.
    if (!file.isNull())
        WriteAll(StatistFile, file);
    TForm_Statist dlg(nullptr, StatistFile);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(Rows(&dlg), QStringList());
    auto *note = Child<QLabel>(&dlg, "Label_NoResults");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Noch keine Ergebnisse gespeichert."));
    // In the middle of the list, and told to a screen reader with the list.
    auto *list = Child<QAbstractItemView>(&dlg, "ListView_Statist");
    // The note is a child of the list's viewport, so it lies over the list.
    QCOMPARE(note->parentWidget(), list->viewport());
    // Its vertical center is within one pixel of the viewport's center.
    QVERIFY(qAbs(note->geometry().center().y() - list->viewport()->rect().center().y()) <= 1);
    // The list's accessible description is the note's text, so a screen reader gives it together
    // with the list.
    QCOMPARE(list->accessibleDescription(), note->text());
}

void TestStatistDialogs::columnClickSortsAndSecondClickReverses_data()
{
    // Each row gives the columns clicked in turn, the names expected afterwards and the expected
    // sort indicator order.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Qt::SortOrder>("order");
    // The German collation files "Ä" under A and ignores case, so "Äneas" comes before "Anna" ("e"
    // before "n") and "otto" falls between "Bernd" and "Özkan".
    const QStringList byName = {"Äneas", "Anna", "Bernd", "otto", "Özkan", "Ulf", "Zacharias"};
    // Dates are compared as dates: 01.01.2023, 15.06.2023, 31.12.2023, 01.01.2024, 28.02.2024,
    // 02.01.2025. "gestern" is no date and comes last.
    const QStringList byDate = {"Ulf", "Anna", "Zacharias", "Özkan", "Bernd", "Äneas", "otto"};
    // Times are compared as numbers: 00:30, 03:41 twice (file order), 09:59, 10:00, 99:59, 100:05.
    // Compared as text, "100:05" would come before "99:59".
    const QStringList byTime = {"Ulf", "Anna", "Äneas", "Zacharias", "Bernd", "otto", "Özkan"};
    // The row without a set comes first, then Animation, then Cartoons (two rows in file order),
    // then Fotos (three rows in file order).
    const QStringList byMotive = {"Ulf", "Bernd", "Özkan", "otto", "Zacharias", "Anna", "Äneas"};
    // Reverses the whole list, so in descending order equal values also stand in reversed file
    // order: "Äneas" before "Anna" by time.
    const auto reversed = [](QStringList l) {
        std::reverse(l.begin(), l.end());
        return l;
    };
    QTest::newRow("Name") << QList<int>{0} << byName << Qt::AscendingOrder;
    QTest::newRow("Name reversed") << QList<int>{0, 0} << reversed(byName) << Qt::DescendingOrder;
    QTest::newRow("Datum") << QList<int>{1} << byDate << Qt::AscendingOrder;
    QTest::newRow("Datum reversed") << QList<int>{1, 1} << reversed(byDate) << Qt::DescendingOrder;
    QTest::newRow("Zeit") << QList<int>{2} << byTime << Qt::AscendingOrder;
    QTest::newRow("Zeit reversed") << QList<int>{2, 2} << reversed(byTime) << Qt::DescendingOrder;
    QTest::newRow("Motive") << QList<int>{3} << byMotive << Qt::AscendingOrder;
    QTest::newRow("Motive reversed") << QList<int>{3, 3} << reversed(byMotive) << Qt::DescendingOrder;
    // A third click on the same column sorts ascending again.
    QTest::newRow("third click ascends again") << QList<int>{2, 2, 2} << byTime << Qt::AscendingOrder;
    // A click on another column always starts ascending, whatever order the previous column had.
    QTest::newRow("another column starts ascending") << QList<int>{2, 2, 3} << byMotive << Qt::AscendingOrder;
}

// Times by minutes and seconds as numbers, dates as dates (a text that is none after them), names
// and picture sets as a German dictionary has them; equal values stay in file order.
void TestStatistDialogs::columnClickSortsAndSecondClickReverses()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, names);
    QFETCH(Qt::SortOrder, order);
    WriteRankingFixture();
    // A copy of the file's bytes and its modification time, to show that sorting never writes the
    // file.
    const QByteArray bytes = ReadAll(StatistFile);
    const QDateTime stamp = QFileInfo(StatistFile).lastModified();
    TForm_Statist dlg(nullptr, StatistFile);
    dlg.show();
    // Before any click, the list shows the fixture's file order.
    QCOMPARE(Names(&dlg), QStringList({"Zacharias", "Özkan", "Anna", "otto", "Äneas", "Bernd", "Ulf"}));

    auto *list = Child<QTableView>(&dlg, "ListView_Statist");
    for (int column : clicks)
        ClickColumn(list, column);
    QHeaderView *header = list->horizontalHeader();
    QCOMPARE(Names(&dlg), names);
    // The indicator sits on the last column clicked.
    QCOMPARE(header->sortIndicatorSection(), clicks.last());
    QCOMPARE(header->sortIndicatorOrder(), order);
    QVERIFY(header->isSortIndicatorShown());
    // Content and modification time are the same as before: the sorting stayed in the view.
    QCOMPARE(ReadAll(StatistFile), bytes);
    QCOMPARE(QFileInfo(StatistFile).lastModified(), stamp);
}

void TestStatistDialogs::keysSortAndSayTheOrder_data()
{
    // Each digit d stands for Ctrl+d, which sorts column d - 1.
    QTest::addColumn<QList<int>>("keys"); // Ctrl and the digit
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("header"); // what a screen reader says for the sorted column's title
    const QStringList byName = {"Äneas", "Anna", "Bernd", "otto", "Özkan", "Ulf", "Zacharias"};
    QStringList byTime = {"Ulf", "Anna", "Äneas", "Zacharias", "Bernd", "otto", "Özkan"};
    QTest::newRow("Strg+1") << QList<int>{1} << byName << "Name, aufsteigend sortiert";
    QTest::newRow("Strg+2") << QList<int>{2} << QStringList{"Ulf", "Anna", "Zacharias", "Özkan", "Bernd", "Äneas", "otto"}
                            << "Datum, aufsteigend sortiert";
    QTest::newRow("Strg+3") << QList<int>{3} << byTime << "Zeit, aufsteigend sortiert";
    QTest::newRow("Strg+4") << QList<int>{4} << QStringList{"Ulf", "Bernd", "Özkan", "otto", "Zacharias", "Anna", "Äneas"}
                            << "Motive, aufsteigend sortiert";
    // Reversed in place only after the ascending rows took their copies, so the earlier rows keep
    // the ascending order.
    std::reverse(byTime.begin(), byTime.end());
    QTest::newRow("Strg+3 twice") << QList<int>{3, 3} << byTime << "Zeit, absteigend sortiert";
    // A new column after Ctrl+3 starts ascending again.
    QTest::newRow("Strg+3, then Strg+1") << QList<int>{3, 1} << byName << "Name, aufsteigend sortiert";
}

// Ctrl+1 to Ctrl+4 sort as a click on the column's title does, from the list or a button; the first
// row's cell in that column becomes the current one, and the focus moves there, so that a screen
// reader says the title with its order and then the cell (its column header cell names the order).
void TestStatistDialogs::keysSortAndSayTheOrder()
{
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, names);
    QFETCH(QString, header);
    WriteRankingFixture();
    TForm_Statist dlg(nullptr, StatistFile);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *list = Child<QTableView>(&dlg, "ListView_Statist");
    // The keys begin on a button, to show that the shortcuts work away from the list too.
    Child<QPushButton>(&dlg, "Button_Clear")->setFocus();
    for (int digit : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier);
    QCOMPARE(Names(&dlg), names);
    // Ctrl+1 sorts column 0, so the column is the last digit less one.
    const int column = keys.last() - 1;
    QCOMPARE(list->horizontalHeader()->sortIndicatorSection(), column);
    // The first row's cell in the sorted column becomes current.
    QCOMPARE(list->currentIndex(), list->model()->index(0, column));
    QCOMPARE(QApplication::focusWidget(), list);
    // The current cell is the one a screen reader says, after the column's title with its order.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface *cell = table->tableInterface()->cellAt(0, column);
    // A cell is spoken with the model's AccessibleTextRole when the model gives one, as for best
    // times, and otherwise with its display text.
    QCOMPARE(cell->text(QAccessible::Name), list->model()->index(0, column).data(Qt::AccessibleTextRole).isValid()
                                                ? list->model()->index(0, column).data(Qt::AccessibleTextRole).toString()
                                                : list->model()->index(0, column).data().toString());
    // The sorted column's title is spoken with its order, such as "Zeit, absteigend sortiert", and
    // with the role of a column header.
    QCOMPARE(ColumnTitleOf(cell), std::make_pair(header, QAccessible::ColumnHeader));
    // The other titles are said as they read; the list keeps its looks.
    QAccessibleInterface *other = table->tableInterface()->cellAt(0, (column + 1) % 4);
    QCOMPARE(ColumnTitleOf(other).first, list->model()->headerData((column + 1) % 4, Qt::Horizontal).toString());
    // The model's header keeps the plain title. The order exists only in what is spoken, so the
    // list looks the same.
    QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), header.section(QLatin1Char(','), 0, 0));
}

// A million results, the most the list shows: every row listed in file order, and each column sorted
// both ways, with equal values in file order. The file: 997 names, times, dates across three years
// and the four sets with rows without one, each in a cycle of its own.
void TestStatistDialogs::millionResultsListedAndSortedByEveryColumn()
{
    // One million records at 50 bytes each make a 50 MB file.
    constexpr int Count = 1000000;
    QStringList pool;
    // Each name is a letter from "SsÖöÄaZ" picked by i % 7, then "pieler" and i / 7. So i = 0
    // gives "Spieler 0" and i = 1 "spieler 0", names that are equal when case is ignored.
    for (int i = 0; i < 997; ++i)
        pool << QStringLiteral("%1pieler %2").arg(QStringLiteral("SsÖöÄaZ").at(i % 7)).arg(i / 7);
    const QStringList sets = {"Fotos", "Cartoons", "Animation", "Formen", ""};
    // 997 is prime and 7 is not a multiple of it, so every 997 consecutive rows use each name
    // exactly once.
    const auto nameOf = [](int r) { return r * 7 % 997; };
    // Seconds from 0 to 6006, so times up to "100:06". The product is computed as qint64 because
    // 999999 × 7919 is about 7.9 billion, more than an int holds.
    const auto secondsOf = [](int r) { return int(qint64(r) * 7919 % 6007); };
    // Day offsets 0 to 1095 from 01.01.2023. 365 + 366 + 365 = 1096 days cover 2023, 2024 and
    // 2025.
    const auto dayOf = [](int r) { return r * 31 % 1096; };
    // Index 4 is the empty set, so every fifth row has no picture set.
    const auto setOf = [](int r) { return r % 5; };
    const QDate first(2023, 1, 1);
    // 50 bytes per record. Left uninitialized because each slot is completely overwritten below.
    QByteArray bytes(qsizetype(Count) * 50, Qt::Uninitialized);
    TStatistRec rec{};
    for (int r = 0; r < Count; ++r) {
        StoreStatistText(rec, Field::Name, pool[nameOf(r)]);
        const int s = secondsOf(r);
        char time[8];
        // Minutes can reach 100, so the text is five or six characters: 6006 seconds gives
        // "100:06", length 6.
        const int len = std::snprintf(time, sizeof time, "%02d:%02d", s / 60, s % 60);
        // Time and date are written straight into the record's fields together with their length
        // bytes.
        rec.TimeLen = std::uint8_t(len);
        std::memcpy(rec.Time, time, size_t(len));
        const QDate day = first.addDays(dayOf(r));
        char date[12];
        // Day and month padded to two digits, the year to four: always ten characters,
        // "dd.mm.yyyy".
        std::snprintf(date, sizeof date, "%02d.%02d.%04d", day.day(), day.month(), day.year());
        rec.DateLen = 10;
        std::memcpy(rec.Date, date, 10);
        StoreStatistText(rec, Field::Motive, sets[setOf(r)]);
        // The record goes into its own 50-byte slot, at offset r × 50.
        std::memcpy(bytes.data() + qsizetype(r) * 50, &rec, sizeof rec);
    }
    WriteAll(StatistFile, bytes);
    // Frees the 50 MB buffer before the dialog reads the file.
    bytes = QByteArray();

    TForm_Statist dlg(nullptr, StatistFile);
    auto *model = qobject_cast<TStatistModel *>(Child<QTableView>(&dlg, "ListView_Statist")->model());
    QVERIFY(model);
    // The list shows all million rows.
    QCOMPARE(model->rowCount(), Count);
    // First rows, one in the middle and the last, each with the name it was written with: file
    // order.
    for (int row : {0, 1, 4711, Count - 1})
        QCOMPARE(model->index(row, 0).data().toString(), pool[nameOf(row)]);
    QCOMPARE(model->index(Count - 1, 3).data().toString(), sets[setOf(Count - 1)]);

    // The order each column must give, from the values the file was made of.
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> nameRank(static_cast<size_t>(pool.size()));
    {
        std::vector<int> byName(static_cast<size_t>(pool.size()));
        std::iota(byName.begin(), byName.end(), 0);
        // Sorts the name indexes by collation, which gives the rank of each name.
        std::sort(byName.begin(), byName.end(), [&](int a, int b) { return collator.compare(pool[a], pool[b]) < 0; });
        // "Spieler 3" and "spieler 3" are one name in the order: equal ranks, rows in file order.
        for (size_t i = 0; i < byName.size(); ++i)
            nameRank[size_t(byName[i])] = i > 0 && collator.compare(pool[byName[i]], pool[byName[i - 1]]) == 0
                ? nameRank[size_t(byName[i - 1])]
                : int(i);
    }
    const int setRank[] = {3, 1, 0, 2, -1}; // Animation, Cartoons, Formen, Fotos; no set first
    // Each column's sort key, computed from the generating functions rather than the shown text.
    const std::function<qint64(int)> keyOf[] = {
        [&](int r) { return qint64(nameRank[size_t(nameOf(r))]); },
        [&](int r) { return qint64(dayOf(r)); },
        [&](int r) { return qint64(secondsOf(r) / 60 * 100 + secondsOf(r) % 60); },
        [&](int r) { return qint64(setRank[setOf(r)]); },
    };
    for (int column = 0; column < 4; ++column) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // A call on the same column reverses the order: the first call sorts ascending, the
            // second descending. The next column starts ascending again.
            dlg.ListView_StatistColumnClick(column);
            QCOMPARE(model->SortOrder(), order);
            const int sign = order == Qt::AscendingOrder ? 1 : -1;
            // Marks each record met, so the rows must be a permutation of all records: none
            // missing, none twice.
            std::vector<bool> seen(static_cast<size_t>(Count));
            for (int row = 0; row < Count; ++row) {
                const int r = model->RecordAt(row);
                QVERIFY(r >= 0 && r < Count && !seen[size_t(r)]);
                seen[size_t(r)] = true;
                if (row == 0)
                    continue;
                const int p = model->RecordAt(row - 1);
                // Multiplying by sign turns the descending check into an ascending one. Equal keys
                // must keep file order when ascending and reversed file order when descending.
                const qint64 before = sign * keyOf[column](p), now = sign * keyOf[column](r);
                if (before > now || (before == now && sign * p > sign * r))
                    QFAIL(qPrintable(QStringLiteral("column %1: record %2 before %3").arg(column).arg(p).arg(r)));
            }
            // What the model displays matches RecordAt for the first row after sorting.
            QCOMPARE(model->index(0, 0).data().toString(), pool[nameOf(model->RecordAt(0))]);
        }
    }
}

// What the list draws in one cell: how many of its pixels are dark (text) and how many gold (a star).
struct TCellInk
{
    // Counts of dark pixels (text) and gold pixels (a star) in one cell.
    int Dark = 0, Gold = 0;
};

TCellInk InkOf(QTableView *list, const QModelIndex &index)
{
    // Grabs only the cell's rectangle from the viewport, which needs the cell to be visible.
    const QImage cell = list->viewport()->grab(list->visualRect(index)).toImage();
    TCellInk ink;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            const QColor c = cell.pixelColor(x, y);
            // A lightness below 100 counts as a dark pixel, that is, text.
            ink.Dark += c.lightness() < 100;
            // Strong red, medium green and little blue count as a gold pixel, that is, a star.
            ink.Gold += c.red() > 200 && c.green() > 130 && c.blue() < 90;
        }
    return ink;
}

// The fastest of each picture set, the earliest of equal times; a row without a set is in no ranking.
// It is drawn bold with a star, a screen reader says "Bestzeit" with the time, and the mark stays
// with its row when sorted.
void TestStatistDialogs::bestTimeOfEachSetIsMarked()
{
    WriteRankingFixture();
    TForm_Statist dlg(nullptr, StatistFile);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *list = Child<QTableView>(&dlg, "ListView_Statist");
    const QAbstractItemModel *model = list->model();
    // The list opens scrolled to its newest row. Scrolling to the top brings rows 2 and 4 into
    // view for the grab.
    list->scrollToTop();

    // What a screen reader says on each time cell of the list as it opens.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
    QVERIFY(table);
    QAccessibleTableInterface *cells = table->tableInterface();
    QVERIFY(cells);
    // The accessible table has as many rows as the model and four columns.
    QCOMPARE(cells->rowCount(), model->rowCount());
    QCOMPARE(cells->columnCount(), 4);
    QStringList spoken;
    for (int row = 0; row < model->rowCount(); ++row) {
        // The time column is the one whose spoken text may carry "Bestzeit".
        spoken << cells->cellAt(row, 2)->text(QAccessible::Name);
        QCOMPARE(cells->cellAt(row, 0)->text(QAccessible::Name), model->index(row, 0).data().toString());
    }
    // Each cell is said with its column's title.
    QCOMPARE(ColumnTitleOf(cells->cellAt(3, 2)).first,
             QStringLiteral("Zeit"));
    // Per set: Fotos 03:41 in row 2, the earlier of two equal times. Cartoons 99:59 ahead of
    // 100:05, times compared as numbers. Animation 10:00, its only row. The fastest time, 00:30,
    // is in no set and so is not marked.
    QCOMPARE(spoken, QStringList({"09:59", "100:05", "03:41, Bestzeit", "99:59, Bestzeit", "03:41", "10:00, Bestzeit",
                                  "00:30"}));
    // "03:41" of Anna (row 2, the set's best) and of Äneas (row 4, as fast but later): the same
    // text, once bold with a star. No other cell has a star.
    const TCellInk best = InkOf(list, model->index(2, 2)), plain = InkOf(list, model->index(4, 2));
    // The best cell has more than ten gold pixels and the plain one none. The numbers are printed
    // on failure.
    QVERIFY2(best.Gold > 10 && plain.Gold == 0, qPrintable(QStringLiteral("%1 %2").arg(best.Gold).arg(plain.Gold)));
    // Bold text: the best cell has more than ten percent more dark pixels than the same text drawn
    // plain.
    QVERIFY2(best.Dark > plain.Dark + plain.Dark / 10, qPrintable(QStringLiteral("%1 %2").arg(best.Dark).arg(plain.Dark)));
    // The star is drawn only in the time column.
    for (int column : {0, 1, 3})
        QCOMPARE(InkOf(list, model->index(2, column)).Gold, 0);

    // Three passes: no click, then ascending by time, then descending. The same three rows must
    // stay marked in each.
    for (int clicks = 0; clicks < 3; ++clicks) {
        if (clicks > 0)
            ClickColumn(list, 2); // by time, then reversed: the marks stay with their rows
        QStringList marked;
        for (int row = 0; row < model->rowCount(); ++row) {
            // Only a best time has the "Bestzeit" tooltip.
            const bool isBest = model->index(row, 2).data(Qt::ToolTipRole) == QStringLiteral("Bestzeit");
            QCOMPARE(model->index(row, 2).data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", Bestzeit")), isBest);
            for (int column : {0, 1, 3})
                QVERIFY(!model->index(row, column).data(Qt::ToolTipRole).isValid());
            if (isBest)
                marked << model->index(row, 0).data().toString();
        }
        marked.sort();
        QCOMPARE(marked, QStringList({"Anna", "Bernd", "otto"}));
    }
}

void TestStatistDialogs::shortTailListsWholeRowsAndReportsError_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("rows");
    // 49 bytes is less than one record, so no rows are listed.
    QTest::newRow("49 bytes") << 49 << 0;
    // 120 bytes hold two whole records (100 bytes) and a 20-byte remnant, so two rows are listed.
    QTest::newRow("120 bytes") << 120 << 2;
}

void TestStatistDialogs::shortTailListsWholeRowsAndReportsError()
{
    QFETCH(int, size);
    QFETCH(int, rows);
    QByteArray content;
    for (int i = 0; i < 3; ++i)
        content += Bytes(Record(QStringLiteral("Spieler %1").arg(i + 1), QStringLiteral("01.02.2024"),
                                QStringLiteral("00:3%1").arg(i), QStringLiteral("Fotos")));
    // Creates the directory, since the file is written here directly rather than appended.
    QDir().mkpath(QFileInfo(StatistFile).path());
    QFile f(StatistFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Writes only the first size bytes of the three records.
    f.write(content.left(size));
    f.close();

    TSeenBox seen;
    // The error box appears while the list is being built, so the answer is armed before the
    // constructor.
    auto answer = AnswerBox(seen, QMessageBox::Ok);
    TForm_Statist dlg(nullptr, StatistFile);
    QVERIFY(answer->Answered());
    QCOMPARE(seen.ObjectName, QStringLiteral("ErrorBox"));
    QVERIFY2(seen.Text.startsWith(QStringLiteral("Stream read error.\n\n")), qPrintable(seen.Text));
    const QStringList listed = Rows(&dlg);
    QCOMPARE(listed.size(), rows);
    if (rows > 0)
        QCOMPARE(listed.last(), QStringLiteral("Spieler 2|01.02.2024|00:31|Fotos"));
    // The file holds something that could not be read: the list never says that no results are saved.
    QVERIFY(Child<QLabel>(&dlg, "Label_NoResults")->isHidden());
    QVERIFY(Child<QAbstractItemView>(&dlg, "ListView_Statist")->accessibleDescription().isEmpty());
}

void TestStatistDialogs::readOnlyFileIsListed()
{
    AppendStatistRec(StatistFile, Record(QStringLiteral("Anna"), QStringLiteral("01.02.2024"),
                                         QStringLiteral("03:41"), QStringLiteral("Formen")));
    // Owner and group may only read. The list still reads the file.
    QVERIFY(QFile::setPermissions(StatistFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    TSeenBox seen;
    // A short timeout: no box is expected here.
    auto answer = AnswerBox(seen, QMessageBox::Ok, 200);
    TForm_Statist dlg(nullptr, StatistFile);
    QCOMPARE(Rows(&dlg), QStringList({"Anna|01.02.2024|03:41|Formen"}));
    // Waits longer than the answer's 200 ms. If no box came in that time, opening a read-only file
    // showed none.
    QTest::qWait(300);
    QVERIFY2(!answer->Answered(), qPrintable(seen.Text));
}

void TestStatistDialogs::clearAnswered_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("OK") << int(QMessageBox::Ok) << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
    // NoButton makes AnswerBox press Escape.
    QTest::newRow("Escape") << int(QMessageBox::NoButton) << false;
}

void TestStatistDialogs::clearAnswered()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    AppendStatistRec(StatistFile, Record(QStringLiteral("Anna"), QStringLiteral("01.02.2024"),
                                         QStringLiteral("03:41"), QStringLiteral("Fotos")));
    AppendStatistRec(StatistFile, Record(QStringLiteral("Ben"), QStringLiteral("02.02.2024"),
                                         QStringLiteral("04:12"), QStringLiteral("Fotos")));
    TForm_Statist dlg(nullptr, StatistFile);
    dlg.show();
    const QStringList before = Rows(&dlg);
    QCOMPARE(before.size(), 2);

    TSeenBox seen;
    // The confirmation opens while the click is handled, so the answer is armed first.
    auto confirm = AnswerBox(seen, QMessageBox::StandardButton(answer));
    QTest::mouseClick(Child<QPushButton>(&dlg, "Button_Clear"), Qt::LeftButton);
    QVERIFY(confirm->Answered());
    QCOMPARE(seen.ObjectName, QStringLiteral("MessageBox"));
    QCOMPARE(seen.Title, QStringLiteral("Hinweis"));
    QCOMPARE(seen.Text, QStringLiteral("Alle Spielstände werden gelöscht!"));
    QCOMPARE(seen.Icon, QMessageBox::Warning);
    QCOMPARE(seen.Buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // The captions are German because initTestCase loaded Qt's German translations.
    QCOMPARE(seen.Captions, QStringList({"Abbrechen", "OK"}));

    // Only OK deletes the file. Cancel and Escape leave it in place.
    QCOMPARE(QFile::exists(StatistFile), !deleted);
    QCOMPARE(Rows(&dlg), deleted ? QStringList() : before);
    // The emptied list says that no results are saved.
    QCOMPARE(Child<QLabel>(&dlg, "Label_NoResults")->isVisible(), deleted);
    // The list stays open after clearing, either way.
    QVERIFY(dlg.isVisible());
    if (deleted) {
        // A list opened afresh after clearing is empty too.
        TForm_Statist reopened(nullptr, StatistFile);
        QCOMPARE(Rows(&reopened), QStringList());
    }
}

void TestStatistDialogs::clearWithoutFileShowsNoMessage()
{
    AppendStatistRec(StatistFile, Record(QStringLiteral("Anna"), QStringLiteral("01.02.2024"),
                                         QStringLiteral("03:41"), QStringLiteral("Fotos")));
    TForm_Statist dlg(nullptr, StatistFile);
    // The file goes while the list is open (another game deleted it).
    QVERIFY(QFile::remove(StatistFile));

    TSeenBox confirmSeen, afterSeen;
    std::unique_ptr<TModalAnswer> after;
    // Inside the confirmation, the answer for any following box is armed before OK is clicked,
    // because that box would open while the click is being handled.
    TModalAnswer confirm([&](QWidget *w) {
        confirmSeen.Title = w->windowTitle();
        // 200 ms: no second box is expected.
        after = AnswerBox(afterSeen, QMessageBox::Ok, 200);
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
    });
    // Calls the button's slot directly, with no click.
    dlg.Button_ClearClick();
    QVERIFY(confirm.Answered());
    QCOMPARE(confirmSeen.Title, QStringLiteral("Hinweis"));
    // Waits past the 200 ms. No error box may have appeared, because the file was already gone.
    QTest::qWait(300);
    QVERIFY2(!after->Answered(), qPrintable(afterSeen.Title));
    // The list keeps showing its row after clearing a file that was no longer there.
    QCOMPARE(Rows(&dlg), QStringList({"Anna|01.02.2024|03:41|Fotos"}));
}

void TestStatistDialogs::clearFailingShowsErrorAndKeepsRows()
{
    int rows = 1;
    // Permissions bind only a user other than root.
    if (geteuid() != 0) {
        // A read-only directory: its files may not be deleted.
        AppendStatistRec(StatistFile, Record(QStringLiteral("Anna"), QStringLiteral("01.02.2024"),
                                             QStringLiteral("03:41"), QStringLiteral("Fotos")));
        // The directory may be read and entered but not written, so its file cannot be deleted.
        QVERIFY(QFile::setPermissions(QFileInfo(StatistFile).path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        // Root deletes from read-only directories; nobody may delete the kernel's files.
        StatistFile = QStringLiteral("/proc/version");
        if (!QFile::exists(StatistFile))
            QSKIP("no file here that root cannot delete");
        // At this path the list is expected to show no rows.
        rows = 0;
    }
    // The guard runs when the case ends, even when a check returns early, and makes the directory
    // writable again so it can be removed.
    const auto restore = qScopeGuard([] {
        QFile::setPermissions(QFileInfo(StatistFile).path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                 | QFileDevice::ExeOwner);
    });
    TForm_Statist dlg(nullptr, StatistFile);
    QCOMPARE(Rows(&dlg).size(), rows);

    TSeenBox confirmSeen, errorSeen;
    std::unique_ptr<TModalAnswer> error;
    // The error box opens while OK is handled, so its answer is armed before the click.
    TModalAnswer confirm([&](QWidget *w) {
        confirmSeen.Title = w->windowTitle();
        error = AnswerBox(errorSeen, QMessageBox::Ok);
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
    });
    dlg.Button_ClearClick();
    QVERIFY(confirm.Answered());
    // The error answer must exist, which it does only if the confirmation came first, and must
    // have been used.
    QVERIFY(error && error->Answered());
    QCOMPARE(errorSeen.ObjectName, QStringLiteral("MessageBox"));
    QCOMPARE(errorSeen.Title, QStringLiteral("Fehler"));
    QCOMPARE(errorSeen.Text, QStringLiteral("Statistik konnte nicht gelöscht werden!"));
    QCOMPARE(errorSeen.Icon, QMessageBox::Critical);
    QCOMPARE(errorSeen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The file is still there, and the list keeps its rows.
    QVERIFY(QFile::exists(StatistFile));
    QCOMPARE(Rows(&dlg).size(), rows);
}

void TestStatistDialogs::gameEndSavesAndListShowsTheNewResult_data()
{
    QTest::addColumn<QString>("typed"); // over the name the box opens with; empty: kept
    QTest::addColumn<QString>("saved");
    // An empty entry leaves the prefilled "Dora" untouched.
    QTest::newRow("the last player's name") << QString() << QStringLiteral("Dora");
    QTest::newRow("a new name") << QStringLiteral("Emil") << QStringLiteral("Emil");
}

void TestStatistDialogs::gameEndSavesAndListShowsTheNewResult()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    // The settings name "Dora" as the last player, so the result dialog opens with that name.
    const QByteArray ini = "[SETUP]\r\nPicSet=3\r\n[STATE]\r\nPlayer=Dora\r\n";
    TGameFixture f;
    f.WriteIni(ini);
    TForm_Gemino *w = f.Create();
    // The fixture decides where the statistics file lies, so the shared path is set from it.
    StatistFile = f.StatistPath();
    // One earlier result, which must stay first in the list.
    AppendStatistRec(StatistFile, Record(QStringLiteral("Früher"), QStringLiteral("01.02.2024"),
                                         QStringLiteral("09:59"), QStringLiteral("Fotos")));
    f.FindAllPairs();

    // The next tick of the clock ends the game and opens the result dialog.
    QString shownTime, shownName;
    // Reads what the dialog shows, types over the name when the row asks for it, and saves with
    // Return.
    TModalAnswer save([&](QWidget *dlg) {
        shownTime = dlg->findChild<QLabel *>(QStringLiteral("Label_Time"))->text();
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("Edit_Name"));
        shownName = edit->text();
        if (!typed.isEmpty()) {
            edit->selectAll();
            QTest::keyClicks(edit, typed);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // The game ends on a clock tick, so the case waits up to 3000 ms for the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(save.Answered(), 3000);
    // Retried until the dialog is gone.
    QTRY_VERIFY(!save.Dialog());
    const QString clock = w->findChild<QLabel *>(QStringLiteral("Label_Time"))->text();
    // The dialog shows the same time as the game's clock label.
    QCOMPARE(shownTime, QStringLiteral("Deine Zeit: ") + clock);
    QCOMPARE(shownName, QStringLiteral("Dora"));
    // Two records of 50 bytes each: the earlier result and the new one.
    QCOMPARE(ReadAll(StatistFile).size(), 100);
    // The name saved is the last player's from now on.
    QCOMPARE(w->Settings().LastPlayerName, saved);

    // The rows of the list dialog, read while it is open.
    QStringList listed;
    TModalAnswer look([&](QWidget *dlg) {
        listed = Rows(dlg);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Button_OK")), Qt::LeftButton);
    });
    // This tool button opens the statistics list, which the look callback reads and then closes
    // with OK.
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("ToolButton6")), Qt::LeftButton);
    QVERIFY(look.Answered());
    QVERIFY(!look.Dialog());
    // The new row comes after the earlier one. Its date is today's in dd.MM.yyyy and its time is
    // the clock's.
    QCOMPARE(listed, QStringList({"Früher|01.02.2024|09:59|Fotos",
                                  QStringLiteral("%1|%2|%3|Formen")
                                      .arg(saved, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), clock)}));

    // "Ende" writes the saved name as the last player's, as it writes a name stored before.
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("TB_Close")), Qt::LeftButton);
    // Destroying the window finishes whatever it writes on closing before the settings file is
    // read.
    f.Window.reset();
    QByteArray stored = ini;
    // The expected settings are the ones written at the start, with the player's name replaced by
    // the saved one.
    stored.replace("Player=Dora", "Player=" + saved.toUtf8());
    QCOMPARE(ReadAll(f.IniPath()), IniWrittenByEnde(stored));
}

GEMINO_TEST_MAIN(TestStatistDialogs)

#include "tst_statistdialogs.moc"
