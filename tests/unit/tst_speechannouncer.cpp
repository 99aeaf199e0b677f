// The speech slot and its worker, with a fake engine whose sentences and start-up the test holds.
#include "speech/speechannouncer.h"

#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// What the fake engine saw, and the gates that hold it. Owned through shared_ptr because a worker
// that stop() leaves behind may still use it after the announcer has gone.
struct Stage {
    // Checks SpeechAnnouncer, which keeps a single pending speech request and hands it to a worker
    // thread running an engine made by an injected factory. The fake factory and FakeEngine record
    // what they do in one shared Stage. They can be made to block on its condition variable: the
    // factory before building the engine, and speak() in mid-sentence. Each test sets those gates,
    // posts requests with RequestSpeech, lifts a gate with change(), and polls requestPending()
    // with QTRY_* before reading the record. Records read text|language|rate|volume, where 1 and
    // 80 are the rate and volume before any setRate or setVolume.
    std::mutex mutex;
    std::condition_variable changed;
    // gates
    bool factoryHeld = false;
    // While true, speak() blocks after recording its sentence until this is cleared or interrupt()
    // sets interrupted.
    bool sentencesHeld = false;
    QStringList voiceless; // language attributes without a voice
    // observations
    bool factoryEntered = false;
    bool created = false;
    bool destroyed = false;
    bool interrupted = false;
    // Compared with destroyedOn and with the test thread to show that the engine lives and dies on
    // the worker alone.
    std::thread::id createdOn;
    std::thread::id destroyedOn;
    QStringList voicesAsked;
    QStringList spoken; // "text|language|rate|volume"
    QString speaking;   // the sentence being spoken now

    // Runs f under the mutex and returns its result by value, so the test thread gets a copy of
    // spoken or speaking while the worker may be writing them.
    template <typename F> auto read(F f)
    {
        const std::lock_guard lock(mutex);
        return f();
    }
    // Notifies after the lock is released, so a woken waiter can take the mutex at once.
    template <typename F> void change(F f)
    {
        {
            const std::lock_guard lock(mutex);
            f();
        }
        changed.notify_all();
    }
};

class FakeEngine final : public SpeechEngine {
public:
    explicit FakeEngine(std::shared_ptr<Stage> stage)
        : m_stage(std::move(stage))
    {
        m_stage->change([this] {
            m_stage->created = true;
            m_stage->createdOn = std::this_thread::get_id();
        });
    }
    ~FakeEngine() override
    {
        m_stage->change([this] {
            m_stage->destroyed = true;
            m_stage->destroyedOn = std::this_thread::get_id();
        });
    }
    // Records every language asked for and returns false for those in voiceless, imitating a
    // system without that voice; m_language is set even when the voice is refused.
    bool chooseVoice(const QString &languageAttribute) override
    {
        const std::lock_guard lock(m_stage->mutex);
        m_stage->voicesAsked << languageAttribute;
        m_language = languageAttribute;
        return !m_stage->voiceless.contains(languageAttribute);
    }
    void setRate(int rate) override { m_rate = rate; }
    void setVolume(int volume) override { m_volume = volume; }
    // Records the sentence with the language, rate and volume in effect, then waits with the mutex
    // released until sentencesHeld is false or interrupt() was called. The predicate is checked
    // first, so an ungated sentence returns at once. Clearing speaking afterwards tells the tests
    // the sentence is over.
    void speak(const QString &text) override
    {
        std::unique_lock lock(m_stage->mutex);
        m_stage->spoken
            << QStringLiteral("%1|%2|%3|%4").arg(text, m_language).arg(m_rate).arg(m_volume);
        m_stage->speaking = text;
        m_stage->changed.notify_all();
        m_stage->changed.wait(lock,
                              [this] { return !m_stage->sentencesHeld || m_stage->interrupted; });
        m_stage->speaking.clear();
    }
    // interrupted is never reset, so after one interrupt every later speak() returns without
    // waiting.
    void interrupt() override
    {
        m_stage->change([this] { m_stage->interrupted = true; });
    }

private:
    std::shared_ptr<Stage> m_stage;
    QString m_language;
    int m_rate = 0;
    int m_volume = 0;
};

// Returns a factory that captures its own shared_ptr, so the Stage stays alive for a worker the
// announcer abandoned. It flags factoryEntered, then waits with the mutex released until
// factoryHeld is false. The lock is dropped before FakeEngine is built because its constructor
// calls change(), which locks the same non-recursive std::mutex and would deadlock.
SpeechAnnouncer::EngineFactory fakeFactory(const std::shared_ptr<Stage> &stage)
{
    return [stage]() -> std::unique_ptr<SpeechEngine> {
        std::unique_lock lock(stage->mutex);
        stage->factoryEntered = true;
        stage->changed.notify_all();
        stage->changed.wait(lock, [&] { return !stage->factoryHeld; });
        lock.unlock();
        return std::make_unique<FakeEngine>(stage);
    };
}

// The expected records show these as language=409 and language=804.
const QString kEnglish = SpeechAnnouncer::kLanguageEnglish;
const QString kChinese = SpeechAnnouncer::kLanguageChinese;

} // namespace

class TestSpeechAnnouncer : public QObject {
    Q_OBJECT

private slots:
    void onlyLatestRequestIsSpoken_data();
    void onlyLatestRequestIsSpoken();
    void requestDuringSentenceIsDiscarded();
    void urgentRequestIsNeverLost_data();
    void urgentRequestIsNeverLost();
    void burstOfTenThousand_data();
    void burstOfTenThousand();
    void stopLeavesStuckEngineBehind();
    void sentenceKeepsRateAndVolumeOfItsStart();
    void languageWithoutVoiceIsDropped();
    void stopEndsWorkerAndEngine_data();
    void stopEndsWorkerAndEngine();
};

void TestSpeechAnnouncer::onlyLatestRequestIsSpoken_data()
{
    // Two moments at which the worker is certainly not at the slot yet.
    QTest::addColumn<bool>("whileEngineStarts");
    QTest::newRow("before start()") << false;
    QTest::newRow("while the engine is being created") << true;
}

void TestSpeechAnnouncer::onlyLatestRequestIsSpoken()
{
    QFETCH(bool, whileEngineStarts);
    auto stage = std::make_shared<Stage>();
    SpeechAnnouncer announcer(fakeFactory(stage));
    // Holding the factory keeps the worker inside it, with no engine yet; QTRY_VERIFY waits until
    // it has entered, so both requests below surely come before the slot is read.
    if (whileEngineStarts) {
        stage->factoryHeld = true;
        announcer.start();
        QTRY_VERIFY(stage->read([&] { return stage->factoryEntered; }));
    }

    // Two requests before the worker reaches the slot: the second overwrites the first, so only
    // one sentence is recorded.
    announcer.RequestSpeech(QStringLiteral("Normal Temperature"), kEnglish);
    announcer.RequestSpeech(QStringLiteral("温度异常"), kChinese);
    if (whileEngineStarts)
        stage->change([&] { stage->factoryHeld = false; });
    else
        announcer.start();

    QTRY_VERIFY(!announcer.requestPending());
    // The second text with its own language, never mixed with the first.
    QCOMPARE(stage->read([&] { return stage->spoken; }),
             QStringList{QStringLiteral("温度异常|language=804|1|80")});
}

void TestSpeechAnnouncer::requestDuringSentenceIsDiscarded()
{
    auto stage = std::make_shared<Stage>();
    stage->sentencesHeld = true;
    SpeechAnnouncer announcer(fakeFactory(stage));
    announcer.start();

    announcer.RequestSpeech(QStringLiteral("connect successfully"), kEnglish);
    QTRY_COMPARE(stage->read([&] { return stage->speaking; }),
                 QStringLiteral("connect successfully"));
    // Posted while speak() blocks on the gate: it waits in the slot, yet the expected record
    // leaves it out, so a normal request arriving mid-sentence is dropped once the sentence ends.
    announcer.RequestSpeech(QStringLiteral("Abnormal Temperature"), kEnglish);
    QVERIFY(announcer.requestPending());
    stage->change([&] { stage->sentencesHeld = false; });
    QTRY_VERIFY(!announcer.requestPending());

    // With the slot empty again, a fresh request is spoken as usual, showing that the drop did not
    // stall the worker.
    announcer.RequestSpeech(QStringLiteral("Normal Temperature"), kEnglish);
    QTRY_VERIFY(!announcer.requestPending());
    QCOMPARE(stage->read([&] { return stage->spoken; }),
             (QStringList{QStringLiteral("connect successfully|language=409|1|80"),
                          QStringLiteral("Normal Temperature|language=409|1|80")}));
}

void TestSpeechAnnouncer::urgentRequestIsNeverLost_data()
{
    QTest::addColumn<bool>("duringSentence");
    QTest::addColumn<QStringList>("spoken");
    // Before start(), the urgent request keeps the slot against both normal ones, and the newest
    // normal one, Normal Temperature 2, is said after it.
    QTest::newRow("while idle") << false
                                << QStringList{"Abnormal Temperature|language=409|1|80",
                                               "Normal Temperature 2|language=409|1|80"};
    // Mid-sentence, the normal requests after the urgent one are dropped, but the urgent one is
    // still said when the sentence ends.
    QTest::newRow("while a sentence is spoken")
        << true
        << QStringList{"connect successfully|language=409|1|80",
                       "Abnormal Temperature|language=409|1|80"};
}

// An abnormal verdict is always heard: requests after it neither replace it nor, once it is
// said, get lost if they came while the worker was idle (the newest of them is said next).
void TestSpeechAnnouncer::urgentRequestIsNeverLost()
{
    QFETCH(bool, duringSentence);
    auto stage = std::make_shared<Stage>();
    SpeechAnnouncer announcer(fakeFactory(stage));
    if (duringSentence) {
        stage->sentencesHeld = true;
        announcer.start();
        announcer.RequestSpeech(QStringLiteral("connect successfully"), kEnglish);
        QTRY_COMPARE(stage->read([&] { return stage->speaking; }),
                     QStringLiteral("connect successfully"));
    }
    announcer.RequestSpeech(QStringLiteral("Abnormal Temperature"), kEnglish,
                            SpeechAnnouncer::Urgency::Urgent);
    announcer.RequestSpeech(QStringLiteral("Normal Temperature 1"), kEnglish);
    announcer.RequestSpeech(QStringLiteral("Normal Temperature 2"), kEnglish);
    if (duringSentence)
        stage->change([&] { stage->sentencesHeld = false; });
    else
        announcer.start();
    QTRY_VERIFY(!announcer.requestPending());
    QTEST(stage->read([&] { return stage->spoken; }), "spoken");
}

void TestSpeechAnnouncer::burstOfTenThousand_data()
{
    QTest::addColumn<bool>("duringSentence");
    QTest::addColumn<QStringList>("spoken");
    QTest::newRow("while idle") << false << QStringList{"reading 9999|language=409|1|80"};
    QTest::newRow("while a sentence is spoken")
        << true << QStringList{"connect successfully|language=409|1|80"};
}

// A flood of requests (a thermometer stuck sending) is one slot, never a queue: nothing
// piles up, and what is said is the latest or, during a sentence, nothing more.
void TestSpeechAnnouncer::burstOfTenThousand()
{
    QFETCH(bool, duringSentence);
    auto stage = std::make_shared<Stage>();
    SpeechAnnouncer announcer(fakeFactory(stage));
    if (duringSentence) {
        stage->sentencesHeld = true;
        announcer.start();
        announcer.RequestSpeech(QStringLiteral("connect successfully"), kEnglish);
        QTRY_COMPARE(stage->read([&] { return stage->speaking; }),
                     QStringLiteral("connect successfully"));
    }
    // Ten thousand requests in a tight loop; with one slot, only the last, reading 9999, can
    // survive when the worker is idle.
    for (int i = 0; i < 10000; ++i)
        announcer.RequestSpeech(QStringLiteral("reading %1").arg(i), kEnglish);
    if (duringSentence)
        stage->change([&] { stage->sentencesHeld = false; });
    else
        announcer.start();
    QTRY_VERIFY(!announcer.requestPending());
    QTEST(stage->read([&] { return stage->spoken; }), "spoken");
}

void TestSpeechAnnouncer::stopLeavesStuckEngineBehind()
{
    // A speech service that hangs keeps the engine's constructor from ever returning.
    auto stage = std::make_shared<Stage>();
    stage->factoryHeld = true;
    auto announcer = std::make_unique<SpeechAnnouncer>(fakeFactory(stage));
    announcer->start();
    QTRY_VERIFY(stage->read([&] { return stage->factoryEntered; }));
    announcer->RequestSpeech(QStringLiteral("Normal Temperature"), kEnglish);

    // ignoreMessage fails the test unless this exact warning is logged, and keeps the warning out
    // of the output; it must be set before reset() logs it.
    QTest::ignoreMessage(QtWarningMsg,
                         "speech engine did not stop in time; its thread is left behind");
    announcer.reset(); // must return although the worker cannot end
    // The factory is still blocked, so no engine had been made when the destructor returned.
    QVERIFY(!stage->read([&] { return stage->created; }));

    // When the service comes back, the abandoned worker ends cleanly on its own, without speaking
    // and without touching the announcer that is gone.
    stage->change([&] { stage->factoryHeld = false; });
    // Lifting the gate lets the abandoned worker build the engine and then destroy it; the Stage
    // is still alive through the factory's own shared_ptr.
    QTRY_VERIFY(stage->read([&] { return stage->destroyed; }));
    QCOMPARE(stage->read([&] { return stage->spoken; }), QStringList());
}

void TestSpeechAnnouncer::sentenceKeepsRateAndVolumeOfItsStart()
{
    auto stage = std::make_shared<Stage>();
    stage->sentencesHeld = true;
    SpeechAnnouncer announcer(fakeFactory(stage));
    announcer.start();

    announcer.RequestSpeech(QStringLiteral("36.5degrees celsius"), kEnglish);
    QTRY_VERIFY(!stage->read([&] { return stage->speaking; }).isEmpty());
    // Changed while the first sentence is held; the getters report the new values at once, but the
    // record shows the running sentence kept 1 and 80.
    announcer.setRate(-10);
    announcer.setVolume(0);
    QCOMPARE(announcer.rate(), -10);
    QCOMPARE(announcer.volume(), 0);
    stage->change([&] { stage->sentencesHeld = false; });
    QTRY_VERIFY(!announcer.requestPending());

    announcer.RequestSpeech(QStringLiteral("37.0degrees celsius"), kEnglish);
    QTRY_VERIFY(!announcer.requestPending());
    // Only the next sentence picks up -10 and 0, so rate and volume are taken when a sentence
    // starts.
    QCOMPARE(stage->read([&] { return stage->spoken; }),
             (QStringList{QStringLiteral("36.5degrees celsius|language=409|1|80"),
                          QStringLiteral("37.0degrees celsius|language=409|-10|0")}));
}

void TestSpeechAnnouncer::languageWithoutVoiceIsDropped()
{
    auto stage = std::make_shared<Stage>();
    stage->voiceless = QStringList{kChinese};
    SpeechAnnouncer announcer(fakeFactory(stage));
    announcer.start();

    // Said once in the log, however many sentences in the language are dropped.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    // Each Chinese request is awaited before the next, so all three reach chooseVoice one by one.
    for (int i = 0; i < 3; ++i) {
        announcer.RequestSpeech(QStringLiteral("温度正常"), kChinese);
        QTRY_VERIFY(!announcer.requestPending());
    }
    announcer.RequestSpeech(QStringLiteral("Normal Temperature"), kEnglish);
    QTRY_VERIFY(!announcer.requestPending());
    qInstallMessageHandler(previous);

    // chooseVoice is called for every request, each dropped one included, so a language without a
    // voice is asked for again each time.
    QCOMPARE(stage->read([&] { return stage->voicesAsked; }),
             (QStringList{kChinese, kChinese, kChinese, kEnglish}));
    QCOMPARE(stage->read([&] { return stage->spoken; }),
             QStringList{QStringLiteral("Normal Temperature|language=409|1|80")});
    QCOMPARE(warnings, QStringList{QStringLiteral("no voice for language=804 on this system: "
                                                  "announcements in it are not spoken")});
}

void TestSpeechAnnouncer::stopEndsWorkerAndEngine_data()
{
    QTest::addColumn<bool>("midSentence");
    QTest::addColumn<bool>("byDestructor");
    QTest::newRow("idle worker, destructor") << false << true;
    QTest::newRow("sentence being spoken, stop()") << true << false;
}

void TestSpeechAnnouncer::stopEndsWorkerAndEngine()
{
    QFETCH(bool, midSentence);
    QFETCH(bool, byDestructor);
    auto stage = std::make_shared<Stage>();
    stage->sentencesHeld = midSentence; // held until interrupted
    auto announcer = std::make_unique<SpeechAnnouncer>(fakeFactory(stage));
    announcer->start();
    announcer->RequestSpeech(QStringLiteral("connect successfully"), kEnglish);
    if (midSentence)
        QTRY_VERIFY(!stage->read([&] { return stage->speaking; }).isEmpty());
    else
        QTRY_VERIFY(!announcer->requestPending());

    if (byDestructor) {
        announcer.reset();
    } else {
        // stop() called twice: the second call must return without harm on an announcer already
        // stopped.
        announcer->stop();
        announcer->stop();
    }

    // The worker was joined, not left behind: its engine is already gone, destroyed on the thread
    // that made it, which is not the window's.
    QVERIFY(stage->read([&] { return stage->destroyed; }));
    // createdOn is read once and compared with destroyedOn, and it must differ from the test
    // thread's id.
    const auto createdOn = stage->read([&] { return stage->createdOn; });
    QCOMPARE(stage->read([&] { return stage->destroyedOn; }), createdOn);
    QVERIFY(createdOn != std::this_thread::get_id());
    if (midSentence)
        QVERIFY(stage->read([&] { return stage->interrupted; }));
    // Exactly one sentence: stopping, by either route, neither repeats it nor adds another.
    QCOMPARE(stage->read([&] { return stage->spoken.size(); }), 1);
}

QTEST_GUILESS_MAIN(TestSpeechAnnouncer)
#include "tst_speechannouncer.moc"
