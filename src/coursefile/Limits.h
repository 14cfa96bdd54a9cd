#pragma once

#include <QtGlobal>

// How much of a course the program takes from a folder it did not make. Each is far above
// what a teacher writes and low enough that nothing read within it keeps the program busy
// for long or takes much memory.
namespace course::limits {

constexpr qint64 kCourseFileBytes = 1 << 20;
constexpr qint64 kTestBytes = 16 << 20;
constexpr int kQuestions = 5000;
constexpr qint64 kLessonBytes = 64 << 20;
constexpr int kLessons = 1000;
// A question's picture, decoded on the window's thread when the test is built.
constexpr qint64 kQuestionPictureBytes = 16 << 20;
// The TOML library reads nested keys, tables and values by recursion.
constexpr int kKeyParts = 32;
constexpr int kNesting = 32;

} // namespace course::limits
