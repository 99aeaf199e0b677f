// The central store of one desk, started the one way the window and `kestrim --record` share:
// the [central] group of Kestrim.ini is read and, when it names a server, the store, its
// cursors and the sender on its own thread are made; the desk's deletions are noted in the
// central journal (the Station's DeletionJournal), and every day file the desk changes, or
// leaves as it was after a deletion it withdrew, reaches the sender. What is shown of it (the
// sender's status, a refused url) is the caller's: a line under the window's status bar, or
// standard error.
#pragma once

#include "centralsender.h"
#include "centralsettings.h"
#include "preferences.h"

#include <functional>
#include <memory>
#include <optional>

class CentralStore;
class Station;

// Makes the store for the server named.
using CentralStoreMaker = std::function<std::unique_ptr<CentralStore>(const CentralSettings &)>;

struct CentralStart {
    enum class Outcome {
        Off,      // no server named: nothing central exists
        Refused,  // a server named in a way that is refused: nothing is sent; `problem` says why
        NotBuilt, // a server named, but this build has no central store (built without libpq)
        Sending,  // `settings` and `sender` are there
    };
    Outcome outcome = Outcome::Off;
    QString problem;
    std::optional<CentralSettings> settings;
    std::unique_ptr<CentralSender> sender;
};

// Starts sending `station`'s day files to the server the ini file at `iniPath` names, through
// the store `makeStore` makes (empty: the PostgreSQL store; a build without libpq sends only
// through a store made by `makeStore`). The station's deletions are journaled from then on.
CentralStart StartCentral(Station &station, const QString &iniPath = kPreferencesFile,
                          const CentralStoreMaker &makeStore = {});
