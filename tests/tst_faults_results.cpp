// Faults a player may meet with the results file (statistic.dat), made real and each checked for
// what the player is told and what is left on disk: damaged and far too large files in the list,
// another game's lock held over a save, a delete and the list, and a file deleted by hand meanwhile.
#include "fault_fixture.h"

class TestFaultsResults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FEnvironment = QProcess::systemEnvironment(); }
    void cleanup()
    {
        QVERIFY(!QApplication::activeModalWidget());
        // What a test sets up for a child is the child's alone.
        QCOMPARE(QProcess::systemEnvironment(), FEnvironment);
    }

    void damagedStatisticsListedWithoutHarm_data();
    void damagedStatisticsListedWithoutHarm();
    void resultsThatAreAFolderReported();
    void foreignLockWaitedForBriefly_data();
    void foreignLockWaitedForBriefly();
    void resultOfAWaitingSaveLandsInTheFileAtItsName();
    void deleteWaitsForTheLock_data();
    void deleteWaitsForTheLock();
    void hugeStatisticsUnderAnAddressSpaceLimit_data();
    void hugeStatisticsUnderAnAddressSpaceLimit();

private:
    QStringList FEnvironment;
};

void TestFaultsResults::damagedStatisticsListedWithoutHarm_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstRow"); // empty: not checked
    QTest::addColumn<QString>("lastRow");  // empty: not checked
    QTest::addColumn<bool>("readError");

    QTest::newRow("0 bytes") << QByteArray() << 0 << QString() << QString() << false;

    QByteArray many;
    many.reserve(100000 * 50);
    for (int i = 1; i <= 100000; ++i)
        many += Bytes(Record(QString::number(i), QStringLiteral("01.02.2024"), QStringLiteral("%1:00").arg(i % 100, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Fotos")));
    QTest::newRow("100,000 records") << many << 100000 << QStringLiteral("1|01.02.2024|01:00|Fotos")
                                     << QStringLiteral("100000|01.02.2024|00:00|Fotos") << false;

    QTest::newRow("garbage") << Garbage(10017, 11) << 200 << QString() << QString() << true;

    // Length bytes of an older or foreign writer, all above their field's capacity.
    QByteArray over = Bytes(Record(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("31.12.2024"),
                                  QStringLiteral("123:45"), QStringLiteral("Animation!")));
    over[0] = char(255);
    over[21] = char(11);
    over[32] = char(200);
    over[39] = char(21);
    // The second record: every byte 0xFF, so every length is 255 and no byte is text.
    const QString unreadable = QString(20, QChar(0xFFFD)) + '|' + QString(10, QChar(0xFFFD)) + '|'
        + QString(6, QChar(0xFFFD)) + '|' + QString(10, QChar(0xFFFD));
    QTest::newRow("length bytes above capacity")
        << over + QByteArray(50, char(0xFF)) << 2 << QStringLiteral("ABCDEFGHIJKLMNOPQRST|31.12.2024|123:45|Animation!")
        << unreadable << false;
}

void TestFaultsResults::damagedStatisticsListedWithoutHarm()
{
    QFETCH(QByteArray, content);
    QFETCH(int, rows);
    QFETCH(QString, firstRow);
    QFETCH(QString, lastRow);
    QFETCH(bool, readError);
    QTemporaryDir dir;
    const QString StatistFile = dir.filePath(QStringLiteral("Gemino Game/statistic.dat"));
    WriteAll(StatistFile, content);
    const QDateTime modified = QFileInfo(StatistFile).lastModified();

    TBoxSeen box(readError ? TBoxSeen::BoxExpected : TBoxSeen::NoBoxExpected);
    TForm_Statist dlg(nullptr, StatistFile);
    box.Settle();
    QCOMPARE(box.Answered(), readError);
    if (readError) {
        QCOMPARE(box.ObjectName(), QStringLiteral("ErrorBox"));
        QVERIFY2(box.Text().startsWith(QStringLiteral("Stream read error.\n\n")), qPrintable(box.Text()));
    }
    const QStringList listed = Rows(&dlg);
    QCOMPARE(listed.size(), rows);
    if (!firstRow.isEmpty())
        QCOMPARE(listed.first(), firstRow);
    if (!lastRow.isEmpty())
        QCOMPARE(listed.last(), lastRow);

    QCOMPARE(ReadAll(StatistFile), content);
    QCOMPARE(QFileInfo(StatistFile).lastModified(), modified);
}

// A folder where the results file belongs (made by hand, or left by another tool): the list says
// it cannot open the file, as for a FIFO or device there, and never that no result was saved.
void TestFaultsResults::resultsThatAreAFolderReported()
{
    QTemporaryDir dir;
    const QString StatistFile = dir.filePath(QStringLiteral("Gemino Game/statistic.dat"));
    QVERIFY(QDir().mkpath(StatistFile));
    TBoxSeen box;
    TForm_Statist dlg(nullptr, StatistFile);
    box.Settle();
    QVERIFY(box.Answered());
    QCOMPARE(box.ObjectName(), QStringLiteral("ErrorBox"));
    QVERIFY2(box.Text().startsWith(FileErrors::UnableToOpen(StatistFile) + QStringLiteral(".\n\n")), qPrintable(box.Text()));
    QCOMPARE(Rows(&dlg), QStringList());
    QVERIFY(QFileInfo(StatistFile).isDir());
}

// Another process holds a write lock on the results (lockf, fcntl) and keeps it: "Statistik"
// waits about 2 s with the window's events running, then says the file cannot be opened; a
// SIGTERM during the wait ends the game as "Ende" does.
void TestFaultsResults::foreignLockWaitedForBriefly_data()
{
    QTest::addColumn<bool>("terminate");
    QTest::newRow("the wait ends in the error box") << false;
    QTest::newRow("SIGTERM during the wait") << true;
}

void TestFaultsResults::foreignLockWaitedForBriefly()
{
    QFETCH(bool, terminate);
    QTemporaryDir home;
    const QString dir = home.path() + QStringLiteral("/Gemino Game/");
    const QString results = dir + QStringLiteral("statistic.dat");
    WriteAll(dir + QStringLiteral("geminogame.ini"), SessionIni);
    WriteAll(results, Bytes(Record(QStringLiteral("Anna"), QStringLiteral("01.02.2024"), QStringLiteral("01:00"),
                                   QStringLiteral("Fotos"))));
    TForeignLock lock(results);
    QVERIFY(lock.Held());
    TGameChild game;
    QVERIFY2(game.Start({}, QStringLiteral("statistik"), home.path()),
             qPrintable(game.Account()));
    if (terminate) {
        QVERIFY(QTest::qWaitFor([&] { return HasOpen(game.Process.processId(), results); }, 5000));
        game.Signal(SIGTERM);
        QVERIFY2(game.EndedNormally(10000), qPrintable(game.Account())); // the lock is still held
        QCOMPARE(ReadAll(dir + QStringLiteral("geminogame.ini")), IniWrittenByEnde(SessionIni));
        return;
    }
    QVERIFY2(game.WaitFor("box:Unable to open file \"" + QFile::encodeName(results) + "\".", 10000), qPrintable(game.Account()));
    QVERIFY2(game.WaitFor("list rows:0", 5000), qPrintable(game.Account()));
    QVERIFY2(game.EndedNormally(), qPrintable(game.Account()));
    QVERIFY(lock.Held());
}

// The results are deleted by hand (a file manager, rm) while a game's save waits for the lock
// another process holds. The record must land in the file at the name once the lock is free, not in
// the deleted one. (Another game's delete waits for the lock itself: deleteWaitsForTheLock.)
void TestFaultsResults::resultOfAWaitingSaveLandsInTheFileAtItsName()
{
    QTemporaryDir home;
    const QString results = home.filePath(QStringLiteral("statistic.dat"));
    const QByteArray old = Bytes(Record(QStringLiteral("Alt"), QStringLiteral("01.02.2024"), QStringLiteral("09:09"),
                                        QStringLiteral("Fotos")));
    WriteAll(results, old);
    TForeignLock lock(results);
    QVERIFY(lock.Held());
    QProcess saving;
    saving.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--append-result"), results});
    QVERIFY(saving.waitForStarted());
    QVERIFY2(QTest::qWaitFor([&] { return HasOpen(saving.processId(), results); }, 5000), "A never opened the file");
    QVERIFY(QFile::remove(results));
    lock.Release();
    QVERIFY(saving.waitForFinished(10000));
    QCOMPARE(saving.readAllStandardOutput(), QByteArray("saved\n"));
    QCOMPARE(ReadAll(results), Bytes(Record(QStringLiteral("Neu"), QStringLiteral("02.03.2024"), QStringLiteral("01:02"),
                                            QStringLiteral("Formen"))));
}

// Another game deletes all results while a third process holds the lock (a save in progress, or
// lockf): the delete waits for it with the file untouched. Released within about 2 s, the file is
// deleted; held longer, the delete gives up with the append's error and the file stays.
void TestFaultsResults::deleteWaitsForTheLock_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("lock released during the wait") << true;
    QTest::newRow("lock held past the wait") << false;
}

void TestFaultsResults::deleteWaitsForTheLock()
{
    QFETCH(bool, released);
    QTemporaryDir home;
    const QString results = home.filePath(QStringLiteral("statistic.dat"));
    const QByteArray old = Bytes(Record(QStringLiteral("Alt"), QStringLiteral("01.02.2024"), QStringLiteral("09:09"),
                                        QStringLiteral("Fotos")));
    WriteAll(results, old);
    TForeignLock lock(results);
    QVERIFY(lock.Held());
    QProcess deleting;
    deleting.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--delete-results"), results});
    QVERIFY(deleting.waitForStarted());
    QVERIFY(QTest::qWaitFor(
        [&] { return HasOpen(deleting.processId(), results) || deleting.state() == QProcess::NotRunning; }, 5000));
    // Looked at without opening it: closing any descriptor of the file would drop this process's lock.
    QVERIFY2(!deleting.waitForFinished(300), deleting.readAllStandardOutput().constData());
    QVERIFY(QFileInfo::exists(results));
    if (released)
        lock.Release();
    QVERIFY(deleting.waitForFinished(10000));
    if (released) {
        QCOMPARE(deleting.readAllStandardOutput(), QByteArray("deleted\n"));
        QVERIFY(!QFileInfo::exists(results));
    } else {
        QCOMPARE(deleting.readAllStandardOutput(), "Unable to open file \"" + QFile::encodeName(results) + "\"\n");
        QCOMPARE(ReadAll(results), old);
    }
}

// A statistics file far beyond what a player can gather, under an address-space limit (prlimit
// --as): refused with a message before anything is read, the list opens empty, the file stays.
// A million records, the most that is listed, opens in the same limit without taking the file's
// size in memory.
void TestFaultsResults::hugeStatisticsUnderAnAddressSpaceLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    QTest::newRow("1 GiB sparse, 3 GiB of address space") << (qint64(1) << 30) << true;
    QTest::newRow("10,000,001 records") << qint64(10000001) * 50 << true;
    QTest::newRow("1,000,000 records, the most that is listed") << MaxStatistRecords * 50 << false;
}

void TestFaultsResults::hugeStatisticsUnderAnAddressSpaceLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, refused);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves terabytes of address space, so no address-space limit can apply");
#endif
    QTemporaryDir home;
    const QString results = home.path() + QStringLiteral("/Gemino Game/statistic.dat");
    WriteAll(results, {});
    QVERIFY(QFile::resize(results, size));
    const QDateTime modified = QFileInfo(results).lastModified();
    TChildSetup setup;
    setup.AddressSpaceLimit = rlim_t(3) << 30;
    TGameChild game;
    QVERIFY2(game.Start(setup, QStringLiteral("statistik"), home.path()), qPrintable(game.Account()));
    QVERIFY2(game.EndedNormally(60000), qPrintable(game.Account()));
    if (refused) {
        QVERIFY2(game.Told.contains(("box:Die Statistik \"" + results + "\" ist zu groß: Mehr als 1.000.000 Spielstände "
                                     "werden nicht angezeigt, die Datei bleibt unverändert.\nlist rows:0\n").toUtf8()),
                 qPrintable(game.Account()));
    } else {
        QVERIFY2(game.Told.contains("list rows:1000000\n") && !game.Told.contains("box:"), qPrintable(game.Account()));
        // The list maps the file and lets go of its pages after each pass over them: the game
        // never holds the file's 50 MB, not even for a moment (its peak with the list is less
        // than half of that above what it holds after the list).
        const auto told = [&](const QByteArray &what) {
            const qsizetype at = game.Told.indexOf(what + ':');
            return at < 0 ? -1 : game.Told.mid(at + what.size() + 1).split('\n').value(0).toLongLong();
        };
        const qint64 with = told("memory with the list"), peak = told("peak with the list"),
                     after = told("memory after the list");
        qInfo("memory with the list %lld KiB, its peak %lld KiB, after it %lld KiB", with, peak, after);
        QVERIFY2(with > 0 && peak >= with && after > 0 && peak - after < 25 * 1024, qPrintable(game.Account()));
    }
    QCOMPARE(QFileInfo(results).size(), size);
    QCOMPARE(QFileInfo(results).lastModified(), modified);
}

int main(int argc, char **argv)
{
    return RunFaultTests<TestFaultsResults>(argc, argv);
}

#include "tst_faults_results.moc"
