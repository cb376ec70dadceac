/*
 * Implements the small building blocks of the training evolution report: themed labels, fonts and
 * tone colours, cards, filter buttons and selectors, trend chips and the empty card. It also
 * defines two private widgets: a kind chip drawn by hand, and a grid of stat tiles whose height
 * follows its width. The public functions are thin factories that create a widget for the caller's
 * layout. The tile grid has no layout of its own: it asks trainingreport::tileColumns for a column
 * count, measures each tile's size hint and places the tiles itself.
 */
#include "presentation/training/training_report_widgets.h"
#include "core/app_context.h"
#include "core/net/errors.h"
#include "core/platform/share_or_print.h"
#include "core/theme/app_tokens.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/date_range_picker.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/logic/training_document.h"
#include "presentation/training/training_report_section.h"
#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QFuture>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <qcoro/qcorofuture.h>

#include "core/theme/app_icons.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/empty_state.h"
#include "presentation/training/training_widgets.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaly::trainingview {

namespace tr = trainingreport;
using training::Box;

namespace {

// A kind chip: active in the training accent, inactive muted; both tappable.
class KindToggle final : public AppTappable {
public:
    // The object name kind_<kind> makes each chip findable by its kind. There is no setter for
    // m_active, so the state a chip shows is fixed when it is built.
    KindToggle(const QString &kind, bool active, std::function<void()> onTap)
        : m_kind(kind), m_active(active) {
        setObjectName(QStringLiteral("kind_") + kind);
        setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
    }
    // The two known kinds get their Portuguese display names; any other kind string is shown as it
    // is.
    QString text() const {
        if (m_kind == kTrainingKindFisico) return QStringLiteral("Físico");
        if (m_kind == kTrainingKindQuadra) return QStringLiteral("Quadra");
        return m_kind;
    }
    bool isActive() const { return m_active; }
    QSize sizeHint() const override {
        // The width adds a 14 px left inset, the 18 px icon box, a 6 px gap, the label's advance
        // in the bold 13 px font and a 14 px right inset. paintEvent draws at the same offsets:
        // the icon at 14 and the text at 38 = 14 + 18 + 6.
        return QSize(int(14 + 18 + 6 + QFontMetricsF(font13()).horizontalAdvance(text()) + 14), 36);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &t = AppTokensOf::tokens();
        const QColor ink = m_active ? t.secondary : t.textMuted;
        QPainterPath path;
        // The half-pixel inset keeps the 1 px antialiased outline inside the widget, so it is not
        // clipped at the edges.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Only the active chip gets a fill; the inactive one is just the outline in the border
        // colour.
        if (m_active) p.fillPath(path, t.secondarySoft);
        p.setPen(QPen(m_active ? t.secondary : t.border, 1));
        p.drawPath(path);
        p.setFont(appIconFont(18));
        p.setPen(ink);
        p.drawText(QRectF(14, 0, 18, height()), Qt::AlignCenter,
                   appGlyph(trainingKindIcon(m_kind)));
        p.setFont(font13());
        p.drawText(QRectF(38, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    static QFont font13() {
        QFont f = fontOf(AppFontFamily::sans, 13, 700);
        return f;
    }
    QString m_kind;
    bool m_active;
};

// One summary tile: upper-cased label, a large figure and a note.
class StatTile final : public Box {
public:
    // Label, value and note are also stored as properties, so the tile's content can be read
    // without walking its child labels.
    explicit StatTile(const trainingreport::TrainingStatTile &tile) {
        setFill(AppColor::surfaceContainer);
        setBorder(AppColor::border);
        setRadius(16);
        setObjectName(QStringLiteral("tile"));
        setProperty("tileLabel", tile.label);
        setProperty("tileValue", tile.value);
        setProperty("tileNote", tile.note);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(13, 13, 13, 13);
        l->setSpacing(0);
        AppTextStyle ls = textStyleOf(11, 800);
        ls.letterSpacing = 0.77;
        l->addWidget(label(tile.label.toUpper(), ls, AppColor::textMuted, false));
        l->addSpacing(4);
        AppTextStyle vs = training::narrowStyle(24);
        vs.weight = 700;
        // The figure's colour follows the tile's tone: success or danger, and plain text colour
        // for no tone.
        l->addWidget(label(tile.value, vs, toneColor(tile.tone, AppColor::text), false));
        l->addWidget(label(tile.note, textStyleOf(11), AppColor::textMuted, false));
    }
};

// Tiles in equal columns: 190 wide targets on a wide report, 150 otherwise.
class TileGrid final : public QWidget {
public:
    // The tiles are created first and then reparented here. No layout is installed, so arrange()
    // alone positions them.
    explicit TileGrid(const QList<trainingreport::TrainingStatTile> &tiles) {
        setObjectName(QStringLiteral("tileGrid"));
        for (const auto &t : tiles) m_tiles.append(new StatTile(t));
        for (auto *w : m_tiles) w->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Height depends on width because the column count does. arrange(w, false) measures the grid
    // without moving any tile.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return arrange(w, false); }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }
    // Both hints come from the same measuring pass, run at 400 px and at 150 px.
    QSize minimumSizeHint() const override { return QSize(150, heightForWidth(150)); }
    int columns() const { return trainingreport::tileColumns(width(), int(m_tiles.size())); }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(width(), true); }

private:
    // Example: if tileColumns gives c = 2 for w = 400, then tw = (400 − 9) / 2 = 195.5. The second
    // column starts at round(204.5) = 205 and each tile is round(195.5) = 196 wide. Each row is as
    // tall as its tallest tile. The result is the last row's top plus its height, and 0 with no
    // tiles. The division relies on c being at least 1.
    int arrange(int w, bool apply) const {
        if (m_tiles.isEmpty()) return 0;
        const int c = trainingreport::tileColumns(w, int(m_tiles.size()));
        const double tw = (w - 9.0 * (c - 1)) / c;
        int y = 0, rowH = 0;
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int col = i % c;
            // Every c-th tile opens a new row, which starts below the previous row's height plus
            // the 9 px gap.
            if (col == 0 && i > 0) {
                y += rowH + 9;
                rowH = 0;
            }
            const int h = m_tiles[i]->sizeHint().height();
            rowH = std::max(rowH, h);
            if (apply)
                m_tiles[i]->setGeometry(int(std::round(col * (tw + 9))), y, int(std::round(tw)), h);
        }
        return y + rowH;
    }
    QList<QWidget *> m_tiles;
};

} // namespace

// Wrapping is on by default in the declaration; tiles and chips pass false to stay on one line.
AppText *label(const QString &t, const AppTextStyle &s, AppColor color, bool wrap) {
    auto *w = new AppText(t, s, color);
    w->setWordWrap(wrap);
    return w;
}

QFont fontOf(AppFontFamily family, double size, int weight) {
    AppTextStyle st;
    st.family = family;
    st.size = size;
    st.weight = weight;
    return appFont(st);
}

// TrainingTone::none, like anything the switch does not return for, falls back to the caller's
// colour.
AppColor toneColor(tr::TrainingTone tone, AppColor none) {
    switch (tone) {
    case tr::TrainingTone::success:
        return AppColor::success;
    case tr::TrainingTone::danger:
        return AppColor::danger;
    case tr::TrainingTone::none:
        break;
    }
    return none;
}

QColor tokenColor(AppColor c) { return AppTokensOf::tokens().color(c); }

Box *card(double radius) {
    auto *b = new Box();
    b->setFill(AppColor::surfaceContainer);
    b->setBorder(AppColor::border);
    b->setRadius(radius);
    return b;
}

// A button built without a handler is shown disabled rather than tappable with nothing to run.
AppButton *filterButton(char32_t glyph, const QString &text, std::function<void()> onTap) {
    auto *b = new AppButton(text, AppButtonVariant::tonal);
    b->setLeadingGlyph(glyph, 18);
    if (onTap)
        b->setOnTap(std::move(onTap));
    else
        b->setEnabled(false);
    return b;
}

QComboBox *filterSelect(bool wide) {
    auto *c = new QComboBox();
    // The wide layout gets the narrower selector.
    c->setFixedWidth(wide ? 190 : 240);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QFont f = c->font();
    // The size is set in pixels (13 px, demi-bold), so it does not scale with screen DPI the way a
    // point size would.
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    c->setFont(f);
    return c;
}

Box *trendChip(std::optional<bool> improved, const QString &text) {
    auto *chip = new Box();
    chip->setObjectName(QStringLiteral("trendChip"));
    chip->setProperty("chipText", text);
    chip->setFill(AppColor::subtleFill);
    chip->setBorder(AppColor::border);
    chip->setRadius(11);
    auto *l = new QHBoxLayout(chip);
    l->setContentsMargins(10, 6, 12, 6);
    l->setSpacing(6);
    // No verdict (nullopt) gives the flat arrow in muted ink. true gives the rising arrow and
    // false the falling one, each in the colour of toneOf's tone.
    const AppColor ink = toneColor(tr::toneOf(improved), AppColor::textMuted);
    const char32_t icon = !improved   ? glyph::trendingFlat
                          : *improved ? glyph::trendingUp
                                      : glyph::trendingDown;
    l->addWidget(new AppIcon(icon, 17, ink));
    l->addWidget(label(text, textStyleOf(12, 700), ink, false));
    return chip;
}

// The message is also kept as a property beside the visible label.
QWidget *emptyCard(const QString &message) {
    auto *box = card(20);
    box->setObjectName(QStringLiteral("reportEmpty"));
    box->setProperty("message", message);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(24, 24, 24, 24);
    l->setSpacing(10);
    auto *art = new EmptyStateArt(QStringLiteral("assets/img/art-empty-evo.png"));
    l->addWidget(art, 0, Qt::AlignHCenter);
    auto *m = label(message, textStyleOf(13, 400, 1.6), AppColor::textMuted);
    m->setAlignment(Qt::AlignHCenter);
    l->addWidget(m);
    return box;
}

QVBoxLayout *partColumn(QWidget *part) {
    auto *l = new QVBoxLayout(part);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// Logical vertical DPI over 96: this gives 1.0 at 96 DPI and 1.5 at 144 DPI.
double textScale(const QWidget *w) { return w->logicalDpiY() / 96.0; }

QWidget *kindToggle(const QString &kind, bool active, std::function<void()> onTap) {
    return new KindToggle(kind, active, std::move(onTap));
}

QWidget *tileGrid(const QList<tr::TrainingStatTile> &tiles) { return new TileGrid(tiles); }

} // namespace tessaly::trainingview
