// The new game form, empty, refused as a walkover without a score and with long club names,
// and the dialogs it opens: the statistics choice, the team picker and the date picker. The scouting dialogs
// of a game under way are pictured with the scout screen itself.
#include "shots.h"

#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/game_stats_dialog.h"
#include "presentation/game/new_game_wizard_screen.h"
#include "presentation/kit/app_date_picker.h"
#include "presentation/kit/team_picker_dialog.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace tessaly::shots {

void shootGame(Shooter &shots, AppContext &context) {
    if (!shots.wantsSet(QStringLiteral("game-"))) return;
    AppStateNotifier &n = context.state();
    clearData(n);
    const qint64 lions = test::runTask(n.createTeam(QStringLiteral("Leões do Norte")));
    for (const QString &name :
         {QStringLiteral("Tigres"), QStringLiteral("Águias Douradas da Zona Leste"),
          QStringLiteral("Bravos"), QStringLiteral("Cobras"), QStringLiteral("Ursos")})
        test::runTask(n.createTeam(name));
    AppState s = n.state();
    s.favoriteTeamIds.insert(s.teams[1].id);
    Game finished;
    finished.id = 5;
    finished.teamId = lions;
    finished.opponent = QStringLiteral("Lobos");
    finished.status = QStringLiteral("finished");
    finished.date = DateTime::now();
    s.games.append(finished);
    n.publish(s);
    for (int i = 0; i < 7; ++i)
        test::runTask(
            n.createPlayer(i + 4, QStringLiteral("Atleta %1").arg(i + 1), std::nullopt, lions));

    auto window = shots.window(new QWidget());
    auto *form = new NewGameWizardScreen(context, lions, {});
    window->pushPage(form);
    settle();
    shots.save(window.get(), QStringLiteral("game-new"));
    // The form's end: the walkover card, the statistics card and the main button.
    const auto toEnd = [&](bool end) {
        if (auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("newGameScroll")))
            scroll->verticalScrollBar()->setValue(end ? scroll->verticalScrollBar()->maximum() : 0);
        settle();
    };
    if (shots.wants(QStringLiteral("game-new-end"))) {
        toEnd(true);
        shots.save(window.get(), QStringLiteral("game-new-end"));
        toEnd(false);
    }
    if (shots.wants(QStringLiteral("game-new-walkover"))) {
        auto *walkover = form->findChild<QAbstractButton *>(QStringLiteral("walkoverSwitch"));
        walkover->click();
        form->findChild<QAbstractButton *>(QStringLiteral("mainButton"))->click();
        shots.save(window.get(), QStringLiteral("game-new-walkover"));
        toEnd(true);
        shots.save(window.get(), QStringLiteral("game-new-walkover-end"));
        toEnd(false);
        walkover->click();
        dismissToast(*window);
    }
    // The opponent's suggestions open under the field as it is typed in: a list of its own
    // window, drawn here over the form where it stands.
    if (shots.wants(QStringLiteral("game-new-suggestions"))) {
        if (auto *field = form->findChild<QLineEdit *>(QStringLiteral("opponentField"))) {
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("o"));
            settle();
            QImage picture = window->grab().toImage();
            if (QCompleter *completer = form->findChild<QCompleter *>();
                completer && completer->popup()->isVisible()) {
                QPainter p(&picture);
                p.drawPixmap(window->mapFromGlobal(completer->popup()->mapToGlobal(QPoint())),
                             completer->popup()->grab());
            }
            shots.saveImage(picture, QStringLiteral("game-new-suggestions"));
            if (QCompleter *completer = form->findChild<QCompleter *>())
                completer->popup()->hide();
            field->clear();
            settle();
        }
    }
    // Each dialog's task lives until the dialog is closed.
    if (shots.wants(QStringLiteral("game-stats-dialog"))) {
        auto task = showGameStatsDialog(form, context, {StatKey::fg2, StatKey::ast},
                                        {StatKey::pts, StatKey::ft, StatKey::ast});
        shots.save(window.get(), QStringLiteral("game-stats-dialog"));
        closeModals(*window);
    }
    if (shots.wants(QStringLiteral("game-team-picker"))) {
        auto task = showTeamPickerDialog(form, context, lions);
        shots.save(window.get(), QStringLiteral("game-team-picker"));
        closeModals(*window);
    }
    if (shots.wants(QStringLiteral("game-date-picker"))) {
        auto task =
            showAppDatePicker(form, QDate(2026, 12, 14), QDate(2020, 1, 1), QDate(2100, 1, 1));
        shots.save(window.get(), QStringLiteral("game-date-picker"));
        closeModals(*window);
    }
    // Long club names: recent opponents that wrap and shrink, and an opponent at its limit.
    if (shots.wants(QStringLiteral("game-new-long-names"))) {
        AppState withLong = n.state();
        const QStringList names{
            QStringLiteral("Clube Atlético Araraquara Sub-17 Feminino de Basquete do Interior"),
            QStringLiteral("Associação Desportiva Recreativa e Cultural dos Servidores de "
                           "Vila Nova"),
            QStringLiteral("Sociedade Esportiva Palmeirinha do Bairro do Limão")};
        for (int i = 0; i < names.size(); ++i) {
            Game g = finished;
            g.id = 10 + i;
            g.opponent = names[i];
            g.date = DateTime::fromQDateTime(finished.date.toQDateTime().addDays(1 + i));
            withLong.games.append(g);
        }
        n.publish(withLong);
        settle();
        if (auto *field = form->findChild<QLineEdit *>(QStringLiteral("opponentField"))) {
            field->setFocus();
            field->insert(QStringLiteral("Clube Esportivo dos Amigos do Basquete ").repeated(6));
        }
        shots.save(window.get(), QStringLiteral("game-new-long-names"));
    }
    window.reset();
    settle();
    clearData(n);
}

} // namespace tessaly::shots
