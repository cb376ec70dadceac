#pragma once

#include "core/help/stats_glossary.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"
#include "domain/event_type.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QVBoxLayout;

namespace tessaly {
class AppText;
class AppIcon;
class PersonNameList;
} // namespace tessaly

// The controls of the live scouting screen: bar buttons, notices, and the player card
// with its statistic rows (shared by our side and the opponent's).
namespace tessaly::scout {

// Text styles of the screen: the narrow display face with tabular figures, and the small
// heavy caption.
AppTextStyle kNarrow(double size, std::optional<double> lineHeight = std::nullopt,
                     double tracking = 0, int weight = 700);
AppTextStyle blockLabel(double size = 11, double tracking = 0.88);

// A pointer surface that reports left and right clicks (each press-release inside it, so
// a fast double click counts twice) and tracks hover.
class ClickArea : public QWidget {
    Q_OBJECT
public:
    explicit ClickArea(QWidget *parent = nullptr);
    std::function<void()> onPrimary;
    std::function<void()> onSecondary;
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
    bool m_pressed = false;
    Qt::MouseButton m_button = Qt::NoButton;
};

enum class BarButtonKind { ghost, active, primary, off };

// The 36-high rounded button of the top bar, with or without its label.
class ScoutBarButton final : public ClickArea {
    Q_OBJECT
public:
    explicit ScoutBarButton(QWidget *parent = nullptr);
    void setLook(char32_t icon, const QString &label, bool showLabel, BarButtonKind kind,
                 std::function<void()> onTap);
    QString label() const { return m_label; }
    BarButtonKind kind() const { return m_kind; }
    bool showsLabel() const { return m_showLabel; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon = 0;
    QString m_label;
    bool m_showLabel = false;
    BarButtonKind m_kind = BarButtonKind::ghost;
};

// A square icon button with a tooltip; flat ones have no fill until hovered.
class GhostIconButton final : public ClickArea {
    Q_OBJECT
public:
    GhostIconButton(char32_t icon, const QString &tooltip, std::function<void()> onTap, double size,
                    double iconSize, std::optional<AppColor> background = {},
                    std::optional<AppColor> iconColor = {}, bool flat = false,
                    QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
    double m_iconSize;
    std::optional<AppColor> m_background;
    std::optional<AppColor> m_iconColor;
    bool m_flat;
};

// The tinted notice box: icon at the top left, then the child.
class NoticeBox final : public QWidget {
    Q_OBJECT
public:
    NoticeBox(char32_t icon, AppColor iconColor, AppColor fill, std::optional<AppColor> border,
              QWidget *child, double iconSize, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppColor m_fill;
    AppColor m_border;
};

// A title over a muted text, the usual child of a notice.
QWidget *noticeText(const QString &title, const QString &text);

// "EM QUADRA" with its pulsing dot and a hairline.
QWidget *buildOnCourtHeader();
QWidget *buildFinishedGameBanner(bool queued);

// One made or missed counter of a shot row.
class ShotCell final : public ClickArea {
    Q_OBJECT
public:
    ShotCell(bool missed, QWidget *parent = nullptr);
    void setState(int count, bool focused);
    int count() const { return m_count; }
    bool isFocusedCell() const { return m_focused; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_missed;
    int m_count = 0;
    bool m_focused = false;
};

// A single-count row: label and count (click adds, right click removes) and a minus.
class StatPill final : public QWidget {
    Q_OBJECT
public:
    StatPill(const QString &label, QWidget *parent = nullptr);
    void setState(int count, bool focused);
    ClickArea *countArea() const { return m_area; }
    ClickArea *minusButton() const { return m_minus; }
    int count() const { return m_count; }
    bool isFocusedRow() const { return m_focused; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ClickArea *m_area;
    ClickArea *m_minus;
    AppText *m_label;
    AppText *m_countText;
    int m_count = 0;
    bool m_focused = false;
};

// What a card asks of the screen.
struct CardActions {
    std::function<void()> onToggle;
    std::function<void(int row, int cell)> onFocusCell;
    std::function<void(int row, int cell)> onIncrement;
    std::function<void(int row, int cell)> onDecrement;
    std::function<void()> onSubstitute;
    std::function<void()> onReset;
};

// The statistic rows of the open card: shot rows, then the grid of single rows.
class PlayerStatsContent final : public QWidget {
    Q_OBJECT
public:
    PlayerStatsContent(const QList<StatKey> &enabledStats, const CardActions &actions,
                       QWidget *parent = nullptr);
    // countOf gives the count of an event type of this player and period.
    void setState(const std::function<int(EventType)> &countOf, int focusedRow, int focusedCell);
    // The widget of the focused row, for scrolling it into view.
    QWidget *rowWidget(int row) const;
    ShotCell *shotCell(int row, int cell) const;
    StatPill *pill(int row) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutGrid();

    struct ShotRow {
        int row;
        QWidget *widget;
        ShotCell *made;
        ShotCell *missed;
    };
    QList<ShotRow> m_shotRows;
    QList<QPair<int, StatPill *>> m_pills;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    int m_columns = 0;
    int m_focusedRow = -1;
};

// Badge, name over information, points.
class PlayerTitle final : public QWidget {
    Q_OBJECT
public:
    PlayerTitle(bool opponent, QWidget *parent = nullptr);
    void setContent(const QString &name, std::optional<qint64> jerseyNumber, const QString &info,
                    qint64 points);
    QString name() const;
    QString info() const;
    qint64 points() const { return m_points; }
    // The name is told apart from the other names of `names` (the cards of one team).
    void setNameList(PersonNameList *names);

private:
    bool m_opponent;
    QWidget *m_badge;
    AppText *m_number;
    AppText *m_name;
    AppText *m_info;
    AppText *m_pointsText;
    qint64 m_points = -1;
};

// One player's card: the title row (click opens or closes it), the substitute line, the
// two buttons, and when open the statistic rows.
class PlayerCard final : public QWidget {
    Q_OBJECT
public:
    PlayerCard(qint64 playerId, bool opponent, bool open, const QList<StatKey> &enabledStats,
               const CardActions &actions, bool withButtons, QWidget *parent = nullptr);
    qint64 playerId() const { return m_playerId; }
    bool isOpen() const { return m_content != nullptr; }
    PlayerTitle *title() const { return m_title; }
    PlayerStatsContent *content() const { return m_content; }
    ClickArea *header() const { return m_header; }
    GhostIconButton *substituteButton() const { return m_substitute; }
    GhostIconButton *resetButton() const { return m_reset; }
    void setSubstituteLine(const QString &line);
    QString substituteLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_playerId;
    bool m_open;
    ClickArea *m_header;
    PlayerTitle *m_title;
    AppText *m_subLine;
    GhostIconButton *m_substitute = nullptr;
    GhostIconButton *m_reset = nullptr;
    PlayerStatsContent *m_content = nullptr;
};

// Two tabs choosing which column a narrow body shows, with the period's points.
class TeamSwitch final : public QWidget {
public:
    TeamSwitch(bool opponentSide, QString ourName, QString opponentName, qint64 ourPoints,
               qint64 opponentPoints, std::function<void(bool)> onChanged);
    // The points of the period as the scoreboard counts them, after each event.
    void setPoints(qint64 ours, qint64 theirs);
    qint64 ourPoints() const { return m_points[0]; }
    qint64 opponentPoints() const { return m_points[1]; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_opponentSide;
    QString m_names[2];
    qint64 m_points[2];
    std::function<void(bool)> m_onChanged;
};

} // namespace tessaly::scout
