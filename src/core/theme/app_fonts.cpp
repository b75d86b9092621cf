#include "core/theme/app_fonts.h"

#include "core/theme/shaped_text.h"

#include <QCache>
#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QPair>
#include <QRectF>
#include <QResource>

#include <cmath>

// Resource initialisers live outside any namespace.
static void initFontResources() {
    Q_INIT_RESOURCE(app_fonts);
}

namespace ovra {
namespace {

constexpr const char *kWideFamily = "Archivo 118";
constexpr const char *kWideTabularFamily = "Archivo 118 Tabular";

bool gTried = false;
bool gLoaded = false;
bool gIconsLoaded = false;

}  // namespace

bool loadAppFonts() {
    if (gTried) return gLoaded;
    gTried = true;
    initFontResources();
    const QDir dir(QStringLiteral(":/ovra/fonts"));
    // Listed without a name filter (a pattern is compiled to a regular expression), hidden names included (no
    // check of each): the folder is the library's own and holds the faces only.
    QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeIf([](const QString &file) { return !file.endsWith(QLatin1String(".ttf")); });
    int added = 0;
    for (const QString &file : files) {
        // The faces lie uncompressed in the library's read-only data: the font database reads them where they lie
        // (the pages it needs, when it needs them) instead of a copy of every file read whole at start.
        const QResource face(dir.filePath(file));
        const QByteArray data = face.compressionAlgorithm() == QResource::NoCompression
                                    ? QByteArray::fromRawData(reinterpret_cast<const char *>(face.data()), face.size())
                                    : face.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        if (id < 0) continue;
        ++added;
        if (QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(kIconFamily))) gIconsLoaded = true;
    }
    gLoaded = added > 0 && added == files.size();
    if (!gLoaded)
        qWarning().noquote() << "Bundled fonts are missing (run scripts/fetch_assets.sh and rebuild); using the "
                                "system font";
    return gLoaded;
}

bool appFontsLoaded() {
    return gLoaded;
}

QString resolvedFamily(const QString &family, bool tabular, bool wide) {
    if (gLoaded && wide && family == QLatin1String("Archivo"))
        return QString::fromLatin1(tabular ? kWideTabularFamily : kWideFamily);
    return family;
}

QFont iconFont(double pixelSize) {
    QFont f(QString::fromLatin1(kIconFamily));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void paintIcon(QPainter &painter, const QRectF &box, const QString &name, const QColor &colour, double pixelSize) {
    if (name.isEmpty() || !gIconsLoaded) return;
    // An icon is a ligature: the font's whole substitution table runs to find its one glyph, so each name and size
    // is shaped once.
    const int pixels = std::max(1, static_cast<int>(std::lround(pixelSize)));
    thread_local QCache<QPair<QString, int>, ShapedLine> icons(1024);
    const QPair<QString, int> key(name, pixels);
    ShapedLine shaped;
    if (const ShapedLine *known = icons.object(key)) {
        shaped = *known;
    } else {
        shaped = shapedLine(iconFont(pixelSize), name);
        icons.insert(key, new ShapedLine(shaped));
    }
    painter.save();
    painter.setPen(colour);
    if (!drawShapedLineCentred(painter, box, shaped)) {
        painter.setFont(iconFont(pixelSize));
        painter.drawText(box, Qt::AlignCenter, name);
    }
    painter.restore();
}

}  // namespace ovra
