#pragma once

#include "core/help/stats_glossary.h"
#include "core/theme/app_tokens.h"

#include <QWidget>

#include <optional>

namespace tessaly {

// The small question mark beside a statistic's name; a click opens the statistic's
// glossary entry. It draws in the colour its parent gives it (muted by default).
class StatHelpIcon final : public QWidget {
    Q_OBJECT
public:
    StatHelpIcon(StatKey statKey, double size, QWidget *parent = nullptr);
    StatKey statKey() const { return m_statKey; }
    void setColorRole(AppColor color);
    QSize sizeHint() const override;
    // Opens the entry's dialog, as a click does.
    void openHelp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    StatKey m_statKey;
    double m_size;
    AppColor m_color = AppColor::textMuted;
    bool m_hovered = false;
    bool m_pressed = false;
};

// The rounded box a formula sits in: subtle fill and a hairline, radius 12.
class FormulaFrame : public QWidget {
    Q_OBJECT
public:
    explicit FormulaFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The formula of a shooting percentage in its box (tabular figures, subtle fill, hairline).
QWidget *statFormulaBox(const QString &formula, QWidget *parent = nullptr);

} // namespace tessaly
