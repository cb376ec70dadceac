#pragma once

#include "core/theme/app_icons.h"
#include "presentation/training/logic/training_report_logic.h"

#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QScrollBar;

namespace tessaly {

class AppText;

// The measures behind the chart: the first column stays while the others scroll sideways
// when they do not fit, with fades at the scrolled edges and a hint below.
class TrainingMeasuresTable final : public QWidget {
    Q_OBJECT
public:
    explicit TrainingMeasuresTable(QWidget *parent = nullptr);
    void setModel(trainingreport::TrainingTableModel model, QString actionTooltip,
                  char32_t actionIcon, std::function<void(int)> onAction);
    const trainingreport::TrainingTableModel &model() const { return m_model; }
    QList<double> columnWidths() const { return m_widths; }
    bool overflows() const { return m_overflow; }
    // The bar that scrolls the columns sideways; shown while they overflow.
    QScrollBar *horizontalBar() const;
    // Where row `row`'s action sits, in this widget's coordinates (empty without actions).
    QRect actionRect(int row) const;
    // How many times the widths were measured (the memo's misses).
    int measureCount() const { return m_measures; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    QList<double> computeWidths(double available);
    int barHeight() const;

    trainingreport::TrainingTableModel m_model;
    QString m_tooltip;
    char32_t m_actionIcon = glyph::moreHoriz;
    std::function<void(int)> m_onAction;
    QWidget *m_fixed;
    QScrollArea *m_scroll;
    QWidget *m_moving;
    QWidget *m_fadeLeft;
    QWidget *m_fadeRight;
    QWidget *m_hint;
    AppText *m_hintText;
    QList<double> m_widths;
    bool m_overflow = false;
    int m_measures = 0;
    // The widths are kept while the content, the width and the text scale are the same: the
    // rows are rebuilt on every render, so their identity says nothing.
    struct Memo {
        QStringList headers;
        QList<QStringList> rows;
        bool leading = false;
        std::optional<int> trendColumn;
        double available = -1;
        double cellPad = 0;
        double scale = 0;
        QList<double> widths;
    };
    std::optional<Memo> m_memo;

    friend class TrainingTableSide;
};

} // namespace tessaly
