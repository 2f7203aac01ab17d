// The dialogs' layouts: at the designed font every control stands where its form puts it, a
// caption that needs more room (another font, a longer translation) grows its dialog instead of
// being cut, and the message boxes leave room for their title and draw sharp icons.
#include "gemino_application.h"
#include "message_box.h"
#include "modal_answer.h"
#include "test_support.h"
#include "unit_help.h"
#include "unit_info.h"
#include "unit_setup.h"
#include "unit_statist.h"
#include "unit_statistdlg.h"
#include "widget_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidget>

#include <memory>

namespace {

// What the dialogs are opened with: no statistics file (an empty list), a finished game's record.
QString StatistFile;
TStatistRec StatistData{};

std::unique_ptr<QDialog> MakeDialog(const QString &name)
{
    if (name == QLatin1String("setup"))
        return std::make_unique<TForm_Setup>(nullptr, TSettings());
    if (name == QLatin1String("result"))
        return std::make_unique<TForm_StatistDLG>(nullptr, StatistData, QString(), StatistFile);
    if (name == QLatin1String("list"))
        return std::make_unique<TForm_Statist>(nullptr, StatistFile);
    if (name == QLatin1String("info"))
        return std::make_unique<TForm_Info>(nullptr);
    return std::make_unique<TForm_Help>(nullptr);
}

// How a control's rectangle follows from its row of the table.
enum class TFit {
    Exact,     // the table's rectangle
    ToText,    // the table's place; its size, or its text's where that needs more
    Stretched, // the help's text: as tall as its text needs, the rest of the table's
    Below,     // below the help's text: moved down as far as the text grew
};

// The help's client area in the table; the help's text with its paragraph on the keys makes it taller.
constexpr int HelpDesignHeight = 255;

// Every caption of the dialogs twice over, as a translation into a wordier language would be.
class TLongerCaptions : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (!QByteArrayView(context).startsWith("TForm_"))
            return QString();
        const QString text = QString::fromUtf8(sourceText);
        return text + (text.contains(QLatin1Char('\n')) ? QLatin1Char('\n') : QLatin1Char(' ')) + text;
    }
    bool isEmpty() const override { return false; }
};

// The controls a player sees: none of Qt's own parts, no containers.
QList<QWidget *> Controls(QDialog *dlg)
{
    QList<QWidget *> controls;
    for (QWidget *w : dlg->findChildren<QWidget *>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isHidden()
            || w->objectName() == QLatin1String("ButtonBox") || w->objectName() == QLatin1String("Panel1"))
            continue;
        controls << w;
    }
    return controls;
}

// Where a control's caption is cut, the reason; empty when it shows whole.
QString CutCaption(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->wordWrap())
            return label->height() < label->heightForWidth(label->width())
                ? QStringLiteral("wrapped text cut: %1 high, needs %2").arg(label->height()).arg(label->heightForWidth(label->width()))
                : QString();
        return label->width() < label->sizeHint().width() || label->height() < label->fontMetrics().height()
            ? QStringLiteral("label cut") : QString();
    }
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        // The style's least width for any push button is no need of the caption's: the caption
        // needs its own width inside the button's frame.
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return button->width() < button->fontMetrics().horizontalAdvance(button->text()) + 2 * frame
            ? QStringLiteral("button caption cut") : QString();
    }
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w))
        return w->width() < w->sizeHint().width() ? QStringLiteral("caption cut") : QString();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->verticalScrollBar()->maximum() > 0 ? QStringLiteral("text needs scrolling") : QString();
    return QString();
}

} // namespace

class TestDialogLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void controlsStandWhereTheFormsPutThem_data();
    void controlsStandWhereTheFormsPutThem();
    void captionsAreWholeAndControlsApart_data();
    void captionsAreWholeAndControlsApart();
    void messageBoxHasRoomForItsTitleAndASharpIcon_data();
    void messageBoxHasRoomForItsTitleAndASharpIcon();

private:
    QTemporaryDir FDir;
};

void TestDialogLayout::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY(LoadQtGerman());
}

void TestDialogLayout::init()
{
    StatistFile = FDir.filePath(QStringLiteral("statistic.dat")); // no file: an empty list
    StatistData = TStatistRec{};
    StoreStatistText(StatistData, TStatistField::Time, QStringLiteral("03:41"));
}

void TestDialogLayout::controlsStandWhereTheFormsPutThem_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control"); // empty: the dialog's client area
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<TFit>("fit");

    const auto row = [](const char *dialog, const char *control, QRect rect, TFit fit = TFit::Exact) {
        QTest::addRow("%s %s", dialog, *control ? control : "client area") << dialog << control << rect << fit;
    };
    row("setup", "", QRect(0, 0, 409, 313));
    row("setup", "Label1", QRect(24, 32, 41, 16), TFit::ToText);
    row("setup", "ComboBox_PicSet", QRect(72, 27, 102, 24));
    row("setup", "Image_PicSet", QRect(24, 64, 150, 120));
    row("setup", "Label2", QRect(240, 32, 59, 16), TFit::ToText);
    row("setup", "RadioButton_DeckPage1", QRect(240, 80, 72, 20), TFit::ToText);
    row("setup", "RadioButton_DeckPage2", QRect(240, 152, 60, 20), TFit::ToText);
    row("setup", "Image_DeckPage1", QRect(336, 64, 50, 50));
    row("setup", "Image_DeckPage2", QRect(336, 134, 50, 50));
    row("setup", "CheckBox_SoundOn", QRect(24, 216, 116, 20), TFit::ToText);
    row("setup", "Button_OK", QRect(200, 264, 91, 25));
    row("setup", "Button_Cancel", QRect(295, 264, 91, 25));

    row("result", "", QRect(0, 0, 249, 209));
    row("result", "Label_Time", QRect(32, 24, 120, 18), TFit::ToText);
    row("result", "Label_Name", QRect(32, 70, 38, 16), TFit::ToText);
    row("result", "Edit_Name", QRect(32, 88, 187, 24));
    row("result", "Button_Save", QRect(32, 152, 91, 25));
    row("result", "Button_Cancel", QRect(128, 152, 91, 25));

    row("list", "", QRect(0, 0, 465, 361));
    row("list", "ListView_Statist", QRect(16, 16, 432, 288));
    row("list", "Button_Clear", QRect(16, 316, 123, 25));
    row("list", "Button_OK", QRect(373, 316, 75, 25));

    // The labels of the info dialog take the size of their text.
    row("info", "", QRect(0, 0, 353, 321));
    row("info", "Image1", QRect(24, 24, 48, 48));
    row("info", "Label1", QRect(88, 24, 0, 0), TFit::ToText);
    row("info", "Label2", QRect(88, 54, 0, 0), TFit::ToText);
    row("info", "Label5", QRect(88, 80, 0, 0), TFit::ToText);
    row("info", "Label3", QRect(92, 112, 0, 0), TFit::ToText);
    row("info", "Label_Link", QRect(92, 136, 0, 0), TFit::ToText);
    row("info", "Label4", QRect(24, 168, 305, 96));
    row("info", "Button1", QRect(254, 272, 75, 25));

    row("help", "Memo1", QRect(0, 0, 434, 215), TFit::Stretched);
    row("help", "Panel1", QRect(0, 215, 434, 40), TFit::Below);
    row("help", "Button1", QRect(192, 219, 75, 25), TFit::Below);
}

void TestDialogLayout::controlsStandWhereTheFormsPutThem()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(QRect, rect);
    QFETCH(TFit, fit);
    const std::unique_ptr<QDialog> dlg = MakeDialog(dialog);
    // The forms are drawn for this font; without it the places below mean nothing.
    QCOMPARE(QFontInfo(dlg->font()).family(), QStringLiteral("Noto Sans"));
    if (control.isEmpty()) {
        QCOMPARE(dlg->size(), rect.size());
        QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
        return;
    }
    auto *w = Child<QWidget>(dlg.get(), qPrintable(control));
    const int grown = dlg->height() - HelpDesignHeight;
    QRect expected = rect;
    switch (fit) {
    case TFit::Exact:
        break;
    case TFit::ToText:
        expected.setSize(rect.size().expandedTo(w->sizeHint()));
        break;
    case TFit::Stretched:
        QVERIFY(grown >= 0);
        expected.setHeight(rect.height() + grown);
        break;
    case TFit::Below:
        expected.translate(0, grown);
        break;
    }
    QCOMPARE(RectIn(dlg.get(), w), expected);
}

void TestDialogLayout::captionsAreWholeAndControlsApart_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("longer");
    for (const char *dialog : {"setup", "result", "list", "info", "help"}) {
        QTest::addRow("%s", dialog) << dialog << false;
        QTest::addRow("%s, captions twice as long", dialog) << dialog << true;
    }
}

void TestDialogLayout::captionsAreWholeAndControlsApart()
{
    QFETCH(QString, dialog);
    QFETCH(bool, longer);
    TLongerCaptions translation;
    if (longer)
        QCoreApplication::installTranslator(&translation);
    const std::unique_ptr<QDialog> dlg = MakeDialog(dialog);
    QCoreApplication::removeTranslator(&translation);
    const QSize designed = MakeDialog(dialog)->size();
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));

    // A run with another font names it, so that it cannot pass on the designed one unnoticed.
    if (const QByteArray font = qgetenv("GEMINO_TEST_FONT"); !font.isEmpty())
        QCOMPARE(QFontInfo(dlg->font()).family(), QString::fromUtf8(font));
    QCOMPARE(dlg->windowTitle().count(QLatin1Char(' ')) > 0, longer); // the translation is shown
    // A dialog grows for its captions; it never shrinks below its designed size.
    QVERIFY(dlg->width() >= designed.width() && dlg->height() >= designed.height());
    QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
    const QList<QWidget *> controls = Controls(dlg.get());
    QVERIFY(controls.size() >= 2);
    for (QWidget *w : controls) {
        const QByteArray name = w->objectName().toUtf8();
        QVERIFY2(CutCaption(w).isEmpty(), qPrintable(name + ": " + CutCaption(w).toUtf8()));
        QVERIFY2(dlg->rect().contains(RectIn(dlg.get(), w)), name);
        for (QWidget *other : controls) {
            // The empty list's note lies inside the list.
            if (other != w && !w->isAncestorOf(other) && !other->isAncestorOf(w))
                QVERIFY2(!RectIn(dlg.get(), w).intersects(RectIn(dlg.get(), other)),
                         qPrintable(name + " overlaps " + other->objectName().toUtf8()));
        }
    }
}

void TestDialogLayout::messageBoxHasRoomForItsTitleAndASharpIcon_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::newRow("no name given") << int(QMessageBox::NoIcon) << QStringLiteral("Gemino Game");
    QTest::newRow("clear the list") << int(QMessageBox::Warning) << QStringLiteral("Hinweis");
    QTest::newRow("clearing failed") << int(QMessageBox::Critical) << QStringLiteral("Fehler");
}

void TestDialogLayout::messageBoxHasRoomForItsTitleAndASharpIcon()
{
    QFETCH(int, icon);
    QFETCH(QString, title);
    QWidget owner;
    int width = 0;
    QFont font;
    QPixmap shown;
    TModalAnswer answer([&](QWidget *box) {
        width = box->width();
        font = box->font();
        shown = qobject_cast<QMessageBox *>(box)->iconPixmap();
        box->close();
    });
    ShowMessageBox(&owner, QMessageBox::Icon(icon), title, QStringLiteral("Ja."), QMessageBox::Ok);
    QVERIFY(answer.Answered());

    // The title in bold, beside a window icon and three title-bar buttons of about 24 pixels.
    font.setBold(true);
    QVERIFY2(width >= QFontMetrics(font).horizontalAdvance(title) + 4 * 24, qPrintable(QString::number(width)));

    if (icon == QMessageBox::NoIcon)
        return;
    // The icon has a pixel for every pixel of the screen, at the size the style gives it.
    const qreal dpr = owner.devicePixelRatio();
    QCOMPARE(shown.devicePixelRatio(), dpr);
    QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(32, 32));
    if (dpr == 1.0) {
        // At density 1 it is the style's own, as it has always been.
        const auto standard = icon == QMessageBox::Warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical;
        QCOMPARE(shown.toImage(), owner.style()->standardIcon(standard).pixmap(QSize(32, 32), 1.0).toImage());
    }
}

GEMINO_TEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
