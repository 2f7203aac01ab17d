// The info dialog: name, edition and version, the maker notice, the link to the maker's web
// address and the disclaimer. It reads and changes nothing of the game.
#pragma once

#include <QDialog>

#include <QDesktopServices>
#include <QUrl>
#include <functional>
#include <memory>

namespace Ui {
class TForm_Info;
}

class TForm_Info : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Info(QWidget *owner);
    ~TForm_Info() override;

    // Event handlers, public so that tests can drive them as the event loop would.
    void Button1Click();
    void Label_LinkClick();
    void Label_LinkMouseEnter();
    void Label_LinkMouseLeave();

    // The maker's web address, fixed at build time.
    static QUrl HomePage();
    // Where the link's address goes instead of the default web browser.
    void SetUrlOpener(std::function<void(const QUrl &)> opener);

protected:
    // The link label is a plain label; its pointer and click events arrive here.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TForm_Info> ui;
    bool FLinkPressed = false;
    // Hands an address to the default web browser; its result is not looked at.
    std::function<void(const QUrl &)> FOpenURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
};
