#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace tessaly {

// Key order matters for the data file and the server payloads, so every JSON value keeps it.
using Json = nlohmann::ordered_json;

// Thrown by the strict record readers when a JSON object breaks their rules.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline std::string toStd(const QString &s) { return s.toStdString(); }
inline QString fromStd(const std::string &s) { return QString::fromStdString(s); }

} // namespace tessaly
