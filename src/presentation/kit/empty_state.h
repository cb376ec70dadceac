#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace tessaly {

// The 104-square picture of an empty state, drawn from an asset of the art set.
class EmptyStateArt final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateArt(const QString &asset, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
};

// A column of `items`, each centred, with `gapsBefore[i]` of space above item i.
QWidget *centredColumnOf(const QList<QWidget *> &items, const QList<int> &gapsBefore);

// A centred picture or icon, a title, a message and an optional action.
class ReportEmptyArt final : public QWidget {
    Q_OBJECT
public:
    ReportEmptyArt(std::optional<QString> asset, std::optional<char32_t> icon, const QString &title,
                   const QString &message, QWidget *action = nullptr, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QWidget *action() const { return m_action; }

private:
    QString m_title;
    QWidget *m_action;
};

} // namespace tessaly
