#pragma once

#include "rtf/Output.h"

#include <vector>

namespace rtf {

// The text of text boxes (\shptxt). A word processor floats a box beside the paragraph it is
// anchored in; this reader holds the box's paragraphs back and sends them after that paragraph,
// framed where the box has a line, so that they neither split the anchor's text nor get lost.
class TextBoxes final : public Output
{
public:
    explicit TextBoxes(Output &target) : m_target(target) {}

    bool isEmpty() const { return m_events.empty(); }
    // A box begins in a paragraph at this table level.
    void begin(int anchorLevel);
    // The box ends: its last paragraph is closed in these states, and framed with the rest when
    // the box has a line.
    void end(bool line, const CharState &chars, const ParaState &para);
    // Sends the boxes' paragraphs to the output at the anchor's table level, as paragraphs of
    // the cell or body the anchor is in; the last one ends the cell when endsCell.
    void sendTo(Output &out, int level, bool endsCell);

    void appendText(QStringView text, const CharState &chars, const ParaState &para) override;
    void nameNextRun(const QStringList &names, const ParaState &para) override;
    void insertPicture(Picture picture, const CharState &chars, const ParaState &para) override;
    void endParagraph(const CharState &chars, const ParaState &para, bool pageBreak) override;
    // A table in a box is read as its cells' paragraphs: its rows belong to no table outside.
    void endCell(int level, const CharState &chars, const ParaState &para) override;
    void endRow(int, const ParaState &) override {}
    void setDefaultTab(int twips) override { m_target.setDefaultTab(twips); }
    void finish(const ParaState &) override {}
    bool atParagraphStart() const override;
    bool needsPictureData() const override { return m_target.needsPictureData(); }

private:
    struct Event
    {
        enum Kind : quint8
        {
            Text,
            Names,
            Picture,
            ParagraphEnd,
        };
        Kind kind;
        QString text;
        QStringList names;
        rtf::Picture picture;
        CharState chars;
        ParaState para;
    };
    void push(Event event);

    Output &m_target;
    std::vector<Event> m_events;
    size_t m_boxStart = 0; // the first event of the box being read
    int m_anchorLevel = 0;
};

} // namespace rtf
