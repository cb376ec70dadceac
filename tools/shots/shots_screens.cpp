// Every screen of the application with its dialogs, as the pictures show them, in one
// round of one theme and window size (see shots.h).
#include "shots.h"
#include "kit_gallery.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/app/already_open_notice.h"
#include "presentation/app/quit_guard.h"
#include "presentation/app/update_available_screen.h"
#include "presentation/auth/auth_flow_screen.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/auth/forgot_password_screen.h"
#include "presentation/auth/login_screen.h"
#include "presentation/auth/register_screen.h"
#include "presentation/auth/verify_email_screen.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/picture_choice.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_translations.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/app/tessaly_app.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/scout/scout_game_dialogs.h"
#include "presentation/scout/scout_scoreboard.h"
#include "presentation/scout/scout_screen.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/settings_widgets.h"
#include "presentation/training/training_report.h"
#include "presentation/training/training_report_section.h"
#include "presentation/training/training_report_view.h"
#include "presentation/standings/standings_leaders.h"
#include "presentation/standings/standings_tab.h"
#include "standings/standings_sample.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>

#include <cstdio>
#include <functional>

namespace tessaly::shots {

namespace {

// Pairs each picture name with a factory. Only wanted names are built, each in its own window,
// which goes out of scope at the end of its loop pass. The factories capture context by reference,
// so they are only valid inside this call.
void shootAuth(Shooter &shots, AppContext &context) {
    const std::pair<const char *, std::function<QWidget *()>> screens[] = {
        {"splash", [] { return makeSplashScreen(); }},
        {"login", [&] { return new LoginScreen(context, {}, std::nullopt); }},
        {"login-error",
         [&] {
             // The login screen opens with an email filled in. Return is pressed in the empty
             // password field before the window exists, so the picture shows the screen after that
             // submission.
             auto *s = new LoginScreen(context, {}, QStringLiteral("treinador@exemplo.com"));
             QTest::keyClick(s->passwordField()->lineEdit(), Qt::Key_Return);
             return s;
         }},
        {"register", [&] { return new RegisterScreen(context, {}); }},
        {"verify",
         [&] {
             return new VerifyEmailScreen(context, QStringLiteral("tecnica@clube.test"), {}, true);
         }},
        {"forgot",
         [&] { return new ForgotPasswordScreen(context, QStringLiteral("tecnica@clube.test")); }},
    };
    for (const auto &[name, make] : screens) {
        if (!shots.wants(QString::fromLatin1(name))) continue;
        auto window = shots.window(make());
        shots.save(window.get(), QString::fromLatin1(name));
    }
}

// Paints a 900×600 blue image with a yellow circle of radius 200 centred at (450, 300); the circle
// spans x 250..650 and y 100..500, so it fits inside. The image is encoded into PNG bytes in
// memory and used as the crop dialog's source picture.
QByteArray samplePicture() {
    QImage picture(900, 600, QImage::Format_ARGB32);
    picture.fill(QColor(30, 120, 200));
    QPainter p(&picture);
    p.setBrush(QColor(250, 190, 40));
    p.drawEllipse(QPoint(450, 300), 200, 200);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// Pictures the empty home and teams views first, after clearData. It then creates three teams and
// three players and cycles through the views and dialogs. Last come the folder-taken band and the
// synced banner. The teams and players are left in the shared state for the shooters that follow.
void shootHome(Shooter &shots, AppContext &context) {
    AppStateNotifier &n = context.state();
    clearData(n);
    auto *home = new HomeScreen(context);
    auto window = shots.window(home);
    shots.save(window.get(), QStringLiteral("home-empty"));
    home->setView(home::HomeView::teams);
    shots.save(window.get(), QStringLiteral("teams-empty"));

    // runTask blocks until each creation finishes, so teamId is known before players are added.
    // The second team's name is "Associação " eleven characters repeated thirty times, 330
    // characters in all. The first name mixes emoji.
    const qint64 teamId = test::runTask(n.createTeam(QStringLiteral("Leões do Norte 🦁🏀")));
    test::runTask(n.createTeam(QStringLiteral("Associação ").repeated(30)));
    test::runTask(n.createTeam(QStringLiteral("Tigres do Sul")));
    // The first team is selected before its players are created.
    n.selectTeam(teamId);
    test::runTask(
        n.createPlayer(7, QStringLiteral("Ana 🔥"), QStringLiteral("Armadora"), teamId));
    // The three players cover both cases: Bia has no position, and number 23 has an empty name.
    test::runTask(n.createPlayer(12, QStringLiteral("Bia"), std::nullopt, teamId));
    test::runTask(n.createPlayer(23, QString(), QStringLiteral("Pivô"), teamId));
    shots.save(window.get(), QStringLiteral("teams"));
    home->setView(home::HomeView::dashboard);
    shots.save(window.get(), QStringLiteral("home"));
    home->setView(home::HomeView::standings);
    shots.save(window.get(), QStringLiteral("standings"));
    home->setView(home::HomeView::training);
    shots.save(window.get(), QStringLiteral("training"));
    // The view goes back to teams and is settled before the dialogs open.
    home->setView(home::HomeView::teams);
    settle();

    // Every dialog goes through shootDialog on this window, under the given picture name.
    const auto dialog = [&](const QString &name, const std::function<void()> &open) {
        shootDialog(shots, *window, name, open);
    };
    // This state snapshot is taken after the creations, so first() finds a created team and
    // player.
    const AppState state = n.state();
    dialog(QStringLiteral("dialog-new-team"), [&] { home->showCreateTeamDialog(); });
    dialog(QStringLiteral("dialog-edit-team"), [&] { home->handleTeamEdit(state.teams.first()); });
    dialog(QStringLiteral("dialog-new-player"), [&] { home->addPlayerToTeam(teamId); });
    dialog(QStringLiteral("dialog-edit-player"), [&] { home->openPlayer(state.players.first()); });
    dialog(QStringLiteral("dialog-picture-source"), [&] {
        home::showPhotoSourceDialog(home, QStringLiteral("Logo do time"));
    });
    dialog(QStringLiteral("dialog-crop"),
           [&] { home::showAvatarCropDialog(home, samplePicture(), true); });

    // The band of a window whose data folder another Tessaly took, over the dashboard.
    if (shots.wants(QStringLiteral("home-folder-taken"))) {
        home->setView(home::HomeView::dashboard);
        // The lasting notice is given the text TessalyApp returns for a taken folder, styled as
        // bad.
        window->showLastingNotice(TessalyApp::folderTakenText(), AppToastKind::bad);
        shots.save(window.get(), QStringLiteral("home-folder-taken"));
        // Afterwards the window is destroyed and rebuilt with a fresh HomeScreen, so this notice
        // does not appear in the synced picture.
        window.reset();
        settle();
        home = new HomeScreen(context);
        window = shots.window(home);
    }
    // The banner after a synchronisation, over the dashboard.
    if (shots.wants(QStringLiteral("home-synced"))) {
        home->setView(home::HomeView::dashboard);
        // After the login call, the sync status is replaced by a done phase at progress 1.0 and
        // republished.
        n.onLoggedIn(QStringLiteral("tecnica@clube.test"));
        // Nothing answers here: the band is shown as a finished synchronisation leaves it.
        AppState synced = n.state();
        synced.syncStatus = SyncStatus{SyncPhase::done, 1.0, std::nullopt};
        n.publish(synced);
        shots.save(window.get(), QStringLiteral("home-synced"));
    }
    // The window is destroyed and settled here, whether or not either band was pictured.
    window.reset();
    settle();
}

// Logs in first, then pictures the settings page at the top and with every scroll area at its
// maximum. Everything is scrolled back to 0 before the row dialogs open.
void shootSettings(Shooter &shots, AppContext &context) {
    if (!shots.wants(QStringLiteral("settings"))) return;
    context.state().onLoggedIn(QStringLiteral("tecnica@clube.test"));
    auto window = shots.window(new QWidget());
    auto *screen = new SettingsScreen(context);
    window->pushPage(screen);
    settle();
    shots.save(window.get(), QStringLiteral("settings"));
    for (QScrollArea *area : screen->findChildren<QScrollArea *>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    shots.save(window.get(), QStringLiteral("settings-end"));
    for (QScrollArea *area : screen->findChildren<QScrollArea *>())
        area->verticalScrollBar()->setValue(0);
    // Each row title becomes part of the picture name, lower-cased with spaces turned into dashes;
    // "Trocar senha" becomes "settings-trocar-senha". A row that is not found is skipped without a
    // picture.
    for (const char *row : {"Trocar senha", "Desconectar", "Excluir conta"}) {
        const QString title = QString::fromUtf8(row);
        if (settings::SettingsRow *r = screen->rowTitled(title)) {
            r->click();
            awaitDialog(*window);
            shots.save(window.get(),
                       QStringLiteral("settings-") + title.toLower().replace(u' ', u'-'));
            closeModals(*window);
        }
    }
}

// The question asked when the window closes while the data file cannot be replaced (a folder
// stands where it goes): after the data file was read, the disk is to blame and a try is
// offered; when it stood there at start, the file could not be read and no try can succeed.
// The failure is staged in a data folder of the picture's own, so the round's folder stays
// whole, and the save error it causes is expected, not reported.
void shootQuitGuard(Shooter &shots) {
    // The first pass, atStart false, gives "quit-guard" and the second gives
    // "quit-guard-unreadable". Each pass has its own TestContext, so its data file is separate.
    for (const bool atStart : {false, true}) {
        const QString name =
            atStart ? QStringLiteral("quit-guard-unreadable") : QStringLiteral("quit-guard");
        if (!shots.wants(name)) continue;
        test::TestContext own(QStringLiteral("http://127.0.0.1:9"));
        AppStateNotifier &n = own.context->state();
        const QString file = n.store().filePath();
        // Removes the data file and creates a folder at its path, with a subfolder inside, so
        // nothing can be written there as a file.
        const auto block = [&file] {
            QFile::remove(file);
            QDir().mkpath(file + QStringLiteral("/ocupado"));
        };
        const QuietStagedFailures quiet({QStringLiteral("ERRO ao salvar estado local: "),
                                         QStringLiteral("ERRO ao ler dados locais")});
        // With atStart, the file is blocked before build, so loading meets the folder. Otherwise
        // it is blocked after the window and QuitGuard exist, once the data has been read.
        if (atStart) block();
        n.build();
        test::runTask(n.whenLoaded());
        {
            auto window = shots.window(new QWidget());
            new QuitGuard(*own.context, window.get());
            if (!atStart) block();
            // Republishing the unchanged state prompts a save, which meets the folder.
            n.publish(n.state());
            // Closing the window is what makes QuitGuard ask. The code waits up to two seconds for
            // the modal, and the picture is saved even if the wait times out.
            window->close();
            if (!QTest::qWaitFor([&] { return window->hasOpenModal(); }, 2000))
                qWarning() << "shots: the quit question did not open";
            shots.save(window.get(), name);
            closeModals(*window);
            // The folder is removed and the store flushed inside this scope, before the pass's
            // context is destroyed.
            QDir(file).removeRecursively();
            n.flushAndDrain();
        }
    }
}

// The message of a launch that did not take its data folder, in its own window at the round's
// width and as tall as the message: a long lock path in the way, a Tessaly that did not answer,
// a holder that cannot be told, one that cannot be told but holds the native lock, and a Tessaly
// that cannot be told but listens for the folder.
void shootAlreadyOpen(Shooter &shots) {
    // This is a deliberately long lock path, so the messages have to wrap at the round's width.
    const QString lockFile =
        QStringLiteral("/home/treinadora-da-equipe-de-base-do-clube/.local/share/Tessaly/Tessaly/"
                       "tessaly.lock");
    // The holder is a running process of the same program with a fixed pid. It feeds the
    // "unanswered" notice; the other variants use an empty holder or one with only pid 1 and one
    // flag set.
    FolderLock::Holder holder;
    holder.pid = 48213;
    holder.program = QStringLiteral("tessaly");
    holder.running = true;
    holder.sameProgram = true;
    const struct {
        const char *name;
        QString message;
    } notices[] = {
        {"already-open-in-the-way",
         AlreadyOpenNotice::inTheWayText(FolderLock::InTheWay::folder, lockFile)},
        {"already-open-unanswered", AlreadyOpenNotice::unansweredText(holder, lockFile)},
        {"already-open-unidentified", AlreadyOpenNotice::unansweredText({}, lockFile)},
        {"already-open-held-natively",
         AlreadyOpenNotice::unansweredText({.pid = 1, .nativeHeld = true}, lockFile)},
        {"already-open-listening",
         AlreadyOpenNotice::unansweredText({.pid = 1, .listening = true}, lockFile)},
        {"already-open-closing", AlreadyOpenNotice::closingText()},
    };
    for (const auto &notice : notices) {
        if (!shots.wants(QString::fromLatin1(notice.name))) continue;
        // show returns a window that this loop owns. The round's theme preset is applied to it,
        // and it is widened to the round's width while keeping its own height.
        const std::unique_ptr<AppWindow> window = AlreadyOpenNotice::show(notice.message);
        window->setThemePreset(shots.preset());
        window->resize(shots.size().width(), window->height());
        settle();
        shots.save(window.get(), QString::fromLatin1(notice.name));
        closeModals(*window);
    }
}

// A game in its third period, both teams scouted, two periods saved; then the same game
// finished. The clock is the shooter's own, so the time-up dialog comes on demand.
// A game in its third period, with starters, a substitution, opponent lines and events in
// every kind of box, for the scouting screen's pictures.
qint64 seedScoutGame(AppStateNotifier &n) {
    // Seven athletes get numbers 4, 7, ... up to 22. createGame is not awaited: the game id is
    // read from selectedGameId right after it, which assumes the call has already selected the new
    // game.
    const qint64 team = test::runTask(n.createTeam(QStringLiteral("Leões do Norte")));
    const QStringList names = {QStringLiteral("ana clara"), QStringLiteral("bia souza"),
                               QStringLiteral("cris"),      QStringLiteral("duda lima"),
                               QStringLiteral("eva"),       QStringLiteral("fernanda"),
                               QStringLiteral("gabi")};
    for (int i = 0; i < names.size(); ++i)
        test::runTask(n.createPlayer(4 + i * 3, names[i], QStringLiteral("Ala"), team));
    n.createGame(std::nullopt, DateTime::now(), std::nullopt, QStringLiteral("Tigres"), team);
    const qint64 game = *n.state().selectedGameId;
    // The team's players are taken in state order. The first five become starters, and ids[5] and
    // ids[6] stay on the bench.
    QList<qint64> ids;
    for (const Player &p : n.state().players)
        if (p.teamId == team) ids.append(p.id);
    n.setGameStarters(game, ids.mid(0, 5));
    n.setGameOpponentStatsEnabled(game, true);
    // Five opponents get numbers 5 to 9; the third has an empty name.
    const QStringList rivals = {QStringLiteral("Zeca"), QStringLiteral("Tonho"), QString(),
                                QStringLiteral("Biro"), QStringLiteral("Juca")};
    for (int i = 0; i < rivals.size(); ++i)
        test::runTask(n.addOpponentPlayer(game, 5 + i, rivals[i]));
    QList<qint64> rivalIds;
    for (const OpponentPlayer &p : n.state().opponentPlayers)
        if (p.gameId == game) rivalIds.append(p.id);
    n.setOpponentStarters(game, rivalIds);
    const std::pair<EventType, int> period1[] = {
        {EventType::fg2Made, 0}, {EventType::fg2Made, 0}, {EventType::fg3Made, 1},
        {EventType::fg2Miss, 1}, {EventType::ftMade, 2},  {EventType::ftMiss, 2},
        {EventType::assist, 0},  {EventType::assist, 0},  {EventType::turnover, 3},
        {EventType::turnover, 3}, {EventType::oreb, 4},   {EventType::dreb, 4},
        {EventType::dreb, 4}};
    // Each pair's index points into ids, so all thirteen first-period events go to the five
    // starters.
    for (auto [type, who] : period1) n.addEvent(type, ids[who]);
    // After the substitution, ids[5] scores a three. The opponent counts are set directly on their
    // players rather than added one event at a time.
    n.addSubstitution(ids[5], ids[1]);
    n.addEvent(EventType::fg3Made, ids[5]);
    n.setOpponentEventCount(EventType::fg3Made, 2, rivalIds[0]);
    n.setOpponentEventCount(EventType::fg2Made, 1, rivalIds[2]);
    // Each finished period is given 600 before the period advances. The game ends up in period 3
    // with the scout timer state set to 600.
    n.setQuarterDuration(game, 1, 600);
    n.setPeriod(2);
    n.addEvent(EventType::bandMade, ids[3]);
    n.addEvent(EventType::fg2Made, ids[0]);
    n.setOpponentEventCount(EventType::ftMade, 2, rivalIds[1]);
    n.setQuarterDuration(game, 2, 600);
    n.setPeriod(3);
    n.setScoutTimerState(600);
    n.addEvent(EventType::fg2Made, ids[2]);
    return game;
}

// Uses a fake monotonic clock: now starts at 1,000,000 ms and is captured by reference, so raising
// now moves the screen's clock. The live screen, its menu, dialogs and saved cards are pictured
// first. The game is then marked finished and pictured in a new ScoutScreen.
void shootScout(Shooter &shots, AppContext &context) {
    if (!shots.wantsSet(QStringLiteral("scout"))) return;
    AppStateNotifier &n = context.state();
    const qint64 game = seedScoutGame(n);

    qint64 now = 1'000'000;
    ScoutScreen::Platform platform;
    platform.monotonicMs = [&now] { return now; };
    platform.selectionClick = [] {};
    auto window = shots.window(new QWidget());
    auto *screen = new ScoutScreen(context, game, platform);
    window->pushPage(screen);
    settle();
    shots.save(window.get(), QStringLiteral("scout-live"));
    // The tap clicks the centre of a widget and does nothing for a null one.
    auto tap = [](QWidget *w) {
        if (w) QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    };
    auto *more = screen->findChild<QWidget *>(QStringLiteral("moreButton"));
    // Opens the "more" menu, then clicks the button with the given object name in any open modal.
    auto menu = [&](const char *entry) {
        tap(more);
        settle();
        for (AppModalRoute *route : window->openModals())
            if (auto *item = route->findChild<QAbstractButton *>(QString::fromLatin1(entry)))
                item->click();
        settle();
    };
    tap(more);
    shots.save(window.get(), QStringLiteral("scout-menu"));
    closeModals(*window);
    menu("menuSummary");
    shots.save(window.get(), QStringLiteral("scout-summary"));
    closeModals(*window);
    menu("menuSavePeriod");
    shots.save(window.get(), QStringLiteral("scout-save-period"));
    closeModals(*window);
    for (scout::SavedPeriodCard *card : screen->savedPeriodCards()) card->setExpanded(true);
    shots.save(window.get(), QStringLiteral("scout-saved-cards"));

    // Tapping the clock button and then advancing 601,000 ms takes the clock past the 600 set
    // earlier. tickClock then reads the new time, so the time-up dialog shows.
    tap(screen->scoreboard()->clockButton());
    now += 601'000;
    screen->tickClock();
    settle();
    shots.save(window.get(), QStringLiteral("scout-time-up"));
    closeModals(*window);

    // The game is finished by editing its status in a state copy and publishing it. A new
    // ScoutScreen is pushed because the old one was built for the live game.
    AppState s = n.state();
    for (Game &g : s.games)
        if (g.id == game) g.status = QStringLiteral("finished");
    n.publish(s);
    window->popToFirst();
    settle();
    auto *finished = new ScoutScreen(context, game, platform);
    window->pushPage(finished);
    settle();
    shots.save(window.get(), QStringLiteral("scout-finished"));
    tap(finished->findChild<QWidget *>(QStringLiteral("moreButton")));
    shots.save(window.get(), QStringLiteral("scout-finished-menu"));
    closeModals(*window);
    window.reset();
    settle();
}

// A twelve-team competition: the table, the leaders further down, the players table in
// averages, and the glossary and campaign dialogs.
void shootStandings(Shooter &shots, AppContext &context) {
    // Collects whether any standings picture is wanted; once any is true, the || stops calling
    // wants.
    bool any = false;
    for (const char *name : {"standings-table", "standings-table-scrolled", "standings-leaders",
                             "standings-players", "standings-siglas", "standings-empty",
                             "standings-campaign"})
        any = any || shots.wants(QString::fromLatin1(name));
    if (!any) return;
    AppStateNotifier &n = context.state();
    // The sample comes from the current state with argument 8. A copy of its first game is added
    // with id 99999, another competition and an October 2023 date.
    AppState sample = test::standingsSample(n.state(), 8);
    Game autumn = sample.games.first();
    autumn.id = 99999;
    autumn.competition = QStringLiteral("Liga Outono");
    autumn.date = DateTime::fromQDateTime(QDateTime(QDate(2023, 10, 1), QTime(19, 0)));
    sample.games.append(autumn);
    n.publish(sample);
    auto *home = new HomeScreen(context);
    auto window = shots.window(home);
    home->setView(home::HomeView::standings);
    settle();
    auto *tab = window->findChild<StandingsTab *>();
    if (!tab) return;
    shots.save(window.get(), QStringLiteral("standings-table"));
    const auto scrollTo = [&](double fraction) {
        if (QScrollArea *area = tab->scrollArea()) {
            QScrollBar *bar = area->verticalScrollBar();
            bar->setValue(int(bar->maximum() * fraction));
        }
        settle();
    };
    if (tab->table() && tab->table()->grid()) {
        StandingsGrid *grid = tab->table()->grid();
        // The grid is scrolled two column widths across. The picture is kept only if the grid
        // reports frozen, and the offset is reset afterwards.
        grid->setScrollOffset(grid->geometry().colWidth * 2);
        if (grid->isFrozen()) shots.save(window.get(), QStringLiteral("standings-table-scrolled"));
        grid->setScrollOffset(0);
    }
    if (StandingsLeaders *leaders = tab->leaders()) {
        leaders->openSearch();
        // The leaders search is opened and the page scrolled to 45% of its range. The search is
        // then closed, averages per game are switched on, and the bottom of the page is pictured.
        scrollTo(0.45);
        shots.save(window.get(), QStringLiteral("standings-leaders"));
        leaders->_closeSearch();
        leaders->setPerGame(true);
        scrollTo(1.0);
        shots.save(window.get(), QStringLiteral("standings-players"));
    }
    scrollTo(0);
    if (shots.wants(QStringLiteral("standings-siglas"))) {
        // The returned task is kept only so it is not discarded. The dialog stays open until
        // closeModals.
        auto task = showSiglasDialog(tab, {{QStringLiteral("J"), QStringLiteral("Jogos disputados")},
                                           {QStringLiteral("SP"),
                                            QStringLiteral("Saldo de pontos (PP menos PC)")}},
                                     QStringLiteral("Tabela de times"),
                                     QStringLiteral("A tabela conta os dois lados de cada jogo."));
        Q_UNUSED(task);
        awaitDialog(*window);
        shots.save(window.get(), QStringLiteral("standings-siglas"));
        closeModals(*window);
    }
    if (tab->data() && shots.wants(QStringLiteral("standings-campaign"))) {
        // The campaign opens for the first row with no teamId. If no row qualifies, no campaign is
        // asked for, though the wait and save still run.
        for (const StandingsRow &row : tab->data()->rows)
            if (!row.teamId) {
                auto task = tab->_showTeamCampaign(row, std::nullopt);
                Q_UNUSED(task);
                break;
            }
        awaitDialog(*window);
        shots.save(window.get(), QStringLiteral("standings-campaign"));
        closeModals(*window);
    }
    // A period without games: the chip in the header and the empty panel.
    if (shots.wants(QStringLiteral("standings-empty"))) {
        // January 2025 holds none of the sample's games.
        tab->setPeriod(DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0))),
                       DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 31), QTime(0, 0))));
        shots.save(window.get(), QStringLiteral("standings-empty"));
    }
    window.reset();
    settle();
}

// The training evolution report over a fixed history: the whole team, and one athlete with
// her own measures, derived metrics and the deletion column.
void shootTrainingReport(Shooter &shots, AppContext &context) {
    if (!shots.wants(QStringLiteral("training-report-team")) &&
        !shots.wants(QStringLiteral("training-report-athlete")) &&
        !shots.wants(QStringLiteral("training-report-team-failure")))
        return;
    // The fourth athlete has no number in her fourth field, and the third has a long name.
    const Team team{900, QStringLiteral("Leões do Norte"), std::nullopt};
    const QList<Player> players{Player{901, 900, QStringLiteral("ana souza"), 7, std::nullopt},
                                Player{902, 900, QStringLiteral("bia"), 12, std::nullopt},
                                Player{903, 900,
                                       QStringLiteral("maria aparecida da conceição gonçalves"),
                                       23, std::nullopt},
                                Player{904, 900, QStringLiteral("duda"), std::nullopt,
                                       std::nullopt}};
    AppState state = context.state().state();
    state.teams = {team};
    state.players = players;
    context.state().publish(state);
    QList<TrainingSession> sessions;
    QList<TrainingMeasure> measures;
    qint64 id = 1;
    const QDate start(2024, 2, 5);
    // Six weekly physical sessions, 1000 to 1005, run from 5 Feb 2024; only session 3 carries a
    // note.
    for (int s = 0; s < 6; ++s) {
        const qint64 sid = 1000 + s;
        sessions.append(TrainingSession{sid, 900, start.addDays(7 * s), QStringLiteral("fisico"),
                                        std::nullopt,
                                        s == 3 ? std::optional<QString>(QStringLiteral(
                                                     "Depois do jogo de sábado"))
                                               : std::nullopt});
        const double jumps[] = {48, 41, 52, 38};
        // The fourth athlete misses the first two sessions. The jump is base + slope·s + ((s + p)
        // % 3)·0.7. Athlete 902 has slope −0.8 and the others 0.5 + 0.4p. For example, p = 1, s =
        // 2 gives 41 − 1.6 + 0 = 39.4, and p = 0, s = 1 gives 48 + 0.5 + 0.7 = 49.2.
        for (int p = 0; p < 4; ++p) {
            if (p == 3 && s < 2) continue;
            measures.append(TrainingMeasure{id++, sid, 901 + p,
                                            QStringLiteral("fis_salto_vertical_parado"),
                                            jumps[p] + (p == 1 ? -0.8 : 0.5 + 0.4 * p) * s + ((s + p) % 3) * 0.7,
                                            std::nullopt, QString(), std::nullopt});
        }
        // Weight and height are recorded only in the first and last sessions, as 62 + 3p + 0.2s
        // and 168 + 4p; p = 2, s = 5 gives 69.0 and 176.
        if (s == 0 || s == 5)
            for (int p = 0; p < 4; ++p) {
                measures.append(TrainingMeasure{id++, sid, 901 + p, QStringLiteral("fis_peso"),
                                                62.0 + 3 * p + s * 0.2, std::nullopt, QString(),
                                                std::nullopt});
                measures.append(TrainingMeasure{id++, sid, 901 + p,
                                                QStringLiteral("fis_estatura"), 168.0 + 4 * p,
                                                std::nullopt, QString(), std::nullopt});
            }
    }
    // Three court sessions, 2000 to 2002, fall three days after each of the first three physical
    // ones. They cover only the first three athletes, with 14 + 3s + 2p makes out of 30; for
    // example, s = 2, p = 2 gives 24.
    for (int s = 0; s < 3; ++s) {
        const qint64 sid = 2000 + s;
        sessions.append(TrainingSession{sid, 900, start.addDays(7 * s + 3),
                                        QStringLiteral("quadra"), std::nullopt, std::nullopt});
        for (int p = 0; p < 3; ++p)
            measures.append(TrainingMeasure{id++, sid, 901 + p, QStringLiteral("qdr_lance_livre_30"),
                                            double(14 + 3 * s + 2 * p), 30.0, QString(),
                                            std::nullopt});
    }
    // Builds the report from the same sessions and measures each time; an empty player gives the
    // team view. The report is capped at 1280 wide. It is pictured at the top and again, with the
    // "-end" suffix, scrolled to the bottom.
    const auto shoot = [&](const QString &name, std::optional<Player> player) {
        if (!shots.wants(name)) return;
        TrainingReportInputs in;
        in.team = team;
        in.players = players;
        in.sessions = sessions;
        in.measures = measures;
        in.player = player;
        in.onLaunch = [] {};
        in.onReload = []() -> QCoro::Task<void> { co_return; };
        auto *content = new QWidget();
        auto *l = new QVBoxLayout(content);
        l->setContentsMargins(20, 16, 20, 30);
        auto *report = new TrainingReport(context, in);
        report->setMaximumWidth(1280);
        l->addWidget(report);
        l->addStretch(1);
        QScrollArea *scroll = trainingReportScroll(content);
        auto *page = new ScreenBackground(AppScreenBg::training, scroll);
        auto window = shots.window(page);
        shots.save(window.get(), name);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shots.save(window.get(), name + QStringLiteral("-end"));
    };
    shoot(QStringLiteral("training-report-team"), std::nullopt);
    shoot(QStringLiteral("training-report-athlete"), players.first());
    if (shots.wants(QStringLiteral("training-report-team-failure"))) {
        // Nobody signed in and nothing on this machine: the failure card with its actions.
        auto *section = new TrainingReportSection(context, team.id, std::nullopt, std::nullopt,
                                                  [] {});
        auto *page = new ScreenBackground(AppScreenBg::training, section);
        auto window = shots.window(page);
        // The wait is up to five seconds for loading to end; the picture is saved even if loading
        // has not finished.
        if (!QTest::qWaitFor([&] { return !section->isLoading(); }, 5000))
            qWarning() << "shots: the training report was still loading";
        shots.save(window.get(), QStringLiteral("training-report-team-failure"));
    }
    // The data is cleared so the shooters after this one start without the training team and
    // players.
    clearData(context.state());
}

void shootUpdate(Shooter &shots) {
    if (!shots.wants(QStringLiteral("update"))) return;
    UpdateInfo info;
    info.version = QStringLiteral("2.0.0");
    info.notes = {QStringLiteral("Relatórios mais rápidos"), QStringLiteral("Correções no placar")};
    // The download callback always returns an error text, but only the screen's first look is
    // pictured.
    auto *screen = new detail::UpdateAvailableScreen(
        info, QStringLiteral("1.2.3"),
        [](UpdateInfo, UpdateService::ProgressCallback) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("Download incompleto. Tente de novo.");
        });
    auto window = shots.window(screen);
    shots.save(window.get(), QStringLiteral("update"));
}

// The names are indexed by the enum's value, so their order must follow AppScreenBg's declaration
// up to none.
QString backdropName(AppScreenBg bg) {
    static const char *names[] = {"login",     "register", "verify", "forgot",   "newGame",
                                  "home",      "teams",    "scout",  "training", "reports",
                                  "standings", "settings", "splash", "none"};
    return QString::fromLatin1(names[static_cast<int>(bg)]);
}

// Pictures the kit gallery with a dialog, a sheet, the nav sheet and a toast, popping back to the
// first page between them. It then paints every screen backdrop straight into an image.
void shootKit(Shooter &shots) {
    if (!shots.wants(QStringLiteral("kit"))) return;
    auto window = shots.window(test::makeKitGalleryPage());
    shots.save(window.get(), QStringLiteral("kit-gallery"));
    test::openGalleryDialog(window->topPage());
    shots.save(window.get(), QStringLiteral("kit-modal"));
    window->popToFirst();
    test::openGallerySheet(window->topPage());
    shots.save(window.get(), QStringLiteral("kit-bottomsheet"));
    window->popToFirst();
    auto sheet = showAppNavSheet(window->topPage(), AppNavDest::teams);
    shots.save(window.get(), QStringLiteral("kit-navsheet"));
    window->popToFirst();
    AppToastOptions options;
    options.kind = AppToastKind::warn;
    // The toast lasts sixty seconds, so it is still on screen when saved; it is hidden right
    // after.
    options.durationMs = 60000;
    options.action = AppToastAction{QStringLiteral("Desfazer"), [] {}};
    showAppToast(window->topPage(), QStringLiteral("Jogo salvo neste computador."), options);
    shots.save(window.get(), QStringLiteral("kit-toast"));
    if (AppToast *toast = currentAppToast(window.get())) toast->hideToast();

    // The loop runs through every value from 0 to none inclusive. Each backdrop is painted at the
    // round's size with the current theme and saved as "kit-backdrop-" plus its name.
    for (int i = 0; i <= static_cast<int>(AppScreenBg::none); ++i) {
        const auto bg = static_cast<AppScreenBg>(i);
        QImage img(shots.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        paintScreenBackdrop(p, QRectF(QPointF(0, 0), QSizeF(shots.size())), bg,
                            currentAppTheme());
        p.end();
        shots.saveImage(img, QStringLiteral("kit-backdrop-") + backdropName(bg));
    }
}

} // namespace

// Most shooters share one context, so each sees the state left by those before it. For example,
// shootScout adds its team on top of what shootHome created. shootQuitGuard and shootAlreadyOpen
// use their own context or none.
void shootEveryScreen(Shooter &shots, AppContext &context) {
    shootAuth(shots, context);
    shootHome(shots, context);
    shootSettings(shots, context);
    shootQuitGuard(shots);
    shootAlreadyOpen(shots);
    shootScout(shots, context);
    shootGame(shots, context);
    shootTrainingEntry(shots, context);
    shootFolderTaken(shots);
    shootTrainingReport(shots, context);
    shootStandings(shots, context);
    shootUpdate(shots);
    shootKit(shots);
    shootReports(shots);
    shootNames(shots);
}

} // namespace tessaly::shots
