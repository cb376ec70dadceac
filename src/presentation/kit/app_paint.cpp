/*
 * Paints the kit's shapes that Qt styles lack: blurred box shadows, outlines kept inside the box,
 * gradients placed by alignment and symbol-font glyphs. A shadow starts as an alpha mask of a
 * rounded box, which is blurred with three box passes, tinted to premultiplied colour and kept in
 * a process-wide cache keyed by every input. Large boxes reuse a small cached mask through a
 * nine-slice. The blur works in place on Alpha8 or premultiplied ARGB images, one channel and one
 * direction at a time.
 */
#include "presentation/kit/app_paint.h"

#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_style.h"

#include <QCache>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessaly {

namespace {

// Box widths whose three passes approximate a gaussian of `sigma`.
std::array<int, 3> boxesForGauss(double sigma) {
    // Three passes of width w match a gaussian's variance when w² ≈ 12σ²/3 + 1. For σ = 2: √17 ≈
    // 4.12, floored to 4 and made odd, gives wl = 3 and wu = 5. Then mIdeal = (48 − 27 − 36 − 9) /
    // −16 = 1.5, rounded to 2, so the widths are {3, 3, 5}.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = static_cast<int>(std::floor(ideal));
    // Box widths stay odd so each window has a centre pixel and a whole radius.
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4.0 * wl - 4);
    // m is how many of the passes use the narrower width; the rest use wl + 2.
    const int m = static_cast<int>(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) sizes[static_cast<std::size_t>(i)] = i < m ? wl : wu;
    return sizes;
}

// One box pass over one channel laid out with a stride; edges read as transparent.
void boxPass(const uchar *src, uchar *dst, int count, int stride, int radius) {
    if (radius <= 0) {
        for (int i = 0; i < count; ++i) dst[i * stride] = src[i * stride];
        return;
    }
    const int width = 2 * radius + 1;
    int acc = 0;
    // The window of pixel 0 spans −radius..radius and samples outside the line count as zero, so
    // the first radius samples are preloaded and the loop adds the rest.
    for (int i = 0; i < std::min(radius, count); ++i) acc += src[i * stride];
    for (int i = 0; i < count; ++i) {
        const int add = i + radius;
        const int sub = i - radius - 1;
        if (add < count) acc += src[add * stride];
        if (sub >= 0) acc -= src[sub * stride];
        // Rounded division by the window size: with width 5 and sum 12, (12 + 2) / 5 = 2.
        dst[i * stride] = static_cast<uchar>((acc + width / 2) / width);
    }
}

QImage shadowMask(QSizeF boxSize, double radius, double sigma, double dpr) {
    // A margin of three sigmas, in device pixels, leaves room for the blur's tail on every side.
    const int pad = static_cast<int>(std::ceil(3 * sigma * dpr));
    const QSize inner(static_cast<int>(std::ceil(boxSize.width() * dpr)),
                      static_cast<int>(std::ceil(boxSize.height() * dpr)));
    QImage img(inner + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawRoundedRect(QRectF(pad, pad, boxSize.width() * dpr, boxSize.height() * dpr),
                          radius * dpr, radius * dpr);
    }
    blurImage(img, sigma * dpr);
    return img;
}

QImage tinted(const QImage &mask, const QColor &color) {
    QImage out(mask.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb c = color.rgba();
    const int r = qRed(c), g = qGreen(c), b = qBlue(c), a = qAlpha(c);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *m = mask.constScanLine(y);
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            // Scales the colour's alpha by the mask and premultiplies the channels: mask 128 on
            // opaque red gives alpha 128 and red 128.
            const int alpha = m[x] * a / 255;
            o[x] = qRgba(r * alpha / 255, g * alpha / 255, b * alpha / 255, alpha);
        }
    }
    return out;
}

QCache<QString, QImage> &shadowCache() {
    // Images are charged by their size in bytes against a 64 MiB budget; the cache owns what it
    // holds and drops the least recently used.
    static QCache<QString, QImage> cache(64 * 1024 * 1024); // cost = bytes
    return cache;
}

} // namespace

void blurImage(QImage &image, double sigma) {
    // A sigma of 0.3 or less, or a null image, leaves the image unchanged.
    if (sigma <= 0.3 || image.isNull()) return;
    if (image.format() != QImage::Format_Alpha8 &&
        image.format() != QImage::Format_ARGB32_Premultiplied) {
        // Any other format is converted so that each pixel is either one byte or four interleaved
        // bytes.
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const int channels = image.format() == QImage::Format_Alpha8 ? 1 : 4;
    const int w = image.width(), h = image.height();
    const auto boxes = boxesForGauss(sigma);
    // Scratch buffers sized to the longer side serve both rows and columns.
    std::vector<uchar> line(static_cast<std::size_t>(std::max(w, h)));
    std::vector<uchar> out(line.size());
    // Each box width is applied horizontally, then vertically, for every channel; the separable
    // passes together approximate a two-dimensional gaussian.
    for (int box : boxes) {
        const int radius = (box - 1) / 2;
        for (int c = 0; c < channels; ++c) {
            for (int y = 0; y < h; ++y) {
                // Channel c of a row starts at byte c and repeats every `channels` bytes.
                uchar *row = image.scanLine(y) + c;
                for (int x = 0; x < w; ++x) line[static_cast<std::size_t>(x)] = row[x * channels];
                boxPass(line.data(), out.data(), w, 1, radius);
                for (int x = 0; x < w; ++x) row[x * channels] = out[static_cast<std::size_t>(x)];
            }
            for (int x = 0; x < w; ++x) {
                for (int y = 0; y < h; ++y)
                    line[static_cast<std::size_t>(y)] = image.scanLine(y)[x * channels + c];
                boxPass(line.data(), out.data(), h, 1, radius);
                for (int y = 0; y < h; ++y)
                    image.scanLine(y)[x * channels + c] = out[static_cast<std::size_t>(y)];
            }
        }
    }
}

void paintBoxShadow(QPainter &p, const QRectF &box, double radius, const BoxShadow &shadow) {
    if (shadow.color.alpha() == 0 || box.isEmpty()) return;
    const QRectF shape = box.translated(shadow.offset)
                             .adjusted(-shadow.spreadRadius, -shadow.spreadRadius,
                                       shadow.spreadRadius, shadow.spreadRadius);
    // A negative spread larger than half the box empties the shape, and then nothing is drawn.
    if (shape.isEmpty()) return;
    // The CSS and Flutter convention: a blur radius b is a gaussian of sigma b/2 (roughly).
    const double sigma = shadow.blurRadius * 0.57735 + 0.5;
    // With the sigma above, a blur radius of 10 gives about 6.27. The device ratio falls back to 1
    // when the painter has no device.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The spread grows the corner radius too, but never past half the shorter side.
    const double r =
        std::min(radius + shadow.spreadRadius, std::min(shape.width(), shape.height()) / 2);

    // A nine-slice of a small box serves any box at least as large as its corners.
    const double corner = std::max(r, 0.0) + 3 * sigma + 1;
    // Example: r = 12 and sigma 6.27 give a corner of about 31.8, so a 65.6 square mask serves
    // shapes wider and taller than 65.6; smaller shapes get a mask of their own size.
    const bool sliced = shape.width() > 2 * corner + 2 && shape.height() > 2 * corner + 2;
    const QSizeF maskBox = sliced ? QSizeF(2 * corner + 2, 2 * corner + 2) : shape.size();
    // Every input of the mask is part of the key, so any change yields a separate image.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(maskBox.width())
                            .arg(maskBox.height())
                            .arg(r)
                            .arg(sigma)
                            .arg(dpr)
                            .arg(shadow.color.rgba());
    QImage *img = shadowCache().object(key);
    if (!img) {
        img = new QImage(tinted(shadowMask(maskBox, r, sigma, dpr), shadow.color));
        img->setDevicePixelRatio(dpr);
        shadowCache().insert(key, img, static_cast<int>(img->sizeInBytes()));
    }
    // The same three-sigma margin as in shadowMask, brought back to logical units.
    const double pad = std::ceil(3 * sigma * dpr) / dpr;
    const QRectF outer = shape.adjusted(-pad, -pad, pad, pad);
    if (!sliced) {
        p.drawImage(outer, *img);
        return;
    }
    // Slice edges in logical units of the image and of the target.
    const double imgW = img->width() / dpr, imgH = img->height() / dpr;
    // Corner slices span the blurred margin plus the rounded corner and are drawn unscaled; the
    // edge slices stretch along one axis and the centre slice along both.
    const double e = pad + corner; // corner slice, from the outer edge inwards
    const double xs[4] = {0, e, imgW - e, imgW};
    const double ys[4] = {0, e, imgH - e, imgH};
    const double xt[4] = {outer.left(), outer.left() + e, outer.right() - e, outer.right()};
    const double yt[4] = {outer.top(), outer.top() + e, outer.bottom() - e, outer.bottom()};
    for (int iy = 0; iy < 3; ++iy) {
        for (int ix = 0; ix < 3; ++ix) {
            const QRectF src(xs[ix] * dpr, ys[iy] * dpr, (xs[ix + 1] - xs[ix]) * dpr,
                             (ys[iy + 1] - ys[iy]) * dpr);
            const QRectF dst(xt[ix], yt[iy], xt[ix + 1] - xt[ix], yt[iy + 1] - yt[iy]);
            if (dst.width() <= 0 || dst.height() <= 0) continue;
            p.drawImage(dst, *img, src);
        }
    }
}

void paintBoxShadows(QPainter &p, const QRectF &box, double radius,
                     const QList<BoxShadow> &shadows) {
    // Shadows are painted in list order, so later ones land over earlier ones.
    for (const BoxShadow &s : shadows) paintBoxShadow(p, box, radius, s);
}

void fillRoundedRect(QPainter &p, const QRectF &box, double radius, const QBrush &brush) {
    // Saved and restored so the caller's pen, brush and hints are left as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawRoundedRect(box, radius, radius);
    p.restore();
}

void strokeRoundedRect(QPainter &p, const QRectF &box, double radius, const QColor &color,
                       double width) {
    if (color.alpha() == 0 || width <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Stroking a path difference keeps the outline inside the box and avoids the double
    // blending that a pen of translucent colour shows where its own segments overlap.
    const QPainterPath outer = roundedPath(box, radius);
    QPainterPath inner;
    // The inner corner shrinks by the stroke width, floored at zero, so the ring keeps an even
    // thickness round the bends.
    const double ir = std::max(0.0, radius - width);
    inner.addRoundedRect(box.adjusted(width, width, -width, -width), ir, ir);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(outer.subtracted(inner));
    p.restore();
}

QPointF alignmentPoint(const QRectF &box, double x, double y) {
    // Maps −1..1 to the box's edges: (0, 0) is the centre and (1, −1) the top-right corner.
    return QPointF(box.center().x() + x * box.width() / 2, box.center().y() + y * box.height() / 2);
}

QLinearGradient alignedGradient(const QRectF &box, QPointF from, QPointF to) {
    return QLinearGradient(alignmentPoint(box, from.x(), from.y()),
                           alignmentPoint(box, to.x(), to.y()));
}

QLinearGradient accentGradient(const QRectF &box, QPointF from, QPointF to) {
    const AppTokens &t = AppTokensOf::tokens();
    QLinearGradient g = alignedGradient(box, from, to);
    g.setColorAt(0, t.accentText);
    g.setColorAt(1, t.accentStrong);
    return g;
}

void paintGlyph(QPainter &p, const QRectF &box, char32_t codePoint, double size,
                const QColor &color, Qt::Alignment align) {
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(appIconFont(size));
    p.setPen(color);
    // The symbol font's glyphs sit in an em square; centring the em box (not the ink or the
    // line box) keeps icons aligned with each other whatever their shape.
    const QString glyph = appGlyph(codePoint);
    const double em = size;
    double x = box.left();
    if (align & Qt::AlignHCenter)
        x = box.center().x() - em / 2;
    else if (align & Qt::AlignRight)
        x = box.right() - em;
    double top = box.top();
    if (align & Qt::AlignVCenter)
        top = box.center().y() - em / 2;
    else if (align & Qt::AlignBottom)
        top = box.bottom() - em;
    // The symbol font draws every glyph in the em square that ends at the baseline.
    p.drawText(QPointF(x, top + em), glyph);
    p.restore();
}

// The painter begins on the widget here and ends when the struct goes out of scope, so the struct
// belongs inside a paint event.
WidgetPainter::WidgetPainter(QWidget *widget, double inset)
    : t(AppTokensOf::tokens()), p(widget),
      box(QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset)) {
    p.setRenderHint(QPainter::Antialiasing);
}

QPainterPath roundedPath(const QRectF &box, double radius) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

void drawTextCentredV(QPainter &p, double x, double midY, const QString &text, const QFont &f) {
    const QFontMetricsF fm(f);
    p.setFont(f);
    // The baseline sits (ascent − descent) / 2 below midY. With ascent 14 and descent 4 it is 5
    // below, which centres the span from ascent to descent on midY.
    p.drawText(QPointF(x, midY + (fm.ascent() - fm.descent()) / 2), text);
}

} // namespace tessaly
