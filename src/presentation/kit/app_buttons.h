#pragma once

#include "core/theme/app_tokens.h"

#include <QAbstractButton>
#include <QBrush>
#include <QRectF>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QPainter;

namespace tessaly {

class AppInk;

// Base of every tappable kit surface: pointer and keyboard activation (Space, Enter), tab
// focus, hover tracking and the ink response. `clicked` is the tap; `setOnTap` is a
// shorthand for connecting a function to it.
class AppTappable : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppTappable(QWidget *parent = nullptr);
    void setOnTap(std::function<void()> onTap);
    // The pointer over the widget, and a left press held since it came down (a leave ends it).
    bool isHovered() const { return m_hovered; }
    bool isPressedDown() const { return m_pressed; }

protected:
    // Called after the pointer enters or leaves, a left press starts or ends, or the focus
    // comes or goes: for a look that follows them beside the ink (a lift, an outline, a veil).
    virtual void interactionChanged() {}
    AppInk *ink() const { return m_ink; }
    // Focus reached by the keyboard, which is when a focus outline is drawn.
    bool showsFocus() const;
    // The ink response inside a rounded box of the widget.
    void paintInk(QPainter &p, const QRectF &box, double radius, const QColor &color) const;
    // A bordered tappable box: its fill, the ink, and a hairline that turns to the accent
    // while `highlighted` or focused from the keyboard.
    void paintTappableBox(QPainter &p, const QRectF &box, double radius, const QBrush &fill,
                          bool highlighted = false) const;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    AppInk *m_ink;
    std::function<void()> m_onTap;
    bool m_keyboardFocus = false;
    bool m_hovered = false;
    bool m_pressed = false;
};

enum class AppButtonVariant {
    filled,   // accent gradient, white label: the main action
    elevated, // plain accent fill, white label
    tonal,    // subtle fill with a hairline, text-coloured label
    outlined, // hairline outline only, accent label
    text,     // no box, muted label: "Fechar", "Cancelar"
    danger,   // danger fill, white label
};

// The kit's push button in one of its variants, with an optional leading glyph and a busy
// state that shows a small spinner and ignores taps.
class AppButton : public AppTappable {
    Q_OBJECT
public:
    AppButton(const QString &label, AppButtonVariant variant, QWidget *parent = nullptr);

    AppButtonVariant variant() const { return m_variant; }
    void setLeadingGlyph(std::optional<char32_t> glyph, double size = 18);
    void setBusy(bool busy, const QString &busyLabel = {});
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Metrics {
        int padH;
        int padV;
        int minHeight;
        int weight;
        double letterSpacing;
    };
    Metrics metrics() const;
    QFont labelFont() const;
    QString shownLabel() const;

    AppButtonVariant m_variant;
    std::optional<char32_t> m_glyph;
    double m_glyphSize = 18;
    bool m_busy = false;
    QString m_busyLabel;
    int m_spin = 0;
    QTimer *m_spinTimer = nullptr;
};

class AppFilledButton final : public AppButton {
    Q_OBJECT
public:
    explicit AppFilledButton(const QString &label, QWidget *parent = nullptr)
        : AppButton(label, AppButtonVariant::filled, parent) {}
};

class AppTextButton final : public AppButton {
    Q_OBJECT
public:
    explicit AppTextButton(const QString &label, QWidget *parent = nullptr)
        : AppButton(label, AppButtonVariant::text, parent) {}
};

class AppOutlinedButton final : public AppButton {
    Q_OBJECT
public:
    explicit AppOutlinedButton(const QString &label, QWidget *parent = nullptr)
        : AppButton(label, AppButtonVariant::outlined, parent) {}
};

// The red action of a dialog: `danger` fill, radius 13, white 14/700 label.
class AppDangerButton final : public AppButton {
    Q_OBJECT
public:
    explicit AppDangerButton(const QString &label, std::function<void()> onTap = {},
                             QWidget *parent = nullptr);
};

// A small labelled pill: `subtleFill`, hairline `border`, radius 10, 13/600 text, an
// optional leading glyph. Tappable when given an action.
class AppChip final : public AppTappable {
    Q_OBJECT
public:
    explicit AppChip(const QString &label, std::optional<char32_t> glyph = std::nullopt,
                     std::function<void()> onTap = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<char32_t> m_glyph;
    bool m_tappable;
};

// A borderless glyph button (radius 13) with a tooltip, for toolbars inside screens.
class AppIconButton : public AppTappable {
    Q_OBJECT
public:
    AppIconButton(char32_t glyph, const QString &tooltip, QWidget *parent = nullptr,
                  double glyphSize = 22, AppColor color = AppColor::textMuted);
    void setGlyph(char32_t glyph);
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_glyph;
    double m_glyphSize;
    AppColor m_color;
};

// A small round button with a cross. `accent`: the accent disc with a white cross and the
// tap's ink; otherwise a hairline-coloured disc with a text-coloured cross.
class RoundCloseButton final : public AppTappable {
    Q_OBJECT
public:
    RoundCloseButton(int size, bool accent, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_accent;
};

} // namespace tessaly
