/*
 * Reads the [central] settings and, when they name a server, makes the store and the sender on its
 * own thread, gives the Station a central journal for its deletions, and routes the Station's
 * day-file signals to the sender.
 */
#include "centralstart.h"

#include "centralcursors.h"
#include "centraljournal.h"
#include "pgcentralstore.h"
#include "station.h"

CentralStart StartCentral(Station &station, const QString &iniPath,
                          const CentralStoreMaker &makeStore)
{
    CentralStart start;
    std::optional<CentralSettings> settings = LoadCentralSettings(iniPath, &start.problem);
    // An empty problem means the url was blank, so no server is named. Every refusal leaves a
    // reason, including an installation id that could not be written.
    if (!settings) {
        start.outcome =
            start.problem.isEmpty() ? CentralStart::Outcome::Off : CentralStart::Outcome::Refused;
        return start;
    }
    if (!KESTRIM_CENTRAL && !makeStore) {
        start.outcome = CentralStart::Outcome::NotBuilt;
        return start;
    }
    std::unique_ptr<CentralStore> store =
        makeStore ? makeStore(*settings) : std::make_unique<PgCentralStore>(*settings);
    // The sender settles the notes a run stopped mid-deletion left before the desk's next
    // deletion is noted.
    start.sender = std::make_unique<CentralSender>(
        std::move(store), CentralCursors(kCentralCursorFile, settings->identity()));
    station.setDeletionJournal(std::make_shared<CentralJournal>());
    CentralSender *sender = start.sender.get();
    QObject::connect(&station, &Station::recordsChanged, sender, &CentralSender::dayFileChanged);
    // A withdrawn deletion is passed on like a change, so the sender looks at that day file again.
    QObject::connect(&station, &Station::deletionWithdrawn, sender, &CentralSender::dayFileChanged);
    start.settings = std::move(settings);
    start.outcome = CentralStart::Outcome::Sending;
    return start;
}
