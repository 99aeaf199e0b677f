// The optional central store: when Kestrim.ini names a server, every reading stored, and every
// deletion, is also sent there by the central sender on its own thread; a line under the
// status bar tells how that stands. Without a server nothing of it exists: no thread, no timer, no
// pane text.
#include "ckestrimdlg.h"

#include "centraljournal.h"
#include "centralsender.h"
#include "logging.h"
#include "panestatusbar.h"
#include "pgcentralstore.h"
#include "thermometermodel.h"

#include <QLabel>

void CKestrimDlg::StartCentral()
{
    QString problem;
    m_central = LoadCentralSettings(kPreferencesFile, &problem);
    QLabel *pane = m_statusBar->pane(int(StatusPane::Central));
    // What a server or the url says is shown as it is, never as rich text.
    pane->setTextFormat(Qt::PlainText);
    if (!m_central) {
        // A server named in a way that is refused: nothing is sent, and the pane says why.
        if (!problem.isEmpty()) {
            const QString text = QStringLiteral("central: ") + problem;
            ShowInPane(StatusPane::Central, text);
            pane->setToolTip(text.toHtmlEscaped());
        }
        return;
    }
    if (!KESTRIM_CENTRAL && !m_seams.centralStore) {
        qCWarning(lcCentral) << "Kestrim.ini names a central server, but this build has no "
                                "central store (built without libpq)";
        m_central.reset();
        return;
    }
    // With a server, its state has a line of its own under the status bar, as wide as the
    // window: the window grows by that line's height and keeps its width.
    m_centralLine = new QLabel(this);
    m_centralLine->setObjectName(QStringLiteral("centralLine"));
    m_centralLine->setTextFormat(Qt::PlainText);
    m_centralLine->setFrameShape(QFrame::Panel);
    m_centralLine->setFrameShadow(QFrame::Sunken);
    m_centralLine->setAutoFillBackground(true);
    m_centralLine->setText(CentralStatusLine(CentralStatus(), language()));
    m_centralLine->show();
    m_windowHeight += m_centralLine->sizeHint().height();
    resize(m_windowWidth, heightFor(ModelOf(m_station->thermometer().model())));
    PlaceStatusBar();
    std::unique_ptr<CentralStore> store = m_seams.centralStore
                                              ? m_seams.centralStore(*m_central)
                                              : std::make_unique<PgCentralStore>(*m_central);
    m_centralSender = std::make_unique<CentralSender>(
        std::move(store), CentralCursors(kCentralCursorFile, m_central->identity()));
    connect(m_centralSender.get(), &CentralSender::statusChanged, this,
            &CKestrimDlg::ShowCentralStatus);
    connect(m_station, &Station::recordsChanged, m_centralSender.get(),
            &CentralSender::dayFileChanged);
}

// The line is written only when its text changes, so a status that comes again does not
// redraw. It says the state and the count in the operator's language; the server's or the
// client library's words (often English, often long) are in its tooltip.
void CKestrimDlg::ShowCentralStatus(const CentralStatus &status)
{
    m_centralStatus = status;
    if (!m_centralSender || !m_centralLine)
        return;
    const QString text = CentralStatusLine(status, language());
    // A tooltip guesses rich text too: the server's words are escaped.
    const QString tip = CentralStatusText(status, language()).toHtmlEscaped();
    if (m_centralLine->text() == text && m_centralLine->toolTip() == tip)
        return;
    m_centralLine->setText(text);
    m_centralLine->setToolTip(tip);
}

qint64 CKestrimDlg::JournalCentralDeletion(const QString &dayFile, const RecordRows &before,
                                           const RecordRows &after)
{
    if (!m_centralSender || dayFile.isEmpty())
        return 0;
    return CentralJournal().record(dayFile, before, after);
}

void CKestrimDlg::FinishCentralDeletion(qint64 number, const QString &dayFile, bool made)
{
    if (number <= 0 || !m_centralSender)
        return;
    if (made)
        CentralJournal().confirm(number);
    else
        CentralJournal().withdraw(number);
    m_centralSender->dayFileChanged(dayFile);
}
