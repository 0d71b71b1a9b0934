// Messages from producer threads to the GUI thread, and the Escape filter.

#include "WindowMessages.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace tessel;

// Drives a WindowMessageSink on the GUI thread with posts and sends, mostly from a producer
// thread, and checks what the handler receives and what the caller gets back. Producers capture
// the sink's number by value and use that alone as the address, so the number can outlive the
// sink. How the GUI thread waits matters: turning its event loop lets messages in, while a plain
// wait() keeps them out. The Escape filter is tested apart from this, by calling it directly.
class TestStationMessages : public QObject
{
    Q_OBJECT

private slots:
    void postsKeepTheirOrder();
    void sendFromGuiThreadIsDirect();
    void sendFromThreadGetsAnswer();
    void closeOrAbortFreesBlockedSender_data();
    void closeOrAbortFreesBlockedSender();
    void unknownSinkIsNotHandled();
    void escapeFilter();
};

void TestStationMessages::postsKeepTheirOrder()
{
    WindowMessageSink sink;
    QList<QPair<uint, MsgParam>> received;
    sink.setHandler([&](uint uiMessage, MsgParam w, MsgParam, MsgResult*) {
        received.append({uiMessage, w});
        return true;
    });
    const quint32 uiId = sink.id();
    QThread* pThread = QThread::create([uiId] {
        for (MsgParam i = 1; i <= 100; ++i) {
            PostWindowMessage(uiId, 0x2706, i, 4);
            PostWindowMessage(uiId, 0x5555, i, 1);
        }
    });
    pThread->start();
    // wait() handles no events, so the producer has to get through its 200 posts before a handler
    // runs. QTRY_COMPARE then turns the event loop until they have come in.
    QVERIFY(pThread->wait(10000));
    delete pThread;
    QTRY_COMPARE(received.size(), 200);
    for (int i = 0; i < 200; ++i) {
        // Each value is posted twice, once per message number. Entries 6 and 7, for example, are
        // 0x2706 and 0x5555, both with 6 / 2 + 1 = 7 / 2 + 1 = 4.
        QCOMPARE(received.at(i).first, i % 2 ? 0x5555u : 0x2706u);
        QCOMPARE(received.at(i).second, MsgParam(i / 2 + 1));
    }
}

void TestStationMessages::sendFromGuiThreadIsDirect()
{
    WindowMessageSink sink;
    sink.setHandler([](uint uiMessage, MsgParam w, MsgParam l, MsgResult* pResult) {
        *pResult = MsgResult(w + l);
        return uiMessage == 0x5599;
    });
    MsgResult result = 0;
    QVERIFY(SendWindowMessage(sink.id(), 0x5599, 2, 3, &result));
    QCOMPARE(result, MsgResult(5));
    QVERIFY(!SendWindowMessage(sink.id(), 0x1234, 2, 3, &result));
}

void TestStationMessages::sendFromThreadGetsAnswer()
{
    WindowMessageSink sink;
    sink.setHandler([](uint, MsgParam w, MsgParam, MsgResult* pResult) {
        *pResult = MsgResult(w * 2);
        return true;
    });
    std::atomic_bool bHandled{false};
    std::atomic<qintptr> result{0};
    const quint32 uiId = sink.id();
    QThread* pThread = QThread::create([&, uiId] {
        MsgResult r = 0;
        bHandled = SendWindowMessage(uiId, 0x1146, 21, 0, &r);
        result = r;
    });
    pThread->start();
    // The sender blocks until the handler has run on this thread, so the event loop must turn
    // here. A plain wait() would leave both threads waiting for each other.
    QTRY_VERIFY(pThread->isFinished());
    delete pThread;
    QVERIFY(bHandled);
    QCOMPARE(qintptr(result), qintptr(42));
}

void TestStationMessages::closeOrAbortFreesBlockedSender_data()
{
    QTest::addColumn<bool>("byAbort");
    QTest::newRow("sink closed") << false;
    QTest::newRow("closing flag") << true;
}

void TestStationMessages::closeOrAbortFreesBlockedSender()
{
    // The GUI thread does not run its event loop while it waits for the
    // producer, as at shutdown: only the close or the flag can free it.
    QFETCH(bool, byAbort);
    WindowMessageSink sink;
    sink.setHandler([](uint, MsgParam, MsgParam, MsgResult*) { return true; });
    std::atomic_bool bClosing{false};
    // Starts as true, and the handler would answer true as well, so a false at the end can only
    // come from the send being given up.
    std::atomic_bool bResult{true};
    std::atomic_bool bStarted{false};
    const quint32 uiId = sink.id();
    QThread* pThread = QThread::create([&, uiId] {
        bStarted = true;
        bResult = SendWindowMessage(uiId, 0x113A, 0, 0, nullptr, &bClosing);
    });
    pThread->start();
    // The flag is set just before the send, so the close or abort may come before the send begins
    // or while it blocks. The expected answer is false in both cases.
    while (!bStarted)
        QThread::yieldCurrentThread();
    if (byAbort)
        bClosing = true;
    else
        sink.close();
    QVERIFY(pThread->wait(10000));
    delete pThread;
    QVERIFY(!bResult);
    // The abandoned message is still delivered safely once the loop runs.
    QCoreApplication::processEvents();
    // In the abort row the sink is still open and its number still valid, so a refused post is
    // expected only after close().
    if (!byAbort)
        QVERIFY(!PostWindowMessage(uiId, 0x5555, 1, 1));
}

void TestStationMessages::unknownSinkIsNotHandled()
{
    quint32 uiGone = 0;
    {
        WindowMessageSink sink;
        uiGone = sink.id();
    }
    QVERIFY(uiGone != 0);
    QVERIFY(!PostWindowMessage(uiGone, 0x5555, 1, 1));
    QVERIFY(!SendWindowMessage(uiGone, 0x1146, 1, 0));
    QVERIFY(!PostWindowMessage(0, 0x5555, 1, 1));
}

void TestStationMessages::escapeFilter()
{
    QDialog window;
    // Qt::SubWindow lacks the window bit, so this dialog and its edit still belong to the
    // top-level window that the filter was given, unlike otherWindow, which has no parent.
    auto* pSubDialog = new QDialog(&window, Qt::SubWindow);
    auto* pEdit = new QLineEdit(pSubDialog);
    QDialog otherWindow; // a separate top-level, like a message box
    auto* pOtherEdit = new QLineEdit(&otherWindow);
    EscapeFilter filter(&window);
    qApp->installEventFilter(&filter);

    struct Case { QWidget* pTarget; int iKey; bool bDropped; };
    const Case cases[] = {{&window, Qt::Key_Escape, true},
                          {pEdit, Qt::Key_Escape, true},
                          {pSubDialog, Qt::Key_Escape, true},
                          {pEdit, Qt::Key_A, false},
                          {pOtherEdit, Qt::Key_Escape, false}};
    for (const Case& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.iKey, Qt::NoModifier);
        // A dropped event is consumed by the filter before the receiver sees
        // it; the receiver's own handling leaves the event accepted or not,
        // so check what the filter itself answers.
        QCOMPARE(filter.eventFilter(c.pTarget, &press), c.bDropped);
    }
    qApp->removeEventFilter(&filter);
}

QTEST_MAIN(TestStationMessages)
#include "tst_station_messages.moc"
