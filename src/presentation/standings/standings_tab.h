#pragma once

#include <QWidget>

namespace tessaly {

class AppContext;

// The standings view of the home screen.
class StandingsTab final : public QWidget {
    Q_OBJECT
public:
    explicit StandingsTab(AppContext &context, QWidget *parent = nullptr);
};

} // namespace tessaly
