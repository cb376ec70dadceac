/*
 * Shows a modal listing every team of the app state as a row and yields the id of the row tapped.
 * The state is copied once at the start, so the rows show the teams as they were when the dialog
 * opened.
 */
#include "presentation/reports/widgets/team_picker_dialog.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "presentation/kit/app_dialog_kit.h"

#include <QVBoxLayout>

namespace tessaly {

// A plain list of the teams; the picker with logos and search comes with the reports.
QCoro::Task<std::optional<qint64>> showTeamPickerDialog(QWidget *context, AppContext &app,
                                                        std::optional<qint64> initialTeamId, bool) {
    const AppState state = app.state().state();
    // Without teams no dialog is shown and the caller gets nullopt straight away.
    if (state.teams.isEmpty()) co_return std::nullopt;
    auto builder = [state, initialTeamId](const AppModal<qint64> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setTitle(new AppModalTitle(QStringLiteral("Times")));
        auto *body = new QWidget();
        body->setFixedWidth(int(modalBodyWidth(dialog, 440)));
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(7);
        for (const Team &team : state.teams) {
            const bool favourite = state.favoriteTeamIds.contains(team.id);
            const qint64 id = team.id;
            // Favourites get the star glyph and the favourite flag. The row whose id equals
            // initialTeamId is drawn selected. Tapping any row closes the modal with that team's
            // id.
            l->addWidget(new AppModalRow(favourite ? glyph::star : glyph::groups, team.name,
                                         std::nullopt, initialTeamId == team.id, favourite,
                                         [modal, id] { modal.close(id); }));
        }
        dialog->setContent(body);
        return dialog;
    };
    std::optional<qint64> chosen = co_await showAppModal<qint64>(context, builder);
    co_return chosen;
}

} // namespace tessaly
