#pragma once

#include "core/theme/app_tokens.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_text.h"
#include "presentation/training/logic/training_report_logic.h"
#include "presentation/training/training_widgets.h"

#include <QDate>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <functional>
#include <optional>

class QComboBox;
class QVBoxLayout;

namespace tessaly {

class AppButton;

// The small pieces the training evolution report is built from.
namespace trainingview {

using training::textStyleOf;
AppText *label(const QString &t, const AppTextStyle &s, AppColor color, bool wrap = true);
QFont fontOf(AppFontFamily family, double size, int weight);
AppColor toneColor(trainingreport::TrainingTone tone, AppColor none);
QColor tokenColor(AppColor c);
training::Box *card(double radius = 20);
AppButton *filterButton(char32_t glyph, const QString &text, std::function<void()> onTap);
QComboBox *filterSelect(bool wide);
// A part of the page: a column without margins.
QVBoxLayout *partColumn(QWidget *part);
// Two text widths the memo compares.
double textScale(const QWidget *w);

// A kind chip: active in the training accent, inactive muted; both tappable.
QWidget *kindToggle(const QString &kind, bool active, std::function<void()> onTap);
// Tiles in equal columns: 190 wide targets on a wide report, 150 otherwise.
QWidget *tileGrid(const QList<trainingreport::TrainingStatTile> &tiles);
training::Box *trendChip(std::optional<bool> improved, const QString &text);
QWidget *emptyCard(const QString &message);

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
    void setLabels(QStringList labels, QString unit, double leftPadding, double bottomPadding) {
        m_labels = std::move(labels);
        m_unit = std::move(unit);
        m_left = leftPadding;
        m_bottom = bottomPadding;
        follow();
        update();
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
    void setDates(QList<QDate> dates, double leftInset) {
        m_dates = std::move(dates);
        m_left = leftInset;
        update();
    }
    QStringList shownLabels() const {
        QStringList out;
        for (int k :
             trainingreport::datePicks(int(m_dates.size()), int(std::floor(width() / 72.0))))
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
        for (int k : trainingreport::datePicks(count, int(std::floor(width() / 72.0)))) {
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

} // namespace trainingview
} // namespace tessaly
