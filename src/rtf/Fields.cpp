#include "rtf/Fields.h"

#include "rtf/FieldInstruction.h"

namespace rtf {

namespace {

constexpr size_t kMaxFields = 64; // fields nest; hostile input must not make them grow

} // namespace

void Fields::open(size_t depth)
{
    if (m_open.size() < kMaxFields)
        m_open.push_back({depth, QString(), false});
}

std::optional<SymbolField> Fields::closeAbove(size_t depth)
{
    std::optional<SymbolField> symbol;
    while (!m_open.empty() && m_open.back().depth > depth) {
        if (!m_open.back().shown && !symbol)
            symbol = symbolField(m_open.back().instruction);
        m_open.pop_back();
    }
    return symbol;
}

void Fields::noteShown()
{
    for (Field &field : m_open)
        field.shown = true;
}

void Fields::appendInstruction(QStringView text)
{
    if (!m_open.empty())
        m_open.back().instruction += text;
}

int Fields::startResult()
{
    if (m_open.empty())
        return -1;
    const QString target = hyperlinkTarget(m_open.back().instruction);
    if (target.isEmpty())
        return -1;
    m_links.push_back(target);
    return int(m_links.size() - 1);
}

} // namespace rtf
