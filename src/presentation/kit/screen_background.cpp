/*
 * Paints full-window backdrops in layers: a theme fill, a tiled surface texture, a glow on the
 * splash screen, and for screens with a recipe a photograph under a vertical scrim gradient.
 * backdropRecipeFor maps a screen to its recipe, resolveBgPhoto turns that into a light or dark
 * BgPhoto, and photoRect and photoPlacement fit the picture to an area. paintScreenBackdrop draws
 * synchronously through a size-keyed cache on the UI thread. ScreenBackground instead composes the
 * whole picture on a worker, keyed by screen, theme, size, pixel ratio and top inset, and
 * stretches the last picture until the new one arrives.
 */
#include "presentation/kit/screen_background.h"

#include "presentation/kit/app_art.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"

#include <QFutureWatcher>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace tessaly {

// Maps every colour channel v to round(k·v + add), clamped to 0–255, and keeps alpha; for example
// with k 0.9 and add 10, a channel of 200 becomes 190.
void applyColorBoost(QImage &image, ColorBoost boost) {
    // The loop reads each pixel as a premultiplied QRgb word, so any other format is converted
    // first.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double k = boost.scale();
    const double add = boost.offset();
    // One lookup per channel value, for opaque pixels; translucent ones are unpremultiplied.
    uchar table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<uchar>(std::clamp(std::lround(k * v + add), 0L, 255L));
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            // Fully transparent pixels (a == 0) are left as they are.
            if (a == 255) {
                row[x] =
                    qRgba(table[qRed(row[x])], table[qGreen(row[x])], table[qBlue(row[x])], 255);
            } else if (a > 0) {
                const QRgb plain = qUnpremultiply(row[x]);
                row[x] = qPremultiply(
                    qRgba(table[qRed(plain)], table[qGreen(plain)], table[qBlue(plain)], a));
            }
        }
    }
}

const BackdropRecipe *backdropRecipeFor(AppScreenBg bg) {
    static const QPointF centre(0, 0);
    // Built once on the first call (function-local static initialisation) and never changed, so
    // the returned pointers stay valid for the program's life.
    static const QHash<int, BackdropRecipe> recipes = [] {
        QHash<int, BackdropRecipe> s;
        const auto add = [&s](AppScreenBg bg, BackdropRecipe look) {
            s.insert(static_cast<int>(bg), std::move(look));
        };
        add(AppScreenBg::login,
            {QStringLiteral("bg-login"), {}, {}, {0.66, 0.84, 0.94}, {}, {}, {}, centre, {}});
        add(AppScreenBg::register_, {QStringLiteral("bg-register"),
                                     {},
                                     {},
                                     {0.56, 0.74, 0.89},
                                     ScrimStops{0.7, 0.86, 0.95},
                                     1.85,
                                     {},
                                     QPointF(0, 0.84),
                                     {}});
        add(AppScreenBg::verify, {QStringLiteral("bg-verify"),
                                  {},
                                  {},
                                  {0.48, 0.7, 0.88},
                                  ScrimStops{0.66, 0.84, 0.94},
                                  {},
                                  {},
                                  centre,
                                  {}});
        add(AppScreenBg::forgot, {QStringLiteral("bg-verify"),
                                  {},
                                  {},
                                  {0.56, 0.76, 0.9},
                                  ScrimStops{0.7, 0.86, 0.95},
                                  {},
                                  {},
                                  centre,
                                  {}});
        add(AppScreenBg::newGame, {QStringLiteral("bg-newgame"),
                                   {},
                                   {},
                                   {0.62, 0.8, 0.92},
                                   ScrimStops{0.4, 0.56, 0.76},
                                   {},
                                   {},
                                   centre,
                                   {}});
        add(AppScreenBg::home, {QStringLiteral("bg-home-hero"),
                                {},
                                {},
                                {0.56, 0.82, 0.92},
                                ScrimStops{0.66, 0.87, 0.95},
                                {},
                                {},
                                QPointF(0, -0.16),
                                {}});
        add(AppScreenBg::teams, {QStringLiteral("cover-pdf-team"),
                                 {},
                                 {},
                                 {0.64, 0.85, 0.93},
                                 ScrimStops{0.72, 0.89, 0.96},
                                 {},
                                 {},
                                 centre,
                                 {}});
        add(AppScreenBg::scout, {QStringLiteral("bg-scout-card"),
                                 {},
                                 {},
                                 {0.7, 0.88, 0.94},
                                 ScrimStops{0.78, 0.91, 0.96},
                                 {},
                                 {},
                                 centre,
                                 {}});
        add(AppScreenBg::training, {QStringLiteral("bg-train-strip"),
                                    {},
                                    {},
                                    {0.62, 0.84, 0.93},
                                    ScrimStops{0.72, 0.89, 0.96},
                                    {},
                                    {},
                                    centre,
                                    {}});
        add(AppScreenBg::reports, {QStringLiteral("cover-pdf-player"),
                                   {},
                                   {},
                                   {0.66, 0.86, 0.94},
                                   ScrimStops{0.74, 0.89, 0.96},
                                   {},
                                   {},
                                   centre,
                                   {}});
        add(AppScreenBg::standings, {QStringLiteral("bg-standings-strip"),
                                     QStringLiteral("bg-scout-strip"),
                                     ColorBoost{0.85, 1.45},
                                     {0.44, 0.7, 0.87},
                                     ScrimStops{0.3, 0.56, 0.76},
                                     {},
                                     1.28,
                                     centre,
                                     QPointF(0, -0.24)});
        add(AppScreenBg::settings, {QStringLiteral("bg-report-strip"),
                                    {},
                                    ColorBoost{0.88, 1.4},
                                    {0.68, 0.87, 0.94},
                                    ScrimStops{0.72, 0.88, 0.95},
                                    {},
                                    {},
                                    centre,
                                    {}});
        return s;
    }();
    // Screens without an entry, splash among them, give nullptr, which callers treat as "no
    // photograph".
    auto it = recipes.find(static_cast<int>(bg));
    return it == recipes.end() ? nullptr : &it.value();
}

// A recipe's base stem, or its dark stem when dark and one is set, gets a -dark or -light suffix
// to form the asset path.
std::optional<BgPhoto> resolveBgPhoto(AppScreenBg bg, bool dark) {
    const BackdropRecipe *look = backdropRecipeFor(bg);
    if (!look) return std::nullopt;
    BgPhoto photo;
    const QString stem = (dark && look->darkName) ? *look->darkName : look->name;
    photo.asset = QStringLiteral("assets/img/") + stem +
                  (dark ? QStringLiteral("-dark") : QStringLiteral("-light")) +
                  QStringLiteral(".webp");
    photo.heightFactor = dark ? look->darkHeightFactor : look->lightHeightFactor;
    // A light recipe without its own alignment is centred, since 0 on an axis centres in
    // photoRect.
    photo.alignment = dark ? look->darkAlignment : look->lightAlignment.value_or(QPointF(0, 0));
    // The colour boost is used in light mode only; a dark photo never has a filter.
    if (!dark) photo.filter = look->lightFilter;
    // A light recipe without its own scrim falls back to the dark scrim.
    photo.scrim = dark ? look->darkScrim : look->lightScrim.value_or(look->darkScrim);
    return photo;
}

QRectF photoRect(const QSizeF &box, const QSizeF &image, std::optional<double> heightFactor,
                 QPointF alignment) {
    // An empty image or box gives an empty rectangle, which also avoids dividing by a zero image
    // height below.
    if (image.isEmpty() || box.isEmpty()) return {};
    QSizeF drawn;
    // With a height factor, the picture takes that fraction of the box height at its own aspect
    // ratio and may end up narrower or wider than the box. Without one, the larger of the two
    // scales makes it cover the whole box.
    if (heightFactor) {
        const double h = *heightFactor * box.height();
        drawn = QSizeF(h * image.width() / image.height(), h);
    } else {
        const double scale = std::max(box.width() / image.width(), box.height() / image.height());
        drawn = image * scale;
    }
    // The spare (or missing) room is shared by the alignment, as alignments place a child.
    const double x = (box.width() - drawn.width()) * (1 + alignment.x()) / 2;
    const double y = (box.height() - drawn.height()) * (1 + alignment.y()) / 2;
    return QRectF(QPointF(x, y), drawn);
}

namespace {

// Decoded once at its own 360 square and repeated, never decoded at window size. The first
// call comes from the UI thread (a backdrop's constructor); workers only read it afterwards.
const QImage &textureImage(bool dark) {
    // Both themes' tiles are decoded on the first call, whichever one was asked for.
    static const QImage images[2] = {
        appAssetImage(QStringLiteral("assets/img/tex-surface-light.webp"), QSize(360, 360)),
        appAssetImage(QStringLiteral("assets/img/tex-surface-dark.webp"), QSize(360, 360))};
    return images[dark ? 1 : 0];
}

// The photograph at the size it is drawn, with its light filter applied, cached by size.
// UI thread only.
QImage photoAt(const BgPhoto &photo, QSize size) {
    // The key joins asset, pixel size and whether a filter is set, so the same photograph at
    // another size is a separate entry.
    static QHash<QString, QImage> cache;
    const QString key = photo.asset + u'|' + QString::number(size.width()) + u'x' +
                        QString::number(size.height()) + u'|' +
                        QString::number(photo.filter.has_value());
    if (auto it = cache.find(key); it != cache.end()) return it.value();
    // Once more than 12 entries are held, the next miss empties the whole cache and leaves only
    // the new picture, which bounds memory while a window is resized through many sizes.
    if (cache.size() > 12) cache.clear();
    QImage img = appAssetImage(photo.asset, size);
    // The filter runs once before caching, so every hit returns an already filtered picture.
    if (photo.filter && !img.isNull()) applyColorBoost(img, *photo.filter);
    cache.insert(key, img);
    return img;
}

// Where the photograph of `photo` lands in `area` when its box starts `topInset` below the
// area's top, and the pixel size it is decoded at.
std::pair<QRectF, QSize> photoPlacement(const QRectF &area, double topInset, const BgPhoto &photo,
                                        QSize natural, double dpr) {
    // The inset is clamped to 0..area height, so the photograph's box loses at most the whole area
    // from its top and never grows.
    const QRectF box = area.adjusted(0, std::clamp(topInset, 0.0, area.height()), 0, 0);
    const QRectF target =
        photoRect(box.size(), QSizeF(natural), photo.heightFactor, photo.alignment)
            .translated(box.topLeft());
    // The decode size is the target in device pixels, at least 1×1; for example, a 400×300 target
    // at dpr 1.5 decodes at 600×450.
    const QSize decode(std::max(1, static_cast<int>(std::lround(target.width() * dpr))),
                       std::max(1, static_cast<int>(std::lround(target.height() * dpr))));
    return {target, decode};
}

// Every layer of a backdrop; `photo` is the picture already at its drawn size, or none.
void paintLayers(QPainter &p, const QRectF &area, AppScreenBg bg, const AppTheme &theme,
                 const std::optional<BgPhoto> &photo, const QImage *photoImage,
                 const QRectF &photoTarget) {
    // Layers go from back to front: fill, texture, splash glow, photograph and scrim.
    const AppTokens &t = theme.tokens;
    p.fillRect(area, t.bg);
    paintSurfaceTexture(p, area, theme.dark);
    if (bg == AppScreenBg::splash) {
        // The splash glow is centred high in the area, with a radius of 1.2× the shorter side, and
        // fades to transparent by 70% of that radius.
        const QPointF centre = alignmentPoint(area, 0, -0.7);
        const double radius = 1.2 * std::min(area.width(), area.height());
        QRadialGradient g(centre, radius);
        g.setColorAt(0, t.accentSoft);
        g.setColorAt(0.7, withOpacity(t.accentSoft, 0));
        g.setColorAt(1, withOpacity(t.accentSoft, 0));
        p.fillRect(area, g);
    }
    // Screens without a photo recipe stop before the scrim. A recipe whose image is not ready
    // still gets its scrim over the texture, so the colours match the final picture.
    if (!photo) return;
    if (photoImage && !photoImage->isNull()) {
        p.save();
        // The clip is needed because a covering photograph can extend past the area on either
        // axis.
        p.setClipRect(area);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(photoTarget, *photoImage);
        p.restore();
    }
    QLinearGradient scrim(area.topLeft(), area.bottomLeft());
    scrim.setColorAt(0, t.scrimAt(photo->scrim.top));
    scrim.setColorAt(0.5, t.scrimAt(photo->scrim.middle));
    scrim.setColorAt(1, t.scrimAt(photo->scrim.bottom));
    p.fillRect(area, scrim);
}

// The whole backdrop at one size, from the photograph at its natural size: touches no
// shared cache, so it runs on a worker thread while the window keeps drawing.
QImage composeBackdrop(QSize size, double dpr, double topInset, AppScreenBg bg,
                       const AppTheme &theme, const std::optional<BgPhoto> &photo,
                       const QImage &natural) {
    // The pixel size rounds the logical size up at the dpr, so the image covers the whole widget;
    // each side is at least 1 pixel.
    QImage out(QSize(std::max(1, static_cast<int>(std::ceil(size.width() * dpr))),
                     std::max(1, static_cast<int>(std::ceil(size.height() * dpr)))),
               QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    QPainter p(&out);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QImage scaled;
    QRectF target;
    if (photo && !natural.isNull()) {
        const auto [where, decode] = photoPlacement(area, topInset, *photo, natural.size(), dpr);
        target = where;
        // Scaling is skipped when the natural size already matches the decode size. The filter
        // then runs on the shared copy, and QImage detaches on scanLine, so the natural image
        // passed in stays unfiltered.
        scaled = natural.size() == decode
                     ? natural
                     : natural.scaled(decode, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (photo->filter) applyColorBoost(scaled, *photo->filter);
    }
    paintLayers(p, area, bg, theme, photo, &scaled, target);
    p.end();
    return out;
}

} // namespace

void paintSurfaceTexture(QPainter &p, const QRectF &area, bool dark) {
    const QImage &tile = textureImage(dark);
    if (tile.isNull()) return;
    p.save();
    // Multiplying the painter's current opacity keeps the texture faint when the caller already
    // paints translucently.
    p.setOpacity(p.opacity() * (dark ? 0.13 : 0.10));
    // Tiles start at the top-left corner of the area.
    QBrush brush(tile);
    brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
    p.fillRect(area, brush);
    p.restore();
}

// Returns false only when waitForPhoto is false and the photograph is not yet in the asset cache
// at its natural size; the backdrop is then drawn without the photograph but with its scrim.
bool paintScreenBackdrop(QPainter &p, const QRectF &area, AppScreenBg bg, const AppTheme &theme,
                         bool waitForPhoto) {
    const std::optional<BgPhoto> photo = resolveBgPhoto(bg, theme.dark);
    if (!photo) {
        paintLayers(p, area, bg, theme, photo, nullptr, {});
        return true;
    }
    const QSize natural = appAssetNaturalSize(photo->asset);
    const bool ready = waitForPhoto || !cachedAppAssetImage(photo->asset, natural).isNull();
    // A painter without a device falls back to a pixel ratio of 1.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const auto [target, decode] = photoPlacement(area, 0, *photo, natural, dpr);
    // When waitForPhoto forces readiness, photoAt decodes on this thread, so the call can block
    // until the image is read.
    const QImage img = ready ? photoAt(*photo, decode) : QImage();
    paintLayers(p, area, bg, theme, photo, ready ? &img : nullptr, target);
    return ready;
}

AppSurfaceTexture::AppSurfaceTexture(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppSurfaceTexture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintSurfaceTexture(p, QRectF(rect()), currentAppTheme().dark);
}

ScreenBackground::ScreenBackground(AppScreenBg bg, QWidget *child, QWidget *parent)
    : QWidget(parent), m_bg(bg) {
    // Every branch of paintEvent covers the whole rect, so Qt may skip clearing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    loadAppFonts();     // drawn pictures use the fonts from worker threads
    textureImage(true); // decoded here, on the UI thread, before any worker reads it
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) setChild(child);
}

void ScreenBackground::setBg(AppScreenBg bg) {
    if (bg == m_bg) return;
    m_bg = bg;
    update();
}

void ScreenBackground::setChild(QWidget *child) {
    if (m_child == child) return;
    // The old child is deleted later, so it can still finish an event it is handling.
    if (m_child) m_child->deleteLater();
    m_child = child;
    if (child) layout()->addWidget(child);
}

void ScreenBackground::setTopBar(QWidget *bar) {
    m_topBar = bar;
    update();
}

void ScreenBackground::setTopBand(QWidget *band) {
    m_topBand = band;
    update();
}

ScreenBackground *ScreenBackground::of(const QWidget *widget) {
    // The search starts at the parent, so a ScreenBackground passed in never finds itself.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *bg = qobject_cast<ScreenBackground *>(w)) return bg;
    return nullptr;
}

// The inset is the lowest bottom edge, mapped into this widget, of the top bar and top band,
// counting only those that are visible and inside this widget. For example, a bar ending at 56 and
// a band ending at 120 give 120.
double ScreenBackground::topInset() const {
    double inset = 0;
    for (const QPointer<QWidget> &bar : {m_topBar, m_topBand})
        if (bar && bar->isVisible() && isAncestorOf(bar))
            inset = std::max<double>(inset, bar->mapTo(this, QPoint(0, bar->height())).y());
    return inset;
}

// The key holds every input that changes the composed picture; a change in any of them makes
// paintEvent compose again.
QString ScreenBackground::currentKey() const {
    const AppTheme &theme = currentAppTheme();
    return QString::number(static_cast<int>(m_bg)) + u'|' +
           QString::number(static_cast<int>(theme.preset)) + u'|' + QString::number(width()) +
           u'x' + QString::number(height()) + u'|' + QString::number(devicePixelRatioF()) + u'|' +
           QString::number(topInset());
}

// Only screen and theme: a cached picture with the same look has the right colours even when its
// size is out of date, so it can be stretched.
QString ScreenBackground::currentLook() const {
    return QString::number(static_cast<int>(m_bg)) + u'|' +
           QString::number(static_cast<int>(currentAppTheme().preset));
}

bool ScreenBackground::isComposed() const { return m_cacheKey == currentKey(); }

void ScreenBackground::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The repaint recomputes the key, which starts a composition at the new size.
    update();
}

void ScreenBackground::compose(const QString &key) {
    // The theme is copied by value because it goes into the worker's capture.
    const AppTheme theme = currentAppTheme();
    const std::optional<BgPhoto> photo = resolveBgPhoto(m_bg, theme.dark);
    QImage natural;
    if (photo) {
        // Asked without a size, so the picture is at its natural size; it is scaled later on the
        // worker.
        natural = cachedAppAssetImage(photo->asset);
        if (natural.isNull()) {
            // The photograph is decoded once, off the UI thread; the backdrop is composed
            // when it is there.
            QPointer<ScreenBackground> self(this);
            // Once decoded, the repaint comes back through paintEvent and compose, which finds the
            // image in the cache this time.
            prepareAppAssetImage(photo->asset, {}, this, [self] {
                if (self) self->update();
            });
            return;
        }
    }
    // Scaling the photograph to a new window size takes longer than a frame: it is done on a
    // worker, and the last picture stands in, stretched, until the new one is there.
    m_pendingKey = key;
    auto *watcher = new QFutureWatcher<QImage>(this);
    QPointer<ScreenBackground> self(this);
    // The pending key is cleared only if it still names this job. A result whose key no longer
    // matches the widget's state is dropped, and the repaint it asks for starts a composition for
    // the current key.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [self, watcher, key] {
        watcher->deleteLater();
        if (!self) return;
        if (self->m_pendingKey == key) self->m_pendingKey.clear();
        if (key != self->currentKey()) {
            self->update();
            return;
        }
        self->m_cache = QPixmap::fromImage(watcher->result());
        self->m_cacheKey = key;
        self->m_cacheLook = self->currentLook();
        self->update();
    });
    const QSize size = this->size();
    const double dpr = devicePixelRatioF();
    const double inset = topInset();
    const AppScreenBg bg = m_bg;
    // Only copied values go to the worker; the widget itself is never touched off the UI thread.
    watcher->setFuture(QtConcurrent::run([size, dpr, inset, bg, theme, photo, natural] {
        return composeBackdrop(size, dpr, inset, bg, theme, photo, natural);
    }));
}

void ScreenBackground::paintEvent(QPaintEvent *event) {
    const QString key = currentKey();
    // At most one composition runs at a time: a new one starts only when nothing is pending and
    // the cached picture is out of date.
    if (key != m_cacheKey && key != m_pendingKey && m_pendingKey.isEmpty()) compose(key);
    QPainter p(this);
    // Painting is limited to the exposed region, so a partial update does not redraw the whole
    // pixmap.
    p.setClipRegion(event->region());
    if (m_cache.isNull() || m_cacheLook != currentLook()) {
        // Nothing composed for this look yet: the plain layers, which are quick, without the
        // photograph (an old picture of another theme would flash the wrong colours).
        const AppTheme &theme = currentAppTheme();
        paintLayers(p, QRectF(rect()), m_bg, theme, resolveBgPhoto(m_bg, theme.dark), nullptr, {});
        return;
    }
    // A picture at the current size is drawn one to one; a stale one is stretched over the rect
    // until its replacement arrives.
    if (m_cache.deviceIndependentSize().toSize() == size()) {
        p.drawPixmap(0, 0, m_cache);
    } else {
        p.drawPixmap(rect(), m_cache);
    }
}

} // namespace tessaly
