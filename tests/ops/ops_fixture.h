#pragma once

#include "core/app_state/app_state_notifier.h"
#include "support/run_task.h"
#include "support/state_samples.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tessaly::test {

// The notifier without server services, with the protected pieces the operations share.
class OpsNotifier : public AppStateNotifier {
public:
    using AppStateNotifier::_resolveActiveGameId;
    using AppStateNotifier::AppStateNotifier;
    using AppStateNotifier::setState;
};

// A loaded notifier over a temporary data folder, counting the states it publishes.
class OpsTest : public ::testing::Test {
protected:
    OpsTest() {
        notifier = std::make_unique<OpsNotifier>(store());
        notifier->build();
        runTask(notifier->whenLoaded());
        QObject::connect(notifier.get(), &AppStateNotifier::stateChanged, [this] { ++published; });
    }

    LocalStore store() const {
        return LocalStore(dir.path(), QString::fromLatin1(AppStateNotifier::kDataFileName));
    }

    // Installs a starting state without counting it as a publication.
    void start(AppState s) {
        notifier->setState(std::move(s));
        published = 0;
        savePendingAtStart = notifier->isSavePending();
    }
    const AppState &state() const { return notifier->state(); }
    // Nothing was published and no save was asked for since start().
    void expectUntouched() const {
        EXPECT_EQ(published, 0);
        if (!savePendingAtStart) {
            EXPECT_FALSE(notifier->isSavePending());
        }
    }

    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/ops-XXXXXX")};
    std::unique_ptr<OpsNotifier> notifier;
    int published = 0;
    bool savePendingAtStart = false;
};

inline QList<qint64> idsOf(const auto &records) {
    QList<qint64> ids;
    for (const auto &r : records) ids.append(r.id);
    return ids;
}

template <typename Records, typename Pred>
qsizetype countIf(const Records &records, Pred pred) {
    return std::count_if(records.begin(), records.end(), pred);
}

} // namespace tessaly::test
