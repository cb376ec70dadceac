#pragma once

#include "core/app_state/app_state_notifier.h"
#include "core/net/server_config.h"
#include "core/platform/process_launcher.h"
#include "core/update/update_service.h"

#include <QObject>
#include <QString>

#include <memory>

class QNetworkAccessManager;

namespace tessaly {

class AuthService;
class CredentialStore;
class FolderWriteGate;
class Preferences;
class RealtimeSync;
class ServerDataService;
class ShareOrPrint;
class TrainingStore;

// The composition root: owns the state notifier and every service, and is handed to the
// screens. `main` builds one for the real machine; tests build one with a temporary data
// folder, in-memory platform layers and the address of a server they started.
class AppContext final : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Empty: the build-time address.
        QString serverUrl;
        TimeLimits limits;
        // Folder of the local data file; empty: the application support folder.
        QString dataFolder;
        // The delays of saving and their clock; tests move the clock by hand.
        AppStateNotifier::SaveTiming saveTiming;
        // Null: the system credential store and the platform's settings.
        std::unique_ptr<CredentialStore> credentials;
        std::unique_ptr<Preferences> preferences;
        // Null: this process, really started and ended by the update installer.
        std::unique_ptr<ProcessLauncher> processLauncher;
        // Where updates are unpacked and their time limits; the write queue is drained
        // before an update ends the process whatever is set here.
        UpdateService::Options updates;
        // Asked before every write of the data file and the training files; it must outlive
        // the context. Null: every write goes through (tests over a folder of their own).
        FolderWriteGate *writeGate = nullptr;
    };

    explicit AppContext(Options options, QObject *parent = nullptr);
    ~AppContext() override;

    const ServerConfig &serverConfig() const { return m_config; }
    QNetworkAccessManager &network() const { return *m_network; }
    CredentialStore &credentials() const { return *m_credentials; }
    Preferences &preferences() const { return *m_preferences; }
    AuthService &auth() const { return *m_auth; }
    ServerDataService &serverData() const { return *m_serverData; }
    RealtimeSync &realtime() const { return *m_realtime; }
    AppStateNotifier &state() const { return *m_state; }
    ProcessLauncher &processLauncher() const { return *m_processLauncher; }
    UpdateService &updates() const { return *m_updates; }
    // Null until the application (or a test) sets one: the layer lives with the widgets.
    ShareOrPrint *shareOrPrint() const { return m_shareOrPrint.get(); }
    void setShareOrPrint(std::unique_ptr<ShareOrPrint> layer);
    TrainingStore &training() const { return *m_training; }

    // The data folder in use (the application support folder unless a test chose one).
    QString dataFolder() const { return m_dataFolder; }
    // The one door of every write into the data folder: a store that writes there (the
    // pictures included) carries it. Empty when the context was given no gate.
    const LocalStore::WriteGate &writeGate() const { return m_writeGate; }
    // Another process took the data folder: nothing more is written there in this run.
    bool dataFolderLost() const;

signals:
    // dataFolderLost() has turned true; emitted on this object's thread as soon as the gate
    // finds it, whichever thread asked.
    void dataFolderLostFound();

private:
    ServerConfig m_config;
    QString m_dataFolder;
    FolderWriteGate *m_folderGate = nullptr;
    LocalStore::WriteGate m_writeGate;
    // Destroyed after every service that sends through it, in the same destructor: the replies
    // still in flight go with it unfinished and the retry back-offs run on timers it holds, so
    // no call of a service resumes once the services are gone.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<CredentialStore> m_credentials;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<ServerDataService> m_serverData;
    std::unique_ptr<RealtimeSync> m_realtime;
    std::unique_ptr<AppStateNotifier> m_state;
    std::unique_ptr<ProcessLauncher> m_processLauncher;
    std::unique_ptr<UpdateService> m_updates;
    std::unique_ptr<ShareOrPrint> m_shareOrPrint;
    std::unique_ptr<TrainingStore> m_training;
};

} // namespace tessaly
