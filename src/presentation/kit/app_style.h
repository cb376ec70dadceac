#pragma once

#include "core/theme/app_theme.h"

#include <QObject>
#include <QPalette>
#include <QProxyStyle>

namespace tessaly {

// The theme in effect: the one the application window installed last (Qt has one
// application palette and style, so one theme is in effect at a time); before any window
// installs one, the default preset.
const AppTheme &currentAppTheme();

// Screens read tokens and text styles here, resolving colours at paint time so that a
// theme switch is a repaint.
struct AppTokensOf {
    static const AppTokens &tokens() { return currentAppTheme().tokens; }
    static const AppTheme &theme() { return currentAppTheme(); }
};

// Puts `theme` in effect: the kit's style, the palette, the default fonts, then repaints
// every widget. The caller owns `theme` and keeps it alive while it is in effect (the
// application window does); `withdrawAppTheme` with the same theme ends that. Every widget
// then receives the event of app_theme_change.h: widgets that keep something derived from
// the tokens refresh it there. Loads the bundled fonts when that has not happened yet.
void installAppTheme(const AppTheme &theme);
void withdrawAppTheme(const AppTheme &theme);

QPalette buildAppPalette(const AppTheme &theme);

// Input fields mark an error state through this dynamic property (bool), which switches
// their outline to `danger`.
inline constexpr const char *kAppErrorProperty = "appError";

// Paints Qt's stock widgets in the kit's look: inputs with 13-radius boxes and 1.5-wide
// focus outlines, thin rounded scroll bars, accent check boxes and radio buttons, rounded
// tooltips and menus, accent progress bars and tab indicators.
class AppStyle final : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p,
                       const QWidget *w = nullptr) const override;
    void drawControl(ControlElement ce, const QStyleOption *opt, QPainter *p,
                     const QWidget *w = nullptr) const override;
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *opt, QPainter *p,
                            const QWidget *w = nullptr) const override;
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex *opt, SubControl sc,
                         const QWidget *w = nullptr) const override;
    QRect subElementRect(SubElement se, const QStyleOption *opt,
                         const QWidget *w = nullptr) const override;
    QSize sizeFromContents(ContentsType ct, const QStyleOption *opt, const QSize &size,
                           const QWidget *w = nullptr) const override;
    int pixelMetric(PixelMetric pm, const QStyleOption *opt = nullptr,
                    const QWidget *w = nullptr) const override;
    int styleHint(StyleHint sh, const QStyleOption *opt = nullptr, const QWidget *w = nullptr,
                  QStyleHintReturn *ret = nullptr) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tessaly
