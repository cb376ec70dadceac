#pragma once

#include <QObject>

namespace tessaly {

// Owns a Qt object that may still be inside one of its own signals when its owner goes (a
// reply, a job): it is deleted once control is back in the event loop.
struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};

} // namespace tessaly
