#pragma once

#include "core/app_state/app_state.h"
#include "core/help/stats_glossary.h"
#include "domain/models.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QStringListModel;
class QVBoxLayout;
class QCompleter;

namespace tessaly {

class AppCard;
class AppContext;
class AppText;
class AppIcon;
class AppTappable;
class WrapLayout;

namespace game {
class HoverBorderCard;
class GradientButton;
class SuggestionList;
class WalkoverSwitch;
} // namespace game

// The full-page new-game form, starting on `selectedTeamId` (or the first team): the
// user's team, opponent, date, place and competition, a walkover switch and the recorded
// statistics. Its main button creates the game and replaces the page by the one
// `scoutingPage` makes for it, or records a walkover and closes the page. Leaving by the
// back button creates nothing. Data changes only through the state notifier.
class NewGameWizardScreen final : public QWidget {
    Q_OBJECT
public:
    // Makes the page that scouts the game just created; the shell wires it, so the form
    // knows nothing of the scouting screen.
    using ScoutingPage = std::function<QWidget *(qint64 gameId)>;

    NewGameWizardScreen(AppContext &context, std::optional<qint64> selectedTeamId,
                        ScoutingPage scoutingPage, QWidget *parent = nullptr);
    std::optional<qint64> selectedTeamId() const { return m_selectedTeamId; }

    // What the form holds now.
    std::optional<Team> team() const { return m_team; }
    QString opponent() const { return m_opponent; }
    QDateTime date() const { return m_date; }
    QList<StatKey> playerStats() const { return m_playerStats.value_or(QList<StatKey>()); }
    QList<StatKey> quarterStats() const { return m_quarterStats.value_or(QList<StatKey>()); }
    bool isSaving() const { return m_saving; }
    bool isWalkover() const { return m_walkover; }
    QStringList suggestions() const { return m_suggestions; }

    // The main button's action in either mode.
    QCoro::Task<> submit();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    const AppState &state() const;
    void render(const AppState &state);
    void renderTeamCard(const AppState &state);
    void renderRecent(const AppState &state);
    void renderOpponentLimit();
    void renderWalkover();
    void renderStatsCard();
    void renderMainButton();
    void placeDateCards();
    void placeScoreHint();
    void setSaving(bool saving);
    void setOpponent(const QString &text);
    void refreshCompletions();

    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildNoTeamNotice();
    QWidget *buildTeamCard();
    QWidget *buildOpponentCard();
    void buildDateCards(QVBoxLayout *into);
    QWidget *buildStatsCard();
    QWidget *fieldCard(const QString &label, QWidget *child, QWidget *labelTrailing = nullptr,
                       const QString &optionalSuffix = {});
    QWidget *buildWalkoverCard();
    QWidget *buildPresenceRow(const QString &objectPrefix, AppText **label, AppText **count,
                              AppTappable **minus, AppTappable **plus, bool ours);

    QCoro::Task<> pickOwnTeam();
    QCoro::Task<> pickOpponent();
    QCoro::Task<> pickDate();
    QCoro::Task<> openStatsDialog();
    QCoro::Task<> createAndStartScout();
    QCoro::Task<> registerWalkover();
    QCoro::Task<bool> confirmDiscard(QList<Game> games);

    bool validateForm();
    void reportValidationFailure();
    void showMessage(const QString &text, int kind = 1);
    bool walkoverScoreShown() const;

    AppContext &m_context;
    std::optional<qint64> m_selectedTeamId;
    ScoutingPage m_scoutingPage;

    QDateTime m_date;
    std::optional<Team> m_team;
    bool m_saving = false;
    // Set once a walkover has been written: the form never records a second one.
    bool m_walkoverRecorded = false;
    std::optional<QList<StatKey>> m_playerStats;
    std::optional<QList<StatKey>> m_quarterStats;
    QString m_opponent;
    bool m_walkover = false;
    int m_woOurPresent = 0;
    int m_woOpponentPresent = 5;
    QStringList m_suggestions;
    QStringList m_recent;
    bool m_wideCards = false;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_noTeamNotice = nullptr;
    game::HoverBorderCard *m_teamCard = nullptr;
    AppText *m_teamCrest = nullptr;
    AppText *m_teamName = nullptr;
    AppTappable *m_chooseOpponent = nullptr;
    QLineEdit *m_opponentField = nullptr;
    AppText *m_opponentError = nullptr;
    AppText *m_opponentLimit = nullptr;
    QCompleter *m_completer = nullptr;
    game::SuggestionList *m_suggestionList = nullptr;
    QStringListModel *m_completions = nullptr;
    QWidget *m_recentRow = nullptr;
    WrapLayout *m_recentChips = nullptr;
    QGridLayout *m_dateGrid = nullptr;
    QWidget *m_dateCard = nullptr;
    QWidget *m_placeCard = nullptr;
    QWidget *m_competitionCard = nullptr;
    AppText *m_dateText = nullptr;
    QLineEdit *m_placeField = nullptr;
    QLineEdit *m_competitionField = nullptr;
    AppCard *m_walkoverCard = nullptr;
    game::WalkoverSwitch *m_walkoverSwitch = nullptr;
    AppText *m_walkoverSubtitle = nullptr;
    QWidget *m_walkoverDetails = nullptr;
    AppText *m_ourLabel = nullptr;
    AppText *m_ourCount = nullptr;
    AppTappable *m_ourMinus = nullptr;
    AppTappable *m_ourPlus = nullptr;
    AppText *m_theirLabel = nullptr;
    AppText *m_theirCount = nullptr;
    AppTappable *m_theirMinus = nullptr;
    AppTappable *m_theirPlus = nullptr;
    AppIcon *m_outcomeIcon = nullptr;
    AppText *m_outcomeText = nullptr;
    QWidget *m_scoreRow = nullptr;
    QLineEdit *m_scoreField = nullptr;
    AppText *m_scoreError = nullptr;
    AppText *m_scoreHint = nullptr;
    bool m_scoreHintUnder = false;
    game::HoverBorderCard *m_statsCard = nullptr;
    AppText *m_statsSummary = nullptr;
    game::GradientButton *m_mainButton = nullptr;
};

} // namespace tessaly
