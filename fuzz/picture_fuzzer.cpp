#include "PictureFuzzInput.h"

#include "Watchdog.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    rtf::fuzz::Watchdog::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const rtf::fuzz::Watchdog timed;
    rtf::fuzz::decodePictureInput(QByteArrayView(data, qsizetype(size)));
    // Qt trims its font and glyph caches from timers; without this they only grow.
    QCoreApplication::processEvents();
    return 0;
}
