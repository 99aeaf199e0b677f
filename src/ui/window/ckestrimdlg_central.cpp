// The optional central store: when Kestrim.ini names a server, every reading stored, and every
// deletion, is also sent there by the central sender on its own thread; a line under the
// status bar tells how that stands. Without a server nothing of it exists: no thread, no timer, no
// pane text.
#include "ckestrimdlg.h"

#include "logging.h"
#include "panestatusbar.h"
#include "thermometermodel.h"

#include <QLabel>

void CKestrimDlg::SetUpCentral()
{
    m_central = StartCentral(*m_station, kPreferencesFile, m_seams.centralStore);
    QLabel *pane = m_statusBar->pane(int(StatusPane::Central));
    // What a server or the url says is shown as it is, never as rich text.
    pane->setTextFormat(Qt::PlainText);
    switch (m_central.outcome) {
    case CentralStart::Outcome::Off:
        return;
    case CentralStart::Outcome::Refused: {
        // A server named in a way that is refused: nothing is sent, and the pane says why.
        const QString text = QStringLiteral("central: ") + m_central.problem;
        ShowInPane(StatusPane::Central, text);
        pane->setToolTip(text.toHtmlEscaped());
        return;
    }
    case CentralStart::Outcome::NotBuilt:
        qCWarning(lcCentral) << "Kestrim.ini names a central server, but this build has no "
                                "central store (built without libpq)";
        return;
    case CentralStart::Outcome::Sending:
        break;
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
    connect(m_central.sender.get(), &CentralSender::statusChanged, this,
            &CKestrimDlg::ShowCentralStatus);
}

// The line is written only when its text changes, so a status that comes again does not
// redraw. It says the state and the count in the operator's language; the server's or the
// client library's words (often English, often long) are in its tooltip.
void CKestrimDlg::ShowCentralStatus(const CentralStatus &status)
{
    if (!m_central.sender || !m_centralLine)
        return;
    const QString text = CentralStatusLine(status, language());
    // A tooltip guesses rich text too: the server's words are escaped.
    const QString tip = CentralStatusText(status, language()).toHtmlEscaped();
    if (m_centralLine->text() == text && m_centralLine->toolTip() == tip)
        return;
    m_centralLine->setText(text);
    m_centralLine->setToolTip(tip);
}
