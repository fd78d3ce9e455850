#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal dialog that opens: waits for it, hands it to `answer` and returns.
// Tests use it to act on dialogs whose own event loop would otherwise block them.
template <typename Dialog>
void answerNextModal(std::function<void(Dialog *)> answer, int triesLeft = 200)
{
    QTimer::singleShot(10, [answer, triesLeft] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            answer(dialog);
            return;
        }
        if (triesLeft > 0)
            answerNextModal<Dialog>(answer, triesLeft - 1);
    });
}
