#pragma once

#include <QString>
#include <atomic>
#include <cstdint>

// A teacher's course as one ZIP file: the lessons' folder's files, course.toml at the top.
namespace course {

// What unpacking may take. A packed course is hostile until read: these stop a small file
// from filling the disk or holding the learner's machine busy.
struct PackLimits
{
    std::int64_t totalBytes = std::int64_t(512) << 20;
    int entries = 10000;
};

// Why a packed course was refused, for the message and for tests.
enum class PackProblem
{
    None,
    NotReadable,   // not a ZIP file, or one the library cannot read
    TooManyItems,  // more entries than the limit
    TooLarge,      // declared or real total beyond the limit
    ClimbsOut,     // a name with ".." among its parts
    Absolute,      // a name from "/" or a drive letter
    BadName,       // an empty name, or one with control characters
    Link,          // a symbolic link
    Duplicate,     // the same name twice
    Encrypted,     // protected by a password
    SizeMismatch,  // more or fewer bytes than the entry declares, or a failed checksum
    WriteFailed,   // the temporary folder would not take the file
    Cancelled,
};

struct UnpackResult
{
    PackProblem problem = PackProblem::None;
    QString entry; // the entry the problem is about, as the archive names it
    qint64 limit = 0; // the bound passed: entries, or megabytes

    bool ok() const { return problem == PackProblem::None; }
    // The problem in Russian, naming the entry.
    QString message() const;
};

// Unpacks the archive into `folder`, an existing empty folder that only this program writes
// to. Every name, link, size and the totals are checked before a byte is written and while
// writing; nothing is written outside the folder. On failure the folder may hold part of the
// archive: the caller removes it. `cancel`, when set, stops it between blocks.
UnpackResult unpackCourse(const QString &file, const QString &folder,
                          const PackLimits &limits = {},
                          const std::atomic<bool> *cancel = nullptr);

// Writes the regular files under `folder` (links are left out) into a new ZIP file, which
// replaces `file` only once it is complete. Returns an error in Russian, or an empty string.
QString packCourse(const QString &folder, const QString &file);

// The extension a packed course carries, without the dot.
QString packExtension();

} // namespace course
