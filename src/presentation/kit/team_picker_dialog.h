#pragma once

#include "domain/models.h"
#include "presentation/kit/app_buttons.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;

namespace tessaly {

class AppContext;
class AppText;

// Lists every team in a searchable grid with logos and a favourites tab, `initialTeamId`
// drawn as current, and yields the tapped team's id; none at once without teams, none when
// dismissed. The star of a tile marks or unmarks a favourite in the state at once.
// `forReport` switches to the wording and tinted tiles of a report's team switch.
QCoro::Task<std::optional<qint64>> showTeamPickerDialog(QWidget *context, AppContext &app,
                                                        std::optional<qint64> initialTeamId,
                                                        bool forReport = false);

// A pill that is either chosen (accent) or not: the picker's tabs, the form's suggestions.
// Given less room than its label needs, it fits the label (the kit's text fitting, in the
// chip's fit mode) and tells the whole label in its tooltip.
class AppChoiceChip final : public AppTappable {
    Q_OBJECT
public:
    AppChoiceChip(const QString &label, bool selected, std::function<void()> onTap,
                  QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
};

namespace detail {

// One team of the picker: crest (logo or monogram), the name on up to two lines, a star.
class TeamPickerTile final : public AppTappable {
    Q_OBJECT
public:
    TeamPickerTile(Team team, QImage logo, bool current, bool favorite, bool forReport,
                   std::function<void()> onTap, std::function<void()> onToggleFavorite,
                   QWidget *parent = nullptr);
    qint64 teamId() const { return m_team.id; }
    bool isCurrent() const { return m_current; }
    bool isFavorite() const { return m_favorite; }
    bool hasLogo() const { return !m_logo.isNull(); }
    void setFavorite(bool favorite);
    AppTappable *starButton() const { return m_star; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Team m_team;
    QImage m_logo;
    bool m_current;
    bool m_favorite;
    bool m_forReport;
    AppTappable *m_star;
};

// The picker's body: search, tabs and the grid of visible teams.
class TeamPickerBody final : public QWidget {
    Q_OBJECT
public:
    struct Input {
        QList<Team> teams;
        QHash<qint64, QString> logos;
        QSet<qint64> favorites;
        std::optional<qint64> initialTeamId;
        bool forReport = false;
        double maxHeight = 600;
    };
    TeamPickerBody(Input input, std::function<void(qint64)> onChoose,
                   std::function<void(qint64)> onToggleFavorite, QWidget *parent = nullptr);
    QList<TeamPickerTile *> tiles() const { return m_tiles; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void layoutGrid();

    Input m_input;
    std::function<void(qint64)> m_onChoose;
    std::function<void(qint64)> m_onToggleFavorite;
    QString m_query;
    bool m_onlyFavorites = false;
    QLineEdit *m_search;
    AppTappable *m_clear;
    AppChoiceChip *m_allTab;
    AppChoiceChip *m_favoritesTab;
    QWidget *m_grid;
    QScrollArea *m_scroll;
    AppText *m_empty;
    QList<TeamPickerTile *> m_tiles;
    QHash<qint64, QImage> m_logoCache;
};

} // namespace detail

} // namespace tessaly
