/*
 * Drives the settings page in a shown window. It picks theme presets, toggles haptics and opens
 * the legal and account dialogs, then checks the published state, the window's theme tokens, row
 * icons and dialog geometry. Each test opens the page through SettingsFixture::open. Tests that
 * loop over sizes call TearDown at the end of each pass, so the next open starts over.
 */
#include "settings/settings_fixture.h"

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/update/update_check.h"
#include "presentation/kit/app_shell_bar.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/settings/account_dialogs.h"
#include "presentation/settings/logic/settings_logic.h"
#include "support/window_helpers.h"

using namespace tessaly;
using tessaly::settings::SettingsRow;

namespace {

const QString kNoServer = QStringLiteral("http://127.0.0.1:9");

// Returns the glyph of the row's trailing AppIcon, or 0 when the trailing widget is missing or is
// not an AppIcon, so a mismatch shows as 0 rather than a crash.
char32_t trailingGlyph(SettingsRow *row) {
    auto *icon = qobject_cast<AppIcon *>(row->trailing());
    return icon ? icon->glyph() : 0;
}

// The four theme rows in the order the Aparência section must show them; the first is the darkBlue
// preset.
const QStringList kThemeTitles = {QStringLiteral("Escuro Azul"), QStringLiteral("Escuro Roxo"),
                                  QStringLiteral("Claro Limpo"), QStringLiteral("Claro Quente")};

} // namespace

class SettingsScreenTest : public tessaly::test::SettingsFixture {};

TEST_F(SettingsScreenTest, ThemeRowsMarkThePresetAndATapReThemesTheWindow) {
    open(kNoServer);
    // An unknown preset name is published, so the page must mark the first row, as currentPresetOf
    // falls back to darkBlue.
    AppState s = state();
    s.themePreset = QStringLiteral("nenhum");
    notifier().publish(s);
    settle();
    EXPECT_EQ(trailingGlyph(row(kThemeTitles[0])), glyph::checkCircle);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(trailingGlyph(row(kThemeTitles[i])), glyph::radioUnchecked);

    // Taken while the dark preset is active, to compare with the same row after the switch to a
    // light one.
    const QColor darkPreview = row(QStringLiteral("Claro Quente"))->iconColor();
    tap(QStringLiteral("Claro Limpo"));
    EXPECT_EQ(state().themePreset, QStringLiteral("lightClean"));
    EXPECT_EQ(window->themePreset(), AppThemePreset::lightClean);
    // The tap must reach the whole window: the state, the window preset, the global tokens and the
    // theme's dark flag all change together.
    EXPECT_EQ(AppTokensOf::tokens(), tokensForPreset(AppThemePreset::lightClean));
    EXPECT_FALSE(AppTokensOf::theme().dark);
    EXPECT_EQ(trailingGlyph(row(QStringLiteral("Claro Limpo"))), glyph::checkCircle);
    EXPECT_EQ(trailingGlyph(row(QStringLiteral("Escuro Azul"))), glyph::radioUnchecked);

    // The previews follow the brightness in use; order and texts stay.
    const QColor lightPreview = row(QStringLiteral("Claro Quente"))->iconColor();
    EXPECT_NE(darkPreview, lightPreview);
    // Under a light theme the preview equals themePreviewColor with false, so that argument
    // follows whether the active theme is dark.
    EXPECT_EQ(lightPreview, settings::themePreviewColor(AppThemePreset::lightWarm, false));
    const QList<SettingsRow *> rows = screen->visibleRowsOf(QStringLiteral("Aparência"));
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i]->title(), kThemeTitles[i]);

    tap(QStringLiteral("Escuro Roxo"));
    EXPECT_EQ(AppTokensOf::tokens(), tokensForPreset(AppThemePreset::darkPurple));
    EXPECT_EQ(state().themePreset, QStringLiteral("darkPurple"));
}

TEST_F(SettingsScreenTest, HapticsToggleLanguageToastAndVersion) {
    open(kNoServer);
    // Haptics start enabled, so the first tap turns them off and the second turns them back on.
    // The same row pointer is reused, which shows the row updates in place.
    ASSERT_TRUE(state().scoutHapticsEnabled);
    SettingsRow *haptics = row(QStringLiteral("Vibrar ao marcar"));
    EXPECT_EQ(trailingGlyph(haptics), char32_t(glyph::toggleOn));
    tap(QStringLiteral("Vibrar ao marcar"));
    EXPECT_FALSE(state().scoutHapticsEnabled);
    EXPECT_EQ(trailingGlyph(haptics), char32_t(glyph::toggleOff));
    EXPECT_FALSE(haptics->isChecked());
    tap(QStringLiteral("Vibrar ao marcar"));
    EXPECT_TRUE(state().scoutHapticsEnabled);
    EXPECT_EQ(trailingGlyph(haptics), char32_t(glyph::toggleOn));

    const AppState before = state();
    // The language row changes nothing: only a toast appears, the locale stays the same and no
    // dialog opens.
    tap(QStringLiteral("Português (Brasil)"));
    EXPECT_EQ(toastText(), QStringLiteral("Só português por enquanto."));
    EXPECT_EQ(state().localeCode, before.localeCode);
    EXPECT_FALSE(window->hasOpenModal());

    // The version row's title is built from the app version read at run time, so the row is found
    // by computing that title.
    EXPECT_NE(screen->rowTitled(settings::versionTitle(loadAppVersion())), nullptr);
}

TEST_F(SettingsScreenTest, AccountCardShowsTheEmailRowOnlyWhenOneIsStored) {
    open(kNoServer);
    // With no stored email the Conta card has three rows, starting with the password change.
    QList<SettingsRow *> rows = screen->visibleRowsOf(QStringLiteral("Conta"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->title(), QStringLiteral("Trocar senha"));

    // Logging in with a mixed-case email adds a fourth, first row. That row shows the email
    // lowercased and cannot be tapped, and the last row is marked as danger.
    notifier().onLoggedIn(QStringLiteral("Treinador@Clube.com"));
    settle();
    rows = screen->visibleRowsOf(QStringLiteral("Conta"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->title(), QStringLiteral("treinador@clube.com"));
    EXPECT_FALSE(rows[0]->isTappable());
    EXPECT_TRUE(rows[3]->isDanger());
}

// The legal text follows the window's rule, and in a narrow window fills the dialog's least
// room beside the 16 of its scroll area.
TEST_F(SettingsScreenTest, LegalDialogIsSizedByTheWindowAndClosesOnTheVeil) {
    // At width 300 the dialog is 280 wide, leaving 280 − 44 − 16 = 220 for the text, more than the
    // 176 settingsModalBodyWidth gives for that window. At 1000 the text gets 476 from that
    // function, in a dialog of 476 + 16 + 44 = 536.
    for (const auto &[width, body] : {std::pair{300, 280 - 44 - 16}, std::pair{1000, 476}}) {
        open(kNoServer, QSize(width, 700));
        tap(QStringLiteral("Termos de uso"));
        auto *dialog = topDialog<AppAlertDialog>();
        ASSERT_NE(dialog, nullptr);
        auto *text = dialog->findChild<AppText *>(QStringLiteral("legalText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->width(), body);
        EXPECT_EQ(text->width() + 16, dialog->width() - 44);
        EXPECT_TRUE(text->text().startsWith(QStringLiteral("1. Aceitação dos termos")));
        // Dismissing may not close the dialog at once, so the wait allows up to 20 s before the
        // window is torn down for the next width.
        EXPECT_TRUE(window->openModals().last()->isDismissible());
        window->openModals().last()->dismiss();
        settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));
        EXPECT_FALSE(window->hasOpenModal());
        TearDown();
    }
}

// "Trocar senha" and "Excluir a conta?" lay their fields, list and buttons over the whole
// width of the dialog, opened wide or narrow and while the window changes size under them.
TEST_F(SettingsScreenTest, TheAccountDialogsFillTheirWidthWhileTheWindowChanges) {
    open(kNoServer, QSize(800, 700));
    // True when the widget sits 22 px from both dialog edges; the − 1 is there because
    // QRect::right() is left + width − 1. Example: in a 400-wide dialog, a widget at x 22 and 356
    // wide has right() 377, and 400 − 1 − 377 = 22.
    const auto fills = [](QWidget *w, QWidget *dialog) {
        const QRect in(w->mapTo(dialog, QPoint(0, 0)), w->size());
        return in.left() == 22 && dialog->width() - 1 - in.right() == 22;
    };
    for (const QString &row : {QStringLiteral("Trocar senha"), QStringLiteral("Excluir conta")}) {
        tap(row);
        auto *dialog = topDialog<AppAlertDialog>();
        ASSERT_NE(dialog, nullptr) << row.toStdString();
        QList<QWidget *> body;
        QList<QWidget *> actions;
        if (auto *password = qobject_cast<settings::ChangePasswordDialog *>(dialog)) {
            body = {password->currentField(), password->newField(), password->repeatField()};
            actions = {password->cancelButton(), password->saveButton()};
        } else {
            auto *deletion = qobject_cast<settings::DeleteAccountDialog *>(dialog);
            ASSERT_NE(deletion, nullptr);
            // The delete dialog's three cards, its confirmation field and both its buttons must
            // span the width. The password dialog's buttons only need to lie inside the dialog.
            for (AppCard *item : deletion->findChildren<AppCard *>()) body << item;
            ASSERT_EQ(body.size(), 3);
            body << deletion->confirmationField() << deletion->cancelButton()
                 << deletion->deleteButton();
        }
        // Shrinks to 300 and grows back to 800 with the dialog left open, so the layout must
        // follow resizes both ways.
        for (const int width : {800, 300, 360, 520, 800}) {
            SCOPED_TRACE(row.toStdString() + " at " + std::to_string(width));
            window->resize(width, 700);
            settle();
            EXPECT_TRUE(liesWhole(dialog, window.get()));
            for (QWidget *w : body) EXPECT_TRUE(fills(w, dialog)) << w->metaObject()->className();
            for (QWidget *w : actions) EXPECT_TRUE(liesWhole(w, dialog));
        }
        // The dialog is dismissed and awaited before the next row is tapped, so topDialog finds
        // the new dialog.
        window->openModals().last()->dismiss();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));
    }
}

TEST_F(SettingsScreenTest, BackActionPopsThePage) {
    open(kNoServer);
    ASSERT_NE(screen->shellBar()->backButton(), nullptr);
    EXPECT_TRUE(screen->shellBar()->backButton()->isVisible());
    screen->shellBar()->backButton()->click();
    settle();
    // Back leaves only the first page, and the popped screen is deleted, so the QPointer turns
    // null.
    EXPECT_EQ(window->pageCount(), 1);
    EXPECT_TRUE(screen.isNull());
}

// The page's column lines up with the shell bar's buttons the same way at every width, with
// the scroll bar shown: it must not shift by the bar's width once the content limit is hit.
TEST_F(SettingsScreenTest, ColumnKeepsItsPlaceUnderTheShellBarAtEveryWidth) {
    // The offset between the menu button and the page title found at the first width, 1000, is the
    // one every wider window must keep.
    std::optional<int> gap;
    for (const int width : {1000, 1280, 1400, 1900}) {
        open(kNoServer, QSize(width, 700));
        auto *title = screen->findChild<AppText *>(QStringLiteral("settingsPageTitle"));
        ASSERT_NE(title, nullptr);
        const int menuLeft = screen->shellBar()->menuButton()->mapTo(screen, QPoint(0, 0)).x();
        const int titleLeft = title->mapTo(screen, QPoint(0, 0)).x();
        if (!gap) gap = titleLeft - menuLeft;
        EXPECT_EQ(titleLeft - menuLeft, *gap) << width;
        // Each width gets its own window, so TearDown runs before the next open.
        TearDown();
    }
}
