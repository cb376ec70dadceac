/*
 * Builds the player report tab and the dialogs it opens: the comparison-mode choice, the player
 * picker with its searchable tile grid, and a radar chart widget. The constructor copies the
 * report model and builds everything once: a header with crest, name, subtitle and buttons to
 * switch player or team, then a scrolling body of stat cards, a summary panel and collapsible
 * sections for charts, training and games. The sections get their content from callbacks that
 * capture this and read m_model and m_in, so those members must stay as built. On resize only the
 * padding is applied again, and fitHeader may move the titles under the header row.
 */
#include "presentation/reports/widgets/reports_player_tab.h"

#include "core/theme/app_icons.h"
#include "core/utils/playtime_calculator.h"
#include "domain/text.h"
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
#include "presentation/kit/local_file_image_io.h"
#include "presentation/kit/logic/short_labels.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/kit/text_field.h"
#include "presentation/reports/logic/radar_layout.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/logic/report_view_models.h"
#include "presentation/reports/report_training.h"
#include "presentation/reports/widgets/report_stat_detail.h"
#include "presentation/reports/widgets/reports_filters.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace tessaly {

namespace {

// The icon is top-aligned so that it sits beside the first line when the text wraps. The text
// takes the stretch.
QWidget *iconLine(char32_t icon, AppColor color, QWidget *text) {
    auto *w = new QWidget();
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new AppIcon(icon, 18, color), 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return w;
}

// A rounded bordered panel around a column.
class Panel final : public QWidget {
public:
    explicit Panel(QWidget *content, QWidget *parent = nullptr) : QWidget(parent) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(16, 14, 16, 14);
        l->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        fillRoundedRect(p, box, 18, t.surfaceContainer);
        strokeRoundedRect(p, box, 18, t.border, 1.0);
    }
};

// "vs Time" / "vs Próprio".
class ModeChip final : public QWidget {
public:
    ModeChip(char32_t icon, const QString &text, QWidget *parent = nullptr)
        : QWidget(parent), m_icon(icon), m_text(text) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The width is 10 px of left padding, a 16 px icon, a 6 px gap, the text and 12 px on the
    // right. paintEvent draws the text at x = 32 = 10 + 16 + 6 to match.
    QSize sizeHint() const override {
        return QSize(
            10 + 16 + 6 +
                static_cast<int>(QFontMetricsF(appSansFont(12, 700)).horizontalAdvance(m_text)) +
                12,
            28);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        fillRoundedRect(p, box, 10, t.accentSoft);
        paintGlyph(p, QRectF(10, 6, 16, 16), m_icon, 16, t.accentText);
        p.setPen(t.accentText);
        drawTextCentredV(p, 32, height() / 2.0, m_text, appSansFont(12, 700));
    }

private:
    char32_t m_icon;
    QString m_text;
};

// "Trocar" or an icon button of the header.
class TrocarBotao final : public AppTappable {
public:
    TrocarBotao(const QString &label, std::optional<char32_t> icon, const QString &tooltip,
                std::function<void()> onTap, QWidget *parent = nullptr)
        : AppTappable(parent), m_icon(icon) {
        setText(label);
        // An icon-only button has no label, so its tooltip serves as its accessible name.
        setAccessibleName(label.isEmpty() ? tooltip : label);
        if (!tooltip.isEmpty()) setToolTip(tooltip);
        setOnTap(std::move(onTap));
    }
    QSize sizeHint() const override {
        // An icon-only button is a 38 px square. A labelled one is its text advance plus 24 px
        // wide.
        if (text().isEmpty()) return QSize(38, 38);
        return QSize(24 + static_cast<int>(std::ceil(
                              QFontMetricsF(appSansFont(13, 700)).horizontalAdvance(text()))),
                     38);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        paintTappableBox(p, box, 12, t.subtleFill);
        // The icon is drawn only when there is no label. A labelled button draws its text even if
        // it also has an icon.
        if (text().isEmpty() && m_icon) {
            paintGlyph(p, box, *m_icon, 20, t.accentText);
            return;
        }
        p.setFont(appSansFont(13, 700));
        p.setPen(t.text);
        p.drawText(box, Qt::AlignCenter, text());
    }

private:
    std::optional<char32_t> m_icon;
};

// A choice of the comparison dialog.
class ComparisonOption final : public AppTappable {
public:
    ComparisonOption(const QString &title, const QString &subtitle, bool selected,
                     QWidget *parent = nullptr)
        : AppTappable(parent), m_subtitle(subtitle), m_selected(selected) {
        setText(title);
        setAccessibleName(title);
        setFixedHeight(64);
    }
    bool selected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(360, 64); }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        paintTappableBox(p, box, 14, m_selected ? QBrush(t.accentSoft) : QBrush(), m_selected);
        paintGlyph(p, QRectF(14, (height() - 20) / 2.0, 20, 20),
                   m_selected ? glyph::radioChecked : glyph::radioUnchecked, 20,
                   m_selected ? t.accentText : t.textMuted);
        const QFont tf = appSansFont(14, 700), sf = appSansFont(12, 400);
        const QFontMetricsF tfm(tf), sfm(sf);
        // The title and subtitle are stacked with no gap and centred as a pair. Text starts at x
        // 46, after the radio glyph at 14 to 34 and a 12 px gap.
        const double top = (height() - tfm.height() - sfm.height()) / 2;
        p.setFont(tf);
        p.setPen(m_selected ? t.accentText : t.text);
        paintFittedTextAt(p, this, QPointF(46, top + tfm.ascent()), width() - 60, text(), tf);
        p.setPen(t.textMuted);
        paintFittedTextAt(p, this, QPointF(46, top + tfm.height() + sfm.ascent()), width() - 60,
                          m_subtitle, sf);
    }

private:
    QString m_subtitle;
    bool m_selected;
};

// A tile of the player picker.
class PlayerTile final : public AppTappable {
public:
    PlayerTile(const Player &player, bool current, const QString &avatar, int radius,
               PersonNameList *names, QWidget *parent = nullptr)
        : AppTappable(parent), m_player(player), m_current(current), m_radius(radius),
          m_names(names) {
        setText(player.displayName());
        setAccessibleName(text());
        // The tile registers its name, with a callback for the width it has, in the shared
        // PersonNameList that paintPersonName later consults.
        names->add(this, text(), [this] { return nameRoom(); });
        // Any non-empty avatar path marks the tile as having a photo, even if loading fails. The
        // photo is requested at four times the radius, for example 88 px for a radius of 22.
        if (!avatar.isEmpty()) {
            m_hasPhoto = true;
            if (auto provider = localFileImageProvider(avatar))
                m_photo = provider->image(radius * 4);
        }
    }

    // The grid's columns decide the avatar's size: the tile follows when they change.
    void setRadius(int radius) {
        // An unchanged radius skips the repaint, since place calls this for every tile on each
        // resize.
        if (radius == m_radius) return;
        m_radius = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        fillRoundedRect(p, box, 14,
                        m_current ? t.accentSoft : withOpacity(t.surfaceContainer, 0.6));
        paintInk(p, box, 14, t.text);
        strokeRoundedRect(p, box, 14, m_current || showsFocus() ? t.accent : t.border, 1.0);
        // The avatar circle is centred horizontally, 12 px from the top, with a diameter of twice
        // the radius.
        const QRectF avatar(width() / 2.0 - m_radius, 12, 2.0 * m_radius, 2.0 * m_radius);
        p.setPen(Qt::NoPen);
        p.setBrush(t.subtleFill);
        p.drawEllipse(avatar);
        if (m_hasPhoto) {
            if (!m_photo.isNull()) {
                QPainterPath clip;
                clip.addEllipse(avatar);
                p.save();
                p.setClipPath(clip);
                // Scaling by expanding and then centring fills the whole circle; the clip path
                // crops what overflows.
                const QSizeF s =
                    QSizeF(m_photo.size()).scaled(avatar.size(), Qt::KeepAspectRatioByExpanding);
                p.drawImage(QRectF(avatar.center().x() - s.width() / 2,
                                   avatar.center().y() - s.height() / 2, s.width(), s.height()),
                            m_photo);
                p.restore();
            }
        } else {
            QString mono;
            // The monogram is "#" plus the jersey number when there is one, else the first letter
            // of the trimmed nickname in upper case, else "?".
            if (m_player.jerseyNumber)
                mono = QStringLiteral("#") + QString::number(*m_player.jerseyNumber);
            else
                mono = m_player.nickname.trimmed().isEmpty()
                           ? QStringLiteral("?")
                           : m_player.nickname.trimmed().left(1).toUpper();
            // The monogram's size follows the avatar: a radius of 22 gives a 13.2 pt font.
            p.setFont(appSansFont(0.6 * m_radius, 800));
            p.setPen(t.accentText);
            p.drawText(avatar, Qt::AlignCenter, mono);
        }
        double y = avatar.bottom() + 6;
        // The name is 12 pt on the six-column grid (radius 28) and 11 pt on the smaller ones.
        const QFont nf = appSansFont(m_radius >= 28 ? 12 : 11, 600);
        const QFontMetricsF nfm(nf);
        p.setFont(nf);
        p.setPen(t.text);
        paintPersonName(p, this, QRectF(6, y, nameRoom(), nfm.height()), text(), nf,
                        Qt::AlignCenter, m_names);
        y += nfm.height();
        if (m_player.jerseyNumber) {
            p.setFont(appSansFont(10, 700));
            p.setPen(t.accentText);
            p.drawText(QRectF(6, y, width() - 12, 14), Qt::AlignCenter,
                       QStringLiteral("#") + QString::number(*m_player.jerseyNumber));
        }
    }

private:
    // The name gets the tile width less 6 px on each side, never below zero.
    double nameRoom() const { return std::max(0, width() - 12); }
    Player m_player;
    bool m_current;
    int m_radius;
    // A QPointer, because setSearch deletes the list while old tiles scheduled for deletion may
    // still hold it.
    QPointer<PersonNameList> m_names;
    bool m_hasPhoto = false;
    QImage m_photo;
};

// The grid of the picker, refiltered by the search text.
class ReportPlayerGrid final : public QWidget {
public:
    ReportPlayerGrid(QList<Player> players, std::optional<qint64> current,
                     QHash<qint64, QString> avatars, std::function<void(qint64)> onPick,
                     QWidget *parent = nullptr)
        : QWidget(parent), m_players(std::move(players)), m_current(current),
          m_avatars(std::move(avatars)), m_onPick(std::move(onPick)) {
        setObjectName(QStringLiteral("ReportPlayerGrid"));
        m_empty = new AppText(QStringLiteral("Nenhum atleta encontrado."),
                              currentAppTheme().text(AppTextRole::bodyMedium).withSize(13),
                              AppColor::textMuted, this);
        m_empty->setAlignment(Qt::AlignCenter);
        setSearch(QString());
    }
    void setSearch(const QString &search) {
        // The old tiles are deleted later, not at once. The search edit's signal may arrive while
        // the event loop is still using them.
        for (PlayerTile *tile : std::as_const(m_tiles)) tile->deleteLater();
        m_tiles.clear();
        // The names are told apart among the tiles shown.
        delete m_names;
        m_names = new PersonNameList(this);
        for (const Player &pl : m_players) {
            if (!playerMatchesSearch(pl, search)) continue;
            const qint64 id = pl.id;
            auto *tile =
                new PlayerTile(pl, m_current == id, m_avatars.value(id), radius(), m_names, this);
            connect(tile, &QAbstractButton::clicked, this, [this, id] {
                if (m_onPick) m_onPick(id);
            });
            // Tiles are placed by hand, not by a layout, and a child created after its parent is
            // shown stays hidden until shown.
            tile->show();
            m_tiles.append(tile);
        }
        m_empty->setVisible(m_tiles.isEmpty());
        place();
        updateGeometry();
    }
    int tileCount() const { return static_cast<int>(m_tiles.size()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // An empty grid reserves its message with 24 px above and below it.
        if (m_tiles.isEmpty()) return 24 + m_empty->sizeHint().height() + 24;
        const int cols = columnsFor(w);
        // Rows are the ceiling of tiles over columns: 10 tiles in 4 columns give 3 rows.
        const int rows = static_cast<int>((m_tiles.size() + cols - 1) / cols);
        const int tw = (w - (cols - 1) * 8) / cols;
        // Tiles are taller than wide. At w = 400 there are 4 columns, so tw = (400 − 24) / 4 = 94
        // and th = 94 / 0.78 = 120. Ten tiles then need 3 × 120 + 2 × 8 = 376 px.
        const int th = static_cast<int>(tw / (cols == 6 ? 0.72 : 0.78));
        return rows * th + (rows - 1) * 8;
    }
    QSize sizeHint() const override { return QSize(688, heightForWidth(688)); }
    // Below 260 px the grid has 3 columns, below 420 px it has 4, and otherwise 6.
    static int columnsFor(int w) { return w < 260 ? 3 : w < 420 ? 4 : 6; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    int radius() const {
        // Before the grid has a width it assumes 688 px, the width sizeHint uses, which gives six
        // columns.
        const int c = columnsFor(width() > 0 ? width() : 688);
        return c == 3 ? 18 : c == 4 ? 22 : 28;
    }
    void place() {
        const int w = width() > 0 ? width() : 688;
        m_empty->setGeometry(0, 24, w, m_empty->sizeHint().height());
        const int cols = columnsFor(w);
        const int tw = (w - (cols - 1) * 8) / cols;
        const int th = static_cast<int>(tw / (cols == 6 ? 0.72 : 0.78));
        for (int i = 0; i < m_tiles.size(); ++i) {
            m_tiles[i]->setRadius(radius());
            // Tiles fill row by row with 8 px gaps in both directions.
            m_tiles[i]->setGeometry((i % cols) * (tw + 8), (i / cols) * (th + 8), tw, th);
        }
    }
    QList<Player> m_players;
    std::optional<qint64> m_current;
    QHash<qint64, QString> m_avatars;
    std::function<void(qint64)> m_onPick;
    QList<PlayerTile *> m_tiles;
    AppText *m_empty;
    PersonNameList *m_names = nullptr;
};

} // namespace

bool playerMatchesSearch(const Player &player, const QString &search) {
    // An empty search matches everyone. The nickname matches case-insensitively as a substring.
    // The jersey number matches on its digits, so "1" finds numbers 1, 10 and 21.
    if (search.isEmpty()) return true;
    if (player.nickname.toLower().contains(search.toLower())) return true;
    return player.jerseyNumber && QString::number(*player.jerseyNumber).contains(search);
}

// ---- RadarChart ----

RadarChart::RadarChart(QList<RadarAxis> axes, QWidget *parent)
    : QWidget(parent), m_axes(std::move(axes)) {
    setObjectName(QStringLiteral("RadarChart"));
    setMaximumWidth(280);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// The chart is square and never taller than 280 px, its maximum width.
int RadarChart::heightForWidth(int width) const { return std::min(width, 280); }

void RadarChart::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    const int k = static_cast<int>(m_axes.size());
    // A polygon needs at least three axes, so fewer draw nothing.
    if (k < 3) return;
    const QSizeF size(width(), height());
    const RadarFrame frame = radarFrame(size, k);
    const double R = frame.radius;
    if (R <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto polygon = [&](double r) {
        QPolygonF poly;
        // Looping to i == k repeats the first vertex, which closes the ring as a polyline.
        for (int i = 0; i <= k; ++i) poly << frame.at(i % k, r);
        return poly;
    };
    QList<double> values;
    for (const RadarAxis &axis : m_axes) values.append(axis.value);

    const QFont af = appSansFont(10, 700);
    const QFontMetricsF afm(af);
    QList<QRectF> axisBoxes;
    for (int i = 0; i < k; ++i) {
        // Each axis label is centred on a point 17 px beyond the outer ring.
        const QPointF pt = frame.at(i, R + 17);
        const double tw = afm.horizontalAdvance(m_axes[i].label);
        axisBoxes.append(QRectF(pt.x() - tw / 2, pt.y() - afm.height() / 2, tw, afm.height()));
    }
    const QFont rf = appSansFont(8.5, 700);
    const QFontMetricsF rfm(rf);
    const QStringList rings = radarRingLabels();
    QList<QSizeF> ringSizes;
    for (const QString &label : rings)
        ringSizes.append(QSizeF(rfm.horizontalAdvance(label), rfm.height()));
    const QList<QRectF> ringBoxes = radarRingLabelBoxes(frame, size, values, ringSizes, axisBoxes);

    // The lines stop short of the ring labels, so that none runs through a figure.
    QRegion around(rect());
    for (const QRectF &box : ringBoxes)
        around -= box.adjusted(-1.5, -1.5, 1.5, 1.5).toAlignedRect();
    p.save();
    p.setClipRegion(around);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(t.border, 0.8));
    // The four rings are at quarters of R. The note's scale of 0.5×, 1×, 1.5× and 2× the reference
    // maps onto them, so the reference sits at 0.5 R.
    for (double f : {0.25, 0.5, 0.75, 1.0}) p.drawPolyline(polygon(f * R));
    p.setPen(QPen(t.border, 0.5));
    for (int i = 0; i < k; ++i) p.drawLine(frame.centre, frame.at(i, R));
    // The reference ring, dashed: 3 on, 3 off along each side.
    QPen ref(withOpacity(t.warn, 0.6), 1.2);
    // Qt measures dash patterns in pen widths. Dividing by the 1.2 width makes each dash and gap 3
    // px.
    ref.setDashPattern({3 / 1.2, 3 / 1.2});
    p.setPen(ref);
    p.drawPolyline(polygon(0.5 * R));
    p.restore();

    const QList<QPointF> outline = radarOutline(frame, values);
    QPainterPath path;
    path.addPolygon(QPolygonF(outline));
    path.closeSubpath();
    // The fill is not clipped; only the outline stroke stops at the ring labels.
    p.fillPath(path, withOpacity(t.accent, 0.2));
    p.save();
    p.setClipRegion(around);
    p.setPen(QPen(t.accent, kRadarOutlineWidth));
    p.drawPath(path);
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(t.accentText);
    for (const QPointF &pt : outline) p.drawEllipse(pt, kRadarDotRadius, kRadarDotRadius);

    p.setFont(rf);
    for (qsizetype j = 0; j < ringBoxes.size(); ++j) {
        // The second ring label takes the warn colour, the same colour as the dashed reference
        // ring.
        p.setPen(j == 1 ? t.warn : t.textMuted);
        p.drawText(QPointF(ringBoxes[j].left(), ringBoxes[j].top() + rfm.ascent()), rings[j]);
    }
    p.setFont(af);
    p.setPen(t.textMuted);
    for (int i = 0; i < k; ++i)
        p.drawText(QPointF(axisBoxes[i].left(), axisBoxes[i].top() + afm.ascent()),
                   m_axes[i].label);
}

// ---- dialogs ----

QCoro::Task<std::optional<ComparisonMode>> showComparisonModeDialog(QWidget *context,
                                                                    ComparisonMode current) {
    auto builder = [current](AppModal<ComparisonMode> modal) -> QWidget * {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("ComparisonModeDialog"));
        dialog->setTitle(new AppModalTitle(
            QStringLiteral("Modo de comparação"),
            QStringLiteral("Vale para a comparação, o radar e o detalhe das métricas.")));
        auto *body = new QWidget();
        body->setMaximumWidth(420);
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(new AppText(QStringLiteral("Como deseja avaliar o desempenho do atleta?"),
                                   AppTextRole::bodyMedium, AppColor::textMuted));
        col->addSpacing(20);
        auto *team =
            new ComparisonOption(QStringLiteral("Comparar com o time"),
                                 QStringLiteral("Atleta contra a média do elenco no período."),
                                 current == ComparisonMode::vsTeam);
        auto *self = new ComparisonOption(
            QStringLiteral("Evolução individual"),
            QStringLiteral("Segunda metade do período contra a primeira, só ele."),
            current == ComparisonMode::vsSelf);
        // Each option closes the modal with its mode, even when it is already the current one.
        // "Fechar" dismisses, and the caller gets none.
        QObject::connect(team, &QAbstractButton::clicked, team,
                         [modal] { modal.close(ComparisonMode::vsTeam); });
        QObject::connect(self, &QAbstractButton::clicked, self,
                         [modal] { modal.close(ComparisonMode::vsSelf); });
        col->addWidget(team);
        col->addSpacing(10);
        col->addWidget(self);
        dialog->setContent(body);
        auto *close = new AppButton(QStringLiteral("Fechar"), AppButtonVariant::text);
        QObject::connect(close, &QAbstractButton::clicked, close, [modal] { modal.dismiss(); });
        dialog->addAction(close);
        return dialog;
    };
    auto task = showAppModal<ComparisonMode>(context, builder);
    std::optional<ComparisonMode> mode = co_await task;
    co_return mode;
}

QCoro::Task<std::optional<qint64>> showPlayerPicker(QWidget *context, QList<Player> players,
                                                    std::optional<qint64> current,
                                                    QHash<qint64, QString> avatars) {
    // With no players there is no dialog, and the caller gets none.
    if (players.isEmpty()) co_return std::nullopt;
    const QWidget *top = context ? context->window() : nullptr;
    // The window size is read once, when the picker opens, and is 1280×800 when there is no
    // context.
    const QSize screen = top ? top->size() : QSize(1280, 800);
    auto builder = [=](AppModal<qint64> modal) -> QWidget * {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("PlayerPicker"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Atletas")));
        auto *body = new QWidget();
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        auto *search = new QLineEdit();
        search->setObjectName(QStringLiteral("PlayerSearch"));
        search->setPlaceholderText(QStringLiteral("Buscar atleta"));
        addLeadingIcon(search, glyph::search);
        col->addWidget(search);
        auto *grid = new ReportPlayerGrid(players, current, avatars,
                                          [modal](qint64 id) { modal.close(id); });
        // Every change to the search text rebuilds the grid's tiles.
        QObject::connect(search, &QLineEdit::textChanged, grid,
                         [grid](const QString &t) { grid->setSearch(t); });
        auto *scroll = new ReportScrollArea(grid);
        col->addWidget(scroll);
        // 720 wide from a 600 px window, else the dialog's width less its insets; again
        // when the window changes width.
        followWindowWidth(body, context, [](double windowWidth) {
            // A 500 px window gives int(460) − 32 = 428 px. From 600 px up the width is fixed at
            // 720.
            return windowWidth < 600 ? std::max(0, int(0.92 * windowWidth) - 32) : 720;
        });
        // Narrow windows cap the body at 55% of the window height. Wider ones cap it at 60% but no
        // less than 420 px, so 1280×800 gives 480 and 400×700 gives 385.
        body->setMaximumHeight(screen.width() < 600
                                   ? static_cast<int>(screen.height() * 0.55)
                                   : static_cast<int>(std::max(screen.height() * 0.6, 420.0)));
        dialog->setContent(body, QMargins(16, 16, 16, 0), false);
        auto *close = new AppButton(QStringLiteral("Fechar"), AppButtonVariant::text);
        QObject::connect(close, &QAbstractButton::clicked, close, [modal] { modal.dismiss(); });
        dialog->addAction(close);
        return dialog;
    };
    auto task = showAppModal<qint64>(context, builder);
    std::optional<qint64> chosen = co_await task;
    co_return chosen;
}

// ---- ReportsPlayerTab ----

ReportsPlayerTab::ReportsPlayerTab(const ServerDataState &data, const PlayerReportModel *model,
                                   ReportsPlayerTabInputs inputs, QWidget *parent)
    : QWidget(parent), m_data(data), m_in(std::move(inputs)) {
    setObjectName(QStringLiteral("ReportsPlayerTab"));
    // The model is copied, so the tab does not depend on the caller keeping it. Without a model
    // the tab shows the choose-an-athlete art.
    if (model) {
        m_model = *model;
        m_hasModel = true;
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // With no teams the tab stays an empty layout: header, body and scroll are never created, and
    // applyPadding is not run.
    if (data.teams.isEmpty()) return;
    // An unknown team id falls back to the first team.
    Team team = data.teams.first();
    for (const Team &t : data.teams)
        if (t.id == m_in.teamId) {
            team = t;
            break;
        }
    const Player *player = nullptr;
    for (const Player &p : m_in.players)
        if (m_in.playerId && p.id == *m_in.playerId) player = &p;
    const int scouted = m_hasModel ? static_cast<int>(m_model.played.size()) : 0;
    m_header = buildHeader(team, player, scouted);
    outer->addWidget(m_header);
    outer->addWidget(new AppDivider());

    m_body = new QWidget();
    QVBoxLayout *col = startReportBody(m_body, m_in);
    // Content needs a chosen player, a non-empty player list and a model. Anything less shows the
    // prompt to pick an athlete.
    if (m_in.playerId && !m_in.players.isEmpty() && m_hasModel) {
        buildContent(col);
    } else {
        auto *choose = new AppButton(QStringLiteral("Escolher atleta"), AppButtonVariant::filled);
        choose->setLeadingGlyph(glyph::person);
        // The callback is copied into the lambda so that the button does not capture the tab.
        auto pick = m_in.onPickPlayer;
        connect(choose, &QAbstractButton::clicked, choose, [pick] {
            if (pick) pick();
        });
        m_empty = new ReportEmptyArt(
            QStringLiteral("assets/img/art-empty-roster.png"), std::nullopt,
            QStringLiteral("Escolha um atleta para começar"),
            QStringLiteral("Selecione um time e depois um atleta da lista para ver o "
                           "desempenho detalhado aqui."),
            choose);
        col->addWidget(m_empty);
    }
    col->addStretch(1);
    m_scroll = new ReportScrollArea(m_body);
    outer->addWidget(m_scroll, 1);
    // Padding and the header fit are applied once after building, so the tab matches its current
    // width before any resize.
    applyPadding();
}

QWidget *ReportsPlayerTab::buildHeader(const Team &team, const Player *player, int scoutedGames) {
    auto *band = new QWidget();
    auto *column = new QVBoxLayout(band);
    column->setSpacing(8);
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    column->addLayout(row);
    if (m_in.canGoBack) {
        row->addWidget(new ReportBackSquare(m_in.onBack, false), 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    // The crest shows the player's jersey number when there is one, else the team's initial with
    // its logo.
    if (player && player->jerseyNumber)
        row->addWidget(new ReportCrest(QString::number(*player->jerseyNumber)), 0,
                       Qt::AlignVCenter);
    else
        row->addWidget(new ReportCrest(team.name.trimmed().isEmpty()
                                           ? QStringLiteral("?")
                                           : team.name.trimmed().left(1).toUpper(),
                                       m_in.teamLogo),
                       0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    m_titles = titles;
    m_title = new AppText(
        player ? capitalizeWords(player->nickname) : team.name.toUpper(),
        currentAppTheme().text(AppTextRole::headlineSmall).withSize(24).withLineHeight(1.1));
    m_title->setWordWrap(false);
    setTextFitMode(m_title, player ? TextFitMode::person : TextFitMode::middle);
    titles->addWidget(m_title);
    QString subtitle;
    if (!player) {
        subtitle = QStringLiteral("Escolha o time e depois um atleta para ver o relatório.");
    } else {
        QStringList parts;
        if (player->jerseyNumber)
            parts << QStringLiteral("#") + QString::number(*player->jerseyNumber);
        if (player->position && !player->position->trimmed().isEmpty()) parts << *player->position;
        // The subtitle reads, for example, "#7 · 3 jogos com scout", with the singular "jogo" for
        // exactly one game.
        parts << QString::number(scoutedGames) +
                     (scoutedGames == 1 ? QStringLiteral(" jogo") : QStringLiteral(" jogos")) +
                     QStringLiteral(" com scout");
        subtitle = parts.join(QStringLiteral(" · "));
    }
    m_subtitle = new AppText(
        subtitle, currentAppTheme().text(AppTextRole::bodySmall).withSize(12).withLineHeight(1.35));
    m_subtitle->setFixedColor(withOpacity(AppTokensOf::tokens().text, 0.78));
    m_subtitle->setMaxLines(2);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    row->addSpacing(12);
    auto *swap =
        new TrocarBotao(QStringLiteral("Trocar"), std::nullopt, QString(), m_in.onPickPlayer);
    m_pickPlayer = swap;
    row->addWidget(swap, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    m_pickTeam =
        new TrocarBotao(QString(), glyph::groups, QStringLiteral("Trocar time"), m_in.onPickTeam);
    row->addWidget(m_pickTeam, 0, Qt::AlignVCenter);
    return band;
}

// When the titles would be left too narrow a column between the crest and the buttons, they
// take the band's whole width under them, the name on up to two lines.
void ReportsPlayerTab::fitHeader() {
    if (!m_header || !m_title) return;
    auto *column = static_cast<QVBoxLayout *>(m_header->layout());
    const QMargins margins = column->contentsMargins();
    // This sums the fixed widths and the buttons' size hints beside the titles. With no back
    // button, a 70 px "Trocar" and the 38 px team button it is 48 + 24 + 70 + 12 + 38 = 192 px.
    const int besides = (m_in.canGoBack ? 38 + 12 : 0) + 48 + 12 + 12 +
                        m_pickPlayer->sizeHint().width() + 12 + m_pickTeam->sizeHint().width();
    const bool stacked = width() - margins.left() - margins.right() - besides < kNarrowTitles;
    // Widgets are moved only when the state flips, not on every resize.
    if (stacked == m_stacked) return;
    m_stacked = stacked;
    QBoxLayout *from = stacked ? static_cast<QBoxLayout *>(m_titles) : column;
    QBoxLayout *to = stacked ? static_cast<QBoxLayout *>(column) : m_titles;
    // When stacked, the title and subtitle leave the row's titles column and go into the outer
    // column below the row. Unstacking moves them back.
    for (AppText *text : {m_title, m_subtitle}) {
        from->removeWidget(text);
        to->addWidget(text);
    }
    m_title->setWordWrap(stacked);
    m_title->setMaxLines(stacked ? 2 : 0);
}

void ReportsPlayerTab::buildContent(QVBoxLayout *col) {
    const PlayerReportModel &m = m_model;
    const qsizetype n = m.played.size();
    // Without scouted games no cards or sections are built. Active filters get the filtered-out
    // art, and otherwise the no-scout art.
    if (m.scoutedGameIds.isEmpty()) {
        if (m_in.filter.hasFilters()) {
            m_empty = filteredOutArt(
                QStringLiteral("Limpe os filtros para ver todos os jogos do período."), m_in);
        } else {
            m_empty = new ReportEmptyArt(
                QStringLiteral("assets/img/art-empty-games.png"), std::nullopt,
                QStringLiteral("Este atleta ainda não tem scout"),
                QStringLiteral("Marque um jogo com ele em quadra para o relatório individual "
                               "aparecer. Os treinos dele continuam na seção Treinos."));
        }
        col->addWidget(m_empty);
        return;
    }
    // Each section opens as it was saved under its title, or at the given default.
    const auto open = [this](const QString &title, bool initially) {
        return m_in.sectionStates.value(title, initially);
    };
    QList<QWidget *> tiles;
    auto *games = new ReportStatCard(QStringLiteral("Jogos"), QString::number(n), 0, std::nullopt,
                                     {}, QStringLiteral("com scout do atleta"), m_in.onOpenFilters);
    tiles << games;
    m_cards << games;
    for (const PlayerMetricCard &c : m.cards) {
        const QString desc = playerTrendDescription(c.selfInEffect, c.trend);
        QString rankLabel, rankSubtitle;
        // A rank of 2 among 11 reads "Top 2 do time" and "2º de 11 atletas com jogo no período",
        // with "· menos é melhor" appended for stats where less is better.
        if (c.ranking) {
            rankLabel = QStringLiteral("Top ") + QString::number(c.ranking->rank) +
                        QStringLiteral(" do time");
            rankSubtitle =
                QString::number(c.ranking->rank) + QStringLiteral("º de ") +
                QString::number(c.ranking->total) + QStringLiteral(" atletas com jogo no período") +
                (isNegativeStat(c.key) ? QStringLiteral(" · menos é melhor") : QString());
        }
        // The values are copied into locals so the detail lambda owns them after the loop. cardPtr
        // keeps the dialog from opening from a deleted card.
        const QList<PlayerGameStats> lines = m.played;
        const StatKey key = c.key;
        const QString value = c.valueText;
        const int trend = c.trend;
        auto *card =
            new ReportStatCard(c.label, c.valueText, c.trend, c.key, lines, std::nullopt, {});
        card->setTrendCaption(playerTrendCaption(c.selfInEffect, c.trend));
        QPointer<ReportStatCard> cardPtr(card);
        card->setDetailAction([cardPtr, key, lines, value, trend, desc, rankLabel, rankSubtitle] {
            if (cardPtr)
                showStatDetailDialog(cardPtr, value, key, lines, trendGlyph(trend), desc, rankLabel,
                                     rankSubtitle);
        });
        tiles << card;
        m_cards << card;
    }
    col->addWidget(new StatTileRow(tiles, 9, std::nullopt, 260));
    col->addSpacing(18);
    // The summary needs at least one played game.
    if (n > 0) {
        m_summary = buildSummary();
        col->addWidget(m_summary);
        col->addSpacing(12);
    }
    // Charts need played games, at least one metric card and at least one chart switched on.
    if (n > 0 && !m.cards.isEmpty() && (m_in.showEvolutionChart || m_in.showRadarChart)) {
        const QString gr = QStringLiteral("Gráficos");
        col->addWidget(new CollapsibleSection(
            gr, glyph::showChart, open(gr, true), [this] { return buildCharts(); },
            QStringLiteral("Evolução por jogo e perfil do atleta")));
    }
    const QString tr = QStringLiteral("Treinos");
    col->addWidget(new CollapsibleSection(
        tr, glyph::fitnessCenter, open(tr, false),
        [this]() -> QWidget * {
            std::optional<std::pair<DateTime, DateTime>> period;
            // Training gets a period only when both filter dates are set. Otherwise it is built
            // without one.
            if (m_in.filter.from && m_in.filter.to) period = {{*m_in.filter.from, *m_in.filter.to}};
            QWidget *section = nullptr;
            if (m_in.training)
                section = m_in.training->buildSection(m_model.teamId, m_in.playerId, period);
            return reportColumn({new ReportScopeLine(m_model.playerName, m_in.filter), section}, 0);
        },
        m.playerName + QStringLiteral(" · o período do relatório vale aqui também"),
        AppTokensOf::tokens().secondary));
    const QString jj = QStringLiteral("Jogo a jogo");
    col->addWidget(new CollapsibleSection(
        jj, glyph::basketball, open(jj, false), [this] { return buildGames(); },
        contagemDeJogos(m.games.size()) + QStringLiteral(" no período")));
}

QWidget *ReportsPlayerTab::buildSummary() {
    const PlayerReportModel &m = m_model;
    QList<QWidget *> lines;
    lines << new ModeChip(m.selfInEffect ? glyph::trendingUp : glyph::groups,
                          m.selfInEffect ? QStringLiteral("vs Próprio")
                                         : QStringLiteral("vs Time"));
    QStringList texts;
    // Shown when individual evolution was asked for but the model fell back to the team
    // comparison.
    if (m_in.comparisonMode == ComparisonMode::vsSelf && !m.selfInEffect) {
        const QString t = QStringLiteral("Poucos jogos para evolução individual (são precisos 4): "
                                         "comparando com a média do time.");
        lines << new AppText(t, AppTextRole::bodySmall, AppColor::textMuted);
        texts << t;
    }
    if (m.playSeconds > 0) {
        auto *t = new AppText(QString(), AppTextRole::bodyMedium, AppColor::textMuted);
        // The average is the total seconds over the games with time, rounded: 3000 s over 4 games
        // gives 750 s.
        const QString avg =
            formatPlaytime(std::llround(static_cast<double>(m.playSeconds) / m.gamesWithTime));
        t->setSpans(
            {{formatPlaytime(m.playSeconds), 600, AppColor::accent},
             {QStringLiteral(" total · "), std::nullopt, std::nullopt},
             {avg, 600, AppColor::accent},
             {QStringLiteral("/jogo em ") + QString::number(m.gamesWithTime) +
                  (m.gamesWithTime == 1 ? QStringLiteral(" jogo") : QStringLiteral(" jogos")),
              std::nullopt, std::nullopt}});
        lines << iconLine(glyph::timer, AppColor::accent, t);
        texts << t->text();
    }
    // The best-game line is shown only if that game is in gamesById, since the opponent's name
    // comes from it.
    if (m.best && m.gamesById.contains(m.best->gameId)) {
        const GamePerspective p =
            gamePerspectiveFor(m.gamesById.value(m.best->gameId), m.teamId, m_data.teams);
        const QString t = QStringLiteral("Melhor jogo: ") + QString::number(m.best->points()) +
                          QStringLiteral(" pts vs ") + p.opponentName;
        auto *text = new AppText(t, AppTextRole::bodyMedium);
        text->setWordWrap(false);
        lines << iconLine(glyph::trophy, AppColor::warn, text);
        texts << t;
    }
    if (!m.strongPoints.isEmpty()) {
        const QString t = (m.selfInEffect ? QStringLiteral("Melhorando em: ")
                                          : QStringLiteral("Desempenho acima da média em: ")) +
                          m.strongPoints.join(QStringLiteral(", "));
        lines << iconLine(glyph::trendingUp, AppColor::success,
                          new AppText(t, AppTextRole::bodyMedium, AppColor::success));
        texts << t;
    }
    if (!m.weakPoints.isEmpty()) {
        const QString t = (m.selfInEffect ? QStringLiteral("Caindo em: ")
                                          : QStringLiteral("Pode melhorar em: ")) +
                          m.weakPoints.join(QStringLiteral(", "));
        lines << iconLine(glyph::trendingDown, AppColor::danger,
                          new AppText(t, AppTextRole::bodyMedium, AppColor::danger));
        texts << t;
    }
    auto *content = reportColumn(lines, 8);
    auto *panel = new Panel(content);
    panel->setObjectName(QStringLiteral("PlayerSummary"));
    // The lines' plain texts, joined by newlines, are kept on the panel for summaryText to read.
    panel->setProperty("summaryText", texts.join(u'\n'));
    return panel;
}

QWidget *ReportsPlayerTab::buildCharts() {
    const PlayerReportModel &m = m_model;
    const qsizetype n = m.played.size();
    QWidget *evolution = nullptr;
    if (m_in.showEvolutionChart) {
        // With fewer than two games there is no line to draw, so the empty state is shown with the
        // count.
        if (n < 2) {
            evolution = new ChartEmptyState(static_cast<int>(n));
        } else {
            QList<EvolutionSeries> series;
            for (const PlayerMetricCard &c : m.cards) {
                const StatSeriesTexts texts = statSeriesTexts(c.key);
                series.append({texts.name, texts.label, c.perGame, statSeriesColor(c.key),
                               texts.unit, isPercentStat(c.key)});
            }
            QList<std::pair<QString, DateTime>> games;
            for (const PlayerGameStats &l : m.played) {
                const Game g = m.gamesById.value(l.gameId);
                games.append({gamePerspectiveFor(g, m.teamId, m_data.teams).opponentName, g.date});
            }
            evolution = new EvolutionChartPanel(series, chartPointLabelsFor(games));
        }
    }
    QWidget *radarCard = nullptr;
    QList<StatKey> counting;
    for (StatKey k : m.orderedMetrics)
        if (!isPercentStat(k)) counting.append(k);
    // The radar needs at least three played games and at least three counting (non-percent)
    // metrics, even though its axes are built from every ordered metric.
    if (m_in.showRadarChart && n >= 3 && counting.size() >= 3) {
        const QList<RadarAxis> axes =
            radarAxesFor(m.orderedMetrics, m.played, m.teamPlayed, m_in.comparisonMode, m.halves);
        const bool self = radarSelfReference(m_in.comparisonMode, m.halves);
        auto *caption = new AppText(QStringLiteral("PERFIL DO ATLETA"),
                                    currentAppTheme()
                                        .text(AppTextRole::labelSmall)
                                        .withSize(11)
                                        .withWeight(800)
                                        .withLetterSpacing(0.8),
                                    AppColor::textMuted);
        auto *chart = new RadarChart(axes);
        auto *note = new AppText(
            (self ? QStringLiteral("Anel tracejado = a média dele nos primeiros jogos do período.")
                  : QStringLiteral("Anel tracejado = a média do elenco.")) +
                QStringLiteral(" Cada anel vale 0,5× · 1× · 1,5× · 2× essa referência. Nas "
                               "métricas em que menos é melhor o "
                               "eixo é invertido: menos bolas perdidas empurra o ponto para fora."),
            currentAppTheme().text(AppTextRole::bodySmall).withSize(11).withLineHeight(1.5),
            AppColor::textMuted);
        radarCard = new QWidget();
        auto *l = new QVBoxLayout(radarCard);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(caption);
        l->addSpacing(8);
        l->addWidget(chart, 0, Qt::AlignHCenter);
        l->addSpacing(6);
        l->addWidget(note);
    }
    auto *body = new QWidget();
    // The body is built before it is laid out: its width follows from the window's.
    const QWidget *top = window();
    // The charts are built before layout, so the window's width stands in. It is 1280 when the tab
    // has no separate window.
    const double windowWidth = top && top != this ? top->width() : 1280;
    const double sectionWidth = windowWidth - 2 * reportContentPadding(windowWidth).left();
    // The charts sit side by side only when both exist, the window is wide and the section is at
    // least 600 px, with an 18:10 stretch.
    if (radarCard && evolution && AppLayout::isWide(windowWidth) && sectionWidth >= 600) {
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(evolution, 18);
        row->addSpacing(16);
        auto *rule = new AppDivider(Qt::Vertical);
        rule->setFixedSize(1, 200);
        row->addWidget(rule, 0, Qt::AlignVCenter);
        row->addSpacing(16);
        row->addWidget(radarCard, 10);
    } else {
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        if (evolution) l->addWidget(evolution);
        if (radarCard) {
            if (evolution) {
                l->addSpacing(14);
                l->addWidget(new AppDivider());
                l->addSpacing(12);
            }
            l->addWidget(radarCard);
        }
    }
    return body;
}

QWidget *ReportsPlayerTab::buildGames() {
    const PlayerReportModel &m = m_model;
    QList<QWidget *> items;
    const QString note = playerGamesNote(m.played.size(), m.games.size());
    if (!note.isEmpty()) {
        auto *text = new AppText(note, AppTextRole::bodySmall, AppColor::textMuted);
        text->setObjectName(QStringLiteral("PlayerGamesNote"));
        items << iconLine(glyph::info, AppColor::textMuted, text);
    }
    const AppTokens &t = AppTokensOf::tokens();
    QList<QDate> days;
    for (const Game &g : m.games) days.append(dayOf(g.date));
    // Day labels include the year only when the games span more than one year.
    const bool withYear = spansYears(days);
    for (const Game &g : m.games) {
        const std::optional<PlayerGameStats> line =
            m.lineByGame.contains(g.id) ? std::optional<PlayerGameStats>(m.lineByGame.value(g.id))
                                        : std::nullopt;
        const bool didPlay = line && line->didPlay;
        const bool scouted = m.scoutedGameIds.contains(g.id);
        const GamePerspective p = gamePerspectiveFor(g, m.teamId, m_data.teams);
        std::optional<GameBadgeLook> badge;
        // Badges are checked in order: a walkover first, then a game without scout, then a scouted
        // game the player missed. A scouted game he played gets no badge.
        if (g.woOurPlayers || g.woOpponentPlayers)
            badge = GameBadgeLook{QStringLiteral("W.O."), t.textMuted, true};
        else if (!scouted)
            badge = GameBadgeLook{QStringLiteral("Sem scout"), t.textMuted, true};
        else if (!didPlay)
            badge = GameBadgeLook{QStringLiteral("Não jogou"), t.danger, false};
        const QList<StatKey> metrics = m_in.metrics;
        const QString summary = didPlay ? playerGameSummary(*line, metrics) : QString();
        // The tab may be gone when a row is tapped, and the QPointer keeps the dialog from opening
        // on it.
        QPointer<ReportsPlayerTab> self(this);
        items << new ReportGameRowCard(
            p.opponentName, p.scoreLabel(), p.resultLabel(), shortDayText(dayOf(g.date), withYear),
            summary, badge, scouted && !didPlay, [self, p, metrics, g, line] {
                if (self)
                    showPlayerGameDetailDialog(self, p.opponentName, p.opponentScore, p.ownScore,
                                               metrics, g, line);
            });
    }
    return reportColumn(items, 0);
}

QString ReportsPlayerTab::titleText() const { return m_title ? m_title->text() : QString(); }
QString ReportsPlayerTab::subtitleText() const {
    return m_subtitle ? m_subtitle->text() : QString();
}
QString ReportsPlayerTab::summaryText() const {
    return m_summary ? m_summary->property("summaryText").toString() : QString();
}

CollapsibleSection *ReportsPlayerTab::section(const QString &title) const {
    // Searches all descendants and returns the first section with that title, or nullptr.
    for (CollapsibleSection *s : findChildren<CollapsibleSection *>())
        if (s->title() == title) return s;
    return nullptr;
}

QHash<QString, bool> ReportsPlayerTab::sectionStates() const {
    // Starting from the saved states keeps the remembered value of sections not built this time,
    // such as charts without enough games. Built sections overwrite theirs with their current
    // state.
    QHash<QString, bool> out = m_in.sectionStates;
    for (CollapsibleSection *s : findChildren<CollapsibleSection *>())
        out.insert(s->title(), s->isExpanded());
    return out;
}

void ReportsPlayerTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A resize applies the padding again and may stack or unstack the header titles.
    applyPadding();
}

void ReportsPlayerTab::applyPadding() {
    applyReportPadding(width(), m_header, m_body);
    fitHeader();
}

} // namespace tessaly
