#pragma once

#include "domain/json.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>

#include <string_view>

namespace tessaly {

// The members of a stored record that this version does not read (a later version's fields, a
// hand edit), kept as they were so that writing the data file back loses nothing: they follow
// the record's own members when it is written there. They are not sent to the server, whose
// calls carry the records' own members only.
//
// Most records have none; then this is one null pointer, and a copy of the record costs
// nothing more.
class UnknownMembers {
public:
    bool isEmpty() const { return !m_data; }
    // An object of the members in the order read; an empty object when there are none.
    const Json &object() const {
        static const Json none = Json::object();
        return m_data ? m_data->members : none;
    }
    void add(std::string_view key, Json value) {
        if (!m_data) m_data = new Data;
        m_data.detach();
        m_data->members[std::string(key)] = std::move(value);
    }
    // These members in their order, each with `newer`'s value where `newer` holds one of the
    // same name; what only `newer` holds is left out.
    UnknownMembers updatedFrom(const UnknownMembers &newer) const {
        if (newer.isEmpty()) return *this;
        UnknownMembers out;
        const Json &theirs = newer.object();
        for (auto it = object().begin(); it != object().end(); ++it) {
            const auto same = theirs.find(it.key());
            out.add(it.key(), same != theirs.end() ? *same : it.value());
        }
        return out;
    }
    // These members in their order, each with `newer`'s value where `newer` holds one of the
    // same name, then the members only `newer` holds.
    UnknownMembers joinedWith(const UnknownMembers &newer) const {
        if (newer.isEmpty()) return *this;
        if (isEmpty()) return newer;
        UnknownMembers out = *this;
        const Json &theirs = newer.object();
        for (auto it = theirs.begin(); it != theirs.end(); ++it) out.add(it.key(), it.value());
        return out;
    }
    // Appends them to the record's JSON object, after its own members.
    void appendTo(Json &record) const {
        if (!m_data) return;
        for (auto it = m_data->members.begin(); it != m_data->members.end(); ++it)
            record[it.key()] = it.value();
    }

private:
    struct Data : QSharedData {
        Json members = Json::object();
    };
    QExplicitlySharedDataPointer<Data> m_data;
};

} // namespace tessaly
