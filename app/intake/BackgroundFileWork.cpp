#include "BackgroundFileWork.h"

#include "OperatorWait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <thread>

namespace tessel::intake {

namespace {

// How long the work runs before its window shows, and how often the window
// is brought up to date.
constexpr int kShowAfterMs = 300;
constexpr int kPollMs = 15;

// The progress window: the step's text above a bar; no buttons, and the
// window system's close button does nothing.
class FileWorkWindow : public QDialog
{
public:
    explicit FileWorkWindow(const QString& strTitle)
    {
        setObjectName(QStringLiteral("FileWorkProgress"));
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowTitle(strTitle);
        m_pText = new QLabel(this);
        m_pText->setObjectName(QStringLiteral("FileWorkProgressText"));
        m_pBar = new QProgressBar(this);
        m_pBar->setObjectName(QStringLiteral("FileWorkProgressBar"));
        m_pBar->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        auto* pLayout = new QVBoxLayout(this);
        pLayout->addWidget(m_pText);
        pLayout->addWidget(m_pBar);
        setFixedWidth(420);
    }
    void Show(const QString& strText, int iDone, int iTotal)
    {
        if (m_pText->text() != strText)
            m_pText->setText(strText);
        if (iTotal <= 0) {
            m_pBar->setRange(0, 0);
        } else {
            m_pBar->setRange(0, iTotal);
            m_pBar->setValue(qBound(0, iDone, iTotal));
        }
    }

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* e) override { e->ignore(); }

private:
    QLabel* m_pText = nullptr;
    QProgressBar* m_pBar = nullptr;
};

} // namespace

void RunFileWork(const QString& strTitle, const QStringList& lstStepTexts,
                 const std::function<void(FileWorkProgress&)>& work,
                 const std::function<void(int, int, int)>& onProgress)
{
    FileWorkProgress progress;
    std::atomic<bool> boEnded{false};
    // The worker sees only what was made before it started; the caller
    // reads what it wrote only after the join.
    std::thread worker([&work, &progress, &boEnded] {
        work(progress);
        boEnded.store(true, std::memory_order_release);
    });
    int iLastStep = -2, iLastDone = -1, iLastTotal = -1;
    auto report = [&] {
        const int iStep = progress.Step();
        const int iTotal = progress.Total();
        const int iDone = progress.Done();
        if (iStep == iLastStep && iDone == iLastDone && iTotal == iLastTotal)
            return;
        iLastStep = iStep;
        iLastDone = iDone;
        iLastTotal = iTotal;
        if (onProgress && iStep >= 0)
            onProgress(iStep, iDone, iTotal);
    };
    if (QCoreApplication::instance()) {
        // The operator's input is held and dropped, with the busy cursor, as
        // in every wait beside the event loop.
        tessel::OperatorInputHold hold;
        std::unique_ptr<FileWorkWindow> pWindow;
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        // A short work is looked at every millisecond, so that its end is
        // seen at once; a long one at the window's pace.
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            report();
            if (boEnded.load(std::memory_order_acquire)) {
                loop.quit();
                return;
            }
            if (poll.interval() != kPollMs && clock.elapsed() >= 50)
                poll.setInterval(kPollMs);
            if (!pWindow && clock.elapsed() >= kShowAfterMs && qobject_cast<QApplication*>(QCoreApplication::instance())) {
                pWindow = std::make_unique<FileWorkWindow>(strTitle);
                pWindow->setWindowModality(Qt::ApplicationModal);
                pWindow->show();
            }
            if (pWindow) {
                const int iStep = progress.Step();
                pWindow->Show(lstStepTexts.value(iStep), progress.Done(), progress.Total());
            }
        });
        poll.start();
        // At least one turn, so that what was due when the work began runs
        // while it runs, however short it is. A loop told to quit by
        // QCoreApplication::exit returns at once; the wait then goes on
        // without turning.
        do {
            if (loop.exec() != 0)
                break;
        } while (!boEnded.load(std::memory_order_acquire));
        // The turning ended before the work: the station is ending.
        if (!boEnded.load(std::memory_order_acquire))
            progress.AskStop();
        poll.stop();
        pWindow.reset();
    }
    worker.join();
    report();
    // The last step at its end.
    if (onProgress && iLastStep >= 0 && iLastDone != iLastTotal)
        onProgress(iLastStep, iLastTotal, iLastTotal);
}

} // namespace tessel::intake
