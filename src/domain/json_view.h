#pragma once

#include "domain/json.h"

#include <QString>
#include <QtGlobal>

#include <limits>
#include <optional>
#include <string_view>

namespace tessaly {

// A read-only look at one parsed JSON value. The reading rules of the records and of the
// data file are written once against this shape, so that they read a JSON document of
// nlohmann (server answers, queued entries) and the data file's fast parse alike:
//
//   isNull isBool isString isObject isArray isNumber isInteger isFloat isUnsigned
//   boolValue intValue doubleValue unsignedValue text
//   member(key) -> std::optional<View>      (objects only; a repeated key: its last value)
//   forEachElement(f(View))                 (arrays)
//   forEachMember(f(std::string_view, View)) (objects; a repeated key once, at its first
//                                            place, with its last value)
//   everyKey(f(size_t place, std::string_view) -> bool)
//                                            (objects; whether f holds for every key, each
//                                            place as written, repeated keys included)
//   toJson() -> Json
//
// Integers follow nlohmann's kinds: a non-negative integer is "unsigned" too, and intValue
// of an unsigned value above the signed range wraps as nlohmann's get<qint64> does.
class JsonRef {
public:
    explicit JsonRef(const Json &value) : m_value(&value) {}

    bool isNull() const { return m_value->is_null(); }
    bool isBool() const { return m_value->is_boolean(); }
    bool isString() const { return m_value->is_string(); }
    bool isObject() const { return m_value->is_object(); }
    bool isArray() const { return m_value->is_array(); }
    bool isNumber() const { return m_value->is_number(); }
    bool isInteger() const { return m_value->is_number_integer(); }
    bool isFloat() const { return m_value->is_number_float(); }
    bool isUnsigned() const { return m_value->is_number_unsigned(); }

    bool boolValue() const { return m_value->get<bool>(); }
    qint64 intValue() const { return m_value->get<qint64>(); }
    double doubleValue() const { return m_value->get<double>(); }
    quint64 unsignedValue() const { return m_value->get<quint64>(); }
    std::string_view text() const { return m_value->get_ref<const std::string &>(); }

    std::optional<JsonRef> member(std::string_view key) const {
        const auto it = m_value->find(key);
        if (it == m_value->end()) return std::nullopt;
        return JsonRef(*it);
    }
    template <typename F>
    void forEachElement(F &&f) const {
        for (const Json &element : *m_value) f(JsonRef(element));
    }
    template <typename F>
    void forEachMember(F &&f) const {
        for (auto it = m_value->begin(); it != m_value->end(); ++it)
            f(std::string_view(it.key()), JsonRef(it.value()));
    }
    template <typename F>
    bool everyKey(F &&f) const {
        size_t place = 0;
        for (auto it = m_value->begin(); it != m_value->end(); ++it)
            if (!f(place++, std::string_view(it.key()))) return false;
        return true;
    }
    Json toJson() const { return *m_value; }

private:
    const Json *m_value;
};

// An integer value (isInteger) as a signed 64-bit number; none for an unsigned value beyond
// that range, which intValue would wrap.
template <typename V>
std::optional<qint64> int64Of(const V &v) {
    if (v.isUnsigned()) {
        const quint64 u = v.unsignedValue();
        if (u > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    return v.intValue();
}

// Any number cut toward zero; none for another kind of value or a number beyond the range.
template <typename V>
std::optional<qint64> truncatedInt64Of(const V &v) {
    if (v.isInteger()) return int64Of(v);
    if (v.isFloat()) return truncatedToInt64(v.doubleValue());
    return std::nullopt;
}

inline QString textOfView(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace tessaly
