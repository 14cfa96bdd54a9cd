#pragma once

#include "results/Attempt.h"

class QWidget;

// Saves a learner's attempt in the background, so that a slow or absent share never holds
// up the window, and tells the learner when it could only be kept on this computer. Kept
// attempts go on to their folders after an attempt that reached its own.
void SaveAttempt(const results::Attempt &attempt, const QString &resultsFolder, QWidget *owner);

// Delivers, in the background, the attempts kept on this computer whose folders can now be
// written.
void DeliverKeptAttempts();
