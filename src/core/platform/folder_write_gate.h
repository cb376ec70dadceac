#pragma once

#include <functional>

namespace tessaly {

// Whether this process may replace the files of its data folder. Two processes that both wrote
// one folder would each put back their own view of the data over the other's; the gate lets
// through only the process that holds the folder.
class FolderWriteGate {
public:
    virtual ~FolderWriteGate() = default;
    // Asked right before each write, on the thread that writes. May take the folder when no
    // one holds it; false when this process does not hold it.
    virtual bool mayWrite() = 0;
    // Another process took the folder: this one writes nothing there again in this run.
    virtual bool lostForGood() const { return false; }
    // Called once, on whichever thread finds it, when lostForGood() turns true; an empty one
    // stops the calls, and once it is set no call of the one before is still running.
    virtual void setLostListener(std::function<void()> listener) { (void)listener; }
};

} // namespace tessaly
