// Every control takes a pointer's click at its centre: nothing else of its window lies over it
// there, in either language and in either model's shape. A pointer finds a control the way
// childAt() does, so a frame or label drawn over a button takes the click instead of it.
#include "controls/fonts.h"
#include "deskfixture.h"
#include "dialogs/cdeletedatadlg.h"
#include "dialogs/dialogtemplate.h"
#include "dialogs/resource.h"
#include "historywindow/historywindow.h"

#include <QAbstractButton>
#include <QTest>

#include <map>

namespace {

// What lies at `widget`'s centre in its window, when that is not the widget or a child of it.
QString Covering(QWidget *widget)
{
    QWidget *window = widget->window();
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    QWidget *hit = window->childAt(centre);
    if (hit && (hit == widget || widget->isAncestorOf(hit)))
        return {};
    return hit ? QStringLiteral("%1 \"%2\"")
                     .arg(QString::fromLatin1(hit->metaObject()->className()), hit->objectName())
               : QStringLiteral("nothing (outside the window)");
}

// A control reachable on this shape of the window: shown, with its centre inside the window (an
// R9's window ends above the bottom band).
bool Shown(QWidget *widget)
{
    QWidget *window = widget->window();
    return widget->isVisible() &&
           window->rect().contains(widget->mapTo(window, widget->rect().center()));
}

} // namespace

class TestPointer : public QObject, private DeskFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowControls_data();
    void mainWindowControls();
    void deleteDataControls_data();
    void deleteDataControls();
    void historyWindowControls_data();
    void historyWindowControls();

private:
    CKestrimDlg &mainWindow(Language language, MachineType model);

    std::map<std::pair<Language, MachineType>, std::unique_ptr<CKestrimDlg>> m_windows;
};

void TestPointer::initTestCase()
{
    InstallFontSubstitutes();
    setUpDesk(QDateTime(QDate(2026, 12, 11), QTime(9, 0)));
}

void TestPointer::cleanupTestCase()
{
    m_windows.clear();
    tearDownDesk();
}

// One window of each language and shape, kept for the rows that share it.
CKestrimDlg &TestPointer::mainWindow(Language language, MachineType model)
{
    std::unique_ptr<CKestrimDlg> &window = m_windows[{language, model}];
    if (!window) {
        window = makeWindow();
        const auto click = [&](int id) {
            window->findChild<QAbstractButton *>(QString::number(id))->click();
        };
        click(model == MachineType::R9 ? IDC_RADIO_R9 : IDC_RADIO_R9_PRO);
        click(language == Language::Chinese ? IDC_BUTTON_CHINESE : IDC_BUTTON_ENGLISH);
    }
    return *window;
}

void TestPointer::mainWindowControls_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<MachineType>("model");
    QTest::addColumn<int>("id");
    for (Language language : kLanguages) {
        for (MachineType model : {MachineType::R9Pro, MachineType::R9}) {
            for (const DialogControl &control : LoadDialogTemplate(IDD_KESTRIM_DIALOG).controls) {
                // A group box is a frame around controls, not a control to click.
                if (control.id < 0 || control.kind == ControlKind::SerialControl ||
                    control.kind == ControlKind::GroupBox)
                    continue;
                QTest::addRow("%s %s %d", language == Language::Chinese ? "zh" : "en",
                              model == MachineType::R9 ? "R9" : "R9Pro", control.id)
                    << language << model << control.id;
            }
        }
    }
}

void TestPointer::mainWindowControls()
{
    QFETCH(Language, language);
    QFETCH(MachineType, model);
    QFETCH(int, id);
    CKestrimDlg &window = mainWindow(language, model);
    auto *widget = window.findChild<QWidget *>(QString::number(id));
    QVERIFY(widget);
    if (!Shown(widget))
        QSKIP("not shown in this window");
    QCOMPARE(Covering(widget), QString());
}

void TestPointer::deleteDataControls_data()
{
    QTest::addColumn<int>("id");
    for (const DialogControl &control : LoadDialogTemplate(IDD_DELETE_DATA).controls) {
        if (control.id >= 0 && control.kind != ControlKind::GroupBox)
            QTest::addRow("%d", control.id) << control.id;
    }
}

void TestPointer::deleteDataControls()
{
    QFETCH(int, id);
    CDeleteDataDlg dialog(*m_prompts);
    dialog.show();
    auto *widget = dialog.findChild<QWidget *>(QString::number(id));
    QVERIFY(widget);
    QVERIFY(Shown(widget));
    QCOMPARE(Covering(widget), QString());
}

void TestPointer::historyWindowControls_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("name");
    for (Language language : kLanguages) {
        for (const char *name :
             {"historyDays", "historyAllDesks", "historySummary", "historyTable", "historyChart",
              "historyExportDay", "historyFrom", "historyTo", "historyExportRange"})
            QTest::addRow("%s %s", language == Language::Chinese ? "zh" : "en", name)
                << language << QString::fromLatin1(name);
    }
}

void TestPointer::historyWindowControls()
{
    QFETCH(Language, language);
    QFETCH(QString, name);
    HistorySettings settings;
    settings.language = language;
    HistoryWindow history(m_prompts, m_clock, settings);
    history.show();
    auto *widget = history.findChild<QWidget *>(name);
    QVERIFY(widget);
    if (!Shown(widget))
        QSKIP("not shown without a central server");
    QCOMPARE(Covering(widget), QString());
}

QTEST_MAIN(TestPointer)
#include "tst_pointer.moc"
