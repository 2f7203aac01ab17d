#include "gemino_application.h"

#include "gemino_error.h"
#include "gemino_product.h"
#include "message_box.h"

#include <QIcon>

#include <QMessageBox>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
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
