// The real window against the thermometer simulator over a real pseudo-terminal, used as an
// operator would: readings come in, the day is saved as CSV and TXT, a range is deleted while
// the thermometer keeps measuring, then everything; each file read back byte for byte.
#include "controls/fonts.h"
#include "dialogs/cdeletedatadlg.h"
#include "dialogs/resource.h"
#include "reportreaders.h"
#include "simdeskfixture.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Timeout in milliseconds for every wait on the simulator, the window and the acknowledgement
// field.
constexpr int kWait = 10000;
// The clock is set to this day, so the day file and index names below are built from it: folder
// 2024/05, file stem 20240521, and "-03" for the COM3 that connectWindow checks.
const QDate kDay(2024, 5, 21);
const QString kDayFile = QStringLiteral("TempData/2024/05/20240521-03.txt");
const QString kIndex = QStringLiteral("Ini/2024-05-21.ini");

// Expected bytes of the day's index file, with CRLF endings; PATH is the day file's stem without
// "-03.txt". For example, Index(5) yields "[RECORD]\r\nTOTAL_NUM=5\r\nPATH=" followed by the
// native stem.
QByteArray Index(int count)
{
    return "[RECORD]\r\nTOTAL_NUM=" + QByteArray::number(count) +
           "\r\nPATH=" + NativePath("TempData/2024/05/20240521") + "\r\n";
}

// Reading n is 36.0 + n/10 degrees at 10:00:n; `end` ends the line.
QByteArray Line(int quantity, int n, const char *end = "\r\n")
{
    // The quantity is the row's number after any deletion, while n fixes the time and the value.
    // For example, Line(2, 4) gives "2,10:00:04,36.4C,24.5C\r\n". Division by 10.0 keeps the
    // tenth; 24.5C is the environment the simulator is started with.
    return QString::asprintf("%d,10:00:%02d,%.1fC,24.5C", quantity, n, 36.0 + n / 10.0).toLatin1() +
           end;
}

// A right click on the list at `row`: the context menu of `owner` with id `menuId` pops up,
// and `command` is clicked in it.
void ChooseFromContextMenu(QTableView *list, int row, QWidget *owner, int menuId, int command)
{
    // visualRect is in viewport coordinates, so the event is given the viewport position and its
    // global mapping, and it goes to the viewport.
    const QPoint pos = list->visualRect(list->model()->index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &event);
    // Menus and their actions are found by object name, which is the decimal id of the menu or
    // command.
    auto *menu = owner->findChild<QMenu *>(QString::number(menuId));
    QVERIFY(menu && menu->isVisible());
    QAction *action = menu->findChild<QAction *>(QString::number(command));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

} // namespace

// Desk setup, teardown, the simulator, the window, the clock, the prompts and the working
// directory all come from SimDeskFixture.
class TestExportDeleteSim : public QObject, private SimDeskFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportAndDeleteWhileMeasuring();
    void reportAndWorkbookOfARecordedDay();

private:
    void connectWindow();
    // Reading n from the thermometer, waited for until it is listed as row `rows`.
    void measure(int n, int rows);
    void saveAs(const QString &name);
    void chooseLine(CDeleteDataDlg &dialog, int line, int command);
    QTableView *list() const { return control<QTableView>(IDC_LIST_RECORDS); }
};

void TestExportDeleteSim::initTestCase()
{
    InstallFontSubstitutes();
}

void TestExportDeleteSim::init()
{
    // Each test gets a new desk whose clock reads 10:00:00 on kDay; the first settings line in the
    // second test carries this time.
    setUpDesk(QDateTime(kDay, QTime(10, 0, 0)), Speech::Logged);
}

void TestExportDeleteSim::cleanup()
{
    tearDownDesk();
}

void TestExportDeleteSim::connectWindow()
{
    // The simulator runs in body mode with a 24.5 environment, which is the 24.5C that every
    // expected line carries.
    QVERIFY(startSim({"--mode", "body", "--env", "24.5"}));
    m_window = makeWindow();
    QCOMPARE(control<QComboBox>(IDC_COMBO_COM)->currentText(), QStringLiteral("COM3"));
    control<QAbstractButton>(IDC_BUTTON_CONNECT)->click();
    // Waiting for 24.5C in status pane 5 as well ensures the environment is known before the first
    // reading, so the first line already has it.
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(IDC_STATIC_STATUS)->text(), QStringLiteral("success"),
                              kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->findChild<PaneStatusBar *>()->paneText(5),
                              QStringLiteral("24.5C"), kWait);
}

void TestExportDeleteSim::measure(int n, int rows)
{
    // The clock is set before the reading is sent, so the reading is stamped 10:00:n. `rows` is
    // not always n, since deletions renumber; measure(8, 1) follows a delete-all.
    m_clock->set(QDateTime(kDay, QTime(10, 0, n)));
    // Formatted like Line: n = 7 sends "36.7".
    QVERIFY(m_sim->send(QString::number(36.0 + n / 10.0, 'f', 1)));
    QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), rows, kWait);
}

void TestExportDeleteSim::saveAs(const QString &name)
{
    // The save prompt answers with this path, and the format follows its extension: day.csv and
    // day.txt get different bytes.
    m_prompts->saveTargets = {m_dir->filePath(name)};
    control<QAbstractButton>(IDC_BUTTON_SAVE_AS)->click();
}

void TestExportDeleteSim::chooseLine(CDeleteDataDlg &dialog, int line, int command)
{
    // `line` counts from 1 as the dialog shows it, so the view row is line - 1. The row is
    // selected by a left click, and its events are processed before the right click opens the line
    // menu.
    auto *view = dialog.findChild<QTableView *>(QString::number(IDC_LIST_DELETE));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(line - 1, 0)).center());
    QCoreApplication::processEvents();
    ChooseFromContextMenu(view, line - 1, &dialog, IDR_MENU_LINE, command);
}

void TestExportDeleteSim::exportAndDeleteWhileMeasuring()
{
    connectWindow();
    // CSV lines end in a bare "\r", while the day file and the TXT export end in "\r\n".
    QByteArray day, csv = "Quantity,Test Time,Test Value,Envrionment Temp.\r";
    for (int n = 1; n <= 6; ++n) {
        measure(n, n);
        day += Line(n, n);
        csv += Line(n, n, "\r");
    }
    QCOMPARE(ReadFile(kDayFile), day);

    saveAs("day.csv");
    saveAs("day.txt");
    QCOMPARE(ReadFile("day.csv"), csv);
    QCOMPARE(ReadFile("day.txt"), day);

    // Lines 2 to 3 go; reading 7 arrives while the dialog is open.
    bool closed = false;
    // The delete dialog is modal and runs its own event loop inside the menu command, so its steps
    // are queued with singleShot(0) and run inside that loop before ChooseFromContextMenu returns.
    QTimer::singleShot(0, m_window.get(), [&] {
        auto *dialog = qobject_cast<CDeleteDataDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        chooseLine(*dialog, 2, ID_SET_START_LINE);
        // Reading 7 comes in while the dialog is open; the day file gains its line at once, before
        // the range is deleted.
        measure(7, 7);
        QVERIFY(dialog->isVisible());
        QCOMPARE(ReadFile(kDayFile), day + Line(7, 7));
        chooseLine(*dialog, 3, ID_SET_STOP_LINE);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QString::number(IDC_BUTTON_DEL)),
                          Qt::LeftButton);
        // The flag is checked after the menu call returns, and shows that Delete closed the
        // dialog.
        closed = !dialog->isVisible();
    });
    ChooseFromContextMenu(list(), 0, m_window.get(), IDR_MENU_RECORD_LIST, ID_SELECT_DELETE);
    QVERIFY(closed);
    // Readings 2 and 3 are gone, and the five kept readings are renumbered 1 to 5. So reading 4
    // becomes "2,10:00:04,36.4C,…" and reading 7 becomes quantity 5.
    const QByteArray kept = Line(1, 1) + Line(2, 4) + Line(3, 5) + Line(4, 6) + Line(5, 7);
    QCOMPARE(ReadFile(kDayFile), kept);
    QCOMPARE(ReadFile(kIndex), Index(5));
    QCOMPARE(list()->model()->rowCount(), 5);
    // Column 1 is the time: the last row is the reading taken while the dialog was open.
    QCOMPARE(list()->model()->index(4, 1).data().toString(), QStringLiteral("10:00:07"));

    // The operator confirmed replacing the earlier export.
    saveAs("day.txt");
    QCOMPARE(ReadFile("day.txt"), kept);

    // Answers the delete-all confirmation with yes.
    m_prompts->answers = {true};
    ChooseFromContextMenu(list(), 0, m_window.get(), IDR_MENU_RECORD_LIST, ID_DELETE_ALL);
    QCOMPARE(list()->model()->rowCount(), 0);
    // Delete-all removes the day file and sets the index count to 0. The next reading starts again
    // at quantity 1, so reading 8 is written as Line(1, 8).
    QVERIFY(!QFileInfo::exists(kDayFile));
    QCOMPARE(ReadFile(kIndex), Index(0));
    measure(8, 1);
    QCOMPARE(ReadFile(kDayFile), Line(1, 8));
    QCOMPARE(ReadFile(kIndex), Index(1));
    QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
}

// A day recorded from the thermometer as a supervisor would file it: the alarm limit raised
// from 37.5 to 38.0 after three readings (so 37.7 is normal and 38.2 abnormal), a surface
// reading, then Fahrenheit. Every accepted change is one line of the day's settings file; the
// printed report and the workbook, read back by poppler and openpyxl, state the limits and
// modes with the readings they covered and keep the surface reading out of the statistics.
void TestExportDeleteSim::reportAndWorkbookOfARecordedDay()
{
    const QString python = PythonWithOpenpyxl();
    if (!HavePoppler() || python.isEmpty())
        QSKIP("poppler-utils or python3-openpyxl is missing");
    connectWindow();
    for (int n = 1; n <= 3; ++n)
        measure(n, n);
    // The clock is set before each change so its settings line gets that time. The acknowledgement
    // field is cleared first, so the wait sees this change's "success" and not an earlier one.
    const auto change = [this](QTime at, const std::function<void()> &act) {
        m_clock->set(QDateTime(kDay, at));
        control<QLineEdit>(IDC_EDIT_ACK)->setText(QString());
        act();
        QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(IDC_EDIT_ACK)->text(),
                                  QStringLiteral("success"), kWait);
    };
    const auto click = [this](int id) {
        return [this, id] {
            control<QAbstractButton>(id)->click();
        };
    };
    const auto reading = [this](QTime at, const char *value, int rows) {
        m_clock->set(QDateTime(kDay, at));
        QVERIFY(m_sim->send(QString::fromLatin1(value)));
        QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), rows, kWait);
    };
    // setCurrentIndex does not emit activated, so the signal that an operator's choice would raise
    // is emitted by hand.
    change(QTime(10, 1, 0), [this] {
        auto *alarm = control<QComboBox>(IDC_COMBO_ALARM);
        alarm->setCurrentIndex(alarm->findText(QStringLiteral("38.0")));
        emit alarm->activated(alarm->currentIndex());
    });
    // Against the new 38.0 limit, 37.7 is normal and 38.2 is abnormal.
    reading(QTime(10, 1, 5), "37.7", 4);
    reading(QTime(10, 1, 6), "38.2", 5);
    change(QTime(10, 2, 0), click(IDC_RADIO_SURFACE_MODE));
    reading(QTime(10, 2, 5), "33.5", 6);
    change(QTime(10, 3, 0), click(IDC_RADIO_BODY_MODE));
    // Two changes at 10:03:00 give two lines with the same time. In Fahrenheit, the 38.0C limit
    // becomes 38 × 1.8 + 32 = 100.4F.
    change(QTime(10, 3, 0), click(IDC_RADIO_FAHRENHEIT));
    reading(QTime(10, 3, 5), "99.0", 7);
    // Each line holds the time, the number of the next reading it applies to (1, 4, 6, 7, 7), the
    // model, the unit, the mode and the limit.
    QCOMPARE(ReadFile(QStringLiteral("TempData/2024/05/20240521-03-settings.txt")),
             QByteArray("10:00:00,1,R9Pro,C,body,37.5C\r\n"
                        "10:01:00,4,R9Pro,C,body,38.0C\r\n"
                        "10:02:00,6,R9Pro,C,surface,38.0C\r\n"
                        "10:03:00,7,R9Pro,C,body,38.0C\r\n"
                        "10:03:00,7,R9Pro,F,body,100.4F\r\n"));
    // This time is printed as "Made: 2024-05-21 10:05:00".
    m_clock->set(QDateTime(kDay, QTime(10, 5, 0)));
    saveAs("day.pdf");
    saveAs("day.xlsx");
    QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));

    // In the window's unit, now Fahrenheit.
    const QStringList lines = PdfLines(m_dir->filePath("day.pdf"));
    // The PDF lines are joined by spaces, so summary text broken across lines still matches.
    const QString text = lines.join(u' ');
    // In °F, 37.5C is 99.5, the highest 38.2C is 100.76 (100.8), and the lowest body reading 36.1C
    // is 96.98 (97.0). The surface reading 33.5C is 92.3 and is left out of the body counts.
    for (const QString expected :
         {"Model: R9 Pro Mode: body (1–5), surface (6), body (7)",
          "Alarm limit: 99.5 °F (1–3), 100.4 °F (4–7)",
          "Readings: 7 Abnormal: 1 Body temperatures: 6 Highest: 100.8 °F Lowest: 97.0 °F",
          "Surface: 1 (92.3–92.3 °F)"})
        QVERIFY2(text.contains(expected), qPrintable(expected + "\n" + lines.join('\n')));
    for (const QString expected :
         {"1 10:00:01 36.1 °C 24.5 °C", "4 10:01:05 37.7 °C 24.5 °C",
          "5 10:01:06 38.2 °C 24.5 °C Abnormal", "6 10:02:05 33.5 °C 24.5 °C",
          "Checked by: Signature: Date:", "Made: 2024-05-21 10:05:00 Page 1 of 1"})
        QVERIFY2(lines.contains(expected), qPrintable(expected + "\n" + lines.join('\n')));
    // Only the start of reading 7's line is fixed, and it must occur exactly once.
    QVERIFY(lines.filter(QRegularExpression("^7 10:03:05 99.0 °F ")).size() == 1);

    const QJsonArray sheets = WorkbookSheets(python, m_dir->filePath("day.xlsx"));
    QCOMPARE(sheets.size(), 2);
    // Each cell is an array whose element 1 holds the value; the summary is row 1 of the first
    // sheet.
    const QJsonArray summary = sheets[0].toObject()["rows"].toArray()[1].toArray();
    QCOMPARE(summary[1].toArray()[1].toString(), QStringLiteral("COM3"));
    QCOMPARE(summary[5].toArray()[1].toString(), QStringLiteral("99.5 °F (1–3), 100.4 °F (4–7)"));
    QCOMPARE(sheets[1].toObject()["name"].toString(), QStringLiteral("2024-05-21 COM3"));
    const QJsonArray rows = sheets[1].toObject()["rows"].toArray();
    // One header row plus seven readings, so rows[i] is reading i: rows[5] is 38.2, flagged
    // abnormal, and rows[4] is 37.7, not flagged.
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows[5].toArray()[2].toArray()[1].toDouble(), 38.2);
    QCOMPARE(rows[5].toArray()[6].toArray()[1].toBool(), true);
    QCOMPARE(rows[4].toArray()[6].toArray()[1].toBool(), false);
}

QTEST_MAIN(TestExportDeleteSim)
#include "tst_export_delete_sim.moc"
