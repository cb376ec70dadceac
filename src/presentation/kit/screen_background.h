#pragma once

#include "core/theme/app_theme.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

namespace tessaly {

// The backdrop of each full screen. (`register_` stands for the registration screen; the
// plain word is reserved in C++.)
enum class AppScreenBg {
    login,
    register_,
    verify,
    forgot,
    newGame,
    home,
    teams,
    scout,
    training,
    reports,
    standings,
    settings,
    splash,
    none,
};

struct ScrimStops {
    double top = 0;
    double middle = 0;
    double bottom = 0;
    friend bool operator==(const ScrimStops &, const ScrimStops &) = default;
};

// A colour matrix on red, green and blue (0..255): c -> a*b*c + (1-b)*127.5; `a` scales
// brightness, `b` stretches contrast around middle grey. Opacity is kept.
struct ColorBoost {
    double a = 1;
    double b = 1;
    double scale() const { return a * b; }
    double offset() const { return (1 - b) * 127.5; }
    friend bool operator==(const ColorBoost &, const ColorBoost &) = default;
};
void applyColorBoost(QImage &image, ColorBoost boost);

// How a screen's backdrop is made: which photograph, how it is tinted, veiled, sized and
// placed under each brightness.
struct BackdropRecipe {
    QString name;
    std::optional<QString> darkName;
    std::optional<ColorBoost> lightFilter;
    ScrimStops darkScrim;
    std::optional<ScrimStops> lightScrim;
    std::optional<double> darkHeightFactor;
    std::optional<double> lightHeightFactor;
    QPointF darkAlignment;
    std::optional<QPointF> lightAlignment;
};
// None for `splash` and `none`, which have no photograph.
const BackdropRecipe *backdropRecipeFor(AppScreenBg bg);

// What a backdrop shows under one brightness.
struct BgPhoto {
    QString asset;
    std::optional<double> heightFactor;
    QPointF alignment;
    std::optional<ColorBoost> filter;
    ScrimStops scrim;
};
std::optional<BgPhoto> resolveBgPhoto(AppScreenBg bg, bool dark);

// Where a picture of `image` size lands in `box`: covering it (scaled to fill, cropped)
// without a height factor, else at height factor x box height keeping its aspect; placed
// by `alignment` (-1..1 on each axis) and clipped to the box by the painter.
QRectF photoRect(const QSizeF &box, const QSizeF &image, std::optional<double> heightFactor,
                 QPointF alignment);

// The tiled surface texture over an area, at the opacity of the brightness.
void paintSurfaceTexture(QPainter &p, const QRectF &area, bool dark);
// Every layer of a backdrop except the content: fill, texture, splash glow, photo, scrim.
// With `waitForPhoto` false a photograph that is not ready yet is left out (the scrim still
// lies over the fill); returns whether everything the backdrop has was painted.
bool paintScreenBackdrop(QPainter &p, const QRectF &area, AppScreenBg bg, const AppTheme &theme,
                         bool waitForPhoto = true);

// The texture alone, as a view that lets pointer input through.
class AppSurfaceTexture final : public QWidget {
    Q_OBJECT
public:
    explicit AppSurfaceTexture(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A full screen's backdrop with the screen's content laid over it, filling the area.
class ScreenBackground final : public QWidget {
    Q_OBJECT
public:
    explicit ScreenBackground(AppScreenBg bg, QWidget *child = nullptr, QWidget *parent = nullptr);
    AppScreenBg bg() const { return m_bg; }
    void setBg(AppScreenBg bg);
    QWidget *child() const { return m_child; }
    void setChild(QWidget *child);
    // An opaque bar laid over the top of the backdrop: the photograph is placed in the room
    // below it, so what it shows near its top is not hidden behind the bar.
    void setTopBar(QWidget *bar);
    // An opaque band of the content under the bar (a view's own header): while it is shown,
    // the photograph is placed below it too, so that it does not peek out under the band.
    void setTopBand(QWidget *band);
    // The backdrop `widget` is laid over, if any.
    static ScreenBackground *of(const QWidget *widget);
    // Whether the picture on show is the finished one for the current size and theme.
    bool isComposed() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString currentKey() const;
    QString currentLook() const;
    double topInset() const;
    void compose(const QString &key);

    AppScreenBg m_bg;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_topBar;
    QPointer<QWidget> m_topBand;
    QPixmap m_cache;
    QString m_cacheKey;
    QString m_cacheLook;
    QString m_pendingKey;
};

} // namespace tessaly
