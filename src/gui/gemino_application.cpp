#include "gemino_application.h"

#include "gemino_error.h"
#include "gemino_log.h"
#include "gemino_product.h"
#include "lazy_icon.h"
#include "message_box.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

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

bool LoadQtGerman(QApplication &app)
{
    // The game speaks German under every locale, so Qt's own texts (standard buttons, context
    // menus, key names) do too. Our own texts are written in German and need no catalogue.
    auto german = std::make_unique<QTranslator>();
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (german->load(QStringLiteral("qtbase_de"), dir) && QCoreApplication::installTranslator(german.get())) {
        german.release()->setParent(&app);
        return true;
    }
    // Said once, at start: the game runs on with Qt's own texts in English.
    qCWarning(lcGemino,
              "Qt's German texts (qtbase_de.qm) not found in %s; Qt's own buttons, menus and key names "
              "stay in English (the package qt6-translations-l10n has them).",
              qPrintable(dir));
    return false;
}

void SetupApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral(GEMINO_PRODUCT_NAME));
    LoadQtGerman(app);
    app.setApplicationVersion(QStringLiteral(GEMINO_VERSION));
    app.setDesktopFileName(QStringLiteral(GEMINO_DESKTOP_ID));
    // Read only at the sizes something draws it at: where no window icon is drawn (offscreen) it
    // would otherwise be the start's largest cost after the fonts.
    QList<TIconFile> files;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        files.append({QStringLiteral(":/gemino/appicon_%1.png").arg(size), QSize(size, size)});
    QApplication::setWindowIcon(LazyIcon(files));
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

QWidget *TApplication::ErrorBoxOwner()
{
    // The dialog in front, else the active window, else the main window (the first window of
    // the game that has no owner): the box opens over the game even when no window of it has
    // the focus, as at start or under a compositor that gave the focus elsewhere.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isWindow() && !window->parentWidget() && window->windowType() == Qt::Window)
            return window;
    }
    return nullptr;
}

void TApplication::ShowException(const QString &message)
{
    if (ShowErrorBox(ErrorBoxOwner(), QApplication::applicationName(), ErrorBoxText(message))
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
