#include "course/Question.h"

namespace course {

GiftFile readGift(QByteArrayView bytes)
{
    Q_UNUSED(bytes);
    return {};
}

} // namespace course
