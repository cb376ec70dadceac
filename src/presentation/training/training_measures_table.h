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
    // Shows `model`; with `narrower` (the same rows in fewer columns), shows `model` only while
    // its columns leave the first one its room, and `narrower` otherwise.
    void setModel(trainingreport::TrainingTableModel model, QString actionTooltip,
                  char32_t actionIcon, std::function<void(int)> onAction,
                  std::optional<trainingreport::TrainingTableModel> narrower = std::nullopt);
    // The model shown at the current width.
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
    // Each column's width for its header and cells, measured once per content.
    QList<double> naturalWidths(const trainingreport::TrainingTableModel &model);
    QList<double> computeWidths(double available);
    // Whether `model`'s columns leave the first one its room in `available`.
    bool fits(const trainingreport::TrainingTableModel &model, double available);
    int barHeight() const;

    trainingreport::TrainingTableModel m_model;
    // The model with more columns and the one with fewer, when there are two to choose from.
    std::optional<trainingreport::TrainingTableModel> m_fuller;
    std::optional<trainingreport::TrainingTableModel> m_narrower;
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
    // The natural widths are kept while the content and the text scale are the same, one set
    // for each model shown: the rows are rebuilt on every render, so their identity says
    // nothing.
    struct Memo {
        QStringList headers;
        QList<QStringList> rows;
        bool leading = false;
        std::optional<int> trendColumn;
        bool athleteView = false;
        bool action = false;
        double cellPad = 0;
        double scale = 0;
        QList<double> widths;
    };
    QList<Memo> m_memos;

    friend class TrainingTableSide;
};

} // namespace tessaly
