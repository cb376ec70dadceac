#pragma once

#include <QPointer>

class QWidget;

namespace tessaly {

class AppModalRoute;

// The modal that covers the window while a confirmed change is applied. It is closed
// through its own handle (never by popping whatever is on top), and at the latest when the
// handle goes away, so it cannot outlive the flow that opened it.
class BusyOverlay {
public:
    BusyOverlay() = default;
    BusyOverlay(const BusyOverlay &) = delete;
    BusyOverlay &operator=(const BusyOverlay &) = delete;
    ~BusyOverlay() { close(); }
    void open(QWidget *context);
    void close();
    bool isOpen() const;

private:
    QPointer<AppModalRoute> m_route;
};

} // namespace tessaly
