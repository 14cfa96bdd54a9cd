#include "AboutUnit.h"

#include "platform/Colors.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <algorithm>

TAboutForm *AboutForm = nullptr;

namespace {
enum class ControlClass
{
    Image,
    Label,
    Button
};

// One control of the window's layout. Images and word-wrapped labels size themselves
// (AutoSize): an image takes its picture's size, a label keeps its width.
struct ControlLayout
{
    const char *name;
    ControlClass controlClass;
    QRect place;
    const char16_t *content;
    void (TAboutForm::*onClick)(QObject *sender);
    // What a screen reader says for a control that shows no text of its own.
    const char16_t *accessibleName = nullptr;
};

const ControlLayout kLayout[] = {
    {"Image1",
     ControlClass::Image,
     {8, 8, 122, 126},
     u":/images/about.png",
     nullptr,
     u"Глобус над раскрытой книгой с пером"},
    {"Label1",
     ControlClass::Label,
     {144, 8, 225, 41},
     u"Электронное учебное пособие \"Зелтравин\"",
     nullptr},
    {"Label2", ControlClass::Label, {144, 71, 136, 18}, u"Разработчик: Ормелд", nullptr},
    {"Button1", ControlClass::Button, {290, 110, 75, 25}, u"OK", &TAboutForm::Button1Click},
};

// Reads its picture when first shown: the window is made at start-up, seen seldom.
class PictureLabel : public QLabel
{
public:
    PictureLabel(QString file, QWidget *parent) : QLabel(parent), m_file(std::move(file)) {}

protected:
    void showEvent(QShowEvent *event) override
    {
        if (pixmap().isNull())
            // The icon engine picks the "@2x" picture on high-density screens.
            setPixmap(QIcon(m_file).pixmap(size(), devicePixelRatioF()));
        QLabel::showEvent(event);
    }

private:
    QString m_file;
};

QWidget *buildControl(TAboutForm *form, const ControlLayout &layout)
{
    const QString content = QString::fromUtf16(layout.content);
    QWidget *control = nullptr;
    switch (layout.controlClass) {
    case ControlClass::Image: {
        auto *image = new PictureLabel(content, form);
        image->setGeometry(layout.place);
        control = image;
        break;
    }
    case ControlClass::Label: {
        auto *label = new QLabel(content, form);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int width = layout.place.width();
        label->setGeometry(
            QRect(layout.place.topLeft(), QSize(width, label->heightForWidth(width))));
        control = label;
        break;
    }
    case ControlClass::Button: {
        auto *button = new QPushButton(content, form);
        button->setGeometry(layout.place);
        if (layout.onClick)
            QObject::connect(
                button, &QPushButton::clicked, form,
                [form, button, onClick = layout.onClick] { (form->*onClick)(button); });
        control = button;
        break;
    }
    }
    control->setObjectName(QLatin1String(layout.name));
    if (layout.accessibleName)
        control->setAccessibleName(QString::fromUtf16(layout.accessibleName));
    return control;
}
} // namespace

TAboutForm::TAboutForm(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе"));
    setPosition(FormPosition::MainFormCenter);
    setClientSize(373, 143);
    setColor(this, clBtnFace);
    for (const ControlLayout &layout : kLayout)
        buildControl(this, layout);
    // The fields are bound to the controls the layout built, by name.
    Image1 = findChild<QLabel *>(QStringLiteral("Image1"));
    Label1 = findChild<QLabel *>(QStringLiteral("Label1"));
    Label2 = findChild<QLabel *>(QStringLiteral("Label2"));
    Button1 = findChild<QPushButton *>(QStringLiteral("Button1"));
    // The only control that takes focus: Enter and Space press it.
    Button1->setDefault(true);
}

QString TAboutForm::keepInitials(const QString &author)
{
    // A space after an initial ("М. А. Соколова") or before one ("Соколова М. А.") does not
    // break; those between names in a list do.
    static const QRegularExpression space(
        QStringLiteral("(?<=\\b\\p{L}\\.) +|(?<!,) +(?=\\p{L}\\.(?:\\s|$|,|\\p{L}\\.))"),
        QRegularExpression::UseUnicodePropertiesOption);
    return QString(author).replace(space, QString(QChar::Nbsp));
}

void TAboutForm::setCourse(const QString &title, const QString &author)
{
    const auto fit = [](QLabel *label, const QString &text, int top) {
        // A teacher's words are shown as written, never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setGeometry(label->x(), top, label->width(), label->heightForWidth(label->width()));
        return label->geometry().bottom() + 1;
    };
    // A long title pushes the author, and the author the button, further down.
    const int titleBottom =
        fit(Label1, QStringLiteral("Электронное учебное пособие «%1»").arg(title), Label1->y());
    const int authorBottom = fit(Label2, QStringLiteral("Разработчик: ") + keepInitials(author),
                                 std::max(Label2->y(), titleBottom + 8));
    Label2->setVisible(!author.isEmpty());
    Button1->move(Button1->x(), std::max(Button1->y(), authorBottom + 8));
    setClientSize(width(), std::max(height(), Button1->geometry().bottom() + 9));
}

void TAboutForm::Button1Click(QObject *)
{
    close();
}

void TAboutForm::showEvent(QShowEvent *event)
{
    TForm::showEvent(event);
    Button1->setFocus(Qt::ActiveWindowFocusReason);
}
