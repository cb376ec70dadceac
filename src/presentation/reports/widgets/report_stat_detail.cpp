/*
 * Builds the report's modal dialogs: the detail of one statistic, the detail of one game for a
 * player or for the whole team, and the metric configuration. Each dialog is a builder lambda that
 * captures its data by value and is given to showAppModal. The detail dialogs run fire-and-forget
 * and only close, while the configuration dialog is awaited and yields a MetricsConfigResult.
 * Private widgets supply the two-column stat table, the formula box, a switch row and a metric
 * check row. In the configuration dialog the rows, the Apply label and the Apply handler all share
 * one working list of keys.
 */
#include "presentation/reports/widgets/report_stat_detail.h"

#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/stat_help_icon.h"
#include "presentation/reports/widgets/reports_filters.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// Two columns: the label muted on the left, the value in a title style on the right.
QWidget *statTable(const QList<StatBreakdownLine> &lines) {
    // With no lines the table is only a muted dash, so callers can pass an empty list without
    // special-casing it.
    if (lines.isEmpty())
        return new AppText(QStringLiteral("—"), AppTextRole::bodyMedium, AppColor::textMuted);
    auto *w = new QWidget();
    w->setObjectName(QStringLiteral("StatTable"));
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    int r = 0;
    for (const StatBreakdownLine &l : lines) {
        auto *label =
            new AppText(l.label, currentAppTheme().text(AppTextRole::bodyMedium).withSize(13),
                        AppColor::textMuted);
        auto *value =
            new AppText(l.value, currentAppTheme().text(AppTextRole::titleMedium).withSize(16));
        // Values stay on one line, so a number is never broken across rows.
        value->setWordWrap(false);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, r, 0, Qt::AlignVCenter);
        grid->addWidget(value, r, 1, Qt::AlignRight | Qt::AlignVCenter);
        ++r;
    }
    // Only the label column stretches, which pushes every value against the right edge.
    grid->setColumnStretch(0, 1);
    return w;
}

// The formula in a rounded box, in a fixed-width face.
class FormulaBox final : public FormulaFrame {
public:
    explicit FormulaBox(const QString &formula, QWidget *parent = nullptr) : FormulaFrame(parent) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(13, 11, 13, 11);
        AppTextStyle s =
            currentAppTheme().text(AppTextRole::bodySmall).withSize(12.5).withLineHeight(1.5);
        s.tabularFigures = true;
        auto *t = new AppText(formula, s);
        // The system fixed-width face at 13 px keeps the characters of a formula in aligned
        // columns.
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(13);
        t->setFont(mono);
        l->addWidget(t);
    }
};

// A read-only detail: its body under the title and one filled button that closes it.
QWidget *withCloseButton(AppAlertDialog *dialog, QWidget *body, const QString &label,
                         const AppModal<bool> &modal) {
    dialog->setContent(body);
    auto *close = new AppButton(label, AppButtonVariant::filled);
    // Dismissing ends the modal without a value; the button is the connection's context, so the
    // connection goes away with it.
    QObject::connect(close, &QAbstractButton::clicked, close, [modal] { modal.dismiss(); });
    dialog->addAction(close);
    return dialog;
}

// The detail dialogs only show and close: nothing waits for their answer.
template <typename Builder>
void openDetailDialog(QWidget *context, Builder builder, const QString &label) {
    // The coroutine lambda is called at once and takes context and builder as parameters, not
    // captures, because parameters are copied into the coroutine frame while the temporary lambda
    // object is destroyed after the call.
    fireAndForget(
        [](QWidget *ctx, Builder b) -> QCoro::Task<> {
            auto task = showAppModal<bool>(ctx, b);
            co_await task;
        }(context, std::move(builder)),
        label);
}

QString scoreText(std::optional<qint64> own, std::optional<qint64> other) {
    // Own score first: 78 and 65 give "78 x 65"; if either is missing the result is a dash.
    if (!own || !other) return QStringLiteral("—");
    return QString::number(*own) + QStringLiteral(" x ") + QString::number(*other);
}

void openGameDetail(QWidget *context, const QString &opponentName,
                    std::optional<qint64> opponentScore, std::optional<qint64> ownScore,
                    const QList<StatKey> &metrics, const Game &game,
                    const QList<PlayerGameStats> &lines, bool playerNotPlayed) {
    // The tables are computed once, outside the builder, and the builder copies the result.
    const GameDetailTables tables = gameDetailTables(metrics, lines);
    const QString title = QStringLiteral("Jogo vs ") + opponentName;
    const QString subtitle = game.date.toQDateTime().toString(QStringLiteral("dd/MM/yyyy")) +
                             QStringLiteral(" · ") + scoreText(ownScore, opponentScore);
    auto builder = [=](AppModal<bool> modal) -> QWidget * {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("GameDetailDialog"));
        dialog->setTitle(new AppModalTitle(title, subtitle));
        auto *body = new QWidget();
        // 430 at most, and no wider than a narrow window's dialog, while it is open.
        followModalBodyWidth(body, context, 430 + 44);
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        // Shown only for a single player's line with didPlay false; the team version never passes
        // true.
        if (playerNotPlayed)
            col->addWidget(new AppText(QStringLiteral("Atleta não entrou em quadra neste jogo."),
                                       AppTextRole::bodyMedium, AppColor::warn));
        // The percentages section appears only when there are percentages, while the full data
        // section always appears and shows a dash when it is empty.
        if (!tables.percentages.isEmpty()) {
            col->addWidget(reportSectionHeader(QStringLiteral("Percentuais")));
            col->addWidget(statTable(tables.percentages));
            col->addSpacing(8);
        }
        col->addWidget(reportSectionHeader(QStringLiteral("Dados completos")));
        col->addWidget(statTable(tables.fullData));
        return withCloseButton(dialog, body, QStringLiteral("Fechar"), modal);
    };
    openDetailDialog(context, builder, QStringLiteral("Detalhe do jogo"));
}

// A dense row with an icon, a title over a subtitle and a switch.
class SwitchRow final : public AppTappable {
public:
    // A click flips only the row's own state and repaints; nothing is signalled, so the owner
    // reads isOn when it needs the value.
    SwitchRow(char32_t icon, const QString &title, const QString &subtitle, bool on,
              QWidget *parent = nullptr)
        : AppTappable(parent), m_icon(icon), m_subtitle(subtitle), m_on(on) {
        setText(title);
        setAccessibleName(title);
        setFixedHeight(52);
        connect(this, &QAbstractButton::clicked, this, [this] {
            m_on = !m_on;
            update();
        });
    }
    bool isOn() const { return m_on; }
    QSize sizeHint() const override { return QSize(360, 52); }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        paintInk(p, box, 12, t.text);
        // The icon sits 4 px from the left, centred vertically: in the 52 px row its top is (52 −
        // 22) / 2 = 15.
        paintGlyph(p, QRectF(4, (height() - 22) / 2.0, 22, 22), m_icon, 22, t.textMuted);
        const QFont tf = appSansFont(14, 600), sf = appSansFont(12, 400);
        const QFontMetricsF tfm(tf), sfm(sf);
        // Centres the title and subtitle as one block: with line heights of 18 and 16 the block
        // starts at (52 − 34) / 2 = 9, and each baseline is its line top plus its ascent.
        const double top = (height() - tfm.height() - sfm.height()) / 2;
        p.setFont(tf);
        p.setPen(t.text);
        p.drawText(QPointF(40, top + tfm.ascent()), text());
        p.setFont(sf);
        p.setPen(t.textMuted);
        p.drawText(QPointF(40, top + tfm.height() + sfm.ascent()), m_subtitle);
        // A 44 by 24 track sits 4 px from the right edge; the 18 px knob is inset 3 px, which
        // fills the 24 px height exactly, and sits at the right end when the switch is on.
        const QRectF track(width() - 4 - 44, (height() - 24) / 2.0, 44, 24);
        fillRoundedRect(p, track, 12, m_on ? t.accent : t.subtleFill);
        strokeRoundedRect(p, track, 12, m_on ? t.accent : t.border, 1.0);
        const double d = 18;
        const QRectF knob(m_on ? track.right() - 3 - d : track.left() + 3, track.top() + 3, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(m_on ? QColor(Qt::white) : t.textMuted);
        p.drawEllipse(knob);
        if (showsFocus()) strokeRoundedRect(p, box, 12, t.accent, 1.5);
    }

private:
    char32_t m_icon;
    QString m_subtitle;
    bool m_on;
};

// One statistic of the metrics list: a check box, the full name and the short code.
class MetricToggleRow final : public AppTappable {
public:
    // Unlike the switch row, a click does not change the selection here; the dialog's handler
    // decides and calls setSelected.
    MetricToggleRow(const QString &name, const QString &code, bool selected,
                    QWidget *parent = nullptr)
        : AppTappable(parent), m_code(code), m_selected(selected) {
        setText(name);
        setAccessibleName(name);
        setFixedHeight(44);
    }
    void setSelected(bool s) {
        m_selected = s;
        update();
    }
    bool selected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(360, 44); }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        paintTappableBox(p, box, 12, m_selected ? QBrush(t.accentSoft) : QBrush(), m_selected);
        paintGlyph(p, QRectF(12, (height() - 20) / 2.0, 20, 20),
                   m_selected ? glyph::checkBox : glyph::checkBoxBlank, 20,
                   m_selected ? t.accentText : t.textMuted);
        const QFont cf = appSansFont(11, 800, 0.4);
        const QFontMetricsF cfm(cf);
        const QString code = m_code.toUpper();
        // The code's width plus 12 px is reserved on the right; an empty code reserves nothing.
        const double codeW = code.isEmpty() ? 0 : cfm.horizontalAdvance(code) + 12;
        const QFont nf = appSansFont(14, 600);
        const QFontMetricsF nfm(nf);
        p.setFont(nf);
        p.setPen(t.text);
        const double x = 12 + 20 + 10;
        // The name starts at 42 px (12 margin, 20 glyph, 10 gap) and is fitted into the rest: in a
        // 360 px row with codeW 30 it gets 360 − 42 − 30 − 12 = 276 px. Adding half of ascent
        // minus descent to the mid-height centres the text vertically.
        paintFittedTextAt(p, this, QPointF(x, height() / 2.0 + (nfm.ascent() - nfm.descent()) / 2),
                          width() - x - codeW - 12, text(), nf);
        if (!code.isEmpty()) {
            p.setFont(cf);
            p.setPen(t.textMuted);
            p.drawText(QPointF(width() - 12 - cfm.horizontalAdvance(code),
                               height() / 2.0 + (cfm.ascent() - cfm.descent()) / 2),
                       code);
        }
    }

private:
    QString m_code;
    bool m_selected;
};

} // namespace

void showStatDetailDialog(QWidget *context, const QString &valueText, StatKey key,
                          const QList<PlayerGameStats> &lines, char32_t trendIcon,
                          const QString &trendText, const QString &rankLabel,
                          const QString &rankSubtitle) {
    const StatDefinition &def = statsGlossary(key);
    // The per-game breakdown is followed by the aggregate lines, and both end up in the one table.
    QList<StatBreakdownLine> table = buildStatBreakdown(key, lines);
    table.append(statAggregateLines(key, lines));
    auto builder = [=](AppModal<bool> modal) -> QWidget * {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("StatDetailDialog"));
        dialog->setTitle(new AppModalTitle(def.name));
        auto *body = new QWidget();
        body->setMaximumWidth(470);
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        col->addWidget(new AppText(def.description, AppTextRole::bodyMedium));
        // The formula box appears only when the glossary entry has a formula that is not empty.
        if (def.formula && !def.formula->isEmpty()) col->addWidget(new FormulaBox(*def.formula));
        if (!trendText.isEmpty()) {
            auto *row = new QHBoxLayout();
            row->setSpacing(6);
            row->addWidget(new AppIcon(trendIcon, 18, AppColor::textMuted));
            auto *tt = new AppText(trendText,
                                   currentAppTheme().text(AppTextRole::bodySmall).withWeight(600));
            row->addWidget(tt, 1);
            col->addLayout(row);
        }
        col->addWidget(new AppText(QStringLiteral("Valor atual: ") + valueText,
                                   AppTextRole::bodySmall, AppColor::textMuted));
        // The rank subtitle appears only under a rank label.
        if (!rankLabel.isEmpty()) {
            col->addWidget(new AppText(
                rankLabel, currentAppTheme().text(AppTextRole::bodySmall).withWeight(700),
                AppColor::accent));
            if (!rankSubtitle.isEmpty())
                col->addWidget(new AppText(
                    rankSubtitle, currentAppTheme().text(AppTextRole::bodySmall).withSize(11),
                    AppColor::textMuted));
        }
        if (!table.isEmpty()) {
            col->addSpacing(4);
            col->addWidget(reportSectionHeader(QStringLiteral("Dados completos")));
            col->addWidget(statTable(table));
        }
        return withCloseButton(dialog, body, QStringLiteral("Entendi"), modal);
    };
    openDetailDialog(context, builder, QStringLiteral("Detalhe da estatística"));
}

void showPlayerGameDetailDialog(QWidget *context, const QString &opponentName,
                                std::optional<qint64> opponentScore, std::optional<qint64> ownScore,
                                const QList<StatKey> &metrics, const Game &game,
                                const std::optional<PlayerGameStats> &stats) {
    // Without stats nothing opens; otherwise the single line goes in as a one-item list, and the
    // warning follows didPlay.
    if (!stats) return;
    openGameDetail(context, opponentName, opponentScore, ownScore, metrics, game, {*stats},
                   !stats->didPlay);
}

void showGameDetailDialog(QWidget *context, const QString &opponentName,
                          std::optional<qint64> opponentScore, std::optional<qint64> ownScore,
                          const QList<StatKey> &metrics, const Game &game,
                          const QList<PlayerGameStats> &lines) {
    openGameDetail(context, opponentName, opponentScore, ownScore, metrics, game, lines, false);
}

QCoro::Task<std::optional<MetricsConfigResult>>
showReportMetricsConfigDialog(QWidget *context, QList<StatKey> available, QList<StatKey> selected,
                              bool showEvolutionChart, bool showRadarChart, bool showRadarOption) {
    // Sorted by StatKey order, so the rows always come in the same order whatever order the caller
    // used; the builder captures the list after sorting.
    std::sort(available.begin(), available.end());
    auto builder = [=](AppModal<MetricsConfigResult> modal) -> QWidget * {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("MetricsConfigDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Configurar métricas")));
        // The selection starts as the caller's list, which may hold keys the list does not offer;
        // the row handlers, refreshApply and the Apply handler all share this one copy.
        auto working = std::make_shared<QList<StatKey>>(selected);
        auto *content = new QWidget();
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(new AppText(
            available.isEmpty()
                ? QStringLiteral("Escolha quais gráficos aparecem no relatório.")
                : QStringLiteral(
                      "Selecione as métricas para exibir no gráfico, resumo e destaques."),
            AppTextRole::bodySmall));
        col->addSpacing(12);
        auto *evo = new SwitchRow(glyph::showChart, QStringLiteral("Gráfico de evolução"),
                                  QStringLiteral("Evolução por jogo"), showEvolutionChart);
        col->addWidget(evo);
        SwitchRow *radar = nullptr;
        if (showRadarOption) {
            radar = new SwitchRow(glyph::radar, QStringLiteral("Gráfico radar"),
                                  QStringLiteral("Perfil do atleta"), showRadarChart);
            col->addWidget(radar);
        }
        col->addSpacing(10);
        col->addWidget(new AppDivider());
        col->addSpacing(10);
        if (available.isEmpty()) {
            auto *note = new AppText(
                QStringLiteral(
                    "Nenhuma métrica para escolher ainda: os jogos deste período não têm "
                    "estatística registrada. Faça o scout de um jogo para liberar a lista."),
                AppTextRole::bodySmall, AppColor::textMuted);
            col->addWidget(note);
        }
        auto *apply = new AppButton(QString(), AppButtonVariant::filled);
        // The count covers only keys that are offered: selected {pts, ast, stl} with stl not
        // offered reads "Aplicar (2)". The enabled check looks at the whole working list, keys not
        // offered included.
        const auto refreshApply = [apply, working, available] {
            if (available.isEmpty()) {
                apply->setText(QStringLiteral("Aplicar"));
            } else {
                qsizetype n = 0;
                for (StatKey k : *working)
                    if (available.contains(k)) ++n;
                apply->setText(QStringLiteral("Aplicar (") + QString::number(n) + QLatin1Char(')'));
            }
            apply->setEnabled(!working->isEmpty());
            apply->updateGeometry();
        };
        for (StatKey key : available) {
            const StatDefinition &def = statsGlossary(key);
            // Falls back to the key's own name when the glossary has no name for it.
            auto *row = new MetricToggleRow(def.name.isEmpty() ? statKeyName(key) : def.name,
                                            def.code, working->contains(key));
            QObject::connect(row, &QAbstractButton::clicked, row,
                             [row, key, working, refreshApply] {
                                 // A deselected key is dropped with every duplicate, and a newly
                                 // picked key goes to the end, so the result keeps the earlier
                                 // order and then the order of clicks.
                                 if (working->contains(key))
                                     working->removeAll(key);
                                 else
                                     working->append(key);
                                 row->setSelected(working->contains(key));
                                 refreshApply();
                             });
            col->addWidget(row);
            col->addSpacing(4);
        }
        auto *scroll = new FadingScrollArea(content);
        // As wide as its rows ask, 480 at most, and never wider than the window's dialog:
        // narrower than 360 only in a narrow window, while it is open.
        followWindowWidth(
            scroll, context,
            [](double windowWidth) {
                return std::min(360, static_cast<int>(appModalBodyWidth(windowWidth)));
            },
            [scroll](int) { scroll->setMaximumWidth(480); });
        dialog->setContent(scroll, QMargins(22, 0, 22, 20), false);
        auto *cancel = new AppButton(QStringLiteral("Cancelar"), AppButtonVariant::text);
        // Cancel dismisses the modal with no result, unlike Apply, which closes it with one.
        QObject::connect(cancel, &QAbstractButton::clicked, cancel, [modal] { modal.dismiss(); });
        QObject::connect(apply, &QAbstractButton::clicked, apply,
                         [modal, working, evo, radar, showRadarChart] {
                             // Guards the click even though the button is disabled on an empty
                             // list, so an empty selection is never returned.
                             if (working->isEmpty()) return;
                             // When the radar option is hidden, the incoming radar setting is
                             // handed back unchanged.
                             modal.close(MetricsConfigResult{
                                 *working, evo->isOn(), radar ? radar->isOn() : showRadarChart});
                         });
        dialog->addAction(cancel);
        dialog->addAction(apply);
        // Called once before the dialog shows, so Apply has its label and enabled state from the
        // start.
        refreshApply();
        return dialog;
    };
    auto task = showAppModal<MetricsConfigResult>(context, builder);
    std::optional<MetricsConfigResult> result = co_await task;
    co_return result;
}

} // namespace tessaly
