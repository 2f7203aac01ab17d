// Tests of the INI accessor: lookup and conversion rules, the normalised rewrite, the exact
// bytes of a fresh settings file, file errors made real (a file size limit, FIFOs, sockets and
// devices, an oversized file), hostile file contents; and where the game finds its files.
#include "app_paths.h"
#include "gemino_error.h"
#include "ini_file.h"
#include "real_faults.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// These are the exact bytes of a first save with the default values. Every line ends in CR LF, one
// blank line separates the sections, and Player is empty.
const QByteArray FreshFile = "[SETUP]\r\nPicSet=0\r\nDeckPage=1\r\nSoundOn=1\r\n\r\n[STATE]\r\nPlayer=\r\n";

// Bytes of a literal that may hold NUL bytes.
template <qsizetype N>
QByteArray Bytes(const char (&text)[N])
{
    // N - 1 drops the literal's terminating NUL but keeps any NUL bytes inside it, where a
    // C-string constructor would stop.
    return QByteArray(text, N - 1);
}

// The message the accessor raises, or an empty string when it raises nothing.
template <typename F>
QString RaisedMessage(F action)
{
    // Only EGeminoError is caught; any other exception passes through to the test.
    try {
        action();
    } catch (const EGeminoError &error) {
        return error.Message();
    }
    return QString();
}

// The four writes that the settings save makes, in its order.
void WriteSettings(TIniFile &ini, qint32 picSet, qint32 deckPage, bool soundOn, const QString &player)
{
    // The order of these writes matters. Keys missing from a section are appended in write order,
    // as saveChangesOnlyOwnedValues shows with DeckPage appended before SoundOn.
    ini.WriteInteger("SETUP", "PicSet", picSet);
    ini.WriteInteger("SETUP", "DeckPage", deckPage);
    ini.WriteBool("SETUP", "SoundOn", soundOn);
    ini.WriteString("STATE", "Player", player);
}

} // namespace

// Registers TSpecialNode as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(TSpecialNode)

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Each init call replaces the directory. Destroying the previous QTemporaryDir removes it
    // together with its contents.
    std::unique_ptr<QTemporaryDir> FDir;
    QString Path(const QString &name = "geminogame.ini") const { return FDir->filePath(name); }
    // Puts the text in a file and opens an accessor on it.
    TIniFile Open(const QByteArray &text)
    {
        // The accessor reads its file when it is constructed, which is why the constructor is
        // where open errors are raised.
        WriteAll(Path(), text);
        return TIniFile(Path());
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
    }

    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<qint32>("expected");
        // 7 is the default that any value other than a plain decimal in qint32 range yields. One
        // leading sign, leading zeros and surrounding spaces or tabs are accepted. 2147483648
        // gives 7 rather than wrapping around.
        const qint32 def = 7;
        QTest::newRow("plain") << QByteArray("PicSet=3") << 3;
        QTest::newRow("negative") << QByteArray("PicSet=-1") << -1;
        QTest::newRow("plus sign") << QByteArray("PicSet=+5") << 5;
        QTest::newRow("leading zeros") << QByteArray("PicSet=007") << 7;
        QTest::newRow("spaces around") << QByteArray("  PicSet  =  42 \t") << 42;
        QTest::newRow("max") << QByteArray("PicSet=2147483647") << 2147483647;
        QTest::newRow("min") << QByteArray("PicSet=-2147483648") << qint32(-2147483647 - 1);
        QTest::newRow("above max") << QByteArray("PicSet=2147483648") << def;
        QTest::newRow("below min") << QByteArray("PicSet=-2147483649") << def;
        QTest::newRow("far above max") << QByteArray("PicSet=99999999999999999999") << def;
        QTest::newRow("empty") << QByteArray("PicSet=") << def;
        QTest::newRow("sign only") << QByteArray("PicSet=-") << def;
        QTest::newRow("two signs") << QByteArray("PicSet=--1") << def;
        QTest::newRow("letters") << QByteArray("PicSet=abc") << def;
        QTest::newRow("trailing letters") << QByteArray("PicSet=5x") << def;
        QTest::newRow("inner space") << QByteArray("PicSet=1 2") << def;
        QTest::newRow("space after sign") << QByteArray("PicSet=- 1") << def;
        QTest::newRow("fraction") << QByteArray("PicSet=1.5") << def;
        QTest::newRow("hex with $") << QByteArray("PicSet=$1F") << def;
        QTest::newRow("hex with 0x") << QByteArray("PicSet=0x1F") << def;
        QTest::newRow("missing key") << QByteArray("DeckPage=2") << def;
    }
    void readInteger()
    {
        QFETCH(QByteArray, line);
        QFETCH(qint32, expected);
        // A single-entry SETUP section holds the row's line; the "missing key" row puts DeckPage
        // there instead.
        const TIniFile ini = Open("[SETUP]\r\n" + line + "\r\n");
        QCOMPARE(ini.ReadInteger("SETUP", "PicSet", 7), expected);
    }

    void readBool_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("givesDefault");
        QTest::addColumn<bool>("expected");
        // Only a missing or blank value yields the default. Any other value is parsed: "1" and
        // "10" read true, while "0", "01", "true" and "yes" read false.
        QTest::newRow("missing key") << QByteArray("PicSet=1") << true << false;
        QTest::newRow("empty") << QByteArray("SoundOn=") << true << false;
        QTest::newRow("blank") << QByteArray("SoundOn=  \t") << true << false;
        QTest::newRow("0") << QByteArray("SoundOn=0") << false << false;
        QTest::newRow("1") << QByteArray("SoundOn=1") << false << true;
        QTest::newRow("10") << QByteArray("SoundOn=10") << false << true;
        QTest::newRow("01") << QByteArray("SoundOn=01") << false << false;
        QTest::newRow("true") << QByteArray("SoundOn=true") << false << false;
        QTest::newRow("yes") << QByteArray("SoundOn=yes") << false << false;
        QTest::newRow("spaces around") << QByteArray("SoundOn = 1 ") << false << true;
    }
    void readBool()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, givesDefault);
        QFETCH(bool, expected);
        const TIniFile ini = Open("[SETUP]\r\n" + line + "\r\n");
        // Reading with both defaults tells a returned default apart from a parsed value that
        // happens to equal it.
        for (bool def : {false, true})
            QCOMPARE(ini.ReadBool("SETUP", "SoundOn", def), givesDefault ? def : expected);
    }

    // Which entry a lookup of STATE/Player finds; "DEF" where none matches.
    void lookupRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CR LF") << QByteArray("[STATE]\r\nPlayer=Anna\r\n") << "Anna";
        QTest::newRow("LF") << QByteArray("[STATE]\nPlayer=Anna\n") << "Anna";
        // A lone CR splits lines too, so Bob under section X cannot leak into STATE.
        QTest::newRow("lone CR") << QByteArray("[X]\rPlayer=Bob\r[STATE]\rPlayer=Anna") << "Anna";
        QTest::newRow("no final line end") << QByteArray("[STATE]\r\nPlayer=Anna") << "Anna";
        QTest::newRow("lower case") << QByteArray("[state]\nplayer=Anna\n") << "Anna";
        QTest::newRow("upper case") << QByteArray("[STATE]\nPLAYER=Anna\n") << "Anna";
        QTest::newRow("spaces around name") << QByteArray("[STATE]\n  Player =   Anna Berg \t\n") << "Anna Berg";
        // Values are kept raw: quotes stay and only the first = splits the line.
        QTest::newRow("quotes kept") << QByteArray("[STATE]\nPlayer=\"Anna\"\n") << "\"Anna\"";
        QTest::newRow("split at first =") << QByteArray("[STATE]\nPlayer=a=b\n") << "a=b";
        // An empty value is still a match, so the first Player wins and Bob is never used.
        QTest::newRow("empty value") << QByteArray("[STATE]\nPlayer=\nPlayer=Bob\n") << "";
        QTest::newRow("UTF-8") << QByteArray("[STATE]\nPlayer=J\xC3\xBCrgen\n") << "J\u00FCrgen";
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[STATE]\r\nPlayer=Anna\r\n") << "Anna";
        QTest::newRow("NUL and control bytes stripped")
            << Bytes("\0\0[STATE]\0\r\n\x01Player\x1F=\tAnna\0\r\n") << "Anna";
        QTest::newRow("first key wins") << QByteArray("[STATE]\nPlayer=Anna\nPlayer=Bob\n") << "Anna";
        // Only the first section named STATE is searched. Player in the second STATE section is
        // never found, so the lookup gives DEF.
        QTest::newRow("first section wins") << QByteArray("[STATE]\nX=1\n[STATE]\nPlayer=Anna\n") << "DEF";
        QTest::newRow("unknown sections skipped")
            << QByteArray("[A]\nPlayer=Bob\n[STATE]\n;c\nPlayer=Anna\n") << "Anna";
        QTest::newRow("entry before first header dropped") << QByteArray("Player=Anna\n[STATE]\n") << "DEF";
        QTest::newRow("comment is no entry") << QByteArray("[STATE]\n;Player=Anna\n") << "DEF";
        QTest::newRow("line without = never matches") << QByteArray("[STATE]\nPlayer\n") << "DEF";
        // Only the text between the brackets is the name, and it is not trimmed; " STATE " does
        // not match STATE.
        QTest::newRow("brackets not trimmed inside") << QByteArray("[ STATE ]\nPlayer=Anna\n") << "DEF";
        QTest::newRow("missing section") << QByteArray("[SETUP]\nPlayer=Anna\n") << "DEF";
    }
    void lookupRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QCOMPARE(Open(text).ReadString("STATE", "Player", "DEF"), expected);
    }

    void emptyNamesAndBlocksNeverMatch()
    {
        // Lines before the first header, the empty section name "[]", the empty key "=x" and a
        // line without = all fail to match, even when looked up with the same empty or odd names.
        const TIniFile ini = Open(";head\nPlayer=Anna\n[]\n=x\nline without equals\n");
        QCOMPARE(ini.ReadString(";head", "Player", "DEF"), QString("DEF"));
        QCOMPARE(ini.ReadString("", "", "DEF"), QString("DEF"));
        QCOMPARE(ini.ReadString("", "line without equals", "DEF"), QString("DEF"));
    }

    // The rewrite after one write of SETUP/PicSet = 9: what is kept, changed and normalised.
    void rewrite_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        // An empty file gains the new section, with CR LF line ends.
        QTest::newRow("empty file") << QByteArray() << QByteArray("[SETUP]\r\nPicSet=9\r\n");
        QTest::newRow("lower case spelling kept")
            << QByteArray("[setup]\npicset=1\n") << QByteArray("[setup]\r\npicset=9\r\n");
        QTest::newRow("first of two keys changed")
            << QByteArray("[SETUP]\nPicSet=1\nPicSet=2\n") << QByteArray("[SETUP]\r\nPicSet=9\r\nPicSet=2\r\n");
        QTest::newRow("first of two sections changed")
            << QByteArray("[SETUP]\nA=1\n[setup]\nPicSet=1\n")
            << QByteArray("[SETUP]\r\nA=1\r\nPicSet=9\r\n\r\n[setup]\r\nPicSet=1\r\n");
        QTest::newRow("unknown sections, keys and comments survive in order")
            << QByteArray("[A]\n  x = 1 \n; note \n\n\n[SETUP]\nDeckPage = 2\n;tail\n[B]\ny\n")
            << QByteArray("[A]\r\nx=1\r\n; note\r\n\r\n[SETUP]\r\nDeckPage=2\r\n;tail\r\nPicSet=9\r\n\r\n"
                          "[B]\r\n=y\r\n");
        QTest::newRow("section appended at the end")
            << QByteArray("[A]\nx=1") << QByteArray("[A]\r\nx=1\r\n\r\n[SETUP]\r\nPicSet=9\r\n");
        QTest::newRow("entries before first header dropped")
            << QByteArray("stray=1\n[SETUP]\n") << QByteArray("[SETUP]\r\nPicSet=9\r\n");
        QTest::newRow("comment block before first header kept")
            << QByteArray("; head \nstray = 1\nloose\n;two\n[SETUP]\nPicSet=1")
            << QByteArray("; head\r\nstray=1\r\n=loose\r\n;two\r\n[SETUP]\r\nPicSet=9\r\n");
        QTest::newRow("comment block alone")
            << QByteArray(";only\n") << QByteArray(";only\r\n[SETUP]\r\nPicSet=9\r\n");
        QTest::newRow("empty section name kept, never matched")
            << QByteArray("[]\nPicSet=1\n") << QByteArray("[]\r\nPicSet=1\r\n\r\n[SETUP]\r\nPicSet=9\r\n");
        QTest::newRow("BOM kept")
            << QByteArray("\xEF\xBB\xBF[SETUP]\nPicSet=1\n") << QByteArray("\xEF\xBB\xBF[SETUP]\r\nPicSet=9\r\n");
        QTest::newRow("only a BOM")
            << QByteArray("\xEF\xBB\xBF") << QByteArray("\xEF\xBB\xBF[SETUP]\r\nPicSet=9\r\n");
        QTest::newRow("BOM not at the start is a stray entry")
            << QByteArray(" \xEF\xBB\xBF[A]\n") << QByteArray("[SETUP]\r\nPicSet=9\r\n");
        QTest::newRow("lone CR") << QByteArray("[SETUP]\rPicSet=1\rX=2") << QByteArray("[SETUP]\r\nPicSet=9\r\nX=2\r\n");
    }
    void rewrite()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        TIniFile ini = Open(text);
        ini.WriteInteger("SETUP", "PicSet", 9);
        // Serialized gives the bytes that UpdateFile writes, as the save tests below confirm
        // against the file on disk.
        QCOMPARE(ini.Serialized(), expected);
        // The normalised text reads back as itself.
        QCOMPARE(Open(expected).Serialized(), expected);
    }

    void lineBreaksInWrittenTextBecomeSpaces()
    {
        TIniFile ini(Path());
        // Each CR and each LF becomes one space, so "\r\n" gives two spaces. The written value
        // stays on one line and cannot start a new section.
        ini.WriteString("STATE", "Player", "Anna\r\n[SETUP]\nPicSet=3\rX");
        QCOMPARE(ini.Serialized(), QByteArray("[STATE]\r\nPlayer=Anna  [SETUP] PicSet=3 X\r\n"));
    }

    void freshFileHasExactBytes_data()
    {
        QTest::addColumn<qint32>("picSet");
        QTest::addColumn<qint32>("deckPage");
        QTest::addColumn<bool>("soundOn");
        QTest::addColumn<QString>("player");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("defaults") << 0 << 1 << true << QString() << FreshFile;
        // Negative values, the qint32 minimum, false written as 0, and UTF-8 text with quotes are
        // all stored as they are.
        QTest::newRow("other values")
            << -1 << -2147483647 - 1 << false << QString("J\u00FCrgen \"Groß\"")
            << QByteArray("[SETUP]\r\nPicSet=-1\r\nDeckPage=-2147483648\r\nSoundOn=0\r\n\r\n"
                          "[STATE]\r\nPlayer=J\xC3\xBCrgen \"Gro\xC3\x9F\"\r\n");
    }
    void freshFileHasExactBytes()
    {
        QFETCH(qint32, picSet);
        QFETCH(qint32, deckPage);
        QFETCH(bool, soundOn);
        QFETCH(QString, player);
        QFETCH(QByteArray, expected);
        const QString path = Path("a/b/Gemino Game/geminogame.ini"); // the directory is missing
        TIniFile ini(path);
        WriteSettings(ini, picSet, deckPage, soundOn, player);
        // UpdateFile also creates the missing directories a/b/Gemino Game.
        ini.UpdateFile();
        QCOMPARE(ReadAll(path), expected);

        const TIniFile reread(path);
        // Each read uses a default different from the written value, so a match proves the value
        // was read from the file.
        QCOMPARE(reread.ReadInteger("SETUP", "PicSet", 42), picSet);
        QCOMPARE(reread.ReadInteger("SETUP", "DeckPage", 42), deckPage);
        QCOMPARE(reread.ReadBool("SETUP", "SoundOn", !soundOn), soundOn);
        QCOMPARE(reread.ReadString("STATE", "Player", "DEF"), player);
    }

    void saveChangesOnlyOwnedValues()
    {
        // The leading comment, the lower-case names and the unknown key Extra must survive the
        // save. Only the four written values may change.
        TIniFile ini = Open("; my settings\r\n[setup]\r\npicset=2\r\nExtra=x\r\n\r\n[STATE]\r\nPlayer=Anna\r\n");
        WriteSettings(ini, 3, 2, false, "Bob");
        ini.UpdateFile();
        // picset is changed in place with its own spelling. DeckPage and SoundOn, missing before,
        // follow Extra in write order, and Player is replaced.
        QCOMPARE(ReadAll(Path()),
                 QByteArray("; my settings\r\n[setup]\r\npicset=3\r\nExtra=x\r\nDeckPage=2\r\nSoundOn=0\r\n\r\n"
                            "[STATE]\r\nPlayer=Bob\r\n"));
    }

    void missingFileReadsDefaultsAndCreatesNothing()
    {
        const QString dir = Path("Gemino Game");
        // Reading a missing file gives every default and an empty serialization, and creates
        // neither the file nor its directory.
        const TIniFile ini(dir + "/geminogame.ini");
        QCOMPARE(ini.ReadInteger("SETUP", "PicSet", 0), 0);
        QCOMPARE(ini.ReadInteger("SETUP", "DeckPage", 1), 1);
        QCOMPARE(ini.ReadBool("SETUP", "SoundOn", true), true);
        QCOMPARE(ini.ReadString("STATE", "Player", ""), QString());
        QCOMPARE(ini.Serialized(), QByteArray());
        QVERIFY(!QFileInfo::exists(dir));
    }

    void unreadableFileRaisesUnableToOpen_data()
    {
        QTest::addColumn<bool>("isDirectory");
        QTest::newRow("no read permission") << false;
        QTest::newRow("a directory in its place") << true;
    }
    void unreadableFileRaisesUnableToOpen()
    {
        QFETCH(bool, isDirectory);
        const QString path = Path();
        if (isDirectory) {
            QVERIFY(QDir().mkdir(path));
        } else {
            // Permission bits do not stop root from reading, so this row cannot fail as intended
            // and is skipped.
            if (geteuid() == 0)
                QSKIP("root reads files without read permission");
            WriteAll(path, "[SETUP]\r\nPicSet=2\r\n");
            // An empty permission set removes read access for everyone.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        }
        // The constructor itself raises, and the message quotes the full path.
        QCOMPARE(RaisedMessage([&] { TIniFile ini(path); }), QString("Unable to open file \"%1\"").arg(path));
    }

    void directoryBlockedByFileRaisesCouldNotCreateDirectory()
    {
        // A regular file named blocker stands where a parent directory of the settings file is
        // needed.
        WriteAll(Path("blocker"), "x");
        const QString dir = Path("blocker/Gemino Game");
        TIniFile ini(dir + "/geminogame.ini");
        WriteSettings(ini, 0, 1, true, "");
        QCOMPARE(RaisedMessage([&] { ini.UpdateFile(); }), QString("Could not create directory \"%1\"").arg(dir));
        // The failed save must leave the blocking file's contents untouched.
        QCOMPARE(ReadAll(Path("blocker")), QByteArray("x"));
    }

    // The disk fills up during the save: nothing at all fits, or the new file only in part. A
    // small file is the case a buffered write misses: its one write only fails at the flush.
    void failedWriteRaisesStreamWriteErrorAndKeepsOldFile_data()
    {
        QTest::addColumn<qint64>("limit");
        // noteSize adds a long value so the new file is about 16 KiB. The small rows cover a file
        // whose single write only fails when it is flushed.
        QTest::addColumn<int>("noteSize");
        QTest::newRow("small file, no byte fits") << qint64(0) << 0;
        QTest::newRow("small file, ten bytes fit") << qint64(10) << 0;
        QTest::newRow("16 KiB file, no byte fits") << qint64(0) << 16 * 1024;
        QTest::newRow("16 KiB file, half fits") << qint64(8 * 1024) << 16 * 1024;
    }
    void failedWriteRaisesStreamWriteErrorAndKeepsOldFile()
    {
        QFETCH(qint64, limit);
        QFETCH(int, noteSize);
        const QByteArray old = "[SETUP]\r\nPicSet=2\r\n";
        TIniFile ini = Open(old);
        WriteSettings(ini, 3, 2, false, "Anna");
        if (noteSize > 0)
            ini.WriteString("Notes", "Long", QString(noteSize, QLatin1Char('n')));
        // The save runs under a file size limit of limit bytes and must report "Stream write
        // error".
        QCOMPARE(RaisedUnderFileSizeLimit(limit, [&] { ini.UpdateFile(); }), QString("Stream write error"));
        QCOMPARE(ReadAll(Path()), old);
        // The old file is unchanged and no other file, hidden or not, is left in the directory.
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"geminogame.ini"});
        // The same save without the limit goes through.
        ini.UpdateFile();
        QCOMPARE(ReadAll(Path()), ini.Serialized());
    }

    // Something other than a regular file, directly or through a link, is neither waited on nor
    // read nor replaced: a blocking open of a FIFO would never return.
    void specialFileIsNeitherReadNorReplaced_data()
    {
        QTest::addColumn<TSpecialNode>("kind");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("FIFO") << TSpecialNode::Fifo << false;
        QTest::newRow("link to a FIFO") << TSpecialNode::Fifo << true;
        QTest::newRow("socket") << TSpecialNode::Socket << false;
        QTest::newRow("character device") << TSpecialNode::CharDevice << false;
        QTest::newRow("link to a character device") << TSpecialNode::CharDevice << true;
    }
    void specialFileIsNeitherReadNorReplaced()
    {
        QFETCH(TSpecialNode, kind);
        QFETCH(bool, throughLink);
        const QString path = Path();
        // The settings are written while no file exists, so the accessor has data to save.
        TIniFile ini(path); // read while no file was there
        WriteSettings(ini, 3, 2, false, "Anna");
        const QString node = throughLink ? Path("node") : path;
        // Creating the node can fail; device nodes in particular need root, so the row is then
        // skipped.
        if (!MakeSpecialNode(kind, node))
            QSKIP("only root makes device nodes");
        if (throughLink)
            QVERIFY(QFile::link(node, path));
        // The node's type is recorded so that the checks below can show it was not replaced.
        const mode_t type = NodeType(node);

        // Opening must raise at once, without blocking on the FIFO, and the save must raise
        // "Unable to create file".
        QCOMPARE(RaisedMessage([&] { TIniFile reader(path); }), QString("Unable to open file \"%1\"").arg(path));
        QCOMPARE(RaisedMessage([&] { ini.UpdateFile(); }), QString("Unable to create file \"%1\"").arg(path));
        QCOMPARE(NodeType(node), type);
        // When reached through a link, the path is still the symbolic link after the failed save.
        QCOMPARE(NodeType(path), throughLink ? mode_t(S_IFLNK) : type);
    }

    void linkToRegularFileKeepsLinkAndUpdatesTarget()
    {
        WriteAll(Path("real.ini"), "[SETUP]\r\nPicSet=2\r\n");
        QVERIFY(QFile::link(Path("real.ini"), Path()));
        TIniFile ini(Path());
        QCOMPARE(ini.ReadInteger("SETUP", "PicSet", 0), 2);
        WriteSettings(ini, 3, 2, false, "Anna");
        ini.UpdateFile();
        // The save keeps the path as a link and writes the new bytes into the link's target.
        QCOMPARE(NodeType(Path()), mode_t(S_IFLNK));
        QCOMPARE(ReadAll(Path("real.ini")), ini.Serialized());
    }

    // A real settings file is under 1 KB; one past 1 MiB is not read (a sparse 64 GiB file
    // would otherwise be read whole) and so is left for the player to look at.
    void oversizedFileIsNotRead_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("readable");
        QTest::newRow("1 MiB") << qint64(1024 * 1024) << true;
        // 1 MiB is 1048576 bytes and is still read; 1048577 bytes is refused.
        QTest::newRow("1 MiB and a byte") << qint64(1024 * 1024 + 1) << false;
        // 64 shifted left by 30 is 68719476736 bytes. resize makes this file without writing its
        // data.
        QTest::newRow("64 GiB, sparse") << (qint64(64) << 30) << false;
    }
    void oversizedFileIsNotRead()
    {
        QFETCH(qint64, size);
        QFETCH(bool, readable);
        // resize pads the file with zero bytes. The final ';' puts that padding on a comment line
        // after PicSet=2, so the entry stays readable.
        WriteAll(Path(), "[SETUP]\r\nPicSet=2\r\n;");
        QVERIFY(QFile::resize(Path(), size));
        const QString message = RaisedMessage([&] {
            const TIniFile ini(Path());
            // The read check runs only when the constructor does not raise, which is the readable
            // row.
            QCOMPARE(ini.ReadInteger("SETUP", "PicSet", 0), 2);
        });
        QCOMPARE(message, readable ? QString() : QString("Unable to open file \"%1\"").arg(Path()));
        // The file keeps its size, so a refused file is neither truncated nor rewritten.
        QCOMPARE(QFileInfo(Path()).size(), size);
    }

    // A name the game did not write (another tool, another encoding) comes back byte for byte.
    void bytesThatAreNotUtf8SurviveASave_data()
    {
        QTest::addColumn<QByteArray>("player");
        QTest::newRow("Latin-1 umlaut") << QByteArray("J\xF6rg");
        QTest::newRow("cut UTF-8 character") << QByteArray("J\xC3");
        QTest::newRow("UTF-8 and stray bytes") << QByteArray("J\xC3\xB6rg \x80\xFF\xFE");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xB2\x80");
    }
    void bytesThatAreNotUtf8SurviveASave()
    {
        QFETCH(QByteArray, player);
        const QByteArray stored = "[STATE]\r\nPlayer=" + player + "\r\n";
        TIniFile ini = Open(stored);
        // Bytes that are not valid UTF-8 still give a non-empty name.
        const QString name = ini.ReadString("STATE", "Player", "");
        QVERIFY(!name.isEmpty());
        TIniFile fresh(Path("other.ini"));
        fresh.WriteString("STATE", "Player", name);
        fresh.UpdateFile();
        // Writing that name into a new file reproduces the stored bytes exactly, so the
        // undecodable bytes survive the round trip through the QString.
        QCOMPARE(ReadAll(Path("other.ini")), stored);
    }

    void relativeConfigHomeIsIgnored()
    {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const QString app = QCoreApplication::applicationName() + '/';
        qputenv("XDG_CONFIG_HOME", "relative/config");
        const QString withRelative = GetAppConfigDir();
        qputenv("XDG_CONFIG_HOME", FDir->path().toUtf8());
        const QString withAbsolute = GetAppConfigDir();
        // The variable is restored before any comparison, so a failing check cannot leave the
        // environment changed for later tests.
        qputenv("XDG_CONFIG_HOME", saved);
        // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification requires,
        // and ~/.config is used instead. An absolute one is used as given.
        QCOMPARE(withRelative, QDir::homePath() + "/.config/" + app);
        QCOMPARE(withAbsolute, FDir->path() + '/' + app);
    }

    // The cue files come from beside the executable when any of them lies there (a build tree,
    // an install under a user prefix), else from the data folder of a system install; never some
    // from each place.
    void cueDirIsBesideTheExecutableElseTheDataFolder_data()
    {
        QTest::addColumn<QStringList>("beside");
        QTest::addColumn<bool>("fromBeside");
        QTest::newRow("all three") << QStringList{"down.wav", "set.wav", "final.wav"} << true;
        // Any one of the three cue names beside the executable is enough for all cues to be taken
        // from there.
        QTest::newRow("only final.wav") << QStringList{"final.wav"} << true;
        QTest::newRow("none") << QStringList{} << false;
        // Files with other names, including another .wav, do not count.
        QTest::newRow("other files only") << QStringList{"geminogame", "click.wav"} << false;
    }
    void cueDirIsBesideTheExecutableElseTheDataFolder()
    {
        QFETCH(QStringList, beside);
        QFETCH(bool, fromBeside);
        const QString exeDir = Path("bin") + '/';
        QVERIFY(QDir().mkpath(exeDir));
        for (const QString &name : beside)
            WriteAll(exeDir + name, "RIFF");
        // The data folder can be passed in, and the result always ends in '/'.
        QCOMPARE(CueDir(exeDir, Path("data")), fromBeside ? exeDir : Path("data") + '/');
        // The data folder built into the game.
        QCOMPARE(CueDir(exeDir), fromBeside ? exeDir : QStringLiteral(GEMINO_CUE_DATA_DIR "/"));
    }

    // Unusable contents read as defaults, and a save after them gives a readable file.
    void hostileContents_data()
    {
        QTest::addColumn<QByteArray>("text");
        QByteArray garbage(64 * 1024, Qt::Uninitialized);
        quint32 state = 12345;
        for (char &c : garbage) {
            // A linear congruential step with the fixed seed 12345 gives the same 64 KiB on every
            // run. Taking the top byte of each state fills one garbage byte.
            state = state * 1103515245u + 12345u;
            c = char(state >> 24);
        }
        QTest::newRow("garbage bytes") << garbage;
        QTest::newRow("NUL bytes only") << QByteArray(4096, '\0');
        // NUL bytes are stripped, so PicSet reads as "12". The checks below still expect the
        // default 0.
        QTest::newRow("NUL inside values") << Bytes("[SETUP]\nPicSet=1\0002\nDeckPage=\0\nSoundOn=\0\n");
        QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF");
        // Just under the size limit of a settings file.
        QTest::newRow("1 MB line without breaks") << QByteArray(1000 * 1000, 'x');
        // 1000000 bytes stays below the 1048576-byte limit, so this text is read and parsed rather
        // than refused.
        QTest::newRow("1 MB number") << "[SETUP]\r\nPicSet=" + QByteArray(1000 * 1000, '9');
        QTest::newRow("1 MB section name") << "[" + QByteArray(1000 * 1000, 'S') + "]\r\nPicSet=5";
        // Only the first SETUP section is searched. Its blank SoundOn gives the default, and the
        // 50000 later sections with empty keys are never consulted.
        QTest::newRow("many empty sections") << QByteArray("[SETUP]\n=\n").repeated(50000).prepend("[A]\n[SETUP]\nSoundOn=\n");
        QTest::newRow("brackets and separators") << QByteArray("[\n]\n=\n[\n;\n[SETUP\nSETUP]\n[SETUP]]\n==\n");
    }
    void hostileContents()
    {
        QFETCH(QByteArray, text);
        TIniFile ini = Open(text);
        // Each of these contents must read as every default.
        QCOMPARE(ini.ReadInteger("SETUP", "PicSet", 0), 0);
        QCOMPARE(ini.ReadInteger("SETUP", "DeckPage", 1), 1);
        QCOMPARE(ini.ReadBool("SETUP", "SoundOn", true), true);
        QCOMPARE(ini.ReadString("STATE", "Player", ""), QString());

        WriteSettings(ini, 2, 2, false, "Anna");
        // After the save, the file must read back the written values, and its bytes must equal the
        // accessor's serialization.
        ini.UpdateFile();
        const TIniFile reread(Path());
        QCOMPARE(reread.ReadInteger("SETUP", "PicSet", 0), 2);
        QCOMPARE(reread.ReadInteger("SETUP", "DeckPage", 1), 2);
        QCOMPARE(reread.ReadBool("SETUP", "SoundOn", true), false);
        QCOMPARE(reread.ReadString("STATE", "Player", ""), QString("Anna"));
        QCOMPARE(reread.Serialized(), ReadAll(Path()));
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, whose applicationName GetAppConfigDir's test
// relies on.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
