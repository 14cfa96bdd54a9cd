#include "coursefile/CourseFile.h"

#include <cstdint>

// Any bytes as a course.toml: reading must end without a fault, within the limits, and every
// problem must print as one line.
//   build-fuzz/bin/course_fuzzer WORKDIR fuzz/toml_corpus -dict=fuzz/toml.dict -max_len=65536
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const course::CourseLoad load = course::parseCourse(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("files"));
    for (const course::FileProblem &problem : load.problems)
        for (const QChar c : course::formatProblem(problem))
            if (c.unicode() < 0x20)
                __builtin_trap();
    return 0;
}
