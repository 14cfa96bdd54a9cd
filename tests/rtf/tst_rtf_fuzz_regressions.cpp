#include "FuzzInput.h"

#include <QDir>
#include <QTest>

// Replays the fuzzer's seeds and every input it found (crashes, time-outs, memory blow-ups)
// through the same steps as the fuzzer, in a normal build.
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
    for (const char *folder : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(ZELTRAVIN_SOURCE_DIR "/fuzz/") + folder);
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(QString(folder) + '/' + file.fileName())) << file.filePath();
    }
}

void TestRtfFuzzRegressions::replays()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    rtf::fuzz::readInput(file.readAll());
}

QTEST_MAIN(TestRtfFuzzRegressions)
#include "tst_rtf_fuzz_regressions.moc"
