// The main window as the operator first sees it: built from its layout, with its status bar,
// clock, port list and keyboard behaviour.
#include "controls/fonts.h"
#include "deskfixture.h"
#include "dialogs/dialogbuilder.h"
#include "dialogs/dialogtemplate.h"
#include "dialogs/resource.h"
#include "kestrim-sim/pseudoterminal.h"
#include "preferences.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextDocumentFragment>

class TestMainWindow : public QObject, private DeskFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsComeFromTheLayout();
    void radioButtonsFormTheirGroups();
    void tabOrderFollowsTheLayout();
    void statusBarPanes();
    void clockTicksIntoThePaneAndDate();
    void facesResolveToInstalledFonts_data();
    void facesResolveToInstalledFonts();
    void portListSelectsHighestPortThatOpens();
    void portListWithoutPorts();
    void enterAndEscapeNeverEndTheWindow_data();
    void enterAndEscapeNeverEndTheWindow();
    void enterOnAFocusedButtonClicksIt();
    void framesFromTheThermometer_data();
    void framesFromTheThermometer();
    void portThatCannotBeOpened();
    void speechSlidersTakeTheirValue_data();
    void speechSlidersTakeTheirValue();

private:
    KestrimSeams seams(std::shared_ptr<Prompts> prompts) const;
    // Looks a widget up by its object name, which is the decimal form of its layout id, so
    // `control(*w, IDC_BUTTON_CONNECT)` finds the Connect button; it returns null when no child of
    // type T has that name.
    template <typename T = QWidget> T *control(CKestrimDlg &window, int id)
    {
        return window.findChild<T *>(QString::number(id));
    }
};

void TestMainWindow::initTestCase()
{
    // Runs once before all rows, so every window built later, and the face lookups in
    // facesResolveToInstalledFonts, see the same font substitutions.
    InstallFontSubstitutes();
}

void TestMainWindow::init()
{
    // Every test starts on 5 January 2024 at 09:30; statusBarPanes expects the date pane
    // "2024-01-05" from this clock.
    setUpDesk(QDateTime(QDate(2024, 1, 5), QTime(9, 30, 0)));
}

void TestMainWindow::cleanup()
{
    // Undoes setUpDesk after each test, including each data row.
    tearDownDesk();
}

// The test's clock and prompts, and no speech.
KestrimSeams TestMainWindow::seams(std::shared_ptr<Prompts> prompts) const
{
    // Passing only the clock and prompts leaves out the spoken log that
    // speechSlidersTakeTheirValue hands to TestSeams as a third argument.
    return TestSeams(m_clock, std::move(prompts));
}

void TestMainWindow::controlsComeFromTheLayout()
{
    auto window = makeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("QUELLOR   V2.1"));

    const DialogTemplate layout = LoadDialogTemplate(IDD_KESTRIM_DIALOG);
    const DialogUnits units(window->font());
    // A zero base would scale every layout rectangle to zero pixels, so the size and position
    // checks below would say nothing.
    QVERIFY(units.baseX() > 0 && units.baseY() > 0);
    QCOMPARE(window->size(), units.toPixels(layout.size));
    for (const DialogControl &c : layout.controls) {
        // Controls with a negative id have no name to look up, and the serial control is no
        // widget; it is only looked for as a QObject below.
        if (c.id < 0 || c.kind == ControlKind::SerialControl)
            continue;
        QWidget *widget = control(*window, c.id);
        QVERIFY2(widget, qPrintable(QString::number(c.id)));
        QCOMPARE(widget->isVisible(), c.visible);
        // Only the top-left corner is compared: the rect is the template's rect in dialog units,
        // turned into pixels by the window font's base units.
        QCOMPARE(widget->pos(), units.toPixels(c.rect).topLeft());
        // Only buttons carry a caption in the template that must match their text.
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(button->text(), c.caption);
    }
    QVERIFY(window->findChild<QObject *>(QString::number(IDC_SERIAL)));
    Screenshot(window.get(), QStringLiteral("mainwindow"));
    // Accessible names stay the visible text, not the id.
    QCOMPARE(control(*window, IDC_BUTTON_CONNECT)->accessibleName(), QString());
}

void TestMainWindow::radioButtonsFormTheirGroups()
{
    auto window = makeWindow();
    const auto radio = [&](int id) {
        return control<QRadioButton>(*window, id);
    };
    // Settings controls are disabled until a thermometer answers; ticking works all the same.
    // The window is not told (a check it is told of acts as the operator's choice).
    const auto tick = [&](int id) {
        const QSignalBlocker quiet(radio(id));
        radio(id)->setChecked(true);
    };
    // Celsius is ticked after Fahrenheit, in the same group, so Celsius must be the one left
    // checked; the other four ids belong to other groups.
    for (int id : {IDC_RADIO_FAHRENHEIT, IDC_RADIO_BODY_MODE, IDC_RADIO_BACKLIGHT_ON,
                   IDC_RADIO_PULSE_MODE, IDC_RADIO_R9, IDC_RADIO_CELSIUS})
        tick(id);
    QVERIFY(radio(IDC_RADIO_CELSIUS)->isChecked() && !radio(IDC_RADIO_FAHRENHEIT)->isChecked());
    QVERIFY(radio(IDC_RADIO_BODY_MODE)->isChecked()); // another group, untouched
    // Count mode shares the body mode group, so ticking it clears body mode while Celsius, in
    // another group, stays.
    tick(IDC_RADIO_COUNT_MODE);
    QVERIFY(radio(IDC_RADIO_COUNT_MODE)->isChecked() && !radio(IDC_RADIO_BODY_MODE)->isChecked() &&
            radio(IDC_RADIO_CELSIUS)->isChecked());
    QVERIFY(radio(IDC_RADIO_BACKLIGHT_ON)->isChecked() &&
            radio(IDC_RADIO_PULSE_MODE)->isChecked() && radio(IDC_RADIO_R9)->isChecked());
}

void TestMainWindow::tabOrderFollowsTheLayout()
{
    auto window = makeWindow();
    QList<QWidget *> expected;
    for (const DialogControl &c : LoadDialogTemplate(IDD_KESTRIM_DIALOG).controls) {
        // The list keeps layout order, without controls of negative id and those that never take
        // focus.
        QWidget *widget = c.id < 0 ? nullptr : control(*window, c.id);
        if (widget && widget->focusPolicy() != Qt::NoFocus)
            expected.append(widget);
    }
    // The template must yield a real list; with an empty one `expected.first()` would have nothing
    // to start the walk from.
    QVERIFY(expected.size() > 20);
    // Walk the focus chain, skipping the inner widgets of composite controls.
    QList<QWidget *> chain;
    // The focus chain is circular, so the walk ends once as many expected widgets have been met as
    // there are; extra inner widgets are skipped, and any difference in order shows in the compare
    // below.
    for (QWidget *w = expected.first(); chain.size() < expected.size(); w = w->nextInFocusChain()) {
        if (expected.contains(w))
            chain.append(w);
    }
    QCOMPARE(chain, expected);
}

void TestMainWindow::statusBarPanes()
{
    auto window = makeWindow();
    auto *bar = window->findChild<PaneStatusBar *>();
    QVERIFY(bar);
    // Seven panes, in order: date caption, date, time caption, time, environment caption,
    // environment value, and a last pane left empty.
    QCOMPARE(bar->paneCount(), 7);
    const QStringList texts{"Current Date：",
                            "2024-01-05",
                            "Current Time：",
                            "计数模式",
                            "Environment Temp.：",
                            "-----",
                            ""};
    for (int i = 0; i < 7; ++i) {
        // A pane keeps its width, grows where its caption needs more, and the last one
        // takes what is left.
        const int width = bar->pane(i)->width();
        // Panes 1, 3 and 5 hold exactly their set width; the other captions may grow past theirs,
        // and pane 6 is not checked because it takes what is left.
        if (i == 1 || i == 3 || i == 5)
            QCOMPARE(width, kStatusPaneWidths[size_t(i)]);
        else if (i < 6)
            QVERIFY2(width >= kStatusPaneWidths[size_t(i)], qPrintable(QString::number(i)));
        QCOMPARE(bar->paneText(i), texts[i]);
    }
    // The bar sits at the bottom of the client area, across its width.
    QCOMPARE(bar->geometry().bottom(), window->rect().bottom());
    QCOMPARE(bar->width(), window->width());
}

void TestMainWindow::clockTicksIntoThePaneAndDate()
{
    // Set before the window is built, so the first tick reads 23:59:59 on 20 May.
    m_clock->set(QDateTime(QDate(2024, 5, 20), QTime(23, 59, 59)));
    auto window = makeWindow();
    auto *bar = window->findChild<PaneStatusBar *>();
    // The handler is called directly instead of waiting for the real timer, so each step is
    // checked at once.
    window->OnTimer(CKestrimDlg::kClockTimer);
    QCOMPARE(bar->paneText(3), QStringLiteral("23:59:59"));
    QCOMPARE(window->shownDay(), QDate(2024, 5, 20));

    // One second later it is past midnight, so the window's day moves to 21 May along with the
    // time pane.
    m_clock->set(QDateTime(QDate(2024, 5, 21), QTime(0, 0, 0)));
    window->OnTimer(CKestrimDlg::kClockTimer);
    QCOMPARE(bar->paneText(3), QStringLiteral("00:00:00"));
    QCOMPARE(window->shownDay(), QDate(2024, 5, 21));
    // Past midnight the date pane and the title line follow the new day.
    QCOMPARE(bar->paneText(1), QStringLiteral("2024-05-21"));
    QCOMPARE(window->findChild<QLabel *>(QString::number(IDC_STATIC_TITLE))->text(),
             QStringLiteral("May 21,2024 Temp. Statistics"));

    // An invalid clock time leaves the window on an invalid date rather than on the previous day.
    m_clock->set(QDateTime());
    window->OnTimer(CKestrimDlg::kClockTimer);
    QCOMPARE(window->shownDay(), QDate());

    // The real timer drives the same handler.
    m_clock->set(QDateTime(QDate(2024, 5, 21), QTime(8, 1, 2)));
    // Setting the clock alone updates nothing; only a real timer tick, within 3 seconds, brings
    // 08:01:02 into the pane.
    QTRY_COMPARE_WITH_TIMEOUT(bar->paneText(3), QStringLiteral("08:01:02"), 3000);
}

void TestMainWindow::facesResolveToInstalledFonts_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("family");
    // The families are the ones the installed substitutes map each face to on this platform.
    QTest::newRow("Arial") << kFaceArial << "Liberation Sans";
    QTest::newRow("黑体") << kFaceHeiti << "Noto Sans CJK SC";
    QTest::newRow("楷体") << kFaceKaiti << "AR PL UKai CN";
    QTest::newRow("dialog font") << kFaceDialog << "Liberation Sans";
}

void TestMainWindow::facesResolveToInstalledFonts()
{
    QFETCH(QString, face);
    QFETCH(QString, family);
    // QFontInfo reports the family actually matched, not the one asked for, so this checks the
    // resolution itself.
    QCOMPARE(QFontInfo(PointFont(face, 14)).family(), family);
}

void TestMainWindow::portListSelectsHighestPortThatOpens()
{
    // Two pseudo-terminals stand in as COM3 and COM7, and COM9 is a link to nothing, so it cannot
    // open.
    PseudoTerminal com3, com7;
    QVERIFY(com3.open() && com7.open());
    QVERIFY(QDir().mkpath(QStringLiteral("Ports")));
    QVERIFY(QFile::link(com3.slavePath(), QStringLiteral("Ports/com3")));
    QVERIFY(QFile::link(com7.slavePath(), QStringLiteral("Ports/com7")));
    QVERIFY(QFile::link(QStringLiteral("/nonexistent"), QStringLiteral("Ports/com9")));

    auto window = makeWindow();
    auto *combo = control<QComboBox>(*window, IDC_COMBO_COM);
    // The list always has COM1 to COM20, whether or not a port exists behind a number.
    QCOMPARE(combo->count(), 20);
    QCOMPARE(combo->itemText(0), QStringLiteral("COM1"));
    QCOMPARE(combo->itemText(19), QStringLiteral("COM20"));
    // COM9 is higher but does not open, so COM7 is the highest port that does.
    QCOMPARE(combo->currentText(), QStringLiteral("COM7"));
    // The tooltips read as the plain text of the port's description.
    const auto tooltip = [combo](int index) {
        return QTextDocumentFragment::fromHtml(combo->itemData(index, Qt::ToolTipRole).toString())
            .toPlainText();
    };
    // Index 6 is COM7, since index 0 is COM1; a linked port's tooltip shows the link and the
    // terminal it points to.
    QCOMPARE(tooltip(6), QStringLiteral("Ports/com7 → ") + com7.slavePath());
    // COM1 has no link under Ports, and its tooltip shows this device path instead.
    QCOMPARE(tooltip(0), QStringLiteral("/dev/ttyUSB0"));
}

void TestMainWindow::portListWithoutPorts()
{
    auto window = makeWindow();
    auto *combo = control<QComboBox>(*window, IDC_COMBO_COM);
    QCOMPARE(combo->count(), 20);
    // Without a Ports directory no port opens, and the list stays on its first entry, COM1.
    QCOMPARE(combo->currentIndex(), 0);
}

void TestMainWindow::enterAndEscapeNeverEndTheWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focus"); // the control with the focus; the list after a reading
    QTest::newRow("Enter on a radio button") << int(Qt::Key_Return) << IDC_RADIO_CELSIUS;
    QTest::newRow("Escape on a radio button") << int(Qt::Key_Escape) << IDC_RADIO_CELSIUS;
    QTest::newRow("Enter in the list") << int(Qt::Key_Return) << IDC_LIST_RECORDS;
    QTest::newRow("keypad Enter in the list") << int(Qt::Key_Enter) << IDC_LIST_RECORDS;
    QTest::newRow("Escape in the list") << int(Qt::Key_Escape) << IDC_LIST_RECORDS;
}

// A stray Enter (or a keyboard-wedge scanner's) must not end the recording: every reading
// gives the list the focus.
void TestMainWindow::enterAndEscapeNeverEndTheWindow()
{
    QFETCH(int, key);
    QFETCH(int, focus);
    auto window = makeWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // A settings frame and a reading arrive in one stream; the reading moves the focus to the
    // record list.
    Receive(*window, BuildFrame(FrameCode::Settings, QByteArray::fromHex("0001770102000001")) +
                         BuildFrame(FrameCode::Measurement, QByteArray::fromHex("6D01")));
    if (focus != IDC_LIST_RECORDS) {
        // The settings radios may still be disabled, and a disabled control cannot take the focus.
        control(*window, focus)->setEnabled(true);
        control(*window, focus)->setFocus();
    }
    // The focus moves through the event loop, so it is polled rather than checked once.
    QTRY_COMPARE(QApplication::focusWidget(), control(*window, focus));
    // Ending the dialog by Enter (accept) or Escape (reject) would emit finished; none may come.
    QSignalSpy finished(window.get(), &QDialog::finished);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(finished.count(), 0);
    QVERIFY(window->isVisible());
    // The key goes into the name in hex: Qt::Key_Return is 0x01000004, which gives
    // "enter-in-list-1000004".
    Screenshot(window.get(), QStringLiteral("enter-in-list-") + QString::number(key, 16));
}

void TestMainWindow::enterOnAFocusedButtonClicksIt()
{
    auto window = makeWindow();
    auto *connect = control<QAbstractButton>(*window, IDC_BUTTON_CONNECT);
    QSignalSpy clicked(connect, &QAbstractButton::clicked);
    QSignalSpy finished(window.get(), &QDialog::finished);
    connect->setFocus();
    // On a focused button, Enter clicks that button once instead of acting as the dialog's default
    // key.
    QTest::keyClick(connect, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(finished.count(), 0);
}

void TestMainWindow::framesFromTheThermometer_data()
{
    QTest::addColumn<QByteArray>("payloads"); // code byte then payload, frames separated by '|'
    QTest::addColumn<QString>("ack");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("environmentPane");
    QTest::addColumn<float>("environmentC"); // what the thermometer holds, in °C
    // Acknowledgements belong to a command in flight; with none (nothing was sent), they change
    // nothing and tell nothing.
    QTest::newRow("success without a command")
        << QByteArray("0200") << "" << QStringList{} << "-----" << 0.0f;
    QTest::newRow("failure without a command")
        << QByteArray("0201") << "" << QStringList{} << "-----" << 0.0f;
    QTest::newRow("no result byte: too short, dropped")
        << QByteArray("02") << "" << QStringList{} << "-----" << 0.0f;
    QTest::newRow("environment in Fahrenheit")
        << QByteArray("01010175030200000001|03FD00") << "" << QStringList{} << "25.3F" << -3.7f;
    QTest::newRow("environment in Celsius")
        << QByteArray("03F500") << "" << QStringList{} << "24.5C" << 24.5f;
    QTest::newRow("unknown code ignored")
        << QByteArray("0E0102") << "" << QStringList{} << "-----" << 0.0f;
}

// Frames handed straight to the receive path, as the port would deliver them.
void TestMainWindow::framesFromTheThermometer()
{
    QFETCH(QByteArray, payloads);
    auto prompts = std::make_shared<RecordingPrompts>();
    CKestrimDlg window(seams(prompts));
    window.show();
    QByteArray stream;
    // The first byte of each piece is the code and the rest is its payload; for "02" the payload
    // is empty, which the row expects to be dropped as too short.
    for (const QByteArray &hex : payloads.split('|')) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        stream += BuildFrame(quint8(bytes[0]), bytes.sliced(1));
    }
    // All frames go in one call, so the receive path must split the stream into frames by itself.
    Receive(window, stream);
    QTEST(control<QLineEdit>(window, IDC_EDIT_ACK)->text(), "ack");
    QTEST(prompts->messages, "messages");
    QTEST(window.findChild<PaneStatusBar *>()->paneText(5), "environmentPane");
    // QTEST on float compares fuzzily, so 24.5 needs no exact binary match.
    QTEST(window.thermometer().envTempC(), "environmentC");
}

void TestMainWindow::portThatCannotBeOpened()
{
    auto prompts = std::make_shared<RecordingPrompts>();
    QVERIFY(QDir().mkpath(QStringLiteral("Ports")));
    // COM2's link points at a path that does not exist, so opening it fails.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/tty"), QStringLiteral("Ports/com2")));
    CKestrimDlg window(seams(prompts));
    window.show();
    // Index 1 is COM2.
    control<QComboBox>(window, IDC_COMBO_COM)->setCurrentIndex(1);
    control<QAbstractButton>(window, IDC_BUTTON_CONNECT)->click();
    // Exactly one message, naming the port, its link and the link's target.
    QCOMPARE(prompts->messages.size(), 1);
    QVERIFY2(
        prompts->messages[0].startsWith(QStringLiteral("COM2 (Ports/com2 → /nonexistent/tty)")),
        qPrintable(prompts->messages[0]));
    // After the failure the button is back to Connect and still usable, and no port is left open.
    QCOMPARE(control<QAbstractButton>(window, IDC_BUTTON_CONNECT)->text(),
             QStringLiteral("Connect"));
    QVERIFY(control<QAbstractButton>(window, IDC_BUTTON_CONNECT)->isEnabled());
    QVERIFY(!window.thermometer().isPortOpen());
}

void TestMainWindow::speechSlidersTakeTheirValue_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("keyboard") << "keyboard";
    QTest::newRow("a screen reader's value") << "accessible";
    QTest::newRow("mouse drag") << "drag";
}

// A value moved by key or by a screen reader is taken at once; a drag only when the mouse lets
// go, as the thumb passes many values on its way.
void TestMainWindow::speechSlidersTakeTheirValue()
{
    QFETCH(QString, how);
    auto spoken = std::make_shared<SpokenLog>();
    // This window gets its own spoken log, so the rate used for speech can be read afterwards.
    auto window = std::make_unique<CKestrimDlg>(
        TestSeams(m_clock, std::make_shared<RecordingPrompts>(), spoken));
    window->show();
    auto *speed = control<QSlider>(*window, IDC_SLIDER_SPEECH_SPEED);
    auto *label = control<QLabel>(*window, IDC_STATIC_SPEECH_SPEED);
    // Starting point: the speed range goes down to −10, the speed label shows 1 and the volume
    // label 80.
    QCOMPARE(speed->minimum(), -10);
    QCOMPARE(label->text(), QStringLiteral("1"));
    QCOMPARE(control<QLabel>(*window, IDC_STATIC_SPEECH_VOLUME)->text(), QStringLiteral("80"));
    if (how == "keyboard") {
        speed->setFocus();
        // Home moves the slider to its minimum, −10.
        QTest::keyClick(speed, Qt::Key_Home);
    } else if (how == "accessible") {
        QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(speed);
        QVERIFY(slider && slider->valueInterface());
        // Sets the value the way a screen reader would, through the slider's accessible value
        // interface.
        slider->valueInterface()->setCurrentValue(-10);
    } else {
        // The option mirrors the slider's range and position, so the style returns where the
        // handle is actually drawn; pressing there makes the slider count as held down.
        QStyleOptionSlider option;
        option.initFrom(speed);
        option.minimum = speed->minimum();
        option.maximum = speed->maximum();
        option.sliderPosition = option.sliderValue = speed->value();
        const QPoint handle =
            speed->style()
                ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, speed)
                .center();
        QTest::mousePress(speed, Qt::LeftButton, {}, handle);
        QVERIFY(speed->isSliderDown());
        // While the handle is held, the value already reads −10, but after 50 ms the label still
        // shows 1: nothing is taken before the mouse lets go.
        speed->setSliderPosition(-10);
        QCOMPARE(speed->value(), -10);
        QTest::qWait(50);
        QCOMPARE(label->text(), QStringLiteral("1"));
        QTest::mouseRelease(speed, Qt::LeftButton, {}, handle);
    }
    // Whichever way the value came, the label must end at −10.
    QTRY_COMPARE(label->text(), QStringLiteral("-10"));
    // Stored, and what is said next is spoken at that rate.
    QCOMPARE(LoadPreferences(QStringLiteral("Kestrim.ini")).speechRate, -10);
    // The same settings frame as in the Enter test; the spoken log must then hold a single
    // utterance at rate −10.
    Receive(*window, BuildFrame(FrameCode::Settings, QByteArray::fromHex("0001770102000001")));
    QTRY_COMPARE(spoken->rates(), QList<int>{-10});
}

// QTEST_MAIN builds the application and runs every slot; the moc include is needed because the
// Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
