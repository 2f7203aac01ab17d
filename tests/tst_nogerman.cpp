// The game where Qt's German catalogue is not installed (the package only recommends
// qt6-translations-l10n): it starts, Qt's own buttons and menus are English, and the game says
// so once in its log. The qt.conf built into this test points Qt's translations at a folder that
// does not exist; everything else of Qt stays where it is installed.
#include "gemino_application.h"

#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {
QStringList &GeminoMessages()
{
    static QStringList messages;
    return messages;
}

QtMessageHandler NextHandler = nullptr;

// Keeps what the game's log category says and passes every message on.
void Record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "gemino") == 0)
        GeminoMessages() << message;
    if (NextHandler)
        NextHandler(type, context, message);
}
} // namespace

class TestNoGerman : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingCatalogueSaidOnceAndQtTextsStayEnglish();
};

void TestNoGerman::initTestCase()
{
    QVERIFY2(!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")),
             "the test's qt.conf did not take effect");
}

void TestNoGerman::missingCatalogueSaidOnceAndQtTextsStayEnglish()
{
    // The start said it, once, naming what is missing and what the player sees instead.
    QCOMPARE(GeminoMessages().size(), 1);
    const QString said = GeminoMessages().first();
    QVERIFY2(said.contains(QStringLiteral("qtbase_de.qm")) && said.contains(QStringLiteral("English"))
                 && said.contains(QStringLiteral("qt6-translations-l10n")),
             qPrintable(said));

    // Qt's own texts in English, and no more words about it while windows come and go.
    NextHandler = qInstallMessageHandler(Record);
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancel"));
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Hinweis"), QStringLiteral("Text"), QMessageBox::Abort);
    QCOMPARE(message.button(QMessageBox::Abort)->text().remove(QLatin1Char('&')), QStringLiteral("Abort"));
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QVERIFY(!menu->actions().isEmpty());
    QCOMPARE(menu->actions().first()->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0),
             QStringLiteral("Undo"));
    qInstallMessageHandler(NextHandler);
    QCOMPARE(GeminoMessages().size(), 1);
}

int main(int argc, char **argv)
{
    NextHandler = qInstallMessageHandler(Record);
    TApplication app(argc, argv); // the game's own start-up step
    qInstallMessageHandler(NextHandler);
    TestNoGerman test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nogerman.moc"
