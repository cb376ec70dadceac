/*
 * Builds the dialog in which the player stats and per-quarter summary stats of a game are switched
 * on and off, and saves that choice as stat preferences. GameStatsBody holds the working
 * GameStatsChoice. Every tap, select-all or clear edits it, keeps the quarter list in line with
 * the player list, then rebuild throws away all tiles and makes new ones from the choice.
 * StatToggleTile paints a checkbox, a label wrapped to two lines, an optional reason and a code,
 * and computes its height from the same wrapping. Save applies stat dependencies, stores the
 * preferences and closes the modal with the choice.
 */
#include "presentation/kit/game_stats_dialog.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/logic/recorded_stats.h"
#include "presentation/kit/wrap_layout.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tessaly {
namespace {

// Paddings, checkbox size and gap shared by heightForWidth and paintEvent, so the measured height
// matches the drawing.
constexpr int kTilePadH = 12;
constexpr int kTilePadV = 10;
constexpr int kTileBox = 19;
constexpr int kTileGap = 10;

QFont tileLabelFont() { return appSansFont(13, 600); }
QFont tileReasonFont() { return appSansFont(11, 400); }
QFont tileCodeFont() { return appSansFont(11, 800); }

double tileCodeWidth(const QString &code) {
    // Rounded up, so the code's width is always whole and the same in both measuring and painting.
    return std::ceil(QFontMetricsF(tileCodeFont()).horizontalAdvance(code));
}

// The text column's lines: the label on at most two, then the reason.
struct TileText {
    QStringList label;
    QStringList reason;
};

// Greedy wrapping. When the rest fits, it becomes the last line. Otherwise the cut shrinks by one
// character until the prefix fits, then moves back to the last space so words stay whole where
// they can. A maxLines of 0 means no limit.
QStringList wrappedTileLines(const QString &text, const QFont &font, double width, int maxLines) {
    const QFontMetricsF fm(font);
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty() && (maxLines == 0 || lines.size() < maxLines)) {
        if (fm.horizontalAdvance(rest) <= width) {
            lines.append(rest);
            rest.clear();
            break;
        }
        int cut = rest.size();
        while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > width) --cut;
        // Searching cut + 1 characters lets a space right after the fitting prefix serve as the
        // break.
        const int space = rest.left(cut + 1).lastIndexOf(QLatin1Char(' '));
        if (space > 0) cut = space;
        lines.append(rest.left(cut).trimmed());
        rest = rest.mid(cut).trimmed();
    }
    // Text beyond maxLines is joined onto the last line and elided, so a label too long for two
    // lines ends in an ellipsis on the second.
    if (!rest.isEmpty() && !lines.isEmpty())
        lines.last() = fm.elidedText(lines.last() + QLatin1Char(' ') + rest, Qt::ElideRight, width);
    return lines;
}

TileText tileText(StatKey key, const std::optional<QString> &reason, double textWidth) {
    TileText t;
    // The label takes at most two lines; the reason may take as many as it needs.
    t.label = wrappedTileLines(statTileName(key), tileLabelFont(), textWidth, 2);
    if (reason) t.reason = wrappedTileLines(*reason, tileReasonFont(), textWidth, 0);
    return t;
}

// The section's small accent-coloured text actions.
class CompactTextButton final : public AppTappable {
public:
    explicit CompactTextButton(const QString &label) {
        setText(label);
        setAccessibleName(label);
    }
    QSize sizeHint() const override {
        // As wide as the bold label plus 8 on each side, and a fixed 30 tall.
        return QSize(
            int(std::ceil(QFontMetricsF(appSansFont(12, 700)).horizontalAdvance(text()))) + 16, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        paintInk(p, box, 8, t.accentText);
        if (showsFocus()) strokeRoundedRect(p, box, 8, t.accent, 1.5);
        p.setFont(appSansFont(12, 700));
        p.setPen(t.accentText);
        p.drawText(box, Qt::AlignCenter, text());
    }
};

QWidget *statsSectionHeader(char32_t icon, const QString &title, std::function<void()> onSelectAll,
                            std::function<void()> onClear, const QString &name) {
    // The heading, and its two actions beside it or, in a narrow window, under it.
    auto *row = new QWidget();
    row->setObjectName(name);
    QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wraps.setHeightForWidth(true);
    // Height-for-width lets parent layouts give the row more height when WrapLayout moves the
    // actions under the heading.
    row->setSizePolicy(wraps);
    auto *runs = new WrapLayout(row, 8, 4);
    auto *heading = new QWidget();
    auto *h = new QHBoxLayout(heading);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new AppIcon(icon, 16, AppColor::textMuted), 0, Qt::AlignVCenter);
    auto *text = new AppText(title.toUpper(),
                             AppTextStyle{}.withSize(12).withWeight(800).withLetterSpacing(1.2),
                             AppColor::textMuted);
    text->setWordWrap(false);
    h->addWidget(text, 1, Qt::AlignVCenter);
    runs->addWidget(heading);
    auto *actions = new QWidget();
    auto *a = new QHBoxLayout(actions);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(8);
    auto *all = new CompactTextButton(QStringLiteral("Marcar tudo"));
    all->setObjectName(QStringLiteral("selectAll"));
    all->setOnTap(std::move(onSelectAll));
    auto *clear = new CompactTextButton(QStringLiteral("Limpar"));
    clear->setObjectName(QStringLiteral("clear"));
    clear->setOnTap(std::move(onClear));
    a->addWidget(all, 0, Qt::AlignVCenter);
    a->addWidget(clear, 0, Qt::AlignVCenter);
    runs->addWidget(actions);
    return row;
}

} // namespace

// ---- StatToggleTile ----

StatToggleTile::StatToggleTile(StatKey key, bool selected, bool enabled,
                               std::optional<QString> disabledReason, std::function<void()> onTap,
                               QWidget *parent)
    : AppTappable(parent), m_key(key), m_selected(selected), m_reason(std::move(disabledReason)) {
    // Each tile gets an object name built from its key, so it can be found by key.
    setObjectName(QStringLiteral("statTile_") + statKeyName(key));
    setEnabled(enabled);
    setCheckable(true);
    setChecked(selected);
    // Checked state is driven by the working set alone, not by the button's own toggle.
    connect(this, &QAbstractButton::toggled, this, [this] {
        // The blocker stops setChecked from emitting toggled again, which would call this handler
        // recursively.
        QSignalBlocker block(this);
        setChecked(m_selected);
    });
    QString accessible = statTileName(key) + QStringLiteral(", ") + statTileCode(key);
    if (m_reason) accessible += QStringLiteral(". ") + *m_reason;
    setAccessibleName(accessible);
    setOnTap(std::move(onTap));
    // Tiles expand sideways to fill the column they are placed in.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize StatToggleTile::sizeHint() const { return QSize(180, heightForWidth(180)); }
QSize StatToggleTile::minimumSizeHint() const { return QSize(120, 44); }

int StatToggleTile::heightForWidth(int width) const {
    // The text width leaves out both paddings, the box, two gaps and the code, and is never under
    // 40. Example: width 180 with a code 20 wide gives 180 − 24 − 19 − 20 − 20 = 97.
    const double textW = std::max(40.0, width - 2 * kTilePadH - kTileBox - 2 * kTileGap -
                                            tileCodeWidth(statTileCode(m_key)));
    const TileText t = tileText(m_key, m_reason, textW);
    const double h = 2 * kTilePadV + t.label.size() * 17.0 + t.reason.size() * 14.0;
    // 17 per label line and 14 per reason line, plus 20 of padding, at least 44. One label line
    // gives 37, raised to 44; two label lines and one reason line give 68.
    return std::max(44, int(std::ceil(h)));
}

void StatToggleTile::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    // Disabled tiles are drawn faded and get no tap ink.
    if (!isEnabled()) p.setOpacity(0.55);
    const double r = 12;
    fillRoundedRect(p, box, r, m_selected ? t.accentSoft : t.subtleFill);
    if (isEnabled()) paintInk(p, box, r, t.text);
    // The border turns accent when selected or focused, and is thicker only for focus.
    strokeRoundedRect(p, box, r, m_selected || showsFocus() ? t.accent : t.border,
                      showsFocus() ? appMetrics::focusBorderWidth : 1.0);

    paintGlyph(p, QRectF(kTilePadH, (height() - kTileBox) / 2.0, kTileBox, kTileBox),
               m_selected ? glyph::checkBox : glyph::checkBoxBlank, kTileBox,
               m_selected ? t.accent : t.textMuted);

    const QString code = statTileCode(m_key);
    const double cw = tileCodeWidth(code);
    p.setFont(tileCodeFont());
    p.setPen(t.textMuted);
    p.drawText(QRectF(width() - kTilePadH - cw, 0, cw, height()), Qt::AlignRight | Qt::AlignVCenter,
               code);

    const double textX = kTilePadH + kTileBox + kTileGap;
    // The same text width as in heightForWidth, so the painted lines are exactly the ones that
    // were measured.
    const double textW = std::max(40.0, width() - textX - kTileGap - kTilePadH - cw);
    const TileText text = tileText(m_key, m_reason, textW);
    const double total = text.label.size() * 17.0 + text.reason.size() * 14.0;
    // The text block is centred vertically in whatever height the layout gave the tile.
    double y = (height() - total) / 2;
    p.setFont(tileLabelFont());
    p.setPen(t.text);
    for (const QString &l : text.label) {
        p.drawText(QRectF(textX, y, textW, 17), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += 17;
    }
    p.setFont(tileReasonFont());
    // The reason, shown only on disabled quarter tiles, is drawn in the danger colour.
    p.setPen(t.danger);
    for (const QString &l : text.reason) {
        p.drawText(QRectF(textX, y, textW, 14), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += 14;
    }
}

// ---- GameStatsBody ----

GameStatsBody::GameStatsBody(GameStatsChoice start, int columns, QWidget *parent)
    : QWidget(parent), m_choice(std::move(start)), m_columns(columns) {
    setObjectName(QStringLiteral("gameStatsBody"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(statsSectionHeader(
        glyph::person, QStringLiteral("Por atleta"), [this] { selectAllPlayer(); },
        [this] { clearPlayer(); }, QStringLiteral("playerSection")));
    m_playerBox = new QVBoxLayout();
    m_playerBox->setContentsMargins(0, 0, 0, 0);
    l->addLayout(m_playerBox);
    l->addSpacing(4);
    l->addWidget(new AppDivider());
    l->addSpacing(4);
    l->addWidget(statsSectionHeader(
        glyph::timer, QStringLiteral("Resumo por quarto"), [this] { selectAllQuarter(); },
        [this] { clearQuarter(); }, QStringLiteral("quarterSection")));
    m_quarterBox = new QVBoxLayout();
    m_quarterBox->setContentsMargins(0, 0, 0, 0);
    l->addLayout(m_quarterBox);
    // Builds the first set of tiles, using the column count given at construction.
    rebuild();
}

StatToggleTile *GameStatsBody::tileFor(StatKey key, bool quarter) const {
    // Returns null when the key has no tile in that section.
    for (StatToggleTile *t : quarter ? m_quarterTiles : m_playerTiles)
        if (t->key() == key) return t;
    return nullptr;
}

void GameStatsBody::setColumns(int columns) {
    // Returns without rebuilding when the count is unchanged, since the window-width callback may
    // call it often.
    if (columns == m_columns) return;
    m_columns = columns;
    rebuild();
}

void GameStatsBody::selectAllPlayer() {
    for (StatKey k : playerStatChoices())
        if (!m_choice.player.contains(k)) m_choice.player.append(k);
    syncQuarterWithPlayer(m_choice.player, m_choice.quarter);
    rebuild();
}

void GameStatsBody::clearPlayer() {
    m_choice.player.clear();
    syncQuarterWithPlayer(m_choice.player, m_choice.quarter);
    rebuild();
}

void GameStatsBody::selectAllQuarter() {
    // Selects only the quarter stats that the current player choice allows.
    for (StatKey k : quarterStatChoices())
        if (isQuarterStatAllowed(k, m_choice.player) && !m_choice.quarter.contains(k))
            m_choice.quarter.append(k);
    rebuild();
}

void GameStatsBody::clearQuarter() {
    // removeAll also drops duplicates, leaving the quarter list empty of every quarter choice.
    for (StatKey k : quarterStatChoices()) m_choice.quarter.removeAll(k);
    rebuild();
}

void GameStatsBody::rebuild() {
    // Taps arrive from the tiles being replaced: they go once the tap has ended.
    for (StatToggleTile *t : m_playerTiles + m_quarterTiles) {
        // Hiding takes the old tiles off screen at once, even though their deletion waits.
        t->hide();
        t->deleteLater();
    }
    m_playerTiles.clear();
    m_quarterTiles.clear();
    // Takes apart the nesting that place builds, box → row → column → tile items. Deleting these
    // items frees only the layout items; the tiles themselves go through deleteLater above.
    auto clearBox = [](QVBoxLayout *box) {
        while (QLayoutItem *item = box->takeAt(0)) {
            if (QLayout *inner = item->layout()) {
                while (QLayoutItem *i = inner->takeAt(0)) {
                    if (QLayout *col = i->layout()) {
                        while (QLayoutItem *c = col->takeAt(0)) delete c;
                    }
                    delete i;
                }
            }
            delete item;
        }
    };
    clearBox(m_playerBox);
    clearBox(m_quarterBox);

    auto place = [this](QVBoxLayout *box, const QList<StatToggleTile *> &tiles) {
        auto *row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // splitInColumns gives each column's tile indices; the columns have equal stretch, and the
        // trailing stretch keeps the tiles at the top of shorter columns.
        for (const QList<int> &indices : splitInColumns(int(tiles.size()), m_columns)) {
            auto *col = new QVBoxLayout();
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(6);
            for (int i : indices) col->addWidget(tiles[i]);
            col->addStretch(1);
            row->addLayout(col, 1);
        }
        box->addLayout(row);
    };

    for (StatKey key : playerStatChoices()) {
        auto *tile =
            new StatToggleTile(key, m_choice.player.contains(key), true, std::nullopt, [this, key] {
                if (m_choice.player.contains(key))
                    m_choice.player.removeAll(key);
                else
                    m_choice.player.append(key);
                syncQuarterWithPlayer(m_choice.player, m_choice.quarter);
                rebuild();
            });
        m_playerTiles.append(tile);
    }
    for (StatKey key : quarterStatChoices()) {
        // Disallowed quarter tiles are disabled, shown unchecked with their reason, and get no tap
        // handler.
        const bool allowed = isQuarterStatAllowed(key, m_choice.player);
        std::function<void()> onTap;
        if (allowed)
            onTap = [this, key] {
                if (m_choice.quarter.contains(key))
                    m_choice.quarter.removeAll(key);
                else
                    m_choice.quarter.append(key);
                rebuild();
            };
        auto *tile = new StatToggleTile(
            key, allowed && m_choice.quarter.contains(key), allowed,
            allowed ? std::nullopt : std::optional<QString>(quarterDisabledReason(key)), onTap);
        m_quarterTiles.append(tile);
    }
    place(m_playerBox, m_playerTiles);
    place(m_quarterBox, m_quarterTiles);
}

QCoro::Task<std::optional<GameStatsChoice>> showGameStatsDialog(QWidget *context, AppContext &app,
                                                                QList<StatKey> player,
                                                                QList<StatKey> quarter) {
    AppStateNotifier *notifier = &app.state();
    // The notifier is held by pointer so that the Save handler can store the preferences when it
    // runs later.
    auto builder = [player, quarter, context, notifier](const AppModal<GameStatsChoice> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("gameStatsDialog"));
        dialog->setTitle(new AppModalTitle(
            QStringLiteral("Estatísticas do jogo"),
            QStringLiteral(
                "Desmarque o que você não usa — some da tela de marcação e dos resumos.")));
        auto *body = new GameStatsBody(GameStatsChoice{player, quarter}, 1);
        // The body and its columns follow the window's width while the dialog is open.
        followWindowWidth(
            body, context,
            [](double windowWidth) {
                // The body is the window width minus 124, kept within 0 to 496: 800 gives 496 and
                // 500 gives 376.
                return int(std::max(0.0, std::min(496.0, windowWidth - 124)));
            },
            [body, context](int) {
                const QWidget *window = context ? context->window() : nullptr;
                // The columns follow the window's width, falling back to 1280 when there is no
                // window.
                body->setColumns(statDialogColumns(window ? window->width() : 1280));
            });
        dialog->setContent(body);
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setObjectName(QStringLiteral("statsCancel"));
        QObject::connect(cancel, &QAbstractButton::clicked, dialog, [modal] { modal.dismiss(); });
        auto *save = new AppFilledButton(QStringLiteral("Salvar"));
        save->setObjectName(QStringLiteral("statsSave"));
        QObject::connect(save, &QAbstractButton::clicked, dialog, [modal, body, notifier] {
            GameStatsChoice choice = body->choice();
            // Dependencies between stats are applied only on save, to the copy that is both stored
            // and returned.
            applyStatDependencies(choice.player, choice.quarter);
            // Preferences are stored as key names, not as StatKey values.
            notifier->setStatPreferences(statKeyNames(choice.player), statKeyNames(choice.quarter));
            modal.close(choice);
        });
        dialog->addAction(cancel);
        dialog->addAction(save);
        return dialog;
    };
    QCoro::Task<std::optional<GameStatsChoice>> shown =
        showAppModal<GameStatsChoice>(context, builder);
    // Empty when the dialog is cancelled or dismissed, otherwise the saved choice.
    std::optional<GameStatsChoice> chosen = co_await shown;
    co_return chosen;
}

} // namespace tessaly
