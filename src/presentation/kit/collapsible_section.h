#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QVariantAnimation;

namespace tessaly {

// A card whose header opens and closes its body; the body is built on the first opening
// and kept from then on, so heavy sections cost nothing until a coach looks at them.
class CollapsibleSection final : public QWidget {
    Q_OBJECT
public:
    CollapsibleSection(const QString &title, char32_t icon, bool initiallyExpanded,
                       std::function<QWidget *()> builder,
                       std::optional<QString> subtitle = std::nullopt,
                       std::optional<QColor> accentColor = std::nullopt, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    bool isBuilt() const { return m_built; }
    QWidget *body() const { return m_body; }
    QString title() const { return m_title; }
    void toggle();
    QAbstractButton *header() const { return m_header; }
    double heightFactor() const { return m_factor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void place();
    int headerHeight(int width) const;
    int bodyHeight(int width) const;

    QString m_title;
    std::function<QWidget *()> m_builder;
    bool m_expanded;
    bool m_built;
    double m_factor;
    int m_requestedHeight = -1;
    QAbstractButton *m_header;
    QWidget *m_clip;
    QWidget *m_body = nullptr;
    QVariantAnimation *m_anim;
};

} // namespace tessaly
