#include "course/Question.h"

#include <cstdint>

// Any bytes as a GIFT test, each question then answered with every box checked and its
// first answer typed: reading and scoring must end without a fault.
//   build-fuzz/bin/gift_fuzzer WORKDIR tests/data/gift -dict=fuzz/gift.dict -max_len=4096
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const course::GiftFile file = course::readGift(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const course::Question &q : file.questions) {
        course::Response r;
        r.checked.assign(q.options.size(), true);
        if (!q.options.empty())
            r.typed = q.options.front().text;
        if (course::score(q, r) > q.points())
            __builtin_trap();
        course::feedbackFor(q, r);
    }
    return 0;
}
