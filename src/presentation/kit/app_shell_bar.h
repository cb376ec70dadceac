#pragma once

#include "core/navigation/app_nav_dest.h"
#include "presentation/kit/app_buttons.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVariantAnimation;

namespace tessaly {

class AppText;

// The 40-square button of the shell bar: `subtleFill`, radius 13, an outline that turns
// `accent` under the pointer or with focus (over 150 ms), the icon centred, `tooltip` as its
// tooltip and accessible name.
class AppBarIconButton final : public AppTappable {
    Q_OBJECT
public:
    AppBarIconButton(char32_t glyph, double glyphSize, std::function<void()> onTap,
                     const QString &tooltip, QWidget *parent = nullptr);
    // Focus brought by the keyboard, not by a window merely getting activated.
    bool isFocused() const { return showsFocus(); }
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void interactionChanged() override;

private:
    char32_t m_glyph;
    double m_glyphSize;
    double m_emphasis = 0; // 0 at rest .. 1 hovered or focused, animated
    QVariantAnimation *m_anim;
};

// The bar over every top-level screen: the "Ir para" menu button, an optional back button
// beside it and the screen's title, on `card2` with a hairline below; content at most 1280
// wide, insets and gaps by the width of the window (wide from 900).
class AppShellBar final : public QWidget {
    Q_OBJECT
public:
    AppShellBar(const QString &title, AppNavDest current,
                std::function<void(AppNavDest)> onNavigate, std::function<void()> onBack = {},
                QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setCurrent(AppNavDest current);
    AppNavDest current() const { return m_current; }
    AppBarIconButton *backButton() const { return m_back; }
    AppBarIconButton *menuButton() const { return m_menu; }
    bool isWideLayout() const { return m_wide; }

    // Opens "Ir para" and navigates when a different destination is chosen.
    void openMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyWidth();

    AppNavDest m_current;
    std::function<void(AppNavDest)> m_onNavigate;
    AppBarIconButton *m_back = nullptr;
    AppBarIconButton *m_menu;
    AppText *m_title;
    QWidget *m_content;
    QHBoxLayout *m_row;
    bool m_wide = true;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace tessaly
