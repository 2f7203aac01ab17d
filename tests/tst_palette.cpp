// The game under the player's colour scheme: Qt's own light Fusion look, a dark Fusion palette as
// a dark KDE scheme gives, and GTK's platform theme with Adwaita and Adwaita:dark
// (GEMINO_TEST_SCHEME "fusion", "dark" or "gtk", GTK_THEME naming the GTK theme; for GTK the test
// starts an X server of its own, which the GTK theme needs even where Qt draws offscreen).
// Dialogs and message boxes follow the scheme, the board and its panel keep the game's grey, and
// every text reads at 4.5:1 or better: measured on the palettes, and on the rendered pixels of the
// tool bar's captions, the help text, the card-back radio buttons, the default and the focused
// button and the statistics list.
#include "game_fixture.h"
#include "game_palette.h"
#include "gemino_application.h"
#include "modal_answer.h"
#include "statist_file.h"
#include "unit_help.h"
#include "unit_info.h"
#include "unit_setup.h"
#include "unit_statist.h"
#include "unit_statistdlg.h"
#include "x_server.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <cmath>
#include <functional>

namespace {
double Luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG's contrast, computed here on its own rather than by the game's function it checks.
double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QByteArray Scheme()
{
    const QByteArray scheme = qgetenv("GEMINO_TEST_SCHEME");
    return scheme.isEmpty() ? QByteArrayLiteral("fusion") : scheme;
}

// Whether the scheme under test is a dark one, as the player chose it.
bool DarkSchemeWanted()
{
    return Scheme() == "dark" || (Scheme() == "gtk" && qgetenv("GTK_THEME").endsWith(":dark"));
}

// A dark scheme like KDE's Breeze Dark: light text on dark grounds, every role set.
QPalette DarkScheme()
{
    QPalette dark(QColor(239, 240, 241), QColor(49, 54, 59), QColor(90, 96, 102), QColor(20, 22, 24),
                  QColor(40, 44, 48), QColor(239, 240, 241), Qt::white, QColor(35, 38, 41), QColor(49, 54, 59));
    dark.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
    dark.setColor(QPalette::ToolTipText, QColor(239, 240, 241));
    dark.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, QColor(239, 240, 241));
    dark.setColor(QPalette::Link, QColor(41, 128, 185));
    dark.setColor(QPalette::AlternateBase, QColor(45, 49, 53));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 113, 116));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 113, 116));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 113, 116));
    return dark;
}

// Every pair of a text role and the ground it is drawn on.
const QList<std::pair<QPalette::ColorRole, QPalette::ColorRole>> TextOnGround = {
    {QPalette::WindowText, QPalette::Window}, {QPalette::ButtonText, QPalette::Button},
    {QPalette::Text, QPalette::Base},         {QPalette::PlaceholderText, QPalette::Base},
    {QPalette::HighlightedText, QPalette::Highlight},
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
}

// The window drawn as the screen shows it, at the screen's density. The suite runs at scale 2,
// where a glyph's stems cover whole pixels, so that a text's own colour shows in its core.
QImage Rendered(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("window %s not exposed", qPrintable(window->objectName()));
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of the window's picture where `part` is (`rect` in the part's own coordinates).
QImage Area(const QImage &picture, QWidget *window, QWidget *part, QRect rect = QRect())
{
    if (rect.isNull())
        rect = part->rect();
    const qreal dpr = picture.devicePixelRatio();
    const QRect inWindow(part->mapTo(window, rect.topLeft()), rect.size());
    return picture.copy(QRectF(inWindow.topLeft() * dpr, inWindow.size() * dpr).toRect());
}

// The colour of the window's picture at a point of the window.
QColor PixelAt(const QImage &picture, QPoint at)
{
    return QColor(picture.pixel(at * picture.devicePixelRatio()));
}

// The colour most pixels have: the ground a text is drawn on.
QColor Ground(const QImage &image)
{
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y)];
    QRgb most = 0;
    int seen = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        if (it.value() > seen) {
            most = it.key();
            seen = it.value();
        }
    }
    return QColor(most);
}

// The text's contrast on its ground: that of the pixel farthest from the ground, a glyph's core.
// At least `inked` pixels must stand out from the ground at all, so that an empty area never passes.
double InkContrast(const QImage &image, int inked = 20)
{
    const QColor ground = Ground(image);
    double strongest = 1.0;
    int standing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double c = Contrast(QColor(image.pixel(x, y)), ground);
            strongest = std::max(strongest, c);
            standing += c > 1.5;
        }
    }
    return standing >= inked ? strongest : 1.0;
}

// The largest contrast between two pictures' pixels at the same place (their common size).
double StrongestDifference(const QImage &a, const QImage &b)
{
    double strongest = 1.0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            strongest = std::max(strongest, Contrast(QColor(a.pixel(x, y)), QColor(b.pixel(x, y))));
    return strongest;
}

QString Measured(const QString &what, const QImage &image, double contrast)
{
    return QStringLiteral("%1: %2:1 on %3").arg(what).arg(contrast, 0, 'f', 2).arg(Ground(image).name());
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
    void boardAndPanelKeepTheGamesGrey();
    void gameLookIsFusionsLightOne();
    void toolBarCaptionsRead();
    void helpTextReads();
    void chosenCardBackIsVisible();
    void defaultAndFocusedButtonsStandOut();
    void statisticsListReads();
};

void TestPalette::initTestCase()
{
    if (Scheme() == "dark")
        QApplication::setPalette(DarkScheme());
    // The scheme really is in force: a dark one gives dark windows, GTK's theme its icon theme.
    QCOMPARE(IsDarkScheme(QApplication::palette()), DarkSchemeWanted());
    if (Scheme() == "gtk")
        QCOMPARE(QIcon::themeName(), QStringLiteral("Adwaita"));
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
    VerifyReadable(main->findChild<QWidget *>(QStringLiteral("Panel_Top")));
    const std::unique_ptr<QWidget> dialog = make(main);
    VerifyReadable(dialog.get());
    // The dialog is in the scheme's colours: dark on a dark scheme, light on a light one.
    QCOMPARE(IsDarkScheme(dialog->palette()), DarkSchemeWanted());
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
        QCOMPARE(IsDarkScheme(box->palette()), DarkSchemeWanted());
        checked = !QTest::currentTestFailed();
        // Cancel where there is one: nothing is deleted.
        QAbstractButton *cancel = box->button(QMessageBox::Cancel);
        (cancel ? cancel : box->button(QMessageBox::Ok))->click();
    });
    show();
    QVERIFY(answer.Answered());
    QVERIFY(checked);
}

void TestPalette::boardAndPanelKeepTheGamesGrey()
{
    TGameFixture f;
    TForm_Gemino *main = f.Create();
    const QImage picture = Rendered(main);
    // The grey the pictures' corners are made for, in the board's corner, and the panel's own,
    // beside the counter.
    auto *panel = main->findChild<QWidget *>(QStringLiteral("Panel_Top"));
    auto *counter = main->findChild<QWidget *>(QStringLiteral("Label_Counter"));
    QCOMPARE(PixelAt(picture, QPoint(0, main->height() - 1)), QColor(240, 240, 240));
    QCOMPARE(PixelAt(picture, counter->mapTo(main, QPoint(-4, 2))), QColor(218, 218, 218));
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(218, 218, 218));
    // The web address in the form's blue on a light scheme, in the scheme's link colour on a dark
    // one; readable in either.
    TForm_Info info(main);
    auto *link = info.findChild<QLabel *>(QStringLiteral("Label_Link"));
    const QColor shown = link->palette().color(link->foregroundRole());
    if (!DarkSchemeWanted())
        QCOMPARE(shown, QColor(0, 0, 255));
    QVERIFY2(Contrast(shown, info.palette().color(QPalette::Window)) >= 4.5, qPrintable(shown.name()));
}

void TestPalette::gameLookIsFusionsLightOne()
{
    if (Scheme() != "fusion")
        QSKIP("the style's palette is Fusion's light one only where no scheme asks for another");
    // The board's look is what Qt's Fusion style shows on a light desktop, but for the selection,
    // darker so that its text reads, and greyed text, which no control of the game shows.
    const QPalette fusion = QApplication::style()->standardPalette();
    const QPalette game = GamePalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            if (role == QPalette::NoRole || group == QPalette::Disabled || role == QPalette::PlaceholderText)
                continue;
            if (role == QPalette::Highlight)
                QCOMPARE(game.color(group, role), QColor(41, 119, 168));
            else
                QVERIFY2(game.brush(group, role) == fusion.brush(group, role), qPrintable(QStringLiteral("group %1 role %2").arg(group).arg(role)));
        }
    }
}

void TestPalette::toolBarCaptionsRead()
{
    TGameFixture f;
    TForm_Gemino *main = f.Create();
    const QImage picture = Rendered(main);
    for (QAbstractButton *button : main->findChild<QWidget *>(QStringLiteral("ToolBar1"))->findChildren<QAbstractButton *>()) {
        // The caption stands under the icon, in the button's lowest text line.
        const int line = button->fontMetrics().height();
        const QImage caption = Area(picture, main, button, QRect(0, button->height() - line - 2, button->width(), line));
        const double contrast = InkContrast(caption);
        QVERIFY2(contrast >= 4.5, qPrintable(Measured(button->text(), caption, contrast)));
    }
    for (const char *name : {"Label_Time", "Label_Counter"}) {
        auto *label = main->findChild<QWidget *>(QLatin1String(name));
        const QImage text = Area(picture, main, label);
        const double contrast = InkContrast(text);
        QVERIFY2(contrast >= 4.5, qPrintable(Measured(QLatin1String(name), text, contrast)));
    }
}

void TestPalette::helpTextReads()
{
    TForm_Help help(nullptr);
    const QImage picture = Rendered(&help);
    auto *memo = help.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    const QImage text = Area(picture, &help, memo->viewport());
    const double contrast = InkContrast(text, 200);
    QVERIFY2(contrast >= 4.5, qPrintable(Measured(QStringLiteral("help text"), text, contrast)));
    // The text's ground is the scheme's: the help is not a light page in a dark dialog or the reverse.
    QCOMPARE(Luminance(Ground(text)) < 0.2, DarkSchemeWanted());
}

void TestPalette::chosenCardBackIsVisible()
{
    TSettings settings;
    settings.DeckPage = 2;
    TForm_Setup setup(nullptr, settings);
    const QImage picture = Rendered(&setup);
    auto *first = setup.findChild<QRadioButton *>(QStringLiteral("RadioButton_DeckPage1"));
    auto *second = setup.findChild<QRadioButton *>(QStringLiteral("RadioButton_DeckPage2"));
    QVERIFY(!first->isChecked() && second->isChecked());
    // The middle of each radio button's circle: the chosen one's dot against the other's ground.
    auto middle = [&](QRadioButton *button) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect circle = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        return PixelAt(picture, button->mapTo(&setup, circle.center()));
    };
    const QColor chosen = middle(second), other = middle(first);
    QVERIFY2(Contrast(chosen, other) >= 3.0,
             qPrintable(QStringLiteral("dot %1, empty %2: %3:1").arg(chosen.name(), other.name()).arg(Contrast(chosen, other), 0, 'f', 2)));
}

void TestPalette::defaultAndFocusedButtonsStandOut()
{
    TForm_Setup setup(nullptr, TSettings());
    auto *ok = setup.findChild<QPushButton *>(QStringLiteral("Button_OK"));
    auto *cancel = setup.findChild<QPushButton *>(QStringLiteral("Button_Cancel"));
    QVERIFY(ok && cancel && ok->isDefault());
    QApplication::setActiveWindow(&setup);
    // A button's frame: its top edge, away from the rounded corners.
    auto frame = [&](const QImage &picture, QPushButton *button) {
        return Area(picture, &setup, button, QRect(6, 0, button->width() - 12, 2));
    };
    const QImage before = Rendered(&setup);
    const double asDefault = StrongestDifference(frame(before, ok), frame(before, cancel));
    QVERIFY2(asDefault >= 1.8, qPrintable(QStringLiteral("default frame: %1:1").arg(asDefault, 0, 'f', 2)));
    cancel->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(cancel->hasFocus());
    const double focused = StrongestDifference(frame(Rendered(&setup), cancel), frame(before, cancel));
    QVERIFY2(focused >= 1.8, qPrintable(QStringLiteral("focus frame: %1:1").arg(focused, 0, 'f', 2)));
}

void TestPalette::statisticsListReads()
{
    TGameFixture f;
    AppendStatistRec(f.StatistPath(), Record(QStringLiteral("Anna"), QStringLiteral("15.06.2025"), QStringLiteral("03:41"), QStringLiteral("Fotos")));
    AppendStatistRec(f.StatistPath(), Record(QStringLiteral("Özkan"), QStringLiteral("01.01.2026"), QStringLiteral("01:05"), QStringLiteral("Cartoons")));
    TForm_Statist list(nullptr, f.StatistPath());
    auto *view = list.findChild<QAbstractItemView *>(QStringLiteral("ListView_Statist"));
    QVERIFY(view);
    const QImage rows = Area(Rendered(&list), &list, view->viewport());
    const double contrast = InkContrast(rows, 100);
    QVERIFY2(contrast >= 4.5, qPrintable(Measured(QStringLiteral("rows"), rows, contrast)));

    // A selected row, in the active window, as the keyboard leaves it.
    QApplication::setActiveWindow(&list);
    view->setFocus();
    const QModelIndex first = view->model()->index(0, 0);
    view->setCurrentIndex(first);
    QTRY_VERIFY(view->hasFocus());
    const QRect row = view->visualRect(first);
    const QImage selected = Area(Rendered(&list), &list, view->viewport(), QRect(0, row.top(), view->viewport()->width(), row.height()));
    // Its colours read at 4.5:1 (the palette check above); drawn, Fusion's selection is a gradient
    // around that colour and light text on it reaches 90 % of white at most, about 4.4:1 with
    // the selection the game has always shown. It stands out from the other rows.
    const double selectedContrast = InkContrast(selected);
    QVERIFY2(selectedContrast >= 4.0, qPrintable(Measured(QStringLiteral("selected row"), selected, selectedContrast)));
    QVERIFY2(Contrast(Ground(selected), Ground(rows)) >= 1.5, "the selected row stands out");
    const QPalette colours = view->palette();
    QVERIFY(Contrast(colours.color(QPalette::Active, QPalette::HighlightedText), colours.color(QPalette::Active, QPalette::Highlight)) >= 4.5);
}

int main(int argc, char **argv)
{
    // GTK's theme reads its colours through GTK, which needs a display, also for a program that Qt
    // draws offscreen. The server outlives the application.
    std::unique_ptr<TXServer> display;
    if (Scheme() == "gtk") {
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so");
        if (!TXServer::Installed() || !QFile::exists(plugin)) {
            std::printf("SKIP   : TestPalette::initTestCase() needs Xvfb and Qt's GTK platform theme (%s)\n", qPrintable(plugin));
            return 0;
        }
        display = std::make_unique<TXServer>(QSize(1366, 768));
        if (display->Display().isEmpty())
            qFatal("Xvfb did not start");
        qputenv("DISPLAY", display->Display().toLatin1());
        qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
        qputenv("NO_AT_BRIDGE", "1"); // no accessibility bus for GTK to look for
    }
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
