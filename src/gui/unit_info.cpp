#include "unit_info.h"

#include "ui_unit_info.h"

#include "dialog_frame.h"
#include "form_description.h"
#include "game_palette.h"
#include "gemino_application.h"
#include "card_button.h"
#include "gemino_product.h"

#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {
// The emblem is drawn with its bottom-left pixel's colour as the transparent one.
QImage TransparentEmblem(const QString &path)
{
    QImage emblem(path);
    if (emblem.isNull())
        return emblem;
    emblem = emblem.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = emblem.pixel(0, emblem.height() - 1);
    const QImage keyed = emblem.createMaskFromColor(key, Qt::MaskInColor); // 1 where the key is
    for (int y = 0; y < emblem.height(); ++y) {
        for (int x = 0; x < emblem.width(); ++x) {
            if (keyed.pixelIndex(x, y))
                emblem.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return emblem;
}

// Screen readers meet the web address as a link, not as plain text.
QAccessibleInterface *LinkAccessible(const QString &, QObject *object)
{
    if (object->objectName() != QLatin1String("Label_Link") || !qobject_cast<TForm_Info *>(object->parent()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Link);
}

bool IsLinkKey(const QKeyEvent *key)
{
    return !key->isAutoRepeat()
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}
} // namespace

TForm_Info::TForm_Info(QWidget *owner)
    : QDialog(owner), ui(std::make_unique<Ui::TForm_Info>())
{
    ui->setupUi(this);
    ApplyFormDescription(this);
    // On a dark scheme the form's blue would not read: the link takes the desktop's link colour.
    if (IsDarkScheme(palette()))
        ui->Label_Link->setForegroundRole(QPalette::Link);
    ui->ButtonBox->addButton(ui->Button1, QDialogButtonBox::RejectRole);
    // The button row takes "OK" out of the form's tab order; it is first again, and has the focus.
    setTabOrder(ui->Button1, ui->Label_Link);
    ui->Button1->setFocus();
    ui->Image1->Picture()->Assign(TransparentEmblem(QStringLiteral(":/gemino/emblem.bmp")), [] {
        static const QImage detailed = TransparentEmblem(QStringLiteral(":/gemino/emblem@2x.bmp"));
        return detailed;
    });
    // The version as the dialog has always shown it, major and minor: "Version 1.3" for 1.3.0.
    ui->Label5->setText(tr("Version %1").arg(QStringLiteral(GEMINO_VERSION).section(QLatin1Char('.'), 0, 1)));
    ui->Label3->setText(QStringLiteral(GEMINO_MAKER_NOTICE));
    ui->Label_Link->setText(HomePage().toString());
    // The disclaimer is as tall as its text needs, wrapped at its width; never lower than its form.
    QLabel *disclaimer = ui->Label4;
    disclaimer->setMinimumHeight(std::max(disclaimer->minimumHeight(), disclaimer->heightForWidth(disclaimer->minimumWidth())));

    connect(ui->Button1, &QPushButton::clicked, this, Handler(this, &TForm_Info::Button1Click));
    ui->Label_Link->installEventFilter(this);
    static const bool linkRole = (QAccessible::installFactory(LinkAccessible), true);
    Q_UNUSED(linkRole);
    ui->Label_Link->setAccessibleName(ui->Label_Link->text());
    ui->Label_Link->setAccessibleDescription(tr("Öffnet die Webseite im Browser"));
    SetDialogFrame(this);
}

TForm_Info::~TForm_Info() = default;

QUrl TForm_Info::HomePage()
{
    return QUrl(QStringLiteral(GEMINO_HOMEPAGE));
}

void TForm_Info::SetUrlOpener(std::function<void(const QUrl &)> opener)
{
    FOpenURL = std::move(opener);
}

bool TForm_Info::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->Label_Link)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        Label_LinkMouseEnter();
        break;
    case QEvent::Leave:
        Label_LinkMouseLeave();
        break;
    case QEvent::MouseButtonPress:
        FLinkPressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::FocusIn:
        // Reached by Tab: underlined as under the pointer, so the keyboard player sees it.
        Label_LinkMouseEnter();
        break;
    case QEvent::FocusOut:
        if (!ui->Label_Link->underMouse())
            Label_LinkMouseLeave();
        break;
    case QEvent::KeyPress:
        if (!IsLinkKey(static_cast<QKeyEvent *>(event)))
            break;
        Label_LinkClick();
        return true;
    case QEvent::MouseButtonRelease: {
        // A click is a press and a release of the left button, both on the label.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = FLinkPressed && mouse->button() == Qt::LeftButton
            && ui->Label_Link->rect().contains(mouse->position().toPoint());
        FLinkPressed = false;
        if (click)
            Label_LinkClick();
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_Info::Button1Click()
{
    reject();
}

void TForm_Info::Label_LinkClick()
{
    FOpenURL(HomePage());
}

void TForm_Info::Label_LinkMouseEnter()
{
    QFont font = ui->Label_Link->font();
    font.setUnderline(true);
    ui->Label_Link->setFont(font);
}

void TForm_Info::Label_LinkMouseLeave()
{
    QFont font = ui->Label_Link->font();
    font.setUnderline(false);
    ui->Label_Link->setFont(font);
}
