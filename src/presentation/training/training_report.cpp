#include "presentation/training/training_report.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/empty_state.h"

#include "core/app_context.h"
#include "core/net/errors.h"
#include "core/platform/share_or_print.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_tokens.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_art.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/date_range_picker.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/logic/training_document.h"
#include "presentation/training/training_report_section.h"
#include "presentation/training/training_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFontMetricsF>
#include <QFuture>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace tessaly {

namespace tr = trainingreport;
using training::Box;
using training::FlowLayout;

namespace {

AppTextStyle textStyleOf(double size, int weight = 400, std::optional<double> lineHeight = {}) {
    AppTextStyle s;
    s.size = size;
    s.weight = weight;
    s.lineHeight = lineHeight;
    return s;
}

AppText *label(const QString &t, const AppTextStyle &s, AppColor color, bool wrap = true) {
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

Box *card(double radius = 20) {
    auto *b = new Box();
    b->setFill(AppColor::surfaceContainer);
    b->setBorder(AppColor::border);
    b->setRadius(radius);
    return b;
}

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
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    c->setFont(f);
    return c;
}

// A kind chip: active in the training accent, inactive muted; both tappable.
class KindToggle final : public AppTappable {
public:
    KindToggle(const QString &kind, bool active, std::function<void()> onTap)
        : m_kind(kind), m_active(active) {
        setObjectName(QStringLiteral("kind_") + kind);
        setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
    }
    QString text() const {
        if (m_kind == kTrainingKindFisico) return QStringLiteral("Físico");
        if (m_kind == kTrainingKindQuadra) return QStringLiteral("Quadra");
        return m_kind;
    }
    bool isActive() const { return m_active; }
    QSize sizeHint() const override {
        return QSize(int(14 + 18 + 6 + QFontMetricsF(font13()).horizontalAdvance(text()) + 14), 36);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &t = AppTokensOf::tokens();
        const QColor ink = m_active ? t.secondary : t.textMuted;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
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
    explicit StatTile(const tr::TrainingStatTile &tile) {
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
        l->addWidget(label(tile.value, vs, toneColor(tile.tone, AppColor::text), false));
        l->addWidget(label(tile.note, textStyleOf(11), AppColor::textMuted, false));
    }
};

// Tiles in equal columns: 190 wide targets on a wide report, 150 otherwise.
class TileGrid final : public QWidget {
public:
    explicit TileGrid(const QList<tr::TrainingStatTile> &tiles) {
        setObjectName(QStringLiteral("tileGrid"));
        for (const auto &t : tiles) m_tiles.append(new StatTile(t));
        for (auto *w : m_tiles) w->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return arrange(w, false); }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }
    QSize minimumSizeHint() const override { return QSize(150, heightForWidth(150)); }
    int columns() const { return tr::tileColumns(width(), int(m_tiles.size())); }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(width(), true); }

private:
    int arrange(int w, bool apply) const {
        if (m_tiles.isEmpty()) return 0;
        const int c = tr::tileColumns(w, int(m_tiles.size()));
        const double tw = (w - 9.0 * (c - 1)) / c;
        int y = 0, rowH = 0;
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int col = i % c;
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
    const AppColor ink = toneColor(tr::toneOf(improved), AppColor::textMuted);
    const char32_t icon = !improved   ? glyph::trendingFlat
                          : *improved ? glyph::trendingUp
                                      : glyph::trendingDown;
    l->addWidget(new AppIcon(icon, 17, ink));
    l->addWidget(label(text, textStyleOf(12, 700), ink, false));
    return chip;
}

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

// The value labels over the chart's left padding, each centred on its grid line.
class ValueAxis final : public QWidget {
public:
    ValueAxis(QStringList labels, QString unit, double leftPadding, double bottomPadding,
              QWidget *parent)
        : QWidget(parent), m_labels(std::move(labels)), m_unit(std::move(unit)),
          m_left(leftPadding), m_bottom(bottomPadding) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        parent->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parent() && event->type() == QEvent::Resize) follow();
        return false;
    }
    void paintEvent(QPaintEvent *) override {
        if (m_labels.isEmpty()) return;
        QPainter p(this);
        QFont f = fontOf(AppFontFamily::sans, 9, 500);
        p.setFont(f);
        p.setPen(tokenColor(AppColor::textMuted));
        const double w = m_left - 4;
        if (!m_unit.isEmpty())
            p.drawText(QRectF(0, 0, w, 14), Qt::AlignRight | Qt::AlignVCenter, m_unit);
        const double plotHeight = std::max(0.0, height() - 18 - m_bottom);
        for (int j = 0; j < m_labels.size(); ++j) {
            const double top = 18 + j / 3.0 * plotHeight - 7;
            QFont fitted = f;
            while (QFontMetricsF(fitted).horizontalAdvance(m_labels[j]) > w &&
                   fitted.pointSizeF() > 5)
                fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
            p.setFont(fitted);
            p.drawText(QRectF(0, top, w, 14), Qt::AlignRight | Qt::AlignVCenter, m_labels[j]);
        }
    }

private:
    // Over the chart's left padding, as high as the chart.
    void follow() {
        if (auto *host = parentWidget()) setGeometry(0, 0, int(m_left), host->height());
    }
    QStringList m_labels;
    QString m_unit;
    double m_left;
    double m_bottom;
};

// The dates above the chart, at the x of the chart's points.
class DateAxis final : public QWidget {
public:
    DateAxis(QList<QDate> dates, double leftInset, double rightInset)
        : m_dates(std::move(dates)), m_left(leftInset), m_right(rightInset) {
        setFixedHeight(16);
        setObjectName(QStringLiteral("dateAxis"));
    }
    QStringList shownLabels() const {
        QStringList out;
        for (int k : tr::datePicks(int(m_dates.size()), int(std::floor(width() / 72.0))))
            out << m_dates[k].toString(QStringLiteral("dd/MM/yy"));
        return out;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (m_dates.isEmpty()) return;
        const double w = width() - m_left - m_right;
        if (w <= 0) return;
        QPainter p(this);
        p.setFont(fontOf(AppFontFamily::sans, 11, 500));
        p.setPen(tokenColor(AppColor::textMuted));
        const int count = int(m_dates.size());
        for (int k : tr::datePicks(count, int(std::floor(width() / 72.0)))) {
            const double x = count == 1 ? m_left + w / 2 : m_left + double(k) / (count - 1) * w;
            // The boxes at either end stay inside the strip, so the first and last dates are
            // never cut by the edge.
            const double left = std::clamp(x - 40, 0.0, std::max(0.0, width() - 80.0));
            p.drawText(QRectF(left, 0, 80, height()), Qt::AlignCenter,
                       m_dates[k].toString(QStringLiteral("dd/MM/yy")));
        }
    }

private:
    QList<QDate> m_dates;
    double m_left;
    double m_right;
};

// Two text widths the memo compares.
double textScale(const QWidget *w) { return w->logicalDpiY() / 96.0; }

} // namespace

// --- measures table ---

// One side of the table, painted: the fixed first column or the scrolled rest.
class TrainingTableSide final : public QWidget {
public:
    TrainingTableSide(TrainingMeasuresTable *table, bool fixed) : m_table(table), m_fixed(fixed) {
        setMouseTracking(true);
    }
    QList<int> columns() const {
        QList<int> out;
        const int n = int(m_table->m_model.headers.size());
        if (m_fixed) return n > 0 ? QList<int>{0} : QList<int>{};
        for (int c = 1; c < n; ++c) out << c;
        return out;
    }
    bool hasAction() const { return !m_fixed && m_table->m_onAction; }
    double contentWidth() const {
        double w = 0;
        for (int c : columns()) w += m_table->m_widths.value(c);
        if (hasAction()) w += 30;
        return w;
    }
    int contentHeight() const { return 40 + 44 * int(m_table->m_model.rows.size()); }
    QRect actionRect(int row) const {
        if (!hasAction()) return {};
        return QRect(int(contentWidth()) - 30, 40 + 44 * row, 30, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &t = AppTokensOf::tokens();
        const auto &m = m_table->m_model;
        const bool wide = isWideLayout(this);
        const double pad = wide ? 5 : 4;
        const int last = int(m.headers.size()) - 1;
        const auto padFor = [&](int c) {
            const double l = c == 0 ? 2 : pad;
            const double r = (c == last && !m_table->m_onAction) ? 2 : pad;
            return std::pair<double, double>(l, r);
        };
        const auto alignFor = [&](int c) -> Qt::Alignment {
            if (c == 0) return Qt::AlignLeft | Qt::AlignVCenter;
            if (m.centerColumn && c == *m.centerColumn) return Qt::AlignCenter;
            return Qt::AlignRight | Qt::AlignVCenter;
        };
        QFont header = fontOf(AppFontFamily::sans, 10, 800);
        header.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        // Lines.
        p.setPen(QPen(t.border, 1));
        for (int r = 0; r <= m.rows.size(); ++r) {
            const double y = (r == 0 ? 40 : 40 + 44 * r) - 0.5;
            p.drawLine(QPointF(0, y), QPointF(contentWidth(), y));
        }
        double x = 0;
        for (int c : columns()) {
            const double w = m_table->m_widths.value(c);
            const auto [pl, pr] = padFor(c);
            const QRectF head(x + pl, 0, w - pl - pr, 40);
            if (!(m.trendColumn && c == *m.trendColumn)) {
                p.setFont(header);
                p.setPen(t.textMuted);
                const QRectF hr = (c == 0 && m.jerseys) ? head.adjusted(42, 0, 0, 0) : head;
                p.drawText(hr, alignFor(c), m.headers[c].toUpper());
            }
            for (int r = 0; r < m.rows.size(); ++r) {
                const QRectF cell(x + pl, 40 + 44 * r, w - pl - pr, 44);
                if (m.trendColumn && c == *m.trendColumn) {
                    const auto improved = m.trends.value(r);
                    const char32_t g = !improved   ? glyph::trendingFlat
                                       : *improved ? glyph::trendingUp
                                                   : glyph::trendingDown;
                    p.setFont(appIconFont(18));
                    p.setPen(tokenColor(toneColor(tr::toneOf(improved), AppColor::textMuted)));
                    p.drawText(QRectF(cell.left(), cell.top(), 18, 44), Qt::AlignCenter,
                               appGlyph(g));
                    continue;
                }
                QRectF textRect = cell;
                if (c == 0 && m.jerseys) {
                    const auto jersey = m.jerseys->value(r);
                    const QRectF chip(cell.left(), cell.top() + 6, 32, 32);
                    QPainterPath path;
                    path.addRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
                    p.fillPath(path, t.subtleFill);
                    p.setPen(QPen(t.border, 1));
                    p.drawPath(path);
                    p.setFont(fontOf(AppFontFamily::narrow, 15, 700));
                    p.setPen(t.accentText);
                    p.drawText(chip, Qt::AlignCenter,
                               jersey ? QString::number(*jersey) : QStringLiteral("–"));
                    textRect = cell.adjusted(42, 0, 0, 0);
                }
                const QString text =
                    m.rows[r].value(c).section(u'\n', 0, 0) +
                    (m.rows[r].value(c).contains(u'\n') ? QStringLiteral("…") : QString());
                QFont f = fontOf(AppFontFamily::sans, 13, 600);
                QColor ink = t.text;
                if (m.athleteView && c == 1) f = fontOf(AppFontFamily::narrow, 16, 700);
                if (m.athleteView && c == 2) {
                    f = fontOf(AppFontFamily::sans, 13, 700);
                    ink = t.textMuted;
                }
                const auto tone = m.rowTones.value(r);
                if (m.colorColumn && c >= *m.colorColumn && tone != tr::TrainingTone::none) {
                    ink = tokenColor(toneColor(tone, AppColor::text));
                    f.setWeight(QFont::Bold);
                }
                p.setFont(f);
                p.setPen(ink);
                if (c == 0) {
                    // A session note shows as "…" after the date; the tooltip has it whole.
                    const FittedText fit = fitText(text, p.font(), textRect.width());
                    const bool cut = fit.cut || text != m.rows[r].value(c);
                    p.drawText(textRect, alignFor(c) | Qt::TextDontClip, fit.shown);
                    noteFittedText(this, cut ? m.rows[r].value(c) : text, fit.shown, textRect,
                                   QFontMetricsF(p.font()).horizontalAdvance(fit.shown));
                } else {
                    p.drawText(textRect, alignFor(c), text);
                }
            }
            x += w;
        }
        if (hasAction()) {
            p.setFont(appIconFont(18));
            p.setPen(t.textMuted);
            for (int r = 0; r < m.rows.size(); ++r)
                p.drawText(actionRect(r), Qt::AlignCenter, appGlyph(m_table->m_actionIcon));
        }
        if (m_fixed && m_table->m_overflow) {
            p.setPen(QPen(currentAppTheme().outlineVariant, 1));
            p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, contentHeight()));
        }
    }
    // Dragging moves the scrolled side, as a finger would; a tap without a drag is a tap.
    void mousePressEvent(QMouseEvent *e) override {
        m_pressX = e->globalPosition().x();
        m_dragged = false;
        if (auto *bar = scrollBar()) m_pressValue = bar->value();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        auto *bar = scrollBar();
        if (!bar || !(e->buttons() & Qt::LeftButton)) return;
        const double dx = e->globalPosition().x() - m_pressX;
        if (std::abs(dx) > 4) m_dragged = true;
        if (m_dragged) bar->setValue(m_pressValue - int(dx));
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (m_dragged || !hasAction() || e->button() != Qt::LeftButton) return;
        for (int r = 0; r < m_table->m_model.rows.size(); ++r)
            if (actionRect(r).contains(e->position().toPoint())) {
                auto action = m_table->m_onAction;
                action(r);
                return;
            }
    }
    bool event(QEvent *e) override {
        if (e->type() == QEvent::ToolTip && hasAction()) {
            auto *he = static_cast<QHelpEvent *>(e);
            for (int r = 0; r < m_table->m_model.rows.size(); ++r)
                if (actionRect(r).contains(he->pos())) {
                    QToolTip::showText(he->globalPos(), m_table->m_tooltip, this);
                    return true;
                }
            QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }

private:
    QScrollBar *scrollBar() const {
        return m_fixed ? nullptr : m_table->m_scroll->horizontalScrollBar();
    }
    TrainingMeasuresTable *m_table;
    bool m_fixed;
    double m_pressX = 0;
    int m_pressValue = 0;
    bool m_dragged = false;
};

namespace {
// A fade from the bar colour at one edge to transparent, over the scrolled part.
class EdgeFade final : public QWidget {
public:
    EdgeFade(bool left, QWidget *parent) : QWidget(parent), m_left(left) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QLinearGradient g(m_left ? QPointF(0, 0) : QPointF(width(), 0),
                          m_left ? QPointF(width(), 0) : QPointF(0, 0));
        QColor c = AppTokensOf::tokens().card2;
        g.setColorAt(0, c);
        c.setAlpha(0);
        g.setColorAt(1, c);
        p.fillRect(rect(), g);
    }

private:
    bool m_left;
};
} // namespace

TrainingMeasuresTable::TrainingMeasuresTable(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("measuresTable"));
    m_fixed = new TrainingTableSide(this, true);
    m_fixed->setParent(this);
    m_moving = new TrainingTableSide(this, false);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_moving);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_moving->setAutoFillBackground(false);
    m_fadeLeft = new EdgeFade(true, this);
    m_fadeRight = new EdgeFade(false, this);
    m_hint = new QWidget(this);
    m_hint->setObjectName(QStringLiteral("swipeHint"));
    auto *hl = new QHBoxLayout(m_hint);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(4);
    hl->addWidget(new AppIcon(glyph::swipe, 16, AppColor::textMuted));
    m_hintText = label(QString(), textStyleOf(11), AppColor::textMuted, true);
    hl->addWidget(m_hintText, 1);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const int offset = m_scroll->horizontalScrollBar()->value();
        const int max = m_scroll->horizontalScrollBar()->maximum();
        m_fadeLeft->setVisible(m_overflow && offset > 1);
        m_fadeRight->setVisible(m_overflow && offset < max - 1);
    });
}

void TrainingMeasuresTable::setModel(tr::TrainingTableModel model, QString actionTooltip,
                                     char32_t actionIcon, std::function<void(int)> onAction) {
    m_model = std::move(model);
    m_tooltip = std::move(actionTooltip);
    m_actionIcon = actionIcon ? actionIcon : glyph::moreHoriz;
    m_onAction = std::move(onAction);
    m_hintText->setText(tr::swipeHint(m_model.headers));
    relayout();
    updateGeometry();
}

QList<double> TrainingMeasuresTable::computeWidths(double available) {
    const double pad = isWideLayout(this) ? 5 : 4;
    const double scale = textScale(this);
    if (m_memo && m_memo->headers == m_model.headers && m_memo->rows == m_model.rows &&
        m_memo->leading == m_model.jerseys.has_value() &&
        m_memo->trendColumn == m_model.trendColumn && m_memo->available == available &&
        m_memo->cellPad == pad && m_memo->scale == scale)
        return m_memo->widths;
    ++m_measures;
    QFont header = fontOf(AppFontFamily::sans, 10, 800);
    header.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    const QFontMetricsF hm(header), bm(fontOf(AppFontFamily::sans, 13, 700)),
        big(fontOf(AppFontFamily::narrow, 16, 700));
    const int n = int(m_model.headers.size());
    const int last = n - 1;
    QList<double> natural;
    double sum = 0;
    for (int c = 0; c < n; ++c) {
        const double l = c == 0 ? 2 : pad;
        const double r = (c == last && !m_onAction) ? 2 : pad;
        double w;
        if (m_model.trendColumn && c == *m_model.trendColumn) {
            w = l + r + 18;
        } else {
            w = hm.horizontalAdvance(m_model.headers[c].toUpper());
            const QFontMetricsF &fm = (m_model.athleteView && c == 1) ? big : bm;
            for (const auto &row : m_model.rows)
                if (c < row.size())
                    w = std::max(w, fm.horizontalAdvance(row[c].section(u'\n', 0, 0)));
            if (c == 0 && m_model.jerseys) w += 42;
            w += l + r;
        }
        natural << std::ceil(w);
        sum += natural.last();
    }
    QList<double> widths = natural;
    if (sum > available) {
        if (!widths.isEmpty() && widths[0] > 0.42 * available) widths[0] = 0.42 * available;
    } else if (n > 0) {
        for (double &w : widths) w += (available - sum) / n;
    }
    m_memo = Memo{m_model.headers,
                  m_model.rows,
                  m_model.jerseys.has_value(),
                  m_model.trendColumn,
                  available,
                  pad,
                  scale,
                  widths};
    return widths;
}

void TrainingMeasuresTable::relayout() {
    const double w = width();
    const double available = m_onAction ? w - 30 : w;
    m_widths = computeWidths(available);
    auto *fixed = static_cast<TrainingTableSide *>(m_fixed);
    auto *moving = static_cast<TrainingTableSide *>(m_moving);
    const double rest = moving->contentWidth();
    const double fixedW = m_widths.value(0);
    m_overflow = rest > w - fixedW + 0.5;
    const int h = fixed->contentHeight();
    // The scrolled columns carry a scroll bar under them when they do not fit, for a mouse
    // without a sideways wheel; dragging the rows still works.
    m_scroll->setHorizontalScrollBarPolicy(m_overflow ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
    const int bar = barHeight();
    m_fixed->setGeometry(0, 0, int(std::round(fixedW)), h);
    m_scroll->setGeometry(int(std::round(fixedW)), 0, std::max(0, int(w - std::round(fixedW))),
                          h + bar);
    m_moving->resize(int(std::ceil(rest)), h);
    m_fadeLeft->setGeometry(m_scroll->x(), 0, 24, h);
    m_fadeRight->setGeometry(m_scroll->x() + m_scroll->width() - 24, 0, 24, h);
    const int offset = m_scroll->horizontalScrollBar()->value();
    const int max = m_scroll->horizontalScrollBar()->maximum();
    m_fadeLeft->setVisible(m_overflow && offset > 1);
    m_fadeRight->setVisible(m_overflow && offset < max - 1);
    m_fadeLeft->raise();
    m_fadeRight->raise();
    m_hint->setVisible(m_overflow);
    if (m_overflow) m_hint->setGeometry(0, h + bar + 8, int(w), m_hint->heightForWidth(int(w)));
    m_fixed->update();
    m_moving->update();
}

QRect TrainingMeasuresTable::actionRect(int row) const {
    auto *moving = static_cast<TrainingTableSide *>(m_moving);
    const QRect r = moving->actionRect(row);
    if (r.isEmpty()) return r;
    return QRect(m_moving->mapTo(this, r.topLeft()), r.size());
}

QScrollBar *TrainingMeasuresTable::horizontalBar() const { return m_scroll->horizontalScrollBar(); }

int TrainingMeasuresTable::barHeight() const {
    return m_overflow ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
}

int TrainingMeasuresTable::heightForWidth(int width) const {
    const int h = 40 + 44 * int(m_model.rows.size());
    if (!m_overflow || width <= 0) return h;
    return h + barHeight() + 8 + m_hint->heightForWidth(width);
}

QSize TrainingMeasuresTable::sizeHint() const { return QSize(400, heightForWidth(width())); }
QSize TrainingMeasuresTable::minimumSizeHint() const {
    return QSize(120, 40 + 44 * int(m_model.rows.size()));
}

void TrainingMeasuresTable::resizeEvent(QResizeEvent *) {
    const bool was = m_overflow;
    relayout();
    if (was != m_overflow) updateGeometry();
}

// --- report ---

TrainingReport::TrainingReport(AppContext &context, TrainingReportInputs inputs, QWidget *parent)
    : QWidget(parent), m_context(context), m_in(std::move(inputs)), m_root(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("trainingReport"));
    m_root->setContentsMargins(0, 0, 0, 0);
    m_table = new TrainingMeasuresTable(this);
    m_table->hide();
    m_period = m_in.period;
    if (m_in.player) m_focusPlayerId = m_in.player->id;
    m_index.reset(m_in.team.id, m_in.sessions, m_in.measures);
    ensureSelection();
    bindHandle(m_in.exerciseHandle);
    render();
}

// The handle belongs to the report screen, which may already be gone when its children are
// destroyed; its callbacks hold a guarded pointer, so they answer as unbound once the report
// is gone and nothing has to reach the handle here.
TrainingReport::~TrainingReport() = default;

namespace {
bool sameDrawnPlayers(const QList<Player> &a, const QList<Player> &b) {
    if (a.isSharedWith(b)) return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Player &x, const Player &y) {
        return x.id == y.id && x.teamId == y.teamId && x.nickname == y.nickname &&
               x.jerseyNumber == y.jerseyNumber;
    });
}
} // namespace

void TrainingReport::setInputs(TrainingReportInputs inputs) {
    TrainingReportInputs old = std::move(m_in);
    m_in = std::move(inputs);
    // The section hands the same lists again when it redraws (a load starting, the teams or
    // players of the state changing elsewhere): nothing drawn changes, so nothing is rebuilt.
    const auto idOfPlayer = [](const std::optional<Player> &p) {
        return p ? std::optional<qint64>(p->id) : std::nullopt;
    };
    if (old.team.id == m_in.team.id && old.team.name == m_in.team.name &&
        sameDrawnPlayers(old.players, m_in.players) && old.sessions.isSharedWith(m_in.sessions) &&
        old.measures.isSharedWith(m_in.measures) &&
        idOfPlayer(old.player) == idOfPlayer(m_in.player) && old.period == m_in.period &&
        bool(old.onLaunch) == bool(m_in.onLaunch) && old.exerciseHandle == m_in.exerciseHandle)
        return;
    ++m_inputsGeneration;
    if (old.exerciseHandle != m_in.exerciseHandle) {
        unbindHandle(old.exerciseHandle);
        bindHandle(m_in.exerciseHandle);
    }
    const auto idOf = [](const std::optional<Player> &p) {
        return p ? std::optional<qint64>(p->id) : std::nullopt;
    };
    if (idOf(old.player) != idOf(m_in.player) || old.team.id != m_in.team.id)
        m_focusPlayerId = idOf(m_in.player);
    if (old.team.id != m_in.team.id || !old.sessions.isSharedWith(m_in.sessions) ||
        !old.measures.isSharedWith(m_in.measures)) {
        m_index.reset(m_in.team.id, m_in.sessions, m_in.measures);
        ensureSelection();
    }
    if (old.period != m_in.period) m_period = m_in.period;
    render();
}

void TrainingReport::bindHandle(TrainingExerciseHandle *handle) {
    if (!handle) return;
    QPointer<TrainingReport> self(this);
    handle->summaryCallback = [self]() -> std::optional<QString> {
        if (!self) return std::nullopt;
        for (const auto &e : self->availableExercises())
            if (self->m_exerciseId && e.id == *self->m_exerciseId) return e.label;
        return QStringLiteral("Nenhum exercício com medida");
    };
    handle->editCallback = [self](QWidget *ctx) -> QCoro::Task<> {
        if (!self) co_return;
        auto task = self->escolherExercicio(ctx);
        co_await task;
    };
}

void TrainingReport::unbindHandle(TrainingExerciseHandle *handle) {
    if (!handle) return;
    handle->summaryCallback = {};
    handle->editCallback = {};
}

QList<TrainingExercise> TrainingReport::availableExercises() { return m_index.available(); }

QList<Player> TrainingReport::roster() const {
    return trainingseries::reportRoster(m_in.players, m_in.team.id);
}

std::optional<Player> TrainingReport::focusAthlete() const {
    if (!m_focusPlayerId) return std::nullopt;
    for (const Player &p : roster())
        if (p.id == *m_focusPlayerId) return p;
    return std::nullopt;
}

std::optional<TrainingExercise> TrainingReport::focusExercise() {
    if (!m_exerciseId) return std::nullopt;
    for (const auto &e : m_index.available())
        if (e.id == *m_exerciseId) return e;
    return std::nullopt;
}

QString TrainingReport::focusCut(const TrainingExercise &e) const {
    if (e.cuts.contains(m_cut)) return m_cut;
    return e.hasCuts() ? e.cuts.first() : QString();
}

QList<TrainingExercise> TrainingReport::exerciciosComparados(const QList<TrainingExercise> &list,
                                                             const TrainingExercise &focus) const {
    QList<TrainingExercise> out;
    for (const auto &e : trainingseries::candidatosComparacao(list, focus))
        if (m_comparedIds.contains(e.id)) out.append(e);
    return out;
}

QStringList TrainingReport::filterKinds() {
    QStringList kinds;
    for (const auto &e : m_index.available())
        if (!kinds.contains(e.kind)) kinds << e.kind;
    return kinds;
}

QList<TrainingExercise> TrainingReport::visibleExercises() {
    QList<TrainingExercise> out;
    for (const auto &e : m_index.available())
        if (m_shownKinds.isEmpty() || m_shownKinds.contains(e.kind)) out.append(e);
    return out;
}

void TrainingReport::ensureSelection() {
    const auto &available = m_index.available();
    if (available.isEmpty()) {
        m_exerciseId.reset();
        m_cut.clear();
        return;
    }
    std::optional<TrainingExercise> focus = focusExercise();
    if (!focus) focus = m_index.mostMeasured(available, m_period);
    m_exerciseId = focus->id;
    if (!focus->cuts.contains(m_cut)) m_cut = focus->hasCuts() ? focus->cuts.first() : QString();
}

void TrainingReport::selectExercise(const TrainingExercise &exercise) {
    m_exerciseId = exercise.id;
    m_cut = exercise.hasCuts() ? exercise.cuts.first() : QString();
    m_comparedIds.remove(exercise.id);
    render();
}

void TrainingReport::setFocusPlayer(std::optional<qint64> playerId) {
    m_focusPlayerId = playerId;
    render();
}

void TrainingReport::setCut(const QString &cut) {
    m_cut = cut;
    render();
}

void TrainingReport::setPeriod(std::optional<TrainingPeriod> period) {
    m_period = period;
    if (period) ensureSelection();
    render();
}

void TrainingReport::alternarKind(const QString &kind) {
    const QStringList kinds = filterKinds();
    QSet<QString> working =
        m_shownKinds.isEmpty() ? QSet<QString>(kinds.begin(), kinds.end()) : m_shownKinds;
    if (working.contains(kind))
        working.remove(kind);
    else
        working.insert(kind);
    if (working.isEmpty()) return;
    m_shownKinds = working.size() == kinds.size() ? QSet<QString>() : working;
    const QList<TrainingExercise> visible = visibleExercises();
    if (!visible.isEmpty() &&
        std::none_of(visible.begin(), visible.end(), [this](const TrainingExercise &e) {
            return m_exerciseId && e.id == *m_exerciseId;
        })) {
        const TrainingExercise next = m_index.mostMeasured(visible, m_period);
        m_exerciseId = next.id;
        m_cut = next.hasCuts() ? next.cuts.first() : QString();
        m_comparedIds.remove(next.id);
    }
    QSet<QString> keep;
    for (const QString &id : m_comparedIds)
        if (std::any_of(visible.begin(), visible.end(),
                        [&id](const TrainingExercise &e) { return e.id == id; }))
            keep.insert(id);
    m_comparedIds = keep;
    render();
}

void TrainingReport::setCompared(const QString &id, bool on) {
    if (on)
        m_comparedIds.insert(id);
    else
        m_comparedIds.remove(id);
    render();
    if (m_refreshComparison) m_refreshComparison();
}

void TrainingReport::clearCompared() {
    m_comparedIds.clear();
    render();
    if (m_refreshComparison) m_refreshComparison();
}

void TrainingReport::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followLayout();
}

void TrainingReport::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    followLayout();
}

void TrainingReport::followLayout() {
    if (m_renderedWide && *m_renderedWide != isWideLayout(this)) render();
}

void TrainingReport::render() {
    m_renderedWide = isWideLayout(this);
    m_series.clear();
    if (const auto focus = focusExercise()) {
        const QString cut = focusCut(*focus);
        const auto compared = exerciciosComparados(m_index.available(), *focus);
        const std::optional<qint64> athlete =
            focusAthlete() ? std::optional<qint64>(focusAthlete()->id) : std::nullopt;
        const QList<Player> people = roster();
        m_series = m_index.series(people, athlete, m_period, *focus, cut,
                                  compared.isEmpty() ? std::nullopt
                                                     : std::optional<QString>(focus->label));
        for (const auto &e : compared)
            m_series += m_index.series(people, athlete, m_period, e,
                                       e.hasCuts() ? e.cuts.first() : QString(), e.label);
    }
    if (!m_body) {
        m_body = new QWidget();
        m_bodyLayout = new QVBoxLayout(m_body);
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        m_bodyLayout->setSpacing(0);
        m_root->addWidget(m_body);
    }
    // Each part is built again only when what it shows changed: a filter change touches the
    // parts that read it and leaves the others (and their painting) alone.
    const FiltersInputs filters = filtersInputs();
    if (m_filtersInputs != filters) {
        placePart(Part::filters, buildFilters());
        m_filtersInputs = filters;
    } else {
        syncFilterChoices();
    }
    const SeriesInputs series = seriesInputs();
    const HeaderInputs header{m_inputsGeneration, series.focus, series.cut, m_period, series.wide};
    if (m_headerInputs != header) {
        placePart(Part::header, buildHeader());
        m_headerInputs = header;
    }
    if (m_summaryInputs != series) {
        placePart(Part::summary, buildSummary());
        m_summaryInputs = series;
    }
    const int chartWidth = window() ? window()->width() : width();
    const ChartInputs chart{series, chartWidth};
    if (m_chartInputs != chart) {
        placePart(Part::chart, buildChart());
        m_chartInputs = chart;
    }
    if (m_measuresInputs != series) {
        placePart(Part::measures, buildMeasures());
        m_measuresInputs = series;
    }
    emit rendered();
}

void TrainingReport::placePart(Part part, QWidget *next) {
    QPointer<QWidget> &slot = m_parts[size_t(part)];
    QWidget *old = slot;
    // The measures table outlives the cards that show it.
    if (old && old->isAncestorOf(m_table) && !(next && next->isAncestorOf(m_table))) {
        m_table->hide();
        m_table->setParent(this);
    }
    if (old) {
        // A part's own handler may be running: the old widget goes later.
        m_bodyLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    slot = next;
    if (!next) return;
    int position = 0;
    for (size_t i = 0; i < size_t(part); ++i)
        if (m_parts[i]) ++position;
    m_bodyLayout->insertWidget(position, next);
    next->show();
}

TrainingReport::SeriesInputs TrainingReport::seriesInputs() {
    SeriesInputs in;
    in.generation = m_inputsGeneration;
    in.period = m_period;
    in.wide = isWideLayout(this);
    if (const auto athlete = focusAthlete()) in.athlete = athlete->id;
    if (const auto focus = focusExercise()) {
        in.focus = focus->id;
        in.cut = focusCut(*focus);
        in.compared = QStringList(m_comparedIds.cbegin(), m_comparedIds.cend());
        in.compared.sort();
    }
    return in;
}

TrainingReport::FiltersInputs TrainingReport::filtersInputs() {
    FiltersInputs in;
    in.generation = m_inputsGeneration;
    in.shownKinds = QStringList(m_shownKinds.cbegin(), m_shownKinds.cend());
    in.shownKinds.sort();
    if (const auto focus = focusExercise()) in.focus = focus->id;
    in.compared = QStringList(m_comparedIds.cbegin(), m_comparedIds.cend());
    in.compared.sort();
    in.period = m_period;
    in.pdfReady = !m_series.isEmpty();
    in.exporting = m_exporting;
    in.wide = isWideLayout(this);
    return in;
}

// The choices a kept filter bar shows follow the report without building the bar again.
void TrainingReport::syncFilterChoices() {
    if (m_athleteSelect) {
        const int index =
            m_focusPlayerId ? m_athleteSelect->findData(QVariant(*m_focusPlayerId)) : 0;
        m_athleteSelect->setCurrentIndex(std::max(0, index));
    }
    if (m_cutSelect)
        if (const auto focus = focusExercise())
            m_cutSelect->setCurrentIndex(std::max(0, m_cutSelect->findData(focusCut(*focus))));
}

QWidget *TrainingReport::buildFilters() {
    QPointer<TrainingReport> self(this);
    m_athleteSelect = nullptr;
    m_cutSelect = nullptr;
    auto *bar = new QWidget();
    bar->setObjectName(QStringLiteral("reportFilters"));
    auto *flow = new FlowLayout(7, 7, bar);
    flow->setContentsMargins(0, 0, 0, 0);
    const bool wide = isWideLayout(this);
    const QStringList kinds = filterKinds();
    if (kinds.size() >= 2)
        for (const QString &kind : kinds)
            flow->addWidget(new KindToggle(
                kind, m_shownKinds.isEmpty() || m_shownKinds.contains(kind), [self, kind] {
                    if (self) self->alternarKind(kind);
                }));
    if (m_in.onLaunch) {
        auto *b = filterButton(glyph::editNote, QStringLiteral("Lançar"), m_in.onLaunch);
        b->setObjectName(QStringLiteral("reportLaunch"));
        flow->addWidget(b);
    }
    const auto focus = focusExercise();
    if (focus) {
        const auto candidates = trainingseries::candidatosComparacao(visibleExercises(), *focus);
        if (!candidates.isEmpty()) {
            const auto qualifying = exerciciosComparados(visibleExercises(), *focus);
            const QString text =
                m_comparedIds.isEmpty()
                    ? QStringLiteral("Comparar")
                    : QStringLiteral("Comparando ") + QString::number(1 + qualifying.size());
            auto *b = filterButton(glyph::stackedLineChart, text, [self] {
                if (self) fireAndForget(self->pickComparacao(), QStringLiteral("comparação"));
            });
            b->setObjectName(QStringLiteral("compareButton"));
            flow->addWidget(b);
        }
    }
    auto *period = filterButton(glyph::calendarMonth, tr::periodLabel(m_period), [self] {
        if (self) fireAndForget(self->pickPeriod(), QStringLiteral("período do treino"));
    });
    period->setObjectName(QStringLiteral("periodButton"));
    flow->addWidget(period);
    if (m_period) {
        auto *clear = new AppTextButton(QStringLiteral("Limpar período"));
        clear->setObjectName(QStringLiteral("clearPeriod"));
        clear->setLeadingGlyph(glyph::close, 17);
        clear->setOnTap([self] {
            if (!self) return;
            self->m_period.reset();
            self->render();
        });
        flow->addWidget(clear);
    }
    if (focus) {
        std::function<void()> onPdf;
        if (!m_series.isEmpty() && !m_exporting)
            onPdf = [self] {
                if (self) fireAndForget(self->exportAtual(), QStringLiteral("PDF do treino"));
            };
        auto *pdf = filterButton(glyph::pictureAsPdf, QStringLiteral("PDF"), onPdf);
        pdf->setObjectName(QStringLiteral("pdfButton"));
        if (m_exporting) pdf->setBusy(true, QStringLiteral("Gerando…"));
        flow->addWidget(pdf);
    }
    if (!m_in.player) {
        auto *athletes = filterSelect(wide);
        m_athleteSelect = athletes;
        athletes->setObjectName(QStringLiteral("athleteFilter"));
        athletes->addItem(QStringLiteral("Time todo"), QVariant());
        for (const Player &p : roster()) athletes->addItem(tr::playerLabel(p), QVariant(p.id));
        const int index = m_focusPlayerId ? athletes->findData(QVariant(*m_focusPlayerId)) : 0;
        athletes->setCurrentIndex(std::max(0, index));
        connect(athletes, &QComboBox::activated, this, [self, athletes](int i) {
            if (!self) return;
            const QVariant v = athletes->itemData(i);
            self->setFocusPlayer(v.isValid() ? std::optional<qint64>(v.toLongLong())
                                             : std::nullopt);
        });
        flow->addWidget(athletes);
    }
    const auto visible = visibleExercises();
    if (focus && !visible.isEmpty()) {
        auto *exercises = filterSelect(wide);
        exercises->setObjectName(QStringLiteral("exerciseFilter"));
        for (const auto &e : visible) exercises->addItem(e.label, e.id);
        // A focus exercise of a hidden kind shows as an extra, last entry.
        int index = exercises->findData(focus->id);
        if (index < 0) {
            exercises->addItem(focus->label, focus->id);
            index = exercises->count() - 1;
        }
        exercises->setCurrentIndex(index);
        connect(exercises, &QComboBox::activated, this, [self, exercises](int i) {
            if (!self) return;
            const QString id = exercises->itemData(i).toString();
            for (const auto &e : self->visibleExercises())
                if (e.id == id) return self->selectExercise(e);
        });
        flow->addWidget(exercises);
    }
    if (focus && focus->hasCuts()) {
        auto *cuts = filterSelect(wide);
        m_cutSelect = cuts;
        cuts->setObjectName(QStringLiteral("cutFilter"));
        for (const QString &c : focus->cuts) cuts->addItem(trainingCutLabel(c), c);
        cuts->setCurrentIndex(std::max(0, cuts->findData(focusCut(*focus))));
        connect(cuts, &QComboBox::activated, this, [self, cuts](int i) {
            if (self) self->setCut(cuts->itemData(i).toString());
        });
        flow->addWidget(cuts);
    }
    return bar;
}

namespace {
// A part of the page: a column without margins.
QVBoxLayout *partColumn(QWidget *part) {
    auto *l = new QVBoxLayout(part);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}
} // namespace

QWidget *TrainingReport::buildHeader() {
    auto *page = new QWidget();
    auto *l = partColumn(page);
    const auto focus = focusExercise();
    if (!focus) {
        l->addSpacing(24);
        l->addWidget(emptyCard(QStringLiteral("Nenhum treino registrado para este time.")));
        return page;
    }
    const QString cut = focusCut(*focus);
    l->addSpacing(14);
    // Header.
    auto *title = label(tr::exerciseTitle(*focus, cut), training::narrowStyle(22), AppColor::text);
    title->setObjectName(QStringLiteral("reportHeader"));
    l->addWidget(title);
    l->addSpacing(3);
    QStringList sub{m_in.team.name.toUpper(), tr::periodLabel(m_period)};
    if (!focus->protocol().isEmpty()) sub << focus->protocol();
    l->addWidget(label(sub.join(QStringLiteral(" · ")), textStyleOf(12), AppColor::textMuted));
    if (!focus->description.isEmpty()) {
        l->addSpacing(10);
        auto *brief = new Box();
        brief->setFill(AppColor::secondarySoft);
        brief->setRadius(14);
        auto *bl = new QHBoxLayout(brief);
        bl->setContentsMargins(12, 10, 12, 10);
        bl->setSpacing(8);
        bl->addWidget(new AppIcon(glyph::info, 18, AppColor::secondary), 0, Qt::AlignTop);
        bl->addWidget(label(focus->description, textStyleOf(12, 400, 1.5), AppColor::text), 1);
        l->addWidget(brief);
    }
    l->addSpacing(14);
    return page;
}

QWidget *TrainingReport::buildSummary() {
    const auto focus = focusExercise();
    if (!focus) return nullptr;
    auto *page = new QWidget();
    auto *l = partColumn(page);
    if (m_series.isEmpty()) {
        l->addWidget(emptyCard(QStringLiteral("Nenhuma medição de ") + focus->label +
                               QStringLiteral(" no período filtrado. Troque o exercício ou "
                                              "amplie o período nos filtros.")));
        return page;
    }
    const auto athlete = focusAthlete();
    // Summary.
    if (athlete) {
        const TrainingPlayerSeries &s = m_series.first();
        l->addWidget(new TileGrid(tr::singleTiles(*focus, s)));
        l->addSpacing(12);
        auto *chipRow = new QHBoxLayout();
        chipRow->addWidget(trendChip(s.summary.improved, tr::chipLabel(*focus, s)));
        chipRow->addStretch();
        l->addLayout(chipRow);
        const auto derived = tr::derivedTiles(m_index.latest(athlete->id, m_period));
        if (!derived.isEmpty()) {
            l->addSpacing(14);
            auto *grid = new TileGrid(derived);
            grid->setObjectName(QStringLiteral("derivedTiles"));
            l->addWidget(grid);
        }
    } else {
        l->addWidget(new TileGrid(tr::teamTiles(
            *focus, m_series, tr::volumeTile(m_in.team.id, m_in.sessions, m_period))));
    }
    l->addSpacing(14);
    return page;
}

QWidget *TrainingReport::buildChart() {
    const auto focus = focusExercise();
    if (!focus || m_series.isEmpty()) return nullptr;
    auto *page = new QWidget();
    auto *l = partColumn(page);
    // Chart.
    const QList<QDate> dates = tr::dateAxis(m_series);
    if (dates.size() < 2) {
        l->addSpacing(16);
        auto *t = label(QStringLiteral("Uma única data medida — o gráfico precisa de pelo menos "
                                       "duas."),
                        textStyleOf(12), AppColor::textMuted);
        t->setObjectName(QStringLiteral("chartMessage"));
        l->addWidget(t);
        l->addSpacing(16);
    } else {
        const tr::TrainingChartPlot plot = tr::TrainingChartPlot::build(*focus, m_series, dates);
        if (plot.series.isEmpty()) {
            l->addSpacing(16);
            l->addWidget(label(QStringLiteral("Sem marcas para desenhar neste período."),
                               textStyleOf(12), AppColor::textMuted));
            l->addSpacing(16);
        } else {
            auto *chartCard = card(20);
            chartCard->setObjectName(QStringLiteral("chartCard"));
            auto *cl = new QVBoxLayout(chartCard);
            cl->setContentsMargins(14, 14, 14, 14);
            cl->setSpacing(0);
            auto *head = new QHBoxLayout();
            head->setSpacing(8);
            head->addWidget(
                label(QStringLiteral("Gráfico"), training::narrowStyle(18), AppColor::text, false));
            head->addWidget(label(QStringLiteral("Toque num ponto para ver a marca"),
                                  textStyleOf(11), AppColor::textMuted, false),
                            0, Qt::AlignVCenter);
            head->addStretch();
            cl->addLayout(head);
            cl->addSpacing(10);
            const ChartGeometry geometry =
                chartGeometryFor(window() ? window()->width() : width(), int(plot.series.size()));
            cl->addWidget(new DateAxis(dates, geometry.leftPadding, 14));
            MultiMetricChartInput in;
            in.series = plot.series;
            in.valueRange = plot.range;
            in.showScale = false;
            in.showLegend = true;
            const auto labels = plot.valueLabels;
            in.valueFormatter = [labels](qint64 v) { return labels.value(v, QStringLiteral("—")); };
            in.tooltipTitle = [dates](int i) -> std::optional<QString> {
                if (i < 0 || i >= dates.size()) return QString();
                return dates[i].toString(QStringLiteral("dd/MM/yy"));
            };
            auto *chart = new MultiMetricChart(in);
            chart->setObjectName(QStringLiteral("trainingChart"));
            new ValueAxis(plot.axisLabels, plot.unitCaption, geometry.leftPadding,
                          geometry.bottomPadding, chart->canvas());
            cl->addWidget(chart);
            cl->addSpacing(8);
            auto *note = label(tr::chartNote(*focus, m_series, plot), textStyleOf(11, 400, 1.5),
                               AppColor::textMuted);
            note->setObjectName(QStringLiteral("chartNote"));
            cl->addWidget(note);
            l->addWidget(chartCard);
        }
    }
    l->addSpacing(14);
    return page;
}

QWidget *TrainingReport::buildMeasures() {
    const auto focus = focusExercise();
    if (!focus || m_series.isEmpty()) return nullptr;
    QPointer<TrainingReport> self(this);
    const auto athlete = focusAthlete();
    auto *tableCard = card(20);
    tableCard->setObjectName(QStringLiteral("measuresCard"));
    auto *tl = new QVBoxLayout(tableCard);
    tl->setContentsMargins(14, 14, 14, 14);
    tl->setSpacing(0);
    tl->addWidget(
        label(QStringLiteral("Medições"), training::narrowStyle(18), AppColor::text, false));
    tl->addSpacing(10);
    if (athlete) {
        const TrainingPlayerSeries s = m_series.first();
        const TrainingExercise exercise = *focus;
        m_table->setModel(tr::athleteTable(*focus, s), QStringLiteral("Excluir esta medição"),
                          glyph::trash, [self, s, exercise](int row) {
                              if (self)
                                  fireAndForget(self->confirmarExclusaoMedicao(s, row, exercise),
                                                QStringLiteral("exclusão de medição"));
                          });
    } else {
        tr::TrainingTableModel model = tr::teamTable(*focus, m_series, isWideLayout(this));
        std::function<void(int)> action;
        if (!m_in.player && !model.rows.isEmpty()) {
            const QList<qint64> ids = model.rowPlayers;
            action = [self, ids](int row) {
                if (self && row >= 0 && row < ids.size()) self->setFocusPlayer(ids[row]);
            };
        }
        m_table->setModel(std::move(model), QStringLiteral("Ver as medições deste atleta"), 0,
                          std::move(action));
    }
    tl->addWidget(m_table);
    m_table->show();
    return tableCard;
}

QCoro::Task<void> TrainingReport::escolherExercicio(QWidget *context) {
    QPointer<TrainingReport> self(this);
    const QList<TrainingExercise> available = m_index.available();
    if (available.isEmpty()) co_return;
    const std::optional<QString> current = m_exerciseId;
    auto task = showAppModal<TrainingExercise>(
        context ? context : this, [available, current](const AppModal<TrainingExercise> &modal) {
            auto *dialog = new AppAlertDialog();
            dialog->setObjectName(QStringLiteral("exerciseChooser"));
            dialog->setTitle(
                new AppModalTitle(QStringLiteral("Escolher exercício"),
                                  QStringLiteral("Só aparecem os que já têm medida lançada.")));
            auto *content = new QWidget();
            auto *cl = new QVBoxLayout(content);
            cl->setContentsMargins(0, 0, 0, 0);
            cl->setSpacing(6);
            for (const auto &e : available)
                cl->addWidget(new AppModalRow(trainingKindIcon(e.kind), e.label, std::nullopt,
                                              current && *current == e.id, true,
                                              [modal, e] { modal.close(e); }));
            content->setMaximumWidth(396);
            dialog->setContent(content);
            auto *close = new AppTextButton(QStringLiteral("Fechar"));
            close->setOnTap([modal] { modal.dismiss(); });
            dialog->addAction(close);
            return dialog;
        });
    const std::optional<TrainingExercise> chosen = co_await task;
    if (!self || !chosen) co_return;
    selectExercise(*chosen);
}

QCoro::Task<void> TrainingReport::pickPeriod() {
    QPointer<TrainingReport> self(this);
    std::optional<ReportDateRange> initial;
    if (m_period)
        initial = ReportDateRange{DateTime::fromQDateTime(m_period->start.startOfDay()),
                                  DateTime::fromQDateTime(m_period->end.startOfDay())};
    auto task = showCompactDateRangePicker(this, initial);
    const std::optional<ReportDateRange> range = co_await task;
    if (!self || !range) co_return;
    setPeriod(TrainingPeriod{range->start.toLocal().toQDateTime().date(),
                             range->end.toLocal().toQDateTime().date()});
}

QCoro::Task<void> TrainingReport::pickComparacao() {
    QPointer<TrainingReport> self(this);
    const auto focus = focusExercise();
    if (!focus) co_return;
    const auto candidates = trainingseries::candidatosComparacao(visibleExercises(), *focus);
    auto task = showAppModal<bool>(this, [self, candidates](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("comparisonDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Comparar no mesmo gráfico")));
        auto *content = new QWidget();
        content->setFixedWidth(420);
        auto *cl = new QVBoxLayout(content);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(2);
        cl->addWidget(label(QStringLiteral("Só aparecem exercícios na mesma unidade do que está "
                                           "em foco — é o que mantém a régua honesta."),
                            textStyleOf(12, 400, 1.5), AppColor::textMuted));
        QList<QCheckBox *> boxes;
        for (const auto &e : candidates) {
            auto *box = new QCheckBox(e.label);
            box->setObjectName(QStringLiteral("compare_") + e.id);
            box->setChecked(self && self->m_comparedIds.contains(e.id));
            const QString id = e.id;
            QObject::connect(box, &QCheckBox::toggled, box, [self, id](bool on) {
                if (self) self->setCompared(id, on);
            });
            cl->addWidget(box);
            boxes << box;
        }
        dialog->setContent(content);
        auto *clear = new AppTextButton(QStringLiteral("Limpar"));
        clear->setObjectName(QStringLiteral("compareClear"));
        clear->setOnTap([self] {
            if (self) self->clearCompared();
        });
        clear->setVisible(self && !self->m_comparedIds.isEmpty());
        dialog->addAction(clear);
        auto *done = new AppFilledButton(QStringLiteral("Pronto"));
        done->setOnTap([modal] { modal.close(true); });
        dialog->addAction(done);
        if (self) {
            QPointer<QWidget> clearGuard(clear);
            self->m_refreshComparison = [self, boxes, clearGuard] {
                if (!self || !clearGuard) return;
                for (QCheckBox *b : boxes) {
                    const QSignalBlocker block(b);
                    b->setChecked(self->m_comparedIds.contains(
                        b->objectName().mid(int(QStringLiteral("compare_").size()))));
                }
                clearGuard->setVisible(!self->m_comparedIds.isEmpty());
            };
        }
        return dialog;
    });
    co_await task;
    if (self) self->m_refreshComparison = {};
}

QCoro::Task<void> TrainingReport::exportAtual() {
    QPointer<TrainingReport> self(this);
    const auto focus = focusExercise();
    if (!focus || m_exporting) co_return;
    const QString cut = focusCut(*focus);
    const std::optional<Player> athlete = focusAthlete();
    const auto series =
        m_index.series(roster(), athlete ? std::optional<qint64>(athlete->id) : std::nullopt,
                       m_period, *focus, cut, std::nullopt);
    if (series.isEmpty()) co_return;
    m_exporting = true;
    render();
    AppToastOptions busy;
    busy.kind = AppToastKind::warn;
    busy.durationMs = 30000;
    showAppToast(this, QStringLiteral("Gerando PDF…"), busy);
    TrainingDocumentInput input{
        *focus, cut, m_period, series, athlete, m_in.team, QDate::currentDate()};
    const QString fileName = tr::trainingDocumentFileName(*focus, m_in.team, athlete);
    const PdfFontSet fonts = loadPdfFontSet();
    ShareOrPrint *share = m_context.shareOrPrint();
    QString error;
    std::optional<ShareOutcome> outcome;
    QString savedPath;
    QFuture<QByteArray> future = QtConcurrent::run([input, fonts]() -> QByteArray {
        try {
            return buildTrainingDocument(input, fonts);
        } catch (...) {
            return {};
        }
    });
    const QByteArray bytes = co_await future;
    if (bytes.isEmpty()) {
        error = QStringLiteral("documento vazio");
    } else if (!share || !self) {
        error = QStringLiteral("nenhum serviço para entregar o PDF");
    } else {
        auto handOff = share->share(self.data(), bytes, fileName);
        const ShareResult result = co_await handOff;
        if (result.outcome == ShareOutcome::failed)
            error = result.error;
        else
            outcome = result.outcome;
        savedPath = result.savedPath;
    }
    if (!error.isEmpty())
        qDebug().noquote() << QStringLiteral("PDF: falha ao gerar ") + fileName +
                                  QStringLiteral(": ") + error;
    if (!self) co_return;
    AppToastOptions options;
    if (outcome == ShareOutcome::done) {
        options.kind = AppToastKind::good;
        showAppToast(this, QStringLiteral("PDF gerado."), options);
    } else if (outcome == ShareOutcome::cancelled) {
        options.kind = AppToastKind::warn;
        showAppToast(this, QStringLiteral("Geração do PDF cancelada."), options);
    } else if (outcome == ShareOutcome::savedNotOpened) {
        // The document exists: the coach is told where, not that it failed.
        options.kind = AppToastKind::warn;
        options.durationMs = kPdfSavedToastMs;
        showAppToast(this, pdfSavedNotOpenedMessage(savedPath), options);
    } else {
        options.kind = AppToastKind::bad;
        showAppToast(this, QStringLiteral("Não foi possível gerar o PDF."), options);
    }
    m_exporting = false;
    render();
}

QCoro::Task<void> TrainingReport::confirmarExclusaoMedicao(TrainingPlayerSeries series, int index,
                                                           TrainingExercise exercise) {
    QPointer<TrainingReport> self(this);
    if (index < 0 || index >= series.points.size()) co_return;
    const EvolutionPoint point = series.points[index];
    const QString subtitle = exercise.label + QStringLiteral(" · ") +
                             point.date.toString(QStringLiteral("dd/MM/yy")) +
                             QStringLiteral(" · ") + tr::formatPoint(exercise, point) +
                             QStringLiteral(". O resto do treino deste dia continua salvo.");
    auto ask = showAppModal<bool>(this, [subtitle](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("deleteMeasureDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Excluir esta medição?"), subtitle,
                                           [modal] { modal.close(false); }),
                         QMargins(22, 20, 22, 14));
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setObjectName(QStringLiteral("cancelDelete"));
        cancel->setOnTap([modal] { modal.close(false); });
        auto *confirm = new AppFilledButton(QStringLiteral("Excluir"));
        confirm->setObjectName(QStringLiteral("confirmDelete"));
        confirm->setOnTap([modal] { modal.close(true); });
        dialog->addAction(cancel);
        dialog->addAction(confirm);
        dialog->setActionsInsets(QMargins(22, 0, 22, 20));
        return dialog;
    });
    const std::optional<bool> answer = co_await ask;
    if (!self || !answer.value_or(false)) co_return;
    TrainingStore &store = m_context.training();
    const auto reload = m_in.onReload;
    AppToastOptions bad;
    bad.kind = AppToastKind::bad;
    bool localWriteFailed = false;
    try {
        auto deleting = store.deleteMeasure(point.id);
        co_await deleting;
    } catch (const TrainingLocalWriteException &) {
        localWriteFailed = true;
    } catch (const UnauthenticatedException &) {
        if (self)
            showAppToast(this,
                         QStringLiteral("Não encontrei sua credencial neste aparelho. A medição "
                                        "NÃO foi apagada — entre de novo e tente outra vez."),
                         bad);
        co_return;
    } catch (const TrainingAccessDeniedException &) {
        if (self)
            showAppToast(this,
                         QStringLiteral("O servidor recusou a exclusão agora. Sua sessão continua "
                                        "válida e a medição NÃO foi apagada — tente de novo."),
                         bad);
        co_return;
    } catch (const std::exception &) {
        if (self)
            showAppToast(this,
                         QStringLiteral("Não consegui falar com o servidor. A medição NÃO foi "
                                        "apagada — verifique a conexão e tente de novo."),
                         bad);
        co_return;
    }
    if (localWriteFailed) {
        if (!self) co_return;
        if (reload) {
            auto reloading = reload();
            co_await reloading;
        }
        if (!self) co_return;
        AppToastOptions warn;
        warn.kind = AppToastKind::warn;
        showAppToast(this,
                     QStringLiteral("A medição foi excluída no servidor, mas não consegui "
                                    "atualizar este aparelho. Libere espaço — ela some daqui na "
                                    "próxima sincronização."),
                     warn);
        co_return;
    }
    if (!self) co_return;
    if (reload) {
        auto reloading = reload();
        co_await reloading;
    }
    if (!self) co_return;
    AppToastOptions good;
    good.kind = AppToastKind::good;
    showAppToast(this, QStringLiteral("Medição excluída."), good);
}

} // namespace tessaly
