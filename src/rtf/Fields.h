#pragma once

#include "rtf/FieldInstruction.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace rtf {

// Fields being read (\field) and the link targets their results point to. A viewer never
// updates fields: what shows is the stored result.
class Fields
{
public:
    // A \field word in a group at depth.
    void open(size_t depth);
    // The group stack has shrunk to depth: fields opened deeper have ended. Gives the symbol
    // of a SYMBOL field among them whose result showed nothing: Word draws it all the same.
    std::optional<SymbolField> closeAbove(size_t depth);
    // Something of the open fields' results is shown.
    void noteShown();
    void appendInstruction(QStringView text);
    // The innermost field's result starts: the index of its link target, or -1 when it has none.
    int startResult();
    const QString &link(int index) const { return m_links[size_t(index)]; }

private:
    struct Field
    {
        size_t depth = 0;
        QString instruction;
        bool shown = false;
    };
    std::vector<Field> m_open;
    std::vector<QString> m_links;
};

} // namespace rtf
