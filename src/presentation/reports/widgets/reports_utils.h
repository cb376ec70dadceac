#pragma once

#include "core/help/stats_glossary.h"
#include "core/theme/app_tokens.h"
#include "domain/date_time.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/logic/reports_filter_state.h"

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;
class QVBoxLayout;

namespace tessaly {

class AppText;

// Items laid left to right, wrapping to new runs; each run optionally centred vertically.
class WrapLayout final : public QLayout {
public:
    explicit WrapLayout(QWidget *parent = nullptr, int spacing = 7, int runSpacing = 7);
    ~WrapLayout() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;
    // Items of a run are centred vertically (else aligned to its top).
    void setCentred(bool centred) { m_centred = centred; }

private:
    int doLayout(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_spacing;
    int m_runSpacing;
    bool m_centred = true;
};

// A card whose header opens and closes its body; the body is built on the first opening
// and kept from then on, so heavy sections cost nothing until a coach looks at them.
class CollapsibleSection final : public QWidget {
    Q_OBJECT
public:
    CollapsibleSection(const QString &title, char32_t icon, bool initiallyExpanded,
                       std::function<QWidget *()> builder,
                       std::optional<QString> subtitle = std::nullopt,
                       std::optional<QColor> accentColor = std::nullopt, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    bool isBuilt() const { return m_built; }
    QWidget *body() const { return m_body; }
    QString title() const { return m_title; }
    void toggle();
    QAbstractButton *header() const { return m_header; }
    double heightFactor() const { return m_factor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void place();
    int headerHeight(int width) const;
    int bodyHeight(int width) const;

    QString m_title;
    std::function<QWidget *()> m_builder;
    bool m_expanded;
    bool m_built;
    double m_factor;
    int m_requestedHeight = -1;
    QAbstractButton *m_header;
    QWidget *m_clip;
    QWidget *m_body = nullptr;
    QVariantAnimation *m_anim;
};

// One removable active filter: a pill whose round control removes it.
class ActiveFilterChip final : public QWidget {
    Q_OBJECT
public:
    ActiveFilterChip(const QString &label, std::function<void()> onRemove,
                     QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QAbstractButton *removeButton() const { return m_remove; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_label;
    QAbstractButton *m_remove;
};

// The chips of the filters in force, with "Limpar tudo" after them.
class ActiveFilterChips final : public QWidget {
    Q_OBJECT
public:
    ActiveFilterChips(const ReportsFilterState &filter,
                      std::function<void(const ReportsFilterState &)> onChanged,
                      QWidget *parent = nullptr);
    QList<ActiveFilterChip *> chips() const { return m_chips; }
    QAbstractButton *clearAllButton() const { return m_clearAll; }

private:
    QList<ActiveFilterChip *> m_chips;
    QAbstractButton *m_clearAll = nullptr;
};

// An icon and a label on a small bordered panel; without an action it looks the same
// and does not react.
class ReportActionButton final : public AppTappable {
    Q_OBJECT
public:
    ReportActionButton(char32_t icon, const QString &label, std::function<void()> onTap,
                       QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
};

// The warning that the figures are the last copy saved on this machine.
class ReportStaleChip final : public QWidget {
    Q_OBJECT
public:
    explicit ReportStaleChip(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The screen's actions in a wrapping row, with 10 of space below; nothing when empty.
class ReportActionBar final : public QWidget {
    Q_OBJECT
public:
    explicit ReportActionBar(const QList<QWidget *> &children, QWidget *parent = nullptr);
};

// A centred picture or icon, a title, a message and an optional action.
class ReportEmptyArt final : public QWidget {
    Q_OBJECT
public:
    ReportEmptyArt(std::optional<QString> asset, std::optional<char32_t> icon, const QString &title,
                   const QString &message, QWidget *action = nullptr, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QWidget *action() const { return m_action; }

private:
    QString m_title;
    QWidget *m_action;
};

// "Limpar filtros" on the subtle fill.
class ReportEmptyFilterButton final : public AppTappable {
    Q_OBJECT
public:
    explicit ReportEmptyFilterButton(std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The 38-square bordered back button of a report's header; the team report rings it in
// the accent while it has the keyboard focus.
class ReportBackSquare final : public AppTappable {
    Q_OBJECT
public:
    ReportBackSquare(std::function<void()> onTap, bool focusRing, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_focusRing;
};

// The 48-square crest of a team or player: its picture, or a monogram on the accent
// gradient.
class ReportCrest final : public QWidget {
    Q_OBJECT
public:
    ReportCrest(const QString &monogram, std::optional<QString> imagePath = std::nullopt,
                QWidget *parent = nullptr);
    bool showsImage() const { return !m_image.isNull(); }
    QSize sizeHint() const override { return QSize(48, 48); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_monogram;
    QImage m_image;
};

// V, D, E or — on the result's colours.
class ResultSeal final : public QWidget {
    Q_OBJECT
public:
    explicit ResultSeal(const QString &result, double size = 32, QWidget *parent = nullptr);
    QString letter() const { return m_look.letter; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ResultSealLook m_look;
    double m_size;
};

// A small marker such as "W.O." or "Não jogou".
class GameBadge final : public QWidget {
    Q_OBJECT
public:
    GameBadge(const QString &label, const QColor &color, bool outlined, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QColor m_color;
    bool m_outlined;
};

struct GameBadgeLook {
    QString label;
    QColor color;
    bool outlined = true;
};

// One game of a report list: seal, opponent and details, score and a chevron.
class ReportGameRowCard final : public AppTappable {
    Q_OBJECT
public:
    // `dateText` is the game's day as the list writes it (with the year when the list
    // spans years).
    ReportGameRowCard(const QString &title, const QString &score, const QString &result,
                      const QString &dateText, const QString &details,
                      std::optional<GameBadgeLook> badge, bool dimmed, std::function<void()> onTap,
                      QWidget *parent = nullptr);
    QString titleText() const { return m_titleText; }
    QString detailsText() const;
    GameBadge *badge() const { return m_badge; }
    bool isDimmed() const { return m_dimmed; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_titleText;
    bool m_dimmed;
    GameBadge *m_badge = nullptr;
    AppText *m_details = nullptr;
    QWidget *m_content;
};

// Tiles of equal width in wrapping rows, as many columns as fit the base width.
class StatTileRow final : public QWidget {
    Q_OBJECT
public:
    StatTileRow(const QList<QWidget *> &tiles, double spacing, std::optional<double> minTileWidth,
                double maxTileWidth, QWidget *parent = nullptr);
    QList<QWidget *> tiles() const { return m_tiles; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int layoutTiles(int width, bool apply) const;
    bool wideWindow() const;
    QList<QWidget *> m_tiles;
    double m_spacing;
    std::optional<double> m_minTileWidth;
    double m_maxTileWidth;
};

// A vertical scroll area whose content fades out at the top and bottom edges.
class FadingScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit FadingScrollArea(QWidget *content, QWidget *parent = nullptr);
    double fadeFraction() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();
};

// A transparent vertical scroll area for report pages whose content grows as it learns
// its heights (sections opening, charts taking their proportion): it refits the content
// whenever the content's layout asks.
class ReportScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportScrollArea(QWidget *content, QWidget *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The placeholder of the evolution chart when fewer than two games have statistics.
class ChartEmptyState final : public QWidget {
    Q_OBJECT
public:
    explicit ChartEmptyState(int gameCount, QWidget *parent = nullptr);
};

// What the metrics configuration dialog hands back.
struct MetricsConfigResult {
    QList<StatKey> metrics;
    bool showEvolutionChart = true;
    bool showRadarChart = true;
};

// A small caption in upper case, letter-spaced and muted ("DADOS COMPLETOS").
AppText *reportSectionHeader(const QString &title, QWidget *parent = nullptr);

} // namespace tessaly
