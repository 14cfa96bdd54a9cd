#pragma once

#include "results/Attempt.h"

// Writing an attempt into the teacher's results folder, or keeping it on this computer
// until that folder can be written. Every call may wait on a network share: callers on a
// window's thread run them in the background.
namespace results {

enum class Saved
{
    Delivered, // the attempt's file is in the results folder
    Kept,      // the results folder could not be written; the attempt waits in the keeping folder
    Lost,      // neither could be written
};

// Writes the attempt as a new file of the results folder (made when missing), whole or not
// at all; failing that, keeps it in `keeping` with the folder it is for.
Saved saveAttempt(const Attempt &attempt, const QString &resultsFolder, const QString &keeping);

// Delivers every attempt kept in `keeping` that its results folder now takes, each exactly
// once however many deliveries run at the same time or were cut short before: a kept
// attempt is removed only once its copy stands whole in the results folder. Returns how
// many this call delivered.
int deliverKept(const QString &keeping);

// Where this user's attempts wait: "attempts" in the application's data folder.
QString keepingFolder();

} // namespace results
