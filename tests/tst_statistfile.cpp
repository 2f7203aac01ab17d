// The statistics record and file: byte layout, UTF-8 cuts, append, listing, deletion and the
// file errors the player sees, with the faults made real (a file size limit, FIFOs and devices).
#include "gemino_error.h"
#include "real_faults.h"
#include "statist_file.h"
#include "statist_model.h"
#include "statist_rec.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

using Field = TStatistField;

// Rebuilds a record from raw bytes by copying sizeof(TStatistRec) bytes from the start of the
// array. Callers pass a slice that holds one whole 50-byte record.
TStatistRec FromBytes(const QByteArray &bytes)
{
    TStatistRec rec;
    std::memcpy(&rec, bytes.constData(), sizeof rec);
    return rec;
}

// Stores all four texts through StoreStatistText. Each store changes only that field's length byte
// and leading bytes. Bytes of a longer earlier value stay behind the new length, as
// shorterValuesKeepRemnantsBehindTheirLength shows.
void Fill(TStatistRec &rec, const QString &name, const QString &date, const QString &time,
          const QString &motive)
{
    StoreStatistText(rec, Field::Name, name);
    StoreStatistText(rec, Field::Date, date);
    StoreStatistText(rec, Field::Time, time);
    StoreStatistText(rec, Field::Motive, motive);
}

// What the list shows: the rows delivered and the error raised after them, if any.
struct TListing
{
    // Names and Rows run in parallel: entry i of each comes from the i-th record the reader
    // delivered.
    QStringList Names;
    // Empty when the reader finished without raising.
    QString Error;
    QList<TStatistRec> Rows;
};

// Collects every row that ReadStatistFile hands to the callback. It catches EGeminoError, so the
// rows delivered before a failure are kept together with the message. Exceptions of other types
// pass on to the test framework.
TListing List(const QString &fileName)
{
    TListing out;
    try {
        ReadStatistFile(fileName, [&](const TStatistRec &row) {
            out.Names << StatistText(row, Field::Name);
            out.Rows << row;
        });
    } catch (const EGeminoError &e) {
        out.Error = e.Message();
    }
    return out;
}

// A file of n records named "1", "2", ...; the other fields differ per record too.
QByteArray NumberedRecords(int n)
{
    // Reserves 50 bytes per record. The qsizetype cast makes the multiplication happen in the
    // wider type.
    QByteArray out;
    out.reserve(qsizetype(n) * 50);
    // One record is reused for every i, so a shorter value keeps the remnants of an earlier longer
    // one. The expected bytes always come from Bytes(rec), so the tests compare whatever is
    // actually stored.
    TStatistRec rec{};
    for (int i = 1; i <= n; ++i) {
        // The time is i % 6000 written as a plain number, so record 6001 gets "1". It has at most
        // four digits, so it fits the six-byte time field uncut.
        Fill(rec, QString::number(i), QStringLiteral("01.02.2024"), QString::number(i % 6000),
             QStringLiteral("Formen"));
        out += Bytes(rec);
    }
    return out;
}


// Mode 0755: the owner may write, and everyone may enter and read.
const auto OpenDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
// Mode 0555 for a directory: entries can be read, but none can be created or removed.
const auto ReadOnlyDir = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::ExeOther;
// Mode 0444: nobody may write the file.
const auto ReadOnlyFile = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

// Given as argv[1], this makes main run BusChild instead of the test suite.
constexpr char BusChildArg[] = "--bus-child";

// The ways appendFailureIsReported makes a save fail. The two disk-full cases differ only in how
// much of the new record fits under the size limit.
enum class TAppendFault { DirectoryIsAFile, FileNameIsADirectory, ReadOnlyFile, DiskFull, DiskFullMidRecord };

} // namespace

// Registration lets these enums serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(TStatistField)
Q_DECLARE_METATYPE(TAppendFault)
Q_DECLARE_METATYPE(TSpecialNode)

class TestStatistFile : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the whole run. init gives each test function and each data row
    // its own subdirectory in it.
    QTemporaryDir FDir;
    QString FFile;
    // Counts init calls, so the subdirectories are numbered case-1, case-2 and so on. No case sees
    // another case's file.
    int FCase = 0;
    TStatistRec StatistData{}; // the record the game reads into and saves from

private slots:
    // QtTest calls this before every test function and data row. Resetting StatistData to zero
    // bytes matters because several tests build on remnants left behind field lengths. A record
    // carried over from an earlier case would change the expected bytes.
    void init()
    {
        StatistData = TStatistRec{};
        QVERIFY(FDir.isValid());
        // Unprivileged steps must reach the files below.
        QVERIFY(QFile::setPermissions(FDir.path(), OpenDir));
        const QString caseDir = FDir.filePath(QStringLiteral("case-%1").arg(++FCase));
        QVERIFY(QDir().mkpath(caseDir));
        QVERIFY(QFile::setPermissions(caseDir, OpenDir));
        // The file itself is not created here; each test decides whether it exists.
        FFile = caseDir + QStringLiteral("/statistic.dat");
    }

    // Fills a fresh record and checks it byte for byte against a fixed 50-byte image, first in
    // memory and then after AppendStatistRec writes it to a file that did not exist yet. The first
    // save therefore creates a file holding just that record.
    void recordHasExactBytes()
    {
        Fill(StatistData, QStringLiteral("Anna"), QStringLiteral("24.12.2023"), QStringLiteral("03:07"),
             QStringLiteral("Fotos"));
        const QByteArray golden = QByteArray::fromHex("04416e6e6100000000000000000000000000000000"
                                                      "0a32342e31322e32303233"
                                                      "0530333a303700"
                                                      "05466f746f730000000000");
        // Checks the hex literal itself: it must be exactly one record long.
        QCOMPARE(golden.size(), 50);
        QCOMPARE(Bytes(StatistData), golden);
        AppendStatistRec(FFile, StatistData);
        QCOMPARE(ReadAll(FFile), golden);
    }

    // Each row gives a field, the text stored into it and the bytes expected in the file. Field
    // capacities are 20 bytes for name, 10 for date, 6 for time and 10 for motive. Longer text is
    // cut after the last whole UTF-8 character that fits.
    void storeCutsAtCharacterBoundary_data()
    {
        QTest::addColumn<TStatistField>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stored");

        // 20 characters, 23 bytes; the third umlaut would take bytes 20 and 21.
        QTest::newRow("name with three umlauts") << Field::Name << QStringLiteral("Jörg Müllers-Schwäbe")
                                                 << QStringLiteral("Jörg Müllers-Schw").toUtf8();
        // 19 characters make 20 bytes because of the one umlaut. That is exactly the capacity, so
        // nothing is cut.
        QTest::newRow("name of exactly 20 bytes") << Field::Name << QStringLiteral("Hänsel und Gretel!!")
                                                  << QStringLiteral("Hänsel und Gretel!!").toUtf8();
        // 18 ASCII bytes plus a four-byte character make 22 bytes. The character does not fit
        // whole, so only the 18 bytes are kept.
        QTest::newRow("four-byte character at the limit")
            << Field::Name << QStringLiteral("abcdefghijklmnopqr\U0001F600")
            << QByteArray("abcdefghijklmnopqr");
        // 22 ASCII bytes, cut to the first 20.
        QTest::newRow("ascii name cut to 20") << Field::Name << QStringLiteral("Maximiliane Mustermann")
                                              << QByteArray("Maximiliane Musterma");
        QTest::newRow("date") << Field::Date << QStringLiteral("31.12.2024") << QByteArray("31.12.2024");
        // A time above 99 minutes still fits in six bytes.
        QTest::newRow("time of 100 minutes") << Field::Time << QStringLiteral("100:05")
                                             << QByteArray("100:05");
        // The seven bytes of "1000:05" lose the last one.
        QTest::newRow("time cut to 6") << Field::Time << QStringLiteral("1000:05") << QByteArray("1000:0");
        QTest::newRow("motive") << Field::Motive << QStringLiteral("Animation") << QByteArray("Animation");
        // An empty text stores a zero length byte.
        QTest::newRow("empty motive") << Field::Motive << QString() << QByteArray();
    }

    // Stores one field into a zeroed record and saves it. It then checks the length byte at the
    // field's offset, the bytes after it and the text read back.
    void storeCutsAtCharacterBoundary()
    {
        QFETCH(TStatistField, field);
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);

        StoreStatistText(StatistData, field, text);
        AppendStatistRec(FFile, StatistData);

        const QByteArray file = ReadAll(FFile);
        QCOMPARE(file.size(), 50);
        // Field offsets in the record are name at 0, date at 21, time at 32 and motive at 39, each
        // starting with its length byte. For example, a time's length sits at byte 32 and its text
        // starts at byte 33.
        const int offset = field == Field::Name ? 0 : field == Field::Date ? 21 : field == Field::Time ? 32 : 39;
        QCOMPARE(quint8(file[offset]), quint8(stored.size()));
        QCOMPARE(file.mid(offset + 1, stored.size()), stored);
        // The cut bytes decode to the same text, so no half character is left behind.
        QCOMPARE(StatistText(FromBytes(file), field), QString::fromUtf8(stored));
    }

    void shorterValuesKeepRemnantsBehindTheirLength()
    {
        Fill(StatistData, QStringLiteral("Maximilian Meier"), QStringLiteral("01.01.2024"),
             QStringLiteral("12:34"), QStringLiteral("Cartoons"));
        AppendStatistRec(FFile, StatistData);
        Fill(StatistData, QStringLiteral("Eva"), QStringLiteral("02.01.2024"), QStringLiteral("01:02"),
             QString());
        AppendStatistRec(FFile, StatistData);

        // The second record starts at byte 50.
        const QByteArray second = ReadAll(FFile).mid(50);
        QCOMPARE(second.size(), 50);
        // "Eva" overwrote only the first three of the 16 name bytes. "imilian Meier" and the zero
        // bytes up to the field's 20 stay behind the new length 3.
        QCOMPARE(second.left(21), QByteArray("\x03" "Evaimilian Meier\0\0\0\0", 21));
        // The motive length is zero, while "Cartoons" still sits in bytes 40 to 47.
        QCOMPARE(quint8(second[39]), quint8(0));
        QCOMPARE(second.mid(40, 8), QByteArray("Cartoons"));
        // The list goes by the length bytes alone, so the remnants never show.
        QCOMPARE(List(FFile).Names, QStringList({QStringLiteral("Maximilian Meier"), QStringLiteral("Eva")}));
        QCOMPARE(StatistText(FromBytes(second), Field::Motive), QString());
    }

    void readingHandsOverEveryRecordWhole()
    {
        TStatistRec rec{};
        Fill(rec, QStringLiteral("Bernadette Lang"), QStringLiteral("03.03.2024"), QStringLiteral("00:59"),
             QStringLiteral("Formen"));
        WriteAll(FFile, Bytes(rec));

        const TListing listing = List(FFile);
        QCOMPARE(listing.Rows.size(), 1);
        // The whole 50 bytes come back, not just the texts. The game reads into StatistData this
        // way.
        StatistData = listing.Rows.first();
        QCOMPARE(Bytes(StatistData), Bytes(rec));

        // A later save carries the read record's tail behind the new, shorter name.
        StoreStatistText(StatistData, Field::Name, QStringLiteral("Bo"));
        AppendStatistRec(FFile, StatistData);
        // "Bo" replaces the first two bytes of "Bernadette Lang", leaving "rnadette Lang" behind
        // the new length 2. That is the length byte plus the name's 15 bytes.
        QCOMPARE(ReadAll(FFile).mid(50, 16), QByteArray("\x02" "Bornadette Lang"));
    }

    void appendsInOrder()
    {
        QByteArray expected;
        for (const char *name : {"Erste", "Zweite", "Dritte"}) {
            Fill(StatistData, QString::fromLatin1(name), QStringLiteral("05.05.2024"), QStringLiteral("02:00"),
                 QStringLiteral("Fotos"));
            AppendStatistRec(FFile, StatistData);
            expected += Bytes(StatistData);
        }
        // Appends go strictly to the end of the file, in call order.
        QCOMPARE(ReadAll(FFile), expected);
        const TListing listing = List(FFile);
        QCOMPARE(listing.Names, QStringList({QStringLiteral("Erste"), QStringLiteral("Zweite"),
                                             QStringLiteral("Dritte")}));
        QCOMPARE(listing.Error, QString());
    }

    void appendCreatesMissingDirectories()
    {
        // The directories "config/Gemino Game" do not exist under the temporary directory when
        // this runs.
        const QString fileName = FDir.filePath(QStringLiteral("config/Gemino Game/statistic.dat"));
        // Listing a file whose folders are missing delivers no rows.
        QCOMPARE(List(fileName).Names, QStringList());
        Fill(StatistData, QStringLiteral("Neu"), QStringLiteral("06.06.2024"), QStringLiteral("03:30"),
             QStringLiteral("Formen"));
        // AppendStatistRec creates both missing directory levels before writing.
        AppendStatistRec(fileName, StatistData);
        QCOMPARE(ReadAll(fileName), Bytes(StatistData));
    }

    void shortTailRaisesReadErrorAfterWholeRows_data()
    {
        // A row gives a number of whole numbered records, then tail bytes of 'x', and whether a
        // read error must follow them. For example, 2 × 50 + 20 = 120 bytes gives two rows and
        // then the error. A file whose size is a multiple of 50 reads cleanly.
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("tail");
        QTest::addColumn<bool>("fails");

        QTest::newRow("49 bytes") << 0 << 49 << true;
        QTest::newRow("120 bytes") << 2 << 20 << true;
        QTest::newRow("empty file") << 0 << 0 << false;
        QTest::newRow("100 records") << 100 << 0 << false;
        // 8192 records, 409600 bytes, with no remainder.
        QTest::newRow("two read blocks exactly") << 8192 << 0 << false;
        // 9000 records and one stray byte: the error still comes only after all 9000 rows.
        QTest::newRow("torn tail after several blocks") << 9000 << 1 << true;
    }

    void shortTailRaisesReadErrorAfterWholeRows()
    {
        QFETCH(int, records);
        QFETCH(int, tail);
        QFETCH(bool, fails);

        const QByteArray whole = NumberedRecords(records);
        WriteAll(FFile, whole + QByteArray(tail, 'x'));

        const TListing listing = List(FFile);
        QStringList expected;
        for (int i = 1; i <= records; ++i)
            expected << QString::number(i);
        QCOMPARE(listing.Names, expected);
        // The error is raised only after every whole row has been delivered.
        QCOMPARE(listing.Error, fails ? FileErrors::StreamRead() : QString());
        // Rows.last() needs at least one row, hence the guard. The last row must equal the file's
        // last whole record byte for byte, so the torn tail does not bleed into it.
        if (records > 0)
            QCOMPARE(Bytes(listing.Rows.last()), whole.right(50));
    }

    void appendRepairsTornTail()
    {
        const QByteArray two = NumberedRecords(2);
        // Two records followed by 20 stray bytes, 120 bytes in all.
        WriteAll(FFile, two + QByteArray(20, 'x'));
        Fill(StatistData, QStringLiteral("Dritter"), QStringLiteral("07.07.2024"), QStringLiteral("09:09"),
             QStringLiteral("Cartoons"));
        AppendStatistRec(FFile, StatistData);

        // The append drops the 20-byte torn tail and writes the new record at byte 100. The file
        // is again a whole number of records and lists without error.
        QCOMPARE(ReadAll(FFile), two + Bytes(StatistData));
        const TListing listing = List(FFile);
        QCOMPARE(listing.Names, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Dritter")}));
        QCOMPARE(listing.Error, QString());
    }

    void readOnlyFileIsListed()
    {
        WriteAll(FFile, NumberedRecords(3));
        QVERIFY(QFile::setPermissions(FFile, ReadOnlyFile));
        // The listing runs while TUnprivileged is in scope; when Active() is false the case is
        // skipped.
        TUnprivileged unprivileged;
        if (!unprivileged.Active())
            QSKIP("cannot leave root here, so file permissions cannot be tested");
        const TListing listing = List(FFile);
        QCOMPARE(listing.Names, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(listing.Error, QString());
    }

    void readsValuesOfOlderFiles_data()
    {
        // Each row writes one field's length byte and bytes straight into a zeroed record. A
        // length above the field's capacity is read as the capacity, so a name length of 255 gives
        // the 20 name bytes. A UTF-8 sequence cut off at the end of the value is dropped. Bad
        // bytes elsewhere decode as QString::fromUtf8 decodes them.
        QTest::addColumn<TStatistField>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<QString>("text");

        QTest::newRow("name length above capacity") << Field::Name << 255 << QByteArray("ABCDEFGHIJKLMNOPQRST")
                                                     << QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        QTest::newRow("date length above capacity") << Field::Date << 11 << QByteArray("31.12.2024")
                                                     << QStringLiteral("31.12.2024");
        QTest::newRow("time length above capacity") << Field::Time << 200 << QByteArray("123:45")
                                                     << QStringLiteral("123:45");
        QTest::newRow("motive length above capacity") << Field::Motive << 21 << QByteArray("Animation!")
                                                       << QStringLiteral("Animation!");
        // The name cut inside its last umlaut, as earlier saves did.
        QTest::newRow("umlaut cut apart at the end")
            << Field::Name << 20 << (QStringLiteral("Jörg Müllers-Schw").toUtf8() + '\xc3')
            << QStringLiteral("Jörg Müllers-Schw");
        // Only the first two bytes of a three-byte sequence are present, so the partial character
        // is dropped and "ab" remains.
        QTest::newRow("three-byte character cut apart") << Field::Motive << 4 << QByteArray("ab\xe2\x82")
                                                         << QStringLiteral("ab");
        QTest::newRow("whole character at the end") << Field::Motive << 5 << QByteArray("ab\xe2\x82\xac")
                                                     << QStringLiteral("ab€");
        // A bad byte inside the value becomes the replacement character rather than ending the
        // text.
        QTest::newRow("invalid byte inside") << Field::Name << 3 << QByteArray("a\xff" "b")
                                             << QStringLiteral("a\uFFFDb");
        QTest::newRow("stray continuation bytes") << Field::Name << 5 << QByteArray("a\x80\x80\x80\x80")
                                                  << QString::fromUtf8(QByteArray("a\x80\x80\x80\x80"));
    }

    void readsValuesOfOlderFiles()
    {
        QFETCH(TStatistField, field);
        QFETCH(int, length);
        QFETCH(QByteArray, area);
        QFETCH(QString, text);

        QByteArray raw(50, '\0');
        const int offset = field == Field::Name ? 0 : field == Field::Date ? 21 : field == Field::Time ? 32 : 39;
        raw[offset] = char(length);
        // The area is placed right after the length byte; every other byte stays zero.
        raw.replace(offset + 1, area.size(), area);
        // Unclamped, a value would run into the next field's length byte (0 here).
        WriteAll(FFile, raw);

        const TListing listing = List(FFile);
        QCOMPARE(listing.Error, QString());
        // Rows.value(0) yields a default record when nothing was listed, so a missing row fails
        // the comparison instead of indexing out of range.
        QCOMPARE(StatistText(listing.Rows.value(0), field), text);
    }

    void deleteReportsOutcome()
    {
        // DeleteStatistFile has three outcomes. It returns an empty optional when there was no
        // file, true when it removed the file and false when removing failed.
        QCOMPARE(DeleteStatistFile(FFile), std::optional<bool>());
        WriteAll(FFile, NumberedRecords(1));
        QCOMPARE(DeleteStatistFile(FFile), std::optional<bool>(true));
        QVERIFY(!QFile::exists(FFile));
        // A second delete finds nothing again and returns empty, not false.
        QCOMPARE(DeleteStatistFile(FFile), std::optional<bool>());
    }

    void deleteFailureKeepsTheFile()
    {
        WriteAll(FFile, NumberedRecords(1));
        const QString dir = QFileInfo(FFile).path();
        // A directory without write permission keeps its entries from being unlinked.
        QVERIFY(QFile::setPermissions(dir, ReadOnlyDir));
        // Restores the directory's permissions on every way out of the test, including QSKIP and
        // failed checks.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(dir, OpenDir); });
        std::optional<bool> result;
        {
            // The inner block ends the unprivileged scope before the result is checked and the
            // file is read back.
            TUnprivileged unprivileged;
            if (!unprivileged.Active())
                QSKIP("cannot leave root here, so file permissions cannot be tested");
            result = DeleteStatistFile(FFile);
        }
        // The result is false, not empty: the file existed but could not be removed.
        QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(ReadAll(FFile), NumberedRecords(1));
    }

    // A file the player may not write to takes no saves, so it is deleted without waiting for a lock
    // it cannot take, as a folder of the player's allows.
    void deleteReadOnlyFile()
    {
        WriteAll(FFile, NumberedRecords(1));
        QVERIFY(QFile::setPermissions(FFile, ReadOnlyFile));
        // The folder is the player's, the file not: only the folder lets the player remove it.
        if (geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(QFileInfo(FFile).path()).constData(), 65534, 65534) == 0);
        std::optional<bool> result;
        {
            TUnprivileged unprivileged;
            if (!unprivileged.Active())
                QSKIP("cannot leave root here, so file permissions cannot be tested");
            result = DeleteStatistFile(FFile);
        }
        // Removing an entry depends on the folder's permissions, not the file's, so the read-only
        // file goes.
        QCOMPARE(result, std::optional<bool>(true));
        QVERIFY(!QFileInfo::exists(FFile));
    }

    void appendFailureIsReported_data()
    {
        QTest::addColumn<TAppendFault>("fault");
        QTest::newRow("directory is a regular file") << TAppendFault::DirectoryIsAFile;
        QTest::newRow("file name is a directory") << TAppendFault::FileNameIsADirectory;
        QTest::newRow("read-only file") << TAppendFault::ReadOnlyFile;
        QTest::newRow("disk full") << TAppendFault::DiskFull;
        QTest::newRow("disk full within the record") << TAppendFault::DiskFullMidRecord;
    }

    void appendFailureIsReported()
    {
        QFETCH(TAppendFault, fault);

        const QByteArray before = NumberedRecords(2);
        QString fileName = FFile;
        QString expected;
        switch (fault) {
        // A regular file named "blocker" sits where the first directory of the path must be
        // created, so creating "blocker/Gemino Game" fails.
        case TAppendFault::DirectoryIsAFile:
            WriteAll(FDir.filePath(QStringLiteral("blocker")), before);
            fileName = FDir.filePath(QStringLiteral("blocker/Gemino Game/statistic.dat"));
            expected = FileErrors::CouldNotCreateDir(FDir.filePath(QStringLiteral("blocker/Gemino Game")));
            break;
        case TAppendFault::FileNameIsADirectory:
            // A directory now stands at the file's own path.
            QVERIFY(QDir().mkpath(FFile));
            expected = FileErrors::UnableToCreate(FFile);
            break;
        case TAppendFault::ReadOnlyFile:
            WriteAll(FFile, before);
            QVERIFY(QFile::setPermissions(FFile, ReadOnlyFile));
            expected = FileErrors::UnableToOpen(FFile);
            break;
        // Both cases start from two whole records; only the size limit below differs.
        case TAppendFault::DiskFull:
        case TAppendFault::DiskFullMidRecord:
            WriteAll(FFile, before);
            expected = FileErrors::StreamWrite();
            break;
        }
        Fill(StatistData, QStringLiteral("Fehlschlag"), QStringLiteral("08.08.2024"), QStringLiteral("04:04"),
             QStringLiteral("Fotos"));

        QString message;
        if (fault == TAppendFault::DiskFull || fault == TAppendFault::DiskFullMidRecord) {
            // Two records make 100 bytes. DiskFull caps the file at 100, so not one byte of the
            // new record fits. DiskFullMidRecord caps it at 120, so 20 of the record's 50 bytes
            // can be written before the write fails.
            const qint64 limit = before.size() + (fault == TAppendFault::DiskFull ? 0 : 20);
            message = RaisedUnderFileSizeLimit(limit, [&] { AppendStatistRec(fileName, StatistData); });
        } else {
            // Only the read-only case drops privileges. emplace constructs TUnprivileged there,
            // and the optional keeps it alive until the else branch ends.
            std::optional<TUnprivileged> unprivileged;
            if (fault == TAppendFault::ReadOnlyFile && !unprivileged.emplace().Active())
                QSKIP("cannot leave root here, so file permissions cannot be tested");
            // The error is caught so its message can be compared. A save that succeeds leaves
            // message empty and fails the comparison.
            try {
                AppendStatistRec(fileName, StatistData);
            } catch (const EGeminoError &e) {
                message = e.Message();
            }
        }
        QCOMPARE(message, expected);
        // After each failure the earlier content is untouched: the blocker file, the directory, or
        // the two records. In the mid-record case the 20 partly written bytes are gone again.
        if (fault == TAppendFault::DirectoryIsAFile)
            QCOMPARE(ReadAll(FDir.filePath(QStringLiteral("blocker"))), before);
        else if (fault == TAppendFault::FileNameIsADirectory)
            QVERIFY(QFileInfo(FFile).isDir());
        else
            QCOMPARE(ReadAll(FFile), before);
        if (fault == TAppendFault::DiskFullMidRecord) {
            // Cut back to the whole records; once there is room again the next save appends.
            AppendStatistRec(FFile, StatistData);
            QCOMPARE(ReadAll(FFile), before + Bytes(StatistData));
        }
    }

    // A FIFO or device in the file's place, directly or through a link, is reported at once; a
    // blocking open would hang the list or the save for ever. A directory is reported the same
    // way, never listed as though no results were saved.
    void specialFileIsNeitherListedNorAppended_data()
    {
        QTest::addColumn<TSpecialNode>("kind");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("FIFO") << TSpecialNode::Fifo << false;
        QTest::newRow("link to a FIFO") << TSpecialNode::Fifo << true;
        QTest::newRow("link to a character device") << TSpecialNode::CharDevice << true;
        QTest::newRow("directory") << TSpecialNode::Directory << false;
        QTest::newRow("link to a directory") << TSpecialNode::Directory << true;
    }
    void specialFileIsNeitherListedNorAppended()
    {
        QFETCH(TSpecialNode, kind);
        QFETCH(bool, throughLink);
        // With a link, the special node gets its own name and FFile becomes a symbolic link to it.
        const QString node = throughLink ? FFile + QStringLiteral(".node") : FFile;
        if (!MakeSpecialNode(kind, node))
            QSKIP("only root makes device nodes");
        if (throughLink)
            QVERIFY(QFile::link(node, FFile));
        // The node's type is taken now, so the end can show that neither the list nor the save
        // replaced it.
        const mode_t type = NodeType(node);

        const TListing listing = List(FFile);
        // Nothing is listed and an open error is raised, so a directory or FIFO never reads as an
        // empty list.
        QCOMPARE(listing.Names, QStringList());
        QCOMPARE(listing.Error, FileErrors::UnableToOpen(FFile));
        Fill(StatistData, QStringLiteral("Anna"), QStringLiteral("08.08.2024"), QStringLiteral("04:04"),
             QStringLiteral("Fotos"));
        QString message;
        try {
            AppendStatistRec(FFile, StatistData);
        } catch (const EGeminoError &e) {
            message = e.Message();
        }
        // The save reports UnableToCreate for the same path.
        QCOMPARE(message, FileErrors::UnableToCreate(FFile));
        QCOMPARE(NodeType(node), type);
    }

    // The guard of the list's mapping answers only for the list's own pages: a SIGBUS of any other
    // read, or one sent to the game, still ends it as before.
    void otherBusErrorsStillEndTheProgram_data()
    {
        // sent picks where the SIGBUS comes from. It is either the child's own read past the end
        // of a mapped file, or this process sending it with kill.
        QTest::addColumn<bool>("sent");
        QTest::newRow("a read beyond the end of a file mapped elsewhere") << false;
        QTest::newRow("SIGBUS sent by another process") << true;
    }
    void otherBusErrorsStillEndTheProgram()
    {
        QFETCH(bool, sent);
        // 200 records give the child's list a file to load.
        WriteAll(FFile, NumberedRecords(200));
        const QString other = FFile + QStringLiteral(".other");
        // Three pages of 4096 bytes. The child maps all three and then truncates this file to
        // zero.
        WriteAll(other, QByteArray(3 * 4096, 'x'));
        // A program of its own (this one, started anew), with the signal dispositions a game has
        // rather than the test framework's.
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        const QByteArray list = QFile::encodeName(FFile), read = QFile::encodeName(other);
        // Four arguments, so main's argc == 4 check matches.
        const char *argv[] = {self.constData(), BusChildArg, list.constData(), sent ? "sent" : read.constData(), nullptr};
        // The child says on this pipe when its list is open; then this process sends it SIGBUS.
        int ready[2];
        // O_CLOEXEC keeps both pipe ends out of the child, except the write end that dup2 places
        // on the child's standard output.
        QCOMPARE(pipe2(ready, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        pid_t child = -1;
        // environ passes this process's environment to the child unchanged.
        const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        QCOMPARE(spawned, 0);
        // The child writes its byte only after loading its list, so the signal reaches it during
        // pause(). If the child dies first, the read returns 0, because this process closed its
        // own write end. The check then fails instead of hanging.
        if (sent) {
            char byte = 0;
            QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
            QCOMPARE(::kill(child, SIGBUS), 0);
        }
        ::close(ready[0]);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Exit code 0 means the child returned from pause() or from its read past the end, so the
        // SIGBUS was swallowed.
        QVERIFY2(!(WIFEXITED(status) && WEXITSTATUS(status) == 0), "the child went on after its SIGBUS");
        // Exit code 3 is BusChild's code for a failed pipe write, open, mmap or ftruncate.
        QVERIFY2(!(WIFEXITED(status) && WEXITSTATUS(status) == 3), "the child could not set up the read");
#if !defined(__SANITIZE_ADDRESS__)
        // (AddressSanitizer's own handler, next in line, reports the signal and exits instead.)
        QVERIFY(WIFSIGNALED(status));
        // The child must die by SIGBUS itself, not by exiting or by another signal.
        QCOMPARE(WTERMSIG(status), SIGBUS);
#endif
    }

    // Texts that agree in their length and in their first and last bytes ("Formen", "Farben";
    // "Anna", "Alma", "Anja") are told apart when the list numbers them: each set has its own best
    // time, and names sort as the dictionary has them, equal ones in file order.
    void textsAlikeAreToldApart()
    {
        // Best time is decided per motive across all records. Formen has rows 0, 2 and 5 with
        // 02:00, 01:30 and 01:30. Farben has rows 1 and 3, and Fotos only row 4.
        const QList<QStringList> rows = {
            {"Anna", "01.01.2024", "02:00", "Formen"}, {"Alma", "02.01.2024", "01:00", "Farben"},
            {"Anja", "03.01.2024", "01:30", "Formen"}, {"Anna", "04.01.2024", "00:50", "Farben"},
            {"Alma", "05.01.2024", "03:00", "Fotos"},  {"anna", "06.01.2024", "01:30", "Formen"},
        };
        QByteArray bytes;
        for (const QStringList &row : rows) {
            Fill(StatistData, row[0], row[1], row[2], row[3]);
            bytes += Bytes(StatistData);
        }
        WriteAll(FFile, bytes);
        TStatistModel model;
        model.Load(FFile);
        QList<int> best;
        for (int record = 0; record < rows.size(); ++record)
            if (model.IsBestTime(record))
                best << record;
        // "Formen": 01:30 of Anja before the as fast anna; "Farben": 00:50; "Fotos": its one row.
        QCOMPARE(best, QList<int>({2, 3, 4}));
        // Names in ascending order are Alma (1), Alma (4), Anja (2), Anna (0), Anna (3) and anna
        // (5). Equal names keep file order.
        model.sort(TStatistModel::NameColumn, Qt::AscendingOrder);
        QList<int> order;
        for (int row = 0; row < rows.size(); ++row)
            order << model.RecordAt(row);
        QCOMPARE(order, QList<int>({1, 4, 2, 0, 3, 5}));
        // Motives in ascending order are Farben (1, 3), Formen (0, 2, 5) and Fotos (4), each group
        // in file order.
        model.sort(TStatistModel::MotiveColumn, Qt::AscendingOrder);
        order.clear();
        for (int row = 0; row < rows.size(); ++row)
            order << model.RecordAt(row);
        QCOMPARE(order, QList<int>({1, 3, 0, 2, 5, 4}));
    }

    // The list reads the file through a mapping. Another program that cuts the file short while
    // the list is open (a shell's truncate, ignoring the game's lock) must not end the game: the
    // rows still in the file read as before, the ones cut off as empty, and sorting still works.
    void listSurvivesFileCutShortUnderIt_data()
    {
        // keep is the number of whole records the file is cut to, keep × 50 bytes. For example,
        // 1234 records make 61700 bytes.
        QTest::addColumn<int>("keep");
        QTest::newRow("cut to the first 1000 of 3000 records") << 1000;
        QTest::newRow("cut to nothing") << 0;
        QTest::newRow("cut inside a page") << 1234;
    }
    void listSurvivesFileCutShortUnderIt()
    {
        QFETCH(int, keep);
        // 3000 records are 150000 bytes.
        constexpr int Rows = 3000;
        WriteAll(FFile, NumberedRecords(Rows));
        TStatistModel model;
        model.Load(FFile);
        // The last row is read through the model while the file is still whole.
        QCOMPARE(model.rowCount(), Rows);
        QCOMPARE(model.index(Rows - 1, TStatistModel::NameColumn).data().toString(), QString::number(Rows));

        QProcess cut;
        // The external truncate program cuts the file without going through the game's own code.
        cut.start(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(qint64(keep) * 50), FFile});
        QVERIFY(cut.waitForFinished());
        QCOMPARE(cut.exitCode(), 0);

        // The row count stays at the 3000 the model loaded.
        QCOMPARE(model.rowCount(), Rows);
        for (int row = 0; row < Rows; ++row) {
            const QString name = model.index(row, TStatistModel::NameColumn).data().toString();
            // Rows below keep still read their numbered names; rows past the cut read as empty
            // names.
            QCOMPARE(name, row < keep ? QString::number(row + 1) : QString());
        }
        // After these reads past the new end, FileMappingCutShort must return true.
        QVERIFY(FileMappingCutShort());
        // Sorting reads every record again; the ones cut off sort as empty names, before the rest.
        model.sort(TStatistModel::NameColumn, Qt::AscendingOrder);
        // Kept names are the strings "1" to keep and sort as text. "999" therefore ends the list
        // both for 1000 and for 1234, since "1234" sorts before "999". With keep 0 every name is
        // empty.
        QCOMPARE(model.index(Rows - 1, TStatistModel::NameColumn).data().toString(),
                 keep > 0 ? QStringLiteral("999") : QString());
        model.sort(TStatistModel::TimeColumn, Qt::AscendingOrder);
        // Kept times are the numbers 1 to keep as text, so the kept row with time "1" comes first.
        // With nothing kept, the first time is empty.
        QCOMPARE(model.index(0, TStatistModel::TimeColumn).data().toString(), keep > 0 ? QStringLiteral("1") : QString());
    }

    // A reader that knows only the documented layout sees exactly what was saved.
    void plainReaderReadsWhatWasWritten()
    {
        const QList<QStringList> saved = {
            {QStringLiteral("Jörg Müllers-Schwäbe"), QStringLiteral("09.09.2024"), QStringLiteral("10:00"),
             QStringLiteral("Animation")},
            {QStringLiteral("Ute"), QStringLiteral("10.09.2024"), QStringLiteral("00:07"), QString()},
            {QStringLiteral("Ölfaß"), QStringLiteral("11.09.2024"), QStringLiteral("123:59"),
             QStringLiteral("Cartoons")},
        };
        // Each save reuses StatistData, so "Ute" keeps remnants of the long name and a zero motive
        // length hides "Animation".
        for (const QStringList &values : saved) {
            Fill(StatistData, values[0], values[1], values[2], values[3]);
            AppendStatistRec(FFile, StatistData);
        }

        const QByteArray file = ReadAll(FFile);
        QCOMPARE(file.size(), 50 * saved.size());
        QList<QStringList> plain;
        for (qsizetype rec = 0; rec < file.size(); rec += 50) {
            QStringList values;
            // The documented layout: the offset and byte capacity of each field. Each field is
            // read as a length byte followed by that many bytes.
            static constexpr std::pair<int, int> Fields[] = {{0, 20}, {21, 10}, {32, 6}, {39, 10}};
            for (const auto &[offset, capacity] : Fields) {
                const int len = quint8(file[rec + offset]);
                // A saved length never exceeds its field's capacity.
                QVERIFY(len <= capacity);
                values << QString::fromUtf8(file.mid(rec + offset + 1, len));
            }
            plain << values;
        }
        QList<QStringList> expected = saved;
        // Only the long name differs from what was saved: it is cut to 19 bytes, before its third
        // umlaut. "Ölfaß" fits in 7 bytes and "123:59" in 6.
        expected[0][0] = QStringLiteral("Jörg Müllers-Schw");
        QCOMPARE(plain, expected);

        QList<QStringList> listed;
        // The game's own reader must give the same four texts per record as the plain reader.
        ReadStatistFile(FFile, [&](const TStatistRec &row) {
            listed << QStringList{StatistText(row, Field::Name), StatistText(row, Field::Date),
                                  StatistText(row, Field::Time), StatistText(row, Field::Motive)};
        });
        QCOMPARE(listed, expected);
    }
};

// The child of otherBusErrorsStillEndTheProgram: lists LIST, then waits for the SIGBUS its parent
// sends ("sent") or reads a page that is cut off the file OTHER under its own mapping. Exits 0 only
// if it got through.
int BusChild(const char *list, const char *what)
{
    // Loading the list sets up the model's mapping, and the guard for it, before any SIGBUS can
    // come.
    TStatistModel model;
    model.Load(QFile::decodeName(list));
    if (std::strcmp(what, "sent") == 0) {
        // Waits for the parent's SIGBUS; a handler that swallowed it would let pause() return.
        if (::write(STDOUT_FILENO, "r", 1) != 1)
            return 3;
        pause();
        // Reached only if the signal was swallowed; the parent counts exit 0 as a failure.
        return 0;
    }
    // O_RDWR because the ftruncate below needs the file open for writing.
    const int fd = ::open(what, O_RDWR);
    if (fd < 0)
        return 3;
    // volatile makes the compiler really perform the read of bytes[2 * 4096] below.
    auto *bytes = static_cast<volatile const char *>(mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0));
    // After ftruncate to zero, all three mapped pages lie past the end of the file.
    if (bytes == MAP_FAILED || ftruncate(fd, 0) != 0)
        return 3;
    // Reading the third page, which is now beyond the file's end, raises SIGBUS in this child. The
    // byte itself is never used.
    const char lost = bytes[2 * 4096];
    (void)lost;
    // Reached only if the SIGBUS did not end the child.
    return 0;
}

int main(int argc, char **argv)
{
    // The child branch is checked before QCoreApplication and QTest are set up, so the child runs
    // with none of the test framework's setup.
    if (argc == 4 && std::strcmp(argv[1], BusChildArg) == 0)
        return BusChild(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestStatistFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statistfile.moc"
