// The real window against the thermometer simulator over a real pseudo-terminal: connect,
// readings on screen, in the list, spoken and on disk, byte for byte.
#include "controls/fonts.h"
#include "device/portmap.h"
#include "device/reconnector.h"
#include "dialogs/resource.h"
#include "kestrim-sim/pseudoterminal.h"
#include "simdeskfixture.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {
// Every wait for the window or the simulator here gives up after this many milliseconds.
constexpr int kWait = 10000;
// Background expected behind a reading and its verdict when the reading is judged normal.
const QColor kGreen(0, 111, 3);
// Background expected behind a reading and its verdict when the reading is judged abnormal.
const QColor kRed(245, 3, 3);

} // namespace

// The slots drive the window through SimDeskFixture's members: m_sim, m_window, m_clock, m_spoken,
// m_prompts, control() and pane().
class TestWindowSim : public QObject, private SimDeskFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void connectTakesAPointersClick();
    void bodyReadingsNormalAndAbnormal();
    void readingsInEachModeAndUnit_data();
    void readingsInEachModeAndUnit();
    void restartOnTheSameDayResumesTheCount();
    void disconnectShowsFail();
    void simulatorEndingMidSessionIsWaitedFor();
    void thermometerComingBackIsReconnected();
    void lostPortIsToldInTheOperatorsLanguage();
    void everySettingReachesTheThermometer();
    void refusedCommandShowsFail();
    void lateReportBeforeTheAcknowledgement();
    void lostAcknowledgementAsksAgain_data();
    void lostAcknowledgementAsksAgain();
    void r9CommandIsItsFrameAndFourZeroBytes();
    void badInputRecordsNothingBogus();
    void r9BehindR9ProBecomesAnR9();
    void silentThermometerAfterUnplugIsAskedAgain();
    void emptyMeasurementIsNoReading();
    void enterInTheListKeepsRecording();

private:
    // Starts the simulator on COM3 and a window, connects, and waits for the settings report.
    void connectWindow(const QStringList &simArguments);
    // The records table's model. Row counts and cell texts are read from it rather than from the
    // painted view.
    QAbstractItemModel *list() const { return control<QTableView>(IDC_LIST_RECORDS)->model(); }
    // The first four cells of a row, in the order the tests compare them: quantity, time, reading,
    // environment, for example {"1", "14:03:27", "36.5C", "24.5C"}.
    QStringList listRow(int row) const
    {
        QStringList fields;
        for (int column = 0; column < 4; ++column)
            fields.append(list()->index(row, column).data().toString());
        return fields;
    }
};

void TestWindowSim::initTestCase()
{
    // Runs once for the whole case, before any window is made, so every screenshot uses the same
    // substitute fonts.
    InstallFontSubstitutes();
}

void TestWindowSim::init()
{
    // Each test starts on a fresh desk with a fixed clock. That is why every stored line carries
    // 14:03:27 unless a test moves the clock, and why the day and index file names can be spelt
    // out in full. Spoken sentences are logged so m_spoken can be checked.
    setUpDesk(QDateTime(QDate(2024, 5, 21), QTime(14, 3, 27)), Speech::Logged);
}

void TestWindowSim::cleanup()
{
    // Undoes setUpDesk after each test, so no simulator, window or file carries over into the next
    // one.
    tearDownDesk();
}

void TestWindowSim::connectWindow(const QStringList &simArguments)
{
    // A simulator that is already running is kept. A test can start one with its own arguments and
    // then pass {}, and a restarted window finds the same simulator on COM3.
    if (!m_sim)
        QVERIFY(startSim(simArguments));
    // The window is made only after the simulator and its link exist, so COM3 can be found and
    // selected.
    m_window = makeWindow();
    // The clock has ticked, so readings carry the time.
    QTRY_COMPARE_WITH_TIMEOUT(pane(3), QStringLiteral("14:03:27"), kWait);
    // The port is not chosen here. The window must already offer COM3 by itself.
    QCOMPARE(control<QComboBox>(IDC_COMBO_COM)->currentText(), QStringLiteral("COM3"));

    control<QAbstractButton>(IDC_BUTTON_CONNECT)->click();
    // The caption flips at once on the click, before the port has answered anything.
    QCOMPARE(control<QAbstractButton>(IDC_BUTTON_CONNECT)->text(), QStringLiteral("Disconnect"));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("success"),
                              kWait);
    // The simulator's log comes through a pipe of its own and may trail the port.
    QVERIFY(m_sim->waitForReceived(QByteArray::fromHex("55AA050105")));
    // While connected, the port choice stays locked.
    QVERIFY(!control<QComboBox>(IDC_COMBO_COM)->isEnabled());
    // The button can stay disabled for a while after the report arrives. Tests that click it
    // again, to disconnect or reconnect, rely on this wait.
    QTRY_VERIFY_WITH_TIMEOUT(control<QAbstractButton>(IDC_BUTTON_CONNECT)->isEnabled(), kWait);
}

// The operator's mouse picks the port and connects: the clicks land where a pointer puts them,
// at the controls' centres, through the window.
void TestWindowSim::connectTakesAPointersClick()
{
    // Started with no arguments, so the simulator runs with its defaults.
    QVERIFY(startSim({}));
    m_window = makeWindow();
    // A pointer click needs a mapped window. Without this wait the clicks could land on nothing.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *com = control<QComboBox>(IDC_COMBO_COM);
    // The combo starts on its first entry, so the check after the clicks shows the list click
    // chose COM3, unless COM3 is itself the first entry.
    com->setCurrentIndex(0);
    // The list opens at the arrow, and the port is picked in it.
    ClickAsPointer(com, QPoint(com->width() - 6, com->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(com->view()->isVisible(), kWait);
    QAbstractItemView *ports = com->view();
    const QModelIndex com3 = ports->model()->index(com->findText(QStringLiteral("COM3")), 0);
    // The entry is scrolled into view first. Otherwise visualRect could lie outside the viewport
    // and the click would miss it.
    ports->scrollTo(com3);
    ClickAsPointer(ports->viewport(), ports->visualRect(com3).center());
    // The popup closing shows the click was taken as a choice.
    QTRY_VERIFY_WITH_TIMEOUT(!ports->isVisible(), kWait);
    QCOMPARE(com->currentText(), QStringLiteral("COM3"));

    ClickAsPointer(control(IDC_BUTTON_CONNECT));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("success"),
                              kWait);
    QCOMPARE(control<QAbstractButton>(IDC_BUTTON_CONNECT)->text(), QStringLiteral("Disconnect"));
    QVERIFY(m_sim->waitForReceived(QByteArray::fromHex("55AA050105")));
    Screenshot(m_window.get(), QStringLiteral("sim-connected-by-pointer"));
}

void TestWindowSim::bodyReadingsNormalAndAbnormal()
{
    connectWindow({"--model", "r9pro", "--mode", "body", "--limit", "37.5", "--env", "24.5"});
    // The report filled the settings controls.
    QVERIFY(control<QRadioButton>(IDC_RADIO_CELSIUS)->isChecked());
    QVERIFY(control<QRadioButton>(IDC_RADIO_BODY_MODE)->isChecked());
    auto *alarm = control<QComboBox>(IDC_COMBO_ALARM);
    // The R9 Pro offers 30 alarm limits. The R9 test below finds 11 once the R9 is chosen.
    QCOMPARE(alarm->count(), 30);
    QCOMPARE(alarm->currentText(), QStringLiteral("37.5"));
    QCOMPARE(control<QLabel>(IDC_STATIC_UNIT)->text(), QStringLiteral("C"));
    // The first spoken sentence is the greeting after the report.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_spoken->sentences().value(0),
        QStringLiteral("connect successfully, please measure the temperature"), kWait);
    // The environment query follows the report within a tick.
    QTRY_COMPARE_WITH_TIMEOUT(pane(5), QStringLiteral("24.5C"), kWait);

    QVERIFY(m_sim->send("36.5"));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_READING)->text(), QStringLiteral("36.5C"),
                              kWait);
    // A normal reading is white text on green, and the verdict label uses the same green.
    QCOMPARE(control<QLabel>(IDC_STATIC_READING)->palette().color(QPalette::Window), kGreen);
    QCOMPARE(control<QLabel>(IDC_STATIC_READING)->palette().color(QPalette::WindowText),
             QColor(Qt::white));
    QVERIFY(control<QLabel>(IDC_STATIC_VERDICT)->isVisible());
    QCOMPARE(control<QLabel>(IDC_STATIC_VERDICT)->text(), QStringLiteral("Normal"));
    QCOMPARE(control<QLabel>(IDC_STATIC_VERDICT)->palette().color(QPalette::Window), kGreen);
    QVERIFY(control<QAbstractButton>(IDC_BUTTON_SAVE_AS)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_spoken->sentences().contains("Normal Temperature"), kWait);
    QCOMPARE(list()->rowCount(), 1);
    QCOMPARE(listRow(0), (QStringList{"1", "14:03:27", "36.5C", "24.5C"}));
    // The newest row is selected after each reading. After the second reading only row 1 is
    // selected.
    QVERIFY(control<QTableView>(IDC_LIST_RECORDS)->selectionModel()->isRowSelected(0));
    Screenshot(m_window.get(), QStringLiteral("reading-normal"));

    // The clock is moved before the second reading, so its line and its list row carry a different
    // time from the first.
    m_clock->set(QDateTime(QDate(2024, 5, 21), QTime(14, 4, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(pane(3), QStringLiteral("14:04:02"), kWait);
    QVERIFY(m_sim->send("37.5"));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_READING)->text(), QStringLiteral("37.5C"),
                              kWait);
    QCOMPARE(control<QLabel>(IDC_STATIC_READING)->palette().color(QPalette::Window), kRed);
    QCOMPARE(control<QLabel>(IDC_STATIC_VERDICT)->text(), QStringLiteral("Abnormal"));
    QCOMPARE(control<QLabel>(IDC_STATIC_VERDICT)->palette().color(QPalette::Window), kRed);
    // The abnormal verdict is drawn at 20 points.
    QCOMPARE(control<QLabel>(IDC_STATIC_VERDICT)->font().pointSize(), 20);
    QTRY_VERIFY_WITH_TIMEOUT(m_spoken->sentences().contains("Abnormal Temperature"), kWait);
    QVERIFY(control<QTableView>(IDC_LIST_RECORDS)->selectionModel()->isRowSelected(1));
    QVERIFY(!control<QTableView>(IDC_LIST_RECORDS)->selectionModel()->isRowSelected(0));
    Screenshot(m_window.get(), QStringLiteral("reading-abnormal"));

    // Both readings are in the day file, ended by CR LF and numbered 1 and 2.
    QCOMPARE(ReadFile("TempData/2024/05/20240521-03.txt"),
             QByteArray("1,14:03:27,36.5C,24.5C\r\n2,14:04:02,37.5C,24.5C\r\n"));
    // Only the abnormal reading is copied to the warning file, with the same quantity it has in
    // the day file.
    QCOMPARE(ReadFile("TempData/2024/05/20240521-warning.txt"),
             QByteArray("2,14:04:02,37.5C,24.5C\r\n"));
    // The index holds the running total and the day file's stem in the platform's native
    // separators.
    QCOMPARE(ReadFile("Ini/2024-05-21.ini"),
             "[RECORD]\r\nTOTAL_NUM=2\r\nPATH=" + NativePath("TempData/2024/05/20240521") + "\r\n");
    // Two readings, one abnormal, and not a single prompt.
    QVERIFY(m_prompts->messages.isEmpty());
}

void TestWindowSim::readingsInEachModeAndUnit_data()
{
    // The simulator's arguments for each row.
    QTest::addColumn<QStringList>("simArguments");
    // What the simulator is told to send as a reading.
    QTest::addColumn<QString>("typed");
    // The reading label's text.
    QTest::addColumn<QString>("shown");
    // A sentence that must be among the spoken ones.
    QTest::addColumn<QString>("spoken");
    // The whole day file expected after that one reading.
    QTest::addColumn<QByteArray>("dayFile");
    QTest::newRow("body, Fahrenheit")
        << QStringList{"--unit", "f", "--mode", "body", "--env", "75.2"} << "97.7"
        << "97.7F"
        << "Normal Temperature" << QByteArray("1,14:03:27,97.7F,75.2F\r\n");
    // In count mode the value has no unit and is spoken as the bare number. The environment is
    // still stored in Celsius.
    QTest::newRow("count") << QStringList{"--mode", "count"} << "12"
                           << "12"
                           << "12" << QByteArray("1,14:03:27,12,24.5C\r\n");
    QTest::newRow("surface") << QStringList{"--mode", "surface"} << "36.5"
                             << "36.5C"
                             << "36.5degrees celsius" << QByteArray("1,14:03:27,36.5C,24.5C\r\n");
    // The R9 model, not the default R9 Pro, with a body reading.
    QTest::newRow("R9, body") << QStringList{"--model", "r9", "--mode", "body"} << "36.9"
                              << "36.9C"
                              << "Normal Temperature" << QByteArray("1,14:03:27,36.9C,24.5C\r\n");
}

void TestWindowSim::readingsInEachModeAndUnit()
{
    QFETCH(QStringList, simArguments);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, spoken);
    QFETCH(QByteArray, dayFile);

    connectWindow(simArguments);
    // This waits until the environment pane leaves its dashes, so the stored line carries the
    // environment. Tests that skip this wait store 0.0C instead.
    QTRY_VERIFY_WITH_TIMEOUT(pane(5) != QStringLiteral("-----"), kWait);
    QVERIFY(m_sim->send(typed));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_READING)->text(), shown, kWait);
    // Every row's reading is a normal one.
    QCOMPARE(control<QLabel>(IDC_STATIC_READING)->palette().color(QPalette::Window), kGreen);
    QTRY_VERIFY_WITH_TIMEOUT(m_spoken->sentences().contains(spoken), kWait);
    QCOMPARE(ReadFile("TempData/2024/05/20240521-03.txt"), dayFile);
}

void TestWindowSim::restartOnTheSameDayResumesTheCount()
{
    connectWindow({"--mode", "body"});
    QVERIFY(m_sim->send("36.5"));
    QVERIFY(m_sim->send("36.6"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 2, kWait);
    // The window is closed while the simulator keeps running, so the following connectWindow({})
    // reconnects to the same simulator with a new window.
    closeWindow();

    connectWindow({});
    // The day's rows are back in the list, and the next reading continues the count.
    QCOMPARE(list()->rowCount(), 2);
    // The rows come back from disk, values included, not just the count.
    QCOMPARE(listRow(1).value(2), QStringLiteral("36.6C"));
    QVERIFY(m_sim->send("36.7"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 3, kWait);
    // The count continues from the day file: 2 stored rows give quantity 3 next.
    QCOMPARE(listRow(2).value(0), QStringLiteral("3"));
    // The index total follows: TOTAL_NUM=3.
    QCOMPARE(ReadFile("Ini/2024-05-21.ini"),
             "[RECORD]\r\nTOTAL_NUM=3\r\nPATH=" + NativePath("TempData/2024/05/20240521") + "\r\n");
}

void TestWindowSim::disconnectShowsFail()
{
    connectWindow({});
    control<QAbstractButton>(IDC_BUTTON_CONNECT)->click();
    // A deliberate disconnect shows "fail" in red.
    QCOMPARE(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("fail"));
    QCOMPARE(control<QLabel>(IDC_STATIC_STATUS)->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    QCOMPARE(control<QAbstractButton>(IDC_BUTTON_CONNECT)->text(), QStringLiteral("Connect"));
    QVERIFY(control<QComboBox>(IDC_COMBO_COM)->isEnabled());
    // Every settings radio is disabled once disconnected. The failing id is printed so the control
    // can be found.
    for (int id : {IDC_RADIO_CELSIUS, IDC_RADIO_FAHRENHEIT, IDC_RADIO_SURFACE_MODE,
                   IDC_RADIO_BODY_MODE, IDC_RADIO_COUNT_MODE, IDC_RADIO_BACKLIGHT_OFF,
                   IDC_RADIO_BACKLIGHT_ON, IDC_RADIO_SWITCH_MODE, IDC_RADIO_PULSE_MODE})
        QVERIFY2(!control<QWidget>(id)->isEnabled(), qPrintable(QString::number(id)));
    QVERIFY(!control<QComboBox>(IDC_COMBO_ALARM)->isEnabled());
}

// The operator is told once, the window keeps trying, and the button gives up the waiting.
void TestWindowSim::simulatorEndingMidSessionIsWaitedFor()
{
    connectWindow({"--mode", "body"});
    QVERIFY(m_sim->send("36.5"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 1, kWait);
    // The simulator ending hangs up the port, which the window must treat as a loss and not as a
    // Disconnect.
    m_sim->stop();

    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_STATUS)->text(),
                              QStringLiteral("reconnecting…"), kWait);
    QCOMPARE(control<QLabel>(IDC_STATIC_STATUS)->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    auto *button = control<QAbstractButton>(IDC_BUTTON_CONNECT);
    // The window still counts as connecting: the button offers Disconnect and stays enabled, so
    // the operator can stop the retries.
    QCOMPARE(button->text(), QStringLiteral("Disconnect"));
    QVERIFY(button->isEnabled());
    QVERIFY(!control<QComboBox>(IDC_COMBO_COM)->isEnabled());
    // One prompt names the port.
    QCOMPARE(m_prompts->messages.size(), 1);
    QVERIFY2(m_prompts->messages[0].startsWith("COM3 ("), qPrintable(m_prompts->messages[0]));
    // At least two reconnect attempts are waited for, so the unchanged prompt count proves the
    // operator is told once, not once per attempt.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->thermometer().reconnectAttempts() >= 2, kWait);
    QCOMPARE(m_prompts->messages.size(), 1);
    // The reading was sent before any environment came back, so it is stored with 0.0C.
    QCOMPARE(ReadFile("TempData/2024/05/20240521-03.txt"), QByteArray("1,14:03:27,36.5C,0.0C\r\n"));

    // Clicking while reconnecting ends the waiting at once, without waiting for the next attempt.
    button->click();
    QCOMPARE(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("fail"));
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QVERIFY(control<QComboBox>(IDC_COMBO_COM)->isEnabled());
    // The thermometer leaves the reconnecting state, so no further attempt follows.
    QVERIFY(m_window->thermometer().state() != device::ConnectionState::Reconnecting);
}

// The thermometer back on the same link: the window connects again by itself, reads the
// settings and records the next reading with the next quantity. After a deliberate
// Disconnect nothing is tried.
void TestWindowSim::thermometerComingBackIsReconnected()
{
    // The same arguments are used for both simulators, so the settings the window reads again
    // match the first session.
    const QStringList simArguments{"--mode", "body", "--env", "24.5"};
    connectWindow(simArguments);
    QTRY_COMPARE_WITH_TIMEOUT(pane(5), QStringLiteral("24.5C"), kWait);
    QVERIFY(m_sim->send("36.5"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 1, kWait);
    m_sim->stop();
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_STATUS)->text(),
                              QStringLiteral("reconnecting…"), kWait);

    // A new simulator on the same link path. The window must find it by itself, without a click.
    QVERIFY(startSim(simArguments));
    // The window sends the settings request again to the new simulator.
    QVERIFY(m_sim->waitForReceived(QByteArray::fromHex("55AA050105")));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("success"),
                              kWait);
    QTRY_VERIFY_WITH_TIMEOUT(control<QAbstractButton>(IDC_BUTTON_CONNECT)->isEnabled(), kWait);
    QVERIFY(m_sim->send("36.6"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 2, kWait);
    // The quantity continues from 1 to 2 across the reconnect.
    QCOMPARE(listRow(1).value(0), QStringLiteral("2"));
    // The clock was never moved, so both lines carry the same time. The environment is there again
    // after the reconnect.
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile("TempData/2024/05/20240521-03.txt"),
                              QByteArray("1,14:03:27,36.5C,24.5C\r\n2,14:03:27,36.6C,24.5C\r\n"),
                              kWait);
    // Still only the prompt from the loss. Coming back adds none.
    QCOMPARE(m_prompts->messages.size(), 1);

    control<QAbstractButton>(IDC_BUTTON_CONNECT)->click();
    // Disconnecting by hand right after a return.
    QCOMPARE(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("fail"));
    QVERIFY(startSim(simArguments));
    // Two reconnect intervals and a margin pass, time enough for at least two attempts if the
    // window were still trying.
    QTest::qWait(2 * Reconnector::kIntervalMs + 500);
    // Not one frame reaches the new simulator, so nothing was tried after the deliberate
    // Disconnect.
    QVERIFY(m_sim->receivedFrames().isEmpty());
    QCOMPARE(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("fail"));
}

void TestWindowSim::lostPortIsToldInTheOperatorsLanguage()
{
    connectWindow({});
    // The language is switched before the loss, so the loss prompt must come out in Chinese.
    control<QAbstractButton>(IDC_BUTTON_CHINESE)->click();
    m_sim->stop();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts->messages.size(), 1, kWait);
    // The Chinese phrase is checked inside the prompt, which may also carry the port name.
    QVERIFY2(m_prompts->messages[0].contains(QStringLiteral("连接已断开")),
             qPrintable(m_prompts->messages[0]));
}

// Each control in turn, each command built on the one before: the thermometer receives exactly
// these bytes, takes them and says so, and reports them back after a reconnect.
void TestWindowSim::everySettingReachesTheThermometer()
{
    connectWindow({"--model", "r9pro", "--mode", "body", "--limit", "37.5"});
    // Picks a combo entry as the operator would. setCurrentIndex alone does not emit activated, so
    // the signal is sent by hand, the way a user's choice would send it.
    const auto choose = [this](int comboId, const QString &entry) {
        auto *combo = control<QComboBox>(comboId);
        const int index = combo->findText(entry);
        // An entry missing from the combo fails here with its text, instead of selecting index -1.
        QVERIFY2(index >= 0, qPrintable(entry));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    struct Step {
        const char *what;
        std::function<void()> act;
        const char *frame;
    };
    // A factory, so each step can hold a click on a different control.
    const auto click = [this](int id) {
        return [this, id] {
            control<QAbstractButton>(id)->click();
        };
    };
    // Order matters: each expected frame carries every setting made so far, so a step moved or
    // dropped changes all the frames after it.
    const Step steps[] = {
        {"Fahrenheit", click(IDC_RADIO_FAHRENHEIT), "55AA0D020101E30302000001F9"},
        {"Count Mode", click(IDC_RADIO_COUNT_MODE), "55AA0D020102E30302000001FA"},
        {"Surface Mode", click(IDC_RADIO_SURFACE_MODE), "55AA0D020100E30302000001F8"},
        {"Celsius", click(IDC_RADIO_CELSIUS), "55AA0D02000077010200000189"},
        {"Body Mode", click(IDC_RADIO_BODY_MODE), "55AA0D0200017701020000018A"},
        {"alarm 38.0", [&] { choose(IDC_COMBO_ALARM, QStringLiteral("38.0")); },
         "55AA0D0200017C010200000 18F"},
        {"volume 100%", [&] { choose(IDC_COMBO_VOLUME, QStringLiteral("100%")); },
         "55AA0D0200017C0104000001 91"},
        {"backlight ON", click(IDC_RADIO_BACKLIGHT_ON), "55AA0D0200017C01040100 0192"},
        {"Pulse Mode", click(IDC_RADIO_PULSE_MODE), "55AA0D0200017C01040101 0193"},
        {"backlight OFF", click(IDC_RADIO_BACKLIGHT_OFF), "55AA0D0200017C01040001 0192"},
        {"Switch Mode", click(IDC_RADIO_SWITCH_MODE), "55AA0D0200017C01040000 0191"},
        {"中文", click(IDC_BUTTON_CHINESE), "55AA0D0200017C01040000 0090"},
    };
    for (const Step &step : steps) {
        // The ack field is cleared before each step, so the "success" that follows can only be
        // this step's own acknowledgement.
        control<QLineEdit>(IDC_EDIT_ACK)->setText(QString());
        step.act();
        // The step's name is printed if its frame never arrives.
        QVERIFY2(m_sim->waitForReceived(QByteArray::fromHex(step.frame)), step.what);
        QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(IDC_EDIT_ACK)->text(),
                                  QStringLiteral("success"), kWait);
    }
    // Twelve commands, all confirmed, and no prompt.
    QVERIFY(m_prompts->messages.isEmpty());

    // Disconnect, then Connect at once. The fresh report must hold everything set above.
    control<QAbstractButton>(IDC_BUTTON_CONNECT)->click();
    control<QAbstractButton>(IDC_BUTTON_CONNECT)->click();
    // Two settings requests in all: the first connection and this one.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->receivedFrames().count(QByteArray::fromHex("55AA050105")), 2,
                              kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->thermometer().report(),
                              QByteArray::fromHex("55AA0D0100017C010400000 08F"), kWait);
    // The controls follow that report, alarm and volume included.
    QVERIFY(control<QRadioButton>(IDC_RADIO_CELSIUS)->isChecked());
    QVERIFY(control<QRadioButton>(IDC_RADIO_BODY_MODE)->isChecked());
    QCOMPARE(control<QComboBox>(IDC_COMBO_ALARM)->currentText(), QStringLiteral("38.0"));
    QCOMPARE(control<QComboBox>(IDC_COMBO_VOLUME)->currentText(), QStringLiteral("100%"));
    QVERIFY(control<QRadioButton>(IDC_RADIO_BACKLIGHT_OFF)->isChecked());
    QVERIFY(control<QRadioButton>(IDC_RADIO_SWITCH_MODE)->isChecked());
    Screenshot(m_window.get(), QStringLiteral("settings-chinese"));
}

void TestWindowSim::refusedCommandShowsFail()
{
    // The simulator refuses every settings command.
    connectWindow({"--ack-fail"});
    control<QAbstractButton>(IDC_RADIO_FAHRENHEIT)->click();
    // The refusal is told to the operator as the single prompt "fail".
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts->messages, QStringList{"fail"}, kWait);
    // The ack field is left empty, never showing "success".
    QCOMPARE(control<QLineEdit>(IDC_EDIT_ACK)->text(), QString());
}

// A report asked for earlier arrives between the Fahrenheit command and its "success": the
// window ends in Fahrenheit, and the next reading is stored and judged as what it is.
void TestWindowSim::lateReportBeforeTheAcknowledgement()
{
    connectWindow({"--mode", "body"});
    // Asks the simulator to put a late report in front of its next acknowledgement.
    QVERIFY(m_sim->send("late-report"));
    // The click waits until the simulator says it is ready. Otherwise the command could overtake
    // the arming, and no late report would come.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_sim->stderrLines().contains("the next settings command gets a late report first"), kWait);
    control<QAbstractButton>(IDC_RADIO_FAHRENHEIT)->click();
    QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(IDC_EDIT_ACK)->text(), QStringLiteral("success"),
                              kWait);
    // The late report, which still carries the old unit, must not undo the Fahrenheit that was
    // confirmed after it.
    QCOMPARE(m_window->thermometer().unit(), TempUnit::Fahrenheit);
    QVERIFY(control<QRadioButton>(IDC_RADIO_FAHRENHEIT)->isChecked());
    QCOMPARE(control<QLabel>(IDC_STATIC_UNIT)->text(), QStringLiteral("F"));

    QVERIFY(m_sim->send("97.7"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 1, kWait);
    // Stored in the unit the thermometer sent it in (the environment depends on when it was
    // last asked for).
    QVERIFY(ReadFile("TempData/2024/05/20240521-03.txt").startsWith("1,14:03:27,97.7F,"));
    // 97.7F is normal, so no warning line may be written.
    QCOMPARE(ReadFile("TempData/2024/05/20240521-warning.txt"), QByteArray("<missing>"));
    QCOMPARE(control<QLabel>(IDC_STATIC_VERDICT)->text(), QStringLiteral("Normal"));
    QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
}

void TestWindowSim::lostAcknowledgementAsksAgain_data()
{
    QTest::addColumn<QStringList>("losses");
    QTest::newRow("lost acknowledgement") << QStringList{"lose-ack"};
    QTest::newRow("lost acknowledgement and lost report") << QStringList{"lose-ack", "lose-report"};
}

// The thermometer in Fahrenheit takes Celsius, but its acknowledgement is lost (and the report
// asked for then, too): the reading taken meanwhile waits, unseen, until a report says what the
// thermometer holds, and is then judged and stored in Celsius: 38.5 °C is a fever.
void TestWindowSim::lostAcknowledgementAsksAgain()
{
    QFETCH(QStringList, losses);
    connectWindow({"--unit", "f", "--mode", "body"});
    // Each loss is armed in the simulator, one command per loss.
    for (const QString &loss : losses)
        QVERIFY(m_sim->send(loss.toLatin1()));
    // Waits for the simulator's message for the last loss armed: the acknowledgement one when
    // there is one loss, the report one when there are two.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->stderrLines().contains(losses.size() == 1
                                                               ? "the next settings command gets "
                                                                 "no acknowledgement"
                                                               : "the next settings request gets "
                                                                 "no report"),
                             kWait);
    // Frames received so far are counted here, so only the requests that follow the click are
    // counted below.
    const qsizetype before = m_sim->receivedFrames().size();
    control<QAbstractButton>(IDC_RADIO_CELSIUS)->click();
    // The reading arrives while Celsius is still unconfirmed, so its unit is unknown to the
    // window.
    QVERIFY(m_sim->send("38.5"));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_STATUS)->text(),
                              QStringLiteral("waiting…"), kWait);
    // While the reading is held, the label shows only dashes, there is no verdict and there is no
    // row.
    QCOMPARE(control<QLabel>(IDC_STATIC_READING)->text(), QStringLiteral("--.-"));
    QVERIFY(!control<QLabel>(IDC_STATIC_VERDICT)->isVisible());
    QCOMPARE(list()->rowCount(), 0);
    Screenshot(m_window.get(), QStringLiteral("sim-held-reading"));

    // Once a report shows the thermometer holds Celsius, the held reading is released.
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 1, kWait);
    const QByteArray line = ReadFile("TempData/2024/05/20240521-03.txt");
    QVERIFY2(line.startsWith("1,14:03:27,38.5C,"), line.constData());
    // The reading is a fever, so the warning file holds exactly the same single line as the day
    // file.
    QCOMPARE(ReadFile("TempData/2024/05/20240521-warning.txt"), line);
    QCOMPARE(control<QLabel>(IDC_STATIC_READING)->text(), QStringLiteral("38.5C"));
    QCOMPARE(control<QLabel>(IDC_STATIC_VERDICT)->text(), QStringLiteral("Abnormal"));
    QCOMPARE(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("success"));
    QCOMPARE(m_window->thermometer().unit(), TempUnit::Celsius);
    QVERIFY(control<QRadioButton>(IDC_RADIO_CELSIUS)->isChecked());
    // The first prompt tells the operator the thermometer did not confirm.
    QVERIFY(m_prompts->messages.constFirst().contains(QStringLiteral("did not confirm")));
    const QList<QByteArray> asked = m_sim->receivedFrames().mid(before);
    // Settings requests after the click: one when only the acknowledgement is lost, two when the
    // report asked for is lost too.
    QCOMPARE(std::count(asked.begin(), asked.end(), QByteArray::fromHex("55AA050105")),
             qsizetype(losses.size()));
    Screenshot(m_window.get(), QStringLiteral("sim-lost-acknowledgement"));
}

void TestWindowSim::r9CommandIsItsFrameAndFourZeroBytes()
{
    // This simulator is an R9. connectWindow({}) then keeps it instead of starting a default one.
    QVERIFY(startSim({"--model", "r9", "--mode", "body"}));
    connectWindow({});
    // The R9 is chosen in the window itself, and the alarm list shrinks to 11 entries.
    control<QAbstractButton>(IDC_RADIO_R9)->click();
    QCOMPARE(control<QComboBox>(IDC_COMBO_ALARM)->count(), 11);
    // Disconnect and Connect again, so the new connection runs as an R9.
    control<QAbstractButton>(IDC_BUTTON_CONNECT)->click();
    control<QAbstractButton>(IDC_BUTTON_CONNECT)->click();
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("success"),
                              kWait);
    QTRY_VERIFY_WITH_TIMEOUT(control<QAbstractButton>(IDC_BUTTON_CONNECT)->isEnabled(), kWait);

    auto *alarm = control<QComboBox>(IDC_COMBO_ALARM);
    alarm->setCurrentIndex(alarm->findText(QStringLiteral("38.0")));
    // activated is emitted by hand, as setCurrentIndex alone does not emit it.
    emit alarm->activated(alarm->currentIndex());
    QVERIFY(m_sim->waitForReceived(QByteArray::fromHex("55AA090200017C0188")));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(IDC_EDIT_ACK)->text(), QStringLiteral("success"),
                              kWait);
    // The padding after the frame is not taken for a frame of its own.
    const QList<QByteArray> frames = m_sim->receivedFrames();
    // Only one received frame has 2 at index 3. If the four zero bytes after the command were cut
    // as a frame, a second frame or a frame led by a zero byte would show.
    QCOMPARE(
        std::count_if(frames.begin(), frames.end(),
                      [](const QByteArray &frame) { return frame.size() > 3 && frame[3] == 2; }),
        1);
    QVERIFY(std::none_of(frames.begin(), frames.end(),
                         [](const QByteArray &frame) { return frame.startsWith('\0'); }));
    // The 38.0 limit is kept in Fahrenheit as 100.4 (38.0 × 9/5 + 32).
    QCOMPARE(m_window->thermometer().alarmLimitF(), 100.4f);
}

// Garbage, cut-off frames and bad checksums at line rate between good readings; absurd values;
// a report too short for the model chosen. Only the good readings are stored, exactly as sent,
// and no settings command goes out from a report that cannot carry it.
void TestWindowSim::badInputRecordsNothingBogus()
{
    connectWindow({"--mode", "body", "--env", "24.5"});
    QTRY_COMPARE_WITH_TIMEOUT(pane(5), QStringLiteral("24.5C"), kWait);

    // A fixed seed gives the same garbage on every run, so a failure can be repeated.
    QRandomGenerator random(20261210);
    QByteArray garbage(4096, '\0');
    // About one byte in four is 0x55 or 0xAA. The rest are uniform over 0..255.
    for (char &byte : garbage) // sync bytes and length bytes come up often, as in real noise
        byte =
            char(random.bounded(4) == 0 ? (random.bounded(2) ? 0x55 : 0xAA) : random.bounded(256));
    const QByteArray good = QByteArray::fromHex("55AA07046D0178"); // 36.5
    const QList<QByteArray> noise{
        garbage,
        QByteArray::fromHex("55AA07046D"),     // cut off
        QByteArray::fromHex("55AA07046E01EA"), // 36.6 with a wrong checksum
        QByteArray::fromHex("55AAFF046D01E8"), // a length no frame has
        QByteArray::fromHex("55AA0504"),       // a measurement too short to hold a value
    };
    // Counts the good readings sent, one after each bad entry: 5 here.
    int sentGood = 0;
    for (const QByteArray &bad : noise) {
        // "raw " makes the simulator write these hex bytes as they are, with no framing of its
        // own.
        QVERIFY(m_sim->send(QStringLiteral("raw ") + QString::fromLatin1(bad.toHex())));
        QVERIFY(m_sim->send(QStringLiteral("raw ") + QString::fromLatin1(good.toHex())));
        ++sentGood;
    }
    // An absurdly high value and zero. Both are stored as readings.
    QVERIFY(m_sim->send("6553.5"));
    QVERIFY(m_sim->send("0"));
    // 5 good readings plus the two absurd ones give 7 rows. Any bogus reading from the noise would
    // make it 8.
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), sentGood + 2, kWait);
    // A short pause lets any late bogus row show before the file is compared.
    QTest::qWait(300);
    QByteArray expected;
    for (int i = 1; i <= sentGood; ++i)
        expected += QByteArray::number(i) + ",14:03:27,36.5C,24.5C\r\n";
    expected += QByteArray::number(sentGood + 1) + ",14:03:27,6553.5C,24.5C\r\n";
    expected += QByteArray::number(sentGood + 2) + ",14:03:27,0.0C,24.5C\r\n";
    QCOMPARE(ReadFile("TempData/2024/05/20240521-03.txt"), expected);
    // Only 6553.5 goes into the warning file. The zero and the 36.5 readings do not.
    QCOMPARE(ReadFile("TempData/2024/05/20240521-warning.txt"),
             QByteArray::number(sentGood + 1) + ",14:03:27,6553.5C,24.5C\r\n");
    QCOMPARE(control<QLabel>(IDC_STATIC_READING)->text(), QStringLiteral("0.0C"));

    // An R9's report while the R9 Pro is chosen: the window takes the R9's shape, and says so.
    QVERIFY(m_sim->send("raw 55AA09010001770182"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->thermometer().report(),
                              QByteArray::fromHex("55AA09010001770182"), kWait);
    // The operator is told the model changed.
    QVERIFY(m_prompts->messages.last().contains(QStringLiteral("the model is now R9")));
    QVERIFY(control<QRadioButton>(IDC_RADIO_R9)->isChecked());
}

// An R9 on the line while the R9 Pro is chosen: the window follows its report and becomes an
// R9's, and Fahrenheit goes out as an R9 command; readings are stored as what they are.
void TestWindowSim::r9BehindR9ProBecomesAnR9()
{
    // Only the simulator is an R9. The window starts with its default model and must follow the
    // report.
    connectWindow({"--model", "r9", "--mode", "body"});
    QVERIFY(control<QRadioButton>(IDC_RADIO_R9)->isChecked());
    // The change is told once, in exactly these words.
    QCOMPARE(m_prompts->messages,
             QStringList{"The thermometer's settings say it is an R9; the model is now R9."});
    QVERIFY(m_sim->send("39.0"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 1, kWait);
    // 39.0C is judged abnormal under the R9's settings.
    QCOMPARE(control<QLabel>(IDC_STATIC_VERDICT)->text(), QStringLiteral("Abnormal"));

    // Frames received so far, so only those sent after the Fahrenheit click are looked at.
    const qsizetype before = m_sim->receivedFrames().size();
    control<QAbstractButton>(IDC_RADIO_FAHRENHEIT)->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->thermometer().unit(), TempUnit::Fahrenheit, kWait);
    const QList<QByteArray> received = m_sim->receivedFrames().mid(before);
    QVERIFY(std::any_of(received.begin(), received.end(), [](const QByteArray &frame) {
        // A frame with 9 at index 2 and 2 at index 3 has the same shape as the R9 alarm command
        // checked in r9CommandIsItsFrameAndFourZeroBytes.
        return frame.size() > 3 && frame[3] == 2 && frame[2] == 9;
    }));
    QVERIFY(m_sim->send("96.8"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 2, kWait);
    // The environment depends on when it was last asked for; the readings' own fields do not.
    const QList<QByteArray> lines = ReadFile("TempData/2024/05/20240521-03.txt").split('\n');
    // Two lines ended by CR LF split on LF into three parts, the last one empty.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).startsWith("1,14:03:27,39.0C,"), lines.at(0).constData());
    QVERIFY2(lines.at(1).startsWith("2,14:03:27,96.8F,"), lines.at(1).constData());
    QVERIFY(ReadFile("TempData/2024/05/20240521-warning.txt").startsWith("1,14:03:27,39.0C,"));
    // Only the 39.0C reading goes into the warning file, so it holds a single line.
    QCOMPARE(ReadFile("TempData/2024/05/20240521-warning.txt").count('\n'), 1);
    QCOMPARE(m_prompts->messages.size(), 1);
    Screenshot(m_window.get(), QStringLiteral("sim-r9-behind-r9-pro"));
}

// The link comes back but the thermometer behind it says nothing (still starting up): the
// window asks again every 2 s, and Connect lets the operator give up.
void TestWindowSim::silentThermometerAfterUnplugIsAskedAgain()
{
#ifdef Q_OS_WIN
    // On Windows there is no pseudo-terminal to link Ports/ to, so this case cannot be set up.
    QSKIP("the silent thermometer is a pseudo-terminal behind a Ports/ link: Unix only");
#else
    connectWindow({"--mode", "body"});
    m_sim->stop();
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_STATUS)->text(),
                              QStringLiteral("reconnecting…"), kWait);
    // A pseudo-terminal that nobody answers stands behind the link.
    PseudoTerminal silent;
    QVERIFY(silent.open());
    // Whatever entry is still there is removed first, as QFile::link does not overwrite an
    // existing file.
    QFile::remove(m_dir->filePath(PortMap::EntryName(3)));
    QVERIFY(QFile::link(silent.slavePath(), m_dir->filePath(PortMap::EntryName(3))));
    // The window reaches the new link by itself and opens it.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->thermometer().state(), device::ConnectionState::Opening,
                              kWait);
    QByteArray asked;
    // readAvailable returns only the bytes since the last call, so they are collected. Two
    // settings requests in the total show the window asked again.
    QTRY_VERIFY_WITH_TIMEOUT(
        (asked += silent.readAvailable()).count(QByteArray::fromHex("55AA050105")) >= 2, kWait);
    // While it asks, the operator can still press Connect, and the port choice stays locked.
    QVERIFY(control<QAbstractButton>(IDC_BUTTON_CONNECT)->isEnabled());
    QVERIFY(!control<QComboBox>(IDC_COMBO_COM)->isEnabled());
    Screenshot(m_window.get(), QStringLiteral("sim-silent-after-unplug"));
    // Connect gives up the waiting at once, as it does while reconnecting.
    control<QAbstractButton>(IDC_BUTTON_CONNECT)->click();
    QCOMPARE(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("fail"));
    QCOMPARE(control<QAbstractButton>(IDC_BUTTON_CONNECT)->text(), QStringLiteral("Connect"));
    QVERIFY(control<QComboBox>(IDC_COMBO_COM)->isEnabled());
#endif
}

// A measurement frame with no value is no reading: nothing counted, listed or stored, and the
// next good reading takes quantity 1.
void TestWindowSim::emptyMeasurementIsNoReading()
{
    connectWindow({"--mode", "body"});
    // A measurement frame with no value.
    QVERIFY(m_sim->send("raw 55AA050408"));
    // The request frame, echoed back to the window. It is no report either.
    QVERIFY(m_sim->send("raw 55AA050105")); // the request, echoed: no report either
    QVERIFY(m_sim->send("36.5"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 1, kWait);
    QTest::qWait(300);
    // After a pause still one row, so neither raw frame added a reading later.
    QCOMPARE(list()->rowCount(), 1);
    // The good reading takes quantity 1, with 0.0C as the environment because none had come back
    // yet.
    QCOMPARE(ReadFile("TempData/2024/05/20240521-03.txt"), QByteArray("1,14:03:27,36.5C,0.0C\r\n"));
    // Both raw frames are counted as short frames.
    QCOMPARE(m_window->thermometer().shortFrames(), 2u);
    // The body mode from the first report is still in place. The raw frames changed no setting.
    QVERIFY(control<QRadioButton>(IDC_RADIO_BODY_MODE)->isChecked());
    Screenshot(m_window.get(), QStringLiteral("sim-empty-measurement"));
}

void TestWindowSim::enterInTheListKeepsRecording()
{
    connectWindow({"--mode", "body"});
    // The window must be active for the keys below to reach the list.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(m_sim->send("36.5"));
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 1, kWait);
    // After a reading, keyboard focus is on the records list, so Return and Escape go to the list.
    QTRY_COMPARE(QApplication::focusWidget(), control(IDC_LIST_RECORDS));
    QTest::keyClick(control(IDC_LIST_RECORDS), Qt::Key_Return);
    QTest::keyClick(control(IDC_LIST_RECORDS), Qt::Key_Escape);
    // Return and Escape in the list must not close the window.
    QVERIFY(m_window->isVisible());
    QVERIFY(m_sim->send("36.6"));
    // Recording goes on after the keys, and the next reading becomes row 2.
    QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 2, kWait);
    Screenshot(m_window.get(), QStringLiteral("sim-enter-in-list"));
}

// QTEST_MAIN makes a QApplication, which these widget tests need. The other two suites use the
// GUI-less main.
QTEST_MAIN(TestWindowSim)
#include "tst_window_sim.moc"
