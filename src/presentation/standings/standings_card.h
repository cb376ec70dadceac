#pragma once

#include "presentation/kit/app_buttons.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace tessaly {

class AppText;

// ---- Shared elements of the standings view ----

// The collapsible card around each block of the standings view. The body stays built
// while collapsed, so the choices made in it survive.
class StandingsCard final : public QWidget {
    Q_OBJECT
public:
    StandingsCard(const QString &title, std::optional<QString> subtitle, QList<QWidget *> actions,
                  QWidget *searchField, QWidget *parent = nullptr);
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    void setSubtitle(const QString &subtitle);
    void setActions(QList<QWidget *> actions, QWidget *searchField);
    void setHeaderMargins(QMargins margins);
    bool isExpanded() const { return m_expanded; }
    void toggle();
    QAbstractButton *toggleButton() const { return m_toggle; }
    QWidget *searchField() const { return m_search; }
    bool searchFieldInline() const { return m_searchInline; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSearch();
    void applyInsets();
    QVBoxLayout *m_column;
    QHBoxLayout *m_row;
    QHBoxLayout *m_actionsRow;
    QWidget *m_actionsHost;
    QWidget *m_headerHost = nullptr;
    QWidget *m_below;
    QVBoxLayout *m_belowLayout;
    QWidget *m_inlineHost;
    QHBoxLayout *m_inlineLayout;
    AppText *m_subtitle;
    AppTappable *m_toggle;
    QPointer<QWidget> m_search;
    QPointer<QWidget> m_body;
    std::optional<QMargins> m_headerMargins;
    bool m_expanded = true;
    bool m_searchInline = false;
    bool m_wide = true;
};

// The small "Siglas" pill of a card header.
class SiglasButton final : public AppTappable {
    Q_OBJECT
public:
    explicit SiglasButton(std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

struct SiglasEntry {
    QString code;
    QString meaning;
};

// "O que cada sigla significa": the abbreviations of a table, closed with "Entendi".
QCoro::Task<> showSiglasDialog(QWidget *context, QList<SiglasEntry> entries, QString subtitle,
                               std::optional<QString> footnote = std::nullopt);

class StandingsSearchButton final : public AppTappable {
    Q_OBJECT
public:
    explicit StandingsSearchButton(std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The inline search input of the leaders card; it hands the whole text over after each edit.
class StandingsSearchField final : public QWidget {
    Q_OBJECT
public:
    StandingsSearchField(const QString &hintText, std::function<void(const QString &)> onChanged,
                         std::function<void()> onClose, QWidget *parent = nullptr);
    QLineEdit *input() const { return m_input; }
    QAbstractButton *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_input;
    AppTappable *m_close;
};

// The rounded pill that the leaders panel's chips and page buttons share; each draws it in
// its own colours.
class StandingsPill : public AppTappable {
    Q_OBJECT
public:
    StandingsPill(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintPill(std::optional<QColor> fill, std::optional<QColor> stroke,
                   const QColor &textColour);
};

// A chip of the leaders panel; selected in the accent colours.
class StandingsChip final : public StandingsPill {
    Q_OBJECT
public:
    StandingsChip(const QString &label, bool selected, std::function<void()> onTap,
                  QWidget *parent = nullptr)
        : StandingsPill(label, std::move(onTap), parent), m_selected(selected) {}
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
};

// "Ver mais" (framed) and "Ver menos" (quiet).
class StandingsPageButton final : public StandingsPill {
    Q_OBJECT
public:
    StandingsPageButton(const QString &label, bool quiet, std::function<void()> onTap,
                        QWidget *parent = nullptr)
        : StandingsPill(label, std::move(onTap), parent), m_quiet(quiet) {}

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_quiet;
};

} // namespace tessaly
