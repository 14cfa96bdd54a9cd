#include "FindBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QColor kMatchColor(255, 236, 128);
const QColor kCurrentColor(255, 150, 50);
constexpr int kResultRows = 5;

// "в 1 уроке", "в 3 уроках", "в 11 уроках", "в 21 уроке".
QString foundInLessons(int count)
{
    const bool one = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral("Найдено в %1 %2").arg(count).arg(one ? u"уроке" : u"уроках");
}

QToolButton *toolButton(QWidget *parent, Qt::ArrowType arrow, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

} // namespace

FindBar::FindBar(QTextEdit *view, Window window, QWidget *parent)
    : QWidget(parent), m_view(view), m_window(std::move(window)), m_field(new QLineEdit(this)),
      m_previous(toolButton(this, Qt::UpArrow, QStringLiteral("Предыдущее совпадение"))),
      m_next(toolButton(this, Qt::DownArrow, QStringLiteral("Следующее совпадение"))),
      m_status(new QLabel(this)),
      m_allLessons(new QCheckBox(QStringLiteral("Во всех уроках"), this)),
      m_close(toolButton(this, Qt::NoArrow, QStringLiteral("Закрыть поиск"))),
      m_results(new QListWidget(this))
{
    setObjectName(QStringLiteral("FindBar"));
    auto *label = new QLabel(QStringLiteral("Найти:"), this);
    label->setBuddy(m_field);
    m_field->setObjectName(QStringLiteral("FindField"));
    m_field->setAccessibleName(QStringLiteral("Найти"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(m_field->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    m_status->setMinimumWidth(m_status->fontMetrics().horizontalAdvance(foundInLessons(99)));
    setStatus({});
    m_close->setText(QStringLiteral("✕"));
    m_results->setObjectName(QStringLiteral("FindResults"));
    m_results->setAccessibleName(QStringLiteral("Уроки с совпадениями"));
    // Rows are measured before any exists: a line of text and a little air each.
    m_results->setFixedHeight((m_results->fontMetrics().lineSpacing() + 4) * kResultRows +
                              2 * m_results->frameWidth());
    m_results->hide();

    struct Cell
    {
        QWidget *widget;
        int row, column, columnSpan;
    };
    const Cell cells[] = {
        {label, 0, 0, 1},    {m_field, 0, 1, 1},      {m_previous, 0, 2, 1}, {m_next, 0, 3, 1},
        {m_status, 0, 4, 1}, {m_allLessons, 0, 5, 1}, {m_close, 0, 7, 1},    {m_results, 1, 0, 8},
    };
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setVerticalSpacing(3);
    for (const Cell &cell : cells)
        layout->addWidget(cell.widget, cell.row, cell.column, 1, cell.columnSpan);
    layout->setColumnStretch(1, 2);
    layout->setColumnStretch(6, 1);

    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_allLessons, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(m_previous, &QToolButton::clicked, this, &FindBar::previous);
    connect(m_next, &QToolButton::clicked, this, &FindBar::next);
    connect(m_close, &QToolButton::clicked, this, &FindBar::finish);
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { openResult(m_results->row(item)); });
    // Esc and F3 act wherever the focus is in the window while the bar is shown.
    const struct
    {
        QKeySequence key;
        void (FindBar::*onKey)();
    } keys[] = {
        {Qt::Key_Escape, &FindBar::finish},
        {Qt::Key_F3, &FindBar::next},
        {Qt::SHIFT | Qt::Key_F3, &FindBar::previous},
    };
    for (const auto &key : keys)
        connect(new QShortcut(key.key, this, nullptr, nullptr, Qt::WindowShortcut),
                &QShortcut::activated, this, key.onKey);
    m_field->installEventFilter(this);
    m_results->installEventFilter(this);
    hide();
}

FindBar::~FindBar() = default;

void FindBar::start()
{
    const QTextCursor cursor = m_view->textCursor();
    m_anchor = cursor.selectionStart();
    if (!m_window.lessonShown())
        m_allLessons->setChecked(true);
    show();
    const QString selected = cursor.selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_field->setText(selected); // refreshes when it differs
    m_field->selectAll();
    m_field->setFocus();
    refresh();
}

void FindBar::finish()
{
    hide();
    m_view->setExtraSelections({});
    QTextCursor cursor = m_view->textCursor();
    cursor.clearSelection();
    m_view->setTextCursor(cursor);
    m_view->setFocus();
}

void FindBar::next()
{
    step(1);
}

void FindBar::previous()
{
    step(-1);
}

void FindBar::lessonChanged()
{
    if (isHidden())
        return;
    if (!m_window.lessonShown())
        m_allLessons->setChecked(true);
    m_anchor = 0;
    findInLesson(true);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == m_results)
            openResult(m_results->currentRow());
        else
            step(shift ? -1 : 1);
        return true;
    case Qt::Key_Down:
        if (watched == m_field && m_results->isVisible() && m_results->count() > 0) {
            m_results->setFocus();
            if (m_results->currentRow() < 0)
                m_results->setCurrentRow(0);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::refresh()
{
    m_query = search::Query(m_field->text());
    if (m_allLessons->isChecked())
        findInCourse();
    else
        m_results->hide();
    findInLesson(false);
}

void FindBar::findInLesson(bool fromStart)
{
    m_matches = m_window.lessonShown() ? search::findAll(*m_view->document(), m_query)
                                       : QList<search::Range>{};
    m_current = m_matches.isEmpty() ? -1 : 0;
    for (int i = 0; !fromStart && i < m_matches.size(); ++i) {
        if (m_matches[i].start >= m_anchor) {
            m_current = i;
            break;
        }
    }
    showCurrent();
}

void FindBar::findInCourse()
{
    if (!m_course)
        m_course = std::make_unique<search::CourseIndex>(m_window.lessons(), m_window.readLesson);
    m_hits = m_course->search(m_query);
    m_results->clear();
    for (const search::CourseIndex::Hit &hit : m_hits)
        m_results->addItem(QStringLiteral("%1 — %2")
                               .arg(m_course->lessons()[size_t(hit.lesson)].caption)
                               .arg(hit.count));
    m_results->setVisible(!m_query.isEmpty());
}

void FindBar::showCurrent()
{
    QList<QTextEdit::ExtraSelection> selections;
    for (int i = 0; i < m_matches.size(); ++i) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(m_view->document());
        selection.cursor.setPosition(m_matches[i].start);
        selection.cursor.setPosition(m_matches[i].start + m_matches[i].length,
                                     QTextCursor::KeepAnchor);
        selection.format.setBackground(i == m_current ? kCurrentColor : kMatchColor);
        selections << selection;
    }
    m_view->setExtraSelections(selections);
    if (m_current >= 0) {
        // The current match is selected too, so that Copy and a screen reader see it.
        m_view->setTextCursor(selections[m_current].cursor);
        m_view->ensureCursorVisible();
    } else {
        QTextCursor cursor = m_view->textCursor();
        cursor.clearSelection();
        m_view->setTextCursor(cursor);
    }

    if (m_allLessons->isChecked())
        setStatus(m_query.isEmpty() ? QString()
                  : m_hits.empty()  ? QStringLiteral("Не найдено")
                                    : foundInLessons(int(m_hits.size())));
    else
        setStatus(m_query.isEmpty() ? QString()
                  : m_matches.isEmpty()
                      ? QStringLiteral("Не найдено")
                      : QStringLiteral("%1 из %2").arg(m_current + 1).arg(m_matches.size()));
}

void FindBar::step(int by)
{
    if (m_allLessons->isChecked()) {
        if (m_hits.empty())
            return;
        const int count = int(m_hits.size());
        const int row = m_results->currentRow() < 0
                            ? (by > 0 ? 0 : count - 1)
                            : (m_results->currentRow() + by + count) % count;
        openResult(row);
        return;
    }
    if (m_matches.isEmpty())
        return;
    m_current = (m_current + by + int(m_matches.size())) % int(m_matches.size());
    showCurrent();
}

void FindBar::openResult(int row)
{
    if (row < 0 || row >= int(m_hits.size()))
        return;
    m_results->setCurrentRow(row);
    // The window opens it through the contents and then tells lessonChanged().
    m_window.openLesson(m_hits[size_t(row)].lesson);
}

void FindBar::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setAccessibleName(QStringLiteral("Результат поиска: %1").arg(text));
}
