#pragma once

#include "course/Question.h"

#include <QtGlobal>

// One GIFT question and a learner's answer to it, written short for tables of cases.
namespace answers {

inline course::Question read(const QByteArray &gift)
{
    const course::GiftFile file = course::readGift(gift);
    if (file.questions.size() != 1)
        qFatal("expected one question in %s", gift.constData());
    return file.questions.front();
}

// "10" checks the first box of two; any other text is what the learner typed.
inline course::Response response(const course::Question &q, const QString &given)
{
    course::Response r;
    if (q.kind == course::Kind::Short || q.kind == course::Kind::Numerical) {
        r.typed = given;
        return r;
    }
    for (QChar c : given)
        r.checked.push_back(c == u'1');
    return r;
}

} // namespace answers
