// The empty-state pictures: a few shapes on a 104 grid over a soft blue disc.
#include "presentation/kit/app_art_brushes.h"
#include "presentation/kit/app_art_scenes.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace tessaly::art {

using detail::canvas;
using detail::glow;
using detail::rgba;

namespace {

// A core of 0.4 keeps the colour solid out to 40% of the radius before it fades.
void softDisc(QPainter &p, QPointF c, double r, const QColor &colour) {
    glow(p, c, r, colour, 0.4);
}

// base is the bottom centre of the figure and s sets its size. The torso is 1.24·s wide and 0.82·s
// tall, and the head is centred 1.12·s above the base with radius 0.3·s. For s = 19 the head's top
// sits 27 grid units above the base.
void personShape(QPainter &p, QPointF base, double s, const QColor &body, const QColor &head) {
    // Head and shoulders of a player seen from the front.
    QPainterPath torso;
    torso.moveTo(base.x() - s * 0.62, base.y());
    torso.cubicTo(base.x() - s * 0.62, base.y() - s * 0.62, base.x() - s * 0.36,
                  base.y() - s * 0.82, base.x(), base.y() - s * 0.82);
    torso.cubicTo(base.x() + s * 0.36, base.y() - s * 0.82, base.x() + s * 0.62,
                  base.y() - s * 0.62, base.x() + s * 0.62, base.y());
    torso.closeSubpath();
    // Leaves the pen off and the brush set to the head colour for whatever the caller draws next.
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(torso);
    p.setBrush(head);
    p.drawEllipse(QPointF(base.x(), base.y() - s * 1.12), s * 0.3, s * 0.3);
}

// The empty-state pictures, drawn on a 104 grid.
const QColor kArtBlue(58, 107, 255);
const QColor kArtBlueDeep(34, 73, 201);
const QColor kArtOrange(247, 144, 9);

void drawTeamsArt(QPainter &p) {
    // A jersey with a plus badge: a team still to be made.
    QPainterPath shirt;
    // The outline runs from the left shoulder to the collar dip between x 44 and 60, down the
    // right sleeve to y 34, along the body to the hem at y 84, and back up the left side.
    shirt.moveTo(34, 24);
    shirt.lineTo(44, 20);
    shirt.cubicTo(46, 27, 58, 27, 60, 20);
    shirt.lineTo(70, 24);
    shirt.lineTo(70, 34);
    shirt.cubicTo(67, 38, 67, 40, 68, 44);
    shirt.lineTo(68, 84);
    shirt.cubicTo(58, 87, 46, 87, 36, 84);
    shirt.lineTo(36, 44);
    shirt.cubicTo(37, 40, 37, 38, 34, 34);
    shirt.closeSubpath();
    QLinearGradient g(34, 20, 70, 86);
    g.setColorAt(0, QColor(109, 144, 255));
    g.setColorAt(1, kArtBlueDeep);
    p.fillPath(shirt, g);
    p.setPen(QPen(rgba(255, 255, 255, 0.5), 2));
    // Angles are in sixteenths of a degree, so this is a 140° arc starting at 200°: the collar
    // rim.
    p.drawArc(QRectF(44, 14, 16, 14), 200 * 16, 140 * 16);
    p.setFont(appSansFont(22, 800));
    p.setPen(rgba(255, 255, 255, 0.92));
    p.drawText(QRectF(36, 40, 32, 32), Qt::AlignCenter, QStringLiteral("00"));
    p.setPen(Qt::NoPen);
    p.setBrush(kArtOrange);
    // The orange badge of radius 13 overlaps the shirt's lower right corner. The plus sign is two
    // 12-unit strokes through its centre.
    p.drawEllipse(QPointF(72, 76), 13, 13);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(72, 70), QPointF(72, 82));
    p.drawLine(QPointF(66, 76), QPointF(78, 76));
}

void drawRosterArt(QPainter &p) {
    // Two greyed figures at s = 19 flank the front figure, which is larger at s = 25.
    personShape(p, QPointF(30, 82), 19, rgba(138, 147, 166, 0.55), rgba(138, 147, 166, 0.65));
    personShape(p, QPointF(74, 82), 19, rgba(138, 147, 166, 0.55), rgba(138, 147, 166, 0.65));
    QLinearGradient g(30, 30, 74, 86);
    g.setColorAt(0, QColor(109, 144, 255));
    g.setColorAt(1, kArtBlueDeep);
    // The colours are fully transparent, so nothing shows. The call only leaves the pen off for
    // the outline-free fill below.
    personShape(p, QPointF(52, 86), 25, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0));
    p.setBrush(g);
    QPainterPath front;
    // The head and torso of personShape for s = 25 are rebuilt as paths and united, so one
    // gradient runs across the whole front figure.
    front.addEllipse(QPointF(52, 86 - 25 * 1.12), 25 * 0.3, 25 * 0.3);
    QPainterPath torso;
    torso.moveTo(52 - 25 * 0.62, 86);
    torso.cubicTo(52 - 25 * 0.62, 86 - 25 * 0.62, 52 - 25 * 0.36, 86 - 25 * 0.82, 52,
                  86 - 25 * 0.82);
    torso.cubicTo(52 + 25 * 0.36, 86 - 25 * 0.82, 52 + 25 * 0.62, 86 - 25 * 0.62, 52 + 25 * 0.62,
                  86);
    torso.closeSubpath();
    p.drawPath(front.united(torso));
    p.setBrush(kArtOrange);
    // An orange dot on the chest, 12 units above the base.
    p.drawEllipse(QPointF(52, 74), 4.5, 4.5);
}

void drawGamesArt(QPainter &p) {
    // A calendar card and a ball in front of it.
    const QRectF card(22, 22, 52, 54);
    // The blue header is rounded at every corner. The plain rectangle from y 30 to 36 squares off
    // its lower corners where it meets the card.
    fillRoundedRect(p, card, 9, rgba(138, 147, 166, 0.28));
    fillRoundedRect(p, QRectF(22, 22, 52, 14), 9, kArtBlue);
    p.fillRect(QRectF(22, 30, 52, 6), kArtBlue);
    p.setBrush(rgba(255, 255, 255, 0.9));
    // Two binder rings straddle the card's top edge.
    p.drawEllipse(QPointF(34, 22), 2.5, 2.5);
    p.drawEllipse(QPointF(62, 22), 2.5, 2.5);
    p.setBrush(rgba(138, 147, 166, 0.6));
    // A 3 × 4 grid of day cells placed 11 units apart across and 10 units apart down.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawRoundedRect(QRectF(28 + c * 11, 42 + r * 10, 7, 6), 1.5, 1.5);
    const QPointF ball(68, 70);
    // The highlight's centre is offset up and to the left, so the ball looks lit from there.
    QRadialGradient skin(ball - QPointF(6, 6), 22);
    skin.setColorAt(0, QColor(255, 170, 80));
    skin.setColorAt(0.6, kArtOrange);
    skin.setColorAt(1, QColor(180, 83, 9));
    p.setBrush(skin);
    // The ball (radius 17 at 68,70) reaches past the card's lower right corner.
    p.drawEllipse(ball, 17, 17);
    p.setPen(QPen(rgba(60, 24, 4, 0.85), 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(68, 53), QPointF(68, 87));
    p.drawLine(QPointF(51, 70), QPointF(85, 70));
    // The two side seams are short arcs of ellipses placed left and right of the ball's centre.
    p.drawArc(QRectF(44, 56, 20, 28), -60 * 16, 120 * 16);
    p.drawArc(QRectF(72, 56, 20, 28), 120 * 16, 120 * 16);
}

void drawEvoArt(QPainter &p) {
    // A chart whose line climbs, with its points.
    const QRectF card(18, 24, 68, 58);
    fillRoundedRect(p, card, 10, rgba(138, 147, 166, 0.26));
    p.setPen(QPen(rgba(138, 147, 166, 0.45), 1.2, Qt::DashLine));
    // Three dashed guides at y 42, 54 and 66.
    for (int i = 1; i < 4; ++i) p.drawLine(QPointF(26, 30 + i * 12), QPointF(80, 30 + i * 12));
    const QPointF pts[] = {{27, 70}, {39, 62}, {51, 66}, {63, 50}, {76, 38}};
    QPainterPath line;
    line.moveTo(pts[0]);
    for (int i = 1; i < 5; ++i) line.lineTo(pts[i]);
    // The area under the line is closed down to y 76, and the gradient from y 38, the highest
    // point, to y 76 fades it to clear.
    QPainterPath area = line;
    area.lineTo(76, 76);
    area.lineTo(27, 76);
    area.closeSubpath();
    QLinearGradient fill(0, 38, 0, 76);
    fill.setColorAt(0, rgba(58, 107, 255, 0.35));
    fill.setColorAt(1, rgba(58, 107, 255, 0.0));
    p.setPen(Qt::NoPen);
    p.fillPath(area, fill);
    p.setPen(QPen(kArtBlue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    // Each point is a white ring around a smaller blue dot.
    for (const QPointF &pt : pts) {
        p.setBrush(Qt::white);
        p.drawEllipse(pt, 3.6, 3.6);
        p.setBrush(kArtBlue);
        p.drawEllipse(pt, 2.2, 2.2);
    }
    // An orange badge with an upward arrow at the card's top right corner.
    p.setBrush(kArtOrange);
    p.drawEllipse(QPointF(80, 28), 10, 10);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(80, 33), QPointF(80, 23.5));
    p.drawLine(QPointF(76, 27), QPointF(80, 23));
    p.drawLine(QPointF(84, 27), QPointF(80, 23));
}

} // namespace

QImage emptyStateArt(QSize size, EmptyArt which) {
    QImage img = canvas(size);
    const double w = size.width(), h = size.height();
    // Example: a 300×200 image gives u = 200/104 ≈ 1.92, and the translation below is (50, 0),
    // which centres the 104 square horizontally.
    const double u = std::min(w, h) / 104.0; // drawn on a 104 grid
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate((w - 104 * u) / 2, (h - 104 * u) / 2);
    p.scale(u, u);
    // The disc is painted first so every shape sits on top of it.
    softDisc(p, QPointF(52, 54), 48, rgba(58, 107, 255, 0.16));
    // Each drawer starts from this pen state.
    p.setPen(Qt::NoPen);
    switch (which) {
    case EmptyArt::teams:
        drawTeamsArt(p);
        break;
    case EmptyArt::roster:
        drawRosterArt(p);
        break;
    case EmptyArt::games:
        drawGamesArt(p);
        break;
    case EmptyArt::evo:
        drawEvoArt(p);
        break;
    }
    // The painter is ended before the image is returned, so all painting is finished in it.
    p.end();
    return img;
}

} // namespace tessaly::art
