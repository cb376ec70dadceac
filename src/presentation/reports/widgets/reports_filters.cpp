/*
 * Builds the report filter dialog and the option picker it opens. The dialog keeps a working copy
 * of the filter (dates, last-games count, opponent, competition) in its members. Each chip or row
 * handler changes that copy and then calls refresh, which redraws the three period chips and the
 * row values from it. Handlers that open a nested picker are coroutines: they hold the dialog in a
 * QPointer and change nothing if it is gone or the picker was dismissed. The working filter leaves
 * the dialog only through "Aplicar" and onApply, which showReportsFiltersDialog wires to closing
 * the modal with it; "Cancelar" dismisses with no result.
 */
#include "presentation/reports/widgets/reports_filters.h"

#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tessaly {

namespace {

// A period chip of the filter dialog.
class FilterChoice final : public AppTappable {
public:
    FilterChoice(const QString &label, bool chosen, QWidget *parent = nullptr)
        : AppTappable(parent), m_chosen(chosen) {
        setText(label);
        setAccessibleName(label);
    }
    void set(const QString &label, bool chosen) {
        setText(label);
        m_chosen = chosen;
        // A new label changes sizeHint, for example from "Escolher datas" to a date range, so the
        // wrap layout has to be told to measure again.
        updateGeometry();
        update();
    }
    bool chosen() const { return m_chosen; }
    // The width is the label's advance plus 28 px of padding, and the height is the font height
    // plus 18. An advance of 90.2 gives 28 + 91 = 119 px.
    QSize sizeHint() const override {
        const QFontMetricsF fm(appSansFont(13, 700));
        return QSize(28 + static_cast<int>(std::ceil(fm.horizontalAdvance(text()))),
                     18 + static_cast<int>(std::ceil(fm.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        const QPainterPath shape = roundedPath(box, 12);
        // A chosen chip gets the soft accent fill under the ink. Its border is the accent when it
        // is chosen or focused, and focus also raises the stroke from 1.0 to 1.5.
        if (m_chosen) fillRoundedRect(p, box, 12, t.accentSoft);
        ink()->paint(p, shape, t.text);
        strokeRoundedRect(p, box, 12, m_chosen || showsFocus() ? t.accent : t.border,
                          showsFocus() ? 1.5 : 1.0);
        const QFont f = appSansFont(13, 700);
        p.setFont(f);
        p.setPen(m_chosen ? t.accentText : t.textMuted);
        p.drawText(box, Qt::AlignCenter, text());
    }

private:
    bool m_chosen;
};

// A bordered row: icon, label over value, chevron.
class FilterRow final : public AppTappable {
public:
    FilterRow(char32_t icon, const QString &label, const QString &value, QWidget *parent = nullptr)
        : AppTappable(parent), m_icon(icon), m_label(label), m_value(value) {
        setText(label);
        setAccessibleName(label);
        setMinimumHeight(60);
    }
    void setValue(const QString &value) {
        m_value = value;
        update();
    }
    QString value() const { return m_value; }
    QSize sizeHint() const override { return QSize(360, 60); }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        paintInk(p, box, 14, t.text);
        strokeRoundedRect(p, box, 14, showsFocus() ? t.accent : t.border, showsFocus() ? 1.5 : 1.0);
        paintGlyph(p, QRectF(14, (height() - 21) / 2.0, 21, 21), m_icon, 21, t.accent);
        // The text column starts after the 14 px inset, the 21 px icon and a 12 px gap (47 px). On
        // the right it leaves the inset, the 20 px chevron and 8 px. A 360 px row gives 360 − 47 −
        // 42 = 271 px.
        const double x = 14 + 21 + 12;
        const double w = width() - x - 14 - 20 - 8;
        const QFont lf = appSansFont(12, 400), vf = appSansFont(14, 700);
        const QFontMetricsF lfm(lf), vfm(vf);
        // The label and the value are stacked with a 2 px gap, and the pair is centred vertically
        // as one block.
        const double total = lfm.height() + 2 + vfm.height();
        const double top = (height() - total) / 2;
        p.setFont(lf);
        p.setPen(t.textMuted);
        paintFittedTextAt(p, this, QPointF(x, top + lfm.ascent()), w, m_label, lf);
        p.setPen(t.text);
        paintFittedTextAt(p, this, QPointF(x, top + lfm.height() + 2 + vfm.ascent()), w, m_value,
                          vf);
        paintGlyph(p, QRectF(width() - 14 - 20, (height() - 20) / 2.0, 20, 20), glyph::chevronRight,
                   20, t.textMuted);
    }

private:
    char32_t m_icon;
    QString m_label;
    QString m_value;
};

// Formats the calendar day of a DateTime as dd/MM/yyyy for the date chip's label.
QString ddMMyyyy(const DateTime &d) { return dayOf(d).toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// ---- option picker ----

QCoro::Task<std::optional<OptionChoice>> pickReportOption(QWidget *context, QString current,
                                                          QString allLabel, QStringList options,
                                                          QString title) {
    // The builder runs when the modal opens, so it captures its arguments by value. The "all" row
    // carries an empty value, so picking it closes the modal with an empty OptionChoice.
    auto builder = [=](AppModal<OptionChoice> modal) -> QWidget * {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("ReportOptionPicker"));
        dialog->setTitle(new AppModalTitle(title));
        auto *body = new QWidget();
        body->setMaximumWidth(400);
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        const auto addRow = [&](const QString &label, const QString &value) {
            // An empty current value marks the "all" row. An option equal to the current value
            // gets the checked radio.
            const bool marked = value == current;
            auto *row = new AppModalRow(marked ? glyph::radioChecked : glyph::radioUnchecked, label,
                                        std::nullopt, marked, false,
                                        [modal, value] { modal.close(OptionChoice{value}); });
            col->addWidget(row);
        };
        addRow(allLabel, QString());
        for (const QString &o : options) addRow(o, o);
        // The scroll area caps the list at 420 px tall, so a long list of opponents scrolls
        // instead of growing the dialog.
        auto *scroll = new AppScrollArea(body);
        scroll->setMaximumHeight(420);
        dialog->setContent(scroll, QMargins(22, 0, 22, 20), false);
        return dialog;
    };
    auto task = showAppModal<OptionChoice>(context, builder);
    std::optional<OptionChoice> choice = co_await task;
    co_return choice;
}

// ---- filter dialog ----

ReportsFiltersDialog::ReportsFiltersDialog(const ReportsFilterState &initial,
                                           ReportsFiltersOptions options,
                                           std::function<void(const ReportsFilterState &)> onApply,
                                           QWidget *parent)
    : AppAlertDialog(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("ReportsFiltersDialog"));
    m_dateFrom = initial.from;
    m_dateTo = initial.to;
    m_lastGames = initial.lastGames;
    // A competition or opponent is kept only if it is still among the offered options. Any other
    // value is dropped, and its row then reads "all". The dates and the last-games count are
    // copied unchecked.
    if (initial.competition && m_options.competitionOptions.contains(*initial.competition))
        m_competition = initial.competition;
    if (initial.opponent && m_options.opponentOptions.contains(*initial.opponent))
        m_opponent = initial.opponent;

    setTitle(new AppModalTitle(
        QStringLiteral("Filtros"),
        QStringLiteral(
            "Valem para os cartões, os gráficos, os destaques, os jogos e os treinos.")));
    auto *body = new QWidget();
    body->setMaximumWidth(430);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new AppFieldLabel(QStringLiteral("Período")));
    auto *chips = new QWidget();
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    chips->setSizePolicy(sp);
    auto *wrap = new WrapLayout(chips, 7, 7);
    // The order of the three chips is fixed: 0 is the whole season, 1 the last games, 2 the dates.
    // refresh and periodChip index them by that order.
    for (int i = 0; i < 3; ++i) {
        auto *chip = new FilterChoice(QString(), false);
        wrap->addWidget(chip);
        m_periodChips.append(chip);
    }
    QPointer<ReportsFiltersDialog> self(this);
    connect(m_periodChips[0], &QAbstractButton::clicked, this,
            &ReportsFiltersDialog::chooseWholeSeason);
    connect(m_periodChips[1], &QAbstractButton::clicked, this,
            &ReportsFiltersDialog::chooseLastGames);
    connect(m_periodChips[2], &QAbstractButton::clicked, this,
            [this] { fireAndForget(chooseDates(), QStringLiteral("Filtros: período")); });
    col->addWidget(chips);
    col->addSpacing(16);

    // Each row runs a member coroutine when clicked. Rows are appended to m_rows in order
    // (opponent, competition, statistics, then exercise), and refresh writes their values by those
    // indices.
    const auto addRow = [&](char32_t icon, const QString &label, auto action) {
        auto *row = new FilterRow(icon, label, QString());
        connect(row, &QAbstractButton::clicked, this, [this, action, label] {
            fireAndForget((this->*action)(), QStringLiteral("Filtros: ") + label);
        });
        col->addWidget(row);
        col->addSpacing(8);
        m_rows.append(row);
    };
    addRow(glyph::groups, QStringLiteral("Adversário"), &ReportsFiltersDialog::pickOpponent);
    addRow(glyph::trophy, QStringLiteral("Campeonato"), &ReportsFiltersDialog::pickCompetition);
    addRow(glyph::tune, QStringLiteral("Estatísticas dos cartões e gráficos"),
           &ReportsFiltersDialog::editMetrics);
    // The exercise row exists only when both its summary and its edit callback are given.
    // Otherwise m_rows has three entries.
    if (m_options.exerciseSummary && m_options.onEditExercise)
        addRow(glyph::fitnessCenter, QStringLiteral("Exercício da seção Treinos"),
               &ReportsFiltersDialog::editExercise);
    setContent(body);

    auto *clear = new AppButton(QStringLiteral("Limpar"), AppButtonVariant::text);
    auto *cancel = new AppButton(QStringLiteral("Cancelar"), AppButtonVariant::text);
    auto *apply = new AppButton(QStringLiteral("Aplicar"), AppButtonVariant::filled);
    connect(clear, &QAbstractButton::clicked, this, &ReportsFiltersDialog::clearAll);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        // Cancelling dismisses the surrounding modal route, if there is one, so the awaiting
        // caller gets no filter.
        if (AppModalRoute *route = AppModalRoute::of(this)) route->dismiss();
    });
    connect(apply, &QAbstractButton::clicked, this, [this, onApply] {
        // Applying passes the working filter on and does not close anything itself. Closing is
        // left to onApply.
        if (onApply) onApply(workingFilter());
    });
    for (AppButton *b : {clear, cancel, apply}) {
        addAction(b);
        m_actions.append(b);
    }
    // The chips were created with empty labels. This first refresh gives them and the rows their
    // text.
    refresh();
}

ReportsFilterState ReportsFiltersDialog::workingFilter() const {
    ReportsFilterState f;
    f.from = m_dateFrom;
    f.to = m_dateTo;
    f.competition = m_competition;
    f.opponent = m_opponent;
    f.lastGames = m_lastGames;
    return f;
}

QList<std::pair<QString, bool>> ReportsFiltersDialog::periodChoices() const {
    QList<std::pair<QString, bool>> out;
    for (QAbstractButton *b : m_periodChips)
        out.append({b->text(), static_cast<FilterChoice *>(b)->chosen()});
    return out;
}

QAbstractButton *ReportsFiltersDialog::periodChip(int index) const {
    // An out-of-range index yields nullptr instead of asserting.
    return index >= 0 && index < m_periodChips.size() ? m_periodChips[index] : nullptr;
}

QAbstractButton *ReportsFiltersDialog::rowLabelled(const QString &label) const {
    // A row's text is its label, so this returns the first row with that label, or nullptr.
    for (QAbstractButton *r : m_rows)
        if (r->text() == label) return r;
    return nullptr;
}

QString ReportsFiltersDialog::rowValue(const QString &label) const {
    if (auto *r = rowLabelled(label)) return static_cast<FilterRow *>(r)->value();
    return {};
}

QAbstractButton *ReportsFiltersDialog::actionButton(const QString &label) const {
    for (QAbstractButton *b : m_actions)
        if (b->text() == label) return b;
    return nullptr;
}

void ReportsFiltersDialog::refresh() {
    // The dates count only when both ends are set. A lone start date leaves the date chip reading
    // "Escolher datas", and with no last-games count "Toda a temporada" shows as chosen.
    const bool bothDates = m_dateFrom && m_dateTo;
    static_cast<FilterChoice *>(m_periodChips[0])
        ->set(QStringLiteral("Toda a temporada"), !bothDates && !m_lastGames);
    static_cast<FilterChoice *>(m_periodChips[1])
        ->set(QStringLiteral("Últimos 5 jogos"), m_lastGames.has_value());
    static_cast<FilterChoice *>(m_periodChips[2])
        ->set(bothDates ? ddMMyyyy(*m_dateFrom) + QStringLiteral(" – ") + ddMMyyyy(*m_dateTo)
                        : QStringLiteral("Escolher datas"),
              bothDates);
    // The date chip's width changes with its label, so the wrapping container has to recompute its
    // height for its width.
    m_periodChips[2]->parentWidget()->updateGeometry();
    const auto setRow = [&](int i, const QString &v) {
        // The bounds check covers the optional fourth row.
        if (i < m_rows.size()) static_cast<FilterRow *>(m_rows[i])->setValue(v);
    };
    // An empty opponent string reads as "all", the same as no value.
    setRow(0, m_opponent && !m_opponent->isEmpty() ? *m_opponent
                                                   : QStringLiteral("Todos os adversários"));
    setRow(1, m_competition && !m_competition->isEmpty() ? *m_competition
                                                         : QStringLiteral("Todos os campeonatos"));
    // The summary callback runs on each refresh, so the row shows the statistics chosen after
    // editMetrics returns.
    setRow(2, m_options.metricsSummary ? m_options.metricsSummary() : QString());
    if (m_rows.size() > 3)
        setRow(3, m_options.exerciseSummary ? m_options.exerciseSummary() : QString());
}

void ReportsFiltersDialog::chooseWholeSeason() {
    m_dateFrom.reset();
    m_dateTo.reset();
    m_lastGames.reset();
    refresh();
}

void ReportsFiltersDialog::chooseLastGames() {
    // Matches the chip's "Últimos 5 jogos" label. Dates are cleared so that only one period is in
    // force.
    m_lastGames = 5;
    m_dateFrom.reset();
    m_dateTo.reset();
    refresh();
}

void ReportsFiltersDialog::clearAll() {
    m_dateFrom.reset();
    m_dateTo.reset();
    m_lastGames.reset();
    m_competition.reset();
    m_opponent.reset();
    refresh();
}

QCoro::Task<> ReportsFiltersDialog::chooseDates() {
    QPointer<ReportsFiltersDialog> self(this);
    std::optional<ReportDateRange> initial;
    // The picker opens on the current range only when both ends are set.
    if (m_dateFrom && m_dateTo) initial = ReportDateRange{*m_dateFrom, *m_dateTo};
    auto task = showCompactDateRangePicker(this, initial);
    const std::optional<ReportDateRange> range = co_await task;
    // The dialog may have been closed while the picker was open, and a dismissed picker yields no
    // range. In both cases nothing changes.
    if (!self || !range) co_return;
    m_dateFrom = range->start;
    m_dateTo = range->end;
    // A chosen range replaces the last-games period.
    m_lastGames.reset();
    refresh();
}

QCoro::Task<> ReportsFiltersDialog::pickOpponent() {
    QPointer<ReportsFiltersDialog> self(this);
    auto task = pickReportOption(this, m_opponent.value_or(QString()),
                                 QStringLiteral("Todos os adversários"), m_options.opponentOptions,
                                 QStringLiteral("Adversário"));
    const std::optional<OptionChoice> choice = co_await task;
    if (!self || !choice) co_return;
    // The empty value from the "all" row clears the opponent instead of storing an empty string.
    m_opponent = choice->value.isEmpty() ? std::nullopt : std::optional<QString>(choice->value);
    refresh();
}

QCoro::Task<> ReportsFiltersDialog::pickCompetition() {
    QPointer<ReportsFiltersDialog> self(this);
    auto task = pickReportOption(this, m_competition.value_or(QString()),
                                 QStringLiteral("Todos os campeonatos"),
                                 m_options.competitionOptions, QStringLiteral("Campeonato"));
    const std::optional<OptionChoice> choice = co_await task;
    if (!self || !choice) co_return;
    m_competition = choice->value.isEmpty() ? std::nullopt : std::optional<QString>(choice->value);
    refresh();
}

QCoro::Task<> ReportsFiltersDialog::editMetrics() {
    QPointer<ReportsFiltersDialog> self(this);
    // Without a callback the row does nothing.
    if (!m_options.onEditMetrics) co_return;
    auto task = m_options.onEditMetrics(this);
    co_await task;
    // The dialog refreshes once the callback finishes, whatever it did, so the summary row is read
    // again.
    if (self) refresh();
}

QCoro::Task<> ReportsFiltersDialog::editExercise() {
    QPointer<ReportsFiltersDialog> self(this);
    if (!m_options.onEditExercise) co_return;
    auto task = m_options.onEditExercise(this);
    co_await task;
    if (self) refresh();
}

QCoro::Task<std::optional<ReportsFilterState>>
showReportsFiltersDialog(QWidget *context, const ReportsFilterState &initial,
                         ReportsFiltersOptions options) {
    // When the dialog applies, it closes the modal with the filter, so this coroutine yields that
    // filter. A dismissal yields none.
    auto builder = [initial, options](AppModal<ReportsFilterState> modal) -> QWidget * {
        return new ReportsFiltersDialog(initial, options,
                                        [modal](const ReportsFilterState &f) { modal.close(f); });
    };
    auto task = showAppModal<ReportsFilterState>(context, builder);
    std::optional<ReportsFilterState> result = co_await task;
    co_return result;
}

} // namespace tessaly
