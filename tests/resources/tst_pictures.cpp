#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QtEndian>

namespace {

const QString kSource = QStringLiteral(ZELTRAVIN_SOURCE_DIR "/resources/");

struct PngHeader
{
    bool valid = false;
    QSize size;
    int bitDepth = 0;
    int colourType = 0;
};

// The signature and the image header chunk, which must come first in a PNG file.
PngHeader readPngHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(26);
    if (head.size() < 26 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return {};
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    return {
        true,
        QSize(int(qFromBigEndian<quint32>(bytes + 16)), int(qFromBigEndian<quint32>(bytes + 20))),
        bytes[24], bytes[25]};
}

// Mean difference per channel (0 to 255) between two pictures of the same size.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row);
        const uchar *q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (x.width() * x.height() * 4.0);
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void pngFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        for (int i = 0; i < 7; ++i) {
            const QString name = QStringLiteral("images/icon%1").arg(i);
            QTest::addRow("%s", qPrintable(name)) << name + ".png" << QSize(16, 16);
            QTest::addRow("%s@2x", qPrintable(name)) << name + "@2x.png" << QSize(32, 32);
        }
        QTest::newRow("illustration") << "images/about.png" << QSize(122, 126);
        QTest::newRow("illustration@2x") << "images/about@2x.png" << QSize(244, 252);
        QTest::newRow("MAINICON") << "images/mainicon.png" << QSize(32, 32);
        for (int size : {16, 48, 64, 128, 256})
            QTest::addRow("desktop icon %d", size)
                << QStringLiteral("linux/icons/zeltravin-%1.png").arg(size) << QSize(size, size);
    }

    // 8 bits per channel with alpha, and a drawing rather than a filled square.
    void pngFormat()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        const PngHeader header = readPngHeader(kSource + file);
        QVERIFY(header.valid);
        QCOMPARE(header.size, size);
        QCOMPARE(header.bitDepth, 8);
        QCOMPARE(header.colourType, 6);
        const QImage image(kSource + file);
        QCOMPARE(image.size(), size);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    // Every picture beside the sources is compiled in, unchanged, and nothing else is.
    void compiledIn()
    {
        const QStringList files =
            QDir(kSource + "images").entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        const QStringList compiled =
            QDir(QStringLiteral(":/images")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(compiled, files);
        for (const QString &name : files)
            QCOMPARE(QImage(":/images/" + name), QImage(kSource + "images/" + name));
    }

    void twinsShowTheSameDrawing_data()
    {
        QTest::addColumn<QString>("small");
        QTest::addColumn<QString>("large");
        for (int i = 0; i < 7; ++i)
            QTest::addRow("icon%d", i) << QStringLiteral("images/icon%1.png").arg(i)
                                       << QStringLiteral("images/icon%1@2x.png").arg(i);
        QTest::newRow("illustration") << "images/about.png"
                                      << "images/about@2x.png";
        QTest::newRow("desktop icon 16") << "linux/icons/zeltravin-16.png"
                                         << "images/mainicon.png";
    }

    void twinsShowTheSameDrawing()
    {
        QFETCH(QString, small);
        QFETCH(QString, large);
        const QImage one(kSource + small);
        const QImage halved =
            QImage(kSource + large)
                .scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(meanDifference(one, halved) < 16, qPrintable(small));
    }

    void iconColours_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("channel"); // 0 red, 1 green
        QTest::newRow("red cross") << "images/icon0.png" << 0;
        QTest::newRow("green check mark") << "images/icon6.png" << 1;
    }

    // The two icons that carry meaning by colour, so that a swap in the order shows.
    void iconColours()
    {
        QFETCH(QString, file);
        QFETCH(int, channel);
        const QImage image(kSource + file);
        double rgb[3] = {};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb p = image.pixel(x, y); qAlpha(p) > 128) {
                    rgb[0] += qRed(p);
                    rgb[1] += qGreen(p);
                    rgb[2] += qBlue(p);
                }
        for (int other = 0; other < 3; ++other)
            if (other != channel)
                QVERIFY(rgb[channel] > 1.8 * rgb[other]);
    }

    // MAINICON holds one 32 x 32 picture with 32-bit colour (alpha included).
    void windowsIcon()
    {
        QFile file(kSource + "windows/zeltravin.ico");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QVERIFY(data.size() > 22);
        const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
        QCOMPARE(qFromLittleEndian<quint16>(bytes + 2), quint16(1)); // an icon
        QCOMPARE(qFromLittleEndian<quint16>(bytes + 4), quint16(1)); // one picture
        QCOMPARE(int(bytes[6]), 32);
        QCOMPARE(int(bytes[7]), 32);
        QCOMPARE(qFromLittleEndian<quint16>(bytes + 12), quint16(32));
    }
};

QTEST_GUILESS_MAIN(TestPictures)

#include "tst_pictures.moc"
