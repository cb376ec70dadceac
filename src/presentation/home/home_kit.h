#pragma once

#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"
#include "presentation/kit/app_buttons.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLayout;
class QVBoxLayout;
class QVariantAnimation;

namespace tessaly {
class AppText;
}

namespace tessaly::home {

// Moves `surface` up by 2 while the pointer is over it (and, with `pressEffect`, not while
// it is pressed), easing over 150 ms; the whole box is the tap target with the click cursor.
class HoverLift : public AppTappable {
    Q_OBJECT
public:
    explicit HoverLift(bool pressEffect, QWidget *parent = nullptr);
    void setSurface(QWidget *surface);
    QWidget *surface() const { return m_surface; }
    double liftOffset() const { return m_offset; }
    // The ink response, painted by the surface inside its shape.
    void paintInk(QPainter &p, const QPainterPath &shape, const QColor &color) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void interactionChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *) override {}

private:
    void place();

    bool m_pressEffect;
    double m_offset = 0;
    QPointer<QWidget> m_surface;
    QVariantAnimation *m_anim;
};

// The multiply-by-1.07 filter of hovered pictures.
QImage brightened(const QImage &image);

// The gradient button of the home screen and its dialogs.
class PrimaryButton final : public AppTappable {
    Q_OBJECT
public:
    PrimaryButton(const QString &label, std::function<void()> onTap, bool large = false,
                  QWidget *parent = nullptr);
    bool isLarge() const { return m_large; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_large;
};

// A 36 square of radius 11 holding a 21 glyph.
class IconChip final : public QWidget {
    Q_OBJECT
public:
    IconChip(char32_t icon, AppColor background, AppColor foreground, QWidget *parent = nullptr);
    // A fixed colour for the scout card's white chip.
    void setFixedColors(QColor background, QColor foreground);
    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
    AppColor m_bg;
    AppColor m_fg;
    std::optional<QColor> m_fixedBg;
    std::optional<QColor> m_fixedFg;
};

// Header buttons of the teams hub.
class PillButton final : public AppTappable {
    Q_OBJECT
public:
    PillButton(const QString &label, char32_t icon, std::function<void()> onTap, bool primary,
               bool compact, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
    bool m_primary;
    bool m_compact;
};

// The text buttons of the home dialogs: "Cancelar" (ghost), delete (danger ghost) and the
// "Remover logo"/"Remover foto" links (plain link).
enum class DialogButtonStyle { ghost, dangerGhost, plainLink };

class DialogTextButton final : public AppTappable {
    Q_OBJECT
public:
    DialogTextButton(const QString &label, DialogButtonStyle style, std::function<void()> onTap,
                     QWidget *parent = nullptr);
    DialogButtonStyle buttonStyle() const { return m_style; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DialogButtonStyle m_style;
};

// Picture, title, message and a large primary button, centred and at most 380 wide.
class EmptyState final : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString &art, const QString &title, const QString &message,
               const QString &actionLabel, std::function<void()> onAction,
               QWidget *parent = nullptr);
    QString title() const { return m_title; }
    PrimaryButton *button() const { return m_button; }

private:
    QString m_title;
    PrimaryButton *m_button;
};

// The picture control of the dialogs: a circle (photo) or a rounded square (logo), the
// picture covering it or a placeholder text, a hover veil with the folder (wide window) or
// camera icon, the whole shape one tap target.
class PhotoAvatar final : public AppTappable {
    Q_OBJECT
public:
    PhotoAvatar(double size, const QString &placeholder, bool isCircle, QImage picture,
                std::function<void()> onTap, QWidget *parent = nullptr);
    void setPicture(QImage picture);
    void setPlaceholder(const QString &placeholder);
    const QImage &picture() const { return m_picture; }
    QString placeholder() const { return m_placeholder; }
    QSize sizeHint() const override { return QSize(int(m_size), int(m_size)); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void interactionChanged() override;
    bool hitButton(const QPoint &pos) const override;

private:
    QPainterPath shape() const;

    double m_size;
    QString m_placeholder;
    bool m_isCircle;
    QImage m_picture;
    double m_hover = 0; // 0..1, animated
    QVariantAnimation *m_anim;
};

// Draws `image` covering `box` (scaled to fill, centred, cut to the painter's clip).
void paintCover(QPainter &p, const QRectF &box, const QImage &image);

// The theme's style of a text role.
const AppTextStyle &themeStyle(AppTextRole role);
// Deletes (later) every widget of `layout` and its nested layouts.
void clearLayout(QLayout *layout);
// A vertical layout on `host` without margins.
QVBoxLayout *bareColumn(QWidget *host, int spacing = 0);

} // namespace tessaly::home
