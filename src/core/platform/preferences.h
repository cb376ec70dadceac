#pragma once

#include <QString>
#include <QVariant>

namespace tessaly {

// A small persistent key-value store for user choices that are not secret.
class Preferences {
public:
    virtual ~Preferences() = default;
    // False when the store cannot be opened or read; callers then behave as if it were empty.
    virtual bool isOpen() const = 0;
    // An invalid QVariant when the key is absent.
    virtual QVariant value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
};

} // namespace tessaly
