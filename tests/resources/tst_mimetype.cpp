#include "common/Fixtures.h"
#include "coursepack/CoursePack.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// The packed course's file type, as a file manager sees it once the program's MIME package is
// installed: a database is built from it here with the system's own tool and asked through
// GLib's gio, which GNOME's and Xfce's file managers (and xdg-mime under them) use.
class TestMimeType : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QString m_gio;
    QTemporaryDir m_files;
    const QString m_linux = QStringLiteral(ZELTRAVIN_SOURCE_DIR "/resources/linux/");
    const QString m_type = QStringLiteral("application/x-zeltravin-course");

private slots:
    void initTestCase()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (tool.isEmpty())
            QSKIP("update-mime-database (shared-mime-info) is not installed");
        m_gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (m_gio.isEmpty())
            QSKIP("gio (libglib2.0-bin) is not installed");
        QDir(m_data.path()).mkpath("mime/packages");
        QVERIFY(QFile::copy(m_linux + "ru.ormeld.Zeltravin.mime.xml",
                            m_data.filePath("mime/packages/ru.ormeld.Zeltravin.xml")));
        // Read before the system's own folders, which the database needs for ZIP itself.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_data.path()) + ":/usr/local/share:/usr/share");
        QProcess update;
        update.start(tool, {m_data.filePath("mime")});
        QVERIFY(update.waitForFinished());
        QCOMPARE(update.exitCode(), 0);
        QCOMPARE(update.readAllStandardError(), QByteArray());
    }

    void recognisesAPackedCourse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("course"); // a packed course, or a ZIP of something else
        QTest::addColumn<QString>("type");
        QTest::newRow("by extension") << "урок.zeltravin" << true << m_type;
        QTest::newRow("by content") << "from-mail" << true << m_type;
        QTest::newRow("another archive") << "photos.zip" << false << "application/zip";
    }
    void recognisesAPackedCourse()
    {
        QFETCH(QString, name);
        QFETCH(bool, course);
        QFETCH(QString, type);
        QTemporaryDir folder;
        fixture::writeFile(folder.filePath(course ? "course.toml" : "photo.png"), "title = \"К\"\n");
        const QString file = m_files.filePath(name);
        QCOMPARE(course::packCourse(folder.path(), file), QString());
        QProcess gio;
        gio.start(m_gio, {"info", "--attributes=standard::content-type", file});
        QVERIFY(gio.waitForFinished());
        QCOMPARE(gio.exitCode(), 0);
        const QString said = QString::fromUtf8(gio.readAllStandardOutput());
        QVERIFY2(said.contains("standard::content-type: " + type + "\n"), qPrintable(said));
    }

    // A file manager offers the program for the type, and passes it the file.
    void desktopEntryOpensTheType()
    {
        QSettings entry(m_linux + "ru.ormeld.Zeltravin.desktop", QSettings::IniFormat);
        entry.beginGroup("Desktop Entry");
        QVERIFY(entry.value("MimeType").toString().split(u';').contains(m_type));
        QVERIFY(entry.value("Exec").toString().contains(QRegularExpression(" %[fF]$")));
    }
};

QTEST_GUILESS_MAIN(TestMimeType)
#include "tst_mimetype.moc"
