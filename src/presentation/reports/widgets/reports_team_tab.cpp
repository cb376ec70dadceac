/*
 * Builds the team report page and the pieces it shares with the player report: stat cards,
 * highlight rows, athlete tiles and the page's padding. The constructor lays out a header band
 * (optional back square, crest, titles and a team switch), a divider and a scrolled body. The body
 * starts with startReportBody's action bar and filter chips, then holds either an empty-state art
 * or the stat cards followed by folding sections, each given a function that builds its content.
 * Every resize goes through applyPadding, which sets the side margins first and then lets
 * fitHeader compact the switch and move the subtitle under the header row when the titles get too
 * narrow.
 */
#include "presentation/reports/widgets/reports_team_tab.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/logic/short_labels.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/report_training.h"
#include "presentation/reports/widgets/report_stat_detail.h"

#include "domain/text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

char32_t highlightGlyph(HighlightIcon icon) {
    switch (icon) {
    case HighlightIcon::scoring:
        return glyph::sportsScore;
    case HighlightIcon::basketball:
        return glyph::basketball;
    case HighlightIcon::assist:
        return glyph::volunteerActivism;
    case HighlightIcon::rebound:
        return glyph::swapVert;
    case HighlightIcon::lostBall:
        return glyph::doNotDisturbOn;
    case HighlightIcon::swap:
        return glyph::swapHoriz;
    case HighlightIcon::block:
        return glyph::backHand;
    case HighlightIcon::hand:
        return glyph::frontHand;
    case HighlightIcon::shield:
        return glyph::shield;
    case HighlightIcon::percent:
        return glyph::percent;
    case HighlightIcon::barChart:
        return glyph::barChart;
    }
    // Reached only for a value outside the listed enumerators, which falls back to the bar chart
    // glyph.
    return glyph::barChart;
}

// Takes the top of the line rather than a baseline: the ascent is added to reach the baseline, and
// the text is fitted to `width` by paintFittedTextAt.
void paintTextAt(QPainter &p, double x, double top, const QString &text, const QFont &f,
                 const QColor &c, double width) {
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.setPen(c);
    paintFittedTextAt(p, paintedWidget(p), QPointF(x, top + fm.ascent()), width, text, f);
}

// "Trocar time", or the swap icon alone on a narrow window.
class TrocarTimeButton final : public AppTappable {
public:
    // The label also serves as accessible name and tooltip, so the compact, icon-only form still
    // carries it.
    TrocarTimeButton(bool compact, std::function<void()> onTap, QWidget *parent = nullptr)
        : AppTappable(parent), m_compact(compact) {
        setText(QStringLiteral("Trocar time"));
        setAccessibleName(text());
        setToolTip(text());
        setOnTap(std::move(onTap));
    }
    void setCompact(bool compact) {
        // Returning on no change avoids a relayout; otherwise updateGeometry is needed because
        // sizeHint depends on the mode.
        if (compact == m_compact) return;
        m_compact = compact;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        if (m_compact) return QSize(44, 44);
        const QFontMetricsF fm(appSansFont(13, 700));
        // Left pad 14, icon 18, gap 6, text, right pad 14: a label advance of 80.3 rounds up to 81
        // and gives a 133 by 40 button.
        return QSize(14 + 18 + 6 + static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 14,
                     40);
    }
    // The minimum equals the hint so a layout never squeezes the label.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        paintTappableBox(p, box, 13, t.subtleFill);
        if (m_compact) {
            paintGlyph(p, box, glyph::swapHoriz, 20, t.text);
            return;
        }
        // The icon sits at x 14 and the text at 38 = 14 + 18 + 6, the same spacing sizeHint
        // measures.
        paintGlyph(p, QRectF(14, (height() - 18) / 2.0, 18, 18), glyph::swapHoriz, 18, t.text);
        p.setPen(t.text);
        drawTextCentredV(p, 38, height() / 2.0, text(), appSansFont(13, 700));
    }

private:
    bool m_compact;
};

// The jersey number's font on an athlete tile.
QFont shortcutNumberFont() {
    // addSections measures the number slot with this same font, so the slot matches the painted
    // numbers.
    return appFont(currentAppTheme().text(AppTextRole::titleMedium).withSize(16));
}

// An athlete tile: number and name. The number stands in a slot as wide as the list's widest
// number, kept empty for an athlete without one, so the names of all tiles start alike.
class PlayerShortcut final : public AppTappable {
public:
    // Registers the name with the shared PersonNameList along with a callback giving the room the
    // name currently has; the list is held by a QPointer, which reads as null once the list is
    // destroyed.
    PlayerShortcut(const Player &player, double numberSlot, PersonNameList *names,
                   std::function<void()> onTap, QWidget *parent = nullptr)
        : AppTappable(parent), m_number(player.jerseyNumber), m_slot(numberSlot), m_names(names) {
        setText(capitalizeWords(player.nickname));
        setAccessibleName(text());
        setOnTap(std::move(onTap));
        names->add(this, text(), [this] { return nameRoom(); });
    }
    QSize sizeHint() const override { return QSize(140, 48); }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        paintTappableBox(p, box, 13, t.subtleFill);
        // The number is centred in a slot starting at kPad; with no number the slot stays blank so
        // the name still starts at nameX.
        if (m_number) {
            p.setFont(shortcutNumberFont());
            p.setPen(t.accentText);
            p.drawText(QRectF(kPad, 0, m_slot, height()), Qt::AlignCenter,
                       QString::number(*m_number));
        }
        const QFont f = appSansFont(12, 600);
        p.setPen(t.text);
        paintPersonName(p, this, QRectF(nameX(), 0, nameRoom(), height()), text(), f,
                        Qt::AlignLeft | Qt::AlignVCenter, m_names);
    }

private:
    static constexpr double kPad = 12;
    // With a 20 px slot the name starts at 12 + 20 + 8 = 40.
    double nameX() const { return kPad + m_slot + 8; }
    // Width minus nameX minus a 10 px right margin, clamped at 0: a 140 px tile with a 20 px slot
    // gives 90.
    double nameRoom() const { return std::max(0.0, width() - nameX() - 10); }
    std::optional<qint64> m_number;
    double m_slot;
    QPointer<PersonNameList> m_names;
};

// One highlight: icon box, title over athlete, value and chevron.
// A highlight: its statistic's title with the athlete under it and the value at the right;
// in a row too narrow for the title beside the value, the value goes under the athlete.
class HighlightRow final : public AppTappable {
public:
    // A Maximum vertical policy with height-for-width lets the layout ask heightForWidth; the
    // athlete line is registered with a callback returning the text room for the current width.
    HighlightRow(const HighlightData &h, PersonNameList *athletes, std::function<void()> onTap,
                 QWidget *parent = nullptr)
        : AppTappable(parent), m_h(h), m_athletes(athletes) {
        setText(h.title);
        setAccessibleName(h.title);
        setOnTap(std::move(onTap));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        athletes->add(this, h.athleteLine, [this] { return textWidth(width()); });
    }
    QSize sizeHint() const override {
        // Before the first resize (WA_Resized unset) width() is not meaningful, so the single-row
        // height is reported.
        return QSize(400, testAttribute(Qt::WA_Resized) ? heightForWidth(width()) : kRowHeight);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // 50 for a single row, 82 when the value goes under the athlete line.
        return stacked(width) ? kStackedHeight : kRowHeight;
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        AppTappable::resizeEvent(event);
        // Only a width change can change the stacking, so updateGeometry runs just then to make
        // the layout ask heightForWidth again.
        if (event->oldSize().width() != width()) updateGeometry();
    }

    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        paintInk(p, box, 12, t.text);
        const bool stack = stacked(width());
        // The 34 px icon box is pinned 8 px from the top when stacked, else centred vertically.
        const QRectF icon(0, stack ? 8 : (height() - 34) / 2.0, 34, 34);
        fillRoundedRect(p, icon, 11, m_h.standout ? t.accentSoft : t.subtleFill);
        paintGlyph(p, icon, highlightGlyph(iconForStat(m_h.statKey)), 18,
                   m_h.standout ? t.accentText : t.textMuted);
        const QFont vf = valueFont();
        const QFontMetricsF vfm(vf);
        const double valueW = vfm.horizontalAdvance(m_h.valueText);
        // The right edge of the value area: the 19 px chevron at the far right plus an 8 px gap.
        const double right = width() - 19 - 8;
        paintGlyph(p, QRectF(width() - 19, (height() - 19) / 2.0, 19, 19), glyph::chevronRight, 19,
                   t.textMuted);
        const double x = kTextX;
        const double w = textWidth(width());
        const QFont tf = appSansFont(13, 700), af = appSansFont(12, 400);
        const QFontMetricsF tfm(tf), afm(af);
        // Stacked rows start the title at 6; single rows centre the title and athlete lines as one
        // block.
        const double top = stack ? 6 : (height() - tfm.height() - afm.height()) / 2;
        p.setFont(tf);
        p.setPen(t.text);
        // The statistics of one list share their first words ("Mais rebotes ofensivos",
        // "… defensivos"): a cut keeps their ends.
        paintFittedTextAt(p, this, QPointF(x, top + tfm.ascent()), w, m_h.title, tf,
                          TextFitMode::middle);
        p.setPen(t.textMuted);
        paintPersonName(p, this, QRectF(x, top + tfm.height(), std::max(0.0, w), afm.height()),
                        m_h.athleteLine, af, Qt::AlignLeft | Qt::AlignTop, m_athletes);
        p.setFont(vf);
        p.setPen(t.text);
        // Stacked, the value starts under the athlete at the text column; otherwise it is
        // right-aligned to end at `right`.
        const double valueX = stack ? x : right - valueW;
        // Stacked, the value's middle sits 2 px below the athlete line plus half the value's
        // height; adding (ascent − descent) / 2 turns that middle into a baseline that centres the
        // glyphs.
        const double valueMid =
            stack ? top + tfm.height() + afm.height() + 2 + vfm.height() / 2 : height() / 2.0;
        paintFittedTextAt(p, this, QPointF(valueX, valueMid + (vfm.ascent() - vfm.descent()) / 2),
                          right - valueX, m_h.valueText, vf);
    }

private:
    // Icon box 34 plus an 11 px gap.
    static constexpr double kTextX = 34 + 11;
    static constexpr int kRowHeight = 50;
    static constexpr int kStackedHeight = 82;
    static QFont valueFont() {
        return appFont(currentAppTheme().text(AppTextRole::titleMedium).withSize(19));
    }
    double valueWidth() const {
        return QFontMetricsF(valueFont()).horizontalAdvance(m_h.valueText);
    }
    // Whether the title fits beside the value in a row `width` wide.
    bool stacked(int width) const {
        // Returns true when the title is wider than the room beside the value: a 400 px row with a
        // 30 px value leaves 400 − 19 − 8 − 30 − 11 − 45 = 287 px.
        const double beside = width - 19 - 8 - valueWidth() - 11 - kTextX;
        return beside < QFontMetricsF(appSansFont(13, 700)).horizontalAdvance(m_h.title);
    }
    double textWidth(int width) const {
        const double right = width - 19 - 8;
        // Stacked, the text may run up to the chevron gap; otherwise it gets the same room
        // `stacked` measured beside the value.
        return stacked(width) ? right - kTextX : right - valueWidth() - 11 - kTextX;
    }
    HighlightData m_h;
    QPointer<PersonNameList> m_athletes;
};

// The written summary in an accent-soft box.
class SummaryBox final : public QWidget {
public:
    // The icon stays at the top beside a text that may wrap over several lines.
    explicit SummaryBox(const QString &text, QWidget *parent = nullptr) : QWidget(parent) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        row->addWidget(new AppIcon(glyph::autoAwesome, 19, AppColor::accentText), 0, Qt::AlignTop);
        auto *t = new AppText(
            text,
            currentAppTheme().text(AppTextRole::bodyMedium).withSize(13).withLineHeight(1.55));
        t->setObjectName(QStringLiteral("HighlightsSummary"));
        row->addWidget(t, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Paints only the rounded background; the icon and text are child widgets that paint
        // themselves.
        fillRoundedRect(p, QRectF(rect()), 14, AppTokensOf::tokens().accentSoft);
    }
};

} // namespace

// Only the sign of the trend matters: up, down, or the neutral glyph for zero.
char32_t trendGlyph(int trend) {
    if (trend > 0) return glyph::trendingUp;
    if (trend < 0) return glyph::trendingDown;
    return glyph::remove;
}

// ---- ReportStatCard ----

ReportStatCard::ReportStatCard(const QString &label, const QString &value, int trend,
                               std::optional<StatKey> statKey, QList<PlayerGameStats> lines,
                               std::optional<QString> caption, std::function<void()> onTap,
                               QWidget *parent)
    : AppTappable(parent), m_label(label), m_value(value), m_trend(trend), m_statKey(statKey),
      m_caption(std::move(caption)) {
    // A tap picks the first that applies: the given action, else the stat detail dialog when there
    // is a stat key, else nothing.
    setObjectName(QStringLiteral("ReportStatCard"));
    setText(label);
    setAccessibleName(label);
    if (onTap) {
        setOnTap(std::move(onTap));
    } else if (statKey) {
        const StatKey key = *statKey;
        // Copies of the lines, value and trend are captured so the dialog shows what the card was
        // built with.
        setOnTap([this, key, lines, value, trend] {
            showStatDetailDialog(this, value, key, lines, trendGlyph(trend),
                                 trendDescription(trend));
        });
    } else {
        // A disabled card is also painted without the ink layer.
        setEnabled(false);
    }
}

// Same priority as paintEvent: fixed caption, then a trend caption set later, then the word for
// the trend.
QString ReportStatCard::captionText() const {
    if (m_caption) return *m_caption;
    return m_trendCaption.value_or(trendWord(m_trend));
}

// Has no visible effect while the card has a fixed caption, which takes priority.
void ReportStatCard::setTrendCaption(const QString &caption) {
    m_trendCaption = caption;
    update();
}

void ReportStatCard::setDetailAction(std::function<void()> action) { m_detail = std::move(action); }

// The width is ignored; 20 px more make room for the "DETALHE" line that only cards with a stat
// key draw.
int ReportStatCard::heightForWidth(int) const { return m_statKey ? 116 : 96; }
QSize ReportStatCard::sizeHint() const { return QSize(168, heightForWidth(168)); }

void ReportStatCard::paintEvent(QPaintEvent *) {
    const AppTheme &theme = currentAppTheme();
    const AppTokens &t = theme.tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset places the 1 px stroke on pixel centres so it stays sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    fillRoundedRect(p, box, 16, t.surfaceContainer);
    if (isEnabled()) paintInk(p, box, 16, t.text);
    strokeRoundedRect(p, box, 16, showsFocus() ? t.accent : t.border, 1.0);
    // Content is inset 14 px on each side.
    const double x = 14, w = width() - 28;
    const QColor trendColor = m_trend > 0 ? t.success : (m_trend < 0 ? t.danger : t.textMuted);
    double y = 13;
    // The label's width leaves 22 px for the 17 px trend glyph placed at width − 14 − 17.
    paintTextAt(p, x, y, m_label.toUpper(), appSansFont(11, 800, 0.77), t.textMuted, w - 22);
    paintGlyph(p, QRectF(width() - 14 - 17, y - 1, 17, 17), trendGlyph(m_trend), 17, trendColor);
    y += QFontMetricsF(appSansFont(11, 800)).height() + 5;
    const QFont vf = appFont(theme.text(AppTextRole::headlineSmall).withLineHeight(1.15));
    paintTextAt(p, x, y, m_value, vf, t.text, w);
    y += QFontMetricsF(vf).height() + 2;
    // A fixed caption is drawn muted; a trend caption takes the trend's colour.
    if (m_caption)
        paintTextAt(p, x, y, *m_caption, appSansFont(11, 500), t.textMuted, w);
    else
        paintTextAt(p, x, y, m_trendCaption.value_or(trendWord(m_trend)), appSansFont(11, 600),
                    trendColor, w);
    // Drawn only with a stat key, matching the 116 px height heightForWidth reports.
    if (m_statKey) {
        y += QFontMetricsF(appSansFont(11)).height() + 7;
        paintGlyph(p, QRectF(x, y, 13, 13), glyph::info, 13, t.accentText);
        paintTextAt(p, x + 17, y, QStringLiteral("DETALHE"), appSansFont(10, 800, 0.4),
                    t.accentText, w - 17);
    }
}

// ---- ReportScopeLine ----

ReportScopeLine::ReportScopeLine(const QString &subject, const ReportsFilterState &filter,
                                 QWidget *parent)
    : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 12);
    m_text =
        new AppText(reportScopeText(subject, filter),
                    currentAppTheme().text(AppTextRole::bodySmall).withSize(11).withLineHeight(1.5),
                    AppColor::textMuted);
    l->addWidget(m_text);
}

QString ReportScopeLine::text() const { return m_text->text(); }

// ---- ReportsTeamTab ----

// ---- Shared by the team and the player tabs ----

QVBoxLayout *startReportBody(QWidget *body, const ReportTabInputs &in) {
    // Creates the body's layout; callers append to the returned column. Filter chips and their 14
    // px gap appear only while some filter is active.
    auto *col = new QVBoxLayout(body);
    col->setSpacing(0);
    if (in.actionBar) col->addWidget(in.actionBar);
    if (in.filter.hasFilters()) {
        col->addWidget(new ActiveFilterChips(in.filter, in.onFilterChanged));
        col->addSpacing(14);
    }
    return col;
}

// The callback is copied so the button does not refer to `in`; tapping it passes a default
// ReportsFilterState, and does nothing when no callback was given.
ReportEmptyArt *filteredOutArt(const QString &hint, const ReportTabInputs &in) {
    auto onChanged = in.onFilterChanged;
    return new ReportEmptyArt(std::nullopt, glyph::filterAltOff,
                              QStringLiteral("Nenhum jogo no filtro selecionado."), hint,
                              new ReportEmptyFilterButton([onChanged] {
                                  if (onChanged) onChanged(ReportsFilterState{});
                              }));
}

void applyReportPadding(int width, QWidget *header, QWidget *body) {
    // A width of 0 or less (before the widget is shown) falls back to 1280; only the left padding
    // is used, on both sides.
    const QMarginsF pad = reportContentPadding(width > 0 ? width : 1280);
    const int side = static_cast<int>(pad.left());
    // Each widget given must already have a layout, since layout() is dereferenced.
    if (header) header->layout()->setContentsMargins(side, 14, side, 22);
    if (body) body->layout()->setContentsMargins(side, 16, side, 30);
}

// ---- ReportsTeamTab ----

ReportsTeamTab::ReportsTeamTab(const ServerDataState &data, const TeamReportModel &model,
                               ReportsTeamTabInputs inputs, QWidget *parent)
    : QWidget(parent), m_in(std::move(inputs)), m_data(data), m_model(model) {
    setObjectName(QStringLiteral("ReportsTeamTab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // With no teams or no team in the model the tab stays blank; m_header and m_body stay null,
    // which applyPadding and fitHeader both tolerate.
    if (data.teams.isEmpty() || !model.team) return;
    const Team team = *model.team;
    m_header = buildHeader(team, model.games.size());
    outer->addWidget(m_header);
    outer->addWidget(new AppDivider());

    m_body = new QWidget();
    QVBoxLayout *col = startReportBody(m_body, m_in);
    // Either the empty art or the cards and sections; the trailing stretch keeps the content at
    // the top of the scroll area.
    if (model.games.isEmpty()) {
        m_empty = buildEmptyArt();
        col->addWidget(m_empty);
        col->addStretch(1);
    } else {
        addCards(col);
        addSections(col, team);
        col->addStretch(1);
    }
    m_scroll = new ReportScrollArea(m_body);
    outer->addWidget(m_scroll, 1);
    // Runs once here, since a resize may not come before first paint; at width 0 the 1280 fallback
    // applies.
    applyPadding();
}

bool ReportsTeamTab::sectionOpen(const QString &title, bool initially) const {
    // A state saved under the section's title wins over the default given.
    return m_in.sectionStates.value(title, initially);
}

ReportEmptyArt *ReportsTeamTab::buildEmptyArt() {
    // With filters on, the empty state offers to clear them; without, it offers to go home.
    if (m_in.filter.hasFilters())
        return filteredOutArt(
            QStringLiteral("Limpe os filtros para ver a campanha completa do time."), m_in);
    auto *home = new AppButton(QStringLiteral("Voltar ao início"), AppButtonVariant::filled);
    auto onHome = m_in.onGoHome;
    // The button is the connection's context, so the connection ends with it; the copied callback
    // may be empty.
    connect(home, &QAbstractButton::clicked, home, [onHome] {
        if (onHome) onHome();
    });
    return new ReportEmptyArt(QStringLiteral("assets/img/art-empty-games.png"), std::nullopt,
                              QStringLiteral("Nenhum jogo para mostrar ainda"),
                              QStringLiteral("Assim que você finalizar seu primeiro jogo com "
                                             "scout, o desempenho do time aparece aqui."),
                              home);
}

// The games card, a card per statistic, and the note on games without scout.
void ReportsTeamTab::addCards(QVBoxLayout *col) {
    const TeamReportModel &model = m_model;
    // Cards.
    QList<QWidget *> tiles;
    // No stat key is given, so when onOpenFilters is empty this card ends up disabled.
    auto *games = new ReportStatCard(QStringLiteral("Jogos"), QString::number(model.games.size()),
                                     0, std::nullopt, {}, model.campaignRecord, m_in.onOpenFilters);
    tiles.append(games);
    m_cards.append(games);
    // No tap action is given, so each stat card opens the detail dialog for its key over all the
    // model's lines.
    for (const TeamStatCard &c : model.cards) {
        auto *card = new ReportStatCard(statCardLabel(c.key), c.valueText, c.trend, c.key,
                                        model.lines, std::nullopt, {});
        tiles.append(card);
        m_cards.append(card);
    }
    col->addWidget(new StatTileRow(tiles, 9, std::nullopt, 260));
    col->addSpacing(18);
    // An empty note means no games lack scout, and the row is skipped.
    m_note = unscoutedGamesNote(model.games.size(), model.scoutedGames.size());
    if (!m_note.isEmpty()) {
        auto *row = new QHBoxLayout();
        row->setSpacing(6);
        row->addWidget(new AppIcon(glyph::info, 14, AppColor::textMuted), 0, Qt::AlignTop);
        auto *note = new AppText(m_note, AppTextRole::bodySmall, AppColor::textMuted);
        note->setObjectName(QStringLiteral("UnscoutedNote"));
        row->addWidget(note, 1);
        col->addLayout(row);
        col->addSpacing(14);
    }
}

// Highlights, charts, athletes, training and games, each in a section that folds.
void ReportsTeamTab::addSections(QVBoxLayout *col, const Team &team) {
    const TeamReportModel &model = m_model;
    // Highlights.
    const QString hl = QStringLiteral("Destaques do time");
    col->addWidget(new CollapsibleSection(hl, glyph::autoAwesome, sectionOpen(hl, true),
                                          [this] { return buildHighlights(m_model); }));
    // Charts.
    if (m_in.showEvolutionChart && !m_in.metrics.isEmpty()) {
        const QString ch = QStringLiteral("Gráficos");
        col->addWidget(new CollapsibleSection(
            ch, glyph::showChart, sectionOpen(ch, true), [this] { return buildCharts(); },
            QStringLiteral("Evolução por jogo do time")));
    }
    // Athletes.
    if (!model.athletes.isEmpty()) {
        const QString at = QStringLiteral("Relatório por atleta");
        QList<QWidget *> shortcuts;
        const QFontMetricsF numbers(shortcutNumberFont());
        // At least as wide as "00", widened to the widest jersey number present, so with "100" in
        // the list every name starts after a three-digit slot.
        double slot = std::ceil(numbers.horizontalAdvance(QStringLiteral("00")));
        for (const Player &pl : model.athletes)
            if (pl.jerseyNumber)
                slot = std::max(
                    slot, std::ceil(numbers.horizontalAdvance(QString::number(*pl.jerseyNumber))));
        // One name list parented to the tab is shared by all the tiles.
        auto *names = new PersonNameList(this);
        for (const Player &pl : model.athletes) {
            auto *s = new PlayerShortcut(pl, slot, names, opensPlayer(pl.id));
            shortcuts.append(s);
            m_athletes.append(s);
        }
        // The tiles are created now; the builder only wraps the captured list in a tile row.
        col->addWidget(new CollapsibleSection(
            at, glyph::groups, sectionOpen(at, true),
            [shortcuts] { return static_cast<QWidget *>(new StatTileRow(shortcuts, 8, 104, 220)); },
            QStringLiteral("Toque num atleta para abrir o relatório dele")));
    }
    // Training.
    const QString tr = QStringLiteral("Treinos");
    // Training starts folded; its period comes from the filter and the games, when one can be
    // derived, and the section is null without a training provider.
    col->addWidget(new CollapsibleSection(
        tr, glyph::fitnessCenter, sectionOpen(tr, false),
        [this, team]() -> QWidget * {
            std::optional<std::pair<DateTime, DateTime>> period;
            if (const auto p = trainingPeriodFor(m_in.filter, m_model.games))
                period = {{p->start, p->end}};
            QWidget *section = nullptr;
            if (m_in.training)
                section = m_in.training->buildSection(m_in.teamId, std::nullopt, period);
            return reportColumn({new ReportScopeLine(team.name, m_in.filter), section}, 0);
        },
        QStringLiteral("Elenco inteiro · o período do relatório vale aqui também"),
        AppTokensOf::tokens().secondary));
    // Games.
    const QString gm = QStringLiteral("Jogos");
    // Games start folded; the subtitle is the game count followed by " no período".
    col->addWidget(new CollapsibleSection(
        gm, glyph::basketball, sectionOpen(gm, false), [this] { return buildGames(m_model); },
        contagemDeJogos(model.games.size()) + QStringLiteral(" no período")));
}

QWidget *ReportsTeamTab::buildCharts() {
    // Fewer than two scouted games cannot form a line, so the empty state is shown with the count.
    if (m_model.scoutedGames.size() < 2)
        return new ChartEmptyState(static_cast<int>(m_model.scoutedGames.size()));
    QList<EvolutionSeries> series;
    // One series per stat card, with its per-game values; x labels come from the opponent name and
    // date of each game in chronological order.
    for (const TeamStatCard &c : m_model.cards) {
        const StatSeriesTexts texts = statSeriesTexts(c.key);
        series.append({texts.name, texts.label, c.perGame, statSeriesColor(c.key), texts.unit,
                       isPercentStat(c.key)});
    }
    QList<std::pair<QString, DateTime>> games;
    for (const Game &g : m_model.chronologicalGames)
        games.append({gamePerspectiveFor(g, m_in.teamId, m_data.teams).opponentName, g.date});
    return new EvolutionChartPanel(series, chartPointLabelsFor(games));
}

QWidget *ReportsTeamTab::buildHeader(const Team &team, qsizetype games) {
    auto *band = new QWidget();
    band->setObjectName(QStringLiteral("ReportHeaderBand"));
    auto *column = new QVBoxLayout(band);
    column->setSpacing(8);
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    column->addLayout(row);
    // The back square and its gap appear only when going back is possible; fitHeader counts them
    // the same way.
    if (m_in.canGoBack) {
        row->addWidget(new ReportBackSquare(m_in.onBack, true), 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    // The monogram is the first character of the trimmed name, upper-cased, or "?" for a blank
    // name.
    const QString monogram =
        team.name.trimmed().isEmpty() ? QStringLiteral("?") : team.name.trimmed().left(1).toUpper();
    row->addWidget(new ReportCrest(monogram, m_in.teamLogo), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    m_titles = new QVBoxLayout();
    m_titles->setSpacing(2);
    m_title = new AppText(
        QStringLiteral("Relatório do time"),
        currentAppTheme().text(AppTextRole::headlineSmall).withSize(24).withLineHeight(1.1));
    m_title->setObjectName(QStringLiteral("ReportHeaderText"));
    // The title starts on one line; fitHeader lets it wrap to two when the header stacks.
    m_title->setWordWrap(false);
    m_titles->addWidget(m_title);
    m_subtitle = new AppText(
        QString(),
        currentAppTheme().text(AppTextRole::bodySmall).withSize(12).withLineHeight(1.35));
    m_subtitle->setObjectName(QStringLiteral("ReportHeaderText"));
    m_subtitle->setNamedText(teamReportSubtitle(team.name, games, m_in.filter), 2);
    m_subtitle->setFixedColor(withOpacity(AppTokensOf::tokens().text, 0.78));
    m_subtitle->setMaxLines(2);
    m_titles->addWidget(m_subtitle);
    row->addLayout(m_titles, 1);
    row->addSpacing(8);
    // The switch is compact from the start when the layout is not wide; fitHeader keeps this in
    // step on each resize.
    auto *sw = new TrocarTimeButton(!isWideLayout(this), m_in.onPickTeam);
    m_switch = sw;
    row->addWidget(sw, 0, Qt::AlignVCenter);
    return band;
}

// On a narrow window the switch is an icon, and when the titles would be left too narrow a
// column beside the crest, the subtitle takes the band's whole width under them and the
// title may take a second line, so that the team's name keeps its words.
void ReportsTeamTab::fitHeader() {
    if (!m_header) return;
    // This cast holds because buildHeader always stores a TrocarTimeButton in m_switch.
    static_cast<TrocarTimeButton *>(m_switch)->setCompact(!isWideLayout(this));
    auto *column = static_cast<QVBoxLayout *>(m_header->layout());
    const QMargins margins = column->contentsMargins();
    const int band = width() - margins.left() - margins.right();
    // Back square 38 + 12 when shown, crest 48 + 12, gap 8, then the switch: a 352 px band with a
    // back square and a 133 px switch leaves 352 − 251 = 101 < 160, so it stacks.
    const int besides = (m_in.canGoBack ? 38 + 12 : 0) + 48 + 12 + 8 + m_switch->sizeHint().width();
    const bool stacked = band - besides < kNarrowTitles;
    // Widgets move only when the state flips.
    if (stacked == m_stacked) return;
    m_stacked = stacked;
    if (stacked) {
        // Stacked, the subtitle leaves the titles column for the band's column, under the whole
        // row.
        m_titles->removeWidget(m_subtitle);
        column->addWidget(m_subtitle);
    } else {
        column->removeWidget(m_subtitle);
        m_titles->addWidget(m_subtitle);
    }
    m_title->setWordWrap(stacked);
    m_title->setMaxLines(stacked ? 2 : 0);
}

std::function<void()> ReportsTeamTab::opensPlayer(qint64 playerId) const {
    // The callback is copied, and the returned action does nothing when it is empty.
    auto open = m_in.onOpenPlayer;
    return [open, playerId] {
        if (open) open(playerId);
    };
}

QWidget *ReportsTeamTab::buildHighlights(const TeamReportModel &model) {
    // The summary box comes first, then one row per highlight, all sharing one athlete name list.
    QList<QWidget *> items;
    items.append(new SummaryBox(model.summary));
    auto *athletes = new PersonNameList(this);
    for (const HighlightData &h : model.highlights) {
        auto *row = new HighlightRow(h, athletes, opensPlayer(h.playerId));
        items.append(row);
        m_highlightRows.append(row);
    }
    return reportColumn(items, 6);
}

QWidget *ReportsTeamTab::buildGames(const TeamReportModel &model) {
    QList<QWidget *> rows;
    const QColor muted = AppTokensOf::tokens().textMuted;
    QList<QDate> days;
    for (const Game &g : model.games) days.append(dayOf(g.date));
    // Dates show the year only when the games span more than one year.
    const bool withYear = spansYears(days);
    for (const Game &g : model.games) {
        const GamePerspective p = gamePerspectiveFor(g, m_in.teamId, m_data.teams);
        const QList<PlayerGameStats> lines = model.linesOfGame(g.id);
        std::optional<GameBadgeLook> badge;
        // A walkover on either side takes the "W.O." badge even when scout lines exist; otherwise
        // a game without lines gets "Sem scout".
        if (g.woOurPlayers || g.woOpponentPlayers)
            badge = GameBadgeLook{QStringLiteral("W.O."), muted, true};
        else if (lines.isEmpty())
            badge = GameBadgeLook{QStringLiteral("Sem scout"), muted, true};
        const QList<StatKey> metrics = m_in.metrics;
        // The tap does nothing once the tab is destroyed, because the QPointer then reads as null.
        QPointer<ReportsTeamTab> self(this);
        rows.append(new ReportGameRowCard(
            p.opponentName, p.scoreLabel(), p.resultLabel(), shortDayText(dayOf(g.date), withYear),
            teamGameDetails(g, lines, metrics), badge, false, [self, p, metrics, g, lines] {
                if (!self) return;
                showGameDetailDialog(self, p.opponentName, p.opponentScore, p.ownScore, metrics, g,
                                     lines);
            }));
    }
    return reportColumn(rows, 0);
}

QList<ReportGameRowCard *> ReportsTeamTab::gameRows() const {
    // Searches all descendants, so rows exist only inside a games section whose content has been
    // built.
    return findChildren<ReportGameRowCard *>();
}

QList<CollapsibleSection *> ReportsTeamTab::sections() const {
    return findChildren<CollapsibleSection *>();
}

CollapsibleSection *ReportsTeamTab::section(const QString &title) const {
    for (CollapsibleSection *s : sections())
        if (s->title() == title) return s;
    return nullptr;
}

QHash<QString, bool> ReportsTeamTab::sectionStates() const {
    // Starts from the incoming states so sections not present on this page keep theirs, then
    // overwrites with each present section's current state.
    QHash<QString, bool> out = m_in.sectionStates;
    for (CollapsibleSection *s : sections()) out.insert(s->title(), s->isExpanded());
    return out;
}

QString ReportsTeamTab::subtitleText() const { return m_subtitle ? m_subtitle->text() : QString(); }

void ReportsTeamTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Margins and header fit depend on the width, so both are redone on every resize.
    applyPadding();
}

void ReportsTeamTab::applyPadding() {
    // Padding comes first because fitHeader reads the header's margins.
    applyReportPadding(width(), m_header, m_body);
    fitHeader();
}

} // namespace tessaly
