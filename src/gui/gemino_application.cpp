#include "gemino_application.h"

#include "gemino_error.h"
#include "gemino_product.h"
#include "message_box.h"

#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
// Done before anything of Qt runs. Standard input, output and error that a launcher closed are
// opened on /dev/null, so that no file or connection the game opens later takes their numbers and
// receives what is written to standard error. A write beyond a file size limit (SIGXFSZ) or into a
// pipe nobody reads (SIGPIPE, standard error of a closed terminal or launcher) fails with an error
// that the game reports or drops, instead of ending the game without a word.
int &PrepareProcess(int &argc)
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            ::close(opened);
        }
    }
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    return argc;
}
} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(PrepareProcess(argc), argv)
{
    SetupApplication(*this);
}

void SetupApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("Gemino Game"));
    app.setApplicationVersion(QStringLiteral(GEMINO_VERSION));
    app.setDesktopFileName(QStringLiteral(GEMINO_DESKTOP_ID));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/gemino/appicon_%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    // Set before any window exists, so every window, dialog and message box starts from it.
    QApplication::setPalette(GamePalette());
    QToolTip::setPalette(GamePalette());
}

namespace {
QPalette MakeGamePalette()
{
    // The look the game has always had on a light desktop: the Fusion style's own palette, with
    // every role fixed so that none comes from the desktop's scheme. Only what read below 4.5:1
    // there is darker: the selection and greyed text.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette light = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto cg = static_cast<QPalette::ColorGroup>(group);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto cr = static_cast<QPalette::ColorRole>(role);
            if (cr != QPalette::NoRole)
                palette.setBrush(cg, cr, light.brush(cg, cr));
        }
    }
    palette.setColor(QPalette::All, QPalette::Highlight, QColor(41, 119, 168));
    palette.setColor(QPalette::All, QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::All, QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(QPalette::All, QPalette::ToolTipText, Qt::black);
    const QColor grey(90, 90, 90); // 4.5:1 on the top panel's darker grey too
    palette.setColor(QPalette::All, QPalette::PlaceholderText, grey);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, grey);
    return palette;
}
} // namespace

QPalette GamePalette()
{
    static const QPalette palette = MakeGamePalette();
    return palette;
}

namespace {
// `base` with every role that `own` sets itself taken from `own`.
QPalette OwnRolesOver(const QPalette &own, QPalette base)
{
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto cg = static_cast<QPalette::ColorGroup>(group);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto cr = static_cast<QPalette::ColorRole>(role);
            if (own.isBrushSet(cg, cr))
                base.setBrush(cg, cr, own.brush(cg, cr));
        }
    }
    return base;
}
} // namespace

void UseGamePalette(QWidget *window)
{
    // The roles the form sets stay; the game's palette fills in all the others. A control with
    // colours of its own had its other roles from the desktop's scheme when the form was built:
    // they come from its parent now (parents come before their children in the list).
    window->setPalette(OwnRolesOver(window->palette(), GamePalette()));
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->testAttribute(Qt::WA_SetPalette) && control->parentWidget())
            control->setPalette(OwnRolesOver(control->palette(), control->parentWidget()->palette()));
    }
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return true;
    }
}

QString TApplication::ErrorBoxText(const QString &message)
{
    QString text = message;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QStringLiteral("\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
}

void TApplication::ShowException(const QString &message)
{
    if (ShowMessageBox(QApplication::activeWindow(), QMessageBox::Critical, QStringLiteral("Gemino Game"),
                       ErrorBoxText(message), QMessageBox::Ok | QMessageBox::Abort, QMessageBox::Ok,
                       QStringLiteral("ErrorBox"))
        == QMessageBox::Abort)
        std::_Exit(1); // at once: nothing more of the program runs
}

void TApplication::HandleException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EGeminoError &e) {
        ShowException(e.Message());
    } catch (const std::exception &e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

void TApplication::Guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
        HandleException(std::current_exception());
    }
}
