#include "Attempts.h"

#include "MessageBoxes.h"
#include "results/Delivery.h"

#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// A share that is away can hold a write for a long time; threads of their own keep that from
// delaying anything else the program does in the background (reading a test, say). The pool
// lives to the end of the program and waits for its writes then, so none is cut off.
QThreadPool &writers()
{
    static QThreadPool pool;
    return pool;
}
} // namespace

void SaveAttempt(const results::Attempt &attempt, const QString &resultsFolder, QWidget *owner)
{
    QtConcurrent::run(&writers(),
                      [attempt, resultsFolder, keeping = results::keepingFolder()] {
                          const results::Saved saved =
                              results::saveAttempt(attempt, resultsFolder, keeping);
                          if (saved == results::Saved::Delivered)
                              results::deliverKept(keeping);
                          return saved;
                      })
        .then(owner, // not run once the window is gone
              [owner](results::Saved saved) {
                  if (saved == results::Saved::Kept)
                      ShowMessage(Message::ResultKept, owner);
                  else if (saved == results::Saved::Lost)
                      ShowMessage(Message::ResultLost, owner);
              });
}

void DeliverKeptAttempts()
{
    writers().start([keeping = results::keepingFolder()] { results::deliverKept(keeping); });
}
