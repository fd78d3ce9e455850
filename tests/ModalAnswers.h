#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <queue>
#include <vector>

#include "FileDialogPick.h"

// Answers the modal dialogs a command opens, one answer per dialog in the order they appear.
// A command blocks in the dialog's own event loop, so the answers have to be queued before
// the command is triggered.
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    explicit ModalAnswers(const std::vector<Answer> &list)
    {
        for (const Answer &answer : list)
            answers.push(answer);
        connect(&timer, &QTimer::timeout, this, &ModalAnswers::poll);
        timer.start(10);
    }

    bool done() const { return answers.empty() && !stuck; }
    // Class names of every modal dialog met so far, answered or not.
    QStringList seen;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // A long load shows its progress modally; it asks nothing and ends by itself.
        if (modal->inherits("QtDialogProgress"))
            return;
        if (modal->property("answered").toBool()) {
            // An answer that did not close its dialog would block the command for good.
            if (++answeredPolls > 300) {
                stuck = true;
                qWarning() << "a dialog stayed open after its answer:" << seen.constLast();
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
            return;
        }
        answeredPolls = 0;
        modal->setProperty("answered", true);
        seen << QString::fromLatin1(modal->metaObject()->className());
        // A dialog nobody expected is turned down, so the command ends instead of hanging.
        if (answers.empty()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        const Answer answer = answers.front();
        answers.pop();
        // An answer may open a dialog of its own (a file dialog asks before it overwrites);
        // run it after this poll returns, so that the timer can answer that one too.
        QTimer::singleShot(0, modal, [answer, modal] { answer(modal); });
    }

    std::queue<Answer> answers;
    QTimer timer;
    int answeredPolls = 0;
    bool stuck = false;
};

// The answer that presses one button of a message box; any other dialog is rejected.
inline ModalAnswers::Answer pressButton(QMessageBox::StandardButton button)
{
    return [button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box->button(button))
            box->button(button)->click();
        else
            qobject_cast<QDialog *>(modal)->reject();
    };
}

// The answer that picks a file (and a name filter, if given) in a file dialog.
inline ModalAnswers::Answer chooseFile(const QString &fileName, const QString &filter = {})
{
    return [fileName, filter](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            qobject_cast<QDialog *>(modal)->reject();
            return;
        }
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        pickFile(dialog, fileName);
    };
}

inline ModalAnswers::Answer rejectDialog()
{
    return [](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); };
}

// The answer that keeps the text of a message box and accepts it.
inline ModalAnswers::Answer keepText(QString *text)
{
    return [text](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            *text = box->text();
        qobject_cast<QDialog *>(modal)->accept();
    };
}

// The answer that hands a dialog of the expected type to `act`; any other dialog is rejected.
template <typename Dialog> ModalAnswers::Answer answerAs(std::function<void(Dialog *)> act)
{
    return [act](QWidget *modal) {
        if (auto *dialog = qobject_cast<Dialog *>(modal))
            act(dialog);
        else
            qobject_cast<QDialog *>(modal)->reject();
    };
}
