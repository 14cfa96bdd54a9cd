#pragma once

#include <QString>

namespace rtf {

// The target of a HYPERLINK field instruction ("#name" for a bookmark given with \l),
// or an empty string for any other field.
QString hyperlinkTarget(QStringView instruction);

} // namespace rtf
