#pragma once

#include "core/theme/app_tokens.h"
#include "presentation/kit/app_buttons.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly {
class AppIcon;
class AppText;
} // namespace tessaly

namespace tessaly::settings {

// The caption over a section: an accent icon and the title in small spaced capitals.
class SectionHeader final : public QWidget {
    Q_OBJECT
public:
    SectionHeader(char32_t icon, const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};

// A colour given by token role (resolved at paint time) or fixed.
struct RowColor {
    std::optional<AppColor> role;
    std::optional<QColor> fixed;
    QColor resolve() const;
};

// One row of a section card: the icon in its rounded square, title (or a view in its
// place) with an optional second line, and an optional trailing mark. It reacts to taps
// only when it has an action.
class SettingsRow final : public AppTappable {
    Q_OBJECT
public:
    struct RowLook {
        char32_t icon = 0;
        std::optional<QString> title;
        QWidget *titleView = nullptr;
        std::optional<QString> subtitle;
        QWidget *trailing = nullptr;
        std::function<void()> onTap;
        bool danger = false;
        std::optional<RowColor> iconColor;
        std::optional<RowColor> iconBackground;
    };
    explicit SettingsRow(RowLook look, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    bool isTappable() const { return m_tappable; }
    bool isDanger() const { return m_danger; }
    void setIconColors(std::optional<RowColor> color, std::optional<RowColor> background);
    QColor iconColor() const;
    QColor iconBackground() const;
    QWidget *trailing() const { return m_trailing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
    bool m_danger;
    bool m_tappable;
    std::optional<RowColor> m_iconColor;
    std::optional<RowColor> m_iconBackground;
    AppText *m_title = nullptr;
    QWidget *m_trailing = nullptr;
    QWidget *m_iconBox;
};

// The rows of a section stacked in a rounded card, a hairline between neighbours.
class SectionCard final : public QWidget {
    Q_OBJECT
public:
    explicit SectionCard(QWidget *parent = nullptr);
    void addRow(SettingsRow *row);
    // Rows shown now (a hidden row and its divider take no room).
    QList<SettingsRow *> visibleRows() const;
    void setRowVisible(SettingsRow *row, bool visible);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateDividers();
    QVBoxLayout *m_layout;
    QList<SettingsRow *> m_rows;
    QList<QWidget *> m_dividers; // m_dividers[i] sits above m_rows[i + 1]
};

// A glyph of the symbol font as a trailing mark, in a token colour.
QWidget *trailingGlyph(char32_t glyph, double size, AppColor color);

} // namespace tessaly::settings
