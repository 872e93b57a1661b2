// SIGTERM, SIGINT and SIGHUP as a Qt signal on the main thread, so that the
// program can shut down in its own order instead of being killed mid-write.
#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Takes over the three signals until destroyed (one instance at a time).
    // Each signal is caught once: a second of the same kind ends the process
    // as usual, a way out should the orderly shutdown itself hang.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Signals caught so far wait until this is called, so that one arriving
    // before its receiver is connected is not lost.
    void startDelivery();

signals:
    // Delivered through the event loop, never inside the signal handler.
    void received(int signalNumber);

private:
    void readPipe();
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace platform
