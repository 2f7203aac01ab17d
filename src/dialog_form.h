// A modal window of the game: shown with ShowModal, ended with a modal result. OK is 1 and
// Cancel is 2; Escape and the close box end it with Cancel.
#pragma once

#include <QDialog>

enum : int { mrNone = 0, mrOK = 1, mrCancel = 2 };

class TForm : public QDialog
{
    Q_OBJECT
public:
    explicit TForm(QWidget *owner) : QDialog(owner) {}

    int ShowModal() { return exec(); }
    int ModalResult() const { return result(); }
    void SetModalResult(int value) { done(value); }
    void Close() { done(mrCancel); }

    void reject() override { done(mrCancel); }

protected:
    enum TBorderIcons { biSystemMenu, biNone };
    // A fixed dialog frame: the client size given, not resizable, no minimise or maximise box,
    // centred on the screen; with biNone the title bar has no buttons at all.
    void SetDialogFrame(int clientWidth, int clientHeight, TBorderIcons icons = biSystemMenu);
};
