/*
 * Builds the scout screen's modal dialogs and the painted statistics tables shown in the game
 * summary and in saved-period cards. Every yes/no prompt goes through askYesNo, which wraps
 * showAppModal and turns a dismissal into "no". Finishing a game runs as a chain: a confirmation,
 * a spinner modal that only code can close, the server save, a toast, and then the scoresheet
 * offer, which can lead into the PDF export. The summary dialog can also lead into that same
 * offer. Inside each statistics table, the header and every line share one StatsTableMeasure, so
 * each view works out the same column widths from its own width. SavedPeriodCard keeps the
 * expanded flag; its header only reads it through a pointer, and only setExpanded changes it.
 */
#include "presentation/scout/scout_game_dialogs.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/stat_help_icon.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/scout/logic/period_saving.h"
#include "presentation/scout/logic/sumula_export_data.h"
#include "presentation/scout/sumula_export.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tessaly {
namespace {

// The theme's small body role with a taller line height. The notice boxes and the finish dialog's
// line use it.
AppTextStyle smallBody() {
    return currentAppTheme().text(AppTextRole::bodySmall).withLineHeight(1.45);
}

// Weight 700 in the narrow family. Section titles, saved-period titles and jersey numbers use it.
AppTextStyle boldNarrowStyle(double size) {
    AppTextStyle s = AppTextStyle{}.withSize(size).withWeight(700);
    s.family = AppFontFamily::narrow;
    return s;
}

// A rounded box with an icon and a sentence.
QWidget *noticeBox(char32_t icon, double iconSize, AppColor iconColor, AppColor fill,
                   AppColor border, const NamedText &text, const QString &name) {
    // The card is created without a parent. The caller puts it into a dialog as the dialog's
    // content.
    auto *box = new AppCard();
    box->setObjectName(name);
    box->setFillRole(fill);
    box->setOutlineRole(border);
    box->setRadius(14);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(12);
    l->addWidget(new AppIcon(icon, iconSize, iconColor), 0, Qt::AlignVCenter);
    auto *t = new AppText(text.whole(), smallBody(), AppColor::text);
    // The clubs' names take two lines at most, so the offer's buttons stay in view.
    t->setNamedText(text, 0, 2);
    t->setObjectName(name + QStringLiteral("Text"));
    l->addWidget(t, 1, Qt::AlignVCenter);
    return box;
}

// Resolves to true only when the "yes" button is pressed. Pressing "no", or dismissing the modal
// when dismissible is true, gives an empty optional, and value_or turns that into false. The
// parameters are taken by value so the coroutine frame keeps its own copies while it is suspended
// at the co_await; references could outlive the caller's strings.
QCoro::Task<bool> askYesNo(QWidget *context, QString name, QString title,
                           std::optional<QString> subtitle, QWidget *content, QString noLabel,
                           QString yesLabel, bool dismissible) {
    // If the content widget is destroyed before the builder runs, body reads null and the dialog
    // is shown with only its title and buttons.
    QPointer<QWidget> body(content);
    auto builder = [=](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(name);
        dialog->setTitle(new AppModalTitle(title, subtitle));
        if (body) {
            followModalBodyWidth(body, context);
            dialog->setContent(body);
        }
        auto *no = new AppTextButton(noLabel);
        no->setObjectName(QStringLiteral("answerNo"));
        // Each button closes the modal with its own answer. Because the dialog is the connection's
        // context, the connection ends when the dialog is destroyed.
        QObject::connect(no, &QAbstractButton::clicked, dialog, [modal] { modal.close(false); });
        auto *yes = new AppFilledButton(yesLabel);
        yes->setObjectName(QStringLiteral("answerYes"));
        QObject::connect(yes, &QAbstractButton::clicked, dialog, [modal] { modal.close(true); });
        dialog->addAction(no);
        dialog->addAction(yes);
        return dialog;
    };
    // With dismissible false, the modal can only end through one of the two buttons.
    QCoro::Task<std::optional<bool>> shown = showAppModal<bool>(context, builder, dismissible);
    const std::optional<bool> answer = co_await shown;
    co_return answer.value_or(false);
}

// Shows a toast of the given kind, with the other options left at their defaults.
void toast(QWidget *context, const QString &text, AppToastKind kind) {
    AppToastOptions options;
    options.kind = kind;
    showAppToast(context, text, options);
}

// Any tone other than good or bad paints in the plain text colour.
QColor toneColor(scout::CellTone tone) {
    const AppTokens &t = AppTokensOf::tokens();
    switch (tone) {
    case scout::CellTone::good:
        return t.success;
    case scout::CellTone::bad:
        return t.danger;
    default:
        return t.text;
    }
}

// Measuring and painting both use this font, so the heading widths measured in StatsTableMeasure
// match what the header draws.
QFont statsHeaderFont() { return appSansFont(10, 700, 0.6); }

// What a table's columns need, measured once for all of its lines so that they line up: each
// statistic its heading or its widest figure; the athlete, with the number, the widest of the
// names in their shortest form before a cut ("C. Gonçalves"), which is as far as a name
// gives way before the statistics give up their room.
struct StatsTableMeasure {
    // One minimum width per column, in the same order as the columns.
    QList<double> least;
    // The widest name need over all measured lines; it stays 0 when there are no lines.
    double nameNeed = 0;

    StatsTableMeasure(const QList<StatKey> &columns, const QList<scout::StatsLine> &lines) {
        const QFontMetricsF header(statsHeaderFont());
        const QFontMetricsF cell(appSansFont(13, 700));
        // For each column, the start is the heading's advance. Each line's cell at the same index
        // can then widen it. A line with fewer cells than there are columns adds nothing for the
        // missing ones. Example: a heading 31.2 px wide and a widest figure of 28 px give
        // ceil(31.2) + 4 = 36.
        for (qsizetype i = 0; i < columns.size(); ++i) {
            double widest = header.horizontalAdvance(scout::summaryColumnLabel(columns[i]));
            for (const scout::StatsLine &line : lines)
                if (i < line.cells.size())
                    widest = std::max(widest, cell.horizontalAdvance(line.cells[i].text));
            least.append(std::ceil(widest) + 4);
        }
        const QFontMetricsF name(appSansFont(13, 600));
        for (const scout::StatsLine &line : lines) {
            // The last form from personNameForms is taken as the shortest. An empty list falls
            // back to the full name. The 31 px added on top cover the jersey slot and the gaps,
            // which is one more than the 30 that nameRoom takes back off. Example: a shortest form
            // of 80.3 px needs ceil(80.3) + 31 = 112.
            const QStringList forms = personNameForms(line.name);
            const QString shortest = forms.isEmpty() ? line.name : forms.last();
            nameNeed = std::max(nameNeed, std::ceil(name.horizontalAdvance(shortest)) + 31);
        }
    }
    // The widths in a line `lineWidth` wide, inside its 8 px on each side.
    scout::StatsColumnWidths widthsFor(double lineWidth) const {
        return scout::statsColumnWidths(lineWidth - 16, nameNeed, least);
    }
};

// One painted line of a table (or its header when `line` is none).
class StatsLineView final : public QWidget {
public:
    // Builds the header view when line is empty: it is 26 px high and has one hidden help icon per
    // column, which resizeEvent shows or hides. A line view is 36 px high. Only line views
    // register with the name list, when one is given.
    StatsLineView(QList<StatKey> columns, std::optional<scout::StatsLine> line,
                  std::shared_ptr<const StatsTableMeasure> measure, PersonNameList *names = nullptr)
        : m_columns(std::move(columns)), m_line(std::move(line)), m_measure(std::move(measure)),
          m_names(names) {
        setObjectName(m_line ? QStringLiteral("statsLine") : QStringLiteral("statsHeader"));
        // Example: a line with a substitution label is 50 px high. Its painted box leaves the
        // bottom 4 px empty, as the gap before the next line.
        setFixedHeight(m_line ? 36 + (m_line->substitutionLabel ? 14 : 0) : 26);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (!m_line) {
            for (StatKey k : m_columns) {
                auto *help = new StatHelpIcon(k, 12, this);
                help->hide();
                m_help.append(help);
            }
            return;
        }
        // The list gets a callback instead of a fixed width, because the room depends on this
        // view's width at the moment the list asks.
        if (names) names->add(this, m_line->name, [this] { return nameRoom(); });
        // The cells are painted: a screen reader hears them from the description.
        setAccessibleName(m_line->name);
        QStringList cells;
        for (qsizetype i = 0; i < m_line->cells.size() && i < m_columns.size(); ++i)
            cells.append(scout::summaryColumnLabel(m_columns[i]) + u' ' + m_line->cells[i].text);
        setAccessibleDescription(cells.join(QStringLiteral(", ")));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only lines get the rounded fill. The header paints its text straight onto the
        // background.
        const QRectF box(0, 0, width(), height() - (m_line ? 4 : 0));
        if (m_line) fillRoundedRect(p, box, 11, t.subtleFill);
        // The widths are recomputed from this widget's current width on every paint. Views of the
        // same width that share one measure therefore get identical columns.
        const scout::StatsColumnWidths widths = m_measure->widthsFor(width());
        double x = 8;
        if (!m_line) {
            p.setFont(statsHeaderFont());
            p.setPen(t.textMuted);
            p.drawText(QRectF(x, 0, widths.name, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("ATLETA"));
            // headerLabelRects appends one rect per column, so labels[i] lines up with
            // m_columns[i]. Each rect is widened by half a pixel on each side before the text is
            // fitted into it.
            const QList<QRectF> labels = headerLabelRects();
            for (qsizetype i = 0; i < m_columns.size(); ++i)
                paintFittedText(p, this, labels[i].adjusted(-0.5, 0, 0.5, 0),
                                scout::summaryColumnLabel(m_columns[i]), statsHeaderFont(),
                                Qt::AlignCenter);
            return;
        }
        // Text sits 9 px from the top in an 18-px line. The jersey gets a 26-px slot at x = 8, and
        // the name starts 28 px after that, which leaves a 2-px gap. When there is no jersey, the
        // slot stays empty and the name still starts after it. Opponent jerseys use the warn
        // colour; own jerseys use the accent text colour.
        const double top = 9;
        const double lineH = 18;
        p.setFont(appFont(boldNarrowStyle(13)));
        p.setPen(m_line->isOpponent ? t.warn : t.accentText);
        if (m_line->jersey)
            p.drawText(QRectF(x, top, 26, lineH), Qt::AlignCenter,
                       QString::number(*m_line->jersey));
        const QFont nameFont = appSansFont(13, 600);
        p.setFont(nameFont);
        p.setPen(t.text);
        const double nameTextW = nameRoom();
        paintPersonName(p, this, QRectF(x + 28, top, nameTextW, lineH), m_line->name, nameFont,
                        Qt::AlignLeft | Qt::AlignVCenter, m_names);
        // The substitution label goes in a 14-px row under the name, as wide as the name. It is
        // not passed the name list, so only the name itself takes part in it.
        if (m_line->substitutionLabel) {
            QFont f = appSansFont(11, 400);
            f.setItalic(true);
            p.setFont(f);
            p.setPen(t.accentText);
            paintPersonName(p, this, QRectF(x + 28, top + lineH, nameTextW, 14),
                            *m_line->substitutionLabel, f, Qt::AlignLeft | Qt::AlignVCenter);
        }
        // The cells start after the name column. The loop stops at the shorter of the cells and
        // the computed widths, so any extra cells are not drawn. Each cell brings its own weight
        // and tone.
        x += widths.name;
        for (qsizetype i = 0; i < m_line->cells.size() && i < widths.columns.size(); ++i) {
            const scout::StatsCell &cell = m_line->cells[i];
            p.setFont(appSansFont(13, cell.weight));
            p.setPen(toneColor(cell.tone));
            p.drawText(QRectF(x, top, widths.columns[i], lineH), Qt::AlignCenter, cell.text);
            x += widths.columns[i];
        }
    }

    // Only the header has help icons, so for a line view m_help is empty and this loop does
    // nothing. The 46-px threshold is the same one headerLabelRects uses, so an icon shows exactly
    // when its label was given room for it. value(i) yields 0 for a missing width, which hides the
    // icon. Example: in the 26-px header an icon goes at y = (26 − 12) / 2 = 7.
    void resizeEvent(QResizeEvent *) override {
        // The help icon follows its column's label, in columns wide enough for both.
        const QList<QRectF> labels = headerLabelRects();
        const scout::StatsColumnWidths widths = m_measure->widthsFor(width());
        for (qsizetype i = 0; i < m_help.size(); ++i) {
            const bool fits = widths.columns.value(i) >= 46;
            m_help[i]->setVisible(fits);
            if (fits)
                m_help[i]->setGeometry(int(labels[i].right() + kHelpGap),
                                       int((height() - kHelpSize) / 2), kHelpSize, kHelpSize);
        }
    }

private:
    static constexpr int kHelpSize = 12;
    static constexpr int kHelpGap = 2;
    // Where each column's heading is drawn: centred with its help icon when that fits.
    QList<QRectF> headerLabelRects() const {
        QList<QRectF> out;
        const scout::StatsColumnWidths widths = m_measure->widthsFor(width());
        const QFontMetricsF fm(statsHeaderFont());
        double x = 8 + widths.name;
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const StatKey k = m_columns[i];
            const double colW = widths.columns.value(i);
            if (colW >= 46) {
                const double labelW = std::min(fm.horizontalAdvance(scout::summaryColumnLabel(k)),
                                               colW - kHelpSize - kHelpGap);
                const double start = x + (colW - labelW - kHelpGap - kHelpSize) / 2;
                out.append(QRectF(start, 0, labelW, height()));
            } else {
                out.append(QRectF(x, 0, colW, height()));
            }
            x += colW;
        }
        return out;
    }

    // The name's width: the name column less the number's 26-px slot and the gaps.
    double nameRoom() const { return std::max(0.0, m_measure->widthsFor(width()).name - 30); }

    QList<StatKey> m_columns;
    // Empty for the header view.
    std::optional<scout::StatsLine> m_line;
    // Shared by the header and every line of one table, so they all measure alike.
    std::shared_ptr<const StatsTableMeasure> m_measure;
    // Filled only in the header view, one icon per column, in column order.
    QList<StatHelpIcon *> m_help;
    // A QPointer, so it reads null once the list has been destroyed.
    QPointer<PersonNameList> m_names;
};

// A 1-px rule across a dialog, in the theme's border colour (the themes have no separate
// divider colour).
class DividerLine final : public QWidget {
public:
    // Fixed at 1 px high; it stretches across the width of its layout.
    DividerLine() {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppTokensOf::tokens().border);
    }
};

// A rounded frame for a summary section or a saved-period card.
class CardShell final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        // Paints the same frame as SavedPeriodCard::paintEvent: radius 16, container fill and a
        // border stroke.
        auto [t, p, box] = WidgetPainter(this, 0.5);
        fillRoundedRect(p, box, 16, t.surfaceContainer);
        strokeRoundedRect(p, box, 16, t.border);
    }
};

// One summary section: a header row with the title and the point total, and under it an unlabelled
// table. Companions are the other side's lines. They are measured but not shown, so both sections'
// tables get the same column minimums and line up. The shell has no top margin because the header
// row carries its own.
QWidget *sectionWidget(const scout::StatsSection &section, const QList<StatKey> &columns,
                       const QList<scout::StatsLine> &companions) {
    auto *shell = new CardShell();
    shell->setObjectName(section.isOpponent ? QStringLiteral("opponentSection")
                                            : QStringLiteral("ownSection"));
    auto *l = new QVBoxLayout(shell);
    l->setContentsMargins(0, 0, 0, 10);
    l->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(14, 12, 14, 12);
    header->setSpacing(8);
    auto *title = new AppText(section.title.whole(), boldNarrowStyle(17));
    // One line, on which the club loses its middle and "· Jogo inteiro" stays: two clubs
    // sharing a long start keep the ends that tell their sections apart.
    title->setMaxLines(1);
    setTextFitMode(title, TextFitMode::middle);
    title->setNamedText(section.title, 1);
    header->addWidget(title, 1, Qt::AlignVCenter);
    // The opponent's total uses the warn colour; ours uses the success colour.
    auto *total =
        new AppText(QString::number(section.total), AppTextStyle{}.withSize(13).withWeight(700),
                    section.isOpponent ? AppColor::warn : AppColor::success);
    total->setObjectName(QStringLiteral("sectionTotal"));
    total->setWordWrap(false);
    header->addWidget(total, 0, Qt::AlignVCenter);
    l->addLayout(header);
    auto *table =
        new scout::StatsTableView(columns, section.lines, std::nullopt, AppColor::text, companions);
    auto *inner = new QHBoxLayout();
    inner->setContentsMargins(10, 0, 10, 0);
    inner->addWidget(table);
    l->addLayout(inner);
    return shell;
}

// A tappable menu row with an icon, a bold one-line title and a muted subtitle that can wrap. A
// disabled row shows a lock icon in muted colour and is drawn at half opacity.
class MenuItem final : public AppTappable {
public:
    MenuItem(char32_t icon, const QString &title, const QString &subtitle, bool enabled) {
        setEnabled(enabled);
        setAccessibleName(title);
        setText(title);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(14, 13, 14, 13);
        l->setSpacing(12);
        l->addWidget(new AppIcon(enabled ? icon : glyph::lock, 21,
                                 enabled ? AppColor::accentText : AppColor::textMuted),
                     0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *t = new AppText(title, AppTextStyle{}.withSize(14).withWeight(700), AppColor::text);
        t->setWordWrap(false);
        texts->addWidget(t);
        auto *s = new AppText(subtitle, AppTextStyle{}.withSize(12), AppColor::textMuted);
        s->setObjectName(QStringLiteral("menuSubtitle"));
        texts->addWidget(s);
        l->addLayout(texts, 1);
        // A locked entry fades as a whole, its texts included.
        if (!enabled) {
            auto *fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.5);
            setGraphicsEffect(fade);
        }
    }
    // A line that wraps makes the entry taller. A column lays a fixed-height entry out at its
    // hint's height, so the hint is the height of the width the entry has once laid out.
    QSize sizeHint() const override {
        // Before the first resize (WA_Resized not set), the entry gives the layout's natural hint.
        // After that, it gives the height its layout needs at its current width.
        const QSize natural = layout()->sizeHint();
        if (!testAttribute(Qt::WA_Resized)) return natural;
        return QSize(natural.width(), layout()->totalHeightForWidth(width()));
    }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // Only a change of width changes the height the entry needs. A change of height alone leaves
    // the hint as it was, so the layout is not asked again.
    void resizeEvent(QResizeEvent *event) override {
        if (event->oldSize().width() != width()) updateGeometry();
        AppTappable::resizeEvent(event);
    }
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        fillRoundedRect(p, box, 14, t.subtleFill);
        // The ink is painted only for enabled entries. When focused, the entry gets a 1.5-px
        // accent stroke; otherwise a 1-px border stroke.
        if (isEnabled()) paintInk(p, box, 14, t.text);
        strokeRoundedRect(p, box, 14, showsFocus() ? t.accent : t.border, showsFocus() ? 1.5 : 1.0);
    }
};

} // namespace

// Dismissible, so closing the dialog counts as cancelling. The result is true only when "Salvar e
// avançar" is pressed. The notice is built first and handed to askYesNo as the dialog's content.
QCoro::Task<bool> showSavePeriodDialog(QWidget *context, qint64 period, qint64 played,
                                       qint64 ourPoints, qint64 opponentPoints) {
    QWidget *notice = noticeBox(
        glyph::timer, 20, AppColor::accentText, AppColor::subtleFill, AppColor::border,
        scout::saveDialogNotice(played, ourPoints, opponentPoints), QStringLiteral("saveNotice"));
    QCoro::Task<bool> asked = askYesNo(
        context, QStringLiteral("savePeriodDialog"), scout::saveDialogTitle(period),
        QStringLiteral("O período fica travado e o app avança para o próximo. Você ainda pode "
                       "consultar tudo depois."),
        notice, QStringLiteral("Cancelar"), QStringLiteral("Salvar e avançar"), true);
    const bool yes = co_await asked;
    co_return yes;
}

// Not dismissible, so the user has to pick one of the two buttons. "Não" gives false.
QCoro::Task<bool> showTimeUpDialog(QWidget *context, qint64 period) {
    auto *text = new AppText(scout::timeUpText(period),
                             currentAppTheme().text(AppTextRole::bodyMedium).withLineHeight(1.5),
                             AppColor::textMuted);
    text->setObjectName(QStringLiteral("timeUpText"));
    QCoro::Task<bool> asked =
        askYesNo(context, QStringLiteral("timeUpDialog"), QStringLiteral("Tempo do quarto"),
                 std::nullopt, text, QStringLiteral("Não"), scout::timeUpConfirm(period), false);
    const bool yes = co_await asked;
    co_return yes;
}

// Returns true only when the user confirms, the server save reports success, and the context
// widget still exists after each await. self is checked after every suspension because context can
// be destroyed while this coroutine waits.
QCoro::Task<bool> finishScoutedGame(QWidget *context, AppContext &app, qint64 gameId,
                                    qint64 ourTotal, qint64 opponentTotal, int savedPeriods,
                                    std::function<void()> onFinished) {
    QPointer<QWidget> self(context);
    auto *line = new AppText(scout::finishConfirmLine(ourTotal, opponentTotal, savedPeriods),
                             smallBody(), AppColor::textMuted);
    line->setObjectName(QStringLiteral("finishLine"));
    QCoro::Task<bool> asked = askYesNo(
        context, QStringLiteral("finishDialog"), QStringLiteral("Finalizar o jogo?"),
        QStringLiteral("As estatísticas vão para o servidor e o jogo entra nos relatórios."), line,
        QStringLiteral("Cancelar"), QStringLiteral("Finalizar jogo"), true);
    const bool yes = co_await asked;
    if (!yes || !self) co_return false;

    // The spinner's route is recorded when its builder runs, so closeSpinner can dismiss it. If
    // the builder never ran, progress stays null and closeSpinner does nothing.
    QPointer<AppModalRoute> progress;
    auto progressBuilder = [&progress](const AppModal<bool> &modal) -> QWidget * {
        progress = modal.route();
        auto *box = new AppAlertDialog();
        box->setObjectName(QStringLiteral("finishProgress"));
        auto *ring = new QWidget();
        auto *row = new QHBoxLayout(ring);
        row->setContentsMargins(20, 20, 20, 0);
        row->addWidget(new AppProgressRing(36), 0, Qt::AlignCenter);
        box->setContent(ring, QMargins(22, 0, 22, 20), false);
        return box;
    };
    // Shown without waiting for it. It is not dismissible, so it stays until closeSpinner
    // dismisses it. The text labels the task for fireAndForget.
    fireAndForget(showAppModal<bool>(context, progressBuilder, false),
                  QStringLiteral("espera ao finalizar o jogo"));
    // progress is cleared before dismiss, so a second call does nothing.
    auto closeSpinner = [&progress] {
        if (AppModalRoute *route = progress.data()) {
            progress.clear();
            route->dismiss();
        }
    };

    FinishResult result;
    // A std::exception from the save closes the spinner first. Then, if the context still exists,
    // the game id and the message are logged, and a toast says the game is still stored on the
    // device. The result is false.
    try {
        QCoro::Task<FinishResult> finishing = app.state().saveCurrentGameToServer();
        result = co_await finishing;
    } catch (const std::exception &error) {
        closeSpinner();
        if (!self) co_return false;
        qDebug().noquote() << QStringLiteral("Falha ao finalizar o jogo %1: %2")
                                  .arg(gameId)
                                  .arg(QString::fromUtf8(error.what()));
        toast(context,
              QStringLiteral("Não deu para enviar o jogo agora. Ele continua guardado "
                             "neste aparelho — tente finalizar de novo."),
              AppToastKind::bad);
        co_return false;
    }
    // After a normal return, the spinner closes before the toast. The toast shows the result's own
    // message, as good or bad.
    closeSpinner();
    if (!self) co_return false;
    toast(context, result.message, result.success ? AppToastKind::good : AppToastKind::bad);
    if (!result.success) co_return false;
    // onFinished runs only after a successful save, and before the timer state is reset and the
    // offer is shown.
    if (onFinished) onFinished();
    app.state().setScoutTimerState(0);
    QCoro::Task<> offer = showSumulaOffer(context, app, gameId);
    // Awaited, so true comes back only after the offer, and any export it starts, has ended.
    co_await offer;
    co_return true;
}

// When no export data can be built for the game, it returns without showing anything. The queued
// check is made only for a finished game. Both clubs' names are upper-cased for the notice. Only
// the export button leads on; any other way of closing the offer ends it, and the export's outcome
// is not used.
QCoro::Task<> showSumulaOffer(QWidget *context, AppContext &app, qint64 gameId) {
    QPointer<QWidget> self(context);
    const AppState &state = app.state().state();
    std::optional<SumulaExportData> data = buildSumulaExportData(state, gameId);
    if (!data) co_return;
    const bool finished = data->game.isFinished();
    const scout::SumulaOfferText text =
        scout::sumulaOfferText(finished, finished && scout::isGameQueued(state, gameId));
    const NamedText notice =
        scout::sumulaOfferNotice(data->team.name.toUpper(), data->game.opponent.toUpper());
    auto builder = [=](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("sumulaOffer"));
        dialog->setTitle(new AppModalTitle(text.title, text.subtitle));
        QWidget *box = noticeBox(glyph::checkCircle, 26, AppColor::success, AppColor::successSoft,
                                 AppColor::success, notice, QStringLiteral("sumulaNotice"));
        followModalBodyWidth(box, context);
        dialog->setContent(box);
        auto *later = new AppTextButton(QStringLiteral("Agora não"));
        later->setObjectName(QStringLiteral("sumulaLater"));
        QObject::connect(later, &QAbstractButton::clicked, dialog, [modal] { modal.close(false); });
        auto *go = new AppFilledButton(QStringLiteral("Exportar súmula"));
        go->setObjectName(QStringLiteral("sumulaExport"));
        go->setLeadingGlyph(glyph::pictureAsPdf, 18);
        QObject::connect(go, &QAbstractButton::clicked, dialog, [modal] { modal.close(true); });
        dialog->addAction(later);
        dialog->addAction(go);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showAppModal<bool>(context, builder);
    const std::optional<bool> wanted = co_await shown;
    // wanted != true covers both "Agora não" and an empty result.
    if (wanted != true || !self) co_return;
    QCoro::Task<ExportOutcome> exporting = exportSumulaPdf(context, app, *data);
    co_await exporting;
}

// Resolves to the chosen action, or to an empty optional when the menu is closed without a choice.
QCoro::Task<std::optional<ScoutMenuAction>> showScoutMenu(QWidget *context, ScoutMenuState s) {
    // An open period comes first; otherwise a finished game; otherwise the current period has
    // already been saved.
    const QString saveSubtitle = s.periodOpen ? QStringLiteral("Fecha o período e soma no placar")
                                 : s.finished
                                     ? QStringLiteral("Jogo encerrado: nada mais é salvo")
                                     : QStringLiteral("Período já salvo: nada mais é salvo");
    const bool startersOpen = !s.lineupLocked && !s.finished;
    auto builder = [=](const AppModal<ScoutMenuAction> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("scoutMenu"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Ações do scout")));
        auto *body = new QWidget();
        followModalBodyWidth(body, context, 420);
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        // add is called only while the builder runs, so capturing the layout by reference holds.
        // The click handler copies modal and action, so it stays valid after the builder returns.
        // The item is the connection's context.
        auto add = [&](const char *name, char32_t icon, const QString &title, const QString &sub,
                       bool enabled, ScoutMenuAction action) {
            auto *item = new MenuItem(icon, title, sub, enabled);
            item->setObjectName(QString::fromLatin1(name));
            QObject::connect(item, &QAbstractButton::clicked, item,
                             [modal, action] { modal.close(action); });
            l->addWidget(item);
        };
        // Only the save and starters entries can be disabled. The other three are always enabled.
        add("menuSavePeriod", glyph::save,
            QStringLiteral("Salvar ") + scout::periodHeading(s.period), saveSubtitle, s.periodOpen,
            ScoutMenuAction::savePeriod);
        add("menuSummary", glyph::barChart, QStringLiteral("Relatório do jogo"),
            QStringLiteral("Placar por período e números por atleta"), true,
            ScoutMenuAction::summary);
        add("menuStarters", glyph::swapHoriz, QStringLiteral("Trocar quinteto"),
            startersOpen ? QStringLiteral("Quem está em quadra agora")
                         : QStringLiteral("Só antes do primeiro lance · use a substituição"),
            startersOpen, ScoutMenuAction::changeStarters);
        add("menuStats", glyph::tune, QStringLiteral("Estatísticas do jogo"),
            QStringLiteral("Escolher o que aparece na marcação"), true,
            ScoutMenuAction::chooseStats);
        add("menuSumula", glyph::pictureAsPdf, QStringLiteral("Exportar súmula"),
            QStringLiteral("PDF com placar por período"), true, ScoutMenuAction::exportSumula);
        dialog->setContent(body, QMargins(22, 0, 22, 20));
        return dialog;
    };
    QCoro::Task<std::optional<ScoutMenuAction>> shown =
        showAppModal<ScoutMenuAction>(context, builder);
    std::optional<ScoutMenuAction> chosen = co_await shown;
    co_return chosen;
}

// Returns without a dialog when no summary model can be built. The dialog's height comes from the
// app window, then from the context's top-level window, and falls back to 800 when neither exists.
QCoro::Task<> showGameSummary(QWidget *context, AppContext &app, qint64 gameId,
                              QList<StatKey> quarterStats) {
    QPointer<QWidget> self(context);
    const std::optional<scout::GameSummaryModel> model =
        scout::buildGameSummary(app.state().state(), gameId, quarterStats);
    if (!model) co_return;
    const QWidget *host = AppWindow::of(context);
    if (!host && context) host = context->window();
    const int windowHeight = host ? host->height() : 800;
    // Example: a 700-px window gives 595, and the scroll area then gets at most 445. A 1200-px
    // window is capped at 800, which gives 650. The scroll area never goes below 120.
    const int maxHeight = int(std::min(0.85 * windowHeight, 800.0));
    auto builder = [=](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("gameSummary"));
        dialog->setTitle(new AppModalTitle(model->title, model->subtitle),
                         QMargins(22, 20, 22, 12));
        auto *body = new QWidget();
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(12, 12, 12, 12);
        l->setSpacing(12);
        // Each section's table measures its own lines plus the other side's, so the two tables
        // line up. Without an opponent, ours is measured alone.
        const QList<scout::StatsLine> theirs =
            model->opponent ? model->opponent->lines : QList<scout::StatsLine>();
        l->addWidget(sectionWidget(model->ours, model->columns, theirs));
        if (model->opponent)
            l->addWidget(sectionWidget(*model->opponent, model->columns, model->ours.lines));
        auto *scroll = new AppScrollArea(body);
        // Title and actions take about 150 px of the dialog's height.
        scroll->setMaximumHeight(std::max(120, maxHeight - 150));
        // 24 px from the window's edges, at most 440 wide, while it is open; in a window under
        // 600 px as wide as the other dialogs there (92 % of it), for the athletes' names.
        auto *frame = new QWidget();
        // Example: a 400-px window gives max(352, 368) = 368. A 1000-px window gives 952, capped
        // at 440. A 200-px window gives 184, raised to the 200 floor.
        followWindowWidth(frame, context, [](double windowWidth) {
            return std::max(
                200, std::min(440, std::max(int(windowWidth) - 48, int(0.92 * windowWidth))));
        });
        auto *fl = new QVBoxLayout(frame);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->setSpacing(0);
        fl->addWidget(new DividerLine());
        fl->addWidget(scroll);
        fl->addWidget(new DividerLine());
        dialog->setContent(frame, QMargins(0, 0, 0, 0), false);
        dialog->setActionsInsets(QMargins(16, 8, 16, 12));
        // The export button appears only for a finished game. It closes the dialog with true,
        // which then leads into showSumulaOffer.
        if (model->finished) {
            auto *exportButton = new AppFilledButton(QStringLiteral("Exportar súmula"));
            exportButton->setObjectName(QStringLiteral("summarySumula"));
            exportButton->setLeadingGlyph(glyph::pictureAsPdf, 18);
            QObject::connect(exportButton, &QAbstractButton::clicked, dialog,
                             [modal] { modal.close(true); });
            dialog->addAction(exportButton);
        }
        auto *close = new AppTextButton(QStringLiteral("Fechar"));
        close->setObjectName(QStringLiteral("summaryClose"));
        QObject::connect(close, &QAbstractButton::clicked, dialog, [modal] { modal.close(false); });
        dialog->addAction(close);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showAppModal<bool>(context, builder);
    const std::optional<bool> wantsScoresheet = co_await shown;
    // The offer starts only after the summary has closed, and only while the context still exists.
    if (wantsScoresheet != true || !self) co_return;
    QCoro::Task<> offer = showSumulaOffer(context, app, gameId);
    co_await offer;
}

namespace scout {

// An optional upper-cased label on top, then the header, then one view per line. The header and
// the lines share one measure taken over the lines plus the companions, which are measured but not
// shown. All the lines register with one PersonNameList parented to the table; the header does
// not.
StatsTableView::StatsTableView(const QList<StatKey> &columns, const QList<StatsLine> &lines,
                               std::optional<QString> label, AppColor labelColor,
                               const QList<StatsLine> &companions, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("statsTable"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (label) {
        auto *t = new AppText(label->toUpper(),
                              AppTextStyle{}.withSize(10).withWeight(700).withLetterSpacing(0.7),
                              labelColor);
        t->setObjectName(QStringLiteral("teamLabel"));
        t->setWordWrap(false);
        // Clubs of one league share their start: the end is what tells them apart.
        setTextFitMode(t, TextFitMode::middle);
        t->setContentsMargins(8, 2, 8, 6);
        l->addWidget(t);
    }
    // Every view holds the measure through its shared_ptr, so the measure lives as long as the
    // last of them.
    const auto measure = std::make_shared<const StatsTableMeasure>(columns, lines + companions);
    l->addWidget(new StatsLineView(columns, std::nullopt, measure));
    auto *names = new PersonNameList(this);
    for (const StatsLine &line : lines)
        l->addWidget(new StatsLineView(columns, line, measure, names));
}

// The header toggles the body. When wide is set and the opponent is enabled, the two tables sit
// side by side; otherwise they are stacked. Our table is labelled with the team name only when the
// opponent's table is shown too. The body starts hidden.
SavedPeriodCard::SavedPeriodCard(SavedPeriodCardModel model, bool wide, QWidget *parent)
    : QWidget(parent), m_model(std::move(model)) {
    setObjectName(QStringLiteral("savedPeriodCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    // Reads the card's m_expanded through the pointer and never writes it. sync updates the
    // chevron to match the flag.
    class Header final : public AppTappable {
    public:
        Header(const SavedPeriodCardModel &m, bool *expanded) : m_expanded(expanded) {
            setObjectName(QStringLiteral("savedPeriodHeader"));
            setAccessibleName(m.title);
            auto *row = new QHBoxLayout(this);
            row->setContentsMargins(14, 12, 14, 12);
            row->setSpacing(9);
            row->addWidget(new AppIcon(glyph::lock, 19, AppColor::success), 0, Qt::AlignVCenter);
            auto *title = new AppText(m.title, boldNarrowStyle(17));
            title->setWordWrap(false);
            row->addWidget(title, 1, Qt::AlignVCenter);
            auto *score =
                new AppText(QString::number(m.ourPoints) + QStringLiteral(" × ") +
                                QString::number(m.opponentPoints),
                            AppTextStyle{}.withSize(13).withWeight(700), AppColor::success);
            score->setObjectName(QStringLiteral("savedPeriodScore"));
            score->setWordWrap(false);
            row->addWidget(score, 0, Qt::AlignVCenter);
            m_chevron = new AppIcon(glyph::expandMore, 20, AppColor::textMuted);
            row->addWidget(m_chevron, 0, Qt::AlignVCenter);
        }
        void sync() { m_chevron->setGlyph(*m_expanded ? glyph::expandLess : glyph::expandMore); }
        QSize sizeHint() const override { return layout()->sizeHint(); }

    protected:
        // Paints only the ink. The card's frame is painted by SavedPeriodCard::paintEvent behind
        // it.
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            paintInk(p, QRectF(rect()), 16, AppTokensOf::tokens().text);
        }

    private:
        bool *m_expanded;
        AppIcon *m_chevron;
    };
    auto *header = new Header(m_model, &m_expanded);
    m_header = header;
    l->addWidget(header);

    m_body = new QWidget();
    m_body->setObjectName(QStringLiteral("savedPeriodBody"));
    QBoxLayout *tables = wide && m_model.opponentEnabled
                             ? static_cast<QBoxLayout *>(new QHBoxLayout(m_body))
                             : static_cast<QBoxLayout *>(new QVBoxLayout(m_body));
    tables->setContentsMargins(10, 0, 10, 10);
    tables->setSpacing(wide ? 12 : 10);
    tables->addWidget(new StatsTableView(m_model.columns, m_model.ours,
                                         m_model.opponentEnabled
                                             ? std::optional<QString>(m_model.teamName)
                                             : std::nullopt,
                                         AppColor::accentText, m_model.theirs),
                      1, Qt::AlignTop);
    if (m_model.opponentEnabled)
        tables->addWidget(new StatsTableView(m_model.columns, m_model.theirs, m_model.opponentName,
                                             AppColor::warn, m_model.ours),
                          1, Qt::AlignTop);
    m_body->hide();
    l->addWidget(m_body);
    // Lets setExpanded update the chevron without naming the local Header type.
    m_syncHeader = [header] { header->sync(); };
    connect(header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

// Returns early when nothing changes, so expandedChanged fires only on a real change. The flag is
// set before sync runs, because sync reads it through the header's pointer. The signal comes last,
// once the body and the chevron already match.
void SavedPeriodCard::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_syncHeader();
    emit expandedChanged(expanded);
}

// The same frame as CardShell: radius 16, container fill and a border stroke.
void SavedPeriodCard::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    fillRoundedRect(p, box, 16, t.surfaceContainer);
    strokeRoundedRect(p, box, 16, t.border);
}

} // namespace scout
} // namespace tessaly
