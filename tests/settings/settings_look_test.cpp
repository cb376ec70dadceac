// Pictures of the settings page and its dialogs for looking at by eye. Runs only when
// TESSALY_SHOTS names a folder to write them to.
#include "settings/settings_fixture.h"

#include "presentation/settings/account_dialogs.h"
#include "presentation/settings/password_field.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace tessaly;

// Adds screenshot and dialog-closing helpers to the settings fixture; folder is read from
// TESSALY_SHOTS when the fixture is built.
class SettingsLook : public tessaly::test::SettingsFixture {
protected:
    // Settles and waits 50 ms more before grabbing the whole window, then saves it as name.png in
    // folder.
    void shoot(const QString &name) {
        settle();
        QTest::qWait(50);
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    // Closes every open modal with false as its result and waits up to two seconds until none is
    // left. It then settles, so the next shot starts from the bare page.
    void closeDialogs() {
        for (AppModalRoute *r : window->openModals()) r->closeWith(std::any(false));
        QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 2000);
        settle();
    }
    QString folder = qEnvironmentVariable("TESSALY_SHOTS");
};

TEST_F(SettingsLook, Shots) {
    if (folder.isEmpty()) GTEST_SKIP() << "TESSALY_SHOTS not set";
    // Each size gets the same series of shots, with the size tagged into the file names.
    for (const QSize size : {QSize(1280, 800), QSize(800, 700)}) {
        open(QStringLiteral("http://127.0.0.1:9"), size);
        notifier().onLoggedIn(QStringLiteral("treinador@clube.com"));
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        shoot(QStringLiteral("page-dark-") + tag);
        // Scrolls every scroll area to its end for the second shot, then back to the top before
        // the theme rows are clicked.
        for (QScrollArea *area : screen->findChildren<QScrollArea *>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        shoot(QStringLiteral("page-end-") + tag);
        for (QScrollArea *area : screen->findChildren<QScrollArea *>())
            area->verticalScrollBar()->setValue(0);
        screen->rowTitled(QStringLiteral("Claro Quente"))->click();
        shoot(QStringLiteral("page-light-") + tag);
        // Back to the dark preset, so the dialog shots match the first page shot.
        screen->rowTitled(QStringLiteral("Escuro Azul"))->click();

        screen->rowTitled(QStringLiteral("Política de privacidade"))->click();
        shoot(QStringLiteral("legal-") + tag);
        closeDialogs();

        screen->rowTitled(QStringLiteral("Trocar senha"))->click();
        settle();
        if (auto *d = qobject_cast<settings::ChangePasswordDialog *>(
                window->openModals().last()->dialog())) {
            // A five-character new password is below the six the password checks ask for. The shot
            // shows the dialog after save is pressed with it.
            d->currentField()->edit()->setText(QStringLiteral("abc"));
            d->newField()->edit()->setText(QStringLiteral("abcde"));
            d->saveButton()->click();
        }
        shoot(QStringLiteral("password-") + tag);
        closeDialogs();

        screen->rowTitled(QStringLiteral("Desconectar"))->click();
        shoot(QStringLiteral("disconnect-") + tag);
        closeDialogs();

        screen->rowTitled(QStringLiteral("Excluir conta"))->click();
        settle();
        // Types the word the confirmation check accepts, so the shot shows the dialog with a
        // matching confirmation.
        if (auto *d = qobject_cast<settings::DeleteAccountDialog *>(
                window->openModals().last()->dialog()))
            QTest::keyClicks(d->confirmationField(), QStringLiteral("excluir"));
        shoot(QStringLiteral("delete-") + tag);
        closeDialogs();
        // Tears the window down at the end of each pass, so the next size's open builds its own.
        TearDown();
    }
}
