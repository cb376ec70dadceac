#pragma once

#include <QWidget>

#include <functional>

namespace tessaly {

class AppContext;

// The training view of the home screen; `onOpenTeams` switches the home screen to its teams.
class TrainingTab final : public QWidget {
    Q_OBJECT
public:
    TrainingTab(AppContext &context, std::function<void()> onOpenTeams, QWidget *parent = nullptr);
};

} // namespace tessaly
