/*
 * Checks how a picture's printed size is worked out, from loading the file to the rectangle drawn
 * in the preview. Sizes are in units of 1440 to the inch: an image's pixels and resolution give
 * its natural size, typed inches are converted to the same units, and the preview turns units into
 * pixels at the screen's resolution. Files that cannot be loaded and sizes that cannot be used
 * raise a DbError naming the file or the box. The picture files are made by the tests themselves
 * in a temporary folder.
 */
#include "authoring/PictureSize.h"
#include "data/DbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;

namespace {

// The resolution is set explicitly because the size in inches depends on it; a new QImage would
// otherwise bring a default of its own. Dots per metre times 0.0254 gives dpi.
QImage filled(int width, int height, int dotsPerMeterX, int dotsPerMeterY) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setDotsPerMeterX(dotsPerMeterX);
    image.setDotsPerMeterY(dotsPerMeterY);
    return image;
}

// A 1x1 GIF (Qt reads GIF but cannot write it).
const QByteArray kTinyGif = QByteArray::fromHex(
    "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

} // namespace

class TestPictureSize : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

    // Uses qFatal because QVERIFY returns without a value and so cannot be used in a function that
    // returns a path. A short write counts as failure too, since a truncated picture would test
    // something else.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_tmp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); } // "," is no decimal point

    void naturalSizeAndLabels_data() {
        QTest::addColumn<QImage>("image");
        // QSizeF takes the width first, while the labels below start with the height. In the first
        // row 254 pixels at 127 dpi are 2 inches, or 2880 units, and 127 pixels are 1440.
        QTest::addColumn<QSizeF>("units");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("width");
        // 5000 dots per metre is exactly 127 dpi.
        QTest::newRow("1 x 2 inches")
            << filled(254, 127, 5000, 5000) << QSizeF(2880, 1440) << "Actual Height = 1"
            << "Actual Width = 2";
        // Files store 96 dpi as 3780 dots per metre (96.01 dpi).
        QTest::newRow("96 dpi") << filled(96, 144, 3780, 3780) << QSizeF(1440, 2160)
                                << "Actual Height = 1.5"
                                << "Actual Width = 1";
        // About 300 dpi across and 100 dpi down, so 300 x 100 pixels make a square inch. Using one
        // resolution for both axes would fail here.
        QTest::newRow("own resolution per axis")
            << filled(300, 100, 11811, 3937) << QSizeF(1440, 1440) << "Actual Height = 1"
            << "Actual Width = 1";
        // 100 / 96 = 1.041667 and 1 / 96 = 0.01041667: the labels carry seven significant digits.
        // In units the sizes are 1500 and 15.
        QTest::newRow("single precision")
            << filled(100, 1, 3780, 3780) << QSizeF(1500, 15) << "Actual Height = 0.01041667"
            << "Actual Width = 1.041667";
    }
    void naturalSizeAndLabels() {
        QFETCH(QImage, image);
        QFETCH(QSizeF, units);
        const QSizeF got = pictures::naturalUnits(image);
        QCOMPARE(got, units);
        QFETCH(QString, height);
        QFETCH(QString, width);
        QCOMPARE(pictures::heightLabel(got), height);
        QCOMPARE(pictures::widthLabel(got), width);
    }

    void loadsEveryFormatWithItsResolution_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("pixels");

        // The files are written while the table is built; m_tmp belongs to the test object, so
        // they still exist when the rows run.
        const QImage inches = filled(254, 127, 5000, 5000);
        const QString bmp = m_tmp.filePath(QStringLiteral("inches.bmp"));
        QVERIFY(inches.save(bmp, "BMP"));
        QTest::newRow("bmp") << bmp << 127 << QSize(254, 127);

        // The same bitmap with its resolution fields (bytes 38 to 45) zeroed:
        // the file gives no resolution.
        QFile f(bmp);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // Eight bytes replace eight, so the offsets in the rest of the file stay valid.
        bytes.replace(38, 8, QByteArray(8, '\0'));
        QTest::newRow("bmp without resolution") << write(QStringLiteral("nores.bmp"), bytes)
                                                << pictures::kDefaultDpi << QSize(254, 127);

        const QString png = m_tmp.filePath(QStringLiteral("p.png"));
        // 11811 dots per metre is 299.9994 dpi, so the result has to be rounded; cutting it off
        // would give 299.
        QVERIFY(filled(30, 20, 11811, 11811).save(png, "PNG"));
        QTest::newRow("png") << png << 300 << QSize(30, 20);

        const QString jpg = m_tmp.filePath(QStringLiteral("p.jpg"));
        // 2835 dots per metre is 72.009 dpi, rounded to 72. JPEG alters the pixels, but only size
        // and resolution are compared.
        QVERIFY(filled(16, 8, 2835, 2835).save(jpg, "JPEG"));
        QTest::newRow("jpeg") << jpg << 72 << QSize(16, 8);

        // GIF has no field for dots per inch, so the default applies.
        QTest::newRow("gif") << write(QStringLiteral("p.gif"), kTinyGif) << pictures::kDefaultDpi
                             << QSize(1, 1);
    }
    void loadsEveryFormatWithItsResolution() {
        QFETCH(QString, path);
        QFETCH(int, dpi);
        QFETCH(QSize, pixels);
        const QImage image = pictures::load(path);
        QCOMPARE(image.size(), pixels);
        // Both axes are checked, as each has its own value in the image.
        QCOMPARE(pictures::dpiX(image), dpi);
        QCOMPARE(pictures::dpiY(image), dpi);
    }

    void unloadablePictureNamesTheFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << m_tmp.filePath(QStringLiteral("gone.bmp")) << "does not exist";
        // The path exists, so this needs another reason than the missing file.
        QTest::newRow("folder") << m_tmp.path() << "not a file";
        QTest::newRow("not a picture")
            << write(QStringLiteral("notes.bmp"), "these are not pixels") << "";
        QTest::newRow("empty file") << write(QStringLiteral("empty.png"), {}) << "";
    }
    void unloadablePictureNamesTheFile() {
        QFETCH(QString, path);
        QFETCH(QString, why);
        try {
            pictures::load(path);
            // Reached only when nothing was thrown. QFAIL records the failure and returns, so the
            // handler below does not catch it.
            QFAIL("loaded");
        } catch (const DbError& e) {
            // The path must stand in quotes, so the user can see exactly which file was meant.
            QVERIFY2(e.message().contains(QLatin1Char('"') + path + QLatin1Char('"')),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(why), qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, pictures::load(QString()));
    }

    void parsesPrintSizes_data() {
        QTest::addColumn<QString>("text");
        // -1 can mark a refusal because every accepted size is above zero.
        QTest::addColumn<double>("units"); // -1: refused
        QTest::newRow("whole") << "2" << 2880.0;
        QTest::newRow("fraction") << "0.5" << 720.0;
        QTest::newRow("leading point") << ".25" << 360.0;
        QTest::newRow("blanks around") << " 1 " << 1440.0;
        QTest::newRow("text") << "tall" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        // Depends on the default locale set in initTestCase(); a locale with a decimal comma could
        // read this as 1.5.
        QTest::newRow("comma") << "1,5" << -1.0;
        QTest::newRow("zero") << "0" << -1.0;
        QTest::newRow("negative") << "-1" << -1.0;
        QTest::newRow("overflow") << "1e999" << -1.0;
        QTest::newRow("inf") << "inf" << -1.0;
        // 1e306 fits in a double, but 1e306 * 1440 = 1.44e309 does not, so the limit must hold for
        // the converted value too.
        QTest::newRow("too large to draw") << "1e306" << -1.0;
    }
    void parsesPrintSizes() {
        QFETCH(QString, text);
        QFETCH(double, units);
        if (units > 0) {
            // The second argument names the box and matters only for the error message, checked
            // below.
            QCOMPARE(pictures::parseInches(text, QStringLiteral("Print Height")), units);
            return;
        }
        try {
            pictures::parseInches(text, QStringLiteral("Print Height"));
            QFAIL("accepted");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("Print Height")));
            QVERIFY(e.message().contains(QLatin1Char('"') + text + QLatin1Char('"')));
        }
    }

    void previewRectangle_data() {
        // Height comes before width here, but QRectF takes left, top, width, height, so the last
        // two numbers appear swapped.
        QTest::addColumn<double>("heightUnits");
        QTest::addColumn<double>("widthUnits");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QRectF>("rect");
        // Height 1 inch, width 2 inches; top left 500/1440 inch in.
        QTest::newRow("96 dpi") << 1440.0 << 2880.0 << 96.0
                                << QRectF(500.0 / 15, 500.0 / 15, 192, 96);
        // At 144 dpi ten units make a pixel: 500 / 10 = 50 for the corner, 2880 / 10 = 288 and
        // 1440 / 10 = 144 for the size.
        QTest::newRow("144 dpi") << 1440.0 << 2880.0 << 144.0 << QRectF(50, 50, 288, 144);
        // At 72 dpi twenty units make a pixel, so the corner moves to 25 and 720 units become 36.
        // The margin scales with the resolution like the picture.
        QTest::newRow("half inch square") << 720.0 << 720.0 << 72.0 << QRectF(25, 25, 36, 36);
    }
    void previewRectangle() {
        QFETCH(double, heightUnits);
        QFETCH(double, widthUnits);
        QFETCH(double, dpi);
        QFETCH(QRectF, rect);
        QCOMPARE(pictures::previewRect(heightUnits, widthUnits, dpi, dpi), rect);
    }
};

// QImage works without a GUI application, so the test can run where there is no display.
QTEST_GUILESS_MAIN(TestPictureSize)
#include "tst_picturesize.moc"
