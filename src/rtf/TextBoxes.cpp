#include "rtf/TextBoxes.h"

#include <algorithm>

namespace rtf {

namespace {

// A box's text held back beyond this goes out at once, out of place but whole, so that a
// document of one endless box does not hold all its states.
constexpr size_t kMaxEvents = size_t(1) << 15;

// As word processors draw a text box's line by default: three quarters of a point, with
// room inside.
constexpr Border kBoxLine{Border::Solid, 15, 0, 72};

} // namespace

void TextBoxes::begin(int anchorLevel)
{
    m_boxStart = m_events.size();
    m_anchorLevel = anchorLevel;
}

void TextBoxes::end(bool line, const CharState &chars, const ParaState &para)
{
    if (m_events.size() == m_boxStart)
        return;
    if (!atParagraphStart())
        push({Event::ParagraphEnd, {}, {}, {}, chars, para});
    if (!line)
        return;
    for (auto it = m_events.begin() + qsizetype(m_boxStart); it != m_events.end(); ++it) {
        ParaState &p = it->para;
        const bool ownBorders =
            std::any_of(p.borders.begin(), p.borders.end(),
                        [](const Border &b) { return b.style != Border::Unset; });
        if (!ownBorders)
            p.borders.fill(kBoxLine);
    }
}

void TextBoxes::sendTo(Output &out, int level, bool endsCell)
{
    std::vector<Event> events = std::exchange(m_events, {});
    m_boxStart = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        Event &e = events[i];
        e.para.nesting = level;
        switch (e.kind) {
        case Event::Text:
            out.appendText(e.text, e.chars, e.para);
            break;
        case Event::Names:
            out.nameNextRun(e.names, e.para);
            break;
        case Event::Picture:
            out.insertPicture(std::move(e.picture), e.chars, e.para);
            break;
        case Event::ParagraphEnd:
            if (endsCell && i + 1 == events.size())
                out.endCell(level, e.chars, e.para);
            else
                out.endParagraph(e.chars, e.para, false);
            break;
        }
    }
}

void TextBoxes::appendText(QStringView text, const CharState &chars, const ParaState &para)
{
    push({Event::Text, text.toString(), {}, {}, chars, para});
}

void TextBoxes::nameNextRun(const QStringList &names, const ParaState &para)
{
    push({Event::Names, {}, names, {}, {}, para});
}

void TextBoxes::insertPicture(Picture picture, const CharState &chars, const ParaState &para)
{
    push({Event::Picture, {}, {}, std::move(picture), chars, para});
}

void TextBoxes::endParagraph(const CharState &chars, const ParaState &para, bool)
{
    push({Event::ParagraphEnd, {}, {}, {}, chars, para});
}

void TextBoxes::endCell(int, const CharState &chars, const ParaState &para)
{
    push({Event::ParagraphEnd, {}, {}, {}, chars, para});
}

bool TextBoxes::atParagraphStart() const
{
    return m_events.size() == m_boxStart || m_events.back().kind == Event::ParagraphEnd;
}

void TextBoxes::push(Event event)
{
    if (m_events.size() >= kMaxEvents) {
        sendTo(m_target, m_anchorLevel, false);
        m_boxStart = 0;
    }
    m_events.push_back(std::move(event));
}

} // namespace rtf
