#pragma once

#include "presentation/auth/logic/auth_forms.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly {

class AppContext;

// The application's page under the update gate: a splash while the saved session is
// examined, then the home screen or the account views, moving between them as the user
// signs in, asks for a code or signs out. It also starts the background synchronisation
// after a sign-in, at start-up and when the application returns to the foreground.
class AuthFlowScreen final : public QWidget {
    Q_OBJECT
public:
    explicit AuthFlowScreen(AppContext &context, QWidget *parent = nullptr);

    // Builds the home screen each time a session opens; without one a plain placeholder
    // page is shown.
    void setHomeFactory(std::function<QWidget *()> homeFactory);

    AuthFlowView currentView() const { return m_model.view(); }
    // The view shown now (the splash, the home screen or an account screen).
    QWidget *currentWidget() const { return m_current; }
    const AuthFlowModel &model() const { return m_model; }

signals:
    void viewChanged(tessaly::AuthFlowView view);

private:
    void rebuild();
    QWidget *buildView();
    QCoro::Task<> tryAutoLogin();
    QCoro::Task<> onAuthSuccess(QString email);
    void goToLogin();
    void onStateChanged(bool loggedIn);
    void onApplicationStateChanged(Qt::ApplicationState state);

    AppContext &m_context;
    AuthFlowModel m_model;
    std::function<QWidget *()> m_homeFactory;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_current;
    // What the current widget was built for, so an unchanged view keeps its widget: the view
    // and the e-mails and origin it shows, as they were.
    struct BuiltFor {
        AuthFlowView view = AuthFlowView::splash;
        bool pendingFromLogin = false;
        std::optional<QString> email;
        friend bool operator==(const BuiltFor &, const BuiltFor &) = default;
    };
    static BuiltFor builtFor(const AuthFlowModel &model);
    std::optional<BuiltFor> m_builtFor;
    bool m_wasLoggedIn = false;
    Qt::ApplicationState m_appState;
};

// The splash: logo, product name, a spinner with "Carregando seus times e jogos…" and the
// installed version at the bottom.
QWidget *makeSplashScreen();

} // namespace tessaly
