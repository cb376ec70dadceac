/*
 * Runs the new-game form. It builds a scrolling, centred column of cards (own team, opponent with
 * suggestions and recent chips, date/place/competition, walkover, statistics) with a main button
 * below, and keeps them in step with the app state through render, called once by the constructor
 * and again on every stateChanged. The choices made on this screen (team, opponent text, date,
 * walkover counts, chosen statistics, the saving flag) live in members. Each render* method draws
 * one card from them, and edits call only the render* methods they affect. The main button runs
 * submit, which goes to createAndStartScout or registerWalkover; both validate first, hold
 * m_saving while working, and check a QPointer after every await because the screen can be
 * destroyed while a dialog or request is pending.
 */
#include "presentation/game/new_game_wizard_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/net/errors.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/game/logic/new_game_rules.h"
#include "presentation/game/new_game_widgets.h"
#include "presentation/kit/app_date_picker.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/game_stats_dialog.h"
#include "presentation/kit/logic/recorded_stats.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/kit/wrap_layout.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace tessaly {

namespace {

// Replaces friendlyError's text whenever the error is a TimeoutException.
const QString kTimeoutSentence =
    QStringLiteral("Servidor demorou para responder. Verifique a conexão e tente novamente.");

// The cast tests the dynamic type, so subclasses of TimeoutException get the timeout sentence too;
// any other exception goes to friendlyError.
QString errorMessage(const std::exception &error) {
    if (dynamic_cast<const TimeoutException *>(&error)) return kTimeoutSentence;
    return friendlyError(error);
}

// The row of a tappable card: what leads, a column of texts (returned), a trailing icon.
QVBoxLayout *hoverCardRow(QWidget *card, QWidget *leading, char32_t trailing) {
    // The card owns the row. The returned column takes the stretch (factor 1), so the leading
    // widget and the trailing icon keep their own widths and the caller only fills the texts.
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(leading);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    row->addLayout(texts, 1);
    row->addWidget(new AppIcon(trailing, 22, AppColor::textMuted));
    return texts;
}

} // namespace

using game::GradientButton;
using game::HoverBorderCard;
using game::WalkoverSwitch;

NewGameWizardScreen::NewGameWizardScreen(AppContext &context, std::optional<qint64> selectedTeamId,
                                         ScoutingPage scoutingPage, QWidget *parent)
    : QWidget(parent), m_context(context), m_selectedTeamId(selectedTeamId),
      m_scoutingPage(std::move(scoutingPage)), m_date(QDateTime::currentDateTime()) {
    // The page is built inside ScreenBackground, and the background is the only child of the root
    // layout.
    setObjectName(QStringLiteral("NewGameWizardScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildBody(), 1);
    root->addWidget(new ScreenBackground(AppScreenBg::newGame, page));

    // Every state change re-renders the whole form; the call below covers the state that already
    // exists before any signal arrives.
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            [this](const AppState &s) { render(s); });
    render(state());
}

// Returns the live snapshot held by the notifier; coroutines below call it again after each await
// instead of keeping an earlier result.
const AppState &NewGameWizardScreen::state() const { return m_context.state().state(); }

QWidget *NewGameWizardScreen::buildHeader() {
    auto *bar = new AppTopBar();
    bar->setObjectName(QStringLiteral("newGameHeader"));
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(8, 8, 16, 9);
    l->setSpacing(8);
    auto *back = new AppIconButton(glyph::arrowBack, QStringLiteral("Voltar"));
    back->setObjectName(QStringLiteral("backButton"));
    back->setFixedSize(36, 36);
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Pops only while this screen is the top page, so the button never pops some other page
        // pushed above it.
        if (AppWindow *w = AppWindow::of(this); w && w->topPage() == this) w->popPage();
    });
    l->addWidget(back);
    auto *title = new AppText(QStringLiteral("Novo scout"), game::narrowTitle(19));
    title->setWordWrap(false);
    l->addWidget(title, 1);
    return bar;
}

// Lays out one form card: caption, optional muted suffix, a stretch and an optional trailing
// widget on one row, with the child underneath.
QWidget *NewGameWizardScreen::fieldCard(const QString &label, QWidget *child,
                                        QWidget *labelTrailing, const QString &optionalSuffix) {
    auto *card = new AppCard();
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(16, 14, 16, 16);
    l->setSpacing(10);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *caption = new AppText(label, game::fieldLabelStyle(), AppColor::textMuted);
    caption->setWordWrap(false);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    // An empty suffix adds no widget at all, so the caption sits directly against the stretch.
    if (!optionalSuffix.isEmpty()) {
        auto *suffix = new AppText(optionalSuffix, AppTextStyle{}.withSize(11).withWeight(600),
                                   AppColor::textMuted);
        suffix->setWordWrap(false);
        row->addWidget(suffix, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    // A null labelTrailing leaves nothing after the stretch.
    if (labelTrailing) row->addWidget(labelTrailing, 0, Qt::AlignVCenter);
    l->addLayout(row);
    l->addWidget(child);
    card->setSizePolicy(game::wrappingCardPolicy());
    return card;
}

QWidget *NewGameWizardScreen::buildBody() {
    // Kept in a member so reportValidationFailure can scroll a bad field into view.
    m_scroll = verticalScrollArea(QStringLiteral("newGameScroll"));
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);

    auto *outer = new QWidget();
    outer->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(20, 20, 20, 20);
    // The stretches on both sides have factor 1 and the form has 100, so the form takes nearly all
    // the width up to its 620 px maximum and whatever is left is split evenly, centring it.
    centre->addStretch(1);
    auto *form = new QWidget();
    form->setObjectName(QStringLiteral("newGameForm"));
    form->setMaximumWidth(620);
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(form, 100);
    centre->addStretch(1);
    auto *l = new QVBoxLayout(form);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);

    auto *section = new AppText(QStringLiteral("DADOS DO JOGO"),
                                AppTextStyle{}.withSize(12).withWeight(800).withLetterSpacing(1.2),
                                AppColor::textSoft);
    l->addWidget(section);
    // Both the no-team notice and the team card are added; renderTeamCard shows exactly one of
    // them depending on whether the state has teams.
    l->addWidget(buildNoTeamNotice());
    l->addWidget(buildTeamCard());
    l->addWidget(buildOpponentCard());
    buildDateCards(l);
    l->addWidget(buildWalkoverCard());
    l->addWidget(buildStatsCard());

    // Written as a difference because the layout's own 10 px spacing already applies, which makes
    // the gap above the button 20 px in total.
    l->addSpacing(20 - 10);
    m_mainButton = new GradientButton();
    connect(m_mainButton, &QAbstractButton::clicked, this,
            [this] { fireAndForget(submit(), QStringLiteral("criar o jogo")); });
    l->addWidget(m_mainButton);
    l->addStretch(1);

    m_scroll->setWidget(outer);
    return m_scroll;
}

// Shown instead of the team card while the user has no team.
QWidget *NewGameWizardScreen::buildNoTeamNotice() {
    auto *notice = new AppCard();
    notice->setObjectName(QStringLiteral("noTeamNotice"));
    notice->setFillRole(AppColor::dangerSoft);
    notice->setOutlineRole(AppColor::danger);
    auto *nl = new QVBoxLayout(notice);
    nl->setContentsMargins(16, 14, 16, 14);
    nl->addWidget(new AppText(
        QStringLiteral("Nenhum time. Vá em Times e elenco para criar seu primeiro time."),
        AppTextStyle{}.withSize(14).withWeight(500), AppColor::text));
    // Stored so renderTeamCard can show it in place of m_teamCard.
    m_noTeamNotice = notice;
    return notice;
}

QWidget *NewGameWizardScreen::buildTeamCard() {
    m_teamCard = new HoverBorderCard(16);
    m_teamCard->setObjectName(QStringLiteral("ownTeamCard"));
    m_teamCard->setAccessibleName(QStringLiteral("Meu time"));
    m_teamCrest = new game::TeamCrest();
    // The crest leads the row and an unfold icon trails it; the returned column holds the caption
    // and the team name.
    QVBoxLayout *texts = hoverCardRow(m_teamCard, m_teamCrest, glyph::unfoldMore);
    auto *caption =
        new AppText(QStringLiteral("MEU TIME"), game::fieldLabelStyle(), AppColor::textMuted);
    caption->setWordWrap(false);
    texts->addWidget(caption);
    // Starts empty; renderTeamCard writes the name in upper case.
    m_teamName = new AppText(QString(), game::narrowTitle(19));
    m_teamName->setObjectName(QStringLiteral("ownTeamName"));
    m_teamName->setWordWrap(false);
    texts->addWidget(m_teamName);
    connect(m_teamCard, &QAbstractButton::clicked, this,
            [this] { fireAndForget(pickOwnTeam(), QStringLiteral("escolher o time")); });
    return m_teamCard;
}

QWidget *NewGameWizardScreen::buildOpponentCard() {
    auto *choose = new game::ChooseOpponentButton();
    // Kept so renderMainButton can disable it while a save is in progress.
    m_chooseOpponent = choose;
    connect(choose, &QAbstractButton::clicked, this,
            [this] { fireAndForget(pickOpponent(), QStringLiteral("escolher o adversário")); });

    auto *box = new QWidget();
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(6);
    m_opponentField =
        game::innerField(QStringLiteral("Digite ou escolha um time"), game::kOpponentMaxLength);
    m_opponentField->setObjectName(QStringLiteral("opponentField"));
    // The model is owned by the screen; refreshCompletions replaces its list on each edit.
    m_completions = new QStringListModel(this);
    m_completer = new QCompleter(m_completions, this);
    // The list is filtered here (by "contains", in the list's order), not by Qt.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Caps how many rows the popup shows at once; the rest scroll.
    m_completer->setMaxVisibleItems(6);
    m_completer->setWidget(m_opponentField);
    m_suggestionList = new game::SuggestionList();
    m_completer->setPopup(m_suggestionList);
    m_suggestionList->useOwnRows();
    m_suggestionList->setObjectName(QStringLiteral("opponentSuggestions"));
    m_suggestionList->followField(m_opponentField);
    // Picking a suggestion goes through setOpponent, the same path the chips and the team picker
    // use, so the limit note, the chip marks and the walkover labels all update.
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            [this](const QString &text) { setOpponent(text); });
    // textEdited fires only for user edits, not for the setText calls in render and setOpponent,
    // so those calls never reopen the suggestions.
    connect(m_opponentField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_opponent = text;
        // An error shown from a failed submit clears on the first keystroke; the hidden check
        // skips restyling a field that already has no error.
        if (!m_opponentError->isHidden())
            game::markError(m_opponentField, m_opponentError, std::nullopt);
        refreshCompletions();
        renderWalkover();
        renderRecent(state());
        renderOpponentLimit();
    });
    bl->addWidget(m_opponentField);
    // Stays hidden until validateForm passes a message to markError.
    m_opponentError = new AppText(QString(), AppTextRole::bodySmall, AppColor::danger);
    m_opponentError->setObjectName(QStringLiteral("opponentError"));
    m_opponentError->hide();
    bl->addWidget(m_opponentError);
    // The field takes no more than the limit, also from a paste: it says so instead of
    // dropping the rest without a word.
    m_opponentLimit =
        new AppText(game::opponentLimitNote(), AppTextRole::bodySmall, AppColor::textMuted);
    m_opponentLimit->setObjectName(QStringLiteral("opponentLimit"));
    m_opponentLimit->hide();
    bl->addWidget(m_opponentLimit);
    m_recentRow = new QWidget();
    m_recentRow->setObjectName(QStringLiteral("recentOpponents"));
    // The chips wrap over lines and shrink with the card: a long club name never makes the
    // form wider than its window, which would open it scrolled sideways.
    QSizePolicy wrapPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wrapPolicy.setHeightForWidth(true);
    m_recentRow->setSizePolicy(wrapPolicy);
    m_recentChips = new WrapLayout(m_recentRow, 7, 7);
    m_recentChips->setContentsMargins(0, 4, 0, 0);
    bl->addWidget(m_recentRow);
    // The choose button sits at the right end of the caption row through fieldCard's
    // labelTrailing.
    QWidget *card = fieldCard(QStringLiteral("ADVERSÁRIO"), box, choose);
    // As tall as its wrapped chips and notes need at the width it gets: a fixed height would
    // be the one of a single unwrapped line.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return card;
}

// Date, place and competition: side by side in a wide window.
void NewGameWizardScreen::buildDateCards(QVBoxLayout *into) {
    // Empty until render writes the formatted m_date into it.
    m_dateText = new AppText(QString(), AppTextStyle{}.withSize(15), AppColor::text);
    m_dateText->setObjectName(QStringLiteral("dateText"));
    m_dateText->setWordWrap(false);
    auto *dateBox = new game::DateBox(m_dateText);
    connect(dateBox, &QAbstractButton::clicked, this,
            [this] { fireAndForget(pickDate(), QStringLiteral("escolher a data")); });
    m_dateCard = fieldCard(QStringLiteral("DATA DO JOGO"), dateBox);
    m_placeField =
        game::innerField(QStringLiteral("Ex.: Ginásio Municipal"), game::kPlaceMaxLength);
    m_placeField->setObjectName(QStringLiteral("placeField"));
    m_placeCard = fieldCard(QStringLiteral("LOCAL"), m_placeField);
    m_competitionField =
        game::innerField(QStringLiteral("Ex.: Liga Paulista"), game::kCompetitionMaxLength);
    m_competitionField->setObjectName(QStringLiteral("competitionField"));
    // Only this card gets the "(opcional)" suffix after its caption.
    m_competitionCard = fieldCard(QStringLiteral("CAMPEONATO"), m_competitionField, nullptr,
                                  QStringLiteral("(opcional)"));
    m_dateGrid = new QGridLayout();
    m_dateGrid->setContentsMargins(0, 0, 0, 0);
    m_dateGrid->setHorizontalSpacing(10);
    m_dateGrid->setVerticalSpacing(10);
    into->addLayout(m_dateGrid);
    // The first answer may come from a width that is not yet final; resizeEvent places the cards
    // again whenever it changes.
    m_wideCards = isWideLayout(this);
    placeDateCards();
}

QWidget *NewGameWizardScreen::buildStatsCard() {
    m_statsCard = new HoverBorderCard(16);
    m_statsCard->setObjectName(QStringLiteral("statsCard"));
    m_statsCard->setAccessibleName(QStringLiteral("Estatísticas deste jogo"));
    // The statistics tile leads the row and a chevron trails it.
    QVBoxLayout *texts = hoverCardRow(m_statsCard, new game::StatsCardTile(), glyph::chevronRight);
    texts->addWidget(new AppText(QStringLiteral("Estatísticas deste jogo"),
                                 AppTextStyle{}.withSize(14).withWeight(700), AppColor::text));
    m_statsSummary = new AppText(QString(), AppTextStyle{}.withSize(12), AppColor::textMuted);
    m_statsSummary->setObjectName(QStringLiteral("statsSummary"));
    texts->addWidget(m_statsSummary);
    // Tapping does nothing while saving, because renderStatsCard makes the card untappable and
    // openStatsDialog also checks m_saving.
    connect(m_statsCard, &QAbstractButton::clicked, this, [this] {
        fireAndForget(openStatsDialog(), QStringLiteral("escolher as estatísticas"));
    });
    return m_statsCard;
}

// Builds one presence row and returns its label, count and buttons through the pointer arguments;
// prefix only prefixes object names.
QWidget *NewGameWizardScreen::buildPresenceRow(const QString &prefix, AppText **label,
                                               AppText **count, AppTappable **minus,
                                               AppTappable **plus, bool ours) {
    auto *row = new QWidget();
    row->setObjectName(prefix + QStringLiteral("Row"));
    row->setMaximumWidth(360);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    *label = new AppText(QString(), AppTextStyle{}.withSize(14).withWeight(600), AppColor::text);
    (*label)->setWordWrap(false);
    (*label)->setObjectName(prefix + QStringLiteral("Label"));
    l->addWidget(*label, 1, Qt::AlignVCenter);
    auto *m = new AppIconButton(glyph::minus, QStringLiteral("Menos um atleta"), nullptr, 20);
    m->setObjectName(prefix + QStringLiteral("Minus"));
    auto *c = new AppText(QString(), AppTextStyle{}.withSize(16).withWeight(700), AppColor::text);
    c->setObjectName(prefix + QStringLiteral("Count"));
    c->setFixedWidth(34);
    c->setAlignment(Qt::AlignCenter);
    c->setWordWrap(false);
    auto *pl = new AppIconButton(glyph::add, QStringLiteral("Mais um atleta"), nullptr, 20);
    pl->setObjectName(prefix + QStringLiteral("Plus"));
    l->addWidget(m);
    l->addWidget(c, 0, Qt::AlignVCenter);
    l->addWidget(pl);
    // ours selects which counter is changed. The value is clamped to 0..kMaxPresentPlayers, so a
    // minus click at 0 leaves 0; renderWalkover also disables the buttons at both ends.
    auto change = [this, ours](int delta) {
        int &value = ours ? m_woOurPresent : m_woOpponentPresent;
        value = std::clamp(value + delta, 0, game::kMaxPresentPlayers);
        renderWalkover();
    };
    // Each button gets its own copy of the lambda; the copies still share the members they write
    // through this.
    connect(m, &QAbstractButton::clicked, this, [change] { change(-1); });
    connect(pl, &QAbstractButton::clicked, this, [change] { change(+1); });
    *count = c;
    *minus = m;
    *plus = pl;
    return row;
}

QWidget *NewGameWizardScreen::buildWalkoverCard() {
    m_walkoverCard = new AppCard();
    m_walkoverCard->setObjectName(QStringLiteral("walkoverCard"));
    auto *l = new QVBoxLayout(m_walkoverCard);
    l->setContentsMargins(16, 12, 16, 14);
    l->setSpacing(10);
    auto *row = new QHBoxLayout();
    row->setSpacing(12);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(new AppText(QStringLiteral("Jogo decidido por W.O."),
                                 AppTextStyle{}.withSize(14).withWeight(700), AppColor::text));
    m_walkoverSubtitle = new AppText(QString(), AppTextStyle{}.withSize(12), AppColor::textMuted);
    m_walkoverSubtitle->setObjectName(QStringLiteral("walkoverSubtitle"));
    texts->addWidget(m_walkoverSubtitle);
    row->addLayout(texts, 1);
    m_walkoverSwitch = new WalkoverSwitch();
    // Flipping the switch changes which cards apply: the walkover details appear, the statistics
    // card hides, and the main button changes label and icon.
    connect(m_walkoverSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        m_walkover = on;
        renderWalkover();
        renderStatsCard();
        renderMainButton();
    });
    row->addWidget(m_walkoverSwitch, 0, Qt::AlignVCenter);
    l->addLayout(row);

    // Visible only while the walkover is on; renderWalkover toggles it.
    m_walkoverDetails = new QWidget();
    m_walkoverDetails->setObjectName(QStringLiteral("walkoverDetails"));
    auto *dl = new QVBoxLayout(m_walkoverDetails);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(8);
    dl->addWidget(new AppDivider());
    dl->addSpacing(2);
    dl->addWidget(new AppText(QStringLiteral("ATLETAS PRESENTES"), game::fieldLabelStyle(),
                              AppColor::textMuted));
    dl->addWidget(buildPresenceRow(QStringLiteral("ourPresent"), &m_ourLabel, &m_ourCount,
                                   &m_ourMinus, &m_ourPlus, true));
    dl->addWidget(buildPresenceRow(QStringLiteral("opponentPresent"), &m_theirLabel, &m_theirCount,
                                   &m_theirMinus, &m_theirPlus, false));
    auto *outcome = new QHBoxLayout();
    outcome->setSpacing(8);
    m_outcomeIcon = new AppIcon(glyph::gavel, 18, AppColor::accentText);
    outcome->addWidget(m_outcomeIcon, 0, Qt::AlignTop);
    m_outcomeText =
        new AppText(QString(), AppTextStyle{}.withSize(14).withWeight(600), AppColor::accentText);
    m_outcomeText->setObjectName(QStringLiteral("walkoverOutcome"));
    outcome->addWidget(m_outcomeText, 1);
    dl->addSpacing(4);
    dl->addLayout(outcome);

    m_scoreRow = new QWidget();
    m_scoreRow->setObjectName(QStringLiteral("walkoverScoreRow"));
    auto *sl = new QGridLayout(m_scoreRow);
    sl->setContentsMargins(0, 4, 0, 0);
    sl->setHorizontalSpacing(12);
    sl->setVerticalSpacing(4);
    auto *scoreCaption =
        new AppText(QStringLiteral("Placar"), game::fieldLabelStyle(), AppColor::textMuted);
    sl->addWidget(scoreCaption, 0, 0);
    // Starts at 20, the value the hint below names.
    m_scoreField = new QLineEdit(QStringLiteral("20"));
    m_scoreField->setObjectName(QStringLiteral("walkoverScore"));
    m_scoreField->setAccessibleName(QStringLiteral("Placar"));
    m_scoreField->setFixedWidth(132);
    m_scoreField->setMinimumHeight(40);
    m_scoreField->setAlignment(Qt::AlignCenter);
    // The length cap and the validator accept 0 to 3 digits, including empty and "0"; the 1-999
    // range check belongs to validateWalkoverScore.
    m_scoreField->setMaxLength(3);
    m_scoreField->setFont(appSansFont(15, 600));
    m_scoreField->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_scoreField));
    sl->addWidget(m_scoreField, 1, 0);
    m_scoreHint = new AppText(
        QStringLiteral("Placar de quem venceu. A FIBA usa 20; sua liga pode usar outro."),
        AppTextRole::bodySmall, AppColor::textMuted);
    m_scoreHint->setObjectName(QStringLiteral("walkoverScoreHint"));
    // Column 1 takes the spare width, for the hint when it stands beside the field.
    sl->setColumnStretch(1, 1);
    m_scoreError = new AppText(QString(), AppTextRole::bodySmall, AppColor::danger);
    m_scoreError->setObjectName(QStringLiteral("walkoverScoreError"));
    m_scoreError->hide();
    // Row 3 spans both columns; row 2 is left for the hint when it moves under the field.
    sl->addWidget(m_scoreError, 3, 0, 1, 2);
    // Sets the first position before any resize event has happened.
    placeScoreHint();
    // The score is checked on each edit, so an error shows while typing and not only at submit.
    connect(m_scoreField, &QLineEdit::textEdited, this, [this](const QString &text) {
        game::markError(m_scoreField, m_scoreError, game::validateWalkoverScore(text));
    });
    dl->addWidget(m_scoreRow);
    l->addWidget(m_walkoverDetails);
    m_walkoverCard->setSizePolicy(game::wrappingCardPolicy());
    return m_walkoverCard;
}

// Removes all three cards first so re-adding never places a card twice. Wide: date and place share
// row 0 with equal column stretches and competition spans row 1. Narrow: each card spans both
// columns on its own row.
void NewGameWizardScreen::placeDateCards() {
    for (QWidget *w : {m_dateCard, m_placeCard, m_competitionCard}) m_dateGrid->removeWidget(w);
    if (m_wideCards) {
        m_dateGrid->addWidget(m_dateCard, 0, 0, Qt::AlignTop);
        m_dateGrid->addWidget(m_placeCard, 0, 1, Qt::AlignTop);
        m_dateGrid->addWidget(m_competitionCard, 1, 0, 1, 2);
        m_dateGrid->setColumnStretch(0, 1);
        m_dateGrid->setColumnStretch(1, 1);
    } else {
        m_dateGrid->addWidget(m_dateCard, 0, 0, 1, 2);
        m_dateGrid->addWidget(m_placeCard, 1, 0, 1, 2);
        m_dateGrid->addWidget(m_competitionCard, 2, 0, 1, 2);
    }
}

// The hint stands beside the score field where it has room for a few words a line, and
// under it in a narrow window, where beside it would be a column of single words.
void NewGameWizardScreen::placeScoreHint() {
    // Below this many pixels the hint would wrap one word per line.
    constexpr int kLeastHintWidth = 170;
    // The form's width less its margins, the card's insets, the field and the gap.
    const int beside = std::min(620, width() - 40) - 32 - 132 - 12;
    const bool under = beside < kLeastHintWidth;
    auto *grid = static_cast<QGridLayout *>(m_scoreRow->layout());
    // Skips re-laying out when nothing changed; the indexOf check forces placement on the first
    // call, before the hint is in the grid.
    if (under == m_scoreHintUnder && grid->indexOf(m_scoreHint) >= 0) return;
    m_scoreHintUnder = under;
    grid->removeWidget(m_scoreHint);
    if (under)
        grid->addWidget(m_scoreHint, 2, 0, 1, 2);
    else
        grid->addWidget(m_scoreHint, 1, 1);
}

void NewGameWizardScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The hint is placed again on every resize; the cheap early return in placeScoreHint covers
    // the common case.
    placeScoreHint();
    const bool wide = isWideLayout(this);
    if (wide != m_wideCards) {
        m_wideCards = wide;
        placeDateCards();
        // recentOpponents depends on isWideLayout, so the chips may change along with the date
        // cards.
        renderRecent(state());
    }
}

void NewGameWizardScreen::render(const AppState &s) {
    // The first frame with teams picks the team the form was opened for, or the first one.
    if (!m_team && !s.teams.isEmpty()) {
        auto it = std::find_if(s.teams.cbegin(), s.teams.cend(), [&](const Team &t) {
            // With no m_selectedTeamId this never matches, and the first team is chosen.
            return m_selectedTeamId && t.id == *m_selectedTeamId;
        });
        m_team = it != s.teams.cend() ? *it : s.teams.first();
    } else if (m_team) {
        // A rename elsewhere shows here; a deleted team stays chosen until another is.
        for (const Team &t : s.teams)
            if (t.id == m_team->id) m_team = t;
    }
    // The enabled statistics are read from the state only once; after that, a choice made in the
    // dialog survives later state changes.
    if (!m_playerStats || !m_quarterStats) {
        m_playerStats = mapNamesToStatKeys(s.enabledPlayerStats, defaultPlayerStats());
        m_quarterStats = mapNamesToStatKeys(s.enabledQuarterStats, defaultQuarterStats());
    }
    // Recomputed on each render because they depend on both the state and the chosen team.
    m_suggestions = game::opponentSuggestions(s, m_team);
    renderTeamCard(s);
    renderRecent(s);
    // The field is written only when it differs, so a state change arriving while the user types
    // does not move the cursor.
    if (m_opponentField->text() != m_opponent) {
        m_opponentField->setText(m_opponent);
        m_opponentField->setCursorPosition(int(m_opponent.size()));
    }
    renderOpponentLimit();
    m_dateText->setText(game::formatGameDate(m_date.date()));
    renderWalkover();
    renderStatsCard();
    renderMainButton();
}

// Shows the notice alone when there are no teams, and otherwise the card with m_team, falling back
// to the first team if none is chosen yet.
void NewGameWizardScreen::renderTeamCard(const AppState &s) {
    const bool none = s.teams.isEmpty();
    m_noTeamNotice->setVisible(none);
    m_teamCard->setVisible(!none);
    if (none) return;
    const Team shown = m_team.value_or(s.teams.first());
    m_teamCrest->setText(game::crestLetter(shown.name));
    m_teamName->setText(shown.name.toUpper());
}

void NewGameWizardScreen::renderRecent(const AppState &s) {
    // m_opponent is compared case-insensitively and without surrounding spaces for the selection
    // mark.
    const QStringList recent = game::recentOpponents(s, isWideLayout(this));
    const QString current = m_opponent.trimmed().toLower();
    // Rebuilt only when the names change; the selection mark follows the typed text.
    if (recent != m_recent || m_recentChips->count() == 0) {
        m_recent = recent;
        // takeAt(0) returns null once the layout is empty, which ends the loop; widgets go through
        // deleteLater, since one may be the chip whose click is running.
        while (QLayoutItem *item = m_recentChips->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        if (!recent.isEmpty()) {
            auto *label =
                new AppText(QStringLiteral("Recentes:"),
                            AppTextStyle{}.withSize(11).withWeight(600), AppColor::textMuted);
            label->setWordWrap(false);
            m_recentChips->addWidget(label);
            for (const QString &name : recent) {
                // The chip's name is captured by value, so the click still sets the right opponent
                // after m_recent changes.
                auto *chip = new AppChoiceChip(name, false, [this, name] { setOpponent(name); });
                chip->setObjectName(QStringLiteral("recentChip"));
                setTextFitMode(chip, TextFitMode::middle);
                m_recentChips->addWidget(chip);
            }
        }
    }
    m_recentRow->setVisible(!recent.isEmpty());
    // Example: typing " tigres " marks the chip "Tigres" and unmarks all the others.
    for (AppChoiceChip *chip : m_recentRow->findChildren<AppChoiceChip *>())
        chip->setSelected(chip->text().trimmed().toLower() == current);
}

void NewGameWizardScreen::renderWalkover() {
    const bool on = m_walkover;
    if (m_walkoverSwitch->isChecked() != on) {
        // Blocks toggled while syncing the switch, which would otherwise call back into this
        // method through the switch's handler.
        QSignalBlocker block(m_walkoverSwitch);
        m_walkoverSwitch->setChecked(on);
    }
    // The switch is locked while saving, so the form kind cannot change in the middle of a submit.
    m_walkoverSwitch->setEnabled(!m_saving);
    m_walkoverSwitch->update();
    m_walkoverCard->setFillRole(on ? AppColor::warnSoft : AppColor::surfaceContainer);
    m_walkoverCard->setOutlineRole(on ? AppColor::warn : AppColor::border);
    m_walkoverSubtitle->setText(
        on ? QStringLiteral("O jogo é registrado sem abrir a tela de scout.")
           : QStringLiteral("Um dos times não completou 5 atletas."));
    m_walkoverDetails->setVisible(on);
    // The detail labels are not updated while the walkover is off; turning it on redraws them.
    if (!on) return;

    const QString ourLabel = m_team ? m_team->name.toUpper() : QStringLiteral("Meu time");
    const QString opponent = m_opponent.trimmed();
    m_ourLabel->setText(ourLabel);
    m_theirLabel->setText(opponent.isEmpty() ? QStringLiteral("Adversário") : opponent.toUpper());
    auto paintCount = [](AppText *text, int count) {
        text->setText(QString::number(count));
        // A count under 5 is drawn in the danger colour, marking the side that was short of
        // players.
        text->setColorRole(count < 5 ? AppColor::danger : AppColor::text);
    };
    paintCount(m_ourCount, m_woOurPresent);
    paintCount(m_theirCount, m_woOpponentPresent);
    m_ourMinus->setEnabled(m_woOurPresent > 0);
    m_ourPlus->setEnabled(m_woOurPresent < game::kMaxPresentPlayers);
    m_theirMinus->setEnabled(m_woOpponentPresent > 0);
    m_theirPlus->setEnabled(m_woOpponentPresent < game::kMaxPresentPlayers);

    // notWalkover gets a muted note telling the user to turn the option off; every other outcome
    // gets the accent style and a result sentence.
    switch (game::walkoverOutcome(m_woOurPresent, m_woOpponentPresent)) {
    case game::WalkoverOutcome::notWalkover:
        m_outcomeIcon->setGlyph(glyph::info);
        m_outcomeIcon->setColorRole(AppColor::textMuted);
        m_outcomeText->setTextStyle(AppTextStyle{}.withSize(12));
        m_outcomeText->setColorRole(AppColor::textMuted);
        m_outcomeText->setText(QStringLiteral("Os dois times completaram 5 atletas. Não há W.O. — "
                                              "desligue a opção e faça o scout normal."));
        break;
    case game::WalkoverOutcome::win:
    case game::WalkoverOutcome::loss:
    case game::WalkoverOutcome::doubleWalkover: {
        const auto outcome = game::walkoverOutcome(m_woOurPresent, m_woOpponentPresent);
        m_outcomeIcon->setGlyph(glyph::gavel);
        m_outcomeIcon->setColorRole(AppColor::accentText);
        m_outcomeText->setTextStyle(AppTextStyle{}.withSize(14).withWeight(600));
        m_outcomeText->setColorRole(AppColor::accentText);
        if (outcome == game::WalkoverOutcome::win)
            m_outcomeText->setText(QStringLiteral("Vitória de ") + ourLabel +
                                   QStringLiteral(" por W.O."));
        else if (outcome == game::WalkoverOutcome::loss)
            m_outcomeText->setText(QStringLiteral("Derrota de ") + ourLabel +
                                   QStringLiteral(" por W.O."));
        else
            m_outcomeText->setText(QStringLiteral("Duplo W.O.: nenhum time pontua (0 x 0)."));
        break;
    }
    }
    // The score row is shown only for a win or a loss; walkoverScoreShown holds that rule.
    m_scoreRow->setVisible(walkoverScoreShown());
}

// Also used by validateForm and reportValidationFailure, so the score is checked only while the
// field is visible.
bool NewGameWizardScreen::walkoverScoreShown() const {
    const auto outcome = game::walkoverOutcome(m_woOurPresent, m_woOpponentPresent);
    return m_walkover &&
           (outcome == game::WalkoverOutcome::win || outcome == game::WalkoverOutcome::loss);
}

void NewGameWizardScreen::renderStatsCard() {
    // The statistics apply only to a scouted game, so the card is hidden during a walkover.
    m_statsCard->setVisible(!m_walkover);
    m_statsCard->setTappable(!m_saving);
    m_statsSummary->setText(
        game::statsCardSummary(int(playerStats().size()), int(quarterStats().size())));
}

// Both branches disable and spin the button while saving; only the icon and the labels differ.
void NewGameWizardScreen::renderMainButton() {
    if (m_walkover)
        m_mainButton->set(glyph::gavel,
                          m_saving ? QStringLiteral("Registrando...")
                                   : QStringLiteral("Registrar W.O."),
                          m_saving, !m_saving);
    else
        m_mainButton->set(glyph::basketball,
                          m_saving ? QStringLiteral("Criando...")
                                   : QStringLiteral("Criar jogo e começar o scout"),
                          m_saving, !m_saving);
    m_chooseOpponent->setEnabled(!m_saving);
}

// The one place that flips m_saving and redraws the three parts that show it.
void NewGameWizardScreen::setSaving(bool saving) {
    m_saving = saving;
    renderWalkover();
    renderStatsCard();
    renderMainButton();
}

void NewGameWizardScreen::setOpponent(const QString &text) {
    // Text from chips, the picker or the completer does not pass through the field's length limit,
    // so m_opponent is cut here to what the field holds.
    m_opponent = text.left(game::kOpponentMaxLength);
    if (m_opponentField->text() != m_opponent) {
        m_opponentField->setText(m_opponent);
        m_opponentField->setCursorPosition(int(m_opponent.size()));
    }
    if (!m_opponentError->isHidden())
        game::markError(m_opponentField, m_opponentError, std::nullopt);
    renderRecent(state());
    renderWalkover();
    renderOpponentLimit();
}

void NewGameWizardScreen::renderOpponentLimit() {
    // The note appears once the text reaches the limit, including exactly at it.
    m_opponentLimit->setVisible(m_opponentField->text().size() >= game::kOpponentMaxLength);
}

void NewGameWizardScreen::refreshCompletions() {
    // filterSuggestions does the filtering; the completer itself filters nothing.
    const QStringList shown = game::filterSuggestions(m_suggestions, m_opponentField->text());
    m_completions->setStringList(shown);
    // An empty result, or a field without focus, closes any open popup instead of showing an empty
    // list.
    if (shown.isEmpty() || !m_opponentField->hasFocus()) {
        m_completer->popup()->hide();
        return;
    }
    // The completer is given the field's whole rect, and placeUnderField then moves the list to
    // its own position under the field.
    m_completer->complete(QRect(0, 0, m_opponentField->width(), m_opponentField->height()));
    m_suggestionList->placeUnderField();
}

void NewGameWizardScreen::showMessage(const QString &text, int kind) {
    // Toasts for a screen that is not visible are dropped.
    if (!isVisible()) return;
    AppToastOptions options;
    // Kind 0 maps to good, 2 to warn and any other value to bad.
    options.kind = kind == 0   ? AppToastKind::good
                   : kind == 2 ? AppToastKind::warn
                               : AppToastKind::bad;
    showAppToast(this, text, options);
}

bool NewGameWizardScreen::validateForm() {
    // Every check runs even after a failure, so all bad fields are outlined at once.
    bool ok = true;
    const std::optional<QString> opponentError = game::validateOpponent(m_opponent, m_team);
    game::markError(m_opponentField, m_opponentError, opponentError);
    ok = ok && !opponentError;
    // The score is checked only while its row is shown; a hidden score never blocks a submit.
    if (walkoverScoreShown()) {
        const std::optional<QString> scoreError = game::validateWalkoverScore(m_scoreField->text());
        game::markError(m_scoreField, m_scoreError, scoreError);
        ok = ok && !scoreError;
    }
    return ok;
}

void NewGameWizardScreen::reportValidationFailure() {
    // A bad score takes precedence because it can sit far down the form: the scroll keeps half a
    // viewport of margin above and below it.
    if (walkoverScoreShown() && game::validateWalkoverScore(m_scoreField->text())) {
        m_scroll->ensureWidgetVisible(m_scoreField, 0, m_scroll->viewport()->height() / 2);
        showMessage(QStringLiteral("Placar do W.O. inválido: use um número de 1 a 999."));
        return;
    }
    showMessage(QStringLiteral("Confira os campos destacados em vermelho."));
}

QCoro::Task<> NewGameWizardScreen::submit() {
    // A press during a save does nothing.
    if (m_saving) co_return;
    if (m_walkover) {
        QCoro::Task<> running = registerWalkover();
        co_await running;
    } else {
        QCoro::Task<> running = createAndStartScout();
        co_await running;
    }
}

QCoro::Task<> NewGameWizardScreen::pickOwnTeam() {
    if (state().teams.isEmpty()) co_return;
    // The picker is awaited; if the screen is destroyed meanwhile, self turns null and nothing
    // below touches members.
    QPointer<NewGameWizardScreen> self(this);
    const Team shown = m_team.value_or(state().teams.first());
    QCoro::Task<std::optional<qint64>> picker = showTeamPickerDialog(this, m_context, shown.id);
    const std::optional<qint64> chosen = co_await picker;
    if (!self || !chosen) co_return;
    // An id that is no longer in the state leaves the current team unchanged.
    for (const Team &t : state().teams) {
        if (t.id != *chosen) continue;
        m_team = t;
        render(state());
        break;
    }
}

// Opens the picker with nothing preselected, then puts the chosen team's name into the opponent
// text through setOpponent.
QCoro::Task<> NewGameWizardScreen::pickOpponent() {
    if (m_saving) co_return;
    QPointer<NewGameWizardScreen> self(this);
    QCoro::Task<std::optional<qint64>> picker = showTeamPickerDialog(this, m_context, std::nullopt);
    const std::optional<qint64> chosen = co_await picker;
    if (!self || !chosen) co_return;
    for (const Team &t : state().teams)
        if (t.id == *chosen) setOpponent(t.name);
}

QCoro::Task<> NewGameWizardScreen::pickDate() {
    QPointer<NewGameWizardScreen> self(this);
    // Dates can be picked only from 2020-01-01 to 2100-01-01.
    QCoro::Task<std::optional<QDate>> picker =
        showAppDatePicker(this, m_date.date(), QDate(2020, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> chosen = co_await picker;
    if (!self || !chosen) co_return;
    // The chosen day is stored at midnight, replacing the current time m_date held since
    // construction.
    m_date = QDateTime(*chosen, QTime(0, 0));
    m_dateText->setText(game::formatGameDate(m_date.date()));
}

// Opens the dialog with the current choices; a dismissed dialog changes nothing.
QCoro::Task<> NewGameWizardScreen::openStatsDialog() {
    if (m_saving) co_return;
    QPointer<NewGameWizardScreen> self(this);
    QCoro::Task<std::optional<GameStatsChoice>> dialog =
        showGameStatsDialog(this, m_context, playerStats(), quarterStats());
    const std::optional<GameStatsChoice> choice = co_await dialog;
    if (!self || !choice) co_return;
    m_playerStats = choice->player;
    m_quarterStats = choice->quarter;
    renderStatsCard();
}

// Asks whether unfinished games may be discarded; a modal closed without an answer counts as
// false.
QCoro::Task<bool> NewGameWizardScreen::confirmDiscard(QList<Game> games) {
    const QString title = game::discardPromptTitle(int(games.size()));
    const NamedText body = game::discardPromptBody(games);
    auto builder = [this, title, body](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("discardDialog"));
        dialog->setTitle(new AppModalTitle(title));
        auto *text = new AppText(
            body.whole(), currentAppTheme().text(AppTextRole::bodyMedium).withLineHeight(1.5),
            AppColor::textMuted);
        // However many games and however long their names, the question stays in view.
        text->setNamedText(body, 0, 2);
        text->setObjectName(QStringLiteral("discardBody"));
        followModalBodyWidth(text, this);
        dialog->setContent(text);
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setObjectName(QStringLiteral("discardCancel"));
        // The connection belongs to the dialog, so it ends when the dialog is destroyed.
        QObject::connect(cancel, &QAbstractButton::clicked, dialog,
                         [modal] { modal.close(false); });
        auto *yes = new AppDangerButton(QStringLiteral("Descartar e criar"),
                                        [modal] { modal.close(true); });
        yes->setObjectName(QStringLiteral("discardConfirm"));
        dialog->addAction(cancel);
        dialog->addAction(yes);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showAppModal<bool>(this, builder);
    const std::optional<bool> answer = co_await shown;
    co_return answer.value_or(false);
}

// Checks in order: the form fields, a chosen team, at least one player in that team, then the
// discard prompt if there are unfinished games.
QCoro::Task<> NewGameWizardScreen::createAndStartScout() {
    if (m_saving) co_return;
    if (!validateForm()) {
        reportValidationFailure();
        co_return;
    }
    if (!m_team) {
        showMessage(QStringLiteral("Selecione um time ou crie um primeiro em Times e elenco."));
        co_return;
    }
    const qint64 teamId = m_team->id;
    // Only players whose teamId matches the chosen team count.
    const bool hasPlayers = std::any_of(state().players.cbegin(), state().players.cend(),
                                        [&](const Player &p) { return p.teamId == teamId; });
    if (!hasPlayers) {
        showMessage(QStringLiteral("Cadastre pelo menos um atleta no time antes de criar o jogo."));
        co_return;
    }
    QPointer<NewGameWizardScreen> self(this);
    const QList<Game> unfinished = game::unfinishedGamesNewestFirst(state());
    if (!unfinished.isEmpty()) {
        QCoro::Task<bool> prompt = confirmDiscard(unfinished);
        const bool yes = co_await prompt;
        if (!self || !yes) co_return;
        // The prompt gave other code a turn: the form may have started meanwhile.
        if (m_saving) co_return;
    }
    // Set after every early return, so each return above leaves m_saving false.
    setSaving(true);
    try {
        const QString place = m_placeField->text().trimmed();
        const QString competition = m_competitionField->text().trimmed();
        // Empty trimmed place and competition are passed as nullopt; the call is not awaited here.
        m_context.state().createGame(competition.isEmpty() ? std::nullopt
                                                           : std::optional<QString>(competition),
                                     DateTime::fromQDateTime(m_date),
                                     place.isEmpty() ? std::nullopt : std::optional<QString>(place),
                                     m_opponent.trimmed(), teamId);
        if (!self) co_return;
        // Success is read from selectedGameId in the state. Without a window or a scouting page
        // factory, the screen stays and saving ends below.
        if (const std::optional<qint64> gameId = state().selectedGameId) {
            showMessage(QStringLiteral("Jogo criado."), 0);
            if (AppWindow *w = AppWindow::of(this); w && m_scoutingPage) {
                // Replaces this screen with the scouting page, so back does not return to the
                // form.
                w->replaceTopPage(m_scoutingPage(*gameId));
                co_return;
            }
        }
    } catch (const std::exception &error) {
        // Only the toast needs the screen; it is skipped if the screen is already gone.
        if (self) showMessage(errorMessage(error));
    }
    if (self) setSaving(false);
}

QCoro::Task<> NewGameWizardScreen::registerWalkover() {
    // m_walkoverRecorded stops a second walkover after one has been stored, even once saving has
    // ended.
    if (m_saving || m_walkoverRecorded) co_return;
    if (!validateForm()) {
        reportValidationFailure();
        co_return;
    }
    if (!m_team) {
        showMessage(QStringLiteral("Selecione um time ou crie um primeiro em Times e elenco."));
        co_return;
    }
    const auto outcome = game::walkoverOutcome(m_woOurPresent, m_woOpponentPresent);
    // With both teams complete there is nothing to register, so this returns before saving starts.
    if (outcome == game::WalkoverOutcome::notWalkover) {
        showMessage(QStringLiteral(
            "Marque quantos atletas faltaram: com os dois times completos não há W.O."));
        co_return;
    }
    setSaving(true);
    std::optional<qint64> score;
    // A double walkover sends no score; for a win or a loss the text has already passed
    // validateForm.
    if (outcome != game::WalkoverOutcome::doubleWalkover)
        score = parseDecimalInt(m_scoreField->text().trimmed());
    QPointer<NewGameWizardScreen> self(this);
    // Leaves only while this screen is on top, as the back button does.
    auto leave = [this] {
        if (AppWindow *w = AppWindow::of(this); w && w->topPage() == this) w->popPage();
    };
    try {
        // The texts are passed as typed, not trimmed as createAndStartScout does, and the
        // opponent's count comes before ours.
        QCoro::Task<std::pair<bool, QString>> recording = m_context.state().createWalkoverGame(
            m_competitionField->text(), DateTime::fromQDateTime(m_date), m_placeField->text(),
            m_opponent, m_woOpponentPresent, m_woOurPresent, score, m_team->id);
        const std::pair<bool, QString> result = co_await recording;
        if (!self) co_return;
        // The same message comes back for success and failure; only success marks the walkover
        // recorded and leaves.
        if (result.first) {
            m_walkoverRecorded = true;
            showMessage(result.second, 0);
            leave();
            co_return;
        }
        showMessage(result.second);
    } catch (const UnauthenticatedException &) {
        // The game was already written and queued when the server refused the session: it is
        // recorded, and submitting again would store a second one.
        if (!self) co_return;
        // Marked recorded so another press cannot store the game twice.
        m_walkoverRecorded = true;
        showMessage(
            QStringLiteral("W.O. registrado. Será enviado ao servidor quando houver conexão."), 2);
        leave();
        co_return;
    } catch (const std::exception &error) {
        if (self) showMessage(errorMessage(error));
    }
    // Reached only after a failure; it releases the form for another try.
    if (self) setSaving(false);
}

} // namespace tessaly
