#pragma once

#include "results/Table.h"

#include <QByteArray>
#include <QStringList>

// The teacher's table in three forms: lines for the terminal, CSV for Excel and one
// self-contained HTML page with charts.
namespace results {

// A number as Russian readers write it: a decimal comma, no more than two decimals.
QString decimal(double value);

// The table with aligned columns, newest first, then a line per question with the share
// of its points the learners earned.
QStringList terminalLines(const Table &table);

// What a Russian Excel opens by a double click: UTF-8 with a byte-order mark, ";" between
// fields, decimal commas, the totals and then one column per question's points.
QByteArray csv(const Table &table);

// One page with no scripts and no outside files: each question's share of its points as a
// bar chart, the spread of marks (of results where no marks are given) and the table.
QByteArray html(const Table &table);

// `zeltravin --results FOLDER [--csv FILE] [--html FILE]` with the arguments after
// "--results": prints the table, writes the files asked for and names skipped files on
// standard error. 0 when the folder was read and every file written, else 1.
int runResults(const QStringList &arguments);

} // namespace results
