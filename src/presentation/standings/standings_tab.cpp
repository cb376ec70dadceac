/*
 * Builds the standings screen: a header band with the competition picker, period filter and PDF
 * export, above a content area. The content area is a loading, error, no-competition or empty
 * panel, or the team table with its notes and the leaders panel. StandingsTab::render runs on
 * every app-state change: it picks the competition, asks m_cache for the standings, and keeps the
 * previous StandingsData object unless the standings were recomputed. renderHeader and showContent
 * each compare a small inputs record with the last one, rebuild their widgets only when it
 * differs, and delete the old ones later. StandingsTable feeds a StandingsGrid through callbacks
 * that read its sorted rows, and taps go back to the tab to open a team report or a campaign
 * dialog.
 */
#include "presentation/standings/standings_tab.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/action_button.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/date_range_picker.h"
#include "presentation/kit/filter_chips.h"
#include "presentation/kit/image_decode_cache.h"
#include "presentation/kit/local_file_image_io.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/kit/wrap_layout.h"
#include "presentation/standings/standings_leaders.h"
#include "presentation/standings/standings_pdf.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessaly {
namespace {

// The widest the header content and the cards get; on wider windows the extra width becomes
// margins on both sides through maxWidth.
constexpr int kStandingsMaxWidth = 1320;

// Centres its child and caps its width.
QWidget *maxWidth(QWidget *child, int sidePadding = 16) {
    // The stretches have factor 0 and the child 1, so the child takes the width up to
    // kStandingsMaxWidth. Only the excess goes to the two stretches, which centres the child.
    auto *host = new QWidget();
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->addStretch(0);
    child->setMaximumWidth(kStandingsMaxWidth);
    row->addWidget(child, 1);
    row->addStretch(0);
    return host;
}

// Builds a font through appFont from size, weight and tabular figures, leaving the style's other
// fields at their defaults.
QFont pixelFont(double size, int weight, bool tabular = false) {
    AppTextStyle style;
    style.size = size;
    style.weight = weight;
    style.tabularFigures = tabular;
    return appFont(style);
}

void drawFitted(QPainter &p, const QRectF &box, const QString &text, QFont font,
                const QColor &color, Qt::Alignment align) {
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    // Uses the same shrink as standings::drawFittedText: the size scales by box width over text
    // width, with a floor of 5 px, or 4 pt for point-sized fonts. Unlike that function, nothing is
    // reported to noteFittedText.
    if (w > box.width() && w > 0 && font.pixelSize() > 0)
        font.setPixelSize(std::max(5, int(font.pixelSize() * box.width() / w)));
    else if (w > box.width() && w > 0 && font.pointSizeF() > 0)
        font.setPointSizeF(std::max(4.0, font.pointSizeF() * box.width() / w));
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, align | Qt::TextSingleLine | Qt::TextDontClip, text);
}

// The logos of the table, decoded at the crest's size; the least recently used leaves
// first once 32 are kept.
std::optional<QPixmap> crestPixmap(const QString &path, int extent) {
    // A hit moves its entry to the back, so the front is the least recently used and is the first
    // removed past 32 entries. Entries are keyed by path only, so later calls get the pixmap
    // decoded at the first call's extent.
    static QList<std::pair<QString, QPixmap>> cache;
    for (qsizetype i = 0; i < cache.size(); ++i) {
        if (cache[i].first != path) continue;
        auto entry = cache.takeAt(i);
        cache.append(entry);
        return entry.second;
    }
    const std::optional<LocalFileImageProvider> provider = localFileImageProvider(path);
    // When there is no provider, or the image fails to decode, this returns nullopt and caches
    // nothing, so the next paint tries again.
    if (!provider) return std::nullopt;
    const QImage image = provider->image(extent);
    if (image.isNull()) return std::nullopt;
    cache.append({path, QPixmap::fromImage(image)});
    while (cache.size() > 32) cache.removeFirst();
    return cache.last().second;
}

void paintCrest(QPainter &p, const QRectF &box, const QString &name, const QString &logoPath,
                bool highlighted, int extent) {
    const AppTokens &t = AppTokensOf::tokens();
    // save/restore bracket the clip path, so later painting in the cell is not clipped to the 9 px
    // rounded crest.
    p.save();
    QPainterPath shape;
    shape.addRoundedRect(box, 9, 9);
    p.setClipPath(shape, Qt::IntersectClip);
    if (highlighted) {
        p.fillPath(shape, accentGradient(box));
    } else {
        p.fillPath(shape, t.subtleFill);
    }
    std::optional<QPixmap> logo;
    if (!logoPath.isEmpty()) logo = crestPixmap(logoPath, extent);
    if (logo) {
        QSizeF size = logo->size();
        // The logo is scaled to fit the box with its aspect ratio kept, then centred. For example,
        // a 200×100 logo in a 28×28 box draws at 28×14, 7 px from the top.
        size.scale(box.size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRectF(box.center().x() - size.width() / 2,
                            box.center().y() - size.height() / 2, size.width(), size.height()),
                     *logo, QRectF(logo->rect()));
    } else {
        // Without a logo the crest shows the first letter of the trimmed name, upper-cased, or "?"
        // for a blank name. The letter is white on the accent gradient and muted otherwise.
        const QString trimmed = name.trimmed();
        const QString initial = trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
        drawFitted(p, box.adjusted(3, 3, -3, -3), initial, pixelFont(13, 800),
                   highlighted ? QColor(Qt::white) : t.textMuted, Qt::AlignCenter);
    }
    p.restore();
}

// The filter header's band: the bar colour across the view, so it reads over the backdrop.
class StandingsHeaderBand final : public QWidget {
public:
    // The 1 px bottom margin leaves room for the border line that paintEvent draws along the
    // bottom edge.
    explicit StandingsHeaderBand(QWidget *content) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 1);
        l->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.fillRect(rect(), t.card2);
        p.fillRect(QRectF(0, height() - 1, width(), 1), t.border);
    }
    // The backdrop's picture goes below the band: what it shows at its top (the light
    // themes' scoreboard) would otherwise peek out in a dark strip under it.
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        // When no backdrop is found, nothing is set.
        if (ScreenBackground *backdrop = ScreenBackground::of(this)) backdrop->setTopBand(this);
    }
};

// The competition list: one line per competition, cut with an ellipsis, and a check mark on
// the one shown.
class CompetitionItemDelegate final : public QStyledItemDelegate {
public:
    // The combo is both the parent and the source of currentIndex, which decides the checked row.
    CompetitionItemDelegate(QComboBox *combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const AppTokens &t = AppTokensOf::tokens();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            p->fillRect(option.rect, t.subtleFill);
        const bool current = index.row() == m_combo->currentIndex();
        const QRectF box = QRectF(option.rect).adjusted(12, 0, -12, 0);
        // The current row gives up 26 px on the right for the 20 px check mark and its gap.
        const QRectF text = box.adjusted(0, 0, current ? -26 : 0, 0);
        const QFont font = pixelFont(14, current ? 700 : 500);
        p->setPen(t.text);
        // paintFittedText takes a non-const widget, so option.widget is cast.
        paintFittedText(*p, const_cast<QWidget *>(option.widget), text, index.data().toString(),
                        font, Qt::AlignLeft | Qt::AlignVCenter);
        if (current)
            paintGlyph(*p, QRectF(box.right() - 20, box.center().y() - 10, 20, 20), glyph::check,
                       20, t.accentText);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // Rows are a fixed 40 px tall and 40 px wider than the default, leaving room for the 12 px
        // side padding and the check mark.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 40, 40);
    }

private:
    QComboBox *m_combo;
};

// Builds a centred message inside a transparent scroll area. Stretches of 1 above and 2 below set
// the box above the middle, and the 1/100/1 row stretches let it take nearly all the width up to
// maxWidth. The spinner and icon are optional, an empty message is skipped, and extras are centred
// beneath.
QWidget *panel(std::optional<char32_t> icon, AppColor iconColor, bool spinner, const QString &title,
               const QString &message, QList<QWidget *> extras, int maxWidth) {
    auto *scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QWidget();
    auto *outerColumn = new QVBoxLayout(outer);
    outerColumn->addStretch(1);
    auto *box = new QWidget();
    box->setMaximumWidth(maxWidth);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    if (spinner) column->addWidget(new AppProgressRing(36), 0, Qt::AlignHCenter);
    if (icon) column->addWidget(new AppIcon(*icon, 44, iconColor), 0, Qt::AlignHCenter);
    auto *titleText = new AppText(title, AppTextRole::titleMedium);
    titleText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(titleText);
    if (!message.isEmpty()) {
        auto *text = new AppText(message, AppTextRole::bodyMedium, AppColor::textMuted);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(text);
    }
    for (QWidget *w : extras) column->addWidget(w, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(box, 100);
    row->addStretch(1);
    outerColumn->addLayout(row);
    outerColumn->addStretch(2);
    scroll->setWidget(outer);
    // setWidget fills the content's background, which would hide the screen's backdrop.
    outer->setAutoFillBackground(false);
    return scroll;
}

// The leaderboard icon on its tile beside the title.
class StandingsHeaderTile final : public QWidget {
public:
    StandingsHeaderTile() { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(p, QRectF(rect()), 12, t.accentSoft);
        paintGlyph(p, QRectF(rect()), glyph::leaderboard, 22, t.accentText);
    }
};

// Said when no finished game names a competition, so "Sem campeonato" is the only choice.
QWidget *noCompetitionNote() {
    // Using warnSoft for both fill and outline makes the note a tinted box with no contrasting
    // border.
    auto *note = new AppCard();
    note->setObjectName(QStringLiteral("noCompetitionNote"));
    note->setFillRole(AppColor::warnSoft);
    note->setOutlineRole(AppColor::warnSoft);
    note->setRadius(12);
    auto *row = new QHBoxLayout(note);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new AppIcon(glyph::info, 18, AppColor::warn), 0, Qt::AlignTop);
    row->addWidget(
        new AppText(QStringLiteral("Nenhum jogo finalizado tem campeonato preenchido — por "
                                   "isso a única opção aqui é \"Sem campeonato\". Preencha "
                                   "o campo Campeonato ao criar o jogo para ter uma tabela "
                                   "por campeonato."),
                    AppTextRole::bodySmall),
        1);
    return note;
}

} // namespace

// ---- StandingsTable ----

StandingsTable::StandingsTable(std::function<void(const StandingsRow &)> onOpenTeamReport,
                               std::function<void(const StandingsRow &)> onShowCampaign,
                               QWidget *parent)
    : QWidget(parent), m_onOpenTeamReport(std::move(onOpenTeamReport)),
      m_onShowCampaign(std::move(onShowCampaign)) {
    setObjectName(QStringLiteral("StandingsTable"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_grid = new StandingsGrid();
    m_grid->setObjectName(QStringLiteral("standingsGrid"));
    l->addWidget(m_grid);

    // The grid asks for geometry by width. The left part holds the place and name columns
    // together, and the column count follows whether draws are shown.
    m_grid->geometryFor = [this](double w) {
        const StandingsTableLayout t = standingsTableLayout(w, 1.0, int(columns().size()));
        StandingsGrid::Geometry g;
        g.leftWidth = t.posWidth + t.nameWidth;
        g.sidePad = t.sidePad;
        g.colWidth = t.colWidth;
        g.columns = int(columns().size());
        g.viewport = t.viewport;
        g.rowHeight = t.rowHeight;
        g.headerHeight = t.headerHeight;
        g.frozen = t.frozen;
        return g;
    };
    m_grid->paintLeftHeader = [this](QPainter &p, const QRectF &r) {
        const AppTokens &t = AppTokensOf::tokens();
        const StandingsTableLayout l =
            standingsTableLayout(m_grid->width(), 1.0, int(columns().size()));
        // The TIME label moves past the place column only when sorting by points, since places are
        // painted only then.
        const double inset = (m_sortColumn == StandingsColumn::points ? l.posWidth : 0) + 4;
        p.setFont(pixelFont(10, 800));
        p.setPen(t.textMuted);
        p.drawText(r.adjusted(inset, 0, 0, -5), Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("TIME"));
    };
    m_grid->paintHeaderCell = [this](QPainter &p, const QRectF &r, int c) {
        const AppTokens &t = AppTokensOf::tokens();
        const StandingsColumn column = columns()[c];
        const bool sorted = column == m_sortColumn;
        const QColor color = sorted ? t.accentText : t.textMuted;
        const QRectF box = r.adjusted(2, 0, -8, -5);
        const QString label = standingsColumnLabel(column).toUpper();
        const QFont f = pixelFont(10, 800);
        drawFitted(p, box, label, f, color, Qt::AlignRight | Qt::AlignBottom);
        if (sorted) {
            const double w = std::min(box.width(), QFontMetricsF(f).horizontalAdvance(label));
            // The arrow sits 13 px left of where the label starts, with the label width capped at
            // the box, as for a shrunk label.
            paintGlyph(p, QRectF(box.right() - w - 13, box.bottom() - 13, 12, 12),
                       m_descending ? glyph::arrowDownward : glyph::arrowUpward, 12, color);
        }
    };
    m_grid->paintLeftCell = [this](QPainter &p, const QRectF &r, int rowIndex) {
        paintTeamCell(p, r, rowIndex);
    };
    m_grid->paintValueCell = [this](QPainter &p, const QRectF &r, int rowIndex, int c) {
        const AppTokens &t = AppTokensOf::tokens();
        const StandingsColumn column = columns()[c];
        const bool wide = m_grid->width() >= 600;
        // Points values use weight 800 and others 600; the sorted column is drawn in the accent
        // colour.
        drawFitted(p, r.adjusted(2, 0, -8, 0), standingsColumnText(column, m_rows[rowIndex]),
                   pixelFont(wide ? 13 : 12, column == StandingsColumn::points ? 800 : 600, true),
                   column == m_sortColumn ? t.accentText : t.text,
                   Qt::AlignRight | Qt::AlignVCenter);
    };
    m_grid->rowTint = [this](int rowIndex) -> std::optional<QColor> {
        // Rows marked isOwn get the soft accent tint; every other row keeps the grid's default.
        if (m_rows[rowIndex].isOwn) return AppTokensOf::tokens().accentSoft;
        return std::nullopt;
    };
    m_grid->headerTooltip = [this](int c) -> QString {
        // The team header, at a negative index, has no tooltip and, below, no sort tap.
        if (c < 0) return {};
        return standingsColumnTooltip(columns()[c]);
    };
    m_grid->rowTooltip = [this](int rowIndex) {
        const StandingsRow &row = m_rows[rowIndex];
        QString tip = row.name;
        // Walkover counts go on a second line only when either count is above zero.
        if (row.woWins > 0 || row.woLosses > 0)
            tip += QStringLiteral("\nW.O.: ") + QString::number(row.woWins) +
                   QStringLiteral(" a favor, ") + QString::number(row.woLosses) +
                   QStringLiteral(" contra");
        return tip;
    };
    m_grid->onHeaderTap = [this](int c) {
        if (c >= 0) _onSort(columns()[c]);
    };
    m_grid->onRowTap = [this](int rowIndex) {
        // The row is copied before the callbacks run. Rows with a team id open the team report;
        // rows without one show the campaign dialog.
        const StandingsRow row = m_rows[rowIndex];
        if (row.teamId) {
            if (m_onOpenTeamReport) m_onOpenTeamReport(row);
        } else if (m_onShowCampaign) {
            m_onShowCampaign(row);
        }
    };
}

// The place of a row in the ranked order; the first three on a medal.
void StandingsTable::paintPlace(QPainter &p, const QRectF &pos, int place) const {
    const AppTokens &t = AppTokensOf::tokens();
    const double cy = pos.center().y();
    // Medals appear only for places 1 to 3 in descending order; in ascending order every place is
    // a plain muted number. The two colour arrays are indexed by place − 1.
    if (m_descending && place <= 3) {
        static const QColor discs[] = {QColor(0xD4, 0xAF, 0x37), QColor(0xC2, 0xCA, 0xD6),
                                       QColor(0xCD, 0x7F, 0x32)};
        static const QColor numbers[] = {QColor(0x12, 0x16, 0x1F), QColor(0x12, 0x16, 0x1F),
                                         QColor(0xFF, 0xF6, 0xEC)};
        const QRectF disc(pos.center().x() - 12, cy - 12, 24, 24);
        QPainterPath circle;
        circle.addEllipse(disc);
        p.fillPath(circle, discs[place - 1]);
        drawFitted(p, disc, QString::number(place), pixelFont(12, 800), numbers[place - 1],
                   Qt::AlignCenter);
    } else {
        drawFitted(p, pos, QString::number(place), pixelFont(12, 700), t.textMuted,
                   Qt::AlignCenter);
    }
}

// Place, crest, name and the walkover badge.
void StandingsTable::paintTeamCell(QPainter &p, const QRectF &r, int rowIndex) const {
    const AppTokens &t = AppTokensOf::tokens();
    const StandingsRow &row = m_rows[rowIndex];
    const StandingsTableLayout l =
        standingsTableLayout(m_grid->width(), 1.0, int(columns().size()));
    double x = r.left();
    const double cy = r.center().y();
    if (m_sortColumn == StandingsColumn::points) {
        // The place is rowIndex + 1, so it numbers rows in the order shown, which is the ranked
        // order only when sorting by points.
        paintPlace(p, QRectF(x, r.top(), l.posWidth, r.height()), rowIndex + 1);
        x += l.posWidth;
    }
    const double right = r.right() - 4;
    x += 4;
    if (l.crests) {
        // A row without a teamId, or whose id has no entry in m_logos, gets an empty path, and
        // paintCrest falls back to the initial.
        const QString logo = row.teamId ? m_logos.value(*row.teamId) : QString();
        paintCrest(p, QRectF(x, cy - 14, 28, 28), row.name, logo, row.isOwn,
                   imageCacheExtentForLogicalSize(this, 28));
        x += 28 + 4;
    }
    // Chevron, then the badge, then the name in what is left.
    const double chevronX = right - 17;
    paintGlyph(p, QRectF(chevronX, cy - 8.5, 17, 17), glyph::chevronRight, 17, t.textMuted);
    double nameRight = chevronX - 4;
    const bool walkovers = row.woWins > 0 || row.woLosses > 0;
    const QFont badgeFont = pixelFont(9, 800);
    const double badgeW =
        walkovers ? QFontMetricsF(badgeFont).horizontalAdvance(QStringLiteral("W.O.")) + 10 : 0;
    const QFont nameFont = pixelFont(13, 700);
    const QString name = row.name.toUpper();
    // The name gets what is left after the chevron and its 4 px gap and, with walkovers, the badge
    // plus 4 px. The result never goes below zero.
    const double available = std::max(0.0, nameRight - x - (walkovers ? badgeW + 4 : 0));
    const QFontMetricsF fm(nameFont);
    // Rows without a team record are drawn muted.
    p.setPen(row.teamId ? t.text : t.textMuted);
    // Club names share their first words: the cut falls in the middle.
    const QString shown =
        paintFittedText(p, paintedWidget(p), QRectF(x, r.top(), available, r.height()), name,
                        nameFont, Qt::AlignLeft | Qt::AlignVCenter, TextFitMode::middle);
    if (walkovers) {
        // The badge follows the name as drawn, so a short name keeps it close; the width is capped
        // at the room the name had.
        const double bx = x + std::min(available, fm.horizontalAdvance(shown)) + 4;
        const QRectF badge(bx, cy - 8, badgeW, 16);
        fillRoundedRect(p, badge, 8, t.dangerSoft);
        p.setFont(badgeFont);
        p.setPen(t.danger);
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("W.O."));
    }
}

QList<StandingsColumn> StandingsTable::columns() const {
    // The draws column appears only when the data has draws; with no data it is left out.
    return standingsColumns(m_data && m_data->hasDraws());
}

void StandingsTable::setData(std::shared_ptr<const StandingsData> data,
                             QHash<qint64, QString> teamLogos) {
    // Synchronisation progress re-renders the view many times over the same table.
    if (data == m_data && teamLogos == m_logos) return;
    // data == m_data compares pointers. render makes a new StandingsData only when the standings
    // were recomputed, so an equal pointer means the same table.
    m_data = std::move(data);
    m_logos = std::move(teamLogos);
    refresh();
}

void StandingsTable::_onSort(StandingsColumn column) {
    // Tapping the sorted column flips the direction; tapping another column starts it descending.
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = true;
    }
    refresh();
}

void StandingsTable::refresh() {
    // A column that went away (no draw any more) gives the ranked order back.
    if (!columns().contains(m_sortColumn)) {
        m_sortColumn = StandingsColumn::points;
        m_descending = true;
    }
    // Without data the table empties. The row count and layout go to the grid only after the order
    // is set, because the paint callbacks index m_rows.
    m_rows = m_data ? standingsRowsInOrder(m_data->rows, m_sortColumn, m_descending)
                    : QList<StandingsRow>();
    m_grid->setRowCount(int(m_rows.size()));
    m_grid->relayout();
}

// ---- StandingsTab ----

StandingsTab::StandingsTab(AppContext &context, StandingsReportPages reportPages, QWidget *parent)
    : QWidget(parent), m_context(context), m_reportPages(std::move(reportPages)) {
    setObjectName(QStringLiteral("StandingsTab"));
    // The default exporter captures the context by reference for its share-or-print service, so
    // the context must outlive the tab, as m_context already requires.
    m_exporter = [&context](QWidget *where, StandingsData data, std::optional<DateTime> from,
                            std::optional<DateTime> to) {
        return exportStandingsPdf(where, context.shareOrPrint(), std::move(data), from, to);
    };
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Every state change re-renders, and the constructor renders once so the tab is filled before
    // the first change.
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            [this](const AppState &state) { render(state); });
    render(m_context.state().state());
}

// Empty while no header is built, as when there are no competitions.
QString StandingsTab::scopeSummary() const { return m_summary ? m_summary->text() : QString(); }

std::optional<QString> StandingsTab::competitionLabel() const {
    // An empty key gives no label. That covers both the cleared state and the no-competition
    // option, whose key is empty.
    if (m_effectiveKey.isEmpty()) return std::nullopt;
    for (const CompetitionOption &o : m_competitions)
        if (o.key == m_effectiveKey) return o.label;
    return std::nullopt;
}

void StandingsTab::selectCompetition(const QString &key) {
    // The key is kept as a wish: while it is not among the options, render falls back to the first
    // competition.
    m_selectedKey = key;
    render(m_context.state().state());
}

void StandingsTab::setPeriod(const DateTime &from, const DateTime &to) {
    m_from = from;
    m_to = to;
    render(m_context.state().state());
}

void StandingsTab::_clearPeriod() {
    m_from.reset();
    m_to.reset();
    render(m_context.state().state());
}

QCoro::Task<> StandingsTab::_pickPeriod() {
    QPointer<StandingsTab> self(this);
    std::optional<ReportDateRange> initial;
    // The picker opens on the current period only when both ends are set.
    if (m_from && m_to) initial = ReportDateRange{*m_from, *m_to};
    auto task = showCompactDateRangePicker(this, initial);
    const std::optional<ReportDateRange> range = co_await task;
    // The tab may be destroyed while the picker is open, and a cancelled picker returns no range.
    if (!self || !range) co_return;
    setPeriod(range->start, range->end);
}

QCoro::Task<> StandingsTab::_exportPdf() {
    QPointer<StandingsTab> self(this);
    // A press during an export, or before any data, does nothing.
    if (m_exporting || !m_data) co_return;
    if (m_data->rows.isEmpty()) {
        AppToastOptions options;
        options.kind = AppToastKind::warn;
        showAppToast(this,
                     QStringLiteral("Nada para exportar: nenhum jogo finalizado neste recorte."),
                     options);
        co_return;
    }
    // The flag is set and rendered before the await, so the header disables the button and shows
    // the busy label.
    m_exporting = true;
    render(m_context.state().state());
    // The data is passed by value, so renders during the export do not change what is exported.
    auto task = m_exporter(this, *m_data, m_from, m_to);
    PdfExportOutcome outcome = PdfExportOutcome::failed;
    try {
        outcome = co_await task;
    } catch (...) {
        outcome = PdfExportOutcome::failed;
        if (self) {
            AppToastOptions options;
            options.kind = AppToastKind::bad;
            showAppToast(self, kPdfBuildFailedMessage, options);
        }
    }
    // If the tab is gone after the await, nothing more is touched.
    if (!self) co_return;
    m_exporting = false;
    // Only a document that was made and handed over earns the success message.
    if (outcome == PdfExportOutcome::done)
        showAppToast(this, QStringLiteral("PDF da classificação gerado."));
    render(m_context.state().state());
}

void StandingsTab::_openTeamReport(const StandingsRow &row,
                                   const std::optional<QString> &competitionLabel) {
    if (!row.teamId) return;
    // The team report takes no period. With one in force, a warning says the report opens without
    // it.
    if (periodInForce()) {
        AppToastOptions options;
        options.kind = AppToastKind::warn;
        showAppToast(this,
                     QStringLiteral("O relatório abre sem o período ") +
                         standingsPeriodLabel(*m_from, *m_to) +
                         QStringLiteral(": refaça o filtro dentro dele para comparar."),
                     options);
    }
    // Needs both a window and a teamReport factory; without either, the tap shows only the
    // warning, if any.
    if (AppWindow *w = AppWindow::of(this); w && m_reportPages.teamReport)
        w->pushPage(m_reportPages.teamReport(*row.teamId, competitionLabel));
}

QCoro::Task<> StandingsTab::_showTeamCampaign(StandingsRow row,
                                              std::optional<QString> competitionLabel) {
    QPointer<StandingsTab> self(this);
    if (!m_data) co_return;
    // The first own row with a team id decides whether the dialog offers the own team's report.
    std::optional<StandingsRow> own;
    for (const StandingsRow &r : m_data->rows)
        if (r.isOwn && r.teamId) {
            own = r;
            break;
        }
    const bool showDraws = m_data->hasDraws();
    // The tab is the widget whose window width drives the sizing of the dialog and its tiles.
    const QWidget *screen = this;
    auto task =
        showAppModal<bool>(this, [row, own, showDraws, screen](const AppModal<bool> &modal) {
            auto *dialog = new AppAlertDialog();
            dialog->setObjectName(QStringLiteral("campaignDialog"));
            dialog->setTitle(new AppModalTitle(
                row.name.toUpper(),
                QStringLiteral("Campanha no campeonato. O relatório completo (quarto a quarto, "
                               "atletas, evolução) existe só para o time com scout registrado.")));
            QList<std::pair<QString, QString>> tiles{
                {QStringLiteral("Pontos"), QString::number(row.points)},
                {QStringLiteral("Jogos"), QString::number(row.played)},
                {QStringLiteral("Vitórias"), QString::number(row.wins)},
                {QStringLiteral("Derrotas"), QString::number(row.losses)}};
            // The draws tile appears only when the competition has draws, in step with the table's
            // columns.
            if (showDraws) tiles.append({QStringLiteral("Empates"), QString::number(row.draws)});
            tiles << std::pair{QStringLiteral("Pontos pró"), QString::number(row.pointsFor)}
                  << std::pair{QStringLiteral("Pontos contra"), QString::number(row.pointsAgainst)}
                  << std::pair{QStringLiteral("Saldo"), standingsSigned(row.difference())};
            auto *grid = new QWidget();
            auto *layout = new QGridLayout(grid);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            QList<QWidget *> cards;
            for (int i = 0; i < tiles.size(); ++i) {
                auto *tile = new AppCard();
                tile->setFillRole(AppColor::subtleFill);
                tile->setRadius(14);
                auto *column = new QVBoxLayout(tile);
                column->setContentsMargins(12, 10, 12, 10);
                column->setSpacing(2);
                column->addWidget(
                    new AppText(tiles[i].first, AppTextRole::labelMedium, AppColor::textMuted));
                column->addWidget(new AppText(tiles[i].second, AppTextRole::headlineSmall));
                cards.append(tile);
            }
            // The tiles leave the scroll bar its own strip, so that no value runs under it; as
            // many columns of at least 104 px as the body holds, again when the window changes.
            const int strip = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
            followWindowWidth(
                grid, screen,
                [strip](double windowWidth) {
                    // The grid width is the modal body width minus the scroll-bar strip, never
                    // below zero.
                    return std::max(0, int(modalBodyWidth(windowWidth, 440)) - strip);
                },
                [layout, cards](int gridWidth) {
                    for (QWidget *card : cards) layout->removeWidget(card);
                    // Each column needs 104 px plus the 8 px spacing, so the count is (width + 8)
                    // / 112, at least 1. For example, a 420 px grid gives floor(428 / 112) = 3
                    // columns.
                    const int cols = std::max(1, int(std::floor((gridWidth + 8) / 112.0)));
                    // A grid layout keeps the columns of an earlier, wider arrangement, so columns
                    // past cols lose their stretch.
                    for (int c = 0; c < layout->columnCount(); ++c)
                        layout->setColumnStretch(c, c < cols ? 1 : 0);
                    // Tiles fill row by row: with 3 columns, tile 7 lands at row 2, column 1.
                    for (int i = 0; i < cards.size(); ++i)
                        layout->addWidget(cards[i], i / cols, i % cols);
                });
            followWindowWidth(dialog, screen, [](double windowWidth) {
                // The dialog is the body width plus 44, and never narrower than 280 px.
                return std::max(280, int(modalBodyWidth(windowWidth, 440)) + 44);
            });
            dialog->setContent(grid);
            auto *close = new AppTextButton(QStringLiteral("Fechar"));
            // Fechar closes with false, so no report follows.
            close->setOnTap([modal] { modal.close(false); });
            dialog->addAction(close);
            // The second button appears only when an own team exists, and closes with true.
            if (own) {
                auto *mine = new AppFilledButton(QStringLiteral("Relatório do meu time"));
                mine->setOnTap([modal] { modal.close(true); });
                dialog->addAction(mine);
            }
            return dialog;
        });
    const std::optional<bool> answer = co_await task;
    // Only the own-team button answers true. Any other close, a destroyed tab or a missing own row
    // ends here.
    if (!self || !answer || !*answer || !own) co_return;
    _openTeamReport(*own, competitionLabel);
}

void StandingsTab::_openPlayerReport(const StandingsLeader &leader,
                                     const std::optional<QString> &competitionLabel) {
    // A leader whose team record is gone still belongs to a team: the player's own, not
    // the report's default team (which would show somebody else).
    std::optional<qint64> teamId = leader.teamId;
    // Every player is checked and the last match wins; with no match, teamId stays empty.
    if (!teamId)
        for (const Player &p : m_context.state().state().players)
            if (p.id == leader.playerId) teamId = p.teamId;
    if (AppWindow *w = AppWindow::of(this); w && m_reportPages.playerReport)
        w->pushPage(m_reportPages.playerReport(teamId, leader.playerId, competitionLabel));
}

void StandingsTab::render(const AppState &state) {
    // The competition list comes from the games through m_cache on each render.
    m_competitions = m_cache.competitions(state.games);
    const SyncPhase phase = state.syncStatus.phase;
    // Syncing is any phase but idle, done or error. A failed sync counts as an error only once no
    // sync is running.
    const bool syncing =
        phase != SyncPhase::idle && phase != SyncPhase::done && phase != SyncPhase::error;
    const bool failed = state.syncFailed && !syncing;
    // With no competition at all, the header goes and a panel shows loading, error or no
    // competition, in that priority.
    if (m_competitions.isEmpty()) {
        m_data.reset();
        m_effectiveKey.clear();
        renderHeader(state, false);
        showContent(syncing ? Content::loading : (failed ? Content::error : Content::noCompetition),
                    state);
        return;
    }
    // The effective key is the selected one while it is listed, and otherwise the first
    // competition.
    m_effectiveKey = m_competitions.first().key;
    if (m_selectedKey)
        for (const CompetitionOption &o : m_competitions)
            if (o.key == *m_selectedKey) m_effectiveKey = o.key;
    // The period filters only while periodInForce() holds; otherwise both ends go as nullopt, even
    // if they are set.
    const StandingsData &fresh = m_cache.standings(
        state.games, state.players, state.cachedStats, state.teams, m_effectiveKey,
        periodInForce() ? m_from : std::nullopt, periodInForce() ? m_to : std::nullopt);
    // A new object only when the table was computed again, so the panels below remember
    // their lists by it.
    if (!m_data || !fresh.rows.isSharedWith(m_data->rows) ||
        !fresh.allPlayers.isSharedWith(m_data->allPlayers) ||
        !(fresh.competition == m_data->competition) || fresh.countedGames != m_data->countedGames ||
        fresh.skippedGames != m_data->skippedGames ||
        fresh.duplicateGames != m_data->duplicateGames)
        m_data = std::make_shared<const StandingsData>(fresh);
    renderHeader(state, true);
    // An empty table shows loading during a sync, but with a period in force it shows the empty
    // panel at once.
    if (m_data->rows.isEmpty())
        showContent(!syncing || periodInForce() ? Content::empty : Content::loading, state);
    else
        showContent(Content::table, state);
}

void StandingsTab::renderHeader(const AppState &state, bool visible) {
    Q_UNUSED(state);
    if (!visible) {
        // Removing the header also drops the pointers into it. Resetting the inputs forces a full
        // build when it returns.
        if (m_header) {
            m_header->hide();
            m_header->deleteLater();
            m_header = nullptr;
            m_competitionField = nullptr;
            m_summary = nullptr;
        }
        m_headerInputs.reset();
        return;
    }
    // Falls back to the first option when the effective key is not listed.
    CompetitionOption option = m_competitions.first();
    for (const CompetitionOption &o : m_competitions)
        if (o.key == m_effectiveKey) option = o;
    const QString summary =
        standingsScopeSummary(option, m_data ? m_data->countedGames : 0, periodInForce());
    HeaderInputs inputs{m_effectiveKey, summary, m_exporting,
                        periodInForce() ? standingsPeriodLabel(*m_from, *m_to) : QString(),
                        m_competitions};
    // The header is rebuilt only when the key, summary, busy state, period label or competitions
    // change, so repeated sync renders leave it alone.
    if (m_header && m_headerInputs == inputs) return;
    m_headerInputs = std::move(inputs);

    auto *inner = new QWidget();
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 14, 0, 12);
    column->setSpacing(10);
    column->addLayout(headerTitleRow(summary));
    column->addWidget(headerFilters());
    // The note appears only when the single option is the one with an empty key, "Sem campeonato".
    if (m_competitions.size() == 1 && m_competitions.first().key.isEmpty())
        column->addWidget(noCompetitionNote());
    // The band spans the full width while its content is capped and centred by maxWidth.
    QWidget *header = new StandingsHeaderBand(maxWidth(inner));
    header->setObjectName(QStringLiteral("standingsHeader"));
    // The new band takes the old one's place in the layout. The old one is hidden at once and
    // deleted when control returns to the event loop.
    if (m_header) {
        m_layout->replaceWidget(m_header, header);
        m_header->hide();
        m_header->deleteLater();
    } else {
        // A first header goes to the top of the tab's column, above any content.
        m_layout->insertWidget(0, header);
    }
    m_header = header;
}

QHBoxLayout *StandingsTab::headerTitleRow(const QString &summary) {
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    titleRow->addWidget(new StandingsHeaderTile(), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(new AppText(QStringLiteral("Classificação"), AppTextRole::titleLarge));
    // Kept so that scopeSummary can read the text back.
    m_summary = new AppText(summary, AppTextRole::bodySmall, AppColor::textMuted);
    m_summary->setMaxLines(2);
    titles->addWidget(m_summary);
    titleRow->addLayout(titles, 1);
    return titleRow;
}

QComboBox *StandingsTab::buildCompetitionField() {
    QPointer<StandingsTab> self(this);
    m_competitionField = new QComboBox();
    m_competitionField->setObjectName(QStringLiteral("competitionField"));
    m_competitionField->setMinimumWidth(220);
    // As wide as its longest label needs; the filter row cuts it to the room it has.
    m_competitionField->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QFont bold = m_competitionField->font();
    bold.setBold(true);
    m_competitionField->setFont(bold);
    m_competitionField->setItemDelegate(new CompetitionItemDelegate(m_competitionField));
    // Defaults to 0, the first option, when the effective key matches none.
    int current = 0;
    for (int i = 0; i < m_competitions.size(); ++i) {
        const CompetitionOption &o = m_competitions[i];
        // A blank label reads "Sem campeonato". The full label is also the item's tooltip, for
        // when the delegate cuts it.
        const QString label =
            o.label.trimmed().isEmpty() ? QStringLiteral("Sem campeonato") : o.label;
        m_competitionField->addItem(label, o.key);
        m_competitionField->setItemData(i, label, Qt::ToolTipRole);
        if (o.key == m_effectiveKey) current = i;
    }
    m_competitionField->setCurrentIndex(current);
    m_competitionField->setToolTip(m_competitionField->currentText());
    // activated fires only for user choices, not for the setCurrentIndex above. The selection is
    // posted with a zero-delay timer, so the re-render, which can rebuild the header and this
    // combo, runs after the signal has returned.
    connect(m_competitionField, &QComboBox::activated, this, [self](int index) {
        if (!self || !self->m_competitionField) return;
        const QString key = self->m_competitionField->itemData(index).toString();
        QTimer::singleShot(0, self, [self, key] {
            if (self) self->selectCompetition(key);
        });
    });
    return m_competitionField;
}

QWidget *StandingsTab::headerFilters() {
    QPointer<StandingsTab> self(this);
    auto *filters = new QWidget();
    auto *wrap = new WrapLayout(filters, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(buildCompetitionField());
    if (periodInForce())
        wrap->addWidget(new ActiveFilterChip(standingsPeriodLabel(*m_from, *m_to), [self] {
            if (self)
                QTimer::singleShot(0, self, [self] {
                    if (self) self->_clearPeriod();
                });
        }));
    wrap->addWidget(
        new ReportActionButton(glyph::calendar, QStringLiteral("Filtrar período"), [self] {
            if (self) fireAndForget(self->_pickPeriod(), QStringLiteral("Classificação: período"));
        }));
    auto *exportButton = new ReportActionButton(
        glyph::pictureAsPdf,
        m_exporting ? QStringLiteral("Gerando o PDF…") : QStringLiteral("Exportar PDF"),
        m_exporting ? std::function<void()>() : std::function<void()>([self] {
            if (self) fireAndForget(self->_exportPdf(), QStringLiteral("Classificação: PDF"));
        }));
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setEnabled(!m_exporting);
    wrap->addWidget(exportButton);
    return filters;
}

void StandingsTab::showContent(Content content, const AppState &state) {
    QPointer<StandingsTab> self(this);
    ContentInputs inputs;
    inputs.content = content;
    // The loading inputs carry the sync message and the empty inputs the period label, so a change
    // in either rebuilds the panel.
    if (content == Content::loading) inputs.detail = state.syncStatus.message.value_or(QString());
    if (content == Content::empty && periodInForce())
        inputs.detail = standingsPeriodLabel(*m_from, *m_to);
    // The same content and detail keep the current widget; in table mode only the data is pushed
    // below.
    const bool same = m_contentWidget && inputs == m_contentInputs;
    if (!same) {
        QWidget *next = nullptr;
        switch (content) {
        case Content::none:
            break;
        case Content::loading:
            next = panel(std::nullopt, AppColor::accent, true,
                         QStringLiteral("Buscando a classificação…"),
                         state.syncStatus.message.value_or(
                             QStringLiteral("Sincronizando os jogos com o servidor.")),
                         {}, 340);
            break;
        case Content::error: {
            // Retry starts a background sync through the app state; the guard drops taps after the
            // tab is gone.
            auto *retry = new AppFilledButton(QStringLiteral("Tentar de novo"));
            retry->setOnTap([self] {
                if (self) self->m_context.state().syncInBackground(true);
            });
            next = panel(glyph::cloudOff, AppColor::danger, false,
                         QStringLiteral("Não deu para carregar a classificação"),
                         QStringLiteral("Sem conexão com o servidor. Seus jogos continuam salvos — "
                                        "a tabela volta assim que a rede voltar."),
                         {retry}, 360);
            break;
        }
        case Content::noCompetition:
            next = panel(glyph::trophy, AppColor::accentText, false,
                         QStringLiteral("Nenhum campeonato ainda"),
                         QStringLiteral("Finalize um jogo para a classificação aparecer aqui. "
                                        "Preenchendo o campo Campeonato ao criar o jogo, cada "
                                        "campeonato ganha a sua própria tabela."),
                         {}, 360);
            break;
        case Content::empty: {
            QList<QWidget *> extras;
            if (periodInForce())
                extras << new ActiveFilterChip(standingsPeriodLabel(*m_from, *m_to), [self] {
                    if (self)
                        QTimer::singleShot(0, self, [self] {
                            if (self) self->_clearPeriod();
                        });
                });
            next = panel(glyph::inbox, AppColor::textMuted, false,
                         periodInForce()
                             ? QStringLiteral("Nenhum jogo finalizado no período selecionado.")
                             : QStringLiteral("Nenhum jogo finalizado neste campeonato ainda."),
                         QString(), extras, 360);
            break;
        }
        case Content::table:
            next = tableView();
            break;
        }
        if (m_contentWidget) {
            m_contentWidget->hide();
            m_contentWidget->deleteLater();
        }
        // Pointers into the table view are cleared when it leaves, so the data push below and
        // later calls do not reach deleted widgets.
        if (content != Content::table) {
            m_scroll = nullptr;
            m_table = nullptr;
            m_leaders = nullptr;
            m_tableCard = nullptr;
            m_notes = nullptr;
        }
        m_contentWidget = next;
        m_contentInputs = inputs;
        // The new content takes stretch 1 and fills the space below the header.
        if (next) m_layout->addWidget(next, 1);
    }
    m_content = content;
    // Runs on every render in table mode, whether or not anything was rebuilt; the table's setData
    // returns early when its data and logos are unchanged.
    if (content == Content::table && m_table) {
        QHash<qint64, QString> logos;
        // The logo map is rebuilt key by key into the hash type that setData takes.
        for (qint64 id : state.teamLogos.keys()) logos.insert(id, state.teamLogos.value(id));
        m_table->setData(m_data, logos);
        const QString notes =
            standingsTableNotes(m_data->skippedGames, m_data->duplicateGames, m_data->hasDraws())
                .join(u'\n');
        // Each note goes on its own line, and the text is set only when it changed.
        if (notes != m_notes->text()) m_notes->setText(notes);
        m_leaders->setData(m_data);
    }
}

QWidget *StandingsTab::tableView() {
    QPointer<StandingsTab> self(this);
    m_scroll = verticalScrollArea(QStringLiteral("standingsScroll"));
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *page = new QWidget();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 14, 0, 24);
    column->setSpacing(14);

    auto *cards = new QWidget();
    auto *cardsColumn = new QVBoxLayout(cards);
    cardsColumn->setContentsMargins(0, 0, 0, 0);
    cardsColumn->setSpacing(14);
    // The glossary entries are built on each tap and shown in a dialog; the guard drops taps after
    // the tab is gone.
    auto *siglas = new SiglasButton([self] {
        if (!self) return;
        const QList<SiglasEntry> entries{
            {QStringLiteral("Pontos"),
             QStringLiteral("Pontos na tabela: vitória 2 · derrota 1 · derrota por W.O. 0")},
            {QStringLiteral("J"), QStringLiteral("Jogos disputados")},
            {QStringLiteral("V"), QStringLiteral("Vitórias (inclui W.O.)")},
            {QStringLiteral("D"), QStringLiteral("Derrotas (inclui W.O.)")},
            {QStringLiteral("SP"), QStringLiteral("Saldo de pontos (PP menos PC)")},
            {QStringLiteral("PP"), QStringLiteral("Pontos pró: o que o time marcou")},
            {QStringLiteral("PC"), QStringLiteral("Pontos contra: o que o time sofreu")},
            {QStringLiteral("E"), QStringLiteral("Empates")}};
        auto task = showSiglasDialog(
            self, entries, QStringLiteral("Tabela de times"),
            QStringLiteral("A tabela conta os dois lados de cada jogo do campeonato, inclusive "
                           "quando um time seu aparece como adversário. O relatório de um time "
                           "conta só os jogos com scout dele — por isso os totais podem diferir."));
        fireAndForget(std::move(task), QStringLiteral("Classificação: siglas"));
    });
    m_tableCard =
        new StandingsCard(QStringLiteral("Tabela do campeonato"), std::nullopt, {siglas}, nullptr);
    m_tableCard->setObjectName(QStringLiteral("tableCard"));
    auto *tableBody = new QWidget();
    auto *tableColumn = new QVBoxLayout(tableBody);
    // The inset is decided once, when the view is built: 2 px on each side in wide layouts, 8 px
    // otherwise.
    const int inset = isWideLayout(this) ? 2 : 8;
    tableColumn->setContentsMargins(inset, 0, inset, 0);
    tableColumn->setSpacing(10);
    // Rows with a team id open the team report, and others open the campaign dialog, each with the
    // competition label read at tap time.
    m_table = new StandingsTable(
        [self](const StandingsRow &row) {
            if (self) self->_openTeamReport(row, self->competitionLabel());
        },
        [self](const StandingsRow &row) {
            if (self)
                fireAndForget(self->_showTeamCampaign(row, self->competitionLabel()),
                              QStringLiteral("Classificação: campanha"));
        });
    tableColumn->addWidget(m_table);
    AppTextStyle noteStyle = AppTokensOf::theme().text(AppTextRole::bodySmall);
    noteStyle.size = 11;
    noteStyle.lineHeight = 1.5;
    m_notes = new AppText(QString(), noteStyle, AppColor::textMuted);
    m_notes->setObjectName(QStringLiteral("tableNotes"));
    tableColumn->addWidget(m_notes);
    m_tableCard->setBody(tableBody);
    cardsColumn->addWidget(m_tableCard);
    m_leaders = new StandingsLeaders([self](const StandingsLeader &leader) {
        if (self) self->_openPlayerReport(leader, self->competitionLabel());
    });
    m_leaders->followScroll(m_scroll->verticalScrollBar());
    cardsColumn->addWidget(m_leaders);
    // The cards share the header's width cap and centring through maxWidth.
    column->addWidget(maxWidth(cards));
    column->addStretch(1);
    m_scroll->setWidget(page);
    // setWidget fills the content's background, which would hide the screen's backdrop.
    page->setAutoFillBackground(false);
    return m_scroll;
}

} // namespace tessaly
