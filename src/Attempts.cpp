#include "Attempts.h"

#include "MessageBoxes.h"
#include "results/Delivery.h"

#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

void SaveAttempt(const results::Attempt &attempt, const QString &resultsFolder, QWidget *owner)
{
    QtConcurrent::run([attempt, resultsFolder] {
        const QString keeping = results::keepingFolder();
        const results::Saved saved = results::saveAttempt(attempt, resultsFolder, keeping);
        if (saved == results::Saved::Delivered)
            results::deliverKept(keeping);
        return saved;
    }).then(owner, // not run once the window is gone
            [owner](results::Saved saved) {
        if (saved == results::Saved::Kept)
            ShowMessage(Message::ResultKept, owner);
        else if (saved == results::Saved::Lost)
            ShowMessage(Message::ResultLost, owner);
    });
}

void DeliverKeptAttempts()
{
    QThreadPool::globalInstance()->start([] { results::deliverKept(results::keepingFolder()); });
}
