#pragma once

#include "core/net/errors.h"

#include <QString>

#include <exception>

namespace tessaly::test {

// The general failure's message, or a marker when another exception (or none) came.
template <typename F>
QString generalFailureOf(F call) {
    try {
        call();
    } catch (const GeneralFailure &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QStringLiteral("outra: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("(nenhuma falha)");
}

} // namespace tessaly::test
