#pragma once

#include <QString>

#include <exception>

namespace tessaly {

// Turns an error into a sentence for the user: wrapper prefixes that exception types put in
// front of their message are stripped, and an empty result becomes a generic sentence.
QString friendlyError(const QString &errorText);
QString friendlyError(const std::exception &error);

} // namespace tessaly
