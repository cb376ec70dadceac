/*
 * Shows a modal grid of teams to pick one from, with a search field, a switch between all teams
 * and favourites, and a star on each tile that marks a favourite. showTeamPickerDialog copies the
 * teams, logo paths and favourite ids out of the app state into an Input and builds a
 * TeamPickerBody inside the dialog. Choosing a tile closes the modal with the team id, and the
 * close button dismisses it. The body keeps its own copy of the favourites in step with the
 * notifier it forwards toggles to. Each search edit, tab change or favourite toggle goes through
 * rebuild, which recreates all tiles and lays them out by teamPickerGrid.
 */
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/kit/app_text_fit.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/image_decode_cache.h"
#include "presentation/kit/local_file_image_io.h"
#include "presentation/kit/logic/team_picker_rules.h"
#include "presentation/kit/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tessaly {
namespace {

// Side of the square crest in logical pixels, also the size logos are decoded for.
constexpr double kCrest = 48;
constexpr int kSearchHeight = 44;
// Width the body assumes before it has one; plus 44 for the 22-pixel content margins on each side,
// it is also the modal body width.
constexpr int kBodyWidth = 516;

// The round star of a tile.
class StarButton final : public AppTappable {
public:
    explicit StarButton(QWidget *parent) : AppTappable(parent) {
        // TeamPickerTile::resizeEvent repeats this 32 when it pins the star to the tile's
        // top-right corner.
        setFixedSize(32, 32);
        setObjectName(QStringLiteral("teamFavorite"));
    }
    bool favorite = false;

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        QPainterPath shape;
        shape.addEllipse(box);
        ink()->paint(p, shape, t.text);
        // A favourite's star is drawn in the warning colour, any other in the muted text colour.
        paintGlyph(p, box, glyph::star, 17, favorite ? t.warn : t.textMuted);
    }
};

} // namespace

// ---- AppChoiceChip ----

AppChoiceChip::AppChoiceChip(const QString &label, bool selected, std::function<void()> onTap,
                             QWidget *parent)
    : AppTappable(parent), m_selected(selected) {
    setText(label);
    setAccessibleName(label);
    setCheckable(false);
    setOnTap(std::move(onTap));
    // A button will not go below its hint; a chip shrinks with its row and cuts its label.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AppChoiceChip::setSelected(bool selected) {
    // Unchanged selection returns early and skips a repaint.
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

namespace {
constexpr int kChipPadH = 14;
} // namespace

QSize AppChoiceChip::sizeHint() const {
    const QFontMetricsF fm(appSansFont(13, 600));
    // Full label width at 13 px weight 600 plus 14 px padding each side; the 34 px height matches
    // what TeamPickerBody::sizeHint budgets for the tab row.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 2 * kChipPadH, 34);
}

QSize AppChoiceChip::minimumSizeHint() const {
    // Room for a few letters around the cut: a long name shrinks with its row.
    const QFontMetricsF fm(appSansFont(13, 600));
    const int few = int(std::ceil(fm.horizontalAdvance(QStringLiteral("MMM…MMM")))) + 2 * kChipPadH;
    // Taking the min keeps a short label from asking for more than its own hint, so only long
    // names get the cut-down minimum.
    return QSize(std::min(sizeHint().width(), few), 34);
}

void AppChoiceChip::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    const double r = box.height() / 2;
    fillRoundedRect(p, box, r, m_selected ? t.accentSoft : t.subtleFill);
    if (isEnabled()) paintInk(p, box, r, t.text);
    // The outline turns to the accent when selected or focused, and it thickens to the focus width
    // only while focused.
    strokeRoundedRect(p, box, r, m_selected || showsFocus() ? t.accent : t.border,
                      showsFocus() ? appMetrics::focusBorderWidth : 1.0);
    p.setPen(m_selected ? t.accentText : t.textMuted);
    // The label is fitted inside the padding, and the widget's own fit mode decides where letters
    // are cut.
    paintFittedText(p, this, QRectF(rect()).adjusted(kChipPadH, 0, -kChipPadH, 0), text(),
                    appSansFont(13, 600), Qt::AlignCenter, textFitModeOf(this));
}

namespace detail {

// ---- TeamPickerTile ----

TeamPickerTile::TeamPickerTile(Team team, QImage logo, bool current, bool favorite, bool forReport,
                               std::function<void()> onTap, std::function<void()> onToggleFavorite,
                               QWidget *parent)
    : AppTappable(parent), m_team(std::move(team)), m_logo(std::move(logo)), m_current(current),
      m_favorite(favorite), m_forReport(forReport) {
    setObjectName(QStringLiteral("teamTile"));
    setAccessibleName(m_team.name);
    setOnTap(std::move(onTap));
    auto *star = new StarButton(this);
    star->favorite = favorite;
    // The tooltip text is also the star's accessible name, and setFavorite sets the same two
    // tooltips.
    star->setToolTip(favorite ? QStringLiteral("Remover dos favoritos")
                              : QStringLiteral("Marcar como favorito"));
    star->setAccessibleName(star->toolTip());
    star->setOnTap(std::move(onToggleFavorite));
    m_star = star;
}

void TeamPickerTile::setFavorite(bool favorite) {
    m_favorite = favorite;
    // The cast holds because the constructor always makes m_star a StarButton.
    auto *star = static_cast<StarButton *>(m_star);
    star->favorite = favorite;
    star->setToolTip(favorite ? QStringLiteral("Remover dos favoritos")
                              : QStringLiteral("Marcar como favorito"));
    star->update();
}

void TeamPickerTile::resizeEvent(QResizeEvent *) { m_star->move(width() - 32 - 1, 1); }

void TeamPickerTile::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    const double r = 14;
    // The soft accent fill marks the current team only in report mode, but the accent outline, 1.5
    // px wide, marks it in both modes.
    fillRoundedRect(p, box, r, m_current && m_forReport ? t.accentSoft : t.subtleFill);
    paintInk(p, box, r, t.text);
    strokeRoundedRect(p, box, r, m_current || showsFocus() ? t.accent : t.border,
                      m_current ? 1.5 : 1.0);

    // The crest is centred horizontally, 14 px below the tile's top.
    const QRectF crest((width() - kCrest) / 2, 14, kCrest, kCrest);
    const QPainterPath crestShape = roundedPath(crest, 14);
    // save and restore bound the crest clip, so the name drawn below is not clipped to the crest.
    p.save();
    p.setClipPath(crestShape);
    if (m_forReport) {
        p.fillRect(crest, accentGradient(crest));
    } else {
        p.fillRect(crest, t.accentSoft);
    }
    if (!m_logo.isNull()) {
        // The logo covers the crest and the clip crops the overflow; a 200 by 100 logo in the 48
        // px crest becomes 96 by 48, centred, with 24 px cut off each side.
        const QSizeF s = QSizeF(m_logo.size()).scaled(crest.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(crest.center().x() - s.width() / 2, crest.center().y() - s.height() / 2,
                           s.width(), s.height()),
                    m_logo);
    } else {
        // Without a logo the team's monogram fills the crest, white on the report gradient or
        // accent text on the soft fill.
        p.setFont(appFont(currentAppTheme().text(AppTextRole::titleLarge).withSize(20)));
        p.setPen(m_forReport ? QColor(Qt::white) : t.accentText);
        p.drawText(crest, Qt::AlignCenter, teamMonogram(m_team.name));
    }
    p.restore();

    // The name on at most two centred lines; a longer one loses letters in the middle of the
    // second line, since clubs that share their first words differ at the end.
    p.setFont(appSansFont(12, 700));
    const QFont f = p.font();
    const QFontMetricsF fm(f);
    // The line height is 15.6 px, 1.3 times the 12 px font.
    const double lineH = 12 * 1.3;
    // The name gets 8 px of margin on each side of the tile.
    const double textW = width() - 16;
    const QString name = m_team.name.toUpper();
    const FittedLines fitted = fitLines(name, f, textW, 2, TextFitMode::middle);
    p.setPen(t.text);
    double y = crest.bottom() + 8;
    double widest = 0;
    for (const QString &l : fitted.lines) {
        p.drawText(QRectF(8, y, textW, lineH),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, l);
        widest = std::max(widest, fm.horizontalAdvance(l));
        y += lineH;
    }
    // Reports the full name, the shown text (lines joined by a space when cut) and the area the
    // lines took, with the widest line's advance.
    noteFittedText(this, name, fitted.cut ? fitted.lines.join(QLatin1Char(' ')) : name,
                   QRectF(8, crest.bottom() + 8, textW, y - crest.bottom() - 8), widest);
}

// ---- TeamPickerBody ----

TeamPickerBody::TeamPickerBody(Input input, std::function<void(qint64)> onChoose,
                               std::function<void(qint64)> onToggleFavorite, QWidget *parent)
    : QWidget(parent), m_input(std::move(input)), m_onChoose(std::move(onChoose)),
      m_onToggleFavorite(std::move(onToggleFavorite)) {
    setObjectName(QStringLiteral("teamPickerBody"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    m_search = new QLineEdit();
    m_search->setObjectName(QStringLiteral("teamSearch"));
    m_search->setPlaceholderText(QStringLiteral("Buscar time…"));
    m_search->setFixedHeight(kSearchHeight);
    m_search->setMaxLength(60);
    // The right text margin keeps typed text out from under the clear cross.
    m_search->setTextMargins(0, 0, 30, 0);
    addLeadingIcon(m_search, glyph::search);
    // The little round cross inside the search field.
    m_clear = new RoundCloseButton(22, false, m_search);
    m_clear->setToolTip(QStringLiteral("Limpar"));
    m_clear->setAccessibleName(QStringLiteral("Limpar busca"));
    m_clear->setObjectName(QStringLiteral("teamSearchClear"));
    m_clear->hide();
    // Each keystroke stores the query, shows the cross only for non-empty text and rebuilds the
    // tiles.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        m_clear->setVisible(!text.isEmpty());
        rebuild();
    });
    // Clearing fires textChanged, which hides the cross and rebuilds with an empty query.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_search->clear(); });
    l->addWidget(m_search);

    l->addSpacing(10);
    auto *tabs = new QHBoxLayout();
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(6);
    // Both tabs only set the flag and rebuild; rebuild sets the selection on both chips so that
    // exactly one shows as selected.
    m_allTab = new AppChoiceChip(QStringLiteral("Times"), true, [this] {
        m_onlyFavorites = false;
        rebuild();
    });
    m_allTab->setObjectName(QStringLiteral("tabTeams"));
    m_favoritesTab = new AppChoiceChip(QStringLiteral("Favoritos"), false, [this] {
        m_onlyFavorites = true;
        rebuild();
    });
    m_favoritesTab->setObjectName(QStringLiteral("tabFavorites"));
    tabs->addWidget(m_allTab);
    tabs->addWidget(m_favoritesTab);
    tabs->addStretch(1);
    l->addLayout(tabs);
    l->addSpacing(12);

    m_grid = new QWidget();
    m_grid->setObjectName(QStringLiteral("teamGrid"));
    m_scroll = new QScrollArea();
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid is not resized by the scroll area; layoutGrid sets its size from the tiles.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_grid);
    // The grid follows the width actually left beside the scroll bar.
    m_scroll->viewport()->installEventFilter(this);
    m_grid->setAutoFillBackground(false);
    l->addWidget(m_scroll, 1);

    const AppTextStyle emptyStyle =
        currentAppTheme().text(AppTextRole::bodyMedium).withSize(13).withLineHeight(1.6);
    m_empty = new AppText(QString(), emptyStyle, AppColor::textMuted);
    m_empty->setObjectName(QStringLiteral("teamPickerEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 26, 0, 26);
    m_empty->hide();
    l->addWidget(m_empty);

    // Logos are decoded once, here, into m_logoCache keyed by team id, so each rebuild reuses them
    // without reading files.
    for (auto it = m_input.logos.cbegin(); it != m_input.logos.cend(); ++it) {
        if (!localFileExists(it.value())) continue;
        // Pictures come from the cache shared with the rest of the window when they were
        // decoded before; a missing or unreadable file leaves the monogram.
        const QImage logo =
            decodeImageFile(it.value(), imageCacheExtentForLogicalSize(this, kCrest));
        // Null images are not stored, so value(id) yields a null image and the tile draws the
        // monogram.
        if (!logo.isNull()) m_logoCache.insert(it.key(), logo);
    }
    rebuild();
}

QSize TeamPickerBody::sizeHint() const {
    const int w = width() > 0 ? width() : kBodyWidth;
    // Fixed space above the list: 44 search + 10 + 34 tabs + 12 = 100 px.
    const int top = kSearchHeight + 10 + 34 + 12;
    int list = 0;
    if (m_tiles.isEmpty()) {
        // The 52 is the empty message's 26 px top and bottom margins.
        list = m_empty->heightForWidth(w) + 52;
    } else {
        // The same 8 px narrower width that layoutGrid falls back on before the viewport has a
        // width.
        const TeamPickerGrid g = teamPickerGrid(w - 8);
        // Ceiling division: 7 tiles in 3 columns make 3 rows.
        const int rows = int((m_tiles.size() + g.columns - 1) / g.columns);
        list = int(std::ceil(rows * g.tileHeight + (rows - 1) * kTeamPickerGap));
    }
    // The height is capped at maxHeight; beyond that the scroll area scrolls.
    return QSize(w, std::min(int(m_input.maxHeight), top + list));
}

void TeamPickerBody::rebuild() {
    m_allTab->setSelected(!m_onlyFavorites);
    m_favoritesTab->setSelected(m_onlyFavorites);
    // Old tiles are deleted outright, which is why a star tap must not rebuild while its own tile
    // is still handling the tap.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    const QList<Team> visible =
        teamPickerVisibleTeams(m_input.teams, m_input.favorites, m_query, m_onlyFavorites);
    for (const Team &team : visible) {
        const qint64 id = team.id;
        TeamPickerTile *tile = nullptr;
        tile = new TeamPickerTile(
            team, m_logoCache.value(id), m_input.initialTeamId == id,
            m_input.favorites.contains(id), m_input.forReport, [this, id] { m_onChoose(id); },
            [this, id] {
                // The local favourites are flipped first, so the queued rebuild filters and stars
                // with the new state; the notifier is told after.
                if (m_input.favorites.contains(id))
                    m_input.favorites.remove(id);
                else
                    m_input.favorites.insert(id);
                m_onToggleFavorite(id);
                // Redrawn after the tap has ended: the star that was tapped may leave.
                QMetaObject::invokeMethod(
                    this, [this] { rebuild(); }, Qt::QueuedConnection);
            },
            m_grid);
        tile->setProperty("teamId", id);
        m_tiles.append(tile);
        tile->show();
    }
    const bool empty = m_tiles.isEmpty();
    // The empty message depends on the query, and it is cleared whenever tiles exist.
    m_empty->setText(empty ? teamPickerEmptyMessage(m_query) : QString());
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    layoutGrid();
    updateGeometry();
    // The parent is asked to re-measure too, so the dialog can follow the list's new height.
    if (QWidget *p = parentWidget()) p->updateGeometry();
}

void TeamPickerBody::layoutGrid() {
    // The viewport width already excludes a shown scroll bar; before the viewport has a width, the
    // body width minus 8 stands in.
    const int w = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width()
                                                    : std::max(0, width() - 8);
    const TeamPickerGrid g = teamPickerGrid(w);
    int i = 0;
    for (TeamPickerTile *tile : m_tiles) {
        const int col = i % g.columns;
        const int row = i / g.columns;
        // Tiles fill row by row: with 3 columns, tile 4 goes to column 1, row 1, at x = tileWidth
        // + gap.
        tile->setGeometry(col * (g.tileWidth + kTeamPickerGap),
                          int(std::round(row * (g.tileHeight + kTeamPickerGap))), g.tileWidth,
                          int(std::round(g.tileHeight)));
        ++i;
    }
    const int rows = int((m_tiles.size() + g.columns - 1) / g.columns);
    // With no tiles the grid collapses to zero height, avoiding a negative (rows - 1) gap.
    m_grid->resize(
        w, rows == 0 ? 0 : int(std::ceil(rows * g.tileHeight + (rows - 1) * kTeamPickerGap)));
}

bool TeamPickerBody::eventFilter(QObject *watched, QEvent *event) {
    // A viewport resize, such as the scroll bar appearing, changes the usable width, so the grid
    // is laid out again.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void TeamPickerBody::resizeEvent(QResizeEvent *) {
    // The cross sits 11 px from the field's right edge, centred vertically in the 44 px field.
    m_clear->move(m_search->width() - m_clear->width() - 11,
                  (kSearchHeight - m_clear->height()) / 2);
    layoutGrid();
}

} // namespace detail

QCoro::Task<std::optional<qint64>> showTeamPickerDialog(QWidget *context, AppContext &app,
                                                        std::optional<qint64> initialTeamId,
                                                        bool forReport) {
    const AppState state = app.state().state();
    // With no teams there is nothing to pick, so no dialog opens and the result is empty.
    if (state.teams.isEmpty()) co_return std::nullopt;
    detail::TeamPickerBody::Input input;
    input.teams = state.teams;
    for (const auto &entry : state.teamLogos) input.logos.insert(entry.key, entry.value);
    for (qint64 id : state.favoriteTeamIds.values()) input.favorites.insert(id);
    input.initialTeamId = initialTeamId;
    input.forReport = forReport;
    const QWidget *window = context ? context->window() : nullptr;
    // The body may take 62% of the window height, or 496 px when there is no window to measure.
    input.maxHeight = (window ? window->height() : 800) * 0.62;
    AppStateNotifier *notifier = &app.state();
    // The builder holds a raw pointer to the notifier, so the app state must outlive the dialog.
    auto builder = [input, context, forReport, notifier](const AppModal<qint64> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("teamPickerDialog"));
        dialog->setTitle(new AppModalTitle(forReport ? QStringLiteral("Time do relatório")
                                                     : QStringLiteral("Times"),
                                           forReport ? QStringLiteral("Toque para trocar.")
                                                     : QStringLiteral("Toque para selecionar.")));
        auto *body = new detail::TeamPickerBody(
            input, [modal](qint64 id) { modal.close(id); },
            [notifier](qint64 id) { notifier->toggleFavoriteTeam(id); });
        // 516 + 44 = 560, the body width plus the 22 px content margins on each side.
        followModalBodyWidth(body, context, kBodyWidth + 44);
        dialog->setContent(body, QMargins(22, 0, 22, 12), false);
        auto *close = new AppTextButton(QStringLiteral("Fechar"));
        close->setObjectName(QStringLiteral("teamPickerClose"));
        // This button dismisses the modal instead of closing it with a team id.
        QObject::connect(close, &QAbstractButton::clicked, dialog, [modal] { modal.dismiss(); });
        dialog->addAction(close);
        return dialog;
    };
    QCoro::Task<std::optional<qint64>> shown = showAppModal<qint64>(context, builder);
    std::optional<qint64> chosen = co_await shown;
    co_return chosen;
}

} // namespace tessaly
