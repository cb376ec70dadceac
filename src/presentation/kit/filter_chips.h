#pragma once

#include "presentation/kit/app_buttons.h"

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace tessaly {

// One removable active filter: a pill whose round control removes it.
class ActiveFilterChip final : public QWidget {
    Q_OBJECT
public:
    ActiveFilterChip(const QString &label, std::function<void()> onRemove,
                     QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QAbstractButton *removeButton() const { return m_remove; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_label;
    QAbstractButton *m_remove;
};

// "Limpar tudo" after a row of filter chips: muted bold text with its own tap area.
class ClearAllFiltersButton final : public AppTappable {
    Q_OBJECT
public:
    explicit ClearAllFiltersButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tessaly
