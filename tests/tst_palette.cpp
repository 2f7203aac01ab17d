// The game keeps its own light look under a dark desktop scheme: every window and message box,
// made after a dark palette has become the application's, draws all its text at a contrast of
// at least 4.5:1 against its background, in the colours its forms give.
#include "game_fixture.h"
#include "game_palette.h"
#include "gemino_application.h"
#include "modal_answer.h"
#include "unit_help.h"
#include "unit_info.h"
#include "unit_setup.h"
#include "unit_statist.h"
#include "unit_statistdlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <cmath>
#include <functional>

namespace {
double Luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark scheme like the desktop's "darker" ones: light text on dark grounds, every role set.
QPalette DarkScheme()
{
    QPalette dark(QColor(220, 220, 220), QColor(60, 60, 60), QColor(90, 90, 90), QColor(20, 20, 20),
                  QColor(40, 40, 40), QColor(230, 230, 230), Qt::white, QColor(35, 35, 35), QColor(50, 50, 50));
    dark.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    dark.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    dark.setColor(QPalette::Highlight, QColor(40, 80, 120));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    return dark;
}

// Every pair of a text role and the ground it is drawn on.
const QList<std::pair<QPalette::ColorRole, QPalette::ColorRole>> TextOnGround = {
    {QPalette::WindowText, QPalette::Window}, {QPalette::ButtonText, QPalette::Button},
    {QPalette::Text, QPalette::Base},         {QPalette::PlaceholderText, QPalette::Base},
    {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::ToolTipText, QPalette::ToolTipBase},
    {QPalette::Text, QPalette::AlternateBase},
};

// Every widget of the window, the window too: its text roles against their grounds, and its own
// foreground against its own background, as it paints them.
void VerifyReadable(QWidget *window)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        w->ensurePolished();
        const QPalette p = w->palette();
        const QString name = window->objectName() + QLatin1Char('/') + w->objectName();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const auto &[text, ground] : TextOnGround) {
                if (group == QPalette::Disabled && text == QPalette::PlaceholderText)
                    continue;
                const double contrast = Contrast(p.color(group, text), p.color(group, ground));
                QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: role %2 on %3, group %4: %5:1")
                    .arg(name).arg(text).arg(ground).arg(group).arg(contrast, 0, 'f', 2)));
            }
        }
        const double own = Contrast(p.color(w->foregroundRole()), p.color(w->backgroundRole()));
        QVERIFY2(own >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(name).arg(own, 0, 'f', 2)));
    }
    // The light look itself.
    QVERIFY2(Luminance(window->palette().color(QPalette::Window)) > 0.8, qPrintable(window->objectName()));
}
} // namespace

class TestPalette : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyWindowIsReadable_data();
    void everyWindowIsReadable();
    void messageBoxesAreReadable_data();
    void messageBoxesAreReadable();
    void panelAndLinkKeepTheirFormColours();
};

void TestPalette::initTestCase()
{
    QApplication::setPalette(DarkScheme());
    QVERIFY(Luminance(QApplication::palette().color(QPalette::Window)) < 0.1);
}

void TestPalette::everyWindowIsReadable_data()
{
    QTest::addColumn<std::function<std::unique_ptr<QWidget>(QWidget *)>>("make");
    QTest::newRow("setup") << std::function([](QWidget *o) -> std::unique_ptr<QWidget> { return std::make_unique<TForm_Setup>(o, TSettings()); });
    QTest::newRow("statistics") << std::function([](QWidget *o) -> std::unique_ptr<QWidget> { return std::make_unique<TForm_Statist>(o, QString()); });
    QTest::newRow("result") << std::function([](QWidget *o) -> std::unique_ptr<QWidget> { return std::make_unique<TForm_StatistDLG>(o, TStatistRec{}, QString(), QString()); });
    QTest::newRow("info") << std::function([](QWidget *o) -> std::unique_ptr<QWidget> { return std::make_unique<TForm_Info>(o); });
    QTest::newRow("help") << std::function([](QWidget *o) -> std::unique_ptr<QWidget> { return std::make_unique<TForm_Help>(o); });
}

void TestPalette::everyWindowIsReadable()
{
    QFETCH(std::function<std::unique_ptr<QWidget>(QWidget *)>, make);
    TGameFixture f;
    TForm_Gemino *main = f.Create();
    VerifyReadable(main);
    const std::unique_ptr<QWidget> dialog = make(main);
    VerifyReadable(dialog.get());
}

void TestPalette::messageBoxesAreReadable_data()
{
    QTest::addColumn<std::function<void()>>("show");
    QTest::newRow("error box") << std::function<void()>([] { TApplication::ShowException(QStringLiteral("Stream write error")); });
    QTest::newRow("delete question") << std::function<void()>([] {
        TGameFixture f;
        TForm_Statist list(f.Create(), f.StatistPath());
        list.findChild<QAbstractButton *>(QStringLiteral("Button_Clear"))->click();
    });
}

void TestPalette::messageBoxesAreReadable()
{
    QFETCH(std::function<void()>, show);
    bool checked = false;
    TModalAnswer answer([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        VerifyReadable(box);
        checked = !QTest::currentTestFailed();
        // Cancel where there is one: nothing is deleted.
        QAbstractButton *cancel = box->button(QMessageBox::Cancel);
        (cancel ? cancel : box->button(QMessageBox::Ok))->click();
    });
    show();
    QVERIFY(answer.Answered());
    QVERIFY(checked);
}

void TestPalette::panelAndLinkKeepTheirFormColours()
{
    TGameFixture f;
    TForm_Gemino *main = f.Create();
    // The grey the pictures' corners are made for, and the panel's own.
    QCOMPARE(main->palette().color(QPalette::Window), QColor(240, 240, 240));
    QCOMPARE(main->findChild<QWidget *>("Panel_Top")->palette().color(QPalette::Window), QColor(218, 218, 218));
    TForm_Info info(main);
    QCOMPARE(info.findChild<QLabel *>("Label_Link")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

int main(int argc, char **argv)
{
    int result;
    {
        TApplication app(argc, argv);
        TestPalette test;
        result = QTest::qExec(&test, argc, argv);
    }
    AwaitEndingThreads();
    return result;
}

#include "tst_palette.moc"
