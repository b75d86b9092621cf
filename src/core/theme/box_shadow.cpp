/*
 * Draws box shadows by blurring an antialiased rounded rectangle and tinting it. paintBoxShadows
 * works out the geometry of a shadow and looks for its finished image in a static cache; on a miss
 * renderShadow rasterises the shape, has gaussianBlur soften its coverage and writes the coloured
 * pixels. Sizes are logical until renderShadow multiplies them by the device pixel ratio, and the
 * blur runs in device pixels. Painting and shadowExtent both count on a reach of three sigmas, so
 * the two must change together.
 */
#include "core/theme/box_shadow.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ovra {
namespace {

// The blur radius of a shadow as a Gaussian sigma.
double sigmaOf(double blur) {
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

// One horizontal box-blur pass of radius r over an 8-bit plane (w x h, stride), src to dst.
void boxBlurH(const std::vector<float> &src, std::vector<float> &dst, int w, int h, int r) {
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        const float *in = &src[static_cast<std::size_t>(y) * w];
        float *out = &dst[static_cast<std::size_t>(y) * w];
        // A running sum over the window [x - r, x + r] keeps the cost per pixel independent of r.
        // Samples outside the row count as zero while the divisor stays 2r + 1, so coverage fades
        // towards the edges.
        float acc = 0;
        for (int x = -r; x <= r; ++x) acc += (x >= 0 && x < w) ? in[x] : 0;
        for (int x = 0; x < w; ++x) {
            out[x] = acc * scale;
            const int add = x + r + 1, drop = x - r;
            if (add < w) acc += in[add];
            if (drop >= 0) acc -= in[drop];
        }
    }
}

void transpose(const std::vector<float> &src, std::vector<float> &dst, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dst[static_cast<std::size_t>(x) * h + y] = src[static_cast<std::size_t>(y) * w + x];
}

// Three box blurs approximate a Gaussian of `sigma`.
void gaussianBlur(std::vector<float> &plane, int w, int h, double sigma) {
    if (sigma < 0.5) return;
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    // The three widths must be odd to centre on a pixel, so m passes use wl and the rest wl + 2.
    // For blur 10 at ratio 1, sigma is 6.27 and ideal 12.59, so wl is 11, wu 13 and mIdeal 0.66:
    // one pass of radius 5, then two of radius 6.
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::vector<float> tmp(plane.size());
    for (int pass = 0; pass < 2; ++pass) {  // horizontal, then vertical through a transpose
        const int cw = pass == 0 ? w : h, ch = pass == 0 ? h : w;
        for (int i = 0; i < 3; ++i) {
            const int r = ((i < m ? wl : wu) - 1) / 2;
            boxBlurH(plane, tmp, cw, ch, r);
            plane.swap(tmp);
        }
        // The first transpose leaves a plane h wide and w high, hence the swapped cw and ch of the
        // second pass; the second transpose restores the layout.
        transpose(plane, tmp, cw, ch);
        plane.swap(tmp);
    }
}

QImage renderShadow(QSizeF shapeSize, double radius, double sigma, const QColor &colour, double dpr, double margin) {
    const int w = static_cast<int>(std::ceil((shapeSize.width() + 2 * margin) * dpr));
    const int h = static_cast<int>(std::ceil((shapeSize.height() + 2 * margin) * dpr));
    if (w <= 0 || h <= 0) return {};
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The painter must be destroyed before the mask is read, so it has a scope of its own.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(margin, margin), shapeSize), radius, radius);
    }
    std::vector<float> plane(static_cast<std::size_t>(w) * h);
    // Copied row by row because QImage pads its scan lines to four bytes, while the plane is
    // packed.
    for (int y = 0; y < h; ++y) {
        const uchar *row = mask.constScanLine(y);
        for (int x = 0; x < w; ++x) plane[static_cast<std::size_t>(y) * w + x] = row[x];
    }
    gaussianBlur(plane, w, h, sigma * dpr);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const QRgb base = colour.rgba();
    const double a0 = qAlpha(base) / 255.0;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Rounding in the running sums can leave a value slightly outside 0 to 255, which
            // qRgba would mask to a wrong alpha.
            const double a = std::clamp(plane[static_cast<std::size_t>(y) * w + x] / 255.0, 0.0, 1.0) * a0;
            row[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), static_cast<int>(std::lround(a * 255))));
        }
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

QCache<QString, QImage> &shadowCache() {
    static QCache<QString, QImage> cache(16 * 1024 * 1024);  // bytes
    return cache;
}

}  // namespace

QMarginsF shadowExtent(const std::vector<BoxShadow> &shadows) {
    QMarginsF m;
    for (const BoxShadow &s : shadows) {
        const double reach = 3 * sigmaOf(s.blur) + s.spread;
        // An offset moves room from one side to the other. Blur 10 with offset (0, 4) reaches
        // 18.82, giving 14.82 at the top and 22.82 at the bottom. Starting from zero margins keeps
        // each side from going negative.
        m.setLeft(std::max(m.left(), reach - s.offset.x()));
        m.setRight(std::max(m.right(), reach + s.offset.x()));
        m.setTop(std::max(m.top(), reach - s.offset.y()));
        m.setBottom(std::max(m.bottom(), reach + s.offset.y()));
    }
    return m;
}

void paintBoxShadows(QPainter &painter, const QRectF &shape, double radius, const std::vector<BoxShadow> &shadows) {
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const BoxShadow &s : shadows) {
        if (s.color.alpha() == 0) continue;
        const QRectF r = shape.adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(s.offset);
        if (r.width() <= 0 || r.height() <= 0) continue;
        const double sigma = sigmaOf(s.blur);
        const double margin = std::ceil(3 * sigma);
        const double rr = std::max(0.0, radius + s.spread);
        // The position is left out, so a shape that only moves reuses its image. Any new input to
        // renderShadow must join the key unless it follows from these, as margin follows from
        // sigma.
        const QString key = QStringLiteral("%1x%2:%3:%4:%5:%6")
                                .arg(r.width())
                                .arg(r.height())
                                .arg(rr)
                                .arg(sigma)
                                .arg(s.color.rgba(), 0, 16)
                                .arg(dpr);
        QImage *image = shadowCache().object(key);
        if (!image) {
            auto made = std::make_unique<QImage>(renderShadow(r.size(), rr, sigma, s.color, dpr, margin));
            image = made.get();
            const auto cost = static_cast<qsizetype>(made->sizeInBytes());
            // QCache takes ownership here, and deletes the image at once when its cost exceeds the
            // whole limit. `image` then dangles, so this branch must not touch it.
            if (!shadowCache().insert(key, made.release(), cost)) {
                // Too large to cache: draw it once from a local copy.
                const QImage once = renderShadow(r.size(), rr, sigma, s.color, dpr, margin);
                painter.drawImage(r.topLeft() - QPointF(margin, margin), once);
                continue;
            }
        }
        painter.drawImage(r.topLeft() - QPointF(margin, margin), *image);
    }
}

}  // namespace ovra
