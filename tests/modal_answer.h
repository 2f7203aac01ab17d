// Answers the next modal dialog from a queued call: a test arms it, then triggers the code that
// shows the dialog; the answer runs inside the dialog's own event loop.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class TModalAnswer
{
public:
    // `answer` receives the active modal widget (never null) and must end it.
    explicit TModalAnswer(std::function<void(QWidget *)> answer, int timeoutMs = 5000)
        : FState(std::make_shared<TState>())
    {
        FState->Answer = std::move(answer);
        auto state = FState;
        auto poll = std::make_shared<std::function<void(int)>>();
        // The timer holds the only strong reference, so the chain ends with the last poll.
        std::weak_ptr<std::function<void(int)>> self = poll;
        *poll = [state, self](int left) {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && !state->Answered) {
                state->Answered = true;
                state->Seen = modal;
                state->Answer(modal);
                return;
            }
            if (left > 0 && !state->Answered) {
                if (auto next = self.lock())
                    QTimer::singleShot(10, [next, left] { (*next)(left - 10); });
            }
        };
        QTimer::singleShot(0, [poll, timeoutMs] { (*poll)(timeoutMs); });
    }

    // True once a modal dialog appeared and the answer ran.
    bool Answered() const { return FState->Answered; }
    // The dialog that was answered; null once it has been freed.
    QWidget *Dialog() const { return FState->Seen.data(); }

private:
    struct TState
    {
        std::function<void(QWidget *)> Answer;
        bool Answered = false;
        QPointer<QWidget> Seen;
    };
    std::shared_ptr<TState> FState;
};
