#include "FuzzInput.h"
#include "PictureFuzzInput.h"

#include <QDir>
#include <QTest>

// Replays the fuzzers' seeds and every input they found (crashes, time-outs, memory blow-ups)
// through the same steps as the fuzzers, in a normal build.
class TestRtfFuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void replays_data();
    void replays();
};

void TestRtfFuzzRegressions::replays_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("picture"); // the picture fuzzer's input rather than the reader's
    const struct
    {
        const char *folder;
        bool picture;
    } sources[] = {
        {"corpus", false},
        {"regressions", false},
        {"picture_corpus", true},
        {"regressions/picture", true},
    };
    for (const auto &source : sources) {
        const QDir dir(QStringLiteral(ZELTRAVIN_SOURCE_DIR "/fuzz/") + source.folder);
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(QString(source.folder) + '/' + file.fileName()))
                << file.filePath() << source.picture;
    }
}

void TestRtfFuzzRegressions::replays()
{
    QFETCH(QString, path);
    QFETCH(bool, picture);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (picture)
        rtf::fuzz::decodePictureInput(file.readAll());
    else
        rtf::fuzz::readInput(file.readAll());
}

QTEST_MAIN(TestRtfFuzzRegressions)
#include "tst_rtf_fuzz_regressions.moc"
