#pragma once

#include "core/help/stats_glossary.h"
#include "core/theme/app_tokens.h"
#include "domain/date_time.h"
#include "presentation/kit/action_button.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/collapsible_section.h"
#include "presentation/kit/empty_state.h"
#include "presentation/kit/filter_chips.h"
#include "presentation/kit/stat_tile_row.h"
#include "presentation/kit/wrap_layout.h"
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

class AppIcon;
class AppText;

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
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kPadding = 13, kSeal = 32, kSealGap = 11, kScoreGap = 8, kChevronGap = 4,
                         kChevron = 20;
    // Narrower than this, a card heads itself with its result and score.
    static constexpr int kStackedBelow = 420;
    void layOut(bool stacked);

    QString m_titleText;
    bool m_dimmed;
    bool m_stacked = false;
    QWidget *m_content;
    ResultSeal *m_seal = nullptr;
    AppText *m_title = nullptr;
    GameBadge *m_badge = nullptr;
    AppText *m_details = nullptr;
    AppText *m_score = nullptr;
    AppIcon *m_chevron = nullptr;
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

// The widgets stacked with `spacing` between them, without margins; null items are skipped.
QWidget *reportColumn(const QList<QWidget *> &items, int spacing);

} // namespace tessaly
