#pragma once

#include "presentation/app/update_available_screen.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace tessaly {
class UpdateCheckProvider;
}

namespace tessaly::detail {

// The first page: the authentication flow while the update check runs, when it fails and
// when nothing newer exists; the blocking update screen when a newer version exists. The
// flow is built once and stays in place (a half-typed login survives the check).
class UpdateAwareHome final : public QWidget {
    Q_OBJECT
public:
    UpdateAwareHome(UpdateCheckProvider *check, std::function<QWidget *()> makeAuthFlow,
                    UpdateAvailableScreen::Installer installer, QWidget *parent = nullptr);

    // The flow while it is shown; none once the update screen took its place.
    QWidget *authFlow() const { return m_authFlow; }
    UpdateAvailableScreen *updateScreen() const { return m_updateScreen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCheckResult();
    void holdTheWindow();

    QPointer<UpdateCheckProvider> m_check;
    UpdateAvailableScreen::Installer m_installer;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_authFlow;
    QPointer<UpdateAvailableScreen> m_updateScreen;
    bool m_holding = false;
};

} // namespace tessaly::detail
