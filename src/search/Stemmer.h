#pragma once

#include <QString>

namespace search {

// The stem of a folded Russian (or any) word by Snowball's Russian algorithm:
// "книги", "книгу" and "книгой" all give "книг". Words of other alphabets come back as they are.
QString russianStem(const QString &word);

} // namespace search
