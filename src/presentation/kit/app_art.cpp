/*
 * Maps asset paths to images, either decoded from a bundled resource at ":/<path>" or painted by a
 * scene function that drawnFor picks from the file name; an unknown name yields a null image.
 * appAssetImage does the work at once and stores the result in one process-wide QCache keyed by
 * path and size. prepareAppAssetImage does the same work on a QtConcurrent worker, gathers every
 * caller for one key in a static waiting table, and inserts and fires the callbacks back on the
 * calling thread once the watcher finishes. cachedAppAssetImage only looks up. renderAsset is the
 * only piece handed to the worker, and it reads neither the cache nor the waiting table.
 */
#include "presentation/kit/app_art.h"

#include "presentation/kit/app_art_scenes.h"
#include "presentation/kit/app_fonts.h"

#include <QCache>
#include <QFile>
#include <QFutureWatcher>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

namespace tessaly {

namespace {

using Painter = std::function<QImage(QSize, bool dark)>;

// The painter receives the target size and a dark flag. The painters that drawnFor returns ignore
// that flag, because the file name has already fixed the mode.
struct Drawn {
    QSize natural;
    Painter paint;
};

// kArt and kTexture also act as tags. renderAsset and appAssetImage paint any entry with one of
// these natural sizes straight at the requested size and never scale it, so a photograph entry
// given one of these sizes would be treated the same way.
const QSize kPhoto(1600, 1000);
const QSize kStrip(1800, 900);
const QSize kTexture(360, 360);
const QSize kArt(208, 208);

// Stems of the backdrop photographs and what stands in for each.
const QHash<QString, Drawn> &photoStems() {
    using art::ArenaView;
    // Built once on the first call. Keys are stems without the "-dark.webp" or "-light.webp"
    // ending. Each painter passes its own fixed seed as the last argument, so a stem always draws
    // the same picture.
    static const QHash<QString, Drawn> stems = {
        {QStringLiteral("bg-login"),
         {kPhoto,
          [](QSize s, bool d) {
              // 12 lamps with the horizon at half height.
              return art::arenaScene(s, d, ArenaView::centreCourt, 12, 0.5, 11);
          }}},
        {QStringLiteral("bg-register"),
         {kPhoto, [](QSize s, bool d) { return art::courtTopScene(s, d, true, 23); }}},
        {QStringLiteral("bg-verify"),
         {kPhoto, [](QSize s, bool d) { return art::hoopScene(s, d, 37); }}},
        {QStringLiteral("bg-newgame"),
         {kPhoto, [](QSize s,
                     bool d) { return art::arenaScene(s, d, ArenaView::halfCourt, 8, 0.44, 41); }}},
        {QStringLiteral("bg-home-hero"),
         {kPhoto,
          [](QSize s, bool d) {
              return art::arenaScene(s, d, ArenaView::centreCourt, 14, 0.58, 53);
          }}},
        {QStringLiteral("cover-pdf-team"),
         {kPhoto, [](QSize s, bool d) { return art::courtTopScene(s, d, true, 67); }}},
        {QStringLiteral("bg-scout-card"),
         {kPhoto, [](QSize s, bool d) { return art::scoreboardScene(s, d, 71); }}},
        {QStringLiteral("bg-train-strip"),
         {kStrip, [](QSize s, bool d) { return art::trainingScene(s, d, 83); }}},
        {QStringLiteral("cover-pdf-player"),
         {kPhoto, [](QSize s, bool d) { return art::ballScene(s, d, 97); }}},
        {QStringLiteral("bg-standings-strip"),
         {kStrip, [](QSize s, bool d) { return art::standsScene(s, d, true, 101); }}},
        {QStringLiteral("bg-scout-strip"),
         {kStrip, [](QSize s, bool d) { return art::standsScene(s, d, false, 113); }}},
        {QStringLiteral("bg-report-strip"),
         {kStrip, [](QSize s, bool d) { return art::tacticsScene(s, d, 127); }}},
    };
    return stems;
}

// Every drawn picture by its file name under assets/img/.
std::optional<Drawn> drawnFor(const QString &assetPath) {
    static const QString folder = QStringLiteral("assets/img/");
    // A path outside the folder is never drawn. For "assets/img/bg-login-dark.webp", file becomes
    // "bg-login-dark.webp".
    if (!assetPath.startsWith(folder)) return std::nullopt;
    const QString file = assetPath.mid(folder.size());
    // The two textures are matched by exact name before the other groups, because they have no
    // photo stem.
    if (file == u"tex-surface-dark.webp")
        return Drawn{kTexture, [](QSize s, bool) { return art::surfaceTexture(s, true); }};
    if (file == u"tex-surface-light.webp")
        return Drawn{kTexture, [](QSize s, bool) { return art::surfaceTexture(s, false); }};
    static const QHash<QString, art::EmptyArt> empties = {
        {QStringLiteral("art-empty-teams.png"), art::EmptyArt::teams},
        {QStringLiteral("art-empty-roster.png"), art::EmptyArt::roster},
        {QStringLiteral("art-empty-games.png"), art::EmptyArt::games},
        {QStringLiteral("art-empty-evo.png"), art::EmptyArt::evo},
    };
    // The enum value is captured by copy, so the returned painter does not refer into the static
    // hash.
    if (auto it = empties.find(file); it != empties.end()) {
        const art::EmptyArt which = it.value();
        return Drawn{kArt, [which](QSize s, bool) { return art::emptyStateArt(s, which); }};
    }
    // Example: "bg-login-dark.webp" ends with "-dark.webp", which gives stem "bg-login" and dark
    // true. A name with either ending but an unknown stem falls through to nullopt.
    for (const QString &suffix : {QStringLiteral("-dark.webp"), QStringLiteral("-light.webp")}) {
        if (!file.endsWith(suffix)) continue;
        const QString stem = file.left(file.size() - suffix.size());
        const bool dark = suffix.startsWith(u"-dark");
        if (auto it = photoStems().find(stem); it != photoStems().end()) {
            // The painter is copied into the new lambda, which binds the dark flag from the name
            // in place of the argument it is called with.
            const Painter paint = it.value().paint;
            return Drawn{it.value().natural,
                         [paint, dark](QSize s, bool) { return paint(s, dark); }};
        }
    }
    return std::nullopt;
}

QCache<QString, QImage> &cache() {
    // The cost is counted in bytes against 192 × 1024 × 1024 = 201,326,592. QCache evicts the
    // least recently used pictures once the total cost passes that limit, and it owns and deletes
    // the QImage copies it holds.
    static QCache<QString, QImage> images(192 * 1024 * 1024); // cost: bytes
    return images;
}

QString resourcePath(const QString &assetPath) { return QStringLiteral(":/") + assetPath; }

} // namespace

QSize appAssetNaturalSize(const QString &assetPath) {
    const QString res = resourcePath(assetPath);
    // QImageReader reads the size from the file header without decoding the pixels. An unknown
    // path returns an empty, invalid QSize, and every caller checks for it.
    if (QFile::exists(res)) return QImageReader(res).size();
    if (auto drawn = drawnFor(assetPath)) return drawn->natural;
    return {};
}

namespace {

// Example key: "assets/img/bg-login-dark.webp@800x500".
QString cacheKey(const QString &assetPath, QSize size) {
    return QStringLiteral("%1@%2x%3").arg(assetPath).arg(size.width()).arg(size.height());
}

// Produces a picture without touching the cache, so it may run on any thread.
QImage renderAsset(const QString &assetPath, QSize natural, QSize size) {
    const QString res = resourcePath(assetPath);
    if (QFile::exists(res)) {
        QImageReader reader(res);
        // Scaling is left to the decoder only when the size differs from the natural one. The
        // result is converted to the same premultiplied format that drawn canvases use.
        if (size != natural) reader.setScaledSize(size);
        return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    auto drawn = drawnFor(assetPath);
    if (!drawn) return {};
    // Drawings come out sharp at any size; photographs are drawn at their natural size and
    // scaled like a decoded file, so every size shows the same picture.
    const bool vector = drawn->natural == kArt || drawn->natural == kTexture;
    // Example: bg-login asked at 800×500 is painted at 1600×1000 and then smoothly scaled down.
    if (vector || size == natural) return drawn->paint(size, false);
    return drawn->paint(natural, false)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void insert(const QString &key, const QImage &image) {
    // The cost is the image's byte size, clamped to INT_MAX.
    cache().insert(key, new QImage(image),
                   static_cast<int>(std::min<qsizetype>(image.sizeInBytes(), INT_MAX)));
}

} // namespace

QImage cachedAppAssetImage(const QString &assetPath, QSize size) {
    // An empty size resolves to the natural size first, so the key matches the one appAssetImage
    // stored.
    if (size.isEmpty()) size = appAssetNaturalSize(assetPath);
    if (!size.isValid()) return {};
    QImage *hit = cache().object(cacheKey(assetPath, size));
    return hit ? *hit : QImage();
}

QImage appAssetImage(const QString &assetPath, QSize size) {
    const QSize natural = appAssetNaturalSize(assetPath);
    if (!natural.isValid()) return {};
    if (size.isEmpty()) size = natural;
    const QString key = cacheKey(assetPath, size);
    if (QImage *hit = cache().object(key)) return *hit;
    QImage image;
    // Only photograph drawings take this branch. Asking for bg-login at 800×500 caches the
    // 1600×1000 picture through the recursive call and then the scaled copy, so both keys are
    // stored.
    if (size != natural && drawnFor(assetPath) &&
        !(drawnFor(assetPath)->natural == kArt || drawnFor(assetPath)->natural == kTexture)) {
        // Scale from the cached natural picture rather than drawing it again.
        image = appAssetImage(assetPath, natural)
                    .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        image = renderAsset(assetPath, natural, size);
    }
    // Null results are not cached, so an unknown name or a failed decode is tried again on the
    // next call.
    if (image.isNull()) return {};
    insert(key, image);
    return image;
}

void prepareAppAssetImage(const QString &assetPath, QSize size, QObject *context,
                          std::function<void()> ready) {
    const QSize natural = appAssetNaturalSize(assetPath);
    if (!natural.isValid()) return;
    if (size.isEmpty()) size = natural;
    const QString key = cacheKey(assetPath, size);
    // On a cache hit, ready runs synchronously before the function returns, whatever the context.
    if (cache().contains(key)) {
        if (ready) ready();
        return;
    }
    // Drawings use the bundled fonts; they are registered here, on the UI thread.
    loadAppFonts();
    // One job per picture; later callers wait for the same one.
    static QHash<QString, QList<QPair<QPointer<QObject>, std::function<void()>>>> waiting;
    // A key already in the table means a worker is running for it, so this caller only adds its
    // callback.
    const bool running = waiting.contains(key);
    // A null or destroyed context makes the QPointer null, so that callback is skipped when the
    // job finishes.
    waiting[key].append({QPointer<QObject>(context), std::move(ready)});
    if (running) return;
    auto *watcher = new QFutureWatcher<QImage>();
    // The watcher is the connection's context object, so the lambda runs on the thread that
    // created the watcher, which is the one that called this function.
    QObject::connect(watcher, &QFutureWatcher<QImage>::finished, watcher, [watcher, key] {
        const QImage image = watcher->result();
        // Callbacks still run when the render fails, so a ready callback may find nothing in the
        // cache.
        if (!image.isNull()) insert(key, image);
        // The key is removed before the callbacks run, so a callback that calls
        // prepareAppAssetImage again for the same key starts a new job instead of joining the
        // finished one.
        const auto callbacks = waiting.take(key);
        for (const auto &[ctx, fn] : callbacks) {
            if (ctx && fn) fn();
        }
        watcher->deleteLater();
    });
    // The path and sizes are captured by value, so the worker uses none of the caller's objects.
    watcher->setFuture(QtConcurrent::run(
        [assetPath, natural, size] { return renderAsset(assetPath, natural, size); }));
}

} // namespace tessaly
