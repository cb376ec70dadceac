#pragma once

#include "domain/models.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/logic/named_text.h"
#include "presentation/scout/scout_widgets.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace tessaly {
class AppStateNotifier;
}

// The line-up dialogs of live scouting, for our team and the opponent: starters, the
// substitution sheets, adding players, two-team scouting's roster and starters.
namespace tessaly::scout {

// Jersey numbers have at most three digits; a longer paste is refused, not cut.
inline constexpr int kJerseyDigits = 3;
// Names typed in the scouting screen; enough for any real name, small enough for the data
// file, the server and the documents.
inline constexpr int kNameMaxLength = 60;

// The trimmed text, or none when it is empty.
std::optional<QString> normalizeAthleteName(const QString &text);
// A jersey number of 1 to 3 digits; none for anything else.
std::optional<qint64> parseJerseyNumber(const QString &text);
// The sentence of a failure to add a player, for a toast.
QString friendlyAddError(const std::exception &error);

// One choosable row: number badge, title, optional subtitle, and a check or a chevron.
class PickerOption final : public ClickArea {
    Q_OBJECT
public:
    PickerOption(std::optional<qint64> number, const QString &title, const QString &subtitle,
                 bool selected, bool showCheck, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The title is a person's name, told apart from the other names of `names`.
    void setNameList(PersonNameList *names);
    // Where the title starts: after the number badge's place, kept without a number.
    static constexpr double kTitleX = 10 + 34 + 10;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double titleRoom() const;
    QPointer<PersonNameList> m_names;
    std::optional<qint64> m_number;
    QString m_title;
    QString m_subtitle;
    bool m_selected;
    bool m_showCheck;
};

// The five on court, chosen in order; none when cancelled. With `exitOnCancel` only the
// dialog's two buttons close it.
QCoro::Task<std::optional<QList<qint64>>> showStartersDialog(QWidget *context,
                                                             QList<Player> teamPlayers,
                                                             bool exitOnCancel,
                                                             QList<qint64> initialLineup);

struct SheetChoice {
    std::optional<qint64> incomingId;
    bool addPlayer = false;
};
// Who comes in for our player; `addPlayer` when the coach chose to register one.
QCoro::Task<SheetChoice> showSubstitutionSheet(QWidget *context, Player outgoing,
                                               QList<Player> bench, QString teamName);
QCoro::Task<SheetChoice> showOpponentSubstitutionSheet(QWidget *context, OpponentPlayer outgoing,
                                                       QList<OpponentPlayer> candidates);

// Registers a player of our team from inside the screen.
QCoro::Task<> showAddHomePlayerDialog(QWidget *context, AppStateNotifier &notifier, qint64 teamId);
// Registers an opponent player of the game; true when one was added.
QCoro::Task<bool> showAddOpponentPlayerDialog(QWidget *context, AppStateNotifier &notifier,
                                              qint64 gameId);

// A yes/no question; true only for the confirming button. The names in the title and the
// text take two lines at most.
QCoro::Task<bool> askToConfirm(QWidget *context, QString objectName, NamedText title,
                               NamedText text, QString cancelLabel, QString confirmLabel,
                               bool danger);
// The same with a text whose words the width of `context` chooses (they point to its layout),
// chosen again each time that width changes while the question is open.
QCoro::Task<bool> askToConfirm(QWidget *context, QString objectName, NamedText title,
                               std::function<NamedText(int contextWidth)> text, QString cancelLabel,
                               QString confirmLabel, bool danger);

enum class RosterOutcome { done, cancelled, scoutOnlyOurTeam };
QCoro::Task<RosterOutcome> showOpponentRosterDialog(QWidget *context, AppStateNotifier &notifier,
                                                    qint64 gameId, bool activating,
                                                    QString opponentName, QString teamName);
QCoro::Task<std::optional<QList<qint64>>> showOpponentStartersDialog(QWidget *context,
                                                                     QList<OpponentPlayer> players);

} // namespace tessaly::scout
