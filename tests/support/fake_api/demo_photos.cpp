/*
 * Draws a small SVG for each product in a fixed table and points the demo catalog at the pictures.
 * svgOf() layers backdrop, shadow, outline, details and sheen, taking the outline and details from
 * the product's shape. applyDemoPhotos() then writes the addresses into the products and raises
 * the catalog version so that clients fetch them again.
 */
#include "fake_api/demo_photos.h"

#include <QCryptographicHash>
#include <QStringList>

#include <cstdint>

namespace ovra::test {
namespace {

// A new shape needs a case in both outlineOf() and detailsOf(); without one it falls through to an
// empty string and is drawn without outline or details.
enum class Shape { bottle, can, sack, box, carton, fruit };

// Colours go into the SVG text as they stand, so each must be a valid SVG colour.
struct Look {
    const char *productId;
    Shape shape;
    const char *body;      // the object's own colour
    const char *accent;    // its label or inner colour
    const char *backdrop;  // the backdrop's outer colour (it lightens towards the middle)
};

// 640 x 480, the object drawn smaller about the middle, so a square tile and a 16:9 sheet both keep it whole.
constexpr Look kLooks[] = {
    {"p_coca", Shape::bottle, "#5a1a10", "#d62828", "#f3c9c4"},
    {"p_agua", Shape::bottle, "#7fc8f8", "#1d70b8", "#cfe8f7"},
    {"p_presidente", Shape::bottle, "#2d6a4f", "#f4f1de", "#cde3d6"},
    {"p_aceite", Shape::bottle, "#e9c46a", "#2a9d8f", "#f5e6c0"},
    {"p_malta", Shape::can, "#3d2b1f", "#c9a227", "#eadcc6"},
    {"p_jugo", Shape::carton, "#f77f00", "#fcbf49", "#fde3c2"},
    {"p_leche", Shape::carton, "#eef3fa", "#1d4e89", "#d5e2f2"},
    {"p_cafe", Shape::sack, "#9b2226", "#e9d8a6", "#efd2c8"},
    {"p_arroz", Shape::sack, "#f4f1de", "#3a86ff", "#dfe6f3"},
    {"p_detergente", Shape::box, "#1d4ed8", "#f59e0b", "#d3def8"},
    {"p_galletas", Shape::box, "#f4a261", "#6d4c41", "#f7dfc9"},
    {"p_aguacate", Shape::fruit, "#386641", "#a7c957", "#e1ecd0"},
    {"p_cebolla", Shape::fruit, "#7b2cbf", "#c77dff", "#eadcf5"},
};

// The object's outline, drawn twice: in its colour, then under a light-to-dark sheen.
QString outlineOf(Shape shape) {
    // The paths share the 640 x 480 space with detailsOf(), whose labels and sides repeat these
    // coordinates. Moving an outline means moving its details too.
    switch (shape) {
        // The neck spans x 296 to 344 and the body 248 to 392, which is why the label in
        // detailsOf() starts at 248 and is 144 wide.
        case Shape::bottle:
            return QStringLiteral(
                "M296 52 h48 v58 c0 36 48 52 48 100 v198 q0 14 -14 14 h-116 q-14 0 -14 -14 v-198 c0 -48 48 -64 48 -100 "
                "z");
        case Shape::can:
            // Only the sides and the curved bottom; the open top is covered by the lid ellipse,
            // which has the same radii, 75 and 18.
            return QStringLiteral("M245 130 v264 a75 18 0 0 0 150 0 v-264 z");
        case Shape::sack:
            return QStringLiteral(
                "M232 150 q20 -44 44 -12 q24 -36 44 -6 q24 -36 44 -6 q24 -30 44 22 l20 250 q2 26 -24 28 h-172 "
                "q-26 -2 -24 -28 z");
        case Shape::box:
            return QStringLiteral("M232 150 h150 v262 h-150 z");
        case Shape::carton:
            return QStringLiteral("M258 178 h124 v234 h-124 z");
        case Shape::fruit:
            // Two half-ellipse arcs, there and back, since a single arc cannot close on its own
            // starting point.
            return QStringLiteral("M190 330 a82 96 0 1 0 164 0 a82 96 0 1 0 -164 0 z");
    }
    return {};
}

// What each shape adds over its outline: caps, labels, sides, a second fruit.
QString detailsOf(const Look &look) {
    const QString accent = QString::fromLatin1(look.accent);
    const QString body = QString::fromLatin1(look.body);
    switch (look.shape) {
        // The cap runs from x 290 to 350, 6 past the neck on both sides, and reaches down to y 58
        // to cover the neck's top edge at 52.
        case Shape::bottle:
            return QStringLiteral(
                       "<rect x='290' y='34' width='60' height='24' rx='5' fill='%1'/>"
                       "<rect x='248' y='250' width='144' height='96' fill='%1'/>"
                       "<rect x='248' y='262' width='144' height='8' fill='#ffffff' opacity='0.5'/>")
                .arg(accent);
        case Shape::can:
            return QStringLiteral(
                       "<ellipse cx='320' cy='130' rx='75' ry='18' fill='#c9ccd1'/>"
                       "<ellipse cx='320' cy='130' rx='60' ry='12' fill='#aeb2b8'/>"
                       "<rect x='245' y='210' width='150' height='110' fill='%1'/>")
                .arg(accent);
        case Shape::sack:
            return QStringLiteral(
                       "<rect x='262' y='236' width='120' height='96' rx='14' fill='%1'/>"
                       "<rect x='282' y='258' width='80' height='10' rx='5' fill='#ffffff' opacity='0.7'/>"
                       "<rect x='282' y='280' width='56' height='10' rx='5' fill='#ffffff' opacity='0.7'/>")
                .arg(accent);
        // Side and top are each drawn twice: in the body colour, then under translucent black or
        // white, so one colour gives three tones. Both start at the front face's corner, 382,150
        // or 232,150.
        case Shape::box:
            return QStringLiteral(
                       "<path d='M382 150 l52 -30 v262 l-52 30 z' fill='%2'/>"
                       "<path d='M382 150 l52 -30 v262 l-52 30 z' fill='#000000' opacity='0.28'/>"
                       "<path d='M232 150 l52 -30 h150 l-52 30 z' fill='%2'/>"
                       "<path d='M232 150 l52 -30 h150 l-52 30 z' fill='#ffffff' opacity='0.25'/>"
                       "<rect x='232' y='236' width='150' height='74' fill='%1'/>")
                .arg(accent, body);
        case Shape::carton:
            return QStringLiteral(
                       "<path d='M382 178 l36 -22 v234 l-36 22 z' fill='%2'/>"
                       "<path d='M382 178 l36 -22 v234 l-36 22 z' fill='#000000' opacity='0.25'/>"
                       "<path d='M258 178 l24 -70 h100 l-24 70 z' fill='%2'/>"
                       "<path d='M382 178 l-24 -70 l36 -8 l24 56 z' fill='%2'/>"
                       "<path d='M382 178 l-24 -70 l36 -8 l24 56 z' fill='#000000' opacity='0.2'/>"
                       "<rect x='280' y='96' width='80' height='14' fill='%2'/>"
                       "<rect x='258' y='250' width='124' height='100' fill='%1'/>")
                .arg(accent, body);
        // The final sheen follows the outline and covers only the first fruit, so the second one
        // brings its own. It is drawn later and overlaps the first from x 326 to 354.
        case Shape::fruit:
            return QStringLiteral(
                       "<ellipse cx='400' cy='350' rx='74' ry='84' fill='%2'/>"
                       "<ellipse cx='400' cy='350' rx='74' ry='84' fill='url(#sheen)'/>"
                       "<ellipse cx='400' cy='350' rx='40' ry='48' fill='%1' opacity='0.55'/>"
                       "<rect x='266' y='218' width='10' height='30' rx='5' fill='#5b3a1e'/>"
                       "<ellipse cx='250' cy='300' rx='22' ry='40' fill='#ffffff' opacity='0.3'/>")
                .arg(accent, body);
    }
    return {};
}

QByteArray svgOf(const Look &look) {
    const QString outline = outlineOf(look.shape);
    // One arg() call with four values fills all markers at once, so inserted text is not searched
    // again. The "50%" and the like stay as they are because no digit follows the sign. The group
    // is scaled to 0.78 about the centre: a bottle from y 34 to 422 lands at about 79 to 382,
    // inside the 60 to 420 that a 16:9 cut keeps.
    const QString svg =
        QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' width='640' height='480' viewBox='0 0 640 480'>"
            "<defs>"
            "<radialGradient id='backdrop' cx='50%' cy='38%' r='70%'>"
            "<stop offset='0' stop-color='#fbf8f3'/><stop offset='1' stop-color='%1'/></radialGradient>"
            "<linearGradient id='sheen' x1='0' y1='0' x2='1' y2='0'>"
            "<stop offset='0' stop-color='#ffffff' stop-opacity='0.3'/>"
            "<stop offset='0.3' stop-color='#ffffff' stop-opacity='0'/>"
            "<stop offset='1' stop-color='#000000' stop-opacity='0.3'/></linearGradient>"
            "</defs>"
            "<rect width='640' height='480' fill='url(#backdrop)'/>"
            "<rect y='400' width='640' height='80' fill='#000000' opacity='0.05'/>"
            "<g transform='translate(320 240) scale(0.78) translate(-320 -240)'>"
            "<ellipse cx='320' cy='428' rx='150' ry='18' fill='#000000' opacity='0.16'/>"
            "<path d='%2' fill='%3'/>"
            "%4"
            "<path d='%2' fill='url(#sheen)'/>"
            "</g>"
            "</svg>")
            .arg(QString::fromLatin1(look.backdrop), outline, QString::fromLatin1(look.body), detailsOf(look));
    return svg.toUtf8();
}

}  // namespace

// Built anew on each call, in the table's order. The product id becomes the file name and part of
// an address, so it must suit both.
std::vector<DemoPhoto> demoPhotos() {
    std::vector<DemoPhoto> out;
    for (const Look &look : kLooks) {
        const QString id = QString::fromLatin1(look.productId);
        out.push_back({id, id + QStringLiteral(".svg"), svgOf(look)});
    }
    return out;
}

// `baseUrl` comes without a closing slash, as one is added here. Pictures whose product is not in
// the data are passed over.
void applyDemoPhotos(FakeData &data, const QString &baseUrl) {
    for (const DemoPhoto &photo : demoPhotos()) {
        if (Json *product = data.find(data.products, photo.productId))
            (*product)["photo_url"] = (baseUrl + QLatin1Char('/') + photo.file).toStdString();
    }
    // The products changed, so the catalog's version does too, as a real server's would. The picture server takes
    // a new port on every run, so the version is made from the address: a register that kept an earlier run's
    // catalog (and its dead addresses) is told to download it again, while the same address keeps the same version.
    const QByteArray digest = QCryptographicHash::hash(baseUrl.toUtf8(), QCryptographicHash::Sha256);
    // The first five digest bytes make a 40-bit number, at most 1099511627775, which a JSON reader
    // that uses doubles still holds exactly.
    std::int64_t fromAddress = 0;
    // The cast matters where char is signed: a byte of 0x80 would otherwise become -128 and set
    // all the higher bits.
    for (int i = 0; i < 5; ++i) fromAddress = (fromAddress << 8) | static_cast<unsigned char>(digest.at(i));
    // The 1 makes the version grow even if the five bytes are all zero. It is added to the old
    // version, so a second call raises it again.
    data.catalogVersion += 1 + fromAddress;
}

}  // namespace ovra::test
