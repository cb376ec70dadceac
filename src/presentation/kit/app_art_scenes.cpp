/*
 * Paints the procedural pictures: perspective arenas, a basket, courts from above, a ball, a
 * tactics board, a practice floor, stands, an LED scoreboard and a tileable surface texture,
 * together with the small brushes shared in detail. A scene makes a canvas, binds a ScenePainter,
 * and paints its layers from back to front. Most scenes finish with finishScene, which adds the
 * vignette, ends the painter and then writes grain straight into the pixels. Court geometry is
 * given in metres, centred on the court, and reaches the pixels through a scale or a quadToQuad
 * perspective transform. Random choices come from Rng or a small linear congruential state seeded
 * by the caller, so they repeat for a given seed. hoopScene paints over arenaScene, and
 * trainingScene paints over courtTopScene.
 */
#include "presentation/kit/app_art_scenes.h"

#include "presentation/kit/app_art_brushes.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <random>

namespace tessaly::art {

using detail::canvas;
using detail::glow;
using detail::rgba;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Court of 28 by 15 metres: x along the length (-14..14), y across (-7.5..7.5).
constexpr double kHalfLength = 14.0;
constexpr double kHalfWidth = 7.5;
constexpr double kBasketFromBaseline = 1.575;
constexpr double kThreeRadius = 6.75;
// With these values the straight corner lines run sqrt(6.75² − 6.6²) ≈ 1.415 m past the basket,
// which is about 2.99 m from the baseline.
constexpr double kThreeCorner = 6.6; // half width of the straight corner lines
constexpr double kKeyLength = 5.8;
constexpr double kKeyHalfWidth = 2.45;
constexpr double kCircle = 1.8;

// Large blurs run on a smaller copy: the result is soft anyway, and it is many times faster.
void softBlur(QImage &img, double sigma) {
    // Small sigmas are blurred directly at full size.
    if (sigma <= 3) {
        blurImage(img, sigma);
        return;
    }
    // Example: sigma 12 gives a factor of 6, so an 1800×900 image is blurred as 300×150 with sigma
    // 2 and then scaled back up. The factor never goes above 8.
    const double factor = std::min(8.0, sigma / 2.0);
    const QSize full = img.size();
    // expandedTo keeps the reduced copy at least 1×1 pixel, even for a tiny image.
    QImage small = img.scaled((QSizeF(full) / factor).toSize().expandedTo(QSize(1, 1)),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    blurImage(small, sigma / factor);
    img = small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Every call advances the engine, so the order of the draws defines the picture. Adding or moving
// one draw changes every random choice made after it.
struct Rng {
    explicit Rng(quint32 seed) : engine(seed) {}
    double uni() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine); }
    double range(double a, double b) { return a + (b - a) * uni(); }
    std::mt19937 engine;
};

} // namespace

namespace detail {

QImage canvas(QSize size, const QColor &fill) {
    // Uses the premultiplied format that renderAsset also converts decoded files to. grain and the
    // mask sampling rely on this 32-bit layout.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

QColor rgba(int r, int g, int b, double a) {
    QColor c(r, g, b);
    // Alpha is given from 0 to 1 rather than from 0 to 255.
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// Gradient stops: the full colour at 0 and, when core is set, again at core; 35% of the alpha at
// min(0.95, core + (1 − core)·0.35); clear at 1. With core 0 the middle stop is at 0.35, and with
// core 0.4 it is at 0.61.
void glow(QPainter &p, QPointF centre, double radius, const QColor &colour, double core) {
    QRadialGradient g(centre, radius);
    QColor clear = colour;
    clear.setAlpha(0);
    g.setColorAt(0, colour);
    if (core > 0) g.setColorAt(core, colour);
    QColor mid = colour;
    mid.setAlphaF(colour.alphaF() * 0.35f);
    g.setColorAt(std::min(0.95, core + (1 - core) * 0.35), mid);
    g.setColorAt(1, clear);
    // Leaves the pen off and the gradient brush set on the caller's painter.
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

} // namespace detail

namespace {

// A cone of light between two horizontal spans, fading towards its foot.
void beam(QPainter &p, QPointF top, double topHalf, QPointF foot, double footHalf,
          const QColor &colour) {
    // A trapezoid whose top span and foot span can sit at different x positions, so the beam can
    // lean.
    QPolygonF shape;
    shape << QPointF(top.x() - topHalf, top.y()) << QPointF(top.x() + topHalf, top.y())
          << QPointF(foot.x() + footHalf, foot.y()) << QPointF(foot.x() - footHalf, foot.y());
    // The gradient axis runs from the top to the foot, so the fade follows the beam even when it
    // leans.
    QLinearGradient g(top, foot);
    QColor clear = colour;
    clear.setAlpha(0);
    g.setColorAt(0, colour);
    g.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(shape);
}

// Fine luminance grain, as film or a camera sensor leaves it.
void grain(QImage &img, double amount, quint32 seed) {
    // The per-pixel noise comes from a 32-bit linear congruential state derived from the seed, so
    // the grain repeats for a given seed.
    quint32 state = seed * 2654435761u + 1u;
    for (int y = 0; y < img.height(); ++y) {
        // Rows are read as QRgb, which matches the 32-bit canvas format.
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int a = qAlpha(row[x]);
            // Fully transparent pixels are skipped, but the state has already advanced, so the
            // noise pattern does not depend on coverage.
            if (a == 0) continue;
            // The top byte of the state gives noise in ±amount, scaled by alpha. At full alpha
            // with amount 7 the shift is up to ±7, and at alpha 128 it is about ±3.5. The int cast
            // truncates toward zero.
            const int n = static_cast<int>(((state >> 24) / 255.0 - 0.5) * 2 * amount * a / 255.0);
            // Premultiplied channels may never exceed alpha, so each channel is clamped to 0..a.
            row[x] = qRgba(std::clamp(qRed(row[x]) + n, 0, a), std::clamp(qGreen(row[x]) + n, 0, a),
                           std::clamp(qBlue(row[x]) + n, 0, a), a);
        }
    }
}

void vignette(QPainter &p, const QRectF &r, const QColor &edge, double inner = 0.45) {
    // The radius is half the diagonal, so the corners just reach the edge colour. At 1600×1000 the
    // radius is about 943 px, and with inner 0.45 everything within about 424 px of the centre
    // stays untouched.
    QRadialGradient g(r.center(), std::hypot(r.width(), r.height()) / 2);
    QColor clear = edge;
    clear.setAlpha(0);
    g.setColorAt(0, clear);
    g.setColorAt(inner, clear);
    g.setColorAt(1, edge);
    p.fillRect(r, g);
}

// The opening every scene shares, bound as `auto [p, w, h] = ScenePainter(img);`: an
// antialiased painter on the picture and the picture's size.
struct ScenePainter {
    // QPainter cannot be copied. The structured binding still works because the temporary
    // initialises the hidden object directly. The painter is active from construction until a
    // scene ends it.
    explicit ScenePainter(QImage &img) : p(&img), w(img.width()), h(img.height()) {
        p.setRenderHint(QPainter::Antialiasing);
    }
    QPainter p;
    // The size is fixed when the painter is built, in pixels.
    const double w;
    const double h;
};

// The last touches every scene shares: darkened edges, then grain over the finished picture.
QImage finishScene(QPainter &p, QImage &img, double grainAmount, quint32 seed, const QColor &edge,
                   double inner = 0.45) {
    // The vignette is filled in the painter's current coordinates, so any transform must already
    // be restored.
    vignette(p, QRectF(QPointF(0, 0), QSizeF(img.size())), edge, inner);
    // The painter has to end before grain, because grain writes scanlines directly and must see
    // every painted pixel.
    p.end();
    grain(img, grainAmount, seed);
    return img;
}

struct CourtLook {
    QColor woodLight;
    QColor woodDark;
    QColor lines;
    QColor paint;  // fill of the keys
    QColor centre; // fill of the centre circle
    // Measured in metres, like all court drawing. At the courtTopScene scale of about 51.6 px/m,
    // 0.06 m is about 3 px.
    double lineWidth = 0.06;
};

CourtLook courtLook(bool dark) {
    if (dark) {
        return CourtLook{rgba(74, 52, 34),          rgba(44, 31, 21),
                         rgba(236, 240, 248, 0.78), rgba(34, 58, 120, 0.55),
                         rgba(34, 58, 120, 0.35),   0.06};
    }
    // The light look uses a slightly wider line, 0.07 m.
    return CourtLook{rgba(233, 200, 150),      rgba(214, 172, 116),      rgba(255, 255, 255, 0.95),
                     rgba(60, 100, 210, 0.22), rgba(60, 100, 210, 0.16), 0.07};
}

// Boards along the length of the court, each a few metres long, with small tone changes.
void drawPlanks(QPainter &p, const CourtLook &look, const QRectF &area, Rng &rng) {
    // Rows 0.16 m wide run along x.
    const double plank = 0.16;
    for (double y = area.top(); y < area.bottom(); y += plank) {
        // A random start of up to 3 m before the area's left edge staggers the joints from row to
        // row.
        double x = area.left() - rng.range(0, 3);
        while (x < area.right()) {
            const double len = rng.range(1.8, 4.2);
            // t blends each board between woodDark and woodLight.
            const double t = rng.uni();
            QColor c = QColor::fromRgbF(
                static_cast<float>(look.woodDark.redF() +
                                   (look.woodLight.redF() - look.woodDark.redF()) * t),
                static_cast<float>(look.woodDark.greenF() +
                                   (look.woodLight.greenF() - look.woodDark.greenF()) * t),
                static_cast<float>(look.woodDark.blueF() +
                                   (look.woodLight.blueF() - look.woodDark.blueF()) * t));
            // The small gaps on the length and width leave thin dark seams between boards.
            p.fillRect(QRectF(x, y, len - 0.01, plank - 0.008), c);
            x += len;
        }
    }
}

void drawCourtLines(QPainter &p, const CourtLook &look) {
    QPen pen(look.lines, look.lineWidth);
    // Flat caps keep the line ends from overshooting the court corners.
    pen.setCapStyle(Qt::FlatCap);
    p.setBrush(Qt::NoBrush);

    // Keys and the centre circle are filled first so lines sit on top.
    p.setPen(Qt::NoPen);
    // The keys run 5.8 m in from each baseline and are 4.9 m wide. For side +1 the corners come in
    // the order x 14 then x 8.2, so normalized() is needed to get a positive width.
    for (int side : {-1, 1}) {
        const double baseline = side * kHalfLength;
        const QRectF key = QRectF(QPointF(baseline, -kKeyHalfWidth),
                                  QPointF(baseline - side * kKeyLength, kKeyHalfWidth))
                               .normalized();
        p.fillRect(key, look.paint);
    }
    // The centre circle fill, also drawn before any line.
    p.setBrush(look.centre);
    p.drawEllipse(QPointF(0, 0), kCircle, kCircle);
    p.setBrush(Qt::NoBrush);

    p.setPen(pen);
    p.drawRect(QRectF(-kHalfLength, -kHalfWidth, 2 * kHalfLength, 2 * kHalfWidth));
    p.drawLine(QPointF(0, -kHalfWidth), QPointF(0, kHalfWidth));
    p.drawEllipse(QPointF(0, 0), kCircle, kCircle);
    // A small inner circle of radius 0.6 m at the centre spot.
    p.drawEllipse(QPointF(0, 0), 0.6, 0.6);
    for (int side : {-1, 1}) {
        const double baseline = side * kHalfLength;
        // For side +1 the basket is at x 14 − 1.575 = 12.425.
        const double basketX = baseline - side * kBasketFromBaseline;
        const QRectF key = QRectF(QPointF(baseline, -kKeyHalfWidth),
                                  QPointF(baseline - side * kKeyLength, kKeyHalfWidth))
                               .normalized();
        p.drawRect(key);
        // The free-throw line is the key's inner edge, at x ±8.2.
        const double ftX = baseline - side * kKeyLength;
        // Free-throw circle: solid half towards the centre, the other half left open.
        const QRectF ft(ftX - kCircle, -kCircle, 2 * kCircle, 2 * kCircle);
        // An arc starting at 90° for side +1 (or −90° for side −1) with a 180° span covers the
        // half facing the centre line.
        p.drawArc(ft, side > 0 ? 90 * 16 : -90 * 16, 180 * 16);
        // Three-point line: corners straight, then the arc around the basket.
        const double cornerLen = kBasketFromBaseline + std::sqrt(kThreeRadius * kThreeRadius -
                                                                 kThreeCorner * kThreeCorner);
        // Each straight corner line runs from the baseline to where it meets the arc, about 2.99 m
        // in.
        for (int edge : {-1, 1}) {
            p.drawLine(QPointF(baseline, edge * kThreeCorner),
                       QPointF(baseline - side * cornerLen, edge * kThreeCorner));
        }
        // asin(6.6/6.75) ≈ 77.9°, so the arc spans about 155.8°, centred on 180° for the right
        // basket and on 0° for the left one, always facing the centre.
        const double half = std::asin(kThreeCorner / kThreeRadius) * 180 / kPi;
        const QRectF arc(basketX - kThreeRadius, -kThreeRadius, 2 * kThreeRadius, 2 * kThreeRadius);
        const double start = side > 0 ? 180 - half : -half;
        p.drawArc(arc, static_cast<int>(start * 16), static_cast<int>(2 * half * 16));
        // Backboard and rim.
        const double boardX = baseline - side * 1.2;
        p.drawLine(QPointF(boardX, -0.9), QPointF(boardX, 0.9));
        p.drawEllipse(QPointF(basketX, 0), 0.23, 0.23);
        p.drawArc(QRectF(basketX - 1.25, -1.25, 2.5, 2.5), side > 0 ? 90 * 16 : -90 * 16, 180 * 16);
    }
}

void drawCourt(QPainter &p, const CourtLook &look, quint32 seed) {
    // A fresh Rng per court means a court's planks depend only on this seed, not on draws made
    // earlier in the scene.
    Rng rng(seed);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The planks extend 4 m past each end and 3 m past each sideline, 36 × 21 m in all, so the
    // floor around the lines is also wood.
    drawPlanks(p, look,
               QRectF(-kHalfLength - 4, -kHalfWidth - 3, 2 * kHalfLength + 8, 2 * kHalfWidth + 6),
               rng);
    drawCourtLines(p, look);
    p.restore();
}

// The court in perspective: `courtArea` (metres) is mapped onto the trapezoid `floor`.
void drawCourtInPerspective(QPainter &p, const CourtLook &look, const QRectF &courtArea,
                            const QPolygonF &floor, quint32 seed) {
    QTransform t;
    QPolygonF from;
    from << courtArea.topLeft() << courtArea.topRight() << courtArea.bottomRight()
         << courtArea.bottomLeft();
    // The corners are mapped in order (top left, top right, bottom right, bottom left) onto
    // floor[0..3]. If no such transform exists, nothing is drawn.
    if (!QTransform::quadToQuad(from, floor, t)) return;
    p.save();
    // The transform is combined with the painter's current one rather than replacing it.
    p.setTransform(t, true);
    drawCourt(p, look, seed);
    p.restore();
}

// Crowd in the stands: soft blobs of many tones, blurred like an out-of-focus background.
QImage crowdBand(QSize size, bool dark, Rng &rng, double density) {
    // Drawn at half size and enlarged: the crowd is out of focus anyway.
    const QSize half = (size / 2).expandedTo(QSize(1, 1));
    // The crowd is drawn at half size and enlarged at the end.
    QImage band = canvas(half);
    QPainter p(&band);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Example: an 800×105 half band at density 1 gives about 3,818 blobs.
    const int count = static_cast<int>(half.width() * half.height() / 22.0 * density);
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(0, half.width());
        const double y = rng.range(0, half.height());
        // Blobs grow toward the bottom of the band, up to 1.6 times their base radius, so nearer
        // rows look closer.
        const double r = rng.range(1.3, 3.2) * (0.6 + y / half.height());
        int base =
            dark ? static_cast<int>(rng.range(28, 78)) : static_cast<int>(rng.range(150, 215));
        QColor c(base, base, base);
        // About 12% of blobs are warm, 12% blue, 6% near white, and the rest grey.
        const double pick = rng.uni();
        if (pick < 0.12)
            c = dark ? QColor(120, 70, 40) : QColor(225, 150, 90);
        else if (pick < 0.24)
            c = dark ? QColor(46, 70, 130) : QColor(130, 160, 220);
        else if (pick < 0.3)
            c = dark ? QColor(140, 140, 150) : QColor(245, 245, 250);
        c.setAlphaF(static_cast<float>(rng.range(0.55, 0.95)));
        p.setBrush(c);
        p.drawEllipse(QPointF(x, y), r, r * 1.15);
    }
    p.end();
    // The blur runs at half size, and scaling back up softens the crowd further.
    blurImage(band, 1.1);
    return band.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

namespace {

// The floor up to the horizon, with the court seen from the chosen place.
void drawArenaFloor(QPainter &p, bool dark, ArenaView view, double w, double h, double hy,
                    quint32 seed) {
    QPolygonF floor;
    QRectF area;
    if (view == ArenaView::centreCourt) {
        // The centre view shows a 22 × 18 m area. Its trapezoid's near edge lies far outside the
        // picture (x −0.9w to 1.9w at y 1.45h), so the near court runs off the edges.
        area = QRectF(-11, -kHalfWidth - 1.5, 22, 2 * kHalfWidth + 3);
        floor << QPointF(w * 0.02, hy) << QPointF(w * 0.98, hy) << QPointF(w * 1.9, h * 1.45)
              << QPointF(-w * 0.9, h * 1.45);
    } else {
        // The half view covers x 1 to 16.2 m, from just past the centre line to beyond the
        // baseline.
        area = QRectF(1.0, -kHalfWidth - 1.2, kHalfLength + 1.2, 2 * kHalfWidth + 2.4);
        floor << QPointF(w * 0.16, hy) << QPointF(w * 0.84, hy) << QPointF(w * 1.55, h * 1.35)
              << QPointF(-w * 0.55, h * 1.35);
    }
    // Court rotated so the chosen area's near edge is at the bottom.
    QPolygonF courtQuad;
    if (view == ArenaView::centreCourt) {
        // In both views the court is mapped onto the floor trapezoid with its corners in the same
        // order. Only the source corners differ, below.
        courtQuad = floor;
    } else {
        // The half court is seen from the centre line towards the basket: far edge = baseline.
        courtQuad << floor[0] << floor[1] << floor[2] << floor[3];
    }
    // The plain floor colour fills whatever the court trapezoid leaves uncovered, such as the
    // triangles beside its top edge.
    p.fillRect(QRectF(0, hy, w, h - hy), dark ? rgba(26, 19, 13) : rgba(222, 186, 136));
    if (view == ArenaView::centreCourt) {
        // seed + 7 gives the planks a stream separate from the scene's Rng.
        drawCourtInPerspective(p, courtLook(dark), area, courtQuad, seed + 7);
    } else {
        QTransform t;
        QPolygonF from;
        // Far edge is the baseline (x = 14 + margin), near edge towards the centre line.
        from << QPointF(area.right(), area.bottom()) << QPointF(area.right(), area.top())
             << QPointF(area.left(), area.top()) << QPointF(area.left(), area.bottom());
        // If the mapping fails, only the plain floor fill shows.
        if (QTransform::quadToQuad(from, courtQuad, t)) {
            p.save();
            p.setTransform(t, true);
            drawCourt(p, courtLook(dark), seed + 7);
            p.restore();
        }
    }
}

void drawArenaLamps(QPainter &p, bool dark, int lights, double w, double h, double hy, Rng &rng) {
    // Lamps along the roof, their beams and their reflections in the varnish.
    for (int i = 0; i < lights; ++i) {
        // fx is the centre of slot i. With 12 lamps, lamp 0 has fx ≈ 0.042 and sits at about 7.8%
        // of the width, give or take 1%.
        const double fx = (i + 0.5) / lights;
        const double x = w * (0.04 + 0.92 * fx) + rng.range(-w * 0.01, w * 0.01);
        // Lamps hang at 7% of the height in the middle and drop to 12% at the ends, following
        // (2·|fx − 0.5|)².
        const double y = h * (0.07 + 0.05 * std::pow(std::abs(fx - 0.5) * 2, 2));
        // The beam's foot is pushed outward in proportion to the lamp's distance from the middle
        // and reaches 12% of the height below the horizon.
        beam(p, QPointF(x, y), w * 0.006, QPointF(x + (fx - 0.5) * w * 0.12, hy + h * 0.12),
             w * 0.07, dark ? rgba(255, 230, 190, 0.075) : rgba(255, 255, 255, 0.22));
        // A wide faint halo, then a small bright core that stays solid out to a quarter of its
        // radius.
        glow(p, QPointF(x, y), w * 0.05,
             dark ? rgba(255, 214, 150, 0.26) : rgba(255, 255, 255, 0.6));
        glow(p, QPointF(x, y), w * 0.012,
             dark ? rgba(255, 244, 222, 0.95) : rgba(255, 255, 255, 1.0), 0.25);
        // Reflection: a tall soft streak on the floor.
        p.save();
        p.translate(x + (fx - 0.5) * w * 0.25, hy + (h - hy) * 0.32);
        // Scaling y by 4 stretches the round glow into a streak four times as tall as it is wide.
        p.scale(1.0, 4.0);
        glow(p, QPointF(0, 0), w * 0.03,
             dark ? rgba(255, 214, 160, 0.16) : rgba(255, 255, 255, 0.28));
        p.restore();
    }
}

} // namespace

QImage arenaScene(QSize size, bool dark, ArenaView view, int lights, double horizon, quint32 seed) {
    QImage img = canvas(size);
    auto [p, w, h] = ScenePainter(img);
    // hy is the horizon's pixel row. At 1000 px high and horizon 0.5 it is row 500.
    const double hy = h * horizon;
    // This Rng is used first by the crowd and then by the lamps, so the lamp jitter depends on how
    // many draws the crowd made.
    Rng rng(seed);

    // Air of the hall: dark roof to a lit haze at the far stands.
    QLinearGradient air(0, 0, 0, hy);
    air.setColorAt(0, dark ? rgba(6, 9, 16) : rgba(214, 222, 234));
    air.setColorAt(0.6, dark ? rgba(14, 20, 34) : rgba(232, 237, 245));
    air.setColorAt(1, dark ? rgba(30, 38, 58) : rgba(244, 246, 250));
    // The 2 px overlap past the horizon keeps a seam from showing where the floor begins.
    p.fillRect(QRectF(0, 0, w, hy + 2), air);

    // Roof truss: a faint lattice across the top.
    p.setPen(
        QPen(dark ? rgba(120, 140, 180, 0.10) : rgba(90, 100, 120, 0.12), std::max(1.0, w / 900)));
    // 24 zigzag struts between the top edge and a rail at 12% of the height.
    for (int i = 0; i <= 24; ++i) {
        const double x = w * i / 24.0;
        p.drawLine(QPointF(x, 0), QPointF(x + w * 0.02, h * 0.12));
        p.drawLine(QPointF(x + w * 0.02, h * 0.12), QPointF(x + w / 24.0, 0));
    }
    p.drawLine(QPointF(0, h * 0.12), QPointF(w, h * 0.12));

    // Stands: tiers of crowd between the roof and the floor.
    const QSize standSize(static_cast<int>(w), static_cast<int>(hy * 0.42));
    QImage crowd = crowdBand(standSize, dark, rng, 1.0);
    p.drawImage(QPointF(0, hy - standSize.height()), crowd);
    // The shade fades the top of the crowd into the air colour.
    QLinearGradient standShade(0, hy - standSize.height(), 0, hy);
    standShade.setColorAt(0, dark ? rgba(6, 9, 16, 0.55) : rgba(214, 222, 234, 0.45));
    standShade.setColorAt(1, dark ? rgba(6, 9, 16, 0.0) : rgba(244, 246, 250, 0.0));
    p.fillRect(QRectF(0, hy - standSize.height(), w, standSize.height()), standShade);

    drawArenaFloor(p, dark, view, w, h, hy, seed);
    // Distance falls into the haze; the near floor darkens a little.
    QLinearGradient depth(0, hy, 0, h);
    depth.setColorAt(0, dark ? rgba(30, 38, 58, 0.85) : rgba(244, 246, 250, 0.8));
    depth.setColorAt(0.35, dark ? rgba(20, 26, 40, 0.25) : rgba(244, 246, 250, 0.15));
    depth.setColorAt(1, dark ? rgba(4, 6, 10, 0.35) : rgba(120, 90, 60, 0.12));
    p.fillRect(QRectF(0, hy, w, h - hy), depth);

    // Lamps are drawn after the floor so their beams and reflections lie over it.
    drawArenaLamps(p, dark, lights, w, h, hy, rng);
    glow(p, QPointF(w * 0.5, hy), w * 0.45,
         dark ? rgba(90, 120, 200, 0.10) : rgba(255, 255, 255, 0.35));

    return finishScene(p, img, dark ? 7 : 5, seed,
                       dark ? rgba(0, 0, 0, 0.55) : rgba(120, 130, 150, 0.18));
}

// Covers x from 7% to 29% of the width. hoopScene takes the board as the top 0.27 of the height
// from this rectangle.
QRectF hoopSceneBasket(QSizeF size) {
    const double w = size.width(), h = size.height();
    // The board, and the net hanging under it to 0.565 of the height.
    return QRectF(w * 0.07, h * 0.16, w * 0.22, h * 0.405);
}

QImage hoopScene(QSize size, bool dark, quint32 seed) {
    // Looking up at the basket against the lights of the roof. The basket hangs to the left,
    // clear of the column of a screen centred over the picture.
    QImage img = arenaScene(size, dark, ArenaView::centreCourt, 7, 0.8, seed);
    auto [p, w, h] = ScenePainter(img);
    const QRectF basket = hoopSceneBasket(QSizeF(w, h));
    const QRectF board(basket.left(), basket.top(), basket.width(), h * 0.27);
    // Glass: a faint fill, a white frame and the shooter's square.
    p.fillRect(board, dark ? rgba(180, 200, 240, 0.07) : rgba(255, 255, 255, 0.35));
    // The frame is at least 2 px, and 9.6 px at 1600 px wide.
    const double frame = std::max(2.0, w * 0.006);
    p.setPen(QPen(dark ? rgba(240, 244, 252, 0.85) : rgba(255, 255, 255, 1.0), frame));
    p.setBrush(Qt::NoBrush);
    p.drawRect(board);
    // The shooter's square is 34% of the board wide and 38% tall, and its bottom edge sits 14% of
    // the board height above the board's bottom.
    const QRectF target(board.center().x() - board.width() * 0.17,
                        board.bottom() - board.height() * 0.52, board.width() * 0.34,
                        board.height() * 0.38);
    p.setPen(QPen(dark ? rgba(240, 244, 252, 0.8) : rgba(255, 255, 255, 1.0), frame * 0.8));
    p.drawRect(target);
    // Support arm behind the board.
    p.setPen(QPen(dark ? rgba(40, 48, 66) : rgba(150, 160, 178), w * 0.012));
    p.drawLine(QPointF(board.center().x(), board.top()), QPointF(board.center().x() - w * 0.02, 0));
    // Rim and net.
    const QPointF rim(board.center().x(), board.bottom() + h * 0.015);
    // ry is 0.28 of rx so the rim reads as seen from below. At 1600 px wide the board is 352 px,
    // rx is about 70 and ry about 20.
    const double rx = board.width() * 0.2, ry = rx * 0.28;
    p.setPen(QPen(rgba(232, 96, 28), frame * 1.1));
    p.drawEllipse(rim, rx, ry);
    p.setPen(QPen(dark ? rgba(236, 240, 248, 0.6) : rgba(255, 255, 255, 0.95), frame * 0.45));
    const int strands = 12;
    // 13 strand positions cover the rim's front half from 0 to π. From each top point two lines
    // run to bottom points turned ±0.35 rad, so neighbouring strands cross into a mesh that
    // narrows to 0.55·rx at 0.12·h below the rim.
    for (int i = 0; i <= strands; ++i) {
        const double a = kPi * i / strands;
        const QPointF top(rim.x() - rx * std::cos(a), rim.y() + ry * std::sin(a) * 0.6);
        const QPointF bottom(rim.x() - rx * 0.55 * std::cos(a + 0.35), rim.y() + h * 0.12);
        p.drawLine(top, bottom);
        const QPointF bottom2(rim.x() - rx * 0.55 * std::cos(a - 0.35), rim.y() + h * 0.12);
        p.drawLine(top, bottom2);
    }
    glow(p, QPointF(board.center().x(), board.top() - h * 0.05), w * 0.16,
         dark ? rgba(120, 150, 255, 0.12) : rgba(255, 255, 255, 0.4));
    p.end();
    return img;
}

QImage courtTopScene(QSize size, bool dark, bool paintTint, quint32 seed) {
    // The fill colour is the floor margin around the court.
    QImage img = canvas(size, dark ? QColor(18, 14, 11) : QColor(226, 196, 152));
    auto [p, w, h] = ScenePainter(img);
    // The whole court seen from above, a little margin of floor around it.
    const double scale = std::min(w / (2 * kHalfLength + 3), h / (2 * kHalfWidth + 3));
    p.save();
    p.translate(w / 2, h / 2);
    p.scale(scale, scale);
    CourtLook look = courtLook(dark);
    // Transparent fills draw nothing, so the keys and the centre circle show bare wood.
    if (!paintTint) look.paint = look.centre = Qt::transparent;
    drawCourt(p, look, seed);
    p.restore();
    // Pools of light from above and the dark edges of the hall.
    glow(p, QPointF(w * 0.3, h * 0.35), w * 0.4,
         dark ? rgba(255, 220, 170, 0.10) : rgba(255, 255, 255, 0.35));
    glow(p, QPointF(w * 0.72, h * 0.6), w * 0.35,
         dark ? rgba(120, 150, 255, 0.08) : rgba(255, 255, 255, 0.25));
    // A smaller inner stop, 0.35, starts the darkening closer to the centre than the default.
    return finishScene(p, img, dark ? 6 : 4, seed,
                       dark ? rgba(0, 0, 0, 0.7) : rgba(90, 70, 40, 0.22), 0.35);
}

QImage ballScene(QSize size, bool dark, quint32 seed) {
    QImage img = canvas(size);
    auto [p, w, h] = ScenePainter(img);
    QLinearGradient back(0, 0, w, h);
    back.setColorAt(0, dark ? rgba(10, 14, 22) : rgba(246, 242, 236));
    back.setColorAt(1, dark ? rgba(22, 18, 16) : rgba(232, 222, 208));
    p.fillRect(QRectF(0, 0, w, h), back);
    glow(p, QPointF(w * 0.66, h * 0.42), w * 0.5,
         dark ? rgba(255, 140, 60, 0.16) : rgba(255, 170, 100, 0.22));

    // A ball filling the right side, lit from the upper left.
    const QPointF c(w * 0.7, h * 0.55);
    // Example at 1600×1000: centre (1120, 550), radius 620, so the ball runs past the right and
    // bottom edges.
    const double r = h * 0.62;
    QRadialGradient skin(QPointF(c.x() - r * 0.35, c.y() - r * 0.4), r * 1.5);
    skin.setColorAt(0, rgba(244, 140, 62));
    skin.setColorAt(0.45, rgba(214, 96, 30));
    skin.setColorAt(0.85, rgba(120, 44, 12));
    skin.setColorAt(1, rgba(60, 20, 6));
    QPainterPath ball;
    ball.addEllipse(c, r, r);
    p.fillPath(ball, skin);
    // Pebbled leather: a tile of tiny darker dots repeated over the ball.
    Rng rng(seed);
    // Dots scale with the width but never go below 0.6 of their base size.
    const double dotScale = std::max(0.6, w / 1600.0);
    // One 160 px tile with 900 dots is repeated as a brush rather than dotting the whole ball.
    QImage pebbles = canvas(QSize(160, 160));
    {
        QPainter tp(&pebbles);
        tp.setRenderHint(QPainter::Antialiasing);
        tp.setPen(Qt::NoPen);
        for (int i = 0; i < 900; ++i) {
            tp.setBrush(rgba(60, 20, 4, rng.range(0.10, 0.26)));
            const double s = rng.range(0.8, 1.7) * dotScale;
            tp.drawEllipse(QPointF(rng.range(0, 160), rng.range(0, 160)), s, s);
        }
    }
    p.save();
    // The clip keeps the tile, the seams and the shade inside the ball until restore.
    p.setClipPath(ball);
    p.fillRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), QBrush(pebbles));
    // Seams.
    QPen seam(rgba(26, 12, 6, 0.92), r * 0.035, Qt::SolidLine, Qt::RoundCap);
    p.setPen(seam);
    p.setBrush(Qt::NoBrush);
    // A near-vertical seam through the centre, the upper half of a flattened equator, and two side
    // curves.
    p.drawLine(QPointF(c.x() - r * 0.05, c.y() - r), QPointF(c.x() + r * 0.05, c.y() + r));
    p.drawArc(QRectF(c.x() - r, c.y() - r * 0.18, 2 * r, r * 0.36), 0, 180 * 16);
    p.drawArc(QRectF(c.x() - r * 1.7, c.y() - r, r * 1.35, 2 * r), -70 * 16, 140 * 16);
    p.drawArc(QRectF(c.x() + r * 0.35, c.y() - r, r * 1.35, 2 * r), 110 * 16, 140 * 16);
    // Rim light and shadow side.
    QRadialGradient shade(QPointF(c.x() + r * 0.5, c.y() + r * 0.55), r * 1.2);
    shade.setColorAt(0, rgba(0, 0, 0, 0.45));
    shade.setColorAt(1, rgba(0, 0, 0, 0));
    p.fillPath(ball, shade);
    p.restore();
    // The rim light on the upper left is drawn after restore, so it is not clipped and sits on the
    // ball's outline.
    p.setPen(QPen(rgba(255, 200, 150, 0.35), r * 0.02));
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 95 * 16, 80 * 16);
    return finishScene(p, img, dark ? 6 : 4, seed,
                       dark ? rgba(0, 0, 0, 0.6) : rgba(120, 100, 80, 0.2));
}

QImage tacticsScene(QSize size, bool dark, quint32 seed) {
    // A coach's board: a half court in chalk or marker, players, runs and passes.
    QImage img = canvas(size, dark ? QColor(17, 22, 30) : QColor(240, 243, 248));
    auto [p, w, h] = ScenePainter(img);
    Rng rng(seed);
    // Smudges of old drawings.
    p.setPen(Qt::NoPen);
    // 26 faint ellipses stand for traces of earlier drawings.
    for (int i = 0; i < 26; ++i) {
        p.setBrush(dark ? rgba(200, 210, 230, rng.range(0.015, 0.04))
                        : rgba(80, 100, 140, rng.range(0.01, 0.03)));
        const double rx = rng.range(w * 0.04, w * 0.16);
        p.drawEllipse(QPointF(rng.range(0, w), rng.range(0, h)), rx, rx * rng.range(0.3, 0.7));
    }
    const QColor ink = dark ? rgba(226, 232, 244, 0.62) : rgba(45, 87, 214, 0.55);
    const QColor ink2 = dark ? rgba(255, 183, 74, 0.75) : rgba(180, 83, 9, 0.6);
    // The window is 30 × 17 m, the whole court plus margins. At 1800×900 that gives min(60, 52.9)
    // = 52.9 px/m.
    const double unit = std::min(w / 30.0, h / 17.0);
    p.save();
    p.translate(w * 0.5, h * 0.5);
    p.scale(unit, unit);
    // Only the line and fill fields are set, because drawCourtLines never reads the wood colours.
    CourtLook look;
    look.lines = ink;
    look.paint = Qt::transparent;
    look.centre = Qt::transparent;
    look.lineWidth = 0.09;
    drawCourtLines(p, look);
    // Players: O for attack, X for defence.
    const QPointF attack[] = {{7.5, -4.5}, {9.0, 4.8}, {4.2, 0.4}, {11.8, -3.0}, {12.2, 2.8}};
    const QPointF defence[] = {{8.6, -3.7}, {9.9, 3.9}, {5.5, 0.2}, {12.6, -2.1}, {12.9, 1.9}};
    p.setPen(QPen(ink, 0.14));
    p.setBrush(Qt::NoBrush);
    for (const QPointF &a : attack) p.drawEllipse(a, 0.55, 0.55);
    p.setPen(QPen(ink2, 0.14, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF &d : defence) {
        p.drawLine(d + QPointF(-0.45, -0.45), d + QPointF(0.45, 0.45));
        p.drawLine(d + QPointF(-0.45, 0.45), d + QPointF(0.45, -0.45));
    }
    // A cut (solid curve with an arrow) and a pass (dashed).
    QPen run(ink, 0.11, Qt::SolidLine, Qt::RoundCap);
    p.setPen(run);
    QPainterPath cut;
    cut.moveTo(attack[0]);
    cut.cubicTo(QPointF(9.5, -5.5), QPointF(11.5, -1.5), QPointF(11.6, 0.6));
    p.drawPath(cut);
    // Two short strokes form the arrowhead at the cut's end.
    p.drawLine(QPointF(11.6, 0.6), QPointF(11.0, 0.0));
    p.drawLine(QPointF(11.6, 0.6), QPointF(12.1, -0.05));
    QPen pass(ink, 0.09, Qt::DashLine, Qt::RoundCap);
    p.setPen(pass);
    p.drawLine(attack[2], attack[1]);
    QPainterPath screen;
    screen.moveTo(attack[3]);
    screen.quadTo(QPointF(10.5, -1.2), QPointF(8.8, -0.6));
    p.setPen(run);
    p.drawPath(screen);
    // The short bar across the screen curve's end marks the screen.
    p.drawLine(QPointF(8.6, -1.3), QPointF(9.0, 0.1));
    // The restore returns to pixel coordinates, which finishScene needs to vignette the whole
    // image.
    p.restore();
    return finishScene(p, img, dark ? 8 : 4, seed,
                       dark ? rgba(0, 0, 0, 0.5) : rgba(90, 100, 130, 0.12));
}

QImage trainingScene(QSize size, bool dark, quint32 seed) {
    // Practice floor from above: an agility ladder, cones and the path of a drill.
    QImage img = courtTopScene(size, dark, false, seed);
    auto [p, w, h] = ScenePainter(img);
    // One ladder square: 75 px at 900 px high.
    const double u = h / 12.0;
    const QColor tape = dark ? rgba(236, 240, 248, 0.7) : rgba(255, 255, 255, 0.95);
    p.setPen(QPen(tape, u * 0.09));
    p.setBrush(Qt::NoBrush);
    // The ladder is 9 squares long and 1.6 squares wide, starting 12% from the left. The eight
    // inner rungs divide it.
    const QRectF ladder(w * 0.12, h * 0.28, u * 9, u * 1.6);
    p.drawRect(ladder);
    for (int i = 1; i < 9; ++i)
        p.drawLine(QPointF(ladder.left() + u * i, ladder.top()),
                   QPointF(ladder.left() + u * i, ladder.bottom()));
    Rng rng(seed);
    // Positions are fractions of the width and height. The first five are the ones the drill path
    // weaves through.
    const QPointF cones[] = {{0.62, 0.22}, {0.7, 0.46}, {0.78, 0.24}, {0.86, 0.48},
                             {0.94, 0.26}, {0.2, 0.7},  {0.34, 0.78}, {0.48, 0.7}};
    for (const QPointF &f : cones) {
        const QPointF c(w * f.x(), h * f.y());
        // A dark glow offset down and right serves as the cone's shadow.
        glow(p, c + QPointF(u * 0.15, u * 0.2), u * 0.75, rgba(0, 0, 0, dark ? 0.5 : 0.22));
        QRadialGradient cone(c - QPointF(u * 0.12, u * 0.12), u * 0.55);
        cone.setColorAt(0, rgba(255, 170, 80));
        cone.setColorAt(0.5, rgba(238, 110, 20));
        cone.setColorAt(1, rgba(170, 60, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(cone);
        p.drawEllipse(c, u * 0.48, u * 0.48);
        p.setBrush(rgba(255, 236, 210, 0.9));
        p.drawEllipse(c, u * 0.12, u * 0.12);
    }
    QPen path(dark ? rgba(255, 183, 74, 0.55) : rgba(180, 83, 9, 0.45), u * 0.07, Qt::DashLine,
              Qt::RoundCap);
    p.setPen(path);
    p.setBrush(Qt::NoBrush);
    QPainterPath drill;
    // The path starts at (0.6w, 0.12h). For each of the first five cones a curve bends alternately
    // above and below it (−0.12h for even i, +0.12h for odd i) and ends 0.7 squares to its right.
    drill.moveTo(w * 0.6, h * 0.12);
    for (int i = 0; i < 5; ++i) {
        const QPointF f = cones[i];
        drill.quadTo(QPointF(w * (f.x() - 0.02), h * (f.y() + (i % 2 ? 0.12 : -0.12))),
                     QPointF(w * f.x() + u * 0.7, h * f.y()));
    }
    p.drawPath(drill);
    p.end();
    return img;
}

namespace {

// Rows of seats with spectators from the floor up to standsTop, stairs between blocks.
void drawStandRows(QPainter &p, bool dark, double w, double h, double floorTop, double standsTop,
                   Rng &rng) {
    const double cx = w / 2;
    // Rows from the front (bottom) to the back, each a little smaller.
    struct Row {
        double top;
        double height;
    };
    QList<Row> rows;
    // Rows start 2% of the height above the floor. The front row is 4.6% of the height, and each
    // row behind it is 93% as tall.
    double y = floorTop - h * 0.02;
    double rowH = h * 0.046;
    // Rows are added while the next one still clears standsTop. At 900 px high (floor at 774, top
    // at 270) that gives 23 rows.
    while (y - rowH > standsTop) {
        rows.append({y - rowH, rowH});
        y -= rowH;
        rowH *= 0.93;
    }
    const QColor seatA = dark ? rgba(26, 38, 68) : rgba(150, 172, 214);
    const QColor seatB = dark ? rgba(18, 27, 50) : rgba(128, 152, 200);
    const QColor jerseys[] = {
        dark ? rgba(46, 82, 170) : rgba(58, 107, 255), dark ? rgba(170, 96, 30) : rgba(247, 144, 9),
        dark ? rgba(120, 124, 136) : rgba(250, 250, 252),
        dark ? rgba(40, 44, 56) : rgba(60, 66, 82), dark ? rgba(150, 40, 50) : rgba(220, 60, 70)};
    const QColor skins[] = {rgba(236, 200, 170), rgba(198, 150, 112), rgba(150, 102, 70),
                            rgba(100, 66, 44)};
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        // Depth darkens (or, in daylight, fades) the farther rows.
        const double depth = static_cast<double>(i) / std::max<qsizetype>(1, rows.size() - 1);
        // Seat colours alternate by row, and the bottom 22% of each row is a darker riser.
        p.fillRect(QRectF(0, r.top, w, r.height * 0.78), i % 2 ? seatA : seatB);
        p.fillRect(QRectF(0, r.top + r.height * 0.78, w, r.height * 0.22),
                   dark ? rgba(4, 6, 10, 0.8) : rgba(110, 126, 160, 0.55));
        const double seatW = r.height * 0.95;
        // Each row's starting offset shifts by 0.37 of a seat, so the seats do not line up in
        // columns.
        for (double x = std::fmod(i * seatW * 0.37, seatW); x < w; x += seatW) {
            // Stairs between blocks: a lighter band that leans towards the middle.
            const double lean = (x - cx) / w;
            // Aisles repeat every w/7 across and lean with their distance from the middle. Seats
            // within 3.5% of that period are left as stairs.
            const double stair = std::fmod(std::abs(x - cx + lean * r.height * 2) / (w / 7.0), 1.0);
            if (stair < 0.035) continue;
            // About 34% of the remaining seats stay empty.
            if (rng.uni() > 0.66) continue;
            // The modulo keeps the index in range even if uni() returned exactly 1.
            const QColor shirt = jerseys[static_cast<int>(rng.uni() * 5) % 5];
            const QColor skin = skins[static_cast<int>(rng.uni() * 4) % 4];
            const double px = x + seatW / 2 + rng.range(-seatW * 0.1, seatW * 0.1);
            p.setPen(Qt::NoPen);
            p.setBrush(shirt);
            p.drawRoundedRect(
                QRectF(px - seatW * 0.34, r.top + r.height * 0.18, seatW * 0.68, r.height * 0.62),
                seatW * 0.22, seatW * 0.22);
            p.setBrush(skin);
            p.drawEllipse(QPointF(px, r.top + r.height * 0.08), seatW * 0.19, seatW * 0.21);
        }
        // The overlay grows from 0.25 (or 0.10 in light mode) at the front to 0.70 (or 0.55) at
        // the back.
        p.fillRect(QRectF(0, r.top, w, r.height), dark ? rgba(6, 9, 16, 0.25 + 0.45 * depth)
                                                       : rgba(236, 240, 246, 0.10 + 0.45 * depth));
    }
}

// The scoreboard hanging over the middle of the stands.
void drawStandsScoreboard(QPainter &p, bool dark, double w, double h) {
    // The board spans 41% to 59% of the width and 14% to 28% of the height. Two cables run from
    // the top of the picture.
    const QRectF board(w * 0.41, h * 0.14, w * 0.18, h * 0.14);
    p.setPen(QPen(dark ? rgba(60, 70, 90) : rgba(120, 130, 150), std::max(1.0, w / 800)));
    p.drawLine(QPointF(board.left() + board.width() * 0.2, 0),
               QPointF(board.left() + board.width() * 0.2, board.top()));
    p.drawLine(QPointF(board.right() - board.width() * 0.2, 0),
               QPointF(board.right() - board.width() * 0.2, board.top()));
    glow(p, board.center(), w * 0.16, dark ? rgba(255, 120, 60, 0.14) : rgba(255, 160, 90, 0.14));
    fillRoundedRect(p, board, h * 0.012, dark ? rgba(6, 8, 12) : rgba(28, 34, 46));
    // The digits are 55% of the board's height, with one score in each half of the board.
    p.setFont(appSansFont(board.height() * 0.55, 800));
    p.setPen(rgba(255, 150, 60, 0.95));
    p.drawText(board.adjusted(0, 0, -board.width() / 2, 0), Qt::AlignCenter, QStringLiteral("78"));
    p.setPen(rgba(120, 170, 255, 0.95));
    p.drawText(board.adjusted(board.width() / 2, 0, 0, 0), Qt::AlignCenter, QStringLiteral("74"));
}

} // namespace

QImage standsScene(QSize size, bool dark, bool scoreboard, quint32 seed) {
    // The stands across the court: rows of seats with spectators, stairs between blocks,
    // the roof lights and, over the middle, the scoreboard.
    QImage img = canvas(size);
    auto [p, w, h] = ScenePainter(img);
    Rng rng(seed);
    QLinearGradient air(0, 0, 0, h);
    air.setColorAt(0, dark ? rgba(6, 9, 16) : rgba(222, 229, 240));
    air.setColorAt(0.3, dark ? rgba(12, 17, 28) : rgba(236, 240, 246));
    air.setColorAt(1, dark ? rgba(20, 26, 40) : rgba(244, 246, 250));
    p.fillRect(QRectF(0, 0, w, h), air);

    // Rows fill the band from 30% to 86% of the height, and the court edge lies below.
    const double floorTop = h * 0.86;
    const double standsTop = h * 0.3;
    drawStandRows(p, dark, w, h, floorTop, standsTop, rng);
    // The court's edge in front of the stands.
    p.fillRect(QRectF(0, floorTop, w, h - floorTop), dark ? rgba(40, 29, 20) : rgba(226, 192, 142));
    p.fillRect(QRectF(0, floorTop + (h - floorTop) * 0.35, w, std::max(2.0, h * 0.006)),
               dark ? rgba(230, 234, 244, 0.6) : rgba(255, 255, 255, 0.95));
    p.fillRect(QRectF(0, floorTop - h * 0.02, w, h * 0.02),
               dark ? rgba(10, 14, 24) : rgba(40, 60, 110));
    // The camera focuses on the court: the stands behind are soft.
    p.end();
    // Example: 1800 px wide gives sigma ≈ 4.3, which takes the reduced-copy path with a factor of
    // about 2.1.
    softBlur(img, std::max(1.5, w / 420.0));
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lights above the stands.
    for (int i = 0; i < 9; ++i) {
        // Nine lamps evenly spaced from 6% to 94% of the width. Drawn after the blur, they stay
        // sharp.
        const double x = w * (0.06 + 0.88 * i / 8.0);
        beam(p, QPointF(x, h * 0.08), w * 0.004, QPointF(x, h * 0.8), w * 0.05,
             dark ? rgba(255, 230, 190, 0.05) : rgba(255, 255, 255, 0.2));
        glow(p, QPointF(x, h * 0.08), w * 0.07,
             dark ? rgba(255, 220, 170, 0.22) : rgba(255, 255, 255, 0.55));
        glow(p, QPointF(x, h * 0.08), w * 0.012,
             dark ? rgba(255, 246, 228, 0.95) : rgba(255, 255, 255, 1.0), 0.3);
    }
    // The scoreboard is also drawn after the blur, so it stays in focus against the soft stands.
    if (scoreboard) drawStandsScoreboard(p, dark, w, h);
    return finishScene(p, img, dark ? 7 : 4, seed,
                       dark ? rgba(0, 0, 0, 0.55) : rgba(110, 120, 150, 0.15));
}

QImage scoreboardScene(QSize size, bool dark, quint32 seed) {
    // The shot clock and the score in amber LEDs, close up.
    QImage img = canvas(size, dark ? QColor(8, 10, 14) : QColor(34, 40, 52));
    auto [p, w, h] = ScenePainter(img);
    // The dot matrix, unlit.
    const double pitch = h / 60.0;
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? rgba(40, 44, 52) : rgba(70, 78, 94));
    for (double y = pitch / 2; y < h; y += pitch)
        for (double x = pitch / 2; x < w; x += pitch)
            p.drawEllipse(QPointF(x, y), pitch * 0.28, pitch * 0.28);
    // Digits lit through the matrix: draw text into a mask, then light the dots it covers.
    QImage mask = canvas(size);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.setPen(Qt::white);
        m.setFont(appSansFont(h * 0.44, 800));
        m.drawText(QRectF(0, h * 0.06, w * 0.5, h * 0.6), Qt::AlignCenter, QStringLiteral("24"));
        m.setFont(appSansFont(h * 0.3, 800));
        m.drawText(QRectF(w * 0.48, h * 0.12, w * 0.5, h * 0.5), Qt::AlignCenter,
                   QStringLiteral("08:42"));
        m.setFont(appSansFont(h * 0.18, 700));
        m.drawText(QRectF(0, h * 0.66, w, h * 0.3), Qt::AlignCenter,
                   QStringLiteral("Q3   56 × 51"));
    }
    QImage lit = canvas(size);
    {
        QPainter l(&lit);
        l.setRenderHint(QPainter::Antialiasing);
        l.setPen(Qt::NoPen);
        for (double y = pitch / 2; y < h; y += pitch) {
            for (double x = pitch / 2; x < w; x += pitch) {
                // The mask is sampled at each dot's centre, clamped to the image, and a dot lights
                // when the coverage reaches 100 of 255.
                const int a = qAlpha(mask.pixel(std::min(static_cast<int>(x), size.width() - 1),
                                                std::min(static_cast<int>(y), size.height() - 1)));
                if (a < 100) continue;
                // Dots in the left half and above 66% of the height belong to the clock and are
                // red; the rest are amber.
                const bool clock = x < w * 0.5 && y < h * 0.66;
                l.setBrush(clock ? rgba(255, 84, 60) : rgba(255, 176, 32));
                l.drawEllipse(QPointF(x, y), pitch * 0.36, pitch * 0.36);
            }
        }
    }
    // The bloom is a blurred copy of the lit dots, drawn at 90% under the sharp ones. At 1000 px
    // high its sigma is about 26.7, so it is blurred at one eighth size.
    QImage bloom = lit;
    softBlur(bloom, pitch * 1.6);
    p.setOpacity(0.9);
    p.drawImage(0, 0, bloom);
    p.setOpacity(1.0);
    p.drawImage(0, 0, lit);
    return finishScene(p, img, 6, seed, rgba(0, 0, 0, 0.6));
}

QImage surfaceTexture(QSize size, bool dark) {
    // Tileable: value noise on a wrapping lattice, plus per-pixel grain and a few specks.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    const int w = size.width(), h = size.height();
    // A 12 × 12 lattice of random values. at() wraps both indices, so cell 11 blends into cell 0
    // and the right and bottom edges match the left and top, which makes the texture tile.
    const int cells = 12;
    // The seeds are fixed per mode and there is no seed parameter, so every call with the same
    // size and mode gives the same texture.
    Rng rng(dark ? 1103u : 2207u);
    std::vector<double> lattice(static_cast<std::size_t>(cells * cells));
    for (double &v : lattice) v = rng.uni();
    const auto at = [&](int i, int j) {
        return lattice[static_cast<std::size_t>(((j % cells + cells) % cells) * cells +
                                                (i % cells + cells) % cells)];
    };
    // Smoothstep, which hides the lattice's cell edges.
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    quint32 state = dark ? 77u : 91u;
    const int base = dark ? 34 : 226;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double fy = static_cast<double>(y) / h * cells;
        const int j = static_cast<int>(fy);
        const double ty = smooth(fy - j);
        for (int x = 0; x < w; ++x) {
            const double fx = static_cast<double>(x) / w * cells;
            const int i = static_cast<int>(fx);
            const double tx = smooth(fx - i);
            const double top = at(i, j) * (1 - tx) + at(i + 1, j) * tx;
            const double bottom = at(i, j + 1) * (1 - tx) + at(i + 1, j + 1) * tx;
            const double cloud = top * (1 - ty) + bottom * ty;
            state = state * 1664525u + 1013904223u;
            // fine lies in −0.5..0.5. In dark mode a pixel is 34, ±13 from the cloud, ±15 from the
            // grain.
            const double fine = (state >> 24) / 255.0 - 0.5;
            double v = base + (cloud - 0.5) * (dark ? 26 : 22) + fine * (dark ? 30 : 24);
            // About 3 pixels in 4,096 get a speck: brighter in dark mode, darker in light mode.
            if ((state & 0xFFF) < 3) v += dark ? 60 : -60; // a speck
            const int c = std::clamp(static_cast<int>(v), 0, 255);
            // Green and blue are raised slightly above red for a cool tint. qRgb is fully opaque,
            // so the premultiplied format needs no further scaling.
            row[x] = qRgb(c, c + (dark ? 2 : 1), std::min(255, c + (dark ? 6 : 3)));
        }
    }
    return img;
}

} // namespace tessaly::art
